/*
 * Checks the texts and figures made from sale rows, with no page opened: the shared receipt text,
 * the debt rule, stored photo paths, the wa.me link, file names, the billing card and the count of
 * cup labels. Rows are built in memory, and sale() and twoLines() supply a matching header and
 * lines that the receipt cases vary. Slots ending in _data fill the table for the slot of the same
 * name, whose expected values are written out by hand. QSettings is the one store written here, in
 * billingCardValues, where the order of writes and calls matters.
 */
#include "print/cetak_label_helper.h"
#include "sales_history/billing_card.h"
#include "sales_history/riwayat_model.h"
#include "sales_history/sale_texts.h"
#include "test_case.h"
#include "test_registry.h"

#include <QSettings>
#include <QTest>

namespace {

// Builds a paid sale and lets the caller replace or add single values. The keys are plain char
// literals to keep the table rows short.
Row sale(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // bayar is what was kept and not what was handed over: with 15 000 of change the receipt must
    // show 85 000 + 15 000 = 100 000 as paid.
    Row r { { QStringLiteral("no_faktur"), QStringLiteral("INV-20261201-00007") },
        { QStringLiteral("tanggal"), QStringLiteral("2026-12-01T14:05:00.000") }, { QStringLiteral("total"), 85000.0 },
        { QStringLiteral("bayar"), 85000.0 }, { QStringLiteral("kembalian"), 15000.0 },
        { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") } };
    // insert replaces the value under an existing key. Passing an empty QVariant therefore leaves
    // the key in place with a null value, which is how the "cash type absent" case is made.
    for (const auto &[k, v] : values)
        r.insert(QString::fromLatin1(k), v);
    return r;
}

// The two lines add up to the total in sale(): 2 x 20 000 + 1.5 x 30 000 = 85 000. The note goes
// on the first line only; the second has no catatan key at all, and its null unit exercises the
// fallback to "PCS".
Rows twoLines(const QVariant &note = {})
{
    return { { { QStringLiteral("nama_produk"), QStringLiteral("Kopi Susu") }, { QStringLiteral("jumlah"), 2.0 },
                 { QStringLiteral("satuan"), QStringLiteral("Cup") }, { QStringLiteral("harga"), 20000.0 },
                 { QStringLiteral("catatan"), note } },
        { { QStringLiteral("nama_produk"), QStringLiteral("Roti") }, { QStringLiteral("jumlah"), 1.5 },
            { QStringLiteral("satuan"), QVariant() }, { QStringLiteral("harga"), 30000.0 } } };
}

} // namespace

class TstSaleTexts : public zt::TestCase {
    Q_OBJECT

private slots:
    // On debt by the one money rule: short by half a rupiah or more, whatever
    // fractions older rows hold; the list's badge reads the same.
    void onDebtFollowsTheMoneyRule_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<bool>("owed");
        QTest::newRow("paid") << 10000.0 << 10000.0 << false;
        QTest::newRow("overpaid") << 10000.0 << 12000.0 << false;
        // Fractions below half a rupiah do not make a debt: 0.3 is left, and the sale counts as
        // paid.
        QTest::newRow("short by 0.3") << 10000.3 << 10000.0 << false;
        // 10000.5 is exact in binary, so the difference is exactly 0.5 and this row sits right on
        // the limit, which belongs to the debt side.
        QTest::newRow("short by half a rupiah") << 10000.5 << 10000.0 << true;
        QTest::newRow("short by one rupiah") << 10001.0 << 10000.0 << true;
    }
    void onDebtFollowsTheMoneyRule()
    {
        QFETCH(double, total);
        QFETCH(double, bayar);
        QFETCH(bool, owed);
        const Row sale { { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar } };
        QCOMPARE(SaleTexts::onDebt(sale), owed);
        // The same pair also goes through the list model, so a badge that followed a rule of its
        // own would fail here.
        RiwayatModel model;
        RowTable table({ QStringLiteral("total"), QStringLiteral("bayar") });
        // Values are matched to columns by position, so they follow the order of the names given
        // to RowTable: total, then bayar.
        table.appendRow({ total, bayar });
        model.setTable(std::move(table));
        QCOMPARE(model.index(0).data(RiwayatModel::HutangRole).toBool(), owed);
    }

    void strukText_data()
    {
        // The values streamed into each row must follow this order: header, lines, expected,
        // payments. expected holds one entry per printed line, without line breaks.
        QTest::addColumn<Row>("header");
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<Rows>("payments");
        const QString rule(32, u'-');
        const QStringList head { QStringLiteral("🧾 Struk Penjualan"),
            QStringLiteral("No Faktur : INV-20261201-00007"), QStringLiteral("Tanggal   : 01-12-2026 14:05") };
        // Whole quantities print without decimals, fractions with a comma, and the missing unit of
        // the second line reads "PCS".
        const QStringList items { QStringLiteral("Kopi Susu x2 Cup @ Rp 20.000"),
            QStringLiteral("Roti x1,5 PCS @ Rp 30.000") };
        // With no customer, note or service charge their lines vanish entirely. The two rules
        // after the items stand next to each other in each expected text.
        QTest::newRow("paid sale, nothing optional") << sale({}) << twoLines()
                                                     << head + QStringList { rule } + items
                + QStringList { rule, rule, QStringLiteral("Total     : Rp 85.000"),
                      QStringLiteral("Bayar     : Rp 100.000"), QStringLiteral("Kembalian : Rp 15.000"),
                      QStringLiteral("Pembayaran: Tunai") }
                                                     << Rows();
        // The debt line is 85 000 - 50 000 = 35 000. The blanks around " QRIS " are trimmed, and
        // the line note is expected directly under its own item, which is why items is taken apart
        // here.
        QTest::newRow("credit sale with every part")
            << sale({ { "nama", QStringLiteral("Budi") }, { "no_hp", QStringLiteral("0812") },
                   { "catatan_nota", QStringLiteral("Antar sore") }, { "biaya_layanan", 2000.0 }, { "is_hutang", 1 },
                   { "bayar", 50000.0 }, { "kembalian", 0.0 }, { "jenis_kas", QStringLiteral(" QRIS ") } })
            << twoLines(QStringLiteral("tanpa gula"))
            << head
                + QStringList { QStringLiteral("Pelanggan : Budi"), QStringLiteral("HP        : 0812"), rule,
                      QStringLiteral("Catatan:"), QStringLiteral("Antar sore"), rule, items.at(0),
                      QStringLiteral("  - tanpa gula"), items.at(1), rule, rule,
                      QStringLiteral("Total     : Rp 85.000"), QStringLiteral("Layanan   : Rp 2.000"),
                      QStringLiteral("Bayar     : Rp 50.000"), QStringLiteral("Kembalian : Rp 0"),
                      QStringLiteral("❗ SISA HUTANG: Rp 35.000"), QStringLiteral("Pembayaran: QRIS") }
            << Rows();
        // No cash type stored reads as "Tunai"; one stored empty prints no line;
        // a note of spaces adds nothing.
        QTest::newRow("cash type absent, note of spaces")
            << sale({ { "jenis_kas", QVariant() }, { "catatan_nota", QStringLiteral("  ") } })
            << twoLines(QStringLiteral("  "))
            << head + QStringList { rule } + items
                + QStringList { rule, rule, QStringLiteral("Total     : Rp 85.000"),
                      QStringLiteral("Bayar     : Rp 100.000"), QStringLiteral("Kembalian : Rp 15.000"),
                      QStringLiteral("Pembayaran: Tunai") }
            << Rows();
        // "kemarin" cannot be read as a date. The date line must then stay and show "-", so head
        // is used only up to its second entry.
        QTest::newRow("cash type stored empty, date unreadable")
            << sale({ { "jenis_kas", QString() }, { "tanggal", QStringLiteral("kemarin") } }) << twoLines()
            << QStringList { head.at(0), head.at(1), QStringLiteral("Tanggal   : -"), rule } + items
                + QStringList { rule, rule, QStringLiteral("Total     : Rp 85.000"),
                      QStringLiteral("Bayar     : Rp 100.000"), QStringLiteral("Kembalian : Rp 15.000") }
            << Rows();
        // Named as the printed receipt names it: the split parts that took
        // money, savings by name, never the stored "Split".
        const QStringList paid { rule, rule, QStringLiteral("Total     : Rp 85.000"),
            QStringLiteral("Bayar     : Rp 100.000"), QStringLiteral("Kembalian : Rp 15.000") };
        // 60 000 + 25 000 makes the 85 000 kept. Transfer is stored with 0 and is left out, and
        // the others keep the order of their rows.
        QTest::newRow("split parts")
            << sale({ { "jenis_kas", QStringLiteral("Split") } }) << twoLines()
            << head + QStringList { rule } + items + paid + QStringList { QStringLiteral("Pembayaran: Kas, QRIS") }
            << Rows {
                   { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 60000.0 } },
                   { { QStringLiteral("jenis_kas"), QStringLiteral("Transfer") }, { QStringLiteral("nominal"), 0.0 } },
                   { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 25000.0 } }
               };
        // bayar_tabungan equals bayar, so nothing is left that Kas could have paid, and Kas is not
        // named although it is the stored cash type.
        QTest::newRow("wholly from savings") << sale({ { "jenis_kas", QStringLiteral("Kas") }, { "bayar", 85000.0 },
            { "kembalian", 0.0 }, { "bayar_tabungan", 85000.0 } })
                                             << twoLines()
                                             << head + QStringList { rule } + items
                + QStringList { rule, rule, QStringLiteral("Total     : Rp 85.000"),
                      QStringLiteral("Bayar     : Rp 85.000"), QStringLiteral("Kembalian : Rp 0"),
                      QStringLiteral("Pembayaran: Tabungan") }
                                             << Rows();
    }
    void strukText()
    {
        QFETCH(Row, header);
        QFETCH(Rows, lines);
        QFETCH(QStringList, expected);
        QFETCH(Rows, payments);
        const QString text = SaleTexts::strukText(header, lines, payments);
        // Checked first because chopped(1) drops the last character whatever it is. Splitting with
        // the final newline still there would add an empty entry at the end.
        QVERIFY(text.endsWith(u'\n'));
        QCOMPARE(text.chopped(1).split(u'\n'), expected);
    }

    void fotoPaths_data()
    {
        // stored is a QVariant and not a QString so that the last row can pass no value at all.
        // The other rows hold the accepted forms: a JSON object with both keys, two paths around a
        // bar, and a single path.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("identitas");
        QTest::addColumn<QString>("penyewa");
        QTest::newRow("object") << QVariant(QStringLiteral("{\"identitas\":\"/a.jpg\",\"penyewa\":\"/b.jpg\"}"))
                                << QStringLiteral("/a.jpg") << QStringLiteral("/b.jpg");
        QTest::newRow("joined by bar") << QVariant(QStringLiteral("/a.jpg|/b.jpg")) << QStringLiteral("/a.jpg")
                                       << QStringLiteral("/b.jpg");
        // An empty side of the bar leaves its field empty; the path after the bar must not move up
        // into identitas.
        QTest::newRow("bar, renter only")
            << QVariant(QStringLiteral("|/b.jpg")) << QString() << QStringLiteral("/b.jpg");
        QTest::newRow("bare path is the guarantee")
            << QVariant(QStringLiteral("/a.jpg")) << QStringLiteral("/a.jpg") << QString();
        QTest::newRow("absent") << QVariant() << QString() << QString();
    }
    void fotoPaths()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, identitas);
        QFETCH(QString, penyewa);
        const SaleTexts::FotoPaths p = SaleTexts::parseFotoPaths(stored);
        // QCOMPARE treats a null QString and an empty one as equal, so either is accepted for a
        // missing path.
        QCOMPARE(p.identitas, identitas);
        QCOMPARE(p.penyewa, penyewa);
    }

    void owedWhole_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<qint64>("owed");
        QTest::newRow("whole") << 50000.0 << 20000.0 << qint64(30000);
        // With nothing paid, the fraction in the total is rounded up to a whole rupiah: 10000.5
        // gives 10001.
        QTest::newRow("fraction rounds up") << 10000.5 << 0.0 << qint64(10001);
        // A remainder of exactly 0.5 gives 0 here, where plain rounding half up would give 1.
        // onDebt answers true for this same pair, so the two limits differ at exactly one half.
        QTest::newRow("half a rupiah left is settled") << 10000.5 << 10000.0 << qint64(0);
        QTest::newRow("more than half left is owed") << 10000.6 << 10000.0 << qint64(1);
        // 100 - 150 is negative, and the result stops at 0 instead of passing on a credit.
        QTest::newRow("overpaid") << 100.0 << 150.0 << qint64(0);
    }
    void owedWhole()
    {
        QFETCH(double, total);
        QFETCH(double, bayar);
        QFETCH(qint64, owed);
        QCOMPARE(
            SaleTexts::owedWhole({ { QStringLiteral("total"), total }, { QStringLiteral("bayar"), bayar } }), owed);
    }

    void waLink_data()
    {
        QTest::addColumn<QString>("noHp");
        QTest::addColumn<QString>("path");
        // Everything but the digits is dropped, leaving 0812345678, and the leading 0 becomes 62:
        // 62812345678.
        QTest::newRow("leading 0, dash and blank") << QStringLiteral("0812-345 678") << QStringLiteral("/62812345678");
        // Once the plus, dash and blank are gone the number already begins with 62, so nothing is
        // put in front.
        QTest::newRow("plus 62") << QStringLiteral("+62 812-345 678") << QStringLiteral("/62812345678");
        // Only a leading 0 is swapped for 62; a number that starts with 8 goes into the path as it
        // stands.
        QTest::newRow("starts with 8") << QStringLiteral("812345678") << QStringLiteral("/812345678");
        // Without digits a link is still built: the path is just "/", and host and message are
        // checked as in the other rows.
        QTest::newRow("no digits") << QStringLiteral("tidak ada") << QStringLiteral("/");
    }
    void waLink()
    {
        QFETCH(QString, noHp);
        QFETCH(QString, path);
        // Holds characters that a query must escape: a bare & would end the text after "Halo
        // *Budi* ", and the percent sign, newline and emoji have to survive the round trip too.
        const QString message = QStringLiteral("Halo *Budi* & 50%\nterima kasih 🙏");
        const QUrl url = SaleTexts::waLink(noHp, message);
        QCOMPARE(url.host(), QStringLiteral("wa.me"));
        QCOMPARE(url.path(), path);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), message);
    }

    void fileNames()
    {
        QCOMPARE(SaleTexts::fileNameForm(QStringLiteral("Budi Santoso")), QStringLiteral("Budi_Santoso"));
        // Each character that is not allowed becomes its own underscore, with no merging: the
        // slash gives one, and the dot, é and comma give three in a row. é shows that letters
        // outside ASCII are replaced as well.
        QCOMPARE(SaleTexts::fileNameForm(QStringLiteral("Bu/di.é,1")), QStringLiteral("Bu_di___1"));
        QCOMPARE(BillingCard::saveFileName(QStringLiteral("Ani Dewi"), QDate(2026, 12, 15)),
            QStringLiteral("Kartu_Tagihan_Ani_Dewi_20261215.png"));
        // The number is handed in by the caller, which keeps the name predictable. This one does
        // not fit in 32 bits.
        QCOMPARE(BillingCard::shareFileName(QStringLiteral("Ani Dewi"), 1765800000000),
            QStringLiteral("tagihan_Ani_Dewi_1765800000000.png"));
    }

    // The letterhead and the message: defaults, the phone fallback, the
    // logo under the store profile's key first.
    void billingCardValues()
    {
        // 20 000.9 unpaid counts as 20 001, and 25 000 less 5 000 paid as 20 000, which gives the
        // Rp 40.001 in the message.
        const Rows invoices { { { QStringLiteral("total"), 20000.9 }, { QStringLiteral("bayar"), 0.0 } },
            { { QStringLiteral("total"), 25000.0 }, { QStringLiteral("bayar"), 5000.0 } } };
        // The time is a parameter of gather, so the printed date does not depend on the clock.
        const QDateTime now(QDate(2026, 5, 1), QTime(9, 30));
        // This first call must come before the writes to QSettings below, as it checks the
        // defaults used when no store name or logo is set. The empty customer name turns into
        // "Pelanggan".
        BillingCard::Data d = BillingCard::gather(QString(), QStringLiteral("0812"), invoices, now);
        QCOMPARE(d.storeName, QStringLiteral("Toko Kami"));
        QCOMPARE(d.customerName, QStringLiteral("Pelanggan"));
        QCOMPARE(d.printDate, QStringLiteral("01 Mei 2026, 09:30"));
        QCOMPARE(d.totalOwed, qint64(20001 + 20000));
        QVERIFY(d.logoPath.isEmpty());
        QCOMPARE(BillingCard::message(d),
            QStringLiteral("Assalamualaikum / Halo Bapak/Ibu *Pelanggan*,\n\nIzin mengirimkan Kartu Rincian Catatan "
                           "Belanja (Kasbon/Piutang) di *Toko Kami* per tanggal 01 Mei 2026, 09:30 dengan total sisa "
                           "tagihan sebesar *Rp 40.001*.\n\nApabila sudah melakukan pembayaran, mohon abaikan pesan "
                           "otomatis ini. Terima kasih banyak atas kepercayaannya berbelanja di tempat kami 🙏"));
        // QSettings objects in one process see each other's changes at once, so no sync() is
        // needed before gather is called again.
        QSettings s;
        s.setValue(QStringLiteral("toko_telp"), QStringLiteral("021-555"));
        s.setValue(QStringLiteral("toko_logo_path"), QStringLiteral("/old/logo.png"));
        // Only toko_telp and toko_logo_path are set at this point. The store's phone must come
        // from there and not from the customer's "0812", which is passed in the same call.
        d = BillingCard::gather(QStringLiteral("Ani"), QStringLiteral("0812"), invoices, now);
        QCOMPARE(d.storePhone, QStringLiteral("021-555"));
        QCOMPARE(d.logoPath, QStringLiteral("/old/logo.png"));
        // The two earlier keys stay set, so the next gather has both to choose from and proves the
        // order: toko_hp wins over toko_telp, toko_logo over toko_logo_path.
        s.setValue(QStringLiteral("toko_hp"), QStringLiteral("0899"));
        s.setValue(QStringLiteral("toko_logo"), QStringLiteral("/profile/logo.png"));
        d = BillingCard::gather(QStringLiteral("Ani"), QStringLiteral("0812"), invoices, now);
        QCOMPARE(d.storePhone, QStringLiteral("0899"));
        QCOMPARE(d.logoPath, QStringLiteral("/profile/logo.png"));
    }

    // 950 pixels wide; more invoices than rows shown make a taller card
    // only by the "...dan n faktur lainnya" line, the total covers all.
    void billingCardImage()
    {
        Rows invoices;
        for (int i = 0; i < 20; ++i)
            invoices << Row { { QStringLiteral("no_faktur"), QStringLiteral("INV-%1").arg(i) },
                { QStringLiteral("total"), 10000.0 }, { QStringLiteral("bayar"), i % 2 ? 2000.0 : 0.0 } };
        // The empty last argument is a null date and time; neither the total nor the size checked
        // here needs a date.
        const BillingCard::Data all = BillingCard::gather(QStringLiteral("Ani"), QStringLiteral("0812"), invoices, {});
        // Ten of the twenty invoices, those with odd i, have 2 000 paid: 200 000 - 20 000 = 180
        // 000. The sum runs over all twenty, however many the card draws.
        QCOMPARE(all.totalOwed, qint64(20 * 10000 - 10 * 2000));
        const QImage twenty = BillingCard::render(all);
        QCOMPARE(twenty.width(), 950);
        // The first fifteen of the same invoices, with the same names and date, so that only the
        // number of invoices can change the height.
        const BillingCard::Data fifteen
            = BillingCard::gather(QStringLiteral("Ani"), QStringLiteral("0812"), invoices.mid(0, 15), {});
        const QImage shown = BillingCard::render(fifteen);
        QVERIFY(twenty.height() > shown.height());
        // Together with the check above, the difference must lie over 0 and under 40 * 2.5 = 100
        // pixels: the extra line has to be drawn, but the five further invoices may not each add a
        // row of full height.
        QVERIFY(twenty.height() - shown.height() < 40 * 2.5);
    }

    // Cup labels count each line's quantity up to the next whole cup.
    void cupLabels()
    {
        // 2 cups and half a cup, taken up to 1, make 3 labels; cutting the half off would give 2.
        // The count comes back through the pointer passed last, and the job that is returned is
        // not looked at.
        int count = 0;
        CetakLabelHelper::buildPesananJob(
            { { { QStringLiteral("nama_produk"), QStringLiteral("Es Teh") }, { QStringLiteral("jumlah"), 2.0 } },
                { { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("jumlah"), 0.5 } } },
            QStringLiteral("Budi"), QStringLiteral("INV-1"), QStringLiteral("01-12-2026 10:00"),
            CetakLabelHelper::Settings {}, &count);
        QCOMPARE(count, 3);
    }
};

ZORVO_TEST(TstSaleTexts)
#include "tst_sale_texts.moc"
