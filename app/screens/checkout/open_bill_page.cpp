/*
 * Shows parked bills as cards and passes the chosen one to the sale controller. loadOpenBills()
 * reads the rows into m_all, filterBills() copies the matches into m_filtered, and fill() rebuilds
 * the cards, the heading count and the empty notice from that copy. Typing in the search box
 * enters at the second step, so it does not query the repository again. Resuming a bill closes the
 * dialog as accepted, while cancelling one keeps it open and reloads the rows.
 */
#include "open_bill_page.h"

#include "checkout/penjualan_controller.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "repositories/base/base_transaksi_repository.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rowval;

// The first load comes last because it reads m_search and writes to m_heading, m_list and m_stack,
// which must exist by then. The controller and repository are kept by reference and have to
// outlive the page.
OpenBillPage::OpenBillPage(PenjualanController &controller, BaseTransaksiRepository &repo, QWidget *parent)
    : QDialog(parent)
    , m_c(controller)
    , m_repo(repo)
{
    setObjectName(QStringLiteral("OpenBillPage"));
    setWindowTitle(QStringLiteral("Daftar Open Bill"));
    resize(560, 620);
    auto *v = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Daftar Open Bill"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:18px;"));
    v->addWidget(title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("openBillSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari Nama Pelanggan / No Faktur..."));
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x64, 0x74, 0x8b), 18), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) { filterBills(t); });
    v->addWidget(m_search);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("openBillHeading"));
    m_heading->setStyleSheet(QStringLiteral("font-weight:bold;"));
    v->addWidget(m_heading);
    m_stack = new QStackedWidget(this);
    m_list = new QListWidget(m_stack);
    m_list->setObjectName(QStringLiteral("openBillList"));
    m_list->setSpacing(4);
    // A click anywhere on a card resumes its bill. Connected once here: the
    // list is refilled on every search, and Qt refuses a unique connection
    // of a lambda.
    connect(m_list, &QListWidget::itemClicked, this,
        ScreenGuard::slot(this, [this](QListWidgetItem *item) { resume(item->data(Qt::UserRole).toLongLong()); }));
    // The list must go in before the empty notice: fill() selects them by position, 0 for the list
    // and 1 for the notice.
    m_stack->addWidget(m_list);
    auto *empty = new QWidget(m_stack);
    auto *ev = new QVBoxLayout(empty);
    auto *ei = new QLabel(empty);
    ei->setPixmap(Icons::pixmap(QStringLiteral("receipt"), QColor(0xcb, 0xd5, 0xe1), 48));
    ev->addStretch();
    ev->addWidget(ei, 0, Qt::AlignCenter);
    auto *et = new QLabel(QStringLiteral("Tidak ada data ditemukan"), empty);
    et->setObjectName(QStringLiteral("openBillEmpty"));
    ev->addWidget(et, 0, Qt::AlignCenter);
    ev->addStretch();
    m_stack->addWidget(empty);
    v->addWidget(m_stack, 1);
    loadOpenBills();
}

// When the read throws, m_all keeps the rows of the last good load, or stays empty on the first
// one, and the error goes to the log. The current search text is applied again, so a reload after
// a cancelled bill keeps the cashier's search.
void OpenBillPage::loadOpenBills()
{
    try {
        m_all = m_repo.getOpenBills();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error loading open bills: ") + errorText(e);
    }
    filterBills(m_search->text());
}

// Matches case-insensitively on any part of the name or the invoice number, so "inv" finds
// "INV-12". Empty text keeps all rows. The text is not trimmed, so a typed space has to match too.
void OpenBillPage::filterBills(const QString &text)
{
    const QString q = text.toLower();
    m_filtered.clear();
    for (const Row &b : m_all) {
        if (q.isEmpty() || textOr(b.value(QStringLiteral("nama")), QString()).toLower().contains(q)
            || textOr(b.value(QStringLiteral("no_faktur")), QString()).toLower().contains(q))
            m_filtered.append(b);
    }
    fill();
}

