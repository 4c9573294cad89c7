#include "screenshot_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QWidget>
#include <QtDebug>

namespace zt {

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    if (!QDir().mkpath(dir)) {
        qWarning() << "screenshot: cannot make" << dir;
        return {};
    }
    QCoreApplication::processEvents();
    // A grab during a screen's fade-in shows garbage where the half-transparent
    // part is: the picture is taken with the fades off.
    QList<QGraphicsOpacityEffect *> fades;
    for (QGraphicsOpacityEffect *e : widget->findChildren<QGraphicsOpacityEffect *>()) {
        if (e->isEnabled() && e->opacity() < 1.0) {
            e->setEnabled(false);
            fades.append(e);
        }
    }
    const QPixmap picture = widget->grab();
    for (QGraphicsOpacityEffect *e : std::as_const(fades))
        e->setEnabled(true);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!picture.save(path, "PNG")) {
        qWarning() << "screenshot: cannot write" << path;
        return {};
    }
    return path;
}

} // namespace zt
