/*
 * Fills the plug-in registry from a table of small functions run in order, stopping at the first
 * that reports failure. Plug-ins that need nothing, or just the dialog parent, come from two
 * templates that always succeed; the SQLite one has its own function because its driver may be
 * absent.
 */
#include "plugin_registration.h"

#include "desktop_plugins.h"
#include "unavailable_plugins.h"

#include <functional>

namespace {

using Registration = std::function<bool(PluginRegistry &, const PluginOptions &, QString *)>;

// The arguments are captured by value, so the returned function stays valid after this call ends
// and builds a fresh plug-in each time it runs.
template<typename T, typename... Args> Registration simple(Args... args)
{
    return [=](PluginRegistry &registrar, const PluginOptions &, QString *) {
        registrar.add(std::make_unique<T>(args...));
        return true;
    };
}

template<typename T> Registration withDialogParent()
{
    // The parent is read from the options when the function runs, not when the table is built.
    return [](PluginRegistry &registrar, const PluginOptions &options, QString *) {
        registrar.add(std::make_unique<T>(options.dialogParent));
        return true;
    };
}

bool registerSqlite(PluginRegistry &registrar, const PluginOptions &options, QString *error)
{
    auto plugin = std::make_unique<SqliteDriverPlugin>(options.sqliteDriver);
    // On failure the plug-in is dropped unregistered by its unique_ptr.
    if (!plugin->isDriverAvailable()) {
        if (error)
            *error = QStringLiteral("driver SQLite %1 tidak tersedia").arg(options.sqliteDriver);
        return false;
    }
    registrar.add(std::move(plugin));
    return true;
}

} // namespace

bool registerAllPlugins(PluginRegistry &registrar, const PluginOptions &options, QString *errorString)
{
    // The fixed order of registration.
    const Registration registrations[] = {
        simple<UnavailableFirestore>(),
        withDialogParent<DialogFileSaver>(),
        withDialogParent<DialogFileSelector>(),
        simple<UnavailableFirebaseAuth>(),
        simple<UnavailableFirebaseCore>(),
        simple<UnavailableGeolocation>(),
        simple<UnavailablePermissions>(),
        withDialogParent<PreviewPrinting>(),
        simple<ClipboardShare>(),
        registerSqlite,
        simple<DesktopUrlLauncher>(),
    };
    // Plug-ins added before a failure stay in the registry: without the SQLite driver the nine
    // ahead of it are registered and the URL launcher is not.
    for (const Registration &r : registrations) {
        if (!r(registrar, options, errorString))
            return false;
    }
    return true;
}
