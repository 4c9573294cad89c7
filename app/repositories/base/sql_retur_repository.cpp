#include "sql_retur_repository.h"

#include "cash_account.h"
#include "cash_type.h"
#include "device_writes.h"
#include "faktur_numbers.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "ledgers.h"
#include "money.h"
#include "repository_support.h"
#include "shift_stamp.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Stored serial lists are "a,b,c"; blanks around the pieces are ignored.
QStringList splitSerials(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u',')) {
        const QString s = piece.trimmed();
        if (!s.isEmpty())
            out.append(s);
    }
    return out;
}

// A line's `imei_list` as the pages give it (a list) or as stored (text).
QStringList serialsOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString)
        return splitSerials(value.toString());
    QStringList out;
    for (const QVariant &v : value.toList()) {
        const QString s = v.toString().trimmed();
        if (!s.isEmpty())
            out.append(s);
    }
    return out;
}

} // namespace

double SaleRefund::paidShare(const Row &sale, const Rows &lines)
{
    double base = 0;
    for (const Row &l : lines)
        base += rowval::textform::real(l.value(QStringLiteral("subtotal")));
    const double diskon = rowval::textform::real(sale.value(QStringLiteral("diskon_nominal")));
    // The tax and service charge were paid on the lines too: they come back
    // with them, shared by the same rule as the invoice discount.
    const double added = std::max(0.0, rowval::textform::real(sale.value(QStringLiteral("pajak_nominal"))))
        + std::max(0.0, rowval::textform::real(sale.value(QStringLiteral("biaya_layanan"))));
    if (!(base > 0) || (!(diskon > 0) && !(added > 0)))
        return 1;
    // What was charged for the lines is the stored total, not its parts added.
    const double total = rowval::textform::real(sale.value(QStringLiteral("total")));
    return (total > 0 ? total : base - std::min(std::max(diskon, 0.0), base) + added) / base;
}

double SaleRefund::taxShare(double refund, double saleTax, double saleTotal, double refundedBefore)
{
    if (!(saleTotal > 0) || !(saleTax > 0) || !(refund > 0))
        return 0;
    const auto upTo = [&](double refunded) {
        return std::clamp(std::round(std::min(refunded, saleTotal) * saleTax / saleTotal), 0.0, saleTax);
    };
    const double before = std::max(0.0, refundedBefore);
    return std::clamp(upTo(before + refund) - upTo(before), 0.0, refund);
}

double SaleRefund::unit(const Row &line, double share)
{
    const double jumlah = rowval::textform::real(line.value(QStringLiteral("jumlah")));
    return jumlah != 0 ? rowval::textform::real(line.value(QStringLiteral("subtotal"))) / jumlah * share : 0.0;
}

QList<double> SaleRefund::linePaid(const Row &sale, const Rows &lines)
{
    const double share = paidShare(sale, lines);
    QList<double> paid;
    double running = 0;
    double before = 0;
    for (const Row &l : lines) {
        running += rowval::textform::real(l.value(QStringLiteral("subtotal")));
        const double upTo = Money::whole(running * share);
        paid.append(upTo - before);
        before = upTo;
    }
    return paid;
}

double SaleRefund::lay(const Row &sale, Rows &lines, Rows &returned, bool price)
{
    const QString kTaken = QStringLiteral("qty_retur");
    const QString kRefunded = QStringLiteral("nominal_retur");
    const double share = paidShare(sale, lines);
    const QList<double> paid = linePaid(sale, lines);
    // A return stored before the invoice discount was taken off refunded
    // the full unit amount.
    const auto refundedAt = [share](const Row &l, double harga) {
        return std::abs(unit(l, share) - harga) <= 0.005 || std::abs(unit(l, 1) - harga) <= 0.005;
    };
    const auto add = [](Row &l, const QString &k, double v) { l.insert(k, rowval::numberOr(l.value(k)) + v); };
    double sum = 0;
    for (Row &r : returned) {
        const qint64 idProduk = r.value(QStringLiteral("id_produk")).toLongLong();
        const double harga = rowval::numberOr(r.value(QStringLiteral("harga_satuan")));
        const double qty = rowval::numberOr(r.value(QStringLiteral("qty")));
        const double stored = rowval::numberOr(r.value(QStringLiteral("subtotal")));
        double left = qty;
        double refund = 0;
        int last = -1;
        for (const bool samePrice : { true, false }) {
            for (int i = 0; i < lines.size() && left > 0; ++i) {
                Row &l = lines[i];
                if (l.value(QStringLiteral("id_produk")).toLongLong() != idProduk)
                    continue;
                last = i;
                if (samePrice && !refundedAt(l, harga))
                    continue;
                const double jumlah = rowval::numberOr(l.value(QStringLiteral("jumlah")));
                const double room = jumlah - rowval::numberOr(l.value(kTaken));
                const double put = std::min(left, std::max(0.0, room));
                if (!(put > 0))
                    continue;
                double part = qty > 0 ? stored * put / qty : 0;
                if (price) {
                    const double rest = std::max(0.0, paid.at(i) - rowval::numberOr(l.value(kRefunded)));
                    // The line's last unit takes what is left, so rounding
                    // never hands out more than was paid.
                    part = put >= room - 1e-9 ? rest : std::min(rest, Money::whole(put * paid.at(i) / jumlah));
                }
                add(l, kTaken, put);
                add(l, kRefunded, part);
                refund += part;
                left -= put;
            }
        }
        if (last < 0) {
            // Not a product of the sale: the line keeps its own amount.
            sum += stored;
            continue;
        }
        // More than was sold (stored before the cap): the last line shows
        // it; nothing of the line is left to refund for it.
        if (left > 0) {
            add(lines[last], kTaken, left);
            if (!price && qty > 0) {
                add(lines[last], kRefunded, stored * left / qty);
                refund += stored * left / qty;
            }
        }
        if (price)
            r.insert(QStringLiteral("subtotal"), refund);
        sum += price ? refund : stored;
    }
    return sum;
}

