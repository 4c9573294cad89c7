#include "sql_pembelian_repository.h"

#include "cash_account.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "device_writes.h"
#include "faktur_numbers.h"
#include "ledgers.h"
#include "repository_support.h"
#include "shift_stamp.h"

#include <algorithm>

SqlPembelianRepository::SqlPembelianRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

qint64 SqlPembelianRepository::insertPembelian(const Row &header)
{
    // Who bought it: a purchase paid in cash leaves that user's drawer, so
    // like an expense it needs the shift that counts it.
    Database &d = db();
    const QVariant given = header.value(QStringLiteral("session_id"));
    Row stamped = header;
    stamped.insert(QStringLiteral("session_id"),
        CashAccount::purchaseTakesCash(header.value(QStringLiteral("jenis_transaksi"))) ? ShiftStamp::forMoney(d, given)
                                                                                        : ShiftStamp::of(d, given));
    stamped.insert(QStringLiteral("created_by"), ShiftStamp::userOr(header.value(QStringLiteral("created_by"))));
    return d.insert(QStringLiteral("pembelian"), stamped);
}

void SqlPembelianRepository::insertPembelianDetail(qint64 idPembelian, const Row &line)
{
    Row r = line;
    r.insert(QStringLiteral("id_pembelian"), idPembelian);
    db().insert(QStringLiteral("pembelian_detail"), r);
}

qint64 SqlPembelianRepository::insertInventoryTransaction(const Row &movement)
{
    return StockLedger::record(db(), movement);
}

void SqlPembelianRepository::updateAverageCost(qint64 idProduk, double qty, double hargaSatuan)
{
    StockLedger::receive(db(), idProduk, qty, hargaSatuan);
}

void SqlPembelianRepository::insertBatchImei(const QList<Row> &imeis)
{
    if (imeis.isEmpty())
        return;
    Database &d = db();
    Transaction t(d);
    for (const Row &r : imeis)
        d.insert(QStringLiteral("produk_imei"), r);
    t.commit();
}

RowTable SqlPembelianRepository::loadPemasok()
{
    return db().queryTable(QStringLiteral("SELECT * FROM pemasok ORDER BY nama ASC"));
}

RowTable SqlPembelianRepository::loadProdukWithStock()
{
    // With its unit's name: a product sold by the KG is bought by the KG.
    return db().queryTable(QStringLiteral("SELECT p.*, s.nama AS satuan_nama FROM produk p LEFT JOIN satuan_produk s "
                                          "ON s.id = p.satuan_id WHERE p.use_stock = 1 ORDER BY p.nama ASC"));
}

qint64 SqlPembelianRepository::simpanPembelian(
    const Row &header, const QList<StokMasukLine> &lines, QString *storedNumber, const QString &writeKey)
{
    Database &d = db();
    // Two tills checking the same number may lock each other out; the server
    // rolls one back, which runs again whole.
    return repo::storing(
        d, "SqlPembelianRepository", [this](const DbError &e) { return retryable(e); },
        [&] { return storePurchase(d, header, lines, storedNumber, writeKey); });
}

double SqlPembelianRepository::netUnitCost(const StokMasukLine &line)
{
    const double diskon = rowval::numberOr(line.detail.value(QStringLiteral("diskon")), 0);
    if (!(line.qty > 0) || diskon == 0)
        return line.hargaModal;
    return std::max(line.hargaModal * line.qty - diskon, 0.0) / line.qty;
}

