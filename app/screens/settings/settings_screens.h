#pragma once

// Registers the settings screens (application settings, store profile,
// database engine, backup and restore) with the screen catalogue.
void registerSettingsScreens();
