/*
 * Lays out the sales screen, with search, customer, categories and products on the left and cart,
 * totals and the pay button on the right. The controller holds the sale: clicks and typing call
 * it, its changed signal runs refresh(), and the widgets are filled again from its values.
 * Products, payment, held bills and promo rewards are handled in dialogs over the page that work
 * on the same controller. Showing the page gives the controller this page's printer, and the first
 * showing also starts the loading. Zero timers put work off until the current event is done, above
 * all where a change deletes the clicked widget.
 */
#include "penjualan_landscape_page.h"

#include "checkout/checkout_prefs.h"
#include "checkout/penjualan_controller.h"
#include "checkout/produk_grid_model.h"
#include "checkout/receipt_printer.h"
#include "database/row_values.h"
#include "formats/rupiah.h"
#include "helpers/theme_provider.h"
#include "imei_selector_dialog.h"
#include "lan/local_server_service.h"
#include "open_bill_page.h"
#include "payment_sheet.h"
#include "produk_tile_delegate.h"
#include "promo_reward_dialog.h"
#include "reload_transaksi_dialog.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/billpay/till_digital_items.h"
#include "screens/cash/cash_screens.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "tambah_produk_popup.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"
#include "widgets/circular_progress.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/scan_home.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace rowval;

namespace {

QString k(const char *name)
{
    return QString::fromLatin1(name);
}

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The name of the dynamic property that keeps a button's icon name, written by iconButton() and
// read by styleIconButton().
const char *kIconProperty = "tillIcon";

// No picture is set here. The icon's name is stored as a property, from which styleIconButton()
// draws it in the colour that suits the background, as often as the theme changes.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty(kIconProperty, icon);
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setFixedSize(40, 40);
    auto *shadow = new QGraphicsDropShadowEffect(b);
    shadow->setColor(QColor(0, 0, 0, 5));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(4);
    b->setGraphicsEffect(shadow);
    return b;
}

// Slate grey on white boxes, or white at 70 % on dark grey boxes.
void styleIconButton(QToolButton *b, bool dark)
{
    QColor fg = dark ? QColor(Qt::white) : QColor(0x47, 0x55, 0x69);
    if (dark)
        fg.setAlphaF(0.7f);
    // The icon is drawn anew from its stored name because the colour is part of the picture; a
    // style sheet alone would not recolour it.
    b->setIcon(Icons::icon(b->property(kIconProperty).toString(), fg, 20));
    b->setStyleSheet(dark
            ? QStringLiteral("QToolButton{background:#424242;border:1px solid #525252;border-radius:10px;}"
                             "QToolButton:hover{background:#4b4b4b;}")
            : QStringLiteral("QToolButton{background:white;border:1px solid #e2e8f0;border-radius:10px;}"
                             "QToolButton:hover{background:#f1f5f9;}"));
}

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

// The order matters: the model exists before the grid that shows it, and the widgets exist before
// applyLook() and refresh() touch them. The printer the controller has at this moment becomes the
// page's printer until setReceiptPrinter() gives it one of its own.
PenjualanLandscapePage::PenjualanLandscapePage(PenjualanController &controller, QWidget *parent)
    : QWidget(parent)
    , m_c(controller)
    , m_printer(controller.receiptPrinter())
{
    setObjectName(QStringLiteral("PenjualanLandscapePage"));
    // Must come before buildLeft(), which sets this model on the grid.
    m_model = new ProdukGridModel(m_c, this);
    // A client's push took stock on this master: the till shows it at once,
    // so nobody sells here what a client already sold.
    connect(&LocalServerService::instance(), &LocalServerService::pushStored, this,
        ScreenGuard::slot(this, [this] { m_c.refreshStokProduk(); }));
    // While the till loads the screen is only a spinner on the theme's background.
    m_stack = new QStackedLayout(this);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("penjualanContent"));
    auto *root = new QHBoxLayout(m_content);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(16);
    root->addWidget(buildLeft(), 1);
    root->addWidget(buildRight());
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("penjualanLoading"));
    // A plain child widget does not paint its background by itself; with this set it fills itself
    // with the palette colour that applyLook() chooses.
    m_loading->setAutoFillBackground(true);
    auto *spinBox = new QVBoxLayout(m_loading);
    m_spinner = new CircularProgress(m_loading);
    m_spinner->setObjectName(QStringLiteral("penjualanSpinner"));
    spinBox->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_content);
    m_stack->addWidget(m_loading);
    applyLook();
    // Without a theme provider the look applied above simply stays.
    if (ThemeProvider *theme = LiveTheme::provider())
        connect(theme, &ThemeProvider::changed, this, ScreenGuard::slot(this, [this] { applyLook(); }));

    // The main link back from the controller: whatever changed, the whole page is filled again.
    // refresh() compares texts and keys first where a needless rewrite would disturb typing or
    // scrolling.
    connect(&m_c, &PenjualanController::changed, this, ScreenGuard::slot(this, [this] { refresh(); }));
    connect(&m_c, &PenjualanController::notice, this,
        [this](PenjualanController::Notice kind, const QString &text) { onNotice(int(kind), text); });
    // The dialog is opened with open(), which returns at once, so the controller is not held up
    // until the cashier answers. It deletes itself when closed.
    connect(&m_c, &PenjualanController::dialogRequested, this, [this](const QString &title, const QString &text) {
        auto *d = new QDialog(this);
        d->setObjectName(QStringLiteral("tillAlertDialog"));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowTitle(title);
        auto *l = new QVBoxLayout(d);
        auto *t = label(title, d, "alertTitle");
        t->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
        l->addWidget(t);
        auto *body = label(text, d, "alertText");
        body->setWordWrap(true);
        l->addWidget(body);
        auto *ok = new QPushButton(QStringLiteral("Mengerti"), d);
        ok->setObjectName(QStringLiteral("alertOk"));
        connect(ok, &QPushButton::clicked, d, &QDialog::accept);
        l->addWidget(ok, 0, Qt::AlignRight);
        d->open();
    });
    connect(&m_c, &PenjualanController::tambahProdukPopupRequested, this,
        ScreenGuard::slot(this, [this](const Row &produk) { bukaPopupTambahProduk(produk); }));
    connect(&m_c, &PenjualanController::shiftRefused, this, [this] { showBukaKasDialog(this); });
    // Must be made here, before the page is first shown, because attachToController() uses it
    // without a check.
    m_digital = std::make_unique<TillDigitalItems>(&m_c, this, AppRegistry::activeDatabaseSource());
    connect(&m_c, &PenjualanController::ppobDialogRequested, this,
        ScreenGuard::slot(this, [this](const Row &produk) { m_digital->openProductDialog(produk); }));
    connect(&m_c, &PenjualanController::promoOffersChanged, this, [this] { schedulePromoCheck(); });
    // The controller may already hold a loaded catalogue or a cart when this page is made, so the
    // widgets are filled once without waiting for a signal.
    refresh();
}

