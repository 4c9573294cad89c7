/*
 * Keeps one process-wide map from number to design, which registering fills and look-up reads
 * through the number fallback.
 */
#include "receipt_pdf_designs.h"

#include <QMap>

namespace {

// Built on first call, so registering works even during static initialisation.
QMap<int, ReceiptPdfDesigns::Design> &designs()
{
    static QMap<int, ReceiptPdfDesigns::Design> map;
    return map;
}

} // namespace

void ReceiptPdfDesigns::registerDesign(int number, Design design)
{
    designs().insert(number, std::move(design));
}

void ReceiptPdfDesigns::clear()
{
    designs().clear();
}

int ReceiptPdfDesigns::resolvedNumber(int number)
{
    if (number < 0 || number > 5 || !designs().contains(number))
        return 0;
    return number;
}

ReceiptPdfDesigns::Design ReceiptPdfDesigns::designFor(int number)
{
    // An unregistered number 0 gives an empty function, so callers test it before calling.
    return designs().value(resolvedNumber(number));
}