qint64 SqlPembelianRepository::storePurchase(
    Database &d, const Row &header, const QList<StokMasukLine> &lines, QString *storedNumber, const QString &writeKey)
{
    Transaction t(d);
    DeviceWrites::refuseOnClient(d,
        header.value(QStringLiteral("jenis_transaksi")).toString() == QLatin1String("konsinyasi")
            ? QStringLiteral("Penerimaan konsinyasi")
            : QStringLiteral("Pembelian"));
    WriteKey::check(d, writeKey, QStringLiteral("Pembelian"));
    Row h = header;
    const QString made = h.value(QStringLiteral("no_faktur")).toString();
    const bool renumbered = FakturNumbers::giveWayIfTaken(d, QStringLiteral("pembelian"), h);
    const qint64 id = insertPembelian(h);
    for (const StokMasukLine &line : lines) {
        insertPembelianDetail(id, line.detail);
        // A unit costs what was paid for it: the line's discount comes off
        // its price, so the stock holds what the books paid.
        const double unitCost = netUnitCost(line);
        updateAverageCost(line.idProduk, line.qty, unitCost);
        Row movement = line.movement;
        movement.insert(QStringLiteral("harga_modal"), unitCost);
        if (renumbered) {
            // The movements name the purchase by the number it is stored with.
            for (const QString &k : { QStringLiteral("no_faktur"), QStringLiteral("no_referensi") }) {
                if (movement.value(k).toString() == made)
                    movement.insert(k, h.value(QStringLiteral("no_faktur")));
            }
        }
        insertInventoryTransaction(movement);
        if (!line.imeis.isEmpty()) {
            QList<Row> imeis = line.imeis;
            for (Row &r : imeis) {
                if (r.value(QStringLiteral("id_pembelian")).isNull())
                    r.insert(QStringLiteral("id_pembelian"), id);
            }
            insertBatchImei(imeis);
        }
    }
    WriteKey::record(d, writeKey, QStringLiteral("pembelian"), id, h.value(QStringLiteral("no_faktur")).toString());
    t.commit();
    if (storedNumber)
        *storedNumber = h.value(QStringLiteral("no_faktur")).toString();
    return id;
}

QString SqlPembelianRepository::simpanReturKonsinyasi(
    const QList<StokMasukLine> &lines, const QString &numberPrefix, const QString &writeKey)
{
    Database &d = db();
    Transaction t(d);
    DeviceWrites::refuseOnClient(d, QStringLiteral("Retur konsinyasi"));
    WriteKey::check(d, writeKey, QStringLiteral("Retur konsinyasi"));
    QString number;
    if (!numberPrefix.isEmpty()) {
        // Each return its own number: one past the highest of its prefix,
        // read under the lock so two tills cannot take the same one.
        const QString head = numberPrefix + u'/';
        int highest = 0;
        for (const Row &r : d.query(QStringLiteral("SELECT no_faktur FROM inventory WHERE referensi = "
                                                   "'Retur Konsinyasi' AND no_faktur LIKE ?")
                     + d.dialect().forUpdate(),
                 { QString(head + u'%') })) {
            const QString text = r.value(QStringLiteral("no_faktur")).toString();
            bool ok = false;
            const int n = text.mid(head.size()).toInt(&ok);
            if (ok && text.startsWith(head))
                highest = std::max(highest, n);
        }
        number = head + QStringLiteral("%1").arg(highest + 1, 5, 10, QLatin1Char('0'));
    }
    for (const StokMasukLine &line : lines) {
        Row movement = line.movement;
        if (!number.isEmpty()) {
            movement.insert(QStringLiteral("no_faktur"), number);
            movement.insert(QStringLiteral("no_referensi"), number);
        }
        // What goes back is valued at the cost on file now, read under the
        // row lock: the price shown when the page opened may be stale.
        if (const auto p
            = d.queryOne(QStringLiteral("SELECT harga_modal FROM produk WHERE id = ?") + d.dialect().forUpdate(),
                { line.idProduk }))
            movement.insert(QStringLiteral("harga_modal"), rowval::numberOr(p->value(QStringLiteral("harga_modal"))));
        insertInventoryTransaction(movement);
        updateAverageCost(line.idProduk, line.qty, line.hargaModal);
    }
    WriteKey::record(d, writeKey, QStringLiteral("inventory"), 0, number);
    t.commit();
    return number;
}
