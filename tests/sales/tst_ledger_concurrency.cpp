#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "database/sqlite_database.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "repositories/base/faktur_numbers.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <functional>
#include <latch>
#include <thread>

using namespace sales;

namespace {

constexpr int kRounds = 15;

// A second connection to the same database, as another till would have.
std::unique_ptr<Database> connectAgain(Database &db)
{
    if (auto *server = dynamic_cast<MysqlDatabase *>(&db))
        return MysqlDatabase::open(server->settings());
    return SqliteDatabase::open(static_cast<SqliteDatabase &>(db).path());
}

struct Till {
    Database &db;
    SqlTransaksiRepository &sales;
    int device; // 0 or 1
};

// The return repository of an engine over one till's own connection.
std::unique_ptr<BaseReturRepository> returRepoFor(const QString &engine, Database &db)
{
    DatabaseSource own = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlReturRepository>(own);
    return std::make_unique<SqliteReturRepository>(own);
}

// Two tills, each on its own connection in its own thread, start together and
// run `work` kRounds times. Returns the errors they met.
QStringList onTwoTills(const QString &engine, Database &db, const std::function<void(Till &, int round)> &work)
{
    QMutex lock;
    QStringList errors;
    std::latch start(2);
    auto till = [&](int device) {
        try {
            auto own = connectAgain(db);
            auto repo = repoFor(engine, *own);
            Till t { *own, *repo, device };
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round)
                work(t, round);
        } catch (const DbError &e) {
            QMutexLocker l(&lock);
            errors << e.message();
        }
    };
    std::thread a(till, 0);
    std::thread b(till, 1);
    a.join();
    b.join();
    return errors;
}

double sum(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toDouble();
}

qint64 addCustomer(Database &db, const QString &noHp, double saldo)
{
    return db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), noHp },
            { QStringLiteral("saldo_tabungan"), saldo } });
}

qint64 storeDebt(BaseTransaksiRepository &repo, const QString &noFaktur, double total, double bayar)
{
    Row header = saleHeader(noFaktur, total, bayar);
    header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    Rows lines;
    return repo.simpanPenjualan(header, lines);
}

qint64 storeContract(BaseTransaksiRepository &repo, qint64 idProduk, int n, double total, double bayar)
{
    SaleToSave rent;
    rent.header = saleHeader(QStringLiteral("0811/budi/%1").arg(n + 1, 5, 10, QLatin1Char('0')), total, bayar);
    rent.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
    rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
    rent.header.insert(QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-01-10T10:00:00.000"));
    Row line = saleLine(idProduk, QStringLiteral("Tenda"), 2, 100);
    line.insert(QStringLiteral("is_sewa"), 1);
    line.insert(QStringLiteral("durasi_sewa"), 3.0);
    line.insert(QStringLiteral("satuan_durasi"), QStringLiteral("Hari"));
    rent.lines = { line };
    return repo.simpanPenjualanLengkap(rent).id;
}

// Each movement of the customer starts from the balance the one before left.
void verifySavingsChain(Database &db, qint64 idKonsumen, double start)
{
    const Rows moves = db.query(
        QStringLiteral("SELECT saldo_sebelum, saldo_sesudah FROM tabungan_mutasi WHERE id_konsumen = ? ORDER BY id"),
        { idKonsumen });
    double balance = start;
    for (const Row &m : moves) {
        QCOMPARE(m.value(QStringLiteral("saldo_sebelum")).toDouble(), balance);
        balance = m.value(QStringLiteral("saldo_sesudah")).toDouble();
    }
}

// One product received at 1000 under a number made before the save, as the
// purchase screen makes it.
void storePurchase(Database &db, const QString &engine, qint64 idProduk, const QString &noFaktur)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    std::unique_ptr<SqlPembelianRepository> repo;
    if (engine == QLatin1String("mysql"))
        repo = std::make_unique<MysqlPembelianRepository>(source);
    else
        repo = std::make_unique<SqlitePembelianRepository>(source);
    const QString now = QStringLiteral("2026-12-15T08:00:00.000");
    StokMasukLine line;
    line.idProduk = idProduk;
    line.qty = 1;
    line.hargaModal = 1000;
    line.detail = { { QStringLiteral("id_produk"), idProduk },
        { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("qty"), 1.0 },
        { QStringLiteral("harga_modal_per_unit"), 1000.0 }, { QStringLiteral("subtotal"), 1000.0 } };
    line.movement
        = { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
              { QStringLiteral("jenis"), QStringLiteral("IN") }, { QStringLiteral("qty"), 1.0 },
              { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("referensi"), QStringLiteral("Pembelian") },
              { QStringLiteral("no_faktur"), noFaktur }, { QStringLiteral("no_referensi"), noFaktur },
              { QStringLiteral("keterangan"), QStringLiteral("Pembelian dari Supplier") },
              { QStringLiteral("id_user"), 0 }, { QStringLiteral("timestamp"), now } };
    repo->simpanPembelian({ { QStringLiteral("no_faktur"), noFaktur }, { QStringLiteral("tanggal"), now },
                              { QStringLiteral("created_at"), now }, { QStringLiteral("total"), 1000.0 } },
        { line });
}

