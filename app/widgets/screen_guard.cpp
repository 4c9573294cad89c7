#include "screen_guard.h"

#include "database/db_error.h"
#include "widgets/awesome_helper.h"

#include <QDebug>
#include <QMetaObject>

void ScreenGuard::report(QWidget *screen, const std::exception_ptr &error, const QString &prefix, const char *origin)
{
    const QString text = prefix + errorText(error);
    const char *who = origin ? origin : (screen ? screen->metaObject()->className() : "ScreenGuard");
    qWarning().noquote() << QString::fromUtf8(who) + QStringLiteral(": ") + text;
    // Showing the error must not throw in its turn (this runs inside a catch).
    try {
        AwesomeHelper::error(screen, text);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("ScreenGuard: the error toast could not be shown");
    }
}
