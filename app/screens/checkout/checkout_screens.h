#pragma once

#include "checkout/penjualan_controller.h"

class AppRegistry;

// Registers the sales screen with the screen catalogue.
void registerCheckoutScreens();

// What a till built on `registry` calls to bring this PC's tax and service
// charge to the shop's values before it prices a sale.
PenjualanController::ShopSettingsRefresh shopSettingsRefresh(AppRegistry &registry);
