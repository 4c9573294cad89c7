#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class ElidedLabel;
class QVBoxLayout;

// Lays out a workspace on owner: the list pane, a thin divider and the detail
// pane side by side. Returns the detail pane's layout.
QVBoxLayout *layoutListAndDetail(QWidget *owner, QWidget *listPane);

// One row of a workspace list: icon tile, title, subtitle and, when selected,
// a chevron. Title and subtitle end in "…" when too long, with the whole text
// as their tooltip. A click emits clicked().
class WorkspaceRow : public QFrame {
    Q_OBJECT

public:
    WorkspaceRow(const QString &id, const QString &title, const QString &subtitle, const QString &icon,
        QWidget *parent = nullptr);

    QString id() const { return m_id; }
    QString title() const;
    QString subtitle() const;
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // A row whose screen the signed-in user may not open: greyed, with a lock
    // and the reason as tooltip. It can still be chosen, and its screen refuses.
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_id;
    QString m_iconKey;
    QLabel *m_iconTile;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QLabel *m_chevron;
    QLabel *m_lock;
    bool m_selected = false;
    bool m_locked = false;
};
