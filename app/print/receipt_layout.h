#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

// A block-stack layout: a column of blocks (text, row, rule, gap, band,
// table, image) that measures and paints itself on any paint device. Units
// are the painter's logical units: pixels for the receipt image, points for
// the PDF. The receipt designs are data for it.
struct ReceiptStyle {
    qreal size = 14;
    int weight = 400; // 400 regular, 500 medium, 600 semi-bold, 700 bold, 900 extra-bold
    bool italic = false;
    qreal spacing = 0; // letter spacing
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;

    ReceiptStyle &bold(int w = 700)
    {
        weight = w;
        return *this;
    }
    ReceiptStyle &it()
    {
        italic = true;
        return *this;
    }
    ReceiptStyle &in(const QColor &c)
    {
        color = c;
        return *this;
    }
    ReceiptStyle &centre()
    {
        align = Qt::AlignHCenter;
        return *this;
    }
    ReceiptStyle &right()
    {
        align = Qt::AlignRight;
        return *this;
    }
    ReceiptStyle &letters(qreal s)
    {
        spacing = s;
        return *this;
    }
};

struct ReceiptBlock;

class ReceiptStack {
public:
    QList<ReceiptBlock> blocks;

    ReceiptStack &text(const QString &text, const ReceiptStyle &style = {});
    ReceiptStack &gap(qreal height);
    // A horizontal rule; width 0 spans the column, `segments` > 0 makes it dashed.
    ReceiptStack &rule(qreal thickness = 1, const QColor &color = Qt::black, qreal width = 0, int segments = 0);
    ReceiptStack &image(const QImage &image, qreal height);
    ReceiptStack &add(const ReceiptBlock &block);

    // Height at a width; natural width (widest line, unwrapped).
    qreal height(qreal width) const;
    qreal naturalWidth() const;
    bool isEmpty() const { return blocks.isEmpty(); }
};

// One cell of a row: fixed width, natural width (0) or a share of what is left (flex).
struct ReceiptCell {
    ReceiptStack stack;
    qreal width = 0;
    int flex = 0;
    bool centreVertically = false;
};

struct ReceiptTableColumn {
    QString header;
    Qt::Alignment headerAlign = Qt::AlignLeft;
    qreal width = 0; // fixed; 0 with flex 0: in proportion to the widest cell
    int flex = 0;
};

struct ReceiptTableRow {
    QList<ReceiptStack> cells;
    QList<bool> centreVertically;
    ReceiptStack below; // spans the row under its cells
    qreal belowIndent = 0;
    QColor fill; // invalid: none
};

struct ReceiptTable {
    QList<ReceiptTableColumn> columns;
    QList<ReceiptTableRow> rows;
    ReceiptStyle headerStyle;
    QColor headerFill;
    QMarginsF padding { 5, 5, 5, 5 }; // of each cell
    qreal inset = 0; // at both sides of every row, outside the columns
    qreal gridWidth = 0; // 0: no grid
    QColor gridColor;
};

struct ReceiptBlock {
    enum class Kind { Text, Gap, Rule, Row, Band, Table, Image };
    Kind kind = Kind::Gap;

    QString text;
    ReceiptStyle style;

    qreal size = 0; // gap height, rule thickness, image height
    qreal width = 0; // rule width (0 full)
    int segments = 0;
    QColor color;

    QList<ReceiptCell> cells; // row
    Qt::Alignment align = Qt::AlignLeft; // where a narrower row, band or rule sits

    std::shared_ptr<ReceiptStack> child; // band
    QColor fill;
    QColor border;
    qreal borderWidth = 0;
    qreal radius = 0;
    QMarginsF padding;
    bool shrink = false; // band as wide as its content

    std::shared_ptr<ReceiptTable> table;
    QImage image;

    QMarginsF outer; // space around the block (only top and bottom are used)

    static ReceiptBlock row(const QList<ReceiptCell> &cells, qreal vspace = 0);
    // A label at the left and a value at the right across the width.
    static ReceiptBlock pair(const QString &label, const ReceiptStyle &labelStyle, const QString &value,
        const ReceiptStyle &valueStyle, qreal vspace = 0);
    static ReceiptBlock band(const ReceiptStack &child, const QColor &fill, const QMarginsF &padding);
};

// Where the stack is painted: the column's box and, for paged output, a
// page break when a block would cross the bottom.
struct ReceiptCanvas {
    QPainter *painter = nullptr;
    qreal left = 0;
    qreal top = 0;
    qreal width = 0;
    qreal pageBottom = 0; // 0: one endless surface
    std::function<void()> newPage; // called before the stack continues at `top`
};

namespace ReceiptLayout {

// Paints the stack into the column; returns the y below the last block.
qreal paint(const ReceiptStack &stack, ReceiptCanvas &canvas);
// The family used for every receipt text (bundled, so output is the same everywhere).
QString fontFamily();

} // namespace ReceiptLayout
