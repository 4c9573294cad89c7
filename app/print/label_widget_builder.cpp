/*
 * Paints each label into an in-memory image with QPainter, one unit to the dot. Every build
 * function starts from blankLabel() and preparePainter(), measures its fonts, divides the label
 * into boxes and fills them through the drawing helpers. Barcode text goes through encode(), which
 * fills a Symbol that the two code painters then read module by module. The only state kept
 * between calls is the font family name, looked up once, so a QGuiApplication must exist before
 * the first label is built.
 */
#include "label_widget_builder.h"

#include "formats/rupiah.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <zint.h>

namespace {

// Sizes are in pixels, not points, so text measures the same whatever the screen's resolution.
// NoFontMerging stops Qt from borrowing glyphs from other installed fonts.
QFont labelFont(int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont f(LabelWidgetBuilder::fontFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QImage blankLabel()
{
    QImage image(LabelWidgetBuilder::width, LabelWidgetBuilder::height, QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    // A new QImage holds uninitialised pixels, so the fill must come before any painting.
    image.fill(Qt::white);
    return image;
}

// Text in at most `maxLines` lines of `lineHeight` times the font size; the
// last line ends with "…" when the text goes on. Centred vertically in `box`.
void drawLines(QPainter &p, const QRectF &box, const QString &text, const QFont &font, int maxLines,
    Qt::Alignment horizontal, double lineHeight)
{
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    int consumed = 0;
    // Stops at maxLines or when the layout has no text left, whichever comes first.
    while (int(lines.size()) < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // A wrapped line still carries the space it broke at; trimming it keeps centred text from
        // sitting off centre.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (consumed < text.size() && !lines.isEmpty()) {
        // The remaining text is joined to the last line so that it is too wide for the box, which
        // makes elidedText() cut it and add the ellipsis.
        const QString rest = lines.last() + u' ' + text.mid(consumed).trimmed();
        lines.last() = fm.elidedText(rest, Qt::ElideRight, box.width());
    }
    const double step = font.pixelSize() * lineHeight;
    // Spreads the spare height evenly above and below. Two lines at 20 px and 1.1 take 44 dots, so
    // in a box 45 high the first starts 0.5 below the top.
    double y = box.top() + (box.height() - step * lines.size()) / 2;
    p.setFont(font);
    for (const QString &line : std::as_const(lines)) {
        p.drawText(QRectF(box.left(), y, box.width(), step), int(horizontal | Qt::AlignVCenter), line);
        y += step;
    }
}

void drawElided(QPainter &p, const QRectF &box, const QString &text, const QFont &font, Qt::Alignment horizontal)
{
    p.setFont(font);
    const QFontMetricsF fm(font);
    p.drawText(box, int(horizontal | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, box.width()));
}

// One zint symbol; false when zint refuses the text.
struct Symbol {
    zint_symbol *s = ZBarcode_Create();
    ~Symbol() { ZBarcode_Delete(s); }
    // Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    bool module(int row, int col) const { return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1; }
};

bool encode(Symbol &sym, int symbology, const QString &text)
{
    sym.s->symbology = symbology;
    // Tells zint that the input is UTF-8, which is what toUtf8() hands it below.
    sym.s->input_mode = UNICODE_MODE;
    if (symbology == BARCODE_QRCODE)
        sym.s->option_1 = 1; // error correction L
    const QByteArray utf8 = text.toUtf8();
    const int err = ZBarcode_Encode(sym.s, reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    // Codes below ZINT_ERROR are warnings and still leave a usable symbol. The width check also
    // protects the callers, which divide by the width.
    return err < ZINT_ERROR && sym.s->width > 0;
}

// Code 128 bars with the text under them, in `box` (340 x 65).
void drawCode128(QPainter &p, const QRectF &box, const QString &code)
{
    Symbol sym;
    if (!encode(sym, BARCODE_CODE128, code)) {
        p.setFont(labelFont(14, QFont::Bold));
        p.drawText(box, Qt::AlignCenter, QStringLiteral("Invalid Barcode"));
        return;
    }
    const QFont textFont = labelFont(14, QFont::Bold);
    const double textHeight = QFontMetricsF(textFont).height();
    const double barsHeight = box.height() - textHeight;
    const int modules = sym.s->width;
    // Whole dots a module keep every bar the same width on paper.
    const double module = modules <= box.width() ? std::floor(box.width() / modules) : box.width() / modules;
    const double left = box.left() + (box.width() - module * modules) / 2;
    p.save();
    // Smoothing would turn bar edges grey; the save and restore around it keep the setting from
    // reaching the text.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int col = 0; col < modules; ++col) {
        // A linear code is read from row 0 alone and stretched to the height of the bars.
        if (sym.module(0, col))
            p.fillRect(QRectF(left + col * module, box.top(), module, barsHeight), Qt::black);
    }
    p.restore();
    p.setFont(textFont);
    p.drawText(QRectF(box.left(), box.top() + barsHeight, box.width(), textHeight), Qt::AlignCenter, code);
}

// Unlike drawCode128(), a text that zint refuses leaves the box blank, with no message.
void drawQr(QPainter &p, const QRect &box, const QString &code)
{
    Symbol sym;
    if (!encode(sym, BARCODE_QRCODE, code))
        return;
    const int n = sym.s->width;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < sym.s->rows; ++row) {
        // Each edge is computed from the whole box rather than by adding a rounded module size, so
        // neighbours share an edge and the last one ends exactly at the box. With 21 modules in
        // 140 dots the edges fall at 0, 6, 13, 20 and so on, giving modules of 6 or 7 dots.
        const int y0 = box.top() + row * box.height() / n;
        const int y1 = box.top() + (row + 1) * box.height() / n;
        for (int col = 0; col < n; ++col) {
            if (!sym.module(row, col))
                continue;
            const int x0 = box.left() + col * box.width() / n;
            const int x1 = box.left() + (col + 1) * box.width() / n;
            p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), Qt::black);
        }
    }
    p.restore();
}

void preparePainter(QPainter &p)
{
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt::black);
    // Fixes the meaning of left and right alignment, which Qt would mirror under a right-to-left
    // layout.
    p.setLayoutDirection(Qt::LeftToRight);
}

} // namespace

