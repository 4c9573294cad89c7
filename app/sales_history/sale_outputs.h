#pragma once

#include "export/pdf_helper.h"
#include "print/printer_helper.h"
#include "print/receipt_image_helper.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Where the sale screens send a receipt: the thermal printers, the cup-label
// printer, the receipt image and the receipt PDF. The real one calls the
// printing and export helpers; tests install a fake.
class SaleOutputs {
public:
    virtual ~SaleOutputs() = default;

    // True once the receipt went to the printer.
    virtual bool printReceipt(const StrukRequest &request) = 0;
    virtual void printCupLabels(const QList<QVariantMap> &lines, const QString &customerName,
        const QString &invoiceNumber, const QString &dateText)
        = 0;
    // Path of the PNG written to the temporary folder; throws on failure.
    virtual QString receiptImage(const ReceiptImageRequest &request) = 0;
    // The PDF bytes; throws on failure.
    virtual QByteArray receiptPdf(const StrukPdfRequest &request) = 0;

    // The installed outputs (not owned); null puts the real ones back.
    static void install(SaleOutputs *outputs);
    static SaleOutputs &current();
};
