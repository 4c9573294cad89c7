#pragma once

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QVariantAnimation;

// One product cell of the till's grid: picture (or placeholder), the "SEWA"
// and stock badges, name and price. Photos are read and scaled once per path
// and size; a missing file is remembered as no photo, so painting never
// touches the disk. A pressed tile shrinks a little and springs back when
// released; only a release on the tile it was pressed on is a tap.
class ProdukTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 212; // width / height about 0.85
    static constexpr double kPressedScale = 0.96;
    static constexpr int kPressMs = 100;

    // Watches the presses on the view's tiles.
    explicit ProdukTileDelegate(QAbstractItemView *view);

    // A dark slate card with white text, and a darker border.
    void setDark(bool dark);
    bool isDark() const { return m_dark; }
    // The scale a tile is drawn at now (1.0 unless pressed or springing back).
    double scaleOf(const QModelIndex &index) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The photo at `path` cropped to a square of `size`, or a null pixmap.
    static QPixmap thumbnail(const QString &path, int size);
    static QPixmap cover(const QString &path, const QSize &size);

signals:
    // A press and a release on the same tile, the finger never off it between.
    void tapped(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void animateTo(double scale);

    QAbstractItemView *m_view;
    QPointer<QWidget> m_viewport;
    QVariantAnimation *m_anim;
    QPersistentModelIndex m_pressed;
    bool m_cancelled = false;
    double m_scale = 1.0;
    bool m_dark = false;
};
