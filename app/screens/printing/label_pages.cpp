/*
 * Builds the screens for printing product labels: a menu with two cards, a searchable product
 * list, a print dialog and a settings page. A menu click makes a new page and hands it to the
 * navigator, or shows it as its own window when there is none. The product page fills a model
 * through a replaceable loader, and a click on a row opens a dialog that previews one label and
 * passes the quantity to the print helper. The settings page works on copies in its members and
 * writes them to QSettings only on save; the dialog reads the chosen template from there under the
 * same key.
 */
#include "label_pages.h"

#include "database/db_error.h"
#include "database/row_table.h"
#include "models/produk_query.h"
#include "print/cetak_label_helper.h"
#include "print/label_produk_model.h"
#include "print/label_widget_builder.h"
#include "printing_ui.h"
#include "repositories/base/base_produk_repository.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Puts the title bar on top and a padded content area below, and hands the content's layout back
// through body for the caller to fill. The page must already have its object name, because the
// style rule on the next line is built from it.
QWidget *pageShell(QWidget *page, const QString &title, const QString &backName, QVBoxLayout **body)
{
    // The #name selector limits the grey background to the page itself; a plain rule would cascade
    // to the child widgets as well.
    page->setStyleSheet(QStringLiteral("QWidget#%1{background:#F5F5F5;}").arg(page->objectName()));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(printing_ui::pageBar(title, backName, page, LiveTheme::primary()));
    auto *content = new QWidget(page);
    *body = new QVBoxLayout(content);
    (*body)->setContentsMargins(16, 16, 16, 16);
    (*body)->setSpacing(12);
    // The stretch of 1 gives the content all the height the bar leaves.
    column->addWidget(content, 1);
    return content;
}

// A button whose face is made of labels in a layout instead of its own text. Plain labels ignore
// mouse presses, so a click on any of them reaches the button.
QPushButton *menuCard(
    const QString &objectName, const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    const QColor primary = LiveTheme::primary();
    auto *card = new QPushButton(parent);
    card->setObjectName(objectName);
    card->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so without this a screen reader would have no name to
    // announce.
    card->setAccessibleName(title);
    card->setStyleSheet(QStringLiteral("QPushButton#%1{background:white;border:1px solid #E0E0E0;border-radius:12px;}"
                                       "QPushButton#%1:hover{border-color:%2;}")
                            .arg(objectName, primary.name()));
    // QPushButton computes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without this minimum the card could be squeezed below the height of
    // its labels.
    card->setMinimumHeight(76);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    auto *badge = new QLabel(card);
    QColor soft = primary;
    // Alpha 30 of 255 is about 12 percent, a light tint of the theme colour behind the icon.
    soft.setAlpha(30);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(icon, primary, 24));
    // HexArgb keeps the alpha in the colour text; the default name() drops it and the badge would
    // be painted in the full colour.
    badge->setStyleSheet(QStringLiteral("background:%1;border-radius:22px;").arg(soft.name(QColor::HexArgb)));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout();
    auto *t = new QLabel(title, card);
    t->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px;background:transparent;"));
    auto *s = new QLabel(subtitle, card);
    s->setWordWrap(true);
    s->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;background:transparent;"));
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E), 24));
    row->addWidget(arrow);
    return card;
}

