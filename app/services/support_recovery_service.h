#pragma once

#include <QString>
#include <functional>
#include <optional>

class QSettings;

// What the forgotten-PIN page shows and the support staff need to issue a
// recovery token.
struct SupportRecoveryInfo {
    QString recoveryKey;
    QString deviceId;
    QString requestCode;
};

// Offline recovery of an administrator's access with a token issued by the
// support staff. The token is "ZRV1.<expiry seconds>.<signature>", where the
// signature is the first 24 characters of the unpadded Base64url HMAC-SHA256,
// keyed with the recovery key, of "<key>|<device id>|<request code>|<expiry>".
class SupportRecoveryService {
public:
    SupportRecoveryService() = delete;

    static QString recoveryKeyKey() { return QStringLiteral("support_recovery_key_v1"); }
    static QString deviceIdKey() { return QStringLiteral("support_device_id_v1"); }

    // Key and device id are made once per device and stored; the request code
    // is new on every call. Throws DbError when the preference store cannot
    // be written.
    static SupportRecoveryInfo buildRecoveryInfo();

    // Never throws; false for any token that does not read or does not match.
    static bool verifyToken(
        const QString &deviceId, const QString &recoveryKey, const QString &requestCode, const QString &token);
    // The same against a given clock (whole seconds since 1970 UTC).
    static bool verifyTokenAt(const QString &deviceId, const QString &recoveryKey, const QString &requestCode,
        const QString &token, qint64 nowSeconds);

    // The device id for a device description ("PC1-8" -> "DEV-PC18-XXXX-XXXX").
    static QString deviceIdFromDescription(const QString &description);

    // "computer name-processor count", or nothing when it cannot be read.
    using DescriptionSource = std::function<std::optional<QString>()>;
    // Tests only: replace the desktop description source (empty restores it).
    static void setDescriptionSourceForTests(DescriptionSource source);

private:
    static QString getOrCreateRecoveryKey(QSettings &settings);
    static QString getOrCreateDeviceId(QSettings &settings);
    static QString buildRequestCode();
    static QString deviceDescription();
    static QString signature(
        const QString &recoveryKey, const QString &deviceId, const QString &requestCode, qint64 expiry);
};
