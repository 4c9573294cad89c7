// Sales history, sale detail and deletion, checkout look-ups and cash types.
#include "sql_transaksi_repository.h"

#include "cash_account.h"
#include "device_writes.h"
#include "ledgers.h"

#include "repositories/base/journal_reversal.h"

#include "formats/digits.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "models/digital_line_marks.h"
#include "repositories/dao/report_sql.h"

using namespace rowval;

namespace {

// The text must be exactly five digits: "00123" passes, while "123" and "12a45" do not. riwayatSql
// uses this to tell the tail of an invoice number from a free search word.
bool fiveDigits(const QString &text)
{
    return text.size() == 5 && Digits::allAscii(text);
}

} // namespace

// ---- history ------------------------------------------------------------

QString SqlTransaksiRepository::riwayatSql(
    Database &d, const QString &keyword, const RiwayatFilter &filter, QVariantList &args, const QString &columns) const
{
    // Conditions and values grow in step: a condition with a "?" pushes its value to args in the
    // same branch, so both stay in the same order. A caller whose columns hold placeholders of
    // their own must put those values in front, because the column list comes before the WHERE
    // part.
    QStringList where;
    const QString kw = keyword.trimmed();
    if (!kw.isEmpty()) {
        // Five digits are compared with the end of the invoice number alone, so "00123" does not
        // also bring up names or phone numbers that contain it. Any other length, four or six
        // digits included, takes the wider search below.
        if (fiveDigits(kw)) {
            where << QStringLiteral("SUBSTR(no_faktur, -5) = ?");
            args << kw;
        } else {
            // The column and the keyword are both lowered, so the match ignores case. likeEscape
            // and the dialect's escape clause belong together: a typed % or _ must be searched as
            // a character and not as a wildcard.
            const QString like = QStringLiteral(" LIKE ? ") + d.dialect().escapeClause();
            const QString pattern = u'%' + SqlDialect::likeEscape(kw.toLower()) + u'%';
            QString any = QStringLiteral("(LOWER(no_faktur)") + like + QStringLiteral(" OR LOWER(nama)") + like;
            args << pattern << pattern;
            // The extra condition needs a third copy of the pattern. The brackets closed below
            // keep the OR terms in one group; without them the AND of the later conditions would
            // bind to the last term alone.
            if (searchesPhoneNumber()) {
                any += QStringLiteral(" OR no_hp") + like;
                args << pattern;
            }
            where << any + u')';
        }
    }
    // Whole days, from the first day to the start of the day after the last:
    // a sale at midnight belongs to exactly one period.
    if (filter.tanggalAwal.isValid() && filter.tanggalAkhir.isValid()) {
        where << QStringLiteral("tanggal >= ? AND tanggal < ?");
        // For the first to the third of a month the bounds are the first and the fourth, so sales
        // late on the third are still in. With only one valid end the period is not applied at
        // all.
        args << IsoDate::dateText(filter.tanggalAwal.date())
             << IsoDate::dateText(filter.tanggalAkhir.date().addDays(1));
    }
    if (!filter.selectedKas.isEmpty()) {
        // A split sale was paid into each type of its parts, as the account
        // counts it: it is listed under every one of them.
        const QString marks = ReportSql::placeholders(filter.selectedKas.size());
        where << QStringLiteral("(jenis_kas IN (") + marks
                + QStringLiteral(") OR (jenis_kas = 'Split' AND EXISTS (SELECT 1 FROM penjualan_pembayaran pp WHERE "
                                 "pp.id_penjualan = penjualan.id AND pp.jenis_kas IN (")
                + marks + QStringLiteral("))))");
        // The list of marks stands twice in the condition, so the values go in twice: for the
        // types A and B args receives A, B, A, B.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &kas : filter.selectedKas)
                args << kas;
        }
    }
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM penjualan");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Sales stored with the same tanggal are ordered by id, which keeps the pages cut by LIMIT and
    // OFFSET from repeating or skipping a row among equals.
    sql += QStringLiteral(" ORDER BY tanggal DESC, id DESC");
    // A negative limit means no paging, and then the offset is ignored too. A limit of 0 is a real
    // limit and returns no rows, and a negative offset is raised to 0.
    if (filter.limit >= 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        args << filter.limit << qMax(0, filter.offset);
    }
    return sql;
}