// Without a navigator above it the page becomes a separate window. The menu creates its pages
// without a parent, so in that case the delete-on-close flag is what frees them.
void openPage(QWidget *from, QWidget *page)
{
    if (AppNavigator *nav = AppNavigator::of(from)) {
        nav->push(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

// One product as a card: a QR badge, the name, barcode and price, and a print button.
class ProdukCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 86 pixels are a 78 pixel card plus the 8 pixel gap that paint leaves at the bottom. The
    // width here is only a hint: paint measures from the rectangle the view gives it.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return { 300, 86 }; }

    // Draws the whole card itself and never calls the base class, so the style's own selection and
    // hover looks do not appear. The print symbol is only a picture: the view reports a click
    // anywhere on the row.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor primary = LiveTheme::primary();
        // The view uses the same painter for the other rows, so pen, brush, font and render hint
        // have to be put back by the restore at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -8);
        QPainterPath shape;
        shape.addRoundedRect(card, 10, 10);
        p->fillPath(shape, Qt::white);
        p->setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p->drawPath(shape);
        QColor soft = primary;
        soft.setAlpha(30);
        const QRectF badge(card.left() + 12, card.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(soft);
        p->drawEllipse(badge);
        p->drawPixmap(badge.center() - QPointF(11, 11), Icons::pixmap(QStringLiteral("qr_code_2"), primary, 22));
        // The text starts 64 pixels from the card's left edge (12 margin, 40 badge, 12 gap) and is
        // 130 narrower than the card, so it ends 66 before the right edge. On a card 400 wide it
        // runs from 64 to 334, and the print icon starts at 360.
        const QRectF text(badge.right() + 12, card.top() + 8, card.width() - 130, card.height() - 16);
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(QColor(0x21, 0x21, 0x21));
        const QFontMetrics bfm(f);
        // The name is measured with the same bold font it is drawn in; measuring with the normal
        // font would cut it too late.
        p->drawText(QRectF(text.left(), text.top(), text.width(), bfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            bfm.elidedText(index.data(LabelProdukModel::NamaRole).toString(), Qt::ElideRight, int(text.width())));
        // bfm keeps the metrics of the bold font after f changes, so the second line can still be
        // placed 2 pixels below the name's height.
        f.setBold(false);
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRectF(text.left(), text.top() + bfm.height() + 2, text.width(), text.height() - bfm.height()),
            Qt::AlignLeft | Qt::AlignTop, index.data(LabelProdukModel::SubtitleRole).toString());
        p->drawPixmap(
            QPointF(card.right() - 40, card.center().y() - 12), Icons::pixmap(QStringLiteral("print"), primary, 24));
        p->restore();
    }
};

} // namespace

LabelMenuPage::LabelMenuPage(QWidget *parent)
    : QWidget(parent)
{
    // Has to come before pageShell, which reads the object name for its style rule.
    setObjectName(QStringLiteral("LabelMenuPage"));
    QVBoxLayout *body = nullptr;
    pageShell(this, QStringLiteral("Cetak Label Barcode"), QStringLiteral("labelMenuBack"), &body);
    QPushButton *produk = menuCard(QStringLiteral("labelMenuProduk"), QStringLiteral("qr_code_2"),
        QStringLiteral("Cetak Label Produk"), QStringLiteral("Pilih produk dan cetak label barcode/harga"), this);
    QPushButton *settings = menuCard(QStringLiteral("labelMenuSettings"), QStringLiteral("settings"),
        QStringLiteral("Pengaturan Label"), QStringLiteral("Atur jarak feed, jenis barcode, dan garis putus"), this);
    // Each click builds a new page, so the product list is loaded again and the settings page
    // starts from the stored values.
    connect(produk, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this] { openPage(this, new CetakLabelProdukPage); }));
    connect(settings, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this] { openPage(this, new LabelSettingsPage); }));
    body->addWidget(produk);
    body->addWidget(settings);
    body->addStretch(1);
}

