/*
 * Answers the shop's reports. The dashboard, the cash detail and the debt recap per customer are
 * worked out here, with cash figures taken from CashAccount's movements instead of separate sums;
 * the other reports are handed to ReportDao and ProductDao, which share this class's source.
 * Periods are turned into a condition and its arguments by PeriodBounds, and the two must be used
 * together. The statements written here only read, those of repairInvalidDates included.
 */
#include "sql_laporan_repository.h"

#include "cash_account.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/dao/figure.h"
#include "repositories/dao/period_bounds.h"
#include "repositories/dao/report_sql.h"

#include <QDebug>

namespace {

// The column has no table prefix, so this fits statements over one table; the join in the
// dashboard spells out s.status itself.
const QString kCompleted = QStringLiteral("status = 'completed'");

} // namespace

// The source is copied, not moved, because three members need it; the DAOs then read from the same
// place as the figures computed here.
SqlLaporanRepository::SqlLaporanRepository(DatabaseSource source)
    : m_source(source)
    , m_reportDao(source)
    , m_productDao(source)
{
}

// Gathers the dashboard in one map: today's and this month's turnover, today's sales, items,
// expenses and cash, all open debt, and the turnover of the last seven days.
QVariantMap SqlLaporanRepository::getRingkasanDashboard()
{
    Database &d = db();
    // Taken once, so that all figures speak of the same day even if midnight passes between the
    // statements.
    const QDate today = QDate::currentDate();
    const PeriodBounds day = PeriodBounds::day(today);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // The last day is the first of the next month less one day, which gets every month length
    // right: 1 February 2024 leads to 1 March and back to 29 February.
    const PeriodBounds month = PeriodBounds::days(firstOfMonth, firstOfMonth.addMonths(1).addDays(-1));
    // Holds placeholders only; each statement that uses it must bind day.args() as well.
    const QString onDay = day.condition(QStringLiteral("tanggal"));

    // Held bills are no turnover: every sale figure takes completed sales only.
    const std::optional<Row> todayRow
        = d.queryOne(QStringLiteral("SELECT SUM(total) AS omset, COUNT(*) AS trx FROM penjualan WHERE ") + kCompleted
                + QStringLiteral(" AND ") + onDay,
            day.args());
    const QVariant monthSum = d.scalar(QStringLiteral("SELECT SUM(total) FROM penjualan WHERE ") + kCompleted
            + QStringLiteral(" AND ") + month.condition(QStringLiteral("tanggal")),
        month.args());
    // Counts units, not sales: one sale of 3 and one of 2 give 5. The columns carry the s prefix
    // because two tables are joined.
    const QVariant sold = d.scalar(
        QStringLiteral("SELECT SUM(d.jumlah) FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                       "WHERE s.status = 'completed' AND ")
            + day.condition(QStringLiteral("s.tanggal")),
        day.args());
    // No period here: this is the debt open to date, whatever the day of the sale. COALESCE keeps
    // a sale with a NULL bayar in the sum, so 50.000 with nothing recorded as paid counts as
    // 50.000.
    const QVariant debt = d.scalar(QStringLiteral("SELECT SUM(COALESCE(total, 0) - COALESCE(bayar, 0)) FROM penjualan "
                                                  "WHERE is_hutang = 1 AND ")
        + kCompleted);
    // Expenses carry a bare date: the day's bounds take in the whole day.
    const QVariant expenses = d.scalar(QStringLiteral("SELECT SUM(nominal) FROM biaya WHERE ") + onDay, day.args());

    QVariantList week;
    {
        // Six days back plus today makes seven.
        const PeriodBounds span = PeriodBounds::days(today.addDays(-6), today);
        QHash<QString, double> perDay;
        for (const Row &r : d.query(QStringLiteral("SELECT SUBSTR(tanggal, 1, 10) AS hari, SUM(total) AS omset "
                                                   "FROM penjualan WHERE ")
                     + kCompleted + QStringLiteral(" AND ") + span.condition(QStringLiteral("tanggal"))
                     + QStringLiteral(" GROUP BY SUBSTR(tanggal, 1, 10)"),
                 span.args()))
            perDay.insert(
                r.value(QStringLiteral("hari")).toString(), rowval::textform::real(r.value(QStringLiteral("omset"))));
        // The query has no row for a day without sales, so the list is filled from the calendar,
        // with 0 for the gaps. It runs from oldest to newest: on 10 May it starts with 4 May (i =
        // 0) and ends with 10 May (i = 6). The look-up works because the first ten characters of
        // the stored date are its ISO date.
        for (int i = 0; i < 7; ++i)
            week.append(perDay.value(IsoDate::dateText(today.addDays(i - 6)), 0.0));
    }

    // The day's money per cash type is the account's, as the shift and the
    // books read it.
    QVariantMap kas;
    for (const auto &[type, amount] : CashAccount::balances(CashAccount::movements(d, CashFilter::period(day))))
        kas.insert(type, amount);

    // A SUM over no rows still gives one row, holding NULL, so on a day without sales the readers
    // below get a NULL and not a missing row.
    return {
        { QStringLiteral("omsetHariIni"),
            rowval::textform::real(todayRow ? todayRow->value(QStringLiteral("omset")) : QVariant()) },
        { QStringLiteral("omsetBulanIni"), rowval::textform::real(monthSum) },
        { QStringLiteral("transaksiHariIni"),
            rowval::textform::integer(todayRow ? todayRow->value(QStringLiteral("trx")) : QVariant()) },
        { QStringLiteral("produkTerjualHariIni"), rowval::textform::integer(sold) },
        { QStringLiteral("totalHutang"), rowval::textform::real(debt) },
        { QStringLiteral("totalBiayaHariIni"), rowval::textform::real(expenses) },
        { QStringLiteral("omset7Days"), week },
        { QStringLiteral("kasHariIni"), kas },
    };
}

QVariantMap SqlLaporanRepository::getKasDetail(const QString &jenisKas)
{
    // Today's movements of one cash type by kind, from the one account: a row
    // stored without a cash type is the drawer's ("Kas"), as everywhere.
    const PeriodBounds day = PeriodBounds::day(QDate::currentDate());
    // The totals that normally go out are shown as positive amounts. Expenses and purchases
    // subtract the net, so a net of -20.000 adds 20.000; returns add the absolute value. Sales,
    // debt payments and savings keep their sign, so savings can end below zero when more was taken
    // out than put in.
    double penjualan = 0, bayarHutang = 0, biaya = 0, returJual = 0, returBeli = 0, tabungan = 0, pembelian = 0;
    for (const CashMovement &m : CashAccount::movements(db(), CashFilter::period(day))) {
        // The cash type must match to the letter, and movements the account marks as not counting
        // are left out.
        if (m.jenisKas != jenisKas || !m.counts)
            continue;
        const double net = m.net();
        if (m.source == QLatin1String("penjualan"))
            penjualan += net;
        else if (m.source == QLatin1String("pembayaran_hutang"))
            bayarHutang += net;
        else if (m.source == QLatin1String("biaya"))
            biaya -= net;
        else if (m.source == QLatin1String("retur"))
            (m.tipe == QLatin1String("Retur Jual") ? returJual : returBeli) += std::abs(net);
        else if (m.source == QLatin1String("tabungan_mutasi"))
            tabungan += net;
        else if (m.source == QLatin1String("pembelian"))
            pembelian -= net;
    }
    // All seven keys are present, at 0 where nothing moved. A movement from a source not tested
    // above is in none of them.
    return {
        { QStringLiteral("penjualan"), penjualan },
        { QStringLiteral("bayarHutang"), bayarHutang },
        { QStringLiteral("biaya"), biaya },
        { QStringLiteral("returJual"), returJual },
        { QStringLiteral("returBeli"), returBeli },
        { QStringLiteral("tabungan"), tabungan },
        { QStringLiteral("pembelian"), pembelian },
    };
}

// Changes no row despite its name: it reads the date of every sale and logs those that can't be
// parsed, one line each and then their number.
void SqlLaporanRepository::repairInvalidDates()
{
    try {
        int unreadable = 0;
        for (const Row &r : db().query(QStringLiteral("SELECT id, tanggal FROM penjualan"))) {
            const QString tanggal = r.value(QStringLiteral("tanggal")).toString();
            if (IsoDate::parse(tanggal).isValid())
                continue;
            // Stamping "now" would move the sale into today's figures; the
            // date stays as stored for the owner to correct.
            ++unreadable;
            qWarning().noquote() << QStringLiteral(
                "repairInvalidDates: tanggal penjualan id %1 tidak terbaca (\"%2\"), dibiarkan")
                                        .arg(r.value(QStringLiteral("id")).toString(), tanggal);
        }
        if (unreadable > 0)
            qWarning().noquote()
                << QStringLiteral("repairInvalidDates: %1 penjualan dengan tanggal tidak terbaca").arg(unreadable);
    } catch (const std::exception &e) {
        // A failed read ends in the log, so the caller is not stopped by it.
        qDebug().noquote() << QStringLiteral("repairInvalidDates error: ") + QString::fromUtf8(e.what());
    }
}

// The inner query sums the credit sales of each phone and keeps the highest sale id; the join then
// takes the name from that sale. If sale 3 says Budi and sale 9 says Budi S under one phone, a
// single row named Budi S carries both sums. MIN(no_hp) is there because the grouping is by an
// expression, so the bare column could not be selected on every engine. Largest debt first, equal
// debts by phone.
Rows SqlLaporanRepository::getRekapHutangPelanggan()
{
    Database &d = db();
    // One row per phone number, named as on the customer's latest credit sale.
    Rows rows
        = d.query(QStringLiteral("SELECT s.nama, g.no_hp, g.total, g.bayar, g.sisa FROM (SELECT MAX(id) AS last_id, "
                                 "MIN(no_hp) AS no_hp, SUM(total) AS total, SUM(bayar) AS bayar, "
                                 "SUM(COALESCE(total, 0) - COALESCE(bayar, 0)) AS sisa FROM penjualan "
                                 "WHERE is_hutang = 1 AND no_hp IS NOT NULL AND no_hp <> '' GROUP BY ")
            + ReportSql::exact(d, QStringLiteral("no_hp"))
            + QStringLiteral(") g JOIN penjualan s ON s.id = g.last_id ORDER BY g.sisa DESC, g.no_hp ASC"));
    // Gives the three sums one number type, whichever engine computed them.
    Figure::shape(
        rows, { { "total", Figure::Kind::Real }, { "bayar", Figure::Kind::Real }, { "sisa", Figure::Kind::Real } });
    return rows;
}

// From here down the methods pass their arguments on to a DAO unchanged, save getProdukTerlaris,
// which settles its day first, and getJenisKasList, which drops its flag.
RowTable SqlLaporanRepository::getLaporanOmzet(const QString &start, const QString &end)
{
    return m_reportDao.getLaporanOmzet(start, end);
}

RowTable SqlLaporanRepository::getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas)
{
    return m_reportDao.getLaporanOmzetByKas(day, jenisKas);
}

