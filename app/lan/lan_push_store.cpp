#include "lan_push_store.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "lan_debt_payments.h"
#include "lan_master_routes.h"
#include "repositories/base/base_transaksi_repository.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include <algorithm>

namespace lan::master {

namespace {

using lan::renumberedKey;

// Whether this sale of this sender was stored before (a retried or replayed
// push). A sale that found its number taken by another sale was stored under
// the next free number of the same series; only then is the series looked
// at. Both look-ups read the sender's sales of that very time through their
// index, never the whole table.
bool alreadyStored(Database &db, const Row &h)
{
    const QVariant total = h.value(QStringLiteral("total"));
    const QString number = h.value(QStringLiteral("no_faktur")).toString();
    const QString sameSale = QStringLiteral(" AND ((total IS NULL AND ? IS NULL) OR ABS(total - ?) < 0.5) LIMIT 1");
    const QVariant kup = h.value(QStringLiteral("kup_source"));
    const QVariant tanggal = h.value(QStringLiteral("tanggal"));
    if (db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND tanggal IS ? AND no_faktur = ?")
                + sameSale,
            { kup, tanggal, number, total, total }))
        return true;
    const qsizetype slash = number.lastIndexOf(u'/');
    if (slash <= 0 || !db.queryOne(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = ? LIMIT 1"), { number }))
        return false;
    // The series "prefix/…" is the text range from "prefix/" up to "prefix0"
    // ('0' follows '/').
    const QString low = number.left(slash + 1);
    const QString high = number.left(slash) + u'0';
    return db
        .queryOne(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = ? AND tanggal IS ? "
                                 "AND no_faktur >= ? AND no_faktur < ? AND no_faktur <> ?")
                + sameSale,
            { kup, tanggal, low, high, number, total, total })
        .has_value();
}

// Product ids named by lines that take stock.
QSet<qint64> stockedProductIds(const Entry &entry)
{
    QSet<qint64> wanted;
    for (const Row &line : entry.sale.lines) {
        const QVariant digital = line.value(QStringLiteral("is_digital"));
        if (!digital.isNull() && digital.toLongLong() != 0)
            continue;
        const QVariant id = line.value(QStringLiteral("id_produk"));
        // Digital vouchers carry negated ids; a line without an id fails on storing.
        if (!id.isNull() && id.toLongLong() > 0)
            wanted.insert(id.toLongLong());
    }
    return wanted;
}

// A sale naming a product the master does not have is refused on its own:
// its lines would count another product, or none.
void refuseUnknownProducts(const Entry &entry, const QSet<qint64> &unknown)
{
    if (unknown.isEmpty())
        return;
    QList<qint64> missing;
    for (const qint64 id : stockedProductIds(entry)) {
        if (unknown.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        return;
    std::sort(missing.begin(), missing.end());
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(missing.size(), 10); ++i)
        ids.append(QString::number(missing.at(i)));
    if (missing.size() > 10)
        ids.append(QStringLiteral("…"));
    throw LimitRefused(QStringLiteral("Produk dengan ID %1 tidak ada di Master. Tambahkan produk itu di Master, atau "
                                      "hapus transaksi ini di perangkat Client.")
                           .arg(ids.join(QStringLiteral(", "))));
}

} // namespace

int addClientCustomers(Database &db, const QList<QPair<QString, QString>> &customers)
{
    int added = 0;
    const QString now = IsoDate::now();
    for (const auto &[nama, phone] : customers) {
        if (db.scalar(QStringLiteral("SELECT id FROM konsumen WHERE no_hp = ? LIMIT 1"), { phone }).isValid())
            continue;
        db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), nama.isEmpty() ? phone : nama }, { QStringLiteral("no_hp"), phone },
                { QStringLiteral("created_at"), now } },
            Database::Conflict::Ignore);
        ++added;
    }
    return added;
}

QSet<qint64> unknownProducts(Database &db, const std::vector<Entry> &entries)
{
    QSet<qint64> wanted;
    for (const Entry &entry : entries)
        wanted.unite(stockedProductIds(entry));
    if (wanted.isEmpty())
        return {};
    QSet<qint64> known;
    const RowTable rows = db.queryTable(QStringLiteral("SELECT id FROM produk"));
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        known.insert(rows.cell(r, 0).toLongLong());
    return wanted.subtract(known);
}

