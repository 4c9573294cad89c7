/*
 * Shows toasts and yes-or-no questions for a screen, given any widget in it as context. The class
 * holds no state: the host mark is a property on the widget, and the toast on show is looked up
 * among the host's direct children. success(), error(), info() and warning() only choose a title
 * and kind for show(), which finds the host, retires earlier toasts and adds the new one.
 */
#include "awesome_helper.h"

#include "widgets/confirm_dialog.h"
#include "widgets/screen_guard.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace {
const char *const kHostProperty = "zorvoToastHost";
} // namespace

void AwesomeHelper::setToastHost(QWidget *host, bool isHost)
{
    if (host)
        host->setProperty(kHostProperty, isHost);
}

QWidget *AwesomeHelper::toastHost(QWidget *context)
{
    if (!context)
        return nullptr;
    // The search starts at the context itself, so a host may pass itself. A mark set to false
    // reads like no mark, and the search goes on upwards.
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (w->property(kHostProperty).toBool())
            return w;
    }
    // A dialog is a window of its own; its toasts belong to the window under it.
    QWidget *window = context->window();
    // Climbs through stacked dialogs: a dialog over a dialog over the main window ends at the main
    // window. A dialog without a parent stays its own host.
    while (window->parentWidget()
        && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet
            || window->windowType() == Qt::Popup))
        window = window->parentWidget()->window();
    return window;
}

AwesomeToast *AwesomeHelper::currentToast(QWidget *host)
{
    if (!host)
        return nullptr;
    const auto toasts = host->findChildren<AwesomeToast *>(Qt::FindDirectChildrenOnly);
    // Retired toasts can still be children of the host, so the search runs from the newest back
    // and skips them.
    for (auto it = toasts.crbegin(); it != toasts.crend(); ++it) {
        if (!(*it)->isRetired())
            return *it;
    }
    return nullptr;
}

AwesomeToast *AwesomeHelper::show(QWidget *context, const QString &message, const QString &title, Kind kind)
{
    QWidget *host = toastHost(context);
    if (!host)
        return nullptr;

    // A new toast replaces the one on screen rather than queueing behind it.
    for (AwesomeToast *previous : host->findChildren<AwesomeToast *>(Qt::FindDirectChildrenOnly)) {
        previous->retire();
    }
    // A message that opens with the title ("Gagal! Sesi …") shows it once.
    QString body = message;
    // With the title "Gagal!", "Gagal! Sesi habis" leaves "Sesi habis"; a message equal to the
    // title leaves an empty body.
    if (!title.isEmpty() && body.startsWith(title))
        body = body.mid(title.size()).trimmed();
    auto *toast = new AwesomeToast(host, title, body, kind);
    toast->show();
    toast->raise();
    return toast;
}

AwesomeToast *AwesomeHelper::success(QWidget *context, const QString &message)
{
    return show(context, message, QStringLiteral("Berhasil!"), Kind::Success);
}

AwesomeToast *AwesomeHelper::error(QWidget *context, const QString &message)
{
    return show(context, message, QStringLiteral("Gagal!"), Kind::Failure);
}

AwesomeToast *AwesomeHelper::info(QWidget *context, const QString &message)
{
    return show(context, message, QStringLiteral("Info"), Kind::Help);
}

AwesomeToast *AwesomeHelper::warning(QWidget *context, const QString &message)
{
    return show(context, message, QStringLiteral("Perhatian!"), Kind::Warning);
}

ConfirmDialog *AwesomeHelper::confirm(
    QWidget *context, const QString &title, const QString &message, std::function<void(bool)> onAnswer)
{
    // An error in the caller's answer is shown over the screen that asked.
    auto answer = ScreenGuard::slot(
        context,
        [onAnswer = std::move(onAnswer)](bool yes) {
            if (onAnswer)
                onAnswer(yes);
        },
        {}, "AwesomeHelper.confirm");
    // The refusal is queued, so onAnswer runs after confirm() has returned, not inside the call.
    if (!context) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer]() mutable { answer(false); }, Qt::QueuedConnection);
        return nullptr;
    }
    auto *dialog = new ConfirmDialog(title, message, context->window());
    // The dialog deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &ConfirmDialog::answered, dialog, answer);
    // open() returns at once; the result arrives through answered.
    dialog->open();
    return dialog;
}
