#pragma once

#include <QColor>
#include <QList>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>

// The person cards of the user, worker and salesman lists: a list view over
// a card_roles model, drawn by one delegate (avatar, title and tag, subtitle,
// badges, contact lines) with icon buttons at the card's end.
class CardListView : public QListView {
    Q_OBJECT

public:
    struct Button {
        QString key; // given back by buttonClicked
        QString icon;
        QColor color;
        QString tooltip;
    };

    CardListView(const QString &objectName, QList<Button> buttons, QWidget *parent = nullptr);

    // Where the button of that key is drawn on the row's card, in viewport
    // coordinates; empty when the row is not shown.
    QRect buttonRect(int row, const QString &key) const;

signals:
    void cardClicked(const QModelIndex &index);
    void buttonClicked(const QModelIndex &index, const QString &key);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QList<Button> m_buttons;
};

class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CardDelegate(QList<CardListView::Button> buttons, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect cardRect(const QRect &itemRect);
    static QRect buttonRect(const QRect &itemRect, int position, int count);

private:
    QList<CardListView::Button> m_buttons;
};
