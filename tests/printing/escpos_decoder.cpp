#include "escpos_decoder.h"

#include "formats/windows1252.h"

namespace {

struct Style {
    char align = 'L';
    bool bold = false;
    char size = 0; // 0, 'W', 'H'
    QString marks() const
    {
        QString m(QChar::fromLatin1(align));
        if (bold)
            m += QStringLiteral(" B");
        if (size)
            m += u' ' + QChar::fromLatin1(size);
        return m;
    }
};

struct Segment {
    int pos = -1; // -1: no positioning
    QString marks;
    QString text;
};

class Decoder {
public:
    explicit Decoder(const QByteArray &b)
        : m_b(b)
    {
    }

    DecodedPrint run()
    {
        while (m_i < m_b.size())
            step();
        if (hasOpenLine())
            problem(QStringLiteral("text without a line feed at the end"));
        flushLf();
        return m_out;
    }

private:
    uchar at(qsizetype i) const { return i < m_b.size() ? uchar(m_b[i]) : 0; }
    bool need(qsizetype n)
    {
        if (m_i + n <= m_b.size())
            return true;
        problem(QStringLiteral("command cut short at byte %1").arg(m_i));
        m_i = m_b.size();
        return false;
    }
    void problem(const QString &p) { m_out.problems.append(p); }
    bool hasOpenLine() const { return !m_segments.isEmpty() || m_positioned; }
    void emitLine(const QString &line)
    {
        flushLf();
        m_out.lines.append(line);
    }
    void flushLf()
    {
        if (m_bareLf == 1)
            m_out.lines.append(QStringLiteral("~lf"));
        else if (m_bareLf > 1)
            m_out.lines.append(QStringLiteral("~lf x%1").arg(m_bareLf));
        m_bareLf = 0;
    }
    void command(const QString &c)
    {
        if (hasOpenLine())
            problem(QStringLiteral("command %1 inside a line").arg(c));
        emitLine(u'~' + c);
    }
    Segment &segment()
    {
        if (m_segments.isEmpty() || m_newSegment) {
            m_segments.append(Segment { m_pendingPos, m_style.marks(), {} });
            m_pendingPos = -1;
            m_newSegment = false;
        }
        return m_segments.last();
    }
    void styleChange(char what, int value)
    {
        Style next = m_style;
        if (what == 'a')
            next.align = value == 1 ? 'C' : value == 2 ? 'R' : 'L';
        else if (what == 'E')
            next.bold = value != 0;
        else
            next.size = value == 0x11 ? 'W' : value == 0x01 ? 'H' : 0;
        const bool same = (what == 'a' && next.align == m_style.align) || (what == 'E' && next.bold == m_style.bold)
            || (what == '!' && next.size == m_style.size);
        if (same)
            problem(QStringLiteral("style %1 %2 repeats the style in force (line %3)")
                        .arg(QChar::fromLatin1(what))
                        .arg(value)
                        .arg(m_out.lines.size() + 1));
        m_style = next;
        if (!m_segments.isEmpty())
            m_newSegment = true;
    }
    void lineFeed()
    {
        if (!hasOpenLine()) {
            ++m_bareLf;
            return;
        }
        QString line;
        const bool columns = m_segments.size() > 1 || (m_segments.size() == 1 && m_segments[0].pos > 0);
        if (m_segments.isEmpty()) {
            line = u'[' + m_style.marks() + QStringLiteral("] ");
        } else if (!columns) {
            line = u'[' + m_segments[0].marks + QStringLiteral("] ") + m_segments[0].text;
        } else {
            QStringList parts;
            for (const Segment &s : std::as_const(m_segments))
                parts.append(QStringLiteral("@%1[%2]%3").arg(s.pos).arg(s.marks, s.text));
            line = parts.join(u' ');
        }
        m_segments.clear();
        m_positioned = false;
        m_newSegment = false;
        emitLine(line);
    }
    void image()
    {
        // ESC 3 0 already read; stripes until ESC 2.
        int width = -1;
        int stripes = 0;
        int dots = 0;
        while (m_i < m_b.size()) {
            if (at(m_i) == 0x1B && at(m_i + 1) == '2') {
                m_i += 2;
                emitLine(QStringLiteral("~image %1x%2 dots=%3").arg(width).arg(stripes * 24).arg(dots));
                return;
            }
            if (!(at(m_i) == 0x1B && at(m_i + 1) == '*' && at(m_i + 2) == 33)) {
                problem(QStringLiteral("unexpected byte %1 in an image").arg(at(m_i), 2, 16, QLatin1Char('0')));
                return;
            }
            if (!need(5))
                return;
            const int w = at(m_i + 3) | (at(m_i + 4) << 8);
            if (width >= 0 && w != width)
                problem(QStringLiteral("image stripes of different widths"));
            width = w;
            m_i += 5;
            if (!need(qsizetype(w) * 3 + 1))
                return;
            for (int k = 0; k < w * 3; ++k)
                dots += __builtin_popcount(at(m_i + k));
            m_i += w * 3;
            if (at(m_i) != 0x0A)
                problem(QStringLiteral("image stripe without line feed"));
            ++m_i;
            ++stripes;
        }
        problem(QStringLiteral("image without ESC 2"));
    }
    void step()
    {
        const uchar c = at(m_i);
        if (c == 0x1B) {
            if (!need(2))
                return;
            const uchar k = at(m_i + 1);
            switch (k) {
            case '@':
                m_i += 2;
                m_style = Style();
                m_codePage = -1;
                command(QStringLiteral("reset"));
                return;
            case '$':
                if (!need(4))
                    return;
                if (m_positioned && m_segments.isEmpty())
                    problem(QStringLiteral("position set twice"));
                m_pendingPos = at(m_i + 2) | (at(m_i + 3) << 8);
                m_positioned = true;
                m_newSegment = true;
                m_i += 4;
                return;
            case 't':
                // The code page the text bytes are read in; 16 is Windows-1252.
                if (!need(3))
                    return;
                m_codePage = at(m_i + 2);
                if (m_codePage != 16)
                    problem(QStringLiteral("code page %1").arg(m_codePage));
                m_i += 3;
                return;
            case 'a':
            case 'E':
                if (!need(3))
                    return;
                styleChange(char(k), at(m_i + 2));
                m_i += 3;
                return;
            case 'd':
                if (!need(3))
                    return;
                command(QStringLiteral("feed %1").arg(at(m_i + 2)));
                m_i += 3;
                return;
            case '3':
                if (!need(3))
                    return;
                if (at(m_i + 2) != 0)
                    problem(QStringLiteral("line spacing other than 0"));
                if (hasOpenLine())
                    problem(QStringLiteral("image inside a line"));
                m_i += 3;
                image();
                return;
            case 'p':
                if (!need(5))
                    return;
                command(QStringLiteral("drawer %1 %2 %3").arg(at(m_i + 2)).arg(at(m_i + 3)).arg(at(m_i + 4)));
                m_i += 5;
                return;
            default:
                break;
            }
            problem(QStringLiteral("unknown command ESC %1").arg(k, 2, 16, QLatin1Char('0')));
            m_i += 2;
            return;
        }
        if (c == 0x1D) {
            if (!need(3))
                return;
            const uchar k = at(m_i + 1);
            if (k == '!') {
                styleChange('!', at(m_i + 2));
            } else if (k == 'V') {
                const uchar m = at(m_i + 2);
                command(m == '0'   ? QStringLiteral("cut full")
                        : m == '1' ? QStringLiteral("cut partial")
                                   : QStringLiteral("cut ?"));
            } else {
                problem(QStringLiteral("unknown command GS %1").arg(k, 2, 16, QLatin1Char('0')));
            }
            m_i += 3;
            return;
        }
        if (c == 0x1C) {
            if (!need(2))
                return;
            if (at(m_i + 1) != '.')
                problem(QStringLiteral("unknown command FS"));
            m_i += 2;
            return;
        }
        if (c == 0x0A) {
            ++m_i;
            lineFeed();
            return;
        }
        const QString shown = Windows1252::decode(QByteArray(1, char(c)));
        if (c < 0x20 || c == 0x7F || (shown.at(0).unicode() >= 0x80 && shown.at(0).unicode() < 0xA0)) {
            problem(QStringLiteral("control byte %1 in text").arg(c, 2, 16, QLatin1Char('0')));
            ++m_i;
            return;
        }
        // A byte above ASCII means nothing until a code page is chosen.
        if (c >= 0x80 && m_codePage < 0)
            problem(QStringLiteral("byte %1 without a code page").arg(c, 2, 16, QLatin1Char('0')));
        flushLf();
        segment().text += shown;
        ++m_i;
    }

    const QByteArray &m_b;
    qsizetype m_i = 0;
    int m_codePage = -1;
    DecodedPrint m_out;
    Style m_style;
    QList<Segment> m_segments;
    int m_pendingPos = -1;
    bool m_positioned = false;
    bool m_newSegment = false;
    int m_bareLf = 0;
};

} // namespace

DecodedPrint decodeEscPos(const QByteArray &bytes)
{
    return Decoder(bytes).run();
}
