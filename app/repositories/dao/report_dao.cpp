/*
 * Builds the shop's report tables: sales, profit, debts, commissions, purchases, expenses, stock
 * and returns. A report turns its days into a PeriodBounds, puts that condition into its SQL and
 * hands text, values and column kinds to ReportQuery::table; the deductions and the turnover by
 * cash type also add up figures in C++. Placeholders are positional, so the order in which args is
 * filled must follow the order of the conditions in the SQL. The reports keep no state between
 * calls beyond the database source.
 */
#include "report_dao.h"
#include "repositories/base/base_retur_repository.h"
#include "repositories/base/cash_account.h"

#include "database/database_provider.h"
#include "database/database_source.h"
#include "database/row_values.h"
#include "figure.h"
#include "formats/iso_date.h"
#include "period_bounds.h"
#include "report_query.h"
#include "report_sql.h"

#include <QDebug>

using Figure::Kind;

namespace {

// Sales taken by the turnover, profit, busy-hour and debt reports.
const QString kCompleted = QStringLiteral("s.status = 'completed'");
// Sales taken by the customer and commission reports: the completed ones and
// older rows, which have no status; held and cancelled sales are left out.
const QString kFinished = QStringLiteral("(s.status IS NULL OR s.status = 'completed')");

// The person column of a commission report, read as an integer on either
// engine, and its filter: the one person asked for (its id appended to args),
// or every row that names someone.
struct PersonColumn {
    QString id;
    QString filter;
};

// Call this once args holds the values of every placeholder that stands before the filter in the
// SQL, because the id is appended at the end. With no id the filter has no placeholder and args
// stays as it was.
PersonColumn personColumn(const Database &db, const QString &column, std::optional<qint64> id, QVariantList &args)
{
    PersonColumn person { ReportSql::asInteger(db, column), QString() };
    if (id) {
        person.filter = person.id + QStringLiteral(" = ?");
        args.append(*id);
    } else {
        // The test is on the raw column rather than on its integer form, so that a row with an
        // empty text is left out as well as one with NULL.
        person.filter = column + QStringLiteral(" IS NOT NULL AND CAST(") + column + QStringLiteral(" AS CHAR) <> ''");
    }
    return person;
}

} // namespace

ReportDao::ReportDao()
    : m_source(localDatabaseSource())
{
}

ReportDao::ReportDao(DatabaseSource source)
    : m_source(std::move(source))
{
}

// Gives one row per sale line, not per sale, so the sale's date, number and customer repeat on
// each of its lines. The invoice discount and the returns are not in these figures;
// getProfitDeductions gives them for the same period.
RowTable ReportDao::getProfitReport(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // The unit cost is the one stored on the line when it was sold, so each
    // line counts once however many stock movements its sale has; a product
    // that keeps no stock costs nothing. Every line earns its subtotal less
    // that cost, as the books' gross profit takes it.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT s.id AS id_penjualan, s.tanggal, s.no_faktur, s.nama AS nama_pelanggan, d.id_produk, "
                       "d.nama_produk, d.jumlah AS qty, d.harga AS harga_jual, d.subtotal AS subtotal_jual, "
                       "")
            + ReportSql::lineUnitCost(QStringLiteral("d")) + QStringLiteral(" AS harga_modal_satuan, ")
            + ReportSql::lineProfit(QStringLiteral("d"))
            + QStringLiteral(" AS profit, "
                             "d.is_konsinyasi, d.status_setor_konsinyasi "
                             "FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id WHERE ")
            + kCompleted + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" ORDER BY s.tanggal DESC, s.id DESC, d.id ASC"),
        period.args(),
        { { "id_penjualan", Kind::Integer }, { "id_produk", Kind::Integer }, { "qty", Kind::Real },
            { "harga_jual", Kind::Real }, { "subtotal_jual", Kind::Real }, { "harga_modal_satuan", Kind::Real },
            { "profit", Kind::Real }, { "is_konsinyasi", Kind::Integer },
            { "status_setor_konsinyasi", Kind::Integer } });
    return rows;
}

