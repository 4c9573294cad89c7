/*
 * Keeps the signed-in user, the session and the sign-in repository in one process-wide state, and
 * moves it between signed in and signed out. The two PIN sign-ins and the automatic one pick a
 * user row and hand it to createSession(), which writes the session, the preferences and then the
 * state; restoreSession() instead takes up a stored session without opening a new one. The
 * repository must be set before these can work. Preferences carry the user id across program
 * starts, and logout() clears state and preferences even when the database fails.
 */
#include "auth_service.h"

#include "checkout/checkout_prefs.h"
#include "database/db_error.h"
#include "database/mysql_database.h"
#include "database/row_values.h"
#include "repositories/base/shift_stamp.h"
#include "services/audit_logger.h"
#include "services/permission_service.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>

namespace {

struct State {
    std::shared_ptr<BaseAuthRepository> repo;
    std::optional<User> user;
    std::optional<UserSession> session;
};

State &state()
{
    // Runs once, at the first call to state(). The first lambda calls state() itself, so it may
    // run only after this initialiser has finished; entering it again during initialisation is
    // undefined behaviour.
    static State s = [] {
        // Money written on this device goes to the signed-in user's open shift.
        ShiftStamp::setSignedInUser([]() -> std::optional<qint64> {
            const std::optional<User> &user = state().user;
            return user ? std::optional<qint64>(user->id) : std::nullopt;
        });
        ShiftStamp::setShiftsOn([] { return CheckoutPrefs::flag(ShiftStamp::kShiftsPreference); });
        return State {};
    }();
    return s;
}

const QString kCurrentUserId = QStringLiteral("current_user_id");
const QString kLastUserId = QStringLiteral("last_user_id");
const QString kCurrentUserRole = QStringLiteral("current_user_role");
const QString kCurrentUserName = QStringLiteral("current_user_name");
const QString kAutoLogin = QStringLiteral("auto_login_enabled");

void debugLine(const QString &text)
{
    qDebug().noquote() << text;
}

// Only the exact value 1 counts as active: 0 or 2 gives false. A value the conversion rejects with
// DbError also counts as inactive, so a damaged flag refuses the user or session and raises no
// error in the caller.
bool isActiveRow(const Row &row)
{
    try {
        return rowval::strictIntOrText(row.value(QStringLiteral("is_active")), QStringLiteral("is_active")) == 1;
    } catch (const DbError &) {
        return false;
    }
}

qint64 rowId(const Row &row)
{
    return rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id"));
}

// This device's sessions, and those written before sessions named the
// computer (they can only be ended, never taken up again).
QStringList signOutDevices()
{
    // On a computer named till1 the list holds two names, kDeviceInfo with " (till1)" added and
    // plain kDeviceInfo; with no host name both are the same text and it is listed once.
    QStringList devices { AuthService::deviceInfo() };
    if (!devices.contains(AuthService::kDeviceInfo))
        devices << AuthService::kDeviceInfo;
    return devices;
}

} // namespace

void AuthService::setAuthRepo(std::shared_ptr<BaseAuthRepository> repo)
{
    state().repo = std::move(repo);
}

bool AuthService::hasAuthRepo()
{
    return bool(state().repo);
}

BaseAuthRepository &AuthService::authRepo()
{
    if (!state().repo)
        throw DbError(QStringLiteral("Repositori login belum disiapkan"));
    return *state().repo;
}

const std::optional<User> &AuthService::currentUser()
{
    return state().user;
}

const std::optional<UserSession> &AuthService::currentSession()
{
    return state().session;
}

bool AuthService::isAdmin()
{
    return state().user && state().user->isAdmin();
}

QString AuthService::hashPin(const QString &pin)
{
    return User::hashPin(pin);
}

bool AuthService::verifyPin(const QString &pin, const QString &stored)
{
    return User::checkPin(pin, stored);
}

QString AuthService::deviceInfo()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? kDeviceInfo : QString(kDeviceInfo + QStringLiteral(" (") + host + u')');
}

