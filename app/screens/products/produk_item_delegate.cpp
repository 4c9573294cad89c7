/*
 * Paints a product row as a card and turns clicks on its icons into actionClicked. The icons are
 * not widgets: actions() decides which ones exist, and both painting and click handling take their
 * places from actionRect(), so what is drawn and what reacts stay in step. Product data is read
 * through the ProdukListModel roles, and scaled photos are kept by path so that repainting need
 * not load them again.
 */
#include "produk_item_delegate.h"

#include "formats/rupiah.h"
#include "models/produk_list_model.h"
#include "products_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Height of the whole row; the card is 12 pixels shorter, since paint() takes 6 off the top and
// the bottom.
constexpr int kHeight = 104;
constexpr int kIcon = 22;
constexpr int kIconGap = 10;

QColor secondaryColor()
{
    return QColor(0xff, 0x6f, 0x00);
}

// A small rounded chip; returns its width.
int drawChip(QPainter *p, int x, int y, const QString &text, const QColor &fg, const QColor &bg)
{
    // The smaller font stays set on the painter, so callers put the base font back after each
    // chip. Otherwise a second chip would shrink to 0.8 × 0.8 = 0.64 of the base size.
    QFont f = p->font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    p->setFont(f);
    // Leaves 6 pixels on either side of the text; the height below leaves 2 above and 2 under it.
    const int w = p->fontMetrics().horizontalAdvance(text) + 12;
    const int h = p->fontMetrics().height() + 4;
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), 6, 6);
    p->fillPath(path, bg);
    p->setPen(fg);
    p->drawText(QRect(x, y, w, h), Qt::AlignCenter, text);
    return w;
}

} // namespace

ProdukItemDelegate::ProdukItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void ProdukItemDelegate::setActions(bool activeList, bool canUpdate, bool canDelete)
{
    m_activeList = activeList;
    m_canUpdate = canUpdate;
    m_canDelete = canDelete;
}

QList<ProdukItemDelegate::Action> ProdukItemDelegate::actions() const
{
    // The order of this list is the order of the icons from left to right. Restoring on the
    // inactive list goes by the delete permission, and the edit permission has no effect there.
    QList<Action> out;
    if (m_activeList) {
        if (m_canUpdate)
            out << Action::Edit;
        if (m_canDelete)
            out << Action::Delete;
    } else if (m_canDelete) {
        out << Action::Restore;
    }
    return out;
}

QRect ProdukItemDelegate::actionRect(const QRect &cardRect, Action action) const
{
    const QList<Action> shown = actions();
    const int at = int(shown.indexOf(action));
    // An action that is not on show gets an empty rectangle.
    if (at < 0)
        return {};
    // The argument is the full row rectangle, and the card margins are taken off here. For a row
    // at 0,0 of 400 × 104 the inner right edge is 387 and the bottom 97. With Edit and Delete
    // shown, Delete starts at x = 375 - 22 = 353, Edit 32 further left at 321, both at y = 63.
    const QRect inner = cardRect.adjusted(12, 6, -12, -6);
    const int right = inner.right() - 12;
    const int fromEnd = int(shown.size()) - 1 - at;
    const int x = right - kIcon - fromEnd * (kIcon + kIconGap);
    return { x, inner.bottom() - 12 - kIcon, kIcon, kIcon };
}

QPixmap ProdukItemDelegate::photo(const QString &path) const
{
    // A null pixmap is kept as well when the file is missing or unreadable, so it is not tried at
    // each repaint. While an entry exists, a changed file under the same path is not read again.
    auto it = m_photos.constFind(path);
    if (it != m_photos.constEnd())
        return *it;
    QPixmap scaled;
    if (QFileInfo::exists(path)) {
        const QImage img(path);
        if (!img.isNull()) {
            // Scales until the square is covered, then cuts out the middle: a 120 × 60 picture
            // becomes 90 × 45, and 45 columns are taken starting at x = 22.
            const QImage cover = img.scaled(45, 45, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            scaled = QPixmap::fromImage(cover.copy((cover.width() - 45) / 2, (cover.height() - 45) / 2, 45, 45));
        }
    }
    m_photos.insert(path, scaled);
    return scaled;
}

QSize ProdukItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Uses a width of 400 as long as the option carries no usable one.
    return { option.rect.width() > 0 ? option.rect.width() : 400, kHeight };
}

void ProdukItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(12, 6, -12, -6);
    QPainterPath bg;
    bg.addRoundedRect(card, 12, 12);
    p->fillPath(bg, Qt::white);
    p->setPen(QColor(0xe0, 0xe0, 0xe0));
    p->drawPath(bg);
    const QColor primary = LiveTheme::primary();

    // Photo or placeholder.
    const QRect photoRect(card.left() + 12, card.top() + (card.height() - 45) / 2, 45, 45);
    const QString path = index.data(ProdukListModel::FotoPathRole).toString();
    const QPixmap pix = path.isEmpty() ? QPixmap() : photo(path);
    QPainterPath clip;
    clip.addRoundedRect(photoRect, 8, 8);
    if (!pix.isNull()) {
        p->save();
        // The inner save and restore confine the rounded clip to the photo; without them the text
        // and icons drawn later would be cut away.
        p->setClipPath(clip);
        p->drawPixmap(photoRect, pix);
        p->restore();
    } else {
        QColor light = primary;
        light.setAlphaF(0.1f);
        p->fillPath(clip, light);
        p->drawPixmap(
            photoRect.adjusted(10, 10, -10, -10), Icons::pixmap(QStringLiteral("image_not_supported"), primary, 25));
    }

    const bool sewa = index.data(ProdukListModel::IsSewaRole).toBool();
    const QString durasi = index.data(ProdukListModel::DurasiRole).toString();
    const double harga = index.data(ProdukListModel::HargaJualRole).toDouble();
    const QString priceText = sewa ? Rupiah::format(harga) + QStringLiteral(" / ") + durasi : Rupiah::format(harga);

    // Right column: price.
    QFont base = option.font;
    QFont bold = base;
    bold.setBold(true);
    p->setFont(bold);
    // Measured in the bold font it is drawn in. The price is not shortened; the middle column
    // gives way to it instead.
    const int priceWidth = p->fontMetrics().horizontalAdvance(priceText);
    const int rightEdge = card.right() - 12;
    p->setPen(sewa ? products_ui::kDeepPurple : secondaryColor());
    p->drawText(QRect(rightEdge - priceWidth, card.top() + 12, priceWidth, p->fontMetrics().height()),
        Qt::AlignRight | Qt::AlignVCenter, priceText);

    // Action icons.
    for (Action a : actions()) {
        // Passes the row rectangle, not card, because actionRect() takes the margins off itself.
        const QRect r = actionRect(option.rect, a);
        const QString icon = a == Action::Edit ? QStringLiteral("edit")
            : a == Action::Delete              ? QStringLiteral("delete")
                                               : QStringLiteral("restore");
        const QColor color = a == Action::Edit ? QColor(0x42, 0x42, 0x42)
            : a == Action::Delete              ? products_ui::kRed
                                               : products_ui::kGreen;
        p->drawPixmap(r, Icons::pixmap(icon, color, kIcon));
    }

    // Middle column.
    const int left = photoRect.right() + 12;
    // Keeps clear the wider of the price and three icon slots, 3 × 32 = 96 pixels. In a row 400
    // wide at x = 0 with an 80 pixel price, the column runs from 80 to 375 - 96 - 12 = 267, so it
    // is 187 wide. The minimum of 40 keeps the width positive in very narrow rows.
    const int middleRight = rightEdge - qMax(priceWidth, 3 * (kIcon + kIconGap)) - 12;
    const int middleWidth = qMax(40, middleRight - left);
    int y = card.top() + 10;
    p->setFont(bold);
    p->setPen(primary);
    const QString nama
        = p->fontMetrics().elidedText(index.data(ProdukListModel::NamaRole).toString(), Qt::ElideRight, middleWidth);
    p->drawText(QRect(left, y, middleWidth, p->fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter, nama);
    y += p->fontMetrics().height() + 4;

    p->setFont(base);
    int x = left;
    const QString kategori = index.data(ProdukListModel::KategoriNamaRole).toString();
    if (!kategori.isEmpty()) {
        x += drawChip(p, x, y, kategori, QColor(0x42, 0x42, 0x42), QColor(0xee, 0xee, 0xee)) + 4;
        p->setFont(base);
    }
    if (sewa) {
        x += drawChip(p, x, y, QStringLiteral("🔄 SEWA"), Qt::white, products_ui::kDeepPurple) + 4;
        p->setFont(base);
    }
    const QString satuan = index.data(ProdukListModel::SatuanRole).toString();
    if (!satuan.isEmpty()) {
        QColor tealBg = products_ui::kTeal;
        tealBg.setAlphaF(0.15f);
        x += drawChip(p, x, y, satuan, products_ui::kTeal, tealBg) + 6;
        p->setFont(base);
    }
    const QString barcode = index.data(ProdukListModel::BarcodeRole).toString();
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.8);
    p->setFont(small);
    // Same font size and padding as in drawChip(), so the barcode is centred on the chips beside
    // it. The small font stays in use for the lines below.
    const int chipHeight = p->fontMetrics().height() + 4;
    // The barcode gets what the chips have left of the column and is dropped when nothing is left.
    if (!barcode.isEmpty() && x < left + middleWidth) {
        p->setPen(QColor(0x75, 0x75, 0x75));
        const QString shown = p->fontMetrics().elidedText(barcode, Qt::ElideRight, left + middleWidth - x);
        p->drawText(QRect(x, y, left + middleWidth - x, chipHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    y += chipHeight + 3;

    const double denda = index.data(ProdukListModel::DendaRole).toDouble();
    const int lineHeight = p->fontMetrics().height();
    if (sewa && denda > 0) {
        p->setPen(products_ui::kRed);
        p->drawText(QRect(left, y, middleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Denda telat: ") + Rupiah::format(denda) + QStringLiteral(" / ") + durasi);
        y += lineHeight + 1;
    }
    p->setPen(QColor(0x61, 0x61, 0x61));
    QStringList info;
    // The "pelanggan" mode shows the second and third price on one line, zeros included. Any other
    // mode shows up to two quantity prices and skips those whose minimum is 0.
    if (m_mode == QLatin1String("pelanggan")) {
        info << QStringLiteral("L2: ") + Rupiah::format(index.data(ProdukListModel::HargaJual2Role).toDouble())
                + QStringLiteral("   L3: ") + Rupiah::format(index.data(ProdukListModel::HargaJual3Role).toDouble());
    } else {
        const double q1 = index.data(ProdukListModel::MinimalQty1Role).toDouble();
        const double q2 = index.data(ProdukListModel::MinimalQty2Role).toDouble();
        if (q1 > 0)
            info << QStringLiteral("Min ") + Rupiah::quantity(q1) + QStringLiteral(" → ")
                    + Rupiah::format(index.data(ProdukListModel::HargaQty1Role).toDouble());
        if (q2 > 0)
            info << QStringLiteral("Min ") + Rupiah::quantity(q2) + QStringLiteral(" → ")
                    + Rupiah::format(index.data(ProdukListModel::HargaQty2Role).toDouble());
    }
    for (const QString &line : std::as_const(info)) {
        // A line that would come closer than 2 pixels to the card's bottom edge is left out, and
        // so are those after it, which would sit lower still.
        if (y + lineHeight > card.bottom() - 2)
            break;
        p->drawText(QRect(left, y, middleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            p->fontMetrics().elidedText(line, Qt::ElideRight, middleWidth));
        y += lineHeight + 1;
    }
    p->restore();
}

bool ProdukItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        for (Action a : actions()) {
            // The target reaches 6 pixels beyond the icon on every side, 34 × 34 in total. With a
            // gap of 10 two neighbouring targets overlap by 2 pixels, and there the action listed
            // first wins.
            if (actionRect(option.rect, a).adjusted(-6, -6, 6, 6).contains(me->position().toPoint())) {
                emit actionClicked(a, index);
                // Returning true marks the release as handled; releases elsewhere on the card go
                // on to the base class.
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
