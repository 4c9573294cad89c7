#pragma once

// Registers, with the screen catalogue, the rights each guarded screen needs
// when it opens, whichever path opens it. Called once with the shell's screens.
void registerScreenRights();
