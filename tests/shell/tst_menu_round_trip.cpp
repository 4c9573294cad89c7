#include "menu_fixture.h"
#include "screens/shell/screen_catalog.h"
#include "screens/shell/shell_dialog.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace zt_shell;

// Every entry of the all-menu opens something that can be left again: a
// full-window page shows a back arrow, and Escape leaves it (or closes the
// dialog the entry asked with) back to the menu.
class TstMenuRoundTrip : public zt::TestCase {
    Q_OBJECT

private:
    // The visible back arrow of a page: the button named "…Back".
    static QAbstractButton *backArrow(QWidget *page)
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (b->objectName().endsWith(QLatin1String("Back")) && b->isVisible())
                return b;
        }
        return nullptr;
    }

    static QDialog *openDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                return d;
        }
        return nullptr;
    }

    static void pressEscape(QWidget *within)
    {
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus && (focus == within || within->isAncestorOf(focus)) ? focus : within;
        QTest::keyClick(target, Qt::Key_Escape);
        ShellSession::settle();
    }

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void everyEntryOpensAndLeaves_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key :
            { "pantau_cabang", "kirim_data_pusat", "riwayat_penjualan", "sewa", "pelanggan", "pemasok",
                "kategori_satuan", "ppob", "label", "katalog", "pekerja_salesman", "stok", "poin", "promo_beli_tebus",
                "jenis_kas", "laporan", "akuntansi", "multi_zorvo", "kelola_user", "role", "sesi_kas", "biaya" })
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    void everyEntryOpensAndLeaves()
    {
        QFETCH(QString, key);
        MenuSession s;
        QVERIFY(s.signedIn);
        QVERIFY2(s.item(key), qPrintable(key));
        s.tap(key);
        ShellSession::settle();

        if (QDialog *d = openDialog()) {
            // An entry that asks first: Escape takes the question away, or
            // (for one that must be answered) its cancel button does.
            QPointer<QDialog> asked(d);
            pressEscape(d);
            if (asked && asked->isVisible()) {
                QAbstractButton *cancel = nullptr;
                for (QAbstractButton *b : asked->findChildren<QAbstractButton *>()) {
                    if (b->objectName().endsWith(QLatin1String("Cancel")) && b->isVisible())
                        cancel = b;
                }
                QVERIFY2(cancel, qPrintable(asked->objectName() + QStringLiteral(" cannot be left")));
                zt::ui::click(cancel);
            }
            QVERIFY2(zt::ui::waitUntil([&] { return !asked || !asked->isVisible(); }), qPrintable(key));
            QVERIFY(zt::ui::waitUntil([&] { return s.app.depth() == 1; }));
            return;
        }

        QCOMPARE(s.app.depth(), 2);
        QWidget *page = s.app.currentScreen();
        const QString name = s.topScreen();
        QVERIFY2(backArrow(page), qPrintable(name + QStringLiteral(" has no back arrow")));
        zt::saveScreenshot(&s.app, QStringLiteral("menu_round_trip_") + key);

        // Escape leaves it ...
        pressEscape(page);
        QVERIFY2(zt::ui::waitUntil([&] { return s.app.depth() == 1; }), qPrintable(name + QStringLiteral(" kept")));
        QCOMPARE(s.app.currentScreen(), s.nav());

        // ... and so does its back arrow, on a second visit.
        s.tap(key);
        ShellSession::settle();
        QCOMPARE(s.app.depth(), 2);
        zt::ui::click(backArrow(s.app.currentScreen()));
        QVERIFY(zt::ui::waitUntil([&] { return s.app.depth() == 1; }));
        QVERIFY(s.page());
    }

    // Escape on the settings page with a change not saved asks before the
    // change is dropped; without a change it leaves at once.
    void escapeAsksBeforeDroppingSettings()
    {
        MenuSession s;
        QVERIFY(s.signedIn);
        auto open = [&s] {
            s.app.push(ScreenCatalog::create(QStringLiteral("PengaturanAplikasiPage")));
            ShellSession::settle();
            QWidget *page = s.app.currentScreen();
            zt::ui::waitUntil([page] { return zt::ui::find<QCheckBox>(page, "switchSplitPayment"); });
            ShellSession::settle();
            return page;
        };
        QWidget *page = open();
        QCOMPARE(s.app.depth(), 2);
        pressEscape(page);
        QVERIFY(zt::ui::waitUntil([&] { return s.app.depth() == 1; }));
        QVERIFY(!openDialog());

        page = open();
        auto *mode = zt::ui::need<QComboBox>(page, "modePencarianPenjualan");
        const int was = mode->currentIndex();
        mode->setCurrentIndex(1 - was);
        QVERIFY(!openDialog());
        pressEscape(page);
        QDialog *asked = openDialog();
        QVERIFY(asked);
        QCOMPARE(asked->objectName(), QStringLiteral("confirmDialog"));
        QCOMPARE(s.app.depth(), 2);
        zt::ui::click(zt::ui::need<QPushButton>(asked, "confirmCancelButton"));
        ShellSession::settle();
        QCOMPARE(s.app.depth(), 2);
        QCOMPARE(mode->currentIndex(), 1 - was);
        pressEscape(page);
        asked = openDialog();
        QVERIFY(asked);
        zt::ui::click(zt::ui::need<QPushButton>(asked, "confirmContinueButton"));
        QVERIFY(zt::ui::waitUntil([&] { return s.app.depth() == 1; }));
    }

    // "Mengerti & Lanjut" is drawn with its ampersand, not as "Mengerti
    // _Lanjut": the label takes no keyboard mnemonic.
    void dialogButtonsShowTheirAmpersand()
    {
        MenuSession s;
        s.tap(QStringLiteral("ppob"));
        auto *d = ShellSession::openDialog<ShellDialog>(QStringLiteral("menuPpobDialog"));
        QVERIFY(d);
        auto *button = zt::ui::need<QPushButton>(d, "menuPpobContinue");
        QVERIFY2(QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
        QCOMPARE(
            button->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Mengerti & Lanjut"));
        zt::saveScreenshot(d, QStringLiteral("menu_ppob_notice"));
    }
};

ZORVO_TEST(TstMenuRoundTrip)
#include "tst_menu_round_trip.moc"
