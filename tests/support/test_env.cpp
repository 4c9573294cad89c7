#include "test_env.h"

#include "database/db_helper.h"
#include "settings/device_settings_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace zt {

void prepareProcess()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // Every run starts with its own HOME so nothing leaks between runs.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    QStandardPaths::setTestModeEnabled(true);
    // As the program does when it builds its registry: a test's own
    // repositories read the device's code and role through the store.
    DeviceSettingsService::handToStore();
}

TempHome::TempHome()
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_oldHome(qgetenv("HOME"))
{
    DBHelper::closeForTests();
    qputenv("HOME", m_dir->path().toLocal8Bit());
    QSettings().clear();
}

TempHome::~TempHome()
{
    DBHelper::closeForTests();
    qputenv("HOME", m_oldHome);
}

QString TempHome::path() const
{
    return m_dir->path();
}

QString TempHome::documentsPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString fixturePath(const QString &name)
{
    return QDir(QStringLiteral(ZORVO_FIXTURES_DIR)).filePath(name);
}

} // namespace zt
