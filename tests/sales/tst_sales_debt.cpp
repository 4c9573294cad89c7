/*
 * Runs held bills, credit sales and their later payments through the sales repository, then reads
 * the tables back to check stock, serials, savings and what is still owed. Most tests come in
 * pairs: Qt calls the _data method first and runs the test of the same name once for each row it
 * adds, here for sqlite and mysql. Debts are set up with creditSale and paid by bayarCicilan (one
 * sale), bayarHutangLama (a phone number's debts) or along with a new sale. Where a payment must
 * be refused, a digest of the tables taken just before it is compared with one taken after.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace sales;

namespace {

// Stores a sale marked as debt and returns its id; what is owed is total - bayar, so 100 and 40
// leave 60. It has no lines, so no product is needed and only the money side is tested. The date
// is the caller's, because the order in which debts are paid depends on it.
qint64 creditSale(
    BaseTransaksiRepository &repo, const QString &noHp, const QString &tanggal, double total, double bayar)
{
    Row header = saleHeader(noHp + QStringLiteral("/budi/") + tanggal.right(5), total, bayar);
    header.insert(QStringLiteral("no_hp"), noHp);
    header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    header.insert(QStringLiteral("tanggal"), tanggal);
    header.insert(QStringLiteral("is_hutang"), 1);
    // An empty list with a name of its own, since the save takes the caller's lines and may write
    // into them.
    Rows none;
    return repo.simpanPenjualan(header, none);
}

} // namespace

// The tests call the repository directly and expect a refusal as a DbError. Each one sets up its
// own products, customers and sales, so none relies on what another stored.
class TstSalesDebt : public zt::TestCase {
    Q_OBJECT

private slots:
    void heldBillKeepsSerialsAndCancelPutsStockBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void heldBillKeepsSerialsAndCancelPutsStockBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // The last argument is the cost price, 900. It differs from the selling price of 10 below,
        // so the check on harga_modal shows which of the two the cancelling move carries.
        const qint64 hp = addProduct(*db, QStringLiteral("HP"), 5, true, 900);
        const qint64 jasa = addProduct(*db, QStringLiteral("Jasa"), 0, false);
        addSerial(*db, hp, QStringLiteral("S1"));
        SaleToSave bill;
        // The total is 2 x 10 for HP plus 1 x 10 for the service = 30, with nothing paid yet.
        bill.header = saleHeader(QStringLiteral("0811/budi/00001"), 30, 0);
        bill.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
        bill.lines = { saleLine(hp, QStringLiteral("HP"), 2, 10, QStringLiteral("S1")),
            saleLine(jasa, QStringLiteral("Jasa"), 1, 10) };
        // Holding the bill takes its stock at once (5 - 2 = 3), but S1 stays 'available' although
        // the line names it.
        const SavedSale saved = repo->simpanOpenBillLengkap(bill);
        QCOMPARE(stockOf(*db, hp), 3.0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available'")), 1);
        QCOMPARE(repo->getOpenBills().size(), 1);

        // Cancelling deletes the bill with its lines and puts the 2 HP back, so the stock is 5
        // again. Its trace is the 'IN' row in inventory, checked below by its reference, note,
        // cost and quantity.
        repo->batalOpenBill(saved.id);
        QCOMPARE(stockOf(*db, hp), 5.0);
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 0);
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail")), 0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available'")), 1);
        const Rows back = db->query(QStringLiteral("SELECT * FROM inventory WHERE jenis = 'IN'"));
        QCOMPARE(back.size(), 1); // the untracked service line gets none
        QCOMPARE(back.first().value(QStringLiteral("referensi")).toString(), QStringLiteral("Batal Open Bill"));
        QCOMPARE(back.first().value(QStringLiteral("no_faktur")).toString(), QStringLiteral("OpenBill-Cancel"));
        QCOMPARE(back.first().value(QStringLiteral("keterangan")).toString(),
            QStringLiteral("Batal Open Bill #%1").arg(saved.id));
        QCOMPARE(back.first().value(QStringLiteral("harga_modal")).toDouble(), 900.0);
        QCOMPARE(back.first().value(QStringLiteral("qty")).toDouble(), 2.0);
    }

    void cancellingFreesSerialsTheBillHeld_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Covers the cancel of a bill whose serials are already marked sold, a state that
    // simpanOpenBillLengkap doesn't leave behind, as the test above shows.
    void cancellingFreesSerialsTheBillHeld()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, QStringLiteral("HP"), 5, true);
        addSerial(*db, hp, QStringLiteral("S1"));
        // A bill held by an older version, which did mark its serials sold.
        Row header = saleHeader(QStringLiteral("A/b/00001"), 10, 0);
        header.insert(QStringLiteral("status"), QStringLiteral("pending"));
        Rows lines { saleLine(hp, QStringLiteral("HP"), 1, 10, QStringLiteral("S1")) };
        // Saved with simpanPenjualan rather than an open-bill method: this path marks S1 sold even
        // though the header says pending, which is the starting state the test needs.
        const qint64 id = repo->simpanPenjualan(header, lines);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'sold'")), 1);
        repo->batalOpenBill(id);
        // The status alone isn't enough: id_penjualan and sold_at must be cleared too, or the
        // serial would still point at the cancelled bill.
        QCOMPARE(count(*db, QStringLiteral("produk_imei"),
                     QStringLiteral("status = 'available' AND id_penjualan IS NULL AND sold_at IS NULL")),
            1);
    }

    void reloadedSaleGivesBackItsSavingsAndParts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Replaces a finished sale that was paid partly from savings, and checks that each of its
    // effects is undone once before those of the new sale count.
    void reloadedSaleGivesBackItsSavingsAndParts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        // The balance of 5000 is what remains after the savings payment entered below, which took
        // it from 10000 to 5000.
        const qint64 budi = db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
                { QStringLiteral("saldo_tabungan"), 5000.0 } });
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("0811/budi/00001"), 20000, 20000, QStringLiteral("Split"));
        sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 10000) };
        // Of the 20000, 15000 is paid as a cash part; the other 5000 is the savings payment,
        // entered by hand once the sale has an id.
        sale.splitPayments
            = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 15000.0 } } };
        const qint64 old = repo->simpanPenjualanLengkap(sale).id;
        db->insert(QStringLiteral("tabungan_mutasi"),
            { { QStringLiteral("id_konsumen"), budi }, { QStringLiteral("tanggal"), QStringLiteral("2026-01-01") },
                { QStringLiteral("jenis"), QStringLiteral("PAKAI_BELANJA") }, { QStringLiteral("nominal"), 5000.0 },
                { QStringLiteral("saldo_sebelum"), 10000.0 }, { QStringLiteral("saldo_sesudah"), 5000.0 },
                { QStringLiteral("id_penjualan"), old } });
        // The replacement is not split and uses no savings. So payment parts or a lower balance
        // found afterwards could only be left over from the old sale.
        SaleToSave again;
        again.header = saleHeader(QStringLiteral("0811/budi/00002"), 10000, 10000);
        again.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, 10000) };
        // Naming the old sale here makes the save undo it, though it was a finished sale and not a
        // held bill.
        again.replacesOpenBill = old;
        repo->simpanPenjualanLengkap(again);
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 1);
        QCOMPARE(count(*db, QStringLiteral("penjualan_pembayaran")), 0);
        // The old sale's savings payment stays, with its reversal beside it.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), 2);
        // The reversal starts from the balance as it stands, 5000, and adds the 5000 back to reach
        // 10000. It keeps the old sale's id, so the pair can be matched even though that sale is
        // gone.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"),
                     QStringLiteral("jenis = 'BATAL_PAKAI_BELANJA' AND nominal = 5000 AND saldo_sebelum = 5000 AND "
                                    "saldo_sesudah = 10000 AND id_penjualan = ?"),
                     { old }),
            1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen")).toDouble(), 10000.0);
        // 10 - 2 for the old sale, + 2 given back, - 1 for the new one = 9.
        QCOMPARE(stockOf(*db, kopi), 9.0);
    }

    void heldBillsNewestFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void heldBillsNewestFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // Stored in the order 1, 3, 2 January: the newest bill is neither the first nor the last
        // one stored, so sorting by id in either direction would fail the check on the first row.
        for (const QString &t : { QStringLiteral("2026-01-01T10:00:00.000"), QStringLiteral("2026-01-03T10:00:00.000"),
                 QStringLiteral("2026-01-02T10:00:00.000") }) {
            // mid(8, 2) takes the day out of the date, so the bills are numbered A/b/01, A/b/03
            // and A/b/02.
            Row h = saleHeader(QStringLiteral("A/b/") + t.mid(8, 2), 1, 0);
            h.insert(QStringLiteral("status"), QStringLiteral("pending"));
            h.insert(QStringLiteral("tanggal"), t);
            Rows none;
            repo->simpanOpenBill(h, none);
        }
        // A finished sale, which must stay out of the list: 4 sales are stored and 3 bills come
        // back.
        Row done = saleHeader(QStringLiteral("A/c/00001"), 1, 1);
        Rows none;
        repo->simpanPenjualan(done, none);
        const Rows bills = repo->getOpenBills();
        QCOMPARE(bills.size(), 3);
        QCOMPARE(bills.first().value(QStringLiteral("tanggal")).toString(), QStringLiteral("2026-01-03T10:00:00.000"));
    }

    // The engines are listed by hand because each row has to fill five columns. The sale behind
    // them has 40 of 100 paid: 30 more makes 70 and leaves it a debt, while 60 more makes exactly
    // 100 and clears the is_hutang flag.
    void instalment_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<int>("hutang");
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s part", e) << QString::fromLatin1(e) << 30.0 << 70.0 << 0.0 << 1;
            QTest::addRow("%s exact", e) << QString::fromLatin1(e) << 60.0 << 100.0 << 0.0 << 0;
        }
    }
    // Checks both sides of an instalment: the sale, whose bayar grows by the amount, and the row
    // in pembayaran_hutang that records the payment itself.
    void instalment()
    {
        QFETCH(QString, engine);
        QFETCH(double, amount);
        QFETCH(double, bayar);
        QFETCH(double, kembalian);
        QFETCH(int, hutang);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 40);
        repo->bayarCicilan(id, QStringLiteral("Tunai"), amount);
        const Row s = *repo->getPenjualanById(id);
        QCOMPARE(s.value(QStringLiteral("bayar")).toDouble(), bayar);
        QCOMPARE(s.value(QStringLiteral("kembalian")).toDouble(), kembalian);
        QCOMPARE(s.value(QStringLiteral("is_hutang")).toLongLong(), hutang);
        const Row pay = *db->queryOne(QStringLiteral("SELECT * FROM pembayaran_hutang"));
        QCOMPARE(pay.value(QStringLiteral("jumlah")).toDouble(), amount);
        // "Tunai" is no cash type of this shop: booked under the default.
        QCOMPARE(pay.value(QStringLiteral("jenis_kas")).toString(), QStringLiteral("Kas"));
    }

    // What is still owed is read from the stored sale when the instalment is
    // stored: a page left open, a second page or a second PC that paid first
    // leaves less (or nothing) to pay, and the payment is refused whole.
    void instalmentAboveWhatIsOwedIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("paidElsewhere"); // by a second repository first
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error");
        // The debt is 100 - 40 = 60. 75 is above it; with 60 paid elsewhere nothing is left; with
        // 20 paid elsewhere 40 is left, so 60 is too much although it was the right sum before.
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s above the debt", e)
                << engine << 0.0 << 75.0 << QStringLiteral("Jumlah bayar Rp 75 melebihi sisa hutang Rp 60");
            QTest::addRow("%s the rest paid on another page", e)
                << engine << 60.0 << 60.0 << QStringLiteral("sudah lunas");
            QTest::addRow("%s part paid on another page", e)
                << engine << 20.0 << 60.0 << QStringLiteral("Jumlah bayar Rp 60 melebihi sisa hutang Rp 40");
        }
    }
    void instalmentAboveWhatIsOwedIsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(double, paidElsewhere);
        QFETCH(double, amount);
        QFETCH(QString, error);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 40);
        // Read up front, because the refusal has to name the invoice as well as the reason.
        const QString noFaktur = repo->getPenjualanById(id)->value(QStringLiteral("no_faktur")).toString();
        // A second repository on the same database pays first, so the first one has no part in
        // that payment and must find it in the stored sale.
        if (paidElsewhere > 0)
            repoFor(engine, *db)->bayarCicilan(id, QStringLiteral("Kas"), paidElsewhere);
        // Taken after the other payment and before the refused one, so the comparison covers the
        // refused call alone.
        const QByteArray before = digest(*db);
        try {
            repo->bayarCicilan(id, QStringLiteral("Kas"), amount);
            QFAIL("an instalment above what is owed was stored");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            QVERIFY2(e.message().contains(noFaktur), qPrintable(e.message()));
        }
        QVERIFY2(digest(*db) == before, "a refused instalment changed the tables");
        // A depth of 0 means the refused call left no transaction open on the connection;
        // otherwise the next save would run inside it.
        QCOMPARE(db->transactionDepth(), 0);
        const Row s = *repo->getPenjualanById(id);
        // Only the first payments count: in the row with 20 paid elsewhere, bayar is 40 + 20 = 60.
        QCOMPARE(s.value(QStringLiteral("bayar")).toDouble(), 40.0 + paidElsewhere);
        QCOMPARE(s.value(QStringLiteral("kembalian")).toDouble(), 0.0);
    }

    void instalmentUnderChosenCashTypeAndUnknownSale_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void instalmentUnderChosenCashTypeAndUnknownSale()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 0);
        // QRIS is booked as it was given, unlike "Tunai" in the instalment test, which became the
        // default.
        repo->bayarCicilan(id, QStringLiteral("QRIS"), 10);
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT jenis_kas FROM pembayaran_hutang")).toString(), QStringLiteral("QRIS"));
        // A sale deleted since the page read it owes nothing: no payment
        // row is left pointing at it.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->bayarCicilan(999, QStringLiteral("QRIS"), 10));
        // Still the one row of the QRIS payment above, so the refused call added none.
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang")), 1);
    }

    void oldDebtOldestFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Pays one sum against several debts of the same phone number and follows how it is shared out
    // by date.
    void oldDebtOldestFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        // The newer debt is stored first and so comes before the older one in the table. Paying in
        // the order of storing would settle the wrong one.
        const qint64 newer
            = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-02-01T10:00:00.000"), 100, 0);
        const qint64 older
            = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 0);
        // Another phone number with an even earlier date: its debt must neither be listed nor take
        // any of the money paid for 0811.
        creditSale(*repo, QStringLiteral("0822"), QStringLiteral("2026-01-01T09:00:00.000"), 100, 0);
        QCOMPARE(repo->getHutangByNoHp(QStringLiteral("0811")).first().value(QStringLiteral("id")).toLongLong(), older);

        // Of the 150, 100 settles the January sale and the remaining 50 goes to the February one,
        // which stays a debt. Each sale touched gets its own payment row, hence 2 rows under QRIS.
        repo->bayarHutangLama(QStringLiteral("0811"), QStringLiteral("QRIS"), 150);
        const Row o = *repo->getPenjualanById(older);
        const Row n = *repo->getPenjualanById(newer);
        QCOMPARE(o.value(QStringLiteral("bayar")).toDouble(), 100.0);
        QCOMPARE(o.value(QStringLiteral("is_hutang")).toLongLong(), 0);
        QCOMPARE(n.value(QStringLiteral("bayar")).toDouble(), 50.0);
        QCOMPARE(n.value(QStringLiteral("is_hutang")).toLongLong(), 1);
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang"), QStringLiteral("jenis_kas = 'QRIS'")), 2);
        const Rows open = repo->getHutangByNoHp(QStringLiteral("0811"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(QStringLiteral("id")).toLongLong(), newer);
    }

    void oldDebtRefusesMoreThanOwed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("noHp");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("refused");
        // 0811 owes 2 x 100 = 200, so 201 is one too many, and 0899 owes nothing. Zero is accepted
        // for both, whether or not there is a debt.
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s more than owed", e) << QString::fromLatin1(e) << QStringLiteral("0811") << 201.0 << true;
            QTest::addRow("%s nothing owed", e) << QString::fromLatin1(e) << QStringLiteral("0899") << 10.0 << true;
            QTest::addRow("%s zero", e) << QString::fromLatin1(e) << QStringLiteral("0811") << 0.0 << false;
            QTest::addRow("%s nothing owed, zero", e)
                << QString::fromLatin1(e) << QStringLiteral("0899") << 0.0 << false;
        }
    }
    void oldDebtRefusesMoreThanOwed()
    {
        QFETCH(QString, engine);
        QFETCH(QString, noHp);
        QFETCH(double, amount);
        QFETCH(bool, refused);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 0);
        creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-02T10:00:00.000"), 100, 0);
        const QByteArray before = digest(*db);
        if (refused)
            QVERIFY_THROWS_EXCEPTION(DbError, repo->bayarHutangLama(noHp, QStringLiteral("Kas"), amount));
        else
            repo->bayarHutangLama(noHp, QStringLiteral("Kas"), amount);
        // Holds for both outcomes: a refusal stores nothing, not even the part that would have
        // fitted, and a payment of zero leaves no empty payment row.
        QCOMPARE(digest(*db), before);
    }

    void oldDebtPaidWithSaleIsPartOfIt_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // An old debt paid along with a new sale is stored together with it or not at all.
    void oldDebtPaidWithSaleIsPartOfIt()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 0);
        const QByteArray before = digest(*db);
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("0811/budi/00009"), 10, 10);
        sale.hutangLamaNoHp = QStringLiteral("0811");
        sale.hutangLamaJumlah = 500; // refused: the sale is not stored either
        QVERIFY_THROWS_EXCEPTION(DbError, repo->simpanPenjualanLengkap(sale));
        QCOMPARE(digest(*db), before);
        // The same SaleToSave is tried again with the sum that is owed. The new sale is itself
        // paid in full (10 of 10), so the number has no debts left afterwards.
        sale.hutangLamaJumlah = 100;
        repo->simpanPenjualanLengkap(sale);
        QVERIFY(repo->getHutangByNoHp(QStringLiteral("0811")).isEmpty());
    }

    // A finished sale that paid part of an older debt is reloaded and stored
    // again: its payment comes back first, so the debt is paid once at most,
    // and an instalment paid on its own stays.
    void reloadedSaleGivesBackTheOldDebtItPaid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("paidAgain");
        QTest::addColumn<double>("bayarAfter");
        QTest::addColumn<int>("paymentRows");
        // Before the reload the debt has 60 + 10 = 70 paid. Taking back the 60 leaves 10 and one
        // payment row; paying 60 again makes it 70 with two rows.
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s, replacement pays nothing", engine) << QString::fromLatin1(engine) << 0.0 << 10.0 << 1;
            QTest::addRow("%s, replacement pays it again", engine) << QString::fromLatin1(engine) << 60.0 << 70.0 << 2;
        }
    }
    void reloadedSaleGivesBackTheOldDebtItPaid()
    {
        QFETCH(QString, engine);
        QFETCH(double, paidAgain);
        QFETCH(double, bayarAfter);
        QFETCH(int, paymentRows);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 debt
            = creditSale(*repo, QStringLiteral("0811"), QStringLiteral("2026-01-01T10:00:00.000"), 100, 0);
        SaleToSave first;
        first.header = saleHeader(QStringLiteral("0811/budi/00009"), 10, 10);
        first.hutangLamaNoHp = QStringLiteral("0811");
        first.hutangLamaJumlah = 60;
        const SavedSale saved = repo->simpanPenjualanLengkap(first);
        // Paid on its own and not with the sale, so replacing that sale must leave these 10 alone.
        repo->bayarCicilan(debt, QStringLiteral("Kas"), 10);
        QCOMPARE(db->scalar(QStringLiteral("SELECT bayar FROM penjualan WHERE id = ?"), { debt }).toDouble(), 70.0);

        SaleToSave again;
        again.header = saleHeader(QStringLiteral("0811/budi/00010"), 10, 10);
        again.replacesOpenBill = saved.id;
        again.hutangLamaNoHp = QStringLiteral("0811");
        again.hutangLamaJumlah = paidAgain;
        // Just before this save 30 of the 100 is still owed. Paying 60 again fits only because the
        // old sale's 60 is given back first, which leaves 90 owed; in the other order it would be
        // more than is owed.
        repo->simpanPenjualanLengkap(again);

        QCOMPARE(
            db->scalar(QStringLiteral("SELECT bayar FROM penjualan WHERE id = ?"), { debt }).toDouble(), bayarAfter);
        // Still a debt in both rows, as 10 and 70 are each below 100.
        QCOMPARE(db->scalar(QStringLiteral("SELECT is_hutang FROM penjualan WHERE id = ?"), { debt }).toInt(), 1);
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang"), QStringLiteral("id_penjualan = ?"), { debt }),
            qint64(paymentRows));
        QCOMPARE(count(*db, QStringLiteral("penjualan"), QStringLiteral("id = ?"), { saved.id }), qint64(0));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included here,
// after the class.
ZORVO_TEST(TstSalesDebt)
#include "tst_sales_debt.moc"
