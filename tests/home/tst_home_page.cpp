#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "home/home_figures.h"
#include "home/low_stock_model.h"
#include "home_fixture.h"
#include "repositories/base/base_laporan_repository.h"
#include "screens/home/home_widgets.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/app_navigator.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using zt_home::Session;

namespace {

QString now(int secsOffset = 0)
{
    return IsoDate::toText(QDateTime::currentDateTime().addSecs(secsOffset));
}

// A missing label gives an empty string, so the comparison in the test fails instead of following
// a null pointer.
QString text(const QObject *root, const char *name)
{
    auto *l = zt::ui::need<QLabel>(root, name);
    return l ? l->text() : QString();
}

// `total` is what was sold and `bayar` what was paid. With `hutang` set to 1 the rest is owed:
// 80000 sold and 30000 paid leave 50000.
void sale(Database &db, const QString &faktur, const QString &tanggal, double total, double bayar, const char *kas,
    int hutang = 0)
{
    db.insert(QStringLiteral("penjualan"),
        { { QStringLiteral("no_faktur"), faktur }, { QStringLiteral("tanggal"), tanggal },
            { QStringLiteral("status"), QStringLiteral("completed") }, { QStringLiteral("total"), total },
            { QStringLiteral("bayar"), bayar }, { QStringLiteral("is_hutang"), hutang },
            { QStringLiteral("jenis_kas"), QString::fromLatin1(kas) } });
}

// A busy day: two cash types, a credit sale, a debt payment, an expense that
// puts QRIS in deficit, and one return each way.
void seedBusyShop(Database &db)
{
    // Rows already in the table would add cash types of their own, so it is emptied before the two
    // used here go in.
    db.exec(QStringLiteral("DELETE FROM jenis_kas"));
    for (const char *kas : { "Kas", "QRIS" })
        db.insert(QStringLiteral("jenis_kas"), { { QStringLiteral("nama"), QString::fromLatin1(kas) } });
    sale(db, QStringLiteral("F1"), now(-60), 150000, 150000, "Kas");
    // Adds its full 80000 to the turnover of the day but only the paid 30000 to the cash.
    sale(db, QStringLiteral("F2"), now(-120), 80000, 30000, "Kas", 1);
    sale(db, QStringLiteral("F3"), now(-180), 20000, 20000, "QRIS");
    // Two days old: it must stay out of today's turnover and out of the cash balance, which would
    // otherwise be 40000 higher.
    sale(db, QStringLiteral("F4"), IsoDate::toText(QDateTime::currentDateTime().addDays(-2)), 40000, 40000, "Kas");
    const QString today = IsoDate::dateText(QDate::currentDate());
    // Raises the cash by 10000 but names no sale, so the total debt expected on the page stays at
    // 50000.
    db.insert(QStringLiteral("pembayaran_hutang"),
        { { QStringLiteral("tanggal"), now(-30) }, { QStringLiteral("jumlah"), 10000.0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
    // Expenses are stored with a date alone, while the sales, the debt payment and the returns
    // carry a time as well.
    db.insert(QStringLiteral("biaya"),
        { { QStringLiteral("tanggal"), today }, { QStringLiteral("nominal"), 5000 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
    // More than the 20000 that QRIS took in, which leaves it at -15000.
    db.insert(QStringLiteral("biaya"),
        { { QStringLiteral("tanggal"), today }, { QStringLiteral("nominal"), 35000 },
            { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") } });
    // JUAL is goods coming back from a customer, so money leaves the drawer; the BELI row below is
    // goods going back to a supplier and brings money in.
    db.insert(QStringLiteral("retur"),
        { { QStringLiteral("jenis"), QStringLiteral("JUAL") }, { QStringLiteral("no_retur"), QStringLiteral("R1") },
            { QStringLiteral("tanggal"), now(-20) }, { QStringLiteral("total_nominal"), 2000.0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
    db.insert(QStringLiteral("retur"),
        { { QStringLiteral("jenis"), QStringLiteral("BELI") }, { QStringLiteral("no_retur"), QStringLiteral("R2") },
            { QStringLiteral("tanggal"), now(-10) }, { QStringLiteral("total_nominal"), 3000.0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
}

// An empty QVariant for `batas` stores no limit, so the product has none of its own and the global
// one applies.
void product(Database &db, const QString &nama, double stock, const QVariant &batas)
{
    db.insert(QStringLiteral("produk"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("current_stock"), stock },
            { QStringLiteral("batas_stok"), batas }, { QStringLiteral("use_stock"), 1 },
            { QStringLiteral("is_active"), 1 } });
}

// The system print dialog: keeps the PDF it was handed.
class FakePrinting : public PrintingPlugin {
public:
    void layoutPdf(const QByteArray &pdf, const QString &, PluginCallback done) override
    {
        // Reports success at once, within the call, so the caller sees a print dialog that was
        // accepted without delay.
        pdfs << pdf;
        done(PluginReply::done());
    }
    QList<QByteArray> pdfs;
};

// Sends the PDF through the pdftotext tool, where the two dashes stand for standard input and
// output. If the tool is not installed the result is empty, and the checks on the text fail.
QString pdfText(const QByteArray &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-") });
    p.write(pdf);
    // The tool reads its input to the end, so without this it would go on waiting until the
    // timeout of ten seconds.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The shell's navigation: keeps the class name of each screen pushed.
class FakeNavigator : public QWidget, public AppNavigator {
public:
    // A widget as well as a navigator, because the page is given it as its parent. The other ways
    // to navigate refuse with false or null, so only push() leaves a trace.
    const AppConfig &config() const override { return m_config; }
    AppRegistry *registry() const override { return AppRegistry::current(); }
    QWidget *createRoute(const QString &, QWidget *) const override { return nullptr; }
    bool pushNamed(const QString &) override { return false; }
    void push(QWidget *screen) override
    {
        // The name has to be read before the screen is deleted; push() takes over the screen and
        // nobody else frees it.
        pushed << ScreenCatalog::classNameOf(screen);
        delete screen;
    }
    bool pushReplacementNamed(const QString &) override { return false; }
    bool pushNamedAndRemoveAll(const QString &) override { return false; }
    bool pop() override { return false; }
    QWidget *currentScreen() const override { return nullptr; }
    QStringList pushed;

private:
    AppConfig m_config;
};

} // namespace

class TstHomeQuickMenu : public zt::TestCase {
    Q_OBJECT

private slots:
    void entriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::newRow("best sellers") << u"homeQuickTerlaris"_s << u"ProdukTerlarisPage"_s;
        QTest::newRow("expenses") << u"homeQuickBiaya"_s << u"BiayaPage"_s;
        QTest::newRow("today's sales") << u"homeQuickPenjualan"_s << u"LaporanPenjualanPage"_s;
        QTest::newRow("receivables") << u"homeQuickHutang"_s << u"HutangPage"_s;
        QTest::newRow("bill payments card") << u"homePpobCard"_s << u"PpobMenuPage"_s;
    }

    void entriesOpenTheirScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        Session s;
        zt_home::consentAnswered();
        // Owned by the host through its parent, and the page in turn by the navigator.
        // Session::open() is not used here, since it would put the page straight on the host.
        auto *nav = new FakeNavigator;
        nav->setParent(&s.host);
        nav->setGeometry(s.host.rect());
        nav->show();
        auto *page = new HomePage(nav);
        page->setGeometry(nav->rect());
        page->show();
        zt::ui::settle();
        zt::ui::click(zt::ui::need(page, entry));
        // Comparing the whole list also catches a click that pushes a screen twice.
        QCOMPARE(nav->pushed, QStringList { screen });
    }
};

class TstHomeSummary : public zt::TestCase {
    Q_OBJECT

private slots:
    void emptyShopShowsZerosEverywhere()
    {
        Session s;
        zt_home::consentAnswered();
        HomePage *page = s.open();
        for (const char *cell : { "homeOmsetHariIni", "homeOmsetBulanIni", "homeTotalHutang", "homeSaldoKasAmount" })
            QCOMPARE(text(page, cell), QStringLiteral("Rp 0"));
        // No consent question once answered, no shift card without the feature.
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("homeConsentDialog")));
        // isHidden() asks for the widget's own hidden state, which does not depend on whether its
        // parents are on screen.
        QVERIFY(zt::ui::need(page, "homeShiftBlock")->isHidden());
        zt::saveScreenshot(&s.host, QStringLiteral("home_empty_shop"));

        zt::ui::click(zt::ui::need(page, "homeSaldoKas"));
        QDialog *popup = Session::dialog("homeKasPopup");
        QVERIFY(popup);
        QCOMPARE(text(popup, "homeKasTotal"), QStringLiteral("Rp 0"));
        // Without any money moved the popup has no card per cash type, only the total.
        QVERIFY(popup->findChildren<ClickCard *>().isEmpty());
    }

    void busyShopShowsTheRepositoryFiguresAndCashBreakdown()
    {
        Session s;
        zt_home::consentAnswered();
        seedBusyShop(s.db());
        // Read after seeding and before the page opens, so both work from the same rows.
        const QVariantMap repo = s.registry->get<BaseLaporanRepository>().getRingkasanDashboard();
        HomePage *page = s.open();
        // F1, F2 and F3 at their full totals: 150000 + 80000 + 20000. The fixed amount pins the
        // sum; the comparison after it ties the label to the repository.
        QCOMPARE(text(page, "homeOmsetHariIni"), QStringLiteral("Rp 250.000"));
        QCOMPARE(text(page, "homeOmsetHariIni"), Rupiah::format(repo.value(QStringLiteral("omsetHariIni")).toDouble()));
        // Checked against the repository alone: on the first or second day of a month F4 falls in
        // the month before, so no fixed amount holds on every date.
        QCOMPARE(
            text(page, "homeOmsetBulanIni"), Rupiah::format(repo.value(QStringLiteral("omsetBulanIni")).toDouble()));
        // Only F2 owes anything: 80000 - 30000.
        QCOMPARE(text(page, "homeTotalHutang"), QStringLiteral("Rp 50.000"));
        // Kas 150000 + 30000 + 10000 - 5000 - 2000 + 3000; QRIS 20000 - 35000.
        QCOMPARE(text(page, "homeSaldoKasAmount"), QStringLiteral("Rp 171.000"));
        zt::saveScreenshot(&s.host, QStringLiteral("home_busy_shop"));

        zt::ui::click(zt::ui::need(page, "homeSaldoKas"));
        QDialog *popup = Session::dialog("homeKasPopup");
        QVERIFY(popup);
        QCOMPARE(text(popup, "homeKasAmount_Kas"), QStringLiteral("Rp 186.000"));
        QCOMPARE(text(popup, "homeKasBadge_Kas"), QStringLiteral("Positif"));
        // The minus sign stands before the currency, not between it and the number.
        QCOMPARE(text(popup, "homeKasAmount_QRIS"), QStringLiteral("-Rp 15.000"));
        QCOMPARE(text(popup, "homeKasBadge_QRIS"), QStringLiteral("Defisit"));
        // The deficit is subtracted, not left out: 186000 - 15000.
        QCOMPARE(text(popup, "homeKasTotal"), QStringLiteral("Rp 171.000"));
        zt::saveScreenshot(popup, QStringLiteral("home_kas_popup"));

        zt::ui::click(zt::ui::need(popup, "homeKasCard_Kas"));
        QDialog *detail = Session::dialog("homeKasDetailDialog");
        QVERIFY(detail);
        QCOMPARE(text(detail, "homeKasDetailTitle"), QStringLiteral("Detail: Kas"));
        // What was paid, 150000 + 30000, and not the 230000 sold, because the credit part never
        // reached the drawer.
        QCOMPARE(text(detail, "homeDetailPenjualan"), QStringLiteral("Rp 180.000"));
        QCOMPARE(text(detail, "homeDetailBayarHutang"), QStringLiteral("Rp 10.000"));
        QCOMPARE(text(detail, "homeDetailReturBeli"), QStringLiteral("Rp 3.000"));
        QCOMPARE(text(detail, "homeDetailBiaya"), QStringLiteral("Rp 5.000"));
        QCOMPARE(text(detail, "homeDetailReturJual"), QStringLiteral("Rp 2.000"));
        // 180000 + 10000 + 3000 - 5000 - 2000, the same amount as on the card that was clicked.
        QCOMPARE(text(detail, "homeDetailSaldoAkhir"), QStringLiteral("Rp 186.000"));
        zt::saveScreenshot(detail, QStringLiteral("home_kas_detail"));
        QVERIFY(popup->isVisible()); // the popup stays underneath
    }

    // Savings over the counter and stock paid in cash move the drawer: the
    // cash detail lists them beside the sales and counts them in its end.
    void cashDetailListsSavingsAndPurchases()
    {
        Session s;
        zt_home::consentAnswered();
        Database &db = s.db();
        db.exec(QStringLiteral("DELETE FROM jenis_kas"));
        db.insert(QStringLiteral("jenis_kas"), { { QStringLiteral("nama"), QStringLiteral("Kas") } });
        sale(db, QStringLiteral("F1"), now(-60), 100000, 100000, "Kas");
        // The insert returns the id of the new row, which ties the savings below to this customer.
        const qint64 dewi = db.insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Dewi") },
                { QStringLiteral("no_hp"), QStringLiteral("0812") } });
        // SETOR pays 50000 in and TARIK takes 10000 out; the detail shows them as one net line of
        // 40000.
        for (const auto &[jenis, nominal] : { std::pair { "SETOR", 50000.0 }, std::pair { "TARIK", 10000.0 } })
            db.insert(QStringLiteral("tabungan_mutasi"),
                { { QStringLiteral("id_konsumen"), dewi }, { QStringLiteral("jenis"), QString::fromLatin1(jenis) },
                    { QStringLiteral("nominal"), nominal }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                    { QStringLiteral("tanggal"), now(-40) } });
        // A purchase paid in cash ("tunai"). The row names no cash type, and the test expects its
        // 25000 under Kas, the only type stored here.
        db.insert(QStringLiteral("pembelian"),
            { { QStringLiteral("no_faktur"), QStringLiteral("PB1") }, { QStringLiteral("tanggal"), now(-30) },
                { QStringLiteral("created_at"), now(-30) }, { QStringLiteral("total"), 25000.0 },
                { QStringLiteral("jenis_transaksi"), QStringLiteral("tunai") },
                { QStringLiteral("supplier"), QStringLiteral("Toko Grosir") } });
        HomePage *page = s.open();
        // 100000 from the sale + 40000 net savings - 25000 for the purchase.
        QCOMPARE(text(page, "homeSaldoKasAmount"), QStringLiteral("Rp 115.000"));
        zt::ui::click(zt::ui::need(page, "homeSaldoKas"));
        QDialog *popup = Session::dialog("homeKasPopup");
        QVERIFY(popup);
        zt::ui::click(zt::ui::need(popup, "homeKasCard_Kas"));
        QDialog *detail = Session::dialog("homeKasDetailDialog");
        QVERIFY(detail);
        QCOMPARE(text(detail, "homeDetailPenjualan"), QStringLiteral("Rp 100.000"));
        QCOMPARE(text(detail, "homeDetailTabungan"), QStringLiteral("Rp 40.000"));
        QCOMPARE(text(detail, "homeDetailPembelian"), QStringLiteral("Rp 25.000"));
        QCOMPARE(text(detail, "homeDetailSaldoAkhir"), QStringLiteral("Rp 115.000"));
        zt::saveScreenshot(detail, QStringLiteral("home_kas_detail_savings_purchases"));
    }

    void failingCashDetailShowsAnErrorAndNoDialog()
    {
        Session s;
        zt_home::consentAnswered();
        seedBusyShop(s.db());
        HomePage *page = s.open();
        zt::ui::click(zt::ui::need(page, "homeSaldoKas"));
        QDialog *popup = Session::dialog("homeKasPopup");
        QVERIFY(popup);
        // Dropped only after the popup is up, so the page and the popup have loaded normally and
        // just the detail is left to fail.
        s.db().exec(QStringLiteral("DROP TABLE biaya"));
        zt::ui::click(zt::ui::need(popup, "homeKasCard_Kas"));
        QCOMPARE(s.toast(), QStringLiteral("Gagal memuat detail kas."));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("homeKasDetailDialog")));
    }

    void openingNeverRewritesStoredSaleDates()
    {
        Session s;
        zt_home::consentAnswered();
        // Plain words instead of a date. A step that tidied up dates on opening would alter this
        // text, which the query below reads back.
        sale(s.db(), QStringLiteral("B1"), QStringLiteral("kemarin sore"), 9000, 9000, "Kas");
        sale(s.db(), QStringLiteral("B2"), now(-60), 1000, 1000, "Kas");
        HomePage *page = s.open();
        QCOMPARE(s.db()
                     .query(QStringLiteral("SELECT tanggal FROM penjualan WHERE no_faktur = 'B1'"))
                     .value(0)
                     .value(QStringLiteral("tanggal"))
                     .toString(),
            QStringLiteral("kemarin sore"));
        // The unreadable sale is left out of the sums.
        QCOMPARE(text(page, "homeOmsetHariIni"), QStringLiteral("Rp 1.000"));
    }

    void failedReloadKeepsTheEarlierFigures()
    {
        Session s;
        zt_home::consentAnswered();
        // A first good load gives the page a figure to hold on to when the next one fails.
        sale(s.db(), QStringLiteral("F1"), now(-60), 12000, 12000, "Kas");
        HomePage *page = s.open();
        QCOMPARE(text(page, "homeOmsetHariIni"), QStringLiteral("Rp 12.000"));
        s.db().exec(QStringLiteral("DROP TABLE penjualan"));
        zt::ui::click(zt::ui::need(page, "homeRefresh"));
        QCOMPARE(s.toast(), QStringLiteral("Gagal memuat ringkasan."));
        QCOMPARE(text(page, "homeOmsetHariIni"), QStringLiteral("Rp 12.000"));
        // The loading state has to end on the failing path too, not only after a good reload.
        QVERIFY(!page->isLoading());
    }
};

class TstHomeShift : public zt::TestCase {
    Q_OBJECT

private slots:
    // The last two rows stand on both sides of the limit: 23 * 60 + 59 = 1439 minutes gives no
    // warning, 24 * 60 = 1440 does.
    void shiftCardStates_data()
    {
        QTest::addColumn<bool>("feature");
        QTest::addColumn<int>("openedMinutesAgo"); // -1: no open shift
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("warning");
        QTest::newRow("feature off") << false << 90 << QString() << QString() << false;
        QTest::newRow("no shift") << true << -1 << QStringLiteral("Zorvo Belum Buka") << QStringLiteral("BUKA")
                                  << false;
        QTest::newRow("open 90 min") << true << 90 << QStringLiteral("Zorvo Aktif (Shift Berjalan)")
                                     << QStringLiteral("TUTUP") << false;
        QTest::newRow("open 23:59") << true << 23 * 60 + 59 << QStringLiteral("Zorvo Aktif (Shift Berjalan)")
                                    << QStringLiteral("TUTUP") << false;
        QTest::newRow("open 24:00") << true << 24 * 60 << QStringLiteral("Zorvo Aktif (Shift Berjalan)")
                                    << QStringLiteral("TUTUP") << true;
    }

    void shiftCardStates()
    {
        QFETCH(bool, feature);
        QFETCH(int, openedMinutesAgo);
        QFETCH(QString, title);
        QFETCH(QString, pill);
        QFETCH(bool, warning);
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("toko_fitur_zorvo_sesi"), feature);
        const QDateTime clock(QDate(2026, 12, 14), QTime(9, 5));
        // Copied into the callback: the Session was declared first, so it outlives this local and
        // clears the hook only in its destructor.
        HomeClock::setForTests([clock] { return clock; });
        // With the clock at 09:05, 90 minutes ago is 07:35, and 1440 minutes ago is 09:05 on the
        // day before. The -1 for no shift is raised to 0 and the time is then not used.
        const QDateTime opened = clock.addSecs(-60 * qint64(qMax(openedMinutesAgo, 0)));
        // The row carries the id of the signed-in admin and must be there before the page opens,
        // as the card is filled from it.
        if (openedMinutesAgo >= 0) {
            s.db().insert(QStringLiteral("kas_sesi"),
                { { QStringLiteral("user_id"), AuthService::currentUser()->id },
                    { QStringLiteral("waktu_buka"), IsoDate::toText(opened) },
                    { QStringLiteral("status"), QStringLiteral("OPEN") },
                    { QStringLiteral("created_at"), IsoDate::toText(opened) } });
        }
        HomePage *page = s.open();
        QWidget *block = zt::ui::need(page, "homeShiftBlock");
        QCOMPARE(block->isHidden(), !feature);
        // A hidden card has no texts worth comparing.
        if (!feature)
            return;
        QCOMPARE(text(page, "homeShiftTitle"), title);
        QCOMPARE(text(page, "homeShiftPill"), pill);
        if (openedMinutesAgo >= 0)
            QCOMPARE(text(page, "homeShiftSub"), QStringLiteral("Dibuka: ") + opened.toString(QStringLiteral("HH:mm")));
        else
            QCOMPARE(text(page, "homeShiftSub"), QStringLiteral("Ketuk untuk memulai sesi zorvo"));
        // The warning is a widget of its own; title and pill stay the same on both sides of the 24
        // hours.
        QCOMPARE(!zt::ui::need(page, "homeShiftWarning")->isHidden(), warning);
        if (warning)
            zt::saveScreenshot(&s.host, QStringLiteral("home_shift_over_24h"));
    }

    void tappingTheClosedCardOpensTheShiftDialogAndDismissingChangesNothing()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("toko_fitur_zorvo_sesi"), true);
        HomePage *page = s.open();
        auto *card = zt::ui::need<ClickCard>(page, "homeShiftCard");
        // Press and release are sent apart, so the shrinking of the card can be seen while the
        // button is down.
        QTest::mousePress(card, Qt::LeftButton);
        QVERIFY(zt::ui::waitUntil([card] { return card->scale() < 0.97; }, 1000));
        QTest::mouseRelease(card, Qt::LeftButton);
        QDialog *buka = Session::dialog("bukaKasDialog");
        QVERIFY(buka);
        // The scale is back at full size by the time the dialog exists, so the click runs its
        // action after the animation and not during it.
        QCOMPARE(card->scale(), 1.0); // the press played out before the dialog
        buka->reject();
        zt::ui::settle();
        // Rejecting the dialog must not start a shift, so the card still invites to open one.
        QCOMPARE(text(page, "homeShiftTitle"), QStringLiteral("Zorvo Belum Buka"));
    }

    void openingAShiftFromTheCardShowsItOpen()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("toko_fitur_zorvo_sesi"), true);
        HomePage *page = s.open();
        QTest::mouseClick(zt::ui::need(page, "homeShiftCard"), Qt::LeftButton);
        QDialog *buka = Session::dialog("bukaKasDialog");
        QVERIFY(buka);
        // Submitted with the values the dialog opens with; nothing is typed.
        zt::ui::click(zt::ui::need(buka, "bukaKasSubmit"));
        // Waits for the page's own state, since the card's texts follow from the shift the page
        // knows and not from the stored row alone.
        QVERIFY(zt::ui::waitUntil([page] { return page->activeShift().has_value(); }));
        QCOMPARE(text(page, "homeShiftTitle"), QStringLiteral("Zorvo Aktif (Shift Berjalan)"));
        QCOMPARE(text(page, "homeShiftPill"), QStringLiteral("TUTUP"));
    }

    void pressDraggedOffTheCardRunsNothing()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("toko_fitur_zorvo_sesi"), true);
        HomePage *page = s.open();
        auto *card = zt::ui::need<ClickCard>(page, "homeShiftCard");
        QTest::mousePress(card, Qt::LeftButton);
        // Qt still delivers the release to the card that took the press, here at a point outside
        // its area. The card has to tell from the position that this is no click.
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(zt::ui::waitUntil([card] { return card->scale() == 1.0; }, 1000));
        // A real click opens the dialog only after the animation, so the check waits beyond the
        // return to full size.
        QTest::qWait(300);
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("bukaKasDialog")));
    }
};

