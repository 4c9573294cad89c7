/*
 * Drives the LAN sync pages the way a user does, by typing and tapping, and checks what the user
 * sees (toasts, labels, dialogs) against the server's state and the rows in the shop databases. A
 * case usually builds a desk first, which opens the registry, signs a user in and gives pages and
 * toasts a window, then shows a page in it. The master side is the one LocalServerService instance
 * that page and test share, so a test reads the port and PIN from it after the start. Client pages
 * are given that port and push or pull over loopback; because that work runs off the window's
 * thread, its results are awaited with the QTRY macros. Settings, secret store and address
 * provider are process-wide too, which is why setup order matters.
 */
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "engines.h"
#include "formats/iso_date.h"
#include "lan/lan_protocol.h"
#include "lan/local_server_service.h"
#include "lan_fixture.h"
#include "screens/lan/multi_zorvo_menu_page.h"
#include "screens/lan/multi_zorvo_sync_client_page.h"
#include "screens/shell/screen_catalog.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/busy_overlay.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace ui = zt::ui;
using lan_test::Shops;

namespace {

// A signed-in user, a window the pages and toasts live in, and the shop files.
struct Desk {
    // Members are built in this order, so the registry exists before the shop files are opened.
    // The destructor resets the registry in its body, before the host is destroyed; pages still
    // parented to the host are deleted after that and can't count on a registry in their
    // destructors.
    std::unique_ptr<AppRegistry> registry;
    QWidget host;
    Shops shops;

    // The master's server on a free port, with its master data.
    LocalServerService &startMaster()
    {
        // Port 0 lets the system choose a free port, so callers must read server.port() after this
        // returns and hand that number to the client page. Use it only where the test doesn't
        // switch the server on through the master page.
        LocalServerService &server = LocalServerService::instance();
        server.setPort(0);
        server.startServer();
        shops.seedMaster();
        return server;
    }

    // The role goes into both the user name and the stored role, so "admin" signs in as
    // "user_admin". The order is fixed: permissions are set up and their cache dropped first, the
    // user is inserted next, and only then can the login find that name and PIN. Pages are created
    // after all this, so they see the signed-in user from the start.
    Desk(const QString &homePath, const QString &role = QStringLiteral("admin"))
        : registry(std::make_unique<AppRegistry>(QStringLiteral("sqlite")))
        , shops(homePath)
    {
        // The page switches the server itself.
        LocalServerService::instance().stopServer();
        // A fixed answer makes the address in toasts, labels and the QR code the same on any
        // machine, with or without a network. It is only what the master page shows; the requests
        // in these tests go to loopback addresses.
        LocalServerService::instance().setLocalAddressProviderForTests(
            [] { return std::optional<QString>(QStringLiteral("192.168.1.10")); });
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        const QString username = QStringLiteral("user_") + role;
        AuthService::authRepo().insertUser({ { QStringLiteral("username"), username },
            { QStringLiteral("full_name"), QString(QStringLiteral("Pengguna ") + role) },
            { QStringLiteral("role"), role }, { QStringLiteral("pin"), QStringLiteral("4321") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        AuthService::loginWithUsernameAndPIN(username, QStringLiteral("4321"));
        host.setObjectName(QStringLiteral("lanHost"));
        host.resize(900, 900);
        // Toasts appear in this window, and toast() looks them up under the same widget. Without
        // this call the texts the tests compare would not be found there.
        AwesomeHelper::setToastHost(&host);
        host.show();
        ui::settle();
    }
    // Undoes the shared state in the reverse sense of the constructor. Dialogs left open, for
    // instance by a check that failed halfway, are rejected first; the user and the permission
    // cache go next; events still pending are then handled while the registry exists, and the
    // registry goes last.
    ~Desk()
    {
        // topLevelWidgets() returns a list by value, so a dialog that closes during the loop
        // doesn't disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
        AuthService::resetForTests();
        PermissionService::clearCache();
        ui::settle();
        registry.reset();
    }

    // The host becomes the parent and so the owner of the page; a test deletes a page itself only
    // when it wants it gone early. Changing a widget's parent hides it, so show() has to come
    // after setParent(). Pages shown one after another get the same rectangle and lie on top of
    // each other, but the earlier ones still count as visible.
    template<class T> T *show(T *screen)
    {
        screen->setParent(&host);
        screen->setGeometry(host.rect());
        screen->show();
        ui::settle();
        return screen;
    }

    // Gives an empty string when no toast is up, so a comparison then fails with a readable
    // difference instead of a null pointer. It reads only the current toast: where two actions
    // would give the same text, this can't tell which one spoke.
    QString toast()
    {
        AwesomeToast *t = AwesomeHelper::currentToast(&host);
        return t ? t->message() : QString();
    }
};

// Keeps the event loop running while it looks, because the dialog may open only after the call
// that asked for it has returned. The predicate stores what it finds, so the pointer comes from
// the last look. After three seconds without a match it logs the name and returns null.
QDialog *waitForDialog(const QString &name)
{
    QDialog *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = ui::topLevel<QDialog>(name)) != nullptr; }, 3000))
        qWarning().noquote() << "no dialog" << name;
    return found;
}

// Tells whether something dark was really drawn, not whether a QR code can be read. Sampling every
// fourth pixel both ways looks at one pixel in sixteen: a 200 by 200 pixmap gives 50 x 50 = 2500
// samples, of which at least 51 must be darker than grey level 64. A null pixmap gives no samples
// and so false.
bool hasDarkPixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            dark += qGray(image.pixel(x, y)) < 64;
    return dark > 50;
}

