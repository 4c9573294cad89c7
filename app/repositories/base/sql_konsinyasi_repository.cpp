#include "sql_konsinyasi_repository.h"

#include "database/row_values.h"
#include "database/write_key.h"
#include "device_writes.h"
#include "formats/iso_date.h"
#include "money.h"
#include "repositories/dao/period_bounds.h"
#include "repositories/dao/report_query.h"
#include "repository_support.h"
#include "shift_stamp.h"

namespace {

// The line's own cost when recorded, else the product's.
const char *const kLineCost
    = "CASE WHEN COALESCE(d.harga_modal, 0) <> 0 THEN d.harga_modal ELSE COALESCE(pr.harga_modal, 0) END";

} // namespace

SqlKonsinyasiRepository::SqlKonsinyasiRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

SqlKonsinyasiRepository::PayoutTime SqlKonsinyasiRepository::payoutTime(Database &)
{
    const QString now = IsoDate::now();
    return { now, now.section(u'T', 0, 0) };
}

RowTable SqlKonsinyasiRepository::getBarangKonsinyasiLaku(qint64 idPemasok)
{
    // Held bills are not sold yet: only completed sales are owed to the
    // supplier, and only what the customer kept (less the sales returns of
    // that invoice and product).
    const QString returned = QStringLiteral(
        "COALESCE((SELECT SUM(rd.qty) FROM retur_detail rd JOIN retur r ON r.id = rd.id_retur "
        "WHERE r.jenis = 'JUAL' AND r.no_faktur_asal = p.no_faktur AND rd.id_produk = d.id_produk), 0)");
    const QString kept = QStringLiteral("(d.jumlah - ") + returned + u')';
    return db().queryTable(QStringLiteral("SELECT d.id AS id_penjualan_detail, d.id_produk, d.nama_produk, d.harga, ")
            + QLatin1String(kLineCost) + QStringLiteral(" AS harga_modal, ") + kept
            + QStringLiteral(" AS jumlah, d.subtotal, p.tanggal AS tanggal_penjualan, "
                             "p.no_faktur FROM penjualan_detail d "
                             "JOIN penjualan p ON p.id = d.id_penjualan "
                             "JOIN produk pr ON pr.id = d.id_produk "
                             "WHERE d.is_konsinyasi = 1 AND pr.id_pemasok = ? "
                             "AND (d.status_setor_konsinyasi = 0 OR d.status_setor_konsinyasi IS NULL) "
                             "AND p.status = 'completed' AND ")
            + kept + QStringLiteral(" > 0 ORDER BY p.tanggal ASC, d.id ASC"),
        { idPemasok });
}

double SqlKonsinyasiRepository::owedOnLines(Database &d, const QList<qint64> &idPenjualanDetails)
{
    // Each line is read under its own row lock (the sale's row is left to
    // the writers that lock it first): a payout on another page or device
    // that committed first has marked the line, and this one waits for it; a
    // return of the line that went first is counted by the locking read of
    // what came back. A line paid, gone with its sale or taken back whole
    // since the list was read is owed nothing now, and the payout is refused
    // as a whole; what is paid is what the lines still owe now, never the
    // total the page showed.
    QStringList paid;
    QStringList gone;
    double owed = 0;
    for (const qint64 idDetail : idPenjualanDetails) {
        const auto line = d.queryOne(QStringLiteral("SELECT id_penjualan, id_produk, nama_produk, jumlah, harga_modal, "
                                                    "status_setor_konsinyasi FROM penjualan_detail WHERE id = ?")
                + d.dialect().forUpdate(),
            { idDetail });
        if (!line) {
            gone << QStringLiteral("baris #") + QString::number(idDetail);
            continue;
        }
        const auto sale = d.queryOne(QStringLiteral("SELECT no_faktur, status FROM penjualan WHERE id = ?"),
            { line->value(QStringLiteral("id_penjualan")) });
        const QString faktur = sale ? sale->value(QStringLiteral("no_faktur")).toString() : QString();
        const double back = sale ? rowval::numberOr(d.scalar(QStringLiteral("SELECT COALESCE(SUM(rd.qty), 0) FROM "
                                                                            "retur_detail rd JOIN retur r ON r.id = "
                                                                            "rd.id_retur WHERE r.jenis = 'JUAL' AND "
                                                                            "r.no_faktur_asal = ? AND rd.id_produk = ?")
                                                            + d.dialect().forUpdate(),
                                                        { faktur, line->value(QStringLiteral("id_produk")) }),
                                0)
                                 : 0;
        const QString name = rowval::textOr(line->value(QStringLiteral("nama_produk")), QStringLiteral("Produk"))
            + QStringLiteral(" (Inv: ") + (faktur.isEmpty() ? QStringLiteral("-") : faktur) + u')';
        const double kept = rowval::numberOr(line->value(QStringLiteral("jumlah")), 0) - back;
        if (rowval::intOr(line->value(QStringLiteral("status_setor_konsinyasi")), 0) == 1) {
            paid << name;
        } else if (!sale || sale->value(QStringLiteral("status")).toString() != QLatin1String("completed")
            || !(kept > 0)) {
            gone << name;
        } else {
            // The line's own cost when recorded, else the product's now.
            double cost = rowval::numberOr(line->value(QStringLiteral("harga_modal")), 0);
            if (cost == 0)
                cost = rowval::numberOr(d.scalar(QStringLiteral("SELECT harga_modal FROM produk WHERE id = ?"),
                                            { line->value(QStringLiteral("id_produk")) }),
                    0);
            owed += kept * cost;
        }
    }
    if (!paid.isEmpty())
        throw LimitRefused(QStringLiteral("Setoran tidak disimpan: ") + paid.join(QStringLiteral(", "))
            + QStringLiteral(" sudah disetor ke pemasok. Muat ulang tagihan lalu setor sisanya."));
    if (!gone.isEmpty())
        throw LimitRefused(QStringLiteral("Setoran tidak disimpan: ") + gone.join(QStringLiteral(", "))
            + QStringLiteral(" tidak lagi terjual (dihapus atau diretur). Muat ulang tagihan lalu setor sisanya."));
    return Money::amount(owed, QStringLiteral("Total setoran"));
}

