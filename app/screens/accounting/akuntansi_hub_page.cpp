/*
 * Shows the accounting menu and runs the posting of stored transactions into the journal. The
 * constructor builds the bar, the notice, the sync card and the menu cards, then queues a quiet
 * first run. Each run goes from sinkronkanTransaksi() through a PostingJob to finish(), which
 * frees the controls and, for a run the user asked for, reports the outcome. m_busy allows one run
 * at a time from this page. The cards lead elsewhere through open(), which has ScreenCatalog build
 * the named page and pushes it on the navigator.
 */
#include "akuntansi_hub_page.h"

#include "accounting_ui.h"
#include "database/db_error.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace accounting_ui;

namespace {

// A whole-card button: icon badge, bold title over the subtitle, chevron.
class MenuCard : public QFrame {
public:
    // `name` is both the object name and the style sheet id that limits the border to the card
    // itself. Hover and keyboard focus share one border change, so a card reached with Tab is
    // visible as such.
    MenuCard(const QString &name, const QString &title, const QString &subtitle, const QString &icon,
        const QColor &accent, std::function<void()> action, QWidget *parent)
        : QFrame(parent)
        , m_action(std::move(action))
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        // Lets Tab as well as a click give the card focus; without focus keyPressEvent() would not
        // be reached.
        setFocusPolicy(Qt::StrongFocus);
        setStyleSheet(QStringLiteral("QFrame#%1{background:white;border-radius:12px;border:1px solid #e0e0e0;}"
                                     "QFrame#%1:hover,QFrame#%1:focus{border-color:%2;}")
                          .arg(name, accent.name()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(14);
        auto *badge = new QLabel(this);
        // The 22 px radius below is half of this size, which makes the badge a circle; change both
        // together.
        badge->setFixedSize(44, 44);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background:%1;border-radius:22px;").arg(tint(accent, 0.15).name()));
        badge->setPixmap(Icons::pixmap(icon, accent, 24));
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *t = new QLabel(title, this);
        t->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
        texts->addWidget(t);
        auto *s = new QLabel(subtitle, this);
        s->setStyleSheet(QStringLiteral("color:#757575;"));
        s->setWordWrap(true);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        auto *chev = new QLabel(this);
        chev->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 22));
        row->addWidget(chev);
    }

protected:
    // Acts on release, and only for the left button with the pointer still over the card, so a
    // press can be cancelled by dragging off it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
        QFrame::mouseReleaseEvent(event);
    }
    // Gives the card the keys of a button. Other keys go to the base class, which leaves them
    // unhandled so that they travel on to the parent.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_action();
        else
            QFrame::keyPressEvent(event);
    }

private:
    // Has to hold a target: calling an empty std::function throws.
    std::function<void()> m_action;
};

// A smaller relative of accounting_ui::banner(): it has no title, and the icon stays at the top
// while a long text wraps beside it.
QFrame *notice(const QString &name, const QString &icon, const QColor &color, const QString &text, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:10px;border:1px solid %3;}")
                           .arg(name, tint(color, 0.1).name(), tint(color, 0.4).name()));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto *ic = new QLabel(box);
    ic->setPixmap(Icons::pixmap(icon, color, 20));
    row->addWidget(ic, 0, Qt::AlignTop);
    auto *t = new QLabel(text, box);
    t->setObjectName(name + QStringLiteral("Text"));
    t->setWordWrap(true);
    t->setStyleSheet(QStringLiteral("color:%1;").arg(color.darker(140).name()));
    row->addWidget(t, 1);
    return box;
}

} // namespace