class TstHomeChart : public zt::TestCase {
    Q_OBJECT

private slots:
    // The heights follow 4 + 90 * value / best day. With a best day of 1000, 500 gives 49, 250
    // gives 26.5 and 1000 gives 94; a day without sales keeps a stub of 4.
    void barHeights_data()
    {
        QTest::addColumn<QList<double>>("week");
        QTest::addColumn<QList<double>>("heights");
        const double nan = qQNaN();
        QTest::newRow("no sales: stubs") << QList<double>(7, 0.0) << QList<double>(7, 4.0);
        QTest::newRow("best day and half")
            << QList<double> { 0, 500, 1000, 250, 0, 0, 1000 } << QList<double> { 4, 49, 94, 26.5, 4, 4, 94 };
        QTest::newRow("scale never below 1")
            << QList<double> { 0.5, 0, 0, 0, 0, 0, 1 } << QList<double> { 49, 4, 4, 4, 4, 4, 94 };
        // Neither value may bend the scale: 200 stays the best day, and -300 becomes the stub of 4
        // where the plain formula would give -131.
        QTest::newRow("not a number, negative")
            << QList<double> { nan, -300, 200, 0, 0, 0, 0 } << QList<double> { 4, 4, 94, 4, 4, 4, 4 };
    }

    void barHeights()
    {
        QFETCH(QList<double>, week);
        QFETCH(QList<double>, heights);
        // The chart is never shown; heights can be asked for as soon as the values are set.
        WeeklyChart chart;
        chart.setValues(week);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(chart.barHeight(i), heights.at(i));
    }