// Gives a single row with the four amounts that stand between the line profits and the books'
// figures. Discount and service charge are taken from sales dated in the period, while refunds and
// their cost go by the date of the return, whenever the sale itself was made.
RowTable ReportDao::getProfitDeductions(const QString &start, const QString &end)
{
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    // The books' revenue of a sale is its total: the invoice discount, at
    // most what its lines came to, is off the lines' subtotals.
    const QVariant diskon = db.scalar(
        QStringLiteral("SELECT SUM(CASE WHEN x.diskon > x.line_sum THEN x.line_sum ELSE x.diskon END) FROM "
                       "(SELECT COALESCE(s.diskon_nominal, 0) AS diskon, (SELECT COALESCE(SUM(d.subtotal), 0) "
                       "FROM penjualan_detail d WHERE d.id_penjualan = s.id) AS line_sum FROM penjualan s WHERE ")
            + kCompleted + QStringLiteral(" AND s.diskon_nominal > 0 AND ")
            + period.condition(QStringLiteral("s.tanggal")) + QStringLiteral(") x"),
        period.args());
    // The service charge is the shop's own income, part of the sale's
    // total; a copy of a branch from before it has no such column.
    QVariant layanan;
    if (db.columnsOf(QStringLiteral("penjualan")).contains(QStringLiteral("biaya_layanan")))
        layanan = db.scalar(QStringLiteral("SELECT SUM(s.biaya_layanan) FROM penjualan s WHERE ") + kCompleted
                + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal")),
            period.args());
    QVariant refund, cost;
    // A copy of a branch from before returns has no return tables.
    if (db.tableExists(QStringLiteral("retur")) && db.tableExists(QStringLiteral("retur_detail"))) {
        const QString ofPeriod = period.condition(QStringLiteral("r.tanggal"));
        // The tax a refund gave back was never revenue: only the rest is
        // deducted (a copy of a branch from before tax has no such column).
        const bool taxed = db.columnsOf(QStringLiteral("penjualan")).contains(QStringLiteral("pajak_nominal"));
        double back = 0;
        bool any = false;
        // Each subquery picks the sale with the lowest id for the invoice number. A join would
        // instead repeat the refund if two sales shared that number.
        for (const Row &r : db.query(QStringLiteral("SELECT r.total_nominal, ")
                     + (taxed ? QStringLiteral("(SELECT COALESCE(p.pajak_nominal, 0) FROM penjualan p WHERE "
                                               "p.no_faktur = r.no_faktur_asal ORDER BY p.id LIMIT 1)")
                              : QStringLiteral("0"))
                     + QStringLiteral(" AS pajak, (SELECT p.total FROM penjualan p WHERE p.no_faktur = "
                                      "r.no_faktur_asal ORDER BY p.id LIMIT 1) AS total, ")
                     + QLatin1String(ReportSql::kRefundedBefore)
                     + QStringLiteral(" AS sebelum FROM retur r WHERE r.jenis = 'JUAL' AND ") + ofPeriod,
                 period.args())) {
            const double amount = rowval::textform::real(r.value(QStringLiteral("total_nominal")));
            // The tax share is worked out return by return, from this refund, the sale's tax and
            // total, and what was refunded before it, so the sum cannot be left to a plain SUM in
            // the query.
            back += amount
                - SaleRefund::taxShare(amount, rowval::textform::real(r.value(QStringLiteral("pajak"))),
                    rowval::textform::real(r.value(QStringLiteral("total"))),
                    rowval::textform::real(r.value(QStringLiteral("sebelum"))));
            // Follows SQL's SUM: the refund stays null unless at least one return has an amount.
            any = any || !r.value(QStringLiteral("total_nominal")).isNull();
        }
        refund = any ? QVariant(back) : QVariant();
        // The period's values are bound twice because the SQL that returnCost builds around
        // ofPeriod takes four of them.
        cost = db.scalar(
            QStringLiteral("SELECT SUM(c.modal) FROM (") + ReportSql::returnCost(ofPeriod) + QStringLiteral(") c"),
            period.args() + period.args());
    }
    RowTable row(QStringList { QStringLiteral("diskon_faktur"), QStringLiteral("biaya_layanan"),
        QStringLiteral("retur_omset"), QStringLiteral("retur_modal") });
    // The values must stand in the order of the column names above.
    row.appendRow({ rowval::textform::real(diskon), rowval::textform::real(layanan), rowval::textform::real(refund),
        rowval::textform::real(cost) });
    return row;
}

