#include "cash_account.h"

#include "cash_type.h"
#include "database/row_values.h"
#include "formats/text_key.h"
#include "ledgers.h"
#include "shift_stamp.h"

#include <QHash>

using namespace rowval;

namespace {

struct Where {
    QString sql;
    QVariantList args;
};

enum class Dated {
    Time, // a full timestamp
    MaybeBareDate, // a date without a time on older rows (expenses)
};

// The rows of one table the filter takes. `sessionColumn` empty: the table
// stores no shift. `userColumn` empty: it stores no user. `ownRowsOnly`: an
// unstamped row counts only when the shift's own user wrote it (kinds of rows
// a shift did not count before they named their user).
Where whereOf(const CashFilter &f, const QString &alias, const char *dateColumn, const char *sessionColumn,
    const char *userColumn, Dated dated = Dated::Time, bool ownRowsOnly = false)
{
    const QString a = alias + u'.';
    if (f.source)
        return { a + QStringLiteral("id IN (") + f.ids + u')', {} };
    const QString date = a + QLatin1String(dateColumn);
    if (f.bounds)
        return { f.bounds->condition(date), f.bounds->args() };
    Where w;
    QString window;
    if (dated == Dated::MaybeBareDate) {
        window = QStringLiteral(
            "((LENGTH(%1) <= 10 AND %1 >= ? AND %1 <= ?) OR (LENGTH(%1) > 10 AND %1 >= ? AND %1 <= ?))")
                     .arg(date);
        w.args = { f.start.left(10), f.end.left(10), f.start, f.end };
    } else {
        window = QStringLiteral("%1 >= ? AND %1 <= ?").arg(date);
        w.args = { f.start, f.end };
    }
    if (*userColumn && f.userId) {
        const QString user = a + QLatin1String(userColumn);
        window += ownRowsOnly ? QStringLiteral(" AND %1 = ?").arg(user)
                              : QStringLiteral(" AND (%1 IS NULL OR %1 = ?)").arg(user);
        w.args.append(*f.userId);
    }
    if (!*sessionColumn) {
        w.sql = u'(' + window + u')';
        return w;
    }
    const QString session = a + QLatin1String(sessionColumn);
    // A shift number another device of the LAN stamped names a shift of that
    // device, not of this file.
    const QString stamped = *userColumn
        ? QStringLiteral("%1 = ? AND COALESCE(%2, -1) <> %3")
              .arg(session, a + QLatin1String(userColumn), QString::number(ShiftStamp::kOtherDevice))
        : session + QStringLiteral(" = ?");
    w.sql = QStringLiteral("((%1) OR (%2 IS NULL AND %3))").arg(stamped, session, window);
    w.args.prepend(f.sessionId.value_or(-1));
    return w;
}

// What a sale put in the drawer at the till: its bayar without the payments
// made on it later (instalments, the rest of a rental at its return), which
// count as "Bayar Hutang" when they were taken, and without the part paid
// from the customer's savings, which no drawer received. A bayar above the
// total (rental extensions stored it so before it was capped) held the
// change, which went back to the customer.
const char *const kCashAtSale = "((CASE WHEN p.bayar > COALESCE(p.total, 0) THEN COALESCE(p.total, 0) ELSE p.bayar END)"
                                " - COALESCE(h.later, 0) - COALESCE(p.bayar_tabungan, 0))";
// Of the sales a list of rows names, only theirs: the books read a batch.
QString laterPayments(const CashFilter &f)
{
    return QStringLiteral(" LEFT JOIN (SELECT id_penjualan, SUM(jumlah) AS later FROM pembayaran_hutang WHERE ")
        + (f.source ? QStringLiteral("id_penjualan IN (") + f.ids + u')' : QStringLiteral("id_penjualan IS NOT NULL"))
        + QStringLiteral(" GROUP BY id_penjualan) h ON h.id_penjualan = p.id ");
}

// A sale's status as the account's queries compare it. Reading a list of
// rows, the primary key must pick them: without statistics SQLite would
// rather walk the status index, which holds nearly every sale, for each
// batch. A unary plus is a no-op on both engines and keeps the column out of
// SQLite's index choice.
QString saleStatus(const CashFilter &f)
{
    return f.source ? QStringLiteral("+p.status") : QStringLiteral("p.status");
}

// A purchase not paid at once (on credit or on consignment) took no cash;
// every other kind was paid from the drawer.
const char *const kPurchaseOnCredit = "LOWER(COALESCE(%1, 'tunai')) IN ('tempo', 'kredit', 'konsinyasi')";

CashMovement movement(const char *source, const Row &r, const char *tipe, const QVariant &referensi,
    const QVariant &jenisKas, double masuk, double keluar, const QVariant &keterangan, bool counts = true)
{
    CashMovement m;
    m.source = QString::fromLatin1(source);
    m.rowId = intOr(r.value(key("id")), 0);
    m.tipe = QString::fromLatin1(tipe);
    m.referensi = referensi;
    m.tanggal = textOr(r.value(key("tanggal")), QString());
    m.jenisKas = CashType::nameOf(jenisKas);
    m.masuk = masuk;
    m.keluar = keluar;
    m.keterangan = keterangan;
    m.counts = counts;
    return m;
}

} // namespace

