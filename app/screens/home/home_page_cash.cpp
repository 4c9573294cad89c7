/*
 * Shows whether a cash shift is running and lets the user inspect today's balance of each cash
 * box. For the shift, checkActiveSession() loads the state into m_activeShift, refreshShiftCard()
 * draws it, and handleShiftAction() opens the matching dialog, whose callback leads back to
 * checkActiveSession(). For the balances, showPopupKasHariIni() lists what m_summary already
 * holds, and a click on a row makes showKasDetailDialog() read the breakdown of that one box from
 * the repository. Repository errors are caught here and logged, and only the detail dialog reports
 * one to the user.
 */
#include "home_page.h"

#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "home/home_clock.h"
#include "home/home_links.h"
#include "home/low_stock_model.h"
#include "home_parts.h"
#include "home_widgets.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "print/printer_helper.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_laporan_repository.h"
#include "repositories/base/base_produk_repository.h"
#include "review_dialog.h"
#include "screens/cash/cash_screens.h"
#include "screens/shell/screen_catalog.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/maker_services.h"
#include "settings/app_settings.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/elided_label.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Creates the card with an empty icon, title and subtitle; refreshShiftCard() fills them and has
// to run before the card says anything useful. The outer block is returned without being stored in
// a member here, while the inner parts are kept in members for later updates. A click goes to
// handleShiftAction(), which decides at that moment whether to open or close a shift.
QWidget *HomePage::buildShiftCard()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("homeShiftBlock"));
    auto *v = new QVBoxLayout(block);
    v->setContentsMargins(0, 0, 0, 0);
    m_shiftCard = new ClickCard(true);
    homeui::card(QStringLiteral("homeShiftCard"), m_shiftCard);
    auto *row = new QHBoxLayout(m_shiftCard);
    row->setContentsMargins(16, 12, 16, 12);
    m_shiftIcon = new QLabel;
    m_shiftIcon->setObjectName(QStringLiteral("homeShiftIcon"));
    // The fixed 44 pixel square belongs with the 22 pixel radius set in refreshShiftCard(): half
    // the side gives a circle, so change both together.
    m_shiftIcon->setFixedSize(44, 44);
    m_shiftIcon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_shiftIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_shiftTitle
        = homeui::label({}, QStringLiteral("homeShiftTitle"), QStringLiteral("font-weight: bold; font-size: 15px;"));
    m_shiftSub = homeui::label({}, QStringLiteral("homeShiftSub"), QStringLiteral("color: #757575;"));
    m_shiftWarning
        = homeui::label(QStringLiteral("⚠️ Sesi > 24 Jam! Segera Tutup Kas"), QStringLiteral("homeShiftWarning"),
            QStringLiteral("color: %1; font-weight: bold;").arg(homeui::css(homeui::kHomeRed)));
    m_warningFade = new QGraphicsOpacityEffect(m_shiftWarning);
    // Installing the effect hands its ownership to the label. Installing another effect on the
    // label would delete this one and leave m_warningFade dangling.
    m_shiftWarning->setGraphicsEffect(m_warningFade);
    texts->addWidget(m_shiftTitle);
    texts->addWidget(m_shiftSub);
    texts->addWidget(m_shiftWarning);
    row->addLayout(texts, 1);
    m_shiftPill = homeui::pill(QStringLiteral("BUKA"), homeui::kHomeRed, QStringLiteral("homeShiftPill"));
    // Without the fixed policy the layout could stretch the pill; this way it keeps the size of
    // its text, which switches between BUKA and TUTUP.
    m_shiftPill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_shiftPill, 0, Qt::AlignVCenter);
    connect(m_shiftCard, &ClickCard::clicked, this, ScreenGuard::slot(this, [this] { handleShiftAction(); }));
    v->addWidget(m_shiftCard);
    return block;
}

