#include "accounting_service.h"

#include "repositories/base/base_retur_repository.h"

#include "database/db_helper.h"
#include "database/row_values.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/base/cash_account.h"
#include "repositories/base/cash_type.h"
#include "repositories/base/ledgers.h"
#include "repositories/base/stock_corrections.h"
#include "repositories/dao/report_sql.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A rental return stores its fine and extra charge as a payment carried by the
// contract itself; the fine voucher books that money, so it is neither a
// settled receivable nor part of the sale's later instalments.
#define RENTAL_RETURN_CHARGE_OF(t) t ".id_penjualan_bayar = " t ".id_penjualan"
#define RENTAL_RETURN_CHARGE "id_penjualan_bayar = id_penjualan"
#define NOT_RENTAL_RETURN_CHARGE "(id_penjualan_bayar IS NULL OR id_penjualan_bayar <> id_penjualan)"

namespace {

using rowval::textform::integer;
using rowval::textform::real;

QString text(const Row &r, const char *k, const QString &fallback = {})
{
    const QVariant v = r.value(key(k));
    return v.isNull() ? fallback : v.toString();
}

// An amount as the text rule reads it, without the trip through text for
// the numbers a query already hands over as numbers.
double number(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) ? d : 0.0;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
        return double(v.toLongLong());
    default:
        return real(v);
    }
}

double limited(double v, double upper)
{
    return std::clamp(v, 0.0, std::max(upper, 0.0));
}

struct SeedAccount {
    const char *code;
    const char *name;
    const char *type;
    const char *normal;
};

// The chart the posting relies on: ensured before every run.
const SeedAccount kChart[] = {
    { "1-1001", "Kas Toko", "ASET", "DEBIT" },
    { "1-1002", "Bank / Non-Tunai", "ASET", "DEBIT" },
    { "1-1003", "Piutang Usaha", "ASET", "DEBIT" },
    { "1-1004", "Persediaan Barang Dagang", "ASET", "DEBIT" },
    { "1-1005", "Saldo Deposit PPOB", "ASET", "DEBIT" },
    { "2-1001", "Hutang Usaha (Dagang)", "KEWAJIBAN", "KREDIT" },
    { "2-1002", "Hutang Konsinyasi", "KEWAJIBAN", "KREDIT" },
    { "2-1003", "Hutang Pajak / PPN", "KEWAJIBAN", "KREDIT" },
    { "2-1004", "Tabungan / Deposit Konsumen", "KEWAJIBAN", "KREDIT" },
    { "3-1001", "Modal Pemilik", "EKUITAS", "KREDIT" },
    { "3-1002", "Prive Pemilik", "EKUITAS", "DEBIT" },
    { "3-1003", "Laba Ditahan / Berjalan", "EKUITAS", "KREDIT" },
    { "4-1001", "Pendapatan Penjualan Toko", "PENDAPATAN", "KREDIT" },
    { "4-1002", "Pendapatan PPOB & Jasa", "PENDAPATAN", "KREDIT" },
    { "4-1003", "Pendapatan Lain-lain", "PENDAPATAN", "KREDIT" },
    { "4-1004", "Pendapatan Sewa & Rental", "PENDAPATAN", "KREDIT" },
    { "5-1001", "Beban Pokok Penjualan (HPP)", "HPP", "DEBIT" },
    { "6-1001", "Beban Gaji & Upah", "BEBAN", "DEBIT" },
    { "6-1002", "Beban Listrik, Air & Internet", "BEBAN", "DEBIT" },
    { "6-1003", "Beban Sewa Tempat", "BEBAN", "DEBIT" },
    { "6-1004", "Beban Transportasi & Logistik", "BEBAN", "DEBIT" },
    { "6-1005", "Beban Perlengkapan & ATK", "BEBAN", "DEBIT" },
    { "6-1006", "Beban Kerusakan / Selisih Stok", "BEBAN", "DEBIT" },
    { "6-1009", "Beban Operasional Lain-lain", "BEBAN", "DEBIT" },
};

// The accounts of one run by code; a code that is not there fails the run
// rather than putting a line on some other account.
class Chart {
public:
    explicit Chart(const QList<CoaModel> &accounts)
    {
        for (const CoaModel &a : accounts)
            m_byCode.insert(a.kodeAkun, a);
    }
    const CoaModel &get(const QString &code) const
    {
        const auto it = m_byCode.constFind(code);
        if (it == m_byCode.constEnd() || !it->id)
            throw DbError(QStringLiteral("Akun ") + code + QStringLiteral(" tidak ditemukan"));
        return *it;
    }

private:
    QHash<QString, CoaModel> m_byCode;
};

struct Voucher {
    JurnalModel header;
    QList<JurnalDetailModel> lines;

    void add(const CoaModel &account, double debit, double kredit, const QString &note)
    {
        if (debit <= 0 && kredit <= 0)
            return;
        JurnalDetailModel l;
        l.idCoa = account.id.value_or(0);
        l.kodeAkun = account.kodeAkun;
        l.namaAkun = account.namaAkun;
        l.debit = debit;
        l.kredit = kredit;
        l.catatan = note;
        lines.append(l);
        header.totalDebit += debit;
        header.totalKredit += kredit;
    }
};

// Writes a voucher and its lines on the open batch: fixed statements, no
// savepoint of its own (the batch is the unit that rolls back). On the local
// file they go straight to SQLite: binding through Qt cost more than the
// writing itself.
void writeVoucher(Database &db, SqliteDatabase *file, const Voucher &v, const QString &createdAt)
{
    auto run = [&](const QString &sql, const QVariantList &args) -> qint64 {
        return file ? file->execDirect(sql, args) : db.exec(sql, args).lastInsertId.toLongLong();
    };
    const JurnalModel &h = v.header;
    const qint64 id
        = run(QStringLiteral("INSERT INTO jurnal (no_jurnal, tanggal, tipe_referensi, id_referensi, keterangan, "
                             "total_debit, total_kredit, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { h.noJurnal, h.tanggal, h.tipeReferensi, h.idReferensi, h.keterangan.value_or(QString()), h.totalDebit,
                h.totalKredit, createdAt });
    if (v.lines.isEmpty())
        return;
    // All lines in one statement: a voucher has at most seven. On the file
    // it fails rather than aborts: SQLite then keeps no statement journal to
    // undo the statement's first lines, which on a long batch spilled to a
    // temporary file and was rewritten for every voucher. A failure still
    // rolls the whole batch back.
    QString sql = (file ? QStringLiteral("INSERT OR FAIL") : QStringLiteral("INSERT"))
        + QStringLiteral(
            " INTO jurnal_detail (id_jurnal, id_coa, kode_akun, nama_akun, debit, kredit, catatan) VALUES ");
    QVariantList args;
    args.reserve(v.lines.size() * 7);
    for (qsizetype i = 0; i < v.lines.size(); ++i) {
        const JurnalDetailModel &l = v.lines.at(i);
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?)");
        args << id << l.idCoa << l.kodeAkun << l.namaAkun << l.debit << l.kredit << l.catatan.value_or(QString());
    }
    run(sql, args);
}

// `created_at` is set by the writer.
Voucher voucher(const QString &number, const QString &date, const QString &tipe, qint64 id, const QString &desc)
{
    Voucher v;
    v.header.noJurnal = number;
    v.header.tanggal = date;
    v.header.tipeReferensi = tipe;
    v.header.idReferensi = id;
    v.header.keterangan = desc;
    return v;
}

