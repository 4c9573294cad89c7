/*
 * Drives the PIN reset page as a user would, and then checks the toasts, the card visibility and
 * the rows left in the users table. Two routes lead to the new-PIN card: an admin's user name
 * followed by the master PIN, or a support token signed here by issueToken from the values the
 * recovery dialog shows. Tests on the bare page share m_db, m_repo, m_window and m_page. The
 * database and repository have to be in place before openPage builds the page, and cleanup takes
 * them down in the opposite direction. The last test runs the whole application instead and ends
 * with a real sign-in.
 */
#include "engines.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "screens/auth/forget_pin_page.h"
#include "screens/auth/login_page.h"
#include "screens/auth/support_recovery_dialog.h"
#include "screenshot_ui.h"
#include "services/support_recovery_service.h"
#include "signin_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QToolButton>

using namespace zt_signin;

namespace {

// A token as the support side issues it for the values the dialog shows.
QString issueToken(const SupportRecoveryInfo &info, qint64 expiry)
{
    // The order of the parts and the separator belong to what is signed, so a change here has to
    // match the verifying side exactly. The recovery key appears twice: as the first part of the
    // message and as the HMAC key.
    const QString message
        = info.recoveryKey + u'|' + info.deviceId + u'|' + info.requestCode + u'|' + QString::number(expiry);
    const QByteArray mac
        = QMessageAuthenticationCode::hash(message.toUtf8(), info.recoveryKey.toUtf8(), QCryptographicHash::Sha256);
    // A SHA-256 MAC has 32 bytes, which gives 43 base64url characters without padding; the first
    // 24 are kept. That alphabet has no dot, so the dots in the finished token only separate its
    // parts.
    const QString sig
        = QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).left(24));
    // With expiry 1700003600 the result is "ZRV1.1700003600." followed by the 24 signature
    // characters. The expiry is readable in the token and also part of the signed message, so
    // altering it alone makes the signature wrong.
    return QStringLiteral("ZRV1.") + QString::number(expiry) + u'.' + sig;
}

// An expiry one hour ahead, in seconds since the epoch. It is far enough away that a refusal
// during a test cannot come from the token running out.
qint64 later()
{
    return QDateTime::currentSecsSinceEpoch() + 3600;
}

// The source lambda holds a reference to db, so the database must outlive the repository. Any
// engine name other than "mysql" gives the SQLite repository.
std::shared_ptr<BaseAuthRepository> repositoryFor(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_shared<MysqlAuthRepository>(source);
    return std::make_shared<SqliteAuthRepository>(source);
}

// One users row as a column map, usable both for insertUser and for a raw insert into the table.
// The master PIN is a QVariant so that a test can tell "no value" (QVariant()) from empty text
// (QString()). The full name is derived: "bos" becomes "Nama bos", which the page and the admin
// list later show.
QVariantMap account(const QString &username, const QString &role, const QString &pin, const QVariant &master)
{
    return { { QStringLiteral("username"), username },
        { QStringLiteral("full_name"), QString(QStringLiteral("Nama ") + username) }, { QStringLiteral("role"), role },
        { QStringLiteral("pin"), pin }, { QStringLiteral("master_pin"), master }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } };
}

// Reads the column straight from the table, past the repository, so tests see what was really
// stored. The column name is joined into the SQL text because a placeholder can only stand for a
// value; pass only fixed column names. The id is bound.
QString storedPin(Database &db, qint64 id, const char *column = "pin")
{
    return db
        .scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM users WHERE id = ?"), { id })
        .toString();
}

// Toasts are looked up on the host that AwesomeHelper finds for the page, not among the page's own
// children. The result is null when no toast is showing, so check it first where that is possible.
AwesomeToast *toastOf(QWidget *page)
{
    return AwesomeHelper::currentToast(AwesomeHelper::toastHost(page));
}

} // namespace

class TstForgetPin : public zt::TestCase {
    Q_OBJECT

private:
    // Declared before the repository and the window so that it is destroyed after them: C++
    // destroys members in reverse order of declaration. This gives the same order as cleanup.
    zt::EngineHandle m_db;
    std::shared_ptr<BaseAuthRepository> m_repo;
    std::unique_ptr<QWidget> m_window;
    // Not owned: the page is a child of m_window and dies with it, which is why cleanup sets this
    // pointer to null right after resetting the window.
    ForgetPinPage *m_page = nullptr;

