/*
 * Seeds one small shop into the database of a signed-in session and opens the report screens on
 * it, once per engine, comparing cards, summary text, totals and export sheets with figures worked
 * out by hand. Shop writes the rows, show() opens a screen by name and waits for its first read,
 * and load() sets a period and reads again. One seed feeds the whole test, so a changed amount,
 * time or status moves the expected numbers of several blocks at once. Except for the last, a
 * screen is popped before the next one opens.
 */
#include "../users/users_fixture.h"
#include "page_load_ui.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "export/csv_table.h"
#include "reports/report_data.h"
#include "screens/reports/report_pages.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using zt_users::UsersSession;

namespace {

// The days are worked out once, when the program starts, so seeded rows and expected texts are
// built from the same dates.
const QDate kDay1 = QDate::currentDate().addDays(-2);
const QDate kDay2 = QDate::currentDate().addDays(-1);
const QDate kDay3 = QDate::currentDate();

QString at(const QDate &d, int h, int m = 0)
{
    return IsoDate::toText(QDateTime(d, QTime(h, m)));
}

// Three days of a shop: sales with discounts, a held bill, a split payment,
// a consignment line and a serial-tracked phone, a shift with a shortage, and
// the stock movements of the lines.
struct Shop {
    // Held by reference, so the session it comes from has to outlive the Shop. The test declares
    // the session first, which destroys it last.
    Database &db;
    // Product ids stay 0 until seed() fills them. Serial numbers, sale lines and movements refer
    // to them, so the products are inserted first.
    qint64 kopi = 0;
    qint64 hp = 0;
    qint64 titip = 0;

