#pragma once

#include <QDate>
#include <QString>

// A shop file for the report benchmarks: 100,000 products, 300,000 sales with
// 1,570,000 sale lines over the three years up to the day of generation (a
// line in every 41 sold by the carton), plus stock movements, a minimarket's
// purchases (20 a day, 394,200 purchase lines), expenses, a sales return a day
// and purchase returns. Written with plain SQL in one transaction;
// kept between runs of the same day (a second run only checks it).
namespace ReportsBenchData {

// Path of the ready file, generated first when missing, incomplete or made
// on another day than today.
QString ensureFile(const QString &folder);
// The last day that holds sales.
QDate lastDay(const QString &path);

} // namespace ReportsBenchData
