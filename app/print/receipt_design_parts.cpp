/*
 * Supplies the small pieces the receipt designs are put together from: line texts, cells, the logo
 * and the list of amount rows. The text helpers read a sale line through ReceiptText, and the
 * layout helpers wrap texts in stacks, cells and blocks. amounts() decides which rows appear and
 * in what order, and leaves their look to the design through flags.
 */
#include "receipt_design_parts.h"

#include <QFileInfo>

namespace receipt_parts {

Style st(qreal size)
{
    Style s;
    s.size = size;
    return s;
}

bool has(const QString &text)
{
    return !text.isEmpty();
}

QString rp(double v)
{
    return T::formatRp(v);
}

// With quantity 2, no unit, price 15000 and " x " as `times` this gives "2 PCS x Rp 15.000".
QString qtyLine(const QVariantMap &item, const QString &times)
{
    return T::jumlah(item.value(QStringLiteral("jumlah"))) + u' ' + T::satuan(item) + times
        + T::formatRp(item.value(QStringLiteral("harga")));
}

QString qtyUnit(const QVariantMap &item)
{
    return T::jumlah(item.value(QStringLiteral("jumlah"))) + u' ' + T::satuan(item);
}

QString subtotal(const QVariantMap &item)
{
    return T::formatRp(item.value(QStringLiteral("subtotal")));
}

// A null image stands for every failure: no path, an empty path, no such file, or a file QImage
// cannot decode.
QImage logoOf(const ReceiptData &d)
{
    if (!d.logoToko || d.logoToko->isEmpty() || !QFileInfo(*d.logoToko).isFile())
        return {};
    return QImage(*d.logoToko);
}

void logo(ReceiptStack &s, const ReceiptData &d, qreal height)
{
    // The gap belongs to the logo, so a receipt without one starts at the top with no blank strip.
    const QImage img = logoOf(d);
    if (!img.isNull())
        s.image(img, height).gap(8);
}

B padded(const ReceiptStack &child, qreal left, qreal top, qreal right, qreal bottom)
{
    return B::band(child, QColor(), QMarginsF(left, top, right, bottom));
}

ReceiptCell cell(const ReceiptStack &stack, int flex, qreal width)
{
    ReceiptCell c;
    c.stack = stack;
    c.flex = flex;
    c.width = width;
    return c;
}

ReceiptStack one(const QString &text, const Style &style)
{
    ReceiptStack s;
    s.text(text, style);
    return s;
}

B inlineTexts(const QList<std::pair<QString, Style>> &parts, Qt::Alignment align)
{
    QList<ReceiptCell> cells;
    for (const auto &[text, style] : parts)
        cells << cell(one(text, style));
    B b = B::row(cells);
    b.align = align;
    return b;
}

// Labels are read by position, so the list needs all six in the order given below. Subtotal and
// tax have no slot there; their wording follows the case of the total's label.
QList<Amount> amounts(const ReceiptData &d, const QStringList &labels)
{
    // labels: total, discount, service, paid, change, debt
    const bool upper = labels[0] == labels[0].toUpper();
    QList<Amount> list;
    if (d.diskon > 0 || d.biayaLayanan > 0 || d.pajak > 0) {
        // Works back from the total: with total 95000, discount 10000 and service 5000 the
        // subtotal is 100000, and 100000 - 10000 + 5000 gives 95000 again. Without any adjustment
        // it would equal the total, so the row is left out.
        list << Amount { upper ? QStringLiteral("SUBTOTAL") : QStringLiteral("Subtotal"),
            d.total + d.diskon - d.biayaLayanan - d.pajak, false, false, false };
    }
    if (d.diskon > 0)
        list << Amount { labels[1], d.diskon, false, false, false, true };
    if (d.biayaLayanan > 0)
        list << Amount { labels[2], d.biayaLayanan, false, false, false };
    if (d.pajak > 0)
        list << Amount { upper ? QStringLiteral("PAJAK") : QStringLiteral("Pajak"), d.pajak, false, false, false };
    // Total, paid and change appear even at zero. Only the total is large and only the debt is
    // red, which lets designs recognise these rows by flag.
    list << Amount { labels[0], d.total, true, true, false };
    list << Amount { labels[3], d.bayar, false, false, false };
    list << Amount { labels[4], d.kembalian, false, false, false };
    if (d.sisaHutang > 0)
        list << Amount { labels[5], d.sisaHutang, true, false, true };
    return list;
}

} // namespace receipt_parts
