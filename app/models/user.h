#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// One user account. The PIN operations are the only way a PIN is turned into
// its stored form and compared with it.
class User
{
public:
    qint64 id = 0;
    QString username;
    QString fullName;
    QString pin; // stored form
    QString role;
    std::optional<QString> phone;
    std::optional<QString> email;
    int isActive = 1;
    QDateTime createdAt;
    std::optional<QDateTime> lastLogin;

    bool isAdmin() const;

    // Stored form: "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in
    // unpadded Base64url; a fresh 16-byte salt each call.
    static QString hashPin(const QString &pin);
    // Whether an entered PIN matches a stored value (hashed, or as typed by
    // older versions). Compares over the whole length.
    static bool checkPin(const QString &enteredPin, const QString &stored);
    static bool isHashed(const QString &stored);

    static inline const QString kMarker = QStringLiteral("pbkdf2-sha256$");
    static constexpr int kIterations = 100000;
};
