/*
 * Lists, looks up and changes products, and keeps the stock ledger in step with edits made to the
 * product row itself. Reads of whole products fetch from produk first and then have the unit's
 * name attached from a separate query. An insert or update that touches stock runs in a
 * transaction that ends in recordWorthChange, which compares the row before and after and records
 * the difference as movements. Deleting is refused once a product has history; archiving and
 * restoring only flip is_active.
 */
#include "sql_produk_repository.h"

#include "database/row_values.h"
#include "faktur_numbers.h"
#include "formats/iso_date.h"
#include "ledgers.h"
#include "repository_support.h"
#include "stock_corrections.h"

#include <QDateTime>

#include <QHash>

#include <cmath>

SqlProdukRepository::SqlProdukRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

// A failed read gives an empty map instead of an error, so product lists still load, with the
// fallback unit on every row.
QHash<qint64, QString> SqlProdukRepository::satuanNames(Database &d)
{
    QHash<qint64, QString> names;
    try {
        for (const Row &u : d.query(QStringLiteral("SELECT id, nama FROM satuan_produk")))
            names.insert(rowval::intOr(u.value(QStringLiteral("id"))), u.value(QStringLiteral("nama")).toString());
    } catch (const DbError &) {
        names.clear();
    }
    return names;
}

namespace {

const QString kSatuanId = QStringLiteral("satuan_id");
const QString kSatuanNama = QStringLiteral("satuan_nama");
const QString kSatuan = QStringLiteral("satuan");
const QString kFallbackSatuan = QStringLiteral("PCS");

// A NULL id and an id with no unit both give PCS.
QString satuanOf(const QHash<qint64, QString> &names, const QVariant &id)
{
    const auto it = id.isNull() ? names.cend() : names.constFind(rowval::intOr(id));
    return it == names.cend() ? kFallbackSatuan : *it;
}

} // namespace

// Both keys get the same name, so a row can be read by either. A satuan value that came with the
// row is overwritten.
void SqlProdukRepository::attachSatuan(Database &d, Rows &rows)
{
    if (rows.isEmpty())
        return;
    const QHash<qint64, QString> names = satuanNames(d);
    for (Row &row : rows) {
        const QString name = satuanOf(names, row.value(kSatuanId));
        row.insert(kSatuanNama, name);
        row.insert(kSatuan, name);
    }
}

void SqlProdukRepository::attachSatuan(Database &d, RowTable &table)
{
    if (table.isEmpty())
        return;
    // Each unit's name is written once as UTF-8 and then copied per row.
    QHash<qint64, QByteArray> names;
    const QHash<qint64, QString> texts = satuanNames(d);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        names.insert(it.key(), it.value().toUtf8());
    const QByteArray fallback = kFallbackSatuan.toUtf8();
    // Negative when the result has no satuan_id column; every row then gets the fallback.
    const int id = table.columnIndex(kSatuanId);
    const int nama = table.addColumn(kSatuanNama);
    const int satuan = table.addColumn(kSatuan);
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        const QVariant unit = id < 0 ? QVariant() : table.cell(r, id);
        const auto it = unit.isNull() ? names.cend() : names.constFind(rowval::intOr(unit));
        const QByteArray &name = it == names.cend() ? fallback : *it;
        table.setText(r, nama, name);
        table.setText(r, satuan, name);
    }
}

