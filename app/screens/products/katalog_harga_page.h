#pragma once

#include "database/database.h"
#include "database/row_table.h"
#include "katalog_poster.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class BaseKategoriRepository;
class BaseProdukRepository;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QPixmap;
class QHBoxLayout;
class KatalogPreviewSheet;
class KatalogProductModel;

// "Generator Katalog Harga WA": choose products, a title, what to show and a
// theme; preview the poster to save or share it, or print a PDF price table.
// Writes nothing to the database or the preferences.
class KatalogHargaPage : public QWidget {
    Q_OBJECT

public:
    // Without repositories the active engine's are used.
    explicit KatalogHargaPage(
        QWidget *parent = nullptr, BaseProdukRepository *produk = nullptr, BaseKategoriRepository *kategori = nullptr);
    ~KatalogHargaPage() override;

    bool isLoading() const { return m_loading; }
    const QSet<qint64> &selectedIds() const { return m_selected; }
    // The products passing the category filter and the search, in list order.
    QList<int> filteredRows() const;
    // The selected products in list order.
    QList<QVariantMap> selectedProducts() const;
    PosterSpec posterSpec() const;

    void selectTop10();
    void selectCurrentFiltered();
    void clearSelection();
    void toggle(qint64 id);
    KatalogPreviewSheet *showPreviewSheet();
    void exportPdf();

private:
    void loadInitialData();
    void buildCategoryChips();
    void refreshList();
    void refreshSummary();
    void setCategory(std::optional<qint64> id);
    void setPanelOpen(bool open);
    void crossFadePanel(const QPixmap &outgoing);
    void settlePanelFade();

    BaseProdukRepository *m_produkRepo = nullptr;
    BaseKategoriRepository *m_kategoriRepo = nullptr;
    bool m_loading = true;
    RowTable m_products;
    Rows m_categories;
    QSet<qint64> m_selected;
    std::optional<qint64> m_category;
    QString m_search;
    bool m_showRetail = true;
    bool m_showWholesale = true;
    bool m_showPhotos = true;
    bool m_showStock = false;
    bool m_panelOpen = false;
    int m_theme = 0;
    QString m_storeName = QStringLiteral("Toko Kami");
    QString m_storeAddress;
    QString m_storePhone;
    QString m_logoPath;
    QString m_mode = QStringLiteral("pelanggan");

    QWidget *m_busy = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_panel = nullptr;
    QPushButton *m_summaryRow = nullptr;
    QToolButton *m_panelToggle = nullptr;
    QVariantAnimation *m_panelFade = nullptr;
    QPointer<QLabel> m_panelFadeOut;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_searchClear = nullptr;
    QWidget *m_categoryRow = nullptr;
    QHBoxLayout *m_categoryChips = nullptr;
    QPushButton *m_selectFiltered = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_count = nullptr;
    KatalogProductModel *m_model = nullptr;
    QList<QPushButton *> m_themeChips;
};
