/*
 * Draws two tabs of cards, one for orders and one for deposits, from the same code: each tab is a
 * Tab record, and its orders flag picks the request, the reply key, the texts and the card
 * builder. The constructor builds both lists and starts both loads. After that, fetch() changes a
 * record's state and draw() rebuilds the list from it, once when the request goes out and again
 * when the answer comes in. Cards are never edited in place; a refresh, a further page or a
 * cancelled deposit goes back through fetch().
 */
#include "ppob_riwayat_page.h"

#include "billpay/ppob_api_service.h"
#include "formats/rupiah.h"
#include "ppob_deposit_detail_page.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/circular_progress.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using billpay::PpobApiService;

namespace {

// Matches without regard to case and covers order and deposit words alike, including the "expired"
// that effectiveDepositStatus() makes up. An empty or unlisted status falls through to grey, so a
// new word from the service still gets a badge.
QColor statusColor(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("sukses") || s == QLatin1String("success"))
        return QColor(0x2e, 0x7d, 0x32);
    if (s == QLatin1String("pending"))
        return QColor(0xef, 0x6c, 0x00);
    if (s == QLatin1String("gagal") || s == QLatin1String("canceled") || s == QLatin1String("expired"))
        return QColor(0xc6, 0x28, 0x28);
    return QColor(0x75, 0x75, 0x75);
}

// Text and border take the full status colour and the fill takes the same colour at alpha 26 of
// 255. For "sukses" that gives #2e7d32 over #1a2e7d32, because HexArgb puts the alpha first.
QLabel *badge(const QString &status, const QString &name, QWidget *parent)
{
    const QColor c = statusColor(status);
    auto *l = new QLabel(status.toUpper(), parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:%1;background:%2;border:1px solid %1;border-radius:4px;padding:1px 6px;"
                                    "font-size:8pt;font-weight:700;")
                         .arg(c.name(), QColor(c.red(), c.green(), c.blue(), 26).name(QColor::HexArgb)));
    return l;
}