CashFilter CashFilter::shift(qint64 id, qint64 userId, const QString &start, const QString &end)
{
    CashFilter f;
    f.sessionId = id;
    if (userId > 0)
        f.userId = userId;
    f.start = start;
    f.end = end;
    return f;
}

CashFilter CashFilter::period(const PeriodBounds &bounds)
{
    CashFilter f;
    f.bounds = bounds;
    return f;
}

CashFilter CashFilter::rows(const QString &source, const QString &idList)
{
    CashFilter f;
    f.source = source;
    f.ids = idList;
    return f;
}

QList<CashMovement> CashAccount::movements(Database &d, const CashFilter &f)
{
    QList<CashMovement> list;
    const CashType::Drawer drawer = CashType::Drawer::of(d);
    const auto add = [&list, &drawer](CashMovement m) {
        m.drawer = drawer.isDrawer(m.jenisKas);
        list.append(std::move(m));
    };

    if (f.takes("penjualan")) {
        const Where w = whereOf(f, QStringLiteral("p"), "tanggal", "session_id", "created_by");
        for (const Row &r : d.query(QStringLiteral("SELECT p.id, p.no_faktur, p.tanggal, p.jenis_kas, ")
                     + QLatin1String(kCashAtSale) + QStringLiteral(" AS tunai, p.nama FROM penjualan p")
                     + laterPayments(f) + QStringLiteral("WHERE ") + saleStatus(f)
                     + QStringLiteral(" = 'completed' AND (p.jenis_kas IS NULL OR p.jenis_kas <> 'Split') AND ") + w.sql
                     + QStringLiteral(" ORDER BY p.id"),
                 w.args))
            add(movement("penjualan", r, "Penjualan", r.value(key("no_faktur")), r.value(key("jenis_kas")),
                numberOr(r.value(key("tunai")), 0), 0, r.value(key("nama"))));
    }
    // A split payment's parts are stored as the customer handed them over
    // (the receipt lists them so); the change handed back leaves from the
    // type `changeFrom` names. Sales stored before and after read the same.
    if (f.takes("penjualan")) {
        const Where w = whereOf(f, QStringLiteral("p"), "tanggal", "session_id", "created_by");
        const Rows parts = d.query(
            QStringLiteral("SELECT p.id, p.no_faktur, p.tanggal, p.kembalian, p.nama, pp.jenis_kas, pp.nominal "
                           "FROM penjualan_pembayaran pp JOIN penjualan p ON p.id = pp.id_penjualan WHERE ")
                + saleStatus(f) + QStringLiteral(" = 'completed' AND p.jenis_kas = 'Split' AND ") + w.sql
                + QStringLiteral(" ORDER BY p.id, pp.id"),
            w.args);
        CashType::forEachSplitSale(
            parts,
            [&](const Row &r, const QString &) {
                add(movement("penjualan", r, "Penjualan", r.value(key("no_faktur")), r.value(key("jenis_kas")),
                    numberOr(r.value(key("nominal")), 0), 0, r.value(key("nama"))));
            },
            [&](const Row &sale, const QString &changeFrom) {
                const double change = numberOr(sale.value(key("kembalian")), 0);
                if (change > 0)
                    add(movement("penjualan", sale, "Kembalian", sale.value(key("no_faktur")), changeFrom, 0, change,
                        sale.value(key("nama"))));
            },
            drawer.name());
    }
    if (f.takes("biaya")) {
        const Where w = whereOf(f, QStringLiteral("b"), "tanggal", "session_id", "created_by", Dated::MaybeBareDate);
        for (const Row &r : d.query(
                 QStringLiteral("SELECT b.id, b.tanggal, b.jenis_kas, b.nominal, b.deskripsi, b.kategori FROM biaya b "
                                "WHERE ")
                     + w.sql + QStringLiteral(" ORDER BY b.id"),
                 w.args))
            add(movement("biaya", r, "Biaya", r.value(key("deskripsi")), r.value(key("jenis_kas")), 0,
                numberOr(r.value(key("nominal")), 0), r.value(key("kategori"))));
    }
    // Instalments, old debt and a rental's rest and fine. Old debt paid along
    // with a split sale is in that sale's parts, under the types that took it
    // (stored under "Split" itself, or under a type of its own by older
    // versions). What a rental's return charged is carried by the contract
    // itself and paid at the return, never through the parts of its sale.
    if (f.takes("pembayaran_hutang")) {
        const Where w = whereOf(f, QStringLiteral("h"), "tanggal", "session_id", "created_by");
        for (const Row &r :
            d.query(QStringLiteral("SELECT h.id, h.tanggal, h.jenis_kas, h.jumlah FROM pembayaran_hutang "
                                   "h WHERE (h.jenis_kas IS NULL OR h.jenis_kas NOT IN ('Split', '")
                    + QString::fromLatin1(DebtLedger::kByReturn) + QStringLiteral("')) AND ") + w.sql
                    + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM penjualan s WHERE s.id = h.id_penjualan_bayar "
                                     "AND h.id_penjualan_bayar <> h.id_penjualan AND s.jenis_kas = 'Split' AND "
                                     "s.status = 'completed') ORDER BY h.id"),
                w.args))
            add(movement("pembayaran_hutang", r, "Bayar Hutang", QStringLiteral(""), r.value(key("jenis_kas")),
                numberOr(r.value(key("jumlah")), 0), 0, QStringLiteral("Pembayaran Hutang")));
    }
    // Editing a finished sale: the shift that took the sale keeps what it
    // took, the editing shift takes in or hands back only the difference.
    if (f.takes("penjualan_edit_kas")) {
        const Where w = whereOf(f, QStringLiteral("e"), "tanggal", "session_id", "created_by");
        for (const Row &r : d.query(QStringLiteral("SELECT e.id, e.tanggal, e.jenis_kas, e.nominal, e.no_faktur, "
                                                   "e.keterangan FROM penjualan_edit_kas e WHERE ")
                     + w.sql + QStringLiteral(" ORDER BY e.id"),
                 w.args)) {
            const double nominal = numberOr(r.value(key("nominal")), 0);
            add(movement("penjualan_edit_kas", r, "Edit Penjualan", r.value(key("no_faktur")),
                r.value(key("jenis_kas")), std::max(nominal, 0.0), std::max(-nominal, 0.0),
                r.value(key("keterangan"))));
        }
    }
    // A purchase return brings the money back, unless the purchase it names
    // was never paid: then it lowers the debt and moves no cash. A return of
    // no known kind is listed and moves nothing, as the books leave it out.
    if (f.takes("retur")) {
        const Where w = whereOf(f, QStringLiteral("r"), "tanggal", "session_id", "created_by");
        const Rows returns = d.query(QStringLiteral("SELECT r.id, r.tanggal, r.jenis_kas, r.jenis, r.total_nominal, "
                                                    "r.no_retur, r.keterangan, (SELECT b.jenis_transaksi FROM "
                                                    "pembelian b WHERE r.jenis = 'BELI' AND b.no_faktur = "
                                                    "r.no_faktur_asal ORDER BY b.id LIMIT 1) AS jenis_pembelian FROM "
                                                    "retur r WHERE ")
                + w.sql + QStringLiteral(" ORDER BY r.id"),
            w.args);
        // A sale return that left several cash types (the parts of a split
        // sale) says so in its own rows.
        QStringList sold;
        for (const Row &r : returns) {
            if (r.value(key("jenis")).toString() == QLatin1String("JUAL"))
                sold << QString::number(intOr(r.value(key("id")), 0));
        }
        QHash<qint64, Rows> partsOf;
        if (!sold.isEmpty()) {
            for (const Row &p : d.query(QStringLiteral("SELECT id_retur, jenis_kas, nominal FROM retur_pembayaran "
                                                       "WHERE id_retur IN (")
                     + sold.join(u',') + QStringLiteral(") ORDER BY id")))
                partsOf[intOr(p.value(key("id_retur")), 0)].append(p);
        }
        for (const Row &r : returns) {
            const QString jenis = r.value(key("jenis")).toString();
            const double total = numberOr(r.value(key("total_nominal")), 0);
            if (jenis == QLatin1String("JUAL")) {
                const Rows parts = partsOf.value(intOr(r.value(key("id")), 0));
                if (parts.isEmpty()) {
                    add(movement("retur", r, "Retur Jual", r.value(key("no_retur")), r.value(key("jenis_kas")), 0,
                        total, r.value(key("keterangan"))));
                }
                for (const Row &p : parts)
                    add(movement("retur", r, "Retur Jual", r.value(key("no_retur")), p.value(key("jenis_kas")), 0,
                        numberOr(p.value(key("nominal")), 0), r.value(key("keterangan"))));
                continue;
            }
            const QString bought = textOr(r.value(key("jenis_pembelian")), QString()).toLower();
            const bool unpaid = bought == QLatin1String("tempo") || bought == QLatin1String("kredit")
                || bought == QLatin1String("konsinyasi");
            const bool counts = jenis == QLatin1String("BELI") && !unpaid;
            add(movement("retur", r, "Retur Beli", r.value(key("no_retur")), r.value(key("jenis_kas")),
                counts ? total : 0, 0, r.value(key("keterangan")), counts));
        }
    }
    // Savings paid in or out over the counter, and change left as savings,
    // which stays in the drawer. Savings spent on a sale move no cash; change
    // kept as savings from a split payment is already in its parts.
    if (f.takes("tabungan_mutasi")) {
        const Where w = whereOf(f, QStringLiteral("t"), "tanggal", "session_id", "created_by");
        for (const Row &r :
            d.query(QStringLiteral("SELECT t.id, t.tanggal, t.jenis_kas, t.jenis, t.nominal, t.catatan, "
                                   "k.nama FROM tabungan_mutasi t LEFT JOIN konsumen k ON k.id = "
                                   "t.id_konsumen WHERE UPPER(t.jenis) IN ('SETOR', 'TARIK', "
                                   "'KEMBALIAN') AND (t.jenis_kas IS NULL OR t.jenis_kas <> 'Split') "
                                   "AND ")
                    + SavingsLedger::standingSql(QStringLiteral("t")) + QStringLiteral(" AND ") + w.sql
                    + QStringLiteral(" ORDER BY t.id"),
                w.args)) {
            const QString jenis = r.value(key("jenis")).toString().toUpper();
            const double nominal = numberOr(r.value(key("nominal")), 0);
            const char *tipe = jenis == QLatin1String("SETOR") ? "Setor Tabungan"
                : jenis == QLatin1String("TARIK")              ? "Tarik Tabungan"
                                                               : "Kembalian ke Tabungan";
            const QString catatan = textOr(r.value(key("catatan")), QString());
            const bool out = jenis == QLatin1String("TARIK");
            add(movement("tabungan_mutasi", r, tipe, catatan.isEmpty() ? QString::fromLatin1(tipe) : catatan,
                r.value(key("jenis_kas")), out ? 0 : nominal, out ? nominal : 0, r.value(key("nama"))));
        }
    }
    // Stock bought and paid at once leaves the drawer type. A shift counts the
    // purchases stamped with it, and of the unstamped ones only those its own
    // user stored: older rows name no user and were never counted by a shift.
    if (f.takes("pembelian")) {
        const Where w = f.bounds || f.source
            ? whereOf(f, QStringLiteral("b"), "tanggal", "", "")
            : whereOf(f, QStringLiteral("b"), "created_at", "session_id", "created_by", Dated::Time, true);
        if (f.bounds || f.source || f.userId) {
            for (const Row &r : d.query(QStringLiteral("SELECT b.id, b.no_faktur, b.tanggal, b.total, b.supplier "
                                                       "FROM pembelian b WHERE NOT (")
                         + QString::fromLatin1(kPurchaseOnCredit).arg(QStringLiteral("b.jenis_transaksi"))
                         + QStringLiteral(") AND ") + w.sql + QStringLiteral(" ORDER BY b.id"),
                     w.args))
                add(movement("pembelian", r, "Pembelian", r.value(key("no_faktur")), drawer.name(), 0,
                    numberOr(r.value(key("total")), 0), r.value(key("supplier"))));
        }
    }
    // A consignment payout takes its money out through the expense it
    // writes, which is what a shift or a period counts; only the books'
    // voucher of the payout itself asks for the payout's own rows.
    if (f.source && *f.source == QLatin1String("konsinyasi_setoran")) {
        for (const Row &r : d.query(QStringLiteral("SELECT k.id, k.tanggal, k.jenis_kas, k.total_setoran, k.catatan "
                                                   "FROM konsinyasi_setoran k WHERE k.id IN (")
                 + f.ids + QStringLiteral(") ORDER BY k.id")))
            add(movement("konsinyasi_setoran", r, "Setoran Konsinyasi", r.value(key("catatan")),
                r.value(key("jenis_kas")), 0, numberOr(r.value(key("total_setoran")), 0),
                QStringLiteral("Setoran Konsinyasi")));
    }
    return list;
}

bool CashAccount::purchaseTakesCash(const QVariant &jenisTransaksi)
{
    const QString kind = jenisTransaksi.isNull() ? QString() : jenisTransaksi.toString().trimmed().toLower();
    return kind != QLatin1String("tempo") && kind != QLatin1String("kredit") && kind != QLatin1String("konsinyasi");
}

QList<std::pair<QString, double>> CashAccount::balances(const QList<CashMovement> &movements)
{
    QList<std::pair<QString, double>> out;
    for (const CashMovement &m : movements) {
        if (!m.counts)
            continue;
        auto it = std::find_if(out.begin(), out.end(), [&m](const auto &e) { return e.first == m.jenisKas; });
        if (it == out.end())
            out.append({ m.jenisKas, m.net() });
        else
            it->second += m.net();
    }
    return out;
}
