// zorvo_offline: opens the main window, loads the application library from the
// data folder beside the program and runs the event loop.
#include "app_window.h"
#include "platform_layer.h"
#include "single_instance.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("Zorvo Offline Pro");
const QRect kGeometry(10, 10, 1280, 720);

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QString windowReport(const AppWindow &w)
{
    const QRect g = w.geometry();
    return QStringLiteral("window: title=\"%1\" x=%2 y=%3 width=%4 height=%5 visible=%6")
        .arg(w.windowTitle())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(w.isVisible() ? 1 : 0);
}

// Hooks for the tests that start the real program: quit after a while, and
// print what the window looks like.
void installTestHooks(AppWindow &window)
{
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("ZORVO_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, QCoreApplication::instance(), &QCoreApplication::quit);
    if (qEnvironmentVariableIntValue("ZORVO_REPORT_WINDOW") != 1)
        return;
    printLine(QStringLiteral("created: ") + windowReport(window));
    printLine(QStringLiteral("plugins: ") + window.plugins().names().join(u','));
    QObject::connect(&window, &AppWindow::firstFrameShown, &window,
        [&window] { printLine(QStringLiteral("shown: ") + windowReport(window)); });
}

// The second start: the first program has been asked to come forward; this
// one says so and closes.
int tellAlreadyOpen()
{
    printLine(QStringLiteral("zorvo_offline: ") + SingleInstance::alreadyOpenText());
    QMessageBox box(QMessageBox::Information, kTitle, SingleInstance::alreadyOpenText(), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("alreadyOpenMessage"));
    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("ZORVO_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &box, &QMessageBox::accept);
    box.exec();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    host_os::attachConsoleIfNeeded();
    host_os::initializeCom();

    QApplication app(argc, argv);
    // One program on the shop's file (in the documents folder) at a time.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Started again by the program itself (after a restore): it is closing.
    const bool restarted = qEnvironmentVariableIsSet("ZORVO_RESTARTED_FROM");
    qunsetenv("ZORVO_RESTARTED_FROM");
    if (!instance.claim(restarted ? 20000 : 0))
        return tellAlreadyOpen();

    const EngineProject project = EngineProject::fromProgramFolder(
        QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));

    auto window = std::make_unique<AppWindow>(project);
    if (!window->create(kTitle, kGeometry)) {
        printLine(QStringLiteral("zorvo_offline: ") + window->errorString());
        window.reset();
        return 1;
    }
    installTestHooks(*window);
    QObject::connect(&instance, &SingleInstance::raiseRequested, window.get(), [w = window.get()] {
        printLine(QStringLiteral("zorvo_offline: dibuka lagi; jendela ini ditampilkan"));
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    });

    const int rc = app.exec();
    // The application's screens go before COM and the QApplication do.
    window.reset();
    host_os::uninitializeCom();
    return rc;
}