// Reads the same sales in the same order as getRiwayatTable, but with the default column list of
// riwayatSql and without working out nominal_kas.
Rows SqlTransaksiRepository::getRiwayatPenjualan(const QString &keyword, const RiwayatFilter &filter)
{
    Database &d = db();
    QVariantList args;
    // Built as a step of its own because riwayatSql fills args, which the query then reads.
    const QString sql = riwayatSql(d, keyword, filter, args);
    return d.query(sql, args);
}

// Runs the history query with a short column list. When cash types are selected it also adds
// nominal_kas, what those types took of each sale; without such a filter the returned table has no
// such column.
RowTable SqlTransaksiRepository::getRiwayatTable(const QString &keyword, const RiwayatFilter &filter)
{
    Database &d = db();
    QVariantList args;
    // Only what the history list shows: a keystroke that matches many sales
    // reads no more than it needs.
    // ppob: 1 while a digital order of the sale has no known outcome, 2 when
    // it failed after the sale was stored (its line's sn_token says so).
    const QString sql = riwayatSql(d, keyword, filter, args,
        QStringLiteral("id, no_faktur, tanggal, total, bayar, nama, jenis_kas, is_transaksi_sewa, "
                       "(SELECT MAX(CASE WHEN pd.sn_token = ? THEN 1 WHEN pd.sn_token LIKE ? THEN 2 ELSE 0 END) "
                       "FROM penjualan_detail pd WHERE pd.id_penjualan = penjualan.id AND pd.is_digital = 1) AS ppob"));
    // Two placeholders sit in the column list, ahead of those of the WHERE part. Prepending works
    // backwards: the failed pattern goes in first and the pending mark second, which leaves
    // pending, failed pattern, then the filter values.
    args.prepend(QString(DigitalLineMarks::failedPrefix() + u'%'));
    args.prepend(DigitalLineMarks::pending());
    RowTable table = d.queryTable(sql, args);
    if (filter.selectedKas.isEmpty())
        return table;
    // Filtered by cash type, each sale counts what those types took: a split
    // sale its parts of them, less the change they handed back, as the
    // account reads it.
    const int id = table.columnIndex(key("id"));
    const int kas = table.columnIndex(key("jenis_kas"));
    const int total = table.columnIndex(key("total"));
    const int taken = table.addColumn(key("nominal_kas"));
    // A sale that is not split was paid into one type, and the filter has already matched that
    // type, so its whole total counts. Split sales are only collected here and filled in below
    // from their movements.
    QStringList splits;
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        if (table.cell(r, kas).toString() == QLatin1String("Split"))
            splits << QString::number(table.cell(r, id).toLongLong());
        else
            table.setCell(r, taken, table.cell(r, total));
    }
    // Returning here saves the read of the cash movements and keeps an empty id list from being
    // handed to the row filter.
    if (splits.isEmpty())
        return table;
    // Sums the net movements of the selected types per sale. A split sale with net 60.000 in Tunai
    // and 40.000 in another type shows 60.000 when only Tunai is selected, and 100.000 when both
    // are.
    QHash<qint64, double> parts;
    for (const CashMovement &m : CashAccount::movements(d, CashFilter::rows(key("penjualan"), splits.join(u','))))
        if (filter.selectedKas.contains(m.jenisKas))
            parts[m.rowId] += m.net();
    // A split sale without a counted movement gets 0.0, so its cell is filled like those of the
    // other rows.
    for (qsizetype r = 0; r < table.rowCount(); ++r) {
        if (table.cell(r, kas).toString() == QLatin1String("Split"))
            table.setCell(r, taken, parts.value(table.cell(r, id).toLongLong(), 0.0));
    }
    return table;
}

