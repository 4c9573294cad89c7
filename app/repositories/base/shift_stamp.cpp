#include "shift_stamp.h"

#include "repositories/dao/kas_sesi_dao.h"

namespace {

ShiftStamp::SignedInUser &signedInUser()
{
    static ShiftStamp::SignedInUser source;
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
    const auto shift = KasSesiDao([&d]() -> Database & { return d; }).getActiveSession(*user);
    return shift && shift->id ? QVariant(*shift->id) : none;
}
