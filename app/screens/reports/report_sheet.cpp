/*
 * Lays out the sheet's frame once and works out where it rests along the bottom of the window.
 * Callers fill content() and pick a height in pixels or as a share of the window;
 * restingGeometry() uses the pixels when they are above 0 and the share otherwise.
 */
#include "report_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

ReportSheet::ReportSheet(const QString &objectName, const QString &title, QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    // The sheet deletes itself when closed, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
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
    // Markup characters in a title are shown as typed.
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
    // Zero pixels hands the choice back to the share; an earlier fixed height would otherwise
    // still win.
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

QRect ReportSheet::restingGeometry() const
{
    const QRect area = windowArea();
    if (area.isEmpty())
        return geometry();
    int height = m_pixels;
    // With the default limits and a window 800 high, a share of 0.7 gives 560, and 0.25 is raised
    // to 0.5 and gives 400. `least` must not exceed `most`.
    if (height <= 0)
        height = int(area.height() * std::clamp(m_share, m_least, m_most));
    return atBottom(std::min(area.width(), maxWidth()), std::min(height, area.height()));
}
