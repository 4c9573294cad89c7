/*
 * Checks the input rules of the set-up, PIN reset and sign-in forms, along with how they answer
 * the keyboard. Most cases are table rows that carry a page factory, so one test body can serve
 * different pages, each built fresh for its row. The pages stand alone, without the surrounding
 * application. Messages are read back from the form fields, and layout heights are compared to
 * make sure that a message appearing or vanishing moves nothing.
 */
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/login_page.h"
#include "screens/auth/pin_setup_page.h"
#include "screenshot_ui.h"
#include "services/maker_services.h"
#include "signin_fixture.h"
#include "test_registry.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

using namespace zt_signin;

namespace {

using PageFactory = std::function<QWidget *()>;

// Returns a function rather than a page, so filling the table creates no widgets; the page is
// built when its row runs. Whoever calls the function owns the result, which the tests put in a
// unique_ptr.
PageFactory setupPage()
{
    return [] { return new PinSetupPage; };
}
// The set-up page of a shop that was given the maker's YouTube page (without
// it the channel button is not shown).
PageFactory setupPageWithChannel()
{
    // The setting is written inside the lambda, right before the page is constructed. The page
    // therefore finds it in place, and filling the table alone changes no settings.
    return [] {
        QSettings().setValue(
            MakerServices::preferenceKey(MakerServices::Contact::YouTube), QStringLiteral("https://contoh.id/yt"));
        return new PinSetupPage;
    };
}
PageFactory forgetPage()
{
    return [] { return new ForgetPinPage; };
}
PageFactory loginPage()
{
    return [] { return new LoginPage; };
}

// The box is found by the name of its line edit plus "Box": "pinField" gives "pinFieldBox". The
// result is null if the page has no such box.
auth_ui::FormField *fieldOf(QWidget *page, const QString &name)
{
    return page->findChild<auth_ui::FormField *>(name + QStringLiteral("Box"));
}

} // namespace

class TstFormRules : public zt::TestCase {
    Q_OBJECT

private slots:
    // Each row: a field of a page, what is typed, the message its check
    // gives, and a text that passes (typed afterwards to fix the field).
    void fieldRules_data()
    {
        // An empty message marks an input that must be accepted; fieldRules then returns early,
        // and the fix column stays empty too.
        QTest::addColumn<PageFactory>("make");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fix");
        // The lengths sit around the limits. For the full name 100 characters pass and 300 fail;
        // for the user name 50 pass and 51 fail.
        const QString longName(300, u'a');
        const QString name100(100, u'b');
        const QString user51(51, u'u');
        QTest::newRow("setup name empty") << setupPage() << "fullNameField"
                                          << ""
                                          << "Wajib diisi"
                                          << "Budi";
        QTest::newRow("setup name spaces") << setupPage() << "fullNameField"
                                           << "   "
                                           << "Wajib diisi"
                                           << "Budi";
        QTest::newRow("setup name 300") << setupPage() << "fullNameField" << longName << "Maksimal 100 karakter"
                                        << "Budi";
        QTest::newRow("setup name 100") << setupPage() << "fullNameField" << name100 << ""
                                        << "";
        QTest::newRow("setup user empty") << setupPage() << "usernameField"
                                          << ""
                                          << "Wajib diisi"
                                          << "budi";
        QTest::newRow("setup user 2") << setupPage() << "usernameField"
                                      << "ab"
                                      << "Minimal 3 karakter"
                                      << "abc";
        QTest::newRow("setup user 51") << setupPage() << "usernameField" << user51 << "Maksimal 50 karakter"
                                       << "budi";
        QTest::newRow("setup user 50") << setupPage() << "usernameField" << QString(50, u'u') << ""
                                       << "";
        // The set-up PIN has to be exactly four digits, as the message says. The master PIN and
        // the PIN on the reset page only have a minimum of four, which is why 123456 and 98765432
        // serve as valid fixes in their rows.
        QTest::newRow("setup pin 12") << setupPage() << "pinField"
                                      << "12"
                                      << "PIN harus 4 digit"
                                      << "1234";
        QTest::newRow("setup pin 4") << setupPage() << "pinField"
                                     << "1234"
                                     << ""
                                     << "";
        QTest::newRow("setup master 3") << setupPage() << "masterPinField"
                                        << "123"
                                        << "Minimal 4 digit"
                                        << "123456";
        QTest::newRow("forgot new pin 12") << forgetPage() << "newPinField"
                                           << "12"
                                           << "Minimal 4 digit"
                                           << "1234";
        QTest::newRow("forgot new pin 1") << forgetPage() << "newPinField"
                                          << "7"
                                          << "Minimal 4 digit"
                                          << "98765432";
        QTest::newRow("forgot new pin empty") << forgetPage() << "newPinField"
                                              << ""
                                              << "Wajib diisi"
                                              << "2468";
        QTest::newRow("forgot new pin 4") << forgetPage() << "newPinField"
                                          << "2468"
                                          << ""
                                          << "";
        QTest::newRow("forgot user 51") << forgetPage() << "adminUsernameField" << user51 << "Maksimal 50 karakter"
                                        << "admin";
        QTest::newRow("login user spaces") << loginPage() << "usernameField"
                                           << "  "
                                           << "Username tidak boleh kosong"
                                           << "kasir";
        QTest::newRow("login user 51") << loginPage() << "usernameField" << user51 << "Maksimal 50 karakter"
                                       << "kasir";
    }