// The controller's printer is cleared only if it is still the one this page owns, since that
// object dies with the page. A printer set by another page in the meantime is left alone.
PenjualanLandscapePage::~PenjualanLandscapePage()
{
    // The controller may outlive this screen (another sales screen uses it).
    if (m_ownPrinter && m_c.receiptPrinter() == m_ownPrinter.get())
        m_c.setReceiptPrinter(nullptr);
}

// Takes ownership of the printer. The move destroys the previous one, so the controller is made to
// let go of it first; otherwise it would be left with a dangling pointer. An empty pointer leaves
// the page, and then the controller, without a printer.
void PenjualanLandscapePage::setReceiptPrinter(std::unique_ptr<ReceiptPrinter> printer)
{
    if (m_ownPrinter && m_c.receiptPrinter() == m_ownPrinter.get())
        m_c.setReceiptPrinter(nullptr);
    m_ownPrinter = std::move(printer);
    m_printer = m_ownPrinter.get();
    attachToController();
}

// Makes this page's printer and digital-item handling the active ones in the shared controller. It
// can be repeated and runs when the page is shown, when the printer is replaced and before
// payment.
void PenjualanLandscapePage::attachToController()
{
    m_c.setReceiptPrinter(m_printer);
    m_digital->attach();
}

// Builds the left side from top to bottom: header with search and icon buttons, customer card,
// category chips, product grid. It runs once, and m_model must be set.
QWidget *PenjualanLandscapePage::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("tillLeft"));
    auto *v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = label(QStringLiteral("Penjualan"), left, "tillTitle");
    title->setStyleSheet(QStringLiteral("font-size:24px;font-weight:900;color:%1;").arg(LiveTheme::primary().name()));
    header->addWidget(title);
    header->addSpacing(12);
    m_search = new QLineEdit(left);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Cari produk (min 2 huruf)..."));
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x64, 0x74, 0x8b), 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    // textEdited fires for typing and not for setText(), so refresh() can write the controller's
    // search text into the field without starting another search.
    connect(m_search, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_c.setSearchText(text); }));
    // A keyboard-wedge scanner ends its code with Enter.
    connect(m_search, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] {
        // The code is copied before the call, because searchEntered() may change the controller
        // and refresh() would then rewrite the field. The field is emptied only when the call
        // returns true; otherwise the text stays to be corrected.
        const QString code = m_search->text();
        if (m_c.searchEntered(code))
            m_search->clear();
    }));
    header->addWidget(m_search, 1);
    // After every sale, held bill, dialog and sheet the next scan goes here.
    ScanHome::attach(this, m_search);
    m_icons = new QHBoxLayout;
    m_icons->setSpacing(8);
    m_reloadBtn = iconButton(QStringLiteral("history"), QStringLiteral("Muat Transaksi"), "reloadButton", left);
    m_openBillBtn = iconButton(QStringLiteral("receipt_long"), QStringLiteral("Open Bill"), "openBillButton", left);
    m_sewaBtn = iconButton(
        QStringLiteral("assignment_return"), QStringLiteral("Daftar Sewa & Pengembalian"), "sewaButton", left);
    m_printerBtn = iconButton(QStringLiteral("print"), QStringLiteral("Printer"), "printerButton", left);
    // The badge is a child of the rental button and in no layout, so it lies on top of the icon.
    // refreshIcons() gives it its text, size and final place.
    m_sewaBadge = label(QString(), m_sewaBtn, "sewaBadge");
    m_sewaBadge->setStyleSheet(QStringLiteral("background:#e53935;color:white;font-weight:bold;font-size:9.5pt;"
                                              "border-radius:10px;padding:0 5px;min-width:10px;min-height:20px;"));
    m_sewaBadge->setAlignment(Qt::AlignCenter);
    m_sewaBadge->move(24, 0);
    for (QToolButton *b : { m_reloadBtn, m_openBillBtn, m_sewaBtn, m_printerBtn })
        m_icons->addWidget(b);
    header->addLayout(m_icons);
    v->addLayout(header);

    connect(m_reloadBtn, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { showReloadDisclaimer(); }));
    connect(m_openBillBtn, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { openOpenBills(); }));
    connect(m_printerBtn, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("PrinterPage")));
    }));
    connect(m_sewaBtn, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        AppNavigator *nav = AppNavigator::of(this);
        if (!nav)
            return;
        // The rental page can change stock and the number of open rentals. The controller reads
        // both anew when that page is destroyed, and as this page is the connection's context,
        // nothing runs if it has gone first.
        QWidget *page = ScreenCatalog::create(QStringLiteral("SewaAktifPage"));
        connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [this] {
            m_c.loadAllProduk();
            m_c.refreshSewaStatus();
        }));
        nav->push(page);
    }));

    v->addWidget(buildCustomerCard());

    m_chipArea = new QScrollArea(left);
    m_chipArea->setObjectName(QStringLiteral("kategoriChips"));
    m_chipArea->setWidgetResizable(true);
    m_chipArea->setFrameShape(QFrame::NoFrame);
    m_chipArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_chipArea->setFixedHeight(kChipRowHeight);
    // eventFilter() watches the area's width through this, because the room needed for the scroll
    // bar depends on it.
    m_chipArea->installEventFilter(this);
    v->addWidget(m_chipArea);

    // The order in this stack is a fixed rule: index 0 is the grid and index 1 the "Tidak ada
    // produk" label. refresh() picks between them by number.
    m_gridStack = new QStackedWidget(left);
    m_grid = new QListView(m_gridStack);
    m_grid->setObjectName(QStringLiteral("produkGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    // With uniform sizes the view measures one tile and uses that size for the rest, and the
    // batched layout places 200 items at a time between events. Together they keep the window
    // responsive with a large catalogue.
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(8);
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(200);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setModel(m_model);
    m_tiles = new ProdukTileDelegate(m_grid);
    m_grid->setItemDelegate(m_tiles);
    // Lets mouse moves without a pressed button reach the view.
    m_grid->setMouseTracking(true);
    connect(m_tiles, &ProdukTileDelegate::tapped, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        // The delegate reports a model index; the product row is fetched from the model at the
        // moment of the tap.
        m_c.handleProductTap(m_model->rowAt(index.row()));
    }));
    m_gridStack->addWidget(m_grid);
    auto *empty = label(QStringLiteral("Tidak ada produk"), m_gridStack, "produkEmpty");
    empty->setAlignment(Qt::AlignCenter);
    m_gridStack->addWidget(empty);
    v->addWidget(m_gridStack, 1);
    return left;
}

