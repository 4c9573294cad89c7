/*
 * Connects one sales screen and its controller to the shared bill-payment service. The constructor
 * hands the controller this screen's order step, then loads the digital catalogue and has open
 * orders checked; the destructor takes the step back if it is still the one in use. A product
 * dialog sends its finished line to the controller's cart.
 */
#include "till_digital_items.h"

#include "billpay/ppob_api_service.h"
#include "checkout/digital_order_runner.h"
#include "checkout/penjualan_controller.h"
#include "ppob_pages.h"
#include "ppob_till_dialogs.h"

#include <QPointer>
#include <QWidget>

// The runner holds a pointer to dialogs, so dialogs is declared first: it is built before the
// runner and destroyed after it.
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
    attach();
    const QPointer<PenjualanController> c(controller);
    // Every live sales screen hears the sign-out, however many are open.
    PpobMenuPage::addSignOutHook(screen, [c] {
        if (c)
            c->clearPpobCache();
    });
    controller->loadPpobKatalog();
    // Orders a stopped till left without an outcome are asked about now.
    controller->periksaPesananPpob();
}

TillDigitalItems::~TillDigitalItems()
{
    // Another sales screen on the same controller keeps its own order step.
    if (d->controller && d->controller->digitalOrderRunner() == &d->runner) {
        // Cleared before d is released: the runner dies with Parts, and the controller would be
        // left with a dangling pointer.
        d->controller->setDigitalOrderRunner(nullptr);
        d->controller->setPpobApi(nullptr);
    }
}

void TillDigitalItems::attach()
{
    if (!d->controller)
        return;
    d->controller->setDigitalOrderRunner(&d->runner);
    d->controller->setPpobApi(&billpay::PpobApiService::shared());
}

void TillDigitalItems::openProductDialog(const Row &product)
{
    auto *dialog = new PpobProductDialog(product, &billpay::PpobApiService::shared(), d->screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<PenjualanController> c(d->controller);
    // The dialog can outlive the controller, so the line is handed over through a guarded pointer.
    QObject::connect(dialog, &PpobProductDialog::lineReady, dialog, [c](const QVariantMap &line) {
        if (c)
            c->tambahProdukDigital(line);
    });
    dialog->open();
}
