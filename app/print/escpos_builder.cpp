/*
 * Builds a byte stream of ESC/POS commands in memory; each call appends to m_bytes and returns the
 * builder for chaining. m_style mirrors the style the printer is in, and applyStyle sends just the
 * differences, so a job should begin with reset to bring the two into step. Text goes through
 * encode, which gives one byte per code point; wrapping and column arithmetic rely on that. Images
 * are flattened on white, turned to gray and cut into stripes, while rows place their text by
 * absolute dot position.
 */
#include "escpos_builder.h"

#include "print_values.h"

#include "formats/windows1252.h"

#include <QStringList>

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;
constexpr char LF = 0x0A;

// The GS ! argument: the high half of the byte widens, the low half heightens. So 0x11 doubles
// both and 0x01 the height alone.
char sizeCode(EscPosBuilder::Size size)
{
    switch (size) {
    case EscPosBuilder::Size::Double:
        return 0x11;
    case EscPosBuilder::Size::Tall:
        return 0x01;
    case EscPosBuilder::Size::Normal:
        break;
    }
    return 0x00;
}

char32_t substitute(char32_t c)
{
    switch (c) {
    case U'\u2019':
    case U'\u00B4':
        return U'\'';
    case U'\u00BB':
        return U'"';
    case U'\u00A0':
        return U' ';
    case U'\u2022':
        return U'.';
    default:
        break;
    }
    return c;
}

} // namespace

EscPosBuilder::EscPosBuilder(Paper paper)
    : m_paper(paper)
{
}

QByteArray EscPosBuilder::encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Goes by code point rather than UTF-16 unit, so a character outside the basic plane becomes
    // one byte, not two.
    for (const uint raw : text.toUcs4()) {
        char32_t c = substitute(char32_t(raw));
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            out.append(' ');
            continue;
        }
        QString one = QString::fromUcs4(&c, 1);
        if (!Windows1252::canEncode(one)) {
            // Outside the code page: the letter without its accent ("ș" -> "s").
            const QString plain = one.normalized(QString::NormalizationForm_D);
            one = !plain.isEmpty() && plain.at(0).unicode() < 0x80 ? plain.left(1) : QStringLiteral("?");
        }
        out.append(Windows1252::encode(one));
    }
    return out;
}

QStringList EscPosBuilder::wrapWords(const QString &line, int width)
{
    // A line that fits keeps its spacing, while a wrapped one loses repeated spaces. The width
    // check also guards the cutting loop below, which would never shorten a word at width 0.
    if (width < 1 || printedLength(line) <= width)
        return { line };
    QStringList lines;
    QString current;
    for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
        QString rest = word;
        // A word longer than the line is cut where the line ends.
        while (printedLength(rest) > width) {
            if (!current.isEmpty()) {
                lines << current;
                current.clear();
            }
            lines << rest.left(width);
            rest = rest.mid(width);
        }
        if (rest.isEmpty())
            continue;
        // The 1 is the joining space. At width 10, "Toko" and "Maju" make 9 and share a line;
        // adding "Jaya" would make 14, so it starts the next one.
        if (current.isEmpty())
            current = rest;
        else if (printedLength(current) + 1 + printedLength(rest) <= width)
            current += u' ' + rest;
        else {
            lines << current;
            current = rest;
        }
    }
    // A line of nothing but spaces yields no words; one empty line is returned so that it still
    // takes up a line on paper.
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

int EscPosBuilder::printedLength(const QString &text)
{
    return int(text.toUcs4().size());
}

EscPosBuilder &EscPosBuilder::reset()
{
    // ESC t 16: the Windows-1252 code page (WPC1252), the one `encode` writes.
    m_bytes.append(ESC).append('@').append(ESC).append('t').append(char(kCodePage1252));
    // ESC @ puts the printer back to its defaults, so the mirror has to follow, or applyStyle
    // would leave out commands that are needed again.
    m_style = Style();
    return *this;
}

void EscPosBuilder::applyStyle(const Style &style)
{
    if (style.align != m_style.align)
        m_bytes.append(ESC).append('a').append(char(int(style.align)));
    if (style.bold != m_style.bold)
        m_bytes.append(ESC).append('E').append(char(style.bold ? 1 : 0));
    if (style.size != m_style.size)
        m_bytes.append(GS).append('!').append(sizeCode(style.size));
    m_style = style;
}

