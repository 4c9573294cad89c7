#include "sqlite_transaksi_repository.h"

#include <QRandomGenerator>
#include <QSettings>

SqliteTransaksiRepository::SqliteTransaksiRepository(DatabaseSource source, KupSource kup)
    : SqlTransaksiRepository(std::move(source))
    , m_kup(kup ? std::move(kup) : KupSource(&SqliteTransaksiRepository::deviceKup))
{
}

QString SqliteTransaksiRepository::deviceKup()
{
    QSettings settings;
    QString kup = settings.value(QStringLiteral("device_kup")).toString();
    if (kup.isEmpty()) {
        kup = QStringLiteral("C-%1").arg(QRandomGenerator::global()->bounded(9999), 4, 10, QLatin1Char('0'));
        settings.setValue(QStringLiteral("device_kup"), kup);
    }
    return kup;
}

void SqliteTransaksiRepository::prepareHeader(Row &header)
{
    // A sale a LAN master receives keeps the sender's values.
    if (!header.contains(QStringLiteral("kup_source")))
        header.insert(QStringLiteral("kup_source"), m_kup());
    if (!header.contains(QStringLiteral("is_synced")))
        header.insert(QStringLiteral("is_synced"), 0);
}
