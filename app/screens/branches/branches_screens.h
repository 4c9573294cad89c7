#pragma once

// The head office's branch pages and the branch's sending page, registered
// in the catalogue.
void registerBranchesScreens();