// Double characters are twice as wide, so a 32-character line holds 16 of them; tall ones keep the
// full count. An empty text still prints one blank line.
EscPosBuilder &EscPosBuilder::text(const QString &text, Style style)
{
    const QStringList given = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    // A centred line (the shop's name, address, footer) is wrapped between
    // words here: the printer breaks a long line wherever the paper ends,
    // mid-word and no longer centred. Other lines are label and value, left
    // as they are.
    const int width = style.size == Size::Double ? charsPerLine() / 2 : charsPerLine();
    QStringList lines;
    for (const QString &line : given)
        lines << (style.align == Align::Center ? wrapWords(line, width) : QStringList { line });
    for (const QString &line : std::as_const(lines)) {
        m_bytes.append(ESC).append('$').append(char(0)).append(char(0));
        applyStyle(style);
        // Leaves two-byte Kanji mode, in which a printer would take bytes above 0x7F as halves of
        // double-byte characters.
        m_bytes.append(FS).append('.');
        m_bytes.append(encode(line));
        m_bytes.append(LF);
    }
    return *this;
}

EscPosBuilder &EscPosBuilder::text(const QString &t)
{
    return text(t, Style());
}

EscPosBuilder &EscPosBuilder::text(const QString &t, bool bold, Align align, Size size)
{
    return text(t, Style { bold, align, size });
}

// Stays a single line even if the text holds a line break, since encode turns that into a space.
EscPosBuilder &EscPosBuilder::plainLine(const QString &text)
{
    m_bytes.append(encode(text)).append(LF);
    return *this;
}

EscPosBuilder &EscPosBuilder::rule()
{
    return text(QString(charsPerLine(), u'-'));
}

EscPosBuilder &EscPosBuilder::feed(int lines)
{
    if (lines > 0 && lines <= 255)
        m_bytes.append(ESC).append('d').append(char(lines));
    return *this;
}

// The cutter sits past the print head, so the paper is advanced first; otherwise the cut would
// fall into the last lines.
EscPosBuilder &EscPosBuilder::cut(CutMode mode)
{
    m_bytes.append(QByteArray(5, LF));
    m_bytes.append(GS).append('V').append(mode == CutMode::Partial ? '1' : '0');
    return *this;
}

QImage EscPosBuilder::flattenOnWhite(const QImage &source)
{
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < flat.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(flat.scanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            // Premultiplied: the colour over white adds the uncovered share.
            const QRgb p = src[x];
            const int a = qAlpha(p);
            // Premultiplied channels never exceed alpha, so the sum stays within 255.
            // Half-transparent black (0, alpha 128) becomes 127, and a fully transparent pixel
            // 255.
            dst[x] = qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a);
        }
    }
    return flat;
}

EscPosBuilder &EscPosBuilder::image(const QImage &source)
{
    if (source.isNull())
        return *this;
    const QImage flat = flattenOnWhite(source);
    const QImage gray = flat.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    const int h = gray.height();

    // Bold and size are kept and only the alignment changes; it stays centred after the image,
    // until a later call applies another.
    Style centred = m_style;
    centred.align = Align::Center;
    applyStyle(centred);
    // Zero line spacing makes the stripes touch; with the default spacing white gaps would run
    // through the picture. ESC 2 at the end restores it for the text that follows.
    m_bytes.append(ESC).append('3').append(char(0));
    // Rounded up: 50 pixel rows give 3 stripes, the last one partly blank.
    const int stripes = (h + 23) / 24;
    m_bytes.reserve(m_bytes.size() + stripes * (w * 3 + 6) + 2);
    for (int s = 0; s < stripes; ++s) {
        // Mode 33 is the 24-dot double-density bit image. The width goes low byte first: 384 is
        // sent as 0x80, 0x01.
        m_bytes.append(ESC).append('*').append(char(33)).append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
        const qsizetype start = m_bytes.size();
        m_bytes.append(QByteArray(qsizetype(w) * 3, '\0'));
        // Fetched anew for each stripe, because appending may move the buffer.
        char *out = m_bytes.data() + start;
        for (int row = 0; row < 24; ++row) {
            const int y = s * 24 + row;
            if (y >= h)
                break;
            const uchar *line = gray.constScanLine(y);
            // Each pixel column is three bytes from top to bottom, highest bit first: row 10 of a
            // stripe is bit 0x20 of the second byte.
            const int byteIndex = row / 8;
            const char bit = char(0x80 >> (row % 8));
            for (int x = 0; x < w; ++x) {
                if (line[x] < 128)
                    out[x * 3 + byteIndex] = char(out[x * 3 + byteIndex] | bit);
            }
        }
        m_bytes.append(LF);
    }
    m_bytes.append(ESC).append('2');
    return *this;
}

