/*
 * Turns the two ends of a period into text bounds, and condition() and args() then hand them to a
 * query as a pair.
 */
#include "period_bounds.h"

#include "formats/iso_date.h"

PeriodBounds PeriodBounds::of(const QString &start, const QString &end)
{
    PeriodBounds b;
    b.m_lower = start;
    const QDate endDay = end.size() == 10 ? QDate::fromString(end, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (endDay.isValid()) {
        // An end of "2024-01-31" becomes "below 2024-02-01", which takes in "2024-01-31 23:59:59".
        b.m_upper = IsoDate::dateText(endDay.addDays(1));
        b.m_upperInclusive = false;
    } else if (end.size() == 10) {
        // Ten characters that are no date: keep the whole text and anything
        // stored after it on the same "day".
        b.m_upper = end + QStringLiteral("T99");
        b.m_upperInclusive = true;
    } else {
        b.m_upper = end;
        b.m_upperInclusive = true;
    }
    return b;
}

PeriodBounds PeriodBounds::days(const QDate &first, const QDate &last)
{
    return of(IsoDate::dateText(first), IsoDate::dateText(last));
}

QString PeriodBounds::condition(const QString &column) const
{
    // The column goes into the SQL as written; only the two bounds are bound.
    return column + QStringLiteral(" >= ? AND ") + column
        + (m_upperInclusive ? QStringLiteral(" <= ?") : QStringLiteral(" < ?"));
}
