/*
 * Tests layout and theme details of the desktop workspaces and of the PIN and document pages on
 * real widgets. Workspaces are shown at 1230 by 720 and left to settle before anything is
 * measured, since widths and elided texts depend on the finished layout. Covered are subtitles cut
 * with an ellipsis, report chips that wrap, the detail pane following a filtered list, and header
 * bars taking the stored primary colour.
 */
#include "helpers/theme_provider.h"
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/auth/privacy_policy_page.h"
#include "screens/auth/terms_page.h"
#include "screens/shell/desktop_master_data_workspace.h"
#include "screens/shell/desktop_reports_workspace.h"
#include "screens/shell/desktop_stok_workspace.h"
#include "screens/shell/workspace_row.h"
#include "screenshot_ui.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/elided_label.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <functional>

namespace {

using WorkspaceFactory = std::function<QWidget *()>;

// Goes through the row's object name, so id must be the item's id. A missing row gives null, as
// does a row without a subtitle; the caller checks before use.
ElidedLabel *subtitleOf(QWidget *workspace, const QString &id)
{
    auto *row = workspace->findChild<WorkspaceRow *>(QStringLiteral("workspaceItem_") + id);
    return row ? row->findChild<ElidedLabel *>(QStringLiteral("workspaceItemSubtitle")) : nullptr;
}

// Reads the Window colour from the bar's palette, not a pixel from the screen. A missing bar gives
// an invalid colour, which equals no real primary colour, so the comparison fails.
QColor barColour(QWidget *page, const QString &barName)
{
    auto *bar = page->findChild<QFrame *>(barName);
    return bar ? bar->palette().color(QPalette::Window) : QColor();
}

} // namespace

class TstTextFit : public zt::TestCase {
    Q_OBJECT

private slots:
    void longSubtitlesEndInAnEllipsis_data()
    {
        // The rows don't say whether a subtitle is elided: that depends on the font, so the test
        // measures it.
        QTest::addColumn<WorkspaceFactory>("make");
        QTest::addColumn<QString>("id");
        QTest::newRow("deposit member") << WorkspaceFactory([] { return new DesktopMasterDataWorkspace; })
                                        << "tabungan_pelanggan";
        QTest::newRow("supplier via WA") << WorkspaceFactory([] { return new DesktopStokWorkspace; })
                                         << "rekomendasi_kulakan";
        QTest::newRow("short") << WorkspaceFactory([] { return new DesktopMasterDataWorkspace; }) << "kategori";
    }

    void longSubtitlesEndInAnEllipsis()
    {
        QFETCH(WorkspaceFactory, make);
        QFETCH(QString, id);
        zt_shell::ShellSession session;
        std::unique_ptr<QWidget> ws(make());
        ws->resize(1230, 720);
        ws->show();
        zt_shell::ShellSession::settle();
        ElidedLabel *subtitle = subtitleOf(ws.get(), id);
        QVERIFY(subtitle);
        const QString original = subtitle->fullText();
        // Whatever the font, a text wider than the label is elided and one
        // that fits is shown whole; the text shown never runs past the edge.
        auto check = [subtitle] {
            const int room = subtitle->contentsRect().width();
            // Measured as the label elides, to the fraction of a pixel: a text
            // as wide as the room to the whole pixel may still be wider.
            const bool tooWide = QFontMetricsF(subtitle->font()).horizontalAdvance(subtitle->fullText()) > room;
            QCOMPARE(subtitle->isElided(), tooWide);
            QVERIFY(subtitle->fontMetrics().horizontalAdvance(subtitle->text()) <= room);
            if (tooWide) {
                QVERIFY(subtitle->text().endsWith(QStringLiteral("…")));
                QCOMPARE(subtitle->toolTip(), subtitle->fullText());
                // chopped(1) takes off the ellipsis, a single character, and what is left must be
                // the start of the full text: "Deposit mem…" leaves "Deposit mem".
                QVERIFY(subtitle->fullText().startsWith(subtitle->text().chopped(1)));
            } else {
                QCOMPARE(subtitle->text(), subtitle->fullText());
                QVERIFY(subtitle->toolTip().isEmpty());
            }
        };
        check();
        // Three times the text never fits the row.
        subtitle->setFullText(original + u' ' + original + u' ' + original);
        // Asked without settle() in between, so the label has to take up a new text at once.
        QVERIFY(subtitle->isElided());
        check();
        // Short again: the whole text and no tooltip.
        subtitle->setFullText(QStringLiteral("Pendek"));
        QCOMPARE(subtitle->text(), QStringLiteral("Pendek"));
        QVERIFY(subtitle->toolTip().isEmpty());
    }

