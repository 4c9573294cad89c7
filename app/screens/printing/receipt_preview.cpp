/*
 * Opens a window-modal print preview that paints the receipt's pages on request.
 */
#include "receipt_preview.h"

#include "print/receipt_designs.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

void showReceiptPreview(QWidget *parent, const ReceiptTemplate &receipt)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(receipt.pageLayout());
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setObjectName(QStringLiteral("receiptPreviewDialog"));
    dialog->setWindowTitle(QStringLiteral("Pratinjau Struk"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The receipt is captured by copy because open() returns at once and the dialog asks for pages
    // later, after the caller's reference may be gone.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [receipt](QPrinter *target) {
        QPainter painter(target);
        receipt.paintPages(*target, painter);
    });
    // QObject emits destroyed from its base destructor, so the printer outlives the preview that
    // uses it.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}
