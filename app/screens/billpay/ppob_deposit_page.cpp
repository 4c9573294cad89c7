/*
 * Takes an amount and a payment method and asks the service for a deposit. The constructor builds
 * the page and requests the methods; the reply replaces the spinner with tappable rows or an empty
 * message. A tap runs handleDeposit, which checks the amount, covers the page with an overlay and
 * sends the request. On success the method's name and account are merged into the deposit and
 * depositCreated is emitted; the page does not navigate by itself.
 */
#include "ppob_deposit_page.h"

#include "billpay/ppob_api_service.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "widgets/auth_ui.h"
#include "widgets/circular_progress.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using billpay::PpobApiService;

// An unreadable text gives no value, and the two callers treat that differently: addQuickAmount
// counts it as 0, handleDeposit as above the maximum.
std::optional<qint64> PpobDepositPage::readAmount(const QString &text)
{
    const TypedNumber::Reading r = TypedNumber::rupiah(text);
    return r.ok() ? std::optional<qint64>(qint64(*r.value)) : std::nullopt;
}

// Without an api the shared service is used. A service passed in is not owned by the page and must
// stay alive as long as the page can call it.
PpobDepositPage::PpobDepositPage(QWidget *parent, PpobApiService *api)
    : QWidget(parent)
    , m_api(api ? api : &PpobApiService::shared())
{
    setObjectName(QStringLiteral("ppobDepositPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = auth_ui::topBar(QStringLiteral("Isi Saldo (Deposit)"), LiveTheme::primary(), Qt::white, this);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(QStringLiteral("ppobDepositBack"));
    PageBack::attach(back, this);
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ppobDepositScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("ppobDepositBody"));
    auto *bc = new QVBoxLayout(body);
    bc->setContentsMargins(16, 16, 16, 16);
    bc->setSpacing(12);

    auto *card = new QFrame(body);
    card->setObjectName(QStringLiteral("ppobAmountCard"));
    card->setStyleSheet(QStringLiteral("#ppobAmountCard{background:white;border-radius:12px;}"));
    auto *cc = new QVBoxLayout(card);
    auto *caption = new QLabel(QStringLiteral("Nominal Deposit"), card);
    caption->setStyleSheet(QStringLiteral("color:#757575;"));
    cc->addWidget(caption);
    auto *amountRow = new QHBoxLayout;
    auto *prefix = new QLabel(QStringLiteral("Rp "), card);
    prefix->setStyleSheet(QStringLiteral("font-size:22pt;font-weight:700;"));
    m_amount = new QLineEdit(card);
    m_amount->setObjectName(QStringLiteral("ppobDepositAmount"));
    m_amount->setPlaceholderText(QStringLiteral("0"));
    m_amount->setStyleSheet(
        QStringLiteral("QLineEdit{border:none;font-size:22pt;font-weight:700;background:transparent;}"));
    amountRow->addWidget(prefix);
    amountRow->addWidget(m_amount, 1);
    cc->addLayout(amountRow);
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    cc->addWidget(line);
    auto *chips = new FlowLayout;
    const QList<QPair<qint64, QString>> quick { { 100000, QStringLiteral("+ 100rb") },
        { 500000, QStringLiteral("+ 500rb") }, { 1000000, QStringLiteral("+ 1 Juta") },
        { 5000000, QStringLiteral("+ 5 Juta") } };
    for (const auto &[amount, label] : quick) {
        auto *chip = new QPushButton(label, card);
        chip->setObjectName(QStringLiteral("ppobChip%1").arg(amount));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton{background:#e3f2fd;color:#1565c0;border:1px solid #90caf9;"
                                           "border-radius:14px;padding:4px 12px;font-weight:600;}"));
        // The init-capture copies the amount into the handler; a structured binding cannot be
        // captured by its plain name before C++20.
        connect(chip, &QPushButton::clicked, this, [this, amount = amount] { addQuickAmount(amount); });
        chips->addWidget(chip);
    }
    cc->addLayout(chips);
    bc->addWidget(card);
    CurrencyInputFormatter::attach(m_amount, CurrencyInputFormatter::Input::DigitsOnly);

    auto *heading = new QLabel(QStringLiteral("Pilih Metode Pembayaran"), body);
    heading->setStyleSheet(QStringLiteral("font-weight:700;font-size:12pt;"));
    bc->addWidget(heading);
    // The order in which pages are added fixes their index: 0 spinner, 1 empty message, 2 list.
    // fetchMethods and drawMethods select them by these numbers, so a new page belongs at the end.
    m_methodsArea = new QStackedWidget(body);
    auto *spin = new CircularProgress(m_methodsArea);
    spin->setObjectName(QStringLiteral("ppobMethodsLoading"));
    spin->setFixedSize(32, 32);
    m_methodsArea->addWidget(spin);
    auto *empty = new QLabel(QStringLiteral("Tidak ada metode pembayaran yang tersedia saat ini."), m_methodsArea);
    empty->setObjectName(QStringLiteral("ppobMethodsEmpty"));
    empty->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
    empty->setWordWrap(true);
    m_methodsArea->addWidget(empty);
    auto *listHost = new QWidget(m_methodsArea);
    m_methodList = new QVBoxLayout(listHost);
    m_methodList->setContentsMargins(0, 0, 0, 0);
    m_methodList->setSpacing(8);
    m_methodsArea->addWidget(listHost);
    bc->addWidget(m_methodsArea);
    bc->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Takes every tap while a deposit is being asked for.
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("ppobDepositBusy"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#ppobDepositBusy{background:rgba(0,0,0,90);}"));
    auto *ol = new QVBoxLayout(m_overlay);
    auto *overlaySpin = new CircularProgress(m_overlay);
    overlaySpin->setFixedSize(40, 40);
    ol->addWidget(overlaySpin, 0, Qt::AlignCenter);
    // The overlay is in no layout, so nothing sizes it; handleDeposit fits it to the page each
    // time before showing it.
    m_overlay->hide();
    // Comes last because the request and its reply use the stack and the list layout created
    // above.
    fetchMethods();
}

// Adds to what is in the field rather than replacing it: 250000 plus the 500000 chip gives 750000,
// written back grouped. Text that cannot be read counts as 0. There is no upper limit here;
// handleDeposit checks the range.
void PpobDepositPage::addQuickAmount(qint64 amount)
{
    const qint64 current = readAmount(m_amount->text()).value_or(0);
    m_amount->setText(Rupiah::group(current + amount));
    m_amount->setCursorPosition(int(m_amount->text().size()));
}

void PpobDepositPage::fetchMethods()
{
    m_methodsArea->setCurrentIndex(0);
    m_api->getDepositMethods(this, [this](const QVariantMap &result) {
        // Success and failure both end in drawMethods, so the spinner always gives way once a
        // reply is in. On failure m_methods stays empty and the empty message appears, with a
        // snack bar only if the page is visible.
        if (PpobApiService::isSuccess(result)) {
            // Each missing level converts to an empty map or list, so a reply without methods
            // shows the empty message instead of failing.
            m_methods = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("methods")).toList();
        } else if (isVisible()) {
            const QString m = result.value(QStringLiteral("message")).toString();
            SnackBar::show(this, m.isEmpty() ? QStringLiteral("Gagal mengambil metode pembayaran") : m);
        }
        drawMethods();
    });
}

