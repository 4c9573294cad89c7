/*
 * Drives the static AuthService through sign-in, restoring, automatic sign-in and sign-out. An
 * action is judged by the traces it leaves: the user and session in memory, rows in user_sessions
 * and user_activities, and the stored preferences. ServiceFixture clears the static state and
 * connects repository and activity log, so it has to exist before the service is used with a
 * database; its restart empties the memory but keeps database and preferences. Change
 * notifications arrive through the event loop, so tests deliver pending ones before creating a spy
 * and then wait for the new one.
 */
#include "auth_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using zt_auth::count;
using zt_auth::pref;
using zt_auth::ServiceFixture;

namespace {

// Sign-ins are counted by their activity rows. Restoring a session adds none, which lets the tests
// tell the two apart.
const QString kLogins = QStringLiteral("SELECT COUNT(*) FROM user_activities WHERE action_type = 'login'");
const QString kLogouts = QStringLiteral("SELECT COUNT(*) FROM user_activities WHERE action_type = 'logout'");
// Counts ended sessions too, since their rows stay in the table. The next query counts just the
// open ones.
const QString kSessions = QStringLiteral("SELECT COUNT(*) FROM user_sessions");
const QString kOpenSessions = QStringLiteral("SELECT COUNT(*) FROM user_sessions WHERE is_active = 1");

} // namespace

// Some tests expect preferences to be absent or at their default from the start, so they depend on
// settings left by an earlier test being gone.
class TstAuthService : public zt::TestCase {
    Q_OBJECT

private slots:
    void signInOpensASession_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Signs a cashier in and follows the result through memory, session row, preferences, activity
    // log and change signal.
    void signInOpensASession()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        // The fixture takes over the handle, so the local one is empty afterwards and the database
        // is reached through f.db.
        ServiceFixture f(std::move(db), engine);
        f.addUser(QStringLiteral("owner"), QStringLiteral("owner"));
        const qint64 id = f.addUser(QStringLiteral("kasir"));
        // Delivered before the spy exists, so the single signal expected further down can only
        // come from the sign-in.
        ServiceFixture::settle();
        QSignalSpy changed(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged);

        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const auto &user = AuthService::currentUser();
        QVERIFY(user);
        QCOMPARE(user->id, id);
        QVERIFY(!AuthService::isAdmin());
        const auto &session = AuthService::currentSession();
        QVERIFY(session);

        // The row is read by plain SQL with the id held in memory, which ties the session the
        // service reports to the stored one.
        const Row row = *f.db->queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE id = ?"), { session->id });
        QCOMPARE(row.value(QStringLiteral("user_id")).toLongLong(), id);
        QCOMPARE(row.value(QStringLiteral("is_active")).toLongLong(), 1);
        // The program and this computer, so tills on one server tell their sessions apart.
        QCOMPARE(row.value(QStringLiteral("device_info")).toString(), AuthService::deviceInfo());
        QVERIFY(AuthService::deviceInfo().startsWith(AuthService::kDeviceInfo));
        const QString token = row.value(QStringLiteral("session_token")).toString();
        // The token is 64 lower-case hexadecimal digits, which is 32 bytes written out.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(token).hasMatch());
        QCOMPARE(session->sessionToken, token);
        QVERIFY(!f.repo->getUserById(id)->value(QStringLiteral("last_login")).isNull());

        // The id is kept under two keys because they live differently: current_user_id goes at
        // sign-out, while last_user_id stays.
        QCOMPARE(pref(QStringLiteral("current_user_id")).toLongLong(), id);
        QCOMPARE(pref(QStringLiteral("last_user_id")).toLongLong(), id);
        QCOMPARE(pref(QStringLiteral("current_user_role")).toString(), QStringLiteral("zorvo"));
        QCOMPARE(pref(QStringLiteral("current_user_name")).toString(), QStringLiteral("Nama kasir"));

