/*
 * Builds the page on which a shop picks products and design options and turns them into a price
 * brochure, as a preview sheet or a PDF. Products are loaded once, best sellers first, into a
 * table that stays fixed while search and category only choose which row numbers the list shows.
 * The chosen products live apart from that, as a set of ids shared by reference with the list
 * model, so a selection survives a change of filter. Whoever alters that set must then notify the
 * model and renew the count label. Preview and PDF both read the page's current fields.
 */
#include "katalog_harga_page.h"

#include "database/db_error.h"
#include "export/pdf_helper.h"
#include "katalog_format.h"
#include "katalog_preview_sheet.h"
#include "platform/platform_plugins.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "services/app_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include "helpers/theme_provider.h"
#include "widgets/page_back.h"

#include <QAbstractListModel>
#include <QDate>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The product cards of the list: a checkbox, a thumbnail, the name, the
// retail price and the wholesale lines, read from the table's cells.
class KatalogProductModel : public QAbstractListModel {
public:
    // Keeps references to the page's table and selection set, not copies. The page changes them
    // directly, then calls setRows or selectionChanged so that the view learns of it.
    KatalogProductModel(const RowTable &products, QSet<qint64> &selected, QObject *parent)
        : QAbstractListModel(parent)
        , m_products(products)
        , m_selected(selected)
    {
    }

    // The rows are indices into the shared table, in display order. They go stale when the table
    // is replaced, so setRows must follow such a change.
    void setRows(QList<int> rows, const QString &mode)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_mode = mode;
        // Dropping the thumbnails on each reset means a photo file changed on disk is read again
        // after the next filter change.
        m_thumbs.clear();
        endResetModel();
    }
    // Announces the check state alone for the whole list, so the rows stay as they are and the
    // thumbnails are kept.
    void selectionChanged() { emit dataChanged(index(0), index(rowCount() - 1), { Qt::CheckStateRole }); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // Takes a list position, not a table row: with m_rows = {4, 9}, position 1 gives the id found
    // in table row 9.
    qint64 idAt(int row) const { return m_products.value(m_rows.value(row), QStringLiteral("id")).toLongLong(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const int r = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole: {
            const QVariantMap p = m_products.row(r);
            QString name = p.value(QStringLiteral("nama")).toString();
            if (name.isEmpty())
                name = QStringLiteral("-");
            QString text = name + QStringLiteral("\nEceran: ")
                + KatalogFormat::formatRupiah(p.value(QStringLiteral("harga_jual")));
            const QStringList lines = KatalogFormat::wholesaleLines(p, m_mode);
            // Without wholesale prices the card has two lines instead of three, which is why card
            // heights differ.
            if (!lines.isEmpty())
                text += QLatin1Char('\n') + lines.join(QStringLiteral(" • "));
            return text;
        }
        case Qt::CheckStateRole:
            return m_selected.contains(idAt(index.row())) ? Qt::Checked : Qt::Unchecked;
        case Qt::DecorationRole: {
            const QString path = m_products.value(r, QStringLiteral("foto_path")).toString();
            // Views ask for the decoration at each repaint, so the picture is loaded and scaled
            // once per path and then served from the cache.
            auto it = m_thumbs.constFind(path);
            if (it != m_thumbs.constEnd())
                return *it;
            QPixmap thumb;
            // Expanding keeps the proportions and covers the 42 x 42 square: an 84 x 168 photo
            // becomes 42 x 84.
            if (!path.isEmpty() && QFileInfo::exists(path))
                thumb = QPixmap(path).scaled(42, 42, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // An empty path, a missing file and an unreadable image all end up here. The icon is
            // cached under the path too, so a failed load is not tried again at the next repaint.
            if (thumb.isNull())
                thumb = Icons::pixmap(QStringLiteral("inventory_2"), QColor(0x1E, 0x3A, 0x8A), 42);
            m_thumbs.insert(path, thumb);
            return thumb;
        }
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The model has no setData of its own, so clicking the box changes nothing by itself. The
        // page toggles the product from the list's clicked signal, wherever on the card the click
        // falls.
        return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
    }

private:
    const RowTable &m_products;
    QSet<qint64> &m_selected;
    QList<int> m_rows;
    QString m_mode;
    mutable QHash<QString, QPixmap> m_thumbs;
};

namespace {

// A product card: a thicker border in the primary colour when selected.
class KatalogCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // "Selected" means the product's check state, not the view's current item.
        const bool selected = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(
            selected ? QPen(QColor::fromRgb(ThemeProvider::defaultPrimary), 2) : QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        painter->setBrush(Qt::white);
        // The 1.5 pixel inset leaves room for the 2 pixel pen, which is drawn half outside the
        // path and would otherwise be clipped at the item's edge.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter->restore();
        QStyleOptionViewItem inner = option;
        inner.rect = option.rect.adjusted(8, 6, -8, -6);
        // Removes the view's own highlight and focus frame, which follow the last clicked item and
        // would be mistaken for the brochure selection.
        inner.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, inner, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The extra 16 x 12 equals the insets used in paint, 8 on the left and right and 6 above
        // and below. Change both together or the text gets cut off.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(16, 12);
    }
};

// Makes a pill-shaped button. Checkable chips flip on each click and know nothing of their
// neighbours, so where one choice must win the caller sets the checked states itself.
QPushButton *chip(const QString &text, const QString &name, QWidget *parent, bool checkable = true)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCheckable(checkable);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #CBD5E1; border-radius: 14px; padding: 4px 12px;"
                       " background: white; }"
                       "QPushButton:checked { background: #DBEAFE; border-color: #1E3A8A; color: #1E3A8A; }"));
    return b;
}