// Works in two passes. The first sums in SQL the sales whose own cash type is one of those asked
// for; the second takes the sales marked 'Split' and adds the parts that the asked types received,
// read from the cash account's movements. Both add to the same turnover and count, and the answer
// is a single row.
RowTable ReportDao::getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas)
{
    // An empty list would leave nothing between the brackets of the IN clause. The answer is then
    // the same as for a day without sales: a null turnover and a count of zero.
    if (jenisKas.isEmpty()) {
        RowTable none({ QStringLiteral("omzet"), QStringLiteral("trx") });
        none.appendRow({ QVariant(), qint64(0) });
        return none;
    }
    const PeriodBounds period = PeriodBounds::of(day, day);
    QVariantList args = period.args();
    // The names follow the two period values, as the IN clause follows the period condition in the
    // SQL.
    for (const QString &name : jenisKas)
        args.append(name);
    Database &d = m_source();
    // What was paid from the customer's savings came into no cash type, as
    // the money account says; a copy of a branch from before savings has no
    // such column.
    const QString fromSavings = d.columnsOf(QStringLiteral("penjualan")).contains(QStringLiteral("bayar_tabungan"))
        ? QStringLiteral("CASE WHEN COALESCE(s.bayar_tabungan, 0) > s.total THEN s.total ELSE "
                         "COALESCE(s.bayar_tabungan, 0) END")
        : QStringLiteral("0");
    // On a sale of 50,000 with 20,000 from savings this is 30,000. With 70,000 noted as savings
    // the share is capped at 50,000, the rest is 0, and the "> 0" test drops the sale from both
    // the sum and the count.
    const QString taken = QStringLiteral("(s.total - ") + fromSavings + u')';
    // Held bills are no turnover here either, as in the daily turnover it breaks down.
    const std::optional<Row> single = d.queryOne(QStringLiteral("SELECT SUM(") + taken
            + QStringLiteral(") AS omzet, COUNT(*) AS trx FROM penjualan s WHERE ") + kCompleted
            + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" AND s.jenis_kas IN (") + ReportSql::placeholders(jenisKas.size())
            + QStringLiteral(") AND ") + taken + QStringLiteral(" > 0"),
        args);
    double omzet = single ? rowval::textform::real(single->value(QStringLiteral("omzet"))) : 0.0;
    qint64 trx = single ? rowval::textform::integer(single->value(QStringLiteral("trx"))) : 0;
    // Remembers whether a sale was found at all, so that the turnover can be returned as null
    // rather than as zero.
    bool any = single && !single->value(QStringLiteral("omzet")).isNull();
    // A split sale is turnover of the types that took it, part by part as
    // the account books them, never more than the sale's own total (the
    // parts also carry old debt paid along).
    QHash<qint64, double> splitTotal;
    // Keeps each split sale's total by its id. The map serves twice below: to recognise the sale's
    // movements and to cap what its parts may add.
    for (const Row &r : d.query(QStringLiteral("SELECT s.id, s.total FROM penjualan s WHERE ") + kCompleted
                 + QStringLiteral(" AND s.jenis_kas = 'Split' AND ") + period.condition(QStringLiteral("s.tanggal")),
             period.args()))
        splitTotal.insert(rowval::textform::integer(r.value(QStringLiteral("id"))),
            rowval::textform::real(r.value(QStringLiteral("total"))));
    // Without split sales the movements need not be read.
    if (!splitTotal.isEmpty()) {
        // Within this block the name hides the SQL text called taken above; here it is the net
        // amount per sale id.
        QHash<qint64, double> taken;
        for (const CashMovement &m : CashAccount::movements(d, CashFilter::period(period))) {
            // The source has to be checked before the id means anything, since the number in rowId
            // identifies a sale only for movements that come from penjualan.
            if (m.source == QLatin1String("penjualan") && splitTotal.contains(m.rowId) && jenisKas.contains(m.jenisKas))
                taken[m.rowId] += m.net();
        }
        for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
            // With a total of 100,000 and 120,000 received by the asked types, 100,000 counts. If
            // the net is zero or less, the sale adds neither turnover nor a transaction.
            const double part = std::clamp(it.value(), 0.0, splitTotal.value(it.key()));
            if (part <= 0)
                continue;
            omzet += part;
            // The map has one entry per sale, so a sale split over two of the asked types still
            // counts as one transaction.
            ++trx;
            any = true;
        }
    }
    RowTable rows({ QStringLiteral("omzet"), QStringLiteral("trx") });
    rows.appendRow({ any ? QVariant(omzet) : QVariant(), trx });
    return rows;
}

