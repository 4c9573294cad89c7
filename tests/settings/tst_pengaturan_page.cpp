/*
 * Drives the application settings page through its widgets and checks what reaches the screen, the
 * preferences and the shop's database. Each test opens its own Session, gets a loaded page from
 * openPagePengaturanPage() and finds widgets by object name. The tests of saving then change
 * switches or fields, press simpanPengaturan and read QSettings, the error label or the toast.
 * Preferences and permissions a test depends on are put in place before the page opens, while
 * widget changes count from the save on.
 */
#include "database/db_helper.h"
#include "helpers/theme_provider.h"
#include "screens/settings/color_picker_dialog.h"
#include "screens/settings/pengaturan_aplikasi_page.h"
#include "screenshot_ui.h"
#include "services/analytics_service.h"
#include "settings/app_settings.h"
#include "settings/data_clearing.h"
#include "settings/demo_data.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using zt_settings::Session;

namespace {

// Waits for isLoading() to turn false before handing out the page, so that a test neither reads
// fields too early nor has its input overwritten by a load still running.
PengaturanAplikasiPage *openPagePengaturanPage(Session &s)
{
    auto *page = s.show(new PengaturanAplikasiPage);
    zt::ui::waitUntil([page] { return !page->isLoading(); });
    return page;
}

QCheckBox *sw(QWidget *page, const char *name)
{
    return zt::ui::need<QCheckBox>(page, name);
}

} // namespace

