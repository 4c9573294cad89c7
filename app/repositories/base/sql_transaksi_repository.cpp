/*
 * Stores sales and held bills with their lines, stock movements, payment parts and debt payments.
 * A full save checks the amounts first, then works in one transaction: it removes the sale being
 * replaced, stores the header, claims the write key, reads the stock, stores the lines at the cost
 * just read, books the payments and moves the stock. An edit is therefore a removal followed by a
 * new sale, with an EditedSale carrying the old number, shift and cash across. Helpers that write
 * take the Database of the transaction their caller has begun, and the order of the steps matters
 * because later ones read what earlier ones stored.
 */
#include "sql_transaksi_repository.h"

#include "cash_account.h"
#include "device_writes.h"
#include "faktur_numbers.h"
#include "journal_reversal.h"
#include "ledgers.h"
#include "money.h"
#include "repository_support.h"
#include "row_batch.h"
#include "shift_stamp.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "formats/digits.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace rowval;

namespace {

// Splits a comma-separated serial field and drops blank pieces: "A1, ,B2" gives A1 and B2. A null
// or blank field gives an empty list, which readStockOut takes to mean a line sold by quantity.
QStringList serialPieces(const QVariant &serialNumber)
{
    QStringList pieces;
    if (serialNumber.isNull())
        return pieces;
    const QString text = serialNumber.toString().trimmed();
    if (text.isEmpty())
        return pieces;
    for (const QString &piece : text.split(u',')) {
        const QString imei = piece.trimmed();
        if (!imei.isEmpty())
            pieces.append(imei);
    }
    return pieces;
}

// Every amount of the sale whole and every quantity sane, before anything of
// it is written. A credit sale whose rounded payment settles it owes nothing.
void checkSaleRow(Row &header)
{
    // Changes the row in place, so the debt test below and the later insert both work on the whole
    // amounts.
    Money::wholeColumns(header,
        { { "total", "Total penjualan" }, { "bayar", "Jumlah bayar" }, { "kembalian", "Kembalian" },
            { "subtotal", "Subtotal penjualan" }, { "diskon_nominal", "Diskon" }, { "pajak_nominal", "Pajak" },
            { "biaya_layanan", "Biaya layanan" }, { "bayar_hutang_lama", "Bayar hutang lama" },
            { "komisi_salesman_nominal", "Komisi salesman" }, { "denda_sewa", "Denda sewa" },
            { "bayar_tabungan", "Bayar dengan tabungan" }, { "kembalian_ke_tabungan", "Kembalian ke tabungan" } });
    // Only a flag that is present and set gets cleared; a header that came without is_hutang is
    // not given one.
    auto hutang = header.find(key("is_hutang"));
    if (hutang != header.end() && truthy(*hutang)
        && Money::settled(numberOr(header.value(key("total"))), numberOr(header.value(key("bayar")))))
        *hutang = 0;
}

void checkSaleLines(Rows &lines)
{
    for (Row &line : lines) {
        Money::wholeColumns(line,
            { { "harga", "Harga" }, { "diskon", "Diskon item" }, { "subtotal", "Subtotal item" },
                { "komisi_nominal", "Komisi pekerja" }, { "promo_harga_normal", "Harga normal promo" } });
        // The quantity may come as jumlah or as qty, the same two names readStockOut accepts, so
        // both are checked.
        Money::checkQuantities(line, { { "jumlah", "Jumlah" }, { "qty", "Jumlah" }, { "durasi_sewa", "Durasi sewa" } });
    }
}

void checkSale(Row &header, Rows &lines)
{
    checkSaleRow(header);
    checkSaleLines(lines);
}

// A sale another device took is stored as its lines say: a total that its
// lines, less the invoice discount, with service charge and tax, do not add up
// to (whole rupiah, as the till rounds) would count revenue nobody sold or
// goods for nothing. Rental sales grow by their fines and extensions later
// and are not summed here.
void checkTotalAgainstLines(const SaleToSave &sale)
{
    const Row &h = sale.header;
    if (rowval::numberOr(h.value(key("is_transaksi_sewa")), 0) != 0)
        return;
    double lines = 0;
    for (const Row &line : sale.lines)
        lines += rowval::numberOr(line.value(key("subtotal")), 0);
    // Lines of 50000 and 30000 with a discount of 5000, a service charge of 2000 and tax of 7700
    // give 84700, so a total from 84699 to 84701 passes. The lower bound of zero covers a discount
    // larger than the lines.
    const double expected = std::max(0.0,
        std::round(lines - rowval::numberOr(h.value(key("diskon_nominal")), 0)
            + rowval::numberOr(h.value(key("biaya_layanan")), 0) + rowval::numberOr(h.value(key("pajak_nominal")), 0)));
    const double total = rowval::numberOr(h.value(key("total")), 0);
    if (std::abs(total - expected) > 1.0)
        throw LimitRefused(QStringLiteral("Total transaksi Rp %1 tidak sama dengan jumlah itemnya (Rp %2), sehingga "
                                          "tidak disimpan. Periksa transaksi ini di perangkat asalnya.")
                               .arg(Rupiah::number(total), Rupiah::number(expected)));
}

// Runs the shared checks over every part of a full save and leaves the corrected amounts in the
// sale itself. The total is compared last, when header and lines have already been made whole.
void checkSale(SaleToSave &sale)
{
    try {
        checkSale(sale.header, sale.lines);
        checkSaleLines(sale.stockItems);
        for (Row &part : sale.splitPayments)
            Money::wholeColumns(part, { { "nominal", "Nominal pembayaran" } });
        sale.hutangLamaJumlah = Money::amount(sale.hutangLamaJumlah, QStringLiteral("Bayar hutang lama"));
        if (sale.takenElsewhere)
            checkTotalAgainstLines(sale);
    } catch (const LimitRefused &) {
        // Goes on unchanged, since it is already the kind of refusal the next handler makes.
        throw;
    } catch (const DbError &e) {
        // A sale another device sent that fails a check is refused by
        // itself, by its number; the ones sent with it go on.
        if (sale.takenElsewhere)
            throw LimitRefused(e.message());
        throw;
    }
}

} // namespace

// Carries what readStockOut found to writeStockOut, so that the lines can be stored between the
// two with the right cost. productOf points into products, so that list must stay as it was read
// for as long as the map is used.
struct SqlTransaksiRepository::StockOut {
    struct Item {
        qint64 idProduk;
        QString nama;
        double qty;
        const Row *row; // while it is read
        QVariant useStock; // the line's own say
    };
    // Holds one entry for each line that can take stock, so a product sold on two lines appears
    // twice here but once in products.
    std::vector<Item> stocked;
    Rows products;
    QHash<qint64, const Row *> productOf;
    // The cost the lines of each moved product carry where the page's
    // differs from the one the goods leave at.
    QHash<qint64, double> lineCost;
};

