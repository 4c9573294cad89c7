/*
 * Turns each row's ReportCard into a measured, painted and clickable card. One function, layout(),
 * works out the rectangles for sizeHint(), paint(), editorEvent() and the two public rectangle
 * queries, so a click lands on what was drawn as long as they all go through it. Line heights, the
 * title height and the heights of closed cards are cached for one font and dropped together when
 * the view's font changes. Clicks on the two buttons leave as signals, while a click elsewhere on
 * an expandable card changes the model's expanded state and asks the view to measure the row
 * again.
 */
#include "report_card_delegate.h"

#include "reports/report_rows_model.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The outer margins lie inside the row's own rectangle, so two neighbouring cards stand 4 + 4 = 8
// pixels apart without any spacing set on the view.
constexpr int kOuterX = 12;
constexpr int kOuterY = 4;
constexpr int kPad = 12;
constexpr int kLead = 36;
constexpr int kAction = 30;
constexpr int kButton = 34;
const QColor kText(0x21, 0x21, 0x21);
const QColor kBorder(0xe0, 0xe0, 0xe0);

// Bold and italic are set outright, so a line that is not bold loses any boldness the view's font
// has. The scale is relative to the view's font, not to the title.
QFont lineFont(const QFont &base, const ReportCard::Line &line)
{
    QFont f = base;
    if (line.scale != 1.0)
        f.setPointSizeF(base.pointSizeF() * line.scale);
    f.setBold(line.bold);
    f.setItalic(line.italic);
    return f;
}

// A line is as tall as the taller of its left and right fonts plus 2 pixels. The right side shares
// the scaled size but has its own boldness, and it counts even when its text is empty. drawLines()
// advances by this same value, so painted rows add up to the measured height.
int lineHeight(const QFont &base, const ReportCard::Line &line)
{
    if (line.divider)
        return 9;
    QFont f = lineFont(base, line);
    QFont r = base;
    r.setPointSizeF(f.pointSizeF());
    r.setBold(line.rightBold);
    return std::max(QFontMetrics(f).height(), QFontMetrics(r).height()) + 2;
}

QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace

// Rectangles for the parts of one card, in the coordinates of the item rectangle given to
// layout(). A part the card lacks keeps its default empty rectangle, which contains no point.
struct ReportCardDelegate::Geometry {
    QRect card;
    QRect lead;
    QRect text; // title and lines
    QRect trailing;
    QRect action;
    QRect details;
    QRect button;
};

ReportCardDelegate::ReportCardDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// Everything cached here depends on the font, so the caches are emptied as one. The title height
// doubles as the mark of a first measurement: it starts at -1 and is filled last. The caches are
// mutable because the const sizeHint() and paint() fill them.
void ReportCardDelegate::forgetHeightsUnless(const QFont &base) const
{
    if (m_titleHeight >= 0 && base == m_measuredFont)
        return;
    m_measuredFont = base;
    m_lineHeights.clear();
    m_shapeHeights.clear();
    m_titleHeight = QFontMetrics(titleFont(base)).height();
}

int ReportCardDelegate::titleHeight(const QFont &base) const
{
    forgetHeightsUnless(base);
    return m_titleHeight;
}

// Sums the lines' heights, measuring each distinct style once per font. The key holds the scale in
// thousandths above four style bits: scale 1.0 with bold gives 1000 * 16 + 1 = 16001, and scale
// 0.85 with italic gives 850 * 16 + 2 = 13602. A new Line field that affects height must join the
// key, or lines that differ would share a height.
int ReportCardDelegate::linesHeight(const QFont &base, const QList<ReportCard::Line> &lines) const
{
    forgetHeightsUnless(base);
    int h = 0;
    for (const ReportCard::Line &l : lines) {
        // What a line's height depends on: its scale and its styles.
        const quint32 key = (quint32(qRound(l.scale * 1000)) << 4) | (l.bold ? 1u : 0u) | (l.italic ? 2u : 0u)
            | (l.rightBold ? 4u : 0u) | (l.divider ? 8u : 0u);
        auto it = m_lineHeights.constFind(key);
        if (it == m_lineHeights.cend())
            it = m_lineHeights.insert(key, lineHeight(base, l));
        h += *it;
    }
    return h;
}

