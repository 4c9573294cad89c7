/*
 * Gathers the registration functions of the screen areas behind a single call, so that a caller
 * needs no knowledge of the areas. The calls run one after another on the first use, and a new
 * area takes an include and a line in the list.
 */
#include "screen_areas.h"

#include "screens/accounting/accounting_screens.h"
#include "screens/billpay/billpay_screens.h"
#include "screens/branch_reports/branch_reports_screens.h"
#include "screens/branches/branches_screens.h"
#include "screens/cash/cash_screens.h"
#include "screens/checkout/checkout_screens.h"
#include "screens/customers/customers_screens.h"
#include "screens/home/home_screens.h"
#include "screens/lan/lan_screens.h"
#include "screens/printing/printing_screens.h"
#include "screens/products/product_import_screens.h"
#include "screens/products/products_screens.h"
#include "screens/rentals/rentals_screens.h"
#include "screens/reports/report_screens.h"
#include "screens/sales/sales_screens.h"
#include "screens/settings/settings_screens.h"
#include "screens/shell/shell_screens.h"
#include "screens/stock/stock_screens.h"
#include "screens/users/users_screens.h"

void registerScreenAreas()
{
    // The initializer of a static local runs once, on the first pass through here, and C++ makes
    // other threads wait for it. If a registration throws, the variable stays uninitialized and
    // the next call starts the list again.
    static const bool done = [] {
        registerShellScreens();
        registerCashScreens();
        registerCheckoutScreens();
        registerPrintingScreens();
        registerUsersScreens();
        registerProductImportScreens();
        registerProductsScreens();
        registerSettingsScreens();
        registerStockScreens();
        registerBillpayScreens();
        registerSalesScreens();
        registerCustomersScreens();
        registerHomeScreens();
        registerAccountingScreens();
        registerReportScreens();
        registerRentalsScreens();
        registerLanScreens();
        registerBranchReportsScreens();
        registerBranchesScreens();
        return true;
    }();
    (void)done;
}