// Takes Unix seconds and prints local time. A missing or unreadable value converts to 0 and so
// prints the epoch.
QString timeText(const QVariant &seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds.toLongLong()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Goes through text so that numbers and numeric strings both work. The dot is a decimal point and
// the fraction is cut, so "12500.75" gives 12500. Text that is no number gives 0, not an error.
qint64 amount(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

QLabel *line(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setStyleSheet(style);
    return l;
}

} // namespace

// Without an api the page uses the shared service, and the clock starts as the system's. The lists
// must exist before the first fetch(), since fetch() draws at once.
PpobRiwayatPage::PpobRiwayatPage(QWidget *parent, PpobApiService *api)
    : QWidget(parent)
    , m_api(api ? api : &PpobApiService::shared())
    , m_now([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setObjectName(QStringLiteral("ppobRiwayatPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = auth_ui::topBar(QStringLiteral("Riwayat PPOB"), LiveTheme::primary(), Qt::white, this);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(QStringLiteral("ppobRiwayatBack"));
    PageBack::attach(back, this);
    QToolButton *refresh = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Muat Ulang"), Qt::white, bar);
    refresh->setObjectName(QStringLiteral("ppobRiwayatRefresh"));
    // Index 0 puts the arrow ahead of what topBar() already placed; the cast relies on that bar
    // having a QHBoxLayout.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    static_cast<QHBoxLayout *>(bar->layout())->addWidget(refresh);
    column->addWidget(bar);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ppobRiwayatTabs"));
    m_tabs->setDocumentMode(true);
    // Tab defaults to orders, so this flag must be set before the loop and the first fetch, or
    // both tabs would name, load and draw themselves as orders.
    m_dep.orders = false;
    for (Tab *tab : { &m_trx, &m_dep }) {
        auto *scroll = new QScrollArea(m_tabs);
        scroll->setObjectName(tab->orders ? QStringLiteral("ppobTrxScroll") : QStringLiteral("ppobDepScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *body = new QWidget(scroll);
        body->setObjectName(tab->orders ? QStringLiteral("ppobTrxBody") : QStringLiteral("ppobDepBody"));
        auto *bc = new QVBoxLayout(body);
        bc->setContentsMargins(12, 12, 12, 12);
        tab->list = new QVBoxLayout;
        tab->list->setSpacing(8);
        // Nesting the list under the body's layout is what lets draw() find the cards' parent
        // through list->parentWidget(). The stretch after it keeps a few cards at the top.
        bc->addLayout(tab->list);
        bc->addStretch(1);
        scroll->setWidget(body);
        m_tabs->addTab(scroll, tab->orders ? QStringLiteral("TRANSAKSI") : QStringLiteral("DEPOSIT"));
    }
    column->addWidget(m_tabs, 1);
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        fetch(m_trx, false);
        fetch(m_dep, false);
    }));
    fetch(m_trx, false);
    fetch(m_dep, false);
}

// Redraws the deposits alone, because order cards do not depend on the current time.
void PpobRiwayatPage::setClock(std::function<qint64()> now)
{
    m_now = std::move(now);
    draw(m_dep);
}

// Derives the status for display and leaves the row as it is. A deposit made at 1000000 has its
// deadline at 1007200: at that second it is still pending, at 1007201 it is expired. Other
// statuses pass unchanged whatever their age. A row without de_status counts as pending, and one
// without de_tanggal counts from 0, so it shows as expired.
QString PpobRiwayatPage::effectiveDepositStatus(const QVariantMap &deposit, qint64 nowSeconds)
{
    const QString status = deposit.value(QStringLiteral("de_status"), QStringLiteral("pending")).toString();
    if (status.toLower() == QLatin1String("pending")
        && deposit.value(QStringLiteral("de_tanggal")).toLongLong() + kDepositLifetimeSeconds < nowSeconds)
        return QStringLiteral("expired");
    return status;
}

// A "pln" order returns its customer id even when that is empty, and does not fall back to the
// phone. For other products a filled tr_id_plgn still wins over tr_no_hp.
QString PpobRiwayatPage::orderTarget(const QVariantMap &order)
{
    const QString plg = order.value(QStringLiteral("tr_id_plgn")).toString();
    if (order.value(QStringLiteral("op_produk")).toString() == QLatin1String("pln") || !plg.isEmpty())
        return plg;
    return order.value(QStringLiteral("tr_no_hp")).toString();
}

// Loads page 1 to replace the rows, or the next page to append to them. The rows on show stay
// until an answer arrives, so a refresh does not blank a filled list.
void PpobRiwayatPage::fetch(Tab &tab, bool loadMore)
{
    // Pages must arrive in order: a second "more" waits for the first.
    if (loadMore && tab.pageInFlight)
        return;
    if (!loadMore)
        tab.loading = true;
    const int page = loadMore ? tab.currentPage + 1 : 1;
    tab.currentPage = page;
    tab.pageInFlight = true;
    draw(tab);
    // The callback outlives this call, so it holds a pointer to the record. Both records are
    // members of the page, which is also passed to the service as the request's context.
    Tab *t = &tab;
    auto done = [this, t, loadMore](const QVariantMap &result) {
        t->pageInFlight = false;
        if (PpobApiService::isSuccess(result)) {
            const QVariantMap data = result.value(QStringLiteral("data")).toMap();
            const QVariantList rows
                = data.value(t->orders ? QStringLiteral("transaksi") : QStringLiteral("deposit")).toList();
            if (loadMore)
                t->rows += rows;
            else
                t->rows = rows;
            const QVariantMap paging = data.value(QStringLiteral("pagination")).toMap();
            // An answer without a page count is taken as the last page, so no "more" button
            // follows it.
            t->totalPages = paging.contains(QStringLiteral("total_pages"))
                ? paging.value(QStringLiteral("total_pages")).toInt()
                : 1;
        } else if (isVisible()) {
            // A failure leaves the rows alone. The service's own message is preferred to the tab's
            // general text, and a hidden page shows neither.
            const QString m = result.value(QStringLiteral("message")).toString();
            SnackBar::show(this,
                !m.isEmpty()    ? m
                    : t->orders ? QStringLiteral("Gagal memuat riwayat transaksi")
                                : QStringLiteral("Gagal memuat riwayat deposit"));
        }
        t->loading = false;
        draw(*t);
    };
    if (tab.orders)
        m_api->getRiwayatTransaksi(page, 20, this, done);
    else
        m_api->getDepositHistory(page, this, done);
}

// Rebuilds one list from its record. With no rows it shows either the spinner or the empty text
// and stops there; otherwise it adds the cards and, while pages remain, the "more" button.
void PpobRiwayatPage::draw(Tab &tab)
{
    // The "more" button redraws its own list from its click: old cards go later.
    while (QLayoutItem *item = tab.list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Old widgets live on until the event loop runs, next to new ones with the same names.
            // Hiding them and clearing the name keeps them off the screen and out of lookups by
            // name.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    QWidget *parent = tab.list->parentWidget();
    const QString prefix = tab.orders ? QStringLiteral("ppobTrx") : QStringLiteral("ppobDep");
    if (tab.rows.isEmpty()) {
        if (tab.loading) {
            auto *spin = new CircularProgress(parent);
            spin->setObjectName(prefix + QStringLiteral("Loading"));
            spin->setFixedSize(36, 36);
            tab.list->addWidget(spin, 0, Qt::AlignHCenter);
            // A widget created under a parent that is already visible stays hidden until shown,
            // hence the show() after each addition in this method.
            spin->show();
            return;
        }
        auto *empty = line(tab.orders ? QStringLiteral("Belum ada riwayat transaksi digital.")
                                      : QStringLiteral("Belum ada riwayat deposit."),
            QStringLiteral("color:#757575;"), parent, prefix + QStringLiteral("Empty"));
        empty->setAlignment(Qt::AlignCenter);
        tab.list->addWidget(empty);
        empty->show();
        return;
    }
    for (int i = 0; i < tab.rows.size(); ++i) {
        QWidget *card = tab.orders ? orderCard(tab.rows.at(i).toMap(), i, parent)
                                   : depositCard(tab.rows.at(i).toMap(), i, parent);
        tab.list->addWidget(card);
        card->show();
    }
    if (tab.currentPage < tab.totalPages) {
        auto *more = new QPushButton(QStringLiteral("Muat Lebih Banyak"), parent);
        more->setObjectName(prefix + QStringLiteral("More"));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        Tab *t = &tab;
        connect(more, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, t] { fetch(*t, true); }));
        tab.list->addWidget(more, 0, Qt::AlignHCenter);
        more->show();
    }
}

// Builds one order from its row. The index goes into the object names, so they are unique within
// the list but belong to a position, not to an order.
QWidget *PpobRiwayatPage::orderCard(const QVariantMap &row, int index, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("ppobTrxCard%1").arg(index));
    // The id selector holds the white box and border to the card. A bare rule would also reach the
    // labels inside it, since QLabel is a QFrame.
    card->setStyleSheet(
        QStringLiteral("#%1{background:white;border-radius:10px;border:1px solid #eeeeee;}").arg(card->objectName()));
    auto *c = new QVBoxLayout(card);
    const QString status = row.value(QStringLiteral("tr_status"), QStringLiteral("pending")).toString();
    auto *top = new QHBoxLayout;
    top->addWidget(line(row.value(QStringLiteral("op_nama"), QStringLiteral("Produk Digital")).toString(),
                       QStringLiteral("font-weight:700;"), card),
        1);
    top->addWidget(badge(status, card->objectName() + QStringLiteral("Badge"), card));
    c->addLayout(top);
    c->addWidget(
        line(QStringLiteral("Nominal: ") + row.value(QStringLiteral("vo_nominal")).toString(), QString(), card));
    c->addWidget(line(
        QStringLiteral("Tujuan: ") + orderTarget(row), QString(), card, card->objectName() + QStringLiteral("Target")));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(line(QStringLiteral("Rp ") + Rupiah::group(amount(row.value(QStringLiteral("tr_harga")))),
                          QStringLiteral("font-weight:700;"), card),
        1);
    bottom->addWidget(
        line(timeText(row.value(QStringLiteral("tr_tanggal"))), QStringLiteral("color:#9e9e9e;font-size:8pt;"), card));
    c->addLayout(bottom);
    if (status.toLower() == QLatin1String("gagal")) {
        auto *cancel = new QPushButton(Icons::icon(QStringLiteral("warning"), QColor(0xc6, 0x28, 0x28)),
            QStringLiteral("Batalkan Transaksi Lokal"), card);
        cancel->setObjectName(card->objectName() + QStringLiteral("LocalCancel"));
        cancel->setStyleSheet(
            QStringLiteral("QPushButton{color:#c62828;border:1px solid #c62828;border-radius:6px;padding:4px 10px;}"));
        connect(cancel, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { localCancelNote(); }));
        c->addWidget(cancel, 0, Qt::AlignRight);
    }
    return card;
}