qint64 SqlKonsinyasiRepository::setorKonsinyasi(const SetoranKonsinyasiRequest &r, double *paid)
{
    Database &d = db();
    Transaction t(d);
    DeviceWrites::refuseOnClient(d, QStringLiteral("Setoran konsinyasi"));
    WriteKey::check(d, r.writeKey, QStringLiteral("Setoran konsinyasi"));
    // A payout of chosen lines pays what they owe now; one without lines (a
    // typed payout) pays what was typed.
    const double total = r.idPenjualanDetails.isEmpty() ? Money::amount(r.totalSetoran, QStringLiteral("Total setoran"))
                                                        : owedOnLines(d, r.idPenjualanDetails);
    const PayoutTime when = payoutTime(d);
    const qint64 id = d.insert(QStringLiteral("konsinyasi_setoran"),
        {
            { QStringLiteral("id_pemasok"), r.idPemasok },
            { QStringLiteral("tanggal"), when.timestamp },
            { QStringLiteral("total_setoran"), total },
            { QStringLiteral("catatan"), r.catatan },
            { QStringLiteral("created_by"), r.createdBy },
            { QStringLiteral("jenis_kas"), r.jenisKas },
        });
    for (const qint64 idDetail : r.idPenjualanDetails) {
        d.insert(QStringLiteral("konsinyasi_setoran_detail"),
            { { QStringLiteral("id_setoran"), id }, { QStringLiteral("id_penjualan_detail"), idDetail } });
        d.update(QStringLiteral("penjualan_detail"), { { QStringLiteral("status_setor_konsinyasi"), 1 } },
            QStringLiteral("id = ?"), { idDetail });
    }
    QString supplier = d.scalar(QStringLiteral("SELECT nama FROM pemasok WHERE id = ?"), { r.idPemasok }).toString();
    if (supplier.isEmpty())
        supplier = QStringLiteral("Pemasok");
    QString description = QStringLiteral("Setoran Konsinyasi - ") + supplier;
    if (!r.catatan.isEmpty())
        description += QStringLiteral(" (") + r.catatan + u')';
    d.insert(QStringLiteral("biaya"),
        {
            { QStringLiteral("tanggal"), when.date },
            { QStringLiteral("kategori"), QStringLiteral("Setoran Konsinyasi") },
            { QStringLiteral("deskripsi"), description },
            { QStringLiteral("nominal"), total },
            { QStringLiteral("jenis_kas"), r.jenisKas },
            { QStringLiteral("session_id"), ShiftStamp::forMoney(d) },
            { QStringLiteral("created_by"), ShiftStamp::userOr(r.createdBy) },
        });
    WriteKey::record(d, r.writeKey, QStringLiteral("konsinyasi_setoran"), id);
    t.commit();
    if (paid)
        *paid = total;
    return id;
}

RowTable SqlKonsinyasiRepository::getLaporanKonsinyasi(const QString &start, const QString &end)
{
    // Held bills are not sold yet; a date alone as the end takes in the whole
    // of that day and nothing of the next.
    const PeriodBounds period = PeriodBounds::of(start, end);
    const QString c = QLatin1String(kLineCost);
    return ReportQuery::table(db(),
        QStringLiteral("SELECT d.nama_produk, d.harga AS harga_jual, ") + c
            + QStringLiteral(" AS harga_modal, d.jumlah, d.harga * d.jumlah AS total_jual, (") + c
            + QStringLiteral(") * d.jumlah AS total_modal, (d.harga - (") + c
            + QStringLiteral(")) * d.jumlah AS laba, d.status_setor_konsinyasi, "
                             "p.tanggal AS tanggal_penjualan, p.no_faktur, ps.nama AS nama_pemasok "
                             "FROM penjualan_detail d JOIN penjualan p ON p.id = d.id_penjualan "
                             "LEFT JOIN produk pr ON pr.id = d.id_produk "
                             "LEFT JOIN pemasok ps ON ps.id = pr.id_pemasok "
                             "WHERE (pr.is_konsinyasi = 1 OR d.is_konsinyasi = 1) AND p.status = 'completed' AND ")
            + period.condition(QStringLiteral("p.tanggal"))
            + QStringLiteral(" ORDER BY p.tanggal DESC, p.id DESC, d.id ASC"),
        period.args(),
        { { "harga_jual", Figure::Kind::Real }, { "harga_modal", Figure::Kind::Real }, { "jumlah", Figure::Kind::Real },
            { "total_jual", Figure::Kind::Real }, { "total_modal", Figure::Kind::Real }, { "laba", Figure::Kind::Real },
            { "status_setor_konsinyasi", Figure::Kind::Integer } });
}
