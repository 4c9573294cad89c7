/*
 * Draws icons as text: a key is looked up in a table of Unicode symbols, and the symbol is painted
 * centred on a transparent square in the colour asked for. icon() wraps the result of pixmap(), so
 * both give the same picture. The colour is fixed at the moment of drawing. primaryColor()
 * supplies the theme's colour to callers, who have to fetch it and draw again after a theme
 * change.
 */
#include "shell_icons.h"

#include "helpers/theme_provider.h"
#include "services/app_registry.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

// Keys are matched exactly, including case. Some share a symbol, so two icons can look alike:
// "dashboard" and "grid", "receipt" and "list", "out" and "upload".
QString symbolFor(const QString &key)
{
    // Built on the first call and kept for later ones, so drawing an icon costs one hash lookup.
    static const QHash<QString, QString> symbols = {
        { QStringLiteral("pos"), QStringLiteral("\u25A3") },
        { QStringLiteral("cart"), QStringLiteral("\u2B13") },
        { QStringLiteral("receipt"), QStringLiteral("\u2630") },
        { QStringLiteral("box"), QStringLiteral("\u25A4") },
        { QStringLiteral("warehouse"), QStringLiteral("\u2302") },
        { QStringLiteral("chart"), QStringLiteral("\u2593") },
        { QStringLiteral("people"), QStringLiteral("\u263A") },
        { QStringLiteral("wallet"), QStringLiteral("\u25A7") },
        { QStringLiteral("shop"), QStringLiteral("\u2616") },
        { QStringLiteral("dashboard"), QStringLiteral("\u25A6") },
        { QStringLiteral("grid"), QStringLiteral("\u25A6") },
        { QStringLiteral("list"), QStringLiteral("\u2630") },
        { QStringLiteral("gear"), QStringLiteral("\u2699") },
        { QStringLiteral("layers"), QStringLiteral("\u25A8") },
        { QStringLiteral("shapes"), QStringLiteral("\u25C6") },
        { QStringLiteral("ruler"), QStringLiteral("\u2194") },
        { QStringLiteral("piggy"), QStringLiteral("\u25CE") },
        { QStringLiteral("lorry"), QStringLiteral("\u27A4") },
        { QStringLiteral("photos"), QStringLiteral("\u25A9") },
        { QStringLiteral("cart_plus"), QStringLiteral("\u271A") },
        { QStringLiteral("checklist"), QStringLiteral("\u2713") },
        { QStringLiteral("trend"), QStringLiteral("\u2197") },
        { QStringLiteral("transform"), QStringLiteral("\u21C4") },
        { QStringLiteral("box_in"), QStringLiteral("\u2B07") },
        { QStringLiteral("money"), QStringLiteral("\u00A4") },
        { QStringLiteral("clipboard_return"), QStringLiteral("\u21B2") },
        { QStringLiteral("undo"), QStringLiteral("\u21B6") },
        { QStringLiteral("replay"), QStringLiteral("\u21BB") },
        { QStringLiteral("printer"), QStringLiteral("\u2399") },
        { QStringLiteral("storage"), QStringLiteral("\u26C1") },
        { QStringLiteral("shield"), QStringLiteral("\u26E8") },
        { QStringLiteral("stars"), QStringLiteral("\u2605") },
        { QStringLiteral("star"), QStringLiteral("\u2606") },
        { QStringLiteral("tag"), QStringLiteral("\u2691") },
        { QStringLiteral("cloud"), QStringLiteral("\u2601") },
        { QStringLiteral("coin"), QStringLiteral("\u25C9") },
        { QStringLiteral("bag"), QStringLiteral("\u25D8") },
        { QStringLiteral("out"), QStringLiteral("\u2B06") },
        { QStringLiteral("arrows"), QStringLiteral("\u21C5") },
        { QStringLiteral("clipboard"), QStringLiteral("\u2637") },
        { QStringLiteral("clock"), QStringLiteral("\u25F7") },
        { QStringLiteral("repeat"), QStringLiteral("\u21BA") },
        { QStringLiteral("handshake"), QStringLiteral("\u2694") },
        { QStringLiteral("badge"), QStringLiteral("\u2638") },
        { QStringLiteral("bicycle"), QStringLiteral("\u26B2") },
        { QStringLiteral("circular"), QStringLiteral("\u27F3") },
        { QStringLiteral("search"), QStringLiteral("\u2315") },
        { QStringLiteral("search_off"), QStringLiteral("\u2298") },
        { QStringLiteral("lock"), QStringLiteral("\u26BF") },
        { QStringLiteral("logout"), QStringLiteral("\u23FB") },
        { QStringLiteral("sync"), QStringLiteral("\u21C6") },
        { QStringLiteral("upload"), QStringLiteral("\u2B06") },
        { QStringLiteral("phone"), QStringLiteral("\u260E") },
        { QStringLiteral("barcode"), QStringLiteral("\u2AF4") },
        { QStringLiteral("info"), QStringLiteral("\u24D8") },
        { QStringLiteral("chevron"), QStringLiteral("\u203A") },
    };
    // An unknown or empty key falls back to a bullet, so a mistyped key shows up as a dot instead
    // of an error.
    return symbols.value(key, QStringLiteral("\u2022"));
}

} // namespace

// The size counts pixmap pixels; no device pixel ratio is set here.
QPixmap ShellIcons::pixmap(const QString &key, const QColor &color, int size)
{
    QPixmap pm(size, size);
    // A new QPixmap has undefined contents, so it is cleared first, before the painter opens on
    // it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    // If this family can't be found, Qt substitutes another font and the symbols may change shape
    // or width.
    QFont f(QStringLiteral("DejaVu Sans"));
    // The glyph gets four fifths of the square, rounded down, which leaves a margin against
    // clipping: size 24 gives 19 pixels, size 16 gives 12.
    f.setPixelSize(int(size * 0.8));
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, symbolFor(key));
    return pm;
}

// The icon holds a single pixmap, and QIcon doesn't enlarge pixmaps. Pass the largest size it will
// be shown at.
QIcon ShellIcons::icon(const QString &key, const QColor &color, int size)
{
    return QIcon(pixmap(key, color, size));
}

QColor ShellIcons::primaryColor()
{
    // There may be no current registry, so the pointer is tested before the theme is read.
    if (AppRegistry *registry = AppRegistry::current())
        return registry->get<ThemeProvider>().primaryColor();
    // fromRgba() keeps the alpha stored in the constant, which the plain QColor constructor for
    // such a value would drop.
    return QColor::fromRgba(ThemeProvider::defaultPrimary);
}
