#pragma once

#include "desktop_workspace.h"

// Settings: shop profile, printers, receipts, database, users, roles, points, promotions, backup. Every screen is
// framed.
class DesktopSettingsWorkspace : public DesktopWorkspace {
    Q_OBJECT

public:
    explicit DesktopSettingsWorkspace(QWidget *parent = nullptr);

    static QList<WorkspaceItemDef> itemDefs();
};