    qint64 sale(const QString &faktur, const QString &when, double total, const QString &kas,
        const QString &status = QStringLiteral("completed"), const QString &nama = {}, double diskon = 0)
    {
        QVariantMap row { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), when },
            { QStringLiteral("total"), total }, { QStringLiteral("bayar"), total },
            { QStringLiteral("status"), status }, { QStringLiteral("jenis_kas"), kas },
            { QStringLiteral("diskon_nominal"), diskon } };
        // An unnamed sale leaves the column out instead of storing an empty text. The customer
        // report gathers such sales under "Tanpa Nama".
        if (!nama.isEmpty())
            row.insert(QStringLiteral("nama"), nama);
        return db.insert(QStringLiteral("penjualan"), row);
    }
    // The subtotal ignores the sale's discount. Two coffees at 5000 give 10000 here while the sale
    // itself says 9000 after 1000 off, so reports built on lines and reports built on sales come
    // to different sums.
    void line(qint64 sale, qint64 produk, const QString &nama, double qty, double harga)
    {
        db.insert(QStringLiteral("penjualan_detail"),
            { { QStringLiteral("id_penjualan"), sale }, { QStringLiteral("id_produk"), produk },
                { QStringLiteral("nama_produk"), nama }, { QStringLiteral("jumlah"), qty },
                { QStringLiteral("harga"), harga }, { QStringLiteral("subtotal"), qty * harga } });
    }
    qint64 product(const QString &nama, double stock, double modal, bool serial)
    {
        return db.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), modal * 2 },
                { QStringLiteral("harga_modal"), modal }, { QStringLiteral("use_stock"), 1 },
                { QStringLiteral("use_serial_number"), serial ? 1 : 0 }, { QStringLiteral("current_stock"), stock } });
    }
    // The cost price is 1000 whatever the product's own is. Kue Titipan costs 2000 as a product,
    // yet its movement has to show "@ Rp 1.000": the report prints the price kept with the
    // movement.
    void move(qint64 produk, const QString &nama, const QString &jenis, double qty, const QString &when)
    {
        db.insert(QStringLiteral("inventory"),
            { { QStringLiteral("id_produk"), produk }, { QStringLiteral("nama_produk"), nama },
                { QStringLiteral("jenis"), jenis }, { QStringLiteral("qty"), qty },
                { QStringLiteral("harga_modal"), 1000.0 }, { QStringLiteral("no_faktur"), QStringLiteral("MV") },
                { QStringLiteral("timestamp"), when } });
    }

    // Writes 21 sales: 6 on the first day, 8 on the second with one of them held, and 7 on the
    // third. The user id goes to the cash shift.
    void seed(qint64 user)
    {
        kopi = product(QStringLiteral("Kopi"), 40, 1000, false);
        hp = product(QStringLiteral("HP Android"), 2, 1500000, true);
        titip = product(QStringLiteral("Kue Titipan"), 5, 2000, false);
        // The two serials without a "sold" status match the phone's stock of 2. Their creation
        // days decide the order in which the stock balance lists them.
        db.insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("SN-OLD") },
                { QStringLiteral("created_at"), at(kDay1, 8) } });
        db.insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("SN-NEW") },
                { QStringLiteral("created_at"), at(kDay2, 8) } });
        db.insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QStringLiteral("SN-SOLD") },
                { QStringLiteral("status"), QStringLiteral("sold") }, { QStringLiteral("created_at"), at(kDay1, 9) } });

        // Day 1: six cash sales of coffee with a discount on each, one turning
        // the day's turnover into a fraction.
        for (int i = 0; i < 6; ++i) {
            // The first five totals are 9000. For i == 5 the term 8 * 1500 cancels the 12000 and
            // leaves 10000.4, so the day comes to 45000 + 10000.4 = 55000.4. The sales run hourly
            // from 08:00 to 13:00.
            const qint64 id = sale(QStringLiteral("INV-1%1").arg(i), at(kDay1, 8 + i),
                i == 5 ? 10000.4 - 8 * 1500 + 12000 : 9000, QStringLiteral("Tunai"), QStringLiteral("completed"),
                i < 3 ? QStringLiteral("Ani") : QString(), 1000);
            line(id, kopi, QStringLiteral("Kopi"), 2, 5000);
        }
        // Day 2: the phone with its serial, a split payment, a held bill and
        // consignment cakes; the last sale at 23:59 of the day.
        const qint64 phone = sale(QStringLiteral("INV-20"), at(kDay2, 10), 3000000, QStringLiteral("Transfer"),
            QStringLiteral("completed"), QStringLiteral("Budi"));
        line(phone, hp, QStringLiteral("HP Android"), 1, 3000000);
        // The sale only says "Split"; the real cash types are in two payment rows, 12000 and 8000,
        // which add up to its 20000. A filter on one cash type depends on those rows.
        const qint64 split = sale(QStringLiteral("INV-21"), at(kDay2, 11), 20000, QStringLiteral("Split"),
            QStringLiteral("completed"), QStringLiteral("Ani"));
        line(split, kopi, QStringLiteral("Kopi"), 4, 5000);
        db.insert(QStringLiteral("penjualan_pembayaran"),
            { { QStringLiteral("id_penjualan"), split }, { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") },
                { QStringLiteral("nominal"), 12000.0 } });
        db.insert(QStringLiteral("penjualan_pembayaran"),
            { { QStringLiteral("id_penjualan"), split }, { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") },
                { QStringLiteral("nominal"), 8000.0 } });
        // The held bill has a full line of ten coffees, so a report that forgot the status would
        // show 33 coffees instead of 23.
        const qint64 held = sale(QStringLiteral("INV-22"), at(kDay2, 12), 50000, QStringLiteral("Tunai"),
            QStringLiteral("pending"), QStringLiteral("Ani"));
        line(held, kopi, QStringLiteral("Kopi"), 10, 5000);
        for (int i = 0; i < 5; ++i) {
            // INV-23 to INV-26 are 4000 each, from 13:00 to 16:00; INV-27 is 10000.6 at 23:59.
            // With the phone and the split sale the day makes 3000000 + 20000 + 16000 + 10000.6 =
            // 3046000.6.
            const qint64 id = sale(QStringLiteral("INV-2%1").arg(i + 3),
                at(kDay2, i == 4 ? 23 : 13 + i, i == 4 ? 59 : 0), i == 4 ? 10000.6 : 4000, QStringLiteral("Tunai"));
            line(id, titip, QStringLiteral("Kue Titipan"), 1, 4000);
        }
        // Day 3: seven small sales.
        for (int i = 0; i < 7; ++i) {
            const qint64 id
                = sale(QStringLiteral("INV-3%1").arg(i), at(kDay3, 0, 10 + i), 5000, QStringLiteral("Tunai"));
            line(id, kopi, QStringLiteral("Kopi"), 1, 5000);
        }
        move(kopi, QStringLiteral("Kopi"), QStringLiteral("IN"), 50, at(kDay1, 7));
        move(kopi, QStringLiteral("Kopi"), QStringLiteral("OUT"), 12, at(kDay1, 14));
        move(hp, QStringLiteral("HP Android"), QStringLiteral("OUT"), 1, at(kDay2, 10));
        move(titip, QStringLiteral("Kue Titipan"), QStringLiteral("IN"), 2.5, at(kDay2, 23, 30));

        // The shift is open for 95 minutes and covers two cash sales of 9000. The counted 17500
        // with a difference of -500 fits those 18000.
        const qint64 shift = db.insert(QStringLiteral("kas_sesi"),
            { { QStringLiteral("user_id"), user }, { QStringLiteral("waktu_buka"), at(kDay1, 7, 55) },
                { QStringLiteral("waktu_tutup"), at(kDay1, 9, 30) },
                { QStringLiteral("status"), QStringLiteral("CLOSED") },
                { QStringLiteral("keterangan"), QStringLiteral("uang kurang") },
                { QStringLiteral("created_at"), at(kDay1, 7, 55) } });
        db.insert(QStringLiteral("kas_sesi_pembayaran"),
            { { QStringLiteral("id_kas_sesi"), shift }, { QStringLiteral("jenis_kas"), QStringLiteral("Tunai") },
                { QStringLiteral("saldo_akhir_aktual"), 17500.0 }, { QStringLiteral("selisih"), -500.0 } });
    }
};

