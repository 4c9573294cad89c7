#pragma once

// Registers the shell's own screens (the all-menu page and the four
// workspaces) with the screen catalogue.
void registerShellScreens();
