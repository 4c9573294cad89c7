#pragma once

#include "database/pin_credential.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// One user account. The PIN operations are the only way a PIN is turned into
// its stored form and compared with it.
class User {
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

    // Builds the record from a `users` row of either engine (the server may
    // give numbers as text). Throws DbError when a required value is missing
    // or does not convert.
    static User fromMap(const QVariantMap &row);

    bool isAdmin() const;

    // Stored form: "pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in
    // unpadded Base64url; a fresh 16-byte salt each call.
    static QString hashPin(const QString &pin);
    // Whether an entered PIN matches a stored value (hashed, or as typed by
    // older versions). Compares over the whole length.
    static bool checkPin(const QString &enteredPin, const QString &stored);
    static bool isHashed(const QString &stored);
    // A copy of a column map in which `pin` and `master_pin` texts not yet in
    // stored form are hashed; stored forms and nulls are kept as they are.
    static QVariantMap withStoredPins(const QVariantMap &values);

    // A whole number from a user row value (rowval::strictIntOrText): a number
    // as it is, anything else parsed from its text as a decimal integer.
    // Throws DbError when it does not parse.
    static qint64 asInt(const QVariant &value, const QString &what);

    static inline const QString kMarker = PinCredential::kMarker;
    static constexpr int kIterations = PinCredential::kIterations;
    static constexpr qint64 kMaxIterations = PinCredential::kMaxIterations;
};