// Last dot of a grid unit. On 384 dots, unit 6 gives 191 and unit 12 gives 383.
int EscPosBuilder::dotAt(int unit) const
{
    return unit == 0 ? 0 : unit * Papers::widthDots(m_paper) / 12 - 1;
}

int EscPosBuilder::columnCapacity(Paper paper, int start, int width)
{
    const EscPosBuilder b(paper);
    const int span = b.dotAt(start + width) - b.dotAt(start);
    // On 384 dots the left half spans 191, and (191 - 5) / 12 gives 15 characters. The minimum of
    // 1 matters to row, whose loop would not end if a column could take no characters.
    return qMax(1, (span - columnGap) / charDots);
}

EscPosBuilder &EscPosBuilder::row(const QList<Column> &columns)
{
    int total = 0;
    for (const Column &c : columns)
        total += c.width;
    // Checked before any byte is written, so a rejected row leaves the job as it was.
    if (total != 12)
        throw PrintError(QStringLiteral("Total columns width must be equal to 12"));

    // The part of a column's text still to print, with its place in dots. The column pointer
    // refers into the caller's list and is valid only during this call.
    struct Cell {
        QList<uint> rest;
        int start;
        int end;
        int capacity;
        const Column *column;
    };
    QList<Cell> cells;
    int unit = 0;
    for (const Column &c : columns) {
        const QList<uint> chars = c.text.toUcs4();
        cells.append(Cell { chars, dotAt(unit), dotAt(unit + c.width), columnCapacity(m_paper, unit, c.width), &c });
        unit += c.width;
    }

    // Each pass prints one paper line, taking up to a capacity's worth from each column. Finished
    // columns are skipped without shifting the others, and a row of empty texts still feeds one
    // line.
    bool more = true;
    while (more) {
        more = false;
        for (Cell &cell : cells) {
            if (cell.rest.isEmpty())
                continue;
            const QList<uint> chunk = cell.rest.mid(0, cell.capacity);
            cell.rest = cell.rest.mid(chunk.size());
            const QString part = QString::fromUcs4(reinterpret_cast<const char32_t *>(chunk.constData()), chunk.size());
            // For three characters between dots 191 and 383, right alignment starts at 383 - 5 -
            // 36 = 342 and centring at 191 + 75 = 266. Neither goes left of the column's start.
            int pos = cell.start;
            if (cell.column->align == Align::Right)
                pos = qMax(cell.start, cell.end - columnGap - int(chunk.size()) * charDots);
            else if (cell.column->align == Align::Center)
                pos = cell.start + qMax(0, (cell.end - cell.start - columnGap - int(chunk.size()) * charDots) / 2);
            m_bytes.append(ESC).append('$').append(char(pos & 0xFF)).append(char((pos >> 8) & 0xFF));
            // Alignment is already worked into the dot position, so the line itself stays left
            // aligned. Normal size is needed because positions assume 12 dots per character.
            Style style = m_style;
            style.align = Align::Left;
            style.bold = cell.column->bold;
            style.size = Size::Normal;
            applyStyle(style);
            m_bytes.append(encode(part));
            if (!cell.rest.isEmpty())
                more = true;
        }
        m_bytes.append(LF);
    }
    return *this;
}

// The bytes are not examined and m_style is not updated, so raw data that changes the printer's
// style should restore it, or later style changes may be left out.
EscPosBuilder &EscPosBuilder::append(const QByteArray &raw)
{
    m_bytes.append(raw);
    return *this;
}
