#pragma once

#include <QString>

// The device's role in the shop's LAN sync. It only chooses which half of the
// multi-device page shows; a device serves or pushes whatever it holds.
enum class DeviceRole { master, client };

// "DeviceRole.master" or "DeviceRole.client".
QString deviceRoleText(DeviceRole role);

// The device code (`device_kup`) and LAN role (`device_role`). Nothing is
// kept in memory: every call reads or writes the preferences.
class DeviceSettingsService {
public:
    static DeviceSettingsService &instance();

    // The stored code; made ("C-" and four digits) and stored when absent or empty.
    QString getKup();
    // Stored upper-cased, otherwise as given: the page trims and checks it.
    void setKup(const QString &code);
    // Only the exact text "client" reads as client.
    DeviceRole getDeviceRole();
    void setDeviceRole(DeviceRole role);

    // Why the key the master gave this device could not be kept (the system
    // keychain failed), or empty. While it is set the master cannot tell this
    // device's payments from another's, so none are taken here.
    QString deviceKeyProblem();
    void setDeviceKeyProblem(const QString &why);

    // Hands the code, the role and the key state down to the store, which
    // reads them from here on through ThisDevice.
    static void handToStore();

private:
    DeviceSettingsService() = default;
};