// Works from the effective status, not the stored one, so the badge, the instructions and the
// cancel button agree. Once a deposit is past its deadline, the next redraw removes both buttons.
QWidget *PpobRiwayatPage::depositCard(const QVariantMap &row, int index, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("ppobDepCard%1").arg(index));
    card->setStyleSheet(
        QStringLiteral("#%1{background:white;border-radius:10px;border:1px solid #eeeeee;}").arg(card->objectName()));
    auto *c = new QVBoxLayout(card);
    const QString status = effectiveDepositStatus(row, m_now());
    const bool pending = status.toLower() == QLatin1String("pending");
    // The readable payment name comes first; without it the code is shown in capitals, "qris" as
    // "QRIS".
    QString method = row.value(QStringLiteral("payment_name")).toString();
    if (method.isEmpty())
        method = row.value(QStringLiteral("de_payment")).toString().toUpper();
    auto *top = new QHBoxLayout;
    top->addWidget(line(method, QStringLiteral("font-weight:700;"), card), 1);
    top->addWidget(badge(status, card->objectName() + QStringLiteral("Badge"), card));
    c->addLayout(top);
    c->addWidget(line(QStringLiteral("Transfer: Rp ") + Rupiah::group(amount(row.value(QStringLiteral("de_amount")))),
        QStringLiteral("font-size:14pt;font-weight:700;"), card));
    c->addWidget(
        line(QStringLiteral("Saldo Diterima: Rp ") + Rupiah::group(amount(row.value(QStringLiteral("de_amount2")))),
            QString(), card));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(
        line(timeText(row.value(QStringLiteral("de_tanggal"))), QStringLiteral("color:#9e9e9e;font-size:8pt;"), card),
        1);
    if (pending) {
        auto *instructions = new QPushButton(QStringLiteral("Lihat Instruksi"), card);
        instructions->setObjectName(card->objectName() + QStringLiteral("Instructions"));
        instructions->setFlat(true);
        instructions->setStyleSheet(QStringLiteral("font-weight:700;color:%1;").arg(LiveTheme::primary().name()));
        // The row is captured by value, so the detail page gets the deposit this card was drawn
        // from even if the list has been reloaded since. Without a navigator the click does
        // nothing.
        connect(instructions, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, row] {
            if (AppNavigator *nav = AppNavigator::of(this))
                nav->push(new PpobDepositDetailPage(row));
        }));
        bottom->addWidget(instructions);
    }
    c->addLayout(bottom);
    if (pending) {
        auto *cancel = new QPushButton(
            Icons::icon(QStringLiteral("cancel"), QColor(0xc6, 0x28, 0x28)), QStringLiteral("Batalkan"), card);
        cancel->setObjectName(card->objectName() + QStringLiteral("Cancel"));
        cancel->setFlat(true);
        cancel->setStyleSheet(QStringLiteral("color:#c62828;"));
        const qint64 deId = row.value(QStringLiteral("de_id")).toLongLong();
        connect(cancel, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, deId] { cancelDeposit(deId); }));
        c->addWidget(cancel, 0, Qt::AlignRight);
    }
    return card;
}

