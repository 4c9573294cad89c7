#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <functional>

// The receipt designs that can render a PDF, by design number (0 the default,
// 1..5 the optional ones). A design takes the receipt data as a map keyed by
// the receipt record's field names and answers the PDF bytes.
class ReceiptPdfDesigns {
public:
    using Design = std::function<QByteArray(const QVariantMap &receiptData)>;

    ReceiptPdfDesigns() = delete;

    static void registerDesign(int number, Design design);
    static void clear();
    // The design for a number: numbers outside 0..5, and numbers without a
    // registered design, fall back to the default design (0); empty when
    // that is missing too.
    static Design designFor(int number);
    static int resolvedNumber(int number);
};
