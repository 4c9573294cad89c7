/*
 * Puts the print code's messages on screen. One PrintToasts object is installed as the
 * PrintFeedback receiver, and it also turns the connection manager's jobFailed signal into an
 * error toast. Busy overlays and toasts look up their window when they are shown, so they follow
 * the window in use at that moment.
 */
#include "print_toasts.h"

#include "print/printer_connection_manager.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"

#include <QApplication>
#include <QWidget>

PrintToasts &PrintToasts::install()
{
    static PrintToasts *toasts = new PrintToasts(qApp);
    PrintFeedback::install(toasts);
    return *toasts;
}

PrintToasts::PrintToasts(QObject *parent)
    : QObject(parent)
{
    connect(&PrinterConnectionManager::instance(), &PrinterConnectionManager::jobFailed, this,
        [this](PrinterRole, const QString &, const QString &printerName, const QString &reason) {
            toast(failureText(printerName, reason), Kind::Error);
        });
}

QString PrintToasts::failureText(const QString &printerName, const QString &reason)
{
    return PrinterConnectionManager::failureText(printerName, reason);
}

QWidget *PrintToasts::window()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !w->inherits("AwesomeToast"))
            return w;
    }
    return nullptr;
}

void PrintToasts::showBusy(const QString &text)
{
    m_busyOn = window();
    if (m_busyOn)
        BusyOverlay::show(m_busyOn, text);
}

void PrintToasts::hideBusy()
{
    // Uses the window remembered by showBusy, because another one may be active by now. The
    // QPointer is null once that window is destroyed, and then nothing is dismissed.
    if (m_busyOn)
        BusyOverlay::dismiss(m_busyOn);
    m_busyOn = nullptr;
}

void PrintToasts::toast(const QString &text, Kind kind)
{
    QWidget *context = window();
    switch (kind) {
    case Kind::Success:
        AwesomeHelper::success(context, text);
        break;
    case Kind::Warning:
        AwesomeHelper::warning(context, text);
        break;
    case Kind::Error:
        AwesomeHelper::error(context, text);
        break;
    }
}
