#pragma once

#include <QString>

// What a stored digital sale line's sn_token says while its order's outcome
// is not known, and once it failed after the sale was stored (followed by the
// reason). The till, the order record and the sales history read the same.
namespace DigitalLineMarks {

inline QString pending()
{
    return QStringLiteral("PENDING (Cek Riwayat PPOB)");
}

inline QString failedPrefix()
{
    return QStringLiteral("GAGAL: ");
}

} // namespace DigitalLineMarks