// A missing key gives an empty string, so callers test isEmpty() for both missing and blank
// settings.
QString trimmedPref(const QSettings &s, const char *key)
{
    return s.value(QString::fromLatin1(key)).toString().trimmed();
}

} // namespace

// Either repository may be null; loadInitialData then looks it up in the AppRegistry. The
// constructor only builds and wires the widgets and leaves the data for later.
KatalogHargaPage::KatalogHargaPage(QWidget *parent, BaseProdukRepository *produk, BaseKategoriRepository *kategori)
    : QWidget(parent)
    , m_produkRepo(produk)
    , m_kategoriRepo(kategori)
{
    setObjectName(QStringLiteral("katalogHargaPage"));

    // App bar.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("katalogAppBar"));
    // Its buttons light up in a shade of the bar on hover, never white under
    // their white icons.
    bar->setStyleSheet(QStringLiteral("#katalogAppBar { background: #2196F3; } QLabel { color: white; }"
                                      "QToolButton { border: none; border-radius: 18px; padding: 4px; }"
                                      "QToolButton:hover { background: rgba(255, 255, 255, 46); }"
                                      "QToolButton:pressed { background: rgba(255, 255, 255, 80); }"));
    // Opened as a page of its own it needs a way back; inside the master-data
    // workspace it hides.
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("katalogBack"));
    back->setToolTip(QStringLiteral("Kembali"));
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), Qt::white));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    PageBack::attach(back, this);
    auto *barTitle = new QLabel(QStringLiteral("Generator Katalog Harga WA"), bar);
    QFont bf = barTitle->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() * 1.2);
    barTitle->setFont(bf);
    // It gets no icon here because setPanelOpen picks one to match the panel's state.
    m_panelToggle = new QToolButton(bar);
    m_panelToggle->setObjectName(QStringLiteral("katalogPanelToggle"));
    m_panelToggle->setToolTip(QStringLiteral("Pengaturan Tampilan Katalog"));
    m_panelToggle->setAutoRaise(true);
    auto *pdf = new QToolButton(bar);
    pdf->setObjectName(QStringLiteral("katalogPdfButton"));
    pdf->setToolTip(QStringLiteral("Export PDF"));
    pdf->setIcon(Icons::icon(QStringLiteral("picture_as_pdf"), Qt::white));
    pdf->setAutoRaise(true);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 10, 12, 10);
    barRow->addWidget(back);
    barRow->addWidget(barTitle, 1);
    barRow->addWidget(m_panelToggle);
    barRow->addWidget(pdf);

    // Spinner while loading.
    m_busy = new QWidget(this);
    auto *spinner = new CircularProgress(m_busy);
    auto *busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addStretch(1);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    busyLayout->addStretch(1);

    m_body = new QWidget(this);
    // The body stays hidden behind the spinner until loadInitialData is done, whether that
    // succeeds or fails.
    m_body->hide();

    // Design panel, open and closed forms.
    m_panel = new QStackedWidget(m_body);
    m_summaryRow = new QPushButton(m_panel);
    m_summaryRow->setObjectName(QStringLiteral("katalogDesignSummary"));
    m_summaryRow->setIcon(Icons::icon(QStringLiteral("palette"), QColor(0x1E, 0x3A, 0x8A)));
    m_summaryRow->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
    auto *open = new QWidget(m_panel);
    m_title = new QLineEdit(QStringLiteral("KATALOG DAFTAR HARGA"), open);
    m_title->setObjectName(QStringLiteral("katalogTitleField"));
    m_title->setPlaceholderText(QStringLiteral("Contoh: DAFTAR HARGA SEMBAKO"));
    auto *optionsRow = new QHBoxLayout;
    // Ties each chip to the page flag it controls through a member pointer, so a new option needs
    // a flag, a line here and its use in posterSpec or exportPdf.
    const struct {
        const char *text;
        const char *name;
        bool KatalogHargaPage::*flag;
    } options[] = {
        { "Harga Eceran", "katalogOptionRetail", &KatalogHargaPage::m_showRetail },
        { "Harga Grosir / Bertingkat", "katalogOptionWholesale", &KatalogHargaPage::m_showWholesale },
        { "Foto Produk", "katalogOptionPhotos", &KatalogHargaPage::m_showPhotos },
        { "Status Stok", "katalogOptionStock", &KatalogHargaPage::m_showStock },
    };
    for (const auto &o : options) {
        QPushButton *c = chip(QString::fromUtf8(o.text), QString::fromLatin1(o.name), open);
        // Set before the signal is connected, so the initial state is taken from the flag and not
        // written back to it.
        c->setChecked(this->*(o.flag));
        auto flag = o.flag;
        // The flag pointer is captured by value because the options table is gone once the
        // constructor returns. The list needs no refresh: its cards don't depend on these flags.
        connect(c, &QPushButton::toggled, this, [this, flag](bool on) { this->*flag = on; });
        optionsRow->addWidget(c);
    }
    optionsRow->addStretch(1);
    auto *themesRow = new QHBoxLayout;
    for (int i = 0; i < KatalogFormat::themes().size(); ++i) {
        const KatalogFormat::Theme &t = KatalogFormat::themes().at(i);
        QPushButton *c = chip(t.name, QStringLiteral("katalogTheme%1").arg(i), open);
        c->setIcon(Icons::badge(QStringLiteral("circle"), t.primary, t.primary, 14));
        c->setChecked(i == m_theme);
        connect(c, &QPushButton::clicked, this, [this, i] {
            m_theme = i;
            // The click has already flipped the chip, so clicking the current theme would leave
            // none checked. Setting each chip, the clicked one included, keeps exactly one on.
            // Listening to clicked rather than toggled keeps these calls from coming back here.
            for (int k = 0; k < m_themeChips.size(); ++k)
                m_themeChips.at(k)->setChecked(k == i);
            refreshSummary();
        });
        m_themeChips << c;
        themesRow->addWidget(c);
    }
    themesRow->addStretch(1);
    auto *openLayout = new QVBoxLayout(open);
    openLayout->setContentsMargins(0, 0, 0, 0);
    openLayout->addWidget(new QLabel(QStringLiteral("Judul Brosur Katalog"), open));
    openLayout->addWidget(m_title);
    openLayout->addWidget(new QLabel(QStringLiteral("Informasi yang Ditampilkan:"), open));
    openLayout->addLayout(optionsRow);
    openLayout->addWidget(new QLabel(QStringLiteral("Tema Warna Brosur:"), open));
    openLayout->addLayout(themesRow);
    // The order matters: setPanelOpen relies on index 0 being the summary row and index 1 the open
    // form.
    m_panel->addWidget(m_summaryRow);
    m_panel->addWidget(open);

    // Search.
    m_searchField = new QLineEdit(m_body);
    m_searchField->setObjectName(QStringLiteral("katalogSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Cari nama barang atau barcode..."));
    m_searchClear = new QToolButton(m_body);
    m_searchClear->setObjectName(QStringLiteral("katalogSearchClear"));
    m_searchClear->setIcon(Icons::icon(QStringLiteral("clear"), QColor(0x61, 0x61, 0x61)));
    m_searchClear->setAutoRaise(true);
    m_searchClear->hide();
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchField, 1);
    searchRow->addWidget(m_searchClear);

    // Category chips and quick selections.
    m_categoryRow = new QWidget;
    m_categoryChips = new QHBoxLayout(m_categoryRow);
    m_categoryChips->setContentsMargins(0, 0, 0, 0);
    auto *categoryScroll = new QScrollArea(m_body);
    categoryScroll->setObjectName(QStringLiteral("katalogCategoryRow"));
    categoryScroll->setWidget(m_categoryRow);
    categoryScroll->setWidgetResizable(true);
    categoryScroll->setFrameShape(QFrame::NoFrame);
    categoryScroll->setFixedHeight(44);
    categoryScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *top10 = chip(QStringLiteral("10 Terlaris"), QStringLiteral("katalogSelectTop10"), m_body, false);
    // The text is left empty since refreshList writes it, with the number of matching products.
    m_selectFiltered = chip(QString(), QStringLiteral("katalogSelectFiltered"), m_body, false);
    auto *reset = chip(QStringLiteral("Reset"), QStringLiteral("katalogClearSelection"), m_body, false);
    auto *quickRow = new QHBoxLayout;
    quickRow->addWidget(top10);
    quickRow->addWidget(m_selectFiltered);
    quickRow->addWidget(reset);
    quickRow->addStretch(1);

    // Product list.
    m_model = new KatalogProductModel(m_products, m_selected, this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("katalogProductList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new KatalogCardDelegate(m_list));
    m_list->setIconSize(QSize(42, 42));
    m_list->setSpacing(3);
    // Cards with wholesale prices are taller, so the view has to measure each one instead of
    // reusing the first height.
    m_list->setUniformItemSizes(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_empty = new QLabel(QStringLiteral("Tidak ada produk yang cocok."), m_body);
    m_empty->setObjectName(QStringLiteral("katalogEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();

    // Bottom bar.
    m_count = new QLabel(m_body);
    m_count->setObjectName(QStringLiteral("katalogSelectedCount"));
    QFont cf = m_count->font();
    cf.setBold(true);
    m_count->setFont(cf);
    auto *hint = new QLabel(QStringLiteral("Siap dijadikan brosur gambar WA / PDF"), m_body);
    hint->setStyleSheet(QStringLiteral("color: #616161;"));
    auto *previewButton = new QPushButton(
        Icons::icon(QStringLiteral("visibility"), Qt::white), QStringLiteral("Preview && Bagikan"), m_body);
    previewButton->setObjectName(QStringLiteral("katalogPreviewButton"));
    previewButton->setStyleSheet(QStringLiteral("QPushButton { background: #1E3A8A; color: white; border-radius: 8px;"
                                                " padding: 10px 18px; font-weight: bold; }"));
    auto *counts = new QVBoxLayout;
    counts->addWidget(m_count);
    counts->addWidget(hint);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(counts, 1);
    bottom->addWidget(previewButton);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    bodyLayout->setSpacing(8);
    bodyLayout->addWidget(m_panel);
    bodyLayout->addLayout(searchRow);
    bodyLayout->addWidget(categoryScroll);
    bodyLayout->addLayout(quickRow);
    bodyLayout->addWidget(m_list, 1);
    // List and label have the same stretch because refreshList shows just one of them at a time,
    // in the same space.
    bodyLayout->addWidget(m_empty, 1);
    bodyLayout->addLayout(bottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_busy, 1);
    // The spinner and the body share the space below the bar in the same way.
    layout->addWidget(m_body, 1);

    connect(m_panelToggle, &QToolButton::clicked, this, [this] { setPanelOpen(!m_panelOpen); });
    connect(m_summaryRow, &QPushButton::clicked, this, [this] { setPanelOpen(true); });
    connect(m_title, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
    connect(pdf, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { exportPdf(); }));
    // The needle is stored trimmed and in lower case, which filteredRows expects. Input of spaces
    // alone counts as no search.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search = text.trimmed().toLower();
        m_searchClear->setVisible(!m_search.isEmpty());
        refreshList();
    });
    // Clearing the field fires textChanged, which resets m_search, hides this button and refreshes
    // the list.
    connect(m_searchClear, &QToolButton::clicked, this, [this] { m_searchField->clear(); });
    connect(top10, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { selectTop10(); }));
    connect(
        m_selectFiltered, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { selectCurrentFiltered(); }));
    connect(reset, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { clearSelection(); }));
    // The list position must go through idAt, as the table row differs from it once a filter is
    // on.
    connect(
        m_list, &QListView::clicked, this, [this](const QModelIndex &index) { toggle(m_model->idAt(index.row())); });
    connect(previewButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showPreviewSheet(); }));

    // One animation object serves every switch of the panel. It runs from 0 to 1 in 220 ms, and
    // crossFadePanel connects the opacity effects to it each time.
    m_panelFade = new QVariantAnimation(this);
    m_panelFade->setObjectName(QStringLiteral("katalogPanelFade"));
    m_panelFade->setDuration(220);
    m_panelFade->setStartValue(0.0);
    m_panelFade->setEndValue(1.0);
    connect(m_panelFade, &QVariantAnimation::finished, this, [this] { settlePanelFade(); });

    // The stack already stands at index 0, so this first call sets height and icon without a fade.
    setPanelOpen(false);
    refreshSummary();
    // A zero timer runs the load from the event loop, after the constructor has returned. The
    // queries run directly in that call, so the window doesn't respond until they finish.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
}