QString LabelWidgetBuilder::fontFamily()
{
    static const QString family = [] {
        QString name;
        // Both files are registered even after the first has given the name, so that bold text has
        // its real face. A file that fails to load yields an empty family list and is passed over.
        for (const char *file : { ":/label_fonts/DejaVuSans.ttf", ":/label_fonts/DejaVuSans-Bold.ttf" }) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (name.isEmpty() && !families.isEmpty())
                name = families.first();
        }
        return name.isEmpty() ? QStringLiteral("DejaVu Sans") : name;
    }();
    return family;
}

QString LabelWidgetBuilder::title(const QString &storeName, const QString &name)
{
    return storeName.isEmpty() ? name : storeName + QStringLiteral(" - ") + name;
}

int LabelWidgetBuilder::titlePixelSize(const QString &title)
{
    // Counts the whole string given, so with title() the store name and the separator also push
    // the size down.
    const qsizetype length = title.size();
    if (length <= 25)
        return 20;
    if (length <= 40)
        return 17;
    return 14;
}

bool LabelWidgetBuilder::hasCode(const QString &barcode)
{
    return !barcode.isEmpty() && barcode != QLatin1String("-");
}

QImage LabelWidgetBuilder::buildTemplate1(
    const QString &barcode, const QString &name, const QString &storeName, double price)
{
    QImage image = blankLabel();
    QPainter p(&image);
    preparePainter(p);
    // The usable area is 344 x 152 dots, of which the title and the code take fixed heights.
    const QRectF inner(8, 4, width - 16, height - 8);
    const QString t = title(storeName, name);
    const QFont priceFont = labelFont(22, QFont::Bold);
    const double priceHeight = QFontMetricsF(priceFont).height();
    const double titleHeight = 45;
    const double codeHeight = 65;

    drawLines(p, QRectF(inner.left(), inner.top(), inner.width(), titleHeight), t,
        labelFont(titlePixelSize(t), QFont::Bold), 2, Qt::AlignHCenter, 1.1);
    if (hasCode(barcode)) {
        // Shares what is left equally above and below the code. If the price were 26 dots high,
        // each gap would be (152 - 45 - 65 - 26) / 2 = 8. Without a code the title and the price
        // keep their places.
        const double gap = (inner.height() - titleHeight - codeHeight - priceHeight) / 2;
        drawCode128(p, QRectF((width - 340) / 2.0, inner.top() + titleHeight + gap, 340, codeHeight), barcode);
    }
    p.setFont(priceFont);
    p.drawText(QRectF(inner.left(), inner.bottom() - priceHeight, inner.width(), priceHeight), Qt::AlignCenter,
        Rupiah::format(price));
    return image;
}

