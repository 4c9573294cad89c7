/*
 * Tests how the scanner page delivers a code, from the keyboard or from a camera, and how the
 * best-seller page sums up the sales of one day. The scanner tests open the page through
 * openScanner, whose callback writes into a Result, and then check that it was called exactly
 * once. The camera is replaced by installing a factory in BarcodeScanner before the page opens;
 * cleanup removes it again, so the other tests run without one. The best-seller test seeds sales
 * around the edges of a day and reads the page's model.
 */
#include "models/produk_terlaris_model.h"
#include "platform/barcode_scanner.h"
#include "products_fixture.h"
#include "screens/products/produk_terlaris_page.h"
#include "screens/products/scanner_page.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

using namespace zt_products;
using Format = BarcodeScanner::Format;

namespace {

// A camera that is running; the test hands it detections.
class FakeCamera : public BarcodeScanner {
public:
    using BarcodeScanner::BarcodeScanner;
    // A plain pointer to the camera that the page owns. It is good only while that page lives, and
    // cleanup resets it.
    static inline FakeCamera *last = nullptr;
    static inline int stops = 0; // outlives the camera, which goes with its page
    int torches = 0;
    bool running = false;
    void start() override { running = true; }
    void stop() override
    {
        running = false;
        ++stops;
    }
    void toggleTorch() override { ++torches; }
    bool isRunning() const override { return running; }
    QString errorText() const override { return {}; }
};

// Counts the callbacks as well as keeping the last code, so a second delivery is noticed even if
// it carries the same text. An unset code means the user left without one.
struct Result {
    int calls = 0;
    std::optional<QString> code;
};

// The callback holds a reference to result, so the caller's Result must live until the scanner
// page has answered.
ScannerPage *openScanner(Session &s, Result &result)
{
    ScannerPage *page = ScannerPage::open(s.app.currentScreen(), [&result](const std::optional<QString> &code) {
        ++result.calls;
        result.code = code;
    });
    ShellSession::settle();
    return page;
}

// Turns any role into text, so names and rank numbers can both be compared as string lists, in row
// order.
QStringList shown(ProdukTerlarisPage *page, int role)
{
    QStringList out;
    for (int i = 0; i < page->model()->rowCount(); ++i)
        out << page->model()->index(i).data(role).toString();
    return out;
}

} // namespace

