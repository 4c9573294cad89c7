#pragma once

// The accounting hub and the books' pages, registered in the catalogue.
void registerAccountingScreens();