// Only values are bound as arguments; the joins, filters and order are put together from literals
// here. The arguments must be appended in the order their placeholders appear in the SQL.
RowTable SqlProdukRepository::queryProducts(const ProdukQuery &q)
{
    Database &d = db();
    const bool mostSold = q.sortBy == QLatin1String("most_sold");
    // The unit-name columns are made room for in the result, then filled.
    QString sql = QStringLiteral("SELECT p.*, NULL AS satuan_nama, NULL AS satuan");
    // Sales are summed per product before the join, so each product stays one row. The LEFT JOIN
    // keeps products that never sold, and COALESCE gives them 0 rather than NULL.
    if (mostSold)
        sql += QStringLiteral(", COALESCE(t.total_terjual, 0) AS total_terjual FROM produk p "
                              "LEFT JOIN (SELECT id_produk, SUM(jumlah) AS total_terjual FROM penjualan_detail "
                              "GROUP BY id_produk) t ON t.id_produk = p.id");
    else
        sql += QStringLiteral(" FROM produk p");
    sql += QStringLiteral(" WHERE p.is_active = ?");
    QVariantList args { q.isActive };
    if (q.kategoriId) {
        sql += QStringLiteral(" AND p.kategori_id = ?");
        args.append(*q.kategoriId);
    }
    // Unset means no filter. 1 gives rentals only, and any other value gives the rest, counting
    // NULL as not a rental.
    if (q.isSewa) {
        sql += *q.isSewa == 1 ? QStringLiteral(" AND p.is_sewa = 1")
                              : QStringLiteral(" AND (p.is_sewa = 0 OR p.is_sewa IS NULL)");
    }
    // The order comes from this fixed list, never from the caller's text.
    QString order = QStringLiteral("p.id DESC");
    // Equal keys newest first, so the list can re-sort what it loaded the same way.
    if (mostSold)
        order = QStringLiteral("total_terjual DESC, p.nama ASC, p.id DESC");
    else if (q.sortBy == QLatin1String("name_asc"))
        order = QStringLiteral("p.nama ASC, p.id DESC");
    else if (q.sortBy == QLatin1String("name_desc"))
        order = QStringLiteral("p.nama DESC, p.id DESC");
    else if (q.sortBy == QLatin1String("price_asc"))
        order = QStringLiteral("p.harga_jual ASC, p.id DESC");
    else if (q.sortBy == QLatin1String("price_desc"))
        order = QStringLiteral("p.harga_jual DESC, p.id DESC");
    sql += QStringLiteral(" ORDER BY ") + order;
    RowTable table = d.queryTable(sql, args);
    attachSatuan(d, table);
    return table;
}

// Holds only products that have sales lines, so a caller must take a missing id as nothing sold.
QHash<qint64, double> SqlProdukRepository::getTotalTerjual()
{
    const RowTable t = db().queryTable(
        QStringLiteral("SELECT id_produk, SUM(jumlah) AS total_terjual FROM penjualan_detail GROUP BY id_produk"));
    QHash<qint64, double> out;
    out.reserve(t.rowCount());
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        // Lines without a product form a NULL group of their own, which has no id to be filed
        // under.
        if (!t.isNull(r, 0))
            out.insert(rowval::intOr(t.cell(r, 0)), rowval::numberOr(t.cell(r, 1)));
    }
    return out;
}

Rows SqlProdukRepository::getProduk(int limit)
{
    Database &d = db();
    // A NULL is_active counts as active here. The limit is clamped because a negative one means no
    // limit to SQLite.
    Rows rows = d.query(QStringLiteral("SELECT * FROM produk WHERE is_active = 1 OR is_active IS NULL "
                                       "ORDER BY id DESC LIMIT ")
        + QString::number(std::max(0, limit)));
    attachSatuan(d, rows);
    return rows;
}

std::optional<Row> SqlProdukRepository::getProdukByBarcode(const QString &barcode)
{
    Database &d = db();
    Rows rows = d.query(QStringLiteral("SELECT * FROM produk WHERE barcode = ? LIMIT 1"), { barcode });
    if (rows.isEmpty())
        return std::nullopt;
    // Works on the one-row list, since attachSatuan takes Rows; the row is copied out afterwards.
    attachSatuan(d, rows);
    return rows.first();
}

Rows SqlProdukRepository::getLowStockProducts(const QString &mode, double threshold)
{
    Database &d = db();
    QString sql = QStringLiteral("SELECT * FROM produk WHERE use_stock = 1 AND is_active = 1 "
                                 "AND (is_sewa = 0 OR is_sewa IS NULL) AND ");
    QVariantList args;
    // In global mode one threshold holds for all products. Any other mode ignores the threshold
    // and compares with the product's own batas_stok; a product where that is NULL is never
    // listed, as the comparison is not true.
    if (mode == QLatin1String("global")) {
        sql += QStringLiteral("current_stock <= ?");
        args.append(threshold);
    } else {
        sql += QStringLiteral("current_stock <= batas_stok");
    }
    sql += QStringLiteral(" ORDER BY current_stock ASC");
    Rows rows = d.query(sql, args);
    attachSatuan(d, rows);
    return rows;
}

