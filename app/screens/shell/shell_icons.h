#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the rail, the workspaces and the all-menu page, drawn from
// symbols of the bundled font so that they look the same everywhere.
namespace ShellIcons {

// `key` names the icon ("cart", "receipt", "box", …); an unknown key draws a dot.
QIcon icon(const QString &key, const QColor &color, int size = 24);
QPixmap pixmap(const QString &key, const QColor &color, int size = 24);

// The theme's primary colour from the live registry (the default blue
// without one).
QColor primaryColor();

} // namespace ShellIcons
