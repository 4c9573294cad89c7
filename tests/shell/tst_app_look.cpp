/*
 * Checks how the application looks once it runs: fonts, locale, the blend between two themes, icon
 * colours and the menu's empty search result. Plain cases build a MyApp beside a ShellSession,
 * while the menu cases take a MenuSession, which is already signed in and on the menu page.
 * Colours are read from palettes and style sheets, and for icons from the drawn pixels through
 * drawnIn(). Theme changes go through the application's own ThemeProvider, and the event loop has
 * to run before their effect can be read.
 */
#include "formats/rupiah.h"
#include "helpers/theme_provider.h"
#include "menu_fixture.h"
#include "screens/shell/shell_dialog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/icons.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>
#include <QVariantAnimation>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Whether `pm` draws a good number of fully opaque pixels, all of them in `color`.
bool drawnIn(const QPixmap &pm, const QColor &color)
{
    const QImage img = pm.toImage();
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The smoothed edges of an icon are partly transparent and may be off by rounding, so
            // they neither count nor fail the check.
            if (qAlpha(p) < 255)
                continue;
            if (QColor(p).rgb() != color.rgb())
                return false;
            ++opaque;
        }
    // More than a twenty-fifth of the area must be opaque. For 22 by 22 pixels that is 484 / 25 =
    // 19, so at least 20 pixels. An empty pixmap fails, as 0 is not more than 0.
    return opaque > img.width() * img.height() / 25;
}

} // namespace

