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

    // `given` when it names a shift; otherwise the signed-in user's newest open
    // shift, read on `d` (inside the caller's transaction); otherwise null: the
    // row then counts by its time, as rows written before shifts were stamped.
    static QVariant of(Database &d, const QVariant &given = {});
};
