#include "sql_kas_sesi_repository.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"

#include <algorithm>

using namespace rowval;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The sales of a shift: those stamped with it, and those stamped with no
// shift at all that fall inside its time window. A sale of another shift made
// in the same window belongs to that shift only.
const char *const kSaleOfShift = "(p.session_id = ? OR (p.session_id IS NULL AND p.tanggal >= ? AND p.tanggal <= ?))";

// What a sale took at the till: its bayar without the payments made on it
// later (instalments, the rest of a rental at its return), which count as
// "Bayar Hutang" on the day they were taken.
const char *const kPaidAtSale = "(p.bayar - COALESCE(h.later, 0))";
const char *const kLaterPayments = " LEFT JOIN (SELECT id_penjualan, SUM(jumlah) AS later FROM pembayaran_hutang "
                                   "WHERE id_penjualan IS NOT NULL GROUP BY id_penjualan) h ON h.id_penjualan = p.id ";

// Expenses carry a date without a time; they count on the days of the shift.
// Full timestamps are held against the window itself.
const char *const kExpenseInWindow = "((LENGTH(tanggal) <= 10 AND tanggal >= ? AND tanggal <= ?) "
                                     "OR (LENGTH(tanggal) > 10 AND tanggal >= ? AND tanggal <= ?))";

QString kasName(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("Kas") : v.toString();
}

void addTo(QVariantMap &map, const QVariant &kas, double amount)
{
    const QString name = kasName(kas);
    map.insert(name, map.value(name, 0.0).toDouble() + amount);
}

QVariantMap movement(const char *tipe, const QVariant &referensi, const QVariant &tanggal, const QVariant &jenisKas,
    double masuk, double keluar, const QVariant &keterangan)
{
    return {
        { key("tipe"), QString::fromLatin1(tipe) },
        { key("referensi"), referensi },
        { key("tanggal"), tanggal },
        { key("jenis_kas"), jenisKas },
        { key("masuk"), masuk },
        { key("keluar"), keluar },
        { key("keterangan"), keterangan },
    };
}

} // namespace

SqlKasSesiRepository::SqlKasSesiRepository(KasSesiDao dao)
    : m_dao(std::move(dao))
{
}

std::optional<KasSesi> SqlKasSesiRepository::withPayments(std::optional<KasSesi> session)
{
    if (session && session->id)
        session->pembayaran = m_dao.getSessionPayments(*session->id);
    return session;
}

std::optional<KasSesi> SqlKasSesiRepository::getActiveSession(qint64 userId)
{
    return withPayments(m_dao.getActiveSession(userId));
}

std::optional<KasSesi> SqlKasSesiRepository::getSessionById(qint64 id)
{
    return withPayments(m_dao.getSessionById(id));
}

QList<KasSesi> SqlKasSesiRepository::getAllSessions(const QString &startDate, const QString &endDate)
{
    QList<KasSesi> list = m_dao.getAllSessions(startDate, endDate);
    for (KasSesi &s : list) {
        if (s.id)
            s.pembayaran = m_dao.getSessionPayments(*s.id);
    }
    return list;
}

