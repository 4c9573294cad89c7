/*
 * Drives the backup and restore page through its buttons and dialogs, and checks both what it says
 * and what it leaves on disk. A case opens a Session, which signs a user in and hosts the page,
 * and, where files are chosen, FakePlugins, whose preset answer takes the place of the file
 * chooser. It then taps a button and waits for the toast or the confirmation, because the page
 * works off the window's thread. Cases that expect or forbid a restart set their own restart
 * action before the tap.
 */
#include "database/db_helper.h"
#include "screens/settings/backup_restore_page.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "settings/backup_restore.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/service_notice.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

using zt_settings::FakePlugins;
using zt_settings::Session;

namespace {

// Makes the documents folder but no subfolder found in the name: for simpan/cadangan.db the caller
// has to create simpan itself.
QString docsFile(const QString &name)
{
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(d);
    return QDir(d).filePath(name);
}

// Counts the categories named Marker Baru, the row a case plants to tell one database's content
// from another's.
qint64 markers(Database &db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Marker Baru'")).toLongLong();
}

} // namespace

// The cases keep Session and FakePlugins as locals, in that order, so the plugins go first at the
// end, then the Session with the page, which its host window owns.
class TstBackupPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Hides the base class's slot, so it has to call that one itself. The action a case set refers
    // to the case's locals, which are already destroyed when this runs, so it is replaced first.
    void cleanup()
    {
        BackupRestore::setRestartAction({});
        zt::TestCase::cleanup();
    }

    // The marker is inserted before the tap, so finding exactly one in the written file shows that
    // the copy was taken from the live database.
    void backupWritesTheChosenFile()
    {
        Session s;
        FakePlugins plugins;
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Maju"));
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        const QString target = docsFile(QStringLiteral("simpan/cadangan.db"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        plugins.saver->answer = PluginReply::done({ target });
        auto *page = s.show(new BackupRestorePage);
        zt::saveScreenshot(&s.host, QStringLiteral("settings_backup_restore"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "backupButton"));
        QCOMPARE(s.toastWhenDone(), QStringLiteral("Backup berhasil disimpan."));
        // The suggested name is built from the shop name with its space turned into an underscore:
        // Toko Maju gives Backup_Toko_Maju_ and then a part that is not compared here.
        QVERIFY(plugins.saver->lastSuggested.startsWith(QStringLiteral("Backup_Toko_Maju_")));
        QVERIFY(plugins.saver->lastSuggested.endsWith(QStringLiteral(".db")));
        BackupRestore::checkRestoreFile(target);
        auto copy = DBHelper::openFile(target);
        QCOMPARE(markers(*copy), 1);
    }

    // With the server engine chosen, the backup still copies the local file,
    // and says so before and after: the server's shop is not in it.
    void serverEngineAsksBeforeBackup()
    {
        Session s;
        FakePlugins plugins;
        DBHelper::database();
        // Stored after Session has built its sqlite registry and before the page exists, so the
        // page meets the server choice while the case goes on with the local file.
        AppRegistry::storeEngine(QStringLiteral("mysql"));
        const QString target = docsFile(QStringLiteral("lokal.db"));
        plugins.saver->answer = PluginReply::done({ target });
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "backupButton"));
        QDialog *notice = zt_settings::dialog(QStringLiteral("localFileNotice"));
        QVERIFY(notice);
        const QString asked = zt::ui::need<QLabel>(notice, "localFileNoticeText")->text();
        QVERIFY2(asked.contains(QStringLiteral("bukan data toko di server MySQL")), qPrintable(asked));
        QVERIFY2(!asked.contains(QStringLiteral("tidak akan diubah")), qPrintable(asked));
        zt::saveScreenshot(notice, QStringLiteral("settings_backup_server_notice"));
        zt::ui::tap(zt::ui::need<QPushButton>(notice, "localFileNoticeNo"));
        // The fake saver notes the suggested name when it is asked for a path, so an empty one
        // shows that No stopped the page before the chooser opened.
        QVERIFY(plugins.saver->lastSuggested.isEmpty());
        QVERIFY(!QFile::exists(target));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "backupButton"));
        // The second tap has to ask again, since an earlier No is not remembered. Yes then leads
        // on to the chooser, whose answer was set above.
        zt::ui::tap(
            zt::ui::need<QPushButton>(zt_settings::dialog(QStringLiteral("localFileNotice")), "localFileNoticeYes"));
        QCOMPARE(s.toastWhenDone(),
            QStringLiteral("Backup database lokal komputer ini berhasil disimpan. Data toko di server MySQL tidak ada "
                           "di dalamnya: cadangkan server di komputer server."));
        BackupRestore::checkRestoreFile(target);
    }

    // On the server engine a restore replaces only this computer's local
    // file, says so, and keeps this computer's shop settings unless she
    // ticks the choice to take the backup's.
    void serverEngineRestoreKeepsThisComputersSettings_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("nama");
        // In the first row the box stays unticked, so toko_nama remains Toko Komputer Ini and
        // toko_pajak remains 11. The second row ticks it and expects the backup's Toko Di Backup
        // and 0.
        QTest::newRow("kept") << false << QStringLiteral("Toko Komputer Ini");
        QTest::newRow("taken from the backup") << true << QStringLiteral("Toko Di Backup");
    }
    void serverEngineRestoreKeepsThisComputersSettings()
    {
        QFETCH(bool, tick);
        QFETCH(QString, nama);
        Session s;
        FakePlugins plugins;
        // The two settings get the backup's values first, the snapshot is written, and only then
        // are they overwritten with this computer's values. In any other order both sides would
        // hold the same values and the rows could not be told apart.
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Di Backup"));
        QSettings().setValue(QStringLiteral("toko_pajak"), QStringLiteral("0"));
        const QString backup = docsFile(QStringLiteral("Backup_Server_1.db"));
        BackupRestore::writeSnapshot(DBHelper::database(), backup);
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Toko Komputer Ini"));
        QSettings().setValue(QStringLiteral("toko_pajak"), QStringLiteral("11"));
        AppRegistry::storeEngine(QStringLiteral("mysql"));
        plugins.selector->answer = PluginReply::done({ backup });
        int restarts = 0;
        BackupRestore::setRestartAction([&] { ++restarts; });
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "restoreButton"));
        QDialog *notice = zt_settings::dialog(QStringLiteral("localFileNotice"));
        QVERIFY(notice);
        QVERIFY(zt::ui::need<QLabel>(notice, "localFileNoticeText")
                    ->text()
                    .contains(QStringLiteral("Data toko di server MySQL tidak berubah")));
        zt::ui::tap(zt::ui::need<QPushButton>(notice, "localFileNoticeYes"));
        // After Yes the page checks the file off the window's thread, so this dialog is waited
        // for, unlike the notice, which is already up when the tap returns.
        QDialog *confirm = zt_settings::dialogWhenDone(QStringLiteral("restoreConfirm"));
        QVERIFY(confirm);
        const QString text = zt::ui::need<QLabel>(confirm, "restoreConfirmText")->text();
        // The warning has to limit itself to the local SQLite file. The phrase "Seluruh data saat
        // ini" (all present data) would also take in the shop on the server, which the restore
        // leaves alone.
        QVERIFY2(text.startsWith(QStringLiteral("Database lokal SQLite komputer ini akan diganti")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Seluruh data saat ini")), qPrintable(text));
        auto *option = zt::ui::need<QCheckBox>(confirm, "restoreWithPreferences");
        // Unticked to begin with, so that replacing this computer's settings takes a deliberate
        // choice.
        QVERIFY(!option->isChecked());
        zt::saveScreenshot(confirm, QStringLiteral("settings_restore_server_confirm"));
        option->setChecked(tick);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "restoreConfirmYes"));
        const QString toast = s.toastWhenDone();
        QVERIFY2(toast.contains(tick ? QStringLiteral("Profil dan pengaturan toko ikut dipulihkan.")
                                     : QStringLiteral("Profil dan pengaturan toko komputer ini tidak diubah.")),
            qPrintable(toast));
        QCOMPARE(QSettings().value(QStringLiteral("toko_nama")).toString(), nama);
        QCOMPARE(QSettings().value(QStringLiteral("toko_pajak")).toString(),
            tick ? QStringLiteral("0") : QStringLiteral("11"));
        // The restart comes before the case ends, while its own action stands.
        QVERIFY(QTest::qWaitFor([&] { return restarts > 0; }, 15000));
    }

    // Two ways for a backup to end without a file. No answer is set on the fake saver, so the
    // admin row gets its default, a cancelled reply, while the other row expects the refusal for a
    // role without the backup right.
    void backupCancelledOrRefused_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("toast");
        QTest::newRow("cancelled") << QStringLiteral("admin") << QStringLiteral("Backup dibatalkan.");
        QTest::newRow("no right") << QStringLiteral("zorvo")
                                  << QStringLiteral("Akses ditolak! Izin backup diperlukan.");
    }

    void backupCancelledOrRefused()
    {
        QFETCH(QString, role);
        QFETCH(QString, toast);
        Session s(role);
        FakePlugins plugins;
        DBHelper::database();
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "backupButton"));
        QCOMPARE(s.toastWhenDone(), toast);
    }

    // Google sign-in is not part of this build: the button is there but
    // cannot be pressed, and the page says why; an address linked before
    // stays shown and stored.
    void googleLinkIsNotInThisBuild()
    {
        Session s;
        // Stored before the page is made, so the page finds it as a link from earlier.
        QSettings().setValue(QStringLiteral("linked_email"), QStringLiteral("toko@example.com"));
        auto *page = s.show(new BackupRestorePage);
        auto *link = zt::ui::need<QPushButton>(page, "linkGmailButton");
        QCOMPARE(link->text(), QStringLiteral("Tautkan Gmail"));
        QVERIFY(link->isVisible());
        QVERIFY(!link->isEnabled());
        QVERIFY(zt::ui::need<QWidget>(page, "linkGmailNotice")->isVisible());
        const QString notice = zt::ui::need<QLabel>(page, "linkGmailNoticeText")->text();
        // Compared with the shared text, so a rewording there does not break this line; the next
        // check pins the one phrase that has to remain.
        QCOMPARE(notice, notInThisBuildText(LeftOutFeature::GoogleAccount));
        QVERIFY(notice.contains(QStringLiteral("tidak tersedia di versi program ini")));
        QCOMPARE(link->toolTip(), notice);
        // A disabled button ignores the click, so no toast may follow.
        zt::ui::tap(link);
        QCOMPARE(s.toast(), QString());
        QCOMPARE(zt::ui::need<QLabel>(page, "linkedEmail")->text(), QStringLiteral("Email tertaut:\ntoko@example.com"));
        QCOMPARE(QSettings().value(QStringLiteral("linked_email")).toString(), QStringLiteral("toko@example.com"));
    }

    // Refused before the confirmation is asked, with the reason.
    void restoreOfABadFileIsRefused_data()
    {
        // The kind chooses how the file is made: "text" writes plain words under a .db name, and
        // the other value builds a real SQLite database with foreign tables, so neither the suffix
        // nor the format alone may be enough.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast");
        QTest::newRow("text file") << QStringLiteral("text")
                                   << QStringLiteral("Gagal melakukan restore.\nFile yang dipilih bukan file "
                                                     "database (.db) yang valid.");
        QTest::newRow("another program's database")
            << QStringLiteral("foreign") << QStringLiteral("Gagal melakukan restore.\n") + BackupRestore::kNotABackup;
    }

    void restoreOfABadFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, toast);
        Session s;
        FakePlugins plugins;
        DBHelper::database();
        const QString path = docsFile(QStringLiteral("catatan.db"));
        if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file object ends with this branch, which flushes and closes it before the page
            // reads the path.
            f.write("bukan database");
        } else {
            // The inner block ends the connection and query objects before removeDatabase is
            // called; Qt warns that the connection is still in use if one of them is left.
            const QString name = QStringLiteral("foreign_db");
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                c.setDatabaseName(path);
                QVERIFY(c.open());
                QSqlQuery q(c);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")));
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE tags (id INTEGER PRIMARY KEY, label TEXT)")));
            }
            QSqlDatabase::removeDatabase(name);
        }
        plugins.selector->answer = PluginReply::done({ path });
        bool restarted = false;
        BackupRestore::setRestartAction([&] { restarted = true; });
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "restoreButton"));
        QCOMPARE(s.toastWhenDone(), toast);
        QVERIFY(!zt_settings::dialog(QStringLiteral("restoreConfirm")));
        // Lets the event loop run for a moment, so a restart queued without delay would show in
        // the flag.
        QTest::qWait(50);
        QVERIFY(!restarted);
        QCOMPARE(markers(DBHelper::database()), 0);
        // Neither bad file has a produk table, so a valid count shows that the local database is
        // still the one in use.
        QVERIFY(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).isValid());
    }

    // The live file chosen as the backup's target: refused, and the till goes
    // on selling into the same file.
    void backupOverTheLiveFileIsRefused()
    {
        Session s;
        FakePlugins plugins;
        DBHelper::database();
        plugins.saver->answer = PluginReply::done({ DBHelper::databasePath() });
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "backupButton"));
        QCOMPARE(s.toastWhenDone(), QStringLiteral("Gagal melakukan backup.\n") + BackupRestore::kLiveFileTarget);
        // The directory is noted only when the chooser is asked, so this also shows that the
        // refusal came after a path was chosen.
        QCOMPARE(plugins.saver->lastDirectory, BackupRestore::suggestedFolder());
        // A write followed by a count through the same helper shows that the database still takes
        // data after the refusal.
        DBHelper::database().insert(
            QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        QCOMPARE(markers(DBHelper::database()), 1);
    }

    // The backup holds one marker and the case puts none into the local database, so the count of
    // 1 at the end can come only from the restored file.
    void restoreAsksThenReplacesAndRestarts()
    {
        Session s;
        FakePlugins plugins;
        DBHelper::database();
        const QString backup = docsFile(QStringLiteral("Backup_Toko_1.db"));
        {
            // The handle ends with this block, so the case no longer holds the backup when the
            // page comes to read it.
            auto db = DBHelper::openFile(backup);
            db->insert(
                QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker Baru") } });
        }
        plugins.selector->answer = PluginReply::done({ backup });
        int restarts = 0;
        BackupRestore::setRestartAction([&] { ++restarts; });
        auto *page = s.show(new BackupRestorePage);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "restoreButton"));
        QDialog *confirm = zt_settings::dialogWhenDone(QStringLiteral("restoreConfirm"));
        QVERIFY(confirm);
        zt::saveScreenshot(confirm, QStringLiteral("settings_restore_confirm"));
        // Started before the tap, so the time includes the restore itself. That is enough for the
        // lower bound checked below: the restart may not come sooner than kRestartDelayMs after
        // the confirmation.
        QElapsedTimer clock;
        clock.start();
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "restoreConfirmYes"));
        // The way back is named, and the toast stays until it is read.
        const QString toast = s.toastWhenDone();
        QVERIFY2(
            toast.startsWith(QStringLiteral("Restore berhasil.\nDatabase lama disimpan sebagai ")), qPrintable(toast));
        QVERIFY2(toast.endsWith(QStringLiteral("Aplikasi akan restart.")), qPrintable(toast));
        // The replaced database is kept beside the backup, not beside the live file. Exactly one
        // match is expected, so the folder must hold no such copy from before.
        const QStringList kept
            = QDir(QFileInfo(backup).absolutePath()).entryList({ QStringLiteral("zorvo-sebelum-restore-*.db") });
        QCOMPARE(kept.size(), 1);
        QVERIFY2(toast.contains(QDir::toNativeSeparators(QFileInfo(backup).absoluteDir().filePath(kept.first()))),
            qPrintable(toast));
        // The dialog opened where backups are suggested, listing .db files.
        QCOMPARE(plugins.selector->lastDirectory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(plugins.selector->lastExtensions, QStringList { QStringLiteral("db") });
        // Off once the restore is done, so that a second one cannot be started while the restart
        // is pending.
        QVERIFY(!zt::ui::need<QPushButton>(page, "restoreButton")->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return restarts > 0; }, 15000));
        QVERIFY(clock.elapsed() >= BackupRestorePage::kRestartDelayMs);
        // The wait above ends at one or more; this line rejects a restart that was asked for
        // twice.
        QCOMPARE(restarts, 1);
        // The database is fetched anew instead of through a reference taken before the restore, so
        // the count is read from what is now in place.
        QCOMPARE(markers(DBHelper::database()), 1);
    }
};

ZORVO_TEST(TstBackupPage)
#include "tst_backup_page.moc"