// The invoice numbers stored in `table`.
QSet<QString> storedNumbers(Database &db, const QString &table)
{
    QSet<QString> numbers;
    for (const Row &r : db.query(QStringLiteral("SELECT no_faktur FROM ") + table))
        numbers.insert(r.value(QStringLiteral("no_faktur")).toString());
    return numbers;
}

// What both tills' rounds are numbered when each takes the next free number.
QSet<QString> bothTillsNumbers()
{
    QSet<QString> expected;
    for (int i = 1; i <= 2 * kRounds; ++i)
        expected.insert(QStringLiteral("12345/toko/%1").arg(i, 5, 10, QLatin1Char('0')));
    return expected;
}

} // namespace

// Two tills writing the same ledger row at the same moment: every payment,
// savings movement and stock return counts exactly once.
class TstLedgerConcurrency : public zt::TestCase {
    Q_OBJECT

private slots:
    // Ten units, two tills each selling one at a time at once: exactly ten
    // sales are stored, the rest are refused, and the stock ends at 0.
    void lastUnitsSoldOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void lastUnitsSoldOnce()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        const qint64 roti = addProduct(*db, QStringLiteral("Roti"), 10, true);
        QMutex lock;
        int refused = 0;
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            SaleToSave sale;
            sale.header = saleHeader(
                QStringLiteral("00000/guest/%1%2").arg(t.device).arg(round, 3, 10, QLatin1Char('0')), 2000, 2000);
            sale.lines = { saleLine(roti, QStringLiteral("Roti"), 1, 2000) };
            try {
                t.sales.simpanPenjualanLengkap(sale);
            } catch (const LimitRefused &e) {
                QMutexLocker l(&lock);
                if (e.message() == QLatin1String("Stok tidak cukup! Tersedia: 0 (Roti)"))
                    ++refused;
            }
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(stockOf(*db, roti), 0.0);
        QCOMPARE(count(*db, QStringLiteral("penjualan")), qint64(10));
        QCOMPARE(refused, 2 * kRounds - 10);
    }

    void instalmentsAddUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void instalmentsAddUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = storeDebt(*repo, QStringLiteral("0811/budi/00001"), 1000000, 0);
        const QStringList errors
            = onTwoTills(engine, *db, [&](Till &t, int) { t.sales.bayarCicilan(id, QStringLiteral("Kas"), 30000); });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const double paid = 2 * kRounds * 30000.0;
        QCOMPARE(sum(*db, QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang")), paid);
        const Row sale = *repo->getPenjualanById(id);
        QCOMPARE(sale.value(QStringLiteral("bayar")).toDouble(), paid);
        QCOMPARE(sale.value(QStringLiteral("is_hutang")).toLongLong(), 1);
    }

    // Two PCs paying 60.000 of a 100.000 debt at the same moment: the one
    // that waited for the other's lock finds 40.000 left and is refused, so
    // 60.000 is booked once.
    void instalmentsNeverPassTheDebt_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void instalmentsNeverPassTheDebt()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = storeDebt(*repo, QStringLiteral("0811/budi/00001"), 100000, 0);
        // A till stops at its first refusal: each meets one.
        const QStringList errors
            = onTwoTills(engine, *db, [&](Till &t, int) { t.sales.bayarCicilan(id, QStringLiteral("Kas"), 60000); });
        QCOMPARE(errors.size(), 2);
        for (const QString &e : errors)
            QVERIFY2(
                e.contains(QStringLiteral("Jumlah bayar Rp 60.000 melebihi sisa hutang Rp 40.000")), qPrintable(e));
        QCOMPARE(sum(*db, QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang")), 60000.0);
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang")), qint64(1));
        const Row sale = *repo->getPenjualanById(id);
        QCOMPARE(sale.value(QStringLiteral("bayar")).toDouble(), 60000.0);
        QCOMPARE(sale.value(QStringLiteral("kembalian")).toDouble(), 0.0);
        QCOMPARE(sale.value(QStringLiteral("is_hutang")).toLongLong(), 1);
    }

    void oldDebtPaymentsAddUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void oldDebtPaymentsAddUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        storeDebt(*repo, QStringLiteral("0811/budi/00001"), 200000, 0);
        storeDebt(*repo, QStringLiteral("0811/budi/00002"), 500000, 100000);
        const QStringList errors = onTwoTills(engine, *db,
            [&](Till &t, int) { t.sales.bayarHutangLama(QStringLiteral("0811"), QStringLiteral("Kas"), 15000); });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const double paid = 2 * kRounds * 15000.0; // 450,000: the first debt settled, the second in part
        QCOMPARE(sum(*db, QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang")), paid);
        QCOMPARE(sum(*db, QStringLiteral("SELECT SUM(bayar) FROM penjualan")), 100000 + paid);
        const Rows open = repo->getHutangByNoHp(QStringLiteral("0811"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("bayar")).toDouble(), 350000.0);
    }

    // Each till extends its own contract with the one customer's savings.
    void savingsUsedByExtensionsAddUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savingsUsedByExtensionsAddUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 customer = addCustomer(*db, QStringLiteral("0811"), 100000);
        const qint64 tenda = addProduct(*db, QStringLiteral("Tenda"), 10, true);
        const qint64 contracts[2]
            = { storeContract(*repo, tenda, 0, 200, 200), storeContract(*repo, tenda, 1, 200, 200) };
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            PerpanjangSewaInput in;
            in.idPenjualan = contracts[t.device];
            in.waktuKembaliBaru = QDateTime(QDate(2026, 1, 11 + round), QTime(10, 0));
            in.biayaPerpanjangan = 1000;
            in.tambahanDurasi = 1;
            in.satuanDurasi = QStringLiteral("Hari");
            in.bayarTabungan = 1000;
            in.jenisKas = QStringLiteral("Kas");
            t.sales.perpanjangSewa(in);
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const double used = 2 * kRounds * 1000.0;
        QCOMPARE(
            sum(*db, QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { customer }), 100000 - used);
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), qint64(2 * kRounds));
        QCOMPARE(count(*db, QStringLiteral("penjualan"), QStringLiteral("status_sewa = 'perpanjangan'")),
            qint64(2 * kRounds));
        verifySavingsChain(*db, customer, 100000);
    }

    // One till deletes sales paid with savings while the other deposits.
    void savingsReversedOnDeleteAddUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savingsReversedOnDeleteAddUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 customer = addCustomer(*db, QStringLiteral("0811"), 100000);
        DatabaseSource source = [&db]() -> Database & { return *db; };
        std::unique_ptr<BaseKonsumenRepository> konsumen;
        if (engine == QLatin1String("mysql"))
            konsumen = std::make_unique<MysqlKonsumenRepository>(source);
        else
            konsumen = std::make_unique<SqliteKonsumenRepository>(source);
        QList<qint64> paidWithSavings;
        for (int i = 0; i < kRounds; ++i) {
            const qint64 id
                = storeDebt(*repo, QStringLiteral("0811/budi/%1").arg(i + 1, 5, 10, QLatin1Char('0')), 2000, 2000);
            konsumen->pakaiTabunganBelanja({ .idKonsumen = customer, .idPenjualan = id, .nominal = 2000 });
            paidWithSavings << id;
        }
        const double before = 100000 - kRounds * 2000.0;
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            if (t.device == 0) {
                if (!t.sales.deletePenjualan(paidWithSavings.at(round)))
                    throw DbError(QStringLiteral("penjualan tidak terhapus"));
                return;
            }
            DatabaseSource own = [&t]() -> Database & { return t.db; };
            if (engine == QLatin1String("mysql"))
                MysqlKonsumenRepository(own).setorTabungan({ .idKonsumen = customer, .nominal = 500 });
            else
                SqliteKonsumenRepository(own).setorTabungan({ .idKonsumen = customer, .nominal = 500 });
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(sum(*db, QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { customer }),
            before + kRounds * 2000.0 + kRounds * 500.0);
        // Each sale's payment stays with its reversal beside it, the deposits
        // between them: the sheet runs on from row to row.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), qint64(3 * kRounds));
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"), QStringLiteral("jenis = 'BATAL_PAKAI_BELANJA'")),
            qint64(kRounds));
        verifySavingsChain(*db, customer, 100000);
        QCOMPARE(count(*db, QStringLiteral("penjualan")), qint64(0));
    }

    // Both tills take back the same contracts: each comes back once, with
    // one payment and its units once in stock.
    void rentalReturnedOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rentalReturnedOnce()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 tenda = addProduct(*db, QStringLiteral("Tenda"), 100, true);
        QList<qint64> contracts;
        for (int i = 0; i < kRounds; ++i)
            contracts << storeContract(*repo, tenda, i, 100000, 40000);
        QCOMPARE(stockOf(*db, tenda), 100.0 - 2 * kRounds);
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            PengembalianSewaInput back;
            back.idPenjualan = contracts.at(round);
            back.bayar = 60000;
            back.denda = 5000;
            back.jenisKas = QStringLiteral("Kas");
            t.sales.prosesPengembalianSewa(back);
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(stockOf(*db, tenda), 100.0);
        QCOMPARE(count(*db, QStringLiteral("inventory"), QStringLiteral("jenis = 'IN'")), qint64(kRounds));
        // Per return: the rest of the rent, and the fine carried by the contract.
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang")), qint64(2 * kRounds));
        for (const qint64 id : std::as_const(contracts)) {
            const Row c = *repo->getPenjualanById(id);
            QCOMPARE(c.value(QStringLiteral("total")).toDouble(), 105000.0);
            QCOMPARE(c.value(QStringLiteral("bayar")).toDouble(), 105000.0);
            QCOMPARE(c.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("selesai"));
            QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ?"), { id }),
                qint64(2)); // the unit and one fine
        }
    }
    // Both PCs send the same goods back to the supplier, one unit a return:
    // each return reads the stock under the product's lock, so the shelf
    // empties exactly and never goes below zero.
    void purchaseReturnsStopAtTheStock_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void purchaseReturnsStopAtTheStock()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // Fewer than one PC alone would send: each meets a refusal.
        const qint64 roti = addProduct(*db, QStringLiteral("Roti"), kRounds - 1, true);
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            const auto retur = returRepoFor(engine, t.db);
            const Rows line { { { QStringLiteral("id_produk"), roti },
                { QStringLiteral("nama_produk"), QStringLiteral("Roti") }, { QStringLiteral("qty"), 1.0 },
                { QStringLiteral("harga_satuan"), 1000.0 }, { QStringLiteral("subtotal"), 1000.0 } } };
            retur->insertReturTransaction(line,
                { { QStringLiteral("jenis"), QStringLiteral("BELI") },
                    { QStringLiteral("no_retur"), QStringLiteral("RB/%1/%2").arg(t.device).arg(round) },
                    { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total_nominal"), 1000.0 },
                    { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        });
        // Each PC stops at its first refusal, once the shelf is empty.
        QCOMPARE(errors.size(), 2);
        for (const QString &e : errors)
            QVERIFY2(e.startsWith(QStringLiteral("Stok Roti tidak cukup (tersedia 0, diretur 1)")), qPrintable(e));
        QCOMPARE(stockOf(*db, roti), 0.0);
        QCOMPARE(count(*db, QStringLiteral("retur")), qint64(kRounds - 1));
        QCOMPARE(count(*db, QStringLiteral("inventory"), QStringLiteral("jenis = 'OUT'")), qint64(kRounds - 1));
    }

    // Both tills take back units of one sale at once, each return under a
    // write key of its own: on the server the key's check and the sale's lock
    // can leave the two waiting on each other; the one the server rolls back
    // runs again, so every return is stored, once.
    void saleReturnsOfOneInvoiceAllStored_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void saleReturnsOfOneInvoiceAllStored()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 2 * kRounds, true);
        const QString faktur = QStringLiteral("0812/dewi/00001");
        SaleToSave s;
        s.header = saleHeader(faktur, 2 * kRounds * 10000.0, 2 * kRounds * 10000.0);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2 * kRounds, 10000) };
        repoFor(engine, *db)->simpanPenjualanLengkap(s);
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int round) {
            const auto retur = returRepoFor(engine, t.db);
            const Rows line { { { QStringLiteral("id_produk"), kopi },
                { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("qty"), 1.0 },
                { QStringLiteral("harga_satuan"), 10000.0 }, { QStringLiteral("subtotal"), 10000.0 } } };
            retur->insertReturTransaction(line,
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ/%1/%2").arg(t.device).arg(round) },
                    { QStringLiteral("no_faktur_asal"), faktur }, { QStringLiteral("tanggal"), IsoDate::now() },
                    { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } },
                std::nullopt, WriteKey::make());
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(count(*db, QStringLiteral("retur")), qint64(2 * kRounds));
        QCOMPARE(count(*db, QStringLiteral("kunci_tulis")), qint64(2 * kRounds));
        QCOMPARE(stockOf(*db, kopi), 2.0 * kRounds);
        QCOMPARE(sum(*db, QStringLiteral("SELECT SUM(total_nominal) FROM retur")), 2 * kRounds * 10000.0);
    }

    // On the server a till asks, under its sale's lock, whether its number is
    // still free. That look-up reads by the invoice-number index, so it holds
    // only its own number: another till's sale meanwhile is neither read nor
    // kept waiting (without the index it read, and locked, every sale).
    void numberCheckHoldsNoOtherSale()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("mysql"));
        for (int i = 1; i <= 20; ++i) {
            for (const char *till : { "11111/ani/", "22222/budi/" })
                db->insert(QStringLiteral("penjualan"),
                    { { QStringLiteral("no_faktur"),
                        QString(QString::fromLatin1(till) + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))) } });
        }
        auto other = connectAgain(*db);
        other->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        db->transaction([&] {
            QVERIFY(!FakturNumbers::taken(*db, QStringLiteral("penjualan"), QStringLiteral("11111/ani/00021")));
            other->transaction([&] {
                QVERIFY(!FakturNumbers::taken(*other, QStringLiteral("penjualan"), QStringLiteral("22222/budi/00021")));
                other->insert(QStringLiteral("penjualan"),
                    { { QStringLiteral("no_faktur"), QStringLiteral("22222/budi/00021") } });
            });
            db->insert(
                QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), QStringLiteral("11111/ani/00021") } });
        });
        QCOMPARE(count(*db, QStringLiteral("penjualan"), QStringLiteral("no_faktur LIKE '%/00021'")), qint64(2));
    }

    // Two tills of one device code and user sell at once, each under the
    // number it made before saving: every sale is stored under its own.
    void saleNumbersStayUnique_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void saleNumbersStayUnique()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const QStringList errors = onTwoTills(engine, *db, [&](Till &t, int) {
            SaleToSave sale;
            sale.header = saleHeader(QStringLiteral("12345/toko/00001"), 10000, 10000);
            t.sales.simpanPenjualanLengkap(sale);
        });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(storedNumbers(*db, QStringLiteral("penjualan")), bothTillsNumbers());
    }

    // Both tills save purchases under the number each made before saving:
    // every purchase is stored under its own number, and its movement too.
    void purchaseNumbersStayUnique_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void purchaseNumbersStayUnique()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 0, true, 1000);
        const QStringList errors = onTwoTills(
            engine, *db, [&](Till &t, int) { storePurchase(t.db, engine, kopi, QStringLiteral("12345/toko/00001")); });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(storedNumbers(*db, QStringLiteral("pembelian")), bothTillsNumbers());
        QCOMPARE(count(*db, QStringLiteral("inventory"),
                     QStringLiteral("no_faktur = no_referensi AND no_faktur IN (SELECT no_faktur FROM pembelian)")),
            qint64(2 * kRounds));
        QCOMPARE(stockOf(*db, kopi), 2.0 * kRounds);
    }
};

ZORVO_TEST(TstLedgerConcurrency)
#include "tst_ledger_concurrency.moc"
