#pragma once

#include "database/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>

class BaseReturRepository;
struct RefundSplit;

// A sales return against one completed sale: per sale line how many of the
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

    // Each sale line counts on its own, by its position in detailItems(): two
    // lines of one product offer their own quantities and refund their own
    // unit amounts.
    double returQty(int line) const { return m_qty.value(line, 0.0); }
    QStringList selectedImeis(int line) const { return m_imeis.value(line); }
    // The line's sold quantity minus what earlier returns took back from it.
    double returnable(int line) const;
    void minus(int line);
    // The serial numbers to choose from when the line was sold with them
    // (the count then changes through setImeis), else counts one up.
    QStringList plus(int line);
    // Serial numbers of the line that this invoice has not taken back yet and
    // no other line has chosen (any other is dropped); the quantity becomes
    // their count.
    void setImeis(int line, const QStringList &chosen);

    // The lines to store and their refund total; empty when nothing is chosen.
    Rows items(double *total = nullptr) const;
    static QString noRetur(const QString &prefix, const QDateTime &at);
    // Checks the permission again, then stores the return in one
    // transaction and reads the sale's lines again, with nothing chosen.
    // Throws on refusal and on a failed write (the choice then stays).
    // Answers where the refund went.
    RefundSplit proses(const QDateTime &at);
    // Where the refund of what is chosen would go, read from the store
    // before anything is written: the confirmation says it.
    RefundSplit rencana() const;
    // The message after a stored return: how much of the refund lowered the
    // sale's debt, went back to savings and left each cash type, so the
    // cashier hands over only the cash.
    static QString refundText(const RefundSplit &split);

private:
    const Row *lineAt(int line) const;
    QStringList offeredImeis(int line) const;

    BaseReturRepository &m_repo;
    Rows m_kas;
    QString m_selectedKas = QStringLiteral("Kas");
    std::optional<Row> m_penjualan;
    Rows m_detail;
    QList<int> m_order; // lines in the order first counted
    QHash<int, double> m_qty;
    QHash<int, QStringList> m_imeis;
    // The key of the return on the page (WriteKey) and what it was made for.
    QString m_saveKey;
    QByteArray m_saveKeyFor;
};
