#pragma once

#include "database/database.h"
#include "database/write_key.h"
#include "formats/typed_number.h"

#include <QDateTime>
#include <QStringList>

class BaseReturRepository;

// A purchase return: any products back to a supplier, each line with its
// quantity and refund per unit, the money into a chosen cash type.
class ReturBeliController {
public:
    explicit ReturBeliController(BaseReturRepository &repo);

    static bool mayCreate(); // retur.create_beli

    void loadKasList();
    const Rows &kasList() const { return m_kas; }
    QString selectedKas() const { return m_selectedKas; }
    void setSelectedKas(const QString &nama) { m_selectedKas = nama; }

    // Lines: id, nama, qty, refund_price, max_stock, imei_list.
    const Rows &cart() const { return m_cart; }
    // A product again raises its line; serial numbers join it once each and
    // the line's quantity is then the number of its serial numbers.
    void addToCart(const Row &produk, const QStringList &imeis, double qty);
    void removeAt(int index);
    // Empties the cart (after a stored return).
    void clearCart() { m_cart.clear(); }
    // Typed text, by the quantity rule and the rupiah rule of every field
    // ("Rp 12.500" as the cell shows it reads too). A refused text leaves the
    // line as it was; the reading carries the rule's message.
    TypedNumber::Reading setQtyText(int index, const QString &text);
    TypedNumber::Reading setRefundText(int index, const QString &text);
    double totalRefund() const;

    // The first reason the cart can't be stored, or empty text.
    QString validate() const;
    // Checks the permission and the cart again, then stores the return in
    // one transaction. Throws on refusal and on a failed write.
    void proses(const QDateTime &at, const QString &keterangan);

private:
    BaseReturRepository &m_repo;
    Rows m_kas;
    QString m_selectedKas = QStringLiteral("Kas");
    Rows m_cart;
    HeldWriteKey m_saveKey; // the return being stored, kept across presses
};