    // Call this after AuthService has its repository. The window must really be shown, because
    // isVisible() on a child is false while any of its ancestors is hidden, and many checks below
    // rely on it.
    void openPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        m_page = new ForgetPinPage(m_window.get());
        layout->addWidget(m_page);
        m_window->show();
    }

    // Only the first step of the master PIN route. It does not check the outcome, so the same
    // helper serves the accepted, refused and failing cases.
    void identify(const QString &username)
    {
        zt::ui::type(m_page, "adminUsernameField", username);
        zt::ui::click<QPushButton>(m_page, "checkUserButton");
    }

    // Asks the page for the dialog after the click, so each call returns the dialog of the current
    // opening. Fetch it again after closing instead of keeping the earlier pointer.
    SupportRecoveryDialog *openDialog()
    {
        m_page->findChild<QToolButton *>(QStringLiteral("supportRecoveryButton"))->click();
        return m_page->recoveryDialog();
    }

    // Set-up for tests that need one engine only. The tests that run once per engine do the same
    // steps themselves, with ZT_OPEN_ENGINE in place of openEngine.
    void useEngine(const QString &engine)
    {
        m_db = zt::openEngine(engine);
        if (m_db) {
            m_repo = repositoryFor(engine, *m_db);
            AuthService::setAuthRepo(m_repo);
        }
    }