SqlTransaksiRepository::SqlTransaksiRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

// Runs the work in a transaction under repo::storing and lets retryable judge an error. The
// transaction is begun inside the callable, so each run of it calls d.transaction anew instead of
// going on in one that failed.
template<typename F> decltype(auto) SqlTransaksiRepository::storing(Database &d, F &&work)
{
    return repo::storing(
        d, "SqlTransaksiRepository", [this](const DbError &e) { return retryable(e); },
        [&]() -> decltype(auto) { return d.transaction(work); });
}

// ---- invoice numbers ----------------------------------------------------

int SqlTransaksiRepository::nextSequence(Database &d, const QString &table, const QString &prefix)
{
    return FakturNumbers::next(d, table, prefix);
}

// Gives the sequence figure insertHeader would put after this prefix, not a count of rows. Nothing
// is stored, so another sale may take the figure before the caller saves.
int SqlTransaksiRepository::countFakturByPrefix(const QString &table, const QString &prefix)
{
    return nextSequence(db(), table, prefix);
}

bool SqlTransaksiRepository::fakturTaken(Database &d, const QString &number)
{
    return FakturNumbers::taken(d, QStringLiteral("penjualan"), number);
}

void SqlTransaksiRepository::assignInvoiceNumber(Database &d, Row &header)
{
    FakturNumbers::giveWayIfTaken(d, QStringLiteral("penjualan"), header);
}

// ---- saving a sale ------------------------------------------------------

qint64 SqlTransaksiRepository::insertHeader(Database &d, Row &header, const QString &fakturPrefix)
{
    prepareHeader(header);
    // A number is drawn only when there is a prefix and the header has none: prefix "PJ" with
    // sequence 42 gives PJ/00042, and a sequence above 99999 simply grows longer. In the other
    // cases assignInvoiceNumber deals with the number. The result stays in the header, where the
    // callers read it back for the stock movements.
    const QVariant given = header.value(key("no_faktur"));
    if (!fakturPrefix.isEmpty() && (given.isNull() || given.toString().isEmpty()))
        // Read once, under the lock that holds it until the sale is in.
        header.insert(key("no_faktur"),
            QString(fakturPrefix + u'/'
                + QStringLiteral("%1").arg(
                    nextSequence(d, QStringLiteral("penjualan"), fakturPrefix), 5, 10, QLatin1Char('0'))));
    else
        assignInvoiceNumber(d, header);
    // Who sold it, so a shift counts only its own till's sales.
    header.insert(key("created_by"), ShiftStamp::userOr(header.value(key("created_by"))));
    // The user and shift go into the caller's header as well as the stored row. keepEditedMoney
    // reads them from there later to learn which till made the edit, even after the stored sale
    // has been given its old stamps back.
    header.insert(key("session_id"), ShiftStamp::of(d, header.value(key("session_id"))));
    return d.insert(key("penjualan"), header);
}

// Prepares each line, marks its serials as sold when markSerials is set, and stores all lines in
// one batch at the end. costs maps a product id to the cost that replaces the line's harga_modal;
// products missing from it, or an empty map, leave the given cost alone.
void SqlTransaksiRepository::insertLines(
    Database &d, qint64 id, Rows &lines, bool markSerials, const QHash<qint64, double> &costs)
{
    QString soldAt; // read once, when a serial is sold
    const QString markSql = QStringLiteral("UPDATE produk_imei SET status = 'sold', sold_at = ") + serialSoldAtSql()
        + QStringLiteral(", id_penjualan = ? WHERE imei = ? AND id_produk = ?");
    // serialSoldAtSql gives either an expression the engine evaluates or a placeholder. With a
    // placeholder the time has to be the first bound value, because its place in the SET clause
    // comes before the sale id.
    const bool bindSoldAt = serialSoldAtSql() == QLatin1String("?");
    const bool intoCaller = writesSaleIdIntoCallerLines();
    Rows stored;
    stored.reserve(lines.size());
    for (Row &callerLine : lines) {
        // When this setting is on, the caller's own rows receive the sale id too; otherwise only
        // the copy made for storing gets it.
        if (intoCaller)
            callerLine.insert(key("id_penjualan"), id);
        Row line = callerLine; // shared until it differs
        if (!intoCaller)
            line.insert(key("id_penjualan"), id);
        if (markSerials) {
            for (const QString &imei : serialPieces(line.value(key("serial_number")))) {
                QVariantList args;
                if (bindSoldAt) {
                    if (soldAt.isEmpty())
                        soldAt = IsoDate::now();
                    args << soldAt;
                }
                // The product id is part of the condition, so the same serial text on file under
                // another product is left alone.
                args << id << imei << line.value(key("id_produk"));
                d.exec(markSql, args);
            }
        }
        // The cost the goods leave the stock at (stockOut); a rented unit
        // keeps its own.
        if (!costs.isEmpty() && !truthy(line.value(key("is_sewa")))) {
            const auto cost = costs.constFind(intOr(line.value(key("id_produk")), 0));
            if (cost != costs.cend())
                line.insert(key("harga_modal"), *cost);
        }
        stored.append(std::move(line));
    }
    RowBatch::insert(d, key("penjualan_detail"), stored);
}

// The header goes first because the lines need its id. No stock moves here and no costs are
// passed, so the lines keep the harga_modal they came with; reduceStockFromSale is the separate
// call that moves the stock and corrects that cost.
qint64 SqlTransaksiRepository::insertSale(Database &d, Row &header, Rows &lines, bool markSerials)
{
    const qint64 id = insertHeader(d, header);
    insertLines(d, id, lines, markSerials, {});
    return id;
}

qint64 SqlTransaksiRepository::simpanPenjualan(Row &header, Rows &lines)
{
    checkSale(header, lines);
    Database &d = db();
    return storing(d, [&] { return insertSale(d, header, lines, true); });
}

// An entry without a cash type is stored as "Unknown" instead of being dropped, so the parts still
// add up to what was paid.
void SqlTransaksiRepository::insertSplitParts(Database &d, qint64 idPenjualan, const Rows &entries)
{
    for (const Row &entry : entries) {
        const QVariant kas = entry.value(key("jenis_kas"));
        const QString jenisKas = kas.isNull() || kas.toString().isEmpty() ? QStringLiteral("Unknown") : kas.toString();
        // Converted and checked here again, because simpanSplitPayment comes this way without
        // going through checkSale.
        const double nominal
            = Money::amount(strictNumber(entry.value(key("nominal")), QStringLiteral("Nominal pembayaran")),
                QStringLiteral("Nominal pembayaran"));
        d.exec(QStringLiteral("INSERT INTO penjualan_pembayaran (id_penjualan, jenis_kas, nominal, catatan) "
                              "VALUES (?, ?, ?, ?)"),
            { idPenjualan, jenisKas, nominal, QStringLiteral("") });
    }
}

