/*
 * Measures and paints the block trees that the receipt designs build. The ReceiptStack methods
 * append blocks, the measuring functions work out how high a block is at a given width, and
 * ReceiptLayout::paint walks the top-level blocks while moving a y position down the canvas.
 * Measuring and painting go through the same width and text helpers, and they must stay in step:
 * page breaks, band boxes and vertical centring are fixed from measured heights before the content
 * is drawn. Page breaks happen only between top-level blocks and between the rows of a top-level
 * table.
 */
#include "receipt_layout.h"

#include "label_widget_builder.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Box height used when measuring wrapped text, so that only the width limits it.
constexpr qreal kUnbounded = 1e7;
// Natural widths are measured, then laid out again: a hair of room keeps the
// same text from wrapping at its own width.
constexpr qreal kSlack = 1.5;

// Sizes are set in pixels so that text follows the painter's own units and not the device's dots
// per inch. They are rounded to whole numbers, so 10.5 becomes 11, and kept at 1 or more because
// Qt rejects a pixel size of 0. Without hinting, glyph widths do not snap to the pixel grid, which
// keeps measured and painted widths close.
QFont fontOf(const ReceiptStyle &s)
{
    QFont f(ReceiptLayout::fontFamily());
    f.setPixelSize(std::max(1, qRound(s.size)));
    f.setWeight(static_cast<QFont::Weight>(s.weight));
    f.setItalic(s.italic);
    if (s.spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, s.spacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Shared by textHeight and paintText. If the two used different flags, text could wrap into more
// lines than were measured and run into the next block.
int textFlags(const ReceiptStyle &s)
{
    return int(s.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap;
}

// Height of the text once wrapped to the width. Empty text still takes one line, and a width of
// zero or less is raised to 1 so that the measuring box stays valid.
qreal textHeight(const QString &text, const ReceiptStyle &s, qreal width)
{
    const QFontMetricsF fm(fontOf(s));
    if (text.isEmpty())
        return fm.height();
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), kUnbounded), textFlags(s), text);
    return std::max(r.height(), fm.height());
}

// Width without any wrapping: the widest of the lines separated by line breaks, plus the slack. A
// widest line of 100 gives 101.5.
qreal textWidth(const QString &text, const ReceiptStyle &s)
{
    const QFontMetricsF fm(fontOf(s));
    qreal w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w + kSlack;
}

qreal blockHeight(const ReceiptBlock &b, qreal width);
qreal blockNatural(const ReceiptBlock &b);

// Gives flex cells what the others leave over. At width 200, a natural cell of 40 beside cells of
// flex 1 and 3 leaves 160, split into 40 and 120. When flex cells are present the others are not
// shrunk, and the remainder stops at 0. Without flex cells the sum may be less than the width, and
// the row's alignment then decides where it stands.
QList<qreal> cellWidths(const QList<ReceiptCell> &cells, qreal width)
{
    QList<qreal> widths;
    qreal used = 0;
    int flex = 0;
    for (const ReceiptCell &c : cells) {
        qreal w = 0;
        if (c.flex > 0)
            flex += c.flex;
        else
            w = c.width > 0 ? c.width : c.stack.naturalWidth();
        widths << w;
        used += w;
    }
    if (flex > 0) {
        const qreal rest = std::max<qreal>(0, width - used);
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i].flex > 0)
                widths[i] = rest * cells[i].flex / flex;
    } else if (used > width && used > 0) {
        // Natural cells too wide together: shrink the natural ones to fit.
        qreal fixed = 0;
        qreal natural = 0;
        for (int i = 0; i < cells.size(); ++i)
            (cells[i].width > 0 ? fixed : natural) += widths[i];
        // At width 200 with a fixed cell of 50 and natural cells of 100 and 200, the factor is 150
        // / 300 = 0.5, giving 50, 50 and 100. Fixed cells are not shrunk, even when they alone
        // exceed the width.
        const qreal k = natural > 0 ? std::max<qreal>(0, width - fixed) / natural : 1;
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i].width <= 0)
                widths[i] *= k;
    }
    return widths;
}

