#include "screenshot_ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QTest>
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
    // part is: wait for the fades to end first.
    const auto fading = [widget] {
        const auto effects = widget->findChildren<QGraphicsOpacityEffect *>();
        return std::any_of(effects.begin(), effects.end(), [](QGraphicsOpacityEffect *e) {
            return e->isEnabled() && e->opacity() < 1.0;
        });
    };
    if (!QTest::qWaitFor([&] { return !fading(); }, 3000))
        qWarning() << "screenshot: still fading" << name;
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(path, "PNG")) {
        qWarning() << "screenshot: cannot write" << path;
        return {};
    }
    return path;
}

} // namespace zt