void SqlTransaksiRepository::simpanSplitPayment(qint64 idPenjualan, const Rows &entries)
{
    if (entries.isEmpty())
        return;
    Database &d = db();
    d.transaction([&] { insertSplitParts(d, idPenjualan, entries); });
}

void SqlTransaksiRepository::insertKonsumenIfNotExist(const QString &nama, const QString &noHp)
{
    Database &d = db();
    // An insert that conflicts with a customer already on file is skipped, so the existing name
    // and creation time are not overwritten.
    d.exec(d.dialect().insertVerb(int(Database::Conflict::Ignore))
            + QStringLiteral("konsumen (nama, no_hp, created_at) VALUES (?, ?, ?)"),
        { nama, noHp, IsoDate::now() });
}

// Takes the sale by reference because the checks and insertHeader write whole amounts, the final
// number and the shift stamps back into it. Everything after checkSale happens in one transaction,
// so a refusal at a late step, such as stock that is too low, also brings back the sale that was
// being replaced.
SavedSale SqlTransaksiRepository::simpanPenjualanLengkap(SaleToSave &sale)
{
    checkSale(sale);
    Database &d = db();
    return storing(d, [&] {
        std::optional<EditedSale> edited;
        if (sale.replacesOpenBill) {
            // Asked before the bill is claimed: a repeat of a save that went
            // through must hear so, not that the bill is gone.
            WriteKey::check(d, sale.writeKey, QStringLiteral("Transaksi"));
            // Takes the lock and compares the stored sale with the one the page loaded. It has to
            // come before readEdited, or another till could change the sale between the read and
            // its removal.
            claimReplaced(d, sale);
            // Must be read before removeReplaced, which deletes the rows the old cash is summed
            // from.
            edited = readEdited(d, *sale.replacesOpenBill);
            if (edited) {
                // What refuses a delete refuses the edit, asked again under
                // the sale's lock: another till may have stored a return or
                // an instalment on it since it was reloaded.
                const Row sold { { key("id"), edited->id }, { key("no_faktur"), edited->noFaktur },
                    { key("session_id"), edited->sessionId } };
                if (const QString refused = deleteRefusalOf(d, sold); !refused.isEmpty())
                    throw LimitRefused(refused);
                // Before its payments and savings movements go: a posted
                // voucher of the old sale is reversed, the new one is posted.
                JournalReversal::reverseSale(d, edited->id, QStringLiteral("edit penjualan ") + edited->noFaktur);
                removeReplaced(
                    d, edited->id, { QStringLiteral("Edit Penjualan"), QString(), QStringLiteral("Edit Penjualan") });
            } else {
                // Reached when readEdited finds no completed sale, as with a held bill. There is
                // no earlier shift or cash to carry over, so the bill is only cancelled.
                cancelOpenBill(d, *sale.replacesOpenBill);
            }
        }
        if (sale.tambahKonsumen) {
            d.exec(d.dialect().insertVerb(int(Database::Conflict::Ignore))
                    + QStringLiteral("konsumen (nama, no_hp, created_at) VALUES (?, ?, ?)"),
                { sale.header.value(key("nama")), sale.header.value(key("no_hp")), IsoDate::now() });
        }
        SavedSale saved;
        saved.id = insertHeader(d, sale.header, sale.fakturPrefix);
        saved.noFaktur = sale.header.value(key("no_faktur")).toString();
        // The key goes in with the sale's own row, before any check that a
        // stored twin would fail (its stock is gone already).
        WriteKey::claim(
            d, sale.writeKey, QStringLiteral("Transaksi"), QStringLiteral("penjualan"), saved.id, saved.noFaktur);
        // stockItems, when given, take the place of the sold lines as the source of the stock
        // movements. A sale made here is refused when it goes beyond the stock, while one taken
        // elsewhere is stored anyway and its shortfall is reported in pastStock. The read comes
        // before insertLines, which needs the costs it finds.
        const StockOut stock = readStockOut(d, sale.stockItems.isEmpty() ? sale.lines : sale.stockItems,
            !sale.takenElsewhere, sale.takenElsewhere ? &saved.pastStock : nullptr);
        insertLines(d, saved.id, sale.lines, true, stock.lineCost);
        // After the sale's own row, so the payment can name the sale that
        // carried it (and a reload can take it back).
        if (sale.hutangLamaJumlah > 0) {
            payOldDebt(d, sale.hutangLamaNoHp, sale.header.value(key("jenis_kas")).toString(), sale.hutangLamaJumlah,
                saved.id);
        }
        insertSplitParts(d, saved.id, sale.splitPayments);
        // Has to follow the payment parts, because it reads the new sale's cash back from the
        // database to compare it with what the old sale took.
        if (edited)
            keepEditedMoney(d, *edited, saved, sale.header);
        writeStockOut(d, stock, saved.id, saved.noFaktur, false, &saved.stockLeft);
        // Called inside the transaction, with the id, number and remaining stock already filled
        // in, so whatever it stores is committed together with the sale or not at all.
        if (sale.alsoStore)
            sale.alsoStore(saved);
        // Comes after alsoStore, so that cash or savings rows the callback books on the new sale
        // are part of the reported difference.
        if (edited)
            tellEdit(d, *edited, saved);
        return saved;
    });
}

// A held bill takes its stock at once but leaves its serials available, hence the false passed to
// insertLines. Unlike the full save, it always checks the stock, and it books neither payment
// parts nor old debt.
SavedSale SqlTransaksiRepository::simpanOpenBillLengkap(SaleToSave &sale)
{
    checkSale(sale);
    Database &d = db();
    return storing(d, [&] {
        // The old bill's stock comes back before the new stock is read, so the same units can be
        // held again: with 2 left on file and 3 held by the old bill, the new one may hold up to
        // 5.
        if (sale.replacesOpenBill) {
            claimReplaced(d, sale);
            cancelOpenBill(d, *sale.replacesOpenBill);
        }
        SavedSale saved;
        saved.id = insertHeader(d, sale.header);
        saved.noFaktur = sale.header.value(key("no_faktur")).toString();
        const StockOut stock = readStockOut(d, sale.stockItems.isEmpty() ? sale.lines : sale.stockItems, true, nullptr);
        insertLines(d, saved.id, sale.lines, false, stock.lineCost);
        writeStockOut(d, stock, saved.id, saved.noFaktur, false, &saved.stockLeft);
        if (sale.alsoStore)
            sale.alsoStore(saved);
        return saved;
    });
}

