/*
 * Shows the purchase entry screen: pick a supplier, find or scan products, fill a cart and save
 * it. The purchase itself lives in PembelianController; input handlers pass user actions to it,
 * and its changed signal runs refresh, which copies its state back into the widgets and rebuilds
 * the cart sheet if that is open. A product reaches the cart through the input dialog, with a
 * second dialog for serial numbers where the product calls for them. The text fields refresh
 * writes to are connected through textEdited, which setText does not trigger, so the two
 * directions do not feed each other.
 */
#include "pembelian_page.h"

#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "stock/pembelian_controller.h"
#include "stock/row_list_model.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"
#include "widgets/page_back.h"
#include "widgets/scan_home.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Prefers satuan_nama, then satuan, and ends at "PCS" when both are missing or empty. A map with
// only satuan = "KG" gives "KG".
QString unitOf(const QVariantMap &produk)
{
    QString satuan = produk.value(key("satuan_nama")).toString();
    if (satuan.isEmpty())
        satuan = produk.value(key("satuan")).toString();
    return satuan.isEmpty() ? QStringLiteral("PCS") : satuan;
}

QString purchaseOrDash(const QVariant &v)
{
    const QString text = v.toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// One product as a card: box icon, name, barcode with a stock chip, cost
// price, and the "Tambah" pill at the end.
class ProdukCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Three text lines plus 28 pixels. With a 16 pixel font the row is 76 high: 6 are the gap
    // below the card, and in the 70 left the text starts at 8, ends at 8 + 3 * 16 + 2 * 2 = 60 and
    // leaves 10 below.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(300, QFontMetrics(option.font).height() * 3 + 28);
    }

    // Draws the whole card without child widgets. The pill is a picture as well: a click anywhere
    // on the row opens the input dialog, through the list's clicked signal. The view's model must
    // be a RowListModel itself for the cast to hold.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const RowListModel *>(index.model());
        const int r = index.row();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, 0, 0, -6);
        QPainterPath path;
        // Half a pixel inwards puts the one pixel outline on pixel centres, where antialiasing
        // keeps it sharp.
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);
        const QColor primary = LiveTheme::primary();
        const QRect pic(card.left() + 10, card.center().y() - 22, 44, 44);
        QPainterPath picPath;
        picPath.addRoundedRect(QRectF(pic), 8, 8);
        p->fillPath(picPath, QColor(primary.red(), primary.green(), primary.blue(), 30));
        p->drawPixmap(pic.center() - QPoint(12, 12), Icons::pixmap(QStringLiteral("inventory_2"), primary, 24));

        const QFontMetrics fm(option.font);
        QFont bold = option.font;
        bold.setBold(true);
        // The text gets what lies between picture and pill. On a card from x 0 to 299 the picture
        // covers 10 to 53, the pill starts at 209, the text at 53 + 12 = 65, and its width is 209
        // - 8 - 65 = 136.
        const QRect pill(card.right() - 90, card.center().y() - 14, 80, 28);
        const int left = pic.right() + 12;
        const int width = pill.left() - 8 - left;
        int y = card.top() + 8;
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::WindowText));
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(purchaseOrDash(model->value(r, key("nama"))), Qt::ElideRight, width));
        y += fm.height() + 2;
        p->setFont(option.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        const QString barcode = purchaseOrDash(model->value(r, key("barcode")));
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, barcode);
        const QString stok
            = QStringLiteral("Stok: ") + Rupiah::quantity(model->value(r, key("current_stock")).toDouble());
        // The chip follows the barcode, so its place depends on the measured barcode width. The
        // extra 12 pixels give 6 on each side of the centred stock text.
        const QRect chip(left + fm.horizontalAdvance(barcode) + 8, y, fm.horizontalAdvance(stok) + 12, fm.height());
        QPainterPath chipPath;
        chipPath.addRoundedRect(QRectF(chip), 6, 6);
        p->fillPath(chipPath, QColor(0xe8, 0xf5, 0xe9));
        p->setPen(QColor(0x2e, 0x7d, 0x32));
        p->drawText(chip, Qt::AlignCenter, stok);
        y += fm.height() + 2;
        p->setPen(QColor(0x61, 0x61, 0x61));
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Harga Beli: ") + Rupiah::format(model->value(r, key("harga_modal")).toDouble()));

        QPainterPath pillPath;
        pillPath.addRoundedRect(QRectF(pill), 14, 14);
        p->fillPath(pillPath, primary);
        p->setPen(Qt::white);
        p->setFont(bold);
        p->drawPixmap(pill.left() + 8, pill.center().y() - 8, Icons::pixmap(QStringLiteral("add"), Qt::white, 16));
        p->drawText(pill.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tambah"));
        p->restore();
    }
};