// An empty loader selects the real repository, while a caller can pass its own function to supply
// the rows. The constructor only builds the widgets; the rows are fetched later by loadProduk.
CetakLabelProdukPage::CetakLabelProdukPage(QWidget *parent, Loader loader)
    : QWidget(parent)
    , m_loader(std::move(loader))
{
    setObjectName(QStringLiteral("CetakLabelProdukPage"));
    if (!m_loader) {
        m_loader = [] {
            ProdukQuery q;
            // Restricts the query to rows whose active flag is 1.
            q.isActive = 1;
            AppRegistry *registry = AppRegistry::current();
            // The registry is looked up when the loader runs, not when it is made. The exception
            // thrown here ends in the catch of loadProduk, which logs it.
            if (!registry)
                throw std::runtime_error("database belum dibuka");
            return registry->get<BaseProdukRepository>().queryProducts(q);
        };
    }
    QVBoxLayout *body = nullptr;
    pageShell(this, QStringLiteral("Pilih Produk"), QStringLiteral("labelProdukBack"), &body);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("labelProdukSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama atau barcode produk..."));
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #E0E0E0;border-radius:10px;"
                                           "padding:8px;}"));
    body->addWidget(m_search);

    m_model = new LabelProdukModel(this);
    m_stack = new QStackedWidget(this);
    auto *loading = new QLabel(QStringLiteral("Memuat..."), m_stack);
    loading->setObjectName(QStringLiteral("labelProdukLoading"));
    loading->setAlignment(Qt::AlignCenter);
    auto *empty = new QLabel(QStringLiteral("Tidak ada produk"), m_stack);
    empty->setObjectName(QStringLiteral("labelProdukEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("labelProdukList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProdukCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and reuse the result for the rest, which holds only while the
    // delegate's sizeHint returns the same size for every row.
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_list->setCursor(Qt::PointingHandCursor);
    // The order of these three calls fixes the page numbers showState uses: 0 loading, 1 empty, 2
    // list.
    m_stack->addWidget(loading);
    m_stack->addWidget(empty);
    m_stack->addWidget(m_list);
    body->addWidget(m_stack, 1);

    // The filter can empty the list or fill it again, so the visible page is chosen anew after
    // each change of the text.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        m_model->setFilter(text);
        showState();
    }));
    // The row number counts within the filtered model, and showPrintDialog looks it up in that
    // same model, so no mapping is needed.
    connect(m_list, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { showPrintDialog(index.row()); }));
    showState();
    // A zero timer runs the load once control is back in the event loop, after the constructor has
    // finished. With the page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadProduk(); }));
}

// Runs the loader directly on the calling thread and then replaces the rows. It is bracketed by
// two showState calls, so the stack follows the flag on the way in and on the way out.
void CetakLabelProdukPage::loadProduk()
{
    m_loading = true;
    showState();
    try {
        // The result goes into a local first: if the loader throws, the model has not been touched
        // and keeps its earlier rows.
        RowTable table = m_loader();
        m_model->setTable(std::move(table));
        // Text may have been typed before the rows arrived, so the current search is applied to
        // the new table.
        m_model->setFilter(m_search->text());
    } catch (...) {
        // The page stays usable with what it had.
        qDebug().noquote() << QStringLiteral("Error loading produk: ") + errorText(std::current_exception());
    }
    // Stands after the catch so that a failed load also clears the flag; otherwise the page would
    // stay on the loading text.
    m_loading = false;
    showState();
}

// Loading wins over the row count. After that, zero rows shows the empty text, whether there are
// no products or the search matches none.
void CetakLabelProdukPage::showState()
{
    m_stack->setCurrentIndex(m_loading ? 0 : m_model->rowCount() == 0 ? 1 : 2);
}

// Reads the values out of the model by role and gives them to the dialog, which keeps its own
// copies and does not depend on the row afterwards. An invalid index opens nothing.
void CetakLabelProdukPage::showPrintDialog(int row)
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return;
    auto *dialog = new LabelPrintDialog(index.data(LabelProdukModel::BarcodeRole).toString(),
        index.data(LabelProdukModel::NamaRole).toString(), index.data(LabelProdukModel::HargaRole).toDouble(), this);
    // open() returns at once while the dialog is still on screen, so it must live on the heap, and
    // this flag deletes it when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Renders the preview once, for a single label; changing the quantity does not redraw it. Template
