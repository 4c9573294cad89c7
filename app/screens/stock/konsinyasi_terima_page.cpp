/*
 * Runs the two consignment stock screens, receiving goods and returning them, from one page class.
 * The kind given to the constructor sets the texts, the accent colour and whether products can be
 * added, and it is passed to the model, which holds the supplier, the product rows and the
 * entries. loadData fills the supplier table and the model, and each model reset leads to refresh,
 * which switches between the table and the empty state. simpanPenerimaan checks the form, lets the
 * model store it, then clears the entries, reloads and leaves the page.
 */
#include "konsinyasi_terima_page.h"

#include "database/db_error.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "pemasok_search_dialog.h"
#include "repositories/base/base_pemasok_repository.h"
#include "repositories/base/base_pembelian_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "stock/konsinyasi_stok_model.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

KonsinyasiTerimaPage::KonsinyasiTerimaPage(QWidget *parent)
    : KonsinyasiTerimaPage(KonsinyasiStokModel::Kind::Terima, parent)
{
}

KonsinyasiReturPage::KonsinyasiReturPage(QWidget *parent)
    : KonsinyasiTerimaPage(KonsinyasiStokModel::Kind::Retur, parent)
{
}

KonsinyasiTerimaPage::KonsinyasiTerimaPage(KonsinyasiStokModel::Kind kind, QWidget *parent)
    : QWidget(parent)
{
    // The constructor works from the parameter because isRetur asks the model, which does not
    // exist until further down.
    const bool retur = kind == KonsinyasiStokModel::Kind::Retur;
    // The return screen is drawn in red.
    const QColor accent = retur ? QColor(0xd3, 0x2f, 0x2f) : LiveTheme::primary();
    setObjectName(retur ? QStringLiteral("konsinyasiReturPage") : QStringLiteral("konsinyasiTerimaPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar
        = cash_ui::pageBar(retur ? QStringLiteral("Retur Barang Titipan") : QStringLiteral("Penerimaan Titipan"),
            QStringLiteral("konsinyasiBack"), this, accent);
    QToolButton *addProduct
        = auth_ui::barAction(QStringLiteral("add_box"), QStringLiteral("Tambah Produk Titipan"), Qt::white, bar);
    addProduct->setObjectName(QStringLiteral("konsinyasiTambahProduk"));
    bar->layout()->addWidget(addProduct);
    // New products can be added only when receiving. The button in the empty state below follows
    // the same rule.
    addProduct->setVisible(!retur);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    body->addWidget(new QLabel(QStringLiteral("Pilih Pemasok"), this));
    m_supplier = new QPushButton(this);
    m_supplier->setObjectName(QStringLiteral("konsinyasiPemasok"));
    m_supplier->setIcon(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20));
    m_supplier->setMinimumHeight(40);
    m_supplier->setCursor(Qt::PointingHandCursor);
    body->addWidget(m_supplier);

    m_model = new KonsinyasiStokModel(kind, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("konsinyasiProduk"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    // The header has sections to configure only once the model is set, so these calls must stay
    // after setModel. The product column takes what the fixed ones leave: a view 800 wide keeps
    // 800 - 110 - 200 = 490 for it.
    m_table->horizontalHeader()->setSectionResizeMode(KonsinyasiStokModel::Produk, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(KonsinyasiStokModel::Qty, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(KonsinyasiStokModel::HargaSetor, QHeaderView::Fixed);
    m_table->setColumnWidth(KonsinyasiStokModel::Qty, 110);
    m_table->setColumnWidth(KonsinyasiStokModel::HargaSetor, 200);
    // Room for two lines of text plus 16 of padding, so a font height of 16 gives rows of 48.
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() * 2 + 16);
    // Editing starts on any trigger, including a single click or a key press, so quantities can be
    // entered row after row without a double click.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(m_table, 1);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("konsinyasiKosong"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(Icons::pixmap(QStringLiteral("inventory"), QColor(0xbd, 0xbd, 0xbd), 64));
    icon->setAlignment(Qt::AlignCenter);
    auto *emptyText = new QLabel(retur ? QStringLiteral("Tidak ada stok titipan untuk diretur dari pemasok ini.")
                                       : QStringLiteral("Belum ada produk konsinyasi untuk pemasok ini."),
        m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    auto *create = new QPushButton(QStringLiteral("Buat Produk Titipan Baru"), m_empty);
    create->setObjectName(QStringLiteral("konsinyasiBuatProduk"));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(icon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addWidget(create, 0, Qt::AlignCenter);
    create->setVisible(!retur);
    emptyColumn->addStretch(1);
    // Shares its stretch with the table, and refresh shows only one of the two, so the empty state
    // takes over the table's space.
    body->addWidget(m_empty, 1);

    m_catatan = new QLineEdit(this);
    m_catatan->setObjectName(QStringLiteral("konsinyasiCatatan"));
    m_catatan->setPlaceholderText(
        retur ? QStringLiteral("Alasan retur (opsional)...") : QStringLiteral("Tulis catatan (opsional)..."));
    m_catatan->setMinimumHeight(38);
    body->addWidget(m_catatan);
    m_save = auth_ui::mainButton(
        retur ? QStringLiteral("Tarik (Retur) Titipan") : QStringLiteral("Simpan Penerimaan Titipan"), accent,
        Qt::white, this);
    m_save->setObjectName(QStringLiteral("konsinyasiSimpan"));
    body->addWidget(m_save);
    column->addLayout(body, 1);

    connect(addProduct, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { tambahProdukKonsinyasi(); }));
    connect(create, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { tambahProdukKonsinyasi(); }));
    connect(m_supplier, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showPemasokSearchDialog(); }));
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpanPenerimaan(); }));
    // Both model connections are made before the first loadData, so a reset or a refusal during
    // that load is already handled.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(m_model, &KonsinyasiStokModel::refused, this,
        ScreenGuard::slot(this, [this](const QString &message) { AwesomeHelper::warning(this, message); }));
    ScreenGuard::run(
        this, [this] { loadData(); }, QStringLiteral("Gagal memuat data: "));
    // Sets the supplier button and the empty state even when loadData stopped early with an error.
    refresh();
}

