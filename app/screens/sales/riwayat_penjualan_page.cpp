/*
 * Lists the recorded sales that match a search text, a date range and a set of cash types, and
 * opens a sale's detail page on click. A filter change ends in loadData(), which starts a numbered
 * background read; only the answer with the latest number reaches the model, and showRows() then
 * brings the list, summary and placeholder in line. Typing goes through a short timer first, while
 * dates, cash types and reset load directly. The read works on copies of the filter values, so
 * these may change while it runs.
 */
#include "riwayat_penjualan_page.h"

#include "database/db_error.h"
#include "detail_penjualan_page.h"
#include "formats/rupiah.h"
#include "repositories/base/base_transaksi_repository.h"
#include "sales_history/riwayat_model.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "services/read_job.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A borrowed reference for queries that finish within the call. The background read takes
// sharedHistoryRepo() instead, since it can outlast the caller.
BaseTransaksiRepository &historyRepo()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

// Kept alive by a read running on its own thread.
std::shared_ptr<BaseTransaksiRepository> sharedHistoryRepo()
{
    // Without a registry this throws instead of following a null pointer. loadData() calls it
    // before raising m_loading, so a failure here does not leave the page waiting for a read that
    // never started.
    AppRegistry *registry = AppRegistry::current();
    if (!registry)
        throw DbError(QStringLiteral("Database belum dibuka."));
    return registry->shared<BaseTransaksiRepository>();
}

