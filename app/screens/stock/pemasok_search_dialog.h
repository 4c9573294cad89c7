#pragma once

#include "database/row_table.h"

#include <functional>

class QWidget;

// "Cari Pemasok": the loaded suppliers filtered by name on every keystroke;
// tapping one runs `picked` with its id and closes the dialog. Shared by the
// consignment screens. `suppliers` must outlive the dialog.
void showPemasokSearchDialog(QWidget *parent, const RowTable *suppliers, std::function<void(qint64 id)> picked);