KatalogHargaPage::~KatalogHargaPage() = default;

// Switches between the summary row and the open form. The outgoing form is grabbed as a picture
// before the switch, and the fade starts after it, when the incoming form is the current one.
void KatalogHargaPage::setPanelOpen(bool open)
{
    // Both the flag and the shown index must differ, so asking for the state already shown changes
    // no form and starts no fade.
    const bool switching = m_panelOpen != open && m_panel->currentIndex() != (open ? 1 : 0);
    m_panelOpen = open;
    QPixmap outgoing;
    if (switching && m_panel->isVisible()) {
        // Ends a running fade first; otherwise the picture would catch the form half transparent.
        settlePanelFade();
        outgoing = m_panel->currentWidget()->grab();
    }
    m_panel->setCurrentIndex(open ? 1 : 0);
    // A stacked widget asks for the room of its largest page, so without a fixed height the
    // one-line summary would take as much space as the open form.
    m_panel->setFixedHeight(open ? m_panel->widget(1)->sizeHint().height() : m_summaryRow->sizeHint().height());
    m_panelToggle->setIcon(Icons::icon(open ? QStringLiteral("expand_less") : QStringLiteral("tune"), Qt::white));
    if (!outgoing.isNull())
        crossFadePanel(outgoing);
}

// Brings the panel to its resting state. It runs both when a fade ends and before a new one
// begins, and does no harm when no fade is active.
void KatalogHargaPage::settlePanelFade()
{
    // No effect left, so the form paints and takes input as usual; a switch
    // during a running fade starts over from the form now shown.
    m_panelFade->stop();
    // The label takes its opacity effect with it, and thereby the valueChanged connection, whose
    // context is that effect. The lambda is thus gone before the incoming form's effect is removed
    // below.
    delete m_panelFadeOut;
    for (int i = 0; i < m_panel->count(); ++i)
        m_panel->widget(i)->setGraphicsEffect(nullptr);
}

