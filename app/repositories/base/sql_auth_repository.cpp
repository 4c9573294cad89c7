/*
 * Keeps users, their sign-in sessions and their permissions in SQL tables. User values pass
 * through User::withStoredPins() on insert and update, and a PIN still stored in plain form is
 * hashed at its first successful use. Sessions are closed by a flag and a time, not deleted. A
 * permission is a pair of module and action; a user's own row in user_permissions outranks the row
 * of the role in role_permissions. Changes made of several statements run in a Transaction and
 * count only once commit() is reached.
 */
#include "sql_auth_repository.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "models/user.h"

namespace {

const QString kUsers = QStringLiteral("users");
const QString kSessions = QStringLiteral("user_sessions");
// The role that receives the default grants when permissions are seeded.
const QString kCashierRole = QStringLiteral("zorvo");

QVariantMap catalogueRow(const QVariantMap &entry)
{
    // Only the six catalogue keys become columns; the insert checks them.
    QVariantMap row;
    for (const QString &key : { QStringLiteral("module"), QStringLiteral("action"), QStringLiteral("display_name"),
             QStringLiteral("description"), QStringLiteral("category"), QStringLiteral("is_dangerous") }) {
        // A key the entry lacks is left out of the row instead of being written as NULL.
        if (entry.contains(key))
            row.insert(key, entry.value(key));
    }
    return row;
}

} // namespace

// Grants on exactly one value in whatever type the database hands back: true, 1, 1.0 and the text
// "1" grant, while null, 2 and the text "true" refuse.
bool isGrantedFlag(const QVariant &flag)
{
    if (flag.isNull())
        return false;
    switch (flag.typeId()) {
    case QMetaType::Bool:
        return flag.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return flag.toString() == QLatin1String("1");
    case QMetaType::Double:
        return flag.toDouble() == 1.0;
    default:
        return flag.toLongLong() == 1;
    }
}

SqlAuthRepository::SqlAuthRepository(DatabaseSource source)
    : m_source(std::move(source))
{
}

qint64 SqlAuthRepository::insertUser(const QVariantMap &values)
{
    return db().insert(kUsers, User::withStoredPins(values));
}

namespace {

// The roles (trimmed, as User::fromMap reads them) of the shop's administrators.
const QString kAdminRoles = QStringLiteral("TRIM(role) IN ('admin', 'owner')");

// Must name the same roles as kAdminRoles: this test decides whether the changed user is an
// administrator, and the SQL text counts the others.
bool isAdministratorRole(const QVariant &role)
{
    const QString r = role.toString().trimmed();
    return r == QLatin1String("admin") || r == QLatin1String("owner");
}

// Whether the change takes an administrator's role or activity away.
bool endsAdministrator(const QVariantMap &values)
{
    // A key that is not in the map changes nothing. A new full name alone gives false, a role of "
    // owner " gives false because it is trimmed, and is_active set to 0 gives true.
    if (values.contains(QStringLiteral("role")) && !isAdministratorRole(values.value(QStringLiteral("role"))))
        return true;
    return values.contains(QStringLiteral("is_active"))
        && rowval::intOr(values.value(QStringLiteral("is_active")), 0) != 1;
}

} // namespace

// Changes a user but refuses to take away the last active administrator. With two of them,
// demoting the first finds one other and passes; demoting the second finds none and throws before
// anything is written.
void SqlAuthRepository::updateUser(qint64 id, const QVariantMap &values)
{
    Database &d = db();
    Transaction t(d);
    if (endsAdministrator(values)) {
        // Read under lock: two changes at once cannot each leave the other
        // as the last administrator and then both go through.
        const std::optional<Row> target = d.queryOne(
            QStringLiteral("SELECT role, is_active FROM users WHERE id = ?") + d.dialect().forUpdate(), { id });
        // A user who is no active administrator now takes none away, so the count is skipped.
        if (target && isAdministratorRole(target->value(QStringLiteral("role")))
            && rowval::intOr(target->value(QStringLiteral("is_active")), 0) == 1) {
            // The user being changed is left out of the count; otherwise it would be at least 1
            // and the refusal below could never come.
            const qint64 others = d.scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE is_active = 1 AND ")
                                           + kAdminRoles + QStringLiteral(" AND id <> ?") + d.dialect().forUpdate(),
                                       { id })
                                      .toLongLong();
            if (others == 0)
                throw DbError(kLastAdministrator);
        }
    }
    d.update(kUsers, User::withStoredPins(values), QStringLiteral("id = ?"), { id });
    t.commit();
}

