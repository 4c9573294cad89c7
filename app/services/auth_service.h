#pragma once

#include "models/user.h"
#include "repositories/base/base_auth_repository.h"
#include "services/user_session.h"

#include <memory>
#include <optional>

// Who is signed in, and every sign-in and sign-out, for the whole process.
// The public operations never throw: failure is a false answer and a debug
// line. The PIN never appears in any line.
class AuthService {
public:
    AuthService() = delete;

    // The sign-in repository of the chosen engine; set by the registry and by
    // the start-up wrapper. Operations before that fail (and answer false).
    static void setAuthRepo(std::shared_ptr<BaseAuthRepository> repo);
    static bool hasAuthRepo();
    // Throws DbError while none is set.
    static BaseAuthRepository &authRepo();

    static const std::optional<User> &currentUser();
    static const std::optional<UserSession> &currentSession();
    static bool isAdmin();

    // False for a wrong or unknown user or PIN and for other failures; a shop
    // server that cannot be reached throws DbError with
    // kServerUnreachableText instead, since no PIN was checked.
    static bool loginWithUsernameAndPIN(const QString &username, const QString &pin);
    static bool loginWithPIN(const QString &pin);
    static inline const QString kServerUnreachableText
        = QStringLiteral("Server MySQL tidak dapat dihubungi, jadi username dan PIN belum diperiksa. Periksa "
                         "jaringan dan server MySQL, lalu coba lagi.");
    static bool shouldShowLogin();
    static bool autoLogin();
    // Takes up the latest session of the user who signed in last on this
    // installation, only while it has not been ended; never another user's,
    // nor an older session of theirs.
    static bool restoreSession();
    // Ends every open session of the signed-in user on this device.
    static void logout();
    // Forgets for the next start who signed in on this device, without
    // touching any database: after the shop's file was replaced its users
    // sign in afresh, and no session of the new file is taken up on the old
    // file's word. This run keeps its user until the program starts again.
    static void forgetSignedInUser();

    static bool isAutoLoginEnabled();
    // Throws DbError when the preference store cannot be written.
    static void setAutoLoginEnabled(bool enabled);

    static QString hashPin(const QString &pin);
    static bool verifyPin(const QString &pin, const QString &stored);

    static inline const QString kDeviceInfo = QStringLiteral("Zorvo Offline Pro Desktop");
    // The `device_info` of this device's sessions: the program and the
    // computer's name, so that a shared server tells the tills apart.
    static QString deviceInfo();

    // Tests only: nobody signed in, no repository.
    static void resetForTests();

private:
    // Opens a session for a user row; throws on failure, leaving nobody
    // signed in and no session row open.
    static void createSession(const Row &userRow);
    static QString generateSessionToken();
    static bool tryRestoreByUserId(qint64 userId);
    static void upgradeClearPin(const Row &userRow, const QString &pin);
};