    void labelsEndAtTodayOnAMonday()
    {
        // Half an hour past midnight on a Monday. Bar 6 is today and bar 0 six days earlier, so
        // the labels run from Tuesday ("Sel") to Monday ("Sen").
        HomeClock::setForTests([] { return QDateTime(QDate(2026, 12, 14), QTime(0, 30)); });
        WeeklyChart chart;
        QStringList labels;
        for (int i = 0; i < 7; ++i)
            labels << chart.label(i);
        // Cleared before the comparison, because a failing QCOMPARE leaves the function at once
        // and no Session is here to take the fixed clock away.
        HomeClock::setForTests({});
        QCOMPARE(labels, (QStringList { u"Sel"_s, u"Rab"_s, u"Kam"_s, u"Jum"_s, u"Sab"_s, u"Min"_s, u"Sen"_s }));
    }

    void dashboardChartShowsTheWeekOfTheRepository()
    {
        Session s;
        zt_home::consentAnswered();
        sale(s.db(), QStringLiteral("T"), now(-60), 8000, 8000, "Kas");
        sale(s.db(), QStringLiteral("Y"), IsoDate::toText(QDateTime::currentDateTime().addDays(-1)), 4000, 4000, "Kas");
        HomePage *page = s.open();
        auto *chart = zt::ui::need<WeeklyChart>(page, "homeWeeklyChart");
        // Today's 8000 is the best day and gets the full 94; yesterday's 4000 is half of it, 4 +
        // 45 = 49; the oldest day sold nothing.
        QCOMPARE(chart->barHeight(6), 94.0);
        QCOMPARE(chart->barHeight(5), 49.0);
        QCOMPARE(chart->barHeight(0), 4.0);
    }
};

