#pragma once

#include "printer_role.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The ESC/POS command builder of every thermal document: Windows-1252 text lines
// that send only the style commands which change the style in force, rules,
// feeds, cuts, bit images and rows of columns on a 12-unit grid.
class EscPosBuilder {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };
    enum class Size { Normal, Double, Tall };
    enum class CutMode { Full, Partial };

    struct Style {
        bool bold = false;
        Align align = Align::Left;
        Size size = Size::Normal;
        bool operator==(const Style &) const = default;
    };

    struct Column {
        QString text;
        int width = 6; // units of 12
        Align align = Align::Left;
        bool bold = false;
    };

    // The gap left free at the right end of each column, in dots.
    static constexpr int columnGap = 5;
    static constexpr int charDots = 12;

    explicit EscPosBuilder(Paper paper);

    Paper paper() const { return m_paper; }
    int charsPerLine() const { return Papers::charsPerLine(m_paper); }

    // ESC @ and ESC t 16: the printer is back at its default style, in the
    // Windows-1252 code page the text is written in.
    EscPosBuilder &reset();
    // One text line (a line break in the text starts another line of the
    // same style); a centred line longer than the paper is wrapped between
    // words, any other is wrapped by the printer.
    EscPosBuilder &text(const QString &text);
    EscPosBuilder &text(const QString &text, Style style);
    EscPosBuilder &text(const QString &text, bool bold, Align align = Align::Left, Size size = Size::Normal);
    // The text and a line feed in the style in force, without positioning.
    EscPosBuilder &plainLine(const QString &text);
    // A line of "-" as wide as the paper.
    EscPosBuilder &rule();
    // ESC d n; nothing for n outside 1..255 (the count is one byte).
    EscPosBuilder &feed(int lines);
    // Five line feeds, then GS V 0 or 1.
    EscPosBuilder &cut(CutMode mode);
    // Centred bit image in 24-dot stripes; a pixel prints when its gray
    // level is below 128.
    EscPosBuilder &image(const QImage &image);
    // The image on white paper: transparent parts become white and
    // half-transparent ones a blend, before any step that drops the alpha
    // (grayscale, black and white), which would otherwise read them as black.
    static QImage flattenOnWhite(const QImage &image);
    // A row of columns whose widths add up to 12; a text longer than its
    // column continues in the same column on the next lines.
    EscPosBuilder &row(const QList<Column> &columns);
    EscPosBuilder &append(const QByteArray &raw);

    const QByteArray &bytes() const { return m_bytes; }

    // The ESC t number of Windows-1252 (WPC1252) on ESC/POS printers.
    static constexpr int kCodePage1252 = 16;

    // Windows-1252 after the usual substitutions (’ ´ -> ', » -> ", no-break
    // space -> space, • -> .); a letter the code page lacks loses its accent,
    // any other character becomes '?', a control character a space: outside
    // text never becomes a command.
    static QByteArray encode(const QString &text);
    // `line` in lines of at most `width` printed characters, broken between
    // words; a word longer than a line is cut.
    static QStringList wrapWords(const QString &line, int width);
    // The number of printed characters of a text (what encode gives).
    static int printedLength(const QString &text);
    // Character capacity of a column from `start` to `start + width` units.
    static int columnCapacity(Paper paper, int start, int width);

private:
    void applyStyle(const Style &style);
    int dotAt(int unit) const;

    Paper m_paper;
    Style m_style;
    QByteArray m_bytes;
};
