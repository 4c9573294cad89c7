#pragma once

// Registers the home dashboard with the screen catalogue.
void registerHomeScreens();
