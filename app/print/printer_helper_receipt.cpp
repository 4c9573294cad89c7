// The customer receipt and the kitchen slip.
#include "printer_helper.h"

#include "print_values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using A = EscPosBuilder::Align;
using S = EscPosBuilder::Size;
namespace V = PrintValues;

// The trim comes after V::text has applied the fallback. An empty result is how the callers below
// recognise a field with nothing to print.
QString trimmedText(const QVariantMap &m, const char *key, const QString &fallback = {})
{
    return V::text(m, QLatin1String(key), fallback).trimmed();
}

// Accepts the exact code "token_pln", or both words "token" and "pln" within the code or within
// the name, in any order and case. "Token PLN 20" matches by name; "PLN Pascabayar" does not.
bool isElectricityToken(const QVariantMap &item, const QString &nameLine)
{
    const QString op = trimmedText(item, "op_produk").toLower();
    const QString name = nameLine.toLower();
    return op == QLatin1String("token_pln")
        || (op.contains(QLatin1String("pln")) && op.contains(QLatin1String("token")))
        || (name.contains(QLatin1String("token")) && name.contains(QLatin1String("pln")));
}

// Prints one sale line: the name, then the digital, serial, note and worker details that apply,
// and last the price row. `width` is the characters per line, needed to align the amounts on the
// right.
void itemLines(EscPosBuilder &b, const ReceiptItem &item, bool tampilkanBarcode, int width)
{
    const bool sewa = V::flag(item, QStringLiteral("is_sewa"));
    QString name;
    if (sewa)
        name += QStringLiteral("[SEWA] ");
    const QString barcode = trimmedText(item, "barcode");
    // The prefixes add up: a rented item with barcode 123 reads "[SEWA] [123] " and then its name.
    if (tampilkanBarcode && !barcode.isEmpty())
        name += u'[' + barcode + QStringLiteral("] ");
    name += V::text(item, QStringLiteral("nama_produk"), QStringLiteral("-"));
    b.text(name);

    if (V::flag(item, QStringLiteral("is_digital"))) {
        const QString target = V::text(item, QStringLiteral("nomor_tujuan"), QStringLiteral("-"));
        const QString token = trimmedText(item, "sn_token", QStringLiteral("-"));
        // "-" stands for a missing token. Such an item takes the plain branch, so the large token
        // block never appears with a dash in it.
        if (isElectricityToken(item, name) && !token.isEmpty() && token != QLatin1String("-")) {
            b.text(QStringLiteral("  ID Pelanggan: ") + target);
            b.feed(2);
            b.text(QStringLiteral("*** TOKEN LISTRIK ***"), true, A::Center);
            b.text(token, true, A::Center, S::Double);
            b.feed(2);
        } else {
            b.text(QStringLiteral("  Tujuan: ") + target);
            b.text(QStringLiteral("  SN/Token: ") + token, true);
        }
    }
    const QString serial = trimmedText(item, "serial_number");
    if (!serial.isEmpty())
        b.text(QStringLiteral("  SN/Unit: ") + V::text(item, QStringLiteral("serial_number")));
    const QString note = trimmedText(item, "catatan");
    if (!note.isEmpty())
        b.text(QStringLiteral("  Catatan: ") + V::text(item, QStringLiteral("catatan")));
    const QString worker = trimmedText(item, "nama_pekerja");
    if (!worker.isEmpty())
        b.text(QStringLiteral("  Pekerja: ") + V::text(item, QStringLiteral("nama_pekerja")));

    const double qty = V::required(item, QStringLiteral("jumlah"));
    const double price = V::required(item, QStringLiteral("harga"));
    const double subtotal = V::required(item, QStringLiteral("subtotal"));
    const double discount = V::number(item, QStringLiteral("diskon"), 0);
    const QString unit = trimmedText(item, "satuan", QStringLiteral("PCS"));
    double duration = 1;
    QString q = V::quantity(qty) + u' ' + unit + QStringLiteral(" x ");
    if (sewa) {
        // Cuts the duration to whole periods, 2.9 becoming 2, and a missing one counts as 1. The
        // same whole number is used for the printed text and for the gross amount below, so the
        // two agree.
        duration = std::trunc(V::number(item, QStringLiteral("durasi_sewa"), 1));
        q += V::quantity(duration) + u' ' + trimmedText(item, "satuan_durasi", QStringLiteral("Hari"))
            + QStringLiteral(" x ");
    }
    q += V::money(price);
    // With a discount the row shows the amount before it, worked out as price x quantity x
    // duration: 10000 x 2 x 3 gives 60000, and a discount of 5000 follows on its own row. The
    // stored subtotal is printed only when there is no discount.
    if (discount > 0) {
        b.text(PrinterHelper::formatKananKiri(q, V::money(price * qty * duration), width));
        b.text(PrinterHelper::formatKananKiri(QStringLiteral("  Diskon Item"), u'-' + V::money(discount), width));
    } else {
        b.text(PrinterHelper::formatKananKiri(q, V::money(subtotal), width));
    }
}

} // namespace

