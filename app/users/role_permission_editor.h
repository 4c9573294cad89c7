#pragma once

#include "services/permission_service.h"

#include <QList>
#include <QMap>
#include <QString>

// The state of the role-permission editor without its widgets: the selected
// role's permissions as loaded and then switched, the pending switches, the
// search, and the grouping by category with its counters.
class RolePermissionEditor {
public:
    struct Category {
        QString key;
        QString label;
        QString description; // empty for the generic categories
        QString icon;
    };
    struct Group {
        Category category;
        QList<PermissionItem> items; // the kept ones, in list order
        int granted = 0;
    };

    // The roles offered, in order, and their labels.
    static const QStringList &roles();
    static QString roleLabel(const QString &role);
    static Category category(const QString &key);

    const QString &role() const { return m_role; }
    // Loads the role's permissions and drops every pending switch. Throws
    // DbError when nothing could be read.
    void load(const QString &role);
    const QList<PermissionItem> &items() const { return m_items; }

    void setSearch(const QString &text) { m_search = text; }
    const QString &search() const { return m_search; }
    QList<Group> groups() const;

    void setGranted(qint64 permissionId, bool granted);
    bool isPending(qint64 permissionId) const { return m_pending.contains(permissionId); }
    int pendingCount() const { return int(m_pending.size()); }
    const QMap<qint64, bool> &pending() const { return m_pending; }

    // Writes the pending switches in one transaction; they stay pending when
    // it fails. Returns how many were written.
    int save();
    void resetAll();

private:
    QString m_role = PermissionService::kCashierRole;
    QList<PermissionItem> m_items;
    QMap<qint64, bool> m_pending;
    QString m_search;
};
