/*
 * Draws and animates three home page widgets: a clickable card, a seven-column bar chart and a
 * pulsing star button. The card and the star each run a QVariantAnimation whose ticks ask for
 * repaints; the card turns the value into margins, the star into sizes and colours while painting.
 * The chart is not animated and takes its bar heights and day names from HomeRules.
 */
#include "home_widgets.h"

#include "home/home_clock.h"
#include "home/home_figures.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ClickCard::ClickCard(bool bounce, QWidget *parent)
    : QFrame(parent)
    , m_bounce(bounce)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_anim.setDuration(100);
    m_anim.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toDouble();
        // The margins are read at the first tick rather than in the constructor, so margins set
        // after construction are kept. Each inset is added to this base; adding it to the current
        // margins would shrink the card further with every tick.
        if (!m_marginsKnown) {
            m_baseMargins = contentsMargins();
            m_marginsKnown = true;
        }
        // The shrink is drawn by insetting the card by its lost size.
        const int dx = int((1.0 - m_scale) * width() / 2);
        // A 200 by 100 card at scale 0.96 is inset by 4 px left and right and by 2 px above and
        // below.
        const int dy = int((1.0 - m_scale) * height() / 2);
        setContentsMargins(m_baseMargins + QMargins(dx, dy, dx, dy));
        update();
    });
}

// Starts from the current scale, so an interrupted animation turns round without a jump. The old
// finished handler is removed first; otherwise a step queued by the earlier run would fire at the
// end of this one.
void ClickCard::animateTo(double target, std::function<void()> then)
{
    m_anim.stop();
    disconnect(&m_anim, &QVariantAnimation::finished, this, nullptr);
    m_anim.setStartValue(m_scale);
    m_anim.setEndValue(target);
    if (then)
        connect(
            &m_anim, &QVariantAnimation::finished, this, [then] { then(); }, Qt::SingleShotConnection);
    m_anim.start();
}

void ClickCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bounce)
        animateTo(0.96);
    QFrame::mousePressEvent(event);
}

void ClickCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (!m_bounce) {
        if (inside)
            emit clicked();
        return;
    }
    if (!inside) {
        animateTo(1.0);
        return;
    }
    // Two legs of 100 ms: down to 0.96, in case the press animation has not got there yet, then
    // back to 1.0, with the click last. A new press in between removes the pending step, so that
    // click is not sent.
    animateTo(0.96, [this] { animateTo(1.0, [this] { emit clicked(); }); });
}

// These keys click at once, without the bounce. Others go to the base class so that parent widgets
// can still handle them.
void ClickCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

WeeklyChart::WeeklyChart(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(150);
}

void WeeklyChart::setValues(const QList<double> &week)
{
    m_week = week;
    // paintEvent draws seven columns, so a short list is filled with zeros at the end: {5, 3} sets
    // columns 0 and 1 and leaves 2 to 6 at zero.
    while (m_week.size() < 7)
        m_week.append(0.0);
    update();
}

double WeeklyChart::barHeight(int i) const
{
    return HomeRules::barHeight(m_week.value(i), m_week);
}

QString WeeklyChart::label(int i) const
{
    // Column 0 asks for 6 days back, column 6 for 0 days back, which is today.
    return HomeRules::dayName(6 - i, HomeClock::now());
}

void WeeklyChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = LiveTheme::primary();
    const QColor grey(0xbd, 0xbd, 0xbd);
    const int area = 120; // bars stand on the bottom of this area
    const int labelTop = area + 6;
    // At a width of 350 each column is 50 px wide; column 2 is centred on 125 and its 24 px bar
    // spans 113 to 137. The labels lie between 126 and 146 vertically, inside the minimum height
    // of 150.
    const double column = width() / 7.0;
    for (int i = 0; i < 7; ++i) {
        const bool today = i == 6;
        const double h = barHeight(i);
        const double cx = column * i + column / 2;
        QPainterPath path;
        path.addRoundedRect(QRectF(cx - 12, area - h, 24, h), 6, 6);
        p.fillPath(path, today ? primary : grey);
        QFont f = font();
        f.setBold(today);
        p.setFont(f);
        p.setPen(today ? primary : QColor(0x75, 0x75, 0x75));
        p.drawText(QRectF(cx - column / 2, labelTop, column, 20), Qt::AlignCenter, label(i));
    }
}

StarButton::StarButton(QWidget *parent)
    : QPushButton(parent)
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    m_anim.setDuration(960);
    // The loop has no end, so hideEvent has to stop it; otherwise a hidden button would keep the
    // animation running.
    m_anim.setLoopCount(-1);
    // Forth and back in one loop: 480 ms each way.
    m_anim.setKeyValueAt(0.0, 0.0);
    m_anim.setKeyValueAt(0.5, 1.0);
    m_anim.setKeyValueAt(1.0, 0.0);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StarButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    m_anim.start();
}

void StarButton::hideEvent(QHideEvent *event)
{
    m_anim.stop();
    QPushButton::hideEvent(event);
}

void StarButton::paintEvent(QPaintEvent *)
{
    const double raw = m_anim.currentValue().isValid() ? m_anim.currentValue().toDouble() : 0.0;
    // The easing is applied here because on the animation it would stretch over the whole loop
    // instead of shaping each half. A raw 0.25 becomes 0.125, while 0.5 stays 0.5.
    const double t = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(raw);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = 0.96 + 0.22 * t;
    // As t goes from 0 to 1 the box grows from 32.64 to 40.12 px, centred in the fixed 44 px
    // button.
    const double side = 34 * scale;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor amber(0xff, 0xc1, 0x07);
    QColor glow(0xff, 0xd7, 0x40);
    glow.setAlphaF(float(0.25 + 0.65 * t) * 0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(box.adjusted(-2.5 * t - 2, -2.5 * t - 2, 2.5 * t + 2, 2.5 * t + 2), 14, 14);
    QColor white(255, 255, 255);
    white.setAlphaF(0.22f);
    QColor fillAmber = amber;
    fillAmber.setAlphaF(0.45f);
    // Each channel, alpha included, moves in a straight line from white to amber, so the opacity
    // rises from 0.22 to 0.45 with the pulse.
    const QColor fill = QColor::fromRgbF(white.redF() + (fillAmber.redF() - white.redF()) * float(t),
        white.greenF() + (fillAmber.greenF() - white.greenF()) * float(t),
        white.blueF() + (fillAmber.blueF() - white.blueF()) * float(t),
        white.alphaF() + (fillAmber.alphaF() - white.alphaF()) * float(t));
    QColor border(0xff, 0xd7, 0x40);
    border.setAlphaF(float(0.35 + 0.65 * t));
    p.setBrush(fill);
    p.setPen(QPen(border, 1.4));
    p.drawRoundedRect(box, 12, 12);
    const QColor from(0xFF, 0xD5, 0x4F), to(0xFF, 0xEA, 0x00);
    const QColor star = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * float(t),
        from.greenF() + (to.greenF() - from.greenF()) * float(t),
        from.blueF() + (to.blueF() - from.blueF()) * float(t));
    const int iconSize = int(22 * scale);
    p.drawPixmap(QPointF(box.center().x() - iconSize / 2.0, box.center().y() - iconSize / 2.0),
        Icons::pixmap(QStringLiteral("star"), star, iconSize));
}
