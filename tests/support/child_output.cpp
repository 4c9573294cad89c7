#include "child_output.h"

#include <QList>

namespace zt {

QString sanitizerReport(const QByteArray &output)
{
    // AddressSanitizer, LeakSanitizer and ThreadSanitizer open with "==PID==ERROR: …Sanitizer";
    // UndefinedBehaviorSanitizer with "file:line:col: runtime error: …".
    static const QList<QByteArray> markers { QByteArrayLiteral("ERROR: AddressSanitizer"),
        QByteArrayLiteral("ERROR: LeakSanitizer"), QByteArrayLiteral("WARNING: ThreadSanitizer"),
        QByteArrayLiteral(": runtime error: "), QByteArrayLiteral("SUMMARY: UndefinedBehaviorSanitizer"),
        QByteArrayLiteral("SUMMARY: AddressSanitizer") };
    qsizetype first = -1;
    for (const QByteArray &marker : markers) {
        const qsizetype at = output.indexOf(marker);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    if (first < 0)
        return {};
    const qsizetype lineStart = output.lastIndexOf('\n', first) + 1;
    // Enough of the report to find the fault; the rest is in the child's log.
    return QString::fromLocal8Bit(output.mid(lineStart, 4000));
}

} // namespace zt
