/*
 * Prepares printing for the rest of the program: it installs the print toasts, registers the PDF
 * designs, clears leftover receipt images and enters five pages in the screen catalog. The catalog
 * receives factories keyed by name, so no page is built here.
 */
#include "printing_screens.h"

#include "label_pages.h"
#include "print/receipt_designs.h"
#include "print/receipt_image_helper.h"
#include "print_toasts.h"
#include "printer_page.h"
#include "receipt_design_page.h"
#include "screens/shell/screen_catalog.h"

void registerPrintingScreens()
{
    PrintToasts::install();
    ReceiptTemplate::registerPdfDesigns();
    // Shared receipt images are only needed while they are being sent.
    ReceiptImageHelper::removeStaleImages();
    // A screen is found by this exact string, and the page it makes belongs to the parent handed
    // in.
    ScreenCatalog::registerScreen(
        QStringLiteral("ReceiptDesignPage"), [](QWidget *parent) { return new ReceiptDesignPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("PrinterPage"), [](QWidget *parent) { return new PrinterPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("LabelMenuPage"), [](QWidget *parent) { return new LabelMenuPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("CetakLabelProdukPage"), [](QWidget *parent) { return new CetakLabelProdukPage(parent); });
    ScreenCatalog::registerScreen(
        QStringLiteral("LabelSettingsPage"), [](QWidget *parent) { return new LabelSettingsPage(parent); });
}
