#pragma once

#include "desktop_workspace.h"

// Stock: purchases, stock-take, restock advice, conversions, consignment and returns.
class DesktopStokWorkspace : public DesktopWorkspace {
    Q_OBJECT

public:
    explicit DesktopStokWorkspace(QWidget *parent = nullptr);

    static QList<WorkspaceItemDef> itemDefs();
};
