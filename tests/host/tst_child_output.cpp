// The check that turns a child program's sanitizer report into a failed test.
#include "child_output.h"
#include "test_registry.h"

#include <QTest>

// Feeds sample child output to zt::sanitizerReport() and compares the first line of what it finds;
// no child program is started.
class TstChildOutput : public QObject {
    Q_OBJECT

private slots:
    void findsReports_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("firstLine"); // empty: no report
        QTest::newRow("clean") << QByteArray("ready\n12\n13\n") << QString();
        // Both phrases occur here, but not in the form of a report: no source position before
        // "runtime error", no ERROR: before the sanitizer's name. Matching on the words alone
        // would fail this row.
        QTest::newRow("words alone") << QByteArray("runtime error handling: ok\nAddressSanitizer off\n") << QString();
        QTest::newRow("undefined behaviour")
            << QByteArray("ready\napp/x.cpp:10:5: runtime error: member call on address 0x1 which does not point "
                          "to an object\nSUMMARY: UndefinedBehaviorSanitizer: undefined-behavior app/x.cpp:10:5\n")
            << QStringLiteral("app/x.cpp:10:5: runtime error: member call on address 0x1 which does not point to an "
                              "object");
        QTest::newRow("address") << QByteArray(
            "12\n==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020\n    #0 0x1 in f\n")
                                 << QStringLiteral(
                                        "==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020");
        QTest::newRow("leak") << QByteArray("==9==ERROR: LeakSanitizer: detected memory leaks\n")
                              << QStringLiteral("==9==ERROR: LeakSanitizer: detected memory leaks");
    }
    void findsReports()
    {
        QFETCH(QByteArray, output);
        QFETCH(QString, firstLine);
        const QString report = zt::sanitizerReport(output);
        // The report may run on over further lines, so only its first is compared. An empty report
        // gives an empty section, which matches the rows without one.
        QCOMPARE(report.section(u'\n', 0, 0), firstLine);
    }
};

ZORVO_TEST(TstChildOutput)
#include "tst_child_output.moc"
