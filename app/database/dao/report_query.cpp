/*
 * Runs a report query by one of two routes. With an SQLite handle, rows prepares, binds and steps
 * the statement itself; without one it uses Database::query and Figure::shape. The direct route
 * repeats the conversions of Figure::shape cell by cell, so a change to one must be made in the
 * other. SQLite failures leave as DbError on this route too.
 */
#include "report_query.h"

#include "database/row_values.h"

#include <QAnyStringView>
#include <QSqlDriver>
#include <QUtf8StringView>
#include <memory>
#include <numeric>
#include <sqlite3.h>

namespace ReportQuery {

namespace {

// Null means "take the generic route", not an error. The type name is compared before the cast,
// because the variant's data pointer alone does not tell what it points to. The handle still
// belongs to the Qt connection and must not be closed here.
sqlite3 *sqliteHandle(Database &db)
{
    if (db.engine() != QLatin1String("sqlite"))
        return nullptr;
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Call this directly after the failing call: SQLite keeps only the latest error of a connection,
// and another call may overwrite it.
[[noreturn]] void fail(sqlite3 *h)
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::number(sqlite3_extended_errcode(h)));
}

void bind(sqlite3 *h, sqlite3_stmt *st, int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        default: {
            // Types not listed above, such as dates, are bound as their text. SQLITE_TRANSIENT
            // makes SQLite copy the bytes, which is needed because this array is gone before the
            // statement is stepped.
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(h);
}

// The last text read per column: consecutive rows often repeat a value (the
// lines of one sale share its date, invoice and customer), and sharing the
// string saves an allocation per cell.
struct TextCache {
    QString last;
    bool valid = false;
};

QVariant columnValue(sqlite3_stmt *st, int i, TextCache &cache)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, since fetching may convert the value and the
        // count must be that of the converted form. The pointer does not outlive the next step, so
        // the text is copied into a QString.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const QUtf8StringView view(text, sqlite3_column_bytes(st, i));
        // Without the valid flag, empty text in the first row would pass as a hit on a cache that
        // has read nothing.
        if (!cache.valid || !QAnyStringView::equal(view, QStringView(cache.last))) {
            cache.last = view.toString();
            cache.valid = true;
        }
        return QVariant(cache.last);
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, i)));
    }
    default:
        return QVariant();
    }
}

} // namespace

Rows rows(Database &db, const QString &sql, const QVariantList &args, Kinds kinds)
{
    // The direct route does not go through Database::query, so its statement is neither counted
    // nor traced, and it has no retry after a lost connection.
    sqlite3 *h = sqliteHandle(db);
    if (!h) {
        Rows out = db.query(sql, args);
        Figure::shape(out, kinds);
        return out;
    }

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
        fail(h);
    // From here the statement is finalized on every way out, including a throw from bind or from a
    // failed step.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    // SQLite numbers its parameters from 1, the list from 0.
    for (int i = 0; i < args.size(); ++i)
        bind(h, st.get(), i + 1, args.at(i));

    // Columns in key order; a name given twice keeps its last column, as a
    // map insert would.
    const int n = sqlite3_column_count(st.get());
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(st.get(), i)));
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort keeps equal names in column order, so the last of a run is the
    // rightmost column. Columns b, a, b sort to 1, 0, 2; the loop below skips 0 because 2 has the
    // same name, and leaves 1, 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return names.at(a) < names.at(b); });
    std::vector<int> columns;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && names.at(order[k]) == names.at(order[k + 1]))
            continue;
        columns.push_back(order[k]);
    }

    std::vector<TextCache> texts(static_cast<size_t>(n));
    // Per column: -1 as read, else the Figure::Kind it is given.
    std::vector<int> kindOf(static_cast<size_t>(n), -1);
    for (const auto &[key, kind] : kinds) {
        // The last match is the column that survived the removal of repeated names. A key the
        // query does not return is ignored.
        const qsizetype at = names.lastIndexOf(QLatin1String(key));
        if (at >= 0)
            kindOf[size_t(at)] = int(kind);
    }
    // Each row copies this map of the names and sets its values in key order:
    // copying the tree needs no key comparisons.
    Row shape;
    for (int c : columns)
        shape.insert(names.at(c), QVariant());
    Rows out;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        Row row = shape;
        // The map and columns are both in key order, so slot and c advance together. Changing
        // either order alone would put values under the wrong names.
        auto slot = row.begin();
        for (int c : columns) {
            QVariant v = columnValue(st.get(), c, texts[size_t(c)]);
            switch (kindOf[size_t(c)]) {
            case int(Figure::Kind::Integer):
                if (!v.isNull() && v.typeId() != QMetaType::LongLong)
                    v = rowval::textform::integer(v);
                break;
            case int(Figure::Kind::Real):
                if (!v.isNull() && v.typeId() != QMetaType::Double)
                    v = rowval::textform::real(v);
                break;
            case int(Figure::Kind::Text):
                if (!v.isNull() && v.typeId() != QMetaType::QString)
                    v = v.toString();
                break;
            default:
                break;
            }
            slot.value() = std::move(v);
            ++slot;
        }
        out.append(std::move(row));
    }
    // The loop stops on an error just as it does after the last row. Only SQLITE_DONE shows that
    // the result is complete.
    if (rc != SQLITE_DONE)
        fail(h);
    return out;
}

} // namespace ReportQuery