// Tests the PIN against the active users one by one, not in the WHERE clause, because a stored PIN
// may be hashed or plain. The lowest id wins when two users share a PIN.
std::optional<Row> SqlAuthRepository::getUserByPin(const QString &pin)
{
    const Rows rows = db().query(QStringLiteral("SELECT * FROM users WHERE is_active = 1 ORDER BY id ASC"));
    for (Row row : rows) {
        const QString stored = row.value(QStringLiteral("pin")).toString();
        if (!User::checkPin(pin, stored))
            continue;
        // The PIN just matched, so its hash can replace the plain text now. The change holds
        // nothing but the pin, so updateUser() skips its administrator check. The returned row
        // gets the hash too and agrees with the table.
        if (!User::isHashed(stored)) {
            const QString hashed = User::hashPin(pin);
            updateUser(rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id")),
                { { QStringLiteral("pin"), hashed } });
            row.insert(QStringLiteral("pin"), hashed);
        }
        return row;
    }
    return std::nullopt;
}

std::optional<Row> SqlAuthRepository::getUserByUsername(const QString &username)
{
    // The server's collation ignores case and trailing blanks; the name must
    // match exactly on both engines.
    const Rows rows = db().query(QStringLiteral("SELECT * FROM users WHERE username = ? ORDER BY id"), { username });
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("username")).toString() == username)
            return row;
    }
    return std::nullopt;
}

std::optional<Row> SqlAuthRepository::getUserById(qint64 id)
{
    return db().queryOne(QStringLiteral("SELECT * FROM users WHERE id = ? LIMIT 1"), { id });
}

Rows SqlAuthRepository::getActiveUsers()
{
    return db().query(QStringLiteral("SELECT * FROM users WHERE is_active = 1 ORDER BY id"));
}

RowTable SqlAuthRepository::getActiveUsersByName()
{
    return db().queryTable(QStringLiteral("SELECT * FROM users WHERE is_active = 1 ORDER BY full_name ASC, id ASC"));
}

RowTable SqlAuthRepository::getUsersByName()
{
    // Active users come first; the others, also those with a NULL flag, follow under the same name
    // order.
    return db().queryTable(QStringLiteral(
        "SELECT * FROM users ORDER BY CASE WHEN is_active = 1 THEN 0 ELSE 1 END, full_name ASC, id ASC"));
}

bool SqlAuthRepository::hasAnyUser()
{
    // Deactivated administrators do not count: nobody could sign in as one.
    return countActiveAdmins() > 0;
}

qint64 SqlAuthRepository::countActiveAdmins()
{
    const QVariant n = db().scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE is_active = 1 AND ") + kAdminRoles);
    bool ok = false;
    // Read through text so that a null or unreadable result shows in `ok` and counts as no
    // administrator.
    const qint64 count = n.toString().toLongLong(&ok);
    return ok ? count : 0;
}

void SqlAuthRepository::updateLastLogin(qint64 userId)
{
    db().update(kUsers, { { QStringLiteral("last_login"), IsoDate::now() } }, QStringLiteral("id = ?"), { userId });
}

// Sign-in time and active flag are set here over anything the caller passed. Earlier sessions of
// the user are not closed, so several can be active at once.
qint64 SqlAuthRepository::createSession(const QVariantMap &values)
{
    QVariantMap row = values;
    row.insert(QStringLiteral("login_time"), IsoDate::now());
    row.insert(QStringLiteral("is_active"), 1);
    return db().insert(kSessions, row);
}

void SqlAuthRepository::endSession(qint64 sessionId)
{
    db().update(kSessions, { { QStringLiteral("is_active"), 0 }, { QStringLiteral("logout_time"), IsoDate::now() } },
        QStringLiteral("id = ?"), { sessionId });
}

std::optional<Row> SqlAuthRepository::getActiveSession(qint64 userId)
{
    // Newest first on both engines, so a restore takes up the latest sign-in.
    return db().queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE user_id = ? AND is_active = 1 "
                                        "ORDER BY login_time DESC, id DESC LIMIT 1"),
        { userId });
}