// The journal date of a source row; nullopt (with a diagnostic) for a date
// that does not parse, so the row is never booked on the wrong day.
// The stored form read by hand: "yyyy-MM-dd", alone or with a local time
// "HH:mm", "HH:mm:ss" or "HH:mm:ss.fff" after "T" or a space. Anything else
// (a zone, spaces, another shape) is left to the tolerant reader, which
// agrees on these forms but costs several times more per row.
std::optional<QString> storedDate(const QString &raw)
{
    const qsizetype n = raw.size();
    auto digits = [&raw](qsizetype from, qsizetype count, int &value) {
        value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = raw.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + int(c - u'0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (n < 10 || raw.at(4) != u'-' || raw.at(7) != u'-' || !digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)
        || y < 1000 || !QDate(y, m, d).isValid())
        return std::nullopt;
    if (n > 10) {
        int hh = 0, mm = 0, ss = 0;
        const QChar sep = raw.at(10);
        if ((sep != u'T' && sep != u' ') || n < 16 || raw.at(13) != u':' || !digits(11, 2, hh) || !digits(14, 2, mm)
            || hh > 23 || mm > 59)
            return std::nullopt;
        if (n > 16) {
            if (n < 19 || raw.at(16) != u':' || !digits(17, 2, ss) || ss > 59)
                return std::nullopt;
            if (n > 19) {
                if (raw.at(19) != u'.' || n == 20)
                    return std::nullopt;
                for (qsizetype i = 20; i < n; ++i) {
                    if (raw.at(i) < u'0' || raw.at(i) > u'9')
                        return std::nullopt;
                }
            }
        }
    }
    return raw.left(10);
}

std::optional<QString> journalDate(const Row &r, const char *column, const QString &what, qint64 id)
{
    const QString raw = text(r, column);
    if (const std::optional<QString> quick = storedDate(raw))
        return quick;
    const QDateTime when = raw.trimmed().isEmpty() ? QDateTime() : IsoDate::parse(raw);
    if (!when.isValid()) {
        qWarning().noquote() << QStringLiteral("⚠️ Jurnal: %1 #%2 dilewati, tanggal tidak terbaca: \"%3\"")
                                    .arg(what)
                                    .arg(id)
                                    .arg(raw);
        return std::nullopt;
    }
    return IsoDate::dateText(when.date());
}

// Ids of a source query, ascending; ids below 1 are never posted.
std::vector<qint64> idsOf(const RowTable &t)
{
    std::vector<qint64> ids;
    ids.reserve(size_t(t.rowCount()));
    for (qsizetype i = 0; i < t.rowCount(); ++i) {
        const qint64 id = integer(t.cell(i, 0));
        if (id >= 1)
            ids.push_back(id);
    }
    if (!std::is_sorted(ids.begin(), ids.end()))
        std::sort(ids.begin(), ids.end());
    return ids;
}

// The source rows of one kind that have no voucher of `tipe` yet, whatever
// their id and whenever they were committed, ascending. The two id lists are
// read from indexes and compared here: a look-up in the journal per source
// row costs several times more on a long history.
std::vector<qint64> unposted(Database &db, const char *tipe, const QString &sourceIds, const QVariantList &args = {})
{
    const std::vector<qint64> posted = idsOf(
        db.queryTable(QStringLiteral("SELECT id_referensi FROM jurnal WHERE tipe_referensi = ? ORDER BY id_referensi"),
            { QString::fromLatin1(tipe) }));
    const std::vector<qint64> source = idsOf(db.queryTable(sourceIds, args));
    std::vector<qint64> out;
    std::set_difference(source.begin(), source.end(), posted.begin(), posted.end(), std::back_inserter(out));
    return out;
}

// Calls `each` with the ids as SQL lists of at most a thousand numbers. The
// numbers were read as integers, so they go into the text as digits.
template<typename Each> void inLists(const std::vector<qint64> &ids, Each &&each)
{
    constexpr size_t kList = 1000;
    for (size_t from = 0; from < ids.size(); from += kList) {
        QString list;
        const size_t to = std::min(ids.size(), from + kList);
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                list += u',';
            list += QString::number(ids[i]);
        }
        each(list);
    }
}

// Journal type of the vouchers of sale and purchase returns.
constexpr const char *kReturTipe = "RETUR";
// A rental fine's money taken at a return on a later day than the rental.
constexpr const char *kDendaKasTipe = "DENDA_SEWA_KAS";
// Journal type of stock counts and consignment goods given back.
constexpr const char *kStockTipe = "PERSEDIAAN";

QString notPosted(const char *alias, const char *tipe, const char *column = "id")
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM jurnal j WHERE j.tipe_referensi = '") + QLatin1String(tipe)
        + QStringLiteral("' AND j.id_referensi = ") + QLatin1String(alias) + u'.' + QLatin1String(column) + u')';
}

// Every source row of one kind that has no voucher yet, in id order, with
// its id. `rows` reads the rows of a list of ids (%1) from the table aliased
// `alias`, ending in its WHERE clause.
// `beforeList` (when given) sees each list of ids before its rows.
template<typename Each, typename BeforeList = std::nullptr_t>
void forEachUnposted(Database &db, const char *tipe, const QString &sourceIds, const QVariantList &args,
    const char *alias, const QString &rows, Each &&each, BeforeList &&beforeList = nullptr)
{
    inLists(unposted(db, tipe, sourceIds, args), [&](const QString &list) {
        if constexpr (!std::is_null_pointer_v<std::decay_t<BeforeList>>)
            beforeList(list);
        for (const Row &r : db.query(rows.arg(list) + QStringLiteral(" AND ") + notPosted(alias, tipe)
                 + QStringLiteral(" ORDER BY ") + QLatin1String(alias) + QStringLiteral(".id")))
            each(r, integer(r.value(key("id"))));
    });
}

// The amount and journal date of a source row, or nullopt for a row that
// waits: an amount not above 0 or a date that does not read.
struct Posting {
    double amount;
    QString date;
};
std::optional<Posting> postingOf(const Row &r, qint64 id, const char *amountColumn, const QString &what)
{
    const double amount = number(r.value(key(amountColumn)));
    if (amount <= 0)
        return std::nullopt;
    const std::optional<QString> date = journalDate(r, "tanggal", what, id);
    if (!date)
        return std::nullopt;
    return Posting { amount, *date };
}

// The books' cash and bank lines of a source row come from the one account
// of the shop's money: what the row put into or took out of each cash type
// is money of the drawer (1-1001) for a drawer type, else of the bank
// (1-1002). A split sale's parts also paid for what the sale carried besides
// itself, each with a voucher of its own: an old debt paid along and change
// left as savings. Those take their money first, from the drawer as far as
// it holds, then from the other accounts; the sale's voucher takes the rest.
// Each step works the shares out from the same stored rows, so they add up
// whichever run posts which voucher. The account is read for a batch of rows
// of one table at a time.
class BooksCash {
public:
    struct Share {
        double drawer = 0; // 1-1001; below 0 the drawer paid out
        double other = 0; // 1-1002
        bool moves = false; // a movement of the row counts

        double total() const { return drawer + other; }
    };

    // What split sales carried besides themselves: few rows, read once.
    explicit BooksCash(Database &db)
        : m_db(db)
    {
        for (const Row &r : db.query(QStringLiteral(
                 "SELECT h.id, h.id_penjualan_bayar AS sale, h.jumlah AS amount FROM pembayaran_hutang h "
                 "JOIN penjualan s ON s.id = h.id_penjualan_bayar WHERE s.jenis_kas = 'Split' AND "
                 "COALESCE(s.status, 'completed') = 'completed' AND h.id_penjualan_bayar <> h.id_penjualan "
                 "ORDER BY h.id")))
            carried(r, 'H', m_debtSale);
        for (const Row &r :
            db.query(QStringLiteral(
                "SELECT t.id, t.id_penjualan AS sale, t.nominal AS amount FROM tabungan_mutasi t WHERE "
                "t.jenis_kas = 'Split' AND t.id_penjualan IS NOT NULL AND UPPER(t.jenis) = 'KEMBALIAN' ORDER BY t.id")))
            carried(r, 'T', m_savingsSale);
    }

    // Reads the account for a list of ids of one table.
    void load(const char *table, const QString &list)
    {
        QHash<qint64, Share> &into = qstrcmp(table, "penjualan") == 0 ? m_sales : m_rows;
        into.clear();
        add(into, CashFilter::rows(QLatin1String(table), list));
    }

    // Before a batch of debt payments or savings movements: the split sales
    // that carried any of them, read together.
    void loadCarriers(const QString &list, char kind)
    {
        const QHash<qint64, qint64> &saleOf = kind == 'H' ? m_debtSale : m_savingsSale;
        QStringList sales;
        for (const QStringView id : QStringView(list).split(u',')) {
            const qint64 sale = saleOf.value(id.toLongLong());
            if (sale > 0 && !m_sales.contains(sale))
                sales << QString::number(sale);
        }
        if (!sales.isEmpty())
            add(m_sales, CashFilter::rows(QStringLiteral("penjualan"), sales.join(u',')));
    }

