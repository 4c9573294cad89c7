#pragma once

#include "reports/report_card.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints a report row as a card (ReportRowsModel::CardRole) and answers the
// taps on it: the small action button, the button under an open card's
// details, and the card itself, which opens or closes an expandable card.
class ReportCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ReportCardDelegate(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the parts of the card at `itemRect` lie (empty when absent).
    QRect actionRect(const QRect &itemRect, const QModelIndex &index) const;
    QRect detailButtonRect(const QRect &itemRect, const QModelIndex &index) const;

signals:
    void actionClicked(const QModelIndex &index);
    void detailClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    struct Geometry;
    Geometry layout(const QRect &itemRect, const ReportCard &card, bool open) const;
    // Heights of the card's kinds of line in the view's font, measured once:
    // a list of a year of cards asks every card for its height.
    int linesHeight(const QFont &base, const QList<ReportCard::Line> &lines) const;
    int titleHeight(const QFont &base) const;
    void forgetHeightsUnless(const QFont &base) const;
    QAbstractItemView *m_view;
    mutable QFont m_measuredFont;
    mutable QHash<quint32, int> m_lineHeights;
    mutable QHash<int, int> m_shapeHeights; // a closed card's height by its shape
    mutable int m_titleHeight = -1;
};