// Builds the customer card and, beside it, the suggestion list. The list belongs to the page and
// not to the card, so it can reach beyond the card's edges; refreshSuggestions() places, fills and
// hides it.
QWidget *PenjualanLandscapePage::buildCustomerCard()
{
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("customerCard"));
    card->setStyleSheet(QStringLiteral("#customerCard{background:white;border:1px solid #e2e8f0;border-radius:12px;}"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("person"), LiveTheme::primary(), 28));
    h->addWidget(icon);
    auto *fields = new QVBoxLayout;
    m_nama = new QLineEdit(card);
    m_nama->setObjectName(QStringLiteral("namaField"));
    m_nama->setPlaceholderText(QStringLiteral("Nama pelanggan (Umum)"));
    m_noHp = new QLineEdit(card);
    m_noHp->setObjectName(QStringLiteral("noHpField"));
    m_noHp->setPlaceholderText(QStringLiteral("No HP"));
    m_noHp->setFixedWidth(150);
    m_noHp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields->addWidget(m_nama);
    fields->addWidget(m_noHp);
    h->addLayout(fields, 1);
    connect(m_nama, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_c.setNama(text); }));
    connect(m_noHp, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_c.setNoHp(text); }));
    auto *debt = new QVBoxLayout;
    auto *cap = label(QStringLiteral("HUTANG PENDING"), card, "hutangCaption");
    cap->setStyleSheet(QStringLiteral("color:#ff5722;font-size:11px;font-weight:bold;"));
    m_hutang = label(QString(), card, "hutangLabel");
    m_hutang->setStyleSheet(QStringLiteral("color:#ff5722;font-weight:bold;font-size:15px;"));
    debt->addWidget(cap, 0, Qt::AlignRight);
    debt->addWidget(m_hutang, 0, Qt::AlignRight);
    h->addLayout(debt);
    auto *edit = iconButton(QStringLiteral("edit"), QStringLiteral("Pelanggan"), "pelangganButton", card);
    connect(edit, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(QStringLiteral("PelangganPage")));
    }));
    h->addWidget(edit);

    // The suggestions float over the card and the grid, under the name field.
    m_saran = new QListWidget(this);
    m_saran->setObjectName(QStringLiteral("saranKonsumenList"));
    m_saran->setStyleSheet(QStringLiteral("QListWidget{background:white;border:1px solid #cbd5e1;border-radius:6px;}"));
    m_saran->hide();
    connect(m_saran, &QListWidget::itemClicked, this, ScreenGuard::slot(this, [this](QListWidgetItem *item) {
        const int i = m_saran->row(item);
        if (i >= 0 && i < m_c.saranKonsumen().size()) {
            // The row is the index into saranKonsumen(), as refreshSuggestions() keeps that order.
            // The copy stays valid even if the choice replaces the list it came from.
            const Row chosen = m_c.saranKonsumen().at(i);
            m_c.pilihKonsumen(chosen);
        }
        // The focus goes to the page itself. With the name field out of focus refreshSuggestions()
        // keeps the list closed.
        setFocus();
    }));
    // The list lies in no layout, so eventFilter() has to move it along when the name field moves
    // or changes size.
    m_nama->installEventFilter(this);
    return card;
}

