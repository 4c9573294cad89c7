// Linux: the window manager draws the title bar and there is no COM, so the
// steps of the other systems have nothing to do here.
#include "platform_layer.h"

namespace host_os {

void attachConsoleIfNeeded()
{
}

void initializeCom()
{
}

void uninitializeCom()
{
}

void followSystemTitleBarTheme(QWidget *window)
{
    Q_UNUSED(window)
}

QString appLibraryFileName()
{
    return QStringLiteral("libapp.so");
}

} // namespace host_os
