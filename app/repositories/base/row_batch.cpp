/*
 * Writes many rows with few INSERT statements, keeping their order. One entry point takes row maps
 * and groups neighbours with the same columns; the other takes a flat list of values for one fixed
 * column list. Both size their statements by the number of bound values and check column names
 * before building SQL. Neither opens a transaction, so keeping the statements together is up to
 * the caller.
 */
#include "row_batch.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Far below every engine's limit of bound values in one statement.
constexpr qsizetype kMaxValuesPerStatement = 900;

qsizetype rowsPerStatement(const Database &d, qsizetype width)
{
    // Integer division: 7 columns give 128 rows, or 896 values. A row wider than the limit still
    // gets a statement of its own. Width must not be zero.
    return d.dialect().insertsManyRowsAtOnce() ? std::max<qsizetype>(1, kMaxValuesPerStatement / width) : 1;
}

// Compares the keys in iteration order, the order in which insert() binds the values.
bool sameColumns(const Row &a, const Row &b)
{
    if (a.size() != b.size())
        return false;
    auto i = a.keyBegin();
    for (auto j = b.keyBegin(); j != b.keyEnd(); ++i, ++j) {
        if (*i != *j)
            return false;
    }
    return true;
}

// The INSERT of `count` rows of the shape, its columns checked once: a sale
// writes rows of the same few shapes again and again.
const QString &statementFor(const QString &table, const Row &shape, qsizetype count)
{
    QString columns = QStringList(shape.keys()).join(QStringLiteral(", "));
    // The row count is part of the key because it sets the number of placeholder groups.
    const QString cacheKey = table + u'|' + QString::number(count) + u'|' + columns;
    // Per thread: a LAN pull writes on its own.
    thread_local std::unordered_map<QString, QString> made;
    if (const auto found = made.find(cacheKey); found != made.end())
        return found->second;
    Database::checkColumns(table, shape);
    QString marks = QStringLiteral("(?");
    for (qsizetype c = 1; c < shape.size(); ++c)
        marks += QStringLiteral(", ?");
    marks += u')';
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns + QStringLiteral(") VALUES ");
    for (qsizetype r = 0; r < count; ++r) {
        if (r > 0)
            sql += QStringLiteral(", ");
        sql += marks;
    }
    // Clearing ends the life of every reference returned earlier on this thread, so a caller must
    // copy a text it needs beyond the next call, as insert() does with full.
    if (made.size() > 200)
        made.clear();
    return made.emplace(cacheKey, std::move(sql)).first->second;
}

} // namespace

namespace RowBatch {

void insert(Database &d, const QString &table, const Rows &rows)
{
    for (qsizetype first = 0; first < rows.size();) {
        const Row &shape = rows.at(first);
        // An empty row has no width to divide by and no placeholders, so it goes through the plain
        // insert.
        if (shape.isEmpty()) {
            d.insert(table, shape);
            ++first;
            continue;
        }
        qsizetype end = first + 1;
        // Only neighbours are joined: shapes A, A, B, A make three runs, which keeps the rows in
        // the order given.
        while (end < rows.size() && sameColumns(shape, rows.at(end)))
            ++end;
        // The run's statements: full ones and one for what is left over.
        const qsizetype perStatement = rowsPerStatement(d, shape.size());
        QString full; // shared, not copied
        QVariantList args;
        // A run of 300 rows with 7 columns goes out as 128, 128 and 44; only the last can need a
        // text of its own.
        for (qsizetype from = first; from < end; from += perStatement) {
            const qsizetype count = std::min(perStatement, end - from);
            if (count == perStatement && full.isNull())
                full = statementFor(table, shape, count);
            args.clear();
            args.reserve(count * shape.size());
            for (qsizetype r = from; r < from + count; ++r) {
                for (auto it = rows.at(r).cbegin(); it != rows.at(r).cend(); ++it)
                    args.append(it.value());
            }
            d.exec(count == perStatement ? full : statementFor(table, shape, count), args);
        }
        first = end;
    }
}

void insertValues(Database &d, const QString &table, const QStringList &columns, const QVariantList &values)
{
    const qsizetype width = columns.size();
    if (width == 0 || values.isEmpty())
        return;
    // Checked before anything is written, since a stray value would shift all that follow into the
    // wrong columns.
    if (values.size() % width != 0)
        throw DbError(QStringLiteral("Jumlah nilai tidak sesuai kolom tabel ") + table);
    Row shape;
    for (const QString &c : columns)
        shape.insert(c, QVariant());
    // A repeated name collapses into one key, so a smaller size reveals the duplicate.
    if (shape.size() != width)
        throw DbError(QStringLiteral("Kolom ganda pada tabel ") + table);
    Database::checkColumns(table, shape);
    const qsizetype rows = values.size() / width;
    const qsizetype perStatement = rowsPerStatement(d, width);
    QString marks = QStringLiteral("(?");
    for (qsizetype c = 1; c < width; ++c)
        marks += QStringLiteral(", ?");
    marks += u')';
    // Uses the caller's column order, not the map's, because the values arrive in that order.
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QString fullSql;
    for (qsizetype first = 0; first < rows; first += perStatement) {
        const qsizetype count = std::min(perStatement, rows - first);
        QString partSql;
        // The full-size text is built once and reused; a shorter last part builds its own.
        QString &sql = count == perStatement ? fullSql : partSql;
        if (sql.isEmpty()) {
            sql = head + marks;
            for (qsizetype r = 1; r < count; ++r)
                sql += QStringLiteral(", ") + marks;
        }
        // Row numbers become value positions: with width 3, row 300 starts at value 900.
        d.exec(sql, values.mid(first * width, count * width));
    }
}

} // namespace RowBatch
