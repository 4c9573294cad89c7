#pragma once

#include "database/database_source.h"
#include "repositories/base/stock_corrections.h"

#include <QDateTime>
#include <QString>

// Stock conversion (one unit broken into smaller ones: a carton into packs)
// and stock adjustment (the counted stock replaces the recorded one) for the
// signed-in user: the right is checked here, the rows and their value are the
// store's (StockCorrections). Each throws a DbError with an Indonesian message
// when refused.
class StokKoreksi {
public:
    explicit StokKoreksi(DatabaseSource source);

    static bool mayKonversi(); // stok.konversi
    static bool mayAdjust(); // stok.adjustment

    // As StockCorrections::konversi, in a transaction of its own.
    QString konversi(qint64 idAsal, double qty, qint64 idTujuan, double isiPerSatuan, const QDateTime &at,
        const QString &writeKey = {});
    // As StockCorrections::penyesuaian, in a transaction of its own.
    QString penyesuaian(qint64 idProduk, double stokTercatat, double stokFisik, const QString &keterangan,
        const QDateTime &at, const QString &writeKey = {});

private:
    DatabaseSource m_source;
};
