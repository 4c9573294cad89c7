#pragma once

#include <QList>
#include <QString>

// The named arguments of a consignment payout.
struct SetoranKonsinyasiRequest {
    qint64 idPemasok = 0;
    QList<qint64> idPenjualanDetails;
    double totalSetoran = 0;
    QString catatan;
    QString jenisKas = QStringLiteral("Kas");
    qint64 createdBy = 0;
    QString writeKey; // the page's key (WriteKey): a second press pays nothing twice
};
