/*
 * Drives the shop information page the way a user would and checks what ends up in QSettings, on
 * the labels and in the toast. A typical case makes a Session, writes the settings the page should
 * find, opens the page, fills fields by object name and taps save. StoreProfile is then read back
 * to confirm that the page and the readers of the settings agree. Other cases cover refusal by
 * role, the logo's conversion to black and white, and the pickers for province, regency and
 * district, where one choice can fill or clear another field.
 */
#include "checkout/checkout_prefs.h"
#include "screens/settings/info_toko_page.h"
#include "screens/settings/wilayah_picker.h"
#include "screens/shell/access_denied_page.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "settings/store_profile.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using zt_settings::Session;

namespace {

// Settings, grants and the engine name must be in place before this call, because the cases expect
// the page to show them as soon as it is open. Settling lets pending events run before a test
// looks at the widgets.
InfoTokoPage *openPage(Session &s)
{
    auto *page = s.show(new InfoTokoPage);
    zt::ui::settle();
    return page;
}

// Sets the two required texts and the tax. Cases about a single field pass good values for the
// others, so a refused save can only come from the field under test.
void fill(InfoTokoPage *page, const QString &nama, const QString &alamat, const QString &pajak)
{
    zt::ui::type(page, "tokoNama", nama);
    zt::ui::need<QPlainTextEdit>(page, "tokoAlamat")->setPlainText(alamat);
    zt::ui::type(page, "tokoPajak", pajak);
}

// Gives the picker window open at the moment, so call it again after one picker has made way for
// the next. Callers check the result before using it.
WilayahPicker *picker()
{
    return zt::ui::topLevel<WilayahPicker>(QStringLiteral("wilayahPicker"));
}

// An 800 x 600 image: left half grey of luma 159, right half grey of luma
// 160, and the lowest third near-white (251 on every channel).
QImage sample()
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    // Scaled by 0.24 to a width of 192, the split at x = 400 lands on column 96 and the white band
    // at y = 400 starts on row 96 of 144. Both edges fall on whole pixels, which lets
    // logoProcessing expect exact values.
    p.fillRect(0, 0, 400, 400, QColor(159, 159, 159));
    p.fillRect(400, 0, 400, 400, QColor(160, 160, 160));
    p.fillRect(0, 400, 800, 200, QColor(251, 251, 251));
    return img;
}

} // namespace

