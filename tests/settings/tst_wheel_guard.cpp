#include "screens/settings/pengaturan_aplikasi_page.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

using zt_settings::Session;

// Scrolling the settings page with the mouse wheel over a drop-down leaves
// the drop-down alone (the wheel goes on to the page); a focused drop-down
// takes the wheel as before.
class TstWheelGuard : public zt::TestCase {
    Q_OBJECT

private:
    // One notch down over the widget; true when the widget kept the event
    // (left unaccepted, the window system's wheel travels on to the page).
    static bool wheelDownOver(QWidget *target)
    {
        const QPointF at = QPointF(target->rect().center());
        QWheelEvent wheel(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        return wheel.isAccepted();
    }

private slots:
    void wheelScrollsThePageNotTheDropDown()
    {
        WheelGuard::install();
        Session s;
        auto *page = s.show(new PengaturanAplikasiPage);
        QVERIFY(zt::ui::waitUntil([page] { return !page->isLoading(); }));
        auto *combo = zt::ui::need<QComboBox>(page, "hargaTingkatMode");
        QCOMPARE(combo->currentIndex(), 0);
        // A wheel turn over it does not give it the focus ...
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        // ... and while it has none, the wheel passes it by.
        QVERIFY(!combo->hasFocus());
        QVERIFY(!wheelDownOver(combo));
        QCOMPARE(combo->currentIndex(), 0);

        // Chosen on purpose (clicked or tabbed to): the wheel changes it.
        s.host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.host));
        combo->setFocus(Qt::TabFocusReason);
        QVERIFY(combo->hasFocus());
        QVERIFY(wheelDownOver(combo));
        QCOMPARE(combo->currentIndex(), 1);
    }
};

ZORVO_TEST(TstWheelGuard)
#include "tst_wheel_guard.moc"
