/*
 * Guards the two manual stock corrections, conversion between products and adjustment to a counted
 * stock. Each checks its own permission, then passes its arguments to StockCorrections with a
 * database from the source and the current user's id.
 */
#include "stok_koreksi.h"

#include "database/db_error.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

namespace {

QVariant currentUserId()
{
    const auto &user = AuthService::currentUser();
    // Without a logged-in user the id is a null value, and the correction is still passed on.
    return user ? QVariant(user->id) : QVariant();
}

} // namespace

StokKoreksi::StokKoreksi(DatabaseSource source)
    : m_source(std::move(source))
{
}

bool StokKoreksi::mayKonversi()
{
    return PermissionService::hasPermission(QStringLiteral("stok"), QStringLiteral("konversi"));
}

bool StokKoreksi::mayAdjust()
{
    return PermissionService::hasPermission(QStringLiteral("stok"), QStringLiteral("adjustment"));
}

QString StokKoreksi::konversi(
    qint64 idAsal, double qty, qint64 idTujuan, double isiPerSatuan, const QDateTime &at, const QString &writeKey)
{
    // Checked before m_source is called, so a refusal never asks for a database.
    if (!mayKonversi())
        throw DbError(QStringLiteral("Anda tidak memiliki akses ke fitur ini."));
    return StockCorrections::konversi(m_source(), idAsal, qty, idTujuan, isiPerSatuan, at, currentUserId(), writeKey);
}

QString StokKoreksi::penyesuaian(qint64 idProduk, double stokTercatat, double stokFisik, const QString &keterangan,
    const QDateTime &at, const QString &writeKey)
{
    if (!mayAdjust())
        throw DbError(QStringLiteral("Anda tidak memiliki akses ke fitur ini."));
    return StockCorrections::penyesuaian(
        m_source(), idProduk, stokTercatat, stokFisik, keterangan, at, currentUserId(), writeKey);
}
