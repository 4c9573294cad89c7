#include "till_digital_items.h"

#include "billpay/ppob_api_service.h"
#include "checkout/digital_order_runner.h"
#include "checkout/penjualan_controller.h"
#include "ppob_pages.h"
#include "ppob_till_dialogs.h"

#include <QPointer>
#include <QWidget>

struct TillDigitalItems::Parts {
    QPointer<PenjualanController> controller;
    QPointer<QWidget> screen;
    PpobTillDialogs dialogs;
    PpobDigitalOrderRunner runner;

    Parts(PenjualanController *c, QWidget *s, DatabaseSource source)
        : controller(c)
        , screen(s)
        , dialogs(s, &billpay::PpobApiService::shared())
        , runner(&billpay::PpobApiService::shared(), std::move(source), &dialogs)
    {
    }
};

TillDigitalItems::TillDigitalItems(PenjualanController *controller, QWidget *screen, DatabaseSource source)
    : d(std::make_unique<Parts>(controller, screen, std::move(source)))
{
    if (!controller)
        return;
    controller->setDigitalOrderRunner(&d->runner);
    controller->setPpobApi(&billpay::PpobApiService::shared());
    const QPointer<PenjualanController> c(controller);
    PpobMenuPage::setSignOutHook([c] {
        if (c)
            c->clearPpobCache();
    });
    controller->loadPpobKatalog();
}

TillDigitalItems::~TillDigitalItems()
{
    if (d->controller) {
        d->controller->setDigitalOrderRunner(nullptr);
        d->controller->setPpobApi(nullptr);
    }
    PpobMenuPage::setSignOutHook({});
}

void TillDigitalItems::openProductDialog(const Row &product)
{
    auto *dialog = new PpobProductDialog(product, &billpay::PpobApiService::shared(), d->screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<PenjualanController> c(d->controller);
    QObject::connect(dialog, &PpobProductDialog::lineReady, dialog, [c](const QVariantMap &line) {
        if (c)
            c->tambahProdukDigital(line);
    });
    dialog->open();
}
