/*
 * Checks that the icon names the shell uses resolve to glyphs the icon font can draw. One group of
 * cases reads names from the definition tables and a live menu page and looks each up. Another
 * opens the screens and compares the list of unknown names before and after, so it also catches
 * names that stand in no table. The rest pin down the lookup itself: variant suffixes, unknown and
 * empty names, colour and size of the drawn pixmap, and distinct glyphs along the rail.
 */
#include "menu_fixture.h"
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/login_page.h"
#include "screens/auth/pin_login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/auth/startup_page.h"
#include "screens/shell/desktop_master_data_workspace.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_settings_workspace.h"
#include "screens/shell/desktop_stok_workspace.h"
#include "screens/shell/shell_dialog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/icons.h"

#include <QImage>
#include <QSet>
#include <QToolButton>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The pixels of `pm` that are drawn (not transparent).
int drawnPixels(const QPixmap &pm)
{
    // Counts device pixels, not logical ones: at a pixel ratio of 2 a 24 px icon is a 48 x 48
    // image. Compare the result with zero or with a share of the image, not with a fixed number.
    const QImage img = pm.toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

// Every icon name the shell's tables give, with where it comes from.
QList<QPair<QString, QString>> tableIcons()
{
    // A list and not a map, because several entries may use the same icon and each keeps its own
    // origin for the failure message.
    QList<QPair<QString, QString>> names;
    for (const auto &d : DesktopMainShell::destinations())
        names << qMakePair(QStringLiteral("rail ") + d.label, d.icon);
    // The braced list compiles only while the three itemDefs() return the same type; the reports
    // table has other items and gets its own loop.
    for (const auto &defs : { DesktopMasterDataWorkspace::itemDefs(), DesktopStokWorkspace::itemDefs(),
             DesktopSettingsWorkspace::itemDefs() })
        for (const auto &item : defs)
            names << qMakePair(QStringLiteral("workspace ") + item.id, item.icon);
    for (const auto &r : DesktopReportsWorkspace::reportDefs())
        names << qMakePair(QStringLiteral("report ") + r.id, r.icon);
    return names;
}

// Past the content area's cross-fade, so a screenshot shows the settled screen.
void afterFade()
{
    ShellSession::settle();
    // Only a run that saves screenshots pays for the extra 300 ms; the others go on as soon as the
    // events are handled.
    if (!qEnvironmentVariableIsEmpty("ZORVO_SCREENSHOT_DIR"))
        QTest::qWait(300);
}

} // namespace

