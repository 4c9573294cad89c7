#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QString>

// What the head office reads from its branches' database copies, and the
// manual import of a copy from a file the user picked.
namespace BranchCopies {

struct Period {
    QDateTime start;
    QDateTime end;
};
// The first day of the current month at 00:00:00 to its last day at 23:59:59.
Period currentMonth(const QDate &today = QDate::currentDate());
// The two text bounds of a period over ISO-8601 sale times: the start day as
// "yyyy-MM-dd" and the end day followed by "T23:59:59", both included.
QPair<QString, QString> bounds(const Period &period);

struct Sales {
    double omzet = 0;
    qint64 trx = 0;
};
// Turnover and count of the completed sales of the open copy in the period.
// Throws DbError (no copy open, no table penjualan).
Sales completedSales(const Period &period);

// "Rp " and the amount with two decimals in the Indonesian format.
QString rupiah2(double amount);
// "d MMM - d MMM yyyy" with English month abbreviations.
QString periodChip(const Period &period);

// A branch has a copy when db_filepath holds text; a cloud branch has
// sync_mode "cloud".
bool hasCopy(const Row &cabang);
bool isCloud(const Row &cabang);

// Copies `source` into the documents folder as a new copy of branch `id`
// (cabang_<id>_<ms>.db) and returns its bare name. The copy is kept only when
// SQLite opens it read-only and PRAGMA quick_check says "ok"; otherwise it is
// removed and DbError tells why. The chosen file is never changed.
QString importLocalFile(qint64 id, const QString &source);
// Throws DbError unless the file is a sound SQLite database.
void checkDatabaseFile(const QString &path);

} // namespace BranchCopies
