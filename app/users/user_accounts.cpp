/*
 * Lists, creates, edits and switches off user accounts, and checks the signed-in user's rights
 * before the repository is touched. save() runs in order: manager right, stored row, field checks,
 * role rules, then buildRow() and the write. Two levels of right are in play: manage_roles opens
 * the screen's work, while granting administrator roles or changing administrators' accounts also
 * needs AuthService::isAdmin(). PINs pass through AuthService::hashPin() before they are written,
 * and user() strips them from what it returns.
 */
#include "user_accounts.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/base/base_auth_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

namespace {

const QString kFullName = QStringLiteral("full_name");
const QString kUsername = QStringLiteral("username");
const QString kRole = QStringLiteral("role");
const QString kPin = QStringLiteral("pin");
const QString kMasterPin = QStringLiteral("master_pin");
const QString kPhone = QStringLiteral("phone");
const QString kEmail = QStringLiteral("email");

bool isAdminRole(const QString &role)
{
    // The comparison is exact, case included, so the callers trim stored roles before asking.
    return role == QLatin1String("admin") || role == QLatin1String("owner");
}

QVariant textOrNull(const QString &text)
{
    // Blank contact fields are stored as null, so "   " and "" end up the same.
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// A PIN set here: digits only, at least the minimum the sign-in PINs have.
QString checkPinDigits(const QString &pin)
{
    // As form_rules::kPinMinDigits of the screens, which the core cannot include.
    constexpr int kMinDigits = 4;
    // Length is measured after trimming: " 123 " has 3 digits and is refused. Blank input would
    // get the length message, so the callers deal with it first.
    const QString t = pin.trimmed();
    for (QChar c : t) {
        if (!c.isDigit())
            return QStringLiteral("PIN hanya boleh berisi angka");
    }
    return t.size() < kMinDigits ? QStringLiteral("Minimal %1 digit").arg(kMinDigits) : QString();
}

} // namespace

bool UserAccounts::canManage()
{
    return PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("manage_roles"));
}

void UserAccounts::requireManager()
{
    // The signed-in user is tested as well as the right; resetPin() relies on that when it
    // dereferences currentUser().
    if (!AuthService::currentUser() || !canManage())
        throw DbError(kAccessDenied);
}

void UserAccounts::requireAdminForAdministrator(const Row &target)
{
    // Looks at the target's stored role, not at the one being assigned; save() checks the latter
    // separately.
    if (isAdminRole(target.value(kRole).toString().trimmed()) && !AuthService::isAdmin())
        throw DbError(kAdminAccountOnly);
}

RowTable UserAccounts::users()
{
    requireManager();
    return AuthService::authRepo().getUsersByName();
}

std::optional<Row> UserAccounts::user(qint64 id, bool *hasMasterPin)
{
    requireManager();
    std::optional<Row> row = AuthService::authRepo().getUserById(id);
    // Read before the PINs are removed below, as this flag is how the caller learns that a master
    // PIN exists. With no such user it is false.
    if (hasMasterPin)
        *hasMasterPin = row && !row->value(kMasterPin).toString().isEmpty();
    if (row) {
        row->remove(kPin);
        row->remove(kMasterPin);
    }
    return row;
}

QStringList UserAccounts::offeredRoles()
{
    if (AuthService::isAdmin())
        return { kAdmin, PermissionService::kCashierRole };
    return { PermissionService::kCashierRole };
}

QString UserAccounts::checkField(const QString &field, const Input &input, bool editing, bool hasMasterPin)
{
    if (field == kFullName)
        return input.fullName.trimmed().isEmpty() ? QStringLiteral("Wajib diisi") : QString();
    if (field == kUsername)
        return input.username.trimmed().isEmpty() ? QStringLiteral("Wajib diisi") : QString();
    if (field == kPin) {
        if (input.pin.trimmed().isEmpty())
            return editing ? QString() : QStringLiteral("PIN wajib diisi");
        return checkPinDigits(input.pin);
    }
    if (field == kMasterPin) {
        if (input.role != kAdmin)
            return {};
        // An administrator who already has a master PIN may leave it blank to keep it; without
        // one, as when a cashier is promoted, it must be given.
        if (input.masterPin.trimmed().isEmpty())
            return hasMasterPin ? QString() : QStringLiteral("Master PIN wajib diisi untuk Admin");
        return checkPinDigits(input.masterPin);
    }
    return {};
}

QVariantMap UserAccounts::buildRow(const Input &input, bool editing)
{
    QVariantMap row;
    row.insert(kFullName, input.fullName.trimmed());
    row.insert(kUsername, input.username.trimmed());
    row.insert(kRole, input.role);
    row.insert(kPhone, textOrNull(input.phone));
    row.insert(kEmail, textOrNull(input.email));
    // A missing key and a null value differ here: a missing key leaves the column out of the
    // update, a null one clears it. A blank PIN is therefore left out when editing and null in a
    // new row.
    if (!input.pin.trimmed().isEmpty())
        row.insert(kPin, AuthService::hashPin(input.pin.trimmed()));
    else if (!editing)
        row.insert(kPin, QVariant());
    if (input.role == kAdmin) {
        if (!input.masterPin.trimmed().isEmpty())
            row.insert(kMasterPin, AuthService::hashPin(input.masterPin.trimmed()));
    } else {
        // A user who stops being an administrator loses the master PIN.
        row.insert(kMasterPin, QVariant());
    }
    return row;
}