// Redraws the whole card from m_sesiOn, m_loading and m_activeShift without querying anything, so
// it can be called again after any of them changes. One accent colour drives the icon, the border
// and the pill: green for an open shift, red for none. The texts are updated even while the block
// is hidden, so it is already right when it appears. The widgets from buildShiftCard() must exist
// by then.
void HomePage::refreshShiftCard()
{
    // Both conditions are needed: the feature has to be switched on, and the first figures must
    // have arrived, or the card would claim that no shift is open before anyone has looked.
    m_shiftBlock->setVisible(m_sesiOn && !m_loading);
    const bool open = m_activeShift.has_value();
    const QColor accent = open ? homeui::kHomeGreen : homeui::kHomeRed;
    m_shiftIcon->setPixmap(
        Icons::pixmap(open ? QStringLiteral("lock_clock") : QStringLiteral("lock_open"), accent, 24));
    // The alpha of 30 out of 255 leaves a tint of about 12 percent behind the fully coloured icon.
    m_shiftIcon->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: 22px;")
                                   .arg(accent.red())
                                   .arg(accent.green())
                                   .arg(accent.blue()));
    // The selector matches the object name used in buildShiftCard(). If only one of the two is
    // renamed, the border and background no longer apply. Naming the card also keeps the rule off
    // the labels inside it.
    m_shiftCard->setStyleSheet(
        QStringLiteral("QFrame#homeShiftCard { background: white; border: 1px solid %1; border-radius: 12px; }")
            .arg(homeui::css(accent)));
    if (open) {
        m_shiftTitle->setText(QStringLiteral("Zorvo Aktif (Shift Berjalan)"));
        m_shiftSub->setText(QStringLiteral("Dibuka: ") + HomeRules::shiftOpenedText(m_activeShift->waktuBuka));
        m_shiftPill->setText(QStringLiteral("TUTUP"));
    } else {
        m_shiftTitle->setText(QStringLiteral("Zorvo Belum Buka"));
        m_shiftSub->setText(QStringLiteral("Ketuk untuk memulai sesi zorvo"));
        m_shiftPill->setText(QStringLiteral("BUKA"));
    }
    m_shiftPill->setStyleSheet(
        QStringLiteral("background:%1; color:white; border-radius:10px; padding:3px 12px; font-weight:bold;")
            .arg(homeui::css(accent)));
    // The test of open comes first because m_activeShift must not be dereferenced when it is
    // empty. The age is measured against HomeClock at the time of this call.
    m_shiftWarning->setVisible(open && HomeRules::shiftTooLong(m_activeShift->waktuBuka, HomeClock::now()));
}

// Asks the repository for the open shift of the signed-in user and redraws the card. If the lookup
// throws, the assignment never happens, so the card keeps showing the last known shift and the
// error goes to the log only. The redraw stands outside the try block so that it runs in both
// cases.
void HomePage::checkActiveSession()
{
    try {
        const std::optional<User> &user = AuthService::currentUser();
        // With nobody signed in, the lookup uses user id 0 instead of dereferencing an empty
        // optional.
        m_activeShift = AppRegistry::current()->get<BaseKasSesiRepository>().getActiveSession(user ? user->id : 0);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error _checkActiveSession: ") + errorText(e);
    }
    refreshShiftCard();
}

// Chooses the dialog from the cached m_activeShift, not from a new query. Both dialogs get the
// same callback, which reloads the shift only if they report a change.
void HomePage::handleShiftAction()
{
    // The callback may run after the page has been destroyed. The QPointer turns null in that
    // case, and the callback then does nothing.
    QPointer<HomePage> self(this);
    auto recheck = [self](bool changed) {
        if (changed && self)
            ScreenGuard::run(self, [self] { self->checkActiveSession(); });
    };
    if (!m_activeShift)
        showBukaKasDialog(this, recheck);
    else
        openCashShift(this, recheck);
}