// and shop name are read here, so a setting saved later shows in the next dialog.
LabelPrintDialog::LabelPrintDialog(const QString &barcode, const QString &name, double price, QWidget *parent)
    : QDialog(parent)
    , m_barcode(barcode)
    , m_name(name)
    , m_price(price)
{
    setObjectName(QStringLiteral("labelPrintDialog"));
    setWindowTitle(QStringLiteral("Preview & Cetak Label"));
    const QSettings s;
    const QString design = s.value(QStringLiteral("label_template"), QStringLiteral("template1")).toString();
    const QString store = s.value(QStringLiteral("toko_nama"), QString()).toString();
    // Only the exact value "template2" selects the second design; a missing or unknown value falls
    // back to the first.
    m_preview = design == QLatin1String("template2") ? LabelWidgetBuilder::buildTemplate2(barcode, name, store, price)
                                                     : LabelWidgetBuilder::buildTemplate1(barcode, name, store, price);

    const QColor primary = LiveTheme::primary();
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Preview & Cetak Label"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;"));
    column->addWidget(title);
    auto *live = new QLabel(QStringLiteral("Live Preview:"), this);
    live->setStyleSheet(QStringLiteral("color:#757575;font-weight:bold;"));
    column->addWidget(live);
    auto *frame = new QLabel(this);
    frame->setObjectName(QStringLiteral("labelPreview"));
    frame->setAlignment(Qt::AlignCenter);
    frame->setStyleSheet(QStringLiteral("background:white;border:2px solid #BDBDBD;"));
    // Scaled down to the dialog, never enlarged.
    constexpr int kMaxWidth = 320;
    const QPixmap pm = QPixmap::fromImage(m_preview);
    // Only the shown pixmap is scaled, with its proportions kept: an image of 384 by 192 appears
    // as 320 by 160, one 300 wide stays as it is. m_preview keeps its full size.
    frame->setPixmap(pm.width() > kMaxWidth ? pm.scaledToWidth(kMaxWidth, Qt::SmoothTransformation) : pm);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    auto *qtyTitle = new QLabel(QStringLiteral("Jumlah Label:"), this);
    qtyTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    column->addWidget(qtyTitle);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    // The helper captures by reference because it is used only inside this constructor. The click
    // handler outlives it, so it takes delta by value.
    auto step = [&](const QString &objectName, const QString &icon, int delta) {
        auto *b = new QToolButton(this);
        b->setObjectName(objectName);
        b->setIcon(Icons::icon(icon, primary, 30));
        b->setIconSize(QSize(30, 30));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, delta] { setQuantity(m_quantity + delta); });
        return b;
    };
    row->addWidget(step(QStringLiteral("labelQtyMinus"), QStringLiteral("remove_circle"), -1));
    m_count = new QLabel(QStringLiteral("1"), this);
    m_count->setObjectName(QStringLiteral("labelQty"));
    m_count->setMinimumWidth(48);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setStyleSheet(QStringLiteral("font-size:28px;font-weight:bold;"));
    row->addWidget(m_count);
    row->addWidget(step(QStringLiteral("labelQtyPlus"), QStringLiteral("add_circle"), 1));
    row->addStretch(1);
    column->addLayout(row);
    auto *actions = new QHBoxLayout();
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(QStringLiteral("labelBatal"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *print = new QPushButton(Icons::icon(QStringLiteral("print"), Qt::white, 18), QStringLiteral("Cetak"), this);
    print->setObjectName(QStringLiteral("labelCetak"));
    print->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;padding:8px 16px;}")
            .arg(primary.name()));
    // accept() closes the dialog, and with delete-on-close set it is soon destroyed. The values
    // are therefore copied to locals first, and the timer's lambda captures those rather than the
    // dialog. Using qApp as context lets the print job run although the dialog is gone.
    connect(print, &QPushButton::clicked, this, [this] {
        const QString barcode = m_barcode;
        const QString name = m_name;
        const int qty = m_quantity;
        const double price = m_price;
        accept();
        // Printing reports its own progress and result.
        QTimer::singleShot(0, qApp, [=] { CetakLabelHelper::cetakLabelProduk(barcode, name, qty, price); });
    });
    actions->addWidget(cancel);
    actions->addWidget(print);
    column->addLayout(actions);
}

// The lower bound is one label: minus at 1 asks for 0 and gives 1 again. Both step buttons go
// through here, so the number shown and the number printed stay the same.
void LabelPrintDialog::setQuantity(int quantity)
{
    m_quantity = std::max(1, quantity);
    m_count->setText(QString::number(m_quantity));
}

