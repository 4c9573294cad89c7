#pragma once

#include "reports/report_card.h"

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
    QAbstractItemView *m_view;
};