namespace {

// "device_info IN (?, ?)" with one placeholder per device; never empty.
QString deviceFilter(const QStringList &devices, QVariantList &params)
{
    // An empty IN () is not standard SQL, so no devices becomes a condition that is always false:
    // getLatestSession() then finds nothing and endActiveSessions() closes nothing.
    if (devices.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList marks;
    // The devices are appended behind the parameters already present, so this filter has to stand
    // after their placeholders in the statement, as it does behind user_id.
    for (const QString &device : devices) {
        marks << QStringLiteral("?");
        params << device;
    }
    return QStringLiteral("device_info IN (") + marks.join(QStringLiteral(", ")) + u')';
}

} // namespace

std::optional<Row> SqlAuthRepository::getLatestSession(qint64 userId, const QStringList &devices)
{
    // By id: the last row written is the last sign-in, whatever the clock did.
    QVariantList params { userId };
    const QString where = deviceFilter(devices, params);
    return db().queryOne(QStringLiteral("SELECT * FROM user_sessions WHERE user_id = ? AND ") + where
            + QStringLiteral(" ORDER BY id DESC LIMIT 1"),
        params);
}

// Closes the user's sessions on the given devices and leaves those on other devices active.
void SqlAuthRepository::endActiveSessions(qint64 userId, const QStringList &devices)
{
    QVariantList params { userId };
    const QString where = deviceFilter(devices, params);
    db().update(kSessions, { { QStringLiteral("is_active"), 0 }, { QStringLiteral("logout_time"), IsoDate::now() } },
        QStringLiteral("user_id = ? AND is_active = 1 AND ") + where, params);
}

// The first answer found decides: the admin role, then the user's own row, then the role's row. A
// user's row counts in both directions, so a refusal there holds although the role grants. Without
// a user id the role alone decides. The owner role has no shortcut here and needs rows like the
// others.
bool SqlAuthRepository::hasPermission(
    std::optional<qint64> userId, const QString &role, const QString &module, const QString &action)
{
    if (role == QLatin1String("admin"))
        return true;
    Database &d = db();
    if (userId) {
        const auto over = d.queryOne(QStringLiteral("SELECT up.is_granted FROM user_permissions up "
                                                    "JOIN permissions p ON p.id = up.permission_id "
                                                    "WHERE up.user_id = ? AND p.module = ? AND p.action = ? "
                                                    "ORDER BY up.id LIMIT 1"),
            { *userId, module, action });
        if (over)
            return isGrantedFlag(over->value(QStringLiteral("is_granted")));
    }
    const auto grant = d.queryOne(QStringLiteral("SELECT rp.is_granted FROM role_permissions rp "
                                                 "JOIN permissions p ON p.id = rp.permission_id "
                                                 "WHERE rp.role = ? AND p.module = ? AND p.action = ? "
                                                 "ORDER BY rp.id LIMIT 1"),
        { role, module, action });
    // A pair with no row for the role is refused.
    return grant && isGrantedFlag(grant->value(QStringLiteral("is_granted")));
}

// Lists the whole catalogue, with 0 for a permission the role has no row for. Where a pair has
// rows with 0 and 1, MAX lists it as 1.
Rows SqlAuthRepository::getRolePermissions(const QString &role)
{
    // A file of an earlier version may hold several rows for one pair; each
    // permission is still listed once.
    return db().query(QStringLiteral("SELECT p.id, p.module, p.action, p.display_name, p.description, p.category, "
                                     "p.is_dangerous, COALESCE((SELECT MAX(rp.is_granted) FROM role_permissions rp "
                                     "WHERE rp.permission_id = p.id AND rp.role = ?), 0) AS is_granted "
                                     "FROM permissions p ORDER BY p.category, p.module, p.id"),
        { role });
}

// Count and write belong together, so this runs in the caller's transaction.
void SqlAuthRepository::writeRoleGrant(Database &d, const QString &role, qint64 permissionId, bool granted)
{
    // Counted first: the server reports an update that changes nothing as
    // zero rows, which must not lead to a second row for the pair.
    const qint64 existing = d.scalar(QStringLiteral("SELECT COUNT(*) FROM role_permissions "
                                                    "WHERE role = ? AND permission_id = ?"),
                                 { role, permissionId })
                                .toLongLong();
    if (existing > 0) {
        // Sets all rows of the pair, so duplicates end up with the same value.
        d.update(QStringLiteral("role_permissions"), { { QStringLiteral("is_granted"), granted ? 1 : 0 } },
            QStringLiteral("role = ? AND permission_id = ?"), { role, permissionId });
    } else {
        d.insert(QStringLiteral("role_permissions"),
            { { QStringLiteral("role"), role }, { QStringLiteral("permission_id"), permissionId },
                { QStringLiteral("is_granted"), granted ? 1 : 0 } });
    }
}

// Writes the permissions named in the map, all or none; those not named keep their state.
void SqlAuthRepository::bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants)
{
    Database &d = db();
    Transaction t(d);
    for (auto it = grants.cbegin(); it != grants.cend(); ++it)
        writeRoleGrant(d, role, it.key(), it.value());
    t.commit();
}