// Returns one width per column, padding included. At width 300 with a fixed column of 50, one flex
// column and natural columns of 60 and 40, the rest is 250, the natural ones keep their size and
// the flex column gets 150. With only natural columns of 50 and 150, the factor is 1.5 and they
// become 75 and 225.
QList<qreal> columnWidths(const ReceiptTable &t, qreal width)
{
    QList<qreal> widths;
    qreal fixed = 0;
    int flex = 0;
    QList<qreal> natural;
    qreal naturalSum = 0;
    const qreal pad = t.padding.left() + t.padding.right();
    for (int c = 0; c < t.columns.size(); ++c) {
        const ReceiptTableColumn &col = t.columns[c];
        qreal n = 0;
        if (col.width <= 0 && col.flex <= 0) {
            n = textWidth(col.header, t.headerStyle);
            // The natural width covers the header and the cells of every row, so one long cell
            // widens its column throughout the table. Rows may have fewer cells than there are
            // columns.
            for (const ReceiptTableRow &r : t.rows)
                if (c < r.cells.size())
                    n = std::max(n, r.cells[c].naturalWidth());
            n += pad;
        }
        natural << n;
        naturalSum += n;
        fixed += col.width;
        flex += col.flex;
    }
    const qreal rest = std::max<qreal>(0, width - fixed);
    // With a flex column the proportional ones keep their natural width (shrunk
    // to fit) and the flex columns share what is left; without one they share
    // the whole width in proportion to their natural widths.
    const qreal k
        = flex > 0 ? std::min<qreal>(1, rest / std::max<qreal>(naturalSum, 1)) : rest / std::max<qreal>(naturalSum, 1);
    const qreal flexRest = std::max<qreal>(0, rest - naturalSum * k);
    for (int c = 0; c < t.columns.size(); ++c) {
        const ReceiptTableColumn &col = t.columns[c];
        if (col.width > 0)
            widths << col.width;
        else if (col.flex > 0)
            widths << flexRest * col.flex / flex;
        else
            widths << natural[c] * k;
    }
    return widths;
}

qreal headerHeight(const ReceiptTable &t, const QList<qreal> &widths)
{
    qreal h = 0;
    for (int c = 0; c < t.columns.size(); ++c)
        h = std::max(
            h, textHeight(t.columns[c].header, t.headerStyle, widths[c] - t.padding.left() - t.padding.right()));
    return h + t.padding.top() + t.padding.bottom();
}

// Height of the tallest cell plus the table's padding; the content below the cells is left out,
// because paintTable needs the two parts separately.
qreal cellsHeight(const ReceiptTable &t, const ReceiptTableRow &r, const QList<qreal> &widths)
{
    qreal h = 0;
    for (int c = 0; c < t.columns.size() && c < r.cells.size(); ++c)
        h = std::max(h, r.cells[c].height(widths[c] - t.padding.left() - t.padding.right()));
    return h + t.padding.top() + t.padding.bottom();
}

// The content below the cells adds only bottom padding, since the cells' height already ends with
// theirs. With padding 5, cells of 20 and content of 10 below give 30 + 10 + 5 = 45. The width
// used here must match the one paintTable gives that content.
qreal rowHeight(const ReceiptTable &t, const ReceiptTableRow &r, const QList<qreal> &widths, qreal width)
{
    qreal h = cellsHeight(t, r, widths);
    if (!r.below.isEmpty())
        h += r.below.height(width - 2 * t.inset - r.belowIndent - t.padding.left() - t.padding.right())
            + t.padding.bottom();
    return h;
}

// Height of the table in one piece. Headers repeated on later pages are not counted.
qreal tableHeight(const ReceiptTable &t, qreal width)
{
    const QList<qreal> widths = columnWidths(t, width - 2 * t.inset);
    qreal h = headerHeight(t, widths);
    for (const ReceiptTableRow &r : t.rows)
        h += rowHeight(t, r, widths, width);
    return h;
}

