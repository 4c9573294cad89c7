/*
 * Turns a stored session row into a UserSession, checking each field as it is read, so a caller
 * gets a complete object or an exception. Times go through parseTime, which names the unreadable
 * column in its DbError.
 */
#include "user_session.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "models/user.h"

namespace {

QDateTime parseTime(const QVariant &value, const QString &what)
{
    const QDateTime dt = IsoDate::parse(value.toString());
    // Null is refused here too, so a column that may be empty must be tested before the call.
    if (value.isNull() || !dt.isValid())
        throw DbError(QStringLiteral("Data sesi tidak valid: waktu ") + what + QStringLiteral(" tidak terbaca"));
    return dt;
}

} // namespace

UserSession UserSession::fromMap(const QVariantMap &row)
{
    UserSession s;
    s.id = rowval::strictIntOrText(row.value(QStringLiteral("id")), QStringLiteral("id"));
    s.userId = rowval::strictIntOrText(row.value(QStringLiteral("user_id")), QStringLiteral("user_id"));
    s.loginTime = parseTime(row.value(QStringLiteral("login_time")), QStringLiteral("login_time"));
    const QVariant out = row.value(QStringLiteral("logout_time"));
    // A missing column also reads as null, so both cases leave logoutTime unset instead of
    // throwing.
    if (!out.isNull())
        s.logoutTime = parseTime(out, QStringLiteral("logout_time"));
    const QVariant device = row.value(QStringLiteral("device_info"));
    if (!device.isNull())
        s.deviceInfo = device.toString();
    s.sessionToken = row.value(QStringLiteral("session_token")).toString();
    s.isActive = int(rowval::strictIntOrText(row.value(QStringLiteral("is_active")), QStringLiteral("is_active")));
    return s;
}
