#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace zt_branch {

// A branch copy written with the program's own schema, as the head office
// finds it in its documents folder: sales on several days of February and
// March 2025 (credit sales, a split sale, a held bill, a sale at the last
// moment of 5 March), serial-tracked and untracked products, stock movements.
// Returns its file name.
QString writeCopy(const QString &documents);
// A file of the copy's form that holds the tables but not `table`.
QString writeCopyWithout(const QString &documents, const QString &table, qint64 id = 4);
// Makes the copy one of another version: `table` without `column`.
void dropColumn(const QString &documents, const QString &file, const QString &table, const QString &column);
// A file of the copy's form that is no database.
QString writeGarbage(const QString &documents);

// The branch row of a head office for that copy.
QVariantMap branchRow(const QString &file, const QString &name = QStringLiteral("Cabang Depok 2"));

inline QDate march(int day)
{
    return QDate(2025, 3, day);
}

} // namespace zt_branch