// Height without the outer margins, which blockHeight adds. A band must have its child set and a
// table block its table, as both are dereferenced unchecked.
qreal innerHeight(const ReceiptBlock &b, qreal width)
{
    switch (b.kind) {
    case ReceiptBlock::Kind::Text:
        return textHeight(b.text, b.style, width);
    case ReceiptBlock::Kind::Gap:
    case ReceiptBlock::Kind::Rule:
        return b.size;
    case ReceiptBlock::Kind::Image: {
        if (b.image.isNull())
            return 0;
        // The image fits within both the wanted height and the width, keeping its proportions. A
        // 400 by 200 image with size 100 in a width of 150 is scaled by the smaller of 0.5 and
        // 0.375, so it becomes 150 by 75.
        const qreal k = std::min(b.size / b.image.height(), width / b.image.width());
        return b.image.height() * k;
    }
    case ReceiptBlock::Kind::Row: {
        const QList<qreal> widths = cellWidths(b.cells, width);
        qreal h = 0;
        for (int i = 0; i < b.cells.size(); ++i)
            h = std::max(h, b.cells[i].stack.height(widths[i]));
        return h;
    }
    case ReceiptBlock::Kind::Band: {
        const qreal inner = b.shrink ? std::min(b.child->naturalWidth(), width - b.padding.left() - b.padding.right())
                                     : width - b.padding.left() - b.padding.right();
        return b.child->height(inner) + b.padding.top() + b.padding.bottom();
    }
    case ReceiptBlock::Kind::Table:
        return tableHeight(*b.table, width);
    }
    return 0;
}

qreal blockHeight(const ReceiptBlock &b, qreal width)
{
    return innerHeight(b, width) + b.outer.top() + b.outer.bottom();
}

// Width a block would like when nothing limits it. Gaps and tables report 0, and so does a
// full-width rule, so none of them widens the cell or shrunk band around it. Flex cells count with
// their content's width, although cellWidths later ignores that.
qreal blockNatural(const ReceiptBlock &b)
{
    switch (b.kind) {
    case ReceiptBlock::Kind::Text:
        return textWidth(b.text, b.style);
    case ReceiptBlock::Kind::Rule:
        return b.width;
    case ReceiptBlock::Kind::Row: {
        qreal w = 0;
        for (const ReceiptCell &c : b.cells)
            w += c.width > 0 ? c.width : c.stack.naturalWidth();
        return w;
    }
    case ReceiptBlock::Kind::Band:
        return b.child->naturalWidth() + b.padding.left() + b.padding.right();
    case ReceiptBlock::Kind::Image:
        return b.image.isNull() ? 0 : b.image.width() * b.size / b.image.height();
    case ReceiptBlock::Kind::Table:
    case ReceiptBlock::Kind::Gap:
        return 0;
    }
    return 0;
}

// With left 10, width 200 and 60 used, centring gives 80 and right alignment gives 150. Content
// wider than the space starts left of it in both cases.
qreal alignedX(Qt::Alignment align, qreal left, qreal width, qreal used)
{
    if (align & Qt::AlignHCenter)
        return left + (width - used) / 2;
    if (align & Qt::AlignRight)
        return left + width - used;
    return left;
}

void paintText(QPainter &p, const QString &text, const ReceiptStyle &s, const QRectF &box)
{
    p.setFont(fontOf(s));
    p.setPen(s.color);
    p.drawText(box, textFlags(s), text);
}

void paintTable(const ReceiptTable &t, ReceiptCanvas &canvas, qreal &y, qreal left, qreal width);

