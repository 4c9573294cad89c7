#include "accounting_service.h"

#include "books_cash.h"
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "formats/iso_date.h"
#include "posting_run.h"
#include "posting_support.h"
#include "repositories/base/cash_account.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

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
    using namespace posting;
    Database &db = m_source();
    for (const SeedAccount &a : kChart) {
        DBHelper::ensureAccount(db, QString::fromLatin1(a.code), QString::fromUtf8(a.name), QString::fromLatin1(a.type),
            QString::fromLatin1(a.normal));
    }
    PostingRun run(db, m_repo.getAllCoa(), m_batchSize);
    run.sales();
    run.purchases();
    run.expenses();
    run.debtPayments();
    run.consignmentPayouts();
    run.savings();
    run.returns();
    run.stockWorth();
    run.finish();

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
    return run.result();
}

void AccountingService::recordReturnSewaJournal(
    qint64 idPenjualan, const QString &jenisKas, const QString &noFaktur, double denda, const QString &waktuKembali)
{
    using namespace posting;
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
