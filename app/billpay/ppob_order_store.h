#pragma once

#include "database/database_source.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace billpay {

// The local record of one order of a digital line (table ppob_order). Each
// write commits on its own (or joins the caller's transaction): the row must
// outlive a sale store that fails.
struct PpobOrderRow {
    QString lineKey;
    qint64 voId = 0;
    QString nomorTujuan;
    double harga = 0;
    qint64 trId = 0; // 0 while the service has given none
    QString status; // baru, terkirim, pending, sukses, gagal
    QString snToken;
    QString pesan;
    QVariantMap baris; // the cart line as ordered
    qint64 idPenjualan = 0; // the sale that stored it, 0 while none did
    QString createdAt; // when the order was recorded, just before it went out

    // Sent, and what became of it is not known yet.
    bool unknown() const;
};

class PpobOrderStore {
public:
    // The mark of a stored sale line whose order failed after the sale.
    static const QString kFailedPrefix; // "GAGAL: "

    explicit PpobOrderStore(DatabaseSource source);

    std::optional<PpobOrderRow> find(const QString &lineKey);
    // Inserts the row or replaces the one of the same line.
    void save(const PpobOrderRow &row);
    // Every order whose outcome is not known yet, oldest first.
    QList<PpobOrderRow> unknownOrders();
    // The service's order ids this till already knows of.
    QSet<qint64> knownTrIds();
    // Called inside the sale's transaction: those orders belong to that sale.
    void linkSale(const QStringList &lineKeys, qint64 idPenjualan);
    // When the next order to the same target at the same price was recorded
    // after `row` ("" when none was).
    QString nextSameOrderAfter(const PpobOrderRow &row);
    // Writes the outcome learnt later and, where a sale stored the line as
    // pending, its serial (or the failure mark) on that line, in one unit.
    // One record is settled once, by one till: false (nothing written) when
    // another till settled it meanwhile, or when the service's order it was
    // matched to is another record's already.
    bool settle(const PpobOrderRow &row);
    // The invoice of the sale that stored an order ("" when none).
    QString noFakturOf(qint64 idPenjualan);

private:
    DatabaseSource m_source;
};

} // namespace billpay