    // A row of the table loaded last; nullopt when the account lists none.
    std::optional<Share> of(qint64 id) const
    {
        const auto it = m_rows.constFind(id);
        return it == m_rows.constEnd() ? std::nullopt : std::optional<Share>(*it);
    }

    // The sale voucher's cash: what the sale took, less what it carried, at
    // most `cap` (anything above it is the voucher of a rental's charge).
    std::optional<Share> ofSale(qint64 sale, double cap) const
    {
        const auto it = m_sales.constFind(sale);
        if (it == m_sales.constEnd())
            return std::nullopt;
        Share pools = *it;
        for (const Carried &c : m_carried.value(sale))
            take(pools, c.amount);
        double excess = pools.total() - std::max(cap, 0.0);
        if (excess > 0) {
            const double fromDrawer = std::min(excess, std::max(pools.drawer, 0.0));
            pools.drawer -= fromDrawer;
            pools.other -= excess - fromDrawer;
        }
        return pools;
    }

    // The cash of an old-debt payment or of change left as savings that a
    // split sale carried; nullopt for any other row.
    std::optional<Share> ofDebtPayment(qint64 id) const { return ofCarried(m_debtSale.value(id), 'H', id); }
    std::optional<Share> ofSavingsChange(qint64 id) const { return ofCarried(m_savingsSale.value(id), 'T', id); }

    // What all the filtered rows moved together; nullopt when the account
    // lists none of them.
    static std::optional<Share> sumOf(Database &db, const CashFilter &filter)
    {
        QHash<qint64, Share> rows;
        add(db, rows, filter);
        if (rows.isEmpty())
            return std::nullopt;
        Share sum;
        for (const Share &s : std::as_const(rows)) {
            sum.drawer += s.drawer;
            sum.other += s.other;
            sum.moves = sum.moves || s.moves;
        }
        return sum;
    }

private:
    // The account's movements of the filtered rows, drawer and other apart.
    static void add(Database &db, QHash<qint64, Share> &into, const CashFilter &filter)
    {
        for (const CashMovement &m : CashAccount::movements(db, filter)) {
            Share &s = into[m.rowId];
            (m.drawer ? s.drawer : s.other) += m.net();
            s.moves = s.moves || m.counts;
        }
    }
    void add(QHash<qint64, Share> &into, const CashFilter &filter) { add(m_db, into, filter); }

    struct Carried {
        char kind;
        qint64 id;
        double amount;
    };

    // Debts are read first, then savings: the order every step takes them in.
    void carried(const Row &r, char kind, QHash<qint64, qint64> &saleOf)
    {
        const qint64 id = integer(r.value(key("id")));
        const qint64 sale = integer(r.value(key("sale")));
        const double amount = number(r.value(key("amount")));
        if (id < 1 || sale < 1 || amount <= 0)
            return;
        saleOf.insert(id, sale);
        m_carried[sale].append({ kind, id, amount });
    }

    // `amount` out of the pools: the drawer first, then the other accounts;
    // what neither holds is the drawer's.
    static Share take(Share &pools, double amount)
    {
        Share s;
        s.drawer = std::clamp(amount, 0.0, std::max(pools.drawer, 0.0));
        s.other = std::min(amount - s.drawer, std::max(pools.other, 0.0));
        s.drawer = amount - s.other;
        s.moves = true;
        pools.drawer -= s.drawer;
        pools.other -= s.other;
        return s;
    }

    std::optional<Share> ofCarried(qint64 sale, char kind, qint64 id) const
    {
        if (sale < 1 || !m_sales.contains(sale))
            return std::nullopt;
        Share pools = m_sales.value(sale);
        for (const Carried &c : m_carried.value(sale)) {
            const Share s = take(pools, c.amount);
            if (c.kind == kind && c.id == id)
                return s;
        }
        return std::nullopt;
    }

    Database &m_db;
    QHash<qint64, qint64> m_debtSale, m_savingsSale; // row id -> the split sale that carried it
    QHash<qint64, QList<Carried>> m_carried; // by split sale
    QHash<qint64, Share> m_sales; // what each sale read took, by sale
    QHash<qint64, Share> m_rows; // the rows of the table read last
};

// The cash and bank lines of a share: money in on the debit side, money
// paid out on the credit side.
void addCashLines(Voucher &v, const CoaModel &kas, const CoaModel &bank, const BooksCash::Share &s, const QString &in,
    const QString &out)
{
    v.add(kas, std::max(s.drawer, 0.0), 0, in);
    v.add(bank, std::max(s.other, 0.0), 0, in);
    v.add(kas, 0, std::max(-s.drawer, 0.0), out);
    v.add(bank, 0, std::max(-s.other, 0.0), out);
}

// The account's share of a row that moved `net` (below 0: paid out); one
// that disagrees is left to the row's own cash type, so no voucher is
// written out of balance.
bool shareFits(const std::optional<BooksCash::Share> &s, double net)
{
    return s && s->moves && std::abs(s->total() - net) < 0.01;
}

// The cash lines of a row that moved `net` (below 0: paid out): the
// account's share when it fits, else one line on `own`, the account the
// row's own cash type (or its kind) names.
void addCashOf(Voucher &v, const CoaModel &kas, const CoaModel &bank, const std::optional<BooksCash::Share> &took,
    double net, const CoaModel &own, const QString &note)
{
    if (shareFits(took, net))
        addCashLines(v, kas, bank, *took, note, note);
    else
        v.add(own, std::max(net, 0.0), std::max(-net, 0.0), note);
}

// Held for a whole run: runs of one process never overlap, a second one
// waits and then finds only what the first left.
QMutex &postingLock()
{
    static QMutex lock;
    return lock;
}

// Held for a whole run by the devices of one shop: on the server a named
// lock of its database, on the local file a lock file beside it (another
// program on the same file). A second run waits, then finds only what the
// first left unposted.
class ShopPostingLock {
public:
    explicit ShopPostingLock(Database &db)
        : m_db(db)
    {
        if (auto *file = dynamic_cast<SqliteDatabase *>(&db)) {
            const QString path = file->path();
            if (path.isEmpty() || path == QLatin1String(":memory:"))
                return;
            m_file = std::make_unique<QLockFile>(path + QStringLiteral(".jurnal.lock"));
            // A run may take minutes; a lock of a program that died is
            // still taken over.
            m_file->setStaleLockTime(0);
            if (!m_file->tryLock(kWaitSeconds * 1000))
                throw DbError(busyText());
            return;
        }
        const QVariant got
            = db.scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('zorvo_jurnal_', DATABASE()), ?)"), { kWaitSeconds });
        if (got.isNull() || got.toLongLong() != 1)
            throw DbError(busyText());
        m_server = true;
    }
    ~ShopPostingLock()
    {
        if (!m_server)
            return;
        try {
            m_db.scalar(QStringLiteral("SELECT RELEASE_LOCK(CONCAT('zorvo_jurnal_', DATABASE()))"));
        } catch (const DbError &e) {
            // The server lets the lock go with the connection.
            qWarning().noquote() << QStringLiteral("⚠️ Kunci posting jurnal tidak dilepas:") << e.message();
        }
    }
    ShopPostingLock(const ShopPostingLock &) = delete;
    ShopPostingLock &operator=(const ShopPostingLock &) = delete;

private:
    static constexpr int kWaitSeconds = 600;
    static QString busyText()
    {
        return QStringLiteral("Jurnal sedang diposting dari perangkat lain. Tunggu sampai selesai, lalu sinkronisasi "
                              "lagi.");
    }

    Database &m_db;
    std::unique_ptr<QLockFile> m_file;
    bool m_server = false;
};

// A voucher number another run wrote first (the engines' unique-key errors).
bool isVoucherTaken(const DbError &e)
{
    const QString code = e.nativeCode();
    return (code == QLatin1String("1062") || code == QLatin1String("2067") || code == QLatin1String("19")
               || e.message().contains(QLatin1String("UNIQUE constraint failed")))
        && e.message().contains(QLatin1String("no_jurnal"));
}

