/*
 * Shows a toast and a persistent snack bar on the same window in both orders of creation and
 * compares their geometry. The same checks follow either order: no overlap, toast above, then
 * toast lower again once the bar is dismissed. The checks must finish within the toast's own short
 * life.
 */
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// A toast and a snack bar shown on one window at once: the toast stands above
// the snack bar, whichever came first, and comes back down when it goes.
class TstOverlayStacking : public zt::TestCase {
    Q_OBJECT

private slots:
    void toastStandsAboveSnackBar_data()
    {
        QTest::addColumn<bool>("snackBarFirst");
        QTest::newRow("snack bar, then toast") << true;
        QTest::newRow("toast, then snack bar") << false;
    }
    void toastStandsAboveSnackBar()
    {
        QFETCH(bool, snackBarFirst);
        QWidget window;
        window.resize(900, 640);
        auto *layout = new QVBoxLayout(&window);
        auto *screen = new QWidget(&window);
        layout->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The toast removes itself after three seconds.
        QPointer<SnackBar> bar;
        // QPointer turns null when the toast deletes itself, which is why the waiting conditions
        // below test it before use.
        QPointer<AwesomeToast> toast;
        SnackBar::Options persistent;
        // The bar has to stay until dismiss() is called, so the toast's descent can be tied to
        // that call.
        persistent.durationMs = 0;
        if (snackBarFirst) {
            bar = SnackBar::show(screen, QStringLiteral("Device ID disalin"), persistent);
            toast = AwesomeHelper::success(screen, QStringLiteral("Token CS valid. Recovery mode aktif."));
        } else {
            toast = AwesomeHelper::success(screen, QStringLiteral("Token CS valid. Recovery mode aktif."));
            bar = SnackBar::show(screen, QStringLiteral("Device ID disalin"), persistent);
        }
        QVERIFY(bar && toast);
        QTRY_VERIFY(bar->isVisible() && toast->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(toast && !toast->geometry().intersects(bar->geometry()), 1000);
        // Window coordinates grow downwards, so a smaller bottom edge means higher up.
        QVERIFY(toast->geometry().bottom() < bar->geometry().top());
        zt::saveScreenshot(&window, QStringLiteral("overlay_toast_above_snack_bar"));

        // Must be read before the dismissal, as the later check measures the descent from here.
        const int raised = toast->geometry().bottom();
        bar->dismiss();
        QTRY_VERIFY_WITH_TIMEOUT(toast && toast->geometry().bottom() > raised, 1000);
        QVERIFY(window.rect().contains(toast->geometry()));
    }
};

ZORVO_TEST(TstOverlayStacking)
#include "tst_overlay_stacking.moc"