QString SaleRefund::contractRefusal(const Row &sale)
{
    // Rented units come back through the rental return, which puts them in
    // stock and closes the contract; a refund here would pay the rent back
    // and count the units a second time.
    if (rowval::intOr(sale.value(QStringLiteral("is_transaksi_sewa")), 0) != 1)
        return {};
    const QString noFaktur = sale.value(QStringLiteral("no_faktur")).toString();
    if (rowval::textOr(sale.value(QStringLiteral("status_sewa")), QString()) == QLatin1String("selesai"))
        return QStringLiteral("Faktur ") + noFaktur
            + QStringLiteral(" adalah kontrak sewa yang unitnya sudah kembali lewat Pengembalian Sewa. "
                             "Kontrak sewa tidak dapat diretur.");
    return QStringLiteral("Faktur ") + noFaktur
        + QStringLiteral(" adalah kontrak sewa. Unit sewa kembali lewat Pengembalian Sewa, bukan retur penjualan.");
}

namespace {

// The sale's lines with what its earlier returns took back from each
// (SaleRefund::lay). With `lock`, the returns are read for an update.
Rows linesWithReturns(Database &d, const Row &sale, bool lock)
{
    Rows lines
        = d.query(QStringLiteral("SELECT d.* FROM penjualan_detail d WHERE d.id_penjualan = ? ORDER BY d.id ASC"),
            { sale.value(QStringLiteral("id")) });
    for (Row &l : lines) {
        l.insert(QStringLiteral("qty_retur"), 0.0);
        l.insert(QStringLiteral("nominal_retur"), 0.0);
    }
    if (lines.isEmpty())
        return lines;
    Rows returned = d.query(QStringLiteral("SELECT rd.id_produk, rd.qty, rd.harga_satuan, rd.subtotal FROM "
                                           "retur_detail rd JOIN retur r ON r.id = rd.id_retur WHERE r.jenis = 'JUAL' "
                                           "AND r.no_faktur_asal = ? ORDER BY rd.id ASC")
            + (lock ? d.dialect().forUpdate() : QString()),
        { sale.value(QStringLiteral("no_faktur")) });
    SaleRefund::lay(sale, lines, returned, false);
    return lines;
}

// A page left standing after a return still offers what that return took
// back: each product may come back at most as often as the sale's lines of it
// hold, less what earlier returns (read under the lock) already took.
void refuseMoreThanLeft(const Rows &saleLines, const Rows &wanted)
{
    const QString kProduk = QStringLiteral("id_produk");
    QHash<qint64, double> left;
    for (const Row &l : saleLines)
        left[l.value(kProduk).toLongLong()] += rowval::numberOr(l.value(QStringLiteral("jumlah")))
            - rowval::numberOr(l.value(QStringLiteral("qty_retur")));
    QHash<qint64, double> asked;
    for (const Row &r : wanted)
        asked[r.value(kProduk).toLongLong()] += rowval::numberOr(r.value(QStringLiteral("qty")));
    for (const Row &r : wanted) {
        const qint64 id = r.value(kProduk).toLongLong();
        if (!left.contains(id))
            continue;
        const double rest = std::max(0.0, left.value(id));
        if (asked.value(id) > rest + 1e-9)
            throw DbError(QStringLiteral("Jumlah retur ") + r.value(QStringLiteral("nama_produk")).toString()
                + QStringLiteral(" melebihi sisa yang bisa diretur (sisa ") + TypedNumber::quantityText(rest)
                + QStringLiteral("). Cari ulang faktur untuk melihat sisanya."));
    }
}

// The commission of the units that came back goes with them: each line's
// worker keeps his share of what is left of the line, the sale's salesman
// his share of what is left of the sale's lines. `before` and `after` are
// the sale's lines with what returns took back (qty_retur) without and with
// this one.
void takeBackCommission(Database &d, const Row &sale, const Rows &before, const Rows &after)
{
    const QString kTaken = QStringLiteral("qty_retur");
    double worthBefore = 0;
    double worthAfter = 0;
    for (qsizetype i = 0; i < after.size() && i < before.size(); ++i) {
        const Row &l = after.at(i);
        const double jumlah = rowval::numberOr(l.value(QStringLiteral("jumlah")));
        const double subtotal = rowval::numberOr(l.value(QStringLiteral("subtotal")));
        const double leftBefore = std::max(0.0, jumlah - rowval::numberOr(before.at(i).value(kTaken)));
        const double leftAfter = std::max(0.0, jumlah - rowval::numberOr(l.value(kTaken)));
        if (jumlah > 0) {
            worthBefore += subtotal * leftBefore / jumlah;
            worthAfter += subtotal * leftAfter / jumlah;
        }
        const double komisi = rowval::numberOr(l.value(QStringLiteral("komisi_nominal")));
        if (komisi != 0 && leftAfter < leftBefore)
            d.exec(QStringLiteral("UPDATE penjualan_detail SET komisi_nominal = ? WHERE id = ?"),
                { leftBefore > 0 ? komisi * leftAfter / leftBefore : 0.0, l.value(QStringLiteral("id")) });
    }
    if (!(worthAfter < worthBefore))
        return;
    const auto salesman = d.queryOne(QStringLiteral("SELECT komisi_salesman_nominal FROM penjualan WHERE id = ?"),
        { sale.value(QStringLiteral("id")) });
    const double komisi = salesman ? rowval::numberOr(salesman->value(QStringLiteral("komisi_salesman_nominal"))) : 0.0;
    if (komisi != 0)
        d.exec(QStringLiteral("UPDATE penjualan SET komisi_salesman_nominal = ? WHERE id = ?"),
            { worthBefore > 0 ? komisi * worthAfter / worthBefore : 0.0, sale.value(QStringLiteral("id")) });
}

} // namespace