// Builds the order panel with its fixed width of 360 pixels. The cart lines and amounts stay empty
// here; refreshCart() fills them.
QWidget *PenjualanLandscapePage::buildRight()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("orderPanel"));
    panel->setFixedWidth(360);
    panel->setStyleSheet(QStringLiteral("#orderPanel{background:white;border:1px solid #e2e8f0;border-radius:16px;}"));
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(16, 16, 16, 16);
    auto *head = new QHBoxLayout;
    auto *title = label(QStringLiteral("Order Summary"), panel, "orderTitle");
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    head->addWidget(title);
    m_cartIcon = new QLabel(panel);
    m_cartIcon->setObjectName(QStringLiteral("cartIcon"));
    m_cartIcon->setPixmap(Icons::pixmap(QStringLiteral("shopping_cart"), LiveTheme::primary(), 20));
    head->addWidget(m_cartIcon);
    head->addStretch();
    v->addLayout(head);
    m_itemCount = label(QString(), panel, "itemCountLabel");
    m_itemCount->setStyleSheet(QStringLiteral("color:#64748b;"));
    v->addWidget(m_itemCount);
    m_salesman = new QComboBox(panel);
    m_salesman->setObjectName(QStringLiteral("salesmanCombo"));
    m_salesman->setPlaceholderText(QStringLiteral("Pilih Salesman (Opsional)"));
    // activated comes from the user's choice alone, so refreshCart() can clear and refill the
    // combo without changing the salesman. The item's data is the id stored there, 0 for one that
    // was not a number.
    connect(m_salesman, &QComboBox::activated, this, ScreenGuard::slot(this, [this](int i) {
        m_c.setIdSalesman(m_salesman->itemData(i).toLongLong());
        refresh();
    }));
    v->addWidget(m_salesman);
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e2e8f0;"));
    v->addWidget(line);

    m_cartStack = new QStackedWidget(panel);
    auto *scroll = new QScrollArea(m_cartStack);
    scroll->setObjectName(QStringLiteral("cartList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cartBox = new QWidget(scroll);
    m_cartLayout = new QVBoxLayout(m_cartBox);
    m_cartLayout->setContentsMargins(0, 0, 4, 0);
    m_cartLayout->setSpacing(12);
    // This stretch stays the last entry of the layout and pushes the tiles to the top.
    // refreshCart() relies on it: it removes entries until one is left and inserts new tiles
    // before it.
    m_cartLayout->addStretch();
    scroll->setWidget(m_cartBox);
    m_cartStack->addWidget(scroll);
    auto *empty = new QWidget(m_cartStack);
    auto *ev = new QVBoxLayout(empty);
    auto *ei = new QLabel(empty);
    ei->setPixmap(Icons::pixmap(QStringLiteral("fastfood"), QColor(0xcb, 0xd5, 0xe1), 48));
    ev->addStretch();
    ev->addWidget(ei, 0, Qt::AlignCenter);
    ev->addWidget(label(QStringLiteral("Belum ada pesanan"), empty, "cartEmpty"), 0, Qt::AlignCenter);
    ev->addStretch();
    // Index 1 of the stack, shown by refreshCart() for an empty cart; the scrolling list is index
    // 0.
    m_cartStack->addWidget(empty);
    v->addWidget(m_cartStack, 1);

    auto *grid = new QGridLayout;
    // Adds one caption and amount pair to the grid and hands both labels back through the
    // references. The amount carries the given object name and the caption the same name with
    // "Caption" added.
    auto row = [&](int r, const QString &caption, QLabel *&captionOut, QLabel *&value, const char *name) {
        captionOut = label(caption, panel);
        captionOut->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
        value = label(QString(), panel, name);
        grid->addWidget(captionOut, r, 0);
        grid->addWidget(value, r, 1, Qt::AlignRight);
    };
    // These two captions need no member, because their rows are not hidden or reworded later,
    // unlike discount, service charge and tax.
    QLabel *subCap = nullptr, *totalCap = nullptr;
    row(0, QStringLiteral("Subtotal"), subCap, m_subtotal, "subtotalLabel");
    row(1, QStringLiteral("Diskon"), m_discountLabel, m_discount, "discountLabel");
    row(2, QStringLiteral("Service Charge"), m_serviceLabel, m_service, "serviceLabel");
    // The tax caption starts empty, as it contains the percentage; refreshCart() writes it.
    row(3, QString(), m_taxLabel, m_tax, "taxLabel");
    row(4, QStringLiteral("Total Amount"), totalCap, m_total, "totalLabel");
    totalCap->setStyleSheet(QStringLiteral("font-weight:bold;"));
    m_total->setStyleSheet(QStringLiteral("font-size:22px;font-weight:900;color:%1;").arg(LiveTheme::primary().name()));
    v->addLayout(grid);
    m_bayar = new QPushButton(Icons::icon(QStringLiteral("payments"), Qt::white, 20), QStringLiteral("BAYAR"), panel);
    m_bayar->setObjectName(QStringLiteral("bayarButton"));
    m_bayar->setFixedHeight(56);
    m_bayar->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;font-size:16px;"
                                          "border-radius:12px;}QPushButton:disabled{background:#cbd5e1;}")
                               .arg(LiveTheme::primary().name()));
    connect(m_bayar, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showPaymentModal(); }));
    v->addWidget(m_bayar);
    return panel;
}

// Weighs the linear channels into a relative luminance from 0 to 1, green most and blue least, and
// calls the colour dark below 0.3. White gives 1.0 and is light; the middle grey #808080 gives
// about 0.22 and is still dark.
bool PenjualanLandscapePage::isDarkBackground(const QColor &background)
{
    const QColor c = background.toRgb();
    const double l = 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    return l < 0.3;
}

// The delegate keeps the flag that applyLook() set last, so page and tiles cannot disagree.
bool PenjualanLandscapePage::isDark() const
{
    return m_tiles->isDark();
}

// Applies the theme's colours to the spinner page, the header buttons and the grid. It runs at
// construction and again on a theme change, and needs these widgets to exist already.
void PenjualanLandscapePage::applyLook()
{
    const QColor background = LiveTheme::background();
    const bool dark = isDarkBackground(background);
    QPalette pal = m_loading->palette();
    pal.setColor(QPalette::Window, background);
    m_loading->setPalette(pal);
    m_spinner->setColor(LiveTheme::primary());
    for (QToolButton *b : { m_reloadBtn, m_openBillBtn, m_sewaBtn, m_printerBtn })
        styleIconButton(b, dark);
    m_tiles->setDark(dark);
    // Dark tiles sit on the theme's background rather than on a white sheet.
    m_grid->setStyleSheet(dark ? QStringLiteral("QListView{background:%1;}").arg(background.name()) : QString());
}

// Runs each time the page appears: taking over the controller is repeated, while loading is
// started once, guarded by m_started.
void PenjualanLandscapePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after a sales screen above it closed: its printer and
    // order step are the ones that act.
    attachToController();
    if (m_started)
        return;
    // Set before the timer is started, so a page hidden and shown again before the timer fires
    // does not start loading twice.
    m_started = true;
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
        // Start-up reads the whole catalogue at once: the spinner is on
        // screen before it starts.
        if (m_c.isLoading()) {
            m_stack->setCurrentWidget(m_loading);
            // repaint() draws immediately. An update() would wait for the event loop, which the
            // loading call below holds until it is done.
            repaint();
        }
        m_c.initIfNeeded();
        // The search field takes the focus after loading, so a scan can follow at once.
        m_search->setFocus();
    }));
}

// Presses that a child widget accepts do not come here. The focused widget may be in another
// window, hence the test that it lies inside this page before its focus is cleared.
void PenjualanLandscapePage::mousePressEvent(QMouseEvent *event)
{
    // A tap on the bare background drops the focus and the suggestions.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
    m_c.hideDropdownKonsumen();
    QWidget::mousePressEvent(event);
}

// Only looks on and passes the event to the base class. fitChipArea() can cause a further resize
// of the chip area, but it sets the height only if it differs, so the second pass ends the chain.
bool PenjualanLandscapePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nama && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        refreshSuggestions();
    if (watched == m_chipArea && event->type() == QEvent::Resize)
        fitChipArea();
    return QWidget::eventFilter(watched, event);
}

// The kind arrives as an int and is cast back to the controller's enum. Info goes to the passing
// snack bar, the other three to AwesomeHelper; a number outside the enum shows nothing.
void PenjualanLandscapePage::onNotice(int kind, const QString &text)
{
    switch (PenjualanController::Notice(kind)) {
    case PenjualanController::Notice::Success:
        AwesomeHelper::success(this, text);
        break;
    case PenjualanController::Notice::Warning:
        AwesomeHelper::warning(this, text);
        break;
    case PenjualanController::Notice::Error:
        AwesomeHelper::error(this, text);
        break;
    case PenjualanController::Notice::Info:
        SnackBar::show(this, text);
        break;
    }
}