RowTable ReportDao::getPenjualanFiltered(const QDate &date)
{
    // An invalid date means no date filter: the whole sales table is returned, newest first.
    // Neither form looks at the status, so held and cancelled sales are listed too.
    if (!date.isValid())
        return ReportQuery::table(m_source(), QStringLiteral("SELECT * FROM penjualan ORDER BY tanggal DESC, id DESC"));
    const PeriodBounds period = PeriodBounds::day(date);
    return ReportQuery::table(m_source(),
        QStringLiteral("SELECT * FROM penjualan WHERE ") + period.condition(QStringLiteral("tanggal"))
            + QStringLiteral(" ORDER BY tanggal DESC, id DESC"),
        period.args());
}

RowTable ReportDao::getLaporanPembelian(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // The period goes by created_at. The line total comes from a subquery, which keeps one row per
    // purchase and leaves total_detail null for a purchase without lines.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT b.*, (SELECT SUM(pd.subtotal) FROM pembelian_detail pd WHERE pd.id_pembelian = b.id) "
                       "AS total_detail FROM pembelian b WHERE ")
            + period.condition(QStringLiteral("b.created_at"))
            + QStringLiteral(" ORDER BY b.created_at DESC, b.id DESC"),
        period.args(), { { "total_detail", Kind::Real } });
    return rows;
}