bool KonsinyasiTerimaPage::isRetur() const
{
    return m_model->kind() == KonsinyasiStokModel::Kind::Retur;
}

// Also used as the reload after the product editor closes and after a save. Errors are left to the
// caller, which runs it under ScreenGuard.
void KonsinyasiTerimaPage::loadData()
{
    // Every supplier and every stock-tracked product: nothing is cut off.
    m_pemasok = AppRegistry::current()->get<BasePemasokRepository>().cariPemasok(QString());
    m_model->setProducts(AppRegistry::current()->get<BasePembelianRepository>().loadProdukWithStock());
    // The first supplier is only a starting choice. On a reload the model already has one, and
    // replacing it would throw away what the user picked.
    if (!m_model->supplier() && !m_pemasok.isEmpty())
        m_model->setSupplier(m_pemasok.value(0, key("id")).toLongLong());
    refresh();
}

// Finds the name for the model's supplier id in the loaded table, and returns an empty string when
// there is no supplier or no matching row.
QString KonsinyasiTerimaPage::supplierName() const
{
    if (!m_model->supplier())
        return {};
    for (qsizetype r = 0; r < m_pemasok.rowCount(); ++r) {
        if (m_pemasok.value(r, key("id")).toLongLong() == *m_model->supplier())
            return m_pemasok.value(r, key("nama")).toString();
    }
    return {};
}

// Reads the model and the supplier table and changes only widgets, so repeated calls do no harm. A
// supplier missing from the table is shown as "Pilih Pemasok" in the dark style, while having no
// supplier gives the grey search prompt.
void KonsinyasiTerimaPage::refresh()
{
    const QString name = supplierName();
    m_supplier->setText(m_model->supplier() ? (name.isEmpty() ? QStringLiteral("Pilih Pemasok") : name)
                                            : QStringLiteral("Cari & Pilih Pemasok..."));
    m_supplier->setStyleSheet(m_model->supplier()
            ? QStringLiteral("QPushButton{text-align:left;padding-left:10px;color:#212121;font-weight:600;}")
            : QStringLiteral("QPushButton{text-align:left;padding-left:10px;color:#9e9e9e;}"));
    const bool none = m_model->rowCount() == 0;
    m_table->setVisible(!none);
    m_empty->setVisible(none);
}

