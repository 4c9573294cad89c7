/*
 * Lets the user build a purchase order from the product list, then send it over WhatsApp, move it
 * into the purchase cart, print it as a shopping list or export it as a PDF. The products,
 * filters, ticks and order quantities sit in m_plan, and the widgets mirror them. A slot changes
 * the plan and then calls refresh(), which rebuilds the table, tab chips and totals from it. The
 * table model holds row numbers into the plan's product table, so a new load must be followed by a
 * refresh. The output actions work on a copy of the ticked items taken when the action sheet
 * opens.
 */
#include "rekomendasi_kulakan_page.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "pembelian_page.h"
#include "platform/platform_plugins.h"
#include "print/printer_helper.h"
#include "repositories/base/base_pemasok_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "stock/pembelian_controller.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace {

// The keys go to the plan as the active tab and into the chips' object names. Keys, labels and the
// colours in the constructor share one index, so a new tab must be added at the same position in
// all three, and the loops over 3 widened.
const char *const kTabKeys[3] = { "kritis", "terlaris", "semua" };
const char *const kTabLabels[3] = { "Stok Kritis", "Terlaris", "Semua Barang" };

// Rounds to the nearest whole number with halves away from zero: 2.4 gives "2", 2.5 gives "3". It
// is for display alone, since a value passed through here loses its fraction.
QString wholeText(double v)
{
    return QString::number(std::llround(v));
}

} // namespace

// The filtered products: a check column, then name, stock, supplier, cost,
// estimate and order quantity.
class KulakanTableModel : public QAbstractTableModel {
public:
    // Keeps a reference to the plan, not a copy. Ticks and quantities are therefore read live,
    // while the set of rows changes only in reset().
    explicit KulakanTableModel(RekomendasiKulakan &plan, QObject *parent)
        : QAbstractTableModel(parent)
        , m_plan(plan)
    {
    }

    // Takes a new snapshot of the rows that pass the filters. The begin and end calls must enclose
    // the change so that the view drops its old indexes. It also loses its current row, which
    // refresh() puts back.
    void reset()
    {
        beginResetModel();
        m_rows = m_plan.filtered();
        endResetModel();
    }
    const QList<int> &rows() const { return m_rows; }

    // A valid parent means the view asks for children of a cell. A flat table has none, hence 0.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    // The 6 must agree with the header names, the cases in data() and the resize loop in the
    // page's constructor.
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }

    // The section is used as an array index without a check, so it relies on callers staying
    // within columnCount(). Vertical headers and other roles get an empty value.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char *const names[6] = { "Nama Produk", "Sisa Stok", "Pemasok", "Modal", "Est", "Order" };
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(names[section]);
        return {};
    }

    // The check box belongs to column 0 alone, and setData() applies the same limit.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // Answers for one cell by going from view row to plan row to product id. Ticks and quantities
    // are looked up by id, stock and supplier by the product row.
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row outside the snapshot yields -1 and so an empty cell, instead of an out-of-range
        // read.
        const int r = m_rows.value(index.row(), -1);
        if (r < 0)
            return {};
        const RowTable &t = m_plan.produk();
        const qint64 id = m_plan.idAt(r);
        const QVariantMap row = t.row(r);
        const QString unit = RekomendasiKulakan::unitText(row);
        const double qty = m_plan.orderQty(id);
        const double modal = rowval::textform::realOr(row, QStringLiteral("harga_modal"), 0);
        if (role == Qt::CheckStateRole && index.column() == 0)
            return m_plan.isSelected(id) ? Qt::Checked : Qt::Unchecked;
        // The stock text is red when the plan counts the product as low and green otherwise. The
        // decision is left to the plan, so it does not depend on the rounded numbers shown in the
        // cell.
        if (role == Qt::ForegroundRole && index.column() == 1)
            return m_plan.isLowStock(r) ? QColor(0xc6, 0x28, 0x28) : QColor(0x2e, 0x7d, 0x32);
        // Must stay below the tick and colour branches, which answer roles of their own.
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: {
            // Only a null name becomes "-"; an empty string is shown as it is.
            const QVariant nama = row.value(QStringLiteral("nama"));
            return nama.isNull() ? QStringLiteral("-") : nama.toString();
        }
        case 1:
            // With stock 3, limit 5 and unit "pcs" this reads "Sisa: 3 pcs (Min: 5)". Both numbers
            // are rounded, so a stock of 2.6 also shows as 3.
            return QString(QStringLiteral("Sisa: ")
                + wholeText(rowval::textform::realOr(row, QStringLiteral("current_stock"), 0)) + u' ' + unit
                + QStringLiteral(" (Min: ") + wholeText(m_plan.batasStok(r)) + u')');
        case 2: {
            // A product whose supplier is not found, or has no name, gets an empty cell without
            // the lorry symbol.
            const auto p = m_plan.pemasokById(rowval::textform::integer(row.value(QStringLiteral("id_pemasok"))));
            const QString nama = p ? p->value(QStringLiteral("nama")).toString() : QString();
            return nama.isEmpty() ? QString() : QString(QStringLiteral("\U0001F69A ") + nama);
        }
        case 3:
            return QString(QStringLiteral("Modal: ") + Rupiah::format(modal) + QStringLiteral(" / ") + unit);
        case 4:
            // Cost times order quantity for this row, ticked or not: 12 units at 5000 are
            // formatted from 60000.
            return QString(QStringLiteral("Est: ") + Rupiah::format(qty * modal));
        case 5:
            // Uses the same formatter as the field in editQty(), so the table and the dialog show
            // the same text for a quantity.
            return QString(TypedNumber::quantityText(qty) + u' ' + unit);
        }
        return {};
    }

    // Handles ticks in column 0 and refuses other edits by returning false. The new state is
    // stored in the plan, and the model keeps no copy of it.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || index.column() != 0)
            return false;
        const int r = m_rows.value(index.row(), -1);
        if (r < 0)
            return false;
        // A value other than Qt::Checked, a partial check included, clears the tick.
        m_plan.setSelected(m_plan.idAt(r), value.toInt() == Qt::Checked);
        // The page answers this signal with refresh(), which resets this model before emit
        // returns. The index is stale from then on, so nothing after this line may use it.
        emit dataChanged(index, index);
        return true;
    }

