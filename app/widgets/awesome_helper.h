#pragma once

#include "widgets/awesome_toast.h"

#include <QString>
#include <functional>

class QWidget;
class ConfirmDialog;

// The program's one way of telling the user how an action ended: toasts on the
// nearest toast host of a screen, and the yes-or-no confirmation.
class AwesomeHelper {
public:
    using Kind = AwesomeToast::Kind;

    AwesomeHelper() = delete;

    // Shows the toast on the host of `context`, replacing the one shown there.
    // Returns it, or nullptr when there is no host (the toast is dropped).
    static AwesomeToast *show(QWidget *context, const QString &message, const QString &title, Kind kind);
    static AwesomeToast *success(QWidget *context, const QString &message);
    static AwesomeToast *error(QWidget *context, const QString &message);
    static AwesomeToast *info(QWidget *context, const QString &message);
    static AwesomeToast *warning(QWidget *context, const QString &message);

    // Opens the modal confirmation ("Batal" / "Lanjutkan") and calls `onAnswer`
    // once: true only for "Lanjutkan". Without a context it answers false.
    static ConfirmDialog *confirm(
        QWidget *context, const QString &title, const QString &message, std::function<void(bool)> onAnswer);

    // Marks a widget as the toast host of the screens inside it. Without a
    // marked host, the toast goes to the window of the screen (for a dialog,
    // the window it belongs to).
    static void setToastHost(QWidget *host, bool isHost = true);
    static QWidget *toastHost(QWidget *context);

    // The toast currently shown on a host, if any.
    static AwesomeToast *currentToast(QWidget *host);
};
