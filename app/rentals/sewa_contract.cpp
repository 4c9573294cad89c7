/*
 * Picks the line list out of a contract row and supplies the current time from a replaceable
 * clock.
 */
#include "sewa_contract.h"

namespace SewaContract {

namespace {
Clock &clockSlot()
{
    static Clock clock;
    return clock;
}
} // namespace

Rows extractItems(const Row &contract)
{
    for (const char *key : { "detail_items", "sewa_items", "items" }) {
        const auto it = contract.constFind(QString::fromLatin1(key));
        // Only an absent or null key moves on to the next; an empty list ends the search with no
        // lines.
        if (it == contract.constEnd() || it->isNull())
            continue;
        Rows lines;
        if (it->typeId() == QMetaType::QVariantList) {
            for (const QVariant &entry : it->toList())
                lines.append(entry.toMap());
        }
        return lines;
    }
    return {};
}

QDateTime now()
{
    const Clock &clock = clockSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClockForTesting(Clock clock)
{
    clockSlot() = std::move(clock);
}

} // namespace SewaContract