// Lets the replacement go on only if the sale still stands as the page loaded it. A row that no
// longer exists fails the test like a changed one, so a bill that was cancelled or replaced in the
// meantime is not stored a second time.
void SqlTransaksiRepository::claimReplaced(Database &d, const SaleToSave &sale)
{
    const auto row = DebtLedger::lockSale(d, *sale.replacesOpenBill, QStringLiteral("id, status, bayar"));
    if (const QString pushed = DeviceWrites::pushedSaleRefusal(d, *sale.replacesOpenBill); !pushed.isEmpty())
        throw LimitRefused(pushed);
    const QString status = row ? textOr(row->value(key("status")), QString()) : QString();
    // Only chooses between the two messages below; it has no part in deciding whether the sale is
    // still the same.
    const bool heldBill = sale.replacesStatus == QLatin1String("pending");
    // An empty replacesStatus or an unset replacesBayar leaves out that comparison. The paid
    // amounts may differ by less than 0.005, so that floating-point noise is not taken for a
    // payment made elsewhere.
    const bool same = row && (sale.replacesStatus.isEmpty() || status == sale.replacesStatus)
        && (!sale.replacesBayar || std::abs(numberOr(row->value(key("bayar")), 0) - *sale.replacesBayar) < 0.005);
    if (same)
        return;
    if (heldBill)
        throw LimitRefused(QStringLiteral("Bill ini sudah dibayar atau diubah di kasir lain. Transaksi tidak "
                                          "disimpan; buka lagi dari Daftar Open Bill."));
    throw LimitRefused(QStringLiteral("Transaksi ini sudah diubah atau disimpan ulang di kasir lain. Transaksi tidak "
                                      "disimpan; buka lagi dari Riwayat Penjualan."));
}

// ---- stock-out and repair -----------------------------------------------

void SqlTransaksiRepository::stockOut(Database &d, qint64 idPenjualan, const QString &noFaktur, const Rows &items,
    bool refusePastStock, QList<QPair<QString, double>> *pastStock)
{
    // The sale's lines are already in the table on this path, so linesStored is true and
    // writeStockOut corrects their cost with an update. The full save passes false, because
    // insertLines has put the cost in beforehand.
    writeStockOut(d, readStockOut(d, items, refusePastStock, pastStock), idPenjualan, noFaktur, true);
}

// Collects the items that can take stock, reads their products in one query, then works out
// shortfalls, refusals and costs. It writes nothing itself. The caller chooses the treatment of
// low stock: refusePastStock throws, while pastStock only gathers names and figures.
SqlTransaksiRepository::StockOut SqlTransaksiRepository::readStockOut(
    Database &d, const Rows &items, bool refusePastStock, QList<QPair<QString, double>> *pastStock)
{
    StockOut out;
    std::vector<StockOut::Item> &stocked = out.stocked;
    stocked.reserve(size_t(items.size()));
    QVariantList ids;
    for (const Row &item : items) {
        // Items may carry the names of a sale line (id_produk, nama_produk, jumlah) or those of a
        // product (id, nama, qty). An item without any id is refused, since its stock could not be
        // booked.
        const QVariant idValue = first(item, "id_produk", "id");
        if (idValue.isNull())
            throw DbError(QStringLiteral("ID produk tidak ada pada item penjualan"));
        const qint64 idProduk = strictInt(idValue, QStringLiteral("ID produk"));
        const QVariant nameValue = first(item, "nama_produk", "nama");
        const QString nama
            = nameValue.isNull() ? QStringLiteral("Produk") : strictText(nameValue, QStringLiteral("Nama produk"));
        const QVariant qtyValue = first(item, "jumlah", "qty");
        // Id, name and quantity are read before the digital test below, so a malformed digital
        // line is refused as well. A missing quantity counts as 0.
        const double qty = qtyValue.isNull()
            ? 0.0
            : Money::quantity(strictNumber(qtyValue, QStringLiteral("Jumlah")), QStringLiteral("Jumlah"));

        // Digital items (negated voucher ids) and products no longer on file
        // have no stock to take from.
        if (truthy(item.value(key("is_digital"))) || idProduk <= 0)
            continue;
        stocked.push_back({ idProduk, nama, qty, &item, item.value(key("use_stock")) });
        if (!ids.contains(idProduk))
            ids.append(idProduk);
    }
    // Returning here also keeps the query below from being built with an empty IN list, which is
    // not valid SQL on every engine.
    if (stocked.empty())
        return out;
    // One read for the products of all lines.
    QString marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    // A few rows: the cached statement of query() beats a fresh table read.
    // Locked when the stock is checked: a second till waits, then sees this
    // sale's stock-out.
    out.products = d.query(QStringLiteral("SELECT id, harga_modal, use_stock, current_stock FROM produk "
                                          "WHERE id IN (")
            + marks + u')' + (refusePastStock || pastStock ? d.dialect().forUpdate() : QString()),
        ids);
    // productOf stores the addresses of rows in out.products, so from here on the list is only
    // read, through a const reference.
    const Rows &products = out.products;
    for (const Row &p : products)
        out.productOf.insert(p.value(key("id")).toLongLong(), &p);
    // Quantities are summed by product first: with 2 in stock and lines of 3 and 1, left is -2 and
    // the product is listed once, under the name on its first line. The small tolerance keeps a
    // product sold down to exactly zero from being listed because of fractional quantities.
    if (pastStock) {
        QHash<qint64, double> taken;
        for (const StockOut::Item &it : stocked)
            taken[it.idProduk] += it.qty;
        for (const Row &p : products) {
            const qint64 id = p.value(key("id")).toLongLong();
            const double left = numberOr(p.value(key("current_stock")), 0) - taken.value(id);
            if (intOr(p.value(key("use_stock")), 0) != 1 || left > -1e-9)
                continue;
            const auto named = std::find_if(
                stocked.cbegin(), stocked.cend(), [&](const StockOut::Item &it) { return it.idProduk == id; });
            pastStock->append({ named->nama, left });
        }
    }
    if (refusePastStock) {
        // As the till refuses a quantity above the stock it showed, against
        // what is stored now (another till may have sold it since). Lines
        // with serial numbers are sold by their serial, as at the till.
        QHash<qint64, double> wanted;
        // The sum by product matters here too: two lines of 3 against a stock of 5 would each pass
        // alone but are refused together as 6.
        for (const StockOut::Item &it : stocked) {
            if (serialPieces(it.row->value(key("serial_number"))).isEmpty())
                wanted[it.idProduk] += it.qty;
        }
        for (const StockOut::Item &it : stocked) {
            const Row *product = out.productOf.value(it.idProduk);
            // A product whose lines all carry serials has no entry in wanted and is skipped, as is
            // one that does not keep stock or is no longer on file.
            if (!product || intOr(product->value(key("use_stock")), 0) != 1 || !wanted.contains(it.idProduk))
                continue;
            const double available = numberOr(product->value(key("current_stock")), 0);
            // A stored stock below zero is shown as 0 in the message.
            if (wanted.value(it.idProduk) > available + 1e-9)
                throw LimitRefused(QStringLiteral("Stok tidak cukup! Tersedia: ")
                    + QString::number(std::max(0.0, available), 'f', 0) + QStringLiteral(" (") + it.nama + u')');
        }
    }

    for (const StockOut::Item &it : stocked) {
        const Row *product = out.productOf.value(it.idProduk);
        // Once a product has an entry its other lines are skipped, because insertLines and
        // writeStockOut apply the cost by product id, not by line.
        if (!product || out.lineCost.contains(it.idProduk))
            continue;
        // The goods leave at the cost the shop holds them at now, whatever
        // the page read (a gift came with none, a purchase since may have
        // moved the average): the line keeps that cost for the profit
        // report and the books.
        const double cost = numberOr(product->value(key("harga_modal")), 0);
        // The line's own use_stock wins over the product's, and with neither the goods count as
        // stocked. writeStockOut repeats this rule and the two must agree, or a line could get a
        // new cost without a movement or the reverse.
        if (intOr(it.useStock.isNull() ? product->value(key("use_stock")) : it.useStock, 1) == 0)
            continue;
        const QVariant lineCost = it.row->value(key("harga_modal"));
        // A line that came with 10000 while the product now stands at 12000 gets an entry of
        // 12000. A line without a cost always gets one, even when the product's cost is 0.
        if (lineCost.isNull() || std::abs(numberOr(lineCost, 0) - cost) > 1e-9)
            out.lineCost.insert(it.idProduk, cost);
    }
    return out;
}

