#pragma once

// Registers the rentals screens with the screen catalogue.
void registerRentalsScreens();