// A supplier suggestion: business icon, name, and phone below it.
class PemasokDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Two text lines with 6 pixels above and below. placeSuggestions reads this height through
    // sizeHintForRow to size the popup, so a change here changes that too.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(200, QFontMetrics(option.font).height() * 2 + 12);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const RowListModel *>(index.model());
        p->save();
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(option.rect, QColor(0xf5, 0xf5, 0xf5));
        const QFontMetrics fm(option.font);
        p->drawPixmap(option.rect.left() + 10, option.rect.center().y() - 10,
            Icons::pixmap(QStringLiteral("business"), QColor(0x75, 0x75, 0x75), 20));
        const int left = option.rect.left() + 40;
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->drawText(QRect(left, option.rect.top() + 6, option.rect.width() - 50, fm.height()), Qt::AlignVCenter,
            purchaseOrDash(model->value(index.row(), key("nama"))));
        p->setFont(option.font);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRect(left, option.rect.top() + 6 + fm.height(), option.rect.width() - 50, fm.height()),
            Qt::AlignVCenter, purchaseOrDash(model->value(index.row(), key("no_hp"))));
        p->restore();
    }
};

// Adds a caption and its input to the column and returns the input. With a suffix the input shares
// its line with a unit label named after the field, such as pembelianQtyUnit; without one it goes
// into the column directly. The 36 pixel height is what rupiahPrefix counts on.
QLineEdit *dialogField(
    const QString &objectName, const QString &label, QWidget *dialog, QVBoxLayout *column, const QString &suffix = {})
{
    auto *caption = new QLabel(label, dialog);
    column->addWidget(caption);
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(objectName);
    edit->setMinimumHeight(36);
    caption->setBuddy(edit);
    if (suffix.isEmpty()) {
        column->addWidget(edit);
        return edit;
    }
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto *unit = new QLabel(suffix, dialog);
    unit->setObjectName(objectName + QStringLiteral("Unit"));
    unit->setStyleSheet(QStringLiteral("color:#616161;"));
    row->addWidget(unit);
    column->addLayout(row);
    return edit;
}

// "Rp " before a field's text.
void rupiahPrefix(QLineEdit *edit)
{
    // The prefix is a label lying on top of the input, so it never becomes part of text() and the
    // user cannot delete it. The text margin moves the typed figure clear of it.
    auto *label = new QLabel(QStringLiteral("Rp "), edit);
    label->setStyleSheet(QStringLiteral("color:#616161;background:transparent;"));
    const QSize hint = label->sizeHint();
    edit->setTextMargins(hint.width() + 6, 0, 0, 0);
    // Centred in the 36 pixels dialogField sets as the minimum height: a label 16 high goes to y =
    // 10.
    label->setGeometry(8, (36 - hint.height()) / 2, hint.width(), hint.height());
}

} // namespace

