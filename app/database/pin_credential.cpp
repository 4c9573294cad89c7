/*
 * Turns a PIN into a self-describing string and checks an entered PIN against one. hash() draws a
 * salt, runs derive() and joins marker, iteration count, salt and key; check() splits that string,
 * decodes it strictly, derives again with the stored count and salt, and compares the keys. A
 * malformed hashed value makes check() return false, while hash() throws when no key can be made.
 */
#include "pin_credential.h"

#include "db_error.h"
#include "formats/digits.h"

#include <QRandomGenerator>
#include <openssl/evp.h>

#include <optional>

namespace {

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // 32 bytes is the whole output of SHA-256. A failed derivation comes back as an empty array,
    // which both callers test for.
    QByteArray key(32, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
        reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, EVP_sha256(),
        int(key.size()), reinterpret_cast<unsigned char *>(key.data()));
    return ok == 1 ? key : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Whole-length comparison, so the time does not tell where they differ.
    const qsizetype n = qMax(a.size(), b.size());
    // Unequal lengths count as a difference from the start, because the zeros standing in past the
    // shorter end would let "12" match "12" plus a zero byte.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= x ^ y;
    }
    return diff == 0;
}

std::optional<QByteArray> fromBase64Url(const QString &text)
{
    // Unpadded Base64url never leaves a single character in the last group.
    if (text.isEmpty() || text.size() % 4 == 1)
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'
            || u == u'_';
        if (!ok)
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    // The last character carries unused bits; only the canonical spelling is
    // accepted, so a changed character can never decode to the same bytes.
    if (result.decoded.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) != text.toLatin1())
        return std::nullopt;
    return *result;
}

} // namespace

namespace PinCredential {

bool isHashed(const QString &stored)
{
    return stored.startsWith(kMarker);
}

QString hash(const QString &pin)
{
    QByteArray salt(16, '\0');
    for (char &b : salt)
        b = char(QRandomGenerator::system()->bounded(256));
    const QByteArray key = derive(pin.toUtf8(), salt, kIterations);
    // An empty key would be stored as a credential nothing can match.
    if (key.isEmpty())
        throw DbError(QStringLiteral("Gagal mengamankan PIN"));
    const auto enc = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    // The salt takes 22 characters (128 bits at 6 each) and the key 43 (256 bits).
    return kMarker + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64(enc)) + u'$'
        + QString::fromLatin1(key.toBase64(enc));
}

bool check(const QString &enteredPin, const QString &stored)
{
    // Without this an empty entered PIN would match an empty stored one, as sameBytes() finds two
    // empty arrays equal.
    if (stored.isEmpty())
        return false;
    if (!isHashed(stored))
        return sameBytes(enteredPin.toUtf8(), stored.toUtf8());
    const QStringList parts = stored.mid(kMarker.size()).split(u'$');
    if (parts.size() != 3 || !Digits::allAscii(parts.at(0)))
        return false;
    bool ok = false;
    // The stored count is used, not kIterations, so rows made with another count still match; the
    // upper bound also keeps the int cast below in range.
    const qint64 iterations = parts.at(0).toLongLong(&ok);
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return false;
    const auto salt = fromBase64Url(parts.at(1));
    const auto key = fromBase64Url(parts.at(2));
    if (!salt || !key)
        return false;
    const QByteArray derived = derive(enteredPin.toUtf8(), *salt, int(iterations));
    if (derived.isEmpty() || key->size() != derived.size())
        return false;
    return sameBytes(derived, *key);
}

} // namespace PinCredential