private:
    RekomendasiKulakan &m_plan;
    // Positions in the plan's product table, in display order; they are not product ids. With rows
    // {4, 9}, view row 1 is product row 9.
    QList<int> m_rows;
};

// Builds the widgets first and connects them afterwards, so the slots find the members they use
// already set. No data is read here; that waits for the timer at the end.
RekomendasiKulakanPage::RekomendasiKulakanPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rekomendasiKulakanPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = cash_ui::pageBar(
        QStringLiteral("Rekomendasi Kulakan (Smart PO)"), QStringLiteral("kulakanBack"), this, LiveTheme::primary());
    auto *reload = new QPushButton(bar);
    reload->setObjectName(QStringLiteral("kulakanRefresh"));
    reload->setToolTip(QStringLiteral("Muat Ulang Stok"));
    reload->setIcon(Icons::icon(QStringLiteral("refresh"), Qt::white));
    reload->setFlat(true);
    // The button joins the bar's layout only if that is a horizontal box. Otherwise it remains a
    // child of the bar with no place in a layout.
    if (auto *l = qobject_cast<QHBoxLayout *>(bar->layout()))
        l->addWidget(reload);
    connect(reload, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
    column->addWidget(bar);

    // The order of insertion matters: refresh() and loadInitialData() select page 0 for the
    // spinner and page 1 for the content.
    m_body = new QStackedWidget(this);
    auto *spinnerPage = new QWidget(m_body);
    auto *sl = new QVBoxLayout(spinnerPage);
    auto *spinner = new QProgressBar(spinnerPage);
    spinner->setObjectName(QStringLiteral("kulakanLoading"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    sl->addStretch();
    sl->addWidget(spinner, 0, Qt::AlignCenter);
    sl->addStretch();
    m_body->addWidget(spinnerPage);

    auto *content = new QWidget(m_body);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins(12, 8, 12, 8);
    auto *top = new QHBoxLayout;
    m_search = new QLineEdit(content);
    m_search->setObjectName(QStringLiteral("kulakanSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari produk..."));
    m_search->setClearButtonEnabled(true);
    top->addWidget(m_search, 1);
    m_pemasok = new QComboBox(content);
    m_pemasok->setObjectName(QStringLiteral("kulakanPemasok"));
    m_pemasok->setMinimumWidth(200);
    top->addWidget(m_pemasok);
    cl->addLayout(top);
    auto *tabs = new QHBoxLayout;
    // Same order as kTabKeys; the third chip follows the theme colour.
    const QColor colours[3] = { QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0x8c, 0x00), LiveTheme::primary() };
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(QString::fromLatin1(kTabLabels[i]), content);
        chip->setObjectName(QStringLiteral("kulakanTab_") + QLatin1String(kTabKeys[i]));
        // A click toggles the chip by itself, even the active one. The refresh() in the slot then
        // sets all three from the plan's active tab, which keeps them exclusive without a button
        // group.
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:14px;padding:4px 12px;"
                                           "color:black;background:white;}"
                                           "QPushButton:checked{background:%1;color:white;font-weight:bold;}")
                                .arg(colours[i].name()));
        tabs->addWidget(chip);
        m_tabs[i] = chip;
        // Captured by value below, so each chip keeps its own key after the loop has ended.
        const QString key = QString::fromLatin1(kTabKeys[i]);
        connect(chip, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, key] {
            m_plan.setActiveTab(key);
            refresh();
        }));
    }
    tabs->addStretch(1);
    m_selectAll = new QPushButton(QStringLiteral("Semua"), content);
    m_selectAll->setObjectName(QStringLiteral("kulakanSelectAll"));
    tabs->addWidget(m_selectAll);
    cl->addLayout(tabs);

    // Page 0 is the table and page 1 the "no data" text; refresh() switches by these numbers.
    m_listStack = new QStackedWidget(content);
    m_table = new QTableView(m_listStack);
    m_table->setObjectName(QStringLiteral("kulakanTable"));
    m_model = new KulakanTableModel(m_plan, m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The highlighted row is separate from the ticks. It names the one product that the minus,
    // plus and edit buttons act on, while the ticks choose what gets ordered.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // The name takes the width left over by the other five columns, which fit their contents.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 6; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_listStack->addWidget(m_table);
    m_empty = new QLabel(m_listStack);
    m_empty->setObjectName(QStringLiteral("kulakanEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_listStack->addWidget(m_empty);
    cl->addWidget(m_listStack, 1);

    auto *qtyRow = new QHBoxLayout;
    auto *minus = new QPushButton(QStringLiteral("−"), content);
    minus->setObjectName(QStringLiteral("kulakanMinus"));
    auto *editQtyBtn = new QPushButton(QStringLiteral("Ubah Jumlah Order"), content);
    editQtyBtn->setObjectName(QStringLiteral("kulakanEditQty"));
    auto *plus = new QPushButton(QStringLiteral("+"), content);
    plus->setObjectName(QStringLiteral("kulakanPlus"));
    qtyRow->addWidget(new QLabel(QStringLiteral("Order: "), content));
    qtyRow->addWidget(minus);
    qtyRow->addWidget(editQtyBtn);
    qtyRow->addWidget(plus);
    qtyRow->addStretch(1);
    cl->addLayout(qtyRow);

    auto *bottom = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    m_count = new QLabel(content);
    m_count->setObjectName(QStringLiteral("kulakanCount"));
    m_total = new QLabel(content);
    m_total->setObjectName(QStringLiteral("kulakanTotal"));
    QFont bf = m_total->font();
    bf.setBold(true);
    m_total->setFont(bf);
    texts->addWidget(m_count);
    texts->addWidget(m_total);
    bottom->addLayout(texts, 1);
    auto *proses = new QPushButton(QStringLiteral("Proses Kulakan"), content);
    proses->setObjectName(QStringLiteral("kulakanProses"));
    proses->setIcon(Icons::icon(QStringLiteral("shopping_bag"), Qt::white));
    proses->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 16px;}")
                              .arg(LiveTheme::primary().name()));
    bottom->addWidget(proses);
    cl->addLayout(bottom);
    m_body->addWidget(content);
    column->addWidget(m_body, 1);

    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        m_plan.setSearchQuery(text);
        refresh();
    }));
    // activated fires on a choice by the user, not on changes made in code. loadInitialData() can
    // therefore clear and refill the box without overwriting the filter in the plan.
    connect(m_pemasok, qOverload<int>(&QComboBox::activated), this, ScreenGuard::slot(this, [this](int i) {
        const QVariant v = m_pemasok->itemData(i);
        // The first entry, "Semua Pemasok", carries no data. Its null value turns into an empty
        // optional, which means no supplier filter.
        m_plan.setPemasokFilter(v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong()));
        refresh();
    }));
    connect(m_selectAll, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        // Passes the rows now in the table, so the toggle is aimed at what the current tab, search
        // and supplier let through.
        m_plan.toggleSelectAll(m_model->rows());
        refresh();
    }));
    // Brings the totals and the "Semua" icon up to date after a tick. This does not loop, because
    // reset() announces a model reset and not dataChanged.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { refresh(); });
    connect(minus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        // An id of 0 stands for no current row, in which case the button does nothing. The same
        // test guards plus, edit and double click.
        if (const qint64 id = currentId()) {
            m_plan.minus(id);
            refresh();
        }
    }));
    connect(plus, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (const qint64 id = currentId()) {
            m_plan.plus(id);
            refresh();
        }
    }));
    connect(editQtyBtn, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        if (const qint64 id = currentId())
            editQty(id);
    }));
    connect(m_table, &QTableView::doubleClicked, this, ScreenGuard::slot(this, [this](const QModelIndex &) {
        if (const qint64 id = currentId())
            editQty(id);
    }));
    connect(proses, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showProcessSheet(); }));

    m_body->setCurrentIndex(0);
    // Runs from the event loop once the constructor has returned. With this as the context object,
    // the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
}