qint64 SqlProdukRepository::insertProduk(const Row &row)
{
    Database &d = db();
    // A new product keeps no stock unless the row says so.
    if (rowval::intOr(row.value(QStringLiteral("use_stock")), 0) != 1)
        return d.insert(QStringLiteral("produk"), row);
    // The product and its opening movement are stored together or not at all. A product entered
    // with 8 units at 2500 gets one IN movement of 8 at 2500.
    return d.transaction([&] {
        const qint64 id = d.insert(QStringLiteral("produk"), row);
        recordWorthChange(d, id, std::nullopt);
        return id;
    });
}

int SqlProdukRepository::updateProduk(qint64 id, const Row &row)
{
    Database &d = db();
    // Only these three columns can change what the stock is worth, so other edits skip the lock
    // and the ledger. A new column that affects worth must be added here as well as in stockOf and
    // recordWorthChange.
    if (!row.contains(QStringLiteral("use_stock")) && !row.contains(QStringLiteral("current_stock"))
        && !row.contains(QStringLiteral("harga_modal")))
        return d.update(QStringLiteral("produk"), row, QStringLiteral("id = ?"), { id });
    return d.transaction([&] {
        // Read before the update, as the old count and cost are gone afterwards, and locked so
        // that no other writer changes them between this read and the update.
        const std::optional<Row> before = stockOf(d, id, true);
        const int changed = d.update(QStringLiteral("produk"), row, QStringLiteral("id = ?"), { id });
        recordWorthChange(d, id, before);
        return changed;
    });
}

// Pass locked only inside a transaction: a row lock lasts no longer than the transaction that took
// it.
std::optional<Row> SqlProdukRepository::stockOf(Database &d, qint64 id, bool locked)
{
    return d.queryOne(QStringLiteral("SELECT nama, use_stock, current_stock, harga_modal FROM produk WHERE id = ?")
            + (locked ? d.dialect().forUpdate() : QString()),
        { id });
}