// Brings the page in line with the controller. It runs on the changed signal and so may come at
// any moment, during typing too: fields are written only when their text differs, and the chip row
// only when its content does.
void PenjualanLandscapePage::refresh()
{
    // A save waits on the window's thread (a slow server, a lock): its sign
    // is painted before it starts and goes once the window runs again.
    if (m_c.isSaving() && !m_savingShown) {
        // Set before the overlay is shown, so further refreshes during the same save add no second
        // overlay. Once isSaving() is false the flag is cleared below and the next save shows its
        // sign again.
        m_savingShown = true;
        BusyOverlay::showNow(this, QStringLiteral("Menyimpan transaksi..."));
        QTimer::singleShot(0, this, [this] { BusyOverlay::dismiss(this); });
    }
    m_savingShown = m_c.isSaving();
    m_stack->setCurrentWidget(m_c.isLoading() ? m_loading : m_content);
    // setText() would put the cursor at the end even for an equal text. The comparison keeps it in
    // place while the cashier types, since each keystroke comes back here through the controller.
    if (m_nama->text() != m_c.nama())
        m_nama->setText(m_c.nama());
    if (m_noHp->text() != m_c.noHp())
        m_noHp->setText(m_c.noHp());
    // A search text that ends in a line break is not copied; the field keeps what it shows.
    if (m_search->text() != m_c.searchText() && !m_c.searchText().endsWith(QLatin1Char('\n')))
        m_search->setText(m_c.searchText());
    m_hutang->setText(Rupiah::format(m_c.hutangLama()));
    m_gridStack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
    refreshIcons();
    refreshChips();
    refreshCart();
    refreshSuggestions();
}

// Shows or hides the header buttons by rights and features, and updates the count of active
// rentals on the badge.
void PenjualanLandscapePage::refreshIcons()
{
    // Saving a reloaded sale voids the old one: both rights are needed.
    m_reloadBtn->setVisible(m_c.canReload() && m_c.canVoid());
    m_sewaBtn->setVisible(m_c.fiturSewa());
    const int aktif = m_c.jumlahSewaAktif();
    m_sewaBadge->setVisible(aktif > 0);
    m_sewaBadge->setText(QString::number(aktif));
    // The size must be fitted to the new number first, because the position is worked out from the
    // width. On the 40 pixel button a badge 20 pixels wide goes to x = 40 - 20 + 2 = 22, at the
    // upper right corner.
    m_sewaBadge->adjustSize();
    m_sewaBadge->move(m_sewaBtn->width() - m_sewaBadge->width() + 2, -2);
}

void PenjualanLandscapePage::refreshChips()
{
    const Rows &kategori = m_c.daftarKategori();
    m_chipArea->setVisible(!kategori.isEmpty());
    // The key sums up what the chip row shows: the selected id, or "-" for none, then id and name
    // of the categories in order. Filter 3 with categories 3 Minuman and 5 Snack gives
    // "3|3Minuman|5Snack". While it stays the same the row is not rebuilt, which also keeps its
    // scroll position.
    QString key = m_c.kategoriFilter() ? QString::number(*m_c.kategoriFilter()) : QStringLiteral("-");
    for (const Row &kat : kategori)
        key += QLatin1Char('|') + kat.value(k("id")).toString() + kat.value(k("nama")).toString();
    if (key == m_chipKey)
        return;
    m_chipKey = key;
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 2, 8, 2);
    h->setSpacing(8);
    const QString primary = LiveTheme::primary().name();
    // Makes one chip; the selected one is filled with the theme's colour. An id without a value
    // stands for "Semua" and clears the filter.
    auto chip = [&](const QString &text, const QString &name, bool selected, std::optional<qint64> id) {
        auto *b = new QPushButton(text, box);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setChecked(selected);
        b->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;"
                                                   "border-radius:16px;padding:6px 14px;}")
                                        .arg(primary)
                                  : QStringLiteral("QPushButton{background:white;border:1px solid #e2e8f0;"
                                                   "border-radius:16px;padding:6px 14px;}"));
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, id] {
            // The chip row is rebuilt by the change: leave this click first.
            QTimer::singleShot(0, this, ScreenGuard::slot(this, [this, id] { m_c.setKategoriFilter(id); }));
        }));
        h->addWidget(b);
    };
    chip(QStringLiteral("Semua"), QStringLiteral("kategoriSemua"), !m_c.kategoriFilter(), std::nullopt);
    for (const Row &kat : kategori) {
        const qint64 id = intOr(kat.value(k("id")), 0);
        // An unset filter compares unequal to each id, so with no filter none of these chips is
        // marked and "Semua" is.
        chip(textOr(kat.value(k("nama")), QString()), QStringLiteral("kategoriChip_%1").arg(id),
            m_c.kategoriFilter() == id, id);
    }
    h->addStretch();
    // The old chips are deleted right here, within the refresh that a chip's click leads to. This
    // is why the click handler changes the filter through a timer.
    delete m_chipBox;
    m_chipBox = box;
    // The row is given to the scroll area when its layout is complete, as QScrollArea expects. The
    // area owns it from then on.
    m_chipArea->setWidget(box);
    fitChipArea();
}

void PenjualanLandscapePage::fitChipArea()
{
    // The sideways scroll bar gets a strip of its own under the chips rather
    // than covering them.
    if (!m_chipBox)
        return;
    // Compares the width the chips would like with the width there is. Chips wanting 900 pixels in
    // an area of 700 need the bar, so its height is added to that of the row.
    const bool scrolls = m_chipBox->sizeHint().width() > m_chipArea->width();
    const int height = kChipRowHeight + (scrolls ? m_chipArea->horizontalScrollBar()->sizeHint().height() : 0);
    if (m_chipArea->height() != height)
        m_chipArea->setFixedHeight(height);
}