// Builds the two stack pages, then the suggestion list, then the connections. The first refresh
// comes after them because it writes to widgets from all of these parts.
PembelianPage::PembelianPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(AppRegistry::current()->get<PembelianController>())
{
    setObjectName(QStringLiteral("pembelianPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto *loading = new QWidget(m_stack);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(QStringLiteral("pembelianLoading"));
    // A range from 0 to 0 makes the bar show a busy animation and no progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    loadingColumn->addStretch();
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    // Index 0 of the stack. refresh switches by number, so this page must be added before the
    // content page, which becomes 1.
    m_stack->addWidget(loading);

    auto *content = new QWidget(m_stack);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar
        = cash_ui::pageBar(QStringLiteral("Pembelian"), QStringLiteral("pembelianBack"), this, LiveTheme::primary());
    QToolButton *reload
        = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Refresh Produk"), Qt::white, bar);
    reload->setObjectName(QStringLiteral("pembelianRefresh"));
    bar->layout()->addWidget(reload);
    connect(
        reload, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { m_controller.loadProdukWithStock(); }));
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    auto *header = new QHBoxLayout;
    m_supplier = new QLineEdit(content);
    m_supplier->setObjectName(QStringLiteral("pembelianSupplier"));
    m_supplier->setPlaceholderText(QStringLiteral("Cari Supplier..."));
    m_supplier->setMinimumHeight(40);
    m_supplier->addAction(
        Icons::icon(QStringLiteral("local_shipping"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    m_supplierClear = new QToolButton(content);
    m_supplierClear->setObjectName(QStringLiteral("pembelianSupplierClear"));
    m_supplierClear->setIcon(Icons::icon(QStringLiteral("clear"), QColor(0x75, 0x75, 0x75), 18));
    m_supplierClear->setToolTip(QStringLiteral("Hapus"));
    m_supplierClear->setAutoRaise(true);
    m_supplierClear->setCursor(Qt::ArrowCursor);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->setSpacing(0);
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(m_supplierClear);
    header->addLayout(supplierRow, 1);
    auto *noteBox = new QFrame(content);
    noteBox->setObjectName(QStringLiteral("pembelianCatatanBox"));
    noteBox->setStyleSheet(
        QStringLiteral("#pembelianCatatanBox{background:white;border:1px solid #e0e0e0;border-radius:8px;}"));
    auto *noteColumn = new QVBoxLayout(noteBox);
    noteColumn->setContentsMargins(10, 4, 10, 4);
    noteColumn->setSpacing(0);
    auto *noteCaption = new QLabel(QStringLiteral("NO FAKTUR / INFO"), noteBox);
    noteCaption->setStyleSheet(QStringLiteral("color:#757575;font-size:10px;border:none;"));
    noteColumn->addWidget(noteCaption);
    m_catatan = new QLineEdit(noteBox);
    m_catatan->setObjectName(QStringLiteral("pembelianCatatan"));
    m_catatan->setPlaceholderText(QStringLiteral("Catatan..."));
    m_catatan->setFrame(false);
    m_catatan->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    noteColumn->addWidget(m_catatan);
    header->addWidget(noteBox, 1);
    body->addLayout(header);

    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("pembelianCari"));
    m_search->setPlaceholderText(QStringLiteral("Cari produk..."));
    m_search->setMinimumHeight(40);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    m_searchClear = new QToolButton(content);
    m_searchClear->setObjectName(QStringLiteral("pembelianCariClear"));
    m_searchClear->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 18));
    m_searchClear->setToolTip(QStringLiteral("Hapus"));
    m_searchClear->setAutoRaise(true);
    m_searchClear->setCursor(Qt::ArrowCursor);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(0);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchClear);
    body->addLayout(searchRow);

    m_produkModel = new RowListModel(key("nama"), this);
    m_produk = new QListView(content);
    m_produk->setObjectName(QStringLiteral("pembelianProduk"));
    m_produk->setModel(m_produkModel);
    m_produk->setItemDelegate(new ProdukCardDelegate(m_produk));
    m_produk->setUniformItemSizes(true);
    m_produk->setFrameShape(QFrame::NoFrame);
    m_produk->setSelectionMode(QAbstractItemView::NoSelection);
    m_produk->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    body->addWidget(m_produk, 1);
    m_empty = new QLabel(content);
    m_empty->setObjectName(QStringLiteral("pembelianKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    body->addWidget(m_empty, 1);
    column->addLayout(body, 1);

    m_cartBar = new QFrame(content);
    m_cartBar->setObjectName(QStringLiteral("pembelianCartBar"));
    // The style is bound to the object name, so the colour and rounding do not spread to the
    // buttons inside the bar.
    m_cartBar->setStyleSheet(
        QStringLiteral("#pembelianCartBar{background:%1;border-radius:12px;}").arg(LiveTheme::primary().name()));
    auto *cartRow = new QHBoxLayout(m_cartBar);
    cartRow->setContentsMargins(12, 8, 8, 8);
    m_cartOpen = new QPushButton(m_cartBar);
    m_cartOpen->setObjectName(QStringLiteral("pembelianCartOpen"));
    m_cartOpen->setIcon(Icons::icon(QStringLiteral("shopping_bag"), Qt::white, 22));
    m_cartOpen->setFlat(true);
    m_cartOpen->setCursor(Qt::PointingHandCursor);
    m_cartOpen->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font-weight:bold;text-align:left;border:none;background:transparent;}"));
    cartRow->addWidget(m_cartOpen, 1);
    m_save = new QPushButton(
        Icons::icon(QStringLiteral("check"), LiveTheme::primary(), 20), QStringLiteral("Simpan"), m_cartBar);
    m_save->setObjectName(QStringLiteral("pembelianSimpan"));
    m_save->setMinimumHeight(36);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:none;border-radius:18px;"
                                         "padding:0 16px;font-weight:bold;}QPushButton:disabled{color:#9e9e9e;}")
                              .arg(LiveTheme::primary().name()));
    cartRow->addWidget(m_save);
    // The save button pulses while the screen is shown.
    auto *pulse = new QGraphicsOpacityEffect(m_save);
    m_save->setGraphicsEffect(pulse);
    auto *blink = new QPropertyAnimation(pulse, "opacity", this);
    blink->setObjectName(QStringLiteral("pembelianBlink"));
    blink->setDuration(1000);
    // The first and last values are equal, so the endless loop has no jump: opacity is 0.3 at the
    // start, 0.65 after 250 ms, 1.0 after 500 ms and back at 0.3 after 1000 ms.
    blink->setKeyValueAt(0, 0.3);
    blink->setKeyValueAt(0.5, 1.0);
    blink->setKeyValueAt(1, 0.3);
    blink->setLoopCount(-1);
    blink->start();
    auto *cartHolder = new QHBoxLayout;
    cartHolder->setContentsMargins(16, 0, 16, 12);
    cartHolder->addWidget(m_cartBar);
    column->addLayout(cartHolder);
    m_stack->addWidget(content);

    m_saranModel = new RowListModel(key("nama"), this);
    // A child of the page and in no layout, so it can float over the content below the supplier
    // field; placeSuggestions gives it its place and size.
    m_saran = new QListView(this);
    m_saran->setObjectName(QStringLiteral("pembelianSaranPemasok"));
    m_saran->setModel(m_saranModel);
    m_saran->setItemDelegate(new PemasokDelegate(m_saran));
    m_saran->setMouseTracking(true);
    m_saran->setStyleSheet(QStringLiteral("QListView{background:white;border:1px solid #e0e0e0;border-radius:8px;}"));
    m_saran->hide();

    // textEdited fires for typing but not for setText. With textChanged, a setText in refresh
    // would start another search from inside the redraw.
    connect(m_supplier, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_controller.cariSupplier(text); }));
    connect(m_supplierClear, &QToolButton::clicked, this,
        ScreenGuard::slot(this, [this] { m_controller.setSupplier(std::nullopt); }));
    connect(m_saran, &QListView::clicked, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        m_controller.setSupplier(m_saranModel->rowMap(index.row()));
        m_supplier->clearFocus();
    }));
    connect(m_catatan, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_controller.setCatatan(text); }));
    connect(m_search, &QLineEdit::textEdited, this,
        ScreenGuard::slot(this, [this](const QString &text) { m_controller.cariProduk(text); }));
    // A scanner types the code and presses Enter: its product opens and the
    // field is clear for the next code.
    connect(m_search, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] { openScanned(); }));
    ScanHome::attach(this, m_search);
    // clear() does not emit textEdited, so the controller has to be told about the empty search
    // separately.
    connect(m_searchClear, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        m_search->clear();
        m_controller.cariProduk(QString());
    }));
    connect(m_produk, &QListView::clicked, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        showProductInputDialog(m_produkModel->rowMap(index.row()));
    }));
    connect(m_cartOpen, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showKeranjangModal(); }));
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    // This connection brings controller changes to the screen; the handlers above rely on it and
    // do not redraw the lists themselves.
    connect(&m_controller, &PembelianController::changed, this, ScreenGuard::slot(this, [this] { refresh(); }));

    refresh();
    // Runs on the next turn of the event loop, after the constructor has returned. With the page
    // as context the call is dropped if the page is destroyed before.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { m_controller.initIfNeeded(); }));
}