// Only the left, top and width of itemRect matter; the height comes out of the content. Side parts
// are taken from the right edge inwards, first the trailing text, then the action button, and the
// text gets what is left.
ReportCardDelegate::Geometry ReportCardDelegate::layout(const QRect &itemRect, const ReportCard &card, bool open) const
{
    const QFont base = m_view->font();
    Geometry g;
    // The head is at least as tall as the lead disc. A title and lines of 30 pixels still give 36,
    // so the closed card is 12 + 36 + 12 = 60 pixels and its row 68.
    const int headH = std::max(titleHeight(base) + 2 + linesHeight(base, card.lines), kLead);
    int h = kPad + headH + kPad;
    int detailsH = 0;
    if (open && card.expandable) {
        // The extra 8 is the gap between head and details, so an open card without detail lines
        // still grows by 8. A detail button adds its 34 pixels and another gap of 8.
        detailsH = linesHeight(base, card.details) + 8;
        h += detailsH + (card.detailButton.isEmpty() ? 0 : kButton + 8);
    }
    g.card = QRect(itemRect.left() + kOuterX, itemRect.top() + kOuterY, itemRect.width() - 2 * kOuterX, h);
    const QRect inner = g.card.adjusted(kPad, kPad, -kPad, -kPad);
    int left = inner.left();
    if (card.lead != ReportCard::Lead::None) {
        g.lead = QRect(left, inner.top() + (headH - kLead) / 2, kLead, kLead);
        left += kLead + 12;
    }
    int right = inner.right();
    if (!card.trailing.isEmpty()) {
        QFont f = titleFont(base);
        const int w = QFontMetrics(f).horizontalAdvance(card.trailing) + (card.trailingBadge ? 20 : 0);
        const int th = QFontMetrics(f).height() + (card.trailingBadge ? 8 : 0);
        // QRect::right() is the last pixel inside, hence the + 1: with right at 299 and a width of
        // 50 the box starts at 250 and ends at 299.
        g.trailing = QRect(right - w + 1, inner.top() + (headH - th) / 2, w, th);
        right = g.trailing.left() - 8;
    }
    if (!card.actionIcon.isEmpty()) {
        g.action = QRect(right - kAction + 1, inner.top() + (headH - kAction) / 2, kAction, kAction);
        right = g.action.left() - 8;
    }
    // On a narrow card the side parts can use up all the room; the width then stops at 0 instead
    // of going negative.
    g.text = QRect(left, inner.top(), std::max(0, right - left + 1), headH);
    if (detailsH > 0) {
        g.details = QRect(inner.left(), inner.top() + headH + 8, inner.width(), detailsH - 8);
        if (!card.detailButton.isEmpty())
            g.button = QRect(inner.left(), g.details.bottom() + 8, inner.width(), kButton);
    }
    return g;
}

// The height does not depend on the width, since texts are elided and never wrapped. That is what
// lets closed cards of one shape share a height: the shape function must give the same number only
// to cards whose lines measure the same. Open cards and rows without a shape are measured on each
// call.
QSize ReportCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool open = index.data(ReportRowsModel::ExpandedRole).toBool();
    const QVariant shape = open ? QVariant() : index.data(ReportRowsModel::ShapeRole);
    // Must come before the look-up below, which would otherwise return a height measured in the
    // previous font.
    forgetHeightsUnless(m_view->font());
    if (shape.isValid()) {
        // A closed card of a known shape: its height is its shape's.
        if (const auto it = m_shapeHeights.constFind(shape.toInt()); it != m_shapeHeights.cend())
            return QSize(option.rect.width(), *it);
    }
    const ReportCard card = index.data(ReportRowsModel::CardRole).value<ReportCard>();
    const Geometry g = layout(QRect(0, 0, option.rect.width(), 0), card, open);
    const int height = g.card.height() + 2 * kOuterY;
    if (shape.isValid())
        m_shapeHeights.insert(shape.toInt(), height);
    return QSize(option.rect.width(), height);
}