// An invalid date is passed on as it is; no day is put in its place here.
RowTable SqlLaporanRepository::getPenjualanFiltered(const QDate &date)
{
    return m_reportDao.getPenjualanFiltered(date);
}

RowTable SqlLaporanRepository::getProfitReport(const QString &start, const QString &end)
{
    return m_reportDao.getProfitReport(start, end);
}

RowTable SqlLaporanRepository::getProfitDeductions(const QString &start, const QString &end)
{
    return m_reportDao.getProfitDeductions(start, end);
}

RowTable SqlLaporanRepository::getJamSibuk(const QString &start, const QString &end)
{
    return m_reportDao.getJamSibuk(start, end);
}

RowTable SqlLaporanRepository::getFrekuensiBelanja(const QString &start, const QString &end)
{
    return m_reportDao.getFrekuensiBelanja(start, end);
}

RowTable SqlLaporanRepository::getTopKonsumenInterval(const QString &start, const QString &end)
{
    return m_reportDao.getTopKonsumenInterval(start, end);
}

// Comes from ProductDao, not ReportDao. Without a category the empty optional is handed on, not a
// 0.
RowTable SqlLaporanRepository::getProdukTerlarisInterval(
    const QString &start, const QString &end, std::optional<qint64> kategoriId)
{
    return m_productDao.getProdukTerlarisInterval(start, end, kategoriId);
}

