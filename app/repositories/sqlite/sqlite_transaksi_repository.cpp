/*
 * Completes a sale's header with the device code and an unsent mark, leaving values that are
 * already there untouched. The code comes from a function given at construction.
 */
#include "sqlite_transaksi_repository.h"

#include "repositories/base/this_device.h"

// An empty function is replaced by deviceKup, so prepareHeader can call m_kup without checking it.
SqliteTransaksiRepository::SqliteTransaksiRepository(DatabaseSource source, KupSource kup)
    : SqlTransaksiRepository(std::move(source))
    , m_kup(kup ? std::move(kup) : KupSource(&SqliteTransaksiRepository::deviceKup))
{
}

QString SqliteTransaksiRepository::deviceKup()
{
    return ThisDevice::code();
}

void SqliteTransaksiRepository::prepareHeader(Row &header)
{
    // A sale a LAN master receives keeps the sender's values.
    if (!header.contains(QStringLiteral("kup_source")))
        header.insert(QStringLiteral("kup_source"), m_kup());
    if (!header.contains(QStringLiteral("is_synced")))
        header.insert(QStringLiteral("is_synced"), 0);
}
