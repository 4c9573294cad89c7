/*
 * Paints the till's product tiles and turns left-button presses on the view's viewport into taps.
 * Mouse events come in through an event filter, which notes the pressed tile and starts an
 * animation; the animation stores the current scale and asks for a repaint, and painting reads
 * that scale back for the pressed tile. The view must already have its viewport when the delegate
 * is made. Photos go through one cache shared by all delegates, so drawing a tile again at the
 * same size costs a lookup.
 */
#include "produk_tile_delegate.h"

#include "checkout/produk_grid_model.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Shared by all delegates and by direct callers of cover() and thumbnail(). Nothing here removes
// an entry, so the first answer for a key holds until the program ends.
QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> c;
    return c;
}

} // namespace

ProdukTileDelegate::ProdukTileDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_anim(new QVariantAnimation(this))
{
    m_anim->setDuration(kPressMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toDouble();
        // Only the pressed tile follows the scale, so its rectangle is all that is repainted. The
        // persistent index turns invalid when its row is removed, and then there is nothing to
        // update.
        if (m_pressed.isValid() && m_viewport)
            m_viewport->update(m_view->visualRect(m_pressed));
    });
    m_viewport->installEventFilter(this);
}

void ProdukTileDelegate::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    if (m_viewport)
        m_viewport->update();
}

// m_pressed stays set after the release, which is what lets the tile be drawn while it springs
// back.
double ProdukTileDelegate::scaleOf(const QModelIndex &index) const
{
    return m_pressed.isValid() && index == m_pressed ? m_scale : 1.0;
}

void ProdukTileDelegate::animateTo(double scale)
{
    m_anim->stop();
    // Starting from the scale drawn now avoids a jump: a tile released at 0.98 springs from 0.98
    // to 1.0, not from the full 0.96.
    m_anim->setStartValue(m_scale);
    m_anim->setEndValue(scale);
    m_anim->start();
}

bool ProdukTileDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Only mouse events of the viewport kept at construction: the viewport
    // still sends events while the view is being destroyed, when the view
    // must not be asked for anything.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    if (!m_viewport || watched != m_viewport.data())
        return false;
    switch (event->type()) {
    // The second press of a quick double tap comes as a double click: it taps too.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        const QModelIndex index = m_view->indexAt(e->position().toPoint());
        if (!index.isValid())
            break;
        // One scale serves one tile. The old tile, perhaps still springing back, is repainted at
        // 1.0 because the update is carried out after m_pressed has moved on; without it the tile
        // could stay drawn part shrunk.
        if (m_pressed.isValid() && m_pressed != index)
            m_viewport->update(m_view->visualRect(m_pressed));
        m_pressed = index;
        m_cancelled = false;
        animateTo(kPressedScale);
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!(e->buttons() & Qt::LeftButton) || !m_pressed.isValid() || m_cancelled)
            break;
        // Sliding off the tile cancels the tap.
        if (!m_view->visualRect(m_pressed).contains(e->position().toPoint())) {
            // Sliding back on does not undo this; the next press on a tile clears the flag.
            m_cancelled = true;
            animateTo(1.0);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_pressed.isValid())
            break;
        const QModelIndex index = m_pressed;
        const bool tap = !m_cancelled && m_view->visualRect(index).contains(e->position().toPoint());
        // Stays set between presses. m_pressed still names this tile, so a press on empty space
        // that is dragged here and released would otherwise count as a tap.
        m_cancelled = true;
        animateTo(1.0);
        // Emitted last, with the press state settled, since a slot may change the model or open a
        // dialog.
        if (tap)
            emit tapped(index);
        break;
    }
    default:
        break;
    }
    // The event is passed on, so the view still does its own mouse handling.
    return false;
}

QPixmap ProdukTileDelegate::cover(const QString &path, const QSize &size)
{
    if (path.isEmpty())
        return {};
    // The size belongs in the key, as in "a.jpg@172x121", because the stored pixmap is already
    // cropped to it.
    const QString key
        = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    auto it = cache().constFind(key);
    if (it != cache().cend())
        return *it;
    QPixmap result;
    if (QFileInfo::exists(path)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            // Scaled until it covers the whole area, then cropped evenly from the middle. A 400 by
            // 300 photo for 172 by 121 becomes 172 by 129, and the crop starts 4 rows down.
            const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            result = QPixmap::fromImage(scaled.copy((scaled.width() - size.width()) / 2,
                (scaled.height() - size.height()) / 2, size.width(), size.height()));
        }
    }
    // A file that exists but cannot be decoded is stored as a null pixmap too, so it is not read
    // again.
    cache().insert(key, result);
    return result;
}

