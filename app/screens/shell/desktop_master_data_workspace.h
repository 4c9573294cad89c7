#pragma once

#include "desktop_workspace.h"

// Products and master data: catalogue, categories, units, customers, savings, suppliers.
class DesktopMasterDataWorkspace : public DesktopWorkspace {
    Q_OBJECT

public:
    explicit DesktopMasterDataWorkspace(QWidget *parent = nullptr);

    static QList<WorkspaceItemDef> itemDefs();
};