// Gives one row per invoice number and worker, summed over the lines that worker did. Two lines of
// 30,000 and 20,000 by the same worker on one invoice give a single row with a turnover of 50,000,
// and a second worker on that invoice gets a row of their own.
RowTable ReportDao::getLaporanPekerja(const QString &start, const QString &end, std::optional<qint64> idPekerja)
{
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    QVariantList args = period.args();
    // Has to come after args received the period values, because the worker filter stands behind
    // the period condition in the SQL.
    const PersonColumn worker = personColumn(db, QStringLiteral("d.id_pekerja"), idPekerja, args);
    // The LEFT JOIN keeps lines whose worker has no record in pekerja; their nama_pekerja is null.
    // Date and name are wrapped in MAX because the grouping is by invoice and worker only.
    RowTable rows = ReportQuery::table(db,
        QStringLiteral("SELECT SUBSTR(MAX(s.tanggal), 1, 10) AS tanggal, s.no_faktur, d.id_pekerja, "
                       "MAX(k.nama) AS nama_pekerja, SUM(d.subtotal) AS total_omzet, "
                       "SUM(d.komisi_nominal) AS total_komisi "
                       "FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                       "LEFT JOIN pekerja k ON k.id = ")
            + worker.id + QStringLiteral(" WHERE ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" AND ") + kFinished + QStringLiteral(" AND ") + worker.filter
            + QStringLiteral(" GROUP BY s.no_faktur, d.id_pekerja ORDER BY MAX(s.tanggal) DESC, nama_pekerja ASC, "
                             "s.no_faktur ASC"),
        args, { { "id_pekerja", Kind::Integer }, { "total_omzet", Kind::Real }, { "total_komisi", Kind::Real } });
    qDebug() << "getLaporanPekerja: idPekerja" << (idPekerja ? QVariant(*idPekerja) : QVariant()) << "params" << args
             << "rows" << rows.size();
    return rows;
}

// Built like getLaporanPekerja, but the salesman and the commission are on the sale itself. The
// sale's lines are therefore not joined: that would count s.subtotal and the commission once per
// line.
RowTable ReportDao::getLaporanSalesman(const QString &start, const QString &end, std::optional<qint64> idSalesman)
{
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    QVariantList args = period.args();
    // The id, if given, is bound after the two period values, matching its place in the WHERE
    // clause.
    const PersonColumn salesman = personColumn(db, QStringLiteral("s.id_salesman"), idSalesman, args);
    RowTable rows = ReportQuery::table(db,
        QStringLiteral("SELECT SUBSTR(MAX(s.tanggal), 1, 10) AS tanggal, s.no_faktur, s.id_salesman, "
                       "MAX(m.nama) AS nama_salesman, SUM(s.subtotal) AS total_omzet, "
                       "SUM(s.komisi_salesman_nominal) AS total_komisi "
                       "FROM penjualan s LEFT JOIN salesman m ON m.id = ")
            + salesman.id + QStringLiteral(" WHERE ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" AND ") + kFinished + QStringLiteral(" AND ") + salesman.filter
            + QStringLiteral(" GROUP BY s.no_faktur, s.id_salesman ORDER BY MAX(s.tanggal) DESC, nama_salesman ASC, "
                             "s.no_faktur ASC"),
        args, { { "id_salesman", Kind::Integer }, { "total_omzet", Kind::Real }, { "total_komisi", Kind::Real } });
    return rows;
}

RowTable ReportDao::getInventoryMovement(const QString &start, const QString &end, const QString &jenis)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    QVariantList args = period.args();
    // The inner join limits the list to movements of products that exist and keep stock. The unit
    // is joined loosely, so a product without one still appears, as 'PCS'.
    QString sql = QStringLiteral("SELECT i.*, COALESCE(u.nama, 'PCS') AS satuan_nama FROM inventory i "
                                 "JOIN produk p ON p.id = i.id_produk LEFT JOIN satuan_produk u ON u.id = p.satuan_id "
                                 "WHERE p.use_stock = 1 AND ")
        + period.condition(QStringLiteral("i.timestamp"));
    // An empty jenis means every kind of movement. The extra condition is added at the end of the
    // WHERE clause, so its value also goes last into args.
    if (!jenis.isEmpty()) {
        sql += QStringLiteral(" AND i.jenis = ?");
        args.append(jenis);
    }
    sql += QStringLiteral(" ORDER BY i.timestamp ASC, i.id ASC");
    return ReportQuery::table(m_source(), sql, args);
}

RowTable ReportDao::getLaporanBiaya(const QString &start, const QString &end)
{
    // Expenses carry a bare date; the day bounds take them in whole.
    const PeriodBounds period = PeriodBounds::of(start, end);
    // Start should be a bare day as well. As text "2024-01-01" sorts before "2024-01-01 00:00", so
    // a start with a time of day would leave out the expenses of its own day.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT tanggal, kategori, deskripsi, nominal FROM biaya WHERE ")
            + period.condition(QStringLiteral("tanggal")) + QStringLiteral(" ORDER BY tanggal ASC, id ASC"),
        period.args(), { { "nominal", Kind::Integer } });
    return rows;
}

RowTable ReportDao::getJamSibuk(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // The hour is read from the text: characters 12 and 13 of "2024-01-31 14:05:00" are "14". A
    // date stored without a time falls into a group with an empty hour, and an hour without sales
    // has no row.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT SUBSTR(s.tanggal, 12, 2) AS jam, COUNT(*) AS jumlah_transaksi, "
                       "SUM(s.total) AS total_omzet FROM penjualan s WHERE ")
            + kCompleted + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" GROUP BY SUBSTR(s.tanggal, 12, 2) "
                             "ORDER BY jumlah_transaksi DESC, jam ASC"),
        period.args(), { { "jumlah_transaksi", Kind::Integer }, { "total_omzet", Kind::Real } });
    return rows;
}

RowTable ReportDao::getStockBalance()
{
    // Takes no period: it lists the product rows as they are now, and only products that keep
    // stock.
    return ReportQuery::table(m_source(),
        QStringLiteral("SELECT p.*, COALESCE(u.nama, 'PCS') AS satuan_nama FROM produk p "
                       "LEFT JOIN satuan_produk u ON u.id = p.satuan_id WHERE p.use_stock = 1 "
                       "ORDER BY p.nama ASC, p.id ASC"));
}

