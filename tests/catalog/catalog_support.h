#pragma once

#include "database/database.h"
#include "database/database_source.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

// Helpers of the catalogue repository suites.
namespace ct {

inline DatabaseSource sourceOf(Database &db)
{
    return [&db]() -> Database & { return db; };
}

// The named class of the engine, seen through its interface.
template<typename Base, typename SqliteRepo, typename MysqlRepo>
std::unique_ptr<Base> repository(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlRepo>(sourceOf(db));
    return std::make_unique<SqliteRepo>(sourceOf(db));
}

using Snapshot = QMap<QString, Rows>;
Snapshot snapshot(Database &db, const QStringList &tables);

// Runs `op` with an injected fault at its 1st, 2nd, … statement until a run
// completes without the fault firing; every failed run must leave `tables` as
// they were and no transaction open. Returns an empty text on success, else
// what went wrong. `statements` receives the number of statements of the op.
QString faultAtEveryStatement(
    Database &db, const QStringList &tables, const std::function<void()> &op, int *statements = nullptr);

// The local file's default units (PCS 1, KG 2, BUNGKUS 3) on a server database,
// which starts without any.
void ensureDefaultUnits(Database &db);

qint64 addProduk(Database &db, const Row &values);
// A sale with its lines; `id_penjualan` is set on each line. Returns the sale id.
qint64 addSale(Database &db, const Row &header, const QList<Row> &lines);

inline QStringList texts(const QList<const char *> &list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromUtf8(s));
    return out;
}

double number(Database &db, const QString &sql, const QVariantList &args = {});

} // namespace ct