// One sale card, painted from the model's roles.
class RiwayatDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // One height for all rows, as the list's uniform item sizes require. Of the 84 pixels, 60
        // remain for content after the margins of 4 and 8 on both sides, enough for the three text
        // lines up to a line height of 18: 3 * 18 + 4 = 58.
        return QSize(option.rect.width(), 84);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Undone by restore() at the end, because the view paints other rows with the same
        // painter.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(12, 4, -12, -4);
        p->setPen(QPen(QColor(0xe0, 0xe0, 0xe0)));
        p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xf5, 0xf8, 0xff) : QColor(Qt::white));
        p->drawRoundedRect(card, 8, 8);
        const bool hutang = index.data(RiwayatModel::HutangRole).toBool();
        const bool sewa = index.data(RiwayatModel::SewaRole).toBool();
        QFont bold = option.font;
        bold.setBold(true);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        const QRect inner = card.adjusted(14, 8, -14, -8);
        const QFontMetrics fm(bold);
        const int lh = fm.height();
        // Left: invoice, customer, date and cash type.
        p->setFont(bold);
        p->setPen(QColor(0x21, 0x21, 0x21));
        // Three fifths go to the invoice texts and the rest to the amounts. A 400-pixel row has an
        // inner width of 348, so the left part gets 208 and the right 140. Texts on the left are
        // elided to that width and cannot run under the total.
        const int leftWidth = inner.width() * 3 / 5;
        p->drawText(QRect(inner.left(), inner.top(), leftWidth, lh), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(index.data(RiwayatModel::NoFakturRole).toString(), Qt::ElideRight, leftWidth));
        p->setFont(option.font);
        const QFontMetrics nm(option.font);
        p->drawText(QRect(inner.left(), inner.top() + lh + 2, leftWidth, lh), Qt::AlignLeft | Qt::AlignVCenter,
            nm.elidedText(index.data(RiwayatModel::NamaRole).toString(), Qt::ElideRight, leftWidth));
        p->setFont(small);
        p->setPen(QColor(0x75, 0x75, 0x75));
        QString meta = index.data(RiwayatModel::TanggalRole).toString();
        // The separator is added only with a cash type, so a sale without one does not end in a
        // dangling dot.
        const QString kas = index.data(RiwayatModel::JenisKasRole).toString();
        if (!kas.isEmpty())
            meta += QStringLiteral(" • ") + kas;
        p->drawText(QRect(inner.left(), inner.top() + 2 * lh + 4, leftWidth, lh), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(meta, Qt::ElideRight, leftWidth));
        // Right: total, status chips and what was paid on a debt.
        p->setFont(bold);
        p->setPen(LiveTheme::primary());
        const QRect right(inner.left() + leftWidth, inner.top(), inner.width() - leftWidth, lh);
        p->drawText(
            right, Qt::AlignRight | Qt::AlignVCenter, Rupiah::format(index.data(RiwayatModel::TotalRole).toDouble()));
        int chipRight = inner.right();
        // Chips are laid from right to left, and chipRight carries the free edge from one call to
        // the next. With chipRight at 300 and a width of 60 the chip covers 241 to 300, and the
        // next one ends at 235. The call order below is therefore the order from the right edge.
        // The lambda leaves its own pen, brush and font set.
        const auto chip = [&](const QString &text, const QColor &color) {
            const QFontMetrics cm(small);
            const int w = cm.horizontalAdvance(text) + 14;
            const QRect r(chipRight - w + 1, inner.top() + lh + 4, w, cm.height() + 4);
            p->setPen(Qt::NoPen);
            p->setBrush(color.lighter(185));
            p->drawRoundedRect(r, 6, 6);
            p->setPen(color);
            p->setFont(small);
            p->drawText(r, Qt::AlignCenter, text);
            chipRight = r.left() - 6;
        };
        // A sale whose digital order has no outcome yet is not settled, and
        // one whose order failed owes the customer a refund.
        const auto ppob = RiwayatModel::PpobState(index.data(RiwayatModel::PpobRole).toInt());
        if (ppob == RiwayatModel::PpobState::Pending)
            chip(QStringLiteral("PENDING"), QColor(0xef, 0x6c, 0x00));
        else if (ppob == RiwayatModel::PpobState::Failed)
            chip(QStringLiteral("PPOB GAGAL"), QColor(0xc6, 0x28, 0x28));
        // "LUNAS" needs both no debt and no digital order state, so a pending order never appears
        // as paid. A debt is always shown: with a pending order the card has "PENDING" at the edge
        // and "HUTANG" to its left.
        if (hutang || ppob == RiwayatModel::PpobState::None)
            chip(hutang ? QStringLiteral("HUTANG") : QStringLiteral("LUNAS"),
                hutang ? QColor(0xc6, 0x28, 0x28) : QColor(0x2e, 0x7d, 0x32));
        if (sewa)
            chip(QStringLiteral("SEWA"), QColor(0xef, 0x6c, 0x00));
        if (hutang) {
            // Font and pen are set again because the chips changed them.
            p->setFont(small);
            p->setPen(QColor(0x75, 0x75, 0x75));
            p->drawText(QRect(right.left(), inner.top() + 2 * lh + 4, right.width(), lh),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Bayar: ") + Rupiah::format(index.data(RiwayatModel::BayarRole).toDouble()));
        }
        p->restore();
    }
};

// Returns a button without a caption. refreshFilterBar() writes the captions, so a further filter
// button needs a line there.
QPushButton *filterButton(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon, LiveTheme::primary()), QString(), parent);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    return b;
}

} // namespace

