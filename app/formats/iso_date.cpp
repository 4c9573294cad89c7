/*
 * Converts between QDateTime and the stored local-time text. Writing turns a time into local time
 * with milliseconds. Reading peels the text from the outside in: date, separator, zone suffix,
 * fraction, then the clock time, and gives an invalid QDateTime as soon as one of the checked
 * pieces does not parse.
 */
#include "iso_date.h"

#include <QTimeZone>

namespace IsoDate {

QString toText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString now()
{
    return toText(QDateTime::currentDateTime());
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.size() < 10)
        return {};
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return {};
    if (text.size() == 10)
        return QDateTime(date, QTime(0, 0));
    const QChar sep = text.at(10);
    if (sep != u'T' && sep != u' ')
        return {};
    QString rest = text.mid(11);
    // Zone suffix: the stored text is local time; a zone, when present, is honoured.
    int zoneAt = -1;
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        // The hour and minute fill positions 0 to 4 of "05:25", so a sign counts as a zone only
        // from position 5 on.
        if (c == u'Z' || ((c == u'+' || c == u'-') && i >= 5)) {
            zoneAt = i;
            break;
        }
    }
    QString zone;
    if (zoneAt >= 0) {
        zone = rest.mid(zoneAt);
        rest = rest.left(zoneAt);
    }
    int msec = 0;
    const int dot = rest.indexOf(u'.');
    if (dot >= 0) {
        QString frac = rest.mid(dot + 1);
        rest = rest.left(dot);
        bool ok = false;
        // Padding then cutting gives whole milliseconds: "5" becomes 500 and "123456" becomes 123,
        // truncated rather than rounded.
        frac = QString(frac + QStringLiteral("000")).left(3);
        msec = frac.toInt(&ok);
        if (!ok)
            return {};
    }
    QTime time = QTime::fromString(rest, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(rest, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return {};
    time = time.addMSecs(msec);
    if (zone.isEmpty())
        return QDateTime(date, time);
    if (zone == QLatin1String("Z"))
        return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    const int sign = zone.startsWith(u'-') ? -1 : 1;
    const QString hm = zone.mid(1).remove(u':');
    // "+07:00" becomes "0700" and gives 7 * 3600 + 0 = 25200 seconds, and "-03:30" gives -12600.
    const int offset = sign * (hm.left(2).toInt() * 3600 + hm.mid(2, 2).toInt() * 60);
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

} // namespace IsoDate
