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
    bool m_selected = false;
};
