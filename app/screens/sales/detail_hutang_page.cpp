/*
 * Lists what one customer still owes and takes payments against it, for one invoice or for the
 * whole debt. loadDetailHutang reads the rows, keeps those still open in m_listHutang and calls
 * rebuild, which draws the page from that list alone. Both kinds of payment go through
 * amountDialog, which checks the amount, guards against paying twice and reloads the list
 * afterwards; the callers supply the limit, the texts and the write itself. The amounts on the
 * page therefore come from a fresh read after a payment and are not reduced by hand.
 */
#include "detail_hutang_page.h"

#include "billing_card_sheet.h"
#include "database/write_key.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "formats/typed_number.h"
#include "repositories/base/base_transaksi_repository.h"
#include "sales_history/sale_outputs.h"
#include "sales_history/sale_texts.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/button_text.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QColor kRed(0xc6, 0x28, 0x28);
const QColor kGreen(0x2e, 0x7d, 0x32);

// Looked up at each use, so the page keeps no reference to a repository of its own.
BaseTransaksiRepository &repo()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

QLabel *label(const QString &objectName, const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The style sheet needs its own rule for the disabled state: without it the button would keep its
// full colour while amountDialog has it switched off during a write.
QPushButton *filled(const QString &objectName, const QString &text, const QColor &color, QWidget *parent)
{
    auto *b = new QPushButton(buttonText(text), parent);
    b->setObjectName(objectName);
    b->setMinimumHeight(42);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                    "padding:0 16px;font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
                         .arg(color.name()));
    return b;
}

} // namespace

