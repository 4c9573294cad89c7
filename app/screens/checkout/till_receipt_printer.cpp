/*
 * Copies a stored sale into the request that PrinterHelper prints. Both printer calls pass
 * straight through to it, so the work here is the field-by-field conversion in request, which
 * touches no printer.
 */
#include "till_receipt_printer.h"

#include "print/printer_helper.h"

namespace {

// A null or invalid value becomes an empty text, so the request needs no null check for these
// fields.
QString receiptText(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

} // namespace

StrukRequest TillReceiptPrinter::request(const StrukPenjualan &s)
{
    StrukRequest r;
    for (const Row &item : s.items)
        r.items.append(item);
    // The kitchen list is optional: without one the request's field stays unset, which is not the
    // same as an empty list. The rows are appended one by one because each is converted to a
    // ReceiptItem.
    if (s.itemsDapur) {
        QList<ReceiptItem> kitchen;
        for (const Row &item : *s.itemsDapur)
            kitchen.append(item);
        r.dapurItems = kitchen;
    }
    r.customerName = s.namaPelanggan;
    r.invoiceNumber = s.noFaktur;
    r.customerPhone = s.noHp;
    r.amountPaid = s.bayar;
    r.change = s.kembalian;
    r.total = s.total;
    r.bayarHutangLama = s.bayarHutangLama;
    r.bayarTabungan = s.bayarTabungan;
    r.catatanNota = s.catatanNota;
    r.detailJaminan = receiptText(s.detailJaminan);
    r.diskonFaktur = s.diskonFaktur;
    r.hutangLama = s.hutangLama;
    r.isTransaksiSewa = s.isTransaksiSewa;
    r.jenisJaminan = receiptText(s.jenisJaminan);
    r.jenisKas = s.jenisKas;
    r.kembalianKeTabungan = s.kembalianKeTabungan;
    r.namaSalesman = receiptText(s.namaSalesman);
    r.pajakPersen = s.pajakPersen;
    for (const Row &p : s.paymentDetails)
        r.paymentDetails.append(p);
    r.saldoPoin = qint64(s.saldoPoin);
    r.serviceCharge = s.serviceCharge;
    // A missing savings balance leaves the request's field untouched, so it is not turned into a
    // balance of 0.
    if (!s.sisaSaldoTabungan.isNull() && s.sisaSaldoTabungan.isValid())
        r.sisaSaldoTabungan = s.sisaSaldoTabungan.toDouble();
    r.statusSewa = receiptText(s.statusSewa);
    r.totalPajak = s.totalPajak;
    r.waktuAmbilSewa = receiptText(s.waktuAmbilSewa);
    r.waktuKembaliRencana = receiptText(s.waktuKembaliRencana);
    return r;
}

void TillReceiptPrinter::cetakStruk(const StrukPenjualan &struk, Done done)
{
    PrinterHelper::cetakStruk(request(struk), std::move(done));
}

bool TillReceiptPrinter::connectToSavedPrinter()
{
    return PrinterHelper::connectToSavedPrinter();
}
