#include "report_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ReportSheet::ReportSheet(const QString &objectName, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    // The corners above the rounded top show the window under the sheet.
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent)
        parent->window()->installEventFilter(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 10, 20, 16);
    col->setSpacing(8);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(objectName + QStringLiteral("Title"));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont tf = titleLabel->font();
    tf.setBold(true);
    tf.setPointSizeF(14);
    titleLabel->setFont(tf);
    head->addWidget(titleLabel, 1);
    m_trailing = new QLabel(this);
    m_trailing->setObjectName(objectName + QStringLiteral("Count"));
    m_trailing->setStyleSheet(QStringLiteral("color: #616161;"));
    m_trailing->hide();
    head->addWidget(m_trailing);
    col->addLayout(head);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    col->addWidget(line);
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    col->addLayout(m_content, 1);
}

void ReportSheet::setFixedSheetHeight(int pixels)
{
    m_pixels = pixels;
}

void ReportSheet::setHeightShare(qreal share, qreal least, qreal most)
{
    m_pixels = 0;
    m_share = share;
    m_least = least;
    m_most = most;
}

void ReportSheet::setTrailingText(const QString &text)
{
    m_trailing->setText(text);
    m_trailing->setVisible(!text.isEmpty());
}

void ReportSheet::anchor()
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QRect area = parent->window()->geometry();
    const int width = std::min(area.width(), 720);
    int height = m_pixels;
    if (height <= 0)
        height = int(area.height() * std::clamp(m_share, m_least, m_most));
    height = std::min(height, area.height());
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

void ReportSheet::showEvent(QShowEvent *event)
{
    anchor();
    QDialog::showEvent(event);
}

bool ReportSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        anchor();
    return QDialog::eventFilter(watched, event);
}

void ReportSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = 16;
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