// Throws the cart tiles away and builds them again from the controller's lines, then fills in the
// amounts. A tile's buttons remember the line's index, which fits the cart because each change to
// it brings new tiles.
void PenjualanLandscapePage::refreshCart()
{
    const Rows &cart = m_c.keranjang();
    m_cartIcon->setVisible(!cart.isEmpty());
    m_itemCount->setText(
        QStringLiteral("Pesanan • ") + Rupiah::quantity(m_c.totalItemKeranjang()) + QStringLiteral(" Items"));

    const bool salesman = m_c.fiturSalesman() && !m_c.daftarSalesman().isEmpty();
    m_salesman->setVisible(salesman);
    if (salesman) {
        // The combo is filled anew on each refresh; filling it by code does not emit activated.
        // With no salesman chosen, current stays -1 and the placeholder text shows.
        m_salesman->clear();
        int current = -1;
        for (const Row &s : m_c.daftarSalesman()) {
            bool ok = false;
            // The id is read through its text form. One that is not a number is stored as 0, and
            // the comparison below uses the same fallback, so item and selection agree.
            const qint64 id = s.value(k("id")).toString().toLongLong(&ok);
            m_salesman->addItem(textOr(s.value(k("nama")), QString()), ok ? id : 0);
            if (m_c.idSalesman() && *m_c.idSalesman() == (ok ? id : 0))
                current = m_salesman->count() - 1;
        }
        m_salesman->setCurrentIndex(current);
    }

    // Runs until the closing stretch is the last entry left. takeAt() only removes the entry from
    // the layout, so the widget and the layout item are deleted separately. The tiles die at once,
    // so a click on one of them must be over by then.
    while (m_cartLayout->count() > 1) {
        QLayoutItem *item = m_cartLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < cart.size(); ++i) {
        const Row &line = cart[i];
        const bool promo = PenjualanController::isPromoRewardItem(line);
        auto *tile = new QFrame(m_cartBox);
        tile->setObjectName(QStringLiteral("cartLine_%1").arg(i));
        // The selector names this one tile, so the background and the rounded corners are not
        // inherited by the labels and buttons inside it.
        tile->setStyleSheet(QStringLiteral("#cartLine_%1{background:#f8fafc;border-radius:10px;}").arg(i));
        auto *h = new QHBoxLayout(tile);
        h->setContentsMargins(8, 6, 8, 6);
        auto *pic = new QLabel(tile);
        pic->setFixedSize(50, 50);
        pic->setAlignment(Qt::AlignCenter);
        // The photo's path comes from the product and not from the cart line. If the product is
        // not found the path is empty, and a null thumbnail is replaced by the fastfood icon.
        const auto produk = m_c.produkById(intOr(line.value(k("id")), 0));
        const QString foto = produk ? textOr(produk->value(k("foto_path")), QString()) : QString();
        const QPixmap photo = ProdukTileDelegate::thumbnail(foto, 50);
        pic->setPixmap(photo.isNull() ? Icons::pixmap(QStringLiteral("fastfood"), LiveTheme::primary(), 28) : photo);
        h->addWidget(pic);
        auto *mid = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        auto *nama = new ElidedLabel(textOr(line.value(k("nama")), QStringLiteral("-")), tile);
        nama->setObjectName(QStringLiteral("cartLineNama"));
        nama->setStyleSheet(QStringLiteral("font-weight:bold;"));
        nama->setMinimumWidth(40);
        nameRow->addWidget(nama, 1);
        auto badge = [&](const QString &text, const QString &bg, const char *name) {
            auto *b = label(text, tile, name);
            b->setStyleSheet(
                QStringLiteral("background:%1;color:white;font-size:10px;font-weight:bold;border-radius:4px;"
                               "padding:1px 4px;")
                    .arg(bg));
            nameRow->addWidget(b);
        };
        // The badge shows the length of the rental, with 1 and "Hari" for missing values: a
        // duration of 3 without a unit reads "SEWA 3 Hari".
        if (intOr(line.value(k("is_sewa")), 0) == 1)
            badge(QStringLiteral("SEWA ") + QString::number(intOr(line.value(k("durasi_sewa")), 1))
                    + QStringLiteral(" ") + textOr(line.value(k("satuan_durasi")), QStringLiteral("Hari")),
                QStringLiteral("#303f9f"), "sewaBadgeLine");
        if (promo)
            badge(QStringLiteral("PROMO"), QStringLiteral("#e65100"), "promoBadge");
        mid->addLayout(nameRow);
        mid->addWidget(label(Rupiah::format(numberOr(line.value(k("subtotal")), 0)), tile, "cartLineSubtotal"));
        if (PenjualanController::isDigital(line)) {
            mid->addWidget(label(QStringLiteral("Tujuan: ") + textOr(line.value(k("nomor_tujuan")), QString()), tile));
            const QString pln = textOr(line.value(k("nama_pelanggan_pln")), QString());
            if (!pln.isEmpty())
                mid->addWidget(label(QStringLiteral("Nama: ") + pln, tile));
        }
        h->addLayout(mid, 1);
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        // A reward line gets no edit button, as bukaPopupTambahProduk() refuses to edit it.
        if (!promo) {
            auto *edit = new QToolButton(tile);
            edit->setObjectName(QStringLiteral("editLine_%1").arg(i));
            edit->setIcon(Icons::icon(QStringLiteral("edit"), QColor(0x47, 0x55, 0x69), 16));
            edit->setAutoRaise(true);
            connect(edit, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, i] {
                // The index is captured by value and used after the click has ended. The cart may
                // have changed by then, so editLine() checks the range again.
                QTimer::singleShot(0, this, ScreenGuard::slot(this, [this, i] { editLine(i); }));
            }));
            box->addWidget(edit);
        }
        box->addWidget(label(Rupiah::quantity(numberOr(line.value(k("jumlah")), 0)) + QStringLiteral(" ")
                + textOr(line.value(k("satuan")), QStringLiteral("PCS")),
            tile, "cartLineQty"));
        // Removing a line needs the void right; without it the button is not made at all.
        if (m_c.canVoid()) {
            auto *del = new QToolButton(tile);
            del->setObjectName(QStringLiteral("hapusLine_%1").arg(i));
            del->setIcon(Icons::icon(QStringLiteral("delete"), QColor(0xe5, 0x39, 0x35), 16));
            del->setAutoRaise(true);
            connect(del, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, i] {
                // The tile goes with the change: leave its click first.
                QTimer::singleShot(0, this, ScreenGuard::slot(this, [this, i] { m_c.hapusItem(i); }));
            }));
            box->addWidget(del);
        }
        h->addLayout(box);
        m_cartLayout->insertWidget(i, tile);
        // A child created under a parent that is already visible starts out hidden, so the tile is
        // shown explicitly.
        tile->show();
    }
    m_cartStack->setCurrentIndex(cart.isEmpty() ? 1 : 0);

    // Reads the discount from its typed text; a text that yields no amount counts as 0, which also
    // hides the discount row.
    const double diskon = CheckoutMoney::bacaDiskon(m_c.diskonFakturText()).valueOr(0);
    // The subtotal is worked back from the taxable amount, which includes the service charge and
    // has the discount taken off. With 95,000 taxable, 5,000 service and 10,000 discount it is
    // 95,000 - 5,000 + 10,000 = 100,000.
    m_subtotal->setText(Rupiah::format(m_c.dasarPajak() - m_c.biayaLayanan() + diskon));
    // The parts shown add up to the total: the invoice discount is one.
    m_discountLabel->setVisible(diskon > 0);
    m_discount->setVisible(diskon > 0);
    m_discount->setText(Rupiah::format(-diskon));
    const bool service = m_c.serviceChargeAktif() && m_c.biayaLayanan() > 0;
    m_serviceLabel->setVisible(service);
    m_service->setVisible(service);
    m_service->setText(Rupiah::format(m_c.biayaLayanan()));
    const bool tax = m_c.pajakPersen() > 0;
    m_taxLabel->setVisible(tax);
    m_tax->setVisible(tax);
    m_taxLabel->setText(QStringLiteral("Tax (") + Rupiah::quantity(m_c.pajakPersen()) + QStringLiteral("%)"));
    // Computed for display from the taxable amount: 11 % of 95,000 shows 10,450. The total below
    // is taken from the controller and not added up here.
    m_tax->setText(Rupiah::format(m_c.dasarPajak() * m_c.pajakPersen() / 100.0));
    m_total->setText(Rupiah::format(m_c.total()));
    // Blocked during a save as well as for an empty cart, so the payment sheet cannot be opened
    // again while a sale is being stored.
    m_bayar->setEnabled(!cart.isEmpty() && !m_c.isSaving());
}