bool isDebitNormal(const CoaModel &a)
{
    return a.saldoNormal.toUpper() == QLatin1String("DEBIT");
}

} // namespace

AccountingService::AccountingService(BaseAkuntansiRepository &repository, DatabaseSource source)
    : m_repo(repository)
    , m_source(std::move(source))
{
}

QString AccountingService::cashAccountCode(const QString &jenisKas, const CashType::Drawer &drawer)
{
    return drawer.isDrawer(jenisKas) ? QStringLiteral("1-1001") : QStringLiteral("1-1002");
}

QString AccountingService::expenseAccountCode(const QString &kategori)
{
    const QString k = kategori.toLower();
    auto any = [&k](std::initializer_list<const char *> words) {
        for (const char *w : words) {
            if (k.contains(QLatin1String(w)))
                return true;
        }
        return false;
    };
    if (any({ "gaji", "upah" }))
        return QStringLiteral("6-1001");
    if (any({ "listrik", "air", "internet", "wifi" }))
        return QStringLiteral("6-1002");
    if (any({ "sewa" }))
        return QStringLiteral("6-1003");
    if (any({ "transport", "bensin", "ongkir" }))
        return QStringLiteral("6-1004");
    if (any({ "atk", "perlengkapan" }))
        return QStringLiteral("6-1005");
    return QStringLiteral("6-1009");
}

QString AccountingService::mirrorExpenseCategory()
{
    return QStringLiteral("Setoran Konsinyasi");
}

AccountingService::SyncResult AccountingService::syncTransactionsToJournal()
{
    const QMutexLocker running(&postingLock());
    const ShopPostingLock devices(m_source());
    // A device that posts without the lock (an older copy of the program)
    // may still write a voucher this run also read as missing: the run is
    // then taken again, and skips what the other one posted.
    for (int attempt = 1;; ++attempt) {
        try {
            return postUnposted();
        } catch (const DbError &e) {
            if (!isVoucherTaken(e))
                throw;
            qWarning().noquote() << QStringLiteral("⚠️ Posting jurnal bertabrakan dengan perangkat lain:")
                                 << e.message();
            if (attempt >= 3)
                throw DbError(QStringLiteral("Jurnal sedang diposting juga dari perangkat lain. Tunggu sebentar, "
                                             "lalu sinkronisasi lagi."));
        }
    }
}