// Builds the filter bar, list and placeholder, connects them, and leaves the first read to the
// event loop. The list and the placeholder share the remaining space; showRows() shows one of them
// at a time.
RiwayatPenjualanPage::RiwayatPenjualanPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("riwayatPenjualanPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Riwayat Penjualan"), QStringLiteral("riwayatBack"), this, LiveTheme::primary()));

    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("riwayatFilters"));
    auto *fcol = new QVBoxLayout(filters);
    fcol->setContentsMargins(12, 12, 12, 4);
    fcol->setSpacing(8);
    m_search = new QLineEdit(filters);
    m_search->setObjectName(QStringLiteral("riwayatSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari faktur, nama, atau HP..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(38);
    fcol->addWidget(m_search);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_awal = filterButton(QStringLiteral("riwayatTanggalAwal"), QStringLiteral("event"), filters);
    m_akhir = filterButton(QStringLiteral("riwayatTanggalAkhir"), QStringLiteral("event"), filters);
    m_kas = filterButton(QStringLiteral("riwayatKas"), QStringLiteral("account_balance_wallet"), filters);
    m_reset = new QPushButton(Icons::icon(QStringLiteral("filter_alt_off"), QColor(0xc6, 0x28, 0x28)),
        QStringLiteral("Reset Filter"), filters);
    m_reset->setObjectName(QStringLiteral("riwayatReset"));
    m_reset->setMinimumHeight(36);
    row->addWidget(m_awal, 1);
    row->addWidget(m_akhir, 1);
    row->addWidget(m_kas, 1);
    row->addWidget(m_reset);
    fcol->addLayout(row);
    m_summary = new QLabel(filters);
    m_summary->setObjectName(QStringLiteral("riwayatSummary"));
    QFont sf = m_summary->font();
    sf.setBold(true);
    m_summary->setFont(sf);
    fcol->addWidget(m_summary);
    column->addWidget(filters);

    m_model = new RiwayatModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("riwayatList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RiwayatDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Spares the view from measuring each row, which counts with a long history; it relies on the
    // delegate's fixed height.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    column->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Belum ada transaksi"), this);
    m_empty->setObjectName(QStringLiteral("riwayatEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    column->addWidget(m_empty, 1);

    // A burst of keystrokes becomes one query for the last text.
    m_searchDelay = new QTimer(this);
    m_searchDelay->setObjectName(QStringLiteral("riwayatSearchDelay"));
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(150);
    connect(m_searchDelay, &QTimer::timeout, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // The reset button follows the text at once, only the query waits. start() on a running timer
    // begins the interval anew: keys at 0, 100 and 200 ms lead to one load at 350 ms.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refreshFilterBar();
        m_searchDelay->start();
    });
    connect(m_awal, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pickDate(true); }));
    connect(m_akhir, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { pickDate(false); }));
    connect(m_kas, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openKasSelector(); }));
    connect(m_reset, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { resetFilter(); }));
    connect(m_list, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { openRow(index.row()); }));

    // Gives the filter buttons their first captions and hides the reset button, as no filter is
    // set yet.
    refreshFilterBar();
    auth_ui::setUpButtons(this);
    // Runs after the constructor has returned. The cash types are read first, in a guard of their
    // own, so that a failure there does not stop loadData().
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
        // Without the cash types the sales are still listed.
        ScreenGuard::run(this, [this] { loadKas(); });
        loadData();
    }));
}