class TstScannerTerlaris : public zt::TestCase {
    Q_OBJECT

private slots:
    // The factory is global to BarcodeScanner. Left in place, it would give the next test a fake
    // camera, and the checks for a missing camera would fail.
    void cleanup()
    {
        BarcodeScanner::setFactory({});
        FakeCamera::last = nullptr;
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Without a camera the page says so and takes a typed or wedge-scanned
    // code ended by Enter; Escape and back give nothing. One result each time.
    void typedCodeOrNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("hasCode");
        QTest::newRow("code and Enter") << QStringLiteral("8991001") << int(Qt::Key_Return) << true;
        // The keypad key has its own code in Qt, Key_Enter, while the main key sends Key_Return.
        // Both must end the input.
        QTest::newRow("keypad Enter") << QStringLiteral("QR-PAIR-1") << int(Qt::Key_Enter) << true;
        // The code is typed before Escape is pressed, so this row shows that text already in the
        // box is dropped.
        QTest::newRow("Escape") << QStringLiteral("8991001") << int(Qt::Key_Escape) << false;
    }
    void typedCodeOrNothing()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, hasCode);
        Session s;
        QWidget *caller = s.app.currentScreen();
        Result result;
        ScannerPage *page = openScanner(s, result);
        QVERIFY(page);
        QCOMPARE(s.app.currentScreen(), page);
        QVERIFY(zt::ui::need<QLabel>(page, "scannerHint")->text().contains(QStringLiteral("Kamera tidak tersedia")));
        QCOMPARE(zt::ui::need<QLabel>(page, "scannerCameraError")->text(),
            QStringLiteral("Kamera tidak tersedia di perangkat ini."));
        zt::saveScreenshot(&s.app, QStringLiteral("scanner_page"));
        // An empty Enter is no code.
        zt::ui::press(page, "scannerInput", Qt::Key_Return);
        QCOMPARE(result.calls, 0);
        zt::ui::type(page, "scannerInput", typed);
        zt::ui::press(page, "scannerInput", Qt::Key(key));
        // A second Enter before the page is gone changes nothing.
        if (auto *input = zt::ui::find<QLineEdit>(page, "scannerInput"))
            zt::ui::press(input, Qt::Key_Return);
        ShellSession::settle();
        // One call in all, after an empty Enter, the real key and a further Enter. The empty one
        // must not use up the single answer, or the typed code would be lost.
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.code.has_value(), hasCode);
        if (hasCode)
            QCOMPARE(*result.code, typed);
        QCOMPARE(s.app.currentScreen(), caller);
    }

    void backGivesNothing()
    {
        Session s;
        Result result;
        ScannerPage *page = openScanner(s, result);
        zt::ui::click(page, "scannerBack");
        ShellSession::settle();
        QCOMPARE(result.calls, 1);
        QVERIFY(!result.code);
    }

    // With a camera: the first usable code wins, later ones are ignored,
    // an empty first code is skipped, other formats never arrive.
    void cameraFirstCodeWins()
    {
        // The counter is static and keeps its value between tests, so it starts from 0 here.
        FakeCamera::stops = 0;
        BarcodeScanner::setFactory([](const QList<Format> &formats) {
            auto cam = std::make_unique<FakeCamera>(formats);
            // The pointer is noted before ownership passes to the page, as the test has no other
            // way to reach the camera.
            FakeCamera::last = cam.get();
            return cam;
        });
        Session s;
        Result result;
        ScannerPage *page = openScanner(s, result);
        FakeCamera *cam = FakeCamera::last;
        QVERIFY(cam);
        QCOMPARE(cam->formats(), (QList<Format> { Format::Ean13, Format::Code128, Format::QrCode }));
        QVERIFY(cam->isRunning());
        QCOMPARE(zt::ui::need<QLabel>(page, "scannerHint")->text(), QStringLiteral("Arahkan kamera ke barcode produk"));
        zt::ui::click(page, "scannerFlash");
        zt::ui::click(page, "scannerTorch");
        // The flash and torch controls both switch the same light, one toggle for each click.
        QCOMPARE(cam->torches, 2);

        cam->report({ { QStringLiteral("UPC-ONLY"), Format::Other } });
        // Only the first code of a report is looked at: it is empty, so "SECOND" behind it is not
        // taken either and the page keeps scanning.
        cam->report({ { QString(), Format::Ean13 }, { QStringLiteral("SECOND"), Format::Ean13 } });
        ShellSession::settle();
        QCOMPARE(result.calls, 0);
        // Two codes back to back, before the page is gone.
        cam->report({ { QStringLiteral("4006381333931"), Format::Ean13 } });
        cam->report({ { QStringLiteral("LATER"), Format::QrCode } });
        // Checked before events settle: the camera stops as soon as the first code is accepted,
        // and the later report does not stop it again.
        QCOMPARE(FakeCamera::stops, 1);
        ShellSession::settle();
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.code.value_or(QString()), QStringLiteral("4006381333931"));
    }

    // The expected order is Teh 5, Kopi 2 + 1 = 3, Roti 1. The pending sale of 50 and the 70
    // stamped at midnight of the next day must stay out, unlike the product list's "most_sold",
    // where a pending sale counts.
    void bestSellersOfADay()
    {
        Session s;
        const qint64 kopi = addProduk({ { QStringLiteral("nama"), QStringLiteral("Kopi") },
            { QStringLiteral("barcode"), QStringLiteral("899100") } });
        const qint64 teh = addProduk({ { QStringLiteral("nama"), QStringLiteral("Teh") },
            { QStringLiteral("barcode"), QStringLiteral("899200") } });
        const qint64 gone = addProduk({ { QStringLiteral("nama"), QStringLiteral("Roti") } });
        const QString day = QStringLiteral("2026-11-20");
        addSale(kopi, QStringLiteral("Kopi"), 2, day + QStringLiteral("T00:00:00.000"));
        addSale(kopi, QStringLiteral("Kopi"), 1, day + QStringLiteral("T23:59:59.500"));
        addSale(
            teh, QStringLiteral("Teh"), 5, day + QStringLiteral("T12:00:00.000"), QStringLiteral("completed"), 25000);
        addSale(teh, QStringLiteral("Teh"), 50, day + QStringLiteral("T12:00:00.000"), QStringLiteral("pending"));
        addSale(teh, QStringLiteral("Teh"), 70, QStringLiteral("2026-11-21T00:00:00.000"));
        addSale(gone, QStringLiteral("Roti"), 1, day + QStringLiteral("T08:00:00.000"));
        // The product is removed after its sale was recorded. It must still be listed under the
        // name kept in the sale line, with "-" in place of its barcode.
        Session::db().remove(QStringLiteral("produk"), QStringLiteral("id = ?"), { gone });

        auto *page = s.push<ProdukTerlarisPage>(QStringLiteral("ProdukTerlarisPage"));
        QVERIFY(page);
        // The page opens with a date already set, while after a reset it has none. The seeded
        // sales do not belong to the opening date, so the empty notice shows.
        QVERIFY(page->tanggal().has_value());
        QVERIFY(zt::ui::need<QLabel>(page, "terlarisEmpty")->isVisible());
        page->setTanggal(QDate(2026, 11, 20));
        ShellSession::settle();
        QCOMPARE(shown(page, ProdukTerlarisModel::NamaRole),
            (QStringList { QStringLiteral("Teh"), QStringLiteral("Kopi"), QStringLiteral("Roti") }));
        // The last half second of the day counts.
        QCOMPARE(page->model()->index(1).data(ProdukTerlarisModel::QtyRole).toDouble(), 3.0);
        // Revenue is the 25000 given to the completed sale of Teh.
        QCOMPARE(page->model()->index(0).data(ProdukTerlarisModel::OmzetRole).toDouble(), 25000.0);
        QCOMPARE(page->model()->index(2).data(ProdukTerlarisModel::BarcodeRole).toString(), QStringLiteral("-"));
        QCOMPARE(zt::ui::need<QLabel>(page, "terlarisPill")->text(), QStringLiteral("Filter: 20 Nov 2026"));
        zt::saveScreenshot(&s.app, QStringLiteral("produk_terlaris"));

        // A search renumbers from 1; "-" finds the deleted product.
        zt::ui::type(page, "terlarisSearch", QStringLiteral("8992"));
        // Matches the barcode 899200 only; Kopi's 899100 does not contain "8992".
        QCOMPARE(shown(page, ProdukTerlarisModel::NamaRole), QStringList { QStringLiteral("Teh") });
        zt::ui::need<QLineEdit>(page, "terlarisSearch")->clear();
        zt::ui::type(page, "terlarisSearch", QStringLiteral("KOP"));
        // Kopi is second in the full list, yet shows rank 1 once the search leaves it alone.
        QCOMPARE(shown(page, ProdukTerlarisModel::RankRole), QStringList { QStringLiteral("1") });
        zt::ui::need<QLineEdit>(page, "terlarisSearch")->clear();
        zt::ui::type(page, "terlarisSearch", QStringLiteral("-"));
        QCOMPARE(shown(page, ProdukTerlarisModel::NamaRole), QStringList { QStringLiteral("Roti") });

        // Reset shows today, without the pill.
        zt::ui::click(page, "terlarisReset");
        ShellSession::settle();
        QVERIFY(!page->tanggal());
        QVERIFY(!zt::ui::need<QLabel>(page, "terlarisPill")->isVisible());
    }
};

ZORVO_TEST(TstScannerTerlaris)
#include "tst_scanner_terlaris.moc"
