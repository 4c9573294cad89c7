/*
 * Shows a model's rows as rounded cards with painted action buttons. The buttons are not widgets:
 * the delegate draws them, and the view finds the one under the mouse by computing the same
 * rectangles through the delegate's static geometry functions. Clicks leave the view as signals
 * carrying the model index, plus the button's key where one was hit. Row content comes from the
 * model through the card roles, and sizeHint() must add up the same parts that paint() draws, or
 * cards would be cut off or leave gaps.
 */
#include "card_list.h"

#include "users/card_roles.h"
#include "widgets/icons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// Pixel sizes shared by measuring, painting and hit testing, so a change here moves all three
// together.
constexpr int kMarginX = 16;
constexpr int kMarginY = 4;
constexpr int kPad = 12;
constexpr int kAvatar = 44;
constexpr int kButton = 36;
constexpr int kTitleH = 22;
constexpr int kLineH = 20;
constexpr int kBadgeH = 22;

// Scales each channel to 70 %, so 200, 100, 50 becomes 140, 70, 35. The result is opaque, whatever
// alpha the input had.
QColor darker(const QColor &c)
{
    return QColor(qRound(c.red() * 0.7), qRound(c.green() * 0.7), qRound(c.blue() * 0.7));
}

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(a);
    return c;
}

// A rounded chip: the colour darkened as text on a 10 % tint, 30 % border.
int drawChip(QPainter *p, int x, int y, const QString &text, const QColor &color, const QFont &font)
{
    const QFontMetrics fm(font);
    // The extra 16 pixels are 8 of padding on either side of the text. The full width is returned
    // so that a caller can place the next chip after this one.
    const int w = fm.horizontalAdvance(text) + 16;
    const QRectF r(x, y, w, kBadgeH);
    p->setPen(QPen(alpha(color, 0.3), 1));
    p->setBrush(alpha(color, 0.1));
    // The half-pixel inset centres the 1 pixel pen on pixels, which keeps the border sharp and
    // inside r.
    p->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p->setFont(font);
    p->setPen(darker(color));
    p->drawText(r, Qt::AlignCenter, text);
    return w;
}

} // namespace

CardListView::CardListView(const QString &objectName, QList<Button> buttons, QWidget *parent)
    : QListView(parent)
    , m_buttons(std::move(buttons))
{
    setObjectName(objectName);
    // The delegate receives the same buttons in the same order as the view, which hit testing
    // relies on, since a button's place follows from its index. The view is also its parent
    // because setItemDelegate() does not take ownership.
    setItemDelegate(new CardDelegate(m_buttons, this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Card heights depend on the row's subtitle, badges and lines, so the view must ask for the
    // size of each row.
    setUniformItemSizes(false);
    setMouseTracking(true);
    setSpacing(0);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
}

// Gives the viewport rectangle of the button with this key in a row. The result is empty without a
// model, for a row out of range or not laid out, and for an unknown key.
QRect CardListView::buttonRect(int row, const QString &key) const
{
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    const QRect item = visualRect(index);
    if (!index.isValid() || item.isEmpty())
        return {};
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).key == key)
            return CardDelegate::buttonRect(item, i, int(m_buttons.size()));
    }
    return {};
}

// Turns a left release on a row into a signal. Buttons are tested before the card because they lie
// inside it; the early return keeps a button click from also counting as a card click. A release
// in the margin around the card emits nothing.
void CardListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QRect item = visualRect(index);
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (CardDelegate::buttonRect(item, i, int(m_buttons.size())).contains(event->position().toPoint())) {
            emit buttonClicked(index, m_buttons.at(i).key);
            return;
        }
    }
    if (CardDelegate::cardRect(item).contains(event->position().toPoint()))
        emit cardClicked(index);
}

bool CardListView::viewportEvent(QEvent *event)
{
    // Painted buttons can't carry tooltips of their own, so the text is looked up by position.
    // Anywhere else the event goes on to the base class.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QRect item = visualRect(index);
            for (int i = 0; i < m_buttons.size(); ++i) {
                if (CardDelegate::buttonRect(item, i, int(m_buttons.size())).contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), m_buttons.at(i).tooltip, viewport());
                    return true;
                }
            }
        }
    }
    return QListView::viewportEvent(event);
}

