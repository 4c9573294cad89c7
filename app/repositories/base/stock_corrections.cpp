/*
 * Both corrections run the same course. The arguments are tested before a transaction opens;
 * inside it come the client refusal, the write key check, the product read with the dialect's lock
 * text, the tests against that stock, a free reference number, the ledger movement, the key's
 * record and the commit. The stock tests hold only because they follow that read, and a throw on
 * the way leaves the commit unreached. The number found goes on the inventory rows, is filed with
 * the key and is returned.
 */
#include "stock_corrections.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "repositories/base/device_writes.h"
#include "repositories/base/faktur_numbers.h"
#include "repositories/base/ledgers.h"

#include <QSet>

#include <cmath>

namespace {

// Appends the dialect's forUpdate text to the SELECT, so it belongs inside the transaction that
// will move the stock. An unknown id throws here, which lets the callers read the columns without
// testing for a missing row.
Row lockedProduct(Database &d, qint64 id)
{
    const std::optional<Row> p
        = d.queryOne(QStringLiteral("SELECT id, nama, current_stock, harga_modal FROM produk WHERE id = ?")
                + d.dialect().forUpdate(),
            { id });
    if (!p)
        throw DbError(QStringLiteral("Produk tidak ditemukan."));
    return *p;
}

// A count or conversion made within the second of another gets a number of
// its own. The movements of one second are few: the time index finds them.
QString freeNumber(Database &d, const QString &prefix, const QString &referensi, const QDateTime &at)
{
    // Drops the milliseconds, as QTime leaves them 0 when not given: 10:15:30.480 searches from
    // 10:15:30 up to but not including 10:15:31.
    QDateTime second = at;
    second.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    QSet<QString> taken;
    // Only rows of the same referensi are looked at. The two rows of a conversion carry one
    // number, which the set holds once.
    for (const Row &r : d.query(QStringLiteral("SELECT no_referensi FROM inventory WHERE timestamp >= ? "
                                               "AND timestamp < ? AND referensi = ?")
                 + d.dialect().forUpdate(),
             { IsoDate::toText(second), IsoDate::toText(second.addSecs(1)), referensi }))
        taken.insert(r.value(QStringLiteral("no_referensi")).toString());
    return FakturNumbers::firstFree(
        FakturNumbers::timed(prefix, at), [&taken](const QString &no) { return taken.contains(no); });
}

} // namespace

QString StockCorrections::konversi(Database &d, qint64 idAsal, double qty, qint64 idTujuan, double isiPerSatuan,
    const QDateTime &at, const QVariant &idUser, const QString &writeKey)
{
    // Written as !(qty > 0) so that NaN, which fails every such comparison, is refused too;
    // isfinite then stops infinity.
    if (!(qty > 0) || !std::isfinite(qty))
        throw DbError(QStringLiteral("Jumlah yang dikonversi harus lebih dari 0."));
    if (!(isiPerSatuan > 0) || !std::isfinite(isiPerSatuan))
        throw DbError(QStringLiteral("Isi per satuan harus lebih dari 0."));
    // Within one product the units would multiply: 1 out and 12 in would add 11 from nothing.
    if (idAsal == idTujuan)
        throw DbError(QStringLiteral("Produk asal dan tujuan harus berbeda."));
    Transaction t(d);
    DeviceWrites::refuseOnClient(d, QStringLiteral("Konversi stok"));
    // Comes before the stock test: a repeated press would otherwise meet the stock its first press
    // already lowered and be told it is too short.
    WriteKey::check(d, writeKey, QStringLiteral("Konversi stok"));
    const Row asal = lockedProduct(d, idAsal);
    const Row tujuan = lockedProduct(d, idTujuan);
    const double stok = rowval::numberOr(asal.value(QStringLiteral("current_stock")));
    // Converting exactly what is there is allowed and leaves the source at 0.
    if (qty > stok)
        throw DbError(QStringLiteral("Stok ") + asal.value(QStringLiteral("nama")).toString()
            + QStringLiteral(" tidak cukup (tersedia ") + Rupiah::quantity(stok) + QStringLiteral(")."));
    // One number serves both rows and so ties the OUT to its IN.
    const QString no = freeNumber(d, QStringLiteral("KS/"), kReferensiKonversi, at);
    const QString now = IsoDate::toText(at);
    const double modal = rowval::numberOr(asal.value(QStringLiteral("harga_modal")));
    const QString note = QStringLiteral("Konversi ") + asal.value(QStringLiteral("nama")).toString()
        + QStringLiteral(" ke ") + tujuan.value(QStringLiteral("nama")).toString();
    // The packs take the carton's cost into their average; the carton's
    // stock value falls by the same as its count does.
    auto movement = [&](const Row &p, const QString &jenis, double q, double cost) {
        (jenis == QLatin1String("IN") ? StockLedger::inAtCost : StockLedger::move)(d,
            { { QStringLiteral("id_produk"), p.value(QStringLiteral("id")) },
                { QStringLiteral("nama_produk"), p.value(QStringLiteral("nama")).toString() },
                { QStringLiteral("jenis"), jenis }, { QStringLiteral("qty"), q },
                { QStringLiteral("harga_modal"), cost }, { QStringLiteral("no_faktur"), no },
                { QStringLiteral("referensi"), kReferensiKonversi }, { QStringLiteral("no_referensi"), no },
                { QStringLiteral("id_user"), idUser }, { QStringLiteral("timestamp"), now },
                { QStringLiteral("keterangan"), note } });
    };
    // The lambda picks the ledger call by jenis: move for OUT, inAtCost for IN. With 2 cartons at
    // 120000 and 12 packs in each, 2 go out at 120000 and 24 come in at 10000, which is 240000
    // both ways.
    movement(asal, QStringLiteral("OUT"), qty, modal);
    movement(tujuan, QStringLiteral("IN"), qty * isiPerSatuan, modal / isiPerSatuan);
    // Recorded before the commit, so the key and the movements are stored together; it is filed
    // under the source product.
    WriteKey::record(d, writeKey, QStringLiteral("inventory"), idAsal, no);
    t.commit();
    return no;
}