void KonsinyasiTerimaPage::selectSupplier(qint64 id)
{
    m_model->setSupplier(id);
    refresh();
}

void KonsinyasiTerimaPage::showPemasokSearchDialog()
{
    // The pointer turns null when the page is destroyed, so a late choice is ignored. The leading
    // :: on the call below is required, because inside the class the plain name finds this member
    // instead of the free function.
    QPointer<KonsinyasiTerimaPage> self(this);
    ::showPemasokSearchDialog(this, &m_pemasok, [self](qint64 id) {
        if (self)
            self->selectSupplier(id);
    });
}

void KonsinyasiTerimaPage::tambahProdukKonsinyasi()
{
    AppNavigator *nav = AppNavigator::of(this);
    // Checked before the editor is created, so that no widget is left behind without a navigator
    // to show it.
    if (!nav)
        return;
    // The products editor, preset for a consignment product of this supplier.
    QWidget *editor = ScreenCatalog::create(QStringLiteral("ProdukFormPage"));
    // The presets travel as dynamic properties and are set before the push, so they are in place
    // by the time the editor is shown.
    editor->setProperty("zorvoKonsinyasi", true);
    if (m_model->supplier())
        editor->setProperty("zorvoIdPemasok", *m_model->supplier());
    QPointer<KonsinyasiTerimaPage> self(this);
    // The reload hangs on the editor's destruction, so it happens whether the user saved or backed
    // out. The page may itself be going away at that moment, hence the check of self.
    connect(editor, &QObject::destroyed, this, [self] {
        if (self)
            ScreenGuard::run(
                self, [self] { self->loadData(); }, QStringLiteral("Gagal memuat data: "));
    });
    nav->push(editor);
}

void KonsinyasiTerimaPage::simpanPenerimaan()
{
    // Both checks come before anything is disabled or stored, so a refusal leaves the form exactly
    // as it was.
    if (const QString refusal
        = lan::clientRefusal(isRetur() ? QStringLiteral("Retur konsinyasi") : QStringLiteral("Penerimaan konsinyasi"));
        !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    if (const QString refusal = m_model->validationError(); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    const QString name = supplierName();
    // Blocks a second press while the save runs. Both ways out below have to enable the button
    // again.
    m_save->setEnabled(false);
    QString said = isRetur() ? QStringLiteral("Retur konsinyasi berhasil diproses!")
                             : QStringLiteral("Penerimaan barang konsinyasi berhasil disimpan!");
    try {
        // A receipt's note is trimmed; a return's reason is kept as typed.
        m_model->simpan(AppRegistry::current()->get<BasePembelianRepository>(),
            name.isEmpty() ? QStringLiteral("Unknown") : name, m_catatan->text());
    } catch (const AlreadyStored &e) {
        // An earlier press stored it (its answer was lost on the way back).
        said = e.message();
    } catch (const std::exception &e) {
        // The entries and the note are kept on this path, so the user can try again without typing
        // them in once more.
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan: ") + errorText(e));
        m_save->setEnabled(true);
        return;
    }
    AwesomeHelper::success(this, said);
    // What was stored leaves the form, and the stock shown is read again:
    // a second press has nothing left to store twice.
    m_model->clearEntries();
    m_catatan->clear();
    // Guarded separately from the save: a failing reload gets its own message and is not mistaken
    // for a failed save. The supplier is kept, as loadData sets one only when there is none.
    ScreenGuard::run(
        this, [this] { loadData(); }, QStringLiteral("Gagal memuat data: "));
    m_save->setEnabled(true);
    PageBack::leave(this);
}