AccountingService::SyncResult AccountingService::postUnposted()
{
    Database &db = m_source();
    for (const SeedAccount &a : kChart) {
        DBHelper::ensureAccount(db, QString::fromLatin1(a.code), QString::fromUtf8(a.name), QString::fromLatin1(a.type),
            QString::fromLatin1(a.normal));
    }
    const Chart chart(m_repo.getAllCoa());
    auto acc = [&chart](const char *code) -> const CoaModel & { return chart.get(QString::fromLatin1(code)); };
    const CoaModel &kas = acc("1-1001"), &bank = acc("1-1002"), &piutang = acc("1-1003"), &persediaan = acc("1-1004"),
                   &deposit = acc("1-1005"), &hutangUsaha = acc("2-1001"), &hutangKonsinyasi = acc("2-1002"),
                   &hutangPajak = acc("2-1003"), &tabungan = acc("2-1004"), &penjualan = acc("4-1001"),
                   &sewa = acc("4-1004"), &hpp = acc("5-1001"), &modal = acc("3-1001"), &stockGap = acc("6-1006");
    for (const char *code : { "6-1001", "6-1002", "6-1003", "6-1004", "6-1005", "6-1009" })
        acc(code);
    const CashType::Drawer drawer = CashType::Drawer::of(db);
    auto cash = [&](const QString &jenisKas) -> const CoaModel & {
        return cashAccountCode(jenisKas, drawer) == QLatin1String("1-1001") ? kas : bank;
    };
    // The account says which cash types a row moved; a row it does not list
    // (a kind it does not know) keeps its own cash type.
    BooksCash books(db);
    auto cashOf = [&](Voucher &v, const std::optional<BooksCash::Share> &took, double net, const CoaModel &own,
                      const QString &note) { addCashOf(v, kas, bank, took, net, own, note); };

    const QString runStart = IsoDate::now();
    auto *file = dynamic_cast<SqliteDatabase *>(&db);
    SyncResult result;
    // Vouchers are written in batches, each batch one transaction; a fault
    // rolls back only the batch it hit, and the existence filter of each read
    // keeps a rerun from writing anything twice.
    std::optional<Transaction> batch;
    int inBatch = 0;
    auto store = [&](const Voucher &v, int &counter) {
        if (!batch)
            batch.emplace(db);
        writeVoucher(db, file, v, runStart);
        ++counter;
        if (++inBatch >= m_batchSize) {
            batch->commit();
            batch.reset();
            inBatch = 0;
        }
    };

    // Sales. A held bill is not posted until it is completed.
    forEachUnposted(
        db, "PENJUALAN", QStringLiteral("SELECT id FROM penjualan"), {}, "p",
        QStringLiteral("SELECT p.id, p.no_faktur, p.tanggal, p.total, p.bayar, p.is_hutang, p.jenis_kas, p.denda_sewa, "
                       "p.kembalian, COALESCE(p.bayar_tabungan, 0) AS bayar_tabungan, "
                       "COALESCE(p.pajak_nominal, 0) AS pajak, d.hpp, d.stok, d.sewa, h.cicilan, "
                       "h.tagihan "
                       "FROM penjualan p "
                       "LEFT JOIN (SELECT id_penjualan, SUM(")
            + ReportSql::lineCost(QStringLiteral("pd")) + QStringLiteral(") AS hpp, SUM(")
            + ReportSql::lineStockCost(QStringLiteral("pd"))
            + QStringLiteral(") AS stok, "
                             "SUM(CASE WHEN is_sewa = 1 AND id_produk <> 0 THEN subtotal ELSE 0 END) AS sewa "
                             "FROM penjualan_detail pd WHERE id_penjualan IN (%1) GROUP BY id_penjualan) d "
                             "ON d.id_penjualan = p.id "
                             "LEFT JOIN (SELECT id_penjualan, "
                             "SUM(CASE WHEN " NOT_RENTAL_RETURN_CHARGE " THEN jumlah ELSE 0 END) AS cicilan, "
                             "SUM(CASE WHEN " RENTAL_RETURN_CHARGE " THEN jumlah ELSE 0 END) AS tagihan "
                             "FROM pembayaran_hutang WHERE id_penjualan IN (%1) GROUP BY id_penjualan) h "
                             "ON h.id_penjualan = p.id "
                             "WHERE p.id IN (%1) AND COALESCE(p.status, 'completed') = 'completed'"),
        [&](const Row &r, qint64 id) {
            const double total = number(r.value(key("total")));
            // What the return charged (fine and extra charge) has a
            // voucher of its own: the sale covers the rest only.
            const double charged = std::max(number(r.value(key("denda_sewa"))), number(r.value(key("tagihan"))));
            const double t = std::max(total - charged, 0.0);
            const double h = number(r.value(key("hpp")));
            // A sale brought to nothing by its discount still took goods
            // out of stock: their cost is booked all the same.
            if (t <= 0 && h <= 0)
                return;
            const std::optional<QString> date = journalDate(r, "tanggal", QStringLiteral("Penjualan"), id);
            if (!date)
                return;
            const double bayar = number(r.value(key("bayar")));
            const double p = bayar - charged > 0 ? bayar - charged : bayar;
            const bool credit = integer(r.value(key("is_hutang"))) == 1;
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            const QString n = text(r, "no_faktur", QStringLiteral("INV-") + QString::number(id));
            double s = number(r.value(key("sewa")));
            const double c = number(r.value(key("cicilan")));
            double cashPart = t, receivable = 0;
            if (credit) {
                cashPart = limited(p - c, t);
                receivable = limited(t - cashPart, t);
            } else if (c > 0) {
                cashPart = limited(t - c, t);
                receivable = limited(c, t);
            }
            const double b = limited(number(r.value(key("bayar_tabungan"))), t);
            if (b > 0) {
                cashPart = limited(cashPart - b, t);
                receivable = limited(t - cashPart - b, t);
            }
            s = limited(s, t);
            double g = limited(t - s, t);
            // The tax the sale carried is owed to the state, not earned:
            // it leaves the shop's revenue first, then the rental's.
            const double tax = limited(number(r.value(key("pajak"))), t);
            const double taxOfGoods = std::min(tax, g);
            g -= taxOfGoods;
            s -= tax - taxOfGoods;
            Voucher v = voucher(QStringLiteral("JRN-PJ-") + QString::number(id), *date, QStringLiteral("PENJUALAN"), id,
                (s > 0 ? QStringLiteral("Kontrak Sewa / Penjualan Nota ") : QStringLiteral("Penjualan Nota ")) + n);
            if (t <= 0) {
                cashPart = 0;
                receivable = 0;
            } else if (const std::optional<BooksCash::Share> took = books.ofSale(id, t - b)) {
                cashPart = took->total();
                receivable = std::max(t - cashPart - b, 0.0);
                addCashLines(v, kas, bank, *took, QStringLiteral("Penerimaan Faktur ") + n,
                    QStringLiteral("Kembalian Faktur ") + n);
            } else {
                v.add(cash(x), cashPart, 0, QStringLiteral("Penerimaan Faktur ") + n);
            }
            v.add(tabungan, b, 0, QStringLiteral("Pembayaran dari Tabungan Pelanggan Faktur ") + n);
            v.add(piutang, receivable, 0, QStringLiteral("Piutang / Sisa DP Faktur ") + n);
            v.add(penjualan, 0, g, QStringLiteral("Penjualan Toko Faktur ") + n);
            v.add(sewa, 0, s, QStringLiteral("Pendapatan Sewa Faktur ") + n);
            v.add(hutangPajak, 0, tax, QStringLiteral("Pajak Faktur ") + n);
            v.add(hpp, h, 0, QStringLiteral("HPP Faktur ") + n);
            // Only goods that left the shelves leave the stock account; a
            // digital voucher was paid from the bill-payment deposit.
            double fromStock = std::min(number(r.value(key("stok"))), h);
            if (h - fromStock < 1e-6)
                fromStock = h;
            v.add(persediaan, 0, fromStock, QStringLiteral("Pengurangan Persediaan Faktur ") + n);
            v.add(deposit, 0, h - fromStock, QStringLiteral("Pemakaian Saldo PPOB Faktur ") + n);
            store(v, result.penjualan);
        },
        [&books](const QString &list) { books.load("penjualan", list); });

    // Purchases; a consignment receipt is stock owed to its supplier, paid
    // only by the payout.
    auto purchaseAgainst = [&](const QVariant &jenisTransaksi) -> const CoaModel & {
        const QString kind = jenisTransaksi.isNull() ? QStringLiteral("tunai") : jenisTransaksi.toString().toLower();
        return kind == QLatin1String("konsinyasi")                              ? hutangKonsinyasi
            : kind == QLatin1String("tempo") || kind == QLatin1String("kredit") ? hutangUsaha
                                                                                : kas;
    };
    forEachUnposted(
        db, "PEMBELIAN", QStringLiteral("SELECT id FROM pembelian"), {}, "b",
        QStringLiteral("SELECT b.id, b.no_faktur, b.tanggal, b.total, b.jenis_transaksi, b.supplier FROM pembelian b "
                       "WHERE b.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "total", QStringLiteral("Pembelian"));
            if (!p)
                return;
            const QString n = text(r, "no_faktur", QStringLiteral("PO-") + QString::number(id));
            const QString tail = n + QStringLiteral(" (") + text(r, "supplier") + u')';
            Voucher v = voucher(QStringLiteral("JRN-PB-") + QString::number(id), p->date, QStringLiteral("PEMBELIAN"),
                id, QStringLiteral("Pembelian Stok ") + n);
            v.add(persediaan, p->amount, 0, QStringLiteral("Pembelian Faktur ") + tail);
            const QString paid = QStringLiteral("Pembayaran/Hutang Faktur ") + tail;
            const CoaModel &against = purchaseAgainst(r.value(key("jenis_transaksi")));
            cashOf(v, &against == &kas ? books.of(id) : std::nullopt, -p->amount, against, paid);
            store(v, result.pembelian);
        },
        [&books](const QString &list) { books.load("pembelian", list); });

    // Expenses, except the mirror row of a consignment payout.
    forEachUnposted(
        db, "BIAYA", QStringLiteral("SELECT id FROM biaya WHERE kategori IS NULL OR kategori <> ?"),
        { mirrorExpenseCategory() }, "b",
        QStringLiteral(
            "SELECT b.id, b.tanggal, b.kategori, b.deskripsi, b.nominal, b.jenis_kas FROM biaya b WHERE b.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "nominal", QStringLiteral("Biaya"));
            if (!p)
                return;
            const QString k = text(r, "kategori");
            const QString d = text(r, "deskripsi");
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-BY-") + QString::number(id), p->date, QStringLiteral("BIAYA"), id,
                QStringLiteral("Biaya ") + k + QStringLiteral(" (") + d + u')');
            v.add(chart.get(expenseAccountCode(k)), p->amount, 0, k + QStringLiteral(" - ") + d);
            const QString out = QStringLiteral("Pengeluaran ") + x + QStringLiteral(": ") + k;
            cashOf(v, books.of(id), -p->amount, cash(x), out);
            store(v, result.biaya);
        },
        [&books](const QString &list) { books.load("biaya", list); });

    // Payments on credit sales.
    forEachUnposted(
        db, "HUTANG",
        QStringLiteral("SELECT id FROM pembayaran_hutang WHERE " NOT_RENTAL_RETURN_CHARGE
                       " AND (jenis_kas IS NULL OR jenis_kas <> '")
            + QString::fromLatin1(DebtLedger::kByReturn) + QStringLiteral("')"),
        {}, "h",
        QStringLiteral("SELECT h.id, h.id_penjualan, h.tanggal, h.jumlah, h.jenis_kas FROM pembayaran_hutang h "
                       "WHERE h.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "jumlah", QStringLiteral("Pelunasan"));
            if (!p)
                return;
            const QString q = QString::number(integer(r.value(key("id_penjualan"))));
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-HT-") + QString::number(id), p->date, QStringLiteral("HUTANG"), id,
                QStringLiteral("Pelunasan Piutang Penjualan #") + q);
            const QString note = QStringLiteral("Pelunasan piutang penjualan #") + q;
            std::optional<BooksCash::Share> took = books.ofDebtPayment(id);
            if (!took)
                took = books.of(id);
            cashOf(v, took, p->amount, cash(x), note);
            v.add(piutang, 0, p->amount, QStringLiteral("Pengurangan piutang usaha #") + q);
            store(v, result.hutang);
        },
        [&books](const QString &list) {
            books.load("pembayaran_hutang", list);
            books.loadCarriers(list, 'H');
        });

    // Consignment payouts: the one cash-out of a consignment cycle.
    forEachUnposted(
        db, "KONSINYASI", QStringLiteral("SELECT id FROM konsinyasi_setoran"), {}, "k",
        QStringLiteral("SELECT k.id, k.tanggal, k.total_setoran, k.catatan, k.jenis_kas FROM konsinyasi_setoran k "
                       "WHERE k.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "total_setoran", QStringLiteral("Setoran konsinyasi"));
            if (!p)
                return;
            const QString note = text(r, "catatan");
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            Voucher v = voucher(QStringLiteral("JRN-KS-") + QString::number(id), p->date, QStringLiteral("KONSINYASI"),
                id, QStringLiteral("Setoran Konsinyasi ") + note);
            v.add(hutangKonsinyasi, p->amount, 0, QStringLiteral("Pelunasan titipan konsinyasi: ") + note);
            const QString out = QStringLiteral("Setoran konsinyasi via ") + x;
            cashOf(v, books.of(id), -p->amount, cash(x), out);
            store(v, result.konsinyasi);
        },
        [&books](const QString &list) { books.load("konsinyasi_setoran", list); });

    // Savings movements; savings spent on a sale are in the sale's voucher.
    forEachUnposted(
        db, "TABUNGAN",
        QStringLiteral("SELECT id FROM tabungan_mutasi t WHERE UPPER(jenis) IN ('SETOR', 'KEMBALIAN', 'TARIK') AND ")
            + SavingsLedger::standingSql(QStringLiteral("t")),
        {}, "t",
        QStringLiteral("SELECT t.id, t.tanggal, t.jenis, t.nominal, t.jenis_kas, t.catatan FROM tabungan_mutasi t "
                       "WHERE t.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const std::optional<Posting> p = postingOf(r, id, "nominal", QStringLiteral("Tabungan"));
            if (!p)
                return;
            const QString j = text(r, "jenis", QStringLiteral("SETOR")).toUpper();
            const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
            const QString note = text(r, "catatan");
            QString m = j == QLatin1String("TARIK") ? QStringLiteral("Penarikan Tabungan Pelanggan")
                : j == QLatin1String("KEMBALIAN")   ? QStringLiteral("Kembalian Masuk Tabungan Pelanggan")
                                                    : QStringLiteral("Setoran Tabungan Pelanggan");
            if (!note.isEmpty())
                m += QStringLiteral(": ") + note;
            Voucher v
                = voucher(QStringLiteral("JRN-TB-") + QString::number(id), p->date, QStringLiteral("TABUNGAN"), id, m);
            std::optional<BooksCash::Share> took
                = j == QLatin1String("KEMBALIAN") ? books.ofSavingsChange(id) : std::nullopt;
            if (!took)
                took = books.of(id);
            if (j == QLatin1String("TARIK")) {
                v.add(tabungan, p->amount, 0, m);
                cashOf(v, took, -p->amount, cash(x), QStringLiteral("Pengeluaran kas penarikan tabungan (") + x + u')');
            } else {
                cashOf(v, took, p->amount, cash(x), QStringLiteral("Penerimaan kas tabungan (") + x + u')');
                v.add(tabungan, 0, p->amount, m);
            }
            store(v, result.tabungan);
        },
        [&books](const QString &list) {
            books.load("tabungan_mutasi", list);
            books.loadCarriers(list, 'T');
        });

    // Returns. Goods back from a customer take their revenue back and
    // their cost back into stock; goods back to a supplier bring the money
    // back, or lower the debt of a purchase not yet paid.
    {
        const std::vector<qint64> ids = unposted(db, kReturTipe, QStringLiteral("SELECT id FROM retur"));
        inLists(ids, [&](const QString &list) {
            books.load("retur", list);
            QHash<qint64, double> cost;
            for (const Row &l : db.query(ReportSql::returnCost(QStringLiteral("r.id IN (%1)").arg(list))))
                cost[integer(l.value(key("id_retur")))] = number(l.value(key("modal")));
            // What goods given back to a supplier were worth in stock.
            QHash<qint64, double> outCost;
            for (const Row &l : db.query(QStringLiteral("SELECT id_transaksi, SUM(qty * harga_modal) AS modal FROM "
                                                        "inventory WHERE referensi = 'RETUR_BELI' AND id_transaksi "
                                                        "IN (%1) GROUP BY id_transaksi")
                                             .arg(list)))
                outCost[integer(l.value(key("id_transaksi")))] = number(l.value(key("modal")));
            // A sale return's own rows say what left the till; what they
            // leave of its refund lowered the sale's debt and moved no money.
            QHash<qint64, double> leftTill;
            for (const Row &l : db.query(QStringLiteral("SELECT id_retur, SUM(nominal) AS nominal FROM "
                                                        "retur_pembayaran WHERE id_retur IN (%1) GROUP BY id_retur")
                                             .arg(list)))
                leftTill[integer(l.value(key("id_retur")))] = number(l.value(key("nominal")));
            const Rows rows = db.query(
                QStringLiteral("SELECT r.id, r.jenis, r.no_retur, r.no_faktur_asal, r.tanggal, r.total_nominal, "
                               "r.jenis_kas, (SELECT b.jenis_transaksi FROM pembelian b WHERE r.jenis = 'BELI' AND "
                               "b.no_faktur = r.no_faktur_asal ORDER BY b.id LIMIT 1) AS jenis_pembelian, "
                               "(SELECT COALESCE(p.pajak_nominal, 0) FROM penjualan p WHERE r.jenis = 'JUAL' AND "
                               "p.no_faktur = r.no_faktur_asal ORDER BY p.id LIMIT 1) AS pajak_asal, "
                               "(SELECT p.total FROM penjualan p WHERE r.jenis = 'JUAL' AND "
                               "p.no_faktur = r.no_faktur_asal ORDER BY p.id LIMIT 1) AS total_asal, "
                               "%2 AS sebelum FROM retur r WHERE r.id IN (%1) AND ")
                    .arg(list, QLatin1String(ReportSql::kRefundedBefore))
                + notPosted("r", kReturTipe) + QStringLiteral(" ORDER BY r.id"));
            for (const Row &r : rows) {
                const qint64 id = integer(r.value(key("id")));
                const bool fromCustomer = text(r, "jenis") == QLatin1String("JUAL");
                if (!fromCustomer && text(r, "jenis") != QLatin1String("BELI"))
                    continue;
                const double amount = number(r.value(key("total_nominal")));
                const double h = fromCustomer ? cost.value(id) : outCost.value(id);
                if (amount <= 0 && h <= 0)
                    continue;
                const std::optional<QString> date = journalDate(r, "tanggal", QStringLiteral("Retur"), id);
                if (!date)
                    continue;
                const QString noRetur = text(r, "no_retur", QStringLiteral("RETUR-") + QString::number(id));
                const QString x = text(r, "jenis_kas", QStringLiteral("Kas"));
                if (fromCustomer) {
                    const QString asal = text(r, "no_faktur_asal", QStringLiteral("-"));
                    Voucher v = voucher(QStringLiteral("JRN-RJ-") + QString::number(id), *date,
                        QString::fromLatin1(kReturTipe), id,
                        QStringLiteral("Retur Penjualan ") + noRetur + QStringLiteral(" (Faktur ") + asal + u')');
                    // A refund carries the sale's tax in the share of its total it
                    // gives back: that part leaves the tax owed, not the revenue.
                    const double saleTotal = number(r.value(key("total_asal")));
                    const double saleTax = number(r.value(key("pajak_asal")));
                    const double tax
                        = SaleRefund::taxShare(amount, saleTax, saleTotal, number(r.value(key("sebelum"))));
                    v.add(penjualan, amount - tax, 0, QStringLiteral("Retur Penjualan Faktur ") + asal);
                    if (tax > 0)
                        v.add(hutangPajak, tax, 0, QStringLiteral("PPN retur ") + noRetur);
                    const QString out = QStringLiteral("Pengembalian uang retur ") + noRetur;
                    const double owed = leftTill.contains(id) ? std::max(0.0, amount - leftTill.value(id)) : 0.0;
                    cashOf(v, books.of(id), -(amount - owed), cash(x), out);
                    if (owed > 0)
                        v.add(piutang, 0, owed, QStringLiteral("Pengurangan piutang retur ") + noRetur);
                    v.add(persediaan, h, 0, QStringLiteral("Barang kembali retur ") + noRetur);
                    v.add(hpp, 0, h, QStringLiteral("Pengurangan HPP retur ") + noRetur);
                    store(v, result.retur);
                } else {
                    // The money comes back into the chosen cash type; a
                    // named purchase not paid yet has its debt lowered.
                    const CoaModel &paid = purchaseAgainst(r.value(key("jenis_pembelian")));
                    Voucher v = voucher(QStringLiteral("JRN-RB-") + QString::number(id), *date,
                        QString::fromLatin1(kReturTipe), id, QStringLiteral("Retur Pembelian ") + noRetur);
                    const QString in = QStringLiteral("Uang kembali retur pembelian ") + noRetur;
                    cashOf(v, &paid == &kas ? books.of(id) : std::nullopt, amount, &paid == &kas ? cash(x) : paid, in);
                    // The stock loses what the goods were worth in it; a refund
                    // below or above that is a loss or gain on the stock.
                    const double worth = outCost.contains(id) ? h : amount;
                    const double gap = worth - amount;
                    v.add(stockGap, gap > 0 ? gap : 0, gap < 0 ? -gap : 0,
                        QStringLiteral("Selisih nilai retur pembelian ") + noRetur);
                    v.add(persediaan, 0, worth, QStringLiteral("Barang keluar retur pembelian ") + noRetur);
                    store(v, result.retur);
                }
            }
        });
    }

    // Stock that changed worth without a purchase, sale or return: a count
    // (its first on a product is the opening stock, the owner's capital) and
    // consignment goods given back to their supplier, who is owed that much
    // less. Each at the value the movement put on the stock.
    forEachUnposted(db, kStockTipe,
        QStringLiteral("SELECT id FROM inventory WHERE referensi IN ('") + StockCorrections::kReferensiPenyesuaian
            + QStringLiteral("', 'Retur Konsinyasi')"),
        {}, "i",
        QStringLiteral("SELECT i.id, i.jenis, i.qty, i.harga_modal, i.referensi, i.no_referensi, i.nama_produk, "
                       "i.timestamp, (SELECT COUNT(*) FROM inventory e WHERE e.id_produk = i.id_produk AND "
                       "e.id < i.id) AS earlier FROM inventory i WHERE i.id IN (%1)"),
        [&](const Row &r, qint64 id) {
            const double worth = std::abs(number(r.value(key("qty")))) * number(r.value(key("harga_modal")));
            if (!(worth > 0))
                return;
            const std::optional<QString> date = journalDate(r, "timestamp", QStringLiteral("Mutasi stok"), id);
            if (!date)
                return;
            const bool in = text(r, "jenis") == QLatin1String("IN");
            const bool count = text(r, "referensi") == StockCorrections::kReferensiPenyesuaian;
            const QString what = text(r, "nama_produk") + QStringLiteral(" (") + text(r, "no_referensi") + u')';
            if (count) {
                const bool opening = in && integer(r.value(key("earlier"))) == 0;
                Voucher v
                    = voucher(QStringLiteral("JRN-ST-") + QString::number(id), *date, QString::fromLatin1(kStockTipe),
                        id, (opening ? QStringLiteral("Stok Awal ") : QStringLiteral("Stock Opname ")) + what);
                if (in) {
                    v.add(persediaan, worth, 0, QStringLiteral("Stok masuk ") + what);
                    v.add(opening ? modal : stockGap, 0, worth,
                        (opening ? QStringLiteral("Modal stok awal ") : QStringLiteral("Selisih lebih stok ")) + what);
                } else {
                    v.add(stockGap, worth, 0, QStringLiteral("Selisih kurang stok ") + what);
                    v.add(persediaan, 0, worth, QStringLiteral("Stok keluar ") + what);
                }
                store(v, result.persediaan);
            } else {
                Voucher v = voucher(QStringLiteral("JRN-ST-") + QString::number(id), *date,
                    QString::fromLatin1(kStockTipe), id, QStringLiteral("Retur Konsinyasi ") + what);
                v.add(hutangKonsinyasi, worth, 0, QStringLiteral("Titipan dikembalikan ") + what);
                v.add(persediaan, 0, worth, QStringLiteral("Barang titipan keluar ") + what);
                store(v, result.persediaan);
            }
        });

    if (batch)
        batch->commit();
    batch.reset();

    // What rental returns charged (fine and extra charge), whenever the
    // call at the return did not write it: a sale that carries a fine, or
    // whose return recorded a charge, and has no charge voucher yet.
    QHash<qint64, double> charges;
    for (const Row &r : db.query(QStringLiteral("SELECT c.id_penjualan, SUM(c.jumlah) AS tagihan FROM "
                                                "pembayaran_hutang c WHERE " RENTAL_RETURN_CHARGE_OF("c") " AND ")
             + notPosted("c", "DENDA_SEWA", "id_penjualan") + QStringLiteral(" GROUP BY c.id_penjualan")))
        charges.insert(integer(r.value(key("id_penjualan"))), number(r.value(key("tagihan"))));
    std::vector<qint64> charged = idsOf(db.queryTable(
        QStringLiteral("SELECT p.id FROM penjualan p WHERE p.denda_sewa > 0 AND ") + notPosted("p", "DENDA_SEWA")));
    for (auto it = charges.cbegin(); it != charges.cend(); ++it)
        charged.push_back(it.key());
    std::sort(charged.begin(), charged.end());
    charged.erase(std::unique(charged.begin(), charged.end()), charged.end());
    inLists(charged, [&](const QString &list) {
        for (const Row &r : db.query(QStringLiteral("SELECT p.id, p.no_faktur, p.jenis_kas, p.denda_sewa, "
                                                    "p.waktu_kembali_aktual FROM penjualan p WHERE p.id IN (%1) AND "
                                                    "COALESCE(p.status, 'completed') = 'completed' ORDER BY p.id")
                                         .arg(list))) {
            const qint64 id = integer(r.value(key("id")));
            recordReturnSewaJournal(id, text(r, "jenis_kas", QStringLiteral("Kas")),
                text(r, "no_faktur", QStringLiteral("INV-") + QString::number(id)),
                std::max(number(r.value(key("denda_sewa"))), charges.value(id)), text(r, "waktu_kembali_aktual"));
        }
    });
    return result;
}