// Takes the lowest id when a pair occurs more than once, so repeated lookups agree on one row.
std::optional<qint64> SqlAuthRepository::permissionId(Database &d, const QString &module, const QString &action)
{
    const QVariant id = d.scalar(QStringLiteral("SELECT id FROM permissions WHERE module = ? AND action = ? "
                                                "ORDER BY id LIMIT 1"),
        { module, action });
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

void SqlAuthRepository::grantIfMissing(Database &d, const QString &role, qint64 id)
{
    // A row in any form, also a refusal, is left as it is: an owner's choice
    // survives every start.
    const qint64 existing = d.scalar(QStringLiteral("SELECT COUNT(*) FROM role_permissions "
                                                    "WHERE role = ? AND permission_id = ?"),
                                 { role, id })
                                .toLongLong();
    if (existing == 0)
        d.insert(QStringLiteral("role_permissions"),
            { { QStringLiteral("role"), role }, { QStringLiteral("permission_id"), id },
                { QStringLiteral("is_granted"), 1 } });
}

// Adds missing permissions and grants inside the caller's transaction. The catalogue comes first
// because the defaults are looked up among its rows; a default whose pair is not in the table is
// passed over.
void SqlAuthRepository::seedMissing(Database &d, const Rows &catalogue, const QStringList &defaults)
{
    for (const QVariantMap &entry : catalogue) {
        const QString module = entry.value(QStringLiteral("module")).toString();
        const QString action = entry.value(QStringLiteral("action")).toString();
        std::optional<qint64> id = permissionId(d, module, action);
        if (!id)
            id = d.insert(QStringLiteral("permissions"), catalogueRow(entry));
        // hasPermission() lets admin through without these rows; they matter for
        // getRolePermissions(), which reads the table alone.
        if (seedsAdminGrants())
            grantIfMissing(d, QStringLiteral("admin"), *id);
    }
    for (const QString &grant : defaults) {
        // A default is written as module.action: "a.b" grants action b of module a, "a" is
        // skipped, and in "a.b.c" the third part is ignored.
        const QStringList parts = grant.split(u'.');
        if (parts.size() < 2)
            continue;
        if (const auto id = permissionId(d, parts.at(0), parts.at(1)))
            grantIfMissing(d, kCashierRole, *id);
    }
}

// Can run again on a filled database: present permissions and grants are left alone, and only what
// is missing is added.
void SqlAuthRepository::initializeDefaultPermissions(const Rows &catalogue, const QStringList &defaults)
{
    Database &d = db();
    Transaction t(d);
    seedMissing(d, catalogue, defaults);
    t.commit();
}

// Drops the choices made for roles and users and builds the permissions anew; a failure on the way
// keeps the old state.
void SqlAuthRepository::resetAllPermissions(const Rows &catalogue, const QStringList &defaults)
{
    Database &d = db();
    Transaction t(d);
    // The grants go before the permissions whose ids they hold, so no grant ever points to a
    // deleted row.
    d.remove(QStringLiteral("role_permissions"));
    d.remove(QStringLiteral("user_permissions"));
    d.remove(QStringLiteral("permissions"));
    // Every entry is inserted: a catalogue naming one pair twice fails on the
    // unique pair and the whole reset rolls back.
    for (const QVariantMap &entry : catalogue)
        d.insert(QStringLiteral("permissions"), catalogueRow(entry));
    // The permissions exist by now, so this pass finds their ids and adds the grants.
    seedMissing(d, catalogue, defaults);
    t.commit();
}
