#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class WorkspaceRow;

// One item of a fixed workspace: its id (also the identity of its screen),
// texts, icon, the class of its screen and whether that screen fills the
// detail pane.
struct WorkspaceItemDef {
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    QString screen;
    bool fullWidth = false;
};

// A list of related screens on the left and the selected one on the right.
// Opens at its first item; choosing another item discards the shown screen
// and builds the new one; choosing the shown item keeps it.
class DesktopWorkspace : public QWidget {
    Q_OBJECT

public:
    struct Layout {
        QString title;
        QString icon;
        int listWidth;
        int detailWidth;
    };

    int selectedIndex() const { return m_selectedIndex; }
    const QList<WorkspaceItemDef> &items() const { return m_items; }
    void select(int index);
    // The screen of the selected item (inside its frame when it has one).
    QWidget *detailScreen() const { return m_screen; }
    QWidget *detailFrame() const { return m_frame; }

protected:
    DesktopWorkspace(const Layout &layout, QList<WorkspaceItemDef> items, QWidget *parent);

private:
    void showSelected();

    Layout m_layout;
    QList<WorkspaceItemDef> m_items;
    int m_selectedIndex = 0;
    QList<WorkspaceRow *> m_rows;
    QVBoxLayout *m_detail = nullptr;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_screen;
};

// Builds the title row (icon and large bold title) of a workspace list pane.
QWidget *buildWorkspaceTitle(const QString &title, const QString &icon, QWidget *parent);

// Adds the soft divider and the scrolling list ("workspaceList") under the
// pane's header; the rows go into the returned layout, which ends with a
// stretch added once the rows are in.
QVBoxLayout *addWorkspaceList(QWidget *listPane, QVBoxLayout *listLayout);