// Fills and places the floating list, or hides it. It is called from refresh() and, through
// eventFilter(), when the name field moves or is resized.
void PenjualanLandscapePage::refreshSuggestions()
{
    const Rows &saran = m_c.saranKonsumen();
    // Suggestions answer typing in the name field, not a lookup by phone.
    if (saran.isEmpty() || !m_nama->hasFocus()) {
        m_saran->hide();
        return;
    }
    m_saran->clear();
    for (const Row &s : saran) {
        auto *item = new QListWidgetItem(
            textOr(s.value(k("nama")), QString()) + QLatin1Char('\n') + textOr(s.value(k("no_hp")), QString()));
        m_saran->addItem(item);
    }
    // The lower left corner of the name field, turned into page coordinates because the list is a
    // child of the page.
    const QPoint at = m_nama->mapTo(this, QPoint(0, m_nama->height()));
    // Reckons 44 pixels for a two-line entry plus 4 for the frame, up to 150: two customers give
    // 92 pixels, while four would need 180 and get 150 with scrolling.
    m_saran->setGeometry(at.x(), at.y(), m_nama->width(), std::min(150, 44 * int(saran.size()) + 4));
    m_saran->show();
    // Puts the list above the page's other children, which would otherwise cover it.
    m_saran->raise();
}

// Opens the product popup for a cart line. The call comes late, through a timer, so an index that
// no longer exists is dropped without a message.
void PenjualanLandscapePage::editLine(int index)
{
    if (index < 0 || index >= m_c.keranjang().size())
        return;
    const Row line = m_c.keranjang().at(index);
    const qint64 id = intOr(line.value(k("id")), 0);
    Row produk;
    if (const auto cached = m_c.produkById(id)) {
        produk = *cached;
    } else {
        // The product is not in the controller's cache, so a small stand-alone row is made from
        // the cart line. The line's own price takes the place of the selling price.
        produk.insert(k("id"), id);
        produk.insert(k("nama"), line.value(k("nama")));
        produk.insert(k("harga_jual"), line.value(k("harga")));
    }
    bukaPopupTambahProduk(produk, index);
}

// Opens the popup for a product, or for the cart line at existingIndex. Reward lines are refused
// here too, so the rule holds for callers other than the edit button. A negative index skips that
// test.
void PenjualanLandscapePage::bukaPopupTambahProduk(const Row &produk, int existingIndex)
{
    if (existingIndex >= 0 && existingIndex < m_c.keranjang().size()
        && PenjualanController::isPromoRewardItem(m_c.keranjang().at(existingIndex))) {
        AwesomeHelper::error(this, QStringLiteral("Baris hadiah promo tidak dapat diedit"));
        return;
    }
    auto *popup = new TambahProdukPopup(m_c, produk, existingIndex, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->open();
}

// The steps depend on their order: this page takes over the controller, the controller prepares
// the payment, and then the sheet is made, which reads its starting values from the controller
// while it is built.
void PenjualanLandscapePage::showPaymentModal()
{
    if (m_c.keranjang().isEmpty())
        return;
    attachToController();
    m_c.siapkanPembayaran();
    auto *sheet = new PaymentSheet(m_c, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// The page of held bills works on the same controller and on the controller's own repository, and
// deletes itself when closed.
void PenjualanLandscapePage::openOpenBills()
{
    auto *page = new OpenBillPage(m_c, m_c.transaksiRepository(), this);
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->open();
}

// Warns before an old sale is loaded for editing, and opens the list of sales only after the
// cashier agrees. Both rights are asked for again here, because the button's visibility dates from
// the last refresh.
void PenjualanLandscapePage::showReloadDisclaimer()
{
    if (!PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("reload"))
        || !PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("void"))) {
        AwesomeHelper::error(this, QStringLiteral("Anda tidak memiliki izin untuk fitur ini."));
        return;
    }
    auto *d = new QDialog(this);
    d->setObjectName(QStringLiteral("reloadDisclaimer"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Peringatan Edit"));
    auto *v = new QVBoxLayout(d);
    auto *head = new QHBoxLayout;
    auto *warn = new QLabel(d);
    warn->setPixmap(Icons::pixmap(QStringLiteral("warning"), QColor(0xff, 0x98, 0x00), 24));
    head->addWidget(warn);
    auto *title = label(QStringLiteral("Peringatan Edit"), d);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;color:%1;").arg(LiveTheme::primary().name()));
    head->addWidget(title, 1);
    v->addLayout(head);
    // Adds one wrapped paragraph to the dialog. QLabel recognises the markup in the bullet lines
    // by itself and shows them as rich text.
    auto wrap = [&](const QString &text, const QString &style) {
        auto *l = label(text, d);
        l->setWordWrap(true);
        l->setStyleSheet(style);
        v->addWidget(l);
    };
    wrap(QStringLiteral("Fitur ini digunakan untuk memuat kembali transaksi lama ke keranjang untuk diedit."),
        QStringLiteral("font-weight:bold;"));
    wrap(QStringLiteral("PENTING UNTUK DIPAHAMI:"), {});
    for (const char *b : { "Transaksi lama akan DIHAPUS (VOID) secara otomatis.",
             "Stok barang pada transaksi lama akan DIKEMBALIKAN ke gudang.",
             "Sistem akan menerbitkan NOMOR FAKTUR BARU saat Anda menyimpan hasil edit." })
        wrap(QStringLiteral("<b>• </b>") + QString::fromUtf8(b), QStringLiteral("font-size:13px;"));
    wrap(QStringLiteral("Segala perubahan dapat mempengaruhi validitas stok dan laporan keuangan Anda."),
        QStringLiteral("color:#e53935;font-style:italic;font-size:13px;"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *batal = new QPushButton(QStringLiteral("Batal"), d);
    batal->setObjectName(QStringLiteral("reloadBatal"));
    batal->setFlat(true);
    auto *lanjut = new QPushButton(QStringLiteral("Saya Mengerti, Lanjutkan"), d);
    lanjut->setObjectName(QStringLiteral("reloadLanjut"));
    lanjut->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:10px;padding:8px 14px;}")
                              .arg(LiveTheme::primary().name()));
    buttons->addWidget(batal);
    buttons->addWidget(lanjut);
    v->addLayout(buttons);
    d->setMinimumWidth(440);
    connect(batal, &QPushButton::clicked, d, &QDialog::reject);
    connect(lanjut, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d] {
        // The warning is closed before the next dialog opens, so the two do not lie on top of each
        // other. Its deletion waits for the event loop, so d is still valid during this handler.
        d->accept();
        auto *reload = new ReloadTransaksiDialog(m_c, m_c.transaksiRepository(), this);
        reload->setAttribute(Qt::WA_DeleteOnClose);
        reload->open();
        // Loading starts after open(), when the dialog has already been shown.
        reload->loadData();
    }));
    d->open();
}

// Gathers requests for a promo check. Several changes within one pass of the event loop lead to a
// single check, because m_promoScheduled stays set until the timer fires.
void PenjualanLandscapePage::schedulePromoCheck()
{
    // One check at a time; a check asked for during one runs once after it.
    if (m_promoRunning) {
        m_promoAgain = true;
        return;
    }
    if (m_promoScheduled)
        return;
    m_promoScheduled = true;
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
        // From here m_promoRunning takes over from m_promoScheduled and stays set across the
        // dialogs until finish() clears it. Requests in that time end up in m_promoAgain.
        m_promoScheduled = false;
        m_promoRunning = true;
        checkPromo();
    }));
}