CardDelegate::CardDelegate(QList<CardListView::Button> buttons, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_buttons(std::move(buttons))
{
}

QRect CardDelegate::cardRect(const QRect &itemRect)
{
    return itemRect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
}

// Lays buttons out from the right edge, 8 pixels in, without gaps and centred vertically. With
// card.right() at 383 and two buttons, position 0 spans x 304 to 339 and position 1 spans 340 to
// 375.
QRect CardDelegate::buttonRect(const QRect &itemRect, int position, int count)
{
    const QRect card = cardRect(itemRect);
    const int right = card.right() - 8 - (count - 1 - position) * kButton;
    return QRect(right - kButton + 1, card.center().y() - kButton / 2, kButton, kButton);
}

// Adds up the parts present in the row. A subtitle, badges and two lines give 12 + 22 + 20 + 26 +
// 40 + 12 = 132, plus 8 of outer margin, so 140.
QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int h = kPad + kTitleH;
    if (!index.data(card_roles::Subtitle).toString().isEmpty())
        h += kLineH;
    if (!index.data(card_roles::Badges).toList().isEmpty())
        h += kBadgeH + 4;
    h += int(index.data(card_roles::Lines).toList().size()) * kLineH;
    // The avatar sets a minimum of 68, so a card with only a title is not shorter than its avatar
    // and padding.
    h = qMax(h + kPad, kAvatar + 2 * kPad);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, h + 2 * kMarginY);
}

void CardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses this painter for other rows too, so pen, brush, font and render hints must be
    // restored at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    p->setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
    p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xfa, 0xfa, 0xfa) : QColor(Qt::white));
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Avatar.
    const QColor avatarColor = index.data(card_roles::AvatarColor).value<QColor>();
    const QRect avatar(card.left() + kPad, card.top() + kPad, kAvatar, kAvatar);
    p->setPen(Qt::NoPen);
    p->setBrush(alpha(avatarColor, 0.1));
    p->drawEllipse(avatar);
    QFont bold = option.font;
    bold.setBold(true);
    QFont avatarFont = bold;
    avatarFont.setPointSizeF(bold.pointSizeF() * 1.15);
    p->setFont(avatarFont);
    p->setPen(avatarColor);
    p->drawText(avatar, Qt::AlignCenter, index.data(card_roles::Avatar).toString());

    const int left = avatar.right() + kPad;
    // Text stops 4 pixels before the first button. With card.right() at 383 and two buttons that
    // is 383 - 8 - 72 - 4 = 299.
    const int right = card.right() - 8 - int(m_buttons.size()) * kButton - 4;
    int y = card.top() + kPad;

    // Title and tag.
    QFont title = bold;
    title.setPointSizeF(bold.pointSizeF() * 1.05);
    const QFontMetrics tfm(title);
    const QString tag = index.data(card_roles::Tag).toString();
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    // Reserves the chip's own 16 pixels of padding plus the 8 pixel gap before it, so that a long
    // title is shortened and the tag still fits.
    const int tagWidth = tag.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(tag) + 24;
    const QString text
        = tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, qMax(0, right - left - tagWidth));
    p->setFont(title);
    p->setPen(QColor(0x21, 0x21, 0x21));
    p->drawText(QRect(left, y, right - left, kTitleH), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (!tag.isEmpty())
        drawChip(p, left + tfm.horizontalAdvance(text) + 8, y, tag, QColor(0x2e, 0x7d, 0x32), small);
    y += kTitleH;

    const QString subtitle = index.data(card_roles::Subtitle).toString();
    if (!subtitle.isEmpty()) {
        p->setFont(option.font);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRect(left, y, right - left, kLineH), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font).elidedText(subtitle, Qt::ElideRight, right - left));
        y += kLineH;
    }

    const QVariantList badges = index.data(card_roles::Badges).toList();
    if (!badges.isEmpty()) {
        // 2 pixels above and 2 below the chips make up the kBadgeH + 4 counted in sizeHint().
        y += 2;
        int x = left;
        for (const QVariant &b : badges) {
            const QVariantMap m = b.toMap();
            x += drawChip(p, x, y, m.value(QStringLiteral("text")).toString(),
                     m.value(QStringLiteral("color")).value<QColor>(), small)
                + 6;
        }
        y += kBadgeH + 2;
    }

    for (const QVariant &l : index.data(card_roles::Lines).toList()) {
        const QVariantMap m = l.toMap();
        const QColor grey(0x61, 0x61, 0x61);
        // The 2 pixel offset centres the 16 pixel icon in the 20 pixel line.
        p->drawPixmap(left, y + 2, Icons::pixmap(m.value(QStringLiteral("icon")).toString(), grey, 16));
        p->setFont(option.font);
        p->setPen(grey);
        const int textLeft = left + 22;
        p->drawText(QRect(textLeft, y, right - textLeft, kLineH), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font)
                .elidedText(m.value(QStringLiteral("text")).toString(), Qt::ElideRight, right - textLeft));
        y += kLineH;
    }

    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRect b = buttonRect(option.rect, i, int(m_buttons.size()));
        const QPixmap icon = Icons::pixmap(m_buttons.at(i).icon, m_buttons.at(i).color, 22);
        // Centres a 22 pixel icon in the 36 pixel button. QRect::center() rounds down for even
        // sizes, so subtracting 10 leaves 7 pixels on both sides.
        p->drawPixmap(b.center().x() - 10, b.center().y() - 10, 22, 22, icon);
    }
    p->restore();
}