// Paints one block at y and leaves y just below it, outer margins included. Each case must advance
// y by what innerHeight returns for that kind; the exception is a table that changes page. A new
// kind of block needs a case here, in innerHeight and in blockNatural.
void paintBlock(const ReceiptBlock &b, ReceiptCanvas &canvas, qreal &y, qreal left, qreal width)
{
    QPainter &p = *canvas.painter;
    y += b.outer.top();
    switch (b.kind) {
    case ReceiptBlock::Kind::Text: {
        const qreal h = textHeight(b.text, b.style, width);
        paintText(p, b.text, b.style, QRectF(left, y, width, h));
        y += h;
        break;
    }
    case ReceiptBlock::Kind::Gap:
        y += b.size;
        break;
    case ReceiptBlock::Kind::Rule: {
        const qreal w = b.width > 0 ? std::min(b.width, width) : width;
        const qreal x = alignedX(b.align, left, width, w);
        if (b.segments > 0) {
            // Equal dashes with equal gaps, the last dash ending at the right edge.
            const qreal step = w / (2 * b.segments - 1);
            for (int i = 0; i < b.segments; ++i)
                p.fillRect(QRectF(x + 2 * i * step, y, step, b.size), b.color);
        } else {
            p.fillRect(QRectF(x, y, w, b.size), b.color);
        }
        y += b.size;
        break;
    }
    case ReceiptBlock::Kind::Image: {
        const qreal h = innerHeight(b, width);
        if (h > 0) {
            // Works back from the fitted height, so the width keeps the image's proportions; an
            // image is centred whatever the block's alignment says.
            const qreal w = b.image.width() * h / b.image.height();
            p.drawImage(QRectF(left + (width - w) / 2, y, w, h), b.image);
        }
        y += h;
        break;
    }
    case ReceiptBlock::Kind::Row: {
        // A first pass finds the tallest cell, because centring and the step to the next block
        // both need the final height before any cell is painted.
        const QList<qreal> widths = cellWidths(b.cells, width);
        qreal used = 0;
        qreal h = 0;
        for (int i = 0; i < b.cells.size(); ++i) {
            used += widths[i];
            h = std::max(h, b.cells[i].stack.height(widths[i]));
        }
        qreal x = alignedX(b.align, left, width, used);
        for (int i = 0; i < b.cells.size(); ++i) {
            const ReceiptCell &c = b.cells[i];
            // The inner canvas has a page bottom of 0 and no page callback, so ensureRoom does
            // nothing for nested content and a cell is never split across pages.
            ReceiptCanvas inner { canvas.painter, x, 0, widths[i], 0, {} };
            // In a row 40 high, a centred cell of 16 starts 12 lower.
            qreal cy = y + (c.centreVertically ? (h - c.stack.height(widths[i])) / 2 : 0);
            for (const ReceiptBlock &child : c.stack.blocks)
                paintBlock(child, inner, cy, x, widths[i]);
            x += widths[i];
        }
        y += h;
        break;
    }
    case ReceiptBlock::Kind::Band: {
        // The same width rule as in innerHeight; if they differed, the box would no longer match
        // the room reserved for it.
        const qreal innerW = b.shrink ? std::min(b.child->naturalWidth(), width - b.padding.left() - b.padding.right())
                                      : width - b.padding.left() - b.padding.right();
        const qreal w = innerW + b.padding.left() + b.padding.right();
        const qreal h = b.child->height(innerW) + b.padding.top() + b.padding.bottom();
        const qreal x = alignedX(b.align, left, width, w);
        const QRectF box(x, y, w, h);
        if (b.fill.isValid() || (b.border.isValid() && b.borderWidth > 0)) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(b.fill.isValid() ? QBrush(b.fill) : Qt::NoBrush);
            if (b.border.isValid() && b.borderWidth > 0)
                p.setPen(QPen(b.border, b.borderWidth));
            else
                p.setPen(Qt::NoPen);
            // A pen draws half its width on either side of the path, so moving the box in by half
            // the border keeps the whole line inside it.
            const qreal inset = b.borderWidth / 2;
            p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), b.radius, b.radius);
            p.restore();
        }
        // Content is painted after the fill, so it lies on top, and it moves its own cy; y then
        // advances by the whole box.
        qreal cy = y + b.padding.top();
        ReceiptCanvas inner { canvas.painter, x + b.padding.left(), 0, innerW, 0, {} };
        for (const ReceiptBlock &child : b.child->blocks)
            paintBlock(child, inner, cy, x + b.padding.left(), innerW);
        y += h;
        break;
    }
    case ReceiptBlock::Kind::Table:
        paintTable(*b.table, canvas, y, left, width);
        break;
    }
    y += b.outer.bottom();
}

// Moves to a new page when `height` would cross the bottom of a paged canvas.
void ensureRoom(ReceiptCanvas &canvas, qreal &y, qreal height)
{
    // No page bottom or no callback means an endless canvas, as for nested content.
    if (canvas.pageBottom <= 0 || !canvas.newPage)
        return;
    // With the bottom at 800, a block of 120 at y 700 would end at 820 and moves to a new page. At
    // the top of a page nothing is gained by moving, so a block taller than a page is painted
    // there and runs over; the 0.01 allows for rounding.
    if (y + height > canvas.pageBottom && y > canvas.top + 0.01) {
        canvas.newPage();
        y = canvas.top;
    }
}

