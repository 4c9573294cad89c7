#pragma once

// Registers the customer hub, the customer list and the savings page.
void registerCustomersScreens();