QString SqlReturRepository::saleReturnRefusal(Database &d, const Row &sale, const Rows &wanted)
{
    if (const QString contract = SaleRefund::contractRefusal(sale); !contract.isEmpty())
        return contract;
    // The supplier was paid for consigned units of this sale: taking them
    // back would leave the payout standing and owe them again at their next
    // sale, as the sale's delete refuses for the same reason.
    QSet<qint64> products;
    for (const Row &r : wanted)
        products.insert(r.value(QStringLiteral("id_produk")).toLongLong());
    // Locking reads: a payout that marked a line and committed is seen.
    QStringList settled;
    for (const Row &l : d.query(QStringLiteral("SELECT id_produk, nama_produk FROM penjualan_detail "
                                               "WHERE id_penjualan = ? AND status_setor_konsinyasi = 1 ORDER BY id")
                 + d.dialect().forUpdate(),
             { sale.value(QStringLiteral("id")) })) {
        const QString name = l.value(QStringLiteral("nama_produk")).toString();
        if (products.contains(l.value(QStringLiteral("id_produk")).toLongLong()) && !settled.contains(name))
            settled << name;
    }
    if (!settled.isEmpty())
        return QStringLiteral("Retur tidak dapat diproses karena barang titipan ") + settled.join(QStringLiteral(", "))
            + QStringLiteral(" di faktur ini sudah disetor (dibayar) ke pemasok.");
    return {};
}

