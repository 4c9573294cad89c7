#pragma once

#include <QColor>

class ThemeProvider;

// The theme of the live registry, for screens that draw in its colours.
namespace LiveTheme {

// The live registry's provider, or null without a registry.
ThemeProvider *provider();
// Its colours; the defaults without a registry.
QColor primary();
QColor background();

} // namespace LiveTheme