// The left join keeps a sale that has no salesman, or whose salesman is gone; nama_salesman is
// null then. An unknown id gives an empty optional.
std::optional<Row> SqlTransaksiRepository::getPenjualanById(qint64 id)
{
    return db().queryOne(QStringLiteral("SELECT p.*, s.nama AS nama_salesman FROM penjualan p "
                                        "LEFT JOIN salesman s ON s.id = p.id_salesman WHERE p.id = ?"),
        { id });
}

// Lists the stored parts of a payment in the order they were written. A sale without rows in
// penjualan_pembayaran gives an empty list, and its cash type is then found on the sale itself.
Rows SqlTransaksiRepository::getPembayaranPenjualan(qint64 idPenjualan)
{
    return db().query(QStringLiteral("SELECT jenis_kas, nominal FROM penjualan_pembayaran WHERE id_penjualan = ? "
                                     "ORDER BY id"),
        { idPenjualan });
}

// Reads the lines with the worker's name, barcode and unit looked up by left joins, so a line
// stays in the list when its worker or product no longer exists. The unit shown is settled in the
// loop below.
Rows SqlTransaksiRepository::getPenjualanDetail(qint64 idPenjualan)
{
    Rows rows = db().query(QStringLiteral("SELECT d.*, k.nama AS nama_pekerja, pr.barcode AS barcode, "
                                          "sp.nama AS satuan_master FROM penjualan_detail d "
                                          "LEFT JOIN pekerja k ON k.id = d.id_pekerja "
                                          "LEFT JOIN produk pr ON pr.id = d.id_produk "
                                          "LEFT JOIN satuan_produk sp ON sp.id = pr.satuan_id "
                                          "WHERE d.id_penjualan = ? ORDER BY d.id"),
        { idPenjualan });
    for (Row &r : rows) {
        // A unit other than PCS on the line wins. A null, empty or PCS unit gives way to the
        // product's own: PCS with the master unit BOX becomes BOX, while KG stays KG. Without a
        // master unit, null becomes PCS and an empty text stays empty.
        const QVariant own = r.value(key("satuan"));
        // Taken out and not just read, so the helper column satuan_master does not reach the
        // caller.
        const QString master = r.take(key("satuan_master")).toString();
        const QString ownText = own.toString();
        if (!own.isNull() && !ownText.isEmpty() && ownText != QLatin1String("PCS"))
            continue;
        if (!master.isEmpty())
            r.insert(key("satuan"), master);
        else if (own.isNull())
            r.insert(key("satuan"), QStringLiteral("PCS"));
    }
    return rows;
}

// ---- deletion -----------------------------------------------------------

