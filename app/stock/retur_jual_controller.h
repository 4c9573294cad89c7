#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

class BaseReturRepository;

// A sales return against one completed sale: per product how many of the
// sold units come back (never more than sold minus earlier returns of that
// invoice), which serial numbers, and the cash type paying the refund.
class ReturJualController {
public:
    explicit ReturJualController(BaseReturRepository &repo);

    static bool mayCreate(); // retur.create_jual

    // "Kas" until the cash types are read, then the default one.
    void loadKasList();
    const Rows &kasList() const { return m_kas; }
    QString selectedKas() const { return m_selectedKas; }
    void setSelectedKas(const QString &nama) { m_selectedKas = nama; }

    // Empty text when the sale was found, else the message to show. Only a
    // completed sale can be returned against; a held bill is not found.
    QString cariFaktur(const QString &text);
    const std::optional<Row> &penjualan() const { return m_penjualan; }
    const Rows &detailItems() const { return m_detail; }

    double returQty(qint64 idProduk) const { return m_qty.value(idProduk, 0.0); }
    QStringList selectedImeis(qint64 idProduk) const { return m_imeis.value(idProduk); }
    // Sold minus already returned, over the product's first line.
    double returnable(qint64 idProduk) const;
    void minus(qint64 idProduk);
    // The serial numbers to choose from when the product was sold with
    // them (the count then changes through setImeis), else counts one up.
    QStringList plus(qint64 idProduk);
    // Serial numbers the sale holds that this invoice has not taken back yet
    // (any other is dropped); the quantity becomes their count.
    void setImeis(qint64 idProduk, const QStringList &chosen);

    // The lines to store and their refund total; empty when nothing is chosen.
    Rows items(double *total = nullptr) const;
    static QString noRetur(const QString &prefix, const QDateTime &at);
    // Checks the permission again, then stores the return in one
    // transaction. Throws on refusal and on a failed write.
    void proses(const QDateTime &at);

private:
    std::optional<Row> firstLine(qint64 idProduk) const;

    BaseReturRepository &m_repo;
    Rows m_kas;
    QString m_selectedKas = QStringLiteral("Kas");
    std::optional<Row> m_penjualan;
    Rows m_detail;
    QList<qint64> m_order; // products in the order first counted
    QHash<qint64, double> m_qty;
    QHash<qint64, QStringList> m_imeis;
};