// Draws the outline and column lines of a single row. The row's bottom line is also the next row's
// top line, so neighbouring rows draw it twice in the same place.
void paintGrid(QPainter &p, const ReceiptTable &t, const QList<qreal> &widths, qreal left, qreal y, qreal h)
{
    if (t.gridWidth <= 0)
        return;
    p.save();
    p.setPen(QPen(t.gridColor, t.gridWidth));
    p.setBrush(Qt::NoBrush);
    qreal x = left;
    p.drawLine(QPointF(x, y), QPointF(x, y + h));
    for (qreal w : widths) {
        x += w;
        p.drawLine(QPointF(x, y), QPointF(x, y + h));
    }
    p.drawLine(QPointF(left, y), QPointF(x, y));
    p.drawLine(QPointF(left, y + h), QPointF(x, y + h));
    p.restore();
}

void paintHeader(const ReceiptTable &t, QPainter &p, const QList<qreal> &widths, qreal left, qreal y, qreal total)
{
    const qreal h = headerHeight(t, widths);
    if (t.headerFill.isValid())
        p.fillRect(QRectF(left, y, total, h), t.headerFill);
    // The fill above spans the full table with both insets; text and grid begin inside the inset,
    // so left moves only after the fill is drawn.
    left += t.inset;
    qreal x = left;
    for (int c = 0; c < t.columns.size(); ++c) {
        ReceiptStyle s = t.headerStyle;
        s.align = t.columns[c].headerAlign;
        paintText(p, t.columns[c].header, s,
            QRectF(x + t.padding.left(), y + t.padding.top(), widths[c] - t.padding.left() - t.padding.right(),
                h - t.padding.top() - t.padding.bottom()));
        x += widths[c];
    }
    paintGrid(p, t, widths, left, y, h);
}

// Paints the rows one by one and may change page between them, leaving y below the last row on the
// current page. Column widths are computed once from the whole table, so the columns keep their
// places on every page.
void paintTable(const ReceiptTable &t, ReceiptCanvas &canvas, qreal &y, qreal left, qreal width)
{
    QPainter &p = *canvas.painter;
    const QList<qreal> widths = columnWidths(t, width - 2 * t.inset);
    qreal total = 2 * t.inset;
    for (qreal w : widths)
        total += w;
    const qreal hh = headerHeight(t, widths);
    ensureRoom(canvas, y, hh);
    paintHeader(t, p, widths, left, y, total);
    y += hh;
    for (const ReceiptTableRow &r : t.rows) {
        const qreal h = rowHeight(t, r, widths, width);
        const qreal before = y;
        ensureRoom(canvas, y, h);
        // ensureRoom lowers y only when it has started a new page, so a smaller y is the sign of a
        // page change.
        if (y < before) {
            // A table continued on a new page repeats its header.
            paintHeader(t, p, widths, left, y, total);
            y += hh;
        }
        // The fill goes first, then the cells, then the grid. The fill also covers the previous
        // row's bottom line in part, which this row's own top line restores.
        if (r.fill.isValid())
            p.fillRect(QRectF(left, y, total, h), r.fill);
        const qreal ch = cellsHeight(t, r, widths);
        qreal x = left + t.inset;
        for (int c = 0; c < t.columns.size() && c < r.cells.size(); ++c) {
            const qreal cw = widths[c] - t.padding.left() - t.padding.right();
            const bool centre = c < r.centreVertically.size() && r.centreVertically[c];
            // ch includes the padding, so it is taken off before the free space is halved: with ch
            // 50, padding 5 above and below and a cell of 10, the shift is 15. Cells without a
            // flag stay at the top.
            qreal cy = y + t.padding.top()
                + (centre ? (ch - t.padding.top() - t.padding.bottom() - r.cells[c].height(cw)) / 2 : 0);
            ReceiptCanvas inner { canvas.painter, x + t.padding.left(), 0, cw, 0, {} };
            for (const ReceiptBlock &child : r.cells[c].blocks)
                paintBlock(child, inner, cy, x + t.padding.left(), cw);
            x += widths[c];
        }
        if (!r.below.isEmpty()) {
            const qreal bx = left + t.inset + r.belowIndent + t.padding.left();
            const qreal bw = width - 2 * t.inset - r.belowIndent - t.padding.left() - t.padding.right();
            // Starts at the end of the cells' height, bottom padding included, and spans the
            // columns instead of following one of them.
            qreal by = y + ch;
            ReceiptCanvas inner { canvas.painter, bx, 0, bw, 0, {} };
            for (const ReceiptBlock &child : r.below.blocks)
                paintBlock(child, inner, by, bx, bw);
        }
        paintGrid(p, t, widths, left + t.inset, y, h);
        y += h;
    }
}

} // namespace

