#pragma once

#include <QString>
#include <QStringList>

// The fonts compiled into the resources: Roboto for the shell's text and the
// Material icon font. Registered once per process; until then (or when a
// resource is missing) Qt's fallback (DejaVu Sans on Linux) draws the text.
namespace AppFonts {

QString textFamily(); // "Roboto"
// Roboto, then the family that draws the glyphs Roboto lacks.
QStringList textFamilies();

// Registers the bundled fonts with the font database; true when Roboto is
// available afterwards. Safe to call more than once.
bool registerBundled();

// Registers the fonts and makes Roboto the application font, keeping the
// current point size.
void applyApplicationFont();

} // namespace AppFonts
