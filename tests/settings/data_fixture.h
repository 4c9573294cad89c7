/*
 * Builds test data from the schema's own table and column lists, then counts rows per table, so
 * that a caller need not name the tables. Both functions skip tables the dialect leaves out, so
 * the counts cover the same tables that get a row.
 */
#pragma once

#include "database/database.h"
#include "database/schema.h"
#include "database/sql_dialect.h"

#include <QMap>
#include <QString>

namespace zt_settings {

inline constexpr qint64 kFilledId = 1000;

// One row of id 1000 in every table of the engine, each required column
// filled and every reference pointing at the referenced table's row 1000
// (tables are filled parents first).
inline void fillEveryTable(Database &db)
{
    for (const schema::Table &t : schema::tables()) {
        if (!db.dialect().includes(t))
            continue;
        QVariantMap row { { QStringLiteral("id"), kFilledId } };
        for (const schema::Column &c : t.columns) {
            if (!db.dialect().includes(c))
                continue;
            if (!c.references.isEmpty()) {
                row.insert(c.name, kFilledId);
                continue;
            }
            // A nullable column stays unset unless it is unique or current_stock. The reference
            // test above comes first, so a nullable reference is still filled.
            if (!c.notNull && !c.unique && c.name != QLatin1String("current_stock"))
                continue;
            switch (c.type) {
            case schema::ColumnType::Integer:
                row.insert(c.name, qint64(1));
                break;
            case schema::ColumnType::Real:
                row.insert(c.name, 7.0);
                break;
            default:
                // A text column nama of kategori_produk would get isi_kategori_produk_nama, which
                // tells where a value came from.
                row.insert(c.name, QString(QStringLiteral("isi_") + t.name + u'_' + c.name));
            }
        }
        try {
            db.insert(t.name, row, Database::Conflict::Ignore);
        } catch (const std::exception &e) {
            throw std::runtime_error(t.name.toStdString() + ": " + e.what());
        }
    }
}

inline QMap<QString, qint64> rowCounts(Database &db)
{
    QMap<QString, qint64> counts;
    for (const schema::Table &t : schema::tables()) {
        if (db.dialect().includes(t))
            counts.insert(t.name, db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t.name).toLongLong());
    }
    return counts;
}

} // namespace zt_settings
