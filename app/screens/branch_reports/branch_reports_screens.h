#pragma once

// Registers the branch report menu and the six branch reports; each is made
// for the branch row handed on as its argument.
void registerBranchReportsScreens();