QImage LabelWidgetBuilder::buildTemplate2(
    const QString &barcode, const QString &name, const QString &storeName, double price)
{
    QImage image = blankLabel();
    QPainter p(&image);
    preparePainter(p);
    const QRect inner(12, 8, width - 24, height - 16);
    const int codeSide = 140;
    // 336 dots of inner width less the code and a gap of 12 leave 184 for the text.
    const int leftWidth = inner.width() - codeSide - 12;

    // The text column turned a quarter anticlockwise: it reads bottom to top.
    p.save();
    // QRect::bottom() is one less than top plus height, hence the + 1. After the turn, x runs up
    // the label and y runs to the right, so the column is 144 wide and 184 high in its own
    // coordinates.
    p.translate(inner.left(), inner.bottom() + 1);
    p.rotate(-90);
    const QRectF column(0, 0, inner.height(), leftWidth);
    const QFont titleFont = labelFont(18, QFont::Bold);
    const QFont priceFont = labelFont(22, QFont::DemiBold);
    const QString t = title(storeName, name);
    const double priceHeight = QFontMetricsF(priceFont).height();
    // The title's own height: one or two lines.
    const QFontMetricsF tm(titleFont);
    // Measured before drawing because the title and the price are centred together: one line takes
    // 19.8 dots, two take 39.6.
    const int titleLines = tm.horizontalAdvance(t) > column.width() ? 2 : 1;
    const double titleHeight = titleLines * 18 * 1.1;
    const double top = (column.height() - titleHeight - 4 - priceHeight) / 2;
    drawLines(p, QRectF(0, top, column.width(), titleHeight), t, titleFont, 2, Qt::AlignHCenter, 1.1);
    p.setFont(priceFont);
    p.drawText(QRectF(0, top + titleHeight + 4, column.width(), priceHeight), Qt::AlignCenter, Rupiah::format(price));
    // The code is placed in label coordinates, so the rotation must be undone first.
    p.restore();

    if (hasCode(barcode))
        drawQr(p,
            QRect(inner.right() + 1 - codeSide, inner.top() + (inner.height() - codeSide) / 2, codeSide, codeSide),
            barcode);
    return image;
}

QImage LabelWidgetBuilder::buildTemplatePesanan(const QString &note, const QString &customerName,
    const QString &productName, const QString &invoiceNumber, int labelNumber, int labelCount, const QString &dateText)
{
    QImage image = blankLabel();
    QPainter p(&image);
    preparePainter(p);
    const QRectF inner(12, 8, width - 24, height - 16);
    const QFont small = labelFont(16);
    const QFont cupFont = labelFont(18, QFont::Bold);
    const QFont nameFont = labelFont(22, QFont::Bold);
    const QFont noteFont = labelFont(16, QFont::Normal, true);
    const double row1 = QFontMetricsF(cupFont).height();
    const double row2 = QFontMetricsF(small).height();
    const double ruleHeight = 8;
    // An empty note takes no height, and the product name gets that space instead.
    const double noteHeight = note.isEmpty() ? 0 : QFontMetricsF(noteFont).height();
    double y = inner.top();

    const QString cup = QStringLiteral("Cup [%1/%2]").arg(labelNumber).arg(labelCount);
    // The right-hand text is measured first because it is drawn whole; the invoice number gets the
    // remaining width less a gap of 8 and is elided to fit. The date and customer row works the
    // same way.
    const double cupWidth = QFontMetricsF(cupFont).horizontalAdvance(cup) + 1;
    p.setFont(cupFont);
    p.drawText(QRectF(inner.right() - cupWidth, y, cupWidth, row1), Qt::AlignRight | Qt::AlignVCenter, cup);
    drawElided(p, QRectF(inner.left(), y, inner.width() - cupWidth - 8, row1), QStringLiteral("Inv: ") + invoiceNumber,
        small, Qt::AlignLeft);
    y += row1;

    const double dateWidth = QFontMetricsF(small).horizontalAdvance(dateText) + 1;
    p.setFont(small);
    p.drawText(QRectF(inner.right() - dateWidth, y, dateWidth, row2), Qt::AlignRight | Qt::AlignVCenter, dateText);
    drawElided(p, QRectF(inner.left(), y, inner.width() - dateWidth - 8, row2),
        customerName.isEmpty() ? QStringLiteral("Walk-in") : customerName, small, Qt::AlignLeft);
    y += row2;

    // A line one dot thick, centred in its band of 8.
    p.fillRect(QRectF(inner.left(), y + ruleHeight / 2 - 0.5, inner.width(), 1), Qt::black);
    y += ruleHeight;

    // The name takes all the height the other rows leave. With rows of 21 and 19, the band of 8
    // and a note of 19, that is 144 - 67 = 77 dots, enough for two lines of 24.2.
    const double nameHeight = inner.bottom() - y - noteHeight;
    drawLines(p, QRectF(inner.left(), y, inner.width(), nameHeight), productName, nameFont, 2, Qt::AlignLeft, 1.1);
    y += nameHeight;
    if (!note.isEmpty())
        drawElided(p, QRectF(inner.left(), y, inner.width(), noteHeight), QStringLiteral("Catatan: ") + note, noteFont,
            Qt::AlignLeft);
    return image;
}
