/*
 * Shows a message card over the bottom of a host widget and takes it away again by itself. The
 * constructor builds the labels and the layout, then watches the host and calls place(), and last
 * starts a one-shot timer that ends in retire(). The order matters, because place() asks the
 * finished layout for the card's height. Later resizes and layout requests of the host arrive in
 * eventFilter() and run place() again. The icon is rendered once into a pixmap, while the card
 * itself is drawn on each paint from m_color.
 */
#include "awesome_toast.h"

#include "snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 560;
constexpr int kSideMargin = 16;
constexpr int kBottomMargin = 24;
constexpr int kGap = 8;
constexpr int kRadius = 18;
constexpr int kIconSize = 40;
} // namespace

AwesomeToast::AwesomeToast(QWidget *host, const QString &title, const QString &message, Kind kind)
    : QFrame(host)
    , m_kind(kind)
    , m_color(cardColor(kind))
{
    setObjectName(QStringLiteral("awesomeToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("awesomeToastIcon"));
    iconLabel->setPixmap(icon(kind, kIconSize));
    iconLabel->setFixedSize(kIconSize, kIconSize);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("awesomeToastTitle"));
    // The bold title font is derived from the label's own font, so it grows with the application
    // font instead of having a fixed size.
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    m_title->setFont(titleFont);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("awesomeToastMessage"));
    m_message->setWordWrap(true);
    // Plain text keeps Qt from guessing at markup: a message holding "<b>" shows those characters.
    m_message->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_message);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 22, 16);
    row->setSpacing(14);
    // The icon has stretch 0 and stays at the top, so a message wrapping over several lines grows
    // downwards beside it; the texts take the remaining width.
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addLayout(texts, 1);

    host->installEventFilter(this);
    place();

    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the toast stays its full time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AwesomeToast::retire);
    // Title and message count together: 20 and 100 characters give 1000 + 50 * 120 = 7000 ms.
    m_timer.start(readingTimeMs(title + message));
}

// The bounds take over at 40 characters or fewer (3000 ms) and at 220 or more (12000 ms).
int AwesomeToast::readingTimeMs(const QString &text)
{
    // About 50 ms a character beyond the first second, at most 12 s.
    return qBound(durationMs, 1000 + 50 * int(text.size()), 12000);
}

// Also the timer's slot, so the object must outlive this call: deleteLater() leaves the deletion
// to the event loop. Until then m_retired tells a holder of the pointer that the toast is
// finished. Stopping the timer keeps an early call from being followed by a second one at timeout.
void AwesomeToast::retire()
{
    m_retired = true;
    m_timer.stop();
    hide();
    deleteLater();
}

QString AwesomeToast::title() const
{
    return m_title->text();
}

QString AwesomeToast::message() const
{
    return m_message->text();
}

QColor AwesomeToast::cardColor(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return QColor::fromRgba(0xFF2D6A4F);
    case Kind::Failure:
        return QColor::fromRgba(0xFFC72C41);
    case Kind::Help:
        return QColor::fromRgba(0xFF3282B8);
    case Kind::Warning:
        return QColor::fromRgba(0xFFFCA652);
    }
    // Reached just for a value outside the enum; it gets the same blue as Help.
    return QColor::fromRgba(0xFF3282B8);
}

void AwesomeToast::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // The card keeps a 16 pixel margin on both sides until it reaches its maximum: a host 400 wide
    // gives 368, one 1000 wide gives 560. Below 120 it shrinks no further.
    const int width = qMax(120, qMin(kMaxWidth, host->width() - 2 * kSideMargin));
    // The message wraps, so the height depends on the width chosen above and has to be computed
    // after it.
    const int height
        = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    // A snack bar shown on the same host keeps its place: the toast stands
    // above it rather than over its text.
    int bottom = kBottomMargin;
    // The bar reaching highest decides. In a host 600 high, a visible bar at y = 540 gives 600 -
    // 540 + 8 = 68, which replaces the default 24. Bars nested deeper in the host are not looked
    // at.
    for (const SnackBar *bar : host->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible())
            bottom = qMax(bottom, host->height() - bar->y() + kGap);
    }
    // A card too tall for the host is held at the host's top edge, so its title stays in view.
    setGeometry((host->width() - width) / 2, qMax(0, host->height() - height - bottom), width, height);
    raise();
}

bool AwesomeToast::eventFilter(QObject *watched, QEvent *event)
{
    // Moving the toast does not resize the host, so place() does not set off another resize here.
    // The event is passed on below, and the host still handles it.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}

void AwesomeToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    // A soft bubble in the lower left corner, a shade darker than the card.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The bubble's circle is centred on the corner itself, so without the clip it would paint over
    // the rounded corner. For a card 80 high its radius is 44, and a quarter of it shows.
    p.setClipPath(card);
    p.setBrush(m_color.darker(118));
    p.drawEllipse(QPointF(0, height()), height() * 0.55, height() * 0.55);
}

QPixmap AwesomeToast::icon(Kind kind, int size)
{
    const qreal dpr = 2.0;
    // Twice the logical size, for sharp edges on dense screens: size 40 makes 80 by 80 pixels.
    // With the ratio set before painting starts, the coordinates below still run from 0 to 40.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(2, 2, size - 4, size - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(r);

    QPen pen(cardColor(kind).darker(110), size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal s = size;
    // The strokes are placed as fractions of the size, so the mark scales with the icon: at 40 the
    // tick starts at (12, 20.8).
    switch (kind) {
    case Kind::Success:
        p.drawPolyline(
            QPolygonF({ QPointF(s * 0.30, s * 0.52), QPointF(s * 0.44, s * 0.66), QPointF(s * 0.71, s * 0.36) }));
        break;
    case Kind::Failure:
        p.drawLine(QPointF(s * 0.35, s * 0.35), QPointF(s * 0.65, s * 0.65));
        p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.35, s * 0.65));
        break;
    case Kind::Help:
    case Kind::Warning: {
        QFont f;
        f.setBold(true);
        f.setPixelSize(int(s * 0.6));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, kind == Kind::Help ? QStringLiteral("?") : QStringLiteral("!"));
        break;
    }
    }
    return pm;
}
