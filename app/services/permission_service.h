#pragma once

#include "database/database.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// One catalogue permission with its grant for one role, as the role editor
// shows it.
struct PermissionItem {
    qint64 id = 0;
    QString module;
    QString action;
    QString displayName;
    std::optional<QString> description;
    QString category;
    bool isDangerous = false;
    bool isGranted = false;
    bool isCustom = false;

    // From a row of getRolePermissions; throws DbError when a value does not convert.
    static PermissionItem fromMap(const QVariantMap &row);
    PermissionItem withGranted(bool granted) const;
};

// Whether the signed-in user may do something, by module and action. Roles
// `admin` and `owner` pass every check; other roles pass what is granted,
// per-user overrides first. Answers are cached until the next sign-in,
// sign-out or grant change.
class PermissionService : public QObject {
    Q_OBJECT

public:
    static PermissionService &instance();
    // The object whose permissionChanged() fires, after the current step,
    // once per clearCache().
    static PermissionService *onPermissionChanged() { return &instance(); }

    // Never throws: a failure is a refusal for that call and is not cached.
    static bool hasPermission(const QString &module, const QString &action);
    static void clearCache();
    // Stores missing catalogue entries and cashier defaults; never throws.
    static void initializeDefaultPermissions();
    // An empty list on failure.
    static QList<PermissionItem> getRolePermissions(const QString &role);
    // Throw DbError on failure.
    static void resetAllPermissions();
    static void bulkUpdateRolePermissions(const QString &role, const QMap<qint64, bool> &grants);

    // The built-in catalogue (59 entries with module, action, display_name,
    // description, category, is_dangerous) and the cashier's default grants.
    static const Rows &catalogue();
    static const QStringList &defaultCashierGrants();

    static inline const QString kCashierRole = QStringLiteral("zorvo");

signals:
    void permissionChanged();

private:
    PermissionService() = default;

    QHash<QString, bool> m_cache;
};