PembelianPage::~PembelianPage() = default;

// Copies the controller's state into the widgets and keeps none of its own, so it can run any
// number of times. It must not change the controller, since it is itself run by the changed
// signal.
void PembelianPage::refresh()
{
    m_stack->setCurrentIndex(m_controller.isLoading() ? 0 : 1);
    // setText moves the cursor to the end, so it is skipped when the text already matches;
    // otherwise a user typing in the middle of a word would be thrown to its end after each key.
    if (m_supplier->text() != m_controller.supplierText())
        m_supplier->setText(m_controller.supplierText());
    m_supplierClear->setVisible(m_controller.pemasokTerpilih().has_value());
    if (m_catatan->text() != m_controller.catatan())
        m_catatan->setText(m_controller.catatan());
    if (m_search->text() != m_controller.searchText())
        m_search->setText(m_controller.searchText());
    m_searchClear->setVisible(!m_search->text().isEmpty());
    // The model gets the full product table plus the row numbers that match the search. A row of
    // the list is therefore a position in hasilPencarian, not in the table, and has to be read
    // through the model.
    m_produkModel->setRows(&m_controller.semuaProduk(), m_controller.hasilPencarian());
    const bool none = m_produkModel->rowCount() == 0;
    m_produk->setVisible(!none);
    m_empty->setVisible(none);
    m_empty->setText(!m_search->text().isEmpty()
            ? QStringLiteral("Tidak ada produk ditemukan")
            : QStringLiteral("Belum ada produk \"Gunakan Stok\"\n(Aktifkan \"Gunakan Stok\" di form produk)"));
    m_saranModel->setRows(&m_controller.daftarPemasok(), m_controller.saranPemasok());
    // Rows, then visibility, then place: placeSuggestions returns early for a hidden list and
    // counts the model's rows for the height.
    m_saran->setVisible(!m_controller.saranPemasok().isEmpty());
    placeSuggestions();
    const int lines = int(m_controller.keranjang().size());
    m_cartBar->setVisible(lines > 0);
    m_cartOpen->setText(QString::number(lines) + QStringLiteral(" Item   ") + Rupiah::format(m_controller.total()));
    m_save->setEnabled(!m_controller.isSaving());
    if (m_cartSheet)
        rebuildCartSheet();
}

