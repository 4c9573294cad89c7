#pragma once

// Registers the sales screen with the screen catalogue.
void registerCheckoutScreens();
