/*
 * Implements one clickable row of a workspace's list, with an icon tile, title, subtitle, lock and
 * chevron, and a helper that sets such a list beside a detail pane. The row's look follows from
 * two flags, selected and locked, and setSelected() is the one place that turns them into colours.
 * setLocked() therefore ends by calling it again. A click is only reported through clicked(); the
 * row doesn't select itself.
 */
#include "workspace_row.h"

#include "helpers/theme_provider.h"
#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

WorkspaceRow::WorkspaceRow(
    const QString &id, const QString &title, const QString &subtitle, const QString &icon, QWidget *parent)
    : QFrame(parent)
    , m_id(id)
    , m_iconKey(icon)
    , m_iconTile(new QLabel(this))
    , m_title(new ElidedLabel(title, this))
    , m_subtitle(new ElidedLabel(subtitle, this))
    , m_chevron(new QLabel(this))
    , m_lock(new QLabel(this))
{
    setObjectName(QStringLiteral("workspaceItem_") + id);
    setCursor(Qt::PointingHandCursor);
    m_iconTile->setFixedSize(34, 34);
    m_iconTile->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("workspaceItemTitle"));
    m_subtitle->setObjectName(QStringLiteral("workspaceItemSubtitle"));
    QFont small = m_subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_subtitle->setFont(small);
    m_chevron->setObjectName(QStringLiteral("workspaceItemChevron"));
    m_lock->setObjectName(QStringLiteral("workspaceItemLock"));
    m_lock->setPixmap(Icons::pixmap(QStringLiteral("lock"), QColor(0x9E, 0x9E, 0x9E), 16));
    m_lock->hide();

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);
    layout->addWidget(m_iconTile);
    // The texts take the spare width, while the tile, lock and chevron keep their own.
    layout->addLayout(texts, 1);
    layout->addWidget(m_lock);
    layout->addWidget(m_chevron);
    // Runs last because it styles the labels made above; without it the icon tile would stay empty
    // until the first selection.
    setSelected(false);
}

// Returns the whole text, even when the label shows it shortened.
QString WorkspaceRow::title() const
{
    return m_title->fullText();
}

QString WorkspaceRow::subtitle() const
{
    return m_subtitle->fullText();
}

// Restyles the row even when the flag hasn't changed, reading the theme colour afresh, so a
// repeated call also picks up a new theme or lock state.
void WorkspaceRow::setSelected(bool selected)
{
    m_selected = selected;
    const QColor primary = LiveTheme::primary();
    QColor tint = primary;
    // 28 of 255 is about 11% opacity, a light wash of the theme colour behind the text.
    tint.setAlpha(28);
    const QString primaryName = primary.name();
    // Naming WorkspaceRow in the selector keeps the background and border off the child labels.
    // The unselected style has a transparent border of the same width, so the contents don't shift
    // by a pixel on selection.
    setStyleSheet(selected ? QStringLiteral("WorkspaceRow { background: rgba(%1,%2,%3,%4); border: 1px solid %5; "
                                            "border-radius: 8px; }")
                                 .arg(tint.red())
                                 .arg(tint.green())
                                 .arg(tint.blue())
                                 .arg(tint.alpha())
                                 .arg(primaryName)
                           : QStringLiteral("WorkspaceRow { background: transparent; border: 1px solid transparent; "
                                            "border-radius: 8px; }"));
    const QColor muted(0x9E, 0x9E, 0x9E);
    // Selection wins over the lock: a selected locked row has a white icon on the theme colour,
    // and grey shows only while it is unselected.
    m_iconTile->setPixmap(Icons::pixmap(m_iconKey, selected ? Qt::white : (m_locked ? muted : primary), 20));
    m_iconTile->setStyleSheet(selected ? QStringLiteral("background: %1; border-radius: 6px;").arg(primaryName)
                                       : QStringLiteral("background: rgba(0,0,0,18); border-radius: 6px;"));
    QFont f = m_title->font();
    f.setBold(selected);
    m_title->setFont(f);
    m_title->setStyleSheet(selected ? QStringLiteral("color: %1;").arg(primaryName)
                                    : (m_locked ? QStringLiteral("color: #9E9E9E;") : QString()));
    m_subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    m_chevron->setText(selected ? QStringLiteral("\u203A") : QString());
    m_chevron->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(primaryName));
    m_chevron->setVisible(selected);
}

// Changes the look and tooltip only. A locked row still emits clicked(), and the receiver decides
// what happens.
void WorkspaceRow::setLocked(bool locked)
{
    m_locked = locked;
    setProperty("locked", locked);
    m_lock->setVisible(locked);
    setToolTip(locked ? QStringLiteral("Akses terbatas (Permission required)") : QString());
    // Repeats the current selection so that the icon and title take the lock's colours; m_locked
    // must already be set.
    setSelected(m_selected);
}

void WorkspaceRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release reaches the row where the press began, even from outside it, so the position is
    // checked: dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    // This still uses the row after clicked() has been handled, so a slot must not delete the row
    // directly; deleteLater() works.
    QFrame::mouseReleaseEvent(event);
}

// The owner must not have a layout yet, as Qt refuses a second one. The list pane becomes the
// owner's child and keeps its own width, while the detail pane takes the rest. The returned layout
// belongs to the detail pane, and the caller puts the opened page into it.
QVBoxLayout *layoutListAndDetail(QWidget *owner, QWidget *listPane)
{
    auto *separator = new QFrame(owner);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setStyleSheet(QStringLiteral("color: rgba(128,128,128,90);"));

    auto *detailPane = new QWidget(owner);
    detailPane->setObjectName(QStringLiteral("workspaceDetailPane"));
    auto *detail = new QVBoxLayout(detailPane);
    detail->setContentsMargins(0, 0, 0, 0);

    auto *main = new QHBoxLayout(owner);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(listPane);
    main->addWidget(separator);
    main->addWidget(detailPane, 1);
    return detail;
}
