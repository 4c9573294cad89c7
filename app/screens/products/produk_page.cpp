/*
 * Shows the products of one kind, physical or rental, as a list of cards and runs the actions on
 * them. The status switch, the category and the sort order are members that loadProduk turns into
 * a query; its rows go to the model, and the delegate draws them and reports icon clicks back to
 * the page. The search text is applied by the model instead. Saving a form, importing, archiving,
 * deleting and restoring all end in loadProduk when they succeed. Forms and dialogs don't block,
 * so their results arrive later in callbacks.
 */
#include "produk_page.h"

#include "database/row_values.h"
#include "import_produk.h"
#include "products_ui.h"
#include "produk_form_page.h"
#include "produk_item_delegate.h"
#include "repositories/base/base_kategori_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "scanner_page.h"
#include "screens/customers/promo_banner_widget.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The current registry is dereferenced without a check. It must be in place before a page is
// constructed, because the constructor already loads categories and products through it.
AppRegistry &produkRegistry()
{
    return *AppRegistry::current();
}

// The wording and colour of one question. Callers fill it by position, and six of the seven fields
// are strings, so two entries in the wrong order would still compile and only show up as swapped
// texts.
struct ConfirmText {
    QString icon;
    // Used for the icon, for the box's border and pale fill, and for the confirm button.
    QColor color;
    QString title;
    // Completes a sentence that begins with the quoted product name: for a product called Kopi,
    // the archive question reads: Produk "Kopi" sudah pernah dijual/dibeli.
    QString bodyEnding;
    QString boxHeading;
    QString boxLines;
    QString confirm;
};

// The delete, archive and restore question: "Batal" closes it, the
// coloured button closes it and runs `onConfirm`.
void confirmProduk(QWidget *parent, const QString &nama, const ConfirmText &t, std::function<void()> onConfirm)
{
    auto *d = new QDialog(parent);
    d->setObjectName(QStringLiteral("produkConfirmDialog"));
    // The dialog is opened without waiting for an answer, so it has to outlive this function and
    // delete itself once closed.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(t.title);
    d->setMinimumWidth(420);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(20, 18, 20, 16);
    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(d);
    icon->setPixmap(Icons::pixmap(t.icon, t.color, 28));
    titleRow->addWidget(icon);
    QLabel *title = auth_ui::heading(t.title, d, 1.2);
    title->setObjectName(QStringLiteral("produkConfirmTitle"));
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);
    auto *body = new QLabel(QStringLiteral("Produk \"") + nama + QStringLiteral("\" ") + t.bodyEnding, d);
    body->setObjectName(QStringLiteral("produkConfirmBody"));
    body->setWordWrap(true);
    col->addWidget(body);
    auto *box = new QFrame(d);
    box->setObjectName(QStringLiteral("produkConfirmBox"));
    QColor tint = t.color;
    tint.setAlphaF(0.1f);
    // HexArgb keeps the 10 percent alpha in the colour text; the plain name() used for the border
    // leaves alpha out. The selector names the box, so the border is not repeated on the labels
    // inside it.
    box->setStyleSheet(QStringLiteral("QFrame#produkConfirmBox{background:%1;border:1px solid %2;border-radius:8px;}")
                           .arg(tint.name(QColor::HexArgb), t.color.name()));
    auto *boxCol = new QVBoxLayout(box);
    auto *heading = new QLabel(t.boxHeading, box);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    boxCol->addWidget(heading);
    auto *lines = new QLabel(t.boxLines, box);
    lines->setObjectName(QStringLiteral("produkConfirmLines"));
    lines->setWordWrap(true);
    boxCol->addWidget(lines);
    col->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), d);
    cancel->setObjectName(QStringLiteral("produkConfirmBatal"));
    auto *ok = new QPushButton(t.confirm, d);
    ok->setObjectName(QStringLiteral("produkConfirmOk"));
    ok->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                     "padding:8px 16px;font-weight:bold;}")
                          .arg(t.color.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The callback is moved into the connection, since `onConfirm` is gone by the time the button
    // is clicked. The dialog closes first, so a message shown by the callback doesn't appear over
    // the question.
    QObject::connect(ok, &QPushButton::clicked, d, [d, onConfirm = std::move(onConfirm)] {
        d->accept();
        onConfirm();
    });
    d->open();
}

} // namespace