AkuntansiHubPage::AkuntansiHubPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("akuntansiHubPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Akuntansi & Buku Besar"), QStringLiteral("akuntansiBack"));
    // Has to come before other frames are made on the page: findChild() returns the first QFrame
    // it meets, and at this point that is the bar from pageColumn().
    auto *bar = findChild<QFrame *>();
    auto *beta = new QLabel(QStringLiteral("BETA"), bar);
    beta->setObjectName(QStringLiteral("akuntansiBeta"));
    beta->setStyleSheet(QStringLiteral("background:#ff8f00;color:white;border-radius:6px;padding:1px 6px;"
                                       "font-size:10px;font-weight:bold;"));
    auto *barRow = qobject_cast<QHBoxLayout *>(bar->layout());
    if (barRow) {
        // The badge follows the title; the actions keep to the right.
        barRow->setStretch(1, 0);
        barRow->insertWidget(2, beta, 0, Qt::AlignVCenter);
        // Takes over the stretch the title has just given up. The guide and sync actions are
        // appended after it, so they end up at the right edge.
        barRow->insertStretch(3, 1);
    }
    QToolButton *guide
        = auth_ui::barAction(QStringLiteral("info_outline"), QStringLiteral("Panduan & Cara Pakai"), Qt::white, bar);
    guide->setObjectName(QStringLiteral("akuntansiPanduan"));
    m_syncAction
        = auth_ui::barAction(QStringLiteral("sync"), QStringLiteral("Sinkronkan Transaksi ke Jurnal"), Qt::white, bar);
    m_syncAction->setObjectName(QStringLiteral("akuntansiSyncAction"));
    if (bar->layout()) {
        bar->layout()->addWidget(guide);
        bar->layout()->addWidget(m_syncAction);
    }

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("akuntansiScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    col->addWidget(notice(QStringLiteral("akuntansiBetaNotice"), QStringLiteral("info"), kBlue,
        QStringLiteral("Fitur Akuntansi masih dalam versi Beta untuk evaluasi pembukuan internal toko."), body));

    auto *sync = new QFrame(body);
    sync->setObjectName(QStringLiteral("akuntansiSyncCard"));
    sync->setStyleSheet(
        QStringLiteral("QFrame#akuntansiSyncCard{background:#e8f5e9;border-radius:12px;border:1px solid #a5d6a7;}"));
    auto *sr = new QHBoxLayout(sync);
    sr->setContentsMargins(14, 12, 14, 12);
    auto *si = new QLabel(sync);
    si->setPixmap(Icons::pixmap(QStringLiteral("sync"), kGreen, 28));
    sr->addWidget(si);
    auto *st = new QVBoxLayout;
    auto *stt = new QLabel(QStringLiteral("Jurnal Otomatis Terhubung"), sync);
    stt->setStyleSheet(QStringLiteral("font-weight:bold;color:#1b5e20;"));
    st->addWidget(stt);
    auto *sl
        = new QLabel(QStringLiteral("Semua penjualan, pembelian & biaya zorvo otomatis terjurnal seimbang."), sync);
    sl->setWordWrap(true);
    sl->setStyleSheet(QStringLiteral("color:#2e7d32;"));
    st->addWidget(sl);
    sr->addLayout(st, 1);
    // A second way to start the same run as the bar's sync action; setBusy() switches both
    // together.
    m_syncButton = new QPushButton(Icons::icon(QStringLiteral("refresh"), kGreen), QStringLiteral("Sinkronkan"), sync);
    m_syncButton->setObjectName(QStringLiteral("akuntansiSinkronkan"));
    m_syncButton->setFlat(true);
    m_syncButton->setStyleSheet(QStringLiteral("QPushButton{color:#2e7d32;font-weight:bold;padding:6px 10px;}"));
    sr->addWidget(m_syncButton);
    col->addWidget(sync);

    // One row per menu card. `screen` must be a name registered by registerAccountingScreens(); it
    // is looked up only when the card is used, so a misspelt one does not show while the hub is
    // being built.
    struct Entry {
        const char *name, *title, *subtitle, *icon, *screen;
        QColor accent;
    };
    const Entry entries[] = {
        { "akuntansiBukuBesar", "Buku Besar (General Ledger)", "Mutasi saldo per akun dan riwayat transaksi",
            "menu_book", "BukuBesarPage", QColor(0x39, 0x49, 0xab) },
        { "akuntansiJurnalUmum", "Jurnal Umum (General Journal)", "Daftar voucher jurnal & input jurnal manual",
            "receipt_long", "JurnalUmumPage", kTeal },
        { "akuntansiNeracaSaldo", "Neraca Saldo (Trial Balance)", "Keseimbangan saldo debit & kredit seluruh akun",
            "balance", "NeracaSaldoPage", QColor(0x51, 0x2d, 0xa8) },
        { "akuntansiLabaRugi", "Laporan Laba Rugi", "Pendapatan, modal HPP, beban operasional & laba bersih",
            "trending_up", "LabaRugiPage", kBlue },
        { "akuntansiNeraca", "Neraca Keuangan", "Posisi aset, liabilitas kewajiban & ekuitas modal usaha",
            "account_balance", "NeracaKeuanganPage", kGreen },
        { "akuntansiCoa", "Bagan Akun (COA)", "Daftar bagan akun dan penambahan akun baru", "account_tree", "CoaPage",
            QColor(0xef, 0x6c, 0x00) },
    };
    for (const Entry &e : entries) {
        // Copied into a QString for the lambda to own, because `entries` is local to the
        // constructor and the lambda outlives it.
        const QString screen = QString::fromLatin1(e.screen);
        col->addWidget(new MenuCard(QString::fromLatin1(e.name), QString::fromUtf8(e.title),
            QString::fromUtf8(e.subtitle), QString::fromLatin1(e.icon), e.accent,
            ScreenGuard::slot(this, [this, screen] { open(screen); }), body));
    }
    col->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    connect(guide, &QToolButton::clicked, this,
        ScreenGuard::slot(this, [this] { open(QStringLiteral("PanduanAkuntansiPage")); }));
    // Both connections leave `isInitial` at its default of false, which marks the run as requested
    // and makes finish() show its outcome.
    connect(m_syncAction, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { sinkronkanTransaksi(); }));
    connect(m_syncButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { sinkronkanTransaksi(); }));

    // After the first frame: the hub shows at once, the posting follows.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { sinkronkanTransaksi(true); }));
}

