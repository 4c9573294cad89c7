/*
 * Shows how to pay one deposit: amount, method, account and the time left. The constructor builds
 * it all once from the deposit map; afterwards only the countdown part changes. A one-second timer
 * drives calculateTimeLeft, which swaps the countdown box for the expired box and stops the timer
 * when time is up. Nothing here talks to the service, so running out of time changes only what is
 * displayed.
 */
#include "ppob_deposit_detail_page.h"

#include "formats/rupiah.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent owns the returned label. Wrapping is on, so long texts grow downwards instead of
// widening the page.
QLabel *label(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

} // namespace

// Splits seconds by division and remainder: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60
// = 5, so "01 : 02 : 05". Hours are not wrapped at 24. Expects no negative value;
// calculateTimeLeft passes 0 once time is up.
QString PpobDepositDetailPage::countdownText(qint64 seconds)
{
    return QStringLiteral("%1 : %2 : %3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// now must return seconds since the epoch, the unit in which calculateTimeLeft reads de_tanggal.
// An empty function selects the system clock; passing one lets the caller control the time.
PpobDepositDetailPage::PpobDepositDetailPage(const QVariantMap &deposit, QWidget *parent, std::function<qint64()> now)
    : QWidget(parent)
    , m_deposit(deposit)
    , m_now(now ? std::move(now) : [] { return QDateTime::currentSecsSinceEpoch(); })
{
    setObjectName(QStringLiteral("ppobDepositDetailPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = auth_ui::topBar(QStringLiteral("Instruksi Pembayaran"), LiveTheme::primary(), Qt::white, this);
    QToolButton *close = auth_ui::barAction(QStringLiteral("close"), QStringLiteral("Tutup"), Qt::white, bar);
    close->setObjectName(QStringLiteral("ppobDepositDetailClose"));
    // The cast is unchecked and relies on topBar giving the bar a QHBoxLayout. Index 0 puts the
    // close button in front of the title.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, close);
    column->addWidget(bar);
    connect(close, &QToolButton::clicked, this, [this] { closeAll(); });

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ppobDepositDetailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("ppobDepositDetailBody"));
    auto *bc = new QVBoxLayout(body);
    bc->setContentsMargins(16, 16, 16, 16);
    bc->setSpacing(12);

    // This box and the expired box are both built and added here; calculateTimeLeft then keeps
    // exactly one of them visible.
    m_counting = new QFrame(body);
    m_counting->setObjectName(QStringLiteral("ppobCountdownBox"));
    m_counting->setStyleSheet(
        QStringLiteral("#ppobCountdownBox{background:#fff3e0;border:1px solid #ffb74d;border-radius:10px;}"));
    auto *cc = new QVBoxLayout(m_counting);
    auto *hint
        = label(QStringLiteral("Selesaikan pembayaran dalam waktu"), QStringLiteral("color:#e65100;"), m_counting);
    hint->setAlignment(Qt::AlignCenter);
    m_countdown = label(QString(), QStringLiteral("color:#ef6c00;font-size:22pt;font-weight:700;"), m_counting,
        QStringLiteral("ppobCountdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    cc->addWidget(hint);
    cc->addWidget(m_countdown);
    bc->addWidget(m_counting);
    m_expiredBox = new QFrame(body);
    m_expiredBox->setObjectName(QStringLiteral("ppobExpiredBox"));
    m_expiredBox->setStyleSheet(
        QStringLiteral("#ppobExpiredBox{background:#ffebee;border:1px solid #e57373;border-radius:10px;}"));
    auto *ec = new QHBoxLayout(m_expiredBox);
    auto *errorIcon = new QLabel(m_expiredBox);
    errorIcon->setPixmap(Icons::pixmap(QStringLiteral("error"), QColor(0xc6, 0x28, 0x28), 24));
    ec->addWidget(errorIcon);
    ec->addWidget(label(QStringLiteral("Waktu pembayaran telah habis. Transaksi dibatalkan otomatis."),
                      QStringLiteral("color:#c62828;font-weight:700;"), m_expiredBox),
        1);
    bc->addWidget(m_expiredBox);

    auto *card = new QFrame(body);
    card->setObjectName(QStringLiteral("ppobPaymentCard"));
    card->setStyleSheet(
        QStringLiteral("#ppobPaymentCard{background:white;border-radius:12px;border:1px solid #eeeeee;}"));
    auto *pc = new QVBoxLayout(card);
    pc->addWidget(label(QStringLiteral("TOTAL PEMBAYARAN"), QStringLiteral("color:#757575;"), card));
    bool ok = false;
    // Read through a string, so a number and a numeric text both work. A missing or unreadable
    // amount is shown as 0, and a fraction is cut off: "150123.75" becomes 150123.
    const double amount = m_deposit.value(QStringLiteral("de_amount")).toString().toDouble(&ok);
    const qint64 whole = ok ? qint64(amount) : 0;
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(
        label(QStringLiteral("Rp ") + Rupiah::group(whole), QStringLiteral("font-size:24pt;font-weight:700;"), card,
            QStringLiteral("ppobDepositAmountText")),
        1);
    // The click handler copies text and what, because both references end with this call.
    auto copyButton = [this, card](const QString &name, const QString &text, const QString &what) {
        auto *b = new QToolButton(card);
        b->setObjectName(name);
        b->setToolTip(QStringLiteral("Salin"));
        b->setIcon(Icons::icon(QStringLiteral("content_copy"), LiveTheme::primary()));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, text, what] { copy(text, what); });
        return b;
    };
    // Copies the amount as it was delivered, without the "Rp " or the grouping of the label beside
    // it; a missing key copies "0".
    amountRow->addWidget(copyButton(QStringLiteral("ppobCopyAmount"),
        m_deposit.contains(QStringLiteral("de_amount")) ? m_deposit.value(QStringLiteral("de_amount")).toString()
                                                        : QStringLiteral("0"),
        QStringLiteral("Nominal")));
    pc->addLayout(amountRow);
    pc->addWidget(
        label(QStringLiteral("PENTING: Transfer TEPAT SESUAI nominal di atas hingga 3 digit terakhir agar deposit "
                             "masuk otomatis."),
            QStringLiteral("background:#fffde7;color:#795548;border-radius:6px;padding:6px;"), card));
    pc->addWidget(label(QStringLiteral("Metode Pembayaran"),
        QStringLiteral("color:#757575;border-top:1px solid #eeeeee;padding-top:8px;"), card));
    // payment_name is the readable name added by the deposit page. When it is empty, the deposit's
    // own de_payment is shown in capitals, so "qris" reads "QRIS".
    QString method = m_deposit.value(QStringLiteral("payment_name")).toString();
    if (method.isEmpty())
        method = m_deposit.value(QStringLiteral("de_payment")).toString().toUpper();
    pc->addWidget(
        label(method, QStringLiteral("font-weight:700;font-size:12pt;"), card, QStringLiteral("ppobDepositMethod")));
    // A missing key and a null value both turn into an empty string, which leads to the hint about
    // the deposit history instead of an account row.
    const QString account = m_deposit.value(QStringLiteral("nomor_rekening")).toString();
    if (!account.isEmpty()) {
        pc->addWidget(
            label(QStringLiteral("Nomor Rekening / Virtual Account"), QStringLiteral("color:#757575;"), card));
        auto *accountRow = new QHBoxLayout;
        accountRow->addWidget(label(account, QStringLiteral("font-size:16pt;font-weight:700;letter-spacing:2px;"), card,
                                  QStringLiteral("ppobDepositAccount")),
            1);
        accountRow->addWidget(copyButton(QStringLiteral("ppobCopyAccount"), account, QStringLiteral("Nomor Rekening")));
        pc->addLayout(accountRow);
        // contains() alone is not enough: the deposit page inserts this key even when the method
        // has no holder name, and the value is then invalid, which isNull() catches.
        if (m_deposit.contains(QStringLiteral("nama_rekening"))
            && !m_deposit.value(QStringLiteral("nama_rekening")).isNull())
            pc->addWidget(label(QStringLiteral("a.n ") + m_deposit.value(QStringLiteral("nama_rekening")).toString(),
                QStringLiteral("color:#424242;"), card, QStringLiteral("ppobDepositHolder")));
    } else {
        auto *none = label(QStringLiteral("Silakan cek riwayat deposit untuk detail nomor rekening."),
            QStringLiteral("color:#9e9e9e;"), card, QStringLiteral("ppobDepositNoAccount"));
        none->setAlignment(Qt::AlignCenter);
        pc->addWidget(none);
    }
    bc->addWidget(card);
    QPushButton *done
        = auth_ui::mainButton(QStringLiteral("SAYA SUDAH TRANSFER / KEMBALI"), LiveTheme::primary(), Qt::white, body);
    done->setObjectName(QStringLiteral("ppobDepositDone"));
    // Does the same as the close button: it only leaves the page and reports no transfer to
    // anyone.
    connect(done, &QPushButton::clicked, this, [this] { closeAll(); });
    bc->addWidget(done);
    bc->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { calculateTimeLeft(); });
    // Runs once before the timer starts, so the right box and time show at once rather than a
    // second later. A deposit that has already expired never starts the timer.
    calculateTimeLeft();
    if (!m_expired)
        m_timer.start();
}

void PpobDepositDetailPage::calculateTimeLeft()
{
    // Recomputed from the clock each tick: no drift, and a slept computer catches up.
    const qint64 deadline = m_deposit.value(QStringLiteral("de_tanggal")).toLongLong() + kWindowSeconds;
    // With de_tanggal 1000000 and a clock at 1003475 the deadline is 1007200, which leaves 3725
    // seconds. A missing de_tanggal counts as 0, so with the system clock the deposit shows as
    // expired.
    const qint64 left = deadline - m_now();
    // Reaching the deadline exactly already counts as expired.
    m_expired = left <= 0;
    m_countdown->setText(countdownText(m_expired ? 0 : left));
    m_counting->setVisible(!m_expired);
    m_expiredBox->setVisible(m_expired);
    if (m_expired)
        m_timer.stop();
}

void PpobDepositDetailPage::copy(const QString &text, const QString &label)
{
    QApplication::clipboard()->setText(text);
    SnackBar::show(this, label + QStringLiteral(" disalin ke clipboard!"));
}

// Does nothing when the page is not inside a navigator. The navigator is kept in a local variable
// because the first pop takes this page away, and the loop must not need its members after that.
void PpobDepositDetailPage::closeAll()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    // Back to the first page, whichever bill-payment page opened this one.
    while (nav->pop()) { }
}
