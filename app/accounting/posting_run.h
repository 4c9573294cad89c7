#pragma once

#include "accounting_service.h"
#include "books_cash.h"
#include "posting_support.h"

#include <optional>

class SqliteDatabase;

namespace posting {

// One run of the posting: the chart's accounts, the one account of the
// money for the rows read, and the batch the vouchers are written in. Each
// source kind has its own step; `finish` commits the last batch.
class PostingRun {
public:
    PostingRun(Database &db, const QList<CoaModel> &coa, int batchSize);

    // Goods: sales, purchases, sale and purchase returns, and the stock's
    // own corrections.
    void sales();
    void purchases();
    void returns();
    void stockWorth();
    // Money: expenses, debt payments, consignment payouts, savings.
    void expenses();
    void debtPayments();
    void consignmentPayouts();
    void savings();

    void finish();
    const AccountingService::SyncResult &result() const { return m_result; }

private:
    const CoaModel &acc(const char *code) const { return chart.get(QString::fromLatin1(code)); }
    const CoaModel &cash(const QString &jenisKas) const;
    // A purchase's other side: the drawer, the trade debt or the consignment debt.
    const CoaModel &purchaseAgainst(const QVariant &jenisTransaksi) const;
    // The account says which cash types a row moved; a row it does not list
    // (a kind it does not know) keeps its own cash type.
    void cashOf(
        Voucher &v, const std::optional<BooksCash::Share> &took, double net, const CoaModel &own, const QString &note)
    {
        addCashOf(v, kas, bank, took, net, own, note);
    }
    // Vouchers are written in batches, each batch one transaction; a fault
    // rolls back only the batch it hit, and the existence filter of each read
    // keeps a rerun from writing anything twice.
    void store(const Voucher &v, int &counter);

    Database &db;
    const Chart chart;
    const CoaModel &kas, &bank, &piutang, &persediaan, &deposit, &hutangUsaha, &hutangKonsinyasi, &hutangPajak,
        &tabungan, &penjualan, &sewa, &hpp, &modal, &stockGap;
    const CashType::Drawer drawer;
    BooksCash books;
    const QString runStart;
    SqliteDatabase *const file;
    const int batchSize;
    AccountingService::SyncResult m_result;
    std::optional<Transaction> batch;
    int inBatch = 0;
};

} // namespace posting
