#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Draws one product card of the list (photo, name, chips, prices, action
// icons) and reports a click on an action icon. Photos are read and scaled
// once per path; a missing file is remembered as missing.
class ProdukItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Action { Edit, Delete, Restore };

    explicit ProdukItemDelegate(QObject *parent = nullptr);

    void setHargaTingkatMode(const QString &mode) { m_mode = mode; }
    // Which icons a card shows: edit and delete on the active list, restore
    // on the archived one, each only with its grant.
    void setActions(bool activeList, bool canUpdate, bool canDelete);
    QList<Action> actions() const;
    // Where an action's icon lies in a card drawn in `cardRect`.
    QRect actionRect(const QRect &cardRect, Action action) const;
    int photoCacheSize() const { return int(m_photos.size()); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

signals:
    void actionClicked(ProdukItemDelegate::Action action, const QModelIndex &index);

private:
    QPixmap photo(const QString &path) const;

    QString m_mode = QStringLiteral("pelanggan");
    bool m_activeList = true;
    bool m_canUpdate = false;
    bool m_canDelete = false;
    mutable QHash<QString, QPixmap> m_photos;
};
