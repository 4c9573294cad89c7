/*
 * Tests the first set-up of a shop, from the start-up chain to the signed-in shell. Tests that run
 * the whole app wait in openSetup() for the set-up page, then work on its form, consent box, links
 * and create button. Pressing that button checks the fields and opens a warning; confirming it
 * writes the administrator and opens the shell if the user name is free, while cancelling writes
 * nothing. Form supplies valid values, so a test changes just the part it is about, and the
 * results are read back from the users table.
 */
#include "database/mysql_helper.h"
#include "platform/platform_plugins.h"
#include "screens/auth/pin_setup_page.h"
#include "screens/settings/db_settings_page.h"
#include "screenshot_ui.h"
#include "services/app_registry.h"
#include "services/maker_services.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace zt_signin;

namespace {

// Together these values pass the form's checks. The master PIN differs from the PIN, so a mix-up
// of the two would show when the saved row is read.
struct Form {
    QString fullName = QStringLiteral("Budi Santoso");
    QString username = QStringLiteral("budi");
    QString pin = QStringLiteral("1234");
    QString confirm = QStringLiteral("1234");
    QString master = QStringLiteral("9876");
};

// type() has to replace what a field holds and not append to it: formChecks() fills the form, then
// types "" over one field and expects it to be blank.
void fill(QWidget *page, const Form &f)
{
    zt::ui::type(page, "fullNameField", f.fullName);
    zt::ui::type(page, "usernameField", f.username);
    zt::ui::type(page, "pinField", f.pin);
    zt::ui::type(page, "pinConfirmField", f.confirm);
    zt::ui::type(page, "masterPinField", f.master);
}

// Counts accounts of any role. A test that first adds a cashier with addUser() therefore expects
// 1, not 0, when the set-up wrote nothing.
qint64 userCount()
{
    return DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong();
}

// The default form filled, the consent ticked, "Buat Akun Admin" pressed:
// the warning it asks.
SecurityWarningDialog *askToCreate(PinSetupPage *page)
{
    fill(page, Form {});
    page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
    zt::ui::click<QPushButton>(page, "createAdminButton");
    // The click returns while the warning is open, so it can be looked up here as a child of the
    // page. Null when no warning came up.
    return page->findChild<SecurityWarningDialog *>();
}

// Opens every http(s) link and records it.
class FakeUrlLauncher : public UrlLauncherPlugin {
public:
    // Goes by the start of the scheme, so "http" and "https" pass and "mailto" does not.
    bool canLaunch(const QUrl &url) const override { return url.scheme().startsWith(QLatin1String("http")); }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return true;
    }
    QList<QUrl> launched;
};

} // namespace

// Lets a Contact travel through the test table as a QVariant. The macro has to stand outside any
// namespace and before the code that uses the type in a column.
Q_DECLARE_METATYPE(MakerServices::Contact)

class TstFirstSetup : public zt::TestCase {
    Q_OBJECT

private:
    // A fresh install up to the set-up page.
    PinSetupPage *openSetup(MyApp &app)
    {
        app.resize(1280, 720);
        app.show();
        PinSetupPage *page = nullptr;
        // QTRY_VERIFY keeps the event loop running until the start-up chain has reached the page.
        // On a time-out it executes a plain return, which a function returning a pointer cannot
        // contain; the lambda absorbs it, and the caller then gets null.
        [&] { QTRY_VERIFY((page = qobject_cast<PinSetupPage *>(shownScreen(app)))); }();
        return page;
    }

private slots:
    void freshInstallShowsSetup()
    {
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        QVERIFY(page);
        QCOMPARE(wrapperOf(app)->view(), AuthWrapper::View::Setup);
        QCOMPARE(
            page->findChild<QLabel *>(QStringLiteral("pinSetupTitle"))->text(), QStringLiteral("Setup Admin Pertama"));
        QCOMPARE(
            page->findChild<QLabel *>(QStringLiteral("pinSetupWelcome"))->text(), QStringLiteral("Selamat Datang!"));
        // No session restore or sign-in on a shop without an administrator.
        QVERIFY(!AuthService::currentUser());
        // The permission catalogue is in place once the engine was opened.
        QVERIFY(DBHelper::database().scalar(QStringLiteral("SELECT COUNT(*) FROM permissions")).toLongLong() > 0);
        zt::saveScreenshot(&app, QStringLiteral("signin_setup_empty"));
    }

