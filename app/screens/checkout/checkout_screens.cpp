#include "checkout_screens.h"

#include "checkout/penjualan_controller.h"
#include "penjualan_landscape_page.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_pengaturan_toko_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/shell/checkout_scope.h"
#include "screens/shell/placeholder_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "settings/shop_wide_preferences.h"
#include "till_receipt_printer.h"

PenjualanController::ShopSettingsRefresh shopSettingsRefresh(AppRegistry &registry)
{
    return [repo = registry.shared<BasePengaturanTokoRepository>()] { ShopWidePreferences::refresh(*repo); };
}

void registerCheckoutScreens()
{
    // The till's controller lives for the whole registry: the sales screen
    // and its workspace share it.
    AppRegistry::provide<PenjualanController>(
        "PenjualanController", AppRegistry::Creation::Lazy, true, [](AppRegistry &r) {
            return std::make_shared<PenjualanController>(r.shared<BaseKasSesiRepository>(),
                r.shared<BaseKonsumenRepository>(), r.shared<BaseSalesmanRepository>(),
                r.shared<BaseTransaksiRepository>(), shopSettingsRefresh(r));
        });
    const ScreenCatalog::Factory salesScreen = [](QWidget *parent) -> QWidget * {
        PenjualanController *c = CheckoutScope::controllerFor(parent);
        if (!c)
            return new PlaceholderPage(QStringLiteral("PenjualanLandscapePage"), QString(), parent);
        auto *page = new PenjualanLandscapePage(*c, parent);
        // The receipts of this screen's sales go to the cashier's printer.
        page->setReceiptPrinter(std::make_unique<TillReceiptPrinter>());
        return page;
    };
    ScreenCatalog::registerScreen(QStringLiteral("PenjualanLandscapePage"), salesScreen);
    // The narrow-window name of the sales screen: this desktop has one.
    ScreenCatalog::registerScreen(QStringLiteral("PenjualanPage"), salesScreen);
}