const QList<std::pair<QString, QString>> &ProdukPage::sortChips()
{
    // Pairs of sort code and chip label. The code is what produk_sort_by stores and what the query
    // and the model's sortLoaded receive, so renaming one would leave saved settings pointing to a
    // code that no longer has a chip. The labels can change freely.
    static const QList<std::pair<QString, QString>> chips {
        { QStringLiteral("newest"), QStringLiteral("Terbaru") },
        { QStringLiteral("name_asc"), QStringLiteral("A-Z") },
        { QStringLiteral("name_desc"), QStringLiteral("Z-A") },
        { QStringLiteral("price_asc"), QStringLiteral("Termurah") },
        { QStringLiteral("price_desc"), QStringLiteral("Termahal") },
        { QStringLiteral("most_sold"), QStringLiteral("Paling Laris") },
    };
    return chips;
}

ProdukPage::ProdukPage(bool isSewa, QWidget *parent)
    : QWidget(parent)
    , m_isSewa(isSewa)
{
    setObjectName(isSewa ? QStringLiteral("produkPageSewa") : QStringLiteral("produkPageFisik"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(10);

    auto *status = new QFrame(this);
    status->setObjectName(QStringLiteral("produkStatusSwitch"));
    status->setStyleSheet(QStringLiteral("QFrame#produkStatusSwitch{background:#eeeeee;border-radius:12px;}"));
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(4, 4, 4, 4);
    statusRow->setSpacing(4);
    m_aktif = new QPushButton(QStringLiteral("Produk Aktif"), status);
    m_aktif->setObjectName(QStringLiteral("produkStatusAktif"));
    m_arsip = new QPushButton(QStringLiteral("Diarsipkan"), status);
    m_arsip->setObjectName(QStringLiteral("produkStatusArsip"));
    for (QPushButton *b : { m_aktif, m_arsip }) {
        b->setMinimumHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        statusRow->addWidget(b, 1);
    }
    column->addWidget(status);
    // 1 stands for the active products and 0 for the archived ones, the same numbers that go into
    // the query's isActive.
    connect(m_aktif, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { setStatus(1); }));
    connect(m_arsip, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { setStatus(0); }));

    auto *searchRow = new QHBoxLayout;
    m_search = products_ui::searchField(QStringLiteral("produkSearch"), QStringLiteral("Cari nama / barcode..."), this);
    searchRow->addWidget(m_search, 1);
    auto square = [this](const QString &name, const QString &icon, const QString &tip, const QColor &bg,
                      const QColor &fg) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(Icons::icon(icon, fg));
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(44, 44);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QToolButton{background:%1;border:1px solid #e0e0e0;border-radius:10px;}").arg(bg.name()));
        return b;
    };
    QToolButton *scan = square(QStringLiteral("produkScan"), QStringLiteral("qr_code_scanner"),
        QStringLiteral("Scan Barcode"), Qt::white, LiveTheme::primary());
    QToolButton *filter = square(QStringLiteral("produkFilter"), QStringLiteral("tune"),
        QStringLiteral("Filter & Urutkan"), LiveTheme::primary(), Qt::white);
    searchRow->addWidget(scan);
    searchRow->addWidget(filter);
    column->addLayout(searchRow);
    connect(scan, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { scanBarcodeForSearch(); }));
    connect(filter, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { showFilterSheet(); }));

    m_model = new ProdukListModel(this);
    m_delegate = new ProdukItemDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("produkList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The view measures one card and uses that size for the rest, which matters with very long
    // lists. It holds only as long as the delegate's size hint is the same for every row.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    column->addWidget(m_list, 1);
    // A long press on a product, or its context menu, makes a promotional banner of it.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Pressing a product starts this 600 ms timer. Releasing the button does not stop it; the
    // timeout looks at the mouse instead. Let go after 200 ms and the timer still fires, but finds
    // no button down and does nothing. Another press within that time starts the count again.
    auto *hold = new QTimer(this);
    hold->setObjectName(QStringLiteral("produkLongPress"));
    hold->setSingleShot(true);
    hold->setInterval(600);
    // Shared by the press and the timeout handlers, and kept alive by their connections. The index
    // is persistent because the rows may change during the 600 ms: it then follows its row or
    // becomes invalid, where a plain index could point to another product.
    auto held = std::make_shared<QPersistentModelIndex>();
    auto banner = [this](const QModelIndex &index) {
        // Invalid when the click lands below the last card, or when the held row has gone in the
        // meantime.
        if (index.isValid())
            showPromoBannerPicker(this, m_model->rowAt(index.row()));
    };
    connect(m_list, &QListView::pressed, hold, [hold, held](const QModelIndex &index) {
        *held = index;
        hold->start();
    });
    connect(hold, &QTimer::timeout, this, ScreenGuard::slot(this, [held, banner] {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            banner(*held);
    }));
    connect(m_list, &QListView::customContextMenuRequested, this,
        ScreenGuard::slot(this, [this, hold, banner](const QPoint &at) {
            // A press that also raises the context menu would otherwise be able to open the picker
            // twice, once from here and once from the timer.
            hold->stop();
            banner(m_list->indexAt(at));
        }));
    // Shares the column with the list at the same stretch; refreshEmpty shows one of the two and
    // hides the other.
    m_empty = new QLabel(QStringLiteral("Produk tidak ditemukan"), this);
    m_empty->setObjectName(QStringLiteral("produkEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:%1;").arg(LiveTheme::primary().name()));
    column->addWidget(m_empty, 1);

    // Typing doesn't reach the database, as the text is not part of the query loadProduk builds.
    // The number of visible rows can change with it, hence the refreshEmpty afterwards.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        m_model->setSearch(text);
        refreshEmpty();
    }));
    connect(m_delegate, &ProdukItemDelegate::actionClicked, this,
        ScreenGuard::slot(this, [this](ProdukItemDelegate::Action action, const QModelIndex &index) {
            // A copy of the row, taken at once: the handlers open dialogs and reload the model,
            // after which the index may no longer mean this product.
            const Row row = m_model->rowAt(index.row());
            if (action == ProdukItemDelegate::Action::Edit)
                showFormEditProduk(row);
            else if (action == ProdukItemDelegate::Action::Delete)
                handleDeleteOrArchive(row);
            else
                handleRestore(row);
        }));
    // Both refreshes run before the load because loadProduk returns early when the query fails.
    // The page then still has a styled switch and shows the "not found" label instead of a blank
    // list.
    refreshStatusSwitch();
    refreshEmpty();
    loadConfigDanProduk();
}