void AccountingService::recordReturnSewaJournal(
    qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double denda, const QString &waktuKembali)
{
    if (denda <= 0)
        return;
    try {
        Database &db = m_source();
        if (m_repo.isReferensiJurnalExists(QStringLiteral("DENDA_SEWA"), idPenjualan))
            return;
        if (!m_repo.isReferensiJurnalExists(QStringLiteral("PENJUALAN"), idPenjualan)) {
            // Not posted yet: the posting writes the charge after the sale. A
            // charge that takes the whole total leaves no sale voucher to wait for.
            const std::optional<Row> sale = db.queryOne(
                QStringLiteral(
                    "SELECT p.total, p.denda_sewa, (SELECT SUM(c.jumlah) FROM pembayaran_hutang c WHERE "
                    "c.id_penjualan = p.id AND " RENTAL_RETURN_CHARGE_OF("c") ") AS tagihan "
                                                                              "FROM penjualan p WHERE p.id = ?"),
                { idPenjualan });
            if (!sale
                || real(sale->value(key("total")))
                        - std::max(real(sale->value(key("denda_sewa"))), real(sale->value(key("tagihan"))))
                    > 0)
                return;
        }
        // The fine is revenue of the rental's own date, as the profit report
        // counts it with the rental's lines, so each period's books equal its
        // report; the money came in on the day of the return. On another day
        // the fine is owed from the rental's date and settled at the return.
        QString back = waktuKembali;
        if (back.trimmed().isEmpty()) {
            back = db.scalar(QStringLiteral("SELECT waktu_kembali_aktual FROM penjualan WHERE id = ?"), { idPenjualan })
                       .toString();
        }
        const QDateTime when = IsoDate::parse(back);
        const QString date = IsoDate::dateText(when.isValid() ? when.date() : QDate::currentDate());
        const QDateTime rented = IsoDate::parse(
            db.scalar(QStringLiteral("SELECT tanggal FROM penjualan WHERE id = ?"), { idPenjualan }).toString());
        const QString earned = rented.isValid() ? IsoDate::dateText(rented.date()) : date;
        const Chart chart(m_repo.getAllCoa());
        Voucher v = voucher(QStringLiteral("JRN-DS-") + QString::number(idPenjualan), earned,
            QStringLiteral("DENDA_SEWA"), idPenjualan, QStringLiteral("Denda Pengembalian Sewa Faktur ") + noFaktur);
        // The return took its charges as payments carried by the contract:
        // the account says which cash types took them. A charge stored by
        // older versions without such payments keeps the given cash type.
        QStringList charges;
        for (const Row &c :
            db.query(QStringLiteral("SELECT id FROM pembayaran_hutang WHERE id_penjualan = ? AND " RENTAL_RETURN_CHARGE
                                    " ORDER BY id"),
                { idPenjualan }))
            charges << QString::number(integer(c.value(key("id"))));
        const std::optional<BooksCash::Share> took = charges.isEmpty()
            ? std::nullopt
            : BooksCash::sumOf(db, CashFilter::rows(QStringLiteral("pembayaran_hutang"), charges.join(u',')));
        const auto cashIn = [&](Voucher &into) {
            addCashOf(into, chart.get(QStringLiteral("1-1001")), chart.get(QStringLiteral("1-1002")), took, denda,
                chart.get(cashAccountCode(jenisKas, CashType::Drawer::of(db))),
                QStringLiteral("Penerimaan Denda Sewa Faktur ") + noFaktur);
        };
        const CoaModel &piutang = chart.get(QStringLiteral("1-1003"));
        const bool owedFirst = earned != date;
        if (owedFirst)
            v.add(piutang, denda, 0, QStringLiteral("Piutang Denda Sewa Faktur ") + noFaktur);
        else
            cashIn(v);
        v.add(
            chart.get(QStringLiteral("4-1004")), 0, denda, QStringLiteral("Pendapatan Denda Sewa Faktur ") + noFaktur);
        v.header.createdAt = IsoDate::now();
        Transaction t(db);
        m_repo.insertJurnal(v.header, v.lines);
        if (owedFirst) {
            Voucher paid = voucher(QStringLiteral("JRN-DK-") + QString::number(idPenjualan), date,
                QString::fromLatin1(kDendaKasTipe), idPenjualan,
                QStringLiteral("Penerimaan Denda Sewa Faktur ") + noFaktur);
            cashIn(paid);
            paid.add(piutang, 0, denda, QStringLiteral("Pelunasan Piutang Denda Sewa Faktur ") + noFaktur);
            paid.header.createdAt = IsoDate::now();
            m_repo.insertJurnal(paid.header, paid.lines);
        }
        t.commit();
    } catch (const DbError &e) {
        qWarning().noquote()
            << QStringLiteral("⚠️ Jurnal denda sewa #%1 gagal: %2").arg(idPenjualan).arg(e.message());
    }
}

