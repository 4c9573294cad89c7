/*
 * Looks the theme up afresh on each call, so a colour follows whichever registry is current, and
 * falls back to ThemeProvider's default constants when there is none.
 */
#include "live_theme.h"

#include "helpers/theme_provider.h"
#include "services/app_registry.h"

namespace LiveTheme {

ThemeProvider *provider()
{
    AppRegistry *registry = AppRegistry::current();
    return registry ? &registry->get<ThemeProvider>() : nullptr;
}

QColor primary()
{
    const ThemeProvider *theme = provider();
    return theme ? theme->primaryColor() : QColor::fromRgba(ThemeProvider::defaultPrimary);
}

QColor background()
{
    const ThemeProvider *theme = provider();
    return theme ? theme->backgroundColor() : QColor::fromRgba(ThemeProvider::defaultBackground);
}

} // namespace LiveTheme
