#include "sql_laporan_repository.h"

#include "cash_type.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/dao/figure.h"
#include "repositories/dao/period_bounds.h"
#include "repositories/dao/report_sql.h"

#include <QDebug>

namespace {

const QString kCompleted = QStringLiteral("status = 'completed'");
// A sale's money of its own day: bayar without the payments made on it later,
// which count on the day they were taken.
const QString kSaleMoney = QStringLiteral("SUM(bayar - COALESCE(h.later, 0))");
const QString kSalesWithLater
    = QStringLiteral(" FROM penjualan LEFT JOIN (SELECT id_penjualan, SUM(jumlah) AS later FROM pembayaran_hutang "
                     "WHERE id_penjualan IS NOT NULL GROUP BY id_penjualan) h ON h.id_penjualan = penjualan.id WHERE ");

// A split payment counts part by part under the cash types that took it, as
// the shift counts it; "Split" itself is no cash type.
const QString kNotSplit = QStringLiteral("(jenis_kas IS NULL OR jenis_kas <> 'Split')");
// Old debt paid along with a split sale is in that sale's parts.
const QString kNotInSplitParts
    = QStringLiteral("NOT EXISTS (SELECT 1 FROM penjualan s WHERE s.id = pembayaran_hutang.id_penjualan_bayar "
                     "AND s.jenis_kas = 'Split' AND s.status = 'completed')");

// The day's split payments per cash type, in the order the types first came:
// the parts as the customer handed them over, less the change handed back
// off the cash type it left from.
QList<std::pair<QString, double>> splitMoney(Database &d, const PeriodBounds &day)
{
    QList<std::pair<QString, double>> out;
    const auto add = [&out](const QString &type, double amount) {
        for (auto &entry : out) {
            if (entry.first == type) {
                entry.second += amount;
                return;
            }
        }
        out.append({ type, amount });
    };
    const Rows parts
        = d.query(QStringLiteral("SELECT p.id, p.kembalian, pp.jenis_kas, pp.nominal FROM penjualan_pembayaran pp "
                                 "JOIN penjualan p ON p.id = pp.id_penjualan "
                                 "WHERE p.status = 'completed' AND p.jenis_kas = 'Split' AND ")
                + day.condition(QStringLiteral("p.tanggal")) + QStringLiteral(" ORDER BY p.id, pp.id"),
            day.args());
    CashType::forEachSplitSale(
        parts,
        [&](const Row &r, const QString &type) {
            add(type, rowval::textform::real(r.value(QStringLiteral("nominal"))));
        },
        [&](const Row &sale, const QString &changeFrom) {
            const double change = rowval::textform::real(sale.value(QStringLiteral("kembalian")));
            if (change > 0)
                add(changeFrom, -change);
        });
    return out;
}

// Adds the grouped sums of one query to the cash map, a missing type booked
// under the default one.
void fold(QVariantMap &kas, const Rows &rows, const QString &fallback, double sign)
{
    for (const Row &r : rows) {
        QString name = r.value(QStringLiteral("jenis_kas")).toString();
        if (r.value(QStringLiteral("jenis_kas")).isNull())
            name = fallback;
        const double amount = rowval::textform::real(r.value(QStringLiteral("jumlah")));
        kas.insert(name, rowval::textform::real(kas.value(name)) + sign * amount);
    }
}

} // namespace

SqlLaporanRepository::SqlLaporanRepository(DatabaseSource source)
    : m_source(source)
    , m_reportDao(source)
    , m_productDao(source)
{
}

QString SqlLaporanRepository::defaultJenisKas(Database &db)
{
    const std::optional<Row> r = db.queryOne(
        QStringLiteral("SELECT nama FROM jenis_kas WHERE is_default = 1 ORDER BY is_active DESC, id ASC LIMIT 1"));
    const QString name = r ? r->value(QStringLiteral("nama")).toString() : QString();
    return name.isEmpty() ? QStringLiteral("Kas") : name;
}