        // No condition is needed, as the sign-in is the first activity in this database.
        const Row log = *f.db->queryOne(QStringLiteral("SELECT * FROM user_activities"));
        QCOMPARE(log.value(QStringLiteral("action_type")).toString(), QStringLiteral("login"));
        QCOMPARE(log.value(QStringLiteral("module")).toString(), QStringLiteral("auth"));
        QCOMPARE(log.value(QStringLiteral("description")).toString(), QStringLiteral("User kasir logged in"));
        QCOMPARE(log.value(QStringLiteral("user_id")).toLongLong(), id);
        QCOMPARE(log.value(QStringLiteral("session_id")).toLongLong(), session->id);
        QVERIFY(log.value(QStringLiteral("old_value")).isNull());
        // The signal is queued, so the check runs the event loop until it arrives or the time is
        // up.
        QTRY_COMPARE(changed.count(), 1);

        // A second sign-in gets a token of its own.
        AuthService::logout();
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("owner"), QStringLiteral("1234")));
        QVERIFY(AuthService::isAdmin());
        // Reusing a token would make two sessions indistinguishable by it.
        QVERIFY(AuthService::currentSession()->sessionToken != token);
    }

    void signInRefusals_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pin");
        QTest::newRow("unknown user") << "tamu"
                                      << "1234";
        QTest::newRow("wrong pin") << "kasir"
                                   << "4321";
        // The PIN is compared as entered: a trailing blank is not trimmed away.
        QTest::newRow("pin with a blank") << "kasir"
                                          << "1234 ";
        QTest::newRow("empty pin") << "kasir"
                                   << "";
        // As in the repository, user names are case-sensitive.
        QTest::newRow("other case of name") << "Kasir"
                                            << "1234";
        // Name and PIN are both right for this user, so the refusal can only come from the active
        // flag.
        QTest::newRow("deactivated user") << "lama"
                                          << "5555";
    }
    // Runs each refused combination against one active and one deactivated cashier, then checks
    // that the attempt left no trace.
    void signInRefusals()
    {
        QFETCH(QString, username);
        QFETCH(QString, pin);
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        f.addUser(QStringLiteral("kasir"));
        f.addUser(QStringLiteral("lama"), QStringLiteral("zorvo"), QStringLiteral("5555"), 0);
        QVERIFY(!AuthService::loginWithUsernameAndPIN(username, pin));
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!AuthService::currentSession());
        // A refused attempt stores no session, writes no login activity and sets no current user.
        QCOMPARE(count(*f.db, kSessions), 0);
        QCOMPARE(count(*f.db, kLogins), 0);
        QVERIFY(!pref(QStringLiteral("current_user_id")).isValid());
    }

    // The user is inserted past the repository, which would have hashed the PIN. The first
    // successful sign-in has to replace the clear text with a hash.
    void pinStoredInClearIsUpgraded()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 id
            = zt_auth::insertRawUser(*f.db, QStringLiteral("kasir"), QStringLiteral("zorvo"), QStringLiteral("1234"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const QString stored = f.repo->getUserById(id)->value(QStringLiteral("pin")).toString();
        QVERIFY(User::isHashed(stored));
        QVERIFY(AuthService::verifyPin(QStringLiteral("1234"), stored));
        AuthService::logout();
        // Signing in again shows that the PIN still fits after the upgrade.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        // Entering the stored hash itself must fail. A plain text comparison is for PINs in clear
        // and may not be applied to hashed ones.
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), stored));
    }

    void signInByPinAlone_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Users a and b share a PIN, and c is deactivated.
    void signInByPinAlone()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        const qint64 first = f.addUser(QStringLiteral("a"), QStringLiteral("admin"), QStringLiteral("2468"));
        f.addUser(QStringLiteral("b"), QStringLiteral("zorvo"), QStringLiteral("2468"));
        f.addUser(QStringLiteral("c"), QStringLiteral("zorvo"), QStringLiteral("1357"), 0);
        // A deactivated user's PIN and an unknown one are refused alike.
        QVERIFY(!AuthService::loginWithPIN(QStringLiteral("1357")));
        QVERIFY(!AuthService::loginWithPIN(QStringLiteral("0000")));
        QVERIFY(!AuthService::currentUser());
        QVERIFY(AuthService::loginWithPIN(QStringLiteral("2468")));
        // The user inserted first wins the shared PIN, which here is the administrator.
        QCOMPARE(AuthService::currentUser()->id, first);
        // The two refused attempts wrote no activity, so just the successful one is counted.
        QCOMPARE(count(*f.db, kLogins), 1);
    }

    // With no database the fixture sets neither repository nor activity log. The calls must answer
    // no instead of throwing, and the sign-in screen must be asked for.
    void withoutRepositoryNothingThrows()
    {
        ServiceFixture f(nullptr, QStringLiteral("sqlite"));
        QVERIFY(!AuthService::hasAuthRepo());
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        QVERIFY(!AuthService::loginWithPIN(QStringLiteral("1234")));
        QVERIFY(!AuthService::autoLogin());
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(AuthService::shouldShowLogin());
        // Signing out has to work even with nobody signed in and nothing to write to.
        AuthService::logout();
        QVERIFY(!AuthService::currentUser());
    }

    // A sign-in that fails half-way leaves nobody signed in and no open session.
    void failedSignInLeavesNobodySignedIn_data()
    {
        QTest::addColumn<int>("failAt"); // statement that fails, counted from the look-up of the user
        QTest::addColumn<bool>("sessionRowWritten");
        // The look-up of the user is statement 1, storing the session 2 and setting last_login 3.
        // A change in the number or order of statements in the sign-in moves these positions.
        QTest::newRow("storing the session") << 2 << false;
        QTest::newRow("setting last_login") << 3 << true;
    }
    void failedSignInLeavesNobodySignedIn()
    {
        QFETCH(int, failAt);
        QFETCH(bool, sessionRowWritten);
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 earlier = f.addUser(QStringLiteral("owner"), QStringLiteral("owner"));
        f.addUser(QStringLiteral("kasir"));
        // The owner signs in and out first, leaving one ended session, one login activity and a
        // last_user_id for the failed attempt to be measured against.
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("owner"), QStringLiteral("1234")));
        AuthService::logout();

        // Set right before the sign-in, so that the count starts with its first statement.
        f.db->failStatementForTests(failAt);
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        f.db->failStatementForTests(0);
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!AuthService::currentSession());
        // Failing at statement 2 leaves the owner's row alone. Failing at 3 leaves two, because
        // the cashier's session was already stored.
        QCOMPARE(count(*f.db, kSessions), sessionRowWritten ? 2 : 1);
        // The session stored before the failure must have been ended again, otherwise a later
        // start could take it up.
        QCOMPARE(count(*f.db, kOpenSessions), 0);
        QCOMPARE(count(*f.db, kLogins), 1);
        QVERIFY(!pref(QStringLiteral("current_user_id")).isValid());
        // The failed user must not replace the owner as the last one.
        QCOMPARE(pref(QStringLiteral("last_user_id")).toLongLong(), earlier);
        QVERIFY(!AuthService::restoreSession());
    }

    // The PIN is right, but created_at is not a date and the row cannot be turned into a user.
    // That has to come out before a session is stored, hence the count of 0.
    void rowThatDoesNotConvertOpensNothing()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 id = f.addUser(QStringLiteral("kasir"));
        f.db->exec(QStringLiteral("UPDATE users SET created_at = 'rusak' WHERE id = ?"), { id });
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        QVERIFY(!AuthService::currentUser());
        QCOMPARE(count(*f.db, kSessions), 0);
    }

    void restoreTakesUpTheLastUsersSession_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Restarts the program with a session still open and expects the same session to continue,
    // first by current_user_id and then by last_user_id.
    void restoreTakesUpTheLastUsersSession()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const qint64 sessionId = AuthService::currentSession()->id;

        f.restart();
        QVERIFY(AuthService::restoreSession());
        QCOMPARE(AuthService::currentUser()->id, kasir);
        // The same id and unchanged counts show that the old session was continued: no new row and
        // no second login activity.
        QCOMPARE(AuthService::currentSession()->id, sessionId);
        QCOMPARE(count(*f.db, kSessions), 1);
        QCOMPARE(count(*f.db, kLogins), 1);

        // Without current_user_id the last user is taken.
        f.restart();
        // Removing the key leaves last_user_id as the one hint to whose session may be taken up.
        QSettings().remove(QStringLiteral("current_user_id"));
        QVERIFY(AuthService::restoreSession());
        QCOMPARE(AuthService::currentUser()->id, kasir);
    }

    // After a sign-out nobody else's open session is taken up without a PIN.
    void restoreNeverFallsBackToOtherUsers_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Leaves the owner's session open, signs a cashier in and out, and then expects that a start
    // restores nobody.
    void restoreNeverFallsBackToOtherUsers()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        f.addUser(QStringLiteral("owner"), QStringLiteral("owner"));
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("owner"), QStringLiteral("1234")));
        f.restart(); // the owner's session stays open
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        AuthService::logout();
        QCOMPARE(pref(QStringLiteral("last_user_id")).toLongLong(), kasir);
        // The cashier's sign-out ended just the cashier's session. The one still open is the
        // owner's, and it is the one that must not be taken up.
        QCOMPARE(count(*f.db, kOpenSessions), 1);

        f.restart();
        // The last user is the cashier, who has no open session. The search has to end there and
        // not move on to the owner.
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());

        // Nor with no preference at all.
        QSettings().remove(QStringLiteral("last_user_id"));
        // With both keys gone there is no user to look for, so an open session alone is not
        // enough.
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());
    }

    // The session is still open when the user is deactivated. Restoring therefore has to look at
    // the user's current state and not just at the session.
    void restoreRefusesDeactivatedUser()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const qint64 id = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        f.repo->updateUser(id, { { QStringLiteral("is_active"), 0 } });
        f.restart();
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
    }

    void logoutEndsTheSession_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Signs out twice: once with a user, where session, log, preferences and signal are checked,
    // and once with nobody signed in.
    void logoutEndsTheSession()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        const qint64 id = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        // Noted beforehand, because the service forgets the session at sign-out.
        const qint64 sessionId = AuthService::currentSession()->id;
        ServiceFixture::settle();
        QSignalSpy changed(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged);

        AuthService::logout();
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!AuthService::currentSession());
        const Row row = *f.db->queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE id = ?"), { sessionId });
        QCOMPARE(row.value(QStringLiteral("is_active")).toLongLong(), 0);
        // The row is kept and closed, with the flag cleared and an end time set.
        QVERIFY(!row.value(QStringLiteral("logout_time")).isNull());
        const Row log = *f.db->queryOne(QStringLiteral("SELECT * FROM user_activities WHERE action_type = 'logout'"));
        QCOMPARE(log.value(QStringLiteral("description")).toString(), QStringLiteral("User kasir logged out"));
        QCOMPARE(log.value(QStringLiteral("module")).toString(), QStringLiteral("auth"));
        for (const char *key : { "current_user_id", "current_user_role", "current_user_name" })
            QVERIFY2(!pref(QString::fromLatin1(key)).isValid(), key);
        // The last user is remembered past the sign-out; restoring uses it to decide whose session
        // may be taken up.
        QCOMPARE(pref(QStringLiteral("last_user_id")).toLongLong(), id);
        QTRY_COMPARE(changed.count(), 1);

        // Nobody signed in: no activity row, the preferences still go.
        QSettings().setValue(QStringLiteral("current_user_role"), QStringLiteral("zorvo"));
        AuthService::logout();
        // Still the one activity of the first sign-out.
        QCOMPARE(count(*f.db, kLogouts), 1);
        QVERIFY(!pref(QStringLiteral("current_user_role")).isValid());
    }

    // The first statement of the sign-out fails. The person at the till must be signed out all the
    // same, in memory and in the preferences; what the database then holds is not checked here.
    void logoutFailureStillSignsOut()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        f.db->failStatementForTests(1);
        AuthService::logout();
        f.db->failStatementForTests(0);
        QVERIFY(!AuthService::currentUser());
        QVERIFY(!AuthService::currentSession());
        QVERIFY(!pref(QStringLiteral("current_user_id")).isValid());
    }

    void whetherToShowSignIn_data()
    {
        // Counts the active users to create. The test adds a deactivated one to them, who must not
        // count.
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("signedInAfter");
        QTest::newRow("no users") << 0 << true << false << true << false;
        // The one combination that signs somebody in by itself: exactly one active user, with the
        // automatic sign-in enabled.
        QTest::newRow("one user, automatic") << 1 << true << false << false << true;
        QTest::newRow("one user, automatic off") << 1 << false << false << true << false;
        QTest::newRow("two users") << 2 << true << false << true << false;
        QTest::newRow("already signed in") << 2 << true << true << false << true;
    }
    void whetherToShowSignIn()
    {
        QFETCH(int, users);
        QFETCH(bool, autoLogin);
        QFETCH(bool, signedInBefore);
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        f.addUser(QStringLiteral("lama"), QStringLiteral("zorvo"), QStringLiteral("1111"), 0);
        for (int i = 0; i < users; ++i)
            f.addUser(QStringLiteral("user%1").arg(i));
        if (signedInBefore)
            QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("user0"), QStringLiteral("1234")));
        AuthService::setAutoLoginEnabled(autoLogin);
        // Taken after a possible first sign-in, so that only an automatic one can raise the
        // number. For "already signed in" it is 1 before and 1 after.
        const qint64 loginsBefore = count(*f.db, kLogins);

        // The question has a side effect: shouldShowLogin may carry out the automatic sign-in and
        // then answers no. The user is therefore checked after this call.
        QTEST(AuthService::shouldShowLogin(), "show");
        QTEST(AuthService::currentUser().has_value(), "signedInAfter");
        // An automatic sign-in is logged like an ordinary one, so it adds one login activity.
        const bool autoSignedIn = !signedInBefore && AuthService::currentUser().has_value();
        QCOMPARE(count(*f.db, kLogins), loginsBefore + (autoSignedIn ? 1 : 0));
    }

    // Automatic sign-in asks for no PIN and so works only while there is no choice to make: it
    // fails with no user, succeeds with the owner alone and fails again once the cashier exists.
    void automaticSignIn()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        QVERIFY(!AuthService::autoLogin());
        f.addUser(QStringLiteral("owner"), QStringLiteral("owner"));
        QVERIFY(AuthService::autoLogin());
        QCOMPARE(AuthService::currentUser()->username, QStringLiteral("owner"));
        AuthService::logout();
        f.addUser(QStringLiteral("kasir"));
        QVERIFY(!AuthService::autoLogin());
        QVERIFY(!AuthService::currentUser());
    }

    // No fixture is needed, since this setting lives in the preferences and not in the database.
    // It counts as enabled as long as nothing has been stored.
    void automaticSignInPreference()
    {
        QVERIFY(AuthService::isAutoLoginEnabled());
        AuthService::setAutoLoginEnabled(false);
        QVERIFY(!AuthService::isAutoLoginEnabled());
        QCOMPARE(pref(QStringLiteral("auto_login_enabled")).toBool(), false);
        AuthService::setAutoLoginEnabled(true);
        QVERIFY(AuthService::isAutoLoginEnabled());
    }

    // Goes through three conditions in which a log call must write nothing: nobody signed in, no
    // writer set and a writer that throws.
    void activityLogWritesOnlyWhenItCan()
    {
        ServiceFixture f(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        const QString any = QStringLiteral("SELECT COUNT(*) FROM user_activities");
        // Nobody signed in.
        AuditLogger::log(QStringLiteral("login"), QStringLiteral("x"), QStringLiteral("auth"));
        QCOMPARE(count(*f.db, any), 0);

        f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        // The sign-in itself wrote this row, which shows that the log works once there is a user.
        QCOMPARE(count(*f.db, any), 1);

        // Not initialised.
        AuditLogger::resetForTests();
        // The cashier is still signed in here, so the missing writer is the only reason for the
        // next call to write nothing.
        QVERIFY(!AuditLogger::isInitialized());
        AuditLogger::log(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("auth"));
        QCOMPARE(count(*f.db, any), 1);

        // A failing write is swallowed and does not stop a sign-out.
        AuditLogger::init([](const QVariantMap &) { throw DbError(QStringLiteral("disk penuh")); },
            QStringLiteral("BrokenRepository"));
        // The exception has to stay inside the log call; if it came out, the test would end here.
        AuditLogger::log(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("auth"));
        AuthService::logout();
        QVERIFY(!AuthService::currentUser());
        // The sign-out logs through the same broken writer and still has to end the session in the
        // database.
        QCOMPARE(count(*f.db, kOpenSessions), 0);
    }
};

ZORVO_TEST(TstAuthService)
#include "tst_auth_service.moc"