// The order matters: the sort order is read before loadProduk uses it, and the grants and category
// names are in place before the first cards are drawn. The remaining settings are kept for the
// product form and the import dialog, so a change to them takes effect here only when this runs
// again.
void ProdukPage::loadConfigDanProduk()
{
    QSettings s;
    m_hargaTingkatMode = s.value(QStringLiteral("harga_tingkat_mode"), QStringLiteral("pelanggan")).toString();
    m_sortBy = s.value(QStringLiteral("produk_sort_by"), QStringLiteral("newest")).toString();
    m_fiturImei = s.value(QStringLiteral("toko_fitur_imei"), false).toBool();
    m_stokAlertEnabled = s.value(QStringLiteral("stok_alert_enabled"), false).toBool();
    m_stokAlertMode = s.value(QStringLiteral("stok_alert_mode"), QStringLiteral("global")).toString();
    m_delegate->setHargaTingkatMode(m_hargaTingkatMode);
    checkPermissions();
    loadKategori();
    loadProduk();
}

void ProdukPage::checkPermissions()
{
    m_canCreate = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("create"));
    m_canUpdate = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("update"));
    m_canImport = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("import"));
    m_canDelete = PermissionService::hasPermission(QStringLiteral("produk"), QStringLiteral("delete"));
    // The icons depend on the grants and on which list is shown, so this call is repeated in
    // loadProduk, where the status may have changed.
    m_delegate->setActions(m_statusAktif == 1, m_canUpdate, m_canDelete);
}

// Fills both the category chips of the filter sheet and the names on the cards. If the query
// throws, the error is logged and both keep what they had; the products are loaded all the same.
void ProdukPage::loadKategori()
{
    try {
        m_kategoriList = produkRegistry().get<BaseKategoriRepository>().searchCategories(QString());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error loading kategori: ") + QString::fromUtf8(e.what());
        return;
    }
    // One look-up for every card, not one query per card.
    QHash<qint64, QString> names;
    for (const Row &r : std::as_const(m_kategoriList))
        names.insert(rowval::intOr(r.value(QStringLiteral("id"))), r.value(QStringLiteral("nama")).toString());
    m_model->setKategoriNames(std::move(names));
}