QVariantMap SqlLaporanRepository::getRingkasanDashboard()
{
    Database &d = db();
    const QDate today = QDate::currentDate();
    const PeriodBounds day = PeriodBounds::day(today);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const PeriodBounds month = PeriodBounds::days(firstOfMonth, firstOfMonth.addMonths(1).addDays(-1));
    const QString onDay = day.condition(QStringLiteral("tanggal"));

    // Held bills are no turnover: every sale figure takes completed sales only.
    const std::optional<Row> todayRow
        = d.queryOne(QStringLiteral("SELECT SUM(total) AS omset, COUNT(*) AS trx FROM penjualan WHERE ") + kCompleted
                + QStringLiteral(" AND ") + onDay,
            day.args());
    const QVariant monthSum = d.scalar(QStringLiteral("SELECT SUM(total) FROM penjualan WHERE ") + kCompleted
            + QStringLiteral(" AND ") + month.condition(QStringLiteral("tanggal")),
        month.args());
    const QVariant sold = d.scalar(
        QStringLiteral("SELECT SUM(d.jumlah) FROM penjualan s JOIN penjualan_detail d ON d.id_penjualan = s.id "
                       "WHERE s.status = 'completed' AND ")
            + day.condition(QStringLiteral("s.tanggal")),
        day.args());
    const QVariant debt = d.scalar(QStringLiteral("SELECT SUM(COALESCE(total, 0) - COALESCE(bayar, 0)) FROM penjualan "
                                                  "WHERE is_hutang = 1 AND ")
        + kCompleted);
    // Expenses carry a bare date: the day's bounds take in the whole day.
    const QVariant expenses = d.scalar(QStringLiteral("SELECT SUM(nominal) FROM biaya WHERE ") + onDay, day.args());

    QVariantList week;
    {
        const PeriodBounds span = PeriodBounds::days(today.addDays(-6), today);
        QHash<QString, double> perDay;
        for (const Row &r : d.query(QStringLiteral("SELECT SUBSTR(tanggal, 1, 10) AS hari, SUM(total) AS omset "
                                                   "FROM penjualan WHERE ")
                     + kCompleted + QStringLiteral(" AND ") + span.condition(QStringLiteral("tanggal"))
                     + QStringLiteral(" GROUP BY SUBSTR(tanggal, 1, 10)"),
                 span.args()))
            perDay.insert(
                r.value(QStringLiteral("hari")).toString(), rowval::textform::real(r.value(QStringLiteral("omset"))));
        for (int i = 0; i < 7; ++i)
            week.append(perDay.value(IsoDate::dateText(today.addDays(i - 6)), 0.0));
    }

    QVariantMap kas;
    const QString fallback = defaultJenisKas(d);
    fold(kas,
        d.query(QStringLiteral("SELECT jenis_kas, ") + kSaleMoney + QStringLiteral(" AS jumlah") + kSalesWithLater
                + kCompleted + QStringLiteral(" AND ") + kNotSplit + QStringLiteral(" AND ") + onDay
                + QStringLiteral(" GROUP BY jenis_kas"),
            day.args()),
        fallback, 1.0);
    for (const auto &[type, amount] : splitMoney(d, day))
        kas.insert(type, rowval::textform::real(kas.value(type)) + amount);
    fold(kas,
        d.query(QStringLiteral("SELECT jenis_kas, SUM(jumlah) AS jumlah FROM pembayaran_hutang WHERE ") + onDay
                + QStringLiteral(" AND ") + kNotInSplitParts + QStringLiteral(" GROUP BY jenis_kas"),
            day.args()),
        fallback, 1.0);
    fold(kas,
        d.query(QStringLiteral("SELECT jenis_kas, SUM(nominal) AS jumlah FROM biaya WHERE ") + onDay
                + QStringLiteral(" GROUP BY jenis_kas"),
            day.args()),
        fallback, -1.0);
    // A sale return pays money out; a purchase return brings it back.
    fold(kas,
        d.query(QStringLiteral("SELECT jenis_kas, SUM(total_nominal) AS jumlah FROM retur WHERE ") + onDay
                + QStringLiteral(" AND (jenis IS NULL OR jenis = 'JUAL') GROUP BY jenis_kas"),
            day.args()),
        fallback, -1.0);
    fold(kas,
        d.query(QStringLiteral("SELECT jenis_kas, SUM(total_nominal) AS jumlah FROM retur WHERE ") + onDay
                + QStringLiteral(" AND jenis <> 'JUAL' GROUP BY jenis_kas"),
            day.args()),
        fallback, 1.0);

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
    Database &d = db();
    const PeriodBounds day = PeriodBounds::day(QDate::currentDate());
    // A row without a cash type belongs to the default one only, never to
    // every cash type asked for.
    const bool isDefault = jenisKas == defaultJenisKas(d);
    const QString ofType
        = isDefault ? QStringLiteral("(jenis_kas = ? OR jenis_kas IS NULL)") : QStringLiteral("jenis_kas = ?");
    QVariantList args = day.args();
    args.append(jenisKas);
    const QString where = day.condition(QStringLiteral("tanggal")) + QStringLiteral(" AND ") + ofType;
    auto sum = [&](const QString &sql) { return rowval::textform::real(d.scalar(sql + where, args)); };
    QVariantMap out;
    double split = 0;
    for (const auto &[type, amount] : splitMoney(d, day)) {
        if (type == jenisKas)
            split += amount;
    }
    out.insert(QStringLiteral("penjualan"),
        sum(QStringLiteral("SELECT ") + kSaleMoney + kSalesWithLater + kCompleted + QStringLiteral(" AND ") + kNotSplit
            + QStringLiteral(" AND "))
            + split);
    out.insert(QStringLiteral("bayarHutang"),
        sum(QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang WHERE ") + kNotInSplitParts
            + QStringLiteral(" AND ")));
    out.insert(QStringLiteral("biaya"), sum(QStringLiteral("SELECT SUM(nominal) FROM biaya WHERE ")));
    out.insert(QStringLiteral("returJual"),
        sum(QStringLiteral("SELECT SUM(total_nominal) FROM retur WHERE jenis = 'JUAL' AND ")));
    out.insert(QStringLiteral("returBeli"),
        sum(QStringLiteral("SELECT SUM(total_nominal) FROM retur WHERE jenis = 'BELI' AND ")));
    return out;
}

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
        qDebug().noquote() << QStringLiteral("repairInvalidDates error: ") + QString::fromUtf8(e.what());
    }
}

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
    Figure::shape(
        rows, { { "total", Figure::Kind::Real }, { "bayar", Figure::Kind::Real }, { "sisa", Figure::Kind::Real } });
    return rows;
}

RowTable SqlLaporanRepository::getLaporanOmzet(const QString &start, const QString &end)
{
    return m_reportDao.getLaporanOmzet(start, end);
}

RowTable SqlLaporanRepository::getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas)
{
    return m_reportDao.getLaporanOmzetByKas(day, jenisKas);
}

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

RowTable SqlLaporanRepository::getProdukTerlarisInterval(
    const QString &start, const QString &end, std::optional<qint64> kategoriId)
{
    return m_productDao.getProdukTerlarisInterval(start, end, kategoriId);
}

RowTable SqlLaporanRepository::getProdukTerlaris(const QDate &day)
{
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

RowTable SqlLaporanRepository::getStockBalance()
{
    return m_reportDao.getStockBalance();
}

RowTable SqlLaporanRepository::getAvailableImei(qint64 idProduk)
{
    return m_reportDao.getAvailableImei(idProduk);
}

RowTable SqlLaporanRepository::getJenisKasList(bool)
{
    return m_reportDao.getJenisKasList();
}