void KatalogHargaPage::crossFadePanel(const QPixmap &outgoing)
{
    // The old form fades out as a still picture laid over the new one.
    m_panelFadeOut = new QLabel(m_panel);
    m_panelFadeOut->setObjectName(QStringLiteral("katalogPanelFadeOut"));
    // Lets clicks pass through the picture to the new form beneath it while the fade runs.
    m_panelFadeOut->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panelFadeOut->setPixmap(outgoing);
    // The grab may hold more pixels than the form has units: at a scale of 2, an 800 x 400 pixmap
    // covers 400 x 200.
    m_panelFadeOut->setGeometry(QRect(QPoint(0, 0), outgoing.deviceIndependentSize().toSize()));
    auto *outEffect = new QGraphicsOpacityEffect(m_panelFadeOut);
    m_panelFadeOut->setGraphicsEffect(outEffect);
    auto *inEffect = new QGraphicsOpacityEffect(m_panel->currentWidget());
    // Starts fully transparent so the new form does not flash up before the first animation step.
    inEffect->setOpacity(0.0);
    m_panel->currentWidget()->setGraphicsEffect(inEffect);
    m_panelFadeOut->show();
    m_panelFadeOut->raise();

    // Drops the value handlers of earlier fades while leaving the finished connection to
    // settlePanelFade in place.
    QObject::disconnect(m_panelFade, &QVariantAnimation::valueChanged, nullptr, nullptr);
    // The two opacities add up to 1: at t = 0.25 the old picture stands at 0.75 and the new form
    // at 0.25.
    connect(m_panelFade, &QVariantAnimation::valueChanged, outEffect, [outEffect, inEffect](const QVariant &v) {
        const qreal t = v.toReal();
        outEffect->setOpacity(1.0 - t);
        inEffect->setOpacity(t);
    });
    m_panelFade->start();
}