// Turns a counted total into a movement: 7 counted against 10 recorded gives an OUT of 3, 12
// counted gives an IN of 2. Either way the row is valued at the product's present harga_modal.
QString StockCorrections::penyesuaian(Database &d, qint64 idProduk, double stokTercatat, double stokFisik,
    const QString &keterangan, const QDateTime &at, const QVariant &idUser, const QString &writeKey)
{
    // Zero passes, since an empty shelf is a valid count; NaN fails the comparison and is refused.
    if (!(stokFisik >= 0) || !std::isfinite(stokFisik))
        throw DbError(QStringLiteral("Stok fisik tidak boleh negatif."));
    Transaction t(d);
    DeviceWrites::refuseOnClient(d, QStringLiteral("Penyesuaian stok (opname)"));
    WriteKey::check(d, writeKey, QStringLiteral("Penyesuaian stok"));
    const Row p = lockedProduct(d, idProduk);
    const double sistem = rowval::numberOr(p.value(QStringLiteral("current_stock")));
    // Read again under the row's lock: a sale stored since the count was
    // made would otherwise be undone by it.
    if (std::abs(sistem - stokTercatat) > 1e-9) {
        // From 10 down to 8 gives -2: the sign chooses the word "berkurang" and the figure is
        // printed without it.
        const double moved = sistem - stokTercatat;
        throw LimitRefused(QStringLiteral("Stok ") + p.value(QStringLiteral("nama")).toString()
            + QStringLiteral(" berubah sejak dihitung: tadi ") + Rupiah::quantity(stokTercatat)
            + QStringLiteral(", sekarang ") + Rupiah::quantity(sistem) + QStringLiteral(" (")
            + (moved < 0 ? QStringLiteral("berkurang ") : QStringLiteral("bertambah "))
            + Rupiah::quantity(std::abs(moved))
            + QStringLiteral("). Penyesuaian tidak disimpan: hitung ulang dengan stok yang baru."));
    }
    // Taken from the stock just read, not from stokTercatat, as the two may still differ within
    // the tolerance.
    const double selisih = stokFisik - sistem;
    // Thrown before the key is recorded, so a count without a difference stores neither a row nor
    // a key.
    if (selisih == 0)
        throw DbError(QStringLiteral("Stok fisik sama dengan stok sistem, tidak ada yang dikoreksi."));
    const QString no = freeNumber(d, QStringLiteral("ADJ/"), kReferensiPenyesuaian, at);
    // The quantity is given without a sign; jenis alone carries the direction.
    StockLedger::move(d,
        { { QStringLiteral("id_produk"), idProduk },
            { QStringLiteral("nama_produk"), p.value(QStringLiteral("nama")).toString() },
            { QStringLiteral("jenis"), QString(selisih > 0 ? QStringLiteral("IN") : QStringLiteral("OUT")) },
            { QStringLiteral("qty"), std::abs(selisih) },
            { QStringLiteral("harga_modal"), rowval::numberOr(p.value(QStringLiteral("harga_modal"))) },
            { QStringLiteral("no_faktur"), no }, { QStringLiteral("referensi"), kReferensiPenyesuaian },
            { QStringLiteral("no_referensi"), no }, { QStringLiteral("id_user"), idUser },
            { QStringLiteral("timestamp"), IsoDate::toText(at) },
            { QStringLiteral("keterangan"),
                keterangan.trimmed().isEmpty() ? QStringLiteral("Stock opname") : keterangan.trimmed() } });
    WriteKey::record(d, writeKey, QStringLiteral("inventory"), idProduk, no);
    t.commit();
    return no;
}