RowTable SqlLaporanRepository::getProdukTerlaris(const QDate &day)
{
    // An invalid date, which is also the default, means today. The same text then serves as start
    // and end, making a period of one day.
    const QString text = IsoDate::dateText(day.isValid() ? day : QDate::currentDate());
    return m_productDao.getProdukTerlarisInterval(text, text);
}

RowTable SqlLaporanRepository::getDetailHutang(const QString &start, const QString &end)
{
    return m_reportDao.getDetailHutang(start, end);
}

RowTable SqlLaporanRepository::getRekapHutang(const QString &start, const QString &end)
{
    return m_reportDao.getRekapHutang(start, end);
}

RowTable SqlLaporanRepository::getLaporanBiaya(const QString &start, const QString &end)
{
    return m_reportDao.getLaporanBiaya(start, end);
}

RowTable SqlLaporanRepository::getLaporanPembelian(const QString &start, const QString &end)
{
    return m_reportDao.getLaporanPembelian(start, end);
}

// An empty optional goes through as it is, so no worker chosen stays distinct from any id;
// getLaporanSalesman does the same.
RowTable SqlLaporanRepository::getLaporanPekerja(
    const QString &start, const QString &end, std::optional<qint64> idPekerja)
{
    return m_reportDao.getLaporanPekerja(start, end, idPekerja);
}

RowTable SqlLaporanRepository::getLaporanSalesman(
    const QString &start, const QString &end, std::optional<qint64> idSalesman)
{
    return m_reportDao.getLaporanSalesman(start, end, idSalesman);
}

RowTable SqlLaporanRepository::getInventoryMovement(const QString &start, const QString &end, const QString &jenis)
{
    return m_reportDao.getInventoryMovement(start, end, jenis);
}

RowTable SqlLaporanRepository::getLaporanKonversi(const QString &start, const QString &end)
{
    return m_reportDao.getLaporanKonversi(start, end);
}

RowTable SqlLaporanRepository::getReturReport(const QDate &start, const QDate &end, const QString &jenis)
{
    return m_reportDao.getReturReport(start, end, jenis);
}

// Takes no period, unlike the movement report above.
RowTable SqlLaporanRepository::getStockBalance()
{
    return m_reportDao.getStockBalance();
}

RowTable SqlLaporanRepository::getAvailableImei(qint64 idProduk)
{
    return m_reportDao.getAvailableImei(idProduk);
}

// The flag is left unnamed because the result doesn't depend on it; it stays in the signature to
// match the base method.
RowTable SqlLaporanRepository::getJenisKasList(bool)
{
    return m_reportDao.getJenisKasList();
}
