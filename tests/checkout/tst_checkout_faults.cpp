/*
 * Checks that saving, parking, paying and reloading a sale either store everything or change
 * nothing, and that the stock agrees with the stored lines afterwards. seed() fills a shop,
 * fillFullSale() builds a cart that touches as many tables as possible, and failEveryStatement()
 * repeats one operation with a database fault placed one statement further each time. The closing
 * checks then compare exact counts, which would also show rows left by a failed try. Most tests
 * run once per database engine; the last group mixes the operations at random and compares the
 * stock after each step.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <functional>

using namespace till;

namespace {

// A shop with something of everything a sale touches: stock, serial numbers,
// a customer with savings and an old debt.
struct Shop {
    // Row ids filled in by seed(): three products and the customer.
    qint64 kopi = 0, hp = 0, jasa = 0, budi = 0;
};

// Writes the shop and then calls start(), so products added to the same Till later need
// loadAllProduk() before they can be sold.
Shop seed(Till &t)
{
    Shop s;
    s.kopi = t.addProduct(QStringLiteral("Kopi"), 50, 10000);
    // Stock of 3 matches the three serials below; the two have to stay equal, as selling one
    // lowers both.
    s.hp = t.addProduct(QStringLiteral("HP"), 3, 1000000, true, { { QStringLiteral("use_serial_number"), 1 } });
    s.jasa = t.addProduct(QStringLiteral("Jasa"), 0, 5000, false);
    for (const char *imei : { "S1", "S2", "S3" }) {
        t.db->insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), s.hp }, { QStringLiteral("imei"), QString::fromLatin1(imei) },
                { QStringLiteral("status"), QStringLiteral("available") },
                { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
    }
    s.budi = t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), 50000);
    // An unpaid sale of 30000 that belongs to Budi by his phone number. It is also a row in
    // penjualan, so tests count from there and not from zero.
    t.db->insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), QStringLiteral("LAMA/1") },
            { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") },
            { QStringLiteral("total"), 30000.0 }, { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("is_hutang"), 1 },
            { QStringLiteral("no_hp"), QStringLiteral("081234") }, { QStringLiteral("nama"), QStringLiteral("Budi") },
            { QStringLiteral("status"), QStringLiteral("completed") },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
    t.start();
    return s;
}

// Budi buys coffee, a phone by its serial and a service, pays with savings
// and cash in two parts, and pays his old debt along.
void fillFullSale(Till &t, const Shop &s, const QString &imei)
{
    PenjualanController::TambahArgs two;
    two.jumlah = 2;
    QVERIFY(t.c->tambahAtauEditProduk(t.product(s.kopi), two));
    PenjualanController::TambahArgs phone;
    phone.imeis = QStringList { imei };
    QVERIFY(t.c->tambahAtauEditProduk(t.product(s.hp), phone));
    QVERIFY(t.c->tambahAtauEditProduk(t.product(s.jasa)));
    // The phone number comes first, because savings and old debt belong to the customer it finds.
    t.c->setNoHp(QStringLiteral("081234"));
    t.c->setPakaiTabungan(true);
    t.c->setNominalTabunganText(QStringLiteral("20.000"));
    t.c->setBayarHutangLamaAktif(true);
    t.c->setBayarHutangLamaText(QStringLiteral("30.000"));
    // The goods cost 2 * 10000 + 1000000 + 5000 = 1025000. Less 20000 savings and plus 30000 old
    // debt, 1035000 is left, and the two parts of 1045000 cover it.
    t.c->setSplitPayment(true,
        { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 1000000.0 } },
            { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 45000.0 } } });
}

// Runs `op` failing its 1st, 2nd, … statement until it goes through. Each
// failed run must leave the tables, the cart and the remembered bill as they
// were; the run that goes through is the one that stores.
void failEveryStatement(Till &t, const std::function<bool()> &op)
{
    // QVERIFY and QCOMPARE need a function without a return value, which is why this helper
    // reports through them and not with a bool.
    Database &db = *t.db;
    const QByteArray before = t.digest();
    const Rows cart = t.c->keranjang();
    const auto bill = t.c->openBillId();
    for (int n = 1;; ++n) {
        // Keeps the loop from running forever if the operation fails for good.
        QVERIFY2(n < 400, "the operation never went through");
        const qint64 start = db.statementCount();
        db.failStatementForTests(n);
        const bool ok = op();
        // Disarmed at once, so the checks that follow are not hit by the fault.
        db.failStatementForTests(0);
        // Also holds for the run that succeeds: no transaction may stay open.
        QCOMPARE(db.transactionDepth(), 0);
        // Tells whether the operation got as far as the fault: with a count of 100 before and n =
        // 7, it must have reached 107. It is read before the digest so that later statements do
        // not count.
        const bool injected = db.statementCount() - start >= n;
        if (ok)
            return;
        // A refusal without a fault means the till itself said no, for example for a badly filled
        // cart. That would prove nothing about rollback, so the notices are printed.
        QVERIFY2(injected, qPrintable(QStringLiteral("refused with no fault: ") + t.noticeTexts().join(u'|')));
        QVERIFY2(
            t.digest() == before, qPrintable(QStringLiteral("tables changed after a fault at statement %1").arg(n)));
        QCOMPARE(t.c->keranjang(), cart);
        QCOMPARE(t.c->openBillId(), bill);
        // The flag has to come down on the failing path too, not just after a stored sale.
        QVERIFY(!t.c->isSaving());
    }
}

// Difference between the stock on record and the stock the lines imply; 0 means they agree. Held
// bills count as sold because parking takes the goods out: from 50, a finished line of 3 and a
// held line of 2 must leave 45. COALESCE turns "no lines yet" into 0.
double stockInvariantGap(Till &t, qint64 id, double initial)
{
    const double sold = t.db->scalar(QStringLiteral("SELECT COALESCE(SUM(d.jumlah), 0) FROM penjualan_detail d "
                                                    "JOIN penjualan p ON p.id = d.id_penjualan WHERE d.id_produk = ? "
                                                    "AND p.status IN ('completed', 'pending')"),
                                { id })
                            .toDouble();
    return t.stockOf(id) - (initial - sold);
}

} // namespace

class TstCheckoutFaults : public zt::TestCase {
    Q_OBJECT

private slots:
    void saleIsWholeOrNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The widest case: one sale writes lines, split parts, a serial, stock, savings and a debt
    // payment, and a fault at any of its statements must undo the lot.
    void saleIsWholeOrNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const Shop s = seed(t);
        fillFullSale(t, s, QStringLiteral("S1"));
        const qint64 sales = t.count(QStringLiteral("penjualan"));
        // On return the sale has been stored exactly once, by the last run.
        failEveryStatement(t, [&] { return t.c->simpanTransaksi(false); });
        QCOMPARE(t.count(QStringLiteral("penjualan")), sales + 1);
        QCOMPARE(t.count(QStringLiteral("penjualan_pembayaran")), qint64(2));
        QCOMPARE(t.count(QStringLiteral("tabungan_mutasi")), qint64(1));
        QCOMPARE(t.count(QStringLiteral("pembayaran_hutang")), qint64(1));
        QCOMPARE(t.count(QStringLiteral("produk_imei"), QStringLiteral("status = 'sold'")), qint64(1));
        // 50 - 2 coffees, 3 - 1 phone and 50000 - 20000 savings. Anything lower would mean that a
        // failed run took its share as well.
        QCOMPARE(t.stockOf(s.kopi), 48.0);
        QCOMPARE(t.stockOf(s.hp), 2.0);
        QCOMPARE(
            t.db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { s.budi }).toDouble(),
            30000.0);
        QVERIFY(t.c->keranjang().isEmpty());
    }

    void parkAndPayAreWholeOrNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one bill through its life: parked, loaded, parked again with more, then loaded and
    // paid. Stock leaves the shop at parking, so later steps may move just the difference.
    void parkAndPayAreWholeOrNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const Shop s = seed(t);

        // Park.
        PenjualanController::TambahArgs three;
        three.jumlah = 3;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(s.kopi), three));
        t.c->setNama(QStringLiteral("Ani"));
        failEveryStatement(t, [&] { return t.c->simpanOpenBill(); });
        // 50 - 3, though nothing has been paid yet.
        QCOMPARE(t.stockOf(s.kopi), 47.0);
        const qint64 bill
            = t.db->scalar(QStringLiteral("SELECT id FROM penjualan WHERE status = 'pending'")).toLongLong();
        QVERIFY(bill > 0);

        // Loading it: a failed read leaves the cart that was there and no id.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(s.jasa)));
        const Rows before = t.c->keranjang();
        // Same idea as failEveryStatement(), but for reading: the loop ends when the load succeeds
        // or finishes before the fault is reached.
        for (int n = 1; n < 50; ++n) {
            const qint64 start = t.db->statementCount();
            t.db->failStatementForTests(n);
            const bool ok = t.c->loadOpenBill(bill);
            t.db->failStatementForTests(0);
            if (ok || t.db->statementCount() - start < n)
                break;
            QCOMPARE(t.c->keranjang(), before);
            QVERIFY(!t.c->openBillId());
        }
        // Loads once more with no fault armed, since the loop may have ended either way. The held
        // bill replaces the service that was in the cart, which leaves one line.
        QVERIFY(t.c->loadOpenBill(bill));
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(bill));
        QCOMPARE(t.c->keranjang().size(), 1);

        // Park it again with one more: the old bill is replaced in the same transaction.
        PenjualanController::TambahArgs one;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(s.kopi), one));
        failEveryStatement(t, [&] { return t.c->simpanOpenBill(); });
        QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("status = 'pending'")), qint64(1));
        // The bill now holds 3 + 1 = 4, so 50 - 4 = 46. Without giving back the first 3 it would
        // be 43.
        QCOMPARE(t.stockOf(s.kopi), 46.0);
        const qint64 bill2
            = t.db->scalar(QStringLiteral("SELECT id FROM penjualan WHERE status = 'pending'")).toLongLong();
        // Parking again writes a new sale and removes the old one, so an id noted earlier is no
        // longer valid.
        QVERIFY(bill2 != bill);

        // Load and pay it.
        QVERIFY(t.c->loadOpenBill(bill2));
        t.c->setBayarText(QStringLiteral("100.000"));
        failEveryStatement(t, [&] { return t.c->simpanTransaksi(false); });
        QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("status = 'pending'")), qint64(0));
        QCOMPARE(
            t.count(QStringLiteral("penjualan"), QStringLiteral("status = 'completed' AND nama = 'Ani'")), qint64(1));
        // Still 46: paying turns the held bill into a finished sale and must not take the goods a
        // second time.
        QCOMPARE(t.stockOf(s.kopi), 46.0);
        QVERIFY(!t.c->openBillId());
    }

    void reloadAndSaveVoidsTheOldSaleWhole_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Saving a reloaded sale replaces the old one. Whatever the old sale took has to come back in
    // the same transaction that stores the new one, or a fault between the two would lose goods or
    // savings.
    void reloadAndSaveVoidsTheOldSaleWhole()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const Shop s = seed(t);
        fillFullSale(t, s, QStringLiteral("S2"));
        QVERIFY(t.c->simpanTransaksi(false));
        const qint64 old = t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
        QCOMPARE(
            t.db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { s.budi }).toDouble(),
            30000.0);

        QVERIFY(t.c->reloadTransaksi(old));
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(old));
        QCOMPARE(t.c->keranjang().size(), 3);
        // Lines come back in the order they were added, so index 1 is the phone.
        t.c->hapusItem(1); // the phone goes back
        // The payment sheet opens afresh: single payment, no savings, no old debt.
        t.c->setSplitPayment(false, {});
        t.c->setBayarHutangLamaAktif(false);
        // Exactly the rest of the cart: 2 * 10000 + 5000.
        t.c->setBayarText(QStringLiteral("25.000"));
        failEveryStatement(t, [&] { return t.c->simpanTransaksi(false); });

        QVERIFY(!saleExists(t, old));
        QCOMPARE(t.count(QStringLiteral("produk_imei"), QStringLiteral("status = 'sold'")), qint64(0));
        QCOMPARE(t.stockOf(s.hp), 3.0);
        // The old 2 came back and the new sale took 2 again, so 48 stays, while the phone stock is
        // back at 3.
        QCOMPARE(t.stockOf(s.kopi), 48.0);
        // The two parts of the old sale are gone with it, and a single payment writes no part
        // rows.
        QCOMPARE(t.count(QStringLiteral("penjualan_pembayaran")), qint64(0));
        // The savings the old sale used are back; the new sale used none.
        QCOMPARE(
            t.db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { s.budi }).toDouble(),
            50000.0);
    }

    // A sale of 30.000 with "Diskon -Rp 10.000" reloaded: the till shows
    // what the payment will ask (30.000, the discount is typed again there),
    // and says the discount did not come along.
    void aReloadedSaleShowsNoDiscountItDoesNotCharge()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 paket = t.addProduct(QStringLiteral("Paket"), 10, 30000);
        QVERIFY(t.c->tambahAtauEditProduk(t.product(paket)));
        t.c->setDiskonFakturText(QStringLiteral("10.000"));
        t.c->setBayarText(QStringLiteral("20.000"));
        QVERIFY(t.c->simpanTransaksi(false));
        const qint64 sale = t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT diskon_nominal FROM penjualan")).toDouble(), 10000.0);
        // Cleared so that the notice looked for below can only come from the reload.
        t.notices.clear();

        QVERIFY(t.c->reloadTransaksi(sale));
        // Read before the payment is prepared and compared again after it: the amount on screen
        // must not jump when the payment opens.
        const double shown = t.c->totalBelanjaNet();
        QCOMPARE(t.c->diskonFakturText(), QString());
        t.c->siapkanPembayaran();
        QCOMPARE(t.c->totalBelanjaNet(), shown);
        QCOMPARE(shown, 30000.0);
        QVERIFY2(
            t.noticeTexts().contains(QStringLiteral("Diskon faktur Rp 10.000 dari transaksi asal tidak ikut dimuat. "
                                                    "Masukkan lagi di pembayaran bila masih berlaku.")),
            qPrintable(t.noticeTexts().join(u'|')));
    }

    // Two ways to fail: an id that does not exist, and a sale whose header can be read while its
    // lines cannot. In both the cart stays and no id is remembered, so the next save would not
    // replace a sale by mistake.
    void reloadFailureKeepsTheCart()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const Shop s = seed(t);
        QVERIFY(t.c->tambahAtauEditProduk(t.product(s.kopi)));
        t.c->setBayarText(QStringLiteral("10.000"));
        QVERIFY(t.c->simpanTransaksi(false));
        const qint64 sale = t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(s.jasa)));
        const Rows cart = t.c->keranjang();
        QVERIFY(!t.c->reloadTransaksi(sale + 100)); // no such sale
        QCOMPARE(t.c->keranjang(), cart);
        QVERIFY(!t.c->openBillId());
        t.db->exec(QStringLiteral("DROP TABLE penjualan_detail"));
        QVERIFY(!t.c->reloadTransaksi(sale));
        QCOMPARE(t.c->keranjang(), cart);
        QVERIFY(!t.c->openBillId());
        QVERIFY(!t.c->isLoading());
    }

    void stockFollowsRandomSequences_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Runs 40 random steps over two products and checks after each that stock and stored lines
    // still agree, so a failure shows up at the step that caused it.
    void stockFollowsRandomSequences()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const Shop s = seed(t);
        const qint64 teh = t.addProduct(QStringLiteral("Teh"), 40, 3000);
        // Teh was added after seed() had called start(), so the product list is loaded again.
        t.c->loadAllProduk();
        const QList<QPair<qint64, double>> initial { { s.kopi, 50 }, { teh, 40 } };
        // Fixed seeds, so a failing sequence can be repeated; the engines get different ones and
        // so cover two sequences.
        QRandomGenerator rng(engine == QLatin1String("mysql") ? 7 : 11);
        for (int step = 0; step < 40; ++step) {
            const int action = rng.bounded(6);
            const qint64 product = rng.bounded(2) ? s.kopi : teh;
            PenjualanController::TambahArgs a;
            a.jumlah = 1 + rng.bounded(3);
            switch (action) {
            case 0: // sale
            case 1: // park
                // The results are not checked here: with little stock left a refusal is a proper
                // outcome, and the stock must agree either way.
                t.c->tambahAtauEditProduk(t.product(product), a);
                t.c->setNama(QStringLiteral("Pelanggan"));
                // Enough for whatever the cart can hold: the full stock of both products costs 50
                // * 10000 + 40 * 3000 = 620000.
                t.c->setBayarText(QStringLiteral("1.000.000"));
                if (action == 0)
                    t.c->simpanTransaksi(false);
                else
                    t.c->simpanOpenBill();
                break;
            case 2: // load a held bill and pay it
            case 3: { // load a held bill and park it again with more
                const QVariant bill
                    = t.db->scalar(QStringLiteral("SELECT MIN(id) FROM penjualan WHERE status = 'pending'"));
                // MIN over no rows still returns one row with NULL, so this is how "no held bill"
                // shows.
                if (bill.isNull())
                    break;
                QVERIFY(t.c->loadOpenBill(bill.toLongLong()));
                if (action == 2) {
                    t.c->setBayarText(QStringLiteral("1.000.000"));
                    QVERIFY(t.c->simpanTransaksi(false));
                } else {
                    // May be refused for lack of stock; the bill is then parked again with its old
                    // lines, which still has to work.
                    t.c->tambahAtauEditProduk(t.product(product), a);
                    QVERIFY(t.c->simpanOpenBill());
                }
                break;
            }
            case 4: { // reload a finished sale and save it again
                // The name leaves out the seeded debt of Budi, which is a finished sale without
                // lines.
                const QVariant sale = t.db->scalar(
                    QStringLiteral("SELECT MAX(id) FROM penjualan WHERE status = 'completed' AND nama = 'Pelanggan'"));
                if (sale.isNull())
                    break;
                QVERIFY(t.c->reloadTransaksi(sale.toLongLong()));
                t.c->tambahAtauEditProduk(t.product(product), a);
                t.c->setBayarText(QStringLiteral("1.000.000"));
                QVERIFY(t.c->simpanTransaksi(false));
                break;
            }
            case 5: { // cancel a held bill
                // Takes the newest held bill, where loading takes the oldest. A cancelled bill
                // must return its goods, as it no longer counts as sold.
                const QVariant bill
                    = t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan WHERE status = 'pending'"));
                if (!bill.isNull())
                    t.c->batalOpenBill(bill.toLongLong());
                break;
            }
            }
            // Drops what a refused save left in the cart, so the next step starts from an empty
            // one.
            t.c->kosongkanKeranjang();
            for (const auto &[id, start] : initial)
                QCOMPARE(stockInvariantGap(t, id, start), 0.0);
        }
    }

private:
    // Kept outside the slots so that Qt Test does not run it as a test.
    static bool saleExists(Till &t, qint64 id)
    {
        return t.count(QStringLiteral("penjualan"), QStringLiteral("id = ?"), { id }) > 0;
    }
};

ZORVO_TEST(TstCheckoutFaults)
#include "tst_checkout_faults.moc"