void SqlTransaksiRepository::putBackStockOf(Database &d, const Row &sale, const PutBackLabels &labels)
{
    // Exactly what left the stock for this sale comes back: its OUT movements
    // less what already returned (a rental brought back, for instance).
    const qint64 id = sale.value(key("id")).toLongLong();
    const QString noFaktur = textOr(sale.value(key("no_faktur")), QString());
    // Returns carry their own id in id_transaksi: a return that shares the
    // sale's number is not part of the sale.
    Rows moves = d.query(QStringLiteral("SELECT id_produk, nama_produk, jenis, qty, harga_modal FROM inventory "
                                        "WHERE id_transaksi = ? AND (referensi IS NULL OR referensi NOT LIKE 'RETUR%') "
                                        "ORDER BY id"),
        { id });
    // Without an invoice number there is nothing to match these rows by. The two reads cannot
    // return the same row, since one needs id_transaksi set and the other needs it null.
    if (!noFaktur.isEmpty()) {
        // Movements written before they carried the sale id.
        moves += d.query(QStringLiteral("SELECT id_produk, nama_produk, jenis, qty, harga_modal FROM inventory "
                                        "WHERE id_transaksi IS NULL AND no_faktur = ? AND referensi LIKE 'Penjualan%' "
                                        "ORDER BY id"),
            { noFaktur });
    }
    struct Net {
        QString nama;
        double qty = 0;
        double cost = 0;
    };
    // QHash has no fixed order, so the products are also kept in the order they were first seen,
    // and the new movements are written in that order.
    QList<qint64> order;
    QHash<qint64, Net> net;
    for (const Row &m : moves) {
        const qint64 idProduk = m.value(key("id_produk")).toLongLong();
        if (!net.contains(idProduk))
            order << idProduk;
        // The first access creates an entry at zero. OUT adds and any other kind subtracts: 5 out
        // and 2 back leaves 3 to return. Name and cost come from the last OUT row read, because
        // each one overwrites them.
        Net &n = net[idProduk];
        const double qty = numberOr(m.value(key("qty")), 0);
        if (m.value(key("jenis")).toString() == QLatin1String("OUT")) {
            n.qty += qty;
            n.nama = m.value(key("nama_produk")).toString();
            n.cost = numberOr(m.value(key("harga_modal")), 0);
        } else {
            n.qty -= qty;
        }
    }
    // The caller's number goes first, then the sale's own, then one made from the id: sale 42
    // without a number is written as INV-42.
    const QString number = !labels.noFaktur.isEmpty() ? labels.noFaktur
        : noFaktur.isEmpty()                          ? QStringLiteral("INV-") + QString::number(id)
                                                      : noFaktur;
    const QString now = IsoDate::now();
    for (const qint64 idProduk : order) {
        const Net &n = net.value(idProduk);
        // Nothing is left to return, or more came back than went out. The small margin absorbs
        // rounding of fractions: 0.1 and 0.2 out with 0.3 back leaves about 5.5e-17, which must
        // not become a movement.
        if (n.qty <= 0.0000001)
            continue;
        // A product that was removed from produk is passed over, so the rest of the sale can still
        // be put back.
        if (!d.queryOne(QStringLiteral("SELECT id FROM produk WHERE id = ?"), { idProduk }))
            continue;
        // The goods come in at the cost they last left at. The movement carries the sale's id in
        // id_transaksi, the key by which the first read above finds what belongs to the sale.
        StockLedger::inAtCost(d,
            { { key("id_produk"), idProduk }, { key("nama_produk"), n.nama }, { key("jenis"), QStringLiteral("IN") },
                { key("qty"), n.qty }, { key("harga_modal"), n.cost }, { key("referensi"), labels.referensi },
                { key("no_faktur"), number }, { key("no_referensi"), number },
                { key("keterangan"), QString(labels.keterangan + QStringLiteral(" #") + QString::number(id)) },
                { key("id_transaksi"), id }, { key("id_user"), 0 }, { key("timestamp"), now } });
    }
}

// Works on the caller's Database, so in deletePenjualan the reversal is part of the same
// transaction as the other steps.
void SqlTransaksiRepository::reverseSavingsOf(Database &d, qint64 idPenjualan, const QString &why)
{
    SavingsLedger::reverseSale(d, idPenjualan, why);
}

