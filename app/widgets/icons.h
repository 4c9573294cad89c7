#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The one icon set of every screen: the bundled Material Design icon font,
// addressed by the Material icon names ("point_of_sale", "receipt_long", …).
// Glyphs are drawn from the font's outlines by codepoint, never by ligature,
// so they look the same on every platform and whatever fonts are installed.
namespace Icons {

// The codepoint of `name`, or 0 when the font has no such icon. An
// "_outlined", "_rounded" or "_sharp" variant the regular font lacks stands
// for its base icon.
char32_t codepoint(const QString &name);

// Whether `name` draws a real glyph of the font (not an empty box).
bool hasGlyph(const QString &name);

// The glyph of `name` in `color`, `size` logical pixels square. An unknown
// name draws nothing (a transparent square), never a box.
QPixmap pixmap(const QString &name, const QColor &color, int size = 24);
QIcon icon(const QString &name, const QColor &color, int size = 24);

// A round badge of `size` filled with `background`, the glyph centred in
// `foreground` at `glyphRatio` of the badge.
QPixmap badge(
    const QString &name, const QColor &background, const QColor &foreground, int size, qreal glyphRatio = 0.56);

// The names drawn so far that the font has no glyph for (each is also
// reported once as a warning), so a wrong name shows up in tests.
QStringList unknownNames();

// The program's own icon: the point-of-sale glyph in white on a rounded
// square of the default primary blue, `size` pixels square (device pixels,
// ratio 1). The window icon on every platform and the Windows executable's
// icon are drawn from it.
QPixmap appIcon(int size);

} // namespace Icons
