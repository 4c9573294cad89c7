/*
 * Finds a recorded sale and has the checkout controller load it into the cart. A search fills the
 * model from the repository, a click on a row stores that sale's id and turns to the confirmation
 * page, and confirming hands the id to the controller. A failed load returns to the list with a
 * message, while a successful one announces the id and closes the dialog. The controller and the
 * repository are held by reference and must outlive it.
 */
#include "reload_transaksi_dialog.h"

#include "checkout/penjualan_controller.h"
#include "checkout/reload_list_model.h"
#include "repositories/base/base_transaksi_repository.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One sale: invoice number in bold above the customer and date, the total on
// the right in the accent colour.
class SaleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fixed height is what allows the list to be set to uniform item sizes; a height that
    // varied by row would break that setting.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), 56 };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // With the text removed, the style draws just the row's background and its selected or
        // hovered state. The texts are then painted by hand on top. The option must carry its
        // widget, whose style is used.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        const QString total = index.data(ReloadListModel::TotalRole).toString();
        QFont bold = option.font;
        bold.setBold(true);
        // Of the extra 24 pixels, 16 keep the total clear of the arrow and 8 separate it from the
        // texts on the left, which are cut to what remains.
        const int totalWidth = QFontMetrics(bold).horizontalAdvance(total) + 24;
        const QRect left = r.adjusted(0, 0, -totalWidth, 0);
        p->save();
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::Text));
        // The upper half of the row. A height of 56 less the margins leaves 40, so the invoice
        // number gets the top 20 and the customer and date the bottom 20.
        p->drawText(left.adjusted(0, 0, 0, -r.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(
                index.data(ReloadListModel::NoFakturRole).toString(), Qt::ElideRight, left.width()));
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        p->setFont(small);
        p->setPen(option.palette.color(QPalette::PlaceholderText));
        const QString sub = index.data(ReloadListModel::NamaRole).toString() + QStringLiteral(" · ")
            + index.data(ReloadListModel::TanggalRole).toString();
        p->drawText(left.adjusted(0, r.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(small).elidedText(sub, Qt::ElideRight, left.width()));
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::Highlight));
        p->drawText(r.adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, total);
        p->drawPixmap(r.right() - 12, r.center().y() - 6,
            Icons::icon(QStringLiteral("arrow_forward_ios"), option.palette.color(QPalette::PlaceholderText), 12)
                .pixmap(12, 12));
        p->restore();
    }
};

} // namespace

