/*
 * Collects a star rating and sends the user on according to the answer. showReviewDialog records
 * the prompt and opens the dialog, a star click goes through setRating, and the action button runs
 * act, which reads the stored rating. setRating updates the stars, the text and the button
 * together, so the display and m_rating stay in step. The outgoing link is opened from the event
 * loop once the dialog has been accepted.
 */
#include "review_dialog.h"

#include "home/home_links.h"
#include "widgets/button_text.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kAmber(0xff, 0xb3, 0x00);
const QColor kDarkAmber(0xff, 0x8f, 0x00);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xd3, 0x2f, 0x2f);

} // namespace

ReviewDialog::ReviewDialog(
    const QString &title, const QString &message, std::function<void()> onReview, QWidget *parent)
    : QDialog(parent)
    , m_onReview(std::move(onReview))
{
    setObjectName(QStringLiteral("reviewDialog"));
    setWindowTitle(QStringLiteral("Rating"));
    setMinimumWidth(400);
    setMaximumWidth(480);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(10);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("reviewIcon"));
    icon->setPixmap(Icons::pixmap(QStringLiteral("star"), kAmber, 36));
    icon->setFixedSize(68, 68);
    icon->setAlignment(Qt::AlignCenter);
    // The colour is kAmber written out with an alpha of 31 out of 255, so a change to kAmber must
    // be repeated here. Radius 34 is half of 68, which makes the badge round.
    icon->setStyleSheet(QStringLiteral("background: rgba(255,179,0,31); border-radius: 34px;"));
    v->addWidget(icon, 0, Qt::AlignHCenter);
    auto *t = new QLabel(title);
    t->setObjectName(QStringLiteral("reviewTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    t->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    v->addWidget(t);
    auto *m = new QLabel(message);
    m->setObjectName(QStringLiteral("reviewMessage"));
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    m->setStyleSheet(QStringLiteral("color: #757575;"));
    v->addWidget(m);
    auto *stars = new QHBoxLayout;
    stars->addStretch();
    for (int k = 1; k <= 5; ++k) {
        auto *star = new QToolButton;
        star->setObjectName(QStringLiteral("reviewStar%1").arg(k));
        star->setAutoRaise(true);
        star->setIconSize({ 36, 36 });
        connect(star, &QToolButton::clicked, this, [this, k] { setRating(k); });
        // Star k sits at index k - 1, an order setRating relies on.
        m_stars << star;
        stars->addWidget(star);
    }
    stars->addStretch();
    v->addLayout(stars);
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("reviewLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    v->addWidget(m_label);
    m_action = new QPushButton;
    m_action->setObjectName(QStringLiteral("reviewAction"));
    m_action->setMinimumHeight(40);
    connect(m_action, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { act(); }));
    v->addWidget(m_action);
    auto *later = new QPushButton(QStringLiteral("Lain Kali Saja"));
    later->setObjectName(QStringLiteral("reviewLater"));
    later->setFlat(true);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    v->addWidget(later);
    DialogKeys::setPrimary(this, m_action);
    // Has to come last, because it uses the stars, the label and the action button. It also fills
    // in their first texts and icons, with five stars preselected.
    setRating(5);
}

void ReviewDialog::setRating(int rating)
{
    // Values out of range are clamped: 0 becomes 1 and 9 becomes 5. A rating of 3 fills stars 1 to
    // 3, outlines 4 and 5 and selects the support wording.
    m_rating = qBound(1, rating, 5);
    for (int k = 1; k <= 5; ++k) {
        const bool filled = k <= m_rating;
        QToolButton *star = m_stars.at(k - 1);
        star->setIcon(Icons::icon(filled ? QStringLiteral("star") : QStringLiteral("star_border"),
            filled ? kAmber : QColor(0xbd, 0xbd, 0xbd), 36));
        star->setProperty("filled", filled);
    }
    // act tests the same limit. Change both together, or the button's text would announce a
    // different destination from the one it opens.
    const bool happy = m_rating > 3;
    m_label->setText(
        happy ? QStringLiteral("⭐⭐⭐⭐⭐ Luar Biasa & Membantu") : QStringLiteral("Kurang Puas / Ada Kendala"));
    m_label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg((happy ? kDarkAmber : kRed).name()));
    m_action->setText(buttonText(
        happy ? QStringLiteral("Tulis Ulasan & Beri 5 Bintang") : QStringLiteral("Ceritakan Kendala via WhatsApp")));
    m_action->setIcon(Icons::icon(happy ? QStringLiteral("rate_review") : QStringLiteral("chat"), Qt::white));
    m_action->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                       "font-weight: bold; padding: 8px; }")
            .arg((happy ? kAmber : kGreen).name()));
    // Without a support number in this build there is no one to tell.
    m_action->setVisible(happy || !HomeLinks::whatsAppChat().isEmpty());
}

void ReviewDialog::act()
{
    const int rating = m_rating;
    if (rating > 3) {
        // The callback is optional, and calling an empty std::function would throw. It runs before
        // the store opens, so it reports that the button was pressed, not that a review was
        // written.
        if (m_onReview)
            m_onReview();
        accept();
        // The link opens after the dialog has gone.
        QTimer::singleShot(0, [] { ReviewPrefs::openPlayStoreReview(); });
        return;
    }
    accept();
    const QString message = ReviewPrefs::supportMessage(rating);
    // The lambda holds its own copy of the message and no pointer to the dialog, which may already
    // be deleted when the timer fires.
    QTimer::singleShot(0, [message] { ReviewPrefs::openSupportWhatsApp(message); });
}

ReviewDialog *ReviewDialog::showReviewDialog(QWidget *from)
{
    // Fails (and shows nothing) when the preference store cannot be written.
    ReviewPrefs::markShown();
    // The prompt is recorded before this check, so a null or hidden widget gives nullptr with the
    // time already written.
    if (!from || !from->isVisible())
        return nullptr;
    auto *d = new ReviewDialog(
        QStringLiteral("Puas Menggunakan Zorvo Offline? ⭐"),
        QStringLiteral("Aplikasi ini dikembangkan sepenuh hati untuk memajukan UMKM Indonesia tanpa biaya langganan "
                       "bulanan. Ulasan bintang 5 dari Anda adalah bahan bakar semangat kami!"),
        [] { ReviewPrefs::markSubmitted(); }, from->window());
    // The dialog deletes itself on closing, so the returned pointer is valid only until then.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
    return d;
}
