#pragma once

#include <QString>

// The stored form of a PIN: "pbkdf2-sha256$<iterations>$<salt>$<key>", salt
// and key in unpadded Base64url, PBKDF2-HMAC-SHA256 with a fresh 16-byte salt.
namespace PinCredential {

inline const QString kMarker = QStringLiteral("pbkdf2-sha256$");
constexpr int kIterations = 100000;
// A stored count above this is refused: a damaged or hostile row must not be
// able to hang the sign-in.
constexpr qint64 kMaxIterations = 1000000;

// The stored form of `pin`. Throws DbError when it cannot be made.
QString hash(const QString &pin);
// Whether an entered PIN matches a stored value (hashed, or as typed by older
// versions). Compares over the whole length.
bool check(const QString &enteredPin, const QString &stored);
bool isHashed(const QString &stored);

} // namespace PinCredential
