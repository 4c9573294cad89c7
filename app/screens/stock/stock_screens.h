#pragma once

// Registers the stock screens (stock menu, purchases, suppliers) with the
// screen catalogue.
void registerStockScreens();