// Call it after the product row is written, in the same transaction. An empty before means a new
// product, whose whole count is then recorded as coming in.
void SqlProdukRepository::recordWorthChange(Database &d, qint64 id, const std::optional<Row> &before)
{
    // Read back from the table rather than taken from the caller's row, which may hold only some
    // of the columns.
    const std::optional<Row> after = stockOf(d, id, false);
    if (!after)
        return;
    // What the stock report counts of the product: its units at their cost
    // while it keeps stock, nothing otherwise.
    struct Shelf {
        bool stocked = false;
        double qty = 0;
        double cost = 0;
    };
    // A missing row and a product that keeps no stock both come out as an empty shelf, so
    // switching use_stock on or off needs no case of its own below.
    auto shelfOf = [](const std::optional<Row> &r) {
        Shelf s;
        if (!r || rowval::intOr(r->value(QStringLiteral("use_stock")), 0) != 1)
            return s;
        s.stocked = true;
        s.qty = rowval::numberOr(r->value(QStringLiteral("current_stock")), 0);
        s.cost = rowval::numberOr(r->value(QStringLiteral("harga_modal")), 0);
        return s;
    };
    const Shelf was = shelfOf(before), now = shelfOf(after);
    const QDateTime at = QDateTime::currentDateTime();
    // One number and one time serve both movements of a change of cost, which ties the pair
    // together.
    const QString no = FakturNumbers::timed(QStringLiteral("PRD/"), at);
    const QString nama = rowval::textOr(after->value(QStringLiteral("nama")), QStringLiteral("-"));
    const QString note = before ? QStringLiteral("Perubahan data produk") : QStringLiteral("Stok awal data produk");
    // The stored count is the one typed in, as a count's is: each change is
    // recorded as a count's movement, which the books post (the first on a
    // product as its opening stock), so the stock keeps one account.
    auto record = [&](double by, double cost) {
        // Differences this small are rounding of doubles, not stock. The sign of by picks IN or
        // OUT, and the quantity itself is stored positive.
        if (std::abs(by) < 1e-9)
            return;
        StockLedger::record(d,
            { { QStringLiteral("id_produk"), id }, { QStringLiteral("nama_produk"), nama },
                { QStringLiteral("jenis"), QString(by > 0 ? QStringLiteral("IN") : QStringLiteral("OUT")) },
                { QStringLiteral("qty"), std::abs(by) }, { QStringLiteral("harga_modal"), cost },
                { QStringLiteral("no_faktur"), no },
                { QStringLiteral("referensi"), StockCorrections::kReferensiPenyesuaian },
                { QStringLiteral("no_referensi"), no }, { QStringLiteral("timestamp"), IsoDate::toText(at) },
                { QStringLiteral("keterangan"), note } });
    };
    // Same cost, so only the difference moves: from 10 to 12 units at 5000 records IN 2 at 5000.
    // An edit that changes neither count nor cost records nothing.
    if (was.stocked && now.stocked && std::abs(was.cost - now.cost) < 1e-9) {
        record(now.qty - was.qty, now.cost);
        return;
    }
    // A new cost values the whole count anew: what was held leaves at its
    // old cost and comes back at the new one.
    if (was.stocked)
        record(-was.qty, was.cost);
    // From 10 units at 5000 to 12 at 6000 this records OUT 10 at 5000, then IN 12 at 6000. When
    // use_stock was just switched off only the OUT is written, and when just switched on only the
    // IN.
    if (now.stocked)
        record(now.qty, now.cost);
}

// False means either that the product has history or that no row had this id. The history check
// shares the transaction with the deletes.
bool SqlProdukRepository::deleteProduk(qint64 id)
{
    Database &d = db();
    return d.transaction([&] {
        // A product with history is archived, never deleted: the local file
        // would keep rows pointing at nothing and the server refuses outright.
        if (hasHistory(d, id))
            return false;
        // What the server's cascade does, done on either engine alike.
        d.exec(QStringLiteral("DELETE FROM produk_imei WHERE id_produk = ?"), { id });
        return d.remove(QStringLiteral("produk"), QStringLiteral("id = ?"), { id }) > 0;
    });
}

// Only hides the product from lists that ask for active ones; its row, stock and history stay as
// they are, so restoreProduk can bring it back.
bool SqlProdukRepository::archiveProduk(qint64 id)
{
    return db().update(
               QStringLiteral("produk"), { { QStringLiteral("is_active"), 0 } }, QStringLiteral("id = ?"), { id })
        > 0;
}

bool SqlProdukRepository::restoreProduk(qint64 id)
{
    return db().update(
               QStringLiteral("produk"), { { QStringLiteral("is_active"), 1 } }, QStringLiteral("id = ?"), { id })
        > 0;
}

// Stops at the first table with a matching row. A new table that refers to products by id_produk
// belongs in this list, or deleteProduk will not see its rows.
bool SqlProdukRepository::hasHistory(Database &d, qint64 id)
{
    // Sold, bought, moved in or out of stock (consignment receipts and returns
    // included), or returned.
    for (const char *table : { "penjualan_detail", "pembelian_detail", "inventory", "retur_detail" }) {
        if (d.queryOne(QStringLiteral("SELECT 1 AS found FROM ") + QString::fromLatin1(table)
                    + QStringLiteral(" WHERE id_produk = ? LIMIT 1"),
                { id }))
            return true;
    }
    return false;
}

// The same test deleteProduk applies, so a caller can learn beforehand whether a delete would be
// refused. deleteProduk still checks again, as a sale may come in between.
bool SqlProdukRepository::produkHasTransactions(qint64 id)
{
    return hasHistory(db(), id);
}