void SqlReturRepository::refuseAboveStock(Database &d, const Rows &wanted)
{
    // Goods that went back to the supplier must still be on the shelf: what
    // was sold since the cart was filled is read here, under each product's
    // row lock, so a sale on another till either went first and is counted or
    // waits for this return.
    QList<qint64> order;
    QHash<qint64, double> asked;
    for (const Row &r : wanted) {
        const qint64 id = r.value(QStringLiteral("id_produk")).toLongLong();
        if (!asked.contains(id))
            order << id;
        asked[id] += rowval::numberOr(r.value(QStringLiteral("qty")));
    }
    // In one order on every device, so two returns never wait on each other.
    std::sort(order.begin(), order.end());
    for (const qint64 id : std::as_const(order)) {
        const auto product
            = d.queryOne(QStringLiteral("SELECT nama, use_stock, current_stock, is_konsinyasi FROM produk WHERE id = ?")
                    + d.dialect().forUpdate(),
                { id });
        // Consigned goods were never paid for: no money comes back for them,
        // they go back to their supplier through the consignment return.
        if (product && rowval::intOr(product->value(QStringLiteral("is_konsinyasi")), 0) == 1)
            throw DbError(QStringLiteral("Barang titipan ") + product->value(QStringLiteral("nama")).toString()
                + QStringLiteral(" belum dibayar ke pemasok, jadi tidak ada uang yang kembali. "
                                 "Kembalikan lewat menu Retur Konsinyasi."));
        // A product without stock keeping has no shelf count to exceed.
        if (!product || rowval::intOr(product->value(QStringLiteral("use_stock")), 1) != 1)
            continue;
        const double stock = rowval::numberOr(product->value(QStringLiteral("current_stock")), 0);
        if (asked.value(id) > stock + 1e-9)
            throw DbError(QStringLiteral("Stok ") + product->value(QStringLiteral("nama")).toString()
                + QStringLiteral(" tidak cukup (tersedia ") + Rupiah::quantity(std::max(0.0, stock))
                + QStringLiteral(", diretur ") + Rupiah::quantity(asked.value(id))
                + QStringLiteral("): stoknya berubah sejak barang dipilih. Ubah jumlah retur lalu proses lagi."));
    }
}

SqlReturRepository::SqlReturRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

std::optional<Row> SqlReturRepository::cariFakturPenjualan(const QString &noFaktur)
{
    return db().queryOne(
        QStringLiteral("SELECT * FROM penjualan WHERE no_faktur = ? ORDER BY id ASC LIMIT 1"), { noFaktur });
}

Rows SqlReturRepository::getDetailFakturPenjualan(qint64 idPenjualan)
{
    Database &d = db();
    const auto sale = d.queryOne(QStringLiteral("SELECT id, no_faktur, diskon_nominal, pajak_nominal, biaya_layanan "
                                                "FROM penjualan WHERE id = ?"),
        { idPenjualan });
    return linesWithReturns(d, sale.value_or(Row { { QStringLiteral("id"), idPenjualan } }), false);
}

QStringList SqlReturRepository::getSoldImeis(qint64 idPenjualan, qint64 idProduk)
{
    Database &d = db();
    const Rows lines = d.query(QStringLiteral("SELECT d.serial_number, p.no_faktur FROM penjualan_detail d "
                                              "JOIN penjualan p ON p.id = d.id_penjualan WHERE d.id_penjualan = ? "
                                              "AND d.id_produk = ? ORDER BY d.id ASC"),
        { idPenjualan, idProduk });
    if (lines.isEmpty())
        return {};
    QStringList sold;
    for (const Row &line : lines) {
        for (const QString &s : splitSerials(line.value(QStringLiteral("serial_number")).toString())) {
            if (!sold.contains(s))
                sold << s;
        }
    }
    if (sold.isEmpty())
        return {};
    QSet<QString> returned;
    for (const Row &r :
        d.query(QStringLiteral("SELECT rd.imei_list FROM retur_detail rd JOIN retur r ON r.id = rd.id_retur "
                               "WHERE r.jenis = 'JUAL' AND r.no_faktur_asal = ? AND rd.id_produk = ?"),
            { lines.constFirst().value(QStringLiteral("no_faktur")), idProduk })) {
        for (const QString &s : splitSerials(r.value(QStringLiteral("imei_list")).toString()))
            returned.insert(s);
    }
    QStringList out;
    for (const QString &s : sold) {
        if (!returned.contains(s))
            out.append(s);
    }
    return out;
}

Rows SqlReturRepository::cariProdukForReturBeli(const QString &text)
{
    Database &d = db();
    const QString pattern = repo::containsPattern(text);
    return d.query(QStringLiteral("SELECT * FROM produk WHERE ") + repo::likeClause(d, QStringLiteral("nama"))
            + QStringLiteral(" OR ") + repo::likeClause(d, QStringLiteral("barcode")) + QStringLiteral(" LIMIT 20"),
        { pattern, pattern });
}

QStringList SqlReturRepository::getAvailableImeis(qint64 idProduk)
{
    QStringList out;
    for (const Row &r : db().query(QStringLiteral("SELECT imei FROM produk_imei WHERE id_produk = ? "
                                                  "AND status = 'available' ORDER BY id ASC"),
             { idProduk }))
        out.append(r.value(QStringLiteral("imei")).toString());
    return out;
}