// Rows are appended, so m_methodList must be empty on entry. That holds because fetchMethods runs
// only once, from the constructor; a reload would have to remove the old rows first.
void PpobDepositPage::drawMethods()
{
    if (m_methods.isEmpty()) {
        m_methodsArea->setCurrentIndex(1);
        return;
    }
    int i = 0;
    for (const QVariant &v : std::as_const(m_methods)) {
        const QVariantMap method = v.toMap();
        const QString name = method.value(QStringLiteral("nama")).toString();
        auto *row = new QPushButton(m_methodList->parentWidget());
        row->setObjectName(QStringLiteral("ppobMethod%1").arg(i++));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(56);
        row->setStyleSheet(
            QStringLiteral("QPushButton{background:white;border:1px solid #eeeeee;border-radius:10px;}"));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(12, 6, 12, 6);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(QStringLiteral("account_balance"), LiveTheme::primary(), 26));
        // "Bank" stands in only on this row. The method map keeps its empty name, and the
        // instructions page then falls back to de_payment.
        auto *label = new QLabel(name.isEmpty() ? QStringLiteral("Bank") : name, row);
        label->setStyleSheet(QStringLiteral("font-weight:700;"));
        auto *chevron = new QLabel(row);
        chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 22));
        rl->addWidget(icon);
        rl->addWidget(label, 1);
        rl->addWidget(chevron);
        // Captures the whole method map by copy, because handleDeposit needs its key now and its
        // name and account once the deposit is accepted.
        connect(row, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, method] { handleDeposit(method); }));
        m_methodList->addWidget(row);
        // The reply can arrive when the page is already on screen, and a child created under a
        // visible parent stays hidden until it is shown.
        row->show();
    }
    m_methodsArea->setCurrentIndex(2);
}