ReloadTransaksiDialog::ReloadTransaksiDialog(
    PenjualanController &controller, BaseTransaksiRepository &repo, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_repo(repo)
    , m_model(new ReloadListModel(this))
{
    setObjectName(QStringLiteral("ReloadTransaksiDialog"));
    setWindowTitle(QStringLiteral("Cari Transaksi Lama"));
    // A parent of 1280 by 800 gives a dialog of 1152 by 560; the fixed size serves when there is
    // no parent to measure.
    if (parent)
        resize(int(parent->width() * 0.9), int(parent->height() * 0.7));
    else
        resize(720, 480);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(12);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);

    // Page 0: the list.
    auto *listPage = new QWidget(m_pages);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(listPage);
    icon->setPixmap(Icons::pixmap(QStringLiteral("history"), palette().color(QPalette::Highlight), 24));
    auto *heading = new QLabel(QStringLiteral("Cari Transaksi Lama"), listPage);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    heading->setFont(hf);
    auto *close = new QPushButton(listPage);
    close->setObjectName(QStringLiteral("reloadCloseButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), palette().color(QPalette::Text)));
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Tutup"));
    title->addWidget(icon);
    title->addWidget(heading, 1);
    title->addWidget(close);
    listLayout->addLayout(title);

    m_search = new QLineEdit(listPage);
    m_search->setObjectName(QStringLiteral("reloadSearchField"));
    m_search->setPlaceholderText(QStringLiteral("No Faktur / Nama Pelanggan..."));
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    QAction *clear = m_search->addAction(
        Icons::icon(QStringLiteral("clear"), palette().color(QPalette::PlaceholderText)), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("reloadClearButton"));
    listLayout->addWidget(m_search);

    m_listState = new QStackedWidget(listPage);
    m_list = new QListView(m_listState);
    m_list->setObjectName(QStringLiteral("reloadList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SaleDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_empty = new QLabel(QStringLiteral("Tidak ada transaksi ditemukan"), m_listState);
    m_empty->setObjectName(QStringLiteral("reloadEmptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    auto *spinBox = new QWidget(m_listState);
    auto *spinLayout = new QVBoxLayout(spinBox);
    m_spinner = new CircularProgress(spinBox);
    m_spinner->setObjectName(QStringLiteral("reloadBusy"));
    m_spinner->setColor(palette().color(QPalette::Highlight));
    spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The order counts: setLoading() picks these pages by index, 0 for the list, 1 for the empty
    // notice and 2 for the spinner.
    m_listState->addWidget(m_list);
    m_listState->addWidget(m_empty);
    m_listState->addWidget(spinBox);
    m_listState->setCurrentWidget(m_empty);
    listLayout->addWidget(m_listState, 1);
    m_pages->addWidget(listPage);

    // Page 1: the confirmation.
    auto *confirmPage = new QWidget(m_pages);
    auto *confirmLayout = new QVBoxLayout(confirmPage);
    auto *confirmTitle = new QLabel(QStringLiteral("Muat Transaksi?"), confirmPage);
    confirmTitle->setFont(hf);
    m_confirmText = new QLabel(
        QStringLiteral("Transaksi ini akan dimuat ke keranjang. Keranjang saat ini akan dihapus."), confirmPage);
    m_confirmText->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Batal"), confirmPage);
    cancel->setObjectName(QStringLiteral("reloadConfirmCancel"));
    auto *load = new QPushButton(QStringLiteral("Muat"), confirmPage);
    load->setObjectName(QStringLiteral("reloadConfirmLoad"));
    // Enter belongs to the search field: no button of the dialog takes it.
    for (QPushButton *b : { close, cancel, load })
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(load);
    confirmLayout->addStretch(1);
    confirmLayout->addWidget(confirmTitle);
    confirmLayout->addWidget(m_confirmText);
    confirmLayout->addLayout(buttons);
    confirmLayout->addStretch(1);
    // Added second, so it is page 1, the index ask() turns to; the list page is 0.
    m_pages->addWidget(confirmPage);

    connect(close, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { reject(); }));
    connect(m_search, &QLineEdit::returnPressed, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // Clearing the text does not search by itself, since searches hang on Enter, so the list is
    // loaded again here.
    connect(clear, &QAction::triggered, this, ScreenGuard::slot(this, [this] {
        m_search->clear();
        loadData();
    }));
    connect(m_list, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { ask(index.row()); }));
    // The chosen id may stay behind, as ask() overwrites it before this page is shown again.
    connect(cancel, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { m_pages->setCurrentIndex(0); }));
    connect(load, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { confirm(); }));

    // The first load waits for the event loop, so the constructor returns without touching the
    // repository. A caller that needs rows at once has to call loadData() itself. With the dialog
    // as context, the timer's call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

// Turning loading off chooses between the list and the empty notice by the model's row count, so
// the model must be up to date before the call.
void ReloadTransaksiDialog::setLoading(bool on)
{
    m_isLoading = on;
    if (on)
        m_listState->setCurrentIndex(2);
    else
        m_listState->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

void ReloadTransaksiDialog::loadData()
{
    setLoading(true);
    try {
        // The query finishes before setRows() is called, so when it throws, the model still holds
        // the earlier rows. Spaces around the search text are dropped.
        m_model->setRows(m_repo.getRiwayatPenjualan(m_search->text().trimmed()));
    } catch (const std::exception &e) {
        // The list stays as it was.
        qWarning().noquote() << QStringLiteral("Error loading riwayat: ") + QString::fromUtf8(e.what());
    }
    // Outside the try block, so the spinner also goes away after a caught error, and the earlier
    // rows show again if there were some.
    setLoading(false);
}

void ReloadTransaksiDialog::ask(int row)
{
    // An invalid index has row -1 and is turned away here, as is a row past the end.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The id is kept rather than the row, so a reload of the list before the confirmation cannot
    // make it point at another sale.
    m_chosen = m_model->idAt(row);
    m_pages->setCurrentIndex(1);
}

void ReloadTransaksiDialog::confirm()
{
    // A local copy, so the id announced at the end is the one that was loaded, even if m_chosen
    // changes meanwhile.
    const qint64 id = m_chosen;
    // A guarded pointer, which turns null if the parent is destroyed while the sale is being
    // loaded.
    QPointer<QWidget> host = parentWidget();
    const bool ok = m_controller.reloadTransaksi(id);
    // Done for both outcomes: after a failure the cashier is back at the list and can choose
    // another sale.
    m_pages->setCurrentIndex(0);
    if (!ok) {
        // The cart is as it was; say so rather than close silently.
        SnackBar::show(this, QStringLiteral("Transaksi gagal dimuat"));
        return;
    }
    // The success message goes on the parent because this dialog is about to close; without a
    // parent it is left out. The failure message above goes on the dialog, which stays open.
    if (host) {
        SnackBar::Options o;
        o.durationMs = 2000;
        o.background = QColor(0x2E, 0x7D, 0x32);
        SnackBar::show(host, QStringLiteral("Transaksi berhasil dimuat ke keranjang"), o);
    }
    // Sent before accept(), so directly connected slots have run by the time the dialog reports
    // that it was accepted.
    emit loaded(id);
    accept();
}