    // On the server engine the set-up says the server database is new and
    // the shop's data stayed in the local file; on the local file it does not.
    // Its warning says where the data is kept: this computer, or the server.
    void serverEngineSaysTheDataStayedLocal_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("note");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << false;
        QTest::newRow("mysql") << QStringLiteral("mysql") << true;
    }
    void serverEngineSaysTheDataStayedLocal()
    {
        QFETCH(QString, engine);
        QFETCH(bool, note);
        // Stored before the page and the warning are built: neither is given the engine as an
        // argument, so they have to find it out themselves.
        AppRegistry::storeEngine(engine);
        PinSetupPage page;
        page.resize(1000, 720);
        page.show();
        const auto *label = page.findChild<QLabel *>(QStringLiteral("pinSetupServerNote"));
        QCOMPARE(bool(label), note);
        if (label) {
            QVERIFY(label->isVisible());
            QCOMPARE(label->text(), MySQLHelper::kServerIsNewText);
            zt::saveScreenshot(&page, QStringLiteral("signin_setup_server_note"));
        }
        // Never opened, since its text is ready after construction. One of the two sentences must
        // be there and the other absent, depending on the engine.
        SecurityWarningDialog warning;
        const QString said = warning.findChild<QLabel *>(QStringLiteral("securityWarningText"))->text();
        QCOMPARE(said.contains(QStringLiteral("SEMUA DATA DISIMPAN DI KOMPUTER PENGGUNA MASING-MASING")), !note);
        QCOMPARE(said.contains(QStringLiteral("SEMUA DATA DISIMPAN DI SERVER DATABASE (MYSQL) TOKO ANDA")), note);
        AppRegistry::storeEngine(QStringLiteral("sqlite"));
    }

    void formChecks_data()
    {
        // Each row overwrites one field of an otherwise valid form and names the error expected at
        // that field. An empty message means that the value is accepted.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("full name blank") << "fullNameField"
                                         << "   "
                                         << "Wajib diisi";
        QTest::newRow("user name blank") << "usernameField"
                                         << ""
                                         << "Wajib diisi";
        QTest::newRow("user name 2 chars") << "usernameField"
                                           << "ab"
                                           << "Minimal 3 karakter";
        // The leading space counts towards the length: " ab" has 3 characters and meets the
        // minimum, whereas "ab" in the row above has 2 and fails.
        QTest::newRow("user name spaces count") << "usernameField"
                                                << " ab"
                                                << "";
        QTest::newRow("pin blank") << "pinField"
                                   << ""
                                   << "Wajib diisi";
        QTest::newRow("pin 3 digits") << "pinField"
                                      << "123"
                                      << "PIN harus 4 digit";
        // The field drops the letters, so "12ab" becomes "12", and two digits fall short of the
        // four needed.
        QTest::newRow("pin letters dropped") << "pinField"
                                             << "12ab"
                                             << "PIN harus 4 digit";
        QTest::newRow("confirm differs") << "pinConfirmField"
                                         << "4321"
                                         << "PIN tidak cocok";
        QTest::newRow("confirm blank") << "pinConfirmField"
                                       << ""
                                       << "Wajib diisi";
        QTest::newRow("master 3 digits") << "masterPinField"
                                         << "123"
                                         << "Minimal 4 digit";
        QTest::newRow("master 4 digits") << "masterPinField"
                                         << "1234"
                                         << "";
        QTest::newRow("master 6 digits") << "masterPinField"
                                         << "123456"
                                         << "";
        QTest::newRow("master blank") << "masterPinField"
                                      << ""
                                      << "Wajib diisi";
    }

    void formChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        QVERIFY(page);
        fill(page, Form {});
        zt::ui::type(page, field.toLatin1().constData(), value);
        page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        zt::ui::click<QPushButton>(page, "createAdminButton");
        // fieldError() returns a "no field" text when the name is unknown, so a misspelt field
        // cannot pass as an accepted value with an empty error.
        QCOMPARE(fieldError(page, field.toLatin1().constData()), message);
        // A failed check opens no warning and writes nothing.
        if (!message.isEmpty()) {
            QVERIFY(!page->findChild<SecurityWarningDialog *>());
            QCOMPARE(userCount(), 0);
        }
    }

    void digitFieldsRefuseLettersAndExtraDigits()
    {
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        // Letters are skipped and the length stops at four: of the digits 1 to 5 the last is
        // refused, which leaves 1234. The master PIN field stops at six, so the 7 is refused
        // below.
        zt::ui::type(page, "pinField", QStringLiteral("1a2b3c4d5"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "pinField")->text(), QStringLiteral("1234"));
        zt::ui::type(page, "masterPinField", QStringLiteral("1234567"));
        QCOMPARE(zt::ui::need<QLineEdit>(page, "masterPinField")->text(), QStringLiteral("123456"));
    }

    void consentEnablesTheButton()
    {
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        QPushButton *create = zt::ui::find<QPushButton>(page, "createAdminButton");
        QCOMPARE(create->text(), QStringLiteral("Buat Akun Admin"));
        QVERIFY(!create->isEnabled());
        // A real click, where other tests call setChecked(). The point lies near the left edge, by
        // the tick box; without one, mouseClick() would aim at the middle of the widget.
        QTest::mouseClick(
            page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox")), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(create->isEnabled());
    }

    void cancelInWarningWritesNothing()
    {
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        SecurityWarningDialog *dialog = askToCreate(page);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Peringatan Keamanan"));
        zt::saveScreenshot(dialog, QStringLiteral("signin_setup_warning"));
        zt::ui::click<QPushButton>(dialog, "securityWarningCancel");
        QTRY_VERIFY(!page->findChild<SecurityWarningDialog *>());
        QCOMPARE(userCount(), 0);
        // Cancelling leads back to the same page with the input kept, so the user can go on from
        // there.
        QCOMPARE(zt::ui::need<QLineEdit>(page, "usernameField")->text(), QStringLiteral("budi"));
        QCOMPARE(qobject_cast<PinSetupPage *>(shownScreen(app)), page);
    }

    void createsAdminAndOpensShell()
    {
        // A cashier holding the same PIN exists already: the new administrator
        // must be the one signed in.
        addUser(QStringLiteral("kasir1"), QStringLiteral("zorvo"), QStringLiteral("1234"));
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        QVERIFY(page);
        Form form;
        // The spaces around the name must be gone both in the signed-in user and in the table,
        // where the row is looked up as 'budi'.
        form.username = QStringLiteral("  budi  ");
        fill(page, form);
        page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        zt::saveScreenshot(&app, QStringLiteral("signin_setup_filled"));
        // Attached before the click, or the signal would be missed. The spy keeps copies of the
        // arguments, so the id can still be read once the shell has taken the page's place.
        QSignalSpy created(page, &PinSetupPage::adminCreated);
        zt::ui::click<QPushButton>(page, "createAdminButton");
        auto *dialog = page->findChild<SecurityWarningDialog *>();
        QVERIFY(dialog);
        zt::ui::click<QPushButton>(dialog, "securityWarningConfirm");

        QTRY_VERIFY(isShell(app.currentScreen()));
        // A depth of 1 means that the shell replaced the set-up instead of lying on top of it.
        QCOMPARE(app.depth(), 1);
        QCOMPARE(created.count(), 1);
        QVERIFY(AuthService::currentUser());
        // The id from the signal tells the new administrator from kasir1. A sign-in that went by
        // the PIN alone could have picked either, as both use 1234.
        QCOMPARE(AuthService::currentUser()->id, created.first().first().toLongLong());
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("budi"));
        QCOMPARE(AuthService::currentUser()->role, QStringLiteral("admin"));
        const Row row
            = DBHelper::database().queryOne(QStringLiteral("SELECT * FROM users WHERE username = 'budi'")).value();
        QCOMPARE(row.value(QStringLiteral("full_name")).toString(), QStringLiteral("Budi Santoso"));
        // The PIN must not be stored as typed. The master PIN is verified by matching 9876 against
        // the stored value with checkPin(), not by comparing text.
        QVERIFY(User::isHashed(row.value(QStringLiteral("pin")).toString()));
        QVERIFY(User::checkPin(QStringLiteral("9876"), row.value(QStringLiteral("master_pin")).toString()));
        zt::saveScreenshot(&app, QStringLiteral("signin_setup_done_shell"));
    }

    void enterInTheWarningAgrees()
    {
        // The warning opens with its first button ("BATAL") holding the focus:
        // Enter still answers "SAYA MENGERTI", the button that stands out.
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        SecurityWarningDialog *dialog = askToCreate(page);
        QVERIFY(dialog && dialog->isVisible());
        auto *cancel = zt::ui::need<QPushButton>(dialog, "securityWarningCancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QTRY_VERIFY(isShell(app.currentScreen()));
        // One user proves that Enter confirmed the warning; had it pressed the cancel button, the
        // count would be 0 as in cancelInWarningWritesNothing().
        QCOMPARE(userCount(), 1);
    }

    void duplicateUsernameShowsRedSnackBar()
    {
        // A cashier's user name is taken too.
        addUser(QStringLiteral("budi"), QStringLiteral("zorvo"), QStringLiteral("5555"));
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        // The default user name is "budi" as well, so it collides with the cashier. The clash
        // passes the form checks and comes to light after the warning is confirmed.
        fill(page, Form {});
        page->findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        zt::ui::click<QPushButton>(page, "createAdminButton");
        zt::ui::click<QPushButton>(page->findChild<SecurityWarningDialog *>(), "securityWarningConfirm");

        SnackBar *bar = nullptr;
        QTRY_VERIFY((bar = SnackBar::current(page)));
        QVERIFY(bar->text().startsWith(QStringLiteral("Gagal membuat user: ")));
        QCOMPARE(bar->actionText(), QStringLiteral("PENGATURAN DATABASE"));
        QCOMPARE(bar->durationMs(), 0);
        // After the failure the page must accept input again with nobody signed in; the one user
        // counted below is the cashier.
        QVERIFY(!page->isBusy());
        QVERIFY(!AuthService::currentUser());
        QCOMPARE(userCount(), 1);
        zt::saveScreenshot(&app, QStringLiteral("signin_setup_failed"));
        // The action leads to the database settings.
        zt::ui::click<QPushButton>(bar, "snackBarAction");
        auto *settings = qobject_cast<DbSettingsPage *>(app.currentScreen());
        QVERIFY(settings);
    }

    void socialLinksOpenTheChannel_data()
    {
        using MakerServices::Contact;
        // The contact selects the preference under which the url is stored. An empty toast marks
        // the rows where the button must be hidden.
        QTest::addColumn<QString>("button");
        QTest::addColumn<Contact>("contact");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("toast");
        QTest::newRow("youtube") << "socialYoutube" << Contact::YouTube << "https://contoh.id/yt"
                                 << "Membuka YouTube...";
        QTest::newRow("tiktok") << "socialTiktok" << Contact::TikTok << "https://contoh.id/tt"
                                << "Membuka TikTok...";
        QTest::newRow("whatsapp") << "socialWhatsapp" << Contact::WhatsAppChannel << "https://contoh.id/wa"
                                  << "Membuka WhatsApp...";
        QTest::newRow("threads") << "socialThreads" << Contact::Threads << "https://contoh.id/th"
                                 << "Membuka Threads...";
        // Without an address (none is built in) or with one that is no web
        // page, the button is not there to press.
        QTest::newRow("no address") << "socialYoutube" << Contact::YouTube << ""
                                    << "";
        QTest::newRow("not a web page") << "socialTiktok" << Contact::TikTok << "mailto:x@contoh.id"
                                        << "";
    }

    void socialLinksOpenTheChannel()
    {
        QFETCH(QString, button);
        QFETCH(MakerServices::Contact, contact);
        QFETCH(QString, url);
        QFETCH(QString, toast);
        PluginRegistry plugins;
        auto launcher = std::make_unique<FakeUrlLauncher>();
        // Ownership moves to the registry in add(), so this plain pointer is what remains for
        // reading the recorded links. It is valid as long as plugins lives.
        FakeUrlLauncher *fake = launcher.get();
        plugins.add(std::move(launcher));
        PlatformPlugins::install(&plugins);
        // Runs on each way out of the test, the early return included. Declared after plugins, it
        // clears the installed pointer before the registry behind it is destroyed.
        const auto uninstall = qScopeGuard([] { PlatformPlugins::install(nullptr); });
        // Written before the app is built, so the address is in place when the set-up page is
        // created. With an empty url nothing is stored, which makes the row without an address.
        if (!url.isEmpty())
            QSettings().setValue(MakerServices::preferenceKey(contact), url);
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        QPushButton *link = page->findChild<QPushButton *>(button);
        QVERIFY(link);
        if (toast.isEmpty()) {
            QVERIFY(link->isHidden());
            // No channel at all: the invitation to follow goes too.
            QVERIFY(link->parentWidget()->isHidden());
            return;
        }
        QVERIFY(!link->isHidden());
        link->click();
        AwesomeToast *shown = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page));
        QVERIFY(shown);
        QCOMPARE(shown->message(), toast);
        QCOMPARE(fake->launched, QList<QUrl> { QUrl(url) });
    }

    void termsLinkOpensTermsPage()
    {
        MyApp app { AppConfig {} };
        PinSetupPage *page = openSetup(app);
        zt::ui::click<QPushButton>(page, "termsLink");
        QCOMPARE(app.depth(), 2);
        QCOMPARE(app.currentScreen()->metaObject()->className(), "TermsPage");
        // Goes back to depth 1 first; otherwise the privacy page would be the third screen and the
        // next check for 2 would fail.
        QVERIFY(app.pop());
        zt::ui::click<QPushButton>(page, "privacyLink");
        QCOMPARE(app.depth(), 2);
        QCOMPARE(app.currentScreen()->metaObject()->className(), "PrivacyPolicyPage");
    }
};

ZORVO_TEST(TstFirstSetup)
#include "tst_first_setup.moc"
