#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>
#include <optional>

// The user-management operations, on the sign-in repository of the engine in
// use (so a user made or re-PINned here signs in on that engine). Each write
// asks for the right to manage users first; a user who is not an
// administrator may neither create an administrator nor promote anyone to
// one, nor change or deactivate an administrator's account. The repository
// keeps the last active administrator. PINs are stored only as credentials.
// Failures throw DbError.
class UserAccounts {
public:
    struct Input {
        QString fullName;
        QString username;
        QString role;
        QString pin;
        QString email;
        QString masterPin;
        QString phone;
    };

    UserAccounts() = delete;

    static bool canManage();
    // Every user, the active ones first: a deactivated user can be brought back.
    static RowTable users();
    // The row without its stored PINs, and whether a master PIN is stored.
    static std::optional<Row> user(qint64 id, bool *hasMasterPin = nullptr);

    // The roles the signed-in user may give: "admin" only to an administrator.
    static QStringList offeredRoles();
    // The message of the first broken rule of the form, keyed by field
    // ("full_name", "username", "pin", "master_pin"); empty when it passes.
    static QString checkField(const QString &field, const Input &input, bool editing, bool hasMasterPin);
    // The row the form writes (PINs already as credentials).
    static QVariantMap buildRow(const Input &input, bool editing);
    // Adds a user (no id) or updates one. Returns the user's id.
    static qint64 save(std::optional<qint64> id, const Input &input);

    // Whether `pin` is the signed-in user's own stored PIN.
    static bool verifyOwnPin(const QString &pin);
    // Sets another PIN for a user, after the signed-in user's own PIN.
    static void resetPin(qint64 id, const QString &ownPin, const QString &newPin);
    static void deactivate(qint64 id);
    // Makes a deactivated user active again; an administrator's alone.
    static void activate(qint64 id);

    static inline const QString kAdmin = QStringLiteral("admin");
    static inline const QString kAccessDenied = QStringLiteral("Akses ditolak! Hanya admin yang bisa mengelola user.");
    static inline const QString kAdminOnlyRole
        = QStringLiteral("Hanya admin yang bisa membuat atau menjadikan user sebagai Admin.");
    static inline const QString kAdminPinOnly = QStringLiteral("Hanya admin yang bisa mengubah PIN Admin.");
    static inline const QString kAdminAccountOnly
        = QStringLiteral("Hanya admin yang bisa mengubah atau menonaktifkan akun Admin.");
    static inline const QString kActivateAdminOnly = QStringLiteral("Hanya admin yang bisa mengaktifkan kembali user.");

private:
    static void requireManager();
    // Refuses a user who is not an administrator any change to an
    // administrator's or owner's account.
    static void requireAdminForAdministrator(const Row &target);
};
