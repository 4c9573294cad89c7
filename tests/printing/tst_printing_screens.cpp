/*
 * Drives the receipt design page and the receipt preview dialog as real windows and checks what
 * the user would see and what gets stored. Pages go through shown(), which hands back an exposed,
 * settled window, and child widgets are then looked up by object name. The design tests follow a
 * tap from the card to the stored preference, the banner, the snack bar and the animations. The
 * preview test paints one receipt into a PDF, reads its text back with pdftotext, then opens the
 * dialog on the same receipt. Animations must have ended before a final look is compared or
 * captured.
 */
#include "print_fixture.h"
#include "screenshot_ui.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "print/receipt_designs.h"
#include "screens/printing/printing_screens.h"
#include "screens/printing/receipt_design_page.h"
#include "screens/printing/receipt_preview.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/snack_bar.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPropertyAnimation>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes ownership of page and returns it exposed and settled. The result is null if the window was
// not exposed in time, so callers check it before use.
std::unique_ptr<QWidget> shown(QWidget *page, QSize size = { 480, 900 })
{
    std::unique_ptr<QWidget> w(page);
    w->resize(size);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return {};
    zt::ui::settle();
    return w;
}

// Waits until the animation named name under root has run to its end.
bool waitAnimation(QObject *root, const char *name)
{
    auto *animation = zt::ui::need<QPropertyAnimation>(root, name);
    // The state is read first because a finished signal sent before the spy exists is never seen,
    // and the wait would then run its full 2000 ms and fail.
    if (animation->state() == QAbstractAnimation::Running) {
        QSignalSpy finished(animation, &QAbstractAnimation::finished);
        if (!finished.wait(2000))
            return false;
    }
    return animation->state() == QAbstractAnimation::Stopped;
}

} // namespace

class TstReceiptDesignPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void opensOnTheStoredDesign_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("active");
        QTest::newRow("nothing stored") << QVariant() << 0;
        QTest::newRow("4") << QVariant(4) << 4;
        QTest::newRow("outside 0-5") << QVariant(7) << 0;
        QTest::newRow("negative") << QVariant(-2) << 0;
    }
    void opensOnTheStoredDesign()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, active);
        // An invalid variant stands for a preference that was never written, so that row leaves
        // the settings alone.
        if (stored.isValid())
            zt_print::setPref(ReceiptTemplate::kPreference, stored);
        // The page is created by its catalog name here, so the printing screens are registered
        // first.
        registerPrintingScreens();
        auto page = shown(ScreenCatalog::create(u"ReceiptDesignPage"_s));
        QVERIFY(page);
        // Exactly one card may be in use. With 7 stored, card 0 must be marked and cards 1 to 5
        // must not.
        for (int n = 0; n < 6; ++n)
            QCOMPARE(zt::ui::need<DesignCard>(page.get(), u"designCard%1"_s.arg(n))->inUse(), n == active);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "receiptDesignBannerName")->text(),
            u"Aktif: "_s + ReceiptTemplate::name(active));
        // The rows with 7 and -2 also open on design 0, so the second condition keeps the picture
        // to the row with nothing stored.
        if (active == 0 && !stored.isValid())
            zt::saveScreenshot(page.get(), u"receipt-design-page"_s);
    }

    // One tap marks the card, updates the banner, stores the index and says so;
    // tapping the card in use stores it again.
    void tapStoresTheDesign()
    {
        auto page = shown(new ReceiptDesignPage);
        QVERIFY(page);
        zt::ui::click(page.get(), "designCard3");
        auto *card = zt::ui::need<DesignCard>(page.get(), "designCard3");
        QVERIFY(card->inUse());
        QVERIFY(!zt::ui::need<DesignCard>(page.get(), "designCard0")->inUse());
        // A missing key would read as 0, so 3 proves that the tap wrote the preference.
        QCOMPARE(QSettings().value(ReceiptTemplate::kPreference).toInt(), 3);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "receiptDesignBannerName")->text(), u"Aktif: Desain Opsional 3"_s);
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "receiptDesignBannerText")->text(),
            u"Tabel formal — kolom rapi seperti invoice"_s);
        SnackBar *bar = SnackBar::current(page.get());
        QVERIFY(bar);
        QCOMPARE(bar->text(), u"Desain struk diubah ke: Desain Opsional 3"_s);
        // Both animations must end before the screenshot, or it would catch the card and banner
        // between two looks.
        QVERIFY(waitAnimation(card, "designCardAnimation"));
        QVERIFY(waitAnimation(page.get(), "receiptDesignBannerAnimation"));
        zt::saveScreenshot(page.get(), u"receipt-design-page-3"_s);

        // Both taps announce the same text, so the first bar is dismissed before the second tap.
        bar->dismiss();
        // The value is changed behind the page's back. Card 3 is already in use, so reading 3
        // again shows that the tap wrote it anew.
        QSettings().setValue(ReceiptTemplate::kPreference, 9);
        zt::ui::click(page.get(), "designCard3");
        QCOMPARE(QSettings().value(ReceiptTemplate::kPreference).toInt(), 3);
        QVERIFY(SnackBar::current(page.get()));
        QCOMPARE(SnackBar::current(page.get())->text(), u"Desain struk diubah ke: Desain Opsional 3"_s);
    }

    // A tap animates the two cards that change (200 ms) and fades the banner's
    // new texts in (300 ms); a second tap mid-way turns the half-marked card
    // back. Each settles in the look of its final state.
    void changesAreAnimated()
    {
        auto page = shown(new ReceiptDesignPage);
        QVERIFY(page);
        auto card = [&](int n) { return zt::ui::need<DesignCard>(page.get(), u"designCard%1"_s.arg(n)); };
        // The page opens in its final look, nothing running.
        QCOMPARE(card(0)->emphasis(), 1.0);
        QCOMPARE(card(3)->emphasis(), 0.0);
        auto *bannerAnimation = zt::ui::need<QPropertyAnimation>(page.get(), "receiptDesignBannerAnimation");
        QCOMPARE(bannerAnimation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(bannerAnimation->duration(), 300);
        QCOMPARE(zt::ui::need<QPropertyAnimation>(card(3), "designCardAnimation")->duration(), 200);

        // Card 0 was in use, so cards 0 and 3 both start to run while card 1, which does not
        // change, stays stopped.
        zt::ui::click(card(3));
        QCOMPARE(
            zt::ui::need<QPropertyAnimation>(card(3), "designCardAnimation")->state(), QAbstractAnimation::Running);
        QCOMPARE(
            zt::ui::need<QPropertyAnimation>(card(0), "designCardAnimation")->state(), QAbstractAnimation::Running);
        QCOMPARE(
            zt::ui::need<QPropertyAnimation>(card(1), "designCardAnimation")->state(), QAbstractAnimation::Stopped);
        // The cast gives null if the banner body has no effect or one of another kind. The pointer
        // is kept to check the same effect after the fade.
        auto *bannerFade = qobject_cast<QGraphicsOpacityEffect *>(
            zt::ui::need<QWidget>(page.get(), "receiptDesignBannerBody")->graphicsEffect());
        QVERIFY(bannerFade);
        QVERIFY(bannerFade->isEnabled());
        QVERIFY(bannerFade->opacity() < 1.0);
        // Halfway through, the card is between its two looks (set, not
        // waited for: a loaded machine can sleep past the whole animation).
        auto *cardAnimation = zt::ui::need<QPropertyAnimation>(card(3), "designCardAnimation");
        // Jumps to 100 of the 200 ms, which updates the emphasis at once.
        cardAnimation->setCurrentTime(cardAnimation->duration() / 2);
        QVERIFY(card(3)->emphasis() > 0.0 && card(3)->emphasis() < 1.0);

        // Card 3 is now half marked and has to run back to 0 while card 5 runs up to 1.
        zt::ui::click(card(5));
        QVERIFY(waitAnimation(card(3), "designCardAnimation"));
        QVERIFY(waitAnimation(card(5), "designCardAnimation"));
        QVERIFY(waitAnimation(card(0), "designCardAnimation"));
        QVERIFY(waitAnimation(page.get(), "receiptDesignBannerAnimation"));
        for (int n = 0; n < 6; ++n)
            QCOMPARE(card(n)->emphasis(), n == 5 ? 1.0 : 0.0);
        QCOMPARE(bannerFade->opacity(), 1.0);
        // The effect is switched off once the text is fully opaque, so the banner is then painted
        // directly.
        QVERIFY(!bannerFade->isEnabled());
        QCOMPARE(zt::ui::need<QLabel>(page.get(), "receiptDesignBannerName")->text(), u"Aktif: Desain Opsional 5"_s);
    }
};