ReceiptStack &ReceiptStack::text(const QString &text, const ReceiptStyle &style)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Kind::Text;
    b.text = text;
    b.style = style;
    blocks << b;
    return *this;
}

ReceiptStack &ReceiptStack::gap(qreal height)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Kind::Gap;
    b.size = height;
    blocks << b;
    return *this;
}

// A width of 0 means the full width available, and 0 segments means a solid line. The centring
// shows only when the width is less than the space.
ReceiptStack &ReceiptStack::rule(qreal thickness, const QColor &color, qreal width, int segments)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Kind::Rule;
    b.size = thickness;
    b.color = color;
    b.width = width;
    b.segments = segments;
    b.align = Qt::AlignHCenter;
    blocks << b;
    return *this;
}

ReceiptStack &ReceiptStack::image(const QImage &image, qreal height)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Kind::Image;
    b.image = image;
    b.size = height;
    blocks << b;
    return *this;
}

// Stores a copy of the block, but the copy still shares a band's child or a table through its
// pointer, so later changes to those would show in the stack.
ReceiptStack &ReceiptStack::add(const ReceiptBlock &block)
{
    blocks << block;
    return *this;
}

qreal ReceiptStack::height(qreal width) const
{
    qreal h = 0;
    for (const ReceiptBlock &b : blocks)
        h += blockHeight(b, width);
    return h;
}

qreal ReceiptStack::naturalWidth() const
{
    qreal w = 0;
    for (const ReceiptBlock &b : blocks)
        w = std::max(w, blockNatural(b));
    return w;
}

ReceiptBlock ReceiptBlock::row(const QList<ReceiptCell> &cells, qreal vspace)
{
    ReceiptBlock b;
    b.kind = Kind::Row;
    b.cells = cells;
    b.outer = QMarginsF(0, vspace, 0, vspace);
    return b;
}

// The value keeps its natural width at the right edge, and the label takes the rest and wraps
// there: at width 300, a value of 80 leaves 220. Any alignment in valueStyle is overridden.
ReceiptBlock ReceiptBlock::pair(const QString &label, const ReceiptStyle &labelStyle, const QString &value,
    const ReceiptStyle &valueStyle, qreal vspace)
{
    ReceiptCell l;
    l.stack.text(label, labelStyle);
    l.flex = 1;
    ReceiptCell r;
    ReceiptStyle vs = valueStyle;
    vs.align = Qt::AlignRight;
    r.stack.text(value, vs);
    return row({ l, r }, vspace);
}

ReceiptBlock ReceiptBlock::band(const ReceiptStack &child, const QColor &fill, const QMarginsF &padding)
{
    ReceiptBlock b;
    b.kind = Kind::Band;
    // The child gets its own copy on the heap, so the caller may change or drop its stack
    // afterwards.
    b.child = std::make_shared<ReceiptStack>(child);
    b.fill = fill;
    b.padding = padding;
    return b;
}

namespace ReceiptLayout {

// Returns the y below the last block on the page painted last, not the total length over several
// pages. A block that does not fit moves to the next page whole.
qreal paint(const ReceiptStack &stack, ReceiptCanvas &canvas)
{
    qreal y = canvas.top;
    for (const ReceiptBlock &b : stack.blocks) {
        // Tables are left out because paintTable makes room row by row; asking for the full height
        // here would push a long table to a new page instead of starting it in the space left.
        if (b.kind != ReceiptBlock::Kind::Table)
            ensureRoom(canvas, y, blockHeight(b, canvas.width));
        paintBlock(b, canvas, y, canvas.left, canvas.width);
    }
    return y;
}

QString fontFamily()
{
    return LabelWidgetBuilder::fontFamily();
}

} // namespace ReceiptLayout
