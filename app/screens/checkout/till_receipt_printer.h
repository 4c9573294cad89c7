#pragma once

#include "checkout/receipt_printer.h"

struct StrukRequest;

// The till's receipts on the cashier's thermal printer, through PrinterHelper.
class TillReceiptPrinter : public ReceiptPrinter {
public:
    void cetakStruk(const StrukPenjualan &struk, Done done) override;
    bool connectToSavedPrinter() override;

    // The print request of a stored sale's receipt.
    static StrukRequest request(const StrukPenjualan &struk);
};