QPixmap ProdukTileDelegate::thumbnail(const QString &path, int size)
{
    return cover(path, QSize(size, size));
}

QSize ProdukTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return { kWidth, kHeight };
}

void ProdukTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The margin leaves room for the shadow, which lies 3 pixels lower than the card. A 180 by 212
    // cell gives a card of 172 by 202.
    const QRect r = option.rect.adjusted(4, 4, -4, -6);
    const QColor primary = LiveTheme::primary();
    const QColor cardColor = m_dark ? QColor(0x1e, 0x29, 0x3b) : QColor(Qt::white);
    const QColor textColor = m_dark ? QColor(Qt::white) : QColor(0x1e, 0x29, 0x3b);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double scale = scaleOf(index);
    if (scale != 1.0) {
        // Moving the origin to the card's centre and back makes the tile shrink in place; scaling
        // alone would also pull it towards the painter's origin.
        const QPointF c = QRectF(r).center();
        p->translate(c);
        p->scale(scale, scale);
        p->translate(-c);
    }
    // A soft shadow a little below the card.
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(r).translated(0, 3), 16, 16);
    p->fillPath(shadow, QColor(0, 0, 0, m_dark ? 40 : 10));
    QPainterPath card;
    card.addRoundedRect(r, 16, 16);
    const bool hover = option.state & QStyle::State_MouseOver;
    p->fillPath(card, cardColor);
    p->setPen(QPen(hover ? primary : (m_dark ? QColor(0x42, 0x42, 0x42) : QColor(0xee, 0xee, 0xee)), 1));
    p->drawPath(card);

    const int picH = r.height() * 3 / 5;
    const QRect pic(r.left(), r.top(), r.width(), picH);
    p->save();
    // Clipping to the card rounds the photo's top corners. The inner save and restore drop the
    // clip again before the texts are drawn.
    p->setClipPath(card);
    const QPixmap photo = cover(index.data(ProdukGridModel::FotoRole).toString(), pic.size());
    if (!photo.isNull()) {
        p->drawPixmap(pic.topLeft(), photo);
    } else {
        QColor tint = primary;
        tint.setAlphaF(0.05);
        p->fillRect(pic, tint);
        QColor ic = primary;
        ic.setAlphaF(0.4);
        const QPixmap food = Icons::pixmap(QStringLiteral("fastfood"), ic, 40);
        p->drawPixmap(pic.center() - QPoint(20, 20), food);
    }
    p->restore();

    QFont small = option.font;
    small.setPointSizeF(8);
    small.setBold(true);
    p->setFont(small);
    const QFontMetrics sm(small);
    auto badge = [&](const QString &text, const QColor &bg, bool right) {
        const int w = sm.horizontalAdvance(text) + 12;
        const QRect b = right ? QRect(r.right() - 8 - w, r.top() + 8, w, sm.height() + 4)
                              : QRect(r.left() + 8, r.top() + 8, w, sm.height() + 4);
        QPainterPath path;
        path.addRoundedRect(b, 6, 6);
        p->fillPath(path, bg);
        p->setPen(Qt::white);
        p->drawText(b, Qt::AlignCenter, text);
    };
    if (index.data(ProdukGridModel::SewaRole).toBool())
        badge(QStringLiteral("SEWA"), QColor(0x30, 0x3f, 0x9f), false);
    // A product whose stock is not tracked has no figure to show.
    if (const QString stok = index.data(ProdukGridModel::StokRole).toString(); !stok.isEmpty())
        badge(stok, QColor(0x2e, 0x7d, 0x32), true);

    // The strip under the picture. A card of 172 by 202 has a picture 121 high, which leaves 152
    // by 69 for name and price.
    const QRect info(r.left() + 10, r.top() + picH + 6, r.width() - 20, r.height() - picH - 12);
    QFont name = option.font;
    name.setBold(true);
    name.setPointSizeF(10);
    p->setFont(name);
    p->setPen(textColor);
    const QFontMetrics nm(name);
    p->drawText(QRect(info.left(), info.top(), info.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(index.data(ProdukGridModel::NamaRole).toString(), Qt::ElideRight, info.width()));
    QFont price = option.font;
    price.setBold(true);
    price.setWeight(QFont::Black);
    price.setPointSizeF(11);
    p->setFont(price);
    p->setPen(primary);
    const QFontMetrics pm(price);
    p->drawText(QRect(info.left(), info.top() + nm.height() + 6, info.width(), pm.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        pm.elidedText(index.data(ProdukGridModel::HargaRole).toString(), Qt::ElideRight, info.width()));
    p->restore();
}
