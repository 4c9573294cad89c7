/*
 * Keeps a frameless dialog on the bottom edge of its parent's window and paints its rounded shape.
 * Showing it runs present(), and a move or resize of the window runs windowChanged(); by default
 * both apply restingGeometry(). A subclass can change the resting place or either reaction without
 * touching the event handling.
 */
#include "bottom_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

BottomSheet::BottomSheet(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // The corners above the rounded top show the window under the sheet.
    setAttribute(Qt::WA_TranslucentBackground);
    // The filter goes on the top-level window, because a parent deeper inside it gets no event
    // when the window moves.
    if (parent)
        parent->window()->installEventFilter(this);
}

QRect BottomSheet::windowArea() const
{
    const QWidget *parent = parentWidget();
    return parent ? parent->window()->geometry() : QRect();
}

QRect BottomSheet::atBottom(int width, int height) const
{
    const QRect area = windowArea();
    // QRect::bottom() is the last row inside, hence the + 1: a window at 100 and 600 high has
    // bottom 699, so a 200 high sheet starts at 500.
    return { area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height };
}

QRect BottomSheet::restingGeometry() const
{
    const QRect area = windowArea();
    if (area.isEmpty())
        return geometry();
    const int width = qBound(minimumWidth(), qMin(area.width(), maxWidth()), qMax(minimumWidth(), area.width()));
    // Without a height-for-width layout the first call is not positive, and the size hint decides.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    return atBottom(width, height);
}

void BottomSheet::showEvent(QShowEvent *event)
{
    present();
    QDialog::showEvent(event);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        windowChanged();
    return QDialog::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = 16;
    // The half-pixel inset centres the one-pixel outline on whole pixels; the bottom stays flush
    // with the window's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    QPainterPath shape;
    shape.moveTo(box.left(), box.bottom());
    shape.lineTo(box.left(), box.top() + r);
    shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    shape.lineTo(box.right() - r, box.top());
    shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    p.fillPath(shape, Qt::white);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.drawPath(shape);
}