class TstHomeLowStock : public zt::TestCase {
    Q_OBJECT

private slots:
    void alertsOffOnlyTellsWhereToSwitchThemOn()
    {
        Session s;
        zt_home::consentAnswered();
        // Far below its own limit, so only the switched-off alerts can explain the hidden dot.
        product(s.db(), QStringLiteral("Gula"), 1, 10.0);
        HomePage *page = s.open();
        QVERIFY(zt::ui::need(page, "homeLowStockDot")->isHidden());
        zt::ui::click(zt::ui::need(page, "homeLowStockButton"));
        QCOMPARE(s.toast(), QStringLiteral("Aktifkan fitur peringatan batas stok di Pengaturan Aplikasi"));
        // Gives a sheet that should not come the time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("homeLowStockSheet")));
    }

    void globalModeListsByTheThresholdAndShowsOwnLimits()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("stok_alert_enabled"), true);
        Session::setPref(QStringLiteral("stok_alert_global_qty"), 5.0);
        // The global limit of 5 decides who is listed: Gula with 4 and Kopi with 2. The limit
        // shown is the product's own where it has one, so Gula reads 10 and Kopi falls back to 5.
        product(s.db(), QStringLiteral("Gula"), 4, 10.0);
        product(s.db(), QStringLiteral("Kopi"), 2, QVariant());
        product(s.db(), QStringLiteral("Teh"), 9, 20.0); // below its own limit, above the global one
        auto printing = std::make_unique<FakePrinting>();
        // The registry takes over the plugin, so this plain pointer is kept for the checks and
        // holds only as long as `plugins` does.
        FakePrinting *fake = printing.get();
        PluginRegistry plugins;
        plugins.add(std::move(printing));
        PlatformPlugins::install(&plugins);

        HomePage *page = s.open();
        QVERIFY(!zt::ui::need(page, "homeLowStockDot")->isHidden());
        zt::ui::click(zt::ui::need(page, "homeLowStockButton"));
        QDialog *sheet = Session::dialog("homeLowStockSheet");
        QVERIFY(sheet);
        QCOMPARE(text(sheet, "homeLowStockCount"), QStringLiteral("2 produk di bawah batas minimum"));
        auto *view = zt::ui::need<QTableView>(sheet, "homeLowStockList");
        QAbstractItemModel *m = view->model();
        QCOMPARE(m->rowCount(), 2);
        // Kopi comes ahead of Gula although it was stored later; it has the lower stock.
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Kopi\nBatas: 5"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("2 PCS"));
        QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("Gula\nBatas: 10"));
        QVERIFY(zt::ui::need(sheet, "homeLowStockSmartPo"));
        zt::saveScreenshot(sheet, QStringLiteral("home_low_stock_sheet"));

        zt::ui::click(zt::ui::need(sheet, "homeLowStockPdf"));
        // Polls until the PDF has been handed over, because it need not be ready when the click
        // returns.
        QTRY_COMPARE(fake->pdfs.size(), 1);
        const QString pdf = pdfText(fake->pdfs.first());
        QVERIFY2(pdf.contains(QStringLiteral("LAPORAN STOK MENIPIS")), qPrintable(pdf));
        QVERIFY2(pdf.contains(QStringLiteral("Total Produk Menipis: 2")), qPrintable(pdf));
        // The full name of the signed-in admin, not the login name "admin1".
        QVERIFY2(pdf.contains(QStringLiteral("Dicetak oleh: Pengguna admin")), qPrintable(pdf));
        QVERIFY(sheet->isVisible());
        // `plugins` is destroyed before the Session, which was declared first, so it is withdrawn
        // here and not left to the Session's destructor.
        PlatformPlugins::install(nullptr);
    }

    void emptyListSaysAllIsWellAndItsButtonsDoNothing()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("stok_alert_enabled"), true);
        product(s.db(), QStringLiteral("Beras"), 50, 10.0);
        // Installed although nothing should be printed, so that a PDF made from the empty list
        // would be noticed.
        auto printing = std::make_unique<FakePrinting>();
        FakePrinting *fake = printing.get();
        PluginRegistry plugins;
        plugins.add(std::move(printing));
        PlatformPlugins::install(&plugins);
        HomePage *page = s.open();
        QVERIFY(zt::ui::need(page, "homeLowStockDot")->isHidden());
        zt::ui::click(zt::ui::need(page, "homeLowStockButton"));
        QDialog *sheet = Session::dialog("homeLowStockSheet");
        QVERIFY(sheet);
        QCOMPARE(text(sheet, "homeLowStockEmpty"), QStringLiteral("Semua stok produk aman."));
        QCOMPARE(text(sheet, "homeLowStockCount"), QStringLiteral("0 produk di bawah batas minimum"));
        // Here the button's absence is the expected result, so it is looked up with find() and not
        // with need(), which serves for widgets a test relies on.
        QVERIFY(!zt::ui::find(sheet, "homeLowStockSmartPo"));
        zt::ui::click(zt::ui::need(sheet, "homeLowStockPdf"));
        zt::ui::click(zt::ui::need(sheet, "homeLowStockPrint"));
        QVERIFY(fake->pdfs.isEmpty());
        PlatformPlugins::install(nullptr);
    }

    void switchingAlertsOffClearsTheListOnReload()
    {
        Session s;
        zt_home::consentAnswered();
        Session::setPref(QStringLiteral("stok_alert_enabled"), true);
        product(s.db(), QStringLiteral("Gula"), 1, 10.0);
        HomePage *page = s.open();
        // Shows that the list was filled at first; otherwise the empty list below would prove
        // nothing.
        QCOMPARE(page->lowStock().size(), 1);
        // Changing the stored preference does not touch the open page; the refresh after it does.
        Session::setPref(QStringLiteral("stok_alert_enabled"), false);
        zt::ui::click(zt::ui::need(page, "homeRefresh"));
        QVERIFY(page->lowStock().isEmpty());
        QVERIFY(zt::ui::need(page, "homeLowStockDot")->isHidden());
    }

    void rowTexts_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("limit");
        // The row's own limit of 3.0 is written without decimals. The other rows have none and get
        // the 7.5 passed in, written with a decimal comma.
        QTest::newRow("no unit at all") << QVariantMap { { u"batas_stok"_s, 3.0 } } << u"PCS"_s << u"3"_s;
        QTest::newRow("unit name first") << QVariantMap { { u"satuan_nama"_s, u"Kg"_s }, { u"satuan"_s, u"Ons"_s } }
                                         << u"Kg"_s << u"7,5"_s;
        // An empty unit name counts as missing, so the second field is used before the "PCS"
        // fallback.
        QTest::newRow("empty name, unit")
            << QVariantMap { { u"satuan_nama"_s, QString() }, { u"satuan"_s, u"Liter"_s } } << u"Liter"_s << u"7,5"_s;
    }

    void rowTexts()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, unit);
        QFETCH(QString, limit);
        QCOMPARE(HomeRules::lowStockUnit(row), unit);
        QCOMPARE(HomeRules::lowStockLimit(row, 7.5), limit);
    }
};

ZORVO_TEST(TstHomeQuickMenu)
ZORVO_TEST(TstHomeSummary)
ZORVO_TEST(TstHomeShift)
ZORVO_TEST(TstHomeChart)
ZORVO_TEST(TstHomeLowStock)

#include "tst_home_page.moc"
