#include "screenshot_ui.h"

#include <QCoreApplication>
#include <QDir>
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
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path, "PNG")) {
        qWarning() << "screenshot: cannot write" << path;
        return {};
    }
    return path;
}

} // namespace zt
