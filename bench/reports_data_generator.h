#pragma once

#include <QDate>
#include <QString>

// A shop file for the report benchmarks: 250,000 sales with 1,000,000 sale
// lines over the two years up to the day of generation, plus stock movements,
// a minimarket's purchases (20 a day, 262,800 purchase lines), expenses and
// returns. Written with plain SQL in one transaction;
// kept between runs of the same day (a second run only checks it).
namespace ReportsBenchData {

// Path of the ready file, generated first when missing, incomplete or made
// on another day than today.
QString ensureFile(const QString &folder);
// The last day that holds sales.
QDate lastDay(const QString &path);

} // namespace ReportsBenchData
