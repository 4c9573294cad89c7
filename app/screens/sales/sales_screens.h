#pragma once

// The sales history and the receivables screens, registered in the catalogue.
void registerSalesScreens();
