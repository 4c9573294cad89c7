#include "checkout_screens.h"

#include "checkout/penjualan_controller.h"
#include "penjualan_landscape_page.h"
#include "screens/shell/checkout_scope.h"
#include "screens/shell/placeholder_page.h"
#include "screens/shell/screen_catalog.h"
#include "till_receipt_printer.h"

#include <QObject>

void registerCheckoutScreens()
{
    ScreenCatalog::registerScreen(QStringLiteral("PenjualanLandscapePage"), [](QWidget *parent) -> QWidget * {
        PenjualanController *c = CheckoutScope::controllerFor(parent);
        if (!c)
            return new PlaceholderPage(QStringLiteral("PenjualanLandscapePage"), QString(), parent);
        auto *page = new PenjualanLandscapePage(*c, parent);
        // The receipts of this screen's sales go to the cashier's printer.
        auto *printer = new TillReceiptPrinter;
        c->setReceiptPrinter(printer);
        QObject::connect(page, &QObject::destroyed, [c, printer] {
            c->setReceiptPrinter(nullptr);
            delete printer;
        });
        return page;
    });
}