// Reads the rows afresh for the current status, category, sort order and kind of product. The
// other methods only change those members and then call this.
void ProdukPage::loadProduk()
{
    ProdukQuery q;
    q.isActive = m_statusAktif;
    // An empty optional stands for all categories.
    q.kategoriId = m_selectedKategoriId;
    q.sortBy = m_sortBy;
    q.isSewa = m_isSewa ? 1 : 0;
    RowTable rows;
    try {
        rows = produkRegistry().get<BaseProdukRepository>().queryProducts(q);
    } catch (const std::exception &e) {
        // The list keeps what it showed.
        qWarning().noquote() << QStringLiteral("Gagal memuat produk: ") + QString::fromUtf8(e.what());
        return;
    }
    // Done only after the query succeeded, so the icons change together with the rows. After a
    // failure the old rows keep the icons that belong to them.
    m_delegate->setActions(m_statusAktif == 1, m_canUpdate, m_canDelete);
    m_model->setRows(std::move(rows));
    refreshEmpty();
}

void ProdukPage::refreshEmpty()
{
    // Counts the model's rows, so this has to follow each change of the rows or of the search
    // text.
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

void ProdukPage::refreshStatusSwitch()
{
    auto style = [](QPushButton *b, bool selected, const QColor &fill) {
        b->setStyleSheet(selected ? QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;border:none;"
                                                   "border-radius:9px;}")
                                        .arg(fill.name())
                                  : QStringLiteral("QPushButton{background:transparent;color:#757575;font-weight:bold;"
                                                   "border:none;border-radius:9px;}"));
    };
    // The archive side is filled with the same orange as the question that asks whether to archive
    // a product.
    style(m_aktif, m_statusAktif == 1, LiveTheme::primary());
    style(m_arsip, m_statusAktif == 0, products_ui::kOrange);
}

// The status is set first because both calls below read it. Category, sort order and search text
// stay as they are, and clicking the side that is already selected simply reads its rows again.
void ProdukPage::setStatus(int status)
{
    m_statusAktif = status;
    refreshStatusSwitch();
    loadProduk();
}

void ProdukPage::changeSorting(const QString &value)
{
    m_sortBy = value;
    // Stored at once, so the next page that loads its settings, physical or rental, starts with
    // this order.
    QSettings().setValue(QStringLiteral("produk_sort_by"), value);
    // The rows on screen are all the rows of this filter: re-sorting them
    // beats reading 100,000 rows again. The server orders names by its own
    // collation, so there the database sorts.
    if (!produkRegistry().isMysql()) {
        try {
            QHash<qint64, double> terjual;
            // Only this order needs the sold totals, which are fetched separately; for the other
            // codes the hash stays empty.
            if (value == QLatin1String("most_sold"))
                terjual = produkRegistry().get<BaseProdukRepository>().getTotalTerjual();
            // When the model reports false, control falls through to loadProduk and the database
            // does the sorting. An exception ends the method instead, and the list keeps the order
            // it had.
            if (m_model->sortLoaded(value, terjual))
                return;
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("Gagal memuat produk: ") + QString::fromUtf8(e.what());
            return;
        }
    }
    loadProduk();
}

// `std::nullopt` lifts the filter. Unlike the sort order, the choice is not stored, so it lasts
// only as long as this page.
void ProdukPage::setKategori(std::optional<qint64> id)
{
    m_selectedKategoriId = id;
    loadProduk();
}