Rows SqlReturRepository::getJenisKas()
{
    return db().query(QStringLiteral("SELECT * FROM jenis_kas WHERE is_active = 1 ORDER BY is_default DESC, nama ASC"));
}

RefundSplit SqlReturRepository::insertReturTransaction(
    const QList<Row> &lines, const Row &header, std::optional<double> shownRefund, const QString &writeKey)
{
    const QString jenis = header.value(QStringLiteral("jenis")).toString();
    const bool fromCustomer = jenis == QLatin1String("JUAL");
    // Any other kind would move stock the wrong way without anyone noticing.
    if (!fromCustomer && jenis != QLatin1String("BELI"))
        throw DbError(QStringLiteral("Jenis retur tidak dikenal: ") + jenis);

    Database &d = db();
    return repo::storing(
        d, "SqlReturRepository", [this](const DbError &e) { return retryable(e); },
        [&] { return storeReturn(d, lines, header, shownRefund, writeKey); });
}

RefundSplit SqlReturRepository::storeReturn(
    Database &d, const QList<Row> &lines, const Row &header, std::optional<double> shownRefund, const QString &writeKey)
{
    const QString jenis = header.value(QStringLiteral("jenis")).toString();
    const bool fromCustomer = jenis == QLatin1String("JUAL");
    Transaction t(d);
    DeviceWrites::refuseOnClient(
        d, fromCustomer ? QStringLiteral("Retur penjualan") : QStringLiteral("Retur pembelian"));
    WriteKey::check(d, writeKey, QStringLiteral("Retur"));
    Row h = header;
    const QString asal = h.value(QStringLiteral("no_faktur_asal")).toString();
    Rows rows = lines;
    std::optional<Row> sale;
    double refund = 0;
    // What a customer gets back is worked out here, against the returns
    // already stored for the sale, so two returns never both take what is
    // left of a line. The sale's row is locked while it is read.
    if (fromCustomer && !rows.isEmpty()) {
        sale = d.queryOne(
            QStringLiteral("SELECT id, no_faktur, total, bayar, is_hutang, bayar_tabungan, jenis_kas, diskon_nominal, "
                           "pajak_nominal, biaya_layanan, is_transaksi_sewa, status_sewa FROM penjualan "
                           "WHERE no_faktur = ? ORDER BY id ASC LIMIT 1")
                + d.dialect().forUpdate(),
            { asal });
        if (sale) {
            if (const QString refused = saleReturnRefusal(d, *sale, rows); !refused.isEmpty())
                throw DbError(refused);
            Rows saleLines = linesWithReturns(d, *sale, true);
            if (!saleLines.isEmpty()) {
                refuseMoreThanLeft(saleLines, rows);
                const Rows before = saleLines;
                refund = SaleRefund::lay(*sale, saleLines, rows, true);
                takeBackCommission(d, *sale, before, saleLines);
                if (shownRefund && std::abs(*shownRefund - refund) > 0.5)
                    throw DbError(QStringLiteral("Total pengembalian dana faktur ini sudah berubah menjadi ")
                        + Rupiah::format(refund)
                        + QStringLiteral(" karena ada retur lain. Cari ulang faktur lalu proses lagi."));
                h.insert(QStringLiteral("total_nominal"), refund);
            }
        }
    }
    if (!fromCustomer)
        refuseAboveStock(d, rows);
    // Two returns in the same second share their time-based number: the
    // later one takes the first free suffix instead of being refused.
    h.insert(QStringLiteral("no_retur"),
        FakturNumbers::firstFree(h.value(QStringLiteral("no_retur")).toString(), [&d](const QString &no) {
            return d
                .queryOne(QStringLiteral("SELECT id FROM retur WHERE no_retur = ?") + d.dialect().forUpdate(), { no })
                .has_value();
        }));
    h.insert(QStringLiteral("created_at"), IsoDate::now());
    if (h.value(QStringLiteral("jenis_kas")).isNull())
        h.insert(QStringLiteral("jenis_kas"), QStringLiteral("Kas"));
    // A refund leaves a drawer the shift counts.
    const QVariant givenShift = h.value(QStringLiteral("session_id"));
    h.insert(QStringLiteral("session_id"),
        h.value(QStringLiteral("jenis")).toString() == QLatin1String("JUAL") ? ShiftStamp::forMoney(d, givenShift)
                                                                             : ShiftStamp::of(d, givenShift));
    h.insert(QStringLiteral("created_by"), ShiftStamp::userOr(h.value(QStringLiteral("created_by"))));
    const qint64 idRetur = d.insert(QStringLiteral("retur"), h);
    const QString noRetur = h.value(QStringLiteral("no_retur")).toString();

    bool stockBack = false;
    for (const Row &line : rows) {
        Row r = line;
        r.insert(QStringLiteral("id_retur"), idRetur);
        const QStringList serials = serialsOf(r.take(QStringLiteral("imei_list")));
        if (!serials.isEmpty())
            r.insert(QStringLiteral("imei_list"), serials.join(u','));
        d.insert(QStringLiteral("retur_detail"), r);

        const QVariant idProduk = r.value(QStringLiteral("id_produk"));
        // A product deleted since the sale keeps its return line, but has no
        // stock left to move.
        const std::optional<Row> onFile
            = d.queryOne(QStringLiteral("SELECT id, harga_modal, use_stock FROM produk WHERE id = ?"), { idProduk });
        if (!onFile)
            continue;
        if (rowval::intOr(onFile->value(QStringLiteral("use_stock")), 1) == 1)
            stockBack = true;
        const double qty = rowval::numberOr(r.value(QStringLiteral("qty")));
        // Goods back from a customer enter the average at the cost they left
        // with, as the books take that cost back out of the cost of sales; a
        // sale line that kept no cost brings them back at today's cost.
        // Goods given back to a supplier leave at the cost the stock holds
        // them at; what the supplier refunds may differ, and the books take
        // the difference.
        double unitCost = rowval::numberOr(onFile->value(QStringLiteral("harga_modal")), 0);
        bool atCost = false;
        if (fromCustomer && sale) {
            const auto c = d.queryOne(QStringLiteral("SELECT SUM(jumlah) AS jumlah, SUM(jumlah * harga_modal) AS modal "
                                                     "FROM penjualan_detail WHERE id_penjualan = ? AND id_produk = ? "
                                                     "AND COALESCE(is_sewa, 0) = 0"),
                { sale->value(QStringLiteral("id")), idProduk });
            const double sold = c ? rowval::numberOr(c->value(QStringLiteral("jumlah")), 0) : 0.0;
            const double modal = c ? rowval::numberOr(c->value(QStringLiteral("modal")), 0) : 0.0;
            if (sold > 0 && modal > 0) {
                unitCost = modal / sold;
                atCost = true;
            }
        }
        (atCost ? StockLedger::inAtCost : StockLedger::move)(d,
            {
                { QStringLiteral("id_produk"), idProduk },
                { QStringLiteral("nama_produk"), r.value(QStringLiteral("nama_produk")).toString() },
                { QStringLiteral("jenis"), QString(fromCustomer ? QStringLiteral("IN") : QStringLiteral("OUT")) },
                { QStringLiteral("qty"), qty },
                { QStringLiteral("harga_modal"), unitCost },
                { QStringLiteral("no_faktur"), noRetur },
                { QStringLiteral("no_referensi"), noRetur },
                { QStringLiteral("id_transaksi"), idRetur },
                { QStringLiteral("timestamp"), IsoDate::now() },
                { QStringLiteral("keterangan"),
                    QString(QStringLiteral("Retur ") + jenis + QStringLiteral(": ") + asal) },
                { QStringLiteral("referensi"), QString(QStringLiteral("RETUR_") + jenis) },
            });
        // A serial number is only unique within its product.
        for (const QString &serial : serials) {
            if (fromCustomer)
                d.exec(QStringLiteral("UPDATE produk_imei SET status = 'available', id_penjualan = NULL "
                                      "WHERE imei = ? AND id_produk = ?"),
                    { serial, idProduk });
            else
                d.exec(
                    QStringLiteral("UPDATE produk_imei SET status = 'returned_out' WHERE imei = ? AND id_produk = ?"),
                    { serial, idProduk });
        }
    }
    RefundSplit split;
    if (fromCustomer && sale && refund > 0)
        split = settleWithSale(d, *sale, refund, h, idRetur, noRetur);
    else if (fromCustomer)
        split.cash = { { h.value(QStringLiteral("jenis_kas")).toString(),
            rowval::numberOr(h.value(QStringLiteral("total_nominal")), 0) } };
    split.stockBack = stockBack;
    WriteKey::record(d, writeKey, QStringLiteral("retur"), idRetur, noRetur);
    t.commit();
    return split;
}

