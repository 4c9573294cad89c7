#pragma once

#include <QHash>

#include "base_produk_repository.h"
#include "database/database_source.h"

// The product repository over either engine's handle.
class SqlProdukRepository : public BaseProdukRepository {
public:
    explicit SqlProdukRepository(DatabaseSource source);

    RowTable queryProducts(const ProdukQuery &query) override;
    Rows getProduk(int limit) override;
    std::optional<Row> getProdukByBarcode(const QString &barcode) override;
    Rows getLowStockProducts(const QString &mode, double threshold) override;
    qint64 insertProduk(const Row &row) override;
    int updateProduk(qint64 id, const Row &row) override;
    bool deleteProduk(qint64 id) override;
    bool archiveProduk(qint64 id) override;
    bool restoreProduk(qint64 id) override;
    bool produkHasTransactions(qint64 id) override;
    QHash<qint64, double> getTotalTerjual() override;

protected:
    Database &db() { return m_source(); }
    // Adds `satuan_nama` and `satuan` to each row; never fails (a failed unit
    // read gives "PCS" everywhere).
    void attachSatuan(Database &d, Rows &rows);
    void attachSatuan(Database &d, RowTable &table);

private:
    static QHash<qint64, QString> satuanNames(Database &d);
    // Any sale line, purchase line, stock movement or return line of the product.
    static bool hasHistory(Database &d, qint64 id);
    // nama, use_stock, current_stock and harga_modal of the product.
    static std::optional<Row> stockOf(Database &d, qint64 id, bool locked);
    // A product write that changed what the stock report counts of it (a
    // unit count or cost typed in, stock keeping turned on or off) records
    // the difference as stock movements, in the write's transaction.
    static void recordWorthChange(Database &d, qint64 id, const std::optional<Row> &before);

    DatabaseSource m_source;
};