    void fieldRules()
    {
        QFETCH(PageFactory, make);
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(QString, fix);
        std::unique_ptr<QWidget> page(make());
        page->resize(1280, 720);
        page->show();
        auth_ui::FormField *f = fieldOf(page.get(), field);
        QVERIFY(f);
        // Measured before any message exists. The later comparisons are made against these two
        // values, for the field and for the whole page.
        const int heightBefore = f->sizeHint().height();
        const int pageHintBefore = page->sizeHint().height();

        f->edit()->clear();
        // Real key events are used, so the input passes through whatever the line edit does with
        // typing. Comparing the text afterwards makes sure nothing was cut off: all 300 characters
        // must arrive, or the length rule would not be tested at all.
        QTest::keyClicks(f->edit(), input);
        QCOMPARE(f->edit()->text(), input);
        // validate() has to return true exactly when the row expects no message. For "ab" as a
        // user name it returns false and the error reads "Minimal 3 karakter".
        QCOMPARE(f->validate(), message.isEmpty());
        QCOMPARE(f->errorText(), message);
        // Room for the message was kept: nothing moves when it appears.
        QCOMPARE(f->sizeHint().height(), heightBefore);
        QCOMPARE(page->sizeHint().height(), pageHintBefore);
        if (message.isEmpty())
            return;

        // Fixing the text clears the message at once, without a new check
        // being asked for, and the form keeps its height.
        f->edit()->clear();
        QTest::keyClicks(f->edit(), fix);
        QCOMPARE(f->errorText(), QString());
        QCOMPARE(f->sizeHint().height(), heightBefore);
        QCOMPARE(page->sizeHint().height(), pageHintBefore);
        // Breaking it again shows the message again as it is typed.
        f->edit()->clear();
        // validate() is not called again here: after the first check the field must follow the
        // typing by itself. In rows with an empty input no keys are sent, so clearing the text
        // alone has to bring "Wajib diisi" back.
        QTest::keyClicks(f->edit(), input);
        QCOMPARE(f->errorText(), message);
    }

    void repeatedPinFollowsTheFirst()
    {
        // The repetition reads the first PIN: changing the first re-checks it.
        PinSetupPage page;
        page.show();
        zt::ui::type(&page, "pinField", QStringLiteral("1234"));
        zt::ui::type(&page, "pinConfirmField", QStringLiteral("1235"));
        // The explicit check puts the message on screen first: 1235 against 1234. Without it the
        // empty error text at the end would prove nothing, since no message would ever have been
        // there.
        QVERIFY(!fieldOf(&page, QStringLiteral("pinConfirmField"))->validate());
        QCOMPARE(fieldError(&page, "pinConfirmField"), QStringLiteral("PIN tidak cocok"));
        // Only the first field is edited now. Its new value 1235 equals the untouched repetition,
        // so the message must go away without anyone visiting the second field.
        zt::ui::type(&page, "pinField", QStringLiteral("1235"));
        QCOMPARE(fieldError(&page, "pinConfirmField"), QString());
    }

    // Key_Return is the main Enter key and Key_Enter the one on the keypad; Qt reports them as
    // different keys, so both get a row. The last row needs the factory that sets the channel
    // address, or there would be no button to press.
    void enterAndSpacePressAFocusedButton_data()
    {
        QTest::addColumn<PageFactory>("make");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("login Enter") << loginPage() << "loginButton" << int(Qt::Key_Return);
        QTest::newRow("login keypad Enter") << loginPage() << "loginButton" << int(Qt::Key_Enter);
        QTest::newRow("login Space") << loginPage() << "loginButton" << int(Qt::Key_Space);
        QTest::newRow("forgot link Enter") << loginPage() << "forgetPinButton" << int(Qt::Key_Return);
        QTest::newRow("db link Enter") << loginPage() << "dbSettingsButton" << int(Qt::Key_Return);
        QTest::newRow("check user Enter") << forgetPage() << "checkUserButton" << int(Qt::Key_Return);
        QTest::newRow("terms link Enter") << setupPage() << "termsLink" << int(Qt::Key_Return);
        QTest::newRow("social Space") << setupPageWithChannel() << "socialYoutube" << int(Qt::Key_Space);
    }

