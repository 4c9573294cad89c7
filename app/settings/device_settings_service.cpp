/*
 * Keeps the device's code, its role and the text of a key problem in QSettings, and supplies
 * ThisDevice with functions that read them. The service holds no copy of its own: its getters and
 * setters go to the settings at each call.
 */
#include "device_settings_service.h"

#include "repositories/base/this_device.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSettings>

namespace {

const QString kKupKey = QStringLiteral("device_kup");
const QString kRoleKey = QStringLiteral("device_role");
const QString kKeyProblemKey = QStringLiteral("lan_device_key_problem");

} // namespace

// Not the stored form: setDeviceRole() writes plain "client" or "master", and getDeviceRole()
// would read the prefixed text as master.
QString deviceRoleText(DeviceRole role)
{
    return role == DeviceRole::client ? QStringLiteral("DeviceRole.client") : QStringLiteral("DeviceRole.master");
}

DeviceSettingsService &DeviceSettingsService::instance()
{
    static DeviceSettingsService service;
    return service;
}

QString DeviceSettingsService::getKup()
{
    // Two first calls at once would each make a code; one lock keeps one.
    static QMutex creating;
    QMutexLocker lock(&creating);
    QSettings settings;
    QString kup = settings.value(kKupKey).toString();
    if (kup.isEmpty()) {
        // The number runs from 0 to 9998 and is padded to four digits, so 42 gives "C-0042".
        kup = QStringLiteral("C-%1").arg(QRandomGenerator::global()->bounded(9999), 4, 10, QLatin1Char('0'));
        settings.setValue(kKupKey, kup);
    }
    return kup;
}

void DeviceSettingsService::setKup(const QString &code)
{
    // An empty code makes the next getKup() create a new one.
    QSettings().setValue(kKupKey, code.toUpper());
}

DeviceRole DeviceSettingsService::getDeviceRole()
{
    // Anything but exactly "client", a missing value included, counts as master.
    return QSettings().value(kRoleKey).toString() == QLatin1String("client") ? DeviceRole::client : DeviceRole::master;
}

void DeviceSettingsService::setDeviceRole(DeviceRole role)
{
    QSettings().setValue(kRoleKey, role == DeviceRole::client ? QStringLiteral("client") : QStringLiteral("master"));
}

QString DeviceSettingsService::deviceKeyProblem()
{
    return QSettings().value(kKeyProblemKey).toString();
}

void DeviceSettingsService::setDeviceKeyProblem(const QString &why)
{
    // An empty reason clears the problem; a longer text is cut to 300 characters.
    if (why.isEmpty())
        QSettings().remove(kKeyProblemKey);
    else
        QSettings().setValue(kKeyProblemKey, why.left(300));
}

void DeviceSettingsService::handToStore()
{
    // The lambdas read the settings when called, not when handed over.
    ThisDevice::setSource(
        { [] { return instance().getKup(); }, [] { return instance().getDeviceRole() == DeviceRole::client; },
            [] { return instance().deviceKeyProblem(); } });
}