// Must be called after a change of title or theme. m_theme has to be a valid index into themes(),
// since at() does not tolerate any other.
void KatalogHargaPage::refreshSummary()
{
    m_summaryRow->setText(QStringLiteral("Judul: \"") + m_title->text() + QStringLiteral("\" • Tema: ")
        + KatalogFormat::themes().at(m_theme).name + QStringLiteral("   —   Ubah Desain ▾"));
}

// Reads settings and both queries into locals first and assigns the fields after that, so an
// exception on the way leaves the page's earlier data untouched.
void KatalogHargaPage::loadInitialData()
{
    m_loading = true;
    try {
        const QSettings s;
        QString name = trimmedPref(s, "toko_nama");
        const QString address = trimmedPref(s, "toko_alamat");
        QString phone = trimmedPref(s, "toko_hp");
        // The mobile number is preferred; the telephone number steps in just when that is blank.
        if (phone.isEmpty())
            phone = trimmedPref(s, "toko_telp");
        // The store profile writes `toko_logo`; older profiles kept `toko_logo_path`.
        QString logo = trimmedPref(s, "toko_logo");
        if (logo.isEmpty())
            logo = trimmedPref(s, "toko_logo_path");
        const QString mode = s.value(QStringLiteral("harga_tingkat_mode"), QStringLiteral("pelanggan")).toString();

        AppRegistry *registry = AppRegistry::current();
        // The registry is required just when a repository was not passed in, so a page given both
        // works without one.
        if ((!m_produkRepo || !m_kategoriRepo) && !registry)
            throw DbError(QStringLiteral("Database belum dibuka"));
        BaseProdukRepository &produk = m_produkRepo ? *m_produkRepo : registry->get<BaseProdukRepository>();
        BaseKategoriRepository &kategori = m_kategoriRepo ? *m_kategoriRepo : registry->get<BaseKategoriRepository>();
        ProdukQuery query;
        query.isActive = 1;
        // This order is what gives selectTop10 its meaning, and it also sets the order of list,
        // brochure and PDF.
        query.sortBy = QStringLiteral("most_sold");
        RowTable products = produk.queryProducts(query);
        Rows categories = kategori.searchCategories(QString());

        m_storeName = name.isEmpty() ? QStringLiteral("Toko Kami") : name;
        m_storeAddress = address;
        m_storePhone = phone;
        m_logoPath = logo;
        // The default given to value() covers a missing key; this covers a key stored with empty
        // text.
        m_mode = mode.isEmpty() ? QStringLiteral("pelanggan") : mode;
        m_products = std::move(products);
        m_categories = std::move(categories);
        m_loading = false;
        // Preselects the best sellers so that a preview is possible right away. The table must be
        // in place before this call.
        selectTop10();
    } catch (const std::exception &e) {
        m_loading = false;
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat data katalog: ") + errorText(e));
    }
    // Reached after a failure too: the spinner goes away and the body appears with whatever data
    // the page holds, at first an empty list.
    m_busy->hide();
    m_body->show();
    // Hands the model its row numbers for the new table; until then it still has the previous
    // ones.
    buildCategoryChips();
    refreshList();
}