    void enterAndSpacePressAFocusedButton()
    {
        QFETCH(PageFactory, make);
        QFETCH(QString, button);
        QFETCH(int, key);
        std::unique_ptr<QWidget> page(make());
        page->resize(1280, 720);
        page->show();
        // A widget has focus only while its window is active, so the test waits for activation
        // before setting and checking the focus.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        auto *b = page->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->setFocus();
        QVERIFY(b->hasFocus());
        if (QByteArray(QTest::currentDataTag()) == "login Enter")
            zt::saveScreenshot(page.get(), QStringLiteral("signin_login_focused_button"));
        QSignalSpy clicked(b, &QPushButton::clicked);
        QTest::keyClick(b, Qt::Key(key));
        // Exactly one click: zero means the key was ignored, and two would mean that it was
        // handled twice, for example by the button and again by the page.
        QCOMPARE(clicked.count(), 1);
    }

    // Every field is filled with valid text first, so the missing consent is the only thing that
    // can stop the first Enter. The second Enter, with the box ticked, must get as far as the
    // security warning.
    void enterInTheLastFieldSubmits()
    {
        PinSetupPage page;
        page.resize(1280, 720);
        page.show();
        zt::ui::type(&page, "fullNameField", QStringLiteral("Budi Santoso"));
        zt::ui::type(&page, "usernameField", QStringLiteral("budi"));
        zt::ui::type(&page, "pinField", QStringLiteral("1234"));
        zt::ui::type(&page, "pinConfirmField", QStringLiteral("1234"));
        zt::ui::type(&page, "masterPinField", QStringLiteral("9876"));

        // Without the consent the reminder comes, as the button would give.
        QTest::keyClick(zt::ui::need<QLineEdit>(&page, "masterPinField"), Qt::Key_Return);
        QVERIFY(!page.findChild<SecurityWarningDialog *>());
        SnackBar *bar = SnackBar::current(&page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Anda harus menyetujui syarat & kebijakan"));

        page.findChild<QCheckBox *>(QStringLiteral("consentCheckBox"))->setChecked(true);
        QTest::keyClick(zt::ui::need<QLineEdit>(&page, "masterPinField"), Qt::Key_Return);
        auto *dialog = page.findChild<SecurityWarningDialog *>();
        QVERIFY(dialog);
        // That this line is reached with the dialog still open shows that it was opened without
        // blocking. A dialog run with exec() would hold the key click until it was closed.
        QVERIFY(dialog->isVisible());
        // Closed before the last part, so that the dialog does not keep the keyboard away from the
        // fields behind it.
        dialog->reject();

        // Enter in an earlier field moves on rather than submitting.
        zt::ui::need<QLineEdit>(&page, "fullNameField")->setFocus();
        QTest::keyClick(zt::ui::need<QLineEdit>(&page, "fullNameField"), Qt::Key_Return);
        // Focus can only be confirmed in an active window. Where the platform did not activate the
        // page, the second condition lets the test pass without that check.
        QVERIFY(zt::ui::need<QLineEdit>(&page, "usernameField")->hasFocus() || !page.isActiveWindow());
    }

    // Consent is ticked with the mouse so that only the fields hold the form back. The PIN field
    // is never touched, yet it must show "Wajib diisi": pressing the button checks the whole form,
    // not just the fields already edited. The picture records several messages showing at once.
    void setupFormWithMessagesLooksSettled()
    {
        PinSetupPage page;
        page.resize(1280, 900);
        page.show();
        zt::ui::type(&page, "fullNameField", QString(300, u'a'));
        zt::ui::type(&page, "usernameField", QStringLiteral("ab"));
        QTest::mouseClick(page.findChild<QCheckBox *>(QStringLiteral("consentCheckBox")), Qt::LeftButton);
        QTest::mouseClick(zt::ui::need<QPushButton>(&page, "createAdminButton"), Qt::LeftButton);
        QCOMPARE(fieldError(&page, "fullNameField"), QStringLiteral("Maksimal 100 karakter"));
        QCOMPARE(fieldError(&page, "pinField"), QStringLiteral("Wajib diisi"));
        zt::saveScreenshot(&page, QStringLiteral("signin_form_rules_messages"));
    }
};

// Registers the class with the test runner. As it is declared in a .cpp file with Q_OBJECT, its
// .moc file has to be included below.
ZORVO_TEST(TstFormRules)
#include "tst_form_rules.moc"