// Builds the fixed frame once. Texts and cards that depend on the invoices are left to rebuild, so
// they are not filled in here.
DetailHutangPage::DetailHutangPage(const QString &namaPelanggan, const QString &noHp, QWidget *parent)
    : QWidget(parent)
    , m_nama(namaPelanggan)
    , m_noHp(noHp)
{
    setObjectName(QStringLiteral("detailHutangPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = cash_ui::pageBar(
        QStringLiteral("Hutang - ") + shownName(), QStringLiteral("detailHutangBack"), this, LiveTheme::primary());
    m_title = bar->findChild<QLabel *>(QStringLiteral("topBarTitle"));
    // The two bar buttons share a holder of their own, so that rebuild can hide them while the
    // title and the back button stay.
    m_actions = new QWidget(bar);
    auto *ar = new QHBoxLayout(m_actions);
    ar->setContentsMargins(0, 0, 0, 0);
    QToolButton *kartu = auth_ui::barAction(
        QStringLiteral("receipt_long"), QStringLiteral("Kirim Kartu Tagihan WA"), Qt::white, m_actions);
    kartu->setObjectName(QStringLiteral("detailHutangKartuAction"));
    QToolButton *lunas
        = auth_ui::barAction(QStringLiteral("payments"), QStringLiteral("Pelunasan Sekaligus"), Qt::white, m_actions);
    lunas->setObjectName(QStringLiteral("detailHutangLunasAction"));
    ar->addWidget(kartu);
    ar->addWidget(lunas);
    bar->layout()->addWidget(m_actions);
    column->addWidget(bar);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("detailHutangHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#detailHutangHeader{background:white;border:1px solid #e0e0e0;"
                                         "border-radius:12px;}"));
    auto *hc = new QVBoxLayout(header);
    hc->setContentsMargins(16, 12, 16, 12);
    hc->addWidget(label(
        QStringLiteral("detailHutangCustomer"), shownName() + QStringLiteral(" (") + m_noHp + u')', header, true));
    m_headerCount = label(QStringLiteral("detailHutangCount"), QString(), header);
    hc->addWidget(m_headerCount);
    m_headerTotal = label(QStringLiteral("detailHutangTotal"), QString(), header, true);
    QFont big = m_headerTotal->font();
    // Scaled from the current font, so it follows the application's size: 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_headerTotal->setFont(big);
    m_headerTotal->setStyleSheet(QStringLiteral("color:%1;").arg(kRed.name()));
    hc->addWidget(m_headerTotal);
    auto *headerHolder = new QWidget(this);
    auto *hh = new QVBoxLayout(headerHolder);
    hh->setContentsMargins(16, 16, 16, 4);
    hh->addWidget(header);
    m_header = headerHolder;
    column->addWidget(headerHolder);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailHutangScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bc = new QVBoxLayout(body);
    bc->setContentsMargins(16, 8, 16, 8);
    // Shown in place of the cards while the list is empty. Its parent is also where invoiceCard
    // puts new cards.
    m_empty = label(QStringLiteral("detailHutangEmpty"), QStringLiteral("Tidak ada faktur hutang."), body);
    m_empty->setAlignment(Qt::AlignCenter);
    bc->addWidget(m_empty, 1);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    bc->addLayout(m_list);
    bc->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("detailHutangBottom"));
    auto *br = new QHBoxLayout(m_bottom);
    br->setContentsMargins(16, 8, 16, 16);
    QPushButton *kartuBottom
        = filled(QStringLiteral("detailHutangKartu"), QStringLiteral("Kartu Tagihan WA"), kGreen, m_bottom);
    QPushButton *lunasBottom = filled(
        QStringLiteral("detailHutangLunasi"), QStringLiteral("Lunasi Sekaligus"), LiveTheme::primary(), m_bottom);
    br->addWidget(kartuBottom, 1);
    br->addWidget(lunasBottom, 1);
    column->addWidget(m_bottom);

    // The bar and the bottom row offer the same actions. The casts bring the tool button and the
    // push button to one type, which the braced list needs.
    for (QAbstractButton *b : { static_cast<QAbstractButton *>(kartu), static_cast<QAbstractButton *>(kartuBottom) })
        connect(b, &QAbstractButton::clicked, this, ScreenGuard::slot(this, [this] { onTapKartuTagihanWa(); }));
    for (QAbstractButton *b : { static_cast<QAbstractButton *>(lunas), static_cast<QAbstractButton *>(lunasBottom) })
        connect(b, &QAbstractButton::clicked, this, ScreenGuard::slot(this, [this] { pelunasanSekaligus(); }));

    // Runs on the still empty list, so the page starts with the empty text and without header or
    // payment buttons. It touches the labels and holders made above and must stay after them.
    rebuild();
    auth_ui::setUpButtons(this);
    // The first read waits for the event loop, so the constructor finishes without touching the
    // database. With the page as context, the timer does not fire once the page is gone.
    QTimer::singleShot(0, this,
        ScreenGuard::slot(
            this, [this] { loadDetailHutang(); }, QStringLiteral("Gagal memuat data: ")));
}

QString DetailHutangPage::shownName() const
{
    return m_nama.isEmpty() ? QStringLiteral("Pelanggan") : m_nama;
}

qint64 DetailHutangPage::totalSisaHutang() const
{
    return SaleTexts::totalOwed(m_listHutang);
}

// Collects into a local list and replaces m_listHutang only when the read has ended: if the
// repository throws, the old list and the cards drawn from it still belong together.
void DetailHutangPage::loadDetailHutang()
{
    // Half a rupiah or less left counts as settled: such an invoice is not
    // offered for payment.
    Rows open;
    for (const Row &r : repo().getHutangByNoHp(m_noHp))
        if (SaleTexts::owedWhole(r) > 0)
            open << r;
    m_listHutang = open;
    rebuild();
}

// Draws everything that depends on m_listHutang anew, so it has to be called after each change of
// that list.
void DetailHutangPage::rebuild()
{
    // takeAt gives up the layout item, which is deleted here, but not the card inside it. The card
    // goes through deleteLater, so it is not destroyed while one of its own signals may still be
    // running.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // One flag drives all four: the actions, the header and the bottom row appear together, and
    // the empty text appears exactly when they do not.
    const bool any = !m_listHutang.isEmpty();
    m_actions->setVisible(any);
    m_header->setVisible(any);
    m_bottom->setVisible(any);
    m_empty->setVisible(!any);
    m_headerCount->setText(
        QStringLiteral("Total Sisa Tagihan (") + QString::number(m_listHutang.size()) + QStringLiteral(" Faktur)"));
    m_headerTotal->setText(Rupiah::format(double(totalSisaHutang())));
    for (const Row &r : std::as_const(m_listHutang))
        m_list->addWidget(invoiceCard(r));
}

