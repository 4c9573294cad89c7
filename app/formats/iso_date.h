#pragma once

#include <QDateTime>
#include <QString>

// The one writer and tolerant reader of the stored date-time text: ISO-8601
// local time without zone, e.g. "2026-12-15T05:25:23.123".
namespace IsoDate {

QString toText(const QDateTime &dateTime);
QString now();
QString dateText(const QDate &date); // "yyyy-MM-dd"

// Accepts "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss]", "yyyy-MM-ddTHH:mm[:ss[.f…]]",
// with or without a zone suffix; an invalid QDateTime for anything else.
QDateTime parse(const QString &text);

} // namespace IsoDate