// Puts the suggestion list right under the supplier field, in page coordinates because the page is
// its parent.
void PembelianPage::placeSuggestions()
{
    if (!m_saran->isVisible())
        return;
    const QPoint below = m_supplier->mapTo(this, QPoint(0, m_supplier->height() + 2));
    const int rows = m_saranModel->rowCount();
    // sizeHintForRow gives -1 for an empty model, and 40 is used then. With rows of 44, three need
    // 3 * 44 + 4 = 136 pixels, while five would need 224 and are held at 220, so the list scrolls.
    const int rowHeight = m_saran->sizeHintForRow(0) > 0 ? m_saran->sizeHintForRow(0) : 40;
    m_saran->setGeometry(below.x(), below.y(), m_supplier->width(), qMin(220, rows * rowHeight + 4));
    m_saran->raise();
}

// Handles Enter in the product field, from a scanner or a keyboard. An exact barcode match among
// all products wins over the search result; without one, a search that has left a single product
// opens it. So "beras" and Enter works when one product matches, and two matches end in the error
// message.
void PembelianPage::openScanned()
{
    const QString code = m_search->text().trimmed();
    if (code.isEmpty())
        return;
    const RowTable &all = m_controller.semuaProduk();
    std::optional<QVariantMap> found;
    // The first match ends the loop, so of two products with the same barcode the earlier row is
    // taken. Both sides are trimmed, so spaces around a stored code do not matter.
    for (qsizetype i = 0; i < all.size() && !found; ++i) {
        if (all.value(i, QStringLiteral("barcode")).toString().trimmed() == code)
            found = all.row(i);
    }
    // The controller must have a search running; otherwise a single product in the unfiltered list
    // would be taken for a match.
    if (!found && m_produkModel->rowCount() == 1 && !m_controller.searchText().trimmed().isEmpty())
        found = m_produkModel->rowMap(0);
    // found holds its own map, so clearing the search, which changes the result list, does not
    // touch it. The field is emptied on a miss as well, ready for the next scan.
    m_search->clear();
    m_controller.cariProduk(QString());
    if (!found) {
        AwesomeHelper::error(this, QStringLiteral("Barcode tidak ditemukan"));
        return;
    }
    showProductInputDialog(*found);
}

