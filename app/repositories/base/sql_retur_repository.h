#pragma once

#include "base_retur_repository.h"
#include "database/database_source.h"

// The return repository over either engine's handle.
class SqlReturRepository : public BaseReturRepository {
public:
    explicit SqlReturRepository(DatabaseSource source);

    std::optional<Row> cariFakturPenjualan(const QString &noFaktur) override;
    Rows getDetailFakturPenjualan(qint64 idPenjualan) override;
    QStringList getSoldImeis(qint64 idPenjualan, qint64 idProduk) override;
    Rows cariProdukForReturBeli(const QString &text) override;
    QStringList getAvailableImeis(qint64 idProduk) override;
    Rows getJenisKas() override;
    RefundSplit rencanaRefund(const QString &noFaktur, double refund, const QString &jenisKas) override;
    RefundSplit insertReturTransaction(const QList<Row> &lines, const Row &header,
        std::optional<double> shownRefund = std::nullopt, const QString &writeKey = {}) override;

protected:
    Database &db() { return m_source(); }
    // Whether a failed return may simply run again (the server's deadlock
    // and lock wait time-out).
    virtual bool retryable(const DbError &error) const
    {
        Q_UNUSED(error)
        return false;
    }

private:
    // One return in one transaction of its own (or the caller's).
    RefundSplit storeReturn(Database &d, const QList<Row> &lines, const Row &header, std::optional<double> shownRefund,
        const QString &writeKey);
    // Why the sale's units in `wanted` may not come back (read under the
    // sale's lock), empty when they may.
    static QString saleReturnRefusal(Database &d, const Row &sale, const Rows &wanted);
    // Refuses goods going back to a supplier beyond the stock now on file of
    // a product that keeps stock, and consigned goods, which were never paid.
    static void refuseAboveStock(Database &d, const Rows &wanted);

    // Where a refund on the sale goes (debt, savings, then cash on
    // `jenisKas` as one total), read from the stored rows; `spentBy`, when
    // given, gets the savings movement that names the customer.
    static RefundSplit planOf(
        Database &d, const Row &sale, double refund, const QString &jenisKas, std::optional<Row> *spentBy);
    // Takes the refund first off what the sale still owes, then back into
    // the savings it was paid from; the rest is the cash handed over, which
    // a split sale gives back from its parts (`retur_pembayaran`).
    static RefundSplit settleWithSale(
        Database &d, const Row &sale, double refund, const Row &retur, qint64 idRetur, const QString &noRetur);
    // What each cash type still holds of a split sale, the rows of the return
    // being stored (`idRetur`) left out; read before it writes any.
    static QList<std::pair<QString, double>> heldOfSale(
        Database &d, qint64 idPenjualan, const QString &noFaktur, qint64 idRetur);

    DatabaseSource m_source;
};