int closeReleasedBills(Database &db, const QString &code, const QSet<QString> &stillOpen)
{
    const RowTable held = db.queryTable(
        QStringLiteral("SELECT id, no_faktur FROM penjualan WHERE kup_source = ? AND status = 'pending'"), { code });
    // Bills stored under another number than they were pushed with: the
    // client names them by the number it pushed.
    const QString renumbered = renumberedKey(code, QString(), QString()).chopped(1);
    QHash<qint64, QString> pushedAs;
    if (!held.isEmpty()) {
        const RowTable keys = db.queryTable(QStringLiteral("SELECT id_lokal, kunci FROM lan_sinkron WHERE kunci >= ? "
                                                           "AND kunci < ? AND id_lokal IN (SELECT id FROM penjualan "
                                                           "WHERE kup_source = ? AND status = 'pending')"),
            { renumbered, QString(renumbered.chopped(1) + u'0'), code });
        for (qsizetype r = 0; r < keys.rowCount(); ++r) {
            const QString key = keys.cell(r, 1).toString();
            pushedAs.insert(keys.cell(r, 0).toLongLong(), key.mid(renumbered.size()).section(u'|', 0, 0));
        }
    }
    int closed = 0;
    for (qsizetype r = 0; r < held.rowCount(); ++r) {
        if (stillOpen.contains(held.cell(r, 1).toString()))
            continue;
        if (const auto as = pushedAs.constFind(held.cell(r, 0).toLongLong());
            as != pushedAs.cend() && stillOpen.contains(*as))
            continue;
        const QVariant id = held.cell(r, 0);
        // A received held bill took no stock on the master; only its serials come back.
        db.exec(QStringLiteral("UPDATE produk_imei SET status = 'available', sold_at = NULL, id_penjualan = NULL "
                               "WHERE id_penjualan = ? AND status = 'sold'"),
            { id });
        db.exec(QStringLiteral("DELETE FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id });
        db.exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { id });
        db.exec(QStringLiteral("DELETE FROM penjualan WHERE id = ? AND status = 'pending'"), { id });
        ++closed;
    }
    return closed;
}

bool storeEntry(Database &db, SqliteTransaksiRepository &sales, Entry &entry, const QSet<qint64> &unknownProducts,
    QList<QPair<QString, double>> &pastStock)
{
    if (alreadyStored(db, entry.sale.header))
        return false;
    refuseUnknownProducts(entry, unknownProducts);
    qint64 id = 0;
    // The shift the client's till named (or none): the master's own shift
    // stamp does not apply to a sale another device took.
    QVariant pushedShift = entry.sale.header.value(QStringLiteral("session_id"));
    if (!pushedShift.isValid())
        pushedShift = QVariant(QMetaType(QMetaType::LongLong));
    if (entry.completed) {
        // Stock leaves the master's shelves as it does for the till's own sales,
        // on the day of the sale.
        const QString pushedNumber = entry.sale.header.value(QStringLiteral("no_faktur")).toString();
        entry.sale.takenElsewhere = true;
        const SavedSale saved = sales.simpanPenjualanLengkap(entry.sale);
        pastStock = saved.pastStock;
        id = saved.id;
        const QVariant tanggal = entry.sale.header.value(QStringLiteral("tanggal"));
        // Its own number was taken: the device's payments on it name the
        // number it pushed.
        if (saved.noFaktur != pushedNumber)
            db.insert(QStringLiteral("lan_sinkron"),
                { { QStringLiteral("kunci"),
                      renumberedKey(
                          entry.sale.header.value(QStringLiteral("kup_source")).toString(), pushedNumber, tanggal) },
                    { QStringLiteral("id_lokal"), id }, { QStringLiteral("created_at"), IsoDate::now() } },
                Database::Conflict::Ignore);
        if (!tanggal.isNull() && !tanggal.toString().isEmpty()) {
            db.exec(QStringLiteral("UPDATE inventory SET timestamp = ? WHERE id_transaksi = ? "
                                   "AND no_faktur = ? AND referensi = 'Penjualan' AND jenis = 'OUT'"),
                { tanggal.toString(), saved.id, saved.noFaktur });
        }
    } else {
        const QString pushedNumber = entry.sale.header.value(QStringLiteral("no_faktur")).toString();
        try {
            id = sales.simpanPenjualan(entry.sale.header, entry.sale.lines);
        } catch (const LimitRefused &) {
            throw;
        } catch (const DbError &e) {
            // A held bill that fails the store's checks is refused by itself;
            // what the engine says (a full disk) stops the push.
            if (!e.nativeCode().isEmpty())
                throw;
            throw LimitRefused(e.message());
        }
        sales.simpanSplitPayment(id, entry.sale.splitPayments);
        // A held bill whose number the master holds already (a second copy of
        // the client's file) is stored under the next free one; the client
        // still names it by its own, in its open bills and its pull.
        if (entry.sale.header.value(QStringLiteral("no_faktur")).toString() != pushedNumber)
            db.insert(QStringLiteral("lan_sinkron"),
                { { QStringLiteral("kunci"),
                      renumberedKey(entry.sale.header.value(QStringLiteral("kup_source")).toString(), pushedNumber,
                          entry.sale.header.value(QStringLiteral("tanggal"))) },
                    { QStringLiteral("id_lokal"), id }, { QStringLiteral("created_at"), IsoDate::now() } },
                Database::Conflict::Ignore);
    }
    // The client's till sold it, not the user signed in here: no shift of
    // the master counts it.
    db.exec(QStringLiteral("UPDATE penjualan SET created_by = ?, session_id = ? WHERE id = ?"),
        { ShiftStamp::kOtherDevice, pushedShift, id });
    return true;
}

} // namespace lan::master
