#include "shift_stamp.h"
#include "this_device.h"

#include "database/db_error.h"
#include "repositories/dao/kas_sesi_dao.h"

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
    const QVariant none(QMetaType(QMetaType::LongLong));
    const std::optional<qint64> user = signedInUser() ? signedInUser()() : std::nullopt;
    if (!user)
        return none;
    KasSesiDao shifts([&d]() -> Database & { return d; });
    if (const auto here = shifts.getActiveSession(*user, thisDevice()); here && here->id)
        return QVariant(*here->id);
    // Her shift on another till must not count this drawer's money by its time.
    if (const auto elsewhere = shifts.getActiveSession(*user); elsewhere && elsewhere->id)
        return QVariant(kNoShiftHere);
    return none;
}

QString ShiftStamp::thisDevice()
{
    return ThisDevice::current().code;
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
    if ((shift.isNull() || shift.toLongLong() == kNoShiftHere) && shiftsOn())
        throw DbError(noShiftText());
    return shift;
}

QVariant ShiftStamp::userOr(const QVariant &given)
{
    // Writers that know no user pass 0.
    if (given.isValid() && !given.isNull() && given.toLongLong() > 0)
        return given;
    const std::optional<qint64> user = signedInUserId();
    return user ? QVariant(*user) : QVariant(QMetaType(QMetaType::LongLong));
}