// The screen is created by its catalogue name and then cast, so name and type have to agree: the
// cast gives null for another class. Waiting for the first read lets a page without a period be
// checked straight away.
template<class Page> Page *show(UsersSession &s, const QString &name)
{
    s.app->push(ScreenCatalog::create(name));
    zt_users::settle();
    auto *page = qobject_cast<Page *>(s.app->currentScreen());
    zt::ui::loaded(page);
    return page;
}

// The model hands out a whole ReportCard under CardRole at column 0, so the titles come from the
// card data and not from painted text.
QStringList cardTitles(ReportPage *page)
{
    QStringList out;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        out << page->model()->index(r, 0).data(ReportRowsModel::CardRole).value<ReportCard>().title;
    return out;
}

QStringList cardLines(ReportPage *page, int row)
{
    QStringList out;
    for (const ReportCard::Line &l :
        page->model()->index(row, 0).data(ReportRowsModel::CardRole).value<ReportCard>().lines)
        out << l.text;
    return out;
}

// A hidden label counts as no summary, so text left in it cannot satisfy a check.
QString summary(ReportPage *page)
{
    auto *l = page->findChild<QLabel *>(QStringLiteral("reportSummary"));
    return l && l->isVisible() ? l->text() : QString();
}

// Sets the period, reads, and then checks the busy and error flags. A failed read is reported with
// the page's own state text.
void load(ReportPage *page, const QDate &start, const QDate &end)
{
    page->setPeriod(start, end);
    zt::ui::loadReport(page);
    QVERIFY(!page->isBusy());
    QVERIFY2(!page->hasError(), qPrintable(page->findChild<QLabel *>(QStringLiteral("reportState"))->text()));
}

} // namespace