// Turns each stocked item into one OUT movement and hands them over together. Cost and use_stock
// come from the products already read, so the booked cost is the one given to the lines. When left
// is passed, it receives the remaining stock by product.
void SqlTransaksiRepository::writeStockOut(Database &d, const StockOut &out, qint64 idPenjualan,
    const QString &noFaktur, bool linesStored, QHash<qint64, double> *left)
{
    // Needed only when the lines were stored before the cost was known. Rented lines are left out,
    // the same exception insertLines makes.
    if (linesStored) {
        for (auto it = out.lineCost.cbegin(); it != out.lineCost.cend(); ++it)
            d.exec(
                QStringLiteral("UPDATE penjualan_detail SET harga_modal = ? WHERE id_penjualan = ? AND id_produk = ? "
                               "AND COALESCE(is_sewa, 0) = 0"),
                { it.value(), idPenjualan, it.key() });
    }
    const QString now = IsoDate::now();
    const QString keterangan = QStringLiteral("Penjualan #") + QString::number(idPenjualan);
    Rows moves;
    moves.reserve(qsizetype(out.stocked.size()));
    for (const StockOut::Item &it : out.stocked) {
        const Row *product = out.productOf.value(it.idProduk);
        if (!product)
            continue;
        const double cost = numberOr(product->value(key("harga_modal")), 0);
        const qint64 useStock = intOr(it.useStock.isNull() ? product->value(key("use_stock")) : it.useStock, 1);
        if (useStock == 0)
            continue;
        moves.append({ { key("id_produk"), it.idProduk }, { key("nama_produk"), it.nama },
            { key("jenis"), QStringLiteral("OUT") }, { key("qty"), it.qty }, { key("harga_modal"), cost },
            { key("referensi"), QStringLiteral("Penjualan") }, { key("no_faktur"), noFaktur },
            { key("no_referensi"), noFaktur }, { key("keterangan"), keterangan }, { key("id_transaksi"), idPenjualan },
            { key("id_user"), 0 }, { key("timestamp"), now } });
        // Gathers only what the sale takes, as a negative figure; the stored stock is added once
        // after the loop. With 10 on file and lines of 2 and 3, the entry reaches -5 here and ends
        // as 5.
        if (left)
            left->insert(it.idProduk, left->value(it.idProduk) - it.qty);
    }
    if (left) {
        // Covers every product that was read, so one whose lines made no movement is reported with
        // its stored figure unchanged. The figures are those read before moveAll changes the
        // stock.
        for (const Row &p : out.products) {
            const qint64 id = p.value(key("id")).toLongLong();
            left->insert(id, left->value(id) + numberOr(p.value(key("current_stock")), 0));
        }
    }
    StockLedger::moveAll(d, std::move(moves));
}

void SqlTransaksiRepository::reduceStockFromSale(qint64 idPenjualan, const QString &noFaktur, const Rows &items)
{
    Database &d = db();
    d.transaction([&] { stockOut(d, idPenjualan, noFaktur, items); });
}

namespace {

// Lines of completed sales of stock-tracked products without their OUT
// movement (by sale id, or by invoice number for movements without one).
const char *const kMissingStockLines
    = "FROM penjualan_detail d "
      "JOIN penjualan p ON p.id = d.id_penjualan "
      "JOIN produk pr ON pr.id = d.id_produk "
      "WHERE p.status = 'completed' AND pr.use_stock = 1 AND COALESCE(d.is_digital, 0) = 0 "
      "AND NOT EXISTS (SELECT 1 FROM inventory i WHERE i.id_transaksi = p.id AND i.id_produk = d.id_produk "
      "AND i.jenis = 'OUT' AND (i.referensi IS NULL OR i.referensi NOT LIKE 'RETUR%')) "
      "AND NOT EXISTS (SELECT 1 FROM inventory i WHERE i.id_transaksi IS NULL AND i.id_produk = d.id_produk "
      "AND i.no_faktur = p.no_faktur AND i.jenis = 'OUT') ";

using CashByType = QList<std::pair<QString, double>>;

// Per cash type, what the old sale took beyond what its edit takes (negative:
// the edit takes more); types whose difference rounds to nothing are left out.
CashByType cashLeftOver(const CashByType &old, const CashByType &now)
{
    const auto of = [](const CashByType &list, const QString &type) {
        for (const auto &t : list)
            if (t.first == type)
                return t.second;
        return 0.0;
    };
    QStringList types;
    for (const auto &t : old)
        types << t.first;
    for (const auto &t : now)
        if (!types.contains(t.first))
            types << t.first;
    // If the old sale took 100000 in Kas and the edit takes 60000 in Kas and 40000 in Bank, the
    // result is Kas 40000 and Bank -40000. A type that appears on one side only counts as 0 on the
    // other.
    CashByType left;
    for (const QString &type : types)
        if (const double kept = Money::whole(of(old, type) - of(now, type)); std::abs(kept) >= 0.5)
            left.append({ type, kept });
    return left;
}

} // namespace

