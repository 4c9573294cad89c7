#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

namespace zt {

// The first sanitizer report in a child's output, or an empty string. A
// sanitizer only prints; without this a child's finding goes unnoticed.
QString sanitizerReport(const QByteArray &output);

} // namespace zt

// Fails the calling test when a child's output holds a sanitizer report.
#define ZT_VERIFY_NO_SANITIZER_REPORT(output)                                                                          \
    do {                                                                                                               \
        const QString zt_report_ = zt::sanitizerReport(output);                                                        \
        QVERIFY2(zt_report_.isEmpty(), qPrintable(zt_report_));                                                        \
    } while (false)