// Lays the card out afresh from the model, so the answer holds for the given rectangle and the
// row's present open or closed state.
QRect ReportCardDelegate::actionRect(const QRect &itemRect, const QModelIndex &index) const
{
    const ReportCard card = index.data(ReportRowsModel::CardRole).value<ReportCard>();
    return layout(itemRect, card, index.data(ReportRowsModel::ExpandedRole).toBool()).action;
}

QRect ReportCardDelegate::detailButtonRect(const QRect &itemRect, const QModelIndex &index) const
{
    const ReportCard card = index.data(ReportRowsModel::CardRole).value<ReportCard>();
    return layout(itemRect, card, index.data(ReportRowsModel::ExpandedRole).toBool()).button;
}

// Draws the lines downwards from the top of the area. The right text is drawn whole; the left text
// is elided to what remains after it and a gap of 12 pixels.
static void drawLines(QPainter *p, const QFont &base, const QList<ReportCard::Line> &lines, QRect area)
{
    int y = area.top();
    for (const ReportCard::Line &l : lines) {
        const int h = lineHeight(base, l);
        const QRect row(area.left(), y, area.width(), h);
        if (l.divider) {
            p->setPen(QPen(kBorder));
            p->drawLine(row.left(), row.center().y(), row.right(), row.center().y());
            y += h;
            continue;
        }
        const QFont f = lineFont(base, l);
        int leftWidth = row.width();
        if (!l.right.isEmpty()) {
            QFont rf = base;
            rf.setPointSizeF(f.pointSizeF());
            rf.setBold(l.rightBold);
            p->setFont(rf);
            p->setPen(l.rightColor.isValid() ? l.rightColor : kText);
            p->drawText(row, Qt::AlignRight | Qt::AlignVCenter, l.right);
            leftWidth -= QFontMetrics(rf).horizontalAdvance(l.right) + 12;
        }
        p->setFont(f);
        p->setPen(l.color.isValid() ? l.color : kText);
        p->drawText(QRect(row.left(), row.top(), std::max(0, leftWidth), h), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(f).elidedText(l.text, Qt::ElideRight, std::max(0, leftWidth)));
        y += h;
    }
}

void ReportCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ReportCard card = index.data(ReportRowsModel::CardRole).value<ReportCard>();
    const bool open = index.data(ReportRowsModel::ExpandedRole).toBool();
    const Geometry g = layout(option.rect, card, open);
    const QFont base = m_view->font();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(kBorder));
    p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xf5, 0xf8, 0xff) : QColor(Qt::white));
    p->drawRoundedRect(g.card, 8, 8);

    if (card.lead == ReportCard::Lead::Number) {
        p->setPen(Qt::NoPen);
        p->setBrush(card.leadFill.isValid() ? card.leadFill : LiveTheme::primary());
        p->drawEllipse(g.lead);
        QFont f = titleFont(base);
        const QString digits = card.leadText;
        // More than three characters would crowd the 36 pixel disc, so they are drawn at three
        // quarters of the size.
        if (digits.size() > 3)
            f.setPointSizeF(f.pointSizeF() * 0.75);
        p->setFont(f);
        p->setPen(card.leadColor.isValid() ? card.leadColor : QColor(Qt::white));
        p->drawText(g.lead, Qt::AlignCenter, digits);
    } else if (card.lead == ReportCard::Lead::Icon) {
        if (card.leadFill.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(card.leadFill);
            if (card.leadRound)
                p->drawEllipse(g.lead);
            else
                p->drawRoundedRect(g.lead, 6, 6);
        }
        const int s = card.leadFill.isValid() ? 22 : 28;
        // The + 1 makes up for QRect::center() rounding down. In a 36 pixel box the centre is at
        // offset 17, so a 22 pixel glyph starts at 17 - 11 + 1 = 7 and leaves 7 on both sides; a
        // 28 pixel one leaves 4.
        const QRect glyph(g.lead.center().x() - s / 2 + 1, g.lead.center().y() - s / 2 + 1, s, s);
        p->drawPixmap(glyph, Icons::pixmap(card.leadText, card.leadColor, s));
    }

    const QFont tf = titleFont(base);
    p->setFont(tf);
    p->setPen(kText);
    // The same title height plus 2 that layout() reserves above the lines; the two must change
    // together.
    const int th = QFontMetrics(tf).height() + 2;
    p->drawText(QRect(g.text.left(), g.text.top(), g.text.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(tf).elidedText(card.title, Qt::ElideRight, g.text.width()));
    drawLines(p, base, card.lines, QRect(g.text.left(), g.text.top() + th, g.text.width(), g.text.height() - th));

    if (!card.trailing.isEmpty()) {
        const QColor c = card.trailingColor.isValid() ? card.trailingColor : kText;
        if (card.trailingBadge) {
            QColor fill = c;
            fill.setAlpha(36);
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(g.trailing, 6, 6);
        }
        p->setFont(tf);
        p->setPen(c);
        p->drawText(g.trailing, Qt::AlignCenter, card.trailing);
    }
    if (!card.actionIcon.isEmpty()) {
        p->setPen(QPen(kBorder));
        p->setBrush(QColor(0xf5, 0xf5, 0xf5));
        p->drawRoundedRect(g.action, 6, 6);
        const QRect glyph = g.action.adjusted(4, 4, -4, -4);
        p->drawPixmap(glyph, Icons::pixmap(card.actionIcon, LiveTheme::primary(), glyph.width()));
    }
    if (!g.details.isNull()) {
        p->setPen(QPen(kBorder));
        // Runs through the middle of the 8 pixel gap that layout() leaves above the details.
        p->drawLine(g.card.left() + 1, g.details.top() - 4, g.card.right() - 1, g.details.top() - 4);
        drawLines(p, base, card.details, g.details);
        if (!g.button.isNull()) {
            p->setPen(QPen(LiveTheme::primary()));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(g.button, 6, 6);
            p->setFont(tf);
            p->drawText(g.button, Qt::AlignCenter, card.detailButton);
        }
    } else if (card.expandable) {
        const QRect chevron(g.card.right() - 26, g.card.top() + 6, 18, 18);
        p->drawPixmap(chevron, Icons::pixmap(QStringLiteral("expand_more"), QColor(0x75, 0x75, 0x75), 18));
    }
    if (open && card.expandable) {
        const QRect chevron(g.card.right() - 26, g.card.top() + 6, 18, 18);
        p->drawPixmap(chevron, Icons::pixmap(QStringLiteral("expand_less"), QColor(0x75, 0x75, 0x75), 18));
    }
    p->restore();
}

// Acts on the release of the left button; other event types go to the base class. A release in the
// margin around the card does nothing.
bool ReportCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const ReportCard card = index.data(ReportRowsModel::CardRole).value<ReportCard>();
    const bool open = index.data(ReportRowsModel::ExpandedRole).toBool();
    const Geometry g = layout(option.rect, card, open);
    const QPoint at = mouse->position().toPoint();
    if (!g.card.contains(at))
        return false;
    // The buttons are tested before the card because they lie inside it; otherwise a press on one
    // would also open or close the card.
    if (g.action.contains(at)) {
        emit actionClicked(index);
        return true;
    }
    if (g.button.contains(at)) {
        emit detailClicked(index);
        return true;
    }
    if (card.expandable) {
        if (auto *rows = qobject_cast<ReportRowsModel *>(model)) {
            rows->setExpanded(index.row(), !open);
            // The row's height has just changed, and the view keeps its old layout until it is
            // told.
            emit sizeHintChanged(index);
        }
        return true;
    }
    return false;
}
