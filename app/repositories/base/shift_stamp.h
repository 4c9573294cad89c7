#pragma once

#include "database/database.h"

#include <QVariant>
#include <functional>
#include <optional>

// Which cash shift takes a movement of money written now (an expense, an
// instalment, a return, a payout, a savings movement): the open shift of the
// user signed in on this device, so two tills open at once each count only
// what their own drawer took. The sign-in service names that user; it sits
// above the repositories and registers itself here.
class ShiftStamp {
public:
    using SignedInUser = std::function<std::optional<qint64>()>;
    static void setSignedInUser(SignedInUser source);
    // Whether this device works with cash shifts (the per-device preference
    // `kShiftsPreference`, read by whoever registers); unset: it does not.
    static inline const QString kShiftsPreference = QStringLiteral("toko_fitur_zorvo_sesi");
    using ShiftsOn = std::function<bool()>;
    static void setShiftsOn(ShiftsOn source);
    static bool shiftsOn();
    static std::optional<qint64> signedInUserId();
    // `given` when it names a user, else the signed-in user, else null: who
    // wrote a row, so a shift and the history can tell one till from another.
    static QVariant userOr(const QVariant &given);
    // The user stamped on money another device of the LAN took (what a client
    // pushed to the master): no user of this file, so no shift here counts
    // it, whatever shift number it carried there.
    static constexpr qint64 kOtherDevice = 0;
    // The shift stamped on money this device took while its user runs a
    // shift on another device only: no shift counts it, where an unstamped
    // row would be counted by that other shift's time window. No shift has
    // this id on either engine, and the column declares no reference.
    static constexpr qint64 kNoShiftHere = 0;
    // This device's code (the device settings): a shift counts the drawer of
    // the device that opened it.
    static QString thisDevice();

    // What refuses money taken or paid out with no shift open on a device
    // that works with shifts, as a sale is refused.
    static QString noShiftText();

    // `given` when it names a shift; otherwise the signed-in user's newest open
    // shift on this device, read on `d` (inside the caller's transaction);
    // otherwise `kNoShiftHere` when the user has a shift open on another
    // device; otherwise null: the row then counts by its time, as rows
    // written before shifts were stamped.
    static QVariant of(Database &d, const QVariant &given = {});

    // The same for money the shift counts (an expense, a refund, a savings
    // deposit or withdrawal, an instalment): refused with `noShiftText` when
    // this device works with shifts and no shift of it takes it, so no money
    // leaves or enters the drawer outside every shift close.
    static QVariant forMoney(Database &d, const QVariant &given = {});
};