RowTable SqlTransaksiRepository::previewMissingStock()
{
    // Grouping is by product id alone, so the name goes through MIN; strict SQL modes refuse a
    // bare column that is not in the group.
    return db().queryTable(QStringLiteral("SELECT d.id_produk, MIN(pr.nama) AS nama_produk, COUNT(*) AS baris, "
                                          "SUM(d.jumlah) AS qty ")
        + QString::fromLatin1(kMissingStockLines) + QStringLiteral("GROUP BY d.id_produk ORDER BY MIN(pr.nama)"));
}

int SqlTransaksiRepository::syncMissingStock()
{
    Database &d = db();
    // The whole list is read before any movement is written. A product on two lines of one sale
    // thus gets both movements; testing line by line would find the first movement and pass over
    // the second.
    const Rows lines = d.query(QStringLiteral("SELECT d.id_produk, d.nama_produk, d.jumlah, p.id AS id_penjualan, "
                                              "p.no_faktur, p.tanggal, pr.harga_modal ")
        + QString::fromLatin1(kMissingStockLines) + QStringLiteral("ORDER BY p.id, d.id"));
    if (lines.isEmpty())
        return 0;
    // One transaction covers all lines, so a single incomplete old sale stops the repair without
    // leaving some of the stock booked.
    return d.transaction([&] {
        int count = 0;
        for (const Row &line : lines) {
            const QVariant nama = line.value(key("nama_produk"));
            const QVariant noFaktur = line.value(key("no_faktur"));
            const QVariant tanggal = line.value(key("tanggal"));
            if (nama.isNull() || noFaktur.isNull() || tanggal.isNull())
                throw DbError(QStringLiteral(
                    "Data penjualan lama tidak lengkap (nama produk, nomor faktur atau tanggal kosong)"));
            const double qty = strictNumber(line.value(key("jumlah")), QStringLiteral("Jumlah"));
            const qint64 idPenjualan = line.value(key("id_penjualan")).toLongLong();
            // The movement carries the date of the old sale, but the cost is the one the product
            // has now.
            StockLedger::move(d,
                { { key("id_produk"), line.value(key("id_produk")) }, { key("nama_produk"), nama },
                    { key("jenis"), QStringLiteral("OUT") }, { key("qty"), qty },
                    { key("harga_modal"), numberOr(line.value(key("harga_modal")), 0) },
                    { key("referensi"), QStringLiteral("Penjualan (Sync)") }, { key("no_faktur"), noFaktur },
                    { key("no_referensi"), noFaktur },
                    { key("keterangan"),
                        QString(QStringLiteral("Sync Stok dari Transaksi Lama #") + QString::number(idPenjualan)) },
                    { key("id_transaksi"), idPenjualan }, { key("id_user"), 0 }, { key("timestamp"), tanggal } });
            ++count;
        }
        // Gives movements without a sale id the sale that has their invoice number. If several
        // sales share the number the lowest id is taken; if none has it the column ends up NULL,
        // also where it was 0.
        d.exec(QStringLiteral("UPDATE inventory SET id_transaksi = (SELECT MIN(p.id) FROM penjualan p "
                              "WHERE p.no_faktur = inventory.no_faktur) "
                              "WHERE id_transaksi IS NULL OR (id_transaksi = 0 AND referensi LIKE 'Penjualan%')"));
        return count;
    });
}

// ---- held bills ---------------------------------------------------------

qint64 SqlTransaksiRepository::simpanOpenBill(Row &header, Rows &lines)
{
    checkSale(header, lines);
    Database &d = db();
    // A held bill sells nothing yet: its serial numbers stay available.
    return storing(d, [&] { return insertSale(d, header, lines, false); });
}

Rows SqlTransaksiRepository::getOpenBills()
{
    return db().query(QStringLiteral("SELECT * FROM penjualan WHERE status = 'pending' ORDER BY tanggal DESC"));
}

void SqlTransaksiRepository::cancelOpenBill(Database &d, qint64 idPenjualan)
{
    removeReplaced(d, idPenjualan,
        { QStringLiteral("Batal Open Bill"), QStringLiteral("OpenBill-Cancel"), QStringLiteral("Batal Open Bill") });
}

// Undoes and deletes a sale so that a new one can take its place; cancelling a held bill uses the
// same path with other labels. Stock, serials, savings and debt payments are dealt with while the
// sale's rows are still there.
void SqlTransaksiRepository::removeReplaced(Database &d, qint64 idPenjualan, const PutBackLabels &labels)
{
    // Exactly what its stock-out took comes back, whatever the product
    // settings say now.
    const auto sale = d.queryOne(QStringLiteral("SELECT id, no_faktur FROM penjualan WHERE id = ?"), { idPenjualan });
    // Without a sale row there is no stock to put back, and the remaining steps are still run by
    // id.
    if (sale)
        putBackStockOf(d, *sale, labels);
    freeSerialsOf(d, idPenjualan);
    // A finished sale reloaded for editing is replaced by the new one, which
    // records its own savings and payment parts again; its savings rows stay
    // with their reversal beside them.
    reverseSavingsOf(d, idPenjualan, labels.keterangan.toLower());
    DebtLedger::reversePaidWith(d, idPenjualan);
    // Payment parts and lines are deleted before the sale they belong to, so no row is left naming
    // a sale that is gone.
    d.exec(QStringLiteral("DELETE FROM penjualan_pembayaran WHERE id_penjualan = ?"), { idPenjualan });
    d.exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { idPenjualan });
    d.exec(QStringLiteral("DELETE FROM penjualan WHERE id = ?"), { idPenjualan });
}