// Shared body of the two customer reports. A customer is a pair of trimmed name and phone, so "
// Ani " and "Ani" with the same phone are one row, while the same name with another phone is a
// second one. Sales with neither come together in one row with both texts empty.
RowTable ReportDao::customerVisits(const QString &start, const QString &end, bool withAverage, int limit)
{
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    const QString name = QStringLiteral("TRIM(COALESCE(s.nama, ''))");
    const QString phone = QStringLiteral("TRIM(COALESCE(s.no_hp, ''))");
    // The two reports name their count column differently, and the name is used again in the ORDER
    // BY, so both places must take it from here.
    const QString count = withAverage ? QStringLiteral("jumlah_transaksi") : QStringLiteral("total_transaksi");
    QString sql = QStringLiteral("SELECT MIN(") + name + QStringLiteral(") AS nama, MIN(") + phone
        + QStringLiteral(") AS no_hp, COUNT(*) AS ") + count + QStringLiteral(", SUM(s.total) AS total_belanja");
    if (withAverage)
        sql += QStringLiteral(", AVG(s.total) AS rata_rata");
    sql += QStringLiteral(" FROM penjualan s WHERE ") + kFinished + QStringLiteral(" AND ")
        + period.condition(QStringLiteral("s.tanggal")) + QStringLiteral(" GROUP BY ") + ReportSql::exact(db, name)
        + QStringLiteral(", ") + ReportSql::exact(db, phone) + QStringLiteral(" ORDER BY ") + count
        + QStringLiteral(" DESC, total_belanja DESC, nama ASC, no_hp ASC");
    // Zero or less means no limit. The number is an int written straight into the SQL, so args
    // holds just the period values.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    // The kinds cover the columns of both forms, though one answer has only one of the two count
    // columns and may lack rata_rata.
    RowTable rows = ReportQuery::table(db, sql, period.args(),
        { { "jumlah_transaksi", Kind::Integer }, { "total_transaksi", Kind::Integer }, { "total_belanja", Kind::Real },
            { "rata_rata", Kind::Real } });
    return rows;
}

RowTable ReportDao::getFrekuensiBelanja(const QString &start, const QString &end)
{
    return customerVisits(start, end, true, 0);
}

RowTable ReportDao::getTopKonsumenInterval(const QString &start, const QString &end)
{
    // The cut at 50 falls after sorting by count, then money spent, name and phone, so customers
    // with equal counts are kept or dropped by the same rule each time.
    return customerVisits(start, end, false, 50);
}

RowTable ReportDao::getAvailableImei(qint64 idProduk)
{
    // Only units whose status is 'available' are listed, the newest first, with the id deciding
    // between equal times.
    return ReportQuery::table(m_source(),
        QStringLiteral("SELECT imei, created_at FROM produk_imei WHERE id_produk = ? "
                       "AND status = 'available' ORDER BY created_at DESC, id DESC"),
        { idProduk });
}

RowTable ReportDao::getJenisKasList()
{
    // Default types come first, then the others by name; inactive ones are left out.
    return ReportQuery::table(
        m_source(), QStringLiteral("SELECT * FROM jenis_kas WHERE is_active = 1 ORDER BY is_default DESC, nama ASC"));
}

RowTable ReportDao::getLaporanKonversi(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // The reference text is bound first because its placeholder stands before the period
    // condition.
    QVariantList args { QStringLiteral("Konversi Stok") };
    args.append(period.args());
    return ReportQuery::table(m_source(),
        QStringLiteral("SELECT * FROM inventory WHERE referensi = ? AND ")
            + period.condition(QStringLiteral("timestamp")) + QStringLiteral(" ORDER BY timestamp DESC, id DESC"),
        args);
}

// Joins two lists and sums them by day: the completed sales less their return charges, and the
// charges on the day they were paid. A contract of 150,000 made on 1 May, with 50,000 of it
// charged at the return on 3 May, gives 100,000 on the first and 50,000 on the third. A day with
// charges alone shows zero transactions.
RowTable ReportDao::getLaporanOmzet(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // What a rental's return charged (its fine, damage, a lost unit) came
    // in on the day of the return, as the books take it: it leaves the day
    // the contract was made and counts on the day it was paid.
    const QString charge = QStringLiteral("h.id_penjualan_bayar = h.id_penjualan");
    // The period is bound twice, once for the sale date in the first half of the UNION and once
    // for the payment date in the second.
    QVariantList args = period.args();
    args += period.args();
    // The subquery that sums the charges per sale has no period condition on purpose: a charge
    // paid after the period must still come off the day of its contract. Summing before the join
    // keeps each sale to one row, so COUNT and SUM stay right.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT tanggal, SUM(jumlah_transaksi) AS jumlah_transaksi, SUM(total_omzet) AS total_omzet "
                       "FROM (SELECT SUBSTR(s.tanggal, 1, 10) AS tanggal, COUNT(*) AS jumlah_transaksi, "
                       "SUM(s.total - COALESCE(c.charged, 0)) AS total_omzet FROM penjualan s "
                       "LEFT JOIN (SELECT h.id_penjualan, SUM(h.jumlah) AS charged FROM pembayaran_hutang h WHERE ")
            + charge + QStringLiteral(" GROUP BY h.id_penjualan) c ON c.id_penjualan = s.id WHERE ") + kCompleted
            + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" GROUP BY SUBSTR(s.tanggal, 1, 10) UNION ALL SELECT SUBSTR(h.tanggal, 1, 10) AS tanggal, "
                             "0 AS jumlah_transaksi, SUM(h.jumlah) AS total_omzet FROM pembayaran_hutang h "
                             "JOIN penjualan s ON s.id = h.id_penjualan WHERE ")
            + charge + QStringLiteral(" AND ") + kCompleted + QStringLiteral(" AND ")
            + period.condition(QStringLiteral("h.tanggal"))
            + QStringLiteral(" GROUP BY SUBSTR(h.tanggal, 1, 10)) o GROUP BY tanggal ORDER BY tanggal ASC"),
        args, { { "jumlah_transaksi", Kind::Integer }, { "total_omzet", Kind::Real } });
    return rows;
}