// Asks first, then cancels at the service. The answer can come after the page is gone, so the
// dialog's callback holds a QPointer and tests it before use.
void PpobRiwayatPage::cancelDeposit(qint64 deId)
{
    QPointer<PpobRiwayatPage> self(this);
    ConfirmDialog *dialog = AwesomeHelper::confirm(this, QStringLiteral("Batalkan Deposit?"),
        QStringLiteral("Apakah Anda yakin ingin membatalkan request deposit ini?"), [self, deId](bool yes) {
            if (!yes || !self)
                return;
            self->m_dep.loading = true;
            self->m_api->cancelDeposit(deId, self, [self](const QVariantMap &result) {
                if (PpobApiService::isSuccess(result)) {
                    SnackBar::show(self, QStringLiteral("Deposit berhasil dibatalkan"));
                    // The new status is read back from the service, not patched into the row. This
                    // loads page 1, so further pages that had been appended drop out of the list.
                    self->fetch(self->m_dep, false);
                    return;
                }
                // Undoes the flag raised before the request, so that an empty list would not be
                // drawn as still loading.
                self->m_dep.loading = false;
                const QString m = result.value(QStringLiteral("message")).toString();
                SnackBar::show(self, m.isEmpty() ? QStringLiteral("Gagal membatalkan deposit") : m);
            });
        });
    if (dialog)
        dialog->setContinueText(QStringLiteral("Batalkan"));
}

// Opened from failed orders only. Agreeing just shows a message that points to the main sales
// history; no row, receipt or balance is changed here.
void PpobRiwayatPage::localCancelNote()
{
    QPointer<PpobRiwayatPage> self(this);
    ConfirmDialog *dialog = AwesomeHelper::confirm(this, QStringLiteral("Batalkan di Zorvo Lokal?"),
        QStringLiteral("Transaksi PPOB ini GAGAL di pusat. Saldo Anda sudah dikembalikan oleh server PPOB.\n\n"
                       "Apakah Anda ingin membatalkan/me-Retur struk transaksi lokal ini juga agar Laporan Uang Zorvo "
                       "(Laci) Anda tidak selisih? (Anda harus mengembalikan uang ke pelanggan)"),
        [self](bool yes) {
            if (yes && self)
                SnackBar::show(self,
                    QStringLiteral(
                        "Fungsi pembatalan otomatis sedang dalam pengembangan. Silakan batalkan struk secara "
                        "manual di Riwayat Penjualan Utama."));
        });
    if (dialog)
        dialog->setContinueText(QStringLiteral("Batalkan Struk"));
}
