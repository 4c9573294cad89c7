#pragma once

// Registers the product screens (list, editor, categories and units, best
// sellers, scanner) with the screen catalogue.
void registerProductsScreens();