// Translates the highlighted view row through the model's snapshot to a product id. Returns 0 when
// no row is current or the row lies outside the snapshot, so 0 cannot serve as a real id here.
qint64 RekomendasiKulakanPage::currentId() const
{
    const QModelIndex i = m_table->currentIndex();
    const int r = i.isValid() ? m_model->rows().value(i.row(), -1) : -1;
    return r < 0 ? 0 : m_plan.idAt(r);
}

// Reads settings, products and suppliers into the plan, then refills the supplier box. Used for
// the first load and for the reload button, so it has to cope with a filter that is already set.
void RekomendasiKulakanPage::loadInitialData()
{
    m_loading = true;
    m_body->setCurrentIndex(0);
    try {
        const RekomendasiKulakan::Settings settings = RekomendasiKulakan::readSettings();
        AppRegistry *reg = AppRegistry::current();
        ProdukQuery q;
        q.isActive = 1;
        q.sortBy = QStringLiteral("most_sold");
        q.isSewa = 0;
        RowTable produk = reg->get<BaseProdukRepository>().queryProducts(q);
        // Every supplier: the filter and the badges must know them all.
        Rows pemasok = reg->get<BasePemasokRepository>().getPemasok(INT_MAX);
        // Called only after both queries have succeeded, so a query that throws leaves the plan's
        // earlier data in place.
        m_plan.load(std::move(produk), std::move(pemasok), settings);
    } catch (const std::exception &e) {
        // Has to be cleared before refresh(), which picks the visible page from this flag;
        // otherwise the spinner would stay up behind the error message.
        m_loading = false;
        refresh();
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat data produk: ") + errorText(e));
        return;
    }
    m_loading = false;
    m_pemasok->clear();
    m_pemasok->addItem(QStringLiteral("Semua Pemasok"));
    // Index 0 is the "Semua Pemasok" entry and stays the choice unless the filtered supplier turns
    // up in the loop.
    int current = 0;
    for (const Row &p : m_plan.pemasok()) {
        // An entry without an id could not be used as a filter value.
        if (p.value(QStringLiteral("id")).isNull())
            continue;
        const QString nama = p.value(QStringLiteral("nama")).toString();
        const qint64 id = rowval::textform::integer(p.value(QStringLiteral("id")));
        m_pemasok->addItem(nama.isEmpty() ? QStringLiteral("-") : nama, id);
        // An unset filter equals no id. If the filter is 7 and supplier 7 is the second one added,
        // the box holds three entries by now and current becomes 2.
        if (m_plan.pemasokFilter() == id)
            current = m_pemasok->count() - 1;
    }
    m_pemasok->setCurrentIndex(current);
    // Reached with no filter set, or when the filtered supplier is gone from the new list.
    // Clearing the filter keeps the plan in step with the box, which shows "Semua Pemasok".
    if (current == 0)
        m_plan.setPemasokFilter(std::nullopt);
    refresh();
}

