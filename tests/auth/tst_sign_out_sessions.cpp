#include "auth_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using zt_auth::count;
using zt_auth::ServiceFixture;

namespace {

qint64 openSessionsOf(Database &db, qint64 userId)
{
    return count(
        db, QStringLiteral("SELECT COUNT(*) FROM user_sessions WHERE user_id = ? AND is_active = 1"), { userId });
}

// A session row as another till on the same server writes it.
qint64 otherDeviceSession(Database &db, qint64 userId, QChar token)
{
    return db.insert(QStringLiteral("user_sessions"),
        { { QStringLiteral("user_id"), userId }, { QStringLiteral("session_token"), QString(64, token) },
            { QStringLiteral("device_info"), QStringLiteral("Zorvo Offline Pro Desktop (kasir-2)") },
            { QStringLiteral("login_time"), IsoDate::now() }, { QStringLiteral("is_active"), 1 } });
}

} // namespace

// Sign-out ends what this device left open, and a start only takes up the
// latest sign-in of this device while it is still open.
class TstSignOutSessions : public zt::TestCase {
    Q_OBJECT

private slots:
    void signOutAfterTwoSignInsLeavesNothingToTakeUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void signOutAfterTwoSignInsLeavesNothingToTakeUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        f.addUser(QStringLiteral("owner"), QStringLiteral("owner"));
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));

        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const qint64 first = AuthService::currentSession()->id;
        f.restart(); // closed without signing out
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        QVERIFY(AuthService::currentSession()->id != first);
        QCOMPARE(openSessionsOf(*f.db, kasir), 2);

        AuthService::logout();
        QCOMPARE(openSessionsOf(*f.db, kasir), 0);
        const Row older = *f.db->queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE id = ?"), { first });
        QVERIFY(!older.value(QStringLiteral("logout_time")).isNull());

        f.restart();
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());
        QVERIFY(AuthService::shouldShowLogin());
    }

    // Two sign-ins left open: the start takes up the newer one, and once
    // that one is ended, never the older.
    void onlyTheLatestSessionIsTakenUp_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void onlyTheLatestSessionIsTakenUp()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        f.restart();
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const qint64 latest = AuthService::currentSession()->id;

        f.restart();
        QVERIFY(AuthService::restoreSession());
        QCOMPARE(AuthService::currentSession()->id, latest);

        f.restart();
        f.repo->endSession(latest);
        QCOMPARE(openSessionsOf(*f.db, kasir), 1);
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());
    }

    // On a shared server another till's session of the same user is that
    // till's: this device neither ends it nor takes it up.
    void anotherDevicesSessionIsNotThisDevices_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void anotherDevicesSessionIsNotThisDevices()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        ServiceFixture f(std::move(db), engine);
        const qint64 kasir = f.addUser(QStringLiteral("kasir"));
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234")));
        const Row mine = *f.db->queryOne(
            QStringLiteral("SELECT * FROM user_sessions WHERE id = ?"), { AuthService::currentSession()->id });
        QVERIFY(mine.value(QStringLiteral("device_info")).toString().startsWith(AuthService::kDeviceInfo));
        const qint64 before = otherDeviceSession(*f.db, kasir, u'a');

        AuthService::logout();
        QCOMPARE(openSessionsOf(*f.db, kasir), 1);
        QCOMPARE(count(*f.db, QStringLiteral("SELECT COUNT(*) FROM user_sessions WHERE id = ? AND is_active = 1"),
                     { before }),
            1);

        // Newer than anything of this device, and still not taken up here.
        otherDeviceSession(*f.db, kasir, u'b');
        f.restart();
        QVERIFY(!AuthService::restoreSession());
        QVERIFY(!AuthService::currentUser());
    }
};

ZORVO_TEST(TstSignOutSessions)
#include "tst_sign_out_sessions.moc"