// Returns the old sale's identity and cash only if it was completed. A missing sale or one with
// another status gives nullopt, which sends the caller down the plain cancel path.
std::optional<SqlTransaksiRepository::EditedSale> SqlTransaksiRepository::readEdited(Database &d, qint64 idPenjualan)
{
    const auto row = d.queryOne(
        QStringLiteral("SELECT id, no_faktur, status, session_id, created_by, tanggal FROM penjualan WHERE id = ?"),
        { idPenjualan });
    if (!row || textOr(row->value(key("status")), QString()) != QLatin1String("completed"))
        return std::nullopt;
    EditedSale e;
    e.id = idPenjualan;
    e.noFaktur = textOr(row->value(key("no_faktur")), QString());
    // Shift, user and time stay as stored values, null included, so keepEditedMoney can write them
    // back exactly as they were.
    e.sessionId = row->value(key("session_id"));
    e.createdBy = row->value(key("created_by"));
    e.tanggal = row->value(key("tanggal"));
    // Replacing it takes those rows away; the shift that took them keeps
    // their money.
    e.took = tookBy(d, idPenjualan);
    return e;
}

// Adds up by cash type what came in with a sale, from three places: its own rows, the payments on
// other sales' debts that it carried, and the savings movements that name it. readEdited uses it
// for the old sale and tellEdit for the new one, so both sides are counted alike.
QList<std::pair<QString, double>> SqlTransaksiRepository::tookBy(Database &d, qint64 idPenjualan)
{
    const QString self = QString::number(idPenjualan);
    QList<CashMovement> moves = CashAccount::movements(d, CashFilter::rows(QStringLiteral("penjualan"), self));
    // Gives the matching ids as a comma-separated list. An empty list makes the callers below skip
    // their query, so no filter is built without ids.
    const auto idsOf = [&d, idPenjualan](const QString &sql) {
        QStringList ids;
        for (const Row &r : d.query(sql, { idPenjualan }))
            ids << QString::number(intOr(r.value(key("id")), 0));
        return ids.join(u',');
    };
    // The separate IS NULL test is needed because comparing NULL with <> is not true in SQL, and
    // such payments would drop out. Payments the sale made on its own debt are left out of this
    // part.
    if (const QString debts = idsOf(QStringLiteral("SELECT id FROM pembayaran_hutang WHERE id_penjualan_bayar = ? AND "
                                                   "(id_penjualan IS NULL OR id_penjualan <> id_penjualan_bayar)"));
        !debts.isEmpty())
        moves += CashAccount::movements(d, CashFilter::rows(QStringLiteral("pembayaran_hutang"), debts));
    if (const QString savings = idsOf(QStringLiteral("SELECT id FROM tabungan_mutasi WHERE id_penjualan = ?"));
        !savings.isEmpty())
        moves += CashAccount::movements(d, CashFilter::rows(QStringLiteral("tabungan_mutasi"), savings));
    return CashAccount::balances(moves);
}

void SqlTransaksiRepository::tellEdit(Database &d, const EditedSale &old, SavedSale &saved)
{
    // Positive figures are cash the old sale took beyond the new one, negative ones are extra cash
    // taken by the edit.
    saved.editCash = cashLeftOver(old.took, tookBy(d, saved.id));
    // The old sale's savings reversed, the new one's stored.
    const auto effect = [&d](const QString &where, qint64 id) {
        // The difference between the balance after and before gives each movement its sign,
        // whatever its type, and a sale without movements counts as 0.
        return numberOr(d.scalar(QStringLiteral("SELECT COALESCE(SUM(saldo_sesudah - saldo_sebelum), 0) FROM "
                                                "tabungan_mutasi WHERE id_penjualan = ? AND ")
                                + where,
                            { id }),
            0);
    };
    // If the old sale had used 30000 of savings, its reversal adds 30000; a new sale using 20000
    // takes that off again, so the edit changes the savings by 10000. The old sale's original
    // movements are not counted, because they took effect before the edit.
    saved.editSavings = Money::whole(effect(QStringLiteral("UPPER(jenis) LIKE 'BATAL%'"), old.id)
        + effect(QStringLiteral("UPPER(jenis) NOT LIKE 'BATAL%'"), saved.id));
}

// Gives the new sale the shift, user and time of the old one, which alone would change the cash of
// a shift that may already have been counted. If another shift or user makes the edit, each
// difference is therefore booked as a pair of rows in penjualan_edit_kas that cancel each other
// out.
void SqlTransaksiRepository::keepEditedMoney(
    Database &d, const EditedSale &old, const SavedSale &saved, const Row &header)
{
    // The editing till's stamp, as the new sale was written with it.
    const QVariant editShift = ShiftStamp::of(d, header.value(key("session_id")));
    const QVariant editor = ShiftStamp::userOr(header.value(key("created_by")));
    // The sale stays the sale its shift took: same shift, user and time.
    d.exec(QStringLiteral("UPDATE penjualan SET session_id = ?, created_by = ?, tanggal = ? WHERE id = ?"),
        { old.sessionId, old.createdBy, old.tanggal, saved.id });
    // Earlier edits of it follow it.
    d.exec(QStringLiteral("UPDATE penjualan_edit_kas SET id_penjualan = ?, no_faktur = ? WHERE id_penjualan = ?"),
        { saved.id, saved.noFaktur, old.id });
    // The differing defaults -1 and -2 keep two missing users from passing as the same one. A
    // missing shift on either side also counts as different.
    const bool sameShift = !old.sessionId.isNull() && !editShift.isNull()
        && intOr(old.sessionId, -1) == intOr(editShift, -2) && intOr(old.createdBy, -1) == intOr(editor, -2);
    // Within one shift the sale's new amounts already show what that till took, so no pair is
    // needed.
    if (sameShift)
        return;
    const QList<std::pair<QString, double>> now = CashAccount::balances(
        CashAccount::movements(d, CashFilter::rows(QStringLiteral("penjualan"), QString::number(saved.id))));
    const QString at = IsoDate::now();
    // If the old sale took 100000 and the new one takes 70000, kept is 30000. The old shift gets
    // +30000, which with the sale's 70000 makes the 100000 it received, and the editing shift gets
    // -30000 for the money handed back.
    for (const auto &[type, kept] : cashLeftOver(old.took, now)) {
        d.insert(key("penjualan_edit_kas"),
            { { key("id_penjualan"), saved.id }, { key("no_faktur"), saved.noFaktur }, { key("tanggal"), old.tanggal },
                { key("jenis_kas"), type }, { key("nominal"), kept }, { key("session_id"), old.sessionId },
                { key("created_by"), old.createdBy },
                { key("keterangan"), QString(QStringLiteral("Diterima saat penjualan ") + old.noFaktur) } });
        // This half carries the present time and the editing till's stamp, while the other carries
        // the sale's own time. The sign of kept picks the wording: money returned when positive,
        // an additional payment when negative.
        d.insert(key("penjualan_edit_kas"),
            { { key("id_penjualan"), saved.id }, { key("no_faktur"), saved.noFaktur }, { key("tanggal"), at },
                { key("jenis_kas"), type }, { key("nominal"), -kept }, { key("session_id"), editShift },
                { key("created_by"), editor },
                { key("keterangan"),
                    QString((kept > 0 ? QStringLiteral("Dikembalikan karena edit ")
                                      : QStringLiteral("Tambahan bayar edit "))
                        + old.noFaktur) } });
    }
}