// The slots that open the page make their own Session, so a case that needs a certain role can
// pass it in.
class TstInfoTokoPage : public zt::TestCase {
    Q_OBJECT

private slots:
    void freshInstallAndRequiredFields()
    {
        Session s;
        auto *page = openPage(s);
        QCOMPARE(zt::ui::need<QLabel>(page, "summaryNama")->text(), QStringLiteral("Nama Toko belum diatur"));
        QCOMPARE(zt::ui::need<QLabel>(page, "summaryAlamat")->text(), QStringLiteral("Alamat belum diatur"));
        // No tax is stored, so none is shown.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoPajak")->text(), QStringLiteral("0"));
        QVERIFY(!zt::ui::need(page, "hapusLogo")->isVisible());
        // Name and address are both blank here, and a single press must show both messages:
        // checking does not stop at the first bad field.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        QVERIFY(zt::ui::need<QLabel>(page, "tokoNamaError")->isVisible());
        QVERIFY(zt::ui::need<QLabel>(page, "tokoAlamatError")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "tokoNamaError")->text(), QStringLiteral("Wajib diisi"));
        // A refused save must leave the key absent, not store an empty name.
        QVERIFY(!QSettings().contains(StoreProfile::kNama));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_info_toko_empty"));
        // Until the first save the checkout reads no tax.
        QCOMPARE(StoreProfile::read().taxPercent(), 0.0);
    }

    // The receipt's texts are this PC's preferences, the tax the server's:
    // on a shop server the page says which is which, on the local file it
    // need not.
    void onAShopServerThePageSaysItsSettingsAreThisPcs_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("note");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << false;
        QTest::newRow("mysql") << QStringLiteral("mysql") << true;
    }
    void onAShopServerThePageSaysItsSettingsAreThisPcs()
    {
        QFETCH(QString, engine);
        QFETCH(bool, note);
        Session s;
        // Only the stored engine name changes, and it has to change before the page is opened for
        // the note to follow it.
        AppRegistry::storeEngine(engine);
        auto *page = openPage(s);
        // A plain findChild, since null is a proper answer here: on sqlite the note is not merely
        // hidden, it does not exist.
        const auto *said = page->findChild<QLabel *>(QStringLiteral("perPcNote"));
        QCOMPARE(bool(said), note);
        if (said)
            QCOMPARE(said->text(),
                QStringLiteral("Info toko dan footer struk disimpan di PC ini saja, tidak di server toko. Atur sama di "
                               "setiap PC toko agar semua kasir menghitung sama. Pajak default disimpan di server "
                               "toko, sama untuk semua PC."));
        // Puts the name back to sqlite so that the mysql row's choice does not carry on past this
        // case.
        AppRegistry::storeEngine(QStringLiteral("sqlite"));
    }

    void savesTheKeysTrimmed()
    {
        Session s;
        // The old phone key is filled so that a reader still falling back to it would return
        // 021-lama instead of an empty phone.
        QSettings().setValue(StoreProfile::kLegacyTelp, QStringLiteral("021-lama"));
        // The form is not used to change the logo, so saving has to carry this path through
        // unchanged.
        QSettings().setValue(StoreProfile::kLogo, QStringLiteral("/tmp/logo.png"));
        auto *page = openPage(s);
        fill(page, QStringLiteral("  Toko Maju  "), QStringLiteral(" Jl. Merdeka 1 \n"), QStringLiteral(" 15 "));
        // The region fields are set in code because a click on one opens its picker, as the later
        // cases show.
        auto *prov = zt::ui::need<QLineEdit>(page, "tokoProvinsi");
        prov->setText(QStringLiteral(" Jawa Timur "));
        zt::ui::need<QLineEdit>(page, "tokoKabupaten")->setText(QStringLiteral("Kota Malang "));
        zt::ui::need<QLineEdit>(page, "tokoKecamatan")->setText(QStringLiteral(" Klojen"));
        // Blanks alone trim down to an empty text, which is accepted because the phone is not a
        // required field.
        zt::ui::type(page, "tokoHp", QStringLiteral("   "));
        zt::ui::need<QPlainTextEdit>(page, "tokoFooter")->setPlainText(QStringLiteral("  Terima kasih  "));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        QCOMPARE(s.toast(), QStringLiteral("Info toko berhasil disimpan."));
        const StoreProfile p = StoreProfile::read();
        QCOMPARE(p.nama, std::optional<QString>(QStringLiteral("Toko Maju")));
        QCOMPARE(p.alamat, std::optional<QString>(QStringLiteral("Jl. Merdeka 1")));
        QCOMPARE(p.provinsi, std::optional<QString>(QStringLiteral("Jawa Timur")));
        QCOMPARE(p.kabupaten, std::optional<QString>(QStringLiteral("Kota Malang")));
        QCOMPARE(p.kecamatan, std::optional<QString>(QStringLiteral("Klojen")));
        // The optional must hold an empty string. An optional without a value would mean that the
        // key was never written, which is a different state to the readers.
        QCOMPARE(p.hp, std::optional<QString>(QString()));
        QCOMPARE(p.footer, std::optional<QString>(QStringLiteral("Terima kasih")));
        QCOMPARE(p.pajak, std::optional<QString>(QStringLiteral("15")));
        QCOMPARE(p.logo, std::optional<QString>(QStringLiteral("/tmp/logo.png")));
        // An empty phone is stored, so readers stop falling back to the old key.
        QCOMPARE(p.phone(), QString());
        QCOMPARE(p.taxPercent(), 15.0);
        // The summary goes from the smallest area to the largest, address, district, regency,
        // province, and follows the save without the page being opened again.
        QCOMPARE(zt::ui::need<QLabel>(page, "summaryAlamat")->text(),
            QStringLiteral("Jl. Merdeka 1, Klojen, Kota Malang, Jawa Timur"));
        zt::saveScreenshot(&s.host, QStringLiteral("settings_info_toko_filled"));
    }

    void taxField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        // The range includes both ends: 0 and 100 are stored, while -1 and 100.5 fall just outside
        // and are refused.
        QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("100") << QStringLiteral("100") << QStringLiteral("100");
        QTest::newRow("12.5") << QStringLiteral("12.5") << QStringLiteral("12.5");
        // A decimal comma is accepted but stored as a point, so 12,5 and 12.5 leave the same text
        // in the settings.
        QTest::newRow("12,5 as the till reads it") << QStringLiteral("12,5") << QStringLiteral("12.5");
        QTest::newRow("100.5") << QStringLiteral("100.5") << QString();
        QTest::newRow("-1") << QStringLiteral("-1") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letters") << QStringLiteral("sepuluh") << QString();
    }

    void taxField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // An empty expected text stands for refusal, which works because an accepted tax is never
        // stored as an empty string in these rows.
        const bool accepted = !stored.isEmpty();
        Session s;
        auto *page = openPage(s);
        fill(page, QStringLiteral("Toko"), QStringLiteral("Jl. A"), typed);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        auto *error = zt::ui::need<QLabel>(page, "tokoPajakError");
        QCOMPARE(error->isVisible(), !accepted);
        // Looks for the key itself, as a refused figure must not be stored in any form, not even
        // as 0.
        QCOMPARE(QSettings().contains(StoreProfile::kPajak), accepted);
        if (accepted)
            QCOMPARE(QSettings().value(StoreProfile::kPajak).toString(), stored);
        else
            QCOMPARE(error->text(), QStringLiteral("Masukkan angka 0 - 100"));
    }

    void phoneField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digits") << QStringLiteral("081234567890") << true;
        // Spaces and hyphens may group the digits and a plus may lead them, but a plus further in,
        // as in 08+12, is refused.
        QTest::newRow("grouped") << QStringLiteral("+62 812-3456") << true;
        QTest::newRow("letters") << QStringLiteral("08ab") << false;
        QTest::newRow("plus inside") << QStringLiteral("08+12") << false;
    }

    void phoneField()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Session s;
        auto *page = openPage(s);
        fill(page, QStringLiteral("Toko"), QStringLiteral("Jl. A"), QStringLiteral("10"));
        zt::ui::type(page, "tokoHp", typed);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        auto *error = zt::ui::need<QLabel>(page, "tokoHpError");
        QCOMPARE(error->isVisible(), !accepted);
        // The tax serves as a witness here. It is a valid 10, so its key is missing only if the
        // bad phone stopped the whole save, not just its own field.
        QCOMPARE(QSettings().contains(StoreProfile::kPajak), accepted);
        if (!accepted)
            QCOMPARE(error->text(), QStringLiteral("No. HP hanya boleh berisi angka"));
    }

    // Enter in the last field saves, as the button does; Enter on a refused
    // figure shows its message and stores nothing.
    void enterInTheTaxFieldSaves()
    {
        Session s;
        auto *page = openPage(s);
        // 101 is one above the highest tax allowed, so the first Enter must be refused.
        fill(page, QStringLiteral("Toko"), QStringLiteral("Jl. A"), QStringLiteral("101"));
        auto *tax = zt::ui::need<QLineEdit>(page, "tokoPajak");
        tax->setFocus();
        QTest::keyClick(tax, Qt::Key_Return);
        zt::ui::settle();
        QVERIFY(zt::ui::need<QLabel>(page, "tokoPajakError")->isVisible());
        QVERIFY(!QSettings().contains(StoreProfile::kPajak));
        // Without clearing, the new digits would be added to the 101 already in the field and the
        // figure would be refused again.
        tax->clear();
        QTest::keyClicks(tax, QStringLiteral("11"));
        QTest::keyClick(tax, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(s.toast(), QStringLiteral("Info toko berhasil disimpan."));
        QCOMPARE(QSettings().value(StoreProfile::kPajak).toString(), QStringLiteral("11"));
    }

    // Saving the profile keeps the tax the till charged: none when none was
    // stored, the stored one otherwise.
    void saveKeepsTheTillsTax_data()
    {
        // An invalid QVariant means that nothing was stored before the page opened.
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("after");
        QTest::newRow("none stored") << QVariant() << QStringLiteral("0") << 0.0;
        QTest::newRow("11 stored") << QVariant(QStringLiteral("11")) << QStringLiteral("11") << 11.0;
    }
    void saveKeepsTheTillsTax()
    {
        QFETCH(QVariant, before);
        QFETCH(QString, shown);
        QFETCH(double, after);
        Session s;
        // The test for validity keeps the first row honest: writing the empty variant could create
        // the key, and the case needs it absent.
        if (before.isValid())
            QSettings().setValue(StoreProfile::kPajak, before);
        auto *page = openPage(s);
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoPajak")->text(), shown);
        // Only name and address are touched, so the tax that gets saved is the one the page put in
        // the field itself.
        zt::ui::type(page, "tokoNama", QStringLiteral("Toko Baru"));
        zt::ui::need<QPlainTextEdit>(page, "tokoAlamat")->setPlainText(QStringLiteral("Jl. B"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        QCOMPARE(s.toast(), QStringLiteral("Info toko berhasil disimpan."));
        QCOMPARE(StoreProfile::read().taxPercent(), after);
        // The checkout reads the tax by its own route, with 0 as its fallback, and must arrive at
        // the same figure as the profile.
        QCOMPARE(CheckoutPrefs::number(StoreProfile::kPajak, 0), after);
    }

    void deniedUserNeverLoads()
    {
        Session s(QStringLiteral("zorvo"));
        // A name is stored beforehand so that the blank field further down proves the page did not
        // load it for a refused user.
        QSettings().setValue(StoreProfile::kNama, QStringLiteral("Rahasia"));
        auto *page = openPage(s);
        QVERIFY(page->isDenied());
        QCOMPARE(s.toast(), QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah info toko."));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoNama")->text(), QString());
        // Shown on its own (as in a pane), the page gives way to the refusal.
        QVERIFY(zt::ui::need(page, "pageRefusal")->isVisible());
        QCOMPARE(zt::ui::need<QLabel>(page, "accessDeniedText")->text(),
            QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah info toko."));
        QVERIFY(!zt::ui::need(page, "tokoNama")->isVisible());
    }

    // A refused profile offers none of its actions: its bar buttons go with
    // its right, and the application settings they lead to are refused on
    // whatever way they are asked for.
    void barActionsGoWithTheRight_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("grantUpdateInfo");
        QTest::addColumn<bool>("allowed");
        // Three ways to stand: a cashier as seeded is refused, a cashier given this one right is
        // let in, and an owner is let in without a grant.
        QTest::newRow("seeded cashier") << QString(PermissionService::kCashierRole) << false << false;
        QTest::newRow("cashier with the right") << QString(PermissionService::kCashierRole) << true << true;
        QTest::newRow("owner") << QStringLiteral("owner") << false << true;
    }
    void barActionsGoWithTheRight()
    {
        QFETCH(QString, role);
        QFETCH(bool, grantUpdateInfo);
        QFETCH(bool, allowed);
        Session s(role);
        if (grantUpdateInfo) {
            QMap<qint64, bool> grants;
            // Grants are keyed by permission id, so the id is looked up by module and action
            // instead of being written down here.
            for (const PermissionItem &p : PermissionService::getRolePermissions(role)) {
                if (p.module == QLatin1String("settings") && p.action == QLatin1String("update_info"))
                    grants.insert(p.id, true);
            }
            // Exactly one permission must match. With none, the row would go on to test a cashier
            // who was never given the right.
            QCOMPARE(grants.size(), 1);
            PermissionService::bulkUpdateRolePermissions(role, grants);
            zt::ui::settle();
        }
        auto *page = openPage(s);
        QCOMPARE(page->isDenied(), !allowed);
        for (const char *name : { "openPengaturanAplikasi", "openKelolaBackup" }) {
            auto *action = zt::ui::need<QToolButton>(page, name);
            // Visible and enabled must both follow the right, so a button that is hidden but still
            // enabled fails too. The name passed along tells which of the two buttons broke.
            QVERIFY2(action->isVisible() == allowed && action->isEnabled() == allowed, name);
        }
        if (!allowed)
            zt::saveScreenshot(page, QStringLiteral("info_toko_refused"));
        // The widget is created without a parent, so the unique_ptr deletes it. For a refused user
        // the catalog hands back an AccessDeniedPage in place of the page asked for.
        std::unique_ptr<QWidget> settings(ScreenCatalog::create(QStringLiteral("PengaturanAplikasiPage")));
        // The cast gives null for any other page, so null means that the settings page itself was
        // created.
        auto *denied = qobject_cast<AccessDeniedPage *>(settings.get());
        QCOMPARE(denied != nullptr, !allowed);
        if (denied)
            QCOMPARE(denied->refusal(),
                QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah pengaturan aplikasi."));
        else
            QCOMPARE(ScreenCatalog::classNameOf(settings.get()), QStringLiteral("PengaturanAplikasiPage"));
    }

    // 800 x 600 becomes 192 x 144, loses its near-white bottom rows and is
    // thresholded at luma 160, pixel by pixel.
    void logoProcessing()
    {
        const QImage out = StoreProfile::processLogo(sample());
        QCOMPARE(out.width(), 192);
        QCOMPARE(out.height(), 96); // 144 before the white third was cut
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                // Luma 159 must turn black and 160 white, so the threshold value itself belongs to
                // the white side.
                const QRgb expected = x < 96 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                // Comparing by hand lets the failure name the pixel, which a plain comparison of
                // colours would not.
                if (out.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        QImage white(800, 600, QImage::Format_RGB32);
        // A plain 250 picture keeps its 144 rows, whereas the 251 band in sample() was cut away.
        white.fill(QColor(250, 250, 250));
        QCOMPARE(StoreProfile::processLogo(white).size(), QSize(192, 144));
        // One dark pixel on the last row keeps every row.
        QImage dot = white;
        dot.setPixel(10, 599, qRgb(0, 0, 0));
        QCOMPARE(StoreProfile::processLogo(dot).height(), 144);
    }

    void logoImportThroughThePage()
    {
        Session s;
        // Stands in for the file selector, so tapping the button gets the path set below as its
        // answer and no file dialog has to be worked.
        zt_settings::FakePlugins plugins;
        const QString src = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                .filePath(QStringLiteral("zt_logo_src.png"));
        QVERIFY(sample().save(src));
        plugins.selector->answer = PluginReply::done({ src });
        auto *page = openPage(s);
        zt::ui::tap(zt::ui::need<QPushButton>(page, "pilihLogo"));
        // Picking a logo first brings up this notice; the import goes ahead after its Yes button.
        QDialog *d = zt_settings::dialog(QStringLiteral("logoDisclaimer"));
        QVERIFY(d);
        zt::ui::tap(zt::ui::need<QPushButton>(d, "logoDisclaimerYes"));
        QCOMPARE(s.toast(), QStringLiteral("Logo berhasil diimpor dan disimpan."));
        // The key is already there although save has not been tapped: the import stores it by
        // itself.
        const QString stored = QSettings().value(StoreProfile::kLogo).toString();
        QVERIFY(stored.endsWith(QStringLiteral("logo_resized_bw.png")));
        QImage saved(stored);
        // The same size that logoProcessing expects for this picture, so the import converted the
        // file instead of merely copying it.
        QCOMPARE(saved.size(), QSize(192, 96));
        QVERIFY(zt::ui::need(page, "hapusLogo")->isVisible());
        zt::saveScreenshot(&s.host, QStringLiteral("settings_info_toko_logo"));
        // Removing it and saving does not bring the key back; the file stays.
        zt::ui::tap(zt::ui::need<QPushButton>(page, "hapusLogo"));
        zt::ui::tap(
            zt::ui::need<QPushButton>(zt_settings::dialog(QStringLiteral("hapusLogoDialog")), "hapusLogoDialogYes"));
        // The required fields need values, or the save would be refused and the missing logo key
        // would prove nothing.
        fill(page, QStringLiteral("Toko"), QStringLiteral("Jl. A"), QStringLiteral("10"));
        zt::ui::tap(zt::ui::need<QPushButton>(page, "simpanInfoToko"));
        QVERIFY(!QSettings().contains(StoreProfile::kLogo));
        QVERIFY(QFile::exists(stored));
        QFile::remove(src);
    }

    void regencyFillsProvinceAndDistrictNeedsRegency()
    {
        Session s;
        auto *page = openPage(s);
        // District first: the user is sent to the regency picker.
        QTest::mouseClick(zt::ui::need<QLineEdit>(page, "tokoKecamatan"), Qt::LeftButton);
        zt::ui::settle();
        QCOMPARE(
            s.toast(), QStringLiteral("Silakan pilih Kabupaten/Kota terlebih dahulu agar daftar Kecamatan sesuai."));
        // The click was on the district, yet the window that opens is for the regency. Its title
        // says all provinces because no province has been chosen.
        WilayahPicker *p = picker();
        QVERIFY(p);
        QCOMPARE(zt::ui::need<QLabel>(p, "wilayahPickerTitle")->text(),
            QStringLiteral("Pilih Kabupaten/Kota (Semua Provinsi)"));
        // The search matches inside a name, across the space and without regard to case: "ta
        // bandu" is found in Kota Bandung but would not be in Kabupaten Bandung.
        zt::ui::type(p, "wilayahSearch", QStringLiteral("ta bandu"));
        QCOMPARE(p->filteredItems(), QStringList { QStringLiteral("Kota Bandung") });
        zt::saveScreenshot(p, QStringLiteral("settings_wilayah_picker"));
        auto *list = zt::ui::need<QListView>(p, "wilayahList");
        // An item view takes its mouse events on the viewport, and visualRect() gives the row in
        // the viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        zt::ui::settle();
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoKabupaten")->text(), QStringLiteral("Kota Bandung"));
        // The province was never picked; choosing the regency filled it in.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoProvinsi")->text(), QStringLiteral("Jawa Barat"));
        // ...and then the district picker opens, with the built-in list.
        WilayahPicker *districts = picker();
        QVERIFY(districts);
        // The districts may arrive after the window is shown, so they are counted only once
        // loading has ended.
        zt::ui::waitUntil([districts] { return !districts->isLoading(); }, 15000);
        QCOMPARE(districts->filteredItems().size(), 30);
        // Dago is not among the 30 districts, so the list runs empty, the message quotes the text,
        // and the user may still take it as typed.
        zt::ui::type(districts, "wilayahSearch", QStringLiteral("Dago"));
        QVERIFY(districts->filteredItems().isEmpty());
        QVERIFY(zt::ui::need<QLabel>(districts, "wilayahMessage")->text().contains(QStringLiteral("\"Dago\"")));
        zt::ui::tap(zt::ui::need<QPushButton>(districts, "wilayahUseTyped"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoKecamatan")->text(), QStringLiteral("Dago"));
    }

    void provinceChangeClearsAForeignRegency_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("regencyAfter");
        // Leaving Jawa Barat makes Kota Bandung foreign, so the regency is cleared. The second row
        // only changes the letters' case, which counts as the same province.
        QTest::newRow("other province") << QStringLiteral("Jawa Timur") << QString();
        QTest::newRow("same in lower case") << QStringLiteral("jawa barat") << QStringLiteral("Kota Bandung");
    }

    void provinceChangeClearsAForeignRegency()
    {
        QFETCH(QString, typed);
        QFETCH(QString, regencyAfter);
        Session s;
        QSettings().setValue(StoreProfile::kProvinsi, QStringLiteral("Jawa Barat"));
        QSettings().setValue(StoreProfile::kKabupaten, QStringLiteral("Kota Bandung"));
        QSettings().setValue(StoreProfile::kKecamatan, QStringLiteral("Coblong"));
        auto *page = openPage(s);
        QTest::mouseClick(zt::ui::need<QLineEdit>(page, "tokoProvinsi"), Qt::LeftButton);
        zt::ui::settle();
        WilayahPicker *p = picker();
        QVERIFY(p);
        zt::ui::type(p, "wilayahSearch", typed);
        // Takes the text as typed rather than a list entry, so the province field shows "jawa
        // barat" in lower case and the comparison with the stored name has to ignore case.
        zt::ui::tap(zt::ui::need<QPushButton>(p, "wilayahUseTyped"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoProvinsi")->text(), typed);
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoKabupaten")->text(), regencyAfter);
        // The district shares the regency's fate: Coblong goes when Kota Bandung goes and stays
        // when it stays.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "tokoKecamatan")->text(),
            regencyAfter.isEmpty() ? QString() : QStringLiteral("Coblong"));
    }
};

// As in the other test source, the moc output has to follow the class because the class is
// declared in a .cpp file.
ZORVO_TEST(TstInfoTokoPage)
#include "tst_info_toko_page.moc"
