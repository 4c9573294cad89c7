#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// A report period over a stored date or date-time text. A whole end day
// ("yyyy-MM-dd") becomes an open bound at the next day's date, so every moment
// of the end day is inside and nothing of the next day is; an end that already
// holds a time of day is an inclusive bound, used as given.
class PeriodBounds {
public:
    static PeriodBounds of(const QString &start, const QString &end);
    static PeriodBounds days(const QDate &first, const QDate &last);
    static PeriodBounds day(const QDate &day) { return days(day, day); }

    // "column >= ? AND column < ?" (or "<= ?"); bind args() in that order.
    QString condition(const QString &column) const;
    QVariantList args() const { return { m_lower, m_upper }; }

    QString lower() const { return m_lower; }
    QString upper() const { return m_upper; }
    bool upperInclusive() const { return m_upperInclusive; }

private:
    QString m_lower;
    QString m_upper;
    bool m_upperInclusive = false;
};
