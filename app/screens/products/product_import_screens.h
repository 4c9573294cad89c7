#pragma once

// Registers the catalogue screen of the products area under its class name.
void registerProductImportScreens();