// Offers the promo rewards one after another. Each call opens at most one dialog and returns; the
// answer calls it again for the next offer, and m_promoShown carries the progress between the
// calls. When nothing is left to offer, finish() ends the run.
void PenjualanLandscapePage::checkPromo()
{
    // The offers walked in this run: one the cashier answered (or whose
    // reward was refused) is not shown again before the next change.
    QSet<QString> &shown = m_promoShown;
    // Ends a run: the list of shown offers is emptied, so the next run may ask again, and a
    // request noted meanwhile starts that run.
    const auto finish = [this] {
        m_promoShown.clear();
        m_promoRunning = false;
        if (m_promoAgain) {
            m_promoAgain = false;
            schedulePromoCheck();
        }
    };
    if (!isVisible() || m_c.keranjang().isEmpty()) {
        finish();
        return;
    }
    for (const PromoEligibleOffer &offer : m_c.promoOffers()) {
        // The key holds the rule and both quantities, for example "7:2:1". If the cart changes so
        // that more is due, the key differs and the offer counts as a new one, even within the
        // same run.
        const QString id = offer.rule.value(k("id")).toString() + QLatin1Char(':') + QString::number(offer.entitledQty)
            + QLatin1Char(':') + QString::number(offer.pendingQty);
        if (shown.contains(id))
            continue;
        // Noted before the dialog opens, so the next call passes over this offer whatever the
        // answer was.
        shown.insert(id);
        const auto reward = m_c.produkById(intOr(offer.rule.value(k("id_produk_reward")), 0));
        if (!reward)
            continue; // gone from the till's cache: skipped silently
        const Row produk = *reward;
        const double normal = m_c.tentukanHargaProduk(produk, 1);
        auto *dialog = new PromoRewardDialog(offer, produk, normal, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The offer and the product are captured as copies, because the handler runs long after
        // this loop has ended and the controller's list of offers may have changed.
        connect(dialog, &QDialog::finished, this, ScreenGuard::slot(this, [this, offer, produk](int result) {
            if (result == QDialog::Accepted) {
                // Serial numbers are asked for only when the shop has the IMEI feature switched on
                // and the product itself uses them.
                const bool serial = CheckoutPrefs::flag(QStringLiteral("toko_fitur_imei"))
                    && intOr(produk.value(k("use_serial_number")), 0) == 1;
                if (serial) {
                    const qint64 idProduk = intOr(produk.value(k("id")), 0);
                    ImeiSelectorDialog::pilih(this, m_c, idProduk, {}, -1,
                        ScreenGuard::slot(this, [this, offer, produk](const std::optional<QStringList> &chosen) {
                            if (chosen && !chosen->isEmpty()) {
                                // With too few numbers nothing is added to the cart: one chosen
                                // for two pending rewards brings just the warning. This offer is
                                // not repeated in the same run.
                                if (chosen->size() < offer.pendingQty) {
                                    AwesomeHelper::warning(this,
                                        QStringLiteral("Pilih ") + QString::number(offer.pendingQty)
                                            + QStringLiteral(" IMEI untuk hadiah promo"));
                                } else {
                                    // Surplus numbers are cut off: of three chosen for two pending
                                    // rewards the first two are used.
                                    m_c.terimaPromo(offer, produk, chosen->mid(0, offer.pendingQty));
                                }
                            }
                            // Must run for each outcome, a cancelled selection included. Without
                            // it the run would not reach finish(), m_promoRunning would stay set
                            // and later checks would not start.
                            checkPromo();
                        }));
                    // The selector's callback carries the run on, so the call at the end of this
                    // handler is skipped.
                    return;
                }
                m_c.terimaPromo(offer, produk);
            } else {
                m_c.tolakPromo(offer);
            }
            checkPromo();
        }));
        dialog->open();
        // Leaves the loop with the dialog open; its finished signal continues with the remaining
        // offers.
        return;
    }
    finish();
}
