/*
 * Works out which shift id and user id are stamped on a money row. Two process-wide callbacks are
 * registered from outside; until then nobody counts as signed in and shifts count as off. of()
 * settles the shift from the given value, the signed-in user and that user's open rows in
 * kas_sesi, and forMoney() turns its "no shift" answers into a DbError while shifts are on.
 */
#include "shift_stamp.h"
#include "this_device.h"

#include "database/database.h"
#include "database/db_error.h"

namespace {

ShiftStamp::SignedInUser &signedInUser()
{
    static ShiftStamp::SignedInUser source;
    return source;
}

ShiftStamp::ShiftsOn &shiftsOnSource()
{
    static ShiftStamp::ShiftsOn source;
    return source;
}

} // namespace

void ShiftStamp::setSignedInUser(SignedInUser source)
{
    signedInUser() = std::move(source);
}

QVariant ShiftStamp::of(Database &d, const QVariant &given)
{
    if (given.isValid() && !given.isNull())
        return given;
    // A typed null: isNull() holds for it, which forMoney() tests, and it still carries the
    // integer type.
    const QVariant none(QMetaType(QMetaType::LongLong));
    const std::optional<qint64> user = signedInUser() ? signedInUser()() : std::nullopt;
    if (!user)
        return none;
    // Her open shifts in one read, newest first: the one of this till (or of
    // no till) is the row's.
    const Rows open = d.query(QStringLiteral("SELECT id, kup FROM kas_sesi WHERE user_id = ? AND status = 'OPEN' "
                                             "ORDER BY waktu_buka DESC"),
        { *user });
    const QString here = thisDevice();
    for (const Row &shift : open) {
        const QVariant kup = shift.value(QStringLiteral("kup"));
        const QVariant id = shift.value(QStringLiteral("id"));
        // With open shifts newest first, one of till B and then one without a till, till A gets
        // the second.
        if ((kup.isNull() || kup.toString() == here) && !id.isNull())
            return QVariant(id.toLongLong());
    }
    // Her shift on another till must not count this drawer's money by its time.
    if (!open.isEmpty())
        return QVariant(kNoShiftHere);
    return none;
}

QString ShiftStamp::thisDevice()
{
    return ThisDevice::code();
}

void ShiftStamp::setShiftsOn(ShiftsOn source)
{
    shiftsOnSource() = std::move(source);
}

bool ShiftStamp::shiftsOn()
{
    return shiftsOnSource() && shiftsOnSource()();
}

std::optional<qint64> ShiftStamp::signedInUserId()
{
    return signedInUser() ? signedInUser()() : std::nullopt;
}

QString ShiftStamp::noShiftText()
{
    return QStringLiteral("Gagal! Sesi zorvo belum dibuka. Harap buka kas di Beranda.");
}

QVariant ShiftStamp::forMoney(Database &d, const QVariant &given)
{
    QVariant shift = of(d, given);
    // kNoShiftHere is 0, so a given shift of 0 is refused here too.
    if ((shift.isNull() || shift.toLongLong() == kNoShiftHere) && shiftsOn())
        throw DbError(noShiftText());
    return shift;
}

QVariant ShiftStamp::userOr(const QVariant &given)
{
    // Writers that know no user pass 0.
    if (given.isValid() && !given.isNull() && given.toLongLong() > 0)
        return given;
    // With user 7 signed in, a given 0 becomes 7 while a given 3 stays 3.
    const std::optional<qint64> user = signedInUserId();
    return user ? QVariant(*user) : QVariant(QMetaType(QMetaType::LongLong));
}