void OpenBillPage::fill()
{
    m_heading->setText(QStringLiteral("Daftar Pending (%1)").arg(m_filtered.size()));
    // The cards are rebuilt from nothing; without the clear, each keystroke in the search would
    // append the matches again.
    m_list->clear();
    const QLocale id(QLocale::Indonesian, QLocale::Indonesia);
    for (const Row &b : m_filtered) {
        const qint64 billId = intOr(b.value(QStringLiteral("id")), 0);
        auto *item = new QListWidgetItem(m_list);
        // Made without a parent because setItemWidget() below hands the card to the list.
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("openBill_%1").arg(billId));
        // The selector carries the card's own object name, so the border and background do not
        // spread to the labels inside it.
        card->setStyleSheet(
            QStringLiteral("#openBill_%1{background:white;border:1px solid #e2e8f0;border-radius:10px;}").arg(billId));
        auto *h = new QHBoxLayout(card);
        auto *clock = new QLabel(card);
        clock->setPixmap(Icons::pixmap(QStringLiteral("schedule"), QColor(0xff, 0x98, 0x00), 24));
        h->addWidget(clock);
        auto *mid = new QVBoxLayout;
        const QVariant nama = b.value(QStringLiteral("nama"));
        // The fallback is for a null name; a stored empty string is shown as it is.
        auto *n = new QLabel(nama.isNull() ? QStringLiteral("Pelanggan Umum") : nama.toString(), card);
        n->setStyleSheet(QStringLiteral("font-weight:bold;"));
        mid->addWidget(n);
        const QDateTime when = IsoDate::parse(b.value(QStringLiteral("tanggal")).toString());
        // A date that cannot be parsed is shown as the current time.
        const QDateTime at = when.isValid() ? when : QDateTime::currentDateTime();
        mid->addWidget(new QLabel(textOr(b.value(QStringLiteral("no_faktur")), QString()) + QStringLiteral(" • ")
                + id.toString(at, QStringLiteral("dd MMM HH:mm")),
            card));
        h->addLayout(mid, 1);
        auto *right = new QVBoxLayout;
        auto *total = new QLabel(Rupiah::format(numberOr(b.value(QStringLiteral("total")), 0)), card);
        total->setStyleSheet(QStringLiteral("font-weight:bold;"));
        right->addWidget(total, 0, Qt::AlignRight);
        auto *del = new QToolButton(card);
        del->setObjectName(QStringLiteral("hapusBill_%1").arg(billId));
        del->setIcon(Icons::icon(QStringLiteral("delete"), QColor(0xe5, 0x39, 0x35), 20));
        del->setAutoRaise(true);
        // The id is captured by value, not the item or the card, since both go away at the next
        // fill().
        connect(del, &QToolButton::clicked, this, ScreenGuard::slot(this, [this, billId] { deleteBill(billId); }));
        right->addWidget(del, 0, Qt::AlignRight);
        h->addLayout(right);
        auto *open = new QPushButton(card);
        open->setObjectName(QStringLiteral("bukaBill_%1").arg(billId));
        open->setFlat(true);
        open->setIcon(Icons::icon(QStringLiteral("arrow_forward_ios"), QColor(0x94, 0xa3, 0xb8), 16));
        open->setToolTip(QStringLiteral("Lanjutkan"));
        connect(open, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, billId] { resume(billId); }));
        h->addWidget(open);
        // The click handler connected in the constructor reads the bill id back from this role.
        item->setData(Qt::UserRole, billId);
        // Taken once the card's layout is complete: the view sizes a row by its item's hint, not
        // by the widget placed on it.
        item->setSizeHint(card->sizeHint());
        m_list->setItemWidget(item, card);
    }
    m_stack->setCurrentIndex(m_filtered.isEmpty() ? 1 : 0);
}

void OpenBillPage::resume(qint64 id)
{
    m_c.loadOpenBill(id);
    accept();
}

// The answer arrives in the callback. After a successful cancel the rows are read again instead of
// being edited here; after a failure the list stays as it was and the error is shown.
void OpenBillPage::deleteBill(qint64 id)
{
    ConfirmDialog *ask = AwesomeHelper::confirm(this, QStringLiteral("Batalkan Bill?"),
        QStringLiteral("Bill ini akan dihapus permanen dan stok akan dikembalikan."),
        ScreenGuard::slot(this, [this, id](bool yes) {
            if (!yes)
                return;
            try {
                m_c.batalOpenBill(id);
            } catch (const std::exception &e) {
                SnackBar::show(this, QStringLiteral("Gagal menghapus: ") + errorText(e));
                return;
            }
            loadOpenBills();
            SnackBar::show(this, QStringLiteral("Bill berhasil dibatalkan"));
        }));
    // The dialog pointer is tested before its button is renamed, so a null result just skips this.
    if (ask)
        ask->setContinueText(QStringLiteral("Hapus"));
}