qint64 SqlKasSesiRepository::openSession(const KasSesi &session, const QList<KasSesiPembayaran> &saldoAwal)
{
    Database &d = m_dao.database();
    // The session and its figure rows land together or not at all.
    return d.transaction([&] {
        // One drawer, one open shift per user: checked under the lock, so two
        // tills opening at once cannot both pass.
        const QVariant open = d.scalar(
            QStringLiteral("SELECT id FROM kas_sesi WHERE user_id = ? AND status = 'OPEN'") + d.dialect().forUpdate(),
            { session.userId });
        if (open.isValid() && !open.isNull())
            throw DbError(QStringLiteral("Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        KasSesi row = session;
        row.id.reset();
        row.waktuTutup.reset();
        const qint64 id = m_dao.insertSession(row);
        for (const KasSesiPembayaran &p : saldoAwal) {
            KasSesiPembayaran figure;
            figure.idKasSesi = id;
            figure.jenisKas = p.jenisKas;
            figure.saldoAwal = p.saldoAwal;
            m_dao.insertSessionPayment(figure);
        }
        return id;
    });
}

void SqlKasSesiRepository::closeSession(
    qint64 id, const QList<KasSesiPembayaran> &saldoAkhir, const QString &keterangan, const QString &waktuTutup)
{
    Database &d = m_dao.database();
    d.transaction([&] {
        m_dao.closeSession(id, waktuTutup, keterangan);
        for (const KasSesiPembayaran &p : saldoAkhir) {
            // Matched by session and cash-type name; the figure's own id is
            // never trusted, and the opening float stays as it was stored.
            const int changed
                = d.exec(QStringLiteral("UPDATE kas_sesi_pembayaran SET saldo_akhir_sistem = ?, "
                                        "saldo_akhir_aktual = ?, selisih = ? WHERE id_kas_sesi = ? AND jenis_kas = ?"),
                       { p.saldoAkhirSistem, p.saldoAkhirAktual, p.selisih, id, p.jenisKas })
                      .rowsAffected;
            if (changed == 0) {
                // A cash type counted at closing that had no opening float.
                KasSesiPembayaran figure = p;
                figure.id.reset();
                figure.idKasSesi = id;
                m_dao.insertSessionPayment(figure);
            }
        }
    });
}

QVariantMap SqlKasSesiRepository::calculateExpectedBalances(qint64 id, const QString &waktuBuka)
{
    Database &d = m_dao.database();
    const QString start = waktuBuka;
    const QString end = IsoDate::now();
    const QVariantList sale { id, start, end };
    QVariantMap map;

    for (const Row &r : d.query(QStringLiteral("SELECT p.jenis_kas, SUM(") + QLatin1String(kPaidAtSale)
                 + QStringLiteral(") AS total FROM penjualan p") + QLatin1String(kLaterPayments)
                 + QStringLiteral(
                     "WHERE p.status = 'completed' AND p.jenis_kas IS NOT NULL AND p.jenis_kas <> 'Split' AND ")
                 + QLatin1String(kSaleOfShift) + QStringLiteral(" GROUP BY p.jenis_kas"),
             sale))
        addTo(map, r.value(key("jenis_kas")), numberOr(r.value(key("total")), 0));
    for (const Row &r :
        d.query(QStringLiteral("SELECT pp.jenis_kas, SUM(pp.nominal) AS total FROM penjualan_pembayaran pp "
                               "JOIN penjualan p ON p.id = pp.id_penjualan "
                               "WHERE p.status = 'completed' AND p.jenis_kas = 'Split' AND ")
                + QLatin1String(kSaleOfShift) + QStringLiteral(" GROUP BY pp.jenis_kas"),
            sale))
        addTo(map, r.value(key("jenis_kas")), numberOr(r.value(key("total")), 0));
    for (const Row &r : d.query(QStringLiteral("SELECT jenis_kas, SUM(jumlah) AS total FROM pembayaran_hutang "
                                               "WHERE tanggal >= ? AND tanggal <= ? GROUP BY jenis_kas"),
             { start, end }))
        addTo(map, r.value(key("jenis_kas")), numberOr(r.value(key("total")), 0));
    for (const Row &r : d.query(QStringLiteral("SELECT jenis_kas, SUM(nominal) AS total FROM biaya WHERE ")
                 + QLatin1String(kExpenseInWindow) + QStringLiteral(" GROUP BY jenis_kas"),
             { start.left(10), end.left(10), start, end }))
        addTo(map, r.value(key("jenis_kas")), -numberOr(r.value(key("total")), 0));
    for (const Row &r : d.query(QStringLiteral("SELECT jenis_kas, jenis, SUM(total_nominal) AS total FROM retur "
                                               "WHERE tanggal >= ? AND tanggal <= ? GROUP BY jenis_kas, jenis"),
             { start, end })) {
        const QString jenis = r.value(key("jenis")).toString();
        const double total = numberOr(r.value(key("total")), 0);
        if (jenis == QLatin1String("JUAL"))
            addTo(map, r.value(key("jenis_kas")), -total);
        else if (jenis == QLatin1String("BELI"))
            addTo(map, r.value(key("jenis_kas")), total);
    }
    return map;
}

QList<QVariantMap> SqlKasSesiRepository::getSessionTransactions(qint64 id)
{
    QList<QVariantMap> list;
    const auto session = m_dao.getSessionById(id);
    if (!session)
        return list;
    Database &d = m_dao.database();
    const QString start = session->waktuBuka;
    const QString end = session->waktuTutup.value_or(IsoDate::now());
    const QVariantList sale { id, start, end };

    for (const Row &r :
        d.query(QStringLiteral("SELECT p.no_faktur, p.tanggal, p.jenis_kas, ") + QLatin1String(kPaidAtSale)
                + QStringLiteral(" AS bayar, p.nama FROM penjualan p") + QLatin1String(kLaterPayments)
                + QStringLiteral(
                    "WHERE p.status = 'completed' AND p.jenis_kas IS NOT NULL AND p.jenis_kas <> 'Split' AND ")
                + QLatin1String(kSaleOfShift),
            sale))
        list << movement("Penjualan", r.value(key("no_faktur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
            numberOr(r.value(key("bayar")), 0), 0, r.value(key("nama")));
    for (const Row &r :
        d.query(QStringLiteral("SELECT p.no_faktur, p.tanggal, pp.jenis_kas, pp.nominal, p.nama "
                               "FROM penjualan_pembayaran pp JOIN penjualan p ON p.id = pp.id_penjualan "
                               "WHERE p.status = 'completed' AND p.jenis_kas = 'Split' AND ")
                + QLatin1String(kSaleOfShift) + QStringLiteral(" ORDER BY pp.id"),
            sale))
        list << movement("Penjualan", r.value(key("no_faktur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
            numberOr(r.value(key("nominal")), 0), 0, r.value(key("nama")));
    for (const Row &r :
        d.query(QStringLiteral("SELECT tanggal, jenis_kas, nominal, deskripsi, kategori FROM biaya WHERE ")
                + QLatin1String(kExpenseInWindow),
            { start.left(10), end.left(10), start, end }))
        list << movement("Biaya", r.value(key("deskripsi")), r.value(key("tanggal")), r.value(key("jenis_kas")), 0,
            numberOr(r.value(key("nominal")), 0), r.value(key("kategori")));
    for (const Row &r : d.query(QStringLiteral("SELECT tanggal, jenis_kas, jumlah FROM pembayaran_hutang "
                                               "WHERE tanggal >= ? AND tanggal <= ?"),
             { start, end }))
        list << movement("Bayar Hutang", QStringLiteral(""), r.value(key("tanggal")), r.value(key("jenis_kas")),
            numberOr(r.value(key("jumlah")), 0), 0, QStringLiteral("Pembayaran Hutang"));
    for (const Row &r :
        d.query(QStringLiteral("SELECT tanggal, jenis_kas, jenis, total_nominal, no_retur, keterangan FROM retur "
                               "WHERE tanggal >= ? AND tanggal <= ?"),
            { start, end })) {
        const QString jenis = r.value(key("jenis")).toString();
        const double total = numberOr(r.value(key("total_nominal")), 0);
        if (jenis == QLatin1String("JUAL"))
            list << movement("Retur Jual", r.value(key("no_retur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
                0, total, r.value(key("keterangan")));
        else
            list << movement("Retur Beli", r.value(key("no_retur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
                jenis == QLatin1String("BELI") ? total : 0, 0, r.value(key("keterangan")));
    }
    std::stable_sort(list.begin(), list.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("tanggal")).toString() < b.value(QStringLiteral("tanggal")).toString();
    });
    return list;
}
