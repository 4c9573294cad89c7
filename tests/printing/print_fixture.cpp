#include "print_fixture.h"

#include "print/print_values.h"
#include "print/printer_connection_manager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTest>

namespace zt_print {

void saveTcpPrinter(PrinterRole role, quint16 port, const QString &address)
{
    const QString prefix = PrinterRoles::prefix(role);
    QSettings s;
    s.setValue(prefix + QStringLiteral("address"), address);
    s.setValue(prefix + QStringLiteral("type"), QStringLiteral("tcp"));
    s.setValue(prefix + QStringLiteral("port"), port);
}

void setPref(const QString &key, const QVariant &value)
{
    QSettings().setValue(key, value);
}

void compareGolden(const QString &name, const QString &text)
{
    const QString path = QStringLiteral(ZORVO_FIXTURES_DIR "/printing/") + name + QStringLiteral(".txt");
    if (qEnvironmentVariableIntValue("ZORVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("missing golden file ") + path));
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList actual = text.split(u'\n');
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i) {
        if (expected[i] != actual[i]) {
            QFAIL(qPrintable(QStringLiteral("%1 line %2:\n  expected: %3\n  actual:   %4")
                                 .arg(name)
                                 .arg(i + 1)
                                 .arg(expected[i], actual[i])));
        }
    }
    QCOMPARE(actual.size(), expected.size());
}

QString writeLogo(const QString &folder)
{
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setPen(QPen(Qt::black, 6));
    p.drawRect(3, 3, 194, 94);
    p.drawLine(0, 0, 200, 100);
    p.end();
    const QString path = QDir(folder).filePath(QStringLiteral("logo.png"));
    logo.save(path);
    return path;
}

} // namespace zt_print

void PrintTestCase::init()
{
    zt::TestCase::init();
    auto &manager = PrinterConnectionManager::instance();
    manager.resetForTests();
    PrinterConnectionManager::Timing fast;
    fast.connectTimeoutMs = 1000;
    fast.connectAttempts = 2;
    fast.retryDelayMs = 50;
    fast.stallTimeoutMs = 1000;
    manager.setTiming(fast);
    feedback = RecordingFeedback();
    PrintFeedback::install(&feedback);
    PrintClock::setForTests([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 30, 5)); });
}

void PrintTestCase::cleanup()
{
    PrinterConnectionManager::instance().resetForTests();
    PrintFeedback::install(nullptr);
    PrintClock::setForTests({});
    zt::TestCase::cleanup();
}