// Builds the popup from the m_summary loaded earlier, so it shows the same amounts as the
// dashboard and needs no query. With an empty list, only the heading and the total remain. It
// opens with open(), which returns at once, so nothing may follow here that expects the user to
// have finished.
void HomePage::showPopupKasHariIni()
{
    QDialog *d = homeui::dialog(this, QStringLiteral("homeKasPopup"), QStringLiteral("Saldo Masing-Masing Kas"));
    d->setMaximumWidth(520);
    d->setMinimumWidth(440);
    auto *v = new QVBoxLayout(d);
    auto *head = new QHBoxLayout;
    head->addWidget(homeui::iconLabel(
        QStringLiteral("account_balance_wallet"), homeui::kBlue, 24, QStringLiteral("homeKasPopupIcon")));
    auto *titles = new QVBoxLayout;
    titles->addWidget(homeui::label(QStringLiteral("Saldo Masing-Masing Kas"), QStringLiteral("homeKasPopupTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    titles->addWidget(
        homeui::label(ShownDate::locale().toString(HomeClock::now().date(), QStringLiteral("dd MMM yyyy")),
            QStringLiteral("homeKasPopupDate"), QStringLiteral("color: #757575;")));
    head->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("homeKasPopupClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), homeui::kGrey));
    close->setAutoRaise(true);
    // The context object is the dialog, so the connection ends with it.
    connect(close, &QToolButton::clicked, d, &QDialog::reject);
    head->addWidget(close, 0, Qt::AlignTop);
    v->addLayout(head);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeKasPopupScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    // One clickable row per cash box. The box name is also appended to the object names, so a box
    // called Tunai gets homeKasCard_Tunai, homeKasAmount_Tunai and homeKasBadge_Tunai.
    for (const auto &[name, amount] : m_summary.kasHariIni) {
        auto *c = new ClickCard;
        homeui::card(QStringLiteral("homeKasCard_") + name, c);
        auto *row = new QHBoxLayout(c);
        row->addWidget(homeui::iconLabel(QStringLiteral("savings"), homeui::kBlue, 20, QString()));
        auto *left = new QVBoxLayout;
        left->addWidget(homeui::label(name, QString(), QStringLiteral("font-weight: bold;")));
        left->addWidget(
            homeui::label(QStringLiteral("Saldo akhir hari ini"), QString(), QStringLiteral("color: #757575;")));
        row->addLayout(left, 1);
        auto *right = new QVBoxLayout;
        // Zero is on the positive side: a box at 0 gets the Positif badge and the upward arrow,
        // one at -1 gets Defisit and the downward arrow.
        const bool positive = amount >= 0; // NaN fails this and counts as a deficit
        auto *amountLabel = homeui::label(
            Rupiah::format(amount), QStringLiteral("homeKasAmount_") + name, QStringLiteral("font-weight: bold;"));
        amountLabel->setAlignment(Qt::AlignRight);
        right->addWidget(amountLabel);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("homeKasBadge_") + name);
        const QColor c2 = positive ? LiveTheme::primary() : homeui::kHomeRed;
        badge->setText(positive ? QStringLiteral("Positif") : QStringLiteral("Defisit"));
        badge->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(homeui::css(c2)));
        auto *badgeRow = new QHBoxLayout;
        badgeRow->addStretch();
        auto *trend = new QLabel;
        trend->setPixmap(
            Icons::pixmap(positive ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), c2, 14));
        badgeRow->addWidget(trend);
        badgeRow->addWidget(badge);
        right->addLayout(badgeRow);
        row->addLayout(right);
        // A plain copy is needed because name is a structured binding, which a lambda cannot
        // capture before C++20. It also gives the click handler its own string that outlives this
        // loop.
        const QString kas = name;
        // The popup is not closed here, so the detail dialog opens on top of it and the user can
        // go on to another box afterwards.
        connect(c, &ClickCard::clicked, this, ScreenGuard::slot(this, [this, kas] { showKasDetailDialog(kas); }));
        list->addWidget(c);
    }
    // The scroll area stretches the body to its own height; this takes up the spare space so that
    // a few rows stay together at the top.
    list->addStretch();
    scroll->setWidget(body);
    v->addWidget(scroll, 1);
    // The footer is added to the dialog's layout, outside the scroll area, so the total stays in
    // view however long the list is.
    auto *foot = new QHBoxLayout;
    foot->addWidget(homeui::label(QStringLiteral("Total"), QString(), QStringLiteral("font-weight: bold;")));
    foot->addStretch();
    foot->addWidget(homeui::label(Rupiah::format(m_summary.saldoKas()), QStringLiteral("homeKasTotal"),
        QStringLiteral("font-weight: bold; color: %1;").arg(homeui::css(homeui::kBlue))));
    v->addLayout(foot);
    // The height starts at 180 and grows by 76 for each box up to 560: two boxes give 332, five
    // give exactly 560, and from six on the list scrolls instead of the dialog growing.
    d->resize(480, qMin(560, 180 + 76 * int(m_summary.kasHariIni.size())));
    d->open();
}