qint64 UserAccounts::save(std::optional<qint64> id, const Input &input)
{
    requireManager();
    BaseAuthRepository &repo = AuthService::authRepo();
    std::optional<Row> stored;
    if (id) {
        stored = repo.getUserById(*id);
        if (!stored)
            throw DbError(QStringLiteral("User tidak ditemukan"));
    }
    // False for a new user, so a new administrator has to be given a master PIN.
    const bool hasMasterPin = stored && !stored->value(kMasterPin).toString().isEmpty();
    // The first failing field decides the message, in the order of this list.
    for (const QString &field : { kFullName, kUsername, kPin, kMasterPin }) {
        const QString message = checkField(field, input, id.has_value(), hasMasterPin);
        if (!message.isEmpty())
            throw DbError(message);
    }
    // Giving the administrator's rights is the administrator's alone; a role
    // the user already holds may stay.
    const QString storedRole = stored ? stored->value(kRole).toString().trimmed() : QString();
    if (isAdminRole(input.role) && !AuthService::isAdmin() && input.role != storedRole)
        throw DbError(kAdminOnlyRole);
    // An administrator's account (role, PINs, name) is an administrator's to change.
    if (stored)
        requireAdminForAdministrator(*stored);

    QVariantMap row = buildRow(input, id.has_value());
    // Updates end here: is_active and created_at below are set for new users only, so editing does
    // not reactivate an account or change its creation time.
    if (id) {
        repo.updateUser(*id, row);
        return *id;
    }
    // The unique key refuses it too, in the engine's words; say it plainly.
    if (repo.getUserByUsername(row.value(kUsername).toString()))
        throw DbError(QStringLiteral("Username \"") + row.value(kUsername).toString()
            + QStringLiteral("\" sudah dipakai user lain"));
    row.insert(QStringLiteral("is_active"), 1);
    row.insert(QStringLiteral("created_at"), IsoDate::now());
    return repo.insertUser(row);
}

bool UserAccounts::verifyOwnPin(const QString &pin)
{
    const std::optional<User> &me = AuthService::currentUser();
    // No signed-in user, or one whose row is gone, counts as a wrong PIN rather than an error.
    if (!me)
        return false;
    // The stored PIN as it is now: the user may have changed it since signing in.
    const std::optional<Row> row = AuthService::authRepo().getUserById(me->id);
    return row && AuthService::verifyPin(pin, row->value(kPin).toString());
}

void UserAccounts::resetPin(qint64 id, const QString &ownPin, const QString &newPin)
{
    requireManager();
    // The user's own PIN is asked before the target is looked up, so a wrong one is refused
    // whichever id was given.
    if (!verifyOwnPin(ownPin))
        throw DbError(QStringLiteral("PIN Admin salah!"));
    if (newPin.trimmed().isEmpty())
        throw DbError(QStringLiteral("PIN tidak boleh kosong"));
    if (const QString message = checkPinDigits(newPin); !message.isEmpty())
        throw DbError(message);
    BaseAuthRepository &repo = AuthService::authRepo();
    const std::optional<Row> target = repo.getUserById(id);
    if (!target)
        throw DbError(QStringLiteral("User tidak ditemukan"));
    // Unlike requireAdminForAdministrator(), this lets users through for their own account,
    // whatever role it has.
    if (isAdminRole(target->value(kRole).toString().trimmed()) && !AuthService::isAdmin()
        && id != AuthService::currentUser()->id)
        throw DbError(kAdminPinOnly);
    // Only the PIN column is written, hashed from the trimmed text that was checked above; role
    // and master PIN stay.
    repo.updateUser(id, { { kPin, AuthService::hashPin(newPin.trimmed()) } });
}

void UserAccounts::deactivate(qint64 id)
{
    requireManager();
    BaseAuthRepository &repo = AuthService::authRepo();
    const std::optional<Row> target = repo.getUserById(id);
    if (!target)
        throw DbError(QStringLiteral("User tidak ditemukan"));
    // The target is loaded first because its stored role decides who may switch it off.
    requireAdminForAdministrator(*target);
    repo.updateUser(id, { { QStringLiteral("is_active"), 0 } });
}

void UserAccounts::activate(qint64 id)
{
    requireManager();
    // Stricter than deactivate(): isAdmin() is required whatever the target's role, so a manager
    // who may switch off a cashier cannot switch that cashier on again.
    if (!AuthService::isAdmin())
        throw DbError(kActivateAdminOnly);
    BaseAuthRepository &repo = AuthService::authRepo();
    // The row itself is not used; the lookup gives an unknown id a plain message before the
    // update.
    if (!repo.getUserById(id))
        throw DbError(QStringLiteral("User tidak ditemukan"));
    repo.updateUser(id, { { QStringLiteral("is_active"), 1 } });
}
