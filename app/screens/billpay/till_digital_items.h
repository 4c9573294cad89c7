#pragma once

#include "database/database.h"
#include "database/database_source.h"

#include <memory>

class PenjualanController;
class QWidget;

// The sales screen's glue for digital products: the controller orders
// through the bill-payment service with the till's dialogs over screen,
// reads the digital catalogue, and forgets it when the shop signs out of the
// service. Lives as long as the screen; when gone it detaches the controller
// unless another screen attached it since.
class TillDigitalItems {
public:
    // source: the database of the active engine (the local order record).
    TillDigitalItems(PenjualanController *controller, QWidget *screen, DatabaseSource source);
    ~TillDigitalItems();
    TillDigitalItems(const TillDigitalItems &) = delete;
    TillDigitalItems &operator=(const TillDigitalItems &) = delete;

    // Makes this screen's order step the controller's (the screen shown
    // orders with its own dialogs).
    void attach();
    // The digital-item dialog for a product the controller asked for
    // (ppobDialogRequested); its line goes into the cart.
    void openProductDialog(const Row &product);

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
