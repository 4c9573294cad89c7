/*
 * Loads and saves three theme colours through QSettings and derives a whole palette from them.
 * Reading and writing go through readColor() and storedValue(), which agree on an unsigned 32-bit
 * ARGB number. themeData() changes no state: it works from the three members, using luminance to
 * pick legible text and to tell a dark background from a light one. Both loadTheme() and
 * updateTheme() set all three members before emitting changed(), so a listener never sees a
 * half-updated set.
 */
#include "theme_provider.h"

#include "database/db_error.h"

#include <QSettings>

#include <array>
#include <cmath>

namespace {

// Masking to the low 32 bits makes both stored forms equal: -14575885 and 4280391411 each give
// 0xFF2196F3.
QColor readColor(const QSettings &settings, const QString &key, QRgb fallback)
{
    const QVariant stored = settings.value(key);
    bool ok = false;
    const qint64 value = stored.toLongLong(&ok);
    if (!stored.isValid() || !ok)
        return QColor::fromRgba(fallback);
    // Older writers may have stored the value as a signed 32-bit number.
    return QColor::fromRgba(QRgb(quint64(value) & 0xFFFFFFFFu));
}

qint64 storedValue(const QColor &color)
{
    return qint64(quint32(color.rgba()));
}

// Undoes the sRGB gamma of one channel (0..1), with the straight segment near black, so that
// luminance() can weight linear light.
double channelLuminance(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channelLuminance(c.redF()) + 0.7152 * channelLuminance(c.greenF())
        + 0.0722 * channelLuminance(c.blueF());
}

const QColor kDarkText(0x1C, 0x1B, 0x1F);

// The WCAG contrast ratio, from 1 for white on white to 21 for white on black.
double contrastWithWhite(const QColor &c)
{
    return 1.05 / (luminance(c) + 0.05);
}

// Text on the brand colours is white, as on filled buttons of a light scheme,
// unless white would be barely legible (a pale yellow, say).
QColor onAccent(const QColor &c)
{
    // The limit of 2.0 keeps white up to a luminance of 0.475; the default orange, at about 0.44,
    // has a contrast near 2.2 and so gets white text.
    return contrastWithWhite(c) >= 2.0 ? QColor(Qt::white) : kDarkText;
}

// Text on the screen background: whichever of dark or white reads better, so
// a dark background chosen by the user keeps legible text.
QColor onSurface(const QColor &c)
{
    // The two ratios cross at a luminance of about 0.179, close to the 0.18 at which themeData()
    // calls a background dark, so light text and dark-mode tones switch almost together.
    const double withBlack = (luminance(c) + 0.05) / 0.05;
    return contrastWithWhite(c) >= withBlack ? QColor(Qt::white) : kDarkText;
}

// Blends from a (t = 0) to b (t = 1), alpha included, so a translucent input gives a translucent
// result.
QColor mix(const QColor &a, const QColor &b, double t)
{
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    QColor out;
    out.setRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())), float(lerp(a.blueF(), b.blueF())),
        float(lerp(a.alphaF(), b.alphaF())));
    return out;
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Tone of the seed's hue and saturation at the given lightness (0..1), the way
// a tonal palette derives containers from a seed colour.
QColor tone(const QColor &seed, double lightness)
{
    const QColor hsl = seed.toHsl();
    // A grey seed has no hue and reports -1; 0 takes its place, which doesn't show because the
    // saturation is 0 as well. The result is opaque whatever the seed's alpha.
    return QColor::fromHslF(hsl.hslHueF() < 0 ? 0 : hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), 1.0f);
}

} // namespace

ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent)
{
    // Nothing can be connected yet, so the changed() emitted by this first load reaches no
    // listener.
    loadTheme();
}

void ThemeProvider::loadTheme()
{
    QSettings settings;
    m_primary = readColor(settings, primaryKey(), defaultPrimary);
    m_secondary = readColor(settings, secondaryKey(), defaultSecondary);
    m_background = readColor(settings, backgroundKey(), defaultBackground);
    emit changed();
}