// Each chip takes effect as soon as it is clicked, while the sheet stays open; closing it applies
// nothing further. The category chips come from the list loadKategori fetched, so opening the
// sheet runs no query.
void ProdukPage::showFilterSheet()
{
    auto *d = new QDialog(this);
    d->setObjectName(QStringLiteral("produkFilterSheet"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Filter & Urutkan"));
    d->setMinimumWidth(460);
    auto *col = new QVBoxLayout(d);
    col->setContentsMargins(20, 16, 20, 20);
    auto *head = new QHBoxLayout;
    head->addWidget(auth_ui::heading(QStringLiteral("Filter & Urutkan"), d, 1.2), 1);
    auto *close = new QToolButton(d);
    close->setObjectName(QStringLiteral("produkFilterClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x42, 0x42, 0x42)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Tutup"));
    head->addWidget(close);
    col->addLayout(head);
    auto *rule = new QFrame(d);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    col->addWidget(rule);
    connect(close, &QToolButton::clicked, d, &QDialog::accept);

    // Adds a bold title and an empty flow area to the sheet and returns the area's layout, which
    // the caller fills with chips.
    auto section = [d, col](const QString &title) {
        auto *l = new QLabel(title, d);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        col->addWidget(l);
        auto *holder = new QWidget(d);
        auto *flow = new FlowLayout(holder, 8, 8);
        flow->setContentsMargins(0, 0, 0, 8);
        col->addWidget(holder);
        return flow;
    };
    FlowLayout *sortFlow = section(QStringLiteral("Urutkan Berdasarkan"));
    auto *sortGroup = new QButtonGroup(d);
    // The group only serves as a list of the chips. The click handler keeps one of them checked by
    // hand, and clicks on the selected chip have to be handled there too.
    sortGroup->setExclusive(false);
    for (const auto &[value, text] : sortChips()) {
        QPushButton *c = products_ui::chip(QStringLiteral("sortChip_") + value, text, value == m_sortBy, d);
        sortFlow->addWidget(c);
        sortGroup->addButton(c);
        // `value` is a structured binding, which a C++17 lambda cannot capture by name, so it is
        // copied into a capture of its own. The handler also runs long after the loop has ended.
        connect(c, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, c, sortGroup, value = value] {
            if (value == m_sortBy) {
                // The click has already toggled the chip off by the time this runs, so it is
                // checked again. Returning here also saves a needless sort or query.
                c->setChecked(true); // choosing the selected chip does nothing
                return;
            }
            for (QAbstractButton *b : sortGroup->buttons())
                b->setChecked(b == c);
            changeSorting(value);
        }));
    }
    FlowLayout *katFlow = section(QStringLiteral("Kategori"));
    auto *katGroup = new QButtonGroup(d);
    katGroup->setExclusive(false);
    // Capturing by reference is fine for this helper, which is only called before the function
    // returns. The click handler inside it runs later and therefore copies what it needs.
    auto addKategori = [&](const QString &name, const QString &text, std::optional<qint64> id) {
        // Compares two optionals: with no category chosen both are empty and therefore equal,
        // which checks the "Semua Kategori" chip. Otherwise the chip with the matching id is
        // checked.
        QPushButton *c = products_ui::chip(name, text, id == m_selectedKategoriId, d);
        katFlow->addWidget(c);
        katGroup->addButton(c);
        connect(c, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, c, katGroup, id] {
            if (id == m_selectedKategoriId) {
                c->setChecked(true);
                return;
            }
            for (QAbstractButton *b : katGroup->buttons())
                b->setChecked(b == c);
            setKategori(id);
        }));
    };
    addKategori(QStringLiteral("kategoriChip_semua"), QStringLiteral("Semua Kategori"), std::nullopt);
    for (const Row &k : std::as_const(m_kategoriList)) {
        const qint64 id = rowval::intOr(k.value(QStringLiteral("id")));
        addKategori(
            QStringLiteral("kategoriChip_") + QString::number(id), k.value(QStringLiteral("nama")).toString(), id);
    }
    col->addStretch(1);
    d->open();
}

void ProdukPage::scanBarcodeForSearch()
{
    ScannerPage::open(this, [this](const std::optional<QString> &code) {
        // Setting the text triggers textChanged, so a scanned code filters the list just like a
        // typed one. Without a code, or with an empty one, the current search stays.
        if (code && !code->isEmpty())
            m_search->setText(*code);
    });
}

void ProdukPage::showImportDialog()
{
    // The callback can run after this page has been discarded, for example by a change of tab, so
    // it checks the pointer before reloading. The import grant is not tested here but passed on to
    // the dialog.
    QPointer<ProdukPage> self(this);
    ImportProduk::showImportDialog(this, m_canImport, m_hargaTingkatMode, [self] {
        if (self)
            ScreenGuard::run(self, [&] { self->loadProduk(); });
    });
}

// Opens the form for a new product when `produkEdit` is empty, otherwise for editing that row.
// Both grants are handed over, and this method does not check them itself. Without a navigator
// nothing opens.
void ProdukPage::showFormTambahProduk(const std::optional<Row> &produkEdit)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    ProdukFormPage::Params p;
    p.produkEdit = produkEdit;
    p.canCreate = m_canCreate;
    p.canEdit = m_canUpdate;
    p.stokAlertEnabled = m_stokAlertEnabled;
    p.stokAlertMode = m_stokAlertMode;
    p.fiturImei = m_fiturImei;
    p.hargaTingkatMode = m_hargaTingkatMode;
    p.isKonsinyasi = false;
    // The form takes over the page's kind, so a product added from the rental list is entered as a
    // rental unit.
    p.isSewa = m_isSewa;
    auto *form = new ProdukFormPage(std::move(p));
    // Connected before the form is pushed, so its result cannot be missed. The list is read again
    // only if something was saved.
    connect(form, &ProdukFormPage::finished, this, ScreenGuard::slot(this, [this](bool saved) {
        if (saved)
            loadProduk();
    }));
    nav->push(form);
}