    // Counts the chip lines by walking the categories in order and noting each change of top edge:
    // tops of 0, 0, 34 and 34 would make two lines.
    void reportChipsWrapInTheNarrowPane()
    {
        zt_shell::ShellSession session;
        DesktopReportsWorkspace ws;
        ws.resize(1230, 720);
        ws.show();
        zt_shell::ShellSession::settle();
        auto *pane = ws.findChild<QWidget *>(QStringLiteral("workspaceListPane"));
        auto *chips = ws.findChild<QWidget *>(QStringLiteral("reportCategoryChips"));
        QVERIFY(pane && chips);
        QCOMPARE(pane->width(), 320);
        QVERIFY(chips->width() <= 320);
        int lines = 0;
        // No chip inside the container has a negative top, so the first one always starts a line.
        int lastTop = -1;
        for (const QString &category : DesktopReportsWorkspace::categories()) {
            auto *chip = chips->findChild<QPushButton *>(QStringLiteral("reportChip_") + category);
            QVERIFY(chip && chip->isVisible());
            // Whole, inside the pane, at the width its text needs.
            QVERIFY2(chips->rect().contains(chip->geometry()), qPrintable(category));
            QVERIFY(chip->width() >= chip->sizeHint().width());
            if (chip->y() != lastTop) {
                ++lines;
                lastTop = chip->y();
            }
        }
        QVERIFY(lines >= 2);
        for (QScrollBar *bar : pane->findChildren<QScrollBar *>()) {
            if (bar->orientation() == Qt::Horizontal)
                QVERIFY(!bar->isVisible());
        }
        // The list starts under the chips, not over them.
        auto *list = ws.findChild<QWidget *>(QStringLiteral("workspaceList"));
        // Both edges are mapped to the pane before they are compared, because each widget counts
        // from its own corner. Chips at 50 with a height of 70 require the list to start at 120 or
        // further down.
        QVERIFY(list->mapTo(pane, QPoint(0, 0)).y() >= chips->mapTo(pane, QPoint(0, chips->height())).y());
    }

    void detailFollowsTheFilteredSelection()
    {
        zt_shell::ShellSession session;
        DesktopReportsWorkspace ws;
        ws.resize(1230, 720);
        ws.show();
        ws.selectReport(9); // "Hutang & Piutang"
        zt_shell::ShellSession::settle();
        auto *search = ws.findChild<QLineEdit *>(QStringLiteral("reportSearchField"));
        QTest::keyClicks(search, QStringLiteral("stok"));
        zt_shell::ShellSession::settle();
        // The selection has left report 9 for one that is listed. The index counts in the full
        // list of reports, not the filtered one, so it stays 5 below when the search is cleared.
        QCOMPARE(ws.selectedIndex(), 5);
        QCOMPARE(ws.detailScreen()->property("workspaceItemId").toString(), QStringLiteral("pembelian"));
        // Clearing the search keeps what is shown: it is listed again.
        search->clear();
        zt_shell::ShellSession::settle();
        QCOMPARE(ws.selectedIndex(), 5);
        QCOMPARE(ws.detailScreen()->property("workspaceItemId").toString(), QStringLiteral("pembelian"));
        // Nothing listed, then something again: the first listed is shown.
        QTest::keyClicks(search, QStringLiteral("zzz"));
        zt_shell::ShellSession::settle();
        // With nothing listed there is no detail screen at all, and the earlier choice is
        // forgotten: after clearing, report 0 is shown and not 5.
        QVERIFY(!ws.detailScreen());
        QVERIFY(ws.findChild<QWidget *>(QStringLiteral("reportsDetailEmpty"))->isVisible());
        zt::saveScreenshot(&ws, QStringLiteral("workspace_reports_nothing_listed"));
        search->clear();
        zt_shell::ShellSession::settle();
        QCOMPARE(ws.selectedIndex(), 0);
        QCOMPARE(ws.detailScreen()->property("workspaceItemId").toString(), QStringLiteral("penjualan"));
        QVERIFY(!ws.findChild<QWidget *>(QStringLiteral("reportsDetailEmpty"))->isVisible());
    }

    void headersShareThePrimaryColour_data()
    {
        QTest::addColumn<QColor>("stored"); // invalid: nothing stored
        QTest::newRow("default") << QColor();
        QTest::newRow("red") << QColor(0xC6, 0x28, 0x28);
    }

    void headersShareThePrimaryColour()
    {
        QFETCH(QColor, stored);
        zt_shell::ShellSession session;
        // The default row stores nothing, so the provider has to fall back to defaultPrimary. The
        // red is stored as one 64-bit number, 0xFFC62828 or 4291176488, which a signed 32-bit
        // integer couldn't hold.
        if (stored.isValid())
            QSettings().setValue(ThemeProvider::primaryKey(), qint64(stored.rgba()));
        // The provider is made after the setting is written, and the pages after that, so that
        // each starts from the stored colour.
        const QColor primary = ThemeProvider().primaryColor();
        QCOMPARE(primary, stored.isValid() ? stored : QColor::fromRgba(ThemeProvider::defaultPrimary));
        PrivacyPolicyPage privacy;
        TermsPage terms;
        PinSetupPage setup;
        ForgetPinPage forget;
        QCOMPARE(barColour(&privacy, QStringLiteral("documentTitleBar")), primary);
        QCOMPARE(barColour(&terms, QStringLiteral("documentTitleBar")), primary);
        QCOMPARE(barColour(&setup, QStringLiteral("topBar")), primary);
        QCOMPARE(barColour(&forget, QStringLiteral("topBar")), primary);
        // Takes the colour out again, so the next row or test starts without one.
        QSettings().remove(ThemeProvider::primaryKey());
    }
};

ZORVO_TEST(TstTextFit)
#include "tst_text_fit.moc"
