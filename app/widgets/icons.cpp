/*
 * Draws named icons as filled glyph outlines from a font in the program's resources. A name is
 * turned into a codepoint, then a glyph, then a path painted into a transparent pixmap. The
 * codepoint table, font bytes and parsed font are loaded on first use and kept. A name that cannot
 * be drawn leaves its place blank, is warned about once and is remembered for unknownNames().
 */
#include "icons.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>

namespace {

struct Codepoint {
    const char *name;
    char32_t code;
};

// Generated at configure time from the icon package's codepoint map.
const Codepoint kCodepoints[] = {
#include "material_codepoints.inc"
};

const QHash<QString, char32_t> &codepointTable()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        t.reserve(int(std::size(kCodepoints)));
        for (const Codepoint &c : kCodepoints)
            t.insert(QString::fromLatin1(c.name), c.code);
        return t;
    }();
    return table;
}

// Empty when the resource cannot be opened; the font made from it is then invalid, which the
// callers test.
const QByteArray &fontData()
{
    static const QByteArray data = [] {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

// The font at `pixelSize`; invalid when the resource is missing. The font
// file is parsed once; each size is a copy of that font.
QRawFont rawFont(qreal pixelSize)
{
    // Never destroyed: a font engine must not be released after the
    // application object at exit.
    static const QRawFont *const loaded = new QRawFont(fontData(), 24);
    QRawFont font = *loaded;
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return font;
}

qreal drawRatio()
{
    // Sharp on high-DPI screens; at least 2 so scaled-up icons stay smooth.
    const qreal screen = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return qMax<qreal>(2.0, screen);
}

// Shared by reportUnknown() and unknownNames(). It has no lock, so drawing belongs on the GUI
// thread, where QPixmap is meant to be used anyway.
QSet<QString> &unknown()
{
    static QSet<QString> names;
    return names;
}

void reportUnknown(const QString &name)
{
    // Icons are drawn again and again, so a repeated name must not fill the log.
    if (unknown().contains(name))
        return;
    unknown().insert(name);
    qWarning().noquote() << QStringLiteral("Ikon tidak dikenal: ") + name;
}

// Fills the glyph into the square `box` (device pixels) of `p`.
void paintGlyph(QPainter &p, const QString &name, const QColor &color, const QRectF &box)
{
    const char32_t code = Icons::codepoint(name);
    if (code == 0) {
        reportUnknown(name);
        return;
    }
    const QRawFont font = rawFont(box.width());
    // A missing font reports the name as well, so a listed name may be a correct one.
    if (!font.isValid()) {
        reportUnknown(name);
        return;
    }
    const QString text = QString::fromUcs4(&code, 1);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    // Glyph 0 is the font's placeholder for a missing character and would draw as a box or blank.
    if (glyphs.isEmpty() || glyphs.first() == 0) {
        reportUnknown(name);
        return;
    }
    QPainterPath path = font.pathForGlyph(glyphs.first());
    // The font draws each icon on its em square, baseline at the bottom.
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const qreal advance = advances.isEmpty() ? box.width() : advances.first().x();
    // Glyph paths have their baseline at y = 0, so this moves the baseline to where the ascent and
    // descent sit centred in the box. For height 100, ascent 90 and descent 30 it lands at 90 +
    // (100 - 120) / 2 = 80.
    path.translate(box.left() + (box.width() - advance) / 2,
        box.top() + font.ascent() + (box.height() - font.ascent() - font.descent()) / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
}

} // namespace

// The exact name wins; only then is a style suffix dropped, so "print_outlined" falls back to
// "print". Returns 0 when neither is in the table.
char32_t Icons::codepoint(const QString &name)
{
    const QHash<QString, char32_t> &table = codepointTable();
    auto it = table.constFind(name);
    if (it != table.constEnd())
        return it.value();
    for (const QLatin1String suffix :
        { QLatin1String("_outlined"), QLatin1String("_rounded"), QLatin1String("_sharp") }) {
        if (name.endsWith(suffix)) {
            it = table.constFind(name.chopped(suffix.size()));
            if (it != table.constEnd())
                return it.value();
        }
    }
    return 0;
}

// Stricter than codepoint(): the font must load and hold a real glyph with a non-empty outline. It
// records nothing in the unknown names.
bool Icons::hasGlyph(const QString &name)
{
    const char32_t code = codepoint(name);
    if (code == 0)
        return false;
    const QRawFont font = rawFont(24);
    if (!font.isValid() || !font.supportsCharacter(uint(code)))
        return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
    return !glyphs.isEmpty() && glyphs.first() != 0 && !font.pathForGlyph(glyphs.first()).isEmpty();
}

QPixmap Icons::pixmap(const QString &name, const QColor &color, int size)
{
    const qreal ratio = drawRatio();
    // Size 26 at ratio 2 gives 52 device pixels. At least 1 is kept because a null pixmap cannot
    // be painted on.
    const int device = qMax(1, qRound(size * ratio));
    QPixmap pm(device, device);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        paintGlyph(p, name, color, QRectF(0, 0, device, device));
    }
    // Set after painting: earlier, the painter would scale its coordinates by the ratio and the
    // glyph would overshoot. The block above ends the painter first.
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QIcon Icons::icon(const QString &name, const QColor &color, int size)
{
    return QIcon(pixmap(name, color, size));
}

QPixmap Icons::badge(
    const QString &name, const QColor &background, const QColor &foreground, int size, qreal glyphRatio)
{
    const qreal ratio = drawRatio();
    const qreal device = size * ratio;
    QPixmap pm(qMax(1, qRound(device)), qMax(1, qRound(device)));
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawEllipse(QRectF(0, 0, device, device));
        // For size 40, ratio 2 and a glyph ratio of 0.5, the disc is 80 wide and the glyph 40,
        // starting at 20.
        const qreal glyph = device * glyphRatio;
        paintGlyph(p, name, foreground, QRectF((device - glyph) / 2, (device - glyph) / 2, glyph, glyph));
    }
    pm.setDevicePixelRatio(ratio);
    return pm;
}

QStringList Icons::unknownNames()
{
    QStringList names(unknown().cbegin(), unknown().cend());
    // A hash set has no stable order, so sorting makes the list repeatable.
    names.sort();
    return names;
}

// Here size is in real pixels, with no screen ratio applied. At 256 the glyph is 179.2 wide, inset
// by 38.4 on each side.
QPixmap Icons::appIcon(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x21, 0x96, 0xF3));
        p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        const qreal glyph = size * 0.7;
        paintGlyph(p, QStringLiteral("point_of_sale"), Qt::white,
            QRectF((size - glyph) / 2, (size - glyph) / 2, glyph, glyph));
    }
    return pm;
}
