#pragma once

#include <QStringView>

namespace Digits {

// True for a non-empty text of ASCII digits only (no sign, no spaces, no
// other scripts' digits): the form of stored counters and sequence numbers.
inline bool allAscii(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace Digits
