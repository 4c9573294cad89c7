#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/secret_store.h"
#include "formats/iso_date.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan/sync_client_service.h"
#include "lan_fixture.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/dao/kas_sesi_dao.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using lan_test::Shops;

namespace {

// A credit sale of 15.500 paid 5.000 on the client, for the customer 0812.
qint64 clientCreditSale(Shops &shops, const QString &noFaktur, double total = 15500, double bayar = 5000)
{
    SqliteTransaksiRepository sales(shops.clientSource(), [] { return DeviceSettingsService::instance().getKup(); });
    SaleToSave sale;
    sale.header = { { QStringLiteral("no_faktur"), noFaktur },
        { QStringLiteral("tanggal"), IsoDate::toText(QDateTime(QDate(2026, 12, 15), QTime(9, 30))) },
        { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar }, { QStringLiteral("kembalian"), 0.0 },
        { QStringLiteral("nama"), QStringLiteral("Bu Sari") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
        { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
        { QStringLiteral("status"), QStringLiteral("completed") } };
    sale.lines = { { { QStringLiteral("id_produk"), 101 }, { QStringLiteral("nama_produk"), QStringLiteral("Aqua") },
        { QStringLiteral("harga"), total }, { QStringLiteral("jumlah"), 1.0 },
        { QStringLiteral("subtotal"), total } } };
    return sales.simpanPenjualanLengkap(sale).id;
}

SqliteTransaksiRepository clientSalesRepo(Shops &shops)
{
    return SqliteTransaksiRepository(shops.clientSource(), [] { return DeviceSettingsService::instance().getKup(); });
}

struct MasterDebt {
    double bayar = -1;
    int isHutang = -1;
    double paid = 0; // sum of its debt payments
    qint64 payments = 0;
};

MasterDebt masterDebtOf(Shops &shops, const QString &number)
{
    MasterDebt d;
    Database &m = shops.master();
    const std::optional<Row> sale
        = m.queryOne(QStringLiteral("SELECT id, bayar, is_hutang FROM penjualan WHERE no_faktur = ?"), { number });
    if (!sale)
        return d;
    d.bayar = sale->value(QStringLiteral("bayar")).toDouble();
    d.isHutang = sale->value(QStringLiteral("is_hutang")).toInt();
    const QVariant id = sale->value(QStringLiteral("id"));
    d.paid = m.scalar(QStringLiteral("SELECT COALESCE(SUM(jumlah), 0) FROM pembayaran_hutang WHERE id_penjualan = ?"),
                  { id })
                 .toDouble();
    d.payments
        = shops.count(m, QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang WHERE id_penjualan = ?"), { id });
    return d;
}

// The system's keychain refusing every write (locked, or no service).
class UnwritableSecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    void write(const QString &, const QString &) override { throw DbError(QStringLiteral("Keychain terkunci")); }
    void remove(const QString &) override { }
};

} // namespace

// Instalments and old-debt payments taken on a client reach the master's
// copy of the sale with the next push, once.
class TstLanDebt : public zt::TestCase {
    Q_OBJECT

private slots:
    void instalmentReachesTheMasterOnce_data()
    {
        QTest::addColumn<bool>("payBeforeFirstPush");
        QTest::addColumn<bool>("saleReplyLost");
        QTest::addColumn<bool>("paymentReplyLost");
        QTest::newRow("paid after the sale went") << false << false << false;
        QTest::newRow("paid before the sale went") << true << false << false;
        QTest::newRow("the sale's reply was lost, then paid") << false << true << false;
        QTest::newRow("the payment's reply was lost") << false << false << true;
        QTest::newRow("paid before, and every reply lost") << true << true << true;
    }

    void instalmentReachesTheMasterOnce()
    {
        QFETCH(bool, payBeforeFirstPush);
        QFETCH(bool, saleReplyLost);
        QFETCH(bool, paymentReplyLost);
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = clientCreditSale(shops, QStringLiteral("INV/001"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        if (payBeforeFirstPush)
            clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
        QCOMPARE(client.pushTransactions(), 1);
        if (saleReplyLost)
            shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        if (!payBeforeFirstPush) {
            QCOMPARE(client.unsentPaymentCount(), 0);
            clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
            QVERIFY(client.unsentPaymentCount() == (saleReplyLost ? 0 : 1));
            client.pushTransactions();
        }
        if (paymentReplyLost) {
            // The client never heard that the master took it: it sends it again.
            shops.client().exec(QStringLiteral("DELETE FROM lan_sinkron"));
            shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
            QCOMPARE(client.unsentPaymentCount(), 0);
            client.pushTransactions();
            QCOMPARE(client.lastPush().paymentsApplied, 0);
            QCOMPARE(client.lastPush().paymentsAlreadyOnMaster, 1);
        }
        // A further push changes nothing.
        client.pushTransactions();

        const MasterDebt d = masterDebtOf(shops, QStringLiteral("C-01-INV/001"));
        QCOMPARE(d.bayar, 10000.0);
        QCOMPARE(d.isHutang, 1);
        QCOMPARE(d.payments, 1);
        QCOMPARE(d.paid, 5000.0);
        // Both devices owe the same.
        const double clientBayar
            = shops.client().scalar(QStringLiteral("SELECT bayar FROM penjualan WHERE id = ?"), { sale }).toDouble();
        QCOMPARE(clientBayar, d.bayar);
        QCOMPARE(client.unsentPaymentCount(), 0);
    }

    // Old debt paid along with a later sale, and an instalment that settles
    // the debt.
    void oldDebtAndASettlingInstalmentReachTheMaster()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 first = clientCreditSale(shops, QStringLiteral("INV/001"));
        clientCreditSale(shops, QStringLiteral("INV/002"), 8000, 0);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 2);
        // 12.000 of old debt: 10.500 settles the oldest, 1.500 goes to the next.
        clientSalesRepo(shops).bayarHutangLama(QStringLiteral("0812"), QStringLiteral("Kas"), 12000);
        client.pushTransactions();
        QCOMPARE(client.lastPush().paymentsApplied, 2);
        const MasterDebt a = masterDebtOf(shops, QStringLiteral("C-01-INV/001"));
        QCOMPARE(a.bayar, 15500.0);
        QCOMPARE(a.isHutang, 0);
        const MasterDebt b = masterDebtOf(shops, QStringLiteral("C-01-INV/002"));
        QCOMPARE(b.bayar, 1500.0);
        QCOMPARE(b.isHutang, 1);
        QCOMPARE(b.paid, 1500.0);
        Q_UNUSED(first)
    }

    // A payment the master taking its own instalments meanwhile is added to
    // them, not levelled with the client's figure.
    void masterPaymentsOnTheSameSaleStay()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = clientCreditSale(shops, QStringLiteral("INV/001"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        const qint64 onMaster = shops.master()
                                    .scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'C-01-INV/001'"))
                                    .toLongLong();
        SqliteTransaksiRepository(localDatabaseSource()).bayarCicilan(onMaster, QStringLiteral("Kas"), 2000);
        clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
        client.pushTransactions();
        const MasterDebt d = masterDebtOf(shops, QStringLiteral("C-01-INV/001"));
        QCOMPARE(d.bayar, 12000.0);
        QCOMPARE(d.paid, 7000.0);
    }

    // A payment on a sale the master does not hold is neither lost nor
    // marked sent: the client hears why and keeps it for the next push.
    void aPaymentOnASaleTheMasterLacksIsKept()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = clientCreditSale(shops, QStringLiteral("INV/001"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        shops.master().exec(QStringLiteral("DELETE FROM penjualan_detail"));
        shops.master().exec(QStringLiteral("DELETE FROM penjualan"));
        clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
        QCOMPARE(client.pushTransactions(), 0);
        QCOMPARE(client.lastPush().paymentsApplied, 0);
        QCOMPARE(client.lastPush().paymentsRefused.size(), 1);
        QVERIFY2(client.lastPush().paymentsRefused.first().contains(QStringLiteral("C-01-INV/001")),
            qPrintable(client.lastPush().paymentsRefused.first()));
        QCOMPARE(client.unsentPaymentCount(), 1);
        QCOMPARE(shops.count(shops.master(), QStringLiteral("SELECT COUNT(*) FROM pembayaran_hutang")), 0);
    }

    // A PC that was a master once keeps the keys of what it took in. Only a
    // payment it took in as master stays back; another kind of row naming
    // the same id (a renumbered pushed sale names a sale's id) leaves the
    // payment this device's own to send.
    void onlyPaymentsTakenInAsMasterStayBack_data()
    {
        QTest::addColumn<QString>("kunci"); // its `id_lokal` is the payment's id
        QTest::addColumn<bool>("payBeforePush");
        QTest::addColumn<qint64>("onMaster"); // payments the master holds then
        const QString renumbered = QStringLiteral("C-02/penjualan/C-02-INV/7|2026-12-01T10:00:00.000");
        const QString takenIn = QStringLiteral("C-02/pembayaran_hutang/3");
        QTest::newRow("a renumbered sale's id, paid after the push") << renumbered << false << qint64(1);
        QTest::newRow("a renumbered sale's id, paid before the push") << renumbered << true << qint64(1);
        QTest::newRow("a sale numbered like a payment's key")
            << QStringLiteral("C-02/penjualan/X/pembayaran_hutang/1|2026-12-01T10:00:00.000") << false << qint64(1);
        QTest::newRow("taken in as master, paid after the push") << takenIn << false << qint64(0);
        QTest::newRow("taken in as master, paid before the push") << takenIn << true << qint64(0);
    }
    void onlyPaymentsTakenInAsMasterStayBack()
    {
        QFETCH(QString, kunci);
        QFETCH(bool, payBeforePush);
        QFETCH(qint64, onMaster);
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = clientCreditSale(shops, QStringLiteral("INV/001"));
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        if (!payBeforePush)
            QCOMPARE(client.pushTransactions(), 1);
        clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
        const QVariant payment = shops.client().scalar(QStringLiteral("SELECT MAX(id) FROM pembayaran_hutang"));
        shops.client().insert(QStringLiteral("lan_sinkron"),
            { { QStringLiteral("kunci"), kunci }, { QStringLiteral("id_lokal"), payment },
                { QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00.000") } });
        client.pushTransactions();
        const MasterDebt d = masterDebtOf(shops, QStringLiteral("C-01-INV/001"));
        QCOMPARE(d.payments, onMaster);
        QCOMPARE(d.paid, 5000.0 * double(onMaster));
        QCOMPARE(client.unsentPaymentCount(), 0);
    }

    // A device key the system's keychain could not keep is never shown back,
    // so the master binds no key this device lacks from its next run on; it
    // offers another with a later push, which binds once kept.
    void aDeviceKeyNotKeptIsNotBound()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        const qint64 sale = clientCreditSale(shops, QStringLiteral("INV/001"));
        SecretStore::install(std::make_unique<UnwritableSecretStore>());
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 5000);
        client.pushTransactions();
        const QString bound = QStringLiteral("SELECT COUNT(*) FROM lan_sinkron WHERE kunci LIKE 'perangkat/C-01/%'");
        QCOMPARE(shops.count(shops.master(), bound), 0);
        QCOMPARE(client.lastPush().paymentsApplied, 0);
        QCOMPARE(client.unsentPaymentCount(), 1);

        // The keychain works again (as on the next run): the key is kept,
        // bound, and the payment goes.
        SecretStore::install(std::make_unique<MemorySecretStore>());
        client.pushTransactions();
        QCOMPARE(shops.count(shops.master(), bound), 1);
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        QCOMPARE(masterDebtOf(shops, QStringLiteral("C-01-INV/001")).paid, 5000.0);
        clientSalesRepo(shops).bayarCicilan(sale, QStringLiteral("Kas"), 1000);
        SyncClientService nextRun(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        nextRun.pushTransactions();
        QCOMPARE(nextRun.lastPush().paymentsApplied, 1);
    }

    // The push reply says how many sales were new and how many the master
    // had already; a push that brought nothing new says so.
    void pushCountsNewAndAlreadyHeld()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-02"));
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        shops.clientSale(QStringLiteral("INV/002"), 101, 1, 5000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 2);
        QVERIFY(client.lastPush().countsKnown);
        QCOMPARE(client.lastPush().newOnMaster, 2);
        QCOMPARE(client.lastPush().alreadyOnMaster, 0);
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        shops.clientSale(QStringLiteral("INV/003"), 101, 1, 5000);
        QCOMPARE(client.pushTransactions(), 3);
        QCOMPARE(client.lastPush().newOnMaster, 1);
        QCOMPARE(client.lastPush().alreadyOnMaster, 2);
    }

    // The master's till listens for this: once per push that stored
    // something, never for one that brought nothing new.
    void aStoredPushIsAnnounced()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-03"));
        shops.clientSale(QStringLiteral("INV/001"), 101, 3, 5000);
        QSignalSpy stored(&LocalServerService::instance(), &LocalServerService::pushStored);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(stored.count(), 1);
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        QCOMPARE(client.pushTransactions(), 1);
        QCOMPARE(stored.count(), 1);
    }

    // Unreachable masters are told in Indonesian, never in Qt's words.
    void anUnreachableMasterIsToldInIndonesian()
    {
        Shops shops(home().path());
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        SyncClientService client(QStringLiteral("127.0.0.1"), QStringLiteral("ABCDEF"), shops.clientSource(), port);
        const QString failure = lan_test::failureOf([&] { client.pushTransactions(); });
        QVERIFY2(failure.startsWith(QStringLiteral("Tidak dapat terhubung ke Master: Master di 127.0.0.1:")),
            qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("menolak sambungan")), qPrintable(failure));
        QVERIFY2(!failure.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(failure));
    }

    // What a client's till took reaches the master's day, but no shift of
    // the master: the money lies in the client's drawer, and a shift number
    // the client stamped names one of the client's shifts.
    void aClientsMoneyCountsInNoShiftOfTheMaster()
    {
        Shops shops(home().path());
        shops.seedMaster();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-01"));
        Database &m = shops.master();
        const DatabaseSource master = [&m]() -> Database & { return m; };
        const QDateTime now = QDateTime::currentDateTime();
        const QString opened = IsoDate::toText(now.addSecs(-60));
        const qint64 owner = m.insert(QStringLiteral("users"),
            { { QStringLiteral("username"), QStringLiteral("pemilik") },
                { QStringLiteral("full_name"), QStringLiteral("Pemilik") },
                { QStringLiteral("pin"), QStringLiteral("x") }, { QStringLiteral("role"), QStringLiteral("admin") },
                { QStringLiteral("created_at"), opened } });
        SqliteKasSesiRepository shifts { KasSesiDao(master) };
        KasSesi s;
        s.userId = owner;
        s.waktuBuka = opened;
        s.createdAt = opened;
        const qint64 shift = shifts.openSession(s, {});

        const auto sale = [&](const DatabaseSource &source, const QString &faktur, double total,
                              const QVariant &session, const QVariant &user) {
            SqliteTransaksiRepository repo(source, [] { return DeviceSettingsService::instance().getKup(); });
            SaleToSave x;
            x.header = { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), IsoDate::toText(now) },
                { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total },
                { QStringLiteral("kembalian"), 0.0 }, { QStringLiteral("nama"), QStringLiteral("Umum") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("status"), QStringLiteral("completed") }, { QStringLiteral("session_id"), session },
                { QStringLiteral("created_by"), user } };
            x.lines = { { { QStringLiteral("id_produk"), 101 },
                { QStringLiteral("nama_produk"), QStringLiteral("Teh") }, { QStringLiteral("harga"), total },
                { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("subtotal"), total } } };
            return repo.simpanPenjualanLengkap(x).id;
        };
        // The master's own till: 2.000 in its shift.
        sale(master, QStringLiteral("M/1"), 2000, shift, owner);
        // The client: 7.000 with shifts off, 3.000 in a client shift that
        // bears the master's shift number, 5.000 paid on an older debt.
        sale(shops.clientSource(), QStringLiteral("C/1"), 7000, QVariant(), 1);
        sale(shops.clientSource(), QStringLiteral("C/2"), 3000, shift, 1);
        const qint64 owed = clientCreditSale(shops, QStringLiteral("C/3"));
        clientSalesRepo(shops).bayarCicilan(owed, QStringLiteral("Kas"), 5000);
        SyncClientService client(QStringLiteral("127.0.0.1"), shops.pin(), shops.clientSource(), shops.port());
        // The master's owner is signed in with her shift open while the push
        // is stored: the pushed sales keep the shift the client named, or none.
        ShiftStamp::setSignedInUser([owner] { return std::optional<qint64>(owner); });
        const int pushed = client.pushTransactions();
        ShiftStamp::setSignedInUser([]() -> std::optional<qint64> {
            const auto &user = AuthService::currentUser();
            return user ? std::optional<qint64>(user->id) : std::nullopt;
        });
        QCOMPARE(pushed, 3);
        QCOMPARE(client.lastPush().paymentsApplied, 1);
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE created_by = ? AND session_id IS NULL"),
                      { ShiftStamp::kOtherDevice })
                     .toLongLong(),
            2);
        QCOMPARE(m.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE created_by = ? AND session_id = ?"),
                      { ShiftStamp::kOtherDevice, shift })
                     .toLongLong(),
            1);

        QCOMPARE(shifts.calculateExpectedBalances(shift, opened).value(QStringLiteral("Kas")).toDouble(), 2000.0);
        double listed = 0;
        for (const QVariantMap &row : shifts.getSessionTransactions(shift))
            listed += row.value(QStringLiteral("masuk")).toDouble() - row.value(QStringLiteral("keluar")).toDouble();
        QCOMPARE(listed, 2000.0);
        // The shop's day counts both tills.
        SqliteLaporanRepository laporan(master);
        QCOMPARE(laporan.getRingkasanDashboard()
                     .value(QStringLiteral("kasHariIni"))
                     .toMap()
                     .value(QStringLiteral("Kas"))
                     .toDouble(),
            17000.0);
    }

    // Money no push carries is refused on a client, with where to record it.
    void moneyNotCarriedIsRefusedOnAClient_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("refused");
        QTest::newRow("client on the local file") << QStringLiteral("client") << QStringLiteral("sqlite") << true;
        QTest::newRow("master") << QStringLiteral("master") << QStringLiteral("sqlite") << false;
        QTest::newRow("client on the shared server") << QStringLiteral("client") << QStringLiteral("mysql") << false;
    }

    void moneyNotCarriedIsRefusedOnAClient()
    {
        QFETCH(QString, role);
        QFETCH(QString, engine);
        QFETCH(bool, refused);
        DeviceSettingsService::instance().setDeviceRole(
            role == QLatin1String("client") ? DeviceRole::client : DeviceRole::master);
        AppRegistry::storeEngine(engine);
        const QString text = lan::clientRefusal(QStringLiteral("Pengeluaran (biaya)"));
        if (!refused) {
            QCOMPARE(text, QString());
            return;
        }
        QVERIFY2(text.startsWith(QStringLiteral("Pengeluaran (biaya) tidak dapat dicatat di perangkat Client")),
            qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Catat di perangkat Master.")));
    }
};

ZORVO_TEST(TstLanDebt)
#include "tst_lan_debt.moc"
