#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "lan_fixture.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using lan_test::HttpAnswer;
using lan_test::Shops;

namespace {

QString copiesFailure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DbError &e) {
        return e.message();
    }
    return {};
}

// The master's only lens (stock-tracked, one on the shelf).
constexpr qint64 kLens = 104;

void addCopiesLens(Database &m)
{
    m.insert(QStringLiteral("produk"),
        { { QStringLiteral("id"), kLens }, { QStringLiteral("nama"), QStringLiteral("Lensa 50mm") },
            { QStringLiteral("harga_jual"), 200000.0 }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("current_stock"), 1.0 }, { QStringLiteral("is_active"), 1 } });
}

// A master with its one lens, and its client after the morning's pull.
struct LensShop {
    explicit LensShop(const QString &home)
        : shops(home)
        , client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port())
    {
        shops.seedMaster();
        addCopiesLens(shops.master());
        client.pullMasterData();
    }
    Shops shops;
    SyncClientService client;
};

// A finished sale on the master's own till.
void masterSale(const QString &noFaktur, qint64 product, double qty, double price)
{
    SqliteTransaksiRepository till(localDatabaseSource(), [] { return QStringLiteral("M-01"); });
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(9, 0))) },
        { QStringLiteral("total"), qty * price }, { QStringLiteral("bayar"), qty * price },
        { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    sale.lines = { { { QStringLiteral("id_produk"), product }, { QStringLiteral("nama_produk"), QStringLiteral("P") },
        { QStringLiteral("harga"), price }, { QStringLiteral("jumlah"), qty },
        { QStringLiteral("subtotal"), qty * price } } };
    till.simpanPenjualanLengkap(sale);
}

QByteArray copiesEntry(int n, qint64 product)
{
    const QByteArray number = "INV/" + QByteArray::number(n);
    return "{\"header\":{\"no_faktur\":\"" + number
        + "\",\"tanggal\":\"2026-12-15T10:00:00.000\",\"total\":5000,\"bayar\":5000,\"status\":\"completed\"},"
          "\"details\":[{\"id_produk\":"
        + QByteArray::number(product)
        + ",\"nama_produk\":\"Teh Botol\",\"harga\":5000,\"jumlah\":1,\"subtotal\":5000}]}";
}

SqliteTransaksiRepository copiesClientSales(Shops &shops)
{
    return SqliteTransaksiRepository(shops.clientSource(), [] { return DeviceSettingsService::instance().getKup(); });
}

// A sale of the client to be stored again in the place of `replaces` (a
// reloaded sale or a held bill being paid): one line of Teh Botol.
SaleToSave copiesReplacement(const QString &noFaktur, qint64 replaces, const QString &status, double qty)
{
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(11, 0))) },
        { QStringLiteral("total"), qty * 5000 }, { QStringLiteral("bayar"), qty * 5000 },
        { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("nama"), QStringLiteral("Meja 3") },
        { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    sale.lines = { { { QStringLiteral("id_produk"), 101 },
        { QStringLiteral("nama_produk"), QStringLiteral("Teh Botol") }, { QStringLiteral("harga"), 5000.0 },
        { QStringLiteral("jumlah"), qty }, { QStringLiteral("subtotal"), qty * 5000 } } };
    sale.replacesOpenBill = replaces;
    sale.replacesStatus = status;
    return sale;
}

// A credit sale of Rp 100.000 for Bu Sari (0812), nothing paid, on the client.
qint64 copiesCreditSale(Shops &shops, const QString &noFaktur)
{
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(9, 30))) },
        { QStringLiteral("total"), 100000.0 }, { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("Bu Sari") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
        { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    sale.lines = { { { QStringLiteral("id_produk"), 102 }, { QStringLiteral("nama_produk"), QStringLiteral("Jasa") },
        { QStringLiteral("harga"), 100000.0 }, { QStringLiteral("jumlah"), 1.0 },
        { QStringLiteral("subtotal"), 100000.0 } } };
    return copiesClientSales(shops).simpanPenjualanLengkap(sale).id;
}

// The system's keychain refusing every write.
class LockedKeychain final : public SecretStore {
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    void write(const QString &, const QString &) override { throw DbError(QStringLiteral("Keychain terkunci")); }
    void remove(const QString &) override { }
};

void asClient(bool client)
{
    DeviceSettingsService::instance().setDeviceRole(client ? DeviceRole::client : DeviceRole::master);
}

} // namespace

