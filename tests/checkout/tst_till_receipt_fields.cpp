/*
 * Sells through a real till and then reads back the receipt its printer was given. The rental and
 * payment cases set preferences, add products and a customer, start the till, fill in the sale
 * through its controller and save it, after which exactly one print job must be waiting. The
 * receipt in that job is compared with the values entered and, for some fields, with the newest
 * row in penjualan. The promotion case needs no till: it hands a line built by hand straight to
 * the controller's receipt naming.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"

#include <QTest>

using namespace till;

namespace {

// Each part gets jenis_kas_id 1 whatever its name, so two parts differ by name and amount alone.
Row split(const QString &kas, double nominal)
{
    return { { QStringLiteral("jenis_kas_id"), 1 }, { QStringLiteral("jenis_kas"), kas },
        { QStringLiteral("nominal"), nominal } };
}

// Reads the sale with the highest id, so it must be called after the save under test and before
// another sale is added. The column name is joined into the SQL text, not bound, so pass a fixed
// column name.
QString stored(Till &t, const QString &column)
{
    return t.db->scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM penjualan ORDER BY id DESC LIMIT 1"))
        .toString();
}

} // namespace

// What the till hands to the receipt printer after a save, field by field.
class TstTillReceiptFields : public zt::TestCase {
    Q_OBJECT

private slots:
    // A rental carries its contract texts as stored on the sale.
    void rentalContractTexts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rentalContractTexts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        const qint64 sepeda
            = t.addProduct(QStringLiteral("Sepeda"), 3, 50000, true, { { QStringLiteral("is_sewa"), 1 } });
        t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"));
        t.start();
        // Two days at 50 000 a day make the 100 000 expected as the total, which the payment below
        // meets exactly.
        PenjualanController::TambahArgs a;
        a.durasiSewa = 2;
        a.satuanDurasi = QStringLiteral("Hari");
        QVERIFY(t.c->tambahAtauEditProduk(t.product(sepeda), a));
        t.c->setNoHp(QStringLiteral("081234"));
        t.c->siapkanPembayaran();
        const QDateTime ambil(QDate(2026, 12, 15), QTime(9, 30));
        // The planned return is two days after pickup, in step with the duration given on the
        // line.
        t.c->setWaktuSewa(ambil, ambil.addDays(2));
        t.c->setJenisJaminan(QStringLiteral("SIM Asli"));
        // The outer spaces are deliberate: receipt and sale row must both hold the text trimmed.
        t.c->setDetailJaminan(QStringLiteral("  SIM A 1234  "));
        t.c->setBayarText(QStringLiteral("100.000"));
        QVERIFY2(t.c->simpanTransaksi(true), qPrintable(t.noticeTexts().join(u'|')));

        QCOMPARE(t.printer.jobs.size(), 1);
        // This is a reference into the printer's job list, so nothing may be printed or cleared
        // while s is in use.
        const StrukPenjualan &s = t.printer.jobs.first();
        QVERIFY(s.isTransaksiSewa);
        QCOMPARE(s.waktuAmbilSewa.toString(), IsoDate::toText(ambil));
        QCOMPARE(s.waktuKembaliRencana.toString(), IsoDate::toText(ambil.addDays(2)));
        QCOMPARE(s.jenisJaminan.toString(), QStringLiteral("SIM Asli"));
        QCOMPARE(s.detailJaminan.toString(), QStringLiteral("SIM A 1234"));
        QCOMPARE(s.statusSewa.toString(), QStringLiteral("aktif"));
        // The same texts the sale row holds.
        QCOMPARE(s.waktuAmbilSewa.toString(), stored(t, QStringLiteral("waktu_ambil_sewa")));
        QCOMPARE(s.waktuKembaliRencana.toString(), stored(t, QStringLiteral("waktu_kembali_rencana")));
        QCOMPARE(s.detailJaminan.toString(), stored(t, QStringLiteral("detail_jaminan")));
        QCOMPARE(s.total, 100000.0);
        QCOMPARE(s.items.first().value(QStringLiteral("is_sewa")).toInt(), 1);
        QCOMPARE(s.items.first().value(QStringLiteral("durasi_sewa")).toInt(), 2);
    }

    // A sale with every extra: split parts, savings, an old-debt payment,
    // a salesman, an invoice discount and tax.
    void everyPaymentFigure()
    {
        // The figures are checked on SQLite alone, while the rental case runs once per engine row.
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        setPref(QStringLiteral("toko_pajak"), QStringLiteral("11"));
        setPref(QStringLiteral("toko_fitur_salesman"), true);
        const qint64 salesman = t.db->insert(QStringLiteral("salesman"),
            { { QStringLiteral("nama"), QStringLiteral("Andi") }, { QStringLiteral("persentase_komisi"), 2.0 },
                { QStringLiteral("is_active"), 1 } });
        const qint64 meja = t.addProduct(QStringLiteral("Meja"), 5, 100000, true);
        // The 30 000 is the customer's opening savings; 10 000 is spent below, leaving the 20 000
        // expected on the receipt.
        t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"), 30000);
        // An unpaid older sale tied to the customer by phone number gives the 50 000 debt. It goes
        // in before the new sale, so stored() still finds the new one by its higher id.
        t.db->insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("LAMA/1") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") },
                { QStringLiteral("total"), 50000.0 }, { QStringLiteral("bayar"), 0.0 },
                { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("no_hp"), QStringLiteral("081234") },
                { QStringLiteral("nama"), QStringLiteral("Budi") },
                { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        t.start();
        QVERIFY(t.c->tambahAtauEditProduk(t.product(meja)));
        t.c->setNoHp(QStringLiteral("081234"));
        t.c->siapkanPembayaran();
        t.c->setIdSalesman(salesman);
        t.c->setDiskonFakturText(QStringLiteral("10.000"));
        // 90 000 net, 9 900 tax: 99 900, and 20 000 of the 50 000 owed.
        t.c->setBayarHutangLamaAktif(true);
        t.c->setBayarHutangLamaText(QStringLiteral("20.000"));
        t.c->setPakaiTabungan(true);
        t.c->setNominalTabunganText(QStringLiteral("10.000"));
        // With the 10 000 from savings these parts come to 119 900, which is the 99 900 sale plus
        // 20 000 of old debt. Nothing is left over, so no change is expected.
        const Rows parts { split(QStringLiteral("Kas"), 60000), split(QStringLiteral("QRIS"), 49900) };
        t.c->setSplitPayment(true, parts);
        QVERIFY2(t.c->simpanTransaksi(true), qPrintable(t.noticeTexts().join(u'|')));

        QCOMPARE(t.printer.jobs.size(), 1);
        const StrukPenjualan &s = t.printer.jobs.first();
        QCOMPARE(s.namaPelanggan, QStringLiteral("Budi"));
        QCOMPARE(s.noHp, QStringLiteral("081234"));
        QCOMPARE(s.noFaktur, stored(t, QStringLiteral("no_faktur")));
        // The old-debt payment is part of bayar but not of the total.
        QCOMPARE(s.total, 99900.0);
        QCOMPARE(s.bayar, 119900.0); // split parts and savings
        QCOMPARE(s.kembalian, 0.0);
        QCOMPARE(s.paymentDetails, parts);
        QCOMPARE(s.jenisKas, QStringLiteral("Split"));
        QCOMPARE(s.bayarTabungan, 10000.0);
        QCOMPARE(s.sisaSaldoTabungan.toDouble(), 20000.0);
        QCOMPARE(s.kembalianKeTabungan, 0.0);
        // The debt is printed as it stood before this payment, not the 30 000 that remains.
        QCOMPARE(s.hutangLama, 50000.0);
        QCOMPARE(s.bayarHutangLama, 20000.0);
        QCOMPARE(s.namaSalesman.toString(), QStringLiteral("Andi"));
        QCOMPARE(s.diskonFaktur, 10000.0);
        QCOMPARE(s.pajakPersen, 11.0);
        QCOMPARE(s.totalPajak, 9900.0);
        QCOMPARE(s.serviceCharge, 0.0);
        QVERIFY(!s.isTransaksiSewa);
        // An ordinary sale must leave the rental fields null, not merely empty.
        for (const QVariant &v :
            { s.waktuAmbilSewa, s.waktuKembaliRencana, s.jenisJaminan, s.detailJaminan, s.statusSewa })
            QVERIFY(v.isNull());
        QCOMPARE(s.items.size(), 1);
        // The line keeps its full price; the invoice discount and the tax show in their own
        // fields.
        QCOMPARE(s.items.first().value(QStringLiteral("subtotal")).toDouble(), 100000.0);
    }

    // A promotion's reward is named on the receipt, free or bought cheap;
    // an ordinary line of the same product keeps its own name.
    void promotionRewardIsNamedOnTheReceipt_data()
    {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<bool>("reward");
        QTest::addColumn<QString>("printed");
        // The rows separate the two conditions: among rewards the subtotal picks the wording, and
        // a zero subtotal without the reward mark must not add any.
        QTest::newRow("free gift") << 0.0 << true << QStringLiteral("Teh Manis (Gratis Promo)");
        QTest::newRow("bought cheap") << 5000.0 << true << QStringLiteral("Teh Manis (Tebus Promo)");
        QTest::newRow("no reward at 0") << 0.0 << false << QStringLiteral("Teh Manis");
    }
    void promotionRewardIsNamedOnTheReceipt()
    {
        QFETCH(double, subtotal);
        QFETCH(bool, reward);
        QFETCH(QString, printed);
        Row line { { QStringLiteral("nama"), QStringLiteral("Teh Manis") }, { QStringLiteral("jumlah"), 1.0 },
            { QStringLiteral("harga"), subtotal }, { QStringLiteral("subtotal"), subtotal } };
        // An ordinary line lacks both keys altogether, so the naming must cope with them missing.
        if (reward) {
            line.insert(QStringLiteral("is_promo_reward"), true);
            line.insert(QStringLiteral("promo_rule_id"), 1);
        }
        QCOMPARE(PenjualanController::receiptName(line), printed);
    }
};

// The moc include that follows has to stay, because the Q_OBJECT class is defined in this source
// file and not in a header.
ZORVO_TEST(TstTillReceiptFields)
#include "tst_till_receipt_fields.moc"
