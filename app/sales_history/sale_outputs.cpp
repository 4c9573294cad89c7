/*
 * Routes receipt output through one replaceable object. current() returns the installed object, or
 * the real one when none is set, and the real one simply forwards to the print and export helpers.
 */
#include "sale_outputs.h"

#include "print/cetak_label_helper.h"

namespace {

class RealOutputs : public SaleOutputs {
public:
    bool printReceipt(const StrukRequest &request) override { return PrinterHelper::cetakStruk(request); }
    void printCupLabels(const QList<QVariantMap> &lines, const QString &customerName, const QString &invoiceNumber,
        const QString &dateText) override
    {
        CetakLabelHelper::cetakLabelPesanan(lines, customerName, invoiceNumber, dateText);
    }
    QString receiptImage(const ReceiptImageRequest &request) override
    {
        return ReceiptImageHelper::generateReceiptImage(request);
    }
    QByteArray receiptPdf(const StrukPdfRequest &request) override { return PDFHelper::generateStrukPDF(request); }
};

// Returns a reference to the pointer, so install() can assign through it; it starts out null.
SaleOutputs *&installed()
{
    static SaleOutputs *outputs = nullptr;
    return outputs;
}

} // namespace

void SaleOutputs::install(SaleOutputs *outputs)
{
    installed() = outputs;
}

SaleOutputs &SaleOutputs::current()
{
    // One shared instance, built on the first call. An installed object must stay alive until it
    // is replaced or reset with null.
    static RealOutputs real;
    return installed() ? *installed() : real;
}