// The row is one of m_listHutang and lives only until the next load; whatever the button needs
// later has to be copied.
QWidget *DetailHutangPage::invoiceCard(const Row &r)
{
    auto *card = new QFrame(m_empty->parentWidget());
    card->setObjectName(QStringLiteral("detailHutangInvoice"));
    card->setStyleSheet(QStringLiteral("QFrame#detailHutangInvoice{background:white;border:1px solid #e0e0e0;"
                                       "border-radius:10px;}"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(label(QStringLiteral("detailHutangFaktur"),
        QStringLiteral("Faktur: ") + r.value(key("no_faktur")).toString(), card, true));
    // The cast cuts off a fraction, so a stored 1500.75 is shown as 1500. The remainder further
    // down goes through owedWhole instead, the same value that limits the payment.
    col->addWidget(label(QStringLiteral("detailHutangInvTotal"),
        QStringLiteral("Total   : ") + Rupiah::format(double(qint64(SaleTexts::amountOf(r, "total")))), card));
    col->addWidget(label(QStringLiteral("detailHutangInvBayar"),
        QStringLiteral("Bayar   : ") + Rupiah::format(double(qint64(SaleTexts::amountOf(r, "bayar")))), card));
    QLabel *sisa = label(QStringLiteral("detailHutangInvSisa"),
        QStringLiteral("Sisa    : ") + Rupiah::format(double(SaleTexts::owedWhole(r))), card, true);
    sisa->setStyleSheet(QStringLiteral("color:%1;").arg(kRed.name()));
    col->addWidget(sisa);
    row->addLayout(col, 1);
    QPushButton *pay
        = filled(QStringLiteral("detailHutangCicil"), QStringLiteral("Bayar Cicilan"), LiveTheme::primary(), card);
    row->addWidget(pay, 0, Qt::AlignVCenter);
    // A copy of its own for the click: the reference would dangle after a reload has replaced the
    // list.
    const Row invoice = r;
    connect(pay, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, invoice] { bayarCicilan(invoice); }));
    return card;
}