// The system's keychain refusing every write.
class PagesLockedKeychain final : public SecretStore {
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    // The text thrown here comes back word for word in the client page's key problem label, where
    // aKeychainThatKeepsNoKeyIsSaidOnTheClientPage() looks for it; change both together. Since
    // read() has nothing to give either, the page can't fall back on a key stored before.
    void write(const QString &, const QString &) override { throw DbError(QStringLiteral("Keychain terkunci")); }
    void remove(const QString &) override { }
};

} // namespace

// Qt Test runs the private slots as cases, and a slot with a _data twin once per row of that
// table. A failed QVERIFY or QCOMPARE returns from the slot at once, so cleanup that must happen
// anyway belongs in a destructor such as the desk's, not at the end of the case.
class TstLanPages : public zt::TestCase {
    Q_OBJECT

private slots:
    void onlyAdministratorsAndOwnersGetIn_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("owner") << QStringLiteral("owner") << true;
        // Any role besides the two above would do for a refusal; this row uses the string "zorvo",
        // and it is the only one that expects the pages to stay closed.
        QTest::newRow("cashier") << QStringLiteral("zorvo") << false;
    }
    void onlyAdministratorsAndOwnersGetIn()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        Desk desk(home().path(), role);
        QWidget *menu = desk.show(ScreenCatalog::create(QStringLiteral("MultiZorvoMenuPage")));
        QWidget *client = desk.show(ScreenCatalog::create(QStringLiteral("MultiZorvoSyncClientPage")));
        ui::settle();
        // Both pages go through the same two checks. The refusal label must be there exactly when
        // the role is not allowed, and the working controls exactly when it is. The two buttons
        // are joined with "or" because the master page is known by its server button and the
        // client page by its pull button.
        for (QWidget *page : { menu, client }) {
            QCOMPARE(ui::find<QLabel>(page, "multiZorvoRefused") != nullptr, !allowed);
            QCOMPARE(ui::find<QPushButton>(page, "serverToggleButton") != nullptr
                    || ui::find<QPushButton>(page, "tarikDataButton") != nullptr,
                allowed);
        }
        if (!allowed)
            QCOMPARE(desk.toast(), QStringLiteral("Akses ditolak! Menu Multi Zorvo hanya untuk Admin atau Owner."));
    }

    void theDisclaimerComesFirst_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agree") << true;
        QTest::newRow("decline") << false;
    }
    void theDisclaimerComesFirst()
    {
        QFETCH(bool, agree);
        Desk desk(home().path());
        QWidget *page = desk.show(ScreenCatalog::create(QStringLiteral("MultiZorvoDisclaimerDialog")));
        QDialog *dialog = waitForDialog(QStringLiteral("multiZorvoDisclaimerDialog"));
        QCOMPARE(ui::need<QLabel>(dialog, "disclaimerSection5")->text(),
            QStringLiteral("5. Penolakan Tanggung Jawab (Disclaimer)"));
        zt::saveScreenshot(dialog, QStringLiteral("lan_disclaimer"));
        // The pointer turns null if the dialog is deleted after closing. The wait below therefore
        // accepts both endings, deleted or merely hidden, without touching freed memory.
        QPointer<QDialog> watch(dialog);
        ui::tap(ui::need<QPushButton>(dialog, agree ? "disclaimerAgree" : "disclaimerCancel"));
        QTRY_VERIFY(!watch || !watch->isVisible());
        // Checked for both rows: after declining, too, the page behind the dialog has its server
        // button.
        QVERIFY(ui::find<QPushButton>(page, "serverToggleButton"));
    }

    // A client's sale past the master's stock is stored, and the master's
    // page says so.
    void theMasterSaysWhatAPushTookPastItsStock()
    {
        Desk desk(home().path());
        auto *page = desk.show(new MultiZorvoMenuPage);
        QLabel *note = ui::need<QLabel>(page, "lastPushNoteLabel");
        QVERIFY(!note->isVisible());
        ui::tap(ui::need<QPushButton>(page, "serverToggleButton"));
        LocalServerService &server = LocalServerService::instance();
        // The page has already started the server, so the master data is seeded directly;
        // startMaster() would start it a second time.
        desk.shops.seedMaster();
        // One sale of 25 bottles at 5000, which makes the 125000 in subtotal, total and payment.
        // The note expects -5 afterwards, so the seeded stock of product 101 is 20: 20 - 25 = -5.
        // Changing the seed or the quantity changes the expected text.
        const lan_test::HttpAnswer answer = lan_test::push(server.port(), server.sessionPin(),
            "{\"client_kup\":\"BELAKANG\",\"transactions\":[{\"header\":{\"no_faktur\":\"INV/1\",\"tanggal\":"
            "\"2026-12-15T10:00:00.000\",\"total\":125000,\"bayar\":125000,\"status\":\"completed\"},"
            "\"details\":[{\"id_produk\":101,\"nama_produk\":\"Teh Botol\",\"harga\":5000,\"jumlah\":25,"
            "\"subtotal\":125000}]}]}");
        QCOMPARE(answer.status, 200);
        ui::settle();
        const QString said
            = QStringLiteral("Penjualan dari perangkat BELAKANG sudah terjadi dan disimpan walau stok di "
                             "Master kurang; stok sekarang minus: Teh Botol -5. Periksa stok.");
        // Label and toast carry the same sentence: the toast passes, while the label is still
        // there for someone who comes to the till later.
        QCOMPARE(note->text(), said);
        QVERIFY(note->isVisible());
        QCOMPARE(desk.toast(), said);
        zt::saveScreenshot(&desk.host, QStringLiteral("lan_master_past_stock"));
    }

    // Enter agrees to the terms as the standing-out button says, wherever the
    // focus is; "Batal" is clicked, never pressed by Enter.
    void enterAgreesToTheTerms_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("as opened") << QString();
        QTest::newRow("focus on Batal") << QStringLiteral("disclaimerCancel");
    }
    void enterAgreesToTheTerms()
    {
        QFETCH(QString, focus);
        Desk desk(home().path());
        desk.show(ScreenCatalog::create(QStringLiteral("MultiZorvoDisclaimerDialog")));
        QDialog *dialog = waitForDialog(QStringLiteral("multiZorvoDisclaimerDialog"));
        QVERIFY(dialog);
        // QDialog reports 0 for rejected and 1 for accepted, so -1 means that finished() has not
        // come yet and can't be mistaken for "Batal".
        int result = -1;
        connect(dialog, &QDialog::finished, this, [&result](int r) { result = r; });
        // A real key press goes to the widget with the focus, so the test sends it there and to
        // the dialog itself only if nothing has it. In the second row that is the cancel button,
        // and Enter must still end in Accepted.
        QWidget *target = dialog;
        if (!focus.isEmpty()) {
            target = ui::need<QPushButton>(dialog, focus.toLatin1().constData());
            target->setFocus();
        } else if (QWidget *f = dialog->focusWidget()) {
            target = f;
        }
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE(result, int(QDialog::Accepted));
    }

    void theMasterSwitchesItsServerOnAndOff()
    {
        Desk desk(home().path());
        auto *page = desk.show(new MultiZorvoMenuPage);
        QVERIFY(ui::need<QWidget>(page, "masterSection")->isVisible());
        QVERIFY(!ui::need<QLabel>(page, "pairingQr")->isVisible());
        QCOMPARE(ui::need<QPushButton>(page, "serverToggleButton")->text(), QStringLiteral("Nyalakan Server Master"));

        ui::tap(ui::need<QPushButton>(page, "serverToggleButton"));
        LocalServerService &server = LocalServerService::instance();
        QVERIFY(server.isRunning());
        const QString pin = server.sessionPin();
        QCOMPARE(desk.toast(), QStringLiteral("Server Master berjalan di IP: 192.168.1.10"));
        QCOMPARE(ui::need<QLabel>(page, "pairingIp")->text(), QStringLiteral("IP Master: 192.168.1.10"));
        QVERIFY(ui::need<QLabel>(page, "pairingPin")->text().contains(pin));
        QLabel *qr = ui::need<QLabel>(page, "pairingQr");
        QVERIFY(qr->isVisible());
        // The tooltip holds the same text as the code, address and PIN with a bar between, so the
        // test can compare the content without decoding the picture. It is also the form the
        // client page's address field takes apart. The pixel check below covers what the tooltip
        // can't: that an image was drawn.
        QCOMPARE(qr->toolTip(), QStringLiteral("192.168.1.10|") + pin);
        QVERIFY(hasDarkPixels(qr->pixmap()));
        QCOMPARE(ui::need<QPushButton>(page, "serverToggleButton")->text(), QStringLiteral("Matikan Server"));
        zt::saveScreenshot(page, QStringLiteral("lan_master_running"));

        // A page opened later finds the same run and PIN.
        auto *again = desk.show(new MultiZorvoMenuPage);
        // The second page never pressed the button. It has to take the address and PIN from the
        // server that is already running, not start a new run with another PIN.
        QCOMPARE(ui::need<QLabel>(again, "pairingQr")->toolTip(), QStringLiteral("192.168.1.10|") + pin);
        delete again;

        ui::tap(ui::need<QPushButton>(page, "serverToggleButton"));
        // Checked straight after the tap, with no waiting: switching off has to be finished when
        // the click handler returns. The QR label is hidden rather than deleted, so the pointer
        // taken earlier is still good below.
        QVERIFY(!server.isRunning());
        QCOMPARE(desk.toast(), QStringLiteral("Server Sync Master dimatikan"));
        QVERIFY(!qr->isVisible());
        QCOMPARE(ui::need<QLabel>(page, "serverStatus")->text(),
            QStringLiteral("Server Sync Belum Aktif\nNyalakan untuk mengizinkan Client menarik/menyetor data."));
    }

    void aFailedStartLeavesTheServerOff_data()
    {
        QTest::addColumn<bool>("address");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no local address")
            << false << QStringLiteral("Gagal mendapatkan IP Lokal. Pastikan WiFi terhubung.");
        // Only the start of the message is compared, because the port number that follows is
        // different on each run.
        QTest::newRow("port taken") << true << QStringLiteral("Gagal menjalankan server: Port ");
    }
    void aFailedStartLeavesTheServerOff()
    {
        QFETCH(bool, address);
        QFETCH(QString, toast);
        Desk desk(home().path());
        LocalServerService &server = LocalServerService::instance();
        // Has to come after the desk is built, whose constructor installs a provider that always
        // finds an address.
        if (!address)
            server.setLocalAddressProviderForTests([] { return std::optional<QString>(); });
        // Holds the port for as long as the case runs, so the master can't listen on it. The port
        // is taken in both rows; the first row thus also shows that a missing address is what the
        // user is told about, even when the port would fail as well.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
        server.setPort(taken.serverPort());
        auto *page = desk.show(new MultiZorvoMenuPage);
        ui::tap(ui::need<QPushButton>(page, "serverToggleButton"));
        QVERIFY2(desk.toast().startsWith(toast), qPrintable(desk.toast()));
        QVERIFY(!server.isRunning());
        QVERIFY(!ui::need<QLabel>(page, "pairingQr")->isVisible());
        QCOMPARE(ui::need<QPushButton>(page, "serverToggleButton")->text(), QStringLiteral("Nyalakan Server Master"));
    }

    void tooManyWrongPinsAskTheAdministrator()
    {
        Desk desk(home().path());
        auto *page = desk.show(new MultiZorvoMenuPage);
        LocalServerService &server = LocalServerService::instance();
        server.setPort(0);
        ui::tap(ui::need<QPushButton>(page, "serverToggleButton"));
        const QString old = server.sessionPin();
        QVERIFY(!ui::need<QWidget>(page, "pinRenewalBox")->isVisible());
        for (int a = 0; a < LocalServerService::kAskRenewalAfter; ++a) {
            const QHostAddress from(QStringLiteral("127.0.0.%1").arg(100 + a / 5));
            lan_test::rawRequest(
                server.port(), "GET", "/api/sync/master-data", { { "X-Sync-Token", "ZZZZZZ" } }, {}, from);
        }
        ui::settle();
        // Asked, not renewed: the pairing stays as it was.
        QCOMPARE(server.sessionPin(), old);
        QVERIFY(ui::need<QWidget>(page, "pinRenewalBox")->isVisible());
        QCOMPARE(ui::need<QLabel>(page, "pairingQr")->toolTip(), QStringLiteral("192.168.1.10|") + old);
        zt::saveScreenshot(page, QStringLiteral("lan_master_pin_renewal_asked"));

        // The administrator renews: a new PIN in the QR code, the question gone.
        ui::tap(ui::need<QPushButton>(page, "renewPinButton"));
        ui::settle();
        // The new PIN must show up in three places at once: the server's session, the QR code and
        // the closed question. A code still carrying the old PIN would pair no new client.
        QVERIFY(server.sessionPin() != old);
        QVERIFY(!ui::need<QWidget>(page, "pinRenewalBox")->isVisible());
        QCOMPARE(ui::need<QLabel>(page, "pairingQr")->toolTip(), QStringLiteral("192.168.1.10|") + server.sessionPin());
    }

    void theServerEngineNeedsNoLanSync()
    {
        Desk desk(home().path());
        // The server engine chosen, before its registry is built.
        desk.registry.reset();
        // The page reads the choice of engine when it is built, so the setting is written first.
        // The case builds no registry for the new engine: the notice and the disabled button must
        // come without one.
        QSettings().setValue(QStringLiteral("desktop_db_engine"), QStringLiteral("mysql"));
        auto *page = desk.show(new MultiZorvoMenuPage);
        QVERIFY(ui::need<QLabel>(page, "sharedDatabaseNotice")->isVisible());
        QCOMPARE(ui::need<QLabel>(page, "sharedDatabaseNotice")->text(), lan::kSharedDatabaseText);
        QVERIFY(!ui::need<QPushButton>(page, "serverToggleButton")->isEnabled());
        QVERIFY(!LocalServerService::instance().isRunning());
        zt::saveScreenshot(page, QStringLiteral("lan_master_shared_database"));
    }

    void saveSettingsChecksTheCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("toast");
        // An empty value here means the save is refused. The test then expects the old code OLD
        // and the master role to remain, whatever the row typed or chose.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("openShiftOf"); // a device code with an open shift here
        QTest::newRow("trimmed and upper-cased")
            << QStringLiteral("  m-01 ") << false << QStringLiteral("Pengaturan disimpan!") << QStringLiteral("M-01")
            << QString();
        QTest::newRow("client role") << QStringLiteral("c-02") << true << QStringLiteral("Pengaturan disimpan!")
                                     << QStringLiteral("C-02") << QString();
        QTest::newRow("empty") << QStringLiteral("   ") << true
                               << QStringLiteral("KUP (Kode Unik Perangkat) tidak boleh kosong") << QString()
                               << QString();
        QTest::newRow("inner blank") << QStringLiteral("C 01") << true
                                     << QStringLiteral("KUP tidak boleh mengandung spasi") << QString() << QString();
        // The time in the message is the shift's waktu_buka, stored as 2026-12-15T08:00:00.000 and
        // shown as 15/12/2026 08:00. It is the shift under the current code OLD that blocks, not
        // one under the new code DEPAN.
        QTest::newRow("shift open under the code")
            << QStringLiteral("DEPAN") << false
            << QStringLiteral("KUP tidak dapat diganti selama shift kasir yang dibuka dengan KUP OLD (sejak "
                              "15/12/2026 08:00) masih terbuka di PC ini. Tutup shift itu dulu, lalu ganti KUP.")
            << QString() << QStringLiteral("OLD");
        // The shift belongs to KASIR-2 while this device is OLD, so changing the code here orphans
        // nothing and is allowed.
        QTest::newRow("shift open on another device")
            << QStringLiteral("DEPAN") << false << QStringLiteral("Pengaturan disimpan!") << QStringLiteral("DEPAN")
            << QStringLiteral("KASIR-2");
        // "old" becomes OLD before it is compared, so this is no change of code and the open shift
        // doesn't stand in the way.
        QTest::newRow("same code again with a shift open")
            << QStringLiteral("old") << false << QStringLiteral("Pengaturan disimpan!") << QStringLiteral("OLD")
            << QStringLiteral("OLD");
    }
    void saveSettingsChecksTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, client);
        QFETCH(QString, toast);
        QFETCH(QString, stored);
        QFETCH(QString, openShiftOf);
        Desk desk(home().path());
        // Set before the page is built, since the page fills its field from the settings when it
        // opens.
        DeviceSettingsService::instance().setKup(QStringLiteral("OLD"));
        if (!openShiftOf.isEmpty())
            desk.shops.master().insert(QStringLiteral("kas_sesi"),
                { { QStringLiteral("user_id"), 1 },
                    { QStringLiteral("waktu_buka"), QStringLiteral("2026-12-15T08:00:00.000") },
                    { QStringLiteral("status"), QStringLiteral("OPEN") }, { QStringLiteral("kup"), openShiftOf },
                    { QStringLiteral("created_at"), QStringLiteral("2026-12-15T08:00:00.000") } });
        auto *page = desk.show(new MultiZorvoMenuPage);
        QCOMPARE(ui::need<QLineEdit>(page, "kupField")->text(), QStringLiteral("OLD"));
        if (client) {
            ui::tap(ui::need<QRadioButton>(page, "roleClientRadio"));
            QVERIFY(ui::need<QWidget>(page, "clientSection")->isVisible());
            QVERIFY(!ui::need<QWidget>(page, "masterSection")->isVisible());
        }
        QLineEdit *field = ui::need<QLineEdit>(page, "kupField");
        field->clear();
        ui::type(field, typed);
        ui::tap(ui::need<QPushButton>(page, "saveDeviceSettingsButton"));
        QCOMPARE(desk.toast(), toast);
        // The field keeps what was typed even when something else is stored: "  m-01 " stays in
        // the box while M-01 goes into the settings. After a refusal the user can thus correct the
        // text instead of typing it again.
        QCOMPARE(field->text(), typed);
        DeviceSettingsService &device = DeviceSettingsService::instance();
        QCOMPARE(device.getKup(), stored.isEmpty() ? QStringLiteral("OLD") : stored);
        // Code and role are saved together or not at all. In the "empty" and "inner blank" rows
        // the client role was already chosen on the page, yet the device stays a master because
        // the code was refused.
        QCOMPARE(device.getDeviceRole(), client && !stored.isEmpty() ? DeviceRole::client : DeviceRole::master);
        if (client && !stored.isEmpty())
            zt::saveScreenshot(page, QStringLiteral("lan_client_role"));
    }

    // On a shop server the shifts live on the server: the till's open shift
    // there keeps its code, though this PC's file has
    // no shift at all.
    void theCodeIsKeptWhileTheServerHoldsItsOpenShift()
    {
        std::optional<MysqlConnectionSettings> server = zt::testMysqlSettings();
        // Without a test server the case is skipped, unless the run demands MariaDB; then its
        // absence is a failure, so that a run meant to cover the server can't pass by skipping.
        if (!server) {
            if (zt::mysqlRequired())
                QFAIL("MariaDB test server missing (ZORVO_TEST_MYSQL_* not set; ZORVO_SKIP_MYSQL=1 skips)");
            QSKIP("MariaDB test server not running");
        }
        // The process id in the name gives each running test program a database of its own, so two
        // at once don't drop each other's tables.
        server->database = QStringLiteral("zt_lan_kup_%1").arg(QCoreApplication::applicationPid());
        // Installed before the settings are saved, so that whatever saving puts in the secret
        // store lands in this one and not in the keychain of the person running the tests. The
        // pool is closed after saving, so that connections made with earlier settings aren't used
        // again.
        SecretStore::install(std::make_unique<MemorySecretStore>());
        MySQLHelper::saveSettings(*server);
        MySQLHelper::closePool();
        {
            // No desk: its LAN master does not run on a shared database.
            AppRegistry registry(QStringLiteral("mysql"));
            PermissionService::initializeDefaultPermissions();
            PermissionService::clearCache();
            AuthService::authRepo().insertUser({ { QStringLiteral("username"), QStringLiteral("pemilik") },
                { QStringLiteral("full_name"), QStringLiteral("Pemilik") },
                { QStringLiteral("role"), QStringLiteral("admin") }, { QStringLiteral("pin"), QStringLiteral("4321") },
                { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
            QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("pemilik"), QStringLiteral("4321")));
            DeviceSettingsService::instance().setKup(QStringLiteral("KASIR-1"));
            // The open shift goes only into the server's database, under the code this device has.
            // The count on the next check proves the local file has none, so a refusal can only
            // come from having asked the server.
            MySQLHelper::pool().insert(QStringLiteral("kas_sesi"),
                { { QStringLiteral("user_id"), AuthService::currentUser()->id },
                    { QStringLiteral("waktu_buka"), QStringLiteral("2026-12-15T08:00:00.000") },
                    { QStringLiteral("status"), QStringLiteral("OPEN") },
                    { QStringLiteral("kup"), QStringLiteral("KASIR-1") },
                    { QStringLiteral("created_at"), QStringLiteral("2026-12-15T08:00:00.000") } });
            QCOMPARE(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM kas_sesi")).toInt(), 0);
            QWidget host;
            host.resize(900, 900);
            AwesomeHelper::setToastHost(&host);
            host.show();
            auto *page = new MultiZorvoMenuPage(&host);
            page->setGeometry(host.rect());
            page->show();
            ui::settle();
            QLineEdit *field = ui::need<QLineEdit>(page, "kupField");
            field->clear();
            ui::type(field, QStringLiteral("KASIR-9"));
            ui::tap(ui::need<QPushButton>(page, "saveDeviceSettingsButton"));
            AwesomeToast *toast = AwesomeHelper::currentToast(&host);
            QCOMPARE(toast ? toast->message() : QString(),
                QStringLiteral("KUP tidak dapat diganti selama shift kasir yang dibuka dengan KUP KASIR-1 (sejak "
                               "15/12/2026 08:00) masih terbuka di PC ini. Tutup shift itu dulu, lalu ganti KUP."));
            QCOMPARE(DeviceSettingsService::instance().getKup(), QStringLiteral("KASIR-1"));
            // The page goes while user and registry still exist. Host and registry follow at the
            // end of the block, in that order, and only then is the pool closed and the database
            // dropped: nothing may still be using it.
            delete page;
            AuthService::resetForTests();
            PermissionService::clearCache();
        }
        MySQLHelper::closePool();
        MysqlDatabase::openServer(*server)->exec(
            QStringLiteral("DROP DATABASE IF EXISTS ") + MySQLHelper::quoteIdentifier(server->database));
    }

    // A master that is not running: the push fails in Indonesian, the toast
    // stays long enough to read it, and the sale still waits, counted.
    void aFailedPushIsToldInIndonesianLongEnoughToRead()
    {
        Desk desk(home().path());
        Shops &shops = desk.shops;
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        // Listening for a moment yields a port that is free on this machine; closing it again
        // leaves nobody there, so the connection fails quickly instead of running into a timeout.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, shops.clientSource(), port));
        ui::settle();
        QLabel *unsent = ui::need<QLabel>(page, "unsentCountLabel");
        QCOMPARE(unsent->text(), QStringLiteral("Belum dikirim ke Master: 1 transaksi."));
        ui::type(ui::need<QLineEdit>(page, "masterAddressField"), QStringLiteral("127.0.0.1|ABCDEF"));
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        QTRY_VERIFY(!BusyOverlay::of(page)->isVisible());
        const QString toast = desk.toast();
        QVERIFY2(toast.startsWith(QStringLiteral("Gagal mengirim transaksi: Tidak dapat terhubung ke Master: Master di "
                                                 "127.0.0.1:")),
            qPrintable(toast));
        // The network layer's own error text is English ("Connection refused"). This guards
        // against it being appended to the Indonesian message.
        QVERIFY2(!toast.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(toast));
        AwesomeToast *shown = AwesomeHelper::currentToast(&desk.host);
        QVERIFY(shown);
        QVERIFY2(shown->shownForMs() >= 5000, qPrintable(QString::number(shown->shownForMs())));
        QCOMPARE(unsent->text(), QStringLiteral("Belum dikirim ke Master: 1 transaksi."));
        zt::saveScreenshot(&desk.host, QStringLiteral("lan_client_push_failed"));
    }

    // A keychain that keeps no key: the client's page says why the master
    // does not know this PC and what to do, after the push and when opened.
    void aKeychainThatKeepsNoKeyIsSaidOnTheClientPage()
    {
        Desk desk(home().path());
        Shops &shops = desk.shops;
        LocalServerService &server = desk.startMaster();
        // Something has to be waiting, or the push would end with "nothing to send" without
        // contacting the master, and no device key would be offered for storing.
        shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        // In place before the push, because that is when the key from the master is to be stored.
        // The label is hidden at first, as no problem has been recorded yet, and appears once the
        // failed write is noted.
        SecretStore::install(std::make_unique<PagesLockedKeychain>());
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, shops.clientSource(), server.port()));
        QLabel *problem = ui::need<QLabel>(page, "deviceKeyProblemLabel");
        QVERIFY(!problem->isVisible());
        ui::type(ui::need<QLineEdit>(page, "masterAddressField"), QStringLiteral("127.0.0.1|") + server.sessionPin());
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        QTRY_VERIFY(problem->isVisible());
        QVERIFY2(
            problem->text().startsWith(QStringLiteral("Kunci perangkat dari Master tidak dapat disimpan di "
                                                      "keychain sistem: Keychain terkunci. Selama itu Master tidak "
                                                      "menerima pembayaran cicilan/hutang dari PC ini")),
            qPrintable(problem->text()));
        zt::saveScreenshot(&desk.host, QStringLiteral("lan_client_keychain"));
        // The store and the recorded problem belong to the process, not to the desk. Left as they
        // are, the problem would show up on client pages opened by later cases.
        SecretStore::install(nullptr);
        DeviceSettingsService::instance().setDeviceKeyProblem({});
    }

    void theClientPullsAndPushesWithToasts()
    {
        Desk desk(home().path());
        Shops &shops = desk.shops;
        LocalServerService &server = desk.startMaster();
        shops.seedClientOwn();
        DeviceSettingsService::instance().setKup(QStringLiteral("C-09"));
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, shops.clientSource(), server.port()));
        QLineEdit *address = ui::need<QLineEdit>(page, "masterAddressField");
        ui::type(address, QStringLiteral("  127.0.0.1 |  ") + server.sessionPin().toLower() + QStringLiteral(" "));

        // Nothing unsent: the master is not asked.
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        QCOMPARE(address->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ui::need<QLineEdit>(page, "masterPinField")->text(), server.sessionPin());
        QTRY_COMPARE(desk.toast(), QStringLiteral("Tidak ada transaksi baru yang perlu dikirim."));

        // A pull asks first; declining changes nothing.
        ui::tap(ui::need<QPushButton>(page, "tarikDataButton"));
        ui::tap(ui::need<QPushButton>(waitForDialog(QStringLiteral("confirmPull")), "confirmPullNo"));
        // Product 3 is the client's own and stands for its old data: still there after declining,
        // gone after the pull. Product 101 comes from the master and shows that the new data
        // arrived.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 1);

        ui::tap(ui::need<QPushButton>(page, "tarikDataButton"));
        // The pull overwrites this device, not the master: the title says so.
        QCOMPARE(ui::need<QLabel>(waitForDialog(QStringLiteral("confirmPull")), "confirmPullTitle")->text(),
            QStringLiteral("Timpa Data Perangkat Ini?"));
        zt::saveScreenshot(waitForDialog(QStringLiteral("confirmPull")), QStringLiteral("lan_confirm_pull"));
        ui::tap(ui::need<QPushButton>(waitForDialog(QStringLiteral("confirmPull")), "confirmPullYes"));
        // Asked and stored off the window's thread: the press returns at
        // once, with the page marked busy, and a second press does nothing.
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 1);
        // The checks up to the next QTRY run without returning to a long wait, so they see the
        // page in the middle of the pull. The absent dialog shows that the second press did not
        // even ask.
        QVERIFY(BusyOverlay::of(page) && BusyOverlay::of(page)->isVisible());
        zt::saveScreenshot(page->window(), QStringLiteral("lan_client_pulling"));
        ui::tap(ui::need<QPushButton>(page, "tarikDataButton"));
        QVERIFY(!ui::topLevel<QDialog>(QStringLiteral("confirmPull")));
        QTRY_COMPARE(desk.toast(), QStringLiteral("Data Master lokal telah ditimpa dengan data dari Server Master."));
        QVERIFY(!BusyOverlay::of(page)->isVisible());
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 3")), 0);
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM produk WHERE id = 101")), 1);

        // A sale made on the client goes to the master; a pull waits for it.
        shops.clientSale(QStringLiteral("INV/001"), 101, 2, 5000);
        ui::tap(ui::need<QPushButton>(page, "tarikDataButton"));
        ui::tap(ui::need<QPushButton>(waitForDialog(QStringLiteral("confirmPull")), "confirmPullYes"));
        // A pull replaces the client's data, so it is refused while a sale is unsent; the sale
        // must still be counted afterwards. Only the push below clears the way.
        QTRY_VERIFY(desk.toast().startsWith(QStringLiteral("Gagal menarik data: Setor transaksi dulu")));
        QLabel *unsent = ui::need<QLabel>(page, "unsentCountLabel");
        QCOMPARE(unsent->text(), QStringLiteral("Belum dikirim ke Master: 1 transaksi."));
        zt::saveScreenshot(page, QStringLiteral("lan_client_unsent"));
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        // Under the toast's own "Berhasil!" title, said once.
        QTRY_COMPARE(desk.toast(), QStringLiteral("1 transaksi dikirim ke Master: 1 baru, 0 sudah ada di Master."));
        QCOMPARE(unsent->text(), QStringLiteral("Semua transaksi sudah dikirim ke Master."));
        // Sent again (its reply lost): the master says it had it.
        shops.client().exec(QStringLiteral("UPDATE penjualan SET is_synced = 0"));
        // The sale was marked unsent again above, so the client sends the same one twice. The
        // master must report 0 new and 1 known, and hold a single row under the number made of
        // device code and invoice, C-09-INV/001.
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        QTRY_COMPARE(desk.toast(), QStringLiteral("1 transaksi dikirim ke Master: 0 baru, 1 sudah ada di Master."));
        QCOMPARE(shops.count(
                     shops.master(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE no_faktur = 'C-09-INV/001'")),
            1);
        zt::saveScreenshot(page, QStringLiteral("lan_client_pushed"));

        // A wrong PIN shows the master's words.
        QLineEdit *pin = ui::need<QLineEdit>(page, "masterPinField");
        pin->setText(QStringLiteral("ZZZZZZ"));
        ui::tap(ui::need<QPushButton>(page, "tarikDataButton"));
        ui::tap(ui::need<QPushButton>(waitForDialog(QStringLiteral("confirmPull")), "confirmPullYes"));
        QTRY_COMPARE(desk.toast(), QStringLiteral("Gagal menarik data: ") + lan::kWrongPin);
    }

    // A backlog of weeks goes in parts off the window's thread: the press
    // returns at once with both buttons off and the overlay telling how far
    // it got, the window's own timer keeps firing, a second press sends
    // nothing, and every sale reaches the master once.
    void aLongPushRunsOffTheWindow()
    {
        Desk desk(home().path());
        Shops &shops = desk.shops;
        LocalServerService &server = desk.startMaster();
        constexpr int kSales = 1100;
        // One transaction around the inserts saves a commit for each of the 1100 sales. The
        // numbers are padded to five digits, from INV/00001 to INV/01100.
        shops.client().transaction([&] {
            for (int i = 1; i <= kSales; ++i)
                shops.clientSale(QStringLiteral("INV/%1").arg(i, 5, 10, QChar(u'0')), 102, 1, 7000);
        });
        // The sales were made before the code was set, yet they are expected at the master as
        // C-07-INV/...; the prefix thus comes from the code in force when they are sent.
        DeviceSettingsService::instance().setKup(QStringLiteral("C-07"));
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, shops.clientSource(), server.port()));
        ui::settle();
        ui::type(ui::need<QLineEdit>(page, "masterAddressField"), QStringLiteral("127.0.0.1|") + server.sessionPin());
        QPushButton *push = ui::need<QPushButton>(page, "setorTransaksiButton");
        QPushButton *pull = ui::need<QPushButton>(page, "tarikDataButton");

        int ticks = 0;
        QStringList shown;
        QTimer tick;
        tick.setInterval(1);
        // This timer lives on the window's thread, so it fires only while that thread is free:
        // ticks going up after the press prove the push did not block it. It also notes each new
        // overlay text once, the only way to check progress that has been replaced by the time the
        // push ends.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (BusyOverlay *o = BusyOverlay::of(page); o && o->isVisible() && !shown.contains(o->text()))
                shown << o->text();
        });
        tick.start();
        // Taken just before the press, so the setup isn't counted. With 1100 sales, even one
        // statement per sale over the window's handle would go far past the limit of 20 checked
        // below.
        const qint64 onTheWindow = shops.client().statementCount();
        ui::tap(push);
        QVERIFY(BusyOverlay::of(page) && BusyOverlay::of(page)->isVisible());
        QVERIFY(!push->isEnabled());
        QVERIFY(!pull->isEnabled());
        QVERIFY(desk.toast().isEmpty());
        // Separates ticks that came during the tap itself from those that come while the push is
        // running.
        const int ticksAtPress = ticks;
        push->click(); // disabled: nothing happens
        QTRY_VERIFY_WITH_TIMEOUT(!BusyOverlay::of(page)->isVisible(), 60000);
        tick.stop();
        // Read and marked over the push's own connection: the window's
        // handle only counts what is left afterwards.
        QVERIFY2(shops.client().statementCount() - onTheWindow < 20,
            qPrintable(QString::number(shops.client().statementCount() - onTheWindow)));
        QCOMPARE(desk.toast(),
            QStringLiteral("%1 transaksi dikirim ke Master: %1 baru, 0 sudah ada di Master.").arg(kSales));
        QVERIFY2(ticks > ticksAtPress, qPrintable(QString::number(ticks)));
        // Shows that the backlog goes in parts and that the user is told in between: the first 500
        // of 1100, written 1.100 in Indonesian. A change of the part size changes this text.
        QVERIFY2(shown.contains(QStringLiteral("Mengirim transaksi ke Master... 500 dari 1.100")),
            qPrintable(shown.join(u'|')));
        QVERIFY(push->isEnabled());
        QVERIFY(pull->isEnabled());
        // Counting equal to the number made rules out both loss and doubling: a sale sent again in
        // a later part would have to be recognised, and one left out would be missing here. The
        // client's own count below must agree that nothing waits.
        QCOMPARE(shops.count(shops.master(),
                     QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE no_faktur LIKE 'C-07-INV/%'")),
            qint64(kSales));
        QCOMPARE(shops.count(shops.client(), QStringLiteral("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0")),
            qint64(0));
        QCOMPARE(ui::need<QLabel>(page, "unsentCountLabel")->text(),
            QStringLiteral("Semua transaksi sudah dikirim ke Master."));
    }

    void theClientPageChecksItsFields_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no address") << QString() << QStringLiteral("ABCDEF")
                                    << QStringLiteral("IP Master tidak boleh kosong");
        QTest::newRow("no pin") << QStringLiteral("192.168.1.10") << QString()
                                << QStringLiteral("PIN Keamanan Sesi Master wajib diisi (atau Scan QR Master)");
        QTest::newRow("address with a path") << QStringLiteral("192.168.1.10/x") << QStringLiteral("ABCDEF")
                                             << QStringLiteral("IP Master tidak valid. Contoh: 192.168.1.10");
    }
    void theClientPageChecksItsFields()
    {
        QFETCH(QString, address);
        QFETCH(QString, pin);
        QFETCH(QString, toast);
        Desk desk(home().path());
        // An unsent sale makes sure the push gets past "nothing to send", so the toast seen is the
        // one about the fields.
        desk.shops.clientSale(QStringLiteral("INV/001"), 101, 1, 5000);
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, desk.shops.clientSource(), 1));
        // Both boxes are set directly, so the address is taken as it stands and doesn't bring a
        // PIN along. The toast is compared right after the press, without waiting: a bad field
        // must be reported before any connection is tried, which is why port 1 will do here.
        ui::need<QLineEdit>(page, "masterAddressField")->setText(address);
        ui::need<QLineEdit>(page, "masterPinField")->setText(pin);
        ui::tap(ui::need<QPushButton>(page, "setorTransaksiButton"));
        QCOMPARE(desk.toast(), toast);
    }

    void theScannerButtonShowsTheCameraFrame()
    {
        Desk desk(home().path());
        auto *page = desk.show(new MultiZorvoSyncClientPage(nullptr, desk.shops.clientSource(), 1));
        QWidget *view = ui::need<QWidget>(page, "scannerView");
        QVERIFY(!view->isVisible());
        // The same button opens and closes the view, so it is pressed twice. Only the frame's
        // visibility is checked, which needs no camera on the test machine.
        ui::tap(ui::need<QWidget>(page, "scannerButton"));
        QVERIFY(view->isVisible());
        zt::saveScreenshot(page, QStringLiteral("lan_client_scanner"));
        ui::tap(ui::need<QWidget>(page, "scannerButton"));
        QVERIFY(!view->isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it, where the full class is known.
ZORVO_TEST(TstLanPages)
#include "tst_lan_pages.moc"
