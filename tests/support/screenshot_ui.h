#pragma once

#include <QString>

class QWidget;

namespace zt {

// With ZORVO_SCREENSHOT_DIR set, saves a PNG of the widget as <name>.png in
// that folder (made when missing) and returns its path; otherwise does
// nothing and returns an empty text.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace zt
