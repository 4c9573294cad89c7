/*
 * Registers a factory for each bill-payment screen in ScreenCatalog under a string name. It also
 * links two of them: a deposit created on the form page opens the instructions page with that
 * deposit as its argument.
 */
#include "billpay_screens.h"

#include "ppob_deposit_detail_page.h"
#include "ppob_deposit_page.h"
#include "ppob_pages.h"
#include "ppob_riwayat_page.h"
#include "screens/shell/screen_catalog.h"
#include "widgets/app_navigator.h"

void registerBillpayScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("PpobMenuPage"), [](QWidget *parent) { return new PpobMenuPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PpobKatalogTab"), [](QWidget *parent) { return new PpobKatalogTab(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("PpobDepositPage"), [](QWidget *parent) {
        auto *page = new PpobDepositPage(parent);
        // The instructions take the top-up's place, so going back skips it.
        QObject::connect(page, &PpobDepositPage::depositCreated, page, [page](const QVariantMap &deposit) {
            // The service's reply may arrive after the user has moved on; then this page is no
            // longer the current one and nothing is opened over the other screen.
            AppNavigator *nav = AppNavigator::of(page);
            if (!nav || nav->currentScreen() != page)
                return;
            nav->pop();
            // The instructions show this deposit's amount and account.
            nav->push(ScreenCatalog::createWithArgument(QStringLiteral("PpobDepositDetailPage"), deposit));
        });
        return page;
    });
    // Registered after the lambda that names it, which works because the lookup happens only when
    // a deposit is created.
    ScreenCatalog::registerScreenWithArgument(QStringLiteral("PpobDepositDetailPage"),
        [](const QVariantMap &deposit, QWidget *parent) { return new PpobDepositDetailPage(deposit, parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PpobRiwayatPage"), [](QWidget *parent) { return new PpobRiwayatPage(parent); });
}