// Returns the first reason found against deleting the sale, as a text for the user, or an empty
// text when there is none. The row passed in must hold id, no_faktur and session_id. It only
// reads, so deleteRefusal can ask ahead and deletePenjualan can ask again under its lock.
QString SqlTransaksiRepository::deleteRefusalOf(Database &d, const Row &sale)
{
    if (const QString pushed = DeviceWrites::pushedSaleRefusal(d, sale.value(key("id"))); !pushed.isEmpty())
        return pushed;
    // Goods a customer brought back are on the shelf and their refund left the
    // till under the return: putting the whole sale back would count them twice.
    const QString noFaktur = textOr(sale.value(key("no_faktur")), QString());
    if (!noFaktur.isEmpty()) {
        // The numbers of all returns found are collected, so the user sees in one message which
        // documents stand in the way.
        QStringList numbers;
        for (const Row &r : d.query(QStringLiteral("SELECT no_retur FROM retur WHERE jenis = 'JUAL' "
                                                   "AND no_faktur_asal = ? ORDER BY id"),
                 { noFaktur }))
            numbers << r.value(key("no_retur")).toString();
        if (!numbers.isEmpty())
            return QStringLiteral("Faktur ini tidak dapat dihapus karena sudah ada retur penjualan ")
                + numbers.join(QStringLiteral(", "))
                + QStringLiteral(". Stok dan pengembalian dana retur tetap tercatat atas faktur ini.");
    }
    // The supplier was paid for these goods: they cannot go back on the shelf
    // while the payout and its expense stay.
    const qint64 id = sale.value(key("id")).toLongLong();
    if (d.queryOne(QStringLiteral("SELECT id FROM penjualan_detail WHERE id_penjualan = ? "
                                  "AND status_setor_konsinyasi = 1 LIMIT 1"),
            { id }))
        return QStringLiteral("Faktur ini tidak dapat dihapus karena barang titipan di dalamnya sudah disetor "
                              "(dibayar) ke pemasok.");
    // Money taken later on this sale (an instalment, a rental's rest) was
    // counted by the shift that took it and is in that drawer: deleting the
    // sale would take it out of that shift's figures.
    if (const auto paid = d.queryOne(QStringLiteral("SELECT COUNT(*) AS n, COALESCE(SUM(jumlah), 0) AS jumlah FROM "
                                                    "pembayaran_hutang WHERE id_penjualan = ? AND "
                                                    "(id_penjualan_bayar IS NULL OR id_penjualan_bayar <> ?)"),
            { id, id });
        paid && numberOr(paid->value(key("n")), 0) > 0)
        return QStringLiteral("Faktur ini tidak dapat dihapus karena sudah ada pembayaran hutang atasnya sebesar ")
            + Rupiah::format(numberOr(paid->value(key("jumlah")), 0))
            + QStringLiteral(". Uang itu tetap tercatat di shift kasir yang menerimanya.");
    // A closed shift was counted against its drawer: its figures stay as
    // they were closed, also those of a shift where the sale was edited.
    if (const QVariant shift = sale.value(key("session_id")); !shift.isNull() && shift.isValid()) {
        // The status is compared in upper case, and a null status counts as not closed. A sale
        // without a session skips this test.
        if (d.queryOne(
                QStringLiteral("SELECT id FROM kas_sesi WHERE id = ? AND UPPER(COALESCE(status, '')) = 'CLOSED'"),
                { shift }))
            return QStringLiteral("Faktur ini tidak dapat dihapus karena shift kasir yang menerimanya sudah ditutup. "
                                  "Uang faktur ini sudah dihitung pada penutupan shift tersebut.");
    }
    // The shift of an edit can differ from the one that made the sale, so a sale whose own shift
    // is still open can be refused here.
    if (d.queryOne(QStringLiteral("SELECT e.id FROM penjualan_edit_kas e JOIN kas_sesi s ON s.id = e.session_id "
                                  "WHERE e.id_penjualan = ? AND UPPER(COALESCE(s.status, '')) = 'CLOSED' LIMIT 1"),
            { id }))
        return QStringLiteral("Faktur ini tidak dapat dihapus karena shift tempat faktur ini diedit sudah ditutup. "
                              "Selisih uang edit itu sudah dihitung pada penutupan shift tersebut.");
    // Savings it put in that were taken out since cannot be taken back.
    return SavingsLedger::reversalRefusal(d, id);
}

// Asks without a lock, so the answer can be out of date by the time of the delete; deletePenjualan
// checks again for that reason. An id that is not found gives the same empty text as a sale that
// may go.
QString SqlTransaksiRepository::deleteRefusal(qint64 id)
{
    Database &d = db();
    const auto sale
        = d.queryOne(QStringLiteral("SELECT id, no_faktur, session_id FROM penjualan WHERE id = ?"), { id });
    return sale ? deleteRefusalOf(d, *sale) : QString();
}