class TstAppLook : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each test, failed ones included. Dialogs left open are closed before the base
    // class does its own clean-up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void robotoIsTheApplicationFont()
    {
        ShellSession session;
        MyApp app { AppConfig {} };
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Roboto")));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Roboto"));
        // Resolved to the bundled file, not to a look-alike fallback.
        QCOMPARE(QFontInfo(app.font()).family(), QStringLiteral("Roboto"));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void toolkitTextsAreUsEnglishAndMoneyStaysIndonesian()
    {
        ShellSession session;
        MyApp app { AppConfig {} };
        // QLocale() is the process-wide default and app.locale() the one the window hands to its
        // children, so both are checked.
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QCOMPARE(app.locale().name(), QStringLiteral("en_US"));
        // The dots between the thousands show that the amount does not follow the default locale,
        // which would put commas there.
        QCOMPARE(Rupiah::format(1234567), QStringLiteral("Rp 1.234.567"));
    }

    void themeChangeBlendsOverTwoHundredMilliseconds()
    {
        ShellSession session;
        MyApp app { AppConfig {} };
        app.show();
        ShellSession::settle();
        ThemeProvider &theme = app.registry()->get<ThemeProvider>();
        QCOMPARE(app.palette().color(QPalette::Window), QColor(Qt::white));

        theme.updateTheme(Qt::red, Qt::green, Qt::black);
        // The event loop has not run since updateTheme(), so this sees the blend at its very
        // start.
        QVERIFY(app.isThemeAnimating());
        auto *animation = app.findChild<QVariantAnimation *>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), MyApp::kThemeAnimationMs);
        // Not at the new colours at once...
        QVERIFY(app.palette().color(QPalette::Window) != QColor(Qt::black));
        // ...but in between on the way (read after the app has blended)...
        int midway = -1;
        // Slots run in the order they were connected, so this one comes after the application's
        // own. It keeps the first value strictly between 0 and 1. From white (lightness 255) to
        // black (0), a real blend must then read between the two; -1 means no step in between was
        // seen.
        connect(animation, &QVariantAnimation::valueChanged, this, [&](const QVariant &v) {
            if (midway < 0 && v.toReal() > 0.0 && v.toReal() < 1.0)
                midway = app.palette().color(QPalette::Window).lightness();
        });
        // Set up before the event loop runs again, so the end of the animation cannot be missed.
        QSignalSpy finished(animation, &QAbstractAnimation::finished);
        // ...and exactly at them once it is over.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2000);
        QVERIFY(!app.isThemeAnimating());
        QVERIFY2(midway > 0 && midway < 255, qPrintable(QString::number(midway)));
        // The end colours are compared with what the provider computes, not with the raw
        // arguments, since the theme derives some of them.
        const ThemeData target = theme.themeData();
        QCOMPARE(app.palette().color(QPalette::Window), QColor(Qt::black));
        QCOMPARE(app.palette().color(QPalette::Highlight), target.palette.color(QPalette::Highlight));
        QCOMPARE(app.palette().color(QPalette::WindowText), target.palette.color(QPalette::WindowText));
    }

    void lockedDialogShowsAnOrangeLock()
    {
        MenuSession s;
        QSettings settings;
        settings.setValue(QStringLiteral("cloud_sync_branch_id"), QStringLiteral("BR-1"));
        settings.setValue(QStringLiteral("cloud_sync_branch_token"), QStringLiteral("t2"));
        // The settings were written after the menu had opened, so the shell goes to another
        // destination and back before the entry is tapped.
        s.nav()->shell()->select(8);
        s.nav()->shell()->select(9);
        ShellSession::settle();
        s.tap(QStringLiteral("pantau_cabang"));
        auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuLockedDialog"));
        QVERIFY(d);
        QCOMPARE(d->iconName(), QStringLiteral("lock"));
        QCOMPARE(d->iconColor(), QColor(0xFB, 0x8C, 0x00));
        auto *icon = d->findChild<QLabel *>(QStringLiteral("dialogIcon"));
        QVERIFY(icon && icon->isVisible());
        // iconColor() reports what was asked for; this looks at the pixels that were really drawn.
        QVERIFY(drawnIn(icon->pixmap(), QColor(0xFB, 0x8C, 0x00)));
        zt::saveScreenshot(d, QStringLiteral("menu_locked_dialog"));
    }

    void viewToggleTakesTheBackgroundColourAndFollowsTheTheme()
    {
        MenuSession s;
        auto *toggle = s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle"));
        auto *title = s.page()->findChild<QLabel *>(QStringLiteral("menuTitle"));
        QCOMPARE(toggle->property("iconColor").value<QColor>(), QColor(Qt::white));
        QVERIFY(drawnIn(toggle->icon().pixmap(22, 22), Qt::white));
        // The first colour turns up in the app bar and the rail below, the third as the background
        // and so as the colour of the toggle and the title.
        s.app.registry()->get<ThemeProvider>().updateTheme(
            QColor(0x6A, 0x1B, 0x9A), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xF3, 0xE0));
        ShellSession::settle();
        QCOMPARE(toggle->property("iconColor").value<QColor>(), QColor(0xFF, 0xF3, 0xE0));
        QVERIFY(drawnIn(toggle->icon().pixmap(22, 22), QColor(0xFF, 0xF3, 0xE0)));
        // The title's style sheet spells the colour with its alpha in front, here "#fffff3e0",
        // while the app bar uses the short form without alpha.
        QVERIFY(title->styleSheet().contains(QColor(0xFF, 0xF3, 0xE0).name(QColor::HexArgb)));
        QVERIFY(s.page()
                    ->findChild<QWidget *>(QStringLiteral("menuAppBar"))
                    ->styleSheet()
                    .contains(QStringLiteral("#6a1b9a")));
        // The rail follows too: the selected destination and the mark in the new primary.
        const auto selected = s.nav()->shell()->findChildren<QToolButton *>();
        // Any checked rail button drawn fully in the new primary will do, so the test does not
        // depend on which destination is selected.
        bool railRecoloured = false;
        for (QToolButton *b : selected)
            if (b->isChecked() && drawnIn(b->icon().pixmap(22, 22), QColor(0x6A, 0x1B, 0x9A)))
                railRecoloured = true;
        QVERIFY(railRecoloured);
        QVERIFY(s.nav()
                    ->shell()
                    ->findChild<QToolButton *>(QStringLiteral("railAppMark"))
                    ->styleSheet()
                    .contains(QStringLiteral("#6a1b9a")));
        // Flipping the view keeps the colour.
        QTest::mouseClick(toggle, Qt::LeftButton);
        ShellSession::settle();
        QVERIFY(drawnIn(toggle->icon().pixmap(22, 22), QColor(0xFF, 0xF3, 0xE0)));
        // The window colours may still be blending, so the picture waits for the end of the
        // animation.
        QTRY_VERIFY(!s.app.isThemeAnimating());
        QTest::qWait(200);
        zt::saveScreenshot(&s.app, QStringLiteral("menu_themed_grid"));
    }

    void listHeadingStaysWhenNothingMatches_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("list") << false;
        QTest::newRow("grid") << true;
    }

    // The page starts as a list, so the toggle is clicked for the grid row alone, and the view is
    // confirmed before the search begins.
    void listHeadingStaysWhenNothingMatches()
    {
        QFETCH(bool, grid);
        MenuSession s;
        if (grid) {
            QTest::mouseClick(s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle")), Qt::LeftButton);
            ShellSession::settle();
        }
        QCOMPARE(s.page()->isGridView(), grid);
        auto *search = s.page()->findChild<QLineEdit *>(QStringLiteral("menuSearchField"));
        // Letters that no menu entry contains, typed key by key as a user would, so the search
        // field's own signals drive the filter.
        QTest::keyClicks(search, QStringLiteral("zzqx"));
        ShellSession::settle();
        auto *empty = s.page()->findChild<QLabel *>(QStringLiteral("menuEmptyLabel"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Menu tidak ditemukan"));
        QLabel *heading = nullptr;
        // Looks through all labels of that name and takes a visible one, since a hidden heading
        // would also be found by name. In the grid none may be visible.
        for (auto *l : s.page()->findChildren<QLabel *>(QStringLiteral("menuListHeading")))
            if (l->isVisible())
                heading = l;
        QCOMPARE(heading != nullptr, !grid);
        if (!grid) {
            QCOMPARE(heading->text(), QStringLiteral("Daftar Menu"));
            // The heading's geometry is in its parent's coordinates, so the empty label's corner
            // is mapped into the same ones before comparing. mapTo() requires that parent to be an
            // ancestor of the label.
            QVERIFY(heading->geometry().bottom() <= empty->mapTo(heading->parentWidget(), QPoint(0, 0)).y());
            // The extra wait is spent only when pictures are wanted, so ordinary runs stay short.
            if (!qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR"))
                QTest::qWait(300);
            zt::saveScreenshot(&s.app, QStringLiteral("menu_list_no_match"));
        }
    }
};

ZORVO_TEST(TstAppLook)
#include "tst_app_look.moc"
