/*
 * Decides whether a write may happen on this device and answers with a message for the user, empty
 * when the write may go on. The refusals depend on ownCopy, so away from a LAN client's SQLite
 * file nothing is refused. Callers either show the text or let refuseOnClient throw it.
 */
#include "device_writes.h"

#include "database/sql_dialect.h"
#include "database/write_key.h"
#include "this_device.h"

namespace DeviceWrites {

bool ownCopy(Database &d)
{
    // Both parts must hold: a LAN client working on a MySQL handle has no copy of its own, so it
    // is not restricted.
    return d.dialect().name() == QLatin1String("sqlite") && ThisDevice::lanClient();
}

QString pushedSaleRefusal(Database &d, const QVariant &id)
{
    if (id.isNull() || !ownCopy(d))
        return {};
    // A sale counts as sent only when is_synced is 1; an unsent or missing sale yields no row and
    // so no refusal.
    const auto row = d.queryOne(QStringLiteral("SELECT status FROM penjualan WHERE id = ? AND is_synced = 1"), { id });
    if (!row)
        return {};
    if (row->value(QStringLiteral("status")).toString() == QLatin1String("pending"))
        return QStringLiteral("Bill ini sudah dikirim ke Master dan bisa dibayar di sana, sehingga tidak dapat dibayar "
                              "atau diubah di perangkat Client. Selesaikan di Master.");
    return QStringLiteral("Transaksi ini sudah dikirim ke Master, sehingga tidak dapat diubah atau dihapus di "
                          "perangkat Client. Ubah di Master.");
}

QString clientRefusal(Database &d, const QString &what)
{
    if (!ownCopy(d))
        return {};
    return what
        + QStringLiteral(" tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut terkirim ke Master. "
                         "Catat di perangkat Master.");
}

void refuseOnClient(Database &d, const QString &what)
{
    if (const QString refused = clientRefusal(d, what); !refused.isEmpty())
        throw LimitRefused(refused);
}

QString debtPaymentRefusal(Database &d)
{
    if (!ownCopy(d))
        return {};
    const QString problem = ThisDevice::keyProblem();
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Pembayaran hutang/cicilan tidak dapat diterima di perangkat Client ini: kunci perangkat "
                          "dari Master tidak dapat disimpan di keychain sistem (%1), sehingga Master tidak akan "
                          "menerima pembayaran ini. Terima pembayaran di Master, atau perbaiki keychain sistem lalu "
                          "tekan Setor Transaksi di halaman Client.")
        .arg(problem);
}

} // namespace DeviceWrites
