/*
 * Turns a 270 degree arc by advancing an angle on a timer and repainting. The timer runs between
 * the show and hide events, so a hidden indicator costs no wake-ups.
 */
#include "circular_progress.h"

#include <QPainter>

CircularProgress::CircularProgress(QWidget *parent)
    : QWidget(parent)
    , m_color(QColor(0x19, 0x76, 0xd2))
{
    setObjectName(QStringLiteral("circularProgress"));
    setFixedSize(sizeHint());
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Steps of 8 degrees every 16 ms make a full turn in 45 steps, about 0.7 s.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void CircularProgress::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int pen = 4;
    QPen arc(m_color, pen, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // The inset leaves room for the thick, round-ended stroke, which would otherwise be cut off at
    // the edges.
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts sixteenths of a degree, counter-clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

void CircularProgress::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
