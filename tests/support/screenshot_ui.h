#pragma once

#include <QString>

class QWidget;

namespace zt {

// With ZORVO_SCREENSHOT_DIR set, saves a PNG of the widget there under `name`.
void saveScreenshot(QWidget *widget, const QString &name);

} // namespace zt
