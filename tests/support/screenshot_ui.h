#pragma once

#include <QString>

class QWidget;

namespace zt {

// With ZORVO_SCREENSHOT_DIR set, saves a PNG of the widget as <name>.png in
// that folder (made when missing) and returns its path; otherwise does
// nothing and returns an empty text. The picture is taken once the window's
// fades have ended and pending layouts are done. Waiting for a
// fade runs the event loop; otherwise no timer or queued call is run, so a
// screen in a passing state (waiting, busy) is caught in that state.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace zt