// Appends one complete receipt, from the printer reset to the closing feed, and never cuts;
// buildMainJob adds the cut or tear mark. The archive copy uses the same request and differs only
// by its heading, so both show the same figures.
void PrinterHelper::buildNotaKonsumenBytes(EscPosBuilder &b, const StrukRequest &r, const InfoToko &toko,
    const QString &date, const QString &time, const ReceiptOptions &options)
{
    const int w = b.charsPerLine();
    auto two = [&](const QString &left, double value, bool bold = false) {
        b.text(formatKananKiri(left, V::money(value), w), bold);
    };
    const double total = V::amount(r.total, "total");
    const double paid = V::amount(r.amountPaid, "bayar");
    const double change = V::amount(r.change, "kembalian");
    const double hutangLama = V::amount(r.hutangLama, "hutangLama");
    const double bayarHutangLama = V::amount(r.bayarHutangLama, "bayarHutangLama");
    const double diskonFaktur = V::amount(r.diskonFaktur, "diskonFaktur");
    const double serviceCharge = V::amount(r.serviceCharge, "serviceCharge");
    const double totalPajak = V::amount(r.totalPajak, "totalPajak");
    const double pajakPersen = V::amount(r.pajakPersen, "pajakPersen");
    const double bayarTabungan = V::amount(r.bayarTabungan, "bayarTabungan");
    const double keTabungan = V::amount(r.kembalianKeTabungan, "kembalianKeTabungan");
    const double denda = V::amount(r.dendaSewa, "dendaSewa");

    b.reset();
    if (options.isArsipCopy) {
        b.text(QStringLiteral("*** SALINAN ARSIP / TOKO ***"), true, A::Center);
        b.rule();
    }
    if (r.dicetakUlang.isValid()) {
        b.text(QStringLiteral("*** CETAK ULANG ***"), true, A::Center);
        b.rule();
    }
    storeHeader(b, toko, true, QStringLiteral("HP: "));
    b.rule();
    b.text(QStringLiteral("No Faktur  : ") + r.invoiceNumber);
    if (const QString name = V::customerShown(r.customerName); !name.isEmpty())
        b.text(QStringLiteral("Pelanggan  : ") + name);
    if (const QString phone = V::customerShown(r.customerPhone); !phone.isEmpty())
        b.text(QStringLiteral("No HP      : ") + phone);
    if (!r.namaSalesman.isEmpty())
        b.text(QStringLiteral("Salesman   : ") + r.namaSalesman);
    b.rule();

    bool anySewa = false;
    double sum = 0;
    for (const ReceiptItem &item : r.items) {
        itemLines(b, item, options.tampilkanBarcode, w);
        // Adds up the stored subtotals, not the gross amounts that discounted rows print, so item
        // discounts are already taken off in this sum.
        sum += V::number(item, QStringLiteral("subtotal"), 0);
        anySewa = anySewa || V::flag(item, QStringLiteral("is_sewa"));
    }
    if (!r.items.isEmpty())
        b.rule();

    // With no usable subtotals, the amount before invoice adjustments is worked back from the
    // final total. A total of 108000 with discount 5000, service 3000 and tax 10000 gives 108000 +
    // 5000 - 3000 - 10000 = 100000.
    if (sum <= 0)
        sum = total + diskonFaktur - serviceCharge - totalPajak;
    // If the worked-back sum is still not above zero, the final total is shown in its place. The
    // row is dropped when neither is positive.
    if (sum > 0 || total > 0)
        two(QStringLiteral("Total Transaksi"), sum > 0 ? sum : total);
    if (diskonFaktur > 0)
        b.text(formatKananKiri(QStringLiteral("Diskon"), u'-' + V::money(diskonFaktur), w));
    if (serviceCharge > 0)
        two(QStringLiteral("Biaya Layanan"), serviceCharge);
    // The rate decides whether this row appears, while the amount comes from totalPajak. The rate
    // is rounded for the label only, so 10.6 reads as 11%.
    if (pajakPersen > 0)
        two(QStringLiteral("Pajak (") + QString::number(std::llround(pajakPersen)) + QStringLiteral("%)"), totalPajak);
    if (hutangLama > 0)
        two(QStringLiteral("Hutang Sebelumnya"), hutangLama);
    b.rule();
    // Takes in the whole earlier debt, whether or not it is being paid now: 100000 with an old
    // debt of 50000 prints 150000.
    two(QStringLiteral("TOTAL"), total + hutangLama, true);
    // This second total counts only the part of the old debt paid with this sale. In the same
    // example, paying 20000 of it prints 120000.
    if (bayarHutangLama > 0) {
        two(QStringLiteral("Bayar Hutang Lama"), bayarHutangLama);
        two(QStringLiteral("TOTAL TERMASUK HUTANG"), total + bayarHutangLama, true);
    }

    // The amount paid holds the savings part: "Pembayaran" shows only what
    // came in through a cash type, so a sale paid from savings never reads
    // as cash paid.
    if (r.paymentDetails.isEmpty()) {
        // With 100000 paid, 30000 of it from savings, the cash part is 70000. If savings covered
        // everything it is 0 and the "Pembayaran" row is left out. Without savings the row is
        // printed even for 0, so an unpaid sale shows it.
        const double cashPart = bayarTabungan > 0 ? std::max(0.0, paid - bayarTabungan) : paid;
        if (bayarTabungan <= 0 || cashPart > 0)
            two(QStringLiteral("Pembayaran"), cashPart);
        if (bayarTabungan > 0)
            two(QStringLiteral("Bayar Tabungan"), bayarTabungan);
    } else {
        b.text(QStringLiteral("Rincian Pembayaran:"), true);
        for (const QVariantMap &p : r.paymentDetails)
            two(QStringLiteral("- ") + V::text(p, QStringLiteral("jenis_kas")),
                V::number(p, QStringLiteral("nominal"), 0));
        // Savings get a row of their own beside the listed payments. "Total Bayar" is the paid
        // amount of the request, not a sum of these rows.
        if (bayarTabungan > 0)
            two(QStringLiteral("- Tabungan"), bayarTabungan);
        two(QStringLiteral("Total Bayar"), paid, true);
    }
    if (change > 0)
        two(QStringLiteral("Kembalian"), change);
    if (keTabungan > 0)
        two(QStringLiteral("Masuk Tabungan"), keTabungan);
    // The balance is shown only when it is known and this sale took from savings or added to them.
    if (r.sisaSaldoTabungan && (bayarTabungan > 0 || keTabungan > 0))
        two(QStringLiteral("Saldo Tabungan"), V::amount(*r.sisaSaldoTabungan, "sisaSaldoTabungan"), true);
    // What the customer still owes, old debt included: 100000 + 50000 - 120000 leaves 30000. Zero
    // or a negative result, as after an overpayment, prints nothing.
    const double hutangAkhir = total + hutangLama - paid;
    if (hutangAkhir > 0)
        two(QStringLiteral("Hutang Akhir"), hutangAkhir);

    b.rule();
    b.text(QStringLiteral("Tgl: ") + date + u' ' + time);
    // The line above keeps the time of the sale; this one adds the moment of the reprint, so the
    // two cannot be confused.
    if (r.dicetakUlang.isValid())
        b.text(QStringLiteral("Dicetak ulang: ") + r.dicetakUlang.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")));

    const QString methods = V::paymentMethods(r.jenisKas, r.paymentDetails, paid, bayarTabungan);
    if (!methods.isEmpty())
        b.text(QStringLiteral("Pembayaran: ") + methods);

    // Blank notes are skipped, but a real note is printed as it was entered, without trimming.
    if (!r.catatanNota.trimmed().isEmpty()) {
        b.rule();
        b.text(QStringLiteral("Catatan:"), true);
        b.text(r.catatanNota);
    }

    // One rented line is enough to print the contract block, even if the request itself is not
    // marked as a rental.
    if (r.isTransaksiSewa || anySewa) {
        b.rule();
        b.text(QStringLiteral("*** DATA KONTRAK SEWA ***"), true, A::Center);
        if (!r.waktuAmbilSewa.isEmpty())
            b.text(QStringLiteral("Ambil   : ") + V::fmtWaktu(r.waktuAmbilSewa));
        if (!r.waktuKembaliRencana.isEmpty())
            b.text(QStringLiteral("Kembali : ") + V::fmtWaktu(r.waktuKembaliRencana), true);
        if (!r.waktuKembaliAktual.isEmpty())
            b.text(QStringLiteral("Aktual  : ") + V::fmtWaktu(r.waktuKembaliAktual));
        if (!r.jenisJaminan.isEmpty())
            b.text(QStringLiteral("Jaminan : ") + r.jenisJaminan);
        if (!r.detailJaminan.trimmed().isEmpty())
            b.text(QStringLiteral("Detail  : ") + r.detailJaminan.trimmed());
        if (denda > 0)
            two(QStringLiteral("Denda Sewa"), denda, true);
        // Only the exact text "selesai" counts as returned. Any other status, an empty one
        // included, prints as still rented.
        b.text(QStringLiteral("Status  : ")
                + (r.statusSewa == QLatin1String("selesai") ? QStringLiteral("SELESAI (DIKEMBALIKAN)")
                                                            : QStringLiteral("SEDANG DISEWA")),
            true);
        // Space for two signatures. Both rows go through formatKananKiri at the same width, which
        // keeps each label and its dotted line at the same edge.
        b.feed(1);
        b.text(formatKananKiri(QStringLiteral("Penyewa"), QStringLiteral("Zorvo"), w), true);
        b.feed(2);
        b.text(formatKananKiri(QStringLiteral("(..........)"), QStringLiteral("(..........)"), w));
        b.rule();
    }

    if (!toko.footer.isEmpty()) {
        b.feed(1);
        b.text(toko.footer, false, A::Center);
    }
    // Leaves room to tear the paper by hand. When auto cut is off, documentEnd adds no feed after
    // this.
    b.feed(3);
}

// Lists what to prepare and carries no prices. It starts with its own reset, so it can follow a
// receipt in the same job or stand alone. An empty item list still prints the heading and the
// closing line; the callers that add a slip to a receipt check for that first.
void PrinterHelper::buildNotaDapurBytes(EscPosBuilder &b, const QString &catatanNota, const QList<ReceiptItem> &items,
    const QString &time, const QString &customerName, const QString &invoiceNumber, const QString &date)
{
    b.reset();
    b.text(QStringLiteral("*** NOTA DAPUR / ORDER ***"), true, A::Center);
    b.feed(1);
    b.rule();
    b.text(QStringLiteral("No Faktur : ") + invoiceNumber, true);
    b.text(QStringLiteral("Waktu     : ") + date + u' ' + time);
    // The name is printed as given, without the V::customerShown filter that the receipt uses.
    if (!customerName.trimmed().isEmpty())
        b.text(QStringLiteral("Meja/Plgn : ") + customerName, true);
    b.rule();
    for (const ReceiptItem &item : items) {
        const double qty = V::required(item, QStringLiteral("jumlah"));
        const QString unit = trimmedText(item, "satuan", QStringLiteral("PCS"));
        b.text(QStringLiteral("[ ") + V::quantity(qty) + u' ' + unit + QStringLiteral(" ] ")
                + V::text(item, QStringLiteral("nama_produk"), QStringLiteral("-")),
            true);
        const QString note = trimmedText(item, "catatan");
        // Item notes are bold here, unlike on the receipt, and the worker line below is not.
        if (!note.isEmpty())
            b.text(QStringLiteral("  >> Catatan: ") + V::text(item, QStringLiteral("catatan")), true);
        const QString worker = trimmedText(item, "nama_pekerja");
        if (!worker.isEmpty())
            b.text(QStringLiteral("  >> Pekerja: ") + V::text(item, QStringLiteral("nama_pekerja")));
        b.feed(1);
    }
    b.rule();
    // The note for the whole order comes after the items and is closed by a second rule, which
    // appears only when there is a note.
    if (!catatanNota.trimmed().isEmpty()) {
        b.text(QStringLiteral("Catatan Pesanan:"), true);
        b.text(catatanNota);
        b.rule();
    }
    b.text(QStringLiteral("--- Mohon Segera Diproses ---"), false, A::Center);
    b.feed(3);
}
