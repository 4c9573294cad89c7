#pragma once

#include <QList>
#include <QVariantMap>

// One cart line of a stock-in (a purchase or a consignment receipt) or of a
// consignment return, with what each table receives for it. Saved together
// with the other lines in one transaction.
struct StokMasukLine {
    QVariantMap detail; // pembelian_detail row without id_pembelian; empty for a return
    QVariantMap movement; // inventory row
    qint64 idProduk = 0;
    double qty = 0; // negative for goods given back
    double hargaModal = 0; // unit cost for the weighted average
    QList<QVariantMap> imeis; // produk_imei rows; id_pembelian is set when absent
};
