/*
 * Seeds catalogue rows for the tests and checks that a database operation is all or nothing.
 * faultAtEveryStatement takes a snapshot of the given tables, runs the operation with the fault at
 * a later statement each time, and compares a new snapshot after each failed run. The seeding
 * functions write straight through Database, so a test's starting rows do not depend on the
 * repositories it checks.
 */
#include "catalog_support.h"

#include <QTest>

namespace ct {

Snapshot snapshot(Database &db, const QStringList &tables)
{
    Snapshot s;
    // ORDER BY id gives two snapshots the same row order, so their lists can be compared directly;
    // a table named here needs an id column.
    for (const QString &t : tables)
        s.insert(t, db.query(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY id")));
    return s;
}

QString faultAtEveryStatement(Database &db, const QStringList &tables, const std::function<void()> &op, int *statements)
{
    const Snapshot before = snapshot(db, tables);
    for (int n = 1; n < 10000; ++n) {
        db.failStatementForTests(n);
        bool completed = false;
        try {
            op();
            completed = true;
        } catch (const DbError &e) {
            db.failStatementForTests(0);
            // Only the injected error may end a run; another DbError stops the loop and is
            // reported.
            if (!e.message().startsWith(QStringLiteral("Kegagalan uji")))
                return QStringLiteral("statement %1: unexpected error %2").arg(n).arg(e.message());
        }
        // The fault must be off before the checks below, because snapshot runs statements of its
        // own.
        db.failStatementForTests(0);
        if (completed) {
            // An operation of 3 statements fails at n = 1, 2 and 3 and completes at n = 4, so n -
            // 1 gives 3.
            if (statements)
                *statements = n - 1;
            if (n == 1)
                return QStringLiteral("the operation ran no statement");
            return {};
        }
        if (db.transactionDepth() != 0)
            return QStringLiteral("statement %1: a transaction stayed open").arg(n);
        const Snapshot after = snapshot(db, tables);
        for (const QString &t : tables) {
            if (after.value(t) != before.value(t))
                return QStringLiteral("statement %1: table %2 changed").arg(n).arg(t);
        }
    }
    return QStringLiteral("the operation never completed");
}

void ensureDefaultUnits(Database &db)
{
    // One existing unit is enough to skip the seeding, so a second call adds nothing.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM satuan_produk")).toLongLong() > 0)
        return;
    const char *names[] = { "PCS", "KG", "BUNGKUS" };
    for (int i = 0; i < 3; ++i)
        db.insert(QStringLiteral("satuan_produk"),
            { { QStringLiteral("id"), i + 1 }, { QStringLiteral("nama"), QString::fromLatin1(names[i]) },
                { QStringLiteral("is_default"), i == 0 ? 1 : 0 }, { QStringLiteral("is_active"), 1 } });
}

qint64 addProduk(Database &db, const Row &values)
{
    Row r { { QStringLiteral("nama"), QStringLiteral("Produk") }, { QStringLiteral("harga_jual"), 10000.0 },
        { QStringLiteral("harga_modal"), 7000.0 }, { QStringLiteral("use_stock"), 1 },
        { QStringLiteral("current_stock"), 10.0 } };
    // Caller values replace the defaults: a nama of Teh changes the name and keeps the price of
    // 10000 and the stock of 10.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        r.insert(it.key(), it.value());
    return db.insert(QStringLiteral("produk"), r);
}

qint64 addSale(Database &db, const Row &header, const QList<Row> &lines)
{
    Row h { { QStringLiteral("no_faktur"), QStringLiteral("INV-1") },
        { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T10:00:00.000") }, { QStringLiteral("total"), 0.0 },
        { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("status"), QStringLiteral("completed") } };
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        h.insert(it.key(), it.value());
    const qint64 id = db.insert(QStringLiteral("penjualan"), h);
    // The header goes in first because the lines need its id; each line is a copy, so the caller's
    // list stays as it was.
    for (Row line : lines) {
        line.insert(QStringLiteral("id_penjualan"), id);
        db.insert(QStringLiteral("penjualan_detail"), line);
    }
    return id;
}

double number(Database &db, const QString &sql, const QVariantList &args)
{
    return db.scalar(sql, args).toDouble();
}

} // namespace ct