void ThemeProvider::updateTheme(const QColor &primary, const QColor &secondary, const QColor &background)
{
    QSettings settings;
    const std::array<QString, 3> keys { primaryKey(), secondaryKey(), backgroundKey() };
    const std::array<QColor, 3> colors { primary, secondary, background };
    std::array<QVariant, 3> previous;
    // Taken before the first write; an invalid entry records that the key was absent, so a
    // rollback removes it and the default applies again.
    for (size_t i = 0; i < keys.size(); ++i)
        previous[i] = settings.value(keys[i]);

    for (size_t i = 0; i < keys.size(); ++i)
        settings.setValue(keys[i], storedValue(colors[i]));
    // setValue() only changes the values in memory; sync() forces the write, so that status() can
    // report a failure before the members change.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // Put the previous values back so a later read in this process does
        // not see colours that never reached the store.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (previous[i].isValid())
                settings.setValue(keys[i], previous[i]);
            else
                settings.remove(keys[i]);
        }
        throw DbError(QStringLiteral("Gagal menyimpan tema: pengaturan tidak dapat ditulis"));
    }

    m_primary = primary;
    m_secondary = secondary;
    m_background = background;
    emit changed();
}

ThemeData ThemeProvider::themeData() const
{
    ThemeData t;
    t.primary = m_primary;
    t.onPrimary = onAccent(m_primary);
    t.secondary = m_secondary;
    t.onSecondary = onAccent(m_secondary);
    t.background = m_background;
    t.onBackground = onSurface(m_background);
    const bool dark = luminance(m_background) < 0.18;
    // The container and its text take opposite ends of the lightness scale, 0.30 under 0.90 when
    // dark and 0.90 under 0.10 when light.
    t.primaryContainer = tone(m_primary, dark ? 0.30 : 0.90);
    t.onPrimaryContainer = tone(m_primary, dark ? 0.90 : 0.10);
    t.surfaceVariant = mix(m_background, m_primary, dark ? 0.16 : 0.08);
    t.outline = mix(m_background, t.onBackground, 0.45);

    QPalette &p = t.palette;
    // On a dark background, input fields are lifted 6 % towards white to stand out from the
    // window.
    const QColor base = dark ? mix(m_background, QColor(Qt::white), 0.06) : m_background;
    p.setColor(QPalette::Window, m_background);
    p.setColor(QPalette::WindowText, t.onBackground);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, t.surfaceVariant);
    p.setColor(QPalette::Text, t.onBackground);
    p.setColor(QPalette::PlaceholderText, withAlpha(t.onBackground, 140));
    p.setColor(QPalette::Button, t.surfaceVariant);
    p.setColor(QPalette::ButtonText, dark ? t.onBackground : m_primary);
    p.setColor(QPalette::BrightText, t.onPrimary);
    p.setColor(QPalette::Highlight, m_primary);
    p.setColor(QPalette::HighlightedText, t.onPrimary);
    p.setColor(QPalette::Link, m_primary);
    p.setColor(QPalette::LinkVisited, m_secondary);
    p.setColor(QPalette::ToolTipBase, t.onBackground);
    p.setColor(QPalette::ToolTipText, m_background);
    p.setColor(QPalette::Light, mix(m_background, QColor(Qt::white), 0.5));
    p.setColor(QPalette::Midlight, mix(m_background, t.outline, 0.25));
    p.setColor(QPalette::Mid, t.outline);
    p.setColor(QPalette::Dark, mix(t.outline, t.onBackground, 0.5));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    const QColor disabled = withAlpha(t.onBackground, 97); // about 38 %
    // setColor() without a group sets every colour group, so these Disabled overrides must come
    // after the general ones or they would be overwritten.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(m_primary, 97));
    return t;
}