// Checks for an empty field first, so that it gets its own message instead of a range error. Each
// failed check returns before the overlay appears and before anything is sent.
void PpobDepositPage::handleDeposit(const QVariantMap &method)
{
    const QString key = method.value(QStringLiteral("key")).toString();
    if (m_amount->text().trimmed().isEmpty()) {
        SnackBar::show(this, QStringLiteral("Masukkan nominal deposit"));
        return;
    }
    const std::optional<qint64> read = readAmount(m_amount->text());
    const qint64 amount = read.value_or(kMaximum + 1); // the field takes digits only: unread means too large
    // Both limits are inclusive: 99999 is refused, 100000 and 100000000 pass. An unread amount
    // arrives as 100000001 and gets the message about the maximum.
    if (amount < kMinimum) {
        SnackBar::show(this, QStringLiteral("Minimal deposit adalah Rp 100.000"));
        return;
    }
    if (amount > kMaximum) {
        SnackBar::show(this, QStringLiteral("Maksimal deposit adalah Rp 100.000.000"));
        return;
    }
    // Sized on each use because the page may have been resized since, and raised above the other
    // children so that it catches the taps. It is shown before the request goes out, so even an
    // immediate reply would find it there to hide.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->show();
    m_api->createDeposit(amount, key, this, [this, method](const QVariantMap &result) {
        // Hidden before the result is looked at, so a failure also frees the page; the typed
        // amount is still there for another try.
        m_overlay->hide();
        if (!PpobApiService::isSuccess(result)) {
            const QString m = result.value(QStringLiteral("message")).toString();
            if (isVisible())
                SnackBar::show(this, m.isEmpty() ? QStringLiteral("Gagal membuat deposit") : m);
            return;
        }
        QVariantMap deposit = result.value(QStringLiteral("data")).toMap().value(QStringLiteral("deposit")).toMap();
        // insert() replaces an existing value, so the name from the tapped method wins over a
        // payment_name in the reply.
        deposit.insert(QStringLiteral("payment_name"), method.value(QStringLiteral("nama")));
        const QVariant data = method.value(QStringLiteral("data"));
        // Only a method whose data is a map brings account details. Otherwise both account keys
        // stay as the service sent them, and without a number the instructions page points to the
        // deposit history.
        if (data.typeId() == QMetaType::QVariantMap) {
            deposit.insert(QStringLiteral("nomor_rekening"), data.toMap().value(QStringLiteral("nomor_rekening")));
            deposit.insert(QStringLiteral("nama_rekening"), data.toMap().value(QStringLiteral("nama_rekening")));
        }
        // Emitted last because the receiver may take this page off the navigator; code added after
        // it could not rely on the page still being there.
        emit depositCreated(deposit);
    });
}
