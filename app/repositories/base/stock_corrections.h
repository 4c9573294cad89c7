#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The stock's own corrections, valued here once for the stock pages, the
// product editor and the books alike: a conversion (one unit broken into
// smaller ones: a carton into packs) and a count (the counted stock replaces
// the recorded one). Each writes its inventory rows and the new current_stock
// inside the caller's transaction and throws a DbError with an Indonesian
// message when refused. Who may correct is the caller's to check; the user is
// handed in.
class StockCorrections {
public:
    // The referensi of each kind of correction on its inventory rows: the
    // books post a count (its first on a product as the opening stock) by it.
    static inline const QString kReferensiKonversi = QStringLiteral("Konversi Stok");
    static inline const QString kReferensiPenyesuaian = QStringLiteral("Penyesuaian Stok");

    // qty of the source out, qty x isiPerSatuan of the target in; the
    // target's units come in at the source's cost divided by isiPerSatuan,
    // averaged with what it already holds.
    // Returns the reference number. `writeKey` (WriteKey): the page's key; a
    // second press after a lost answer throws AlreadyStored, moving nothing.
    static QString konversi(Database &d, qint64 idAsal, double qty, qint64 idTujuan, double isiPerSatuan,
        const QDateTime &at, const QVariant &idUser, const QString &writeKey = {});
    // The difference to the counted stock as one IN or OUT row. `stokTercatat`
    // is the recorded stock the count was made against (what the page showed):
    // when the stock moved since (a till sold or a purchase came in), the
    // count is refused with LimitRefused saying by how much, so a count never
    // undoes a sale.
    static QString penyesuaian(Database &d, qint64 idProduk, double stokTercatat, double stokFisik,
        const QString &keterangan, const QDateTime &at, const QVariant &idUser, const QString &writeKey = {});
};