void KatalogHargaPage::buildCategoryChips()
{
    while (QLayoutItem *item = m_categoryChips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Two steps up, because setWidget places the row inside the scroll area's viewport. Hiding the
    // scroll area itself also frees its fixed height.
    m_categoryRow->parentWidget()->parentWidget()->setVisible(!m_categories.isEmpty());
    if (m_categories.isEmpty())
        return;
    QPushButton *all = chip(QStringLiteral("Semua Kategori"), QStringLiteral("katalogCategoryAll"), m_categoryRow);
    all->setChecked(!m_category);
    connect(all, &QPushButton::clicked, this, [this] { setCategory(std::nullopt); });
    m_categoryChips->addWidget(all);
    // A widget created under a parent that is already on screen starts hidden, so each new chip is
    // shown explicitly.
    all->show();
    for (const Row &c : std::as_const(m_categories)) {
        const qint64 id = c.value(QStringLiteral("id")).toLongLong();
        QPushButton *b = chip(
            c.value(QStringLiteral("nama")).toString(), QStringLiteral("katalogCategory_%1").arg(id), m_categoryRow);
        // An unset category equals no id, so with "Semua Kategori" active these chips stay
        // unchecked. Taking the state from m_category keeps one chip on at a time.
        b->setChecked(m_category == id);
        connect(b, &QPushButton::clicked, this, [this, id] { setCategory(id); });
        m_categoryChips->addWidget(b);
        b->show();
    }
    m_categoryChips->addStretch(1);
}

// nullopt means no category filter. The products already chosen stay chosen, even those the new
// filter hides.
void KatalogHargaPage::setCategory(std::optional<qint64> id)
{
    m_category = id;
    buildCategoryChips();
    refreshList();
}

// Returns table row numbers, in table order, that pass both the category and the search filter.
// With neither set, the result is the whole table.
QList<int> KatalogHargaPage::filteredRows() const
{
    QList<int> out;
    // Columns are looked up once, ahead of the loop; a negative index means the query returned no
    // such column.
    const int kat = m_products.columnIndex(QStringLiteral("kategori_id"));
    const int nama = m_products.columnIndex(QStringLiteral("nama"));
    const int barcode = m_products.columnIndex(QStringLiteral("barcode"));
    for (int r = 0; r < m_products.rowCount(); ++r) {
        // Without a category column no row can match a chosen category, so the list comes out
        // empty rather than unfiltered.
        if (m_category && (kat < 0 || m_products.cell(r, kat).toLongLong() != *m_category))
            continue;
        if (!m_search.isEmpty()) {
            const QString n = nama < 0 ? QString() : m_products.cell(r, nama).toString().toLower();
            const QString b = barcode < 0 ? QString() : m_products.cell(r, barcode).toString().toLower();
            // A hit in either field is enough: "kopi" finds the name "Kopi Susu", and a run of
            // digits finds a barcode containing it.
            if (!n.contains(m_search) && !b.contains(m_search))
                continue;
        }
        out << r;
    }
    return out;
}

// Walks the whole table, not the filtered rows, so products hidden by the current filter are
// included. The result follows the best-seller order, not the order of clicking.
QList<QVariantMap> KatalogHargaPage::selectedProducts() const
{
    QList<QVariantMap> out;
    const int id = m_products.columnIndex(QStringLiteral("id"));
    for (int r = 0; r < m_products.rowCount(); ++r) {
        if (id >= 0 && !m_products.isNull(r, id) && m_selected.contains(m_products.cell(r, id).toLongLong()))
            out << m_products.row(r);
    }
    return out;
}

// Applies the current filters to the list and renews the labels that depend on them. Call it after
// a change of table, price mode, search text or category.
void KatalogHargaPage::refreshList()
{
    const QList<int> rows = filteredRows();
    m_model->setRows(rows, m_mode);
    m_list->setVisible(!rows.isEmpty());
    m_empty->setVisible(rows.isEmpty());
    // With a category active the label names the category; otherwise it carries the number of
    // matches, such as "Pilih Semua (24)" during a search with 24 hits.
    m_selectFiltered->setText(m_category
            ? QStringLiteral("Pilih Kategori Ini")
            : QStringLiteral("Pilih Semua (") + QString::number(rows.size()) + QLatin1Char(')'));
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" Produk Dipilih"));
}