RowTable ReportDao::getDetailHutang(const QString &start, const QString &end)
{
    const PeriodBounds period = PeriodBounds::of(start, end);
    // COALESCE keeps sisa a number when an amount is missing: a total of 100,000 with no bayar
    // leaves 100,000. Sales are chosen by is_hutang and not by sisa, so one with nothing left to
    // pay is still listed while that mark is set.
    RowTable rows = ReportQuery::table(m_source(),
        QStringLiteral("SELECT s.id, s.no_faktur, s.tanggal, s.nama, s.no_hp, s.total, s.bayar, "
                       "(COALESCE(s.total, 0) - COALESCE(s.bayar, 0)) AS sisa "
                       "FROM penjualan s WHERE s.is_hutang = 1 AND ")
            + kCompleted + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" ORDER BY s.tanggal ASC, s.id ASC"),
        period.args(),
        { { "id", Kind::Integer }, { "total", Kind::Real }, { "bayar", Kind::Real }, { "sisa", Kind::Real } });
    return rows;
}

// Sums the sales that getDetailHutang lists, per customer, with the largest remaining debt first.
// Both must keep the same conditions, or the totals here no longer match the details.
RowTable ReportDao::getRekapHutang(const QString &start, const QString &end)
{
    Database &db = m_source();
    const PeriodBounds period = PeriodBounds::of(start, end);
    // Name and phone are grouped as stored, without the trimming that customerVisits does, so a
    // stray space makes a separate customer here.
    RowTable rows = ReportQuery::table(db,
        QStringLiteral("SELECT MIN(s.nama) AS nama, MIN(s.no_hp) AS no_hp, SUM(s.total) AS total_hutang, "
                       "SUM(s.bayar) AS total_dibayar, "
                       "SUM(COALESCE(s.total, 0) - COALESCE(s.bayar, 0)) AS sisa_hutang "
                       "FROM penjualan s WHERE s.is_hutang = 1 AND ")
            + kCompleted + QStringLiteral(" AND ") + period.condition(QStringLiteral("s.tanggal"))
            + QStringLiteral(" GROUP BY ") + ReportSql::exact(db, QStringLiteral("s.nama")) + QStringLiteral(", ")
            + ReportSql::exact(db, QStringLiteral("s.no_hp"))
            + QStringLiteral(" ORDER BY sisa_hutang DESC, nama ASC, no_hp ASC"),
        period.args(),
        { { "total_hutang", Kind::Real }, { "total_dibayar", Kind::Real }, { "sisa_hutang", Kind::Real } });
    return rows;
}

RowTable ReportDao::getReturReport(const QDate &start, const QDate &end, const QString &jenis)
{
    const PeriodBounds period = PeriodBounds::days(start, end);
    // The kind of return is bound before the period values, in the order of the WHERE clause;
    // sales returns carry 'JUAL'.
    QVariantList args { jenis };
    args.append(period.args());
    return ReportQuery::table(m_source(),
        QStringLiteral("SELECT * FROM retur WHERE jenis = ? AND ") + period.condition(QStringLiteral("tanggal"))
            + QStringLiteral(" ORDER BY tanggal DESC, id DESC"),
        args);
}