private slots:
    // Qt Test runs this after each data row as well as after each plain test. The order matters:
    // the page goes first, then AuthService lets go of its state, then the repository, and the
    // database last because the repository's source refers to it. In the test that uses the whole
    // application these members are empty, and resetting them does nothing.
    void cleanup()
    {
        m_window.reset();
        m_page = nullptr;
        AuthService::resetForTests();
        m_repo.reset();
        m_db.reset();
        zt::TestCase::cleanup();
    }

    // Qt Test pairs this with masterPinResetsPin by the "_data" suffix, so renaming one means
    // renaming the other.
    void masterPinResetsPin_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }

    void masterPinResetsPin()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        m_db = std::move(db);
        m_repo = repositoryFor(engine, *m_db);
        AuthService::setAuthRepo(m_repo);
        m_repo->insertUser(
            account(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("1111"), QVariant()));
        const qint64 admin = m_repo->insertUser(
            account(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("5678")));
        // Taken before the page touches the account. The same value is compared after the
        // verification and again after the save, so a needless rewrite of the master PIN shows up
        // at the step that caused it.
        const QString masterBefore = storedPin(*m_db, admin, "master_pin");
        openPage();
        zt::saveScreenshot(m_window.get(), QStringLiteral("signin_forget_start"));

        // The spaces around the name are deliberate: the stored user name is "bos", so the account
        // is found only if the page trims the input.
        identify(QStringLiteral(" bos "));
        QVERIFY(m_page->foundAccount());
        QVERIFY(!zt::ui::need<QPushButton>(m_page, "checkUserButton")->isVisible());
        QVERIFY(m_page->findChild<QFrame *>(QStringLiteral("verifyCard"))->isVisible());
        QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("verifyLine"))->text(),
            QStringLiteral("Masukkan Master PIN untuk user Nama bos"));

        // The wrong PIN comes first, on the same page, to show that a refusal leaves the page
        // unverified but still able to accept the right PIN afterwards.
        zt::ui::type(m_page, "masterPinField", QStringLiteral("0000"));
        zt::ui::click<QPushButton>(m_page, "verifyMasterPinButton");
        QCOMPARE(toastOf(m_page)->message(), QStringLiteral("Master PIN salah. Silakan coba lagi."));
        QVERIFY(!m_page->isVerified());

        zt::ui::type(m_page, "masterPinField", QStringLiteral("5678"));
        zt::ui::click<QPushButton>(m_page, "verifyMasterPinButton");
        QCOMPARE(toastOf(m_page)->message(), QStringLiteral("Verifikasi Master PIN Berhasil!"));
        QVERIFY(m_page->isVerified());
        // Once verified, the user name is locked so that the new PIN cannot end up on an account
        // other than the one whose master PIN was checked. The admin list stays hidden, as it
        // belongs to the support token route.
        QVERIFY(!zt::ui::need<QLineEdit>(m_page, "adminUsernameField")->isEnabled());
        QVERIFY(m_page->findChild<QFrame *>(QStringLiteral("newPinCard"))->isVisible());
        QVERIFY(!m_page->findChild<QComboBox *>(QStringLiteral("adminCombo"))->isVisible());
        // A hashed master PIN is not written again.
        QCOMPARE(storedPin(*m_db, admin, "master_pin"), masterBefore);

        zt::ui::type(m_page, "newPinField", QStringLiteral("98765432"));
        // One digit short of the first entry. Seven digits are long enough by themselves, so the
        // message can only come from comparing the two fields.
        zt::ui::type(m_page, "repeatPinField", QStringLiteral("9876543"));
        zt::ui::click<QPushButton>(m_page, "saveNewPinButton");
        QCOMPARE(fieldError(m_page, "repeatPinField"), QStringLiteral("PIN tidak sama"));
        // The spy is attached after the refused save and before the good one, so the count of 1
        // below stands for the successful save alone.
        QSignalSpy closed(m_page, &ForgetPinPage::backRequested);
        zt::ui::type(m_page, "repeatPinField", QStringLiteral("98765432"));
        zt::saveScreenshot(m_window.get(), QStringLiteral("signin_forget_new_pin"));
        zt::ui::click<QPushButton>(m_page, "saveNewPinButton");
        QCOMPARE(closed.count(), 1);
        QCOMPARE(toastOf(m_page)->message(), QStringLiteral("PIN berhasil direset! Silakan login."));
        const QString pin = storedPin(*m_db, admin);
        // Both checks are needed: isHashed shows that the PIN was not stored as typed, and
        // checkPin shows that the hash belongs to the new PIN.
        QVERIFY(User::isHashed(pin));
        QVERIFY(User::checkPin(QStringLiteral("98765432"), pin));
        // Nothing else of the account changes.
        QCOMPARE(storedPin(*m_db, admin, "master_pin"), masterBefore);
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("bos"), QStringLiteral("98765432")));
    }

    // Each row names an account that identificationRefusals creates, so a new row needs a matching
    // insert there. The toast kind travels as an int, which spares the test data a metatype for
    // the enum. Wrong roles give a warning, while an unknown name or an unset master PIN gives a
    // failure.
    void identificationRefusals_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "siapa" << int(AwesomeToast::Kind::Failure) << "Username tidak ditemukan";
        QTest::newRow("owner") << "pemilik" << int(AwesomeToast::Kind::Warning)
                               << "Fitur ini hanya untuk Admin.\nZorvo silakan hubungi Admin untuk reset PIN.";
        QTest::newRow("cashier") << "kasir" << int(AwesomeToast::Kind::Warning)
                                 << "Fitur ini hanya untuk Admin.\nZorvo silakan hubungi Admin untuk reset PIN.";
        QTest::newRow("no master pin")
            << "admin2" << int(AwesomeToast::Kind::Failure)
            << "Akun Admin ini belum mengatur Master PIN.\nHubungi support untuk bantuan teknis.";
        QTest::newRow("empty master pin")
            << "admin3" << int(AwesomeToast::Kind::Failure)
            << "Akun Admin ini belum mengatur Master PIN.\nHubungi support untuk bantuan teknis.";
    }

    void identificationRefusals()
    {
        QFETCH(QString, username);
        QFETCH(int, kind);
        QFETCH(QString, message);
        useEngine(QStringLiteral("sqlite"));
        m_repo->insertUser(
            account(QStringLiteral("pemilik"), QStringLiteral("owner"), QStringLiteral("1"), QStringLiteral("1111")));
        m_repo->insertUser(
            account(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("2"), QStringLiteral("2222")));
        // Two ways of having no master PIN: admin2 has no value at all and goes through the
        // repository, while admin3 is written straight to the table. Both must get the same
        // message.
        m_repo->insertUser(account(QStringLiteral("admin2"), QStringLiteral("admin"), QStringLiteral("3"), QVariant()));
        // Stored as an earlier version left it: empty text, not hashed.
        m_db->insert(QStringLiteral("users"),
            account(QStringLiteral("admin3"), QStringLiteral("admin"), QStringLiteral("4"), QString()));
        openPage();
        identify(username);
        AwesomeToast *toast = toastOf(m_page);
        QVERIFY(toast);
        QCOMPARE(int(toast->kind()), kind);
        QCOMPARE(toast->message(), message);
        // A refusal has to leave the page as it was at the start: no account kept, not busy, the
        // check button still there and the master PIN card hidden. Otherwise the user could not
        // try another name.
        QVERIFY(!m_page->foundAccount());
        QVERIFY(!m_page->isBusy());
        QVERIFY(zt::ui::need<QPushButton>(m_page, "checkUserButton")->isVisible());
        QVERIFY(!m_page->findChild<QFrame *>(QStringLiteral("verifyCard"))->isVisible());
    }

    // The step number says which action meets the storage error: 0 the user lookup, 1 the master
    // PIN check, 2 the save. The prefix differs for each, so the test also proves that the error
    // came from the intended step.
    void storageErrorsAreReported_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("identifying") << 0 << "Terjadi kesalahan: ";
        QTest::newRow("verifying an old master pin") << 1 << "Gagal verifikasi: ";
        QTest::newRow("storing") << 2 << "Gagal menyimpan PIN: ";
    }

    void storageErrorsAreReported()
    {
        QFETCH(int, step);
        QFETCH(QString, prefix);
        useEngine(QStringLiteral("sqlite"));
        // The master PIN as an earlier version kept it, so verifying writes.
        const qint64 id = m_db->insert(QStringLiteral("users"),
            account(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("5678")));
        openPage();
        // The failure is armed right before the action it is meant for; armed earlier, it would
        // hit a statement of a previous step. For step 2, for instance, identifying and verifying
        // run normally, the fields are filled, and only then is the failure set before the save
        // click.
        if (step == 0)
            m_db->failStatementForTests(1);
        identify(QStringLiteral("bos"));
        if (step == 1)
            m_db->failStatementForTests(1);
        if (step >= 1) {
            zt::ui::type(m_page, "masterPinField", QStringLiteral("5678"));
            zt::ui::click<QPushButton>(m_page, "verifyMasterPinButton");
        }
        if (step == 2) {
            zt::ui::type(m_page, "newPinField", QStringLiteral("1111"));
            zt::ui::type(m_page, "repeatPinField", QStringLiteral("1111"));
            m_db->failStatementForTests(1);
            zt::ui::click<QPushButton>(m_page, "saveNewPinButton");
        }
        AwesomeToast *toast = toastOf(m_page);
        QVERIFY(toast);
        QCOMPARE(toast->kind(), AwesomeToast::Kind::Failure);
        // Only the start of the message is fixed by the table. QVERIFY2 prints the whole text when
        // the prefix does not match, so the cause can be read in the test log.
        QVERIFY2(toast->message().startsWith(prefix), qPrintable(toast->message()));
        QVERIFY(!m_page->isBusy());
        // Nothing was changed by the failed step (verifying had rehashed the
        // old master PIN before storing failed).
        QCOMPARE(storedPin(*m_db, id), QStringLiteral("1234"));
        if (step < 2)
            QCOMPARE(storedPin(*m_db, id, "master_pin"), QStringLiteral("5678"));
    }

    // An empty name is a form error, shown under the field. The missing toast shows that the page
    // stopped before reporting any lookup result.
    void emptyUsernameIsRefusedUnderTheField()
    {
        useEngine(QStringLiteral("sqlite"));
        openPage();
        identify(QString());
        QCOMPARE(fieldError(m_page, "adminUsernameField"), QStringLiteral("Wajib diisi"));
        QVERIFY(!toastOf(m_page));
    }

    // A raw insert is used because the stored text must stay "4455" until the page verifies it.
    // Verification then has to replace it with a hash that still accepts 4455, so the admin's
    // master PIN keeps working.
    void masterPinStoredAsTypedIsRehashed()
    {
        useEngine(QStringLiteral("sqlite"));
        const qint64 id = m_db->insert(QStringLiteral("users"),
            account(QStringLiteral("lama"), QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("4455")));
        openPage();
        identify(QStringLiteral("lama"));
        zt::ui::type(m_page, "masterPinField", QStringLiteral("4455"));
        zt::ui::click<QPushButton>(m_page, "verifyMasterPinButton");
        QVERIFY(m_page->isVerified());
        const QString master = storedPin(*m_db, id, "master_pin");
        QVERIFY(User::isHashed(master));
        QVERIFY(User::checkPin(QStringLiteral("4455"), master));
    }

    void supportTokenOpensRecovery_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }

    void supportTokenOpensRecovery()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        m_db = std::move(db);
        m_repo = repositoryFor(engine, *m_db);
        AuthService::setAuthRepo(m_repo);
        m_repo->insertUser(account(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("1"), QVariant()));
        m_repo->insertUser(account(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("2"), QVariant()));
        const qint64 owner = m_repo->insertUser(
            account(QStringLiteral("pemilik"), QStringLiteral("owner"), QStringLiteral("3"), QVariant()));
        openPage();

        SupportRecoveryDialog *dialog = openDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Hubungi CS - Recovery Offline"));
        // Kept as a copy, because these values are needed after the dialog is closed: for signing
        // oldToken and for comparing the request code of the next opening.
        const SupportRecoveryInfo first = dialog->info();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("deviceIdValue"))->text(), first.deviceId);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("requestCodeValue"))->text(), first.requestCode);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("recoveryKeyValue"))->text(), first.recoveryKey);
        dialog->findChild<QToolButton *>(QStringLiteral("deviceIdCopy"))->click();
        QCOMPARE(QApplication::clipboard()->text(), first.deviceId);
        QVERIFY(SnackBar::current(m_page));
        QCOMPARE(SnackBar::current(m_page)->text(), QStringLiteral("Device ID disalin"));

        // A token for this opening's request code, kept when the dialog closes.
        const QString oldToken = issueToken(first, later());
        QLineEdit *token = dialog->findChild<QLineEdit *>(QStringLiteral("recoveryTokenField"));
        // It has the three dotted parts of a token, but its expiry is second 1 of the epoch and
        // its last part is no signature.
        QTest::keyClicks(token, QStringLiteral("ZRV1.1.salah"));
        zt::ui::click<QPushButton>(dialog, "recoveryVerifyButton");
        QCOMPARE(dialog->errorText(), QStringLiteral("Token tidak valid atau sudah kedaluwarsa."));
        QVERIFY(dialog->isVisible());
        zt::saveScreenshot(dialog, QStringLiteral("signin_forget_recovery_dialog"));
        token->setText(oldToken);
        zt::ui::click<QPushButton>(dialog, "recoveryCloseButton");

        // A new opening makes a new request code: the earlier token fails.
        dialog = openDialog();
        QVERIFY(dialog);
        // The typed token survives closing, but the error message does not. oldToken still has
        // about an hour to run, so its refusal below comes from the changed request code and not
        // from its expiry.
        QCOMPARE(dialog->token(), oldToken);
        QVERIFY(dialog->errorText().isEmpty());
        QVERIFY(dialog->info().requestCode != first.requestCode);
        zt::ui::click<QPushButton>(dialog, "recoveryVerifyButton");
        QCOMPARE(dialog->errorText(), QStringLiteral("Token tidak valid atau sudah kedaluwarsa."));

        // Signed with the values of this opening, hence the new dialog->info(). The spaces around
        // it mimic a pasted token and must be ignored.
        dialog->findChild<QLineEdit *>(QStringLiteral("recoveryTokenField"))
            ->setText(QStringLiteral("  ") + issueToken(dialog->info(), later()) + QStringLiteral(" "));
        zt::ui::click<QPushButton>(dialog, "recoveryVerifyButton");
        // Keeps the event loop running until the page no longer reports a dialog, so the checks
        // after it see the page in its settled state.
        QTRY_VERIFY(!m_page->recoveryDialog());
        QVERIFY(m_page->isSupportMode());
        QVERIFY(m_page->isVerified());
        QCOMPARE(toastOf(m_page)->message(), QStringLiteral("Token CS valid. Recovery mode aktif."));

        auto *combo = m_page->findChild<QComboBox *>(QStringLiteral("adminCombo"));
        QVERIFY(combo->isVisible());
        // Three accounts exist, but only the admin and the owner are listed; the cashier is left
        // out. With "bos" at index 0 and preselected, choosing index 1 proves that the save
        // follows the selection and not the default.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Nama bos (@bos)"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Nama pemilik (@pemilik)"));
        QCOMPARE(combo->currentIndex(), 0);
        zt::saveScreenshot(m_window.get(), QStringLiteral("signin_forget_support_mode"));
        // The owner, refused by user name, can be chosen here.
        combo->setCurrentIndex(1);
        zt::ui::type(m_page, "newPinField", QStringLiteral("7777"));
        zt::ui::type(m_page, "repeatPinField", QStringLiteral("7777"));
        QSignalSpy closed(m_page, &ForgetPinPage::backRequested);
        zt::ui::click<QPushButton>(m_page, "saveNewPinButton");
        QCOMPARE(closed.count(), 1);
        QVERIFY(User::checkPin(QStringLiteral("7777"), storedPin(*m_db, owner)));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("pemilik"), QStringLiteral("7777")));
    }

    // A valid token opens support mode even when there is nobody to reset. The list is then empty,
    // and saving must stop with a message under it, although both PIN entries are valid, and must
    // not leave the page.
    void supportModeWithoutAdminsStopsAtChoice()
    {
        useEngine(QStringLiteral("sqlite"));
        m_repo->insertUser(account(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("1"), QVariant()));
        openPage();
        SupportRecoveryDialog *dialog = openDialog();
        dialog->findChild<QLineEdit *>(QStringLiteral("recoveryTokenField"))
            ->setText(issueToken(dialog->info(), later()));
        zt::ui::click<QPushButton>(dialog, "recoveryVerifyButton");
        QVERIFY(m_page->isSupportMode());
        QCOMPARE(m_page->findChild<QComboBox *>(QStringLiteral("adminCombo"))->count(), 0);
        zt::ui::type(m_page, "newPinField", QStringLiteral("1234"));
        zt::ui::type(m_page, "repeatPinField", QStringLiteral("1234"));
        QSignalSpy closed(m_page, &ForgetPinPage::backRequested);
        zt::ui::click<QPushButton>(m_page, "saveNewPinButton");
        QCOMPARE(m_page->findChild<QLabel *>(QStringLiteral("adminComboError"))->text(),
            QStringLiteral("Pilih admin untuk direset"));
        QCOMPARE(closed.count(), 0);
    }

    void fromSignInPageBackToItWithNewPin()
    {
        addUser(QStringLiteral("bos"), QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("5678"));
        addUser(QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("1111"));
        MyApp app { AppConfig {} };
        app.resize(1280, 720);
        app.show();
        // The start-up load runs through the event loop, so the sign-in page can be fetched only
        // once the wrapper exists and has finished loading.
        QTRY_VERIFY(wrapperOf(app) && !wrapperOf(app)->isLoading());
        auto *login = qobject_cast<LoginPage *>(shownScreen(app));
        QVERIFY(login);
        zt::ui::click<QPushButton>(login, "forgetPinButton");
        auto *page = qobject_cast<ForgetPinPage *>(app.currentScreen());
        QVERIFY(page);
        zt::ui::type(page, "adminUsernameField", QStringLiteral("bos"));
        zt::ui::click<QPushButton>(page, "checkUserButton");
        zt::ui::type(page, "masterPinField", QStringLiteral("5678"));
        zt::ui::click<QPushButton>(page, "verifyMasterPinButton");
        zt::ui::type(page, "newPinField", QStringLiteral("2468"));
        zt::ui::type(page, "repeatPinField", QStringLiteral("2468"));
        zt::ui::click<QPushButton>(page, "saveNewPinButton");
        QCOMPARE(app.depth(), 1);
        // Compares pointers: the user must return to the very same sign-in page, not to a newly
        // built one. The depth of 1 checked before shows that the reset page was taken off the
        // stack.
        QTRY_COMPARE(qobject_cast<LoginPage *>(shownScreen(app)), login);
        zt::saveScreenshot(&app, QStringLiteral("signin_forget_back_to_login"));

        zt::ui::type(login, "usernameField", QStringLiteral("bos"));
        zt::ui::type(login, "pinField", QStringLiteral("2468"));
        zt::ui::click<QPushButton>(login, "loginButton");
        // The final proof goes through the user interface: the new PIN typed on the sign-in page
        // has to lead to the shell, with "bos" as the current user.
        QTRY_VERIFY(isShell(app.currentScreen()));
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("bos"));
    }
};

ZORVO_TEST(TstForgetPin)
#include "tst_forget_pin.moc"
