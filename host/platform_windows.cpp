// Windows: console for debug output, COM, and a title bar that follows the
// user's light or dark app theme.
#include "platform_layer.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <dwmapi.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
// For SDK headers that do not define the name.
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace {

// CONOUT$ is the console's output. If the stream cannot be reopened there, its descriptor is made
// a copy of stdout's.
void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

void applyTitleBarTheme(HWND hwnd)
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    const LSTATUS rc
        = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // The read also fails when the value is not a DWORD. A stored 0 means dark, any other number
    // light.
    if (rc != ERROR_SUCCESS)
        return; // no value: keep Windows' default look
    const BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
}

// Switches the title bar as soon as the user changes the app theme.
class ThemeChangeFilter : public QAbstractNativeEventFilter {
public:
    explicit ThemeChangeFilter(QWidget *window)
        : m_window(window)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // Qt passes a MSG pointer under this event type, so the cast below depends on this test.
        // m_window is null once the window is destroyed.
        if (eventType != "windows_generic_MSG" || !m_window)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED && msg->hwnd == HWND(m_window->winId()))
            applyTitleBarTheme(msg->hwnd);
        // False lets Qt and the window handle the message as usual.
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace host_os {

void attachConsoleIfNeeded()
{
    // A new console is made only when the parent has none to attach to and a debugger is present.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

void initializeCom()
{
    // main calls this before it creates QApplication, so the thread's apartment is already set
    // when Qt starts.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitializeCom()
{
    CoUninitialize();
}

void followSystemTitleBarTheme(QWidget *window)
{
    if (!window)
        return;
    applyTitleBarTheme(HWND(window->winId()));
    // One filter serves the whole process and follows the first window passed; a later window gets
    // the theme applied once, by the call above. The application object must already exist, and it
    // does not take ownership of the filter.
    static ThemeChangeFilter *filter = nullptr;
    if (!filter) {
        filter = new ThemeChangeFilter(window);
        QCoreApplication::instance()->installNativeEventFilter(filter);
    }
}

QString appLibraryFileName()
{
    return QStringLiteral("app.dll");
}

} // namespace host_os
