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

} // namespace RowBatch
