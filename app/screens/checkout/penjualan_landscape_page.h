#pragma once

#include "database/database.h"

#include <QSet>
#include <QWidget>
#include <memory>

class CircularProgress;
class PenjualanController;
class ProdukTileDelegate;
class ReceiptPrinter;
class TillDigitalItems;
class ProdukGridModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct PromoEligibleOffer;

// The cashier's screen: title, product search and action icons, the customer
// card, category chips and the product grid on the left; the order summary
// with the cart, the totals and "BAYAR" on the right. It holds no sale state:
// everything is read from the checkout controller and handed back to it.
class PenjualanLandscapePage : public QWidget {
    Q_OBJECT

public:
    explicit PenjualanLandscapePage(PenjualanController &controller, QWidget *parent = nullptr);
    ~PenjualanLandscapePage() override;

    PenjualanController &controller() const { return m_c; }
    // The printer of this screen's receipts, owned by the screen; without
    // one the screen prints on the printer the controller had when it was
    // made. Whichever screen is shown prints and orders with its own.
    void setReceiptPrinter(std::unique_ptr<ReceiptPrinter> printer);
    ProdukGridModel &gridModel() const { return *m_model; }

    // The add-item popup for a product, or for a cart line being edited.
    void bukaPopupTambahProduk(const Row &produk, int existingIndex = -1);
    void showPaymentModal();
    void openOpenBills();
    // Offers the pending promotion rewards, one dialog at a time.
    void schedulePromoCheck();

    // A theme background darker than a luminance of 0.3 asks for dark icons
    // and tiles.
    static bool isDarkBackground(const QColor &background);
    bool isDark() const;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_savingShown = false; // the running save has had its busy sign
    QWidget *buildLeft();
    QWidget *buildRight();
    QWidget *buildCustomerCard();
    void refresh();
    void applyLook();
    void refreshIcons();
    void refreshChips();
    void fitChipArea();
    static constexpr int kChipRowHeight = 44;
    void refreshCart();
    void refreshSuggestions();
    void onNotice(int kind, const QString &text);
    void checkPromo();
    void showReloadDisclaimer();
    void editLine(int index);
    void attachToController();

    PenjualanController &m_c;
    // Digital products: ordered through the bill-payment service on save.
    std::unique_ptr<TillDigitalItems> m_digital;
    std::unique_ptr<ReceiptPrinter> m_ownPrinter;
    ReceiptPrinter *m_printer = nullptr;
    ProdukGridModel *m_model = nullptr;
    ProdukTileDelegate *m_tiles = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_content = nullptr, *m_loading = nullptr;
    CircularProgress *m_spinner = nullptr;
    QLineEdit *m_search = nullptr;
    QHBoxLayout *m_icons = nullptr;
    QToolButton *m_reloadBtn = nullptr, *m_openBillBtn = nullptr, *m_sewaBtn = nullptr, *m_printerBtn = nullptr;
    QLabel *m_sewaBadge = nullptr;
    QLineEdit *m_nama = nullptr, *m_noHp = nullptr;
    QLabel *m_hutang = nullptr;
    QListWidget *m_saran = nullptr;
    QScrollArea *m_chipArea = nullptr;
    QWidget *m_chipBox = nullptr;
    QString m_chipKey;
    QStackedWidget *m_gridStack = nullptr;
    QListView *m_grid = nullptr;
    QLabel *m_cartIcon = nullptr, *m_itemCount = nullptr;
    QComboBox *m_salesman = nullptr;
    QStackedWidget *m_cartStack = nullptr;
    QWidget *m_cartBox = nullptr;
    QVBoxLayout *m_cartLayout = nullptr;
    QLabel *m_subtotal = nullptr, *m_discountLabel = nullptr, *m_discount = nullptr, *m_serviceLabel = nullptr,
           *m_service = nullptr, *m_taxLabel = nullptr, *m_tax = nullptr, *m_total = nullptr;
    QPushButton *m_bayar = nullptr;
    bool m_started = false;
    bool m_promoRunning = false;
    bool m_promoAgain = false;
    bool m_promoScheduled = false;
    QSet<QString> m_promoShown;
};