RefundSplit SqlReturRepository::planOf(
    Database &d, const Row &sale, double refund, const QString &jenisKas, std::optional<Row> *spentBy)
{
    RefundSplit split;
    const qint64 idPenjualan = sale.value(QStringLiteral("id")).toLongLong();
    // Only a sale kept on credit is owed; any other was paid in full.
    const bool credit = rowval::intOr(sale.value(QStringLiteral("is_hutang")), 0) == 1;
    const double owed = !credit ? 0.0
                                : Money::owed(rowval::numberOr(sale.value(QStringLiteral("total")), 0),
                                    rowval::numberOr(sale.value(QStringLiteral("bayar")), 0));
    split.debt = Money::whole(std::min(refund, std::max(0.0, owed)));
    const double rest = Money::whole(refund - split.debt);
    const double fromSavings = rowval::numberOr(sale.value(QStringLiteral("bayar_tabungan")), 0);
    const auto spent = rest > 0 && fromSavings > 0
        ? d.queryOne(QStringLiteral("SELECT id_konsumen FROM tabungan_mutasi WHERE id_penjualan = ? "
                                    "AND UPPER(jenis) LIKE 'PAKAI%' ORDER BY id LIMIT 1"),
            { idPenjualan })
        : std::nullopt;
    if (spent) {
        const auto back = d.queryOne(QStringLiteral("SELECT COALESCE(SUM(nominal), 0) AS n FROM tabungan_mutasi "
                                                    "WHERE id_penjualan = ? AND UPPER(jenis) = 'SETOR'"),
            { idPenjualan });
        const double left = fromSavings - (back ? rowval::numberOr(back->value(QStringLiteral("n")), 0) : 0.0);
        split.savings = std::max(0.0, Money::whole(std::min(rest, left)));
    }
    if (spentBy)
        *spentBy = spent;
    split.cash = { { jenisKas, Money::whole(rest - split.savings) } };
    return split;
}