// Asks for quantity, price, discount and note for one product. With existing set it starts from
// that cart line's values; without it, it starts at quantity 1, the product's harga_modal and no
// discount. It returns once the dialog is open, and the cart changes later in the submit handler.
void PembelianPage::showProductInputDialog(const QVariantMap &produk, const std::optional<LineValues> &existing)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("pembelianInputDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Pembelian"));
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(produk.value(key("nama")).toString().isEmpty() ? QStringLiteral("Produk")
                                                                            : produk.value(key("nama")).toString(),
        dialog);
    title->setObjectName(QStringLiteral("pembelianInputTitle"));
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("pembelianInputClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 20));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Tutup"));
    titleRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(titleRow);
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);

    QLineEdit *qty
        = dialogField(QStringLiteral("pembelianQty"), QStringLiteral("Qty (Jumlah)"), dialog, column, unitOf(produk));
    QLabel *qtyError = NumberFields::errorLabel(QStringLiteral("pembelianQtyError"), dialog);
    column->addWidget(qtyError);
    QLineEdit *harga
        = dialogField(QStringLiteral("pembelianHarga"), QStringLiteral("Harga Beli (Satuan)"), dialog, column);
    rupiahPrefix(harga);
    QLabel *hargaError = NumberFields::errorLabel(QStringLiteral("pembelianHargaError"), dialog);
    column->addWidget(hargaError);
    QLineEdit *diskon = dialogField(QStringLiteral("pembelianDiskon"), QStringLiteral("Diskon Total"), dialog, column);
    rupiahPrefix(diskon);
    QLabel *diskonError = NumberFields::errorLabel(QStringLiteral("pembelianDiskonError"), dialog);
    column->addWidget(diskonError);
    // The hint steers an on-screen keyboard and does not limit what is typed; the real check is in
    // the submit handler.
    for (QLineEdit *e : { qty, harga, diskon })
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *noteCaption = new QLabel(QStringLiteral("Catatan Item (Opsional)"), dialog);
    column->addWidget(noteCaption);
    auto *note = new QPlainTextEdit(dialog);
    note->setObjectName(QStringLiteral("pembelianCatatanItem"));
    note->setFixedHeight(QFontMetrics(note->font()).height() * 2 + 16);
    // Tab leaves the note for the next control and does not insert a tab character.
    note->setTabChangesFocus(true);
    column->addWidget(note);

    if (existing) {
        // As the quantity rule reads it back: "1,125" kg, never "1.125".
        qty->setText(TypedNumber::quantityText(existing->qty));
        harga->setText(Rupiah::number(existing->harga));
        diskon->setText(Rupiah::number(existing->diskon));
        note->setPlainText(existing->catatan);
    } else {
        qty->setText(QStringLiteral("1"));
        const QVariant modal = produk.value(key("harga_modal"));
        harga->setText(modal.isNull() ? QStringLiteral("0") : Rupiah::number(modal.toDouble()));
        diskon->setText(QStringLiteral("0"));
    }
    auto *submit
        = auth_ui::mainButton(existing ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah ke Keranjang"),
            LiveTheme::primary(), Qt::white, dialog);
    submit->setObjectName(QStringLiteral("pembelianTambah"));
    column->addWidget(submit);
    // Enter adds the line; a code scanned into a figure is refused.
    DialogKeys::setPrimary(dialog, submit);
    NumberFields::refuseScans(qty, qtyError);
    NumberFields::refuseScans(harga, hargaError);
    NumberFields::refuseScans(diskon, diskonError);
    QPointer<QDialog> guard(dialog);
    // Reads the three figures, shows their errors, then either asks for serial numbers or adds the
    // line. The product map is captured by value, since the caller's one may be gone when the
    // button is pressed.
    connect(submit, &QPushButton::clicked, dialog,
        ScreenGuard::slot(this, [this, guard, produk, qty, harga, diskon, note, qtyError, hargaError, diskonError] {
            // A quantity may have a fraction (12,5 kg); rupiah fields: "15.000",
            // "Rp 15.000" and "15000" are all 15.000.
            const TypedNumber::Reading qtyRead = TypedNumber::quantity(qty->text());
            const TypedNumber::Reading hargaRead = TypedNumber::rupiah(harga->text());
            const TypedNumber::Reading diskonRead = TypedNumber::rupiah(diskon->text());
            // The quantity and price results are stored before the test, and the discount comes
            // first in the condition, so || cannot skip it: three wrong figures show three errors
            // in one go.
            const bool qtyOk = NumberFields::show(qtyError, qtyRead);
            const bool hargaOk = NumberFields::show(hargaError, hargaRead);
            if (!NumberFields::show(diskonError, diskonRead) || !hargaOk || !qtyOk)
                return;
            const double q = *qtyRead.value;
            const double h = *hargaRead.value;
            const double d = *diskonRead.value;
            const QString c = note->toPlainText().trimmed();
            // The negated test also refuses NaN, which q <= 0 would let through.
            if (!(q > 0)) {
                AwesomeHelper::warning(guard, QStringLiteral("Qty harus > 0 dan Harga tidak boleh mines"));
                return;
            }
            // Read at each press, so a changed setting counts from the next line on; without a
            // stored value the feature is off.
            const bool imeiOn = QSettings().value(QStringLiteral("toko_fitur_imei"), false).toBool();
            if (imeiOn && produk.value(key("use_serial_number")).toInt() == 1) {
                // The product dialog stays open under the serial number dialog, so cancelling
                // there returns to the figures already typed.
                showImeiInput(produk, q, h, d, c, guard);
                return;
            }
            // Mind the order: price before quantity here, while showImeiInput takes quantity
            // before price. Both are double, so a swap would compile.
            m_controller.tambahProdukKeKeranjang(produk, h, q, c, d);
            guard->accept();
        }));
    dialog->open();
    qty->setFocus();
    qty->selectAll();
}