// Each PC works on its own copy between a pull and a push: what a client
// took has happened, and the master stores it.
class TstLanCopies : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        DeviceSettingsService::instance().setKup(QStringLiteral("BELAKANG"));
    }
    void cleanup()
    {
        asClient(false);
        DeviceSettingsService::instance().setDeviceKeyProblem({});
        SecretStore::install(nullptr);
        zt::TestCase::cleanup();
    }

    // A sale the client pushed is the master's: the client neither edits nor
    // deletes it, and the master keeps the one sale it holds.
    void aPushedSaleIsChangedOnTheMasterOnly()
    {
        Shops shops(home().path());
        shops.seedMaster();
        const qint64 sold = shops.clientSale(QStringLiteral("INV/1"), 101, 2, 5000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        asClient(true);
        SqliteTransaksiRepository sales = copiesClientSales(shops);
        const QString refusal
            = QStringLiteral("Transaksi ini sudah dikirim ke Master, sehingga tidak dapat diubah atau "
                             "dihapus di perangkat Client. Ubah di Master.");
        QCOMPARE(sales.deleteRefusal(sold), refusal);
        SaleToSave edited = copiesReplacement(QStringLiteral("INV/1"), sold, QStringLiteral("completed"), 1);
        QCOMPARE(copiesFailure([&] { sales.simpanPenjualanLengkap(edited); }), refusal);
        QCOMPARE(copiesFailure([&] { sales.deletePenjualan(sold); }), refusal);
        QCOMPARE(client.pushTransactions(), 0);

        Database &m = shops.master();
        QCOMPARE(m.scalar(QStringLiteral("SELECT SUM(total) FROM penjualan")).toDouble(), 10000.0);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 18.0);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan")), 1);
        // Not yet pushed, it is the client's own still.
        const qint64 fresh = shops.clientSale(QStringLiteral("INV/2"), 101, 1, 5000);
        QCOMPARE(sales.deleteRefusal(fresh), QString());
    }

    // A held bill the client pushed can be paid on the master; the client
    // then pays it no more, and the table has one sale.
    void aPushedHeldBillIsPaidOnce()
    {
        Shops shops(home().path());
        shops.seedMaster();
        SqliteTransaksiRepository sales = copiesClientSales(shops);
        SaleToSave bill = copiesReplacement(QStringLiteral("BILL/3"), 0, QString(), 1);
        bill.replacesOpenBill.reset();
        bill.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
        bill.header.insert(QStringLiteral("bayar"), 0.0);
        const qint64 held = sales.simpanOpenBillLengkap(bill).id;
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);

        Database &m = shops.master();
        const qint64 onMaster
            = m.scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'BELAKANG-BILL/3'")).toLongLong();
        SqliteTransaksiRepository till(localDatabaseSource(), [] { return QStringLiteral("DEPAN"); });
        SaleToSave paidThere = copiesReplacement(QStringLiteral("M/3"), onMaster, QStringLiteral("pending"), 1);
        till.simpanPenjualanLengkap(paidThere);

        asClient(true);
        SaleToSave paidHere = copiesReplacement(QStringLiteral("INV/3"), held, QStringLiteral("pending"), 1);
        QCOMPARE(copiesFailure([&] { sales.simpanPenjualanLengkap(paidHere); }),
            QStringLiteral("Bill ini sudah dikirim ke Master dan bisa dibayar di sana, sehingga tidak dapat dibayar "
                           "atau diubah di perangkat Client. Selesaikan di Master."));
        client.pushTransactions();
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'completed'")), 1);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 19.0);

        // The next pull brings back what became of the bill: the client no
        // longer holds it, and its stock is the master's.
        client.pullMasterData();
        Database &c = shops.client();
        QCOMPARE(shops.count(c, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE status = 'pending'")), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 19.0);
    }

    // A rental returned on the master with its rest paid is no longer late
    // or owing on the client after a pull, so its rest is not taken again.
    void aPullBringsBackWhatBecameOfAPushedRental()
    {
        Shops shops(home().path());
        shops.seedMaster();
        SaleToSave rental = copiesReplacement(QStringLiteral("SEWA/9"), 0, QString(), 1);
        rental.replacesOpenBill.reset();
        rental.header.insert(QStringLiteral("total"), 500000.0);
        rental.header.insert(QStringLiteral("bayar"), 300000.0);
        rental.header.insert(QStringLiteral("is_hutang"), 1);
        rental.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
        rental.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
        rental.header.insert(QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-12-16T10:00:00.000"));
        rental.lines.first().insert(QStringLiteral("subtotal"), 500000.0);
        rental.lines.first().insert(QStringLiteral("harga"), 500000.0);
        const qint64 onClient = copiesClientSales(shops).simpanPenjualanLengkap(rental).id;
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        Database &m = shops.master();
        PengembalianSewaInput back;
        back.idPenjualan
            = m.scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'BELAKANG-SEWA/9'")).toLongLong();
        back.bayar = 200000;
        back.jenisKas = QStringLiteral("Kas");
        SqliteTransaksiRepository(localDatabaseSource(), [] {
            return QStringLiteral("DEPAN");
        }).prosesPengembalianSewa(back);

        client.pullMasterData();
        const Row copy = *shops.client().queryOne(
            QStringLiteral("SELECT bayar, is_hutang, status_sewa FROM penjualan WHERE id = ?"), { onClient });
        QCOMPARE(copy.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("selesai"));
        QCOMPARE(copy.value(QStringLiteral("bayar")).toDouble(), 500000.0);
        QCOMPARE(copy.value(QStringLiteral("is_hutang")).toInt(), 0);
        QVERIFY(!copiesFailure([&] {
            copiesClientSales(shops).bayarCicilan(onClient, QStringLiteral("Kas"), 200000);
        }).isEmpty());
    }

    // Debt 100.000; the master takes 60.000, the client's copy still owes
    // 100.000 and takes 60.000 too. The master takes what is still owed and
    // keeps the rest as Bu Sari's savings, to be given back; the client is
    // told, and sees her savings after its next pull.
    void anInstalmentOnAStaleCopyReachesTheMastersBooks()
    {
        Shops shops(home().path());
        shops.seedMaster();
        const qint64 sale = copiesCreditSale(shops, QStringLiteral("INV/7"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        Database &m = shops.master();
        const qint64 onMaster
            = m.scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'BELAKANG-INV/7'")).toLongLong();
        SqliteTransaksiRepository(localDatabaseSource(), [] {
            return QStringLiteral("DEPAN");
        }).bayarCicilan(onMaster, QStringLiteral("Kas"), 60000);

        copiesClientSales(shops).bayarCicilan(sale, QStringLiteral("Kas"), 60000);
        client.pushTransactions();
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        QVERIFY(client.lastPush().paymentsRefused.isEmpty());
        QCOMPARE(client.lastPush().paymentsKept,
            QStringList { QStringLiteral("Rp 20.000 dari pembayaran BELAKANG-INV/7 melebihi sisa hutang di Master dan "
                                         "disimpan sebagai tabungan pelanggan (saldo Rp 20.000) untuk dikembalikan") });
        QCOMPARE(client.unsentPaymentCount(), 0);

        const Row master
            = *m.queryOne(QStringLiteral("SELECT bayar, is_hutang FROM penjualan WHERE id = ?"), { onMaster });
        QCOMPARE(master.value(QStringLiteral("bayar")).toDouble(), 100000.0);
        QCOMPARE(master.value(QStringLiteral("is_hutang")).toInt(), 0);
        QCOMPARE(
            m.scalar(QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang WHERE id_penjualan = ?"), { onMaster })
                .toDouble(),
            100000.0);
        QCOMPARE(
            m.scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE no_hp = '0812'")).toDouble(), 20000.0);
        QCOMPARE(m.scalar(QStringLiteral("SELECT SUM(nominal) FROM tabungan_mutasi WHERE jenis = 'SETOR'")).toDouble(),
            20000.0);
        // Sent again, nothing is taken twice.
        shops.client().exec(QStringLiteral("DELETE FROM lan_sinkron WHERE kunci LIKE 'kirim/%'"));
        client.pushTransactions();
        QCOMPARE(
            m.scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE no_hp = '0812'")).toDouble(), 20000.0);

        // After a pull the client sees her savings and the sale as the master has it.
        client.pullMasterData();
        QCOMPARE(shops.client()
                     .scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE no_hp = '0812'"))
                     .toDouble(),
            20000.0);
        const Row copy
            = *shops.client().queryOne(QStringLiteral("SELECT bayar, is_hutang FROM penjualan WHERE id = ?"), { sale });
        QCOMPARE(copy.value(QStringLiteral("bayar")).toDouble(), 100000.0);
        QCOMPARE(copy.value(QStringLiteral("is_hutang")).toInt(), 0);
    }

    // A renter saved at a client's sale, and a customer typed on the client,
    // reach the master with the push and are still there after a pull.
    void customersTypedOnTheClientReachTheMaster()
    {
        Shops shops(home().path());
        shops.seedMaster();
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        client.pullMasterData();
        SaleToSave sale = copiesReplacement(QStringLiteral("SEWA/1"), 0, QString(), 1);
        sale.replacesOpenBill.reset();
        sale.header.insert(QStringLiteral("nama"), QStringLiteral("Pak Joko"));
        sale.header.insert(QStringLiteral("no_hp"), QStringLiteral("0813"));
        sale.tambahKonsumen = true;
        copiesClientSales(shops).simpanPenjualanLengkap(sale);
        copiesClientSales(shops).insertKonsumenIfNotExist(QStringLiteral("Bu Rina"), QStringLiteral("0814"));

        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(client.lastPush().customersSent, 2);
        Database &m = shops.master();
        const QString names = QStringLiteral("SELECT GROUP_CONCAT(nama, ',') FROM (SELECT nama FROM konsumen "
                                             "ORDER BY no_hp)");
        QCOMPARE(m.scalar(names).toString(), QStringLiteral("Bu Sari,Pak Joko,Bu Rina"));
        client.pullMasterData();
        QCOMPARE(shops.client().scalar(names).toString(), QStringLiteral("Bu Sari,Pak Joko,Bu Rina"));

        // One typed after the push stays through a pull, and goes next.
        copiesClientSales(shops).insertKonsumenIfNotExist(QStringLiteral("Mas Adi"), QStringLiteral("0815"));
        client.pullMasterData();
        QCOMPARE(shops.client().scalar(names).toString(), QStringLiteral("Bu Sari,Pak Joko,Bu Rina,Mas Adi"));
        QCOMPARE(client.pushTransactions(), 0);
        QCOMPARE(client.lastPush().customersSent, 1);
        QCOMPARE(m.scalar(names).toString(), QStringLiteral("Bu Sari,Pak Joko,Bu Rina,Mas Adi"));
        QCOMPARE(client.pushTransactions(), 0);
        QCOMPARE(client.lastPush().customersSent, 0);
    }

    // Without a working keychain the master cannot know this device's
    // payments: the client says why and takes none.
    void withoutAKeychainTheClientTakesNoPayment()
    {
        Shops shops(home().path());
        shops.seedMaster();
        const qint64 sale = copiesCreditSale(shops, QStringLiteral("INV/8"));
        SecretStore::install(std::make_unique<LockedKeychain>());
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(DeviceSettingsService::instance().deviceKeyProblem(), QStringLiteral("Keychain terkunci"));
        asClient(true);
        const QString refused
            = copiesFailure([&] { copiesClientSales(shops).bayarCicilan(sale, QStringLiteral("Kas"), 10000); });
        QVERIFY2(refused.startsWith(QStringLiteral("Pembayaran hutang/cicilan tidak dapat diterima di perangkat Client "
                                                   "ini: kunci perangkat dari Master tidak dapat disimpan di keychain "
                                                   "sistem (Keychain terkunci)")),
            qPrintable(refused));
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);

        // Once the keychain keeps the key, payments are taken and reach the master.
        SecretStore::install(std::make_unique<MemorySecretStore>());
        client.pushTransactions();
        QCOMPARE(DeviceSettingsService::instance().deviceKeyProblem(), QString());
        copiesClientSales(shops).bayarCicilan(sale, QStringLiteral("Kas"), 10000);
        client.pushTransactions();
        QCOMPARE(client.lastPush().paymentsApplied, 1);
    }

    // The master sold its only lens; the client, on the morning's copy, sold
    // it too. Its sale is stored past the master's stock and said so, and the
    // client's next sale goes as well.
    void aSaleTakenOnTheClientIsStoredPastTheMastersStock()
    {
        LensShop lensShop(home().path());
        Shops &shops = lensShop.shops;
        SyncClientService &client = lensShop.client;
        Database &m = shops.master();
        masterSale(QStringLiteral("M/1"), kLens, 1, 200000);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kLens }).toDouble(), 0.0);

        shops.clientSale(QStringLiteral("INV/1"), kLens, 1, 200000);
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(client.lastPush().pastStock, QStringList { QStringLiteral("P: -1") });
        QVERIFY(client.lastPush().salesRefused.isEmpty());
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { kLens }).toDouble(), -1.0);

        shops.clientSale(QStringLiteral("INV/2"), 102, 1, 150000);
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE kup_source = 'BELAKANG'")), 2);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")), 0);
    }

    // A sale the master cannot take (a product it no longer has) is named on
    // the client with the reason and stays unsent; the sales after it go.
    void aRefusedSaleIsNamedAndBlocksNothing()
    {
        LensShop lensShop(home().path());
        Shops &shops = lensShop.shops;
        SyncClientService &client = lensShop.client;
        Database &m = shops.master();
        m.exec(QStringLiteral("DELETE FROM produk WHERE id = ?"), { kLens });
        const qint64 refused = shops.clientSale(QStringLiteral("INV/1"), kLens, 1, 200000);
        shops.clientSale(QStringLiteral("INV/2"), 102, 1, 150000);
        shops.clientSale(QStringLiteral("INV/3"), 101, 1, 5000);

        QCOMPARE(client.pushTransactions(), 2);
        const QStringList named = client.lastPush().salesRefused;
        QCOMPARE(named.size(), 1);
        QVERIFY2(named.first().startsWith(QStringLiteral("INV/1: Produk dengan ID 104 tidak ada di Master")),
            qPrintable(named.first()));
        QCOMPARE(m.query(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = 'BELAKANG'")).size(), 2);
        const Rows unsent = shops.client().query(QStringLiteral("SELECT id FROM penjualan WHERE is_synced = 0"));
        QCOMPARE(unsent.size(), 1);
        QCOMPARE(unsent.first().value(QStringLiteral("id")).toLongLong(), refused);

        // Sent again, it is refused again; nothing is stored twice.
        QCOMPARE(client.pushTransactions(), 0);
        QCOMPARE(client.lastPush().salesRefused.size(), 1);
        QCOMPARE(m.query(QStringLiteral("SELECT id FROM penjualan WHERE kup_source = 'BELAKANG'")).size(), 2);
    }

    // A device's whole backlog, far past what the master has on its shelf.
    void aLongBacklogPastTheMastersStockIsStoredWhole()
    {
        Shops shops(home().path());
        shops.seedMaster();
        constexpr int kSales = 5000;
        QByteArray joined;
        joined.reserve(kSales * 240);
        for (int i = 1; i <= kSales; ++i)
            joined += (i == 1 ? "" : ",") + copiesEntry(i, 101);
        // Storing them takes a while on a busy machine: the answer is waited for longer.
        const HttpAnswer answer = lan_test::push(
            shops.port(), shops.pin(), "{\"client_kup\":\"BELAKANG\",\"transactions\":[" + joined + "]}", 110 * 1000);
        QCOMPARE(answer.status, 200);
        QVERIFY2(answer.body.contains("\"stored\":5000") && answer.body.contains("\"past_stock\""),
            answer.body.left(400).constData());
        QVERIFY(answer.body.size() < lan::kMaxPushReply);
        Database &m = shops.master();
        QCOMPARE(shops.count(m, QStringLiteral("SELECT COUNT(*) FROM penjualan")), kSales);
        QCOMPARE(m.scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = 101")).toDouble(), 20.0 - kSales);
    }
};

ZORVO_TEST(TstLanCopies)
#include "tst_lan_copies.moc"