// The slots share no members, but they do share the preference store and the database. Checks that
// a key is absent, or that a table holds an exact number of rows, therefore depend on each test
// starting from a clean state.
class TstPengaturanPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void freshInstallShowsTheDefaults()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        // The object name doubles as the failure message, so a switch that is wrongly on can be
        // told from the others in the loop.
        for (const char *name : { "switchSplitPayment", "switchZorvoSesi", "switchServiceCharge", "switchSalesman",
                 "switchPekerja", "switchImei", "switchSewa", "switchStokAlert", "switchTelemetry" })
            QVERIFY2(!sw(page, name)->isChecked(), name);
        QCOMPARE(zt::ui::need<QComboBox>(page, "hargaTingkatMode")->currentText(),
            QStringLiteral("Berdasarkan Level Pelanggan"));
        QCOMPARE(zt::ui::need<QComboBox>(page, "modePencarianPenjualan")->currentText(),
            QStringLiteral("Cari berdasarkan Nama Produk"));
        QVERIFY(zt::ui::need<QRadioButton>(page, "stokModeGlobal")->isChecked());
        // A quantity shown as the quantity rule reads it back.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "stokGlobalQty")->text(), QStringLiteral("5"));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorPrimaryText")->text(), QStringLiteral("#2196F3"));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorSecondaryText")->text(), QStringLiteral("#FF9800"));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorBackgroundText")->text(), QStringLiteral("#FFFFFF"));
        // Hidden until their switch is on.
        QVERIFY(!zt::ui::need<QLineEdit>(page, "komisiGlobal")->isVisible());
        QVERIFY(!zt::ui::need<QLineEdit>(page, "serviceChargeValue")->isVisible());
        zt::saveScreenshot(&s.host, QStringLiteral("settings_pengaturan_aplikasi"));
        auto *scroll = zt::ui::need<QScrollArea>(page, "pengaturanScroll");
        // Scrolled to the end so that the second picture shows the lower part of the page.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        zt::saveScreenshot(&s.host, QStringLiteral("settings_pengaturan_aplikasi_bottom"));
    }

    // The colour is typed and taken at the keyboard: Enter in the picker's
    // value field takes it; Escape closes the whole dialog, never the picker
    // alone inside it.
    void colourIsTakenWithEnter()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "colorPrimary"));
        auto *picker = zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog"));
        QVERIFY(picker);
        QLineEdit *hex = nullptr;
        // The value field is recognised by its content: a visible line edit whose text starts with
        // '#'. Should several match, the last one is used.
        for (QLineEdit *e : picker->findChildren<QLineEdit *>()) {
            if (e->isVisible() && e->text().startsWith(u'#'))
                hex = e;
        }
        QVERIFY(hex);
        hex->setFocus();
        // Selecting the old value makes the typed one replace it; otherwise the new characters
        // would be added to the text already there.
        hex->selectAll();
        QTest::keyClicks(hex, QStringLiteral("#4CAF50"));
        QTest::keyClick(hex, Qt::Key_Return);
        zt::ui::settle();
        // Both checks are needed: a closed dialog alone would also fit a cancel, and the label
        // shows that the colour was taken.
        QVERIFY(!zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog")));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorPrimaryText")->text(), QStringLiteral("#4CAF50"));

        zt::ui::tap(zt::ui::need<QPushButton>(page, "colorPrimary"));
        picker = zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog"));
        QVERIFY(picker);
        // The key goes to a line edit inside the inner picker, because a key press reaches the
        // focused widget and its nearer parents before the dialog around them.
        QWidget *inner = picker->findChild<QWidget *>(QStringLiteral("colorPicker"));
        QVERIFY(inner);
        QLineEdit *any = inner->findChildren<QLineEdit *>().value(0);
        QVERIFY(any);
        any->setFocus();
        QTest::keyClick(any, Qt::Key_Escape);
        zt::ui::settle();
        QVERIFY(!zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog")));
        // Still the colour from the first round, so Escape neither took another one nor restored
        // the default.
        QCOMPARE(zt::ui::need<QLabel>(page, "colorPrimaryText")->text(), QStringLiteral("#4CAF50"));
    }

    // One save writes every key with what the page shows and re-themes the
    // program at once.
    void saveWritesEveryKeyAndReThemes()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        auto &theme = s.registry->get<ThemeProvider>();
        // The spy has to be connected before the save, since it records only signals emitted after
        // its creation.
        QSignalSpy themed(&theme, &ThemeProvider::changed);
        // Each switch is tapped before its field is filled, because komisiGlobal and
        // serviceChargeValue are hidden on a fresh page.
        zt::ui::tap(sw(page, "switchPekerja"));
        zt::ui::type(page, "komisiGlobal", QStringLiteral("2,5"));
        zt::ui::tap(sw(page, "switchServiceCharge"));
        // The mode comes before the value: changing it can empty the value field, and an amount
        // typed earlier would be lost. Index 1 is stored as "nominal".
        zt::ui::need<QComboBox>(page, "serviceChargeMode")->setCurrentIndex(1);
        zt::ui::type(page, "serviceChargeValue", QStringLiteral("1500"));
        zt::ui::need<QComboBox>(page, "hargaTingkatMode")->setCurrentIndex(1);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "colorPrimary"));
        auto *picker = zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog"));
        QVERIFY(picker);
        picker->setCurrentColor(QColor(0x4C, 0xAF, 0x50));
        zt::ui::tap(zt::ui::need<QPushButton>(picker, "colorPickerChoose"));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorPrimaryText")->text(), QStringLiteral("#4CAF50"));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_pengaturan_aplikasi_changed"));

        QPointer<PengaturanAplikasiPage> alive(page);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        QCOMPARE(s.toast(), QStringLiteral("Pengaturan berhasil disimpan."));
        QSettings st;
        // Goes through the whole key list, settings left untouched included, so a key the page
        // does not write fails here by name.
        for (const QString &key : AppSettings::keys())
            QVERIFY2(st.contains(key), qPrintable(key));
        // The text "2,5" typed with a decimal comma must be stored as the number 2.5, not as the
        // text.
        QCOMPARE(st.value(AppSettings::kKomisiGlobal).toDouble(), 2.5);
        QCOMPARE(st.value(AppSettings::kServiceChargeMode).toString(), QStringLiteral("nominal"));
        QCOMPARE(st.value(AppSettings::kServiceChargeValue).toDouble(), 1500.0);
        QCOMPARE(st.value(AppSettings::kHargaTingkatMode).toString(), QStringLiteral("qty"));
        QCOMPARE(st.value(AppSettings::kStokAlertGlobalQty).toDouble(), 5.0);
        QCOMPARE(st.value(AppSettings::kFiturPekerja).toBool(), true);
        // The colour is stored as a number with the alpha byte in front: FF for opaque, then
        // 4CAF50. That makes 4283215696, which is above the signed 32-bit limit of 2147483647,
        // hence the unsigned 64-bit comparison.
        QCOMPARE(st.value(AppSettings::kThemePrimary).toULongLong(), qulonglong(0xFF4CAF50));
        QCOMPARE(theme.primaryColor(), QColor(0x4C, 0xAF, 0x50));
        // At least one signal is asked for rather than exactly one, so a save may announce the
        // theme in several steps.
        QVERIFY(themed.count() >= 1);
        // The consent was handed on as well.
        QVERIFY(st.contains(QStringLiteral("analytics_consent")));
        // Reads the value back through AppSettings too, so that writer and reader are shown to
        // agree on key and format.
        QCOMPARE(AppSettings::read().komisiGlobal, 2.5);
    }

    // The global stock limit is a quantity, read by the quantity rule with
    // its message as every quantity field.
    void numberFieldsOnSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Looked at in accepted rows; the 0.0 in refused rows is a filler.
        QTest::addColumn<double>("stored");
        const QString unread = QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5");
        QTest::newRow("decimal comma") << QStringLiteral("2,5") << QString() << 2.5;
        QTest::newRow("whole") << QStringLiteral("10") << QString() << 10.0;
        // A point only groups thousands in a quantity.
        QTest::newRow("decimal point") << QStringLiteral(" 7.25 ")
                                       << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah "
                                                         "ribuan, desimal pakai koma)")
                                       << 0.0;
        // Blanks are trimmed first, so a field holding nothing else counts as empty and gets the
        // required-field message.
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("Wajib diisi") << 0.0;
        QTest::newRow("letters") << QStringLiteral("dua") << unread << 0.0;
        // The point groups thousands and the comma starts the fraction: "1.000,5" is 1000.5. In
        // "7.25" above, the point is followed by two digits, which make no thousands group.
        QTest::newRow("grouped") << QStringLiteral("1.000,5") << QString() << 1000.5;
        // A general number parser would take "1e3" as 1000 and "2,5e1", with its comma turned into
        // a point, as 25. The quantity rule has to refuse such notation instead of storing a
        // surprising amount.
        QTest::newRow("exponent") << QStringLiteral("1e3") << unread << 0.0;
        QTest::newRow("plus sign") << QStringLiteral("+5") << unread << 0.0;
        QTest::newRow("exponent after a comma") << QStringLiteral("2,5e1") << unread << 0.0;
        // This one is understood as a number and refused for its sign, so it gets a message of its
        // own.
        QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral("Jumlah tidak boleh negatif") << 0.0;
    }

    void numberFieldsOnSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, stored);
        Session s;
        auto *page = openPagePengaturanPage(s);
        // With the switch on, the global quantity is in use and its error label can be seen;
        // hiddenFieldsAreSavedAsTheyStand() covers a field that is out of view.
        zt::ui::tap(sw(page, "switchStokAlert"));
        auto *qty = zt::ui::need<QLineEdit>(page, "stokGlobalQty");
        qty->setText(typed);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        auto *error = zt::ui::need<QLabel>(page, "stokGlobalQtyError");
        // Accepted rows end here with the stored number; what follows is about refusals.
        if (message.isEmpty()) {
            QCOMPARE(QSettings().value(AppSettings::kStokAlertGlobalQty).toDouble(), stored);
            return;
        }
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // Also said where she pressed: the field may lie out of sight.
        QCOMPARE(s.toast(), message);
        // One refused row is enough for the picture, and the field is scrolled into view for it.
        if (typed == QLatin1String("1e3")) {
            zt::ui::need<QScrollArea>(page, "pengaturanScroll")->ensureWidgetVisible(qty);
            zt::saveScreenshot(&s.host, QStringLiteral("settings_stok_global_refused"));
        }
        // Nothing is written.
        QVERIFY(!QSettings().contains(AppSettings::kStokAlertEnabled));
    }

    // The service charge value is read by its mode: an amount in rupiah as
    // every rupiah field, or a percentage as every percent field.
    void serviceChargeValueByMode_data()
    {
        QTest::addColumn<int>("mode"); // 0 percent, 1 nominal
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<double>("stored");
        // In nominal mode the point groups thousands, so "5.000" is 5000. In percent mode, further
        // down, the point is a decimal sign and "12.5" is 12.5: the same character is read
        // differently by mode.
        QTest::newRow("grouped rupiah") << 1 << QStringLiteral("5.000") << QString() << 5000.0;
        QTest::newRow("rupiah with Rp") << 1 << QStringLiteral("Rp 5.000") << QString() << 5000.0;
        QTest::newRow("plain rupiah") << 1 << QStringLiteral("5000") << QString() << 5000.0;
        QTest::newRow("negative rupiah") << 1 << QStringLiteral("-5") << QStringLiteral("Nominal tidak boleh negatif")
                                         << 0.0;
        QTest::newRow("percent, comma") << 0 << QStringLiteral("12,5") << QString() << 12.5;
        QTest::newRow("percent, point") << 0 << QStringLiteral("12.5") << QString() << 12.5;
        // The upper limit of 100 belongs to percent mode; the rupiah rows go far beyond it.
        QTest::newRow("percent above 100")
            << 0 << QStringLiteral("150") << QStringLiteral("Persen maksimal 100%") << 0.0;
        QTest::newRow("negative percent")
            << 0 << QStringLiteral("-5") << QStringLiteral("Persen tidak boleh negatif") << 0.0;
    }
    void serviceChargeValueByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, stored);
        Session s;
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(sw(page, "switchServiceCharge"));
        // Set before the text, since a change of mode can clear the field and the typed value with
        // it.
        zt::ui::need<QComboBox>(page, "serviceChargeMode")->setCurrentIndex(mode);
        zt::ui::need<QLineEdit>(page, "serviceChargeValue")->setText(typed);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        auto *error = zt::ui::need<QLabel>(page, "serviceChargeValueError");
        if (message.isEmpty()) {
            QCOMPARE(QSettings().value(AppSettings::kServiceChargeValue).toDouble(), stored);
            return;
        }
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // The key was absent before, so its absence now shows that the refused save did not write
        // the value.
        QVERIFY(!QSettings().contains(AppSettings::kServiceChargeValue));
        // Said where she pressed, and the field brought into view.
        QCOMPARE(s.toast(), message);
        auto *value = zt::ui::need<QLineEdit>(page, "serviceChargeValue");
        // Lets pending scrolling and layout finish, as the visible region is measured right after.
        zt::ui::settle();
        // isVisible() stays true for a widget scrolled out of its viewport. The visible region is
        // empty in that case, so it is the one that proves the field can be seen.
        QVERIFY(!value->visibleRegion().isEmpty());
    }

    // Rp 5.000 saved, then the kind switched to percent: the value is asked
    // for again rather than stored as 5 %.
    void switchingTheServiceChargeKindAsksForTheValueAgain()
    {
        // Written before the page opens, because the page picks up stored settings when it loads.
        QSettings().setValue(AppSettings::kServiceChargeActive, true);
        QSettings().setValue(AppSettings::kServiceChargeMode, QStringLiteral("nominal"));
        QSettings().setValue(AppSettings::kServiceChargeValue, 5000.0);
        Session s;
        auto *page = openPagePengaturanPage(s);
        auto *value = zt::ui::need<QLineEdit>(page, "serviceChargeValue");
        // The stored 5000.0 is shown in the grouped rupiah form, which the nominal rule reads back
        // as 5000.
        QCOMPARE(value->text(), QStringLiteral("5.000"));
        zt::ui::need<QComboBox>(page, "serviceChargeMode")->setCurrentIndex(0);
        QCOMPARE(value->text(), QString());
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        auto *error = zt::ui::need<QLabel>(page, "serviceChargeValueError");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Wajib diisi"));
        // Mode and value must survive the refused save as a pair: a new mode beside the old value
        // would turn Rp 5.000 into 5000 percent.
        QCOMPARE(QSettings().value(AppSettings::kServiceChargeMode).toString(), QStringLiteral("nominal"));
        QCOMPARE(QSettings().value(AppSettings::kServiceChargeValue).toDouble(), 5000.0);
        zt::ui::type(page, "serviceChargeValue", QStringLiteral("10"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        // Once a value is given for the new kind, both keys change in the same save.
        QCOMPARE(QSettings().value(AppSettings::kServiceChargeMode).toString(), QStringLiteral("percent"));
        QCOMPARE(QSettings().value(AppSettings::kServiceChargeValue).toDouble(), 10.0);
    }

    // Leaving a field out of sight does not drop it from the save: the 8 is stored although
    // per-product mode hides the field. An empty commission field that is hidden is stored as 0
    // instead of holding up the save with a required-field message.
    void hiddenFieldsAreSavedAsTheyStand()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(sw(page, "switchStokAlert"));
        zt::ui::tap(zt::ui::need<QRadioButton>(page, "stokModePerProduk"));
        QVERIFY(!zt::ui::need<QLineEdit>(page, "stokGlobalQty")->isVisible());
        // The text is set directly because a hidden field cannot be typed into as a user would.
        zt::ui::need<QLineEdit>(page, "stokGlobalQty")->setText(QStringLiteral("8"));
        zt::ui::need<QLineEdit>(page, "komisiGlobal")->setText(QString());
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanPengaturan"));
        QSettings st;
        QCOMPARE(st.value(AppSettings::kStokAlertMode).toString(), QStringLiteral("per_produk"));
        QCOMPARE(st.value(AppSettings::kStokAlertGlobalQty).toDouble(), 8.0);
        QCOMPARE(st.value(AppSettings::kKomisiGlobal).toDouble(), 0.0);
    }

    // A save after a failed load would write the defaults over the stored
    // settings: the button stays off.
    void failedLoadKeepsSaveDisabled()
    {
        Session s;
        PengaturanAplikasiPage *page = nullptr;
        {
            // The block lasts for the inner scope only. The last check thus reads working
            // preferences, and a missing key means that nothing was saved, not that the store was
            // out of reach.
            zt_settings::BlockedPreferences blocked;
            page = openPagePengaturanPage(s);
            QCOMPARE(s.toast(), QStringLiteral("Gagal memuat pengaturan."));
        }
        auto *save = zt::ui::need<QPushButton>(page, "simpanPengaturan");
        QVERIFY(!save->isEnabled());
        // The disabled state is tried out as well as read: pressing the button must leave the
        // preferences untouched.
        zt::ui::click(save);
        QVERIFY(!QSettings().contains(AppSettings::kHargaTingkatMode));
    }

    void rentalRowTapIsSilentSwitchIsNot()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        // The click lands near the row's corner, on the row rather than on the switch, and must
        // still turn the switch on.
        QTest::mouseClick(zt::ui::need(page, "rowSewa"), Qt::LeftButton, {}, QPoint(10, 10));
        zt::ui::settle();
        QVERIFY(sw(page, "switchSewa")->isChecked());
        QCOMPARE(s.toast(), QString());
        // The row click left the switch on, so the first tap turns it off and the second turns it
        // on again; the message belongs to that last step.
        zt::ui::tap(sw(page, "switchSewa"));
        zt::ui::tap(sw(page, "switchSewa"));
        QCOMPARE(s.toast(),
            QStringLiteral("Mode Sewa aktif! Tab Produk Sewa akan muncul di Master Produk setelah disimpan."));
    }

    void colourDialogCancelKeepsTheColour()
    {
        Session s;
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "colorSecondary"));
        auto *picker = zt::ui::topLevel<ColorPickerDialog>(QStringLiteral("colorPickerDialog"));
        QVERIFY(picker);
        // Red differs from the default, so a cancel that let the picker's colour through would
        // change the label.
        picker->setCurrentColor(Qt::red);
        zt::saveScreenshot(picker, QStringLiteral("settings_color_picker"));
        zt::ui::tap(zt::ui::need<QPushButton>(picker, "colorPickerCancel"));
        QCOMPARE(zt::ui::need<QLabel>(page, "colorSecondaryText")->text(), QStringLiteral("#FF9800"));
    }

    void clearingAsksAndClearsTheLocalFile_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Batal") << false;
        QTest::newRow("Ya, Kosongkan") << true;
    }

    void clearingAsksAndClearsTheLocalFile()
    {
        QFETCH(bool, confirm);
        Session s;
        Database &db = DBHelper::database();
        // One product with a stock of 9 and one sale make both effects of clearing measurable: the
        // sale goes and the stock falls to 0. After "Batal" they stay at 1 and 9.
        db.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 9.0 } });
        db.insert(QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), QStringLiteral("INV-1") } });
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "kosongkanTransaksi"));
        QDialog *d = zt_settings::dialog(QStringLiteral("clearDataDialog"));
        QVERIFY(d);
        zt::saveScreenshot(d, QStringLiteral("settings_clear_dialog"));
        zt::ui::tap(zt::ui::need<QPushButton>(d, confirm ? "clearDataDialogYes" : "clearDataDialogNo"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toLongLong(), confirm ? 0 : 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_stock FROM produk")).toDouble(), confirm ? 0.0 : 9.0);
        // Declining leaves no message at all, so the success text cannot appear without the
        // clearing.
        QCOMPARE(s.toast(),
            confirm ? QStringLiteral("Seluruh data transaksi berhasil dikosongkan! Stok produk di-reset ke 0.")
                    : QString());
    }

    // Someone granted the page who is not an administrator or owner: the
    // clearing and the demo buttons refuse before anything is asked.
    void clearingAndDemoAreForAdministrators_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Kosongkan transaksi") << QStringLiteral("kosongkanTransaksi") << DataClearing::kRefusal;
        QTest::newRow("Kosongkan produk") << QStringLiteral("kosongkanProduk") << DataClearing::kRefusal;
        QTest::newRow("buat data simulasi") << QStringLiteral("buatDataSimulasi") << DemoData::kRefusal;
    }
    void clearingAndDemoAreForAdministrators()
    {
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        // The session runs under the cashier role, and the grants below change what that role may
        // do, not which role it is.
        Session s(PermissionService::kCashierRole);
        QMap<qint64, bool> grants;
        // Every permission listed for the role is switched on, so the refusal checked later cannot
        // come from a missing grant.
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, true);
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        zt::ui::settle();
        Database &db = DBHelper::database();
        db.insert(QStringLiteral("produk"),
            { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 9.0 } });
        db.insert(QStringLiteral("penjualan"), { { QStringLiteral("no_faktur"), QStringLiteral("INV-1") } });
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, button));
        QCOMPARE(s.toast(), refusal);
        // The refusal has to come before the question: no confirmation may open for someone who
        // could not go through with it.
        QVERIFY(!zt_settings::dialog(QStringLiteral("clearDataDialog")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toLongLong(), 1);
        // Both counts matter, because clearing would remove rows while demo data would add some.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT current_stock FROM produk")).toDouble(), 9.0);
    }

    // With the server engine chosen, the local file is still the one
    // concerned, and the user is told so first.
    void demoDataWithServerEngineAsksFirst()
    {
        Session s;
        // Stored before the page opens; the row counts below go through DBHelper and show what
        // happened to the local file.
        AppRegistry::storeEngine(QStringLiteral("mysql"));
        auto *page = openPagePengaturanPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "buatDataSimulasi"));
        QDialog *notice = zt_settings::dialog(QStringLiteral("localFileNotice"));
        QVERIFY(notice);
        zt::saveScreenshot(notice, QStringLiteral("settings_local_file_notice"));
        zt::ui::tap(zt::ui::need<QPushButton>(notice, "localFileNoticeNo"));
        // Declining must create nothing, so the 20 products counted later come from the second
        // press alone.
        QCOMPARE(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 0);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "buatDataSimulasi"));
        // The notice is looked up anew, since the second press asks again and the earlier pointer
        // belongs to the answered dialog.
        zt::ui::tap(
            zt::ui::need<QPushButton>(zt_settings::dialog(QStringLiteral("localFileNotice")), "localFileNoticeYes"));
        QCOMPARE(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toLongLong(), 20);
        SnackBar *bar = SnackBar::current(page);
        QVERIFY(bar);
        QCOMPARE(
            bar->text(), QStringLiteral("Berhasil membuat data simulasi! (Kategori, Produk, Pelanggan, Transaksi)"));
    }
};

ZORVO_TEST(TstPengaturanPage)
#include "tst_pengaturan_page.moc"