AccountingService::BukuBesar AccountingService::getBukuBesar(
    qint64 idCoa, const QString &startDate, const QString &endDate)
{
    const std::optional<CoaModel> coa = m_repo.getCoaById(idCoa);
    if (!coa)
        throw DbError(QStringLiteral("Akun tidak ditemukan"));
    const bool debitNormal = isDebitNormal(*coa);
    BukuBesar b;
    b.coa = *coa;
    const BaseAkuntansiRepository::SaldoAwal opening = m_repo.getSaldoAwalCoa(idCoa, startDate);
    b.saldoAwal = debitNormal ? opening.debit - opening.kredit : opening.kredit - opening.debit;
    double running = b.saldoAwal;
    b.mutasi = m_repo.getBukuBesarMutasiTable(idCoa, endDate, startDate);
    const int debitColumn = b.mutasi.columnIndex(key("debit"));
    const int kreditColumn = b.mutasi.columnIndex(key("kredit"));
    const int runningColumn = b.mutasi.addColumn(QStringLiteral("saldo_berjalan"));
    for (qsizetype i = 0; i < b.mutasi.rowCount(); ++i) {
        const double d = number(b.mutasi.cell(i, debitColumn));
        const double k = number(b.mutasi.cell(i, kreditColumn));
        running += debitNormal ? d - k : k - d;
        b.mutasi.setCell(i, runningColumn, running);
        b.totalDebit += d;
        b.totalKredit += k;
    }
    b.saldoAkhir = running;
    return b;
}