// The controls write into the members straight away but nothing is stored until the save button is
// pressed, so leaving the page drops the changes.
LabelSettingsPage::LabelSettingsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LabelSettingsPage"));
    QVBoxLayout *body = nullptr;
    pageShell(this, QStringLiteral("Pengaturan Label"), QStringLiteral("labelSettingsBack"), &body);
    auto card = [this]() {
        auto *f = new QFrame(this);
        // QLabel derives from QFrame, so the white rounded rule would also hit the labels inside
        // the card; the second rule makes their background transparent again.
        f->setStyleSheet(QStringLiteral("QFrame{background:white;border-radius:12px;}QLabel{background:transparent;}"));
        return f;
    };
    const QColor primary = LiveTheme::primary();

    QFrame *feed = card();
    auto *fcol = new QVBoxLayout(feed);
    auto *ftitle = new QLabel(QStringLiteral("Jarak Kertas (Feed)"), feed);
    ftitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
    auto *fhelp = new QLabel(
        QStringLiteral("Berapa baris jarak kosong setelah setiap label untuk memudahkan merobek/memotong."), feed);
    fhelp->setWordWrap(true);
    fhelp->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
    fcol->addWidget(ftitle);
    fcol->addWidget(fhelp);
    auto *frow = new QHBoxLayout();
    m_feedValue = new QLabel(feed);
    m_feedValue->setObjectName(QStringLiteral("labelFeedValue"));
    m_feedValue->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
    frow->addWidget(m_feedValue, 1);
    auto step = [&](const QString &objectName, const QString &icon, int delta) {
        auto *b = new QToolButton(feed);
        b->setObjectName(objectName);
        b->setIcon(Icons::icon(icon, primary, 28));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, delta] {
            // Minus stops at zero lines: from 1 it goes to 0, and a further click changes nothing.
            if (delta < 0 && m_feed <= 0)
                return;
            // showValues rewrites every control from the members, not just this number. Unsaved
            // switch and template choices survive because their handlers have already copied them
            // into the members; a new control needs such a handler too.
            m_feed += delta;
            showValues();
        });
        return b;
    };
    frow->addWidget(step(QStringLiteral("labelFeedMinus"), QStringLiteral("remove_circle"), -1));
    frow->addWidget(step(QStringLiteral("labelFeedPlus"), QStringLiteral("add_circle"), 1));
    fcol->addLayout(frow);
    body->addWidget(feed);

    // Adds a title, a help text and a checkbox to the given card and returns the checkbox.
    // Connecting it to a member is left to the caller.
    auto switchRow
        = [&](QFrame *f, QVBoxLayout *col, const QString &objectName, const QString &title, const QString &subtitle) {
              auto *row = new QHBoxLayout();
              auto *texts = new QVBoxLayout();
              auto *t = new QLabel(title, f);
              t->setStyleSheet(QStringLiteral("font-weight:bold;"));
              auto *s = new QLabel(subtitle, f);
              s->setWordWrap(true);
              s->setStyleSheet(QStringLiteral("color:#757575;font-size:12px;"));
              texts->addWidget(t);
              texts->addWidget(s);
              row->addLayout(texts, 1);
              auto *sw = new QCheckBox(f);
              sw->setObjectName(objectName);
              sw->setAccessibleName(title);
              row->addWidget(sw);
              col->addLayout(row);
              return sw;
          };
    QFrame *dashed = card();
    auto *dcol = new QVBoxLayout(dashed);
    m_garis = switchRow(dashed, dcol, QStringLiteral("labelGarisPutus"), QStringLiteral("Tampilkan Garis Putus-putus"),
        QStringLiteral("Menambahkan garis putus '---' sebagai batas potong"));
    // Also fires when showValues changes the box, but then it only writes back the value the box
    // was just set from.
    connect(m_garis, &QCheckBox::toggled, this, [this](bool on) { m_garisPutus = on; });
    body->addWidget(dashed);

    QFrame *code = card();
    auto *ccol = new QVBoxLayout(code);
    m_barcode = switchRow(code, ccol, QStringLiteral("labelCetakBarcode"), QStringLiteral("Cetak Barcode / QR"),
        QStringLiteral("Menampilkan scan code pada label produk"));
    // Divider, caption and combo box share one widget so that they can be hidden together; a bare
    // layout cannot be hidden.
    m_templateRow = new QWidget(code);
    auto *trow = new QVBoxLayout(m_templateRow);
    trow->setContentsMargins(0, 0, 0, 0);
    auto *divider = new QFrame(m_templateRow);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    trow->addWidget(divider);
    auto *pick = new QHBoxLayout();
    pick->addWidget(new QLabel(QStringLiteral("Pilihan Template"), m_templateRow), 1);
    m_templateBox = new QComboBox(m_templateRow);
    m_templateBox->setObjectName(QStringLiteral("labelTemplate"));
    // The second argument is the value that gets stored and compared, so the visible text can be
    // reworded without touching saved settings.
    m_templateBox->addItem(QStringLiteral("Template 1 (Elegan Barcode)"), QStringLiteral("template1"));
    m_templateBox->addItem(QStringLiteral("Template 2 (Kotak QR)"), QStringLiteral("template2"));
    pick->addWidget(m_templateBox);
    trow->addLayout(pick);
    ccol->addWidget(m_templateRow);
    connect(m_barcode, &QCheckBox::toggled, this, [this](bool on) {
        m_cetakBarcode = on;
        m_templateRow->setVisible(on);
    });
    // activated fires only when the user picks an entry, not on setCurrentIndex. The fallback
    // selection in showValues therefore never overwrites m_template.
    connect(m_templateBox, &QComboBox::activated, this, [this](int index) {
        const QString value = m_templateBox->itemData(index).toString();
        if (!value.isEmpty())
            m_template = value;
    });
    body->addWidget(code);

    auto *save = new QPushButton(QStringLiteral("Simpan Pengaturan"), this);
    save->setObjectName(QStringLiteral("labelSimpan"));
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                                       "padding:12px;font-weight:bold;}")
                            .arg(primary.name()));
    // saveSettings reports failure by throwing, so it runs inside the guarded slot, which is given
    // the prefix for the message.
    connect(save, &QPushButton::clicked, this,
        ScreenGuard::slot(
            this, [this] { saveSettings(); }, QStringLiteral("Gagal menyimpan: ")));
    body->addWidget(save);
    body->addStretch(1);
    // Comes last because showValues, which it calls, uses the label, both checkboxes, the template
    // row and the combo box.
    loadSettings();
}