// Undoes what the sale did elsewhere and then removes its rows, in one transaction. A sale that is
// already gone counts as done and returns true. A refusal is thrown as DbError with the text for
// the user, before anything is changed.
bool SqlTransaksiRepository::deletePenjualan(qint64 id)
{
    Database &d = db();
    return d.transaction([&] {
        // Locked first, as a return or an instalment locks it: what refuses
        // the delete is read after any of them stored on another till.
        const auto sale = DebtLedger::lockSale(d, id);
        if (!sale)
            return true;
        if (const QString refused = deleteRefusalOf(d, *sale); !refused.isEmpty())
            throw DbError(refused);
        // Before its payments and savings movements go: their vouchers are reversed too.
        JournalReversal::reverseSale(d, id, QStringLiteral("transaksi dihapus"));
        // The empty number in the middle makes putBackStockOf fall back to the sale's own invoice
        // number. This runs while the sale is still stored, as do the reversals that follow.
        putBackStockOf(d, *sale, { QStringLiteral("Hapus Penjualan"), QString(), QStringLiteral("Hapus Penjualan") });
        freeSerialsOf(d, id);
        reverseSavingsOf(d, id, QStringLiteral("hapus penjualan"));
        // Old debt paid along with this sale is owed again.
        DebtLedger::reversePaidWith(d, id);
        // The rows that point at the sale go first and the sale itself last, so no row is left
        // with an id_penjualan that leads nowhere at any step.
        d.exec(QStringLiteral("DELETE FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id });
        d.exec(QStringLiteral("DELETE FROM penjualan_edit_kas WHERE id_penjualan = ?"), { id });
        // Payments of other origin made deleteRefusalOf turn the sale away, so what is removed
        // here are rows whose id_penjualan_bayar is the sale itself.
        d.exec(QStringLiteral("DELETE FROM pembayaran_hutang WHERE id_penjualan = ?"), { id });
        d.exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { id });
        d.exec(QStringLiteral("DELETE FROM penjualan WHERE id = ?"), { id });
        return true;
    });
}

// ---- checkout look-ups --------------------------------------------------

namespace {

// Both product loaders use this text, so the list and the table show the same products in the same
// order. A null is_active counts as active, and a product without a unit gets PCS in both
// satuan_nama and satuan.
QString produkForZorvoSql(std::optional<qint64> kategoriId, QVariantList &args)
{
    QString sql
        = QStringLiteral("SELECT p.*, COALESCE(s.nama, 'PCS') AS satuan_nama, COALESCE(s.nama, 'PCS') AS satuan "
                         "FROM produk p LEFT JOIN satuan_produk s ON s.id = p.satuan_id "
                         "WHERE COALESCE(p.is_active, 1) <> 0");
    // Tests whether a category was given, not its value, so a category id of 0 would still filter.
    if (kategoriId) {
        sql += QStringLiteral(" AND p.kategori_id = ?");
        args << *kategoriId;
    }
    sql += QStringLiteral(" ORDER BY p.nama ASC");
    return sql;
}

} // namespace

Rows SqlTransaksiRepository::loadProdukForZorvo(std::optional<qint64> kategoriId)
{
    QVariantList args;
    const QString sql = produkForZorvoSql(kategoriId, args);
    return db().query(sql, args);
}

RowTable SqlTransaksiRepository::loadProdukTableForZorvo(std::optional<qint64> kategoriId)
{
    QVariantList args;
    const QString sql = produkForZorvoSql(kategoriId, args);
    return db().queryTable(sql, args);
}

// Reads only id and stock, so stock figures can be refreshed without loading the products again.
// Inactive products are included.
RowTable SqlTransaksiRepository::loadStokProduk()
{
    return db().queryTable(QStringLiteral("SELECT id, current_stock FROM produk"));
}

RowTable SqlTransaksiRepository::loadStokProduk(const QList<qint64> &ids)
{
    // An empty list would produce "IN ()", which is not valid in standard SQL, so the empty table
    // is returned without a query.
    if (ids.isEmpty())
        return {};
    QString marks;
    QVariantList args;
    for (const qint64 id : ids) {
        // args is still empty at the first id, which is how the comma is left out there: three ids
        // give "?, ?, ?".
        marks += args.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        args << id;
    }
    return db().queryTable(QStringLiteral("SELECT id, current_stock FROM produk WHERE id IN (") + marks + u')', args);
}

Rows SqlTransaksiRepository::loadKategori()
{
    return db().query(QStringLiteral("SELECT * FROM kategori_produk ORDER BY nama ASC"));
}

// Has the same columns as the product list but no test of is_active, so a product that was
// switched off can still be read by its id.
std::optional<Row> SqlTransaksiRepository::getProdukById(qint64 id)
{
    return db().queryOne(
        QStringLiteral("SELECT p.*, COALESCE(s.nama, 'PCS') AS satuan_nama, COALESCE(s.nama, 'PCS') AS satuan "
                       "FROM produk p LEFT JOIN satuan_produk s ON s.id = p.satuan_id WHERE p.id = ?"),
        { id });
}

// Gives the serials that can still be sold, oldest record first. prosesPengembalianSewa sets the
// status of a returned unit back to 'available', and the unit then shows up here again.
QStringList SqlTransaksiRepository::getAvailableImeis(qint64 idProduk)
{
    QStringList list;
    for (const Row &r :
        db().query(QStringLiteral("SELECT imei FROM produk_imei WHERE id_produk = ? AND status = 'available' "
                                  "ORDER BY id"),
            { idProduk }))
        list << r.value(key("imei")).toString();
    return list;
}

Rows SqlTransaksiRepository::getAllPekerjaAktif()
{
    return db().query(QStringLiteral("SELECT * FROM pekerja WHERE is_active = 1 ORDER BY nama ASC"));
}

// ---- cash types ---------------------------------------------------------

Rows SqlTransaksiRepository::getJenisKas(bool onlyActive)
{
    return getJenisKasList(onlyActive);
}

Rows SqlTransaksiRepository::getJenisKasList(bool onlyActive)
{
    // The default type comes first and the others follow by name, so the first row is the default
    // when one is marked.
    return db().query(onlyActive
            ? QStringLiteral("SELECT * FROM jenis_kas WHERE is_active = 1 ORDER BY is_default DESC, nama ASC")
            : QStringLiteral("SELECT * FROM jenis_kas ORDER BY is_default DESC, nama ASC"));
}

// A new type starts active and is not the default, so adding one does not change which type
// getDefaultJenisKasId finds.
qint64 SqlTransaksiRepository::insertJenisKas(const QString &nama)
{
    return db()
        .exec(QStringLiteral("INSERT INTO jenis_kas (nama, is_active, is_default) VALUES (?, 1, 0)"), { nama })
        .lastInsertId.toLongLong();
}

void SqlTransaksiRepository::updateJenisKas(qint64 id, const QString &nama)
{
    db().exec(QStringLiteral("UPDATE jenis_kas SET nama = ? WHERE id = ?"), { nama, id });
}

// The row stays in place, so a type that was switched off is still listed by
// getJenisKasList(false) and can be switched on again.
void SqlTransaksiRepository::setJenisKasActive(qint64 id, bool active)
{
    db().exec(QStringLiteral("UPDATE jenis_kas SET is_active = ? WHERE id = ?"), { active ? 1 : 0, id });
}

void SqlTransaksiRepository::setDefaultJenisKasById(qint64 id)
{
    Database &d = db();
    d.transaction([&] {
        // The old mark is cleared before the new one is set; the other way round would wipe the
        // new one too. The transaction keeps the moment without a default from being stored on its
        // own.
        d.exec(QStringLiteral("UPDATE jenis_kas SET is_default = 0"));
        d.exec(QStringLiteral("UPDATE jenis_kas SET is_default = 1 WHERE id = ?"), { id });
    });
}

std::optional<qint64> SqlTransaksiRepository::getDefaultJenisKasId()
{
    const QVariant id = db().scalar(QStringLiteral("SELECT id FROM jenis_kas WHERE is_default = 1 LIMIT 1"));
    // A null here means that no row is marked as default, which the caller gets as an empty
    // optional.
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// Falls back to Tunai only when no type is marked as default. A marked row whose name is null
// raises an error, so money is not booked under a name nobody chose.
QString SqlTransaksiRepository::getDefaultJenisKasName()
{
    const auto row = db().queryOne(QStringLiteral("SELECT nama FROM jenis_kas WHERE is_default = 1 LIMIT 1"));
    if (!row)
        return QStringLiteral("Tunai");
    const QVariant nama = row->value(key("nama"));
    if (nama.isNull())
        throw DbError(QStringLiteral("Jenis kas utama tidak bernama"));
    return nama.toString();
}