AccountingService::NeracaSaldo AccountingService::getNeracaSaldo(const QString &asOfDate)
{
    NeracaSaldo n;
    n.asOfDate = asOfDate;
    const QHash<qint64, BaseAkuntansiRepository::SaldoAwal> sums = m_repo.getSaldoPerCoa(asOfDate);
    for (const CoaModel &a : m_repo.getAllCoa()) {
        if (!a.id)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        if (s.debit <= 0 && s.kredit <= 0)
            continue;
        NeracaSaldoRow row;
        row.coa = a;
        const double net = isDebitNormal(a) ? s.debit - s.kredit : s.kredit - s.debit;
        const bool onDebit = isDebitNormal(a) == (net >= 0);
        (onDebit ? row.debit : row.kredit) = std::abs(net);
        n.totalDebit += row.debit;
        n.totalKredit += row.kredit;
        n.accounts.append(row);
    }
    n.selisih = std::abs(n.totalDebit - n.totalKredit);
    n.isBalanced = n.selisih < 1;
    return n;
}

namespace {

using Sums = QHash<qint64, BaseAkuntansiRepository::SaldoAwal>;

AccountingService::LabaRugi labaRugiOf(
    const QList<CoaModel> &accounts, const Sums &sums, const QString &startDate, const QString &endDate)
{
    AccountingService::LabaRugi l;
    l.startDate = startDate;
    l.endDate = endDate;
    for (const CoaModel &a : accounts) {
        QList<AccountingService::SectionRow> *list = nullptr;
        double *total = nullptr;
        if (a.tipe == QLatin1String("PENDAPATAN")) {
            list = &l.pendapatanList;
            total = &l.totalPendapatan;
        } else if (a.tipe == QLatin1String("HPP")) {
            list = &l.hppList;
            total = &l.totalHpp;
        } else if (a.tipe == QLatin1String("BEBAN")) {
            list = &l.bebanList;
            total = &l.totalBeban;
        }
        if (!a.id || !list)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        const double nominal = list == &l.pendapatanList ? s.kredit - s.debit : s.debit - s.kredit;
        if (std::abs(nominal) > 0.001) {
            list->append({ a, nominal });
            *total += nominal;
        }
    }
    l.labaKotor = l.totalPendapatan - l.totalHpp;
    l.labaBersih = l.totalPendapatan - l.totalHpp - l.totalBeban;
    return l;
}

} // namespace

AccountingService::LabaRugi AccountingService::getLaporanLabaRugi(const QString &startDate, const QString &endDate)
{
    const Sums sums = m_repo.getSaldoPerCoa(endDate, startDate);
    return labaRugiOf(m_repo.getAllCoa(), sums, startDate, endDate);
}

AccountingService::Neraca AccountingService::getLaporanNeraca(const QString &asOfDate)
{
    Neraca n;
    n.asOfDate = asOfDate;
    const QList<CoaModel> accounts = m_repo.getAllCoa();
    const Sums sums = m_repo.getSaldoPerCoa(asOfDate);
    // The earnings count from 2000 on; with no older lines (the usual case)
    // those are the sums just read, so the journal is read once.
    const bool older = !m_repo.getJurnalList(QString(), QStringLiteral("1999-12-31"), QString(), 1).isEmpty();
    const Sums since2000 = older ? m_repo.getSaldoPerCoa(asOfDate, QStringLiteral("2000-01-01")) : sums;
    const double earnings = labaRugiOf(accounts, since2000, QStringLiteral("2000-01-01"), asOfDate).labaBersih;
    for (const CoaModel &a : accounts) {
        QList<SectionRow> *list = nullptr;
        double *total = nullptr;
        if (a.tipe == QLatin1String("ASET")) {
            list = &n.asetList;
            total = &n.totalAset;
        } else if (a.tipe == QLatin1String("KEWAJIBAN")) {
            list = &n.liabilitasList;
            total = &n.totalLiabilitas;
        } else if (a.tipe == QLatin1String("EKUITAS")) {
            list = &n.ekuitasList;
            total = &n.totalEkuitas;
        }
        if (!a.id || !list)
            continue;
        const BaseAkuntansiRepository::SaldoAwal s = sums.value(*a.id);
        const double nominal = list == &n.asetList ? s.debit - s.kredit : s.kredit - s.debit;
        if (std::abs(nominal) > 0.001) {
            list->append({ a, nominal });
            *total += nominal;
        }
    }
    if (std::abs(earnings) > 0.001) {
        CoaModel current;
        current.kodeAkun = QStringLiteral("3-1003");
        current.namaAkun = QStringLiteral("Laba Periode Berjalan");
        current.tipe = QStringLiteral("EKUITAS");
        current.saldoNormal = QStringLiteral("KREDIT");
        n.ekuitasList.append({ current, earnings });
        n.totalEkuitas += earnings;
    }
    n.totalLiabilitasEkuitas = n.totalLiabilitas + n.totalEkuitas;
    n.selisih = std::abs(n.totalAset - n.totalLiabilitasEkuitas);
    n.isBalanced = n.selisih < 1;
    return n;
}
