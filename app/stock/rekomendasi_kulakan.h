#pragma once

#include "database/database.h"
#include "database/row_table.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

class PembelianController;

// The restock shopping list: every active product with a suggested order
// quantity from its stock and its low-stock threshold, the low ones
// preselected, filtered by tab, supplier and search. Products are kept as
// the table they were read as; only the selection becomes rows.
class RekomendasiKulakan {
public:
    struct Settings {
        QString alertMode = QStringLiteral("global");
        double globalQty = 5;
        QString namaToko = QStringLiteral("Toko Kami");
    };
    // stok_alert_mode, stok_alert_global_qty and toko_nama.
    static Settings readSettings();

    // Replaces everything and recomputes quantities and the preselection.
    // A product without a numeric id throws; the products before it keep
    // their suggestion, the ones after it get none (they show 10).
    void load(RowTable produk, Rows pemasok, const Settings &settings);

    const Settings &settings() const { return m_settings; }
    const RowTable &produk() const { return m_produk; }
    const Rows &pemasok() const { return m_pemasok; }
    std::optional<Row> pemasokById(qint64 id) const;

    qint64 idAt(qsizetype row) const;
    double batasStok(qsizetype row) const;
    bool isLowStock(qsizetype row) const;
    // Target twice the threshold (15 without one, never below 10) minus the
    // stock; a need below 5 becomes the standard order of 10.
    static double suggestedQty(double stock, double threshold);

    QString activeTab() const { return m_tab; }
    void setActiveTab(const QString &tab) { m_tab = tab; }
    std::optional<qint64> pemasokFilter() const { return m_pemasokId; }
    void setPemasokFilter(std::optional<qint64> id) { m_pemasokId = id; }
    QString searchQuery() const { return m_search; }
    void setSearchQuery(const QString &query) { m_search = query; }

    // Rows of produk() shown by the list, in load order.
    QList<int> filtered() const;
    // Selected products of the supplier filter, whatever the tab and search.
    Rows selectedItems() const;
    double totalEstimasiModal() const;

    double orderQty(qint64 id) const; // 10 when none is stored
    bool isSelected(qint64 id) const { return m_selected.contains(id); }
    void setSelected(qint64 id, bool on);
    bool allSelected(const QList<int> &rows) const;
    void toggleSelectAll(const QList<int> &rows);
    void plus(qint64 id);
    void minus(qint64 id);
    // The quantity dialog's "Simpan": text that is not a number keeps the
    // current quantity, zero or less becomes 1; the product is selected.
    void applyQtyText(qint64 id, const QString &text);
    static double parseQty(const QString &text, double current);

    // --- processing of the selection ---
    static QString unitText(const QVariantMap &row);
    // Supplier name of the filter, empty when none.
    QString pemasokFilterName() const;
    static QString poText(const Rows &items, const QString &name, const QString &namaToko, const QDate &date);
    // Digits only; a leading 0 becomes 62.
    static QString waNumber(const QString &phone);
    static QUrl waLink(const QString &number, const QString &text);
    // Empties the purchase cart and fills it with the items; the supplier is
    // set when given. Quantities keep their fractions.
    static void transfer(PembelianController &c, const Rows &items, const std::optional<Row> &supplier);
    static QString pdfPeriod(const QDateTime &now, const QString &pemasokName);
    static QStringList pdfHeaders();
    static QList<QStringList> pdfRows(const Rows &items);
    static QStringList pdfRingkasan(const Rows &items, const QString &preparedBy);

private:
    bool matchesSupplier(qsizetype row) const;

    Settings m_settings;
    RowTable m_produk;
    Rows m_pemasok;
    QHash<qint64, int> m_pemasokIndex;
    QList<qint64> m_ids; // id per product row, filled by load
    QString m_tab = QStringLiteral("kritis");
    std::optional<qint64> m_pemasokId;
    QString m_search;
    QHash<qint64, double> m_qty;
    QSet<qint64> m_selected;
};