RefundSplit SqlReturRepository::rencanaRefund(const QString &noFaktur, double refund, const QString &jenisKas)
{
    Database &d = db();
    const auto sale = d.queryOne(QStringLiteral("SELECT id, total, bayar, is_hutang, bayar_tabungan FROM penjualan "
                                                "WHERE no_faktur = ? ORDER BY id ASC LIMIT 1"),
        { noFaktur });
    if (!sale || !(refund > 0)) {
        RefundSplit cash;
        cash.cash = { { jenisKas, std::max(0.0, refund) } };
        return cash;
    }
    return planOf(d, *sale, Money::whole(refund), jenisKas, nullptr);
}

RefundSplit SqlReturRepository::settleWithSale(
    Database &d, const Row &sale, double refund, const Row &retur, qint64 idRetur, const QString &noRetur)
{
    // The refund leaves the till under the return; what of it was never paid
    // (still owed on the sale) or was paid from savings comes back into the
    // same cash type beside it, as a debt payment and a savings deposit, so
    // the drawer is short only of the cash handed over and the debt and the
    // savings are restored where the sale took them.
    RefundSplit split;
    const qint64 idPenjualan = sale.value(QStringLiteral("id")).toLongLong();
    const QString jenisKas = retur.value(QStringLiteral("jenis_kas")).toString();
    const QString tanggal = retur.value(QStringLiteral("tanggal")).toString();
    // Read before this return writes its debt payment and savings deposit.
    const bool splitSale = sale.value(QStringLiteral("jenis_kas")).toString() == QLatin1String("Split");
    const QList<std::pair<QString, double>> held = splitSale
        ? heldOfSale(d, idPenjualan, sale.value(QStringLiteral("no_faktur")).toString(), idRetur)
        : QList<std::pair<QString, double>> {};
    std::optional<Row> spent;
    split = planOf(d, sale, refund, jenisKas, &spent);
    // What was never paid is no longer owed; no money comes in for it.
    if (split.debt > 0)
        DebtLedger::pay(d, idPenjualan, split.debt, QString::fromLatin1(DebtLedger::kByReturn), tanggal,
            DebtLedger::Rule::Instalment);
    if (split.savings > 0) {
        SavingsLedger::Move m;
        m.idKonsumen = spent->value(QStringLiteral("id_konsumen"));
        m.nominal = split.savings;
        m.jenis = QStringLiteral("SETOR");
        m.jenisKas = jenisKas;
        m.idPenjualan = idPenjualan;
        m.sessionId = retur.value(QStringLiteral("session_id"));
        m.catatan = QString(QStringLiteral("Retur ") + noRetur);
        m.createdBy = retur.value(QStringLiteral("created_by"));
        m.tanggal = tanggal;
        SavingsLedger::credit(d, m);
    }
    // The plan's one cash part: what is handed over, on the return's cash type.
    const double cash = split.cash.first().second;
    // The return's rows say what left the till: the debt part left nothing.
    const auto ownRows = [&](const QList<std::pair<QString, double>> &cashParts) {
        QList<std::pair<QString, double>> parts;
        if (split.savings > 0 || cashParts.isEmpty())
            parts.append({ jenisKas, split.savings });
        for (const auto &c : cashParts) {
            auto same = std::find_if(parts.begin(), parts.end(), [&c](const auto &p) { return p.first == c.first; });
            if (same != parts.end())
                same->second += c.second;
            else
                parts.append(c);
        }
        for (const auto &[type, nominal] : parts)
            d.exec(QStringLiteral("INSERT INTO retur_pembayaran (id_retur, jenis_kas, nominal) VALUES (?, ?, ?)"),
                { idRetur, type, nominal });
    };
    if (!(cash > 0) || !splitSale) {
        if (split.debt > 0)
            ownRows(cash > 0 ? split.cash : QList<std::pair<QString, double>> {});
        return split;
    }

    // A split sale's cash comes back from the cash types that still hold
    // money of it, in proportion to what each holds and never more than
    // that; the drawer type, last, takes what the rounding leaves. Cash
    // beyond what they hold all together (money the account cannot place,
    // say debt paid inside another split sale) leaves the type the return
    // page chose, as a plain sale's refund does.
    const CashType::Drawer drawer = CashType::Drawer::of(d);
    QList<std::pair<QString, double>> kept;
    double pool = 0;
    for (const auto &[type, net] : held) {
        if (net > 0.5) {
            kept.append({ type, Money::whole(net) });
            pool += Money::whole(net);
        }
    }
    if (!(pool > 0)) {
        if (split.debt > 0)
            ownRows(split.cash);
        return split;
    }
    std::stable_sort(kept.begin(), kept.end(),
        [&drawer](const auto &a, const auto &b) { return !drawer.isDrawer(a.first) && drawer.isDrawer(b.first); });
    split.cash.clear();
    // Rounded as a running sum, so the shares are whole rupiah, none below
    // zero, and add up to the cash exactly.
    const double shared = std::min(cash, pool);
    double running = 0;
    double before = 0;
    for (const auto &[type, holds] : kept) {
        running += holds;
        const double upTo = Money::whole(shared * running / pool);
        if (upTo - before > 0)
            split.cash.append({ type, upTo - before });
        before = upTo;
    }
    if (const double beyond = Money::whole(cash - shared); beyond > 0) {
        auto same = std::find_if(
            split.cash.begin(), split.cash.end(), [&jenisKas](const auto &c) { return c.first == jenisKas; });
        if (same != split.cash.end())
            same->second += beyond;
        else
            split.cash.append({ jenisKas, beyond });
    }
    // The savings part on its own cash type, beside the row that brings it
    // back in, and the cash by the parts.
    ownRows(split.cash);
    return split;
}

