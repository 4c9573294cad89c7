/*
 * Gives the screen catalogue four page names, each paired with a capture-free factory that creates
 * a new page under the parent handed to it. The keys are plain strings, so renaming a class leaves
 * its key unchanged.
 */
#include "settings_screens.h"

#include "backup_restore_page.h"
#include "db_settings_page.h"
#include "info_toko_page.h"
#include "pengaturan_aplikasi_page.h"
#include "screens/shell/screen_catalog.h"

void registerSettingsScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("PengaturanAplikasiPage"), [](QWidget *parent) { return new PengaturanAplikasiPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("InfoTokoPage"), [](QWidget *parent) { return new InfoTokoPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("DbSettingsPage"), [](QWidget *parent) { return new DbSettingsPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("BackupRestorePage"), [](QWidget *parent) { return new BackupRestorePage(parent); });
}
