/*
 * Builds the recovery key, device id and request code that identify an installation to support,
 * and checks a token bound to all three. The key and the device id are created once and then read
 * from QSettings, while each call makes a new request code, so a caller must keep the code it
 * showed in order to verify the token later. A token passes when its prefix, expiry and signature
 * all hold.
 */
#include "support_recovery_service.h"

#include "database/db_error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

namespace {

SupportRecoveryService::DescriptionSource &descriptionOverride()
{
    static SupportRecoveryService::DescriptionSource source;
    return source;
}

std::optional<QString> desktopDescription()
{
    const QString name = QSysInfo::machineHostName();
    const int cores = QThread::idealThreadCount();
    if (name.isEmpty() || cores < 1)
        return std::nullopt;
    return name + QLatin1Char('-') + QString::number(cores);
}

// setValue() alone reports no write error. The sync() forces the write now, so a value that could
// not be saved raises DbError instead of being handed out.
void checkWritten(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw DbError(QStringLiteral("Gagal menyimpan data pemulihan: pengaturan tidak dapat ditulis"));
}

// Expects v below 36: 9 gives '9', 10 gives 'A' and 35 gives 'Z'.
QChar base36Digit(quint32 v)
{
    return v < 10 ? QChar(u'0' + v) : QChar(u'A' + (v - 10));
}

} // namespace

SupportRecoveryInfo SupportRecoveryService::buildRecoveryInfo()
{
    QSettings settings;
    SupportRecoveryInfo info;
    info.recoveryKey = getOrCreateRecoveryKey(settings);
    info.deviceId = getOrCreateDeviceId(settings);
    info.requestCode = buildRequestCode();
    return info;
}

QString SupportRecoveryService::getOrCreateRecoveryKey(QSettings &settings)
{
    const QString stored = settings.value(recoveryKeyKey()).toString();
    if (!stored.isEmpty())
        return stored;

    // Sixteen random bytes give 32 hex digits, which the loop cuts into eight groups of four
    // behind the prefix.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    const QString hex = QString::fromLatin1(bytes.toHex());
    QString key = QStringLiteral("ZRV");
    for (int i = 0; i < 8; ++i)
        key += QLatin1Char('-') + hex.mid(i * 4, 4);

    settings.setValue(recoveryKeyKey(), key);
    checkWritten(settings);
    return key;
}

QString SupportRecoveryService::getOrCreateDeviceId(QSettings &settings)
{
    const QString stored = settings.value(deviceIdKey()).toString();
    if (!stored.isEmpty())
        return stored;

    const QString id = deviceIdFromDescription(deviceDescription());
    settings.setValue(deviceIdKey(), id);
    checkWritten(settings);
    return id;
}

QString SupportRecoveryService::deviceDescription()
{
    // Only the desktop description can be read on this platform.
    const DescriptionSource &source = descriptionOverride();
    const std::optional<QString> description = source ? source() : desktopDescription();
    return description.value_or(QStringLiteral("UNKNOWN"));
}

void SupportRecoveryService::setDescriptionSourceForTests(DescriptionSource source)
{
    descriptionOverride() = std::move(source);
}

// Keeps ASCII letters and digits, then pads or cuts to twelve characters. `kasir-01-4` becomes
// KASIR014, is padded to KASIR014XXXX and comes out as DEV-KASI-R014-XXXX. With a host name of
// twelve or more such characters the core count is cut off.
QString SupportRecoveryService::deviceIdFromDescription(const QString &description)
{
    QString text;
    for (QChar c : description) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            text += c.toUpper();
    }
    while (text.size() < 12)
        text += QLatin1Char('X');
    text.truncate(12);
    return QStringLiteral("DEV-") + text.mid(0, 4) + QLatin1Char('-') + text.mid(4, 4) + QLatin1Char('-')
        + text.mid(8, 4);
}

// The time in milliseconds, written in base 36, is followed by four random digits, so two codes
// made in the same millisecond will rarely match.
QString SupportRecoveryService::buildRequestCode()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    QString suffix;
    for (int i = 0; i < 4; ++i)
        suffix += base36Digit(QRandomGenerator::system()->bounded(36u));
    return QStringLiteral("REQ-") + QString::number(ms, 36).toUpper() + QLatin1Char('-') + suffix;
}

// The field order, the separators and the cut to 24 characters are part of the token format:
// whoever issues tokens must build the signature in exactly the same way, or none will match.
QString SupportRecoveryService::signature(
    const QString &recoveryKey, const QString &deviceId, const QString &requestCode, qint64 expiry)
{
    const QString message = recoveryKey + QLatin1Char('|') + deviceId + QLatin1Char('|') + requestCode
        + QLatin1Char('|') + QString::number(expiry);
    const QByteArray mac
        = QMessageAuthenticationCode::hash(message.toUtf8(), recoveryKey.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)).left(24);
}

bool SupportRecoveryService::verifyToken(
    const QString &deviceId, const QString &recoveryKey, const QString &requestCode, const QString &token)
{
    return verifyTokenAt(deviceId, recoveryKey, requestCode, token, QDateTime::currentSecsSinceEpoch());
}

bool SupportRecoveryService::verifyTokenAt(const QString &deviceId, const QString &recoveryKey,
    const QString &requestCode, const QString &token, qint64 nowSeconds)
{
    const QStringList parts = token.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    if (parts.at(0) != QLatin1String("ZRV1"))
        return false;

    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString expiryText = parts.at(1).trimmed();
    if (!wholeNumber.match(expiryText).hasMatch())
        return false;
    // Digits alone do not make a valid expiry: a number too large for 64 bits clears ok and the
    // token is refused.
    bool ok = false;
    const qint64 expiry = expiryText.toLongLong(&ok, 10);
    if (!ok)
        return false;
    // The last second still counts: expiry 1000 passes at 1000 and fails at 1001.
    if (expiry < nowSeconds)
        return false;

    return parts.at(2) == signature(recoveryKey, deviceId, requestCode, expiry);
}
