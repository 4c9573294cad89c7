// Starts the real program offscreen and reads its exit code and what it prints.
#include "child_output.h"
#include "test_env.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The environment variable wins when ctest sets it. Unset and empty read alike here, and both fall
// back to the folder of the running test, which needs the application object to exist already.
QString binDir()
{
    const QString fromCtest = qEnvironmentVariable("ZORVO_TEST_BIN_DIR");
    return fromCtest.isEmpty() ? QCoreApplication::applicationDirPath() : fromCtest;
}

QString programPath()
{
    return QDir(binDir()).filePath(QStringLiteral("zorvo_offline"));
}

// Returns the first of the fixed paths that exists, or an empty string when none does. The caller
// takes empty as a reason to skip its row, not to fail.
QString zlibPath()
{
    for (const char *p :
        { "/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/libz.so.1" }) {
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    }
    return {};
}

// The starting values describe a program that did not start or did not end in time: exit code -1
// with crashed still false. A check of crashed alone would let such a run pass, so tests compare
// the exit code too.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QString output;
};

// Blocks until the program has ended, for at most 10 s of starting and 60 s of running. HOME
// points at the caller's folder, so two runs given the same home meet the same files.
Run runProgram(const QString &program, const QString &home, int quitAfterMs = 1500)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("ZORVO_QUIT_AFTER_MS"), QString::number(quitAfterMs));
    env.insert(QStringLiteral("ZORVO_REPORT_WINDOW"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // Both output channels land in one text, so a sanitizer report and the program's own lines are
    // searched in the same string.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // No shell is involved: each list entry arrives as one argument, so "dua tiga" stays whole
    // despite its space.
    p.start(program, { QStringLiteral("satu"), QStringLiteral("dua tiga") });
    Run r;
    // A run that hangs is killed and waited for before its output is read, so the text printed up
    // to then is kept for the failure message and no live process is left behind when p is
    // destroyed.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }
    r.exitCode = p.exitCode();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

} // namespace

class TstHostProgram : public QObject {
    Q_OBJECT

private slots:
    void startsWithTitleAndSize()
    {
        QTemporaryDir home;
        const Run r = runProgram(programPath(), home.path());
        ZT_VERIFY_NO_SANITIZER_REPORT(r.output.toUtf8());
        QVERIFY2(!r.crashed, qPrintable(r.output));
        QCOMPARE(r.exitCode, 0);
        const QString geometry = QStringLiteral("title=\"Zorvo Offline Pro\" x=10 y=10 width=1280 height=720");
        // Created hidden; shown only once the application built its screens.
        const qsizetype created
            = r.output.indexOf(QStringLiteral("created: window: ") + geometry + QStringLiteral(" visible=0"));
        const qsizetype shown
            = r.output.indexOf(QStringLiteral("shown: window: ") + geometry + QStringLiteral(" visible=1"));
        // These two checks work as a pair. With created at 0 or more, shown > created also rejects
        // a missing "shown" line, because indexOf gives -1 for it.
        QVERIFY2(created >= 0, qPrintable(r.output));
        QVERIFY2(shown > created, qPrintable(r.output));
        QVERIFY2(r.output.contains(QStringLiteral(
                     "plugins: cloud_firestore,file_saver,file_selector,firebase_auth,firebase_core,geolocation,"
                     "permissions,printing,share,sqlite,url_launcher")),
            qPrintable(r.output));
        // The first page needs the local database, made in the documents folder.
        QVERIFY(QFile::exists(home.path() + QStringLiteral("/Documents/zorvo.db")));
    }

    void exitsWithOneWithoutApplication_data()
    {
        QTest::addColumn<QString>("library"); // what data/libapp.so is: none, junk, a library without the entry
        QTest::addColumn<QString>("message");
        QTest::newRow("no data folder") << QString() << QStringLiteral("pustaka aplikasi tidak ditemukan");
        QTest::newRow("not a library") << QStringLiteral("junk")
                                       << QStringLiteral("pustaka aplikasi tidak dapat dimuat");
        QTest::newRow("no entry function")
            << QStringLiteral("zlib") << QStringLiteral("fungsi masuk zorvo_app_main tidak ada");
    }

    void exitsWithOneWithoutApplication()
    {
        QFETCH(QString, library);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The copy runs from a fresh folder, so what lies beside it is just what the row puts
        // there.
        const QString program = dir.filePath(QStringLiteral("zorvo_offline"));
        QVERIFY(QFile::copy(programPath(), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(programPath())));
        if (!library.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
            const QString target = dir.filePath(QStringLiteral("data/libapp.so"));
            // The file object ends with this block, which closes it and flushes the text to disk
            // before the program starts.
            if (library == u"junk") {
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("dies ist keine Bibliothek");
            } else {
                const QString z = zlibPath();
                // Skips the current data row; the other rows still run.
                if (z.isEmpty())
                    QSKIP("no zlib to stand in for a foreign library");
                QVERIFY(QFile::copy(z, target));
            }
        }
        QTemporaryDir home;
        const Run r = runProgram(program, home.path());
        ZT_VERIFY_NO_SANITIZER_REPORT(r.output.toUtf8());
        QVERIFY2(!r.crashed, qPrintable(r.output));
        // An exact 1 also tells a refusal by the program from a run that never started, which
        // would leave -1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QStringLiteral("zorvo_offline: ") + message), qPrintable(r.output));
        QVERIFY2(!r.output.contains(QStringLiteral("shown: ")), qPrintable(r.output));
    }

    // One program on a shop's file: a second start says the first is open,
    // asks it to come forward and closes without opening the file; once the
    // first is gone (killed even), the program starts again.
    void aSecondStartBringsTheFirstForward()
    {
        QTemporaryDir home;
        // Started by hand because runProgram returns only after its program has ended, and this
        // one has to stay open while the second runs.
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        // A full minute against the 300 ms given to the second start, so the first is still there
        // to be brought forward.
        env.insert(QStringLiteral("ZORVO_QUIT_AFTER_MS"), QStringLiteral("60000"));
        env.insert(QStringLiteral("ZORVO_REPORT_WINDOW"), QStringLiteral("1"));
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(programPath(), {});
        QVERIFY(first.waitForStarted(10000));
        QString firstOutput;
        // Each call waits up to 100 ms and adds what is new to firstOutput. readAll empties the
        // channel, so without the running text a marker split over two reads, or read in an
        // earlier poll, would be missed.
        const auto readFirst = [&] {
            first.waitForReadyRead(100);
            firstOutput += QString::fromUtf8(first.readAll());
            return firstOutput;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readFirst().contains(QStringLiteral("shown: ")), 30000);

        const Run second = runProgram(programPath(), home.path(), 300);
        ZT_VERIFY_NO_SANITIZER_REPORT(second.output.toUtf8());
        QVERIFY2(!second.crashed, qPrintable(second.output));
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.contains(QStringLiteral("Zorvo Offline Pro sudah terbuka di komputer ini.")),
            qPrintable(second.output));
        QVERIFY2(!second.output.contains(QStringLiteral("shown: ")), qPrintable(second.output));
        // The proof comes from the first program's output: the request has to arrive there, not
        // just be sent by the second.
        QTRY_VERIFY_WITH_TIMEOUT(readFirst().contains(QStringLiteral("dibuka lagi")), 10000);

        // kill gives the first program no chance to tidy up. Waiting for its end matters, since
        // the next start must not meet a process that is still alive.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        const Run again = runProgram(programPath(), home.path());
        QVERIFY2(again.output.contains(QStringLiteral("shown: ")), qPrintable(again.output));
        QCOMPARE(again.exitCode, 0);
    }
};

ZORVO_TEST(TstHostProgram)
#include "tst_host_program.moc"
