#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// One product cell of the till's grid: picture (or placeholder), the "SEWA"
// and stock badges, name and price. Photos are read and scaled once per path
// and size; a missing file is remembered as no photo, so painting never
// touches the disk.
class ProdukTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 212; // width / height about 0.85

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The photo at `path` cropped to a square of `size`, or a null pixmap.
    static QPixmap thumbnail(const QString &path, int size);
    static QPixmap cover(const QString &path, const QSize &size);
};