// Copies the stored settings into the members and then refreshes the controls, replacing any
// unsaved edits.
void LabelSettingsPage::loadSettings()
{
    const CetakLabelHelper::Settings s = CetakLabelHelper::readSettings();
    m_feed = s.panjangFeed;
    m_garisPutus = s.garisPutus;
    m_cetakBarcode = s.cetakBarcode;
    m_template = s.templateLabel;
    showValues();
}

// Carries state one way, from the members to the controls. Call it after changing a member in
// code.
void LabelSettingsPage::showValues()
{
    m_feedValue->setText(QString::number(m_feed) + QStringLiteral(" Baris"));
    m_garis->setChecked(m_garisPutus);
    m_barcode->setChecked(m_cetakBarcode);
    // Set directly because the checkbox emits toggled only on a change: a new box is already
    // unchecked, so loading false would send no signal and the row would stay visible.
    m_templateRow->setVisible(m_cetakBarcode);
    const int index = m_templateBox->findData(m_template);
    // findData returns -1 for an unknown value. The box then shows the first entry while
    // m_template keeps what was loaded, and that value is saved again unless the user picks
    // another.
    m_templateBox->setCurrentIndex(index >= 0 ? index : 0);
}

// Writes the four members in one go, and the success message appears only once the store has
// reported no error.
void LabelSettingsPage::saveSettings()
{
    QSettings s;
    s.setValue(QStringLiteral("label_panjang_feed"), m_feed);
    s.setValue(QStringLiteral("label_garis_putus"), m_garisPutus);
    s.setValue(QStringLiteral("label_cetak_barcode"), m_cetakBarcode);
    s.setValue(QStringLiteral("label_template"), m_template);
    // setValue may only hold the change in memory. sync writes it out now, so the status checked
    // next covers this save.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw std::runtime_error("pengaturan tidak dapat disimpan");
    AwesomeHelper::success(this, QStringLiteral("Pengaturan label berhasil disimpan"));
}
