#pragma once

// Registers the cash-book screens (cash types, daily expenses) with the
// screen catalogue.
void registerCashScreens();
