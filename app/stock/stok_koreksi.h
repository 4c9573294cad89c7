#pragma once

#include "database/database_source.h"

#include <QDateTime>
#include <QString>

// Stock conversion (one unit broken into smaller ones: a carton into packs)
// and stock adjustment (the counted stock replaces the recorded one). Each
// writes its inventory rows and the new current_stock in one transaction and
// throws a DbError with an Indonesian message when refused.
class StokKoreksi {
public:
    explicit StokKoreksi(DatabaseSource source);

    static bool mayKonversi(); // stok.konversi
    static bool mayAdjust(); // stok.adjustment

    static inline const QString kReferensiKonversi = QStringLiteral("Konversi Stok");
    static inline const QString kReferensiPenyesuaian = QStringLiteral("Penyesuaian Stok");

    // qty of the source out, qty x isiPerSatuan of the target in; the
    // target's units come in at the source's cost divided by isiPerSatuan,
    // averaged with what it already holds.
    // Returns the reference number. `writeKey` (WriteKey): the page's key; a
    // second press after a lost answer throws AlreadyStored, moving nothing.
    QString konversi(qint64 idAsal, double qty, qint64 idTujuan, double isiPerSatuan, const QDateTime &at,
        const QString &writeKey = {});
    // The difference to the counted stock as one IN or OUT row.
    QString penyesuaian(qint64 idProduk, double stokFisik, const QString &keterangan, const QDateTime &at,
        const QString &writeKey = {});

private:
    DatabaseSource m_source;
};
