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
    // The difference to the counted stock as one IN or OUT row. `stokTercatat`
    // is the recorded stock the count was made against (what the page showed):
    // when the stock moved since (a till sold or a purchase came in), the
    // count is refused with LimitRefused saying by how much, so a count never
    // undoes a sale.
    QString penyesuaian(qint64 idProduk, double stokTercatat, double stokFisik, const QString &keterangan,
        const QDateTime &at, const QString &writeKey = {});

private:
    DatabaseSource m_source;
};