// The preview dialog paints the same pages as the PDF.
class TstReceiptPreview : public zt::TestCase {
    Q_OBJECT

private slots:
    void previewPaintsThePdfPages()
    {
        ReceiptData d;
        d.namaToko = u"Toko Sinar Jaya"_s;
        d.noFaktur = u"TR-77"_s;
        // The amounts agree with each other: 2 x 4000 is 8000, and 10000 paid leaves 2000 change,
        // the figure looked for in the PDF text.
        d.items = { { { u"nama_produk"_s, u"Sabun Mandi"_s }, { u"jumlah"_s, 2 }, { u"harga"_s, 4000.0 },
            { u"subtotal"_s, 8000.0 } } };
        d.total = 8000;
        d.bayar = 10000;
        d.kembalian = 2000;
        const ReceiptTemplate receipt(ReceiptTemplate::Optional3Receipt, d);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"preview.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // The layout is set before the painter begins, because beginning opens the first page.
        printer.setPageLayout(receipt.pageLayout());
        {
            // The inner scope ends the painter, which completes the PDF file before pdftotext
            // reads it.
            QPainter painter(&printer);
            receipt.paintPages(printer, painter);
        }
        QProcess text;
        text.start(u"pdftotext"_s, { file, u"-"_s });
        // This is also false when pdftotext cannot be started, so the test needs that program
        // installed.
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &expected : { u"INVOICE"_s, u"#TR-77"_s, u"Sabun Mandi"_s, u"Kembalian: Rp 2.000"_s })
            QVERIFY2(out.contains(expected), qPrintable(expected + u" missing in:\n"_s + out));

        QWidget window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The call returns while the dialog is still open, which lets the test find it as a child
        // of the window.
        showReceiptPreview(&window, receipt);
        zt::ui::settle();
        auto *dialog = window.findChild<QPrintPreviewDialog *>(u"receiptPreviewDialog"_s);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->resize(800, 900);
        zt::ui::settle();
        zt::saveScreenshot(dialog, u"receipt-print-preview"_s);
        // The closed dialog may be deleted a little later, so the check below polls until the
        // window has no such child.
        dialog->reject();
        QTRY_VERIFY(!window.findChild<QPrintPreviewDialog *>());
    }
};

ZORVO_TEST(TstReceiptDesignPage)
ZORVO_TEST(TstReceiptPreview)

#include "tst_printing_screens.moc"