// Returns before the rows are there; isBusy() tells when they have settled. Calls may overlap,
// since each new one makes the answers of the earlier ones void.
void RiwayatPenjualanPage::loadData()
{
    // The read below takes the current search text, so a pending timer would only repeat it, for
    // example when a date is picked within 150 ms of the last key.
    m_searchDelay->stop();
    RiwayatFilter filter;
    // An invalid date means no limit was chosen, and the filter's own default stays. A chosen date
    // is passed as 00:00 of that day, for the end of the range as well.
    if (m_tanggalAwal.isValid())
        filter.tanggalAwal = QDateTime(m_tanggalAwal, QTime(0, 0));
    if (m_tanggalAkhir.isValid())
        filter.tanggalAkhir = QDateTime(m_tanggalAkhir, QTime(0, 0));
    filter.selectedKas = m_selectedKas;
    // Every sale of years of history takes a while: read off the window's
    // thread, and only the newest request (the last keystroke) is shown.
    std::shared_ptr<BaseTransaksiRepository> repo = sharedHistoryRepo();
    // If "a" starts read 1 and "ab" read 2, m_generation is 2 when answer 1 arrives, and it is
    // dropped. Without the number a slow early read could overwrite the later result.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Called before the read starts, so an empty list changes to the loading text; rows already
    // shown stay visible meanwhile.
    showRows();
    ReadJob::start(
        this,
        [this, generation, repo = std::move(repo), search = m_search->text().trimmed(), filter]() -> ReadJob::Apply {
            // This part touches only the repository and the captured copies. Whatever belongs to
            // the page waits for the returned function, so widgets and model are not used from the
            // reading thread. The shared pointer carries the table across without copying it.
            auto rows = std::make_shared<RowTable>(repo->getRiwayatTable(search, filter));
            return [this, generation, rows] {
                // An outdated answer leaves m_loading alone too, because the newer read is still
                // under way and will lower it.
                if (generation != m_generation)
                    return;
                // The table is given away here, so the function is good for one call.
                m_model->setTable(std::move(*rows));
                m_loading = false;
                showRows();
            };
        },
        [this, generation](const QString &why) {
            // The failure of an overtaken read is not reported, as its result would have been
            // dropped anyway.
            if (generation != m_generation)
                return;
            // A failed query keeps what was shown.
            m_loading = false;
            showRows();
            // Only the message text comes back from the read, so it is wrapped in a DbError again
            // for report(), which takes an exception.
            ScreenGuard::report(this, std::make_exception_ptr(DbError(why)));
        });
}

// Counts the waiting keystroke timer as well: between the last key and the start of its query
// m_loading is still false, though the list is already out of date.
bool RiwayatPenjualanPage::isBusy() const
{
    return m_loading || m_searchDelay->isActive();
}

// Derives the view from m_loading and the model's rows. It has to be called after either changes.
void RiwayatPenjualanPage::showRows()
{
    // While a first load runs the summary is left as it is, so it does not claim 0 sales before
    // the answer is known. With old rows on screen it goes on describing those.
    if (!m_loading || m_model->rowCount() > 0)
        m_summary->setText(QString::number(m_model->rowCount()) + QStringLiteral(" transaksi • Total ")
            + Rupiah::format(m_model->sum()));
    const bool empty = m_model->rowCount() == 0;
    m_empty->setText(m_loading ? QStringLiteral("Memuat riwayat...") : QStringLiteral("Belum ada transaksi"));
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

// Fills the names offered by openKasSelector(). The list is cleared first, so a repeated load adds
// no duplicates, and a failed one leaves no names to choose from.
void RiwayatPenjualanPage::loadKas()
{
    m_kasNames.clear();
    for (const Row &r : historyRepo().getJenisKasList(true))
        m_kasNames << r.value(QStringLiteral("nama")).toString();
}

// Sets one end of the range; an invalid date removes that limit. The caption is refreshed before
// the load, so it is right even if the load fails.
void RiwayatPenjualanPage::setTanggal(bool awal, const QDate &date)
{
    (awal ? m_tanggalAwal : m_tanggalAkhir) = date;
    refreshFilterBar();
    loadData();
}

// Replaces the whole selection. An empty list is the state the button calls "Semua Kas".
void RiwayatPenjualanPage::setSelectedKas(const QStringList &names)
{
    m_selectedKas = names;
    refreshFilterBar();
    loadData();
}

// Opens the calendar without blocking and returns at once; the result arrives through the accepted
// handler. The dialog deletes itself on closing, so nothing may keep a pointer to it.
void RiwayatPenjualanPage::pickDate(bool awal)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("riwayatDateDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(awal ? QStringLiteral("Tanggal Awal") : QStringLiteral("Tanggal Akhir"));
    auto *col = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("riwayatCalendar"));
    const QDate current = awal ? m_tanggalAwal : m_tanggalAkhir;
    // Starts from the date already set, or from today when that end of the range is open.
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    calendar->setMaximumDate(QDate::currentDate().addYears(1));
    col->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("riwayatDateButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Pilih"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("riwayatDateOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Batal"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("riwayatDateCancel"));
    col->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, ScreenGuard::slot(this, [this, dialog, calendar, awal] {
        // The date is copied out before accept(), which closes the dialog and so schedules the
        // calendar's deletion.
        const QDate picked = calendar->selectedDate();
        dialog->accept();
        setTanggal(awal, picked);
    }));
    dialog->open();
}

