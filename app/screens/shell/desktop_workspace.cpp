/*
 * Turns a table of items into a list of rows beside one live screen. A row click goes through
 * select to showSelected, which marks the row, drops the old screen and creates the next. Row i
 * and item i share a position, which m_selectedIndex refers to. The two free helpers build the
 * pane's header and scrolling list, and the reports workspace uses them as well.
 */
#include "desktop_workspace.h"

#include "desktop_page_wrapper.h"
#include "helpers/theme_provider.h"
#include "screen_catalog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "workspace_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QWidget *buildWorkspaceTitle(const QString &title, const QString &icon, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 12);
    auto *iconLabel = new QLabel(row);
    iconLabel->setPixmap(Icons::pixmap(icon, LiveTheme::primary(), 26));
    auto *text = new QLabel(title, row);
    text->setObjectName(QStringLiteral("workspaceTitle"));
    QFont f = text->font();
    f.setBold(true);
    // Scaled from the current font, so the title follows the base size: 10 points become 13.5.
    f.setPointSizeF(f.pointSizeF() * 1.35);
    text->setFont(f);
    layout->addWidget(iconLabel);
    layout->addWidget(text, 1);
    return row;
}

DesktopWorkspace::DesktopWorkspace(const Layout &layout, QList<WorkspaceItemDef> items, QWidget *parent)
    : QWidget(parent)
    , m_layout(layout)
    , m_items(std::move(items))
{
    auto *listPane = new QFrame(this);
    listPane->setObjectName(QStringLiteral("workspaceListPane"));
    listPane->setFixedWidth(layout.listWidth);
    auto *listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addWidget(buildWorkspaceTitle(layout.title, layout.icon, listPane));
    QVBoxLayout *rows = addWorkspaceList(listPane, listLayout);
    for (int i = 0; i < m_items.size(); ++i) {
        // Read from m_items, since the parameter has been moved from by now.
        const WorkspaceItemDef &item = m_items.at(i);
        auto *row = new WorkspaceRow(item.id, item.title, item.subtitle, item.icon, rows->parentWidget());
        row->setLocked(!ScreenCatalog::mayOpen(item.screen));
        connect(row, &WorkspaceRow::clicked, this, [this, i] { select(i); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch();

    m_detail = layoutListAndDetail(this, listPane);

    m_selectedIndex = m_items.isEmpty() ? 0 : std::clamp(0, 0, int(m_items.size()) - 1);
    showSelected();
}

// Ignoring the current index keeps the shown screen and whatever was entered in it. The
// constructor calls showSelected directly, as index 0 is already current then.
void DesktopWorkspace::select(int index)
{
    if (index < 0 || index >= m_items.size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    showSelected();
}

void DesktopWorkspace::showSelected()
{
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setSelected(i == m_selectedIndex);
    if (m_frame) {
        // The frame is the outermost widget, so deleting it takes a wrapped screen with it. It is
        // hidden first because the deletion waits for the event loop.
        m_frame->hide();
        m_frame->deleteLater();
    }
    if (m_items.isEmpty())
        return;
    const WorkspaceItemDef &item = m_items.at(m_selectedIndex);
    QWidget *screen = ScreenCatalog::create(item.screen);
    screen->setProperty("workspaceItemId", item.id);
    QWidget *frame = screen;
    // For a full-width item, frame and screen are the same widget, and detailFrame() equals
    // detailScreen().
    if (!item.fullWidth)
        frame = new DesktopPageWrapper(screen, m_layout.detailWidth, QMargins(20, 16, 20, 16), false);
    m_detail->addWidget(frame);
    m_frame = frame;
    m_screen = screen;
}

// The returned layout belongs to the scrolled widget, so callers reach the right parent for their
// rows through parentWidget().
QVBoxLayout *addWorkspaceList(QWidget *listPane, QVBoxLayout *listLayout)
{
    auto *divider = new QFrame(listPane);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,90);"));
    listLayout->addWidget(divider);

    auto *scroll = new QScrollArea(listPane);
    scroll->setObjectName(QStringLiteral("workspaceList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rowsHost = new QWidget(scroll);
    auto *rows = new QVBoxLayout(rowsHost);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(4);
    scroll->setWidget(rowsHost);
    listLayout->addWidget(scroll, 1);
    return rows;
}
