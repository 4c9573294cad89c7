#include "row_batch.h"

#include <algorithm>

namespace {

// Far below every engine's limit of bound values in one statement.
constexpr qsizetype kMaxValuesPerStatement = 900;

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

} // namespace

namespace RowBatch {

void insert(Database &d, const QString &table, const Rows &rows)
{
    for (qsizetype first = 0; first < rows.size();) {
        const Row &shape = rows.at(first);
        if (shape.isEmpty()) {
            d.insert(table, shape);
            ++first;
            continue;
        }
        Database::checkColumns(table, shape);
        const qsizetype perStatement = std::max<qsizetype>(1, kMaxValuesPerStatement / shape.size());
        qsizetype end = first + 1;
        while (end < rows.size() && end - first < perStatement && sameColumns(shape, rows.at(end)))
            ++end;
        QString marks = QStringLiteral("(?");
        for (qsizetype c = 1; c < shape.size(); ++c)
            marks += QStringLiteral(", ?");
        marks += u')';
        QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
            + QStringList(shape.keys()).join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
        QVariantList args;
        args.reserve((end - first) * shape.size());
        for (qsizetype r = first; r < end; ++r) {
            if (r > first)
                sql += QStringLiteral(", ");
            sql += marks;
            for (auto it = rows.at(r).cbegin(); it != rows.at(r).cend(); ++it)
                args.append(it.value());
        }
        d.exec(sql, args);
        first = end;
    }
}

void insertValues(Database &d, const QString &table, const QStringList &columns, const QVariantList &values)
{
    const qsizetype width = columns.size();
    if (width == 0 || values.isEmpty())
        return;
    if (values.size() % width != 0)
        throw DbError(QStringLiteral("Jumlah nilai tidak sesuai kolom tabel ") + table);
    Row shape;
    for (const QString &c : columns)
        shape.insert(c, QVariant());
    if (shape.size() != width)
        throw DbError(QStringLiteral("Kolom ganda pada tabel ") + table);
    Database::checkColumns(table, shape);
    const qsizetype rows = values.size() / width;
    const qsizetype perStatement = std::max<qsizetype>(1, kMaxValuesPerStatement / width);
    QString marks = QStringLiteral("(?");
    for (qsizetype c = 1; c < width; ++c)
        marks += QStringLiteral(", ?");
    marks += u')';
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QString fullSql;
    for (qsizetype first = 0; first < rows; first += perStatement) {
        const qsizetype count = std::min(perStatement, rows - first);
        QString partSql;
        QString &sql = count == perStatement ? fullSql : partSql;
        if (sql.isEmpty()) {
            sql = head + marks;
            for (qsizetype r = 1; r < count; ++r)
                sql += QStringLiteral(", ") + marks;
        }
        d.exec(sql, values.mid(first * width, count * width));
    }
}

} // namespace RowBatch
