#pragma once

#include "platform/app_entry_context.h"
#include "platform/plugin.h"
#include "plugin_registration.h"

#include <QLibrary>
#include <QMainWindow>
#include <QRect>
#include <QStringList>

// What the application needs to start: the data folder beside the program,
// the application library inside it and the command-line arguments.
struct EngineProject {
    QString dataFolder;
    QString appLibrary;
    QStringList arguments;

    // `programFolder` is the folder of the executable; `arguments` exclude the
    // program name.
    static EngineProject fromProgramFolder(const QString &programFolder, const QStringList &arguments);
};

// The main window. It is created hidden: the application library is loaded,
// the plug-ins registered and the entry function builds the screens into it;
// only then, at the first turn of the event loop, is it shown.
class AppWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit AppWindow(EngineProject project, PluginOptions options = {});
    ~AppWindow() override;

    // Title and geometry in logical pixels (Qt applies the monitor's scale).
    // False when the application cannot start; errorString says why.
    bool create(const QString &title, const QRect &geometry);
    QString errorString() const { return m_error; }

    const PluginRegistry &plugins() const { return m_plugins; }
    bool hasShownFirstFrame() const { return m_shown; }

signals:
    void firstFrameShown();

private:
    bool onCreated();
    void destroyApplication();

    EngineProject m_project;
    PluginOptions m_options;
    PluginRegistry m_plugins;
    QLibrary m_library;
    AppEntryContext m_context;
    QString m_error;
    bool m_shown = false;
};