// Each tick is applied and loaded immediately, so "Selesai" only closes the dialog and there is no
// cancel. Loads started by quick ticks overtake one another through m_generation.
void RiwayatPenjualanPage::openKasSelector()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("riwayatKasDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Pilih Jenis Kas"));
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Pilih Jenis Kas"), dialog);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    col->addWidget(title);
    for (const QString &name : std::as_const(m_kasNames)) {
        auto *box = new QCheckBox(name, dialog);
        box->setObjectName(QStringLiteral("riwayatKas_") + name);
        box->setChecked(m_selectedKas.contains(name));
        col->addWidget(box);
        connect(box, &QCheckBox::toggled, this, ScreenGuard::slot(this, [this, name](bool on) {
            // Starts from the selection as it is at the moment of the tick, not when the dialog
            // opened, so several ticks add up. With "A" chosen, ticking "B" gives A and B, and
            // unticking "A" then leaves B.
            QStringList next = m_selectedKas;
            if (on && !next.contains(name))
                next << name;
            else if (!on)
                next.removeAll(name);
            setSelectedKas(next);
        }));
    }
    auto *done = new QPushButton(QStringLiteral("Selesai"), dialog);
    done->setObjectName(QStringLiteral("riwayatKasDone"));
    col->addWidget(done);
    connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
}

// Clears the four filter values together and loads once for all of them.
void RiwayatPenjualanPage::resetFilter()
{
    m_tanggalAwal = {};
    m_tanggalAkhir = {};
    m_selectedKas.clear();
    // With its signals blocked the field does not start the delay timer while it is cleared. The
    // textChanged handler is skipped as well, so refreshFilterBar() is called by hand below.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    refreshFilterBar();
    loadData();
}

// Writes the captions from the filter fields and changes no filter itself. It must run after a
// change to them, or the buttons show old values.
void RiwayatPenjualanPage::refreshFilterBar()
{
    const auto dateText = [](const QDate &d, const QString &none) {
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : none;
    };
    m_awal->setText(dateText(m_tanggalAwal, QStringLiteral("Tanggal Awal")));
    m_akhir->setText(dateText(m_tanggalAkhir, QStringLiteral("Tanggal Akhir")));
    m_kas->setText(m_selectedKas.isEmpty() ? QStringLiteral("Semua Kas")
                                           : QString::number(m_selectedKas.size()) + QStringLiteral(" Kas"));
    // The search text is trimmed as in loadData(), so spaces alone do not count as a filter and do
    // not bring up the button.
    m_reset->setVisible(m_tanggalAwal.isValid() || m_tanggalAkhir.isValid() || !m_selectedKas.isEmpty()
        || !m_search->text().trimmed().isEmpty());
}

void RiwayatPenjualanPage::openRow(int row)
{
    AppNavigator *nav = AppNavigator::of(this);
    // Without a navigator or with a row outside the list nothing is created, so no page is left
    // without an owner.
    if (!nav || row < 0 || row >= m_model->rowCount())
        return;
    // Only the sale's id is handed over, so the page does not depend on this model, whose rows may
    // be replaced while it is open.
    auto *page = new DetailPenjualanPage(m_model->index(row).data(RiwayatModel::IdRole).toLongLong());
    // Back from the detail by whatever means (a deletion too): reload.
    QPointer<RiwayatPenjualanPage> self(this);
    // The connection ends with this page, and the QPointer covers the time in which it is being
    // torn down. The handler must not use the detail page, which is already in its destructor.
    connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [self] {
        if (self)
            self->loadData();
    }));
    nav->push(page);
}
