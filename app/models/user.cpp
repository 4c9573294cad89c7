/*
 * Converts a database row into a User and PIN texts into their stored form. fromMap() reads the
 * row column by column, and the first value that fails a check throws, so a caller gets a complete
 * record or none. The PIN functions pass their work on to PinCredential, and withStoredPins()
 * applies them to a column map.
 */
#include "user.h"

#include "database/db_error.h"
#include "database/pin_credential.h"
#include "database/row_values.h"
#include "formats/iso_date.h"

namespace {

QString requiredText(const QVariantMap &row, const QString &key)
{
    const QVariant v = row.value(key);
    // A missing key yields an invalid QVariant, which counts as null, so an absent column and a
    // null one fail alike; an empty text passes.
    if (v.isNull() || v.typeId() != QMetaType::QString)
        throw DbError(
            QStringLiteral("Data user tidak valid: kolom ") + key + QStringLiteral(" kosong atau bukan teks"));
    return v.toString();
}

std::optional<QString> userOptionalText(const QVariantMap &row, const QString &key)
{
    const QVariant v = row.value(key);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw DbError(QStringLiteral("Data user tidak valid: kolom ") + key + QStringLiteral(" bukan teks"));
    return v.toString();
}

QDateTime requiredDate(const QVariant &v, const QString &key)
{
    // Anything but text becomes an invalid QDateTime, so a wrong type and an unreadable text meet
    // in the one check below.
    const QDateTime dt = v.typeId() == QMetaType::QString ? IsoDate::parse(v.toString()) : QDateTime();
    if (!dt.isValid())
        throw DbError(QStringLiteral("Data user tidak valid: tanggal ") + key + QStringLiteral(" tidak terbaca"));
    return dt;
}

} // namespace

qint64 User::asInt(const QVariant &value, const QString &what)
{
    return rowval::strictIntOrText(value, what);
}

User User::fromMap(const QVariantMap &row)
{
    User u;
    const QVariant role = row.value(QStringLiteral("role"));
    // A missing or null role does not throw; it becomes empty, which isAdmin() answers with false.
    // Trimming matters because isAdmin() compares exactly: "owner " would not match.
    u.role = role.isNull() ? QString() : role.toString().trimmed();
    u.id = asInt(row.value(QStringLiteral("id")), QStringLiteral("id"));
    u.username = requiredText(row, QStringLiteral("username"));
    u.fullName = requiredText(row, QStringLiteral("full_name"));
    u.pin = requiredText(row, QStringLiteral("pin"));
    u.phone = userOptionalText(row, QStringLiteral("phone"));
    u.email = userOptionalText(row, QStringLiteral("email"));
    // Checked apart so that an absent column gets its own message; a null that is present goes on
    // to asInt().
    if (!row.contains(QStringLiteral("is_active")))
        throw DbError(QStringLiteral("Data user tidak valid: kolom is_active tidak ada"));
    u.isActive = int(asInt(row.value(QStringLiteral("is_active")), QStringLiteral("is_active")));
    u.createdAt = requiredDate(row.value(QStringLiteral("created_at")), QStringLiteral("created_at"));
    const QVariant last = row.value(QStringLiteral("last_login"));
    if (!last.isNull())
        u.lastLogin = requiredDate(last, QStringLiteral("last_login"));
    return u;
}

bool User::isAdmin() const
{
    return role == QLatin1String("admin") || role == QLatin1String("owner");
}

bool User::isHashed(const QString &stored)
{
    return PinCredential::isHashed(stored);
}

QString User::hashPin(const QString &pin)
{
    return PinCredential::hash(pin);
}

bool User::checkPin(const QString &enteredPin, const QString &stored)
{
    return PinCredential::check(enteredPin, stored);
}

QVariantMap User::withStoredPins(const QVariantMap &values)
{
    QVariantMap copy = values;
    for (const QString &key : { QStringLiteral("pin"), QStringLiteral("master_pin") }) {
        auto it = copy.find(key);
        if (it == copy.end() || it->isNull() || it->typeId() != QMetaType::QString)
            continue;
        const QString text = it->toString();
        // Without this test a second pass would hash the hash, and the real PIN would no longer
        // match in checkPin().
        if (!isHashed(text))
            *it = hashPin(text);
    }
    return copy;
}