// Redraws everything that depends on the plan. It is meant to follow each change to the plan, and
// it changes nothing in the plan itself.
void RekomendasiKulakanPage::refresh()
{
    m_body->setCurrentIndex(m_loading ? 0 : 1);
    // setChecked() does not emit clicked, so this cannot start the tab slots again.
    for (int i = 0; i < 3; ++i)
        m_tabs[i]->setChecked(m_plan.activeTab() == QLatin1String(kTabKeys[i]));
    // Must be read before the reset, which clears the table's current index and replaces the rows
    // that currentId() looks in.
    const qint64 keep = currentId();
    m_model->reset();
    // Finds the remembered product by id, because its position may have moved. If the filters now
    // hide it, no row is current and the quantity buttons stay idle until the user picks one.
    for (int i = 0; i < m_model->rows().size(); ++i) {
        if (keep && m_plan.idAt(m_model->rows()[i]) == keep)
            m_table->setCurrentIndex(m_model->index(i, 0));
    }
    // Judged on the visible rows, the same list that the button's slot hands to toggleSelectAll().
    const bool all = m_plan.allSelected(m_model->rows());
    m_selectAll->setIcon(Icons::icon(
        all ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"), LiveTheme::primary()));
    if (m_model->rows().isEmpty()) {
        m_empty->setText(QStringLiteral("Stok Aman / Tidak Ada Data\n\n")
            + (m_plan.activeTab() == QLatin1String("kritis")
                    ? QStringLiteral("Tidak ada produk dengan stok kritis pada filter ini. Anda bisa beralih ke tab "
                                     "\"Semua Barang\" untuk menambah daftar belanja manual.")
                    : QStringLiteral("Produk tidak ditemukan.")));
        m_listStack->setCurrentIndex(1);
    } else {
        m_listStack->setCurrentIndex(0);
    }
    // Count and total are asked from the plan without passing the table's rows, unlike the "Semua"
    // state above.
    m_count->setText(QString::number(m_plan.selectedItems().size()) + QStringLiteral(" Macam Barang Dipilih"));
    m_total->setText(Rupiah::format(m_plan.totalEstimasiModal()));
}

// Opens a dialog to type the order quantity of one product. It takes the id and not a row number,
// because the table may be rebuilt while the dialog is open.
void RekomendasiKulakanPage::editQty(qint64 id)
{
    // Stays empty if no product has this id; the title then falls back to the general text.
    QVariantMap row;
    for (qsizetype r = 0; r < m_plan.produk().rowCount(); ++r) {
        if (m_plan.idAt(r) == id)
            row = m_plan.produk().row(r);
    }
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("kulakanQtyDialog"));
    const QVariant nama = row.value(QStringLiteral("nama"));
    dialog->setWindowTitle(nama.isNull() ? QStringLiteral("Ubah Jumlah Order") : nama.toString());
    auto *form = new QFormLayout(dialog);
    // The quantity as it reads back: a rounded one would be stored on "Simpan".
    auto *field = new QLineEdit(TypedNumber::quantityText(m_plan.orderQty(id)), dialog);
    field->setObjectName(QStringLiteral("kulakanQtyField"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(QStringLiteral("Jumlah Kulakan (") + RekomendasiKulakan::unitText(row) + u')', field);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *batal = buttons->addButton(QStringLiteral("Batal"), QDialogButtonBox::RejectRole);
    batal->setObjectName(QStringLiteral("kulakanQtyBatal"));
    auto *simpan = buttons->addButton(QStringLiteral("Simpan"), QDialogButtonBox::AcceptRole);
    simpan->setObjectName(QStringLiteral("kulakanQtySimpan"));
    // Makes Enter in the field save the quantity.
    simpan->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The field belongs to the dialog, which is deleted on close, so its text is taken before
    // accept(). refresh() comes last to show the new quantity and estimate.
    connect(buttons, &QDialogButtonBox::accepted, this, ScreenGuard::slot(this, [this, dialog, field, id] {
        m_plan.applyQtyText(id, field->text());
        dialog->accept();
        refresh();
    }));
    form->addRow(buttons);
    // open() returns at once and does not wait for an answer; the result arrives through the
    // button signals. Focus and selection can therefore be set afterwards, and typing replaces the
    // old number.
    dialog->open();
    field->setFocus();
    field->selectAll();
}

// Offers four ways to use the ticked products, each shown as a card. With nothing ticked it warns
// and opens no sheet, so the actions receive at least one item.
void RekomendasiKulakanPage::showProcessSheet()
{
    // The actions capture this list by value, so they use the items and quantities as they were
    // when the sheet opened.
    const Rows items = m_plan.selectedItems();
    if (items.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Pilih minimal 1 produk untuk diproses kulakan."));
        return;
    }
    const QString pemasokName = m_plan.pemasokFilterName();
    auto *sheet = new QDialog(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setObjectName(QStringLiteral("kulakanProsesSheet"));
    sheet->setWindowTitle(QStringLiteral("Pilih Aksi Kulakan (Smart PO)"));
    auto *l = new QVBoxLayout(sheet);
    auto *title = new QLabel(QStringLiteral("Pilih Aksi Kulakan (Smart PO)"), sheet);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    l->addWidget(title);
    l->addWidget(new QLabel(QString::number(items.size()) + QStringLiteral(" Macam Barang \u2022 Est. ")
            + Rupiah::format(m_plan.totalEstimasiModal()),
        sheet));
    // One card per entry. The key ends up in the card's object name, and an empty badge leaves the
    // badge out.
    struct Option {
        const char *key;
        QColor colour;
        const char *icon;
        QString title;
        QString badge;
        QString description;
        std::function<void()> action;
    };
    // Three of the actions need the page and check this pointer, which becomes null if the page is
    // destroyed. The thermal print works from its copied items and supplier name alone.
    QPointer<RekomendasiKulakanPage> self(this);
    const Option options[4] = {
        { "wa", QColor(0x43, 0xa0, 0x47), "chat", QStringLiteral("Kirim Pesanan (PO) ke WA Supplier"),
            QStringLiteral("Populer"),
            QStringLiteral("Format daftar pesanan rapi & kirim langsung ke WhatsApp pemasok"),
            [self, items] {
                if (self)
                    self->showWhatsAppPoDialog(items);
            } },
        { "pembelian", QColor(0x1e, 0x88, 0xe5), "receipt_long",
            QStringLiteral("Masukkan ke Faktur Pembelian (1-Klik)"), QStringLiteral("Cepat"),
            QStringLiteral("Langsung isi keranjang Pembelian tanpa perlu ketik/scan ulang"),
            [self, items] {
                if (self)
                    self->transferToPembelian(items);
            } },
        { "thermal", QColor(0x39, 0x49, 0xab), "print", QStringLiteral("Cetak Struk Daftar Belanja (Thermal)"),
            QString(), QStringLiteral("Cetak kertas daftar belanja lengkap dengan kotak ceklis [ ]"),
            [items, pemasokName] { PrinterHelper::cetakDaftarKulakan(items, pemasokName); } },
        { "pdf", QColor(0xf4, 0x51, 0x1e), "picture_as_pdf", QStringLiteral("Export PDF Daftar Kulakan (A4)"),
            QString(), QStringLiteral("Simpan atau cetak dokumen PO ukuran penuh"),
            [self, items, pemasokName] {
                if (self)
                    self->exportPdf(items, pemasokName);
            } },
    };
    for (const Option &o : options) {
        auto *card = new QPushButton(sheet);
        card->setObjectName(QStringLiteral("kulakanAksi_") + QLatin1String(o.key));
        card->setMinimumHeight(60);
        // Tints the card with its own colour at an alpha of 25 out of 255, about a tenth, and
        // draws the border in the full colour.
        card->setStyleSheet(QStringLiteral("QPushButton{background:rgba(%1,%2,%3,25);border:1px solid %4;"
                                           "border-radius:10px;text-align:left;}")
                                .arg(o.colour.red())
                                .arg(o.colour.green())
                                .arg(o.colour.blue())
                                .arg(o.colour.name()));
        auto *row = new QHBoxLayout(card);
        auto *icon = new QLabel(card);
        icon->setPixmap(Icons::pixmap(QString::fromLatin1(o.icon), o.colour, 24));
        // Without this the label could pick up the card's border and tint a second time, since the
        // style sheet set on the card also applies to its children.
        icon->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        // The label is rich text, so the title is escaped; a plain "&" would otherwise be read as
        // markup.
        QString head = QStringLiteral("<b>") + o.title.toHtmlEscaped() + QStringLiteral("</b>");
        if (!o.badge.isEmpty())
            head += QStringLiteral(" <span style=\"background:%1;color:white;\">&nbsp;%2&nbsp;</span>")
                        .arg(o.colour.name(), o.badge);
        auto *t = new QLabel(head, card);
        t->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        auto *d = new QLabel(o.description, card);
        d->setStyleSheet(QStringLiteral("border:none;background:transparent;color:#616161;"));
        texts->addWidget(t);
        texts->addWidget(d);
        row->addLayout(texts, 1);
        auto *chev = new QLabel(card);
        chev->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 20));
        chev->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        row->addWidget(chev);
        // A copy, because the options array ends with this function while the slot runs later.
        const auto action = o.action;
        connect(card, &QPushButton::clicked, this, ScreenGuard::slot(this, [sheet, action] {
            // Closes the sheet first so that a dialog or message from the action does not open on
            // top of it. Deletion on close is deferred, so the card is still there while its slot
            // runs.
            sheet->close();
            action();
        }));
        l->addWidget(card);
    }
    auto *tutup = new QPushButton(QStringLiteral("Tutup"), sheet);
    tutup->setObjectName(QStringLiteral("kulakanSheetTutup"));
    connect(tutup, &QPushButton::clicked, sheet, &QDialog::close);
    l->addWidget(tutup);
    sheet->resize(480, sheet->sizeHint().height());
    sheet->open();
}

// Shows the order text with an editable recipient, and lets the user copy it or open it in
// WhatsApp.
void RekomendasiKulakanPage::showWhatsAppPoDialog(const Rows &items)
{
    // With a supplier filter active, that supplier's name and number fill the fields at the start;
    // otherwise they begin empty.
    const std::optional<Row> initial
        = m_plan.pemasokFilter() ? m_plan.pemasokById(*m_plan.pemasokFilter()) : std::nullopt;
    const QString namaToko = m_plan.settings().namaToko;
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("kulakanWaDialog"));
    dialog->setWindowTitle(QStringLiteral("Kirim PO ke WhatsApp Supplier"));
    auto *l = new QVBoxLayout(dialog);
    auto *name = new QLineEdit(initial ? initial->value(QStringLiteral("nama")).toString() : QString(), dialog);
    name->setObjectName(QStringLiteral("kulakanWaNama"));
    name->setPlaceholderText(QStringLiteral("Nama Supplier / Tujuan"));
    auto *phone = new QLineEdit(initial ? initial->value(QStringLiteral("no_hp")).toString() : QString(), dialog);
    phone->setObjectName(QStringLiteral("kulakanWaHp"));
    phone->setPlaceholderText(QStringLiteral("Nomor WhatsApp Supplier (Contoh: 0812xxx)"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto *preview = new QPlainTextEdit(dialog);
    preview->setObjectName(QStringLiteral("kulakanWaPreview"));
    preview->setReadOnly(true);
    // Captures by value, which copies the whole item list even though the parameter is a
    // reference. The preview can thus be rebuilt long after this function has returned.
    auto update = [=] {
        preview->setPlainText(
            RekomendasiKulakan::poText(items, name->text().trimmed(), namaToko, QDate::currentDate()));
    };
    if (!m_plan.pemasok().isEmpty()) {
        auto *pick = new QComboBox(dialog);
        pick->setObjectName(QStringLiteral("kulakanWaPemasok"));
        // Carries no data, so picking it gives an empty map and the slot leaves the typed name and
        // number alone.
        pick->addItem(QStringLiteral("Pilih dari Data Pemasok"));
        for (const Row &p : m_plan.pemasok()) {
            const QString hp = p.value(QStringLiteral("no_hp")).toString();
            pick->addItem(p.value(QStringLiteral("nama")).toString() + QStringLiteral(" (")
                    + (hp.isEmpty() ? QStringLiteral("-") : hp) + u')',
                p);
            // Runs after addItem(), so the last index is this supplier. Setting it in code does
            // not emit activated, which is fine because the fields already hold these values.
            if (initial && initial->value(QStringLiteral("id")) == p.value(QStringLiteral("id")))
                pick->setCurrentIndex(pick->count() - 1);
        }
        connect(pick, qOverload<int>(&QComboBox::activated), dialog, [=](int i) {
            const QVariantMap p = pick->itemData(i).toMap();
            if (p.isEmpty())
                return;
            // Setting the name also rebuilds the preview through textChanged. The phone field has
            // no such connection, as the number is not part of the message.
            name->setText(p.value(QStringLiteral("nama")).toString());
            phone->setText(p.value(QStringLiteral("no_hp")).toString());
        });
        l->addWidget(pick);
    }
    l->addWidget(new QLabel(QStringLiteral("Nama Supplier / Tujuan"), dialog));
    l->addWidget(name);
    l->addWidget(new QLabel(QStringLiteral("Nomor WhatsApp Supplier (Contoh: 0812xxx)"), dialog));
    l->addWidget(phone);
    l->addWidget(new QLabel(QStringLiteral("Pratinjau Pesan PO:"), dialog));
    l->addWidget(preview, 1);
    connect(name, &QLineEdit::textChanged, dialog, update);
    // Needed for the first preview: the starting name was set before the connection existed.
    update();
    auto *buttons = new QHBoxLayout;
    auto *salin = new QPushButton(QStringLiteral("Salin Teks"), dialog);
    salin->setObjectName(QStringLiteral("kulakanWaSalin"));
    auto *buka = new QPushButton(QStringLiteral("Buka WhatsApp"), dialog);
    buka->setObjectName(QStringLiteral("kulakanWaBuka"));
    buttons->addWidget(salin);
    buttons->addStretch(1);
    buttons->addWidget(buka);
    l->addLayout(buttons);
    QPointer<RekomendasiKulakanPage> self(this);
    connect(salin, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, preview] {
        QApplication::clipboard()->setText(preview->toPlainText());
        AwesomeHelper::success(this, QStringLiteral("Teks PO berhasil disalin ke clipboard!"));
    }));
    connect(buka, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, dialog, preview, phone] {
        // Text and number are read before the dialog is closed, since both widgets go away with
        // it.
        const QString text = preview->toPlainText();
        const QUrl url = RekomendasiKulakan::waLink(RekomendasiKulakan::waNumber(phone->text()), text);
        dialog->close();
        auto *launcher = PlatformPlugins::get<UrlLauncherPlugin>();
        // Each step depends on the one before: a launcher exists, it accepts the link, and the
        // launch succeeds. If one fails, the message goes to the clipboard and the user is told.
        if (launcher && launcher->canLaunch(url) && launcher->launch(url))
            return;
        QApplication::clipboard()->setText(text);
        AwesomeHelper::info(this, QStringLiteral("WhatsApp tidak terdeteksi, pesan PO telah disalin ke Clipboard."));
    }));
    dialog->resize(520, 560);
    dialog->open();
}

