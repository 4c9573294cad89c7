#pragma once

#include <optional>

#include "database/database.h"

#include <QString>
#include <QVariant>

#include <functional>

// Everything the customer receipt of one stored sale needs, taken when the
// sale has been committed so a later reset of the till cannot change it.
struct StrukPenjualan {
    Rows items; // receipt items, one per cart line in cart order
    // What the kitchen slips list, when not every item: the kitchen has been
    // told of the rest. Empty: nothing goes to the kitchen.
    std::optional<Rows> itemsDapur;
    QString namaPelanggan;
    QString noFaktur;
    QString noHp;
    double bayar = 0; // paid input plus savings used
    double kembalian = 0;
    double total = 0;
    double hutangLama = 0;
    double pajakPersen = 0;
    double totalPajak = 0;
    QString catatanNota;
    double saldoPoin = 0;
    Rows paymentDetails; // split parts; empty when not split
    double serviceCharge = 0;
    double bayarHutangLama = 0;
    QVariant namaSalesman; // null when none
    QString jenisKas;
    double diskonFaktur = 0;
    bool isTransaksiSewa = false;
    QVariant waktuAmbilSewa, waktuKembaliRencana, jenisJaminan, detailJaminan, statusSewa;
    double bayarTabungan = 0;
    double kembalianKeTabungan = 0;
    QVariant sisaSaldoTabungan; // null when no savings moved
};

// The till's way to the receipt printer. Printing never reports a failure
// back into the sale: the sale is stored before anything is printed, and
// what became of the receipt only shapes the till's closing message.
class ReceiptPrinter {
public:
    // Empty when the receipt reached the printer, else why it did not.
    using Done = std::function<void(const QString &failure)>;

    virtual ~ReceiptPrinter() = default;
    // Starts the receipt; `done` is called once, at once or later.
    virtual void cetakStruk(const StrukPenjualan &struk, Done done) = 0;
    // Connects the saved cashier printer; true when it answered.
    virtual bool connectToSavedPrinter() = 0;
};
