#pragma once

#include "posting_support.h"
#include "repositories/base/cash_account.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace posting {

// The books' cash and bank lines of a source row come from the one account
// of the shop's money: what the row put into or took out of each cash type
// is money of the drawer (1-1001) for a drawer type, else of the bank
// (1-1002). A split sale's parts also paid for what the sale carried besides
// itself, each with a voucher of its own: an old debt paid along and change
// left as savings. Those take their money first, from the drawer as far as
// it holds, then from the other accounts; the sale's voucher takes the rest.
// Each step works the shares out from the same stored rows, so they add up
// whichever run posts which voucher. The account is read for a batch of rows
// of one table at a time.
class BooksCash {
public:
    struct Share {
        double drawer = 0; // 1-1001; below 0 the drawer paid out
        double other = 0; // 1-1002
        bool moves = false; // a movement of the row counts

        double total() const { return drawer + other; }
    };

    // What split sales carried besides themselves: few rows, read once.
    explicit BooksCash(Database &db)
        : m_db(db)
    {
        for (const Row &r : db.query(QStringLiteral(
                 "SELECT h.id, h.id_penjualan_bayar AS sale, h.jumlah AS amount FROM pembayaran_hutang h "
                 "JOIN penjualan s ON s.id = h.id_penjualan_bayar WHERE s.jenis_kas = 'Split' AND "
                 "COALESCE(s.status, 'completed') = 'completed' AND h.id_penjualan_bayar <> h.id_penjualan "
                 "ORDER BY h.id")))
            carried(r, 'H', m_debtSale);
        for (const Row &r :
            db.query(QStringLiteral(
                "SELECT t.id, t.id_penjualan AS sale, t.nominal AS amount FROM tabungan_mutasi t WHERE "
                "t.jenis_kas = 'Split' AND t.id_penjualan IS NOT NULL AND UPPER(t.jenis) = 'KEMBALIAN' ORDER BY t.id")))
            carried(r, 'T', m_savingsSale);
    }

    // Reads the account for a list of ids of one table.
    void load(const char *table, const QString &list)
    {
        QHash<qint64, Share> &into = qstrcmp(table, "penjualan") == 0 ? m_sales : m_rows;
        into.clear();
        add(into, CashFilter::rows(QLatin1String(table), list));
    }

    // Before a batch of debt payments or savings movements: the split sales
    // that carried any of them, read together.
    void loadCarriers(const QString &list, char kind)
    {
        const QHash<qint64, qint64> &saleOf = kind == 'H' ? m_debtSale : m_savingsSale;
        QStringList sales;
        for (const QStringView id : QStringView(list).split(u',')) {
            const qint64 sale = saleOf.value(id.toLongLong());
            if (sale > 0 && !m_sales.contains(sale))
                sales << QString::number(sale);
        }
        if (!sales.isEmpty())
            add(m_sales, CashFilter::rows(QStringLiteral("penjualan"), sales.join(u',')));
    }

    // A row of the table loaded last; nullopt when the account lists none.
    std::optional<Share> of(qint64 id) const
    {
        const auto it = m_rows.constFind(id);
        return it == m_rows.constEnd() ? std::nullopt : std::optional<Share>(*it);
    }

    // The sale voucher's cash: what the sale took, less what it carried, at
    // most `cap` (anything above it is the voucher of a rental's charge).
    std::optional<Share> ofSale(qint64 sale, double cap) const
    {
        const auto it = m_sales.constFind(sale);
        if (it == m_sales.constEnd())
            return std::nullopt;
        Share pools = *it;
        for (const Carried &c : m_carried.value(sale))
            take(pools, c.amount);
        double excess = pools.total() - std::max(cap, 0.0);
        if (excess > 0) {
            const double fromDrawer = std::min(excess, std::max(pools.drawer, 0.0));
            pools.drawer -= fromDrawer;
            pools.other -= excess - fromDrawer;
        }
        return pools;
    }

    // The cash of an old-debt payment or of change left as savings that a
    // split sale carried; nullopt for any other row.
    std::optional<Share> ofDebtPayment(qint64 id) const { return ofCarried(m_debtSale.value(id), 'H', id); }
    std::optional<Share> ofSavingsChange(qint64 id) const { return ofCarried(m_savingsSale.value(id), 'T', id); }

    // What all the filtered rows moved together; nullopt when the account
    // lists none of them.
    static std::optional<Share> sumOf(Database &db, const CashFilter &filter)
    {
        QHash<qint64, Share> rows;
        add(db, rows, filter);
        if (rows.isEmpty())
            return std::nullopt;
        Share sum;
        for (const Share &s : std::as_const(rows)) {
            sum.drawer += s.drawer;
            sum.other += s.other;
            sum.moves = sum.moves || s.moves;
        }
        return sum;
    }

private:
    // The account's movements of the filtered rows, drawer and other apart.
    static void add(Database &db, QHash<qint64, Share> &into, const CashFilter &filter)
    {
        for (const CashMovement &m : CashAccount::movements(db, filter)) {
            Share &s = into[m.rowId];
            (m.drawer ? s.drawer : s.other) += m.net();
            s.moves = s.moves || m.counts;
        }
    }
    void add(QHash<qint64, Share> &into, const CashFilter &filter) { add(m_db, into, filter); }

    struct Carried {
        char kind;
        qint64 id;
        double amount;
    };

    // Debts are read first, then savings: the order every step takes them in.
    void carried(const Row &r, char kind, QHash<qint64, qint64> &saleOf)
    {
        const qint64 id = integer(r.value(key("id")));
        const qint64 sale = integer(r.value(key("sale")));
        const double amount = number(r.value(key("amount")));
        if (id < 1 || sale < 1 || amount <= 0)
            return;
        saleOf.insert(id, sale);
        m_carried[sale].append({ kind, id, amount });
    }

    // `amount` out of the pools: the drawer first, then the other accounts;
    // what neither holds is the drawer's.
    static Share take(Share &pools, double amount)
    {
        Share s;
        s.drawer = std::clamp(amount, 0.0, std::max(pools.drawer, 0.0));
        s.other = std::min(amount - s.drawer, std::max(pools.other, 0.0));
        s.drawer = amount - s.other;
        s.moves = true;
        pools.drawer -= s.drawer;
        pools.other -= s.other;
        return s;
    }

    std::optional<Share> ofCarried(qint64 sale, char kind, qint64 id) const
    {
        if (sale < 1 || !m_sales.contains(sale))
            return std::nullopt;
        Share pools = m_sales.value(sale);
        for (const Carried &c : m_carried.value(sale)) {
            const Share s = take(pools, c.amount);
            if (c.kind == kind && c.id == id)
                return s;
        }
        return std::nullopt;
    }

    Database &m_db;
    QHash<qint64, qint64> m_debtSale, m_savingsSale; // row id -> the split sale that carried it
    QHash<qint64, QList<Carried>> m_carried; // by split sale
    QHash<qint64, Share> m_sales; // what each sale read took, by sale
    QHash<qint64, Share> m_rows; // the rows of the table read last
};

// The cash and bank lines of a share: money in on the debit side, money
// paid out on the credit side.
void addCashLines(Voucher &v, const CoaModel &kas, const CoaModel &bank, const BooksCash::Share &s, const QString &in,
    const QString &out);
// The cash lines of a row that moved `net` (below 0: paid out): the
// account's share when it fits, else one line on `own`, the account the
// row's own cash type (or its kind) names.
void addCashOf(Voucher &v, const CoaModel &kas, const CoaModel &bank, const std::optional<BooksCash::Share> &took,
    double net, const CoaModel &own, const QString &note);

} // namespace posting