// Fills the shared purchase cart and then opens the purchase screen, which shows that same
// controller. An exception leaves through the error message, so neither the success text nor the
// new screen appears.
void RekomendasiKulakanPage::transferToPembelian(const Rows &items)
{
    try {
        PembelianController &c = AppRegistry::current()->get<PembelianController>();
        // Only an active supplier filter supplies a supplier; without one the transfer gets an
        // empty optional.
        const std::optional<Row> supplier
            = m_plan.pemasokFilter() ? m_plan.pemasokById(*m_plan.pemasokFilter()) : std::nullopt;
        RekomendasiKulakan::transfer(c, items, supplier);
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat ke halaman Pembelian: ") + errorText(e));
        return;
    }
    AwesomeHelper::success(
        this, QString::number(items.size()) + QStringLiteral(" barang berhasil dimasukkan ke Faktur Pembelian!"));
    // Without a navigator around this page no screen opens, but the transferred lines remain in
    // the controller.
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(new PembelianPage);
}

// Prepares the content of the PDF here and hands ExportHelper a function that writes it.
void RekomendasiKulakanPage::exportPdf(const Rows &items, const QString &pemasokName)
{
    try {
        const auto &user = AuthService::currentUser();
        // The label used when nobody is signed in.
        const QString by = user ? user->fullName : QStringLiteral("Admin/Zorvo");
        // Taken once so that the period line and the file name agree; an export at 14:07 gets a
        // name ending in "_1407.pdf".
        const QDateTime now = QDateTime::currentDateTime();
        // The rows, period and summary are computed now, inside the try block, and stored in the
        // function. It refers to neither the page nor the items, so it does not depend on how long
        // they live.
        ExportHelper::PdfBuild build
            = [rows = RekomendasiKulakan::pdfRows(items), period = RekomendasiKulakan::pdfPeriod(now, pemasokName),
                  ringkasan = RekomendasiKulakan::pdfRingkasan(items, by)](QIODevice &out, ExportProgress *progress) {
                  PDFHelper::writePDF(out, rows, RekomendasiKulakan::pdfHeaders(),
                      QStringLiteral("DAFTAR BELANJA KULAKAN (PURCHASE ORDER)"), period, ringkasan, progress);
              };
        const QString name = QStringLiteral("Daftar_Kulakan_") + now.toString(QStringLiteral("yyyyMMdd_HHmm"))
            + QStringLiteral(".pdf");
        ExportHelper::printPdf(this, std::move(build), name);
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membuat PDF: ") + errorText(e));
    }
}
