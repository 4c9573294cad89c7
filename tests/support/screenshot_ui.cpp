#include "screenshot_ui.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QtDebug>

namespace zt {

namespace {

// A fade or slide still under way inside the widget: its picture would show
// the screen half drawn.
bool transitionRunning(const QWidget *widget)
{
    for (const QAbstractAnimation *a : widget->findChildren<QAbstractAnimation *>()) {
        if (a->state() == QAbstractAnimation::Running)
            return true;
    }
    for (const QGraphicsOpacityEffect *e : widget->findChildren<QGraphicsOpacityEffect *>()) {
        if (e->isEnabled() && e->opacity() < 1.0)
            return true;
    }
    return false;
}

// Lays out and polishes what is pending without running timers or queued
// calls, so the screen's own state does not move on because of the picture.
void settleLayout()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

} // namespace

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZORVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return {};
    if (!QDir().mkpath(dir)) {
        qWarning() << "screenshot: cannot make" << dir;
        return {};
    }
    // grab() renders the widget itself, so it needs no exposed window; waiting
    // for one would run the event loop and move a passing state on.
    QWidget *window = widget->window();
    // Transitions are short (a few hundred ms); wait them out, then grab.
    const QDeadlineTimer deadline(3000);
    while (transitionRunning(window) && !deadline.hasExpired())
        QTest::qWait(10);
    if (transitionRunning(window))
        qWarning() << "screenshot: transition still running" << name;
    settleLayout();
    widget->ensurePolished();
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