// The common payment dialog. limit is the largest whole amount accepted, fixed when the dialog
// opens; pay does the write and reports failure by throwing; limitNow tells what the limit would
// be after a reload, so that a refused payment can be recognised as out of date. The dialog
// deletes itself on closing.
QDialog *DetailHutangPage::amountDialog(const QString &objectName, const QString &title, const QString &confirmText,
    qint64 limit, const QString &overLimit, std::function<void(qint64, const QString &, const QString &)> pay,
    std::function<qint64()> limitNow)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The instalment title has a second line with the invoice number. The window title takes the
    // first line only: "Bayar Cicilan\nFaktur: 12" gives "Bayar Cicilan".
    dialog->setWindowTitle(title.section(u'\n', 0, 0));
    dialog->setMinimumWidth(380);
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(label(QStringLiteral("hutangDialogTitle"), title, dialog, true));
    auto *amount = new QLineEdit(dialog);
    amount->setObjectName(QStringLiteral("hutangDialogAmount"));
    amount->setPlaceholderText(QStringLiteral("Max: ") + Rupiah::format(double(limit)));
    amount->setMinimumHeight(40);
    // The hint just asks an on-screen keyboard for digits; the formatter attached next acts on the
    // text itself.
    amount->setInputMethodHints(Qt::ImhDigitsOnly);
    CurrencyInputFormatter::attach(amount, CurrencyInputFormatter::Input::DigitsOnly);
    col->addWidget(amount);
    // Booked under the shop's default cash type unless another is chosen.
    auto *kas = new QComboBox(dialog);
    kas->setObjectName(QStringLiteral("hutangDialogKas"));
    for (const Row &k : repo().getJenisKasList(true))
        kas->addItem(k.value(key("nama")).toString());
    // With no cash types listed, the default name is entered, so the payment still has an entry to
    // be booked under.
    if (kas->count() == 0)
        kas->addItem(repo().getDefaultJenisKasName());
    col->addWidget(kas);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("hutangDialogCancel"));
    QPushButton *confirm = filled(QStringLiteral("hutangDialogConfirm"), confirmText, LiveTheme::primary(), dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Kept across presses: the same payment pressed again after an answer
    // that never came is found stored, not paid twice.
    auto held = std::make_shared<HeldWriteKey>();
    // The slot runs after this method has returned, so it captures copies. The key is shared
    // through a pointer and lives as long as this connection does.
    connect(confirm, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this, dialog, amount, kas, confirm, limit, overLimit, pay, limitNow, held] {
            // Turns away a press that arrives while an earlier one is still being written.
            if (!confirm->isEnabled())
                return;
            // Text that gives no number counts as 0 and is caught by the check below.
            const qint64 value = qint64(TypedNumber::rupiah(amount->text()).valueOr(0));
            if (value <= 0) {
                AwesomeHelper::warning(dialog, QStringLiteral("Nominal tidak boleh 0."));
                return;
            }
            // Paying exactly the limit is allowed: with 50000 owed, 50000 passes and 50001 is
            // turned down.
            if (value > limit) {
                AwesomeHelper::warning(dialog, overLimit);
                return;
            }
            // One tap, one payment: the button stays off until the write ended.
            confirm->setEnabled(false);
            QPointer<QPushButton> guard(confirm);
            // Switches the button back on when the slot is left, by return or by exception.
            // Setting b to null calls this off, which the paths that close the dialog do. The
            // QPointer covers a button that was destroyed in the meantime.
            struct Reenable {
                QPointer<QPushButton> b;
                ~Reenable()
                {
                    if (b)
                        b->setEnabled(true);
                }
            } reenable { guard };
            try {
                // The key is asked for with the amount and the cash type together, since both make
                // up what counts as the same payment.
                pay(value, kas->currentText(), held->keyFor({ value, kas->currentText() }));
            } catch (const AlreadyStored &e) {
                // This payment is already in the store, so it is treated as done: the key is
                // dropped, the dialog closes and the list is read again. The handler must stand
                // before the general one, which would take it for a refusal.
                held->clear();
                reenable.b = nullptr;
                dialog->accept();
                AwesomeHelper::success(this, e.message());
                ScreenGuard::run(
                    this, [this] { loadDetailHutang(); }, QStringLiteral("Gagal memuat data: "));
                return;
            } catch (...) {
                // The store refuses what another page or device already paid:
                // the list is read again, and a dialog whose limit no longer
                // holds closes, so the next amount is typed against what is
                // left. A failed write with nothing changed keeps the dialog.
                const std::exception_ptr refused = std::current_exception();
                // The reload has a failure text of its own, and the payment's exception was kept
                // before it, so what is rethrown at the end is still the reason the payment was
                // refused.
                ScreenGuard::run(
                    this, [this] { loadDetailHutang(); }, QStringLiteral("Gagal memuat data: "));
                // Opened with 50000 owed and 20000 left after the reload, the dialog closes. If
                // the limit is unchanged it stays open, the button comes back, and the key is
                // still held for another try.
                if (limitNow() != limit) {
                    reenable.b = nullptr;
                    dialog->reject();
                }
                std::rethrow_exception(refused);
            }
            // The payment is stored and its key is finished with; another payment must not be
            // mistaken for this one.
            held->clear();
            reenable.b = nullptr;
            dialog->accept();
            loadDetailHutang();
        }));
    // open returns at once, so the caller gets a dialog that is still waiting for input; the
    // result arrives through the slot above.
    dialog->open();
    amount->setFocus();
    return dialog;
}