class TstIcons : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void everyTableIconIsAGlyphOfTheFont()
    {
        const auto names = tableIcons();
        // Guards the loop below: with empty tables it would pass without checking anything.
        QVERIFY(names.size() > 40);
        for (const auto &[where, name] : names) {
            // Two separate failures: the name may have no code point at all, or it may have one
            // for which the font holds no shape.
            QVERIFY2(Icons::codepoint(name) != 0, qPrintable(where + QStringLiteral(": ") + name));
            QVERIFY2(Icons::hasGlyph(name), qPrintable(where + QStringLiteral(": ") + name));
        }
        ShellSession session;
        MenuPage page;
        // The menu page builds its entries once permissions are read, so they are asked for after
        // settling.
        ShellSession::settle();
        for (const MenuItemData &item : page.menuItems())
            QVERIFY2(Icons::hasGlyph(item.icon), qPrintable(item.key + QStringLiteral(": ") + item.icon));
    }

    // Drives every screen that draws icons; a name the font lacks is noted by
    // the helper as it is drawn.
    void screensDrawNoUnknownIcon()
    {
        // The list of unknown names outlives a single test, and
        // glyphIsDrawnInItsColourAndUnknownDrawsNothing adds one on purpose. Taking this copy
        // first keeps the result independent of the order the tests run in.
        const QStringList before = Icons::unknownNames();
        {
            // The inner block ends the signed-in session before the plain one below begins.
            MenuSession s;
            QVERIFY(s.signedIn);
            for (int i = 0; i < DesktopMainShell::destinations().size(); ++i) {
                s.nav()->shell()->select(i);
                ShellSession::settle();
            }
            // The numbers are positions in destinations(). A rail entry inserted before them
            // shifts what each image shows, and no check here would fail, so change them together.
            s.nav()->shell()->select(4);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_reports_workspace"));
            s.nav()->shell()->select(10);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_settings_workspace"));
            s.nav()->shell()->select(2);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_master_data_workspace"));
            s.nav()->shell()->select(3);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_stok_workspace"));
            s.nav()->shell()->select(9);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_all_menu_list"));
            // The menu lays out its entries differently as a list and as a grid; drawing both
            // notes the icons of each.
            QTest::mouseClick(s.page()->findChild<QToolButton *>(QStringLiteral("menuViewToggle")), Qt::LeftButton);
            afterFade();
            zt::saveScreenshot(&s.app, QStringLiteral("icons_all_menu_grid"));
        }
        ShellSession session;
        const AppConfig config;
        // The pages have no parent and belong to this list until qDeleteAll. Don't put a QVERIFY
        // in between: it returns on failure and would leak them.
        QList<QWidget *> pages { new LoginPage, new PinLoginPage, new PinSetupPage, new ForgetPinPage,
            new StartupPage(config) };
        for (QWidget *page : pages) {
            page->resize(900, 700);
            page->show();
        }
        ShellSession::settle();
        // Positions in the list above: 0 is the login page, 2 the PIN setup, 3 the forgotten PIN.
        zt::saveScreenshot(pages.at(0), QStringLiteral("icons_login_page"));
        zt::saveScreenshot(pages.at(2), QStringLiteral("icons_pin_setup_page"));
        zt::saveScreenshot(pages.at(3), QStringLiteral("icons_forget_pin_page"));
        qDeleteAll(pages);
        QStringList added = Icons::unknownNames();
        for (const QString &name : before)
            added.removeAll(name);
        QCOMPARE(added, QStringList());
    }

    void railEntriesNeverShareAGlyph()
    {
        // Keyed by code point, not by name, so two spellings of one glyph count as shared:
        // "inventory_2" and "inventory_2_outlined" would clash. Names without a code point all
        // give 0, so two of those clash as well.
        QHash<char32_t, QString> seen;
        seen.insert(Icons::codepoint(QStringLiteral("point_of_sale")), QStringLiteral("application mark"));
        for (const auto &d : DesktopMainShell::destinations()) {
            const char32_t code = Icons::codepoint(d.icon);
            QVERIFY2(!seen.contains(code), qPrintable(d.label + QStringLiteral(" shares with ") + seen.value(code)));
            seen.insert(code, d.label);
        }
    }

    void namesResolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sameAs");
        QTest::addColumn<bool>("known");
        QTest::newRow("outlined variant") << "inventory_2_outlined"
                                          << "inventory_2" << true;
        QTest::newRow("rounded variant") << "point_of_sale_rounded"
                                         << "point_of_sale" << true;
        // This name ends in "_outline", not "_outlined", and has to be found whole. Compared with
        // itself the code point proves nothing; the known column carries this row.
        QTest::newRow("real _outline name") << "lock_outline"
                                            << "lock_outline" << true;
        QTest::newRow("unknown") << "no_such_icon"
                                 << "no_such_icon" << false;
        QTest::newRow("unknown variant") << "no_such_icon_outlined"
                                         << "no_such_icon" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void namesResolve()
    {
        QFETCH(QString, name);
        QFETCH(QString, sameAs);
        QFETCH(bool, known);
        QCOMPARE(Icons::codepoint(name) != 0, known);
        QCOMPARE(Icons::hasGlyph(name), known);
        QCOMPARE(Icons::codepoint(name), Icons::codepoint(sameAs));
    }

    void glyphIsDrawnInItsColourAndUnknownDrawsNothing()
    {
        // The size is compared in logical pixels, since the image itself grows with the pixel
        // ratio.
        const QPixmap lock = Icons::pixmap(QStringLiteral("lock"), QColor(0xFB, 0x8C, 0x00), 24);
        QCOMPARE(lock.deviceIndependentSize().toSize(), QSize(24, 24));
        const QImage img = lock.toImage();
        // Only opaque pixels of the exact colour count, as the smoothed edges are partly
        // transparent. A 24 x 24 image has 576 pixels, so more than 72 must match; at 48 x 48 it
        // is more than 288.
        int orange = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                orange += qAlpha(p) == 255 && qRed(p) == 0xFB && qGreen(p) == 0x8C && qBlue(p) == 0x00;
            }
        // A filled lock covers a good part of its square.
        QVERIFY(orange > img.width() * img.height() / 8);

        // Has to come before the call that warns. Qt Test also fails the test when the announced
        // message never arrives, so this checks the warning too.
        QTest::ignoreMessage(QtWarningMsg, "Ikon tidak dikenal: definitely_not_an_icon");
        QCOMPARE(drawnPixels(Icons::pixmap(QStringLiteral("definitely_not_an_icon"), Qt::black, 24)), 0);
        QVERIFY(Icons::unknownNames().contains(QStringLiteral("definitely_not_an_icon")));
    }
};

ZORVO_TEST(TstIcons)
#include "tst_icons.moc"