// Chooses between two questions: a product that has transactions can only be archived, because its
// past sales and purchases still refer to it, while one without any can be deleted for good.
// Nothing is written until the user confirms.
void ProdukPage::handleDeleteOrArchive(const Row &row)
{
    const qint64 id = rowval::intOr(row.value(QStringLiteral("id")));
    const QString nama = row.value(QStringLiteral("nama")).toString();
    auto &repo = produkRegistry().get<BaseProdukRepository>();
    QPointer<ProdukPage> self(this);
    // Checked when the icon is clicked, not when the answer is given. A transaction may be
    // recorded in between, which is why the message for a failed deletion mentions that
    // possibility.
    if (repo.produkHasTransactions(id)) {
        confirmProduk(this, nama,
            { QStringLiteral("archive"), products_ui::kOrange, QStringLiteral("Arsipkan Produk?"),
                QStringLiteral("sudah pernah dijual/dibeli."), QStringLiteral("ℹ️ Produk akan diarsipkan:"),
                QStringLiteral("• Tidak muncul di penjualan/pembelian\n• Data historis tetap aman\n"
                               "• Bisa di-restore kapan saja"),
                QStringLiteral("Arsipkan") },
            ScreenGuard::slot(this, [self, id] {
                // The repository is looked up again instead of keeping the reference from above,
                // and only the id is captured, so the callback does not depend on the row or the
                // model still being there.
                const bool ok = produkRegistry().get<BaseProdukRepository>().archiveProduk(id);
                // The page may have gone by now. The archiving has been carried out either way;
                // only the message and the reload are skipped.
                if (!self)
                    return;
                if (ok) {
                    AwesomeHelper::success(self, QStringLiteral("Produk berhasil diarsipkan"));
                    self->loadProduk();
                } else {
                    AwesomeHelper::error(self, QStringLiteral("Gagal mengarsipkan produk"));
                }
            }));
        return;
    }
    confirmProduk(this, nama,
        { QStringLiteral("delete_forever"), products_ui::kRed, QStringLiteral("Hapus Produk Permanen?"),
            QStringLiteral("belum pernah dijual/dibeli."), QStringLiteral("⚠️ PERINGATAN:"),
            QStringLiteral("Produk akan dihapus permanen dan tidak bisa dikembalikan!"),
            QStringLiteral("Hapus Permanen") },
        ScreenGuard::slot(this, [self, id] {
            // Follows the same pattern as archiving: write first, then check that the page still
            // exists before touching it. A false result leaves the list as it is and shows the
            // error.
            const bool ok = produkRegistry().get<BaseProdukRepository>().deleteProduk(id);
            if (!self)
                return;
            if (ok) {
                AwesomeHelper::success(self, QStringLiteral("Produk berhasil dihapus"));
                self->loadProduk();
            } else {
                AwesomeHelper::error(self, QStringLiteral("Gagal menghapus produk (mungkin ada transaksi)"));
            }
        }));
}

// Needs no look at the transactions, since restoring asks the same question for every product. The
// status switch is not moved, so after a success the reload reads the list the user was on.
void ProdukPage::handleRestore(const Row &row)
{
    const qint64 id = rowval::intOr(row.value(QStringLiteral("id")));
    QPointer<ProdukPage> self(this);
    confirmProduk(this, row.value(QStringLiteral("nama")).toString(),
        { QStringLiteral("restore"), products_ui::kGreen, QStringLiteral("Restore Produk?"),
            QStringLiteral("akan diaktifkan kembali."), QStringLiteral("✓ Produk akan muncul kembali di:"),
            QStringLiteral("• Penjualan\n• Pembelian (jika stok ON)\n• Daftar produk aktif"),
            QStringLiteral("Restore") },
        ScreenGuard::slot(this, [self, id] {
            // Runs only after the confirmation; cancelling the dialog leaves the product archived.
            const bool ok = produkRegistry().get<BaseProdukRepository>().restoreProduk(id);
            if (!self)
                return;
            if (ok) {
                AwesomeHelper::success(self, QStringLiteral("Produk berhasil di-restore"));
                self->loadProduk();
            } else {
                AwesomeHelper::error(self, QStringLiteral("Gagal restore produk"));
            }
        }));
}
