#pragma once

// The multi-device (LAN sync) screens, by class name.
void registerLanScreens();