// Asks for the serial numbers and adds the line once the fields are all filled in and different.
// Saving closes both dialogs; cancelling closes just this one.
void PembelianPage::showImeiInput(
    const QVariantMap &produk, double qty, double harga, double diskon, const QString &catatan, QDialog *productDialog)
{
    const int count = int(qty);
    // From here on there is at least one field, which edits.first() at the end needs.
    if (count <= 0)
        return;
    auto *dialog = new QDialog(productDialog);
    dialog->setObjectName(QStringLiteral("pembelianImeiDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(380);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(auth_ui::heading(
        QStringLiteral("Input ") + QString::number(count) + QStringLiteral(" IMEI / SN"), dialog, 1.2));
    auto *hint = new QLabel(QStringLiteral("Produk \"") + produk.value(key("nama")).toString()
            + QStringLiteral("\" mewajibkan input Nomor Seri/IMEI untuk setiap unit."),
        dialog);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#757575;"));
    column->addWidget(hint);
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *fieldsHost = new QWidget(scroll);
    auto *fields = new QVBoxLayout(fieldsHost);
    fields->setContentsMargins(0, 0, 0, 0);
    QList<QLineEdit *> edits;
    // Object names count from 0 and captions from 1: for a quantity of 3 they are pembelianImei_0
    // to pembelianImei_2 and #1 to #3.
    for (int i = 0; i < count; ++i)
        edits << dialogField(QStringLiteral("pembelianImei_") + QString::number(i),
            QStringLiteral("IMEI / SN #") + QString::number(i + 1), fieldsHost, fields);
    scroll->setWidget(fieldsHost);
    // Room for at most four fields at 64 pixels each: 2 units give 128, 10 units give 256 and the
    // rest scrolls.
    scroll->setMinimumHeight(qMin(count, 4) * 64);
    column->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("pembelianImeiBatal"));
    auto *ok = new QPushButton(QStringLiteral("Simpan"), dialog);
    ok->setObjectName(QStringLiteral("pembelianImeiSimpan"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    QPointer<QDialog> outer(productDialog);
    // The fields are captured as plain pointers. They belong to the dialog, which is also the
    // connection's context, so they live as long as this handler can run.
    connect(ok, &QPushButton::clicked, dialog,
        ScreenGuard::slot(this, [this, guard, outer, edits, produk, qty, harga, diskon, catatan] {
            QStringList imeis;
            QSet<QString> seen;
            // The first empty or repeated entry stops with a message and nothing is added. Entries
            // are compared trimmed and with case, so "A1 " repeats "A1" but "a1" does not.
            for (QLineEdit *e : edits) {
                const QString v = e->text().trimmed();
                if (v.isEmpty()) {
                    AwesomeHelper::error(guard, QStringLiteral("Semua kolom IMEI harus diisi!"));
                    return;
                }
                if (seen.contains(v)) {
                    AwesomeHelper::error(guard, QStringLiteral("Tidak boleh ada IMEI duplikat!"));
                    return;
                }
                seen.insert(v);
                imeis << v;
            }
            m_controller.tambahProdukKeKeranjang(produk, harga, qty, catatan, diskon, imeis);
            guard->accept();
            if (outer)
                outer->accept();
        }));
    dialog->open();
    edits.first()->setFocus();
}

// One sheet at a time: a second call brings the open one to the front.
void PembelianPage::showKeranjangModal()
{
    if (m_cartSheet) {
        m_cartSheet->raise();
        return;
    }
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("pembelianKeranjang"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Keranjang Pembelian"));
    // Two thirds of the page's width and seven tenths of its height, with a lower limit. A 900 by
    // 800 page gives 600 by 560; at 600 by 400 the limits 480 by 360 apply.
    sheet->resize(qMax(480, width() * 2 / 3), qMax(360, height() * 7 / 10));
    // rebuildCartSheet casts the sheet's layout to QVBoxLayout and reads m_cartSheet, so both must
    // be set before it is called.
    new QVBoxLayout(sheet);
    m_cartSheet = sheet;
    rebuildCartSheet();
    sheet->open();
}

// Empties the sheet and builds heading, cards and total again from the controller's cart. Needs
// m_cartSheet to be set.
void PembelianPage::rebuildCartSheet()
{
    QDialog *sheet = m_cartSheet;
    auto *column = static_cast<QVBoxLayout *>(sheet->layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the sheet at once (its buttons may be the ones that
            // asked for this), deleted once the event has been handled.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete its widget; that is
        // why the two are removed separately.
        delete item;
    }
    const QList<QVariantMap> &cart = m_controller.keranjang();
    auto *head = new QWidget(sheet);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(auth_ui::heading(QStringLiteral("Keranjang Pembelian"), head, 1.2));
    headRow->addStretch(1);
    auto *badge = new QLabel(QString::number(cart.size()) + QStringLiteral(" item"), head);
    badge->setObjectName(QStringLiteral("pembelianKeranjangJumlah"));
    badge->setStyleSheet(QStringLiteral("background:#e3f2fd;color:#1565c0;border-radius:10px;padding:2px 10px;"));
    headRow->addWidget(badge);
    column->addWidget(head);

    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    auto *list = new QVBoxLayout(host);
    list->setContentsMargins(0, 0, 0, 0);
    if (cart.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Keranjang masih kosong"), host);
        empty->setAlignment(Qt::AlignCenter);
        list->addWidget(empty);
    }
    for (int i = 0; i < cart.size(); ++i) {
        const QVariantMap &line = cart.at(i);
        auto *card = new QFrame(host);
        card->setObjectName(QStringLiteral("pembelianLine_") + QString::number(i));
        card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #e0e0e0;border-radius:10px;}")
                                .arg(card->objectName()));
        auto *row = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(purchaseOrDash(line.value(key("nama"))), card);
        QFont f = name->font();
        f.setBold(true);
        name->setFont(f);
        texts->addWidget(name);
        texts->addWidget(new QLabel(Rupiah::quantity(line.value(key("qty")).toDouble()) + QStringLiteral(" x ")
                + Rupiah::format(line.value(key("harga_modal")).toDouble()),
            card));
        if (line.value(key("diskon")).toDouble() > 0) {
            auto *disc
                = new QLabel(QStringLiteral("Diskon: ") + Rupiah::format(line.value(key("diskon")).toDouble()), card);
            disc->setStyleSheet(QStringLiteral("color:#ef6c00;"));
            texts->addWidget(disc);
        }
        if (!line.value(key("catatan")).toString().isEmpty()) {
            auto *n = new QLabel(u'"' + line.value(key("catatan")).toString() + u'"', card);
            n->setStyleSheet(QStringLiteral("font-style:italic;color:#616161;"));
            texts->addWidget(n);
        }
        row->addLayout(texts, 1);
        auto *sub = new QLabel(Rupiah::format(line.value(key("subtotal")).toDouble()), card);
        sub->setObjectName(QStringLiteral("pembelianLineSubtotal_") + QString::number(i));
        sub->setFont(f);
        row->addWidget(sub);
        auto *edit = new QToolButton(card);
        edit->setObjectName(QStringLiteral("pembelianEdit_") + QString::number(i));
        edit->setIcon(Icons::icon(QStringLiteral("edit"), QColor(0x15, 0x65, 0xc0), 20));
        edit->setAutoRaise(true);
        edit->setToolTip(QStringLiteral("Ubah"));
        auto *del = new QToolButton(card);
        del->setObjectName(QStringLiteral("pembelianHapus_") + QString::number(i));
        del->setIcon(Icons::icon(QStringLiteral("delete"), QColor(0xd3, 0x2f, 0x2f), 20));
        del->setAutoRaise(true);
        del->setToolTip(QStringLiteral("Hapus"));
        row->addWidget(edit);
        row->addWidget(del);
        connect(del, &QToolButton::clicked, this,
            ScreenGuard::slot(this, [this, i] { m_controller.hapusDariKeranjang(i); }));
        // Looks the product up again by id, because the dialog also reads product fields such as
        // the unit and use_serial_number. line is captured by value, so it does not depend on the
        // cart list it came from.
        connect(edit, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, line] {
            QVariantMap produk;
            const RowTable &all = m_controller.semuaProduk();
            for (qsizetype r = 0; r < all.rowCount(); ++r) {
                if (all.value(r, key("id")) == line.value(key("id"))) {
                    produk = all.row(r);
                    break;
                }
            }
            // A product that is not found in the table is edited with id and name alone: unitOf
            // then gives "PCS", and the missing use_serial_number reads as 0, so no serial numbers
            // are asked for.
            if (produk.isEmpty())
                produk = { { key("id"), line.value(key("id")) }, { key("nama"), line.value(key("nama")) } };
            // The price comes from the cart line, not from the product, so a price the user typed
            // earlier is kept.
            showProductInputDialog(produk,
                LineValues { line.value(key("qty")).toDouble(), line.value(key("harga_modal")).toDouble(),
                    line.value(key("diskon")).toDouble(), line.value(key("catatan")).toString() });
        }));
        list->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top and do not spread out.
    list->addStretch(1);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    auto *foot = new QWidget(sheet);
    auto *footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(0, 0, 0, 0);
    footRow->addWidget(new QLabel(QStringLiteral("Total Pembelian"), foot));
    footRow->addStretch(1);
    auto *total = new QLabel(Rupiah::format(m_controller.total()), foot);
    total->setObjectName(QStringLiteral("pembelianKeranjangTotal"));
    QFont bf = total->font();
    bf.setBold(true);
    total->setFont(bf);
    footRow->addWidget(total);
    column->addWidget(foot);
}

// Stops where lan::clientRefusal returns a text; an empty one means the purchase may go on. The
// controller does the saving and supplies the message, and the page is left only on success.
void PembelianPage::save()
{
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Pembelian")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    // One save at a time: the button stays off until this one has ended.
    m_save->setEnabled(false);
    const PembelianSaveResult result = m_controller.simpanPembelian();
    // Switched on again whatever the result says, so a failed save can be repeated.
    m_save->setEnabled(true);
    // Shown on the top-level window, not on the page, because the page may be left in the next
    // step.
    SnackBar::show(window(), result.message);
    if (result.ok)
        PageBack::leave(this);
}