// Replaces the selection with the ids of the first ten table rows, ignoring search and category.
// With seven products, seven are chosen.
void KatalogHargaPage::selectTop10()
{
    m_selected.clear();
    const int id = m_products.columnIndex(QStringLiteral("id"));
    for (int r = 0; r < m_products.rowCount() && r < 10; ++r) {
        // A null id would convert to 0 and be counted as a product, so the row is skipped. It
        // still uses up one of the ten places.
        if (id >= 0 && !m_products.isNull(r, id))
            m_selected.insert(m_products.cell(r, id).toLongLong());
    }
    m_model->selectionChanged();
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" Produk Dipilih"));
}

// Adds to the selection instead of replacing it: with 10 chosen and 24 matches, 4 of them already
// chosen, the set grows to 30.
void KatalogHargaPage::selectCurrentFiltered()
{
    const int id = m_products.columnIndex(QStringLiteral("id"));
    for (int r : filteredRows()) {
        if (id >= 0 && !m_products.isNull(r, id))
            m_selected.insert(m_products.cell(r, id).toLongLong());
    }
    m_model->selectionChanged();
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" Produk Dipilih"));
}

void KatalogHargaPage::clearSelection()
{
    m_selected.clear();
    m_model->selectionChanged();
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" Produk Dipilih"));
}

