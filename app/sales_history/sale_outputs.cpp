#include "sale_outputs.h"

#include "print/cetak_label_helper.h"
#include <stdexcept>

namespace {

SaleOutputs::ImageDesign &imageDesign()
{
    static SaleOutputs::ImageDesign design;
    return design;
}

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
        if (!imageDesign())
            throw std::runtime_error("Desain struk gambar belum tersedia");
        return imageDesign()(request);
    }
    QByteArray receiptPdf(const StrukPdfRequest &request) override { return PDFHelper::generateStrukPDF(request); }
};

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
    static RealOutputs real;
    return installed() ? *installed() : real;
}

void SaleOutputs::setImageDesign(ImageDesign design)
{
    imageDesign() = std::move(design);
}
