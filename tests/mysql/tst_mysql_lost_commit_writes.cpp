/*
 * Puts thirteen kinds of write through the same fault: the COMMIT arrives, its answer is lost, and
 * the write is pressed again with the same key. A shop is seeded over a direct connection and an
 * owner is signed in, then the row's name picks the closure that performs the write through the
 * proxy. Each data row also brings a query and the figure it must give after exactly one write.
 * That figure is read over the direct connection at the end, so it does not depend on the handle
 * that lost its connection.
 */
#include "commit_proxy.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "services/auth_service.h"
#include "stock/stok_koreksi.h"

#include <QTest>
#include <functional>

namespace {

// What one shop holds before the write: a product in stock, a customer with
// savings and a debt, a consigned product sold once, a rental out.
struct PressShop {
    qint64 kopi = 0; // stock 50, cost 1.000
    qint64 pack = 0; // stock 0, what a carton of kopi breaks into
    qint64 titip = 0; // consigned, stock 10, cost 3.000
    // The supplier of titip, and the one paid in the consignment payout.
    qint64 pemasok = 0;
    qint64 konsumen = 0; // savings 100.000
    qint64 hutang = 0; // a credit sale of 100.000, nothing paid
    qint64 titipLine = 0; // a sold consigned line (2 units)
    qint64 sewa = 0; // a rental of one kopi, paid
};

// Fills the shop with plain inserts and returns the ids the presses need. It adds no inventory,
// expense or debt payment rows, so the checks that count those tables start from nothing. Call it
// once per database: the checks on savings and on named products expect a single matching row.
PressShop addPressShop(Database &db)
{
    PressShop s;
    const QString now = IsoDate::now();
    db.insert(key("jenis_kas"), { { key("nama"), key("Kas") }, { key("is_default"), 1 } });
    s.kopi = db.insert(key("produk"),
        { { key("nama"), key("Kopi") }, { key("use_stock"), 1 }, { key("current_stock"), 50.0 },
            { key("harga_modal"), 1000.0 }, { key("harga_jual"), 2000.0 } });
    s.pack = db.insert(key("produk"),
        { { key("nama"), key("Kopi Sachet") }, { key("use_stock"), 1 }, { key("current_stock"), 0.0 },
            { key("harga_modal"), 0.0 }, { key("harga_jual"), 300.0 } });
    s.pemasok = db.insert(key("pemasok"), { { key("nama"), key("Bu Titi") } });
    s.titip = db.insert(key("produk"),
        { { key("nama"), key("Kue Titip") }, { key("use_stock"), 1 }, { key("current_stock"), 10.0 },
            { key("harga_modal"), 3000.0 }, { key("harga_jual"), 5000.0 }, { key("is_konsinyasi"), 1 },
            { key("id_pemasok"), s.pemasok } });
    s.konsumen = db.insert(key("konsumen"),
        { { key("nama"), key("Bu Rina") }, { key("no_hp"), key("0812") }, { key("saldo_tabungan"), 100000.0 },
            { key("created_at"), now } });
    // Backs the customer's balance with a deposit from 0 to 100.000, so the savings history and
    // the stored balance agree.
    db.insert(key("tabungan_mutasi"),
        { { key("id_konsumen"), s.konsumen }, { key("jenis"), key("SETOR") }, { key("nominal"), 100000.0 },
            { key("saldo_sebelum"), 0.0 }, { key("saldo_sesudah"), 100000.0 }, { key("jenis_kas"), key("Kas") },
            { key("tanggal"), now } });
    // The only sale marked as a debt. It carries the customer's phone number, which is what the
    // old debt press passes instead of a sale id.
    s.hutang = db.insert(key("penjualan"),
        { { key("no_faktur"), key("INV-H") }, { key("tanggal"), now }, { key("total"), 100000.0 },
            { key("bayar"), 0.0 }, { key("is_hutang"), 1 }, { key("nama"), key("Bu Rina") },
            { key("no_hp"), key("0812") }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") } });
    const qint64 sold = db.insert(key("penjualan"),
        { { key("no_faktur"), key("INV-K") }, { key("tanggal"), now }, { key("total"), 10000.0 },
            { key("bayar"), 10000.0 }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") } });
    // Two units sold at 5.000. The supplier's share is the cost, 2 x 3.000 = 6.000, which is the
    // amount the payout press hands over.
    s.titipLine = db.insert(key("penjualan_detail"),
        { { key("id_penjualan"), sold }, { key("id_produk"), s.titip }, { key("nama_produk"), key("Kue Titip") },
            { key("jumlah"), 2.0 }, { key("harga"), 5000.0 }, { key("subtotal"), 10000.0 },
            { key("is_konsinyasi"), 1 } });
    // Still active and due back tomorrow, so it can be either returned or extended; the extension
    // press moves the return to two days from now.
    s.sewa = db.insert(key("penjualan"),
        { { key("no_faktur"), key("INV-S") }, { key("tanggal"), now }, { key("total"), 20000.0 },
            { key("subtotal"), 20000.0 }, { key("bayar"), 20000.0 }, { key("status"), key("completed") },
            { key("jenis_kas"), key("Kas") }, { key("nama"), key("Bu Rina") }, { key("no_hp"), key("0812") },
            { key("is_transaksi_sewa"), 1 }, { key("status_sewa"), key("aktif") }, { key("waktu_ambil_sewa"), now },
            { key("waktu_kembali_rencana"), IsoDate::toText(QDateTime::currentDateTime().addDays(1)) } });
    // The rented unit is recorded only on this line: the stock of kopi stays at 50 and no movement
    // is written for it going out.
    db.insert(key("penjualan_detail"),
        { { key("id_penjualan"), s.sewa }, { key("id_produk"), s.kopi }, { key("nama_produk"), key("Kopi") },
            { key("jumlah"), 1.0 }, { key("harga"), 20000.0 }, { key("subtotal"), 20000.0 }, { key("is_sewa"), 1 },
            { key("durasi_sewa"), 1.0 }, { key("satuan_durasi"), key("Hari") } });
    return s;
}

} // namespace

// Every write a person can press again, besides the sale, purchase, sales
// return and shift close: its COMMIT reaches the server and the answer is
// lost; the second press with the page's key finds it stored, stores nothing
// and says so.
class TstMysqlLostCommitWrites : public zt::TestCase {
    Q_OBJECT

private slots:
    // Sign-in is held behind static calls and outlasts a case. Without the reset the next case
    // would inherit a login, and a repository whose source points at a connection that has been
    // closed.
    void cleanup()
    {
        AuthService::resetForTests();
        zt::TestCase::cleanup();
    }

    void secondPressStoresNothingTwice_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("serverGone"); // no new connection right after the cut
        // What the shop holds after one write of the kind: a query and its figure.
        QTest::addColumn<QString>("check");
        // Several checks pack a row count and a sum into one number. One instalment of 30.000
        // gives 1 x 1000000 + 30000 = 1030000, while the same one stored twice gives 2060000. A
        // single row with a doubled amount, 1060000, would be caught as well. The inventory checks
        // do the same with a factor of 1000. This works as long as the sum stays below the factor.
        QTest::addColumn<double>("expected");
        const struct {
            const char *write;
            const char *check;
            double expected;
        } kinds[] = {
            { "instalment", "SELECT COUNT(*) * 1000000 + SUM(jumlah) FROM pembayaran_hutang", 1030000 },
            { "old debt", "SELECT COUNT(*) * 1000000 + SUM(jumlah) FROM pembayaran_hutang", 1030000 },
            { "savings deposit", "SELECT saldo_tabungan FROM konsumen", 125000 },
            { "savings withdrawal", "SELECT saldo_tabungan FROM konsumen", 75000 },
            { "purchase return", "SELECT current_stock FROM produk WHERE nama = 'Kopi'", 48 },
            { "consignment receipt", "SELECT current_stock FROM produk WHERE nama = 'Kue Titip'", 15 },
            { "consignment return", "SELECT current_stock FROM produk WHERE nama = 'Kue Titip'", 8 },
            { "consignment payout", "SELECT COUNT(*) * 1000000 + SUM(nominal) FROM biaya", 1006000 },
            { "expense", "SELECT COUNT(*) * 1000000 + SUM(nominal) FROM biaya", 1015000 },
            { "stock count", "SELECT COUNT(*) * 1000 + SUM(qty) FROM inventory", 1005 },
            { "stock conversion", "SELECT current_stock FROM produk WHERE nama = 'Kopi Sachet'", 20 },
            { "rental return", "SELECT COUNT(*) * 1000 + SUM(qty) FROM inventory", 1001 },
            { "rental extension", "SELECT COUNT(*) FROM penjualan WHERE no_faktur LIKE 'EXT-%'", 1 },
        };
        for (const auto &kind : kinds) {
            // Each kind runs twice, so the table yields 26 rows, with tags such as "expense,
            // server gone".
            for (const bool gone : { false, true })
                QTest::addRow("%s, %s", kind.write, gone ? "server gone" : "server back")
                    << key(kind.write) << gone << key(kind.check) << kind.expected;
        }
    }
    void secondPressStoresNothingTwice()
    {
        QFETCH(QString, write);
        QFETCH(bool, serverGone);
        QFETCH(QString, check);
        QFETCH(double, expected);
        const QString engine = key("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        zt::CommitProxy proxy(static_cast<MysqlDatabase &>(*direct).settings());
        auto db = MysqlDatabase::open(proxy.settings());
        Database *raw = db.get();
        const DatabaseSource source = [raw]() -> Database & { return *raw; };
        Database *plain = direct.get();
        // Sign-in uses the direct connection, so none of its statements pass through the proxy or
        // depend on a connection that is about to be cut.
        const DatabaseSource directSource = [plain]() -> Database & { return *plain; };
        const PressShop s = addPressShop(*direct);
        // An owner signed in (stock corrections ask for the right).
        auto auth = std::make_shared<MysqlAuthRepository>(directSource);
        // The repository has to be set before the login below, which looks the user up through it.
        AuthService::setAuthRepo(auth);
        auth->insertUser(
            { { key("username"), key("pemilik") }, { key("full_name"), key("Pemilik") }, { key("role"), key("owner") },
                { key("pin"), key("4321") }, { key("is_active"), 1 }, { key("created_at"), IsoDate::now() } });
        // Stops the case if the login fails, because the rental presses later take the user's id
        // from currentUser().value(), which needs somebody signed in.
        QVERIFY(AuthService::loginWithUsernameAndPIN(key("pemilik"), key("4321")));

        MysqlTransaksiRepository sales(source);
        MysqlKonsumenRepository customers(source);
        MysqlReturRepository returns(source);
        MysqlPembelianRepository purchases(source);
        MysqlKonsinyasiRepository payouts(source);
        MysqlBiayaRepository expenses(source);
        StokKoreksi corrections(source);
        // One key for both presses, captured by reference in the closures. The requests are built
        // inside the closures, so nothing local to a branch has to be copied.
        const QString writeKey = WriteKey::make();
        const QString now = IsoDate::now();
        std::function<void()> press;
        if (write == QLatin1String("instalment")) {
            // Pays 30.000 of 100.000. The 70.000 left would allow a second instalment, so the
            // second press is not turned away for want of debt: the key has to stop it.
            press = [&] { sales.bayarCicilan(s.hutang, key("Kas"), 30000, writeKey); };
        } else if (write == QLatin1String("old debt")) {
            press = [&] { sales.bayarHutangLama(key("0812"), key("Kas"), 30000, writeKey); };
        } else if (write == QLatin1String("savings deposit")) {
            press = [&] {
                // One deposit takes the balance from 100.000 to 125.000; a second would show as
                // 150.000.
                SetorTabunganRequest r;
                r.idKonsumen = s.konsumen;
                r.nominal = 25000;
                r.jenisKas = key("Kas");
                r.writeKey = writeKey;
                customers.setorTabungan(r);
            };
        } else if (write == QLatin1String("savings withdrawal")) {
            press = [&] {
                // Leaves 75.000, which would cover another 25.000, so a lack of savings cannot be
                // what stops the second press.
                TarikTabunganRequest r;
                r.idKonsumen = s.konsumen;
                r.nominal = 25000;
                r.jenisKas = key("Kas");
                r.writeKey = writeKey;
                customers.tarikTabungan(r);
            };
        } else if (write == QLatin1String("purchase return")) {
            press = [&] {
                // With jenis BELI the goods go back to the supplier and the stock falls, 50 - 2 =
                // 48. A sales return, jenis JUAL, raises it instead.
                const Row line { { key("id_produk"), s.kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 2.0 },
                    { key("harga_satuan"), 1000.0 }, { key("subtotal"), 2000.0 },
                    { key("alasan"), key("Retur Beli") } };
                returns.insertReturTransaction({ line },
                    { { key("jenis"), key("BELI") }, { key("no_retur"), key("RB/1") }, { key("tanggal"), now },
                        { key("total_nominal"), 2000.0 }, { key("jenis_kas"), key("Kas") } },
                    std::nullopt, writeKey);
            };
        } else if (write == QLatin1String("consignment receipt")) {
            press = [&] {
                // Uses the same call as an ordinary purchase; the header's jenis_transaksi marks
                // it as consignment. Stock goes from 10 to 15.
                StokMasukLine line;
                line.idProduk = s.titip;
                line.qty = 5;
                line.hargaModal = 3000;
                line.detail = { { key("id_produk"), s.titip }, { key("nama_produk"), key("Kue Titip") },
                    { key("qty"), 5.0 }, { key("harga_modal_per_unit"), 3000.0 }, { key("subtotal"), 15000.0 } };
                line.movement = { { key("id_produk"), s.titip }, { key("nama_produk"), key("Kue Titip") },
                    { key("jenis"), key("IN") }, { key("qty"), 5.0 }, { key("harga_modal"), 3000.0 },
                    { key("referensi"), key("Terima Konsinyasi") }, { key("no_faktur"), key("KN-1") },
                    { key("no_referensi"), key("KN-1") }, { key("timestamp"), now } };
                purchases.simpanPembelian(
                    { { key("no_faktur"), key("KN-1") }, { key("tanggal"), now }, { key("created_at"), now },
                        { key("total"), 15000.0 }, { key("jenis_transaksi"), key("konsinyasi") } },
                    { line }, nullptr, writeKey);
            };
        } else if (write == QLatin1String("consignment return")) {
            press = [&] {
                StokMasukLine line;
                line.idProduk = s.titip;
                // The line's qty is signed and lowers the stock from 10 to 8, while the movement
                // keeps a positive 2 and gives the direction as OUT. The two must describe the
                // same amount.
                line.qty = -2;
                line.hargaModal = 3000;
                line.movement = { { key("id_produk"), s.titip }, { key("nama_produk"), key("Kue Titip") },
                    { key("jenis"), key("OUT") }, { key("qty"), 2.0 }, { key("harga_modal"), 3000.0 },
                    { key("referensi"), key("Retur Konsinyasi") }, { key("timestamp"), now } };
                purchases.simpanReturKonsinyasi({ line }, key("RK/TITI"), writeKey);
            };
        } else if (write == QLatin1String("consignment payout")) {
            press = [&] {
                SetoranKonsinyasiRequest r;
                r.idPemasok = s.pemasok;
                // Settles the one sold line by its id. The payout is booked as an expense, so the
                // check expects one biaya row of 6.000, or 1006000.
                r.idPenjualanDetails = { s.titipLine };
                r.totalSetoran = 6000;
                r.writeKey = writeKey;
                payouts.setorKonsinyasi(r);
            };
        } else if (write == QLatin1String("expense")) {
            press = [&] {
                // The date is sent without a time, as plain ISO text. One expense of 15.000 makes
                // the check 1015000.
                expenses.insertBiaya({ { key("tanggal"), QDate::currentDate().toString(Qt::ISODate) },
                                         { key("kategori"), key("Operasional") }, { key("deskripsi"), key("Es") },
                                         { key("nominal"), 15000 }, { key("jenis_kas"), key("Kas") } },
                    writeKey);
            };
        } else if (write == QLatin1String("stock count")) {
            press = [&] {
                // Goes from 50 on record to 45 counted. The movement is expected as a positive 5,
                // which gives 1 x 1000 + 5 = 1005.
                corrections.penyesuaian(s.kopi, 50, 45, key("Opname"), QDateTime::currentDateTime(), writeKey);
            };
        } else if (write == QLatin1String("stock conversion")) {
            // Breaks 2 units of kopi into 10 packs each, so pack goes from 0 to 20. The check
            // reads only the pack side.
            press = [&] { corrections.konversi(s.kopi, 2, s.pack, 10, QDateTime::currentDateTime(), writeKey); };
        } else if (write == QLatin1String("rental return")) {
            press = [&] {
                // One rented unit comes back as a single movement of 1, so the check is 1001.
                PengembalianSewaInput in;
                in.idPenjualan = s.sewa;
                in.jenisKas = key("Kas");
                in.userId = AuthService::currentUser().value().id;
                in.writeKey = writeKey;
                sales.prosesPengembalianSewa(in);
            };
        } else {
            press = [&] {
                // Reached for "rental extension", but also for a name no branch above knows, so a
                // new kind needs its own branch. The new return time is worked out on each press,
                // so the two requests differ slightly and the key is what ties them together.
                PerpanjangSewaInput in;
                in.idPenjualan = s.sewa;
                in.waktuKembaliBaru = QDateTime::currentDateTime().addDays(2);
                in.biayaPerpanjangan = 20000;
                in.tambahanDurasi = 1;
                in.satuanDurasi = key("Hari");
                in.bayarTunai = 20000;
                in.jenisKas = key("Kas");
                in.userId = AuthService::currentUser().value().id;
                in.writeKey = writeKey;
                sales.perpanjangSewa(in);
            };
        }

        // Armed after the seeding and the login, so the one COMMIT that is cut belongs to press.
        // New connections are refused from here on if the row asks for it.
        proxy.armCommitCut();
        proxy.setRefusing(serverGone);
        bool already = false;
        const QString first = zt::outcomeOf(press, &already);
        QVERIFY2(proxy.commitsCut() == 1, qPrintable(first));
        // The first press must not be taken for a repeat; that would mean the key was already
        // known before anything was written.
        QVERIFY2(!already, qPrintable(first));
        if (serverGone)
            QVERIFY2(first.contains(key("belum pasti tersimpan")), qPrintable(first));
        else
            QVERIFY2(first.isEmpty(), qPrintable(first)); // stored, and said so

        // Lets the handle connect again, since the second press has to reach the server to find
        // the stored key.
        proxy.setRefusing(false);
        const QString second = zt::outcomeOf(press, &already);
        QVERIFY2(already, qPrintable(second));
        // Only this wording is accepted: all the kinds here can be repeated by key, or are refused
        // as already stored.
        QVERIFY2(second.contains(key("sudah tersimpan")), qPrintable(second));
        // Compared as doubles, which is exact here because the figures are whole numbers. It is
        // read after both presses, so a second stored write would change it.
        QCOMPARE(direct->scalar(check).toDouble(), expected);
    }
};

ZORVO_TEST(TstMysqlLostCommitWrites)
#include "tst_mysql_lost_commit_writes.moc"