// Reads the breakdown of one cash box, named by jenisKas, and lists its movements above the
// closing balance. The query runs before any widget is made, so a failure shows an error message
// and leaves no half-built dialog behind. The amounts come from a new query and can therefore
// differ from the m_summary figures in the popup if money moved in between.
void HomePage::showKasDetailDialog(const QString &jenisKas)
{
    KasDetail detail;
    try {
        detail = KasDetail::fromMap(AppRegistry::current()->get<BaseLaporanRepository>().getKasDetail(jenisKas));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("showKasDetailDialog error: ") + errorText(e);
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat detail kas."));
        return;
    }
    QDialog *d = homeui::dialog(this, QStringLiteral("homeKasDetailDialog"), QStringLiteral("Detail: ") + jenisKas);
    d->setMinimumWidth(380);
    auto *v = new QVBoxLayout(d);
    v->addWidget(homeui::label(QStringLiteral("Detail: ") + jenisKas, QStringLiteral("homeKasDetailTitle"),
        QStringLiteral("font-weight: bold; font-size: 16px;")));
    // Appends one row to the dialog: icon and text on the left, amount on the right. The order of
    // the calls below is thus the order on screen. The layout pointer is captured by value, and
    // name goes to the amount label only.
    auto line = [v](const QString &icon, const QString &text, double amount, const QString &name, const QColor &color,
                    bool bold = false) {
        auto *row = new QHBoxLayout;
        auto *i = new QLabel;
        i->setPixmap(Icons::pixmap(icon, color, 18));
        row->addWidget(i);
        row->addWidget(homeui::label(text, QString(), bold ? QStringLiteral("font-weight: bold;") : QString()));
        row->addStretch();
        row->addWidget(homeui::label(Rupiah::format(amount), name,
            QStringLiteral("color: %1;%2")
                .arg(homeui::css(color), bold ? QStringLiteral(" font-weight: bold;") : QString())));
        v->addLayout(row);
    };
    const QColor dark(0x21, 0x21, 0x21);
    line(QStringLiteral("point_of_sale"), QStringLiteral("Penjualan (bayar)"), detail.penjualan,
        QStringLiteral("homeDetailPenjualan"), dark);
    line(QStringLiteral("payments"), QStringLiteral("Bayar Hutang (masuk)"), detail.bayarHutang,
        QStringLiteral("homeDetailBayarHutang"), dark);
    line(QStringLiteral("assignment_return"), QStringLiteral("Retur Beli (masuk)"), detail.returBeli,
        QStringLiteral("homeDetailReturBeli"), homeui::kHomeGreen);
    line(QStringLiteral("money_off"), QStringLiteral("Biaya (keluar)"), detail.biaya, QStringLiteral("homeDetailBiaya"),
        homeui::kHomeRed);
    line(QStringLiteral("undo"), QStringLiteral("Retur Jual (keluar)"), detail.returJual,
        QStringLiteral("homeDetailReturJual"), homeui::kHomeRed);
    // Shown only on days they moved money: most shops have neither.
    if (detail.tabungan != 0)
        line(QStringLiteral("savings"), QStringLiteral("Tabungan (bersih)"), detail.tabungan,
            QStringLiteral("homeDetailTabungan"), detail.tabungan > 0 ? homeui::kHomeGreen : homeui::kHomeRed);
    // Savings above are a signed net amount, coloured by direction: 5000 is green and -5000 is
    // red. Purchases are labelled as outgoing and are red whenever they appear.
    if (detail.pembelian != 0)
        line(QStringLiteral("shopping_cart"), QStringLiteral("Pembelian (keluar)"), detail.pembelian,
            QStringLiteral("homeDetailPembelian"), homeui::kHomeRed);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #e0e0e0;"));
    v->addWidget(divider);
    // The closing balance is computed by KasDetail itself, not summed from the rows drawn here, so
    // hiding a zero row cannot alter it.
    line(QStringLiteral("account_balance"), QStringLiteral("Saldo Akhir"), detail.saldoAkhir(),
        QStringLiteral("homeDetailSaldoAkhir"), dark, true);
    auto *close = new QPushButton(QStringLiteral("Tutup"));
    close->setObjectName(QStringLiteral("homeKasDetailClose"));
    connect(close, &QPushButton::clicked, d, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignRight);
    d->open();
}
