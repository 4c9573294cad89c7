#include "sql_kas_sesi_repository.h"

#include "cash_type.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"

#include <algorithm>

using namespace rowval;

namespace {

// Every movement of money belongs to the one shift stamped on it. Rows
// stamped with no shift (written before shifts were stamped, or with no shift
// open) count by their time instead: those inside the shift's window.
QString ofShift(const char *alias)
{
    const QString a = QString::fromLatin1(alias) + u'.';
    return u'(' + a + QStringLiteral("session_id = ? OR (") + a + QStringLiteral("session_id IS NULL AND ") + a
        + QStringLiteral("tanggal >= ? AND ") + a + QStringLiteral("tanggal <= ?))");
}

// Expenses carry a date without a time: an unstamped one counts on the days
// of the shift; a full timestamp is held against the window itself.
const char *const kExpenseOfShift
    = "(b.session_id = ? OR (b.session_id IS NULL AND ((LENGTH(b.tanggal) <= 10 AND b.tanggal >= ? AND "
      "b.tanggal <= ?) OR (LENGTH(b.tanggal) > 10 AND b.tanggal >= ? AND b.tanggal <= ?))))";

// What a sale put in the drawer at the till: its bayar without the payments
// made on it later (instalments, the rest of a rental at its return), which
// count as "Bayar Hutang" when they were taken, and without the part paid
// from the customer's savings, which no drawer received. A bayar above the
// total (rental extensions stored it so before it was capped) held the
// change, which went back to the customer.
const char *const kCashAtSale = "((CASE WHEN p.bayar > COALESCE(p.total, 0) THEN COALESCE(p.total, 0) ELSE p.bayar END)"
                                " - COALESCE(h.later, 0) - COALESCE(p.bayar_tabungan, 0))";
const char *const kLaterPayments = " LEFT JOIN (SELECT id_penjualan, SUM(jumlah) AS later FROM pembayaran_hutang "
                                   "WHERE id_penjualan IS NOT NULL GROUP BY id_penjualan) h ON h.id_penjualan = p.id ";

QVariantMap movement(const char *tipe, const QVariant &referensi, const QVariant &tanggal, const QVariant &jenisKas,
    double masuk, double keluar, const QVariant &keterangan)
{
    return {
        { key("tipe"), QString::fromLatin1(tipe) },
        { key("referensi"), referensi },
        { key("tanggal"), tanggal },
        { key("jenis_kas"), CashType::nameOf(jenisKas) },
        { key("masuk"), masuk },
        { key("keluar"), keluar },
        { key("keterangan"), keterangan },
    };
}

// One movement of the shift and whether it moves its cash type's figure (a
// return of another kind is listed but moves nothing).
struct Movement {
    QVariantMap row;
    bool counts = true;
};

// The one rule of a shift's money, behind both its expected balances and its
// movement list: sales paid to one cash type, split-payment parts, debt
// payments, expenses, returns and savings movements taken in cash.
QList<Movement> movementsOf(Database &d, qint64 id, const QString &start, const QString &end)
{
    QList<Movement> list;
    const QVariantList window { id, start, end };
    const auto add = [&list](QVariantMap row, bool counts = true) { list.append({ std::move(row), counts }); };

    for (const Row &r :
        d.query(QStringLiteral("SELECT p.no_faktur, p.tanggal, p.jenis_kas, ") + QLatin1String(kCashAtSale)
                + QStringLiteral(" AS tunai, p.nama FROM penjualan p") + QLatin1String(kLaterPayments)
                + QStringLiteral(
                    "WHERE p.status = 'completed' AND (p.jenis_kas IS NULL OR p.jenis_kas <> 'Split') AND ")
                + ofShift("p"),
            window))
        add(movement("Penjualan", r.value(key("no_faktur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
            numberOr(r.value(key("tunai")), 0), 0, r.value(key("nama"))));
    // A split payment's parts are stored as the customer handed them over
    // (the receipt lists them so); the change handed back leaves the drawer
    // from the last part of physical cash, or from "Kas" when no part was.
    // Sales stored before and after read the same.
    {
        const Rows parts = d.query(
            QStringLiteral("SELECT p.id, p.no_faktur, p.tanggal, p.kembalian, p.nama, pp.jenis_kas, pp.nominal "
                           "FROM penjualan_pembayaran pp JOIN penjualan p ON p.id = pp.id_penjualan "
                           "WHERE p.status = 'completed' AND p.jenis_kas = 'Split' AND ")
                + ofShift("p") + QStringLiteral(" ORDER BY p.id, pp.id"),
            window);
        CashType::forEachSplitSale(
            parts,
            [&](const Row &r, const QString &) {
                add(movement("Penjualan", r.value(key("no_faktur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
                    numberOr(r.value(key("nominal")), 0), 0, r.value(key("nama"))));
            },
            [&](const Row &sale, const QString &changeFrom) {
                const double change = numberOr(sale.value(key("kembalian")), 0);
                if (change > 0)
                    add(movement("Kembalian", sale.value(key("no_faktur")), sale.value(key("tanggal")), changeFrom, 0,
                        change, sale.value(key("nama"))));
            });
    }
    for (const Row &r :
        d.query(QStringLiteral("SELECT b.tanggal, b.jenis_kas, b.nominal, b.deskripsi, b.kategori FROM biaya b WHERE ")
                + QLatin1String(kExpenseOfShift),
            { id, start.left(10), end.left(10), start, end }))
        add(movement("Biaya", r.value(key("deskripsi")), r.value(key("tanggal")), r.value(key("jenis_kas")), 0,
            numberOr(r.value(key("nominal")), 0), r.value(key("kategori"))));
    // Old debt paid along with a split sale is in that sale's parts, under
    // the cash types that took it.
    for (const Row &r :
        d.query(QStringLiteral("SELECT h.tanggal, h.jenis_kas, h.jumlah FROM pembayaran_hutang h WHERE ") + ofShift("h")
                + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM penjualan s WHERE s.id = h.id_penjualan_bayar "
                                 "AND s.jenis_kas = 'Split' AND s.status = 'completed')"),
            window))
        add(movement("Bayar Hutang", QStringLiteral(""), r.value(key("tanggal")), r.value(key("jenis_kas")),
            numberOr(r.value(key("jumlah")), 0), 0, QStringLiteral("Pembayaran Hutang")));
    for (const Row &r : d.query(QStringLiteral("SELECT r.tanggal, r.jenis_kas, r.jenis, r.total_nominal, r.no_retur, "
                                               "r.keterangan FROM retur r WHERE ")
                 + ofShift("r"),
             window)) {
        const QString jenis = r.value(key("jenis")).toString();
        const double total = numberOr(r.value(key("total_nominal")), 0);
        if (jenis == QLatin1String("JUAL"))
            add(movement("Retur Jual", r.value(key("no_retur")), r.value(key("tanggal")), r.value(key("jenis_kas")), 0,
                total, r.value(key("keterangan"))));
        else
            add(movement("Retur Beli", r.value(key("no_retur")), r.value(key("tanggal")), r.value(key("jenis_kas")),
                    jenis == QLatin1String("BELI") ? total : 0, 0, r.value(key("keterangan"))),
                jenis == QLatin1String("BELI"));
    }
    // Savings paid in or out over the counter, and change left as savings,
    // which stays in the drawer. Savings spent on a sale move no cash; the
    // change of a split payment is already in its parts.
    for (const Row &r : d.query(QStringLiteral("SELECT t.tanggal, t.jenis_kas, t.jenis, t.nominal, t.catatan, k.nama "
                                               "FROM tabungan_mutasi t LEFT JOIN konsumen k ON k.id = t.id_konsumen "
                                               "WHERE t.jenis IN ('SETOR', 'TARIK', 'KEMBALIAN') "
                                               "AND (t.jenis_kas IS NULL OR t.jenis_kas <> 'Split') AND ")
                 + ofShift("t") + QStringLiteral(" ORDER BY t.id"),
             window)) {
        const QString jenis = r.value(key("jenis")).toString();
        const double nominal = numberOr(r.value(key("nominal")), 0);
        const char *tipe = jenis == QLatin1String("SETOR") ? "Setor Tabungan"
            : jenis == QLatin1String("TARIK")              ? "Tarik Tabungan"
                                                           : "Kembalian ke Tabungan";
        const QString catatan = textOr(r.value(key("catatan")), QString());
        const bool out = jenis == QLatin1String("TARIK");
        add(movement(tipe, catatan.isEmpty() ? QString::fromLatin1(tipe) : catatan, r.value(key("tanggal")),
            r.value(key("jenis_kas")), out ? 0 : nominal, out ? nominal : 0, r.value(key("nama"))));
    }
    return list;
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
    QVariantMap map;
    for (const Movement &m : movementsOf(m_dao.database(), id, waktuBuka, IsoDate::now())) {
        if (!m.counts)
            continue;
        const QString name = m.row.value(key("jenis_kas")).toString();
        map.insert(name,
            map.value(name, 0.0).toDouble() + m.row.value(key("masuk")).toDouble()
                - m.row.value(key("keluar")).toDouble());
    }
    return map;
}

QList<QVariantMap> SqlKasSesiRepository::getSessionTransactions(qint64 id)
{
    QList<QVariantMap> list;
    const auto session = m_dao.getSessionById(id);
    if (!session)
        return list;
    for (Movement &m :
        movementsOf(m_dao.database(), id, session->waktuBuka, session->waktuTutup.value_or(IsoDate::now())))
        list.append(std::move(m.row));
    std::stable_sort(list.begin(), list.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("tanggal")).toString() < b.value(QStringLiteral("tanggal")).toString();
    });
    return list;
}
