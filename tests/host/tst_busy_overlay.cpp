/*
 * Checks the overlay that covers a window and holds back mouse and key input while work is going
 * on. Its style is shared by the whole process, so init() sets it again before each test. The
 * widget given to show(), of() or dismiss() only serves to find its window, and one overlay serves
 * that window however it was reached.
 */
#include "test_registry.h"
#include "widgets/busy_overlay.h"
#include "widgets/circular_progress.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TstBusyOverlay : public QObject {
    Q_OBJECT

private slots:
    void init() { BusyOverlay::configLoading(); }

    void configLoadingSetsTheStyle()
    {
        // init() has already configured the style, so it must be cleared first for the
        // unconfigured state to be seen.
        BusyOverlay::resetForTests();
        QVERIFY(!BusyOverlay::isConfigured());
        BusyOverlay::configLoading();
        QVERIFY(BusyOverlay::isConfigured());
        const BusyOverlayStyle &s = BusyOverlay::style();
        QCOMPARE(s.indicator, BusyOverlayStyle::Indicator::Circular);
        QVERIFY(s.dark);
        QVERIFY(s.blocksInput);
        QVERIFY(s.maskColor.alpha() > 0 && s.maskColor.lightness() < 50);
    }

    void blocksInputWhileShown()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton(QStringLiteral("Simpan"), &window);
        auto *edit = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);

        // A click that gets through first shows that the button works, so a count that stays at 1
        // later means the overlay blocked it.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        BusyOverlay *overlay = BusyOverlay::show(button, QStringLiteral("Menyimpan..."));
        QVERIFY(overlay && overlay->isVisible());
        QCOMPARE(overlay->parentWidget(), &window);
        QCOMPARE(overlay->geometry(), window.rect());
        QCOMPARE(overlay->text(), QStringLiteral("Menyimpan..."));
        QVERIFY(overlay->findChild<CircularProgress *>()->isSpinning());

        // QTest delivers clicks and keys straight to the named widget, so lying on top is not
        // enough: the overlay has to stop events meant for the widgets beneath it.
        QTest::mouseClick(button, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(edit->text(), QString());

        // It keeps covering the window when the window grows.
        window.resize(640, 480);
        QCOMPARE(overlay->geometry(), window.rect());

        // Shown through the button but dismissed through the line edit, since both lead to the
        // same window.
        BusyOverlay::dismiss(edit);
        QVERIFY(!overlay->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("abc"));
        // One click before and one after make 2. The blocked click and keys are dropped, not
        // replayed, or the text would be abcabc.
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(edit->text(), QStringLiteral("abc"));
    }

    void showingAgainReusesTheOverlay()
    {
        QWidget window;
        auto *child = new QWidget(&window);
        window.show();
        BusyOverlay *first = BusyOverlay::show(child, QStringLiteral("Memuat..."));
        BusyOverlay *second = BusyOverlay::show(&window);
        QCOMPARE(first, second);
        QCOMPARE(BusyOverlay::of(child), first);
        // Calling show() without a text clears the earlier one and hides its label instead of
        // keeping "Memuat...".
        QCOMPARE(second->text(), QString());
        QVERIFY(!second->findChild<QLabel *>(QStringLiteral("busyOverlayText"))->isVisible());
        // Without a widget there is no window to cover: show() answers null and dismiss() does
        // nothing.
        QVERIFY(!BusyOverlay::show(nullptr));
        BusyOverlay::dismiss(nullptr);
    }
};

ZORVO_TEST(TstBusyOverlay)
#include "tst_busy_overlay.moc"