// The report pages driven through their screens on each engine: the same
// seeded shop gives the same cards, summaries and export sheets.
class TstReportEngineScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first; each row it adds names an engine, and the test below runs once
    // per row with its own session and seed.
    void pagesShowTheSameFigures_data() { zt_users::addEngines(); }
    void pagesShowTheSameFigures()
    {
        QFETCH(QString, engine);
        ZT_USERS_ENGINE(engine);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("owner")));
        Shop shop { s.db() };
        shop.seed(s.db().scalar(QStringLiteral("SELECT id FROM users ORDER BY id LIMIT 1")).toLongLong());
        const QString shot = QStringLiteral("report_engine_%1_").arg(engine);

        // Sales list: all days, newest first; the held bill apart.
        auto *sales = show<LaporanPenjualanPage>(s, QStringLiteral("LaporanPenjualanPage"));
        QVERIFY(sales);
        // Dropping the day filter lists the three days together. It starts a new read, which has
        // to end before the rows are counted.
        sales->resetFilter();
        zt::ui::loaded(sales);
        QCOMPARE(sales->model()->rowCount(), 21);
        QCOMPARE(cardTitles(sales).first(), QStringLiteral("Faktur: INV-36"));
        QCOMPARE(cardTitles(sales).last(), QStringLiteral("Faktur: INV-10"));
        // The totals take the rows plus the list of row numbers shown, so the same function also
        // serves a list narrowed by a search.
        const ReportData::PenjualanTotals t
            = ReportData::penjualanTotals(sales->model()->rows(), sales->model()->shown());
        QCOMPARE(t.completedCount, 20);
        QCOMPARE(t.heldCount, 1);
        QCOMPARE(t.heldSum, 50000.0);
        QCOMPARE(t.completedSum, 45000.0 + 10000.4 + 3000000 + 20000 + 16000 + 10000.6 + 35000);
        QVERIFY2(summary(sales).contains(QStringLiteral("Penjualan selesai: 20 transaksi, Rp 3.136.001")),
            qPrintable(summary(sales)));
        zt::ui::type(sales, "reportSearch", QStringLiteral("inv-2"));
        QCOMPARE(sales->model()->rowCount(), 8);
        zt::saveScreenshot(sales->window(), shot + QStringLiteral("sales"));
        s.app->pop();

        // Turnover: each day rounded before the sum; the split sale counts in
        // all cash types, and in one type by the part that type took.
        auto *omzet = show<LaporanOmzetPage>(s, QStringLiteral("LaporanOmzetPage"));
        // The days are 55000.4, 3046000.6 and 35000. Rounded one by one they give 55000 + 3046001
        // + 35000 = 3136001.
        load(omzet, kDay1, kDay3);
        QCOMPARE(cardTitles(omzet),
            (QStringList { ReportData::day(kDay1), ReportData::day(kDay2), ReportData::day(kDay3) }));
        QCOMPARE(cardLines(omzet, 1),
            (QStringList { QStringLiteral("Transaksi: 7"), QStringLiteral("Omzet: Rp 3.046.001") }));
        QVERIFY2(
            summary(omzet).contains(QStringLiteral("Total Omzet       : Rp 3.136.001")), qPrintable(summary(omzet)));
        // The phone's transfer drops out and the split sale counts with its cash part: 12000 +
        // 16000 + 10000.6 = 38000.6, shown as 38.001 over six sales. The choice takes effect with
        // the load that follows.
        omzet->setKasChosen(QStringLiteral("Tunai"), true);
        zt::ui::loadReport(omzet);
        QCOMPARE(
            cardLines(omzet, 1), (QStringList { QStringLiteral("Transaksi: 6"), QStringLiteral("Omzet: Rp 38.001") }));
        zt::saveScreenshot(omzet->window(), shot + QStringLiteral("turnover"));
        s.app->pop();

        // Best sellers: the held bill sells nothing.
        auto *best = show<LaporanProdukTerlarisPage>(s, QStringLiteral("LaporanProdukTerlarisPage"));
        load(best, kDay1, kDay3);
        // The order follows pieces sold, 23, 5 and 1, so the phone comes last although it brings
        // in the most money.
        QCOMPARE(cardTitles(best),
            (QStringList { QStringLiteral("Kopi"), QStringLiteral("Kue Titipan"), QStringLiteral("HP Android") }));
        QCOMPARE(cardLines(best, 0), QStringList { QStringLiteral("Qty: 23 PCS | Omzet: Rp 115.000") });
        // Each product with its category, in the sheet and the PDF alike.
        QCOMPARE(best->document().sheet.at(4).at(2).toString(), QStringLiteral("Non Kategori"));
        QCOMPARE(best->document().pdfRows.first().at(1), QStringLiteral("Non Kategori"));
        // 23 + 5 + 1 = 29 pieces, and 115000 + 20000 + 3000000 = 3135000. This is the sum of line
        // subtotals, hence not the 3136001 of the turnover page, which adds up sale totals.
        QCOMPARE(best->document().sheet.last(),
            (QVariantList { QStringLiteral("TOTAL KESELURUHAN"), QString(), QString(), QStringLiteral("29 PCS"),
                QString(), 3135000.0 }));
        zt::saveScreenshot(best->window(), shot + QStringLiteral("best_sellers"));
        s.app->pop();

        auto *top = show<LaporanKonsumenPage>(s, QStringLiteral("LaporanKonsumenPage"));
        load(top, kDay1, kDay3);
        // Customers rank by number of purchases, 15, 4 and 1, not by money spent. The second one
        // has three sales of 9000 and the split 20000, which makes 47000; the held bill stays out.
        QCOMPARE(cardTitles(top),
            (QStringList { QStringLiteral("Tanpa Nama"), QStringLiteral("Ani"), QStringLiteral("Budi") }));
        QCOMPARE(cardLines(top, 1),
            (QStringList { QStringLiteral("No HP: -"), QStringLiteral("Transaksi: 4"),
                QStringLiteral("Total Belanja: Rp 47000") }));
        zt::saveScreenshot(top->window(), shot + QStringLiteral("top_customers"));
        s.app->pop();

        auto *saldo = show<LaporanSaldoStokPage>(s, QStringLiteral("LaporanSaldoStokPage"));
        QCOMPARE(cardTitles(saldo),
            (QStringList { QStringLiteral("HP Android"), QStringLiteral("Kopi"), QStringLiteral("Kue Titipan") }));
        QCOMPARE(
            saldo->model()->rows().value(0, QStringLiteral("sn_list")).toString(), QStringLiteral("SN-NEW, SN-OLD"));
        // The value is stock times cost price: 2 * 1500000 + 40 * 1000 + 5 * 2000 = 3050000. The
        // seeded sales and movements do not change these stocks.
        QVERIFY2(summary(saldo).contains(QStringLiteral("Total Nilai Stok: Rp 3.050.000")), qPrintable(summary(saldo)));
        zt::saveScreenshot(saldo->window(), shot + QStringLiteral("stock_balance"));
        s.app->pop();

        auto *mutasi = show<LaporanMutasiStokPage>(s, QStringLiteral("LaporanMutasiStokPage"));
        load(mutasi, kDay1, kDay2);
        QCOMPARE(mutasi->model()->rowCount(), 4); // 23:30 of the end day counts
        // Movements are listed oldest first, so index 3 is the delivery at 23:30.
        QCOMPARE(cardLines(mutasi, 3).at(1), QStringLiteral("+2,5 PCS @ Rp 1.000"));
        QCOMPARE(mutasi->document().ringkasan,
            (QStringList { QStringLiteral("Total Transaksi : 4"), QStringLiteral("Total IN        : 52,5"),
                QStringLiteral("Total OUT       : 13") }));
        s.app->pop();

        auto *sesi = show<LaporanBukuBesarZorvo>(s, QStringLiteral("LaporanBukuBesarZorvo"));
        load(sesi, kDay1, kDay3);
        QCOMPARE(sesi->model()->rowCount(), 1);
        QCOMPARE(cardLines(sesi, 0), QStringList { QStringLiteral("Durasi: 1j 35m | Status: CLOSED") });
        const ReportCard c = sesi->model()->index(0, 0).data(ReportRowsModel::CardRole).value<ReportCard>();
        QCOMPARE(c.details.at(2).right, QStringLiteral("Aktual: Rp 17.500"));
        QCOMPARE(c.details.at(3).right, QStringLiteral("Selisih: -Rp 500"));
        sesi->showSessionDetails(0);
        zt_users::settle();
        auto *list = s.app->window()->findChild<QWidget *>(QStringLiteral("reportSesiDetailList"));
        QVERIFY(list);
        // The shift ran 07:55 to 09:30 of day 1: the sales at 08:00 and 09:00.
        QCOMPARE(qobject_cast<QAbstractItemView *>(list)->model()->rowCount(), 2);
        zt::saveScreenshot(sesi->window(), shot + QStringLiteral("cash_shift_book"));
    }
};

ZORVO_TEST(TstReportEngineScreens)
#include "tst_report_engine_screens.moc"