void SqlTransaksiRepository::batalOpenBill(qint64 idPenjualan)
{
    Database &d = db();
    d.transaction([&] { cancelOpenBill(d, idPenjualan); });
}

void SqlTransaksiRepository::freeSerialsOf(Database &d, qint64 idPenjualan)
{
    // Only serials that are still 'sold' on this sale are released; one that has since been given
    // another status keeps it.
    d.exec(QStringLiteral("UPDATE produk_imei SET status = 'available', sold_at = NULL, id_penjualan = NULL "
                          "WHERE id_penjualan = ? AND status = 'sold'"),
        { idPenjualan });
}

// ---- instalments and old debt -------------------------------------------

QString SqlTransaksiRepository::resolveJenisKas(Database &d, const QString &name)
{
    // Tries the given name first, then the default cash type. Only if there is no default does it
    // return the unknown name itself, or "Kas" for a blank one, so the payment is never stored
    // without a type.
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty() && d.queryOne(QStringLiteral("SELECT id FROM jenis_kas WHERE nama = ?"), { wanted }))
        return wanted;
    const QVariant fallback = d.scalar(QStringLiteral("SELECT nama FROM jenis_kas WHERE is_default = 1 LIMIT 1"));
    if (!fallback.isNull() && !fallback.toString().isEmpty())
        return fallback.toString();
    return wanted.isEmpty() ? QStringLiteral("Kas") : wanted;
}

void SqlTransaksiRepository::bayarCicilan(
    qint64 idPenjualan, const QString &jenisKas, double jumlah, const QString &writeKey)
{
    jumlah = Money::amount(jumlah, QStringLiteral("Jumlah bayar"));
    Database &d = db();
    d.transaction([&] {
        // The key is checked before the payment and recorded after it in the same transaction, so
        // a repeat is refused before it pays again and a failed payment leaves no key that would
        // block a new try.
        WriteKey::check(d, writeKey, QStringLiteral("Pembayaran cicilan"));
        DebtLedger::pay(
            d, idPenjualan, jumlah, resolveJenisKas(d, jenisKas), IsoDate::now(), DebtLedger::Rule::Instalment);
        WriteKey::record(d, writeKey, QStringLiteral("penjualan"), idPenjualan);
    });
}

// Spreads one payment over the customer's unpaid sales, oldest first. paidWith names the sale that
// carries the payment: it is left out of the search, so the money cannot go to its own debt, and
// it is noted on each payment so that removeReplaced can take the payment back.
void SqlTransaksiRepository::payOldDebt(
    Database &d, const QString &noHp, const QString &jenisKas, double jumlah, std::optional<qint64> paidWith)
{
    jumlah = Money::amount(jumlah, QStringLiteral("Jumlah bayar"));
    if (jumlah <= 0)
        return;
    // Locked from this read to the commit: a payment on another device waits and
    // then sees what this one paid.
    const Rows open = d.query(QStringLiteral("SELECT id, total, bayar FROM penjualan WHERE no_hp = ? AND is_hutang = 1 "
                                             "AND id <> ? AND ")
            + Money::owedSql() + QStringLiteral(" ORDER BY tanggal ASC, id ASC") + d.dialect().forUpdate(),
        { noHp, paidWith ? *paidWith : qint64(0) });
    // Adds up the whole debt before anything is paid. The check that follows uses the payment as
    // the amount due and the debt as what covers it, so a payment above the debt is refused before
    // the first sale is touched.
    double outstanding = 0;
    for (const Row &s : open)
        outstanding += Money::owed(numberOr(s.value(key("total")), 0), numberOr(s.value(key("bayar")), 0));
    // Money beyond the debt would be taken and booked nowhere.
    if (!Money::settled(jumlah, outstanding))
        throw DbError(QStringLiteral("Jumlah bayar Rp %1 melebihi sisa hutang Rp %2")
                          .arg(Rupiah::number(jumlah), Rupiah::number(outstanding)));
    // Paid inside a split payment: the sale's parts say which cash types took
    // it, so it is stored under "Split", never under a type that took nothing.
    const QString kas = jenisKas == QLatin1String("Split") && paidWith ? jenisKas : resolveJenisKas(d, jenisKas);
    const QString now = IsoDate::now();
    // With 50000 and 80000 owed, a payment of 70000 settles the first sale and puts the remaining
    // 20000 on the second.
    double left = jumlah;
    for (const Row &s : open) {
        if (left <= 0)
            break;
        const qint64 id = s.value(key("id")).toLongLong();
        const double owed = Money::owed(numberOr(s.value(key("total")), 0), numberOr(s.value(key("bayar")), 0));
        const double payment = left >= owed ? owed : left;
        DebtLedger::pay(
            d, id, payment, kas, now, DebtLedger::Rule::OldDebt, paidWith ? QVariant(*paidWith) : QVariant());
        left -= payment;
    }
}

void SqlTransaksiRepository::bayarHutangLama(
    const QString &noHp, const QString &jenisKas, double jumlah, const QString &writeKey)
{
    jumlah = Money::amount(jumlah, QStringLiteral("Jumlah bayar"));
    // Nothing to pay means no transaction and no key recorded, so the same key can still be used
    // for a real payment.
    if (jumlah <= 0)
        return;
    Database &d = db();
    d.transaction([&] {
        WriteKey::check(d, writeKey, QStringLiteral("Pelunasan hutang"));
        payOldDebt(d, noHp, jenisKas, jumlah);
        // One payment can cover several sales, so the key is recorded with id 0 and the customer's
        // phone number instead of a single row.
        WriteKey::record(d, writeKey, QStringLiteral("pembayaran_hutang"), 0, noHp);
    });
}

Rows SqlTransaksiRepository::getHutangByNoHp(const QString &noHp)
{
    // Applies the same debt conditions as payOldDebt but takes no lock, so the amounts may have
    // changed by the time a payment is made.
    return db().query(QStringLiteral("SELECT * FROM penjualan WHERE is_hutang = 1 AND no_hp = ? AND ")
            + Money::owedSql() + QStringLiteral(" ORDER BY tanggal ASC"),
        { noHp });
}