void KatalogHargaPage::toggle(qint64 id)
{
    // remove() returns false when the id was not in the set, and that is the case in which it has
    // to be added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    m_model->selectionChanged();
    m_count->setText(QString::number(m_selected.size()) + QStringLiteral(" Produk Dipilih"));
}

// Gathers the design and store fields for the preview. The title goes in as typed, without the
// trimming and default that exportPdf applies, and the theme as an index into themes().
PosterSpec KatalogHargaPage::posterSpec() const
{
    PosterSpec spec;
    spec.title = m_title->text();
    spec.storeName = m_storeName;
    spec.address = m_storeAddress;
    spec.phone = m_storePhone;
    spec.logoPath = m_logoPath;
    spec.mode = m_mode;
    spec.retail = m_showRetail;
    spec.wholesale = m_showWholesale;
    spec.photos = m_showPhotos;
    spec.stock = m_showStock;
    spec.theme = m_theme;
    return spec;
}

// Returns null when nothing is chosen. Otherwise the sheet deletes itself on closing, so a caller
// must not use the pointer after that.
KatalogPreviewSheet *KatalogHargaPage::showPreviewSheet()
{
    if (m_selected.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih minimal 1 produk untuk dimasukkan ke katalog."));
        return nullptr;
    }
    auto *sheet = new KatalogPreviewSheet(posterSpec(), selectedProducts(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Printing from the sheet goes through the page's own export, which reads the page's fields
    // again rather than the spec given to the sheet.
    connect(sheet, &KatalogPreviewSheet::printRequested, this, ScreenGuard::slot(this, [this] { exportPdf(); }));
    sheet->open();
    return sheet;
}

void KatalogHargaPage::exportPdf()
{
    if (m_selected.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih minimal 1 produk terlebih dahulu."));
        return;
    }
    try {
        // The photo option plays no part here, as the table holds text only.
        const KatalogFormat::PdfTable table
            = KatalogFormat::pdfTable(selectedProducts(), m_mode, m_showRetail, m_showWholesale, m_showStock);
        const QString typed = m_title->text().trimmed();
        const QString title = typed.isEmpty() ? QStringLiteral("KATALOG DAFTAR HARGA") : typed;
        QString period = m_storeName;
        if (!m_storePhone.isEmpty())
            period += QStringLiteral(" • WA: ") + m_storePhone;
        // The date is taken once so that the printed line and the file name agree even around
        // midnight.
        const QDate today = QDate::currentDate();
        period += QStringLiteral(" • Dicetak: ") + today.toString(QStringLiteral("dd/MM/yyyy"));
        // The builder captures copies and not the page, so it can run later without depending on
        // the page's fields or lifetime.
        ExportHelper::PdfBuild build = [table, title, period](QIODevice &out, ExportProgress *progress) {
            PDFHelper::writePDF(out, table.rows, table.headers, title, period, std::nullopt, progress);
        };
        const QString name
            = QStringLiteral("Katalog_Harga_") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
        // Failures reported through the callback get the same wording as exceptions thrown here,
        // which the catch below shows to the user.
        ExportHelper::printPdf(this, std::move(build), name,
            [](const QString &reason) { return QStringLiteral("Gagal membuat PDF katalog: ") + reason; });
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membuat PDF katalog: ") + errorText(e));
    }
}