QList<std::pair<QString, double>> SqlReturRepository::heldOfSale(
    Database &d, qint64 idPenjualan, const QString &noFaktur, qint64 idRetur)
{
    // Read through the one account, so each row counts as the shift counts
    // it: the sale's parts less the change; the payments on its own debt made
    // later (instalments; not the rental return's charge, which it carries
    // beside its price, and not the rows of other sales' old debt it paid
    // along, which name it in `id_penjualan_bayar` only); less what earlier
    // returns of it handed out. An earlier return's debt and savings parts
    // left its type beside the debt payment and savings deposit that took
    // them back in, so they net to nothing there.
    const auto idsOf = [&d](const QString &sql, const QVariantList &args) {
        QStringList ids;
        for (const Row &r : d.query(sql, args))
            ids << QString::number(rowval::intOr(r.value(QStringLiteral("id")), 0));
        return ids.join(u',');
    };
    QList<CashMovement> moves
        = CashAccount::movements(d, CashFilter::rows(QStringLiteral("penjualan"), QString::number(idPenjualan)));
    const std::pair<const char *, QString> sources[] = {
        { "pembayaran_hutang",
            idsOf(QStringLiteral("SELECT id FROM pembayaran_hutang WHERE id_penjualan = ? AND "
                                 "(id_penjualan_bayar IS NULL OR id_penjualan_bayar <> id_penjualan)"),
                { idPenjualan }) },
        { "retur",
            idsOf(QStringLiteral("SELECT id FROM retur WHERE jenis = 'JUAL' AND no_faktur_asal = ? AND id <> ?"),
                { noFaktur, idRetur }) },
        { "tabungan_mutasi",
            idsOf(QStringLiteral("SELECT id FROM tabungan_mutasi WHERE id_penjualan = ? AND UPPER(jenis) = 'SETOR'"),
                { idPenjualan }) },
    };
    for (const auto &[source, ids] : sources) {
        if (!ids.isEmpty())
            moves += CashAccount::movements(d, CashFilter::rows(QString::fromLatin1(source), ids));
    }
    return CashAccount::balances(moves);
}
