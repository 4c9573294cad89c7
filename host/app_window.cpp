#include "app_window.h"

#include "platform_layer.h"

#include <QDir>
#include <QTimer>

EngineProject EngineProject::fromProgramFolder(const QString &programFolder, const QStringList &arguments)
{
    EngineProject p;
    p.dataFolder = QDir(programFolder).filePath(QStringLiteral("data"));
    p.appLibrary = QDir(p.dataFolder).filePath(host_os::appLibraryFileName());
    p.arguments = arguments;
    return p;
}

AppWindow::AppWindow(EngineProject project, PluginOptions options)
    : m_project(std::move(project))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("appWindow"));
}

AppWindow::~AppWindow()
{
    destroyApplication();
}

bool AppWindow::create(const QString &title, const QRect &geometry)
{
    destroyApplication();
    setWindowTitle(title);
    setGeometry(geometry);
    if (!onCreated()) {
        destroyApplication();
        return false;
    }
    return true;
}

bool AppWindow::onCreated()
{
    // A plain file name would make QLibrary search the system paths; only the
    // library in our own data folder may run.
    m_library.setFileName(QFileInfo(m_project.appLibrary).absoluteFilePath());
    if (!QFileInfo::exists(m_library.fileName())) {
        m_error = QStringLiteral("pustaka aplikasi tidak ditemukan: ") + m_library.fileName();
        return false;
    }
    if (!m_library.load()) {
        m_error = QStringLiteral("pustaka aplikasi tidak dapat dimuat: ") + m_library.errorString();
        return false;
    }
    auto entry = reinterpret_cast<AppEntryFunction>(m_library.resolve(kAppEntrySymbol));
    if (!entry) {
        m_error = QStringLiteral("fungsi masuk %1 tidak ada di %2")
                      .arg(QString::fromLatin1(kAppEntrySymbol), m_library.fileName());
        return false;
    }

    PluginOptions options = m_options;
    if (!options.dialogParent)
        options.dialogParent = this;
    QString pluginError;
    if (!registerAllPlugins(m_plugins, options, &pluginError)) {
        m_error = pluginError;
        return false;
    }

    m_context = AppEntryContext {};
    m_context.window = this;
    m_context.plugins = &m_plugins;
    m_context.arguments = m_project.arguments;
    const int rc = entry(&m_context);
    if (rc != 0) {
        m_error = QStringLiteral("aplikasi gagal dimulai (kode %1)").arg(rc);
        return false;
    }

    // Shown from the event loop rather than here: the screens the entry built
    // have been laid out and polished by then, and Qt paints the whole backing
    // store before the first expose, so no empty or half-built window is ever
    // visible. Work the screens start once shown runs after this first frame.
    QTimer::singleShot(0, this, [this] {
        showNormal();
        host_os::followSystemTitleBarTheme(this);
        m_shown = true;
        emit firstFrameShown();
    });
    return true;
}

void AppWindow::destroyApplication()
{
    // Every object the library made must go while its code is still loaded.
    // The library itself stays loaded until the process ends: its static
    // objects are destroyed at exit.
    if (m_context.shutdown) {
        auto shutdown = m_context.shutdown;
        m_context.shutdown = nullptr;
        shutdown();
    }
    if (QWidget *content = takeCentralWidget())
        delete content;
    m_context = AppEntryContext {};
    m_plugins.clear();
}