// Pays towards a single invoice. What the callbacks need is copied out first, because the row may
// be gone by the time the user confirms.
QDialog *DetailHutangPage::bayarCicilan(const Row &invoice)
{
    const qint64 limit = SaleTexts::owedWhole(invoice);
    const qint64 id = invoice.value(key("id")).toLongLong();
    const QString noFaktur = invoice.value(key("no_faktur")).toString();
    // The remainder with its fraction, while limit is in whole rupiah. bookedAmount gets both the
    // typed amount and this value to decide what is written.
    const double exact = SaleTexts::remainingDebt(invoice);
    return amountDialog(
        QStringLiteral("cicilanDialog"), QStringLiteral("Bayar Cicilan\nFaktur: ") + noFaktur,
        QStringLiteral("Bayar & Cetak"), limit, QStringLiteral("Nominal melebihi sisa hutang."),
        [this, id, noFaktur, limit, exact](qint64 amount, const QString &kas, const QString &writeKey) {
            // Comes first: when it throws, neither receipt nor success message follows, and
            // amountDialog deals with the refusal.
            repo().bayarCicilan(id, kas, SaleTexts::bookedAmount(amount, exact), writeKey);
            const QSettings s;
            // Without a chosen printer, printing is skipped and the payment is just confirmed.
            if (!s.value(QStringLiteral("printer_address")).toString().isEmpty()) {
                StrukRequest r;
                r.customerName = m_nama;
                r.invoiceNumber = noFaktur;
                r.customerPhone = m_noHp;
                r.amountPaid = double(amount);
                r.change = 0;
                r.total = 0;
                // The debt before this instalment. With 50000 owed and 20000 paid, the receipt
                // gets 50000 here and 20000 as the amount paid.
                r.hutangLama = double(limit);
                // The cash type that took this instalment, not the sale's.
                r.jenisKas = kas;
                // The instalment is stored; the printer reports its own trouble.
                if (!SaleOutputs::current().printReceipt(r)) {
                    AwesomeHelper::success(this, QStringLiteral("Cicilan berhasil dibayar."));
                    return;
                }
                AwesomeHelper::success(this, QStringLiteral("Cicilan berhasil dibayar.\nStruk telah dicetak."));
                return;
            }
            AwesomeHelper::success(this, QStringLiteral("Cicilan berhasil dibayar."));
        },
        [this, id] {
            // Searches the current list, not the copied row. An invoice no longer in it has
            // nothing left to pay and yields 0, which differs from the positive limit the dialog
            // was opened with.
            for (const Row &r : std::as_const(m_listHutang))
                if (r.value(key("id")).toLongLong() == id)
                    return SaleTexts::owedWhole(r);
            return qint64(0);
        });
}

// Takes one amount for the whole debt. Less than the total is accepted too; how it is spread over
// the invoices is left to the repository.
QDialog *DetailHutangPage::pelunasanSekaligus()
{
    const qint64 limit = totalSisaHutang();
    // Sums the unrounded remainders of the rows behind limit: 1000.4 and 2000.3 give 3000.7.
    double exact = 0;
    for (const Row &r : std::as_const(m_listHutang))
        exact += SaleTexts::remainingDebt(r);
    return amountDialog(
        QStringLiteral("pelunasanDialog"), QStringLiteral("Pelunasan Sekaligus"), QStringLiteral("Lunasi & Cetak"),
        limit, QStringLiteral("Nominal melebihi total hutang."),
        [this, exact](qint64 amount, const QString &kas, const QString &writeKey) {
            // Addressed by the customer's phone number, the same key by which the list was read,
            // and not by invoice.
            repo().bayarHutangLama(m_noHp, kas, SaleTexts::bookedAmount(amount, exact), writeKey);
            AwesomeHelper::success(this, QStringLiteral("Pelunasan berhasil diproses."));
        },
        [this] { return totalSisaHutang(); });
}

// The buttons for this are hidden while the list is empty, but the method is public, so it checks
// for itself and returns null.
QDialog *DetailHutangPage::onTapKartuTagihanWa()
{
    if (m_listHutang.isEmpty()) {
        AwesomeHelper::warning(this, QStringLiteral("Tidak ada tagihan hutang yang aktif."));
        return nullptr;
    }
    // The sheet gets its data gathered at this moment; a later reload of the page does not change
    // an open card.
    auto *sheet
        = new BillingCardSheet(BillingCard::gather(m_nama, m_noHp, m_listHutang, QDateTime::currentDateTime()), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}