QString AuthService::generateSessionToken()
{
    // 32 bytes from the system's random source, each 0 to 255, become 64 hex characters, two for
    // each byte.
    QByteArray bytes(32, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

void AuthService::createSession(const Row &userRow)
{
    State &s = state();
    BaseAuthRepository &repo = authRepo();
    // Converted first: a row that cannot become a User opens nothing.
    const User user = User::fromMap(userRow);
    const qint64 userId = user.id;
    const QString token = generateSessionToken();
    // Read before the try block overwrites it, so a failed sign-in can put the earlier value back.
    const QVariant previousLastUser = QSettings().value(kLastUserId);
    std::optional<qint64> sessionId;
    try {
        // Filled only once the repository has returned an id, so the handler knows whether there
        // is a session to end.
        sessionId = repo.createSession({ { QStringLiteral("user_id"), userId },
            { QStringLiteral("session_token"), token }, { QStringLiteral("device_info"), deviceInfo() } });
        repo.updateLastLogin(userId);

        UserSession session;
        session.id = *sessionId;
        session.userId = userId;
        session.loginTime = QDateTime::currentDateTime();
        session.deviceInfo = deviceInfo();
        session.sessionToken = token;
        session.isActive = 1;

        QSettings prefs;
        prefs.setValue(kCurrentUserId, userId);
        prefs.setValue(kLastUserId, userId);
        prefs.setValue(kCurrentUserRole, user.role);
        prefs.setValue(kCurrentUserName, user.fullName);
        // QSettings may delay its writes, so the status is checked only after sync().
        prefs.sync();
        if (prefs.status() != QSettings::NoError)
            throw DbError(QStringLiteral("Gagal menyimpan pengaturan login"));

        // Set last, after the database and the preferences have succeeded, so nobody counts as
        // signed in halfway.
        s.user = user;
        s.session = session;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ Create session error: ") + errorText(e));
        // A failed sign-in leaves nobody signed in and no session open.
        s.user.reset();
        s.session.reset();
        if (sessionId) {
            // A second failure is only printed, so that the clean-up below still runs and the
            // first error is the one rethrown.
            try {
                repo.endSession(*sessionId);
            } catch (const std::exception &endError) {
                debugLine(QStringLiteral("❌ Create session error: ") + errorText(endError));
            }
        }
        QSettings prefs;
        prefs.remove(kCurrentUserId);
        prefs.remove(kCurrentUserRole);
        prefs.remove(kCurrentUserName);
        if (previousLastUser.isValid())
            prefs.setValue(kLastUserId, previousLastUser);
        else
            prefs.remove(kLastUserId);
        PermissionService::clearCache();
        throw;
    }
    // log() takes the user and session from the state, so this has to come after both are set.
    AuditLogger::log(QStringLiteral("login"), QStringLiteral("User ") + user.username + QStringLiteral(" logged in"),
        QStringLiteral("auth"));
    debugLine(QStringLiteral("✅ Session created for user: ") + user.fullName);
    PermissionService::clearCache();
}

// Replaces a PIN stored in clear by its hash; a hashed one is left alone. The caller must have
// verified the PIN first, because `pin` is what gets stored. A failed update throws, which stops
// the sign-in before a session is opened.
void AuthService::upgradeClearPin(const Row &userRow, const QString &pin)
{
    if (User::isHashed(userRow.value(QStringLiteral("pin")).toString()))
        return;
    authRepo().updateUser(rowId(userRow), { { QStringLiteral("pin"), hashPin(pin) } });
}

namespace {

// The shop's server could not be asked: no PIN was checked, so the sign-in
// must not read as a wrong one.
void refuseIfUnreachable(const std::exception &e)
{
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (!db)
        return;
    static const QStringList codes { QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2005"),
        QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055") };
    // Native codes are compared as text: a DbError with code "2003" is replaced by one with
    // kServerUnreachableText that keeps the code. An error matching none of the three tests
    // returns normally, and the login answers false.
    if (isServerOutage(e) || codes.contains(db->nativeCode())
        || db->message().startsWith(QStringLiteral("Koneksi ke server MySQL")))
        throw DbError(AuthService::kServerUnreachableText, db->nativeCode());
}

} // namespace

bool AuthService::loginWithUsernameAndPIN(const QString &username, const QString &pin)
{
    try {
        const std::optional<Row> row = authRepo().getUserByUsername(username);
        if (!row || !isActiveRow(*row)) {
            debugLine(QStringLiteral("❌ User not found: ") + username);
            return false;
        }
        if (!verifyPin(pin, row->value(QStringLiteral("pin")).toString())) {
            debugLine(QStringLiteral("❌ Invalid PIN for user: ") + username);
            return false;
        }
        upgradeClearPin(*row, pin);
        createSession(*row);
        debugLine(QStringLiteral("✅ Login successful: ") + state().user->fullName);
        return true;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ Login error: ") + errorText(e));
        // Throws out of this handler when the server was out of reach, so the false below covers
        // the remaining failures.
        refuseIfUnreachable(e);
        return false;
    }
}

bool AuthService::loginWithPIN(const QString &pin)
{
    try {
        // The repository takes the lowest id among matches and stores a PIN
        // found in clear hashed before answering.
        const std::optional<Row> row = authRepo().getUserByPin(pin);
        if (!row) {
            debugLine(QStringLiteral("❌ Invalid PIN"));
            return false;
        }
        createSession(*row);
        debugLine(QStringLiteral("✅ PIN login successful: ") + state().user->fullName);
        return true;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ PIN login error: ") + errorText(e));
        refuseIfUnreachable(e);
        return false;
    }
}

bool AuthService::autoLogin()
{
    try {
        const Rows users = authRepo().getActiveUsers();
        // Having no active user at all also ends here, not only having several.
        if (users.size() != 1) {
            debugLine(QStringLiteral("ℹ️ Multiple users, cannot auto-login"));
            return false;
        }
        createSession(users.first());
        debugLine(QStringLiteral("✅ Auto-login successful (backward compat)"));
        return true;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ Auto-login error: ") + errorText(e));
        return false;
    }
}

bool AuthService::shouldShowLogin()
{
    try {
        // The tests that need no database come first: with a user signed in or automatic login
        // off, the repository is not asked.
        if (state().user)
            return false;
        if (!isAutoLoginEnabled())
            return true;
        const Rows users = authRepo().getActiveUsers();
        if (users.size() != 1)
            return true;
        autoLogin();
        return false;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ shouldShowLogin error: ") + errorText(e));
        return true;
    }
}

bool AuthService::tryRestoreByUserId(qint64 userId)
{
    BaseAuthRepository &repo = authRepo();
    const std::optional<Row> userRow = repo.getUserById(userId);
    if (!userRow || !isActiveRow(*userRow))
        return false;
    // Only the latest sign-in on this device: an older session left open
    // (the program was closed, then signed in again) is never taken up, and
    // neither is the latest once it has been ended.
    const std::optional<Row> sessionRow = repo.getLatestSession(userId, { deviceInfo() });
    if (!sessionRow || !isActiveRow(*sessionRow))
        return false;
    // Both rows are converted before either is stored, so a row that fails to convert leaves the
    // state as it was.
    User user = User::fromMap(*userRow);
    UserSession session = UserSession::fromMap(*sessionRow);
    state().user = std::move(user);
    state().session = std::move(session);
    debugLine(QStringLiteral("✅ Session restored for: ") + state().user->fullName);
    return true;
}

bool AuthService::restoreSession()
{
    try {
        QSettings prefs;
        // logout() removes the current id but keeps the last one, so after a sign-out the fallback
        // still names that user, whose ended session is then refused.
        QVariant id = prefs.value(kCurrentUserId);
        if (!id.isValid())
            id = prefs.value(kLastUserId);
        // Only the user who signed in last: after a sign-out that user's
        // session is ended, and nobody else's session is taken up without a PIN.
        if (id.isValid()) {
            bool ok = false;
            // Goes through text, so a stored number and its text form both work: "7" gives 7,
            // while "abc" leaves ok false and restores nothing.
            const qint64 userId = id.toString().toLongLong(&ok);
            if (ok && tryRestoreByUserId(userId))
                return true;
        }
        debugLine(QStringLiteral("ℹ️ No active session found"));
        return false;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ Restore session error: ") + errorText(e));
        return false;
    }
}

void AuthService::logout()
{
    State &s = state();
    try {
        if (s.user) {
            // Every session of the user on this device, not only the current
            // one, so none is left for the next start to take up.
            if (s.session)
                authRepo().endSession(s.session->id);
            authRepo().endActiveSessions(s.user->id, signOutDevices());
            // Logged before the state is cleared below, since log() writes nothing without a user.
            AuditLogger::log(QStringLiteral("logout"),
                QStringLiteral("User ") + (s.user ? s.user->username : QString()) + QStringLiteral(" logged out"),
                QStringLiteral("auth"));
            debugLine(QStringLiteral("✅ Logout successful"));
        }
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("❌ Logout error: ") + errorText(e));
    }
    // Outside the try block, so the user is signed out here even if the sessions could not be
    // ended in the database. kLastUserId stays for restoreSession().
    QSettings prefs;
    prefs.remove(kCurrentUserId);
    prefs.remove(kCurrentUserRole);
    prefs.remove(kCurrentUserName);
    s.user.reset();
    s.session.reset();
    PermissionService::clearCache();
}

void AuthService::forgetSignedInUser()
{
    QSettings prefs;
    // Unlike logout(), this drops kLastUserId too, since restoreSession() would otherwise fall
    // back on it.
    for (const QString &key : { kCurrentUserId, kCurrentUserRole, kCurrentUserName, kLastUserId })
        prefs.remove(key);
    prefs.sync();
}

bool AuthService::isAutoLoginEnabled()
{
    return QSettings().value(kAutoLogin, true).toBool();
}

void AuthService::setAutoLoginEnabled(bool enabled)
{
    QSettings prefs;
    prefs.setValue(kAutoLogin, enabled);
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Gagal menyimpan pengaturan login otomatis"));
}

void AuthService::resetForTests()
{
    // Only the values are replaced; the ShiftStamp functions registered by the initialiser stay
    // and read the new state.
    state() = State {};
}
