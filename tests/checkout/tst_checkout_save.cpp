/*
 * Drives the till's checkout controller against real databases and checks what a save leaves
 * behind. The tests here follow one path: open an engine, move the database into a Till, set
 * preferences and seed rows, call start(), fill the cart and payment fields, then hold or save.
 * Results are read from three places: the database through t.db, the controller's own state, and
 * the notices and print jobs the fixture records. Refusals are judged by comparing a digest of the
 * database and a copy of the cart taken just before the save. Preferences and seed rows mostly go
 * in before start(), so the till loads with them in place.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "formats/rupiah.h"

#include <QTest>

using namespace till;

namespace {

// The column name is joined into the SQL text because an identifier cannot be bound as a
// parameter, while the id is bound. Callers pass literal column names; keep it that way.
QVariant saleValue(Till &t, qint64 id, const QString &column)
{
    return t.db->scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM penjualan WHERE id = ?"), { id });
}

// Takes the highest id, so call it straight after the write in question. Held bills live in the
// same table as finished sales, which is why one test uses this to find the bill it has just held.
// On an empty table MAX gives NULL, which becomes 0.
qint64 lastSale(Till &t)
{
    return t.db->scalar(QStringLiteral("SELECT MAX(id) FROM penjualan")).toLongLong();
}

// Writes the credit sale straight into the table, past the controller, with nothing paid on it, so
// the full amount is still owed. The fixed invoice number LAMA/1 matters: the row where the debt
// is paid elsewhere finds the sale by it.
void addOldCredit(Till &t, const QString &noHp, double owed)
{
    t.db->insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), QStringLiteral("LAMA/1") },
            { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") }, { QStringLiteral("total"), owed },
            { QStringLiteral("bayar"), 0.0 }, { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("no_hp"), noHp },
            { QStringLiteral("nama"), QStringLiteral("Budi") },
            { QStringLiteral("status"), QStringLiteral("completed") },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to build its rows. Every row gets its own Till, so nothing carries over between rows. The
// local db is empty once it has been moved into the Till; use t.db from then on.
class TstCheckoutSave : public zt::TestCase {
    Q_OBJECT

private slots:
    // A café table held with 10 % tax and 5 % service charge: the held-bill
    // list reads what the table pays, and taking it up charges the same.
    void heldBillKeepsWhatTheTablePays_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void heldBillKeepsWhatTheTablePays()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_pajak"), 10);
        setPref(QStringLiteral("toko_service_charge_active"), true);
        setPref(QStringLiteral("toko_service_charge_mode"), QStringLiteral("percent"));
        setPref(QStringLiteral("toko_service_charge_value"), 5);
        const qint64 nasi = t.addProduct(QStringLiteral("Nasi Goreng"), 50, 24000);
        t.start();
        // Three portions at 24000 make a subtotal of 72000. The service charge is 5 % of that,
        // 3600, and the tax is 10 % of subtotal plus service, 7560 of 75600, giving 83160. Taxing
        // the subtotal alone would give 7200 and fail here.
        PenjualanController::TambahArgs a;
        a.jumlah = 3;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(nasi), a));
        t.c->setNama(QStringLiteral("Meja 4"));
        QVERIFY(t.c->simpanOpenBill());
        const Rows bills = t.transaksi->getOpenBills();
        QCOMPARE(bills.size(), 1);
        const Row &bill = bills.first();
        QCOMPARE(bill.value(QStringLiteral("total")).toDouble(), 83160.0);
        QCOMPARE(bill.value(QStringLiteral("subtotal")).toDouble(), 72000.0);
        QCOMPARE(bill.value(QStringLiteral("biaya_layanan")).toDouble(), 3600.0);
        QCOMPARE(bill.value(QStringLiteral("pajak_nominal")).toDouble(), 7560.0);
        // The bill is loaded back into the same till, so the total is worked out for the restored
        // cart and has to equal the amount stored with the bill.
        QVERIFY(t.c->loadOpenBill(bill.value(QStringLiteral("id")).toLongLong()));
        QCOMPARE(t.c->total(), 83160.0);
    }

    // Inputs come first, then the refusal text, then the expected results. In a refused row the
    // result columns are placeholders that amounts() does not compare, because it returns before
    // reaching them.
    void amounts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("harga");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<double>("savings"); // used from a balance of 50 000
        QTest::addColumn<double>("oldDebt"); // paid of 50 000 owed
        QTest::addColumn<bool>("changeToSavings");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<int>("hutang");
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<double>("keTabungan");
        QTest::addColumn<double>("saldoAfter");
        // Of the old debt ticked: the money pays the sale first, the debt as
        // far as it reaches, the rest stays owed.
        QTest::addColumn<double>("debtPaid");
        const QString guestRefusal = QStringLiteral("Konsumen Guest (Tanpa Nama/HP) TIDAK BOLEH Hutang!");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            // Fills the engine column, so the values after each row(...) start at harga. std::ref
            // is needed because a lambda with a deduced return type would otherwise return
            // QTestData by value, and that class cannot be copied.
            auto row = [&](const char *name) { return std::ref(QTest::addRow("%s: %s", e, name) << engine); };
            // 10040 plus 11 % is 11144.4, which is charged as 11144. A guest paying exactly that
            // must not count as short by the 0.4 that was rounded off.
            row("11 % tax, guest tenders the shown total")
                << 10040.0 << QStringLiteral("11") << false << QStringLiteral("11.144") << 0.0 << 0.0 << false
                << QString() << 11144.0 << 11144.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0;
            // 10050 plus 11 % is 11155.5 and becomes 11156. Comparing the payment with the
            // unrounded sum, or rounding the half down, would give a different total or change.
            row("half a rupiah rounds up before the comparison")
                << 10050.0 << QStringLiteral("11") << false << QStringLiteral("11.156") << 0.0 << 0.0 << false
                << QString() << 11156.0 << 11156.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0;
            row("1 rupiah short, registered: on credit")
                << 10000.0 << QStringLiteral("0") << true << QStringLiteral("9.999") << 0.0 << 0.0 << false << QString()
                << 10000.0 << 9999.0 << 1 << 0.0 << 0.0 << 50000.0 << 0.0;
            row("1 rupiah short, guest: refused")
                << 10000.0 << QStringLiteral("0") << false << QStringLiteral("9.999") << 0.0 << 0.0 << false
                << guestRefusal << 0.0 << 0.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0;
            // 20000 in cash and 30000 from savings cover the 50000 sale, so bayar holds both
            // together and no credit arises. The balance falls from 50000 to 20000.
            row("savings count as paid") << 50000.0 << QStringLiteral("0") << true << QStringLiteral("20.000")
                                         << 30000.0 << 0.0 << false << QString() << 50000.0 << 50000.0 << 0 << 0.0
                                         << 0.0 << 20000.0 << 0.0;
            // Of the 120000 tendered, 100000 goes to the sale and 20000 to the old debt, though
            // 50000 was ticked. The sale itself is fully paid, so its is_hutang stays 0 while the
            // old invoice remains open with 30000.
            row("old debt paid along") << 100000.0 << QStringLiteral("0") << true << QStringLiteral("120.000") << 0.0
                                       << 50000.0 << false << QString() << 100000.0 << 100000.0 << 0 << 0.0 << 0.0
                                       << 50000.0 << 20000.0;
            // The 5000 left over goes to the balance, 50000 to 55000, so kembalian is 0. In both
            // rows with change, bayar stores the 10000 kept for the sale, not the 15000 tendered.
            row("change into savings") << 10000.0 << QStringLiteral("0") << true << QStringLiteral("15.000") << 0.0
                                       << 0.0 << true << QString() << 10000.0 << 10000.0 << 0 << 0.0 << 5000.0
                                       << 55000.0 << 0.0;
            row("change into savings has no effect for a guest")
                << 10000.0 << QStringLiteral("0") << false << QStringLiteral("15.000") << 0.0 << 0.0 << true
                << QString() << 10000.0 << 10000.0 << 0 << 5000.0 << 0.0 << 0.0 << 0.0;
        }
    }
    void amounts()
    {
        QFETCH(QString, engine);
        QFETCH(double, harga);
        QFETCH(QString, tax);
        QFETCH(bool, registered);
        QFETCH(QString, paid);
        QFETCH(double, savings);
        QFETCH(double, oldDebt);
        QFETCH(bool, changeToSavings);
        QFETCH(QString, refusal);
        QFETCH(double, total);
        QFETCH(double, bayar);
        QFETCH(int, hutang);
        QFETCH(double, kembalian);
        QFETCH(double, keTabungan);
        QFETCH(double, saldoAfter);
        QFETCH(double, debtPaid);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_pajak"), tax);
        const qint64 id = t.addProduct(QStringLiteral("Barang"), 0, harga, false);
        // Budi exists in the guest rows too. That lets the guest branch below prove that saving
        // for a guest adds no customer: the count must still be 1.
        const qint64 budi = t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), 50000);
        if (oldDebt > 0)
            addOldCredit(t, QStringLiteral("081234"), 50000);
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(id)));
        if (registered)
            t.c->setNoHp(QStringLiteral("081234"));
        // The payment fields take text as a cashier would type it, with a dot between thousands.
        // tulisField turns the numeric columns into text for the other two fields.
        t.c->setBayarText(paid);
        if (savings > 0) {
            t.c->setPakaiTabungan(true);
            t.c->setNominalTabunganText(CheckoutMoney::tulisField(savings));
        }
        if (oldDebt > 0) {
            t.c->setBayarHutangLamaAktif(true);
            t.c->setBayarHutangLamaText(CheckoutMoney::tulisField(oldDebt));
        }
        t.c->setKembalianKeTabungan(changeToSavings);
        // Taken after all fields are set, so any difference found later comes from the save
        // itself.
        const QByteArray before = t.digest();
        const Rows cart = t.c->keranjang();
        const qint64 salesBefore = t.count(QStringLiteral("penjualan"));

        const bool stored = t.c->simpanTransaksi(false);
        if (!refusal.isEmpty()) {
            QVERIFY(!stored);
            QCOMPARE(t.noticeTexts().last(), refusal);
            QCOMPARE(t.digest(), before);
            QCOMPARE(t.c->keranjang(), cart);
            return;
        }
        QVERIFY2(stored, qPrintable(t.noticeTexts().join(u'|')));
        QCOMPARE(t.count(QStringLiteral("penjualan")), salesBefore + 1);
        const qint64 sale = lastSale(t);
        QCOMPARE(saleValue(t, sale, QStringLiteral("total")).toDouble(), total);
        QCOMPARE(saleValue(t, sale, QStringLiteral("bayar")).toDouble(), bayar);
        QCOMPARE(saleValue(t, sale, QStringLiteral("is_hutang")).toInt(), hutang);
        QCOMPARE(saleValue(t, sale, QStringLiteral("kembalian")).toDouble(), kembalian);
        QCOMPARE(saleValue(t, sale, QStringLiteral("kembalian_ke_tabungan")).toDouble(), keTabungan);
        QCOMPARE(saleValue(t, sale, QStringLiteral("bayar_tabungan")).toDouble(), savings);
        if (registered) {
            QCOMPARE(
                t.db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { budi }).toDouble(),
                saldoAfter);
        } else {
            // A guest sale is stored under a fixed number and name instead of empty values, and
            // must leave no savings movement behind.
            QCOMPARE(saleValue(t, sale, QStringLiteral("no_hp")).toString(), QStringLiteral("00000"));
            QCOMPARE(saleValue(t, sale, QStringLiteral("nama")).toString(), QStringLiteral("guest"));
            QCOMPARE(t.count(QStringLiteral("tabungan_mutasi")), qint64(0));
            QCOMPARE(t.count(QStringLiteral("konsumen")), qint64(1));
        }
        // Two things are checked: the sum of recorded debt payments, and how many sales are still
        // on credit. With 20000 of 50000 paid, the old invoice is the one credit sale left.
        if (oldDebt > 0) {
            QCOMPARE(t.db->scalar(QStringLiteral("SELECT SUM(jumlah) FROM pembayaran_hutang")).toDouble(), debtPaid);
            QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("is_hutang = 1")),
                qint64(debtPaid < 50000 ? 1 : 0));
        }
        QVERIFY(t.c->keranjang().isEmpty());
        QCOMPARE(t.c->total(), 0.0);
        QString told = hutang ? QStringLiteral("Faktur dicatat sebagai HUTANG baru")
                              : QStringLiteral("Transaksi berhasil disimpan");
        // The extra sentence is expected when less was paid off than was ticked. With 20000 of
        // 50000 paid it names 20000 paid and 30000 remaining; without old debt the test is 0 > 0
        // and adds nothing.
        if (oldDebt > debtPaid)
            told += QStringLiteral(". Hutang lama terbayar Rp ") + Rupiah::number(debtPaid)
                + QStringLiteral(", sisa hutang lama Rp ") + Rupiah::number(50000 - debtPaid);
        QCOMPARE(t.noticeTexts().last(), told);
    }

    // The refusal text is both the row's label and the key that picks the branch in the test. The
    // last one is handled by the final else, so a new or misspelled name would silently run as
    // that case.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("refusal");
        for (const char *e : { "sqlite", "mysql" }) {
            for (const char *r :
                { "shift", "empty", "rental guest", "credit without right", "old debt paid elsewhere" })
                QTest::addRow("%s: %s", e, r) << QString::fromLatin1(e) << QString::fromLatin1(r);
        }
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, refusal);
        auto db = ZT_OPEN_ENGINE(engine);
        // A cashier without the credit right for that row; the owner otherwise.
        Till t(std::move(db), engine,
            refusal == QLatin1String("credit without right") ? QStringLiteral("zorvo") : QStringLiteral("owner"));
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 10000);
        const qint64 sepeda
            = t.addProduct(QStringLiteral("Sepeda"), 3, 50000, true, { { QStringLiteral("is_sewa"), 1 } });
        t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), 0);
        addOldCredit(t, QStringLiteral("081234"), 30000);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        // With the shift feature on and no shift opened, adding to the cart and holding a bill
        // still succeed; the refusal is expected at the save alone.
        setPref(QStringLiteral("toko_fitur_zorvo_sesi"), refusal == QLatin1String("shift"));
        t.start();
        // A held bill in the cart: a refusal must not cancel it.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setNama(QStringLiteral("Ani"));
        QVERIFY(t.c->simpanOpenBill());
        const qint64 bill = lastSale(t);
        QVERIFY(t.c->loadOpenBill(bill));
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(bill));
        QString expected;
        if (refusal == QLatin1String("shift")) {
            expected = QStringLiteral("Gagal! Sesi zorvo belum dibuka. Harap buka kas di Beranda.");
        } else if (refusal == QLatin1String("empty")) {
            // Removing the one line empties the cart but must not let go of the held bill:
            // openBillId is still compared with it after the refusal.
            t.c->hapusItem(0);
            expected = QStringLiteral("Keranjang masih kosong");
        } else if (refusal == QLatin1String("rental guest")) {
            // The payment is far above the listed prices of both products, so a shortfall cannot
            // be the cause. What is lacking is the renter's name and number.
            PenjualanController::TambahArgs a;
            a.durasiSewa = 2;
            QVERIFY(t.c->tambahAtauEditProduk(t.product(sepeda), a));
            t.c->setNama(QString());
            t.c->setBayarText(QStringLiteral("1.000.000"));
            expected = QStringLiteral("Transaksi Sewa WAJIB mengisi Nama & No. HP Penyewa!");
        } else if (refusal == QLatin1String("credit without right")) {
            // 5000 against a 10000 cart leaves a shortfall, and the registered number rules out
            // the guest refusal. That leaves the cashier's missing right as the reason.
            t.c->setNoHp(QStringLiteral("081234"));
            t.c->setBayarText(QStringLiteral("5.000"));
            expected = QStringLiteral("Anda tidak memiliki izin untuk penjualan hutang.");
        } else {
            // 40000 covers the 10000 cart and the 30000 debt exactly. The update below leaves only
            // 10000 owed, so the save must compare the ticked 30000 with the stored debt as it is
            // now.
            t.c->setNoHp(QStringLiteral("081234"));
            t.c->setBayarText(QStringLiteral("40.000"));
            t.c->setBayarHutangLamaAktif(true);
            t.c->setBayarHutangLamaText(QStringLiteral("30.000"));
            // Paid at another till meanwhile.
            t.db->exec(QStringLiteral("UPDATE penjualan SET bayar = 20000 WHERE no_faktur = 'LAMA/1'"));
            expected = QStringLiteral("Pembayaran hutang lama melebihi sisa hutang (Rp 10.000).");
        }
        // Must come after the branches above, since one of them changes the database itself. A
        // digest taken earlier would blame that change on the refused save.
        const QByteArray before = t.digest();
        const Rows cart = t.c->keranjang();
        // Printing is requested on purpose: the empty job list below then shows that a refused
        // save sends nothing to the printer. isSaving must also be back to false, or the till
        // would still count as busy.
        QVERIFY(!t.c->simpanTransaksi(true));
        QCOMPARE(t.noticeTexts().last(), expected);
        QCOMPARE(t.digest(), before);
        QCOMPARE(t.c->keranjang(), cart);
        QCOMPARE(t.c->openBillId(), std::optional<qint64>(bill));
        QVERIFY(!t.c->isSaving());
        QVERIFY(t.printer.jobs.isEmpty());
        QCOMPARE(t.shiftRefusals, refusal == QLatin1String("shift") ? 1 : 0);
    }

    void receiptPrintsAfterTheCommit_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void receiptPrintsAfterTheCommit()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 12500);
        t.start();
        // No printer set up: nothing prints, and the message says so.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setBayarText(QStringLiteral("20.000"));
        QVERIFY(t.c->simpanTransaksi(true));
        QVERIFY(t.printer.jobs.isEmpty());
        QCOMPARE(t.noticeTexts().last(),
            QStringLiteral("Transaksi berhasil disimpan. Struk tidak dicetak: Printer belum dipilih."));

        // Set after start(), so the next save has to pick up the new address without a restart.
        // The first save emptied the cart, which makes this a separate sale of one coffee.
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi)));
        t.c->setNama(QStringLiteral("Ani"));
        t.c->setBayarText(QStringLiteral("20.000"));
        QVERIFY(t.c->simpanTransaksi(true));
        QCOMPARE(t.printer.jobs.size(), 1);
        QCOMPARE(t.noticeTexts().last(), QStringLiteral("Transaksi berhasil disimpan & dicetak"));
        // The receipt must carry the invoice number that was stored. It shows the 20000 tendered
        // and 7500 change, unlike the sale row, where amounts() expects bayar without the change.
        const StrukPenjualan &s = t.printer.jobs.first();
        QCOMPARE(s.noFaktur, saleValue(t, lastSale(t), QStringLiteral("no_faktur")).toString());
        QCOMPARE(s.total, 12500.0);
        QCOMPARE(s.bayar, 20000.0);
        QCOMPARE(s.kembalian, 7500.0);
        QCOMPARE(s.namaPelanggan, QStringLiteral("Ani"));
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items.first().value(QStringLiteral("nama_produk")).toString(), QStringLiteral("Kopi"));
        // Two sales of one coffee each take the stock from 10 to 8, so the unprinted sale counts
        // as well.
        QCOMPARE(t.stockOf(kopi), 8.0);
        // The till's cache follows, so a barcode scan checks the stock left.
        QCOMPARE(t.c->produkById(kopi).value().value(QStringLiteral("current_stock")).toDouble(), 8.0);
    }
};

// The moc include below has to stay after the class and match this file's name: a Q_OBJECT class
// defined in a .cpp file needs its generated code compiled in the same file.
ZORVO_TEST(TstCheckoutSave)
#include "tst_checkout_save.moc"
