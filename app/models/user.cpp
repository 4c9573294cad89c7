#include "user.h"

#include <QRandomGenerator>
#include <openssl/evp.h>

namespace {

// A stored count above this is refused: a damaged or hostile row must not be
// able to hang the sign-in.
constexpr qint64 kMaxIterations = 1000000;

QByteArray derive(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray key(32, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), int(key.size()),
                                     reinterpret_cast<unsigned char *>(key.data()));
    return ok == 1 ? key : QByteArray();
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Whole-length comparison, so the time does not tell where they differ.
    const qsizetype n = qMax(a.size(), b.size());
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
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                     | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace

bool User::isAdmin() const
{
    return role == QLatin1String("admin") || role == QLatin1String("owner");
}

bool User::isHashed(const QString &stored)
{
    return stored.startsWith(kMarker);
}

QString User::hashPin(const QString &pin)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(pin.toUtf8(), salt, kIterations);
    const auto enc = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return kMarker + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64(enc)) + u'$'
           + QString::fromLatin1(key.toBase64(enc));
}

bool User::checkPin(const QString &enteredPin, const QString &stored)
{
    if (stored.isEmpty())
        return false;
    if (!isHashed(stored))
        return sameBytes(enteredPin.toUtf8(), stored.toUtf8());
    const QStringList parts = stored.mid(kMarker.size()).split(u'$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const qint64 iterations = parts.at(0).toLongLong(&ok);
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return false;
    for (const QChar c : parts.at(0)) {
        if (!c.isDigit())
            return false;
    }
    const auto salt = fromBase64Url(parts.at(1));
    const auto key = fromBase64Url(parts.at(2));
    if (!salt || !key)
        return false;
    const QByteArray derived = derive(enteredPin.toUtf8(), *salt, int(iterations));
    if (derived.isEmpty())
        return false;
    QByteArray wanted = *key;
    if (wanted.size() != derived.size())
        return false;
    return sameBytes(derived, wanted);
}