AkuntansiHubPage::~AkuntansiHubPage() = default;

// Touches both sync controls, so it may run only once the constructor has made them. The guide and
// the menu cards are left enabled during a run.
void AkuntansiHubPage::setBusy(bool busy)
{
    m_busy = busy;
    m_syncAction->setEnabled(!busy);
    m_syncAction->setIcon(Icons::icon(busy ? QStringLiteral("hourglass_top") : QStringLiteral("sync"), Qt::white));
    m_syncButton->setEnabled(!busy);
    m_syncButton->setText(busy ? QStringLiteral("Proses...") : QStringLiteral("Sinkronkan"));
}

// A request made while a run is going is dropped, not queued. From setBusy(true) on, each path
// ends in finish(): at once when the job cannot be started, otherwise through the job's finished
// or failed signal. A path that skipped it would leave the controls disabled.
void AkuntansiHubPage::sinkronkanTransaksi(bool isInitial)
{
    if (m_busy)
        return;
    setBusy(true);
    PostingJob *job = nullptr;
    try {
        job = PostingJob::start(postingConnection());
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        // Logged here because finish() shows nothing for the quiet run.
        qWarning().noquote() << "AkuntansiHubPage: posting not started:" << failure;
        finish(isInitial, false, 0, failure);
        return;
    }
    // A page closed meanwhile drops these; the run still finishes.
    connect(job, &PostingJob::finished, this, [this, isInitial](const AccountingService::SyncResult &result) {
        finish(isInitial, true, result.total(), {});
    });
    connect(job, &PostingJob::failed, this,
        [this, isInitial](const QString &failure) { finish(isInitial, false, 0, failure); });
}

// The controls are freed before the early return, so the quiet run leaves them usable too. For a
// requested run, a failure is shown with its text, a total of 0 says that everything was already
// posted, and a total of 3 reports 3 newly posted transactions.
void AkuntansiHubPage::finish(bool isInitial, bool ok, int total, const QString &failure)
{
    setBusy(false);
    if (isInitial)
        return;
    if (!ok)
        AwesomeHelper::error(this, QStringLiteral("Gagal sinkronisasi: ") + failure);
    else if (total < 1)
        AwesomeHelper::info(this, QStringLiteral("Seluruh transaksi sudah tersinkronisasi ke jurnal."));
    else
        AwesomeHelper::success(this,
            QStringLiteral("Sinkronisasi sukses! ") + QString::number(total)
                + QStringLiteral(" transaksi baru berhasil dijurnal."));
}

// The navigator is looked up before the page is created, so a hub outside a navigator builds no
// page that would be left without an owner.
void AkuntansiHubPage::open(const QString &screen)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    nav->push(ScreenCatalog::create(screen));
}
