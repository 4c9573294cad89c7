// The stock, savings and rental slips of the receipt printer.
#include "printer_helper.h"

#include "print_feedback.h"
#include "print_values.h"

#include <QSettings>

#include <cmath>
#include <exception>
#include <functional>

namespace {

using A = EscPosBuilder::Align;
using S = EscPosBuilder::Size;
using Column = EscPosBuilder::Column;
namespace V = PrintValues;

// Halves round away from zero, so 2.5 gives "3" and -2.5 gives "-3". The value has to fit a 64-bit
// integer, because llround gives no defined result beyond that.
QString whole(double value)
{
    return QString::number(std::llround(value));
}

// Dashed date of the two stock slips; the savings and rental slips format theirs with slashes.
QString stamp(const QDateTime &now)
{
    return now.toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

// The feed comes before the cut so that the last printed lines are past the blade. It also runs
// with auto-cut off, which leaves blank paper to tear at.
void slipEnd(EscPosBuilder &b, const PrinterHelper::SlipFrame &f, int feed)
{
    b.feed(feed);
    if (f.autoCut)
        b.cut(f.cutMode);
}

// Registers the receipt printer, builds and queues one slip, and reports.
void printSlip(const QString &busyText, const QString &document, const QString &success, const QString &errorPrefix,
    const std::function<QByteArray(const PrinterHelper::SlipFrame &)> &build)
{
    PrintFeedback &feedback = PrintFeedback::current();
    // Declared outside the try block, so it lives until after the toast on each path, the early
    // return included.
    PrintBusy busy(busyText);
    try {
        // Checked before anything is built. Without a printer the user gets this fixed message,
        // not one that starts with errorPrefix.
        if (!PrinterHelper::connectToSavedPrinter(PrinterRole::Cashier)) {
            feedback.toast(
                QStringLiteral("❌ Printer belum disetting atau tidak terhubung!"), PrintFeedback::Kind::Error);
            return;
        }
        // The whole slip is built before a byte is sent, so an exception from the frame or from a
        // builder leaves nothing half printed.
        const QByteArray bytes = build(PrinterHelper::readSlipFrame());
        // A false result is turned into an exception so that it is reported with errorPrefix like
        // the other failures.
        if (!PrinterHelper::sendRawBytes(bytes, PrinterRole::Cashier, document))
            throw PrintError(QStringLiteral("printer USB tidak tersedia"));
        feedback.toast(success, PrintFeedback::Kind::Success);
    } catch (const std::exception &e) {
        // The message is decoded as UTF-8, so text put into an exception must be UTF-8 as well.
        feedback.toast(errorPrefix + QString::fromUtf8(e.what()), PrintFeedback::Kind::Error);
    } catch (...) {
        // Stops exceptions of other types too, so that none travels on into the caller.
        feedback.toast(errorPrefix + QStringLiteral("kesalahan tidak dikenal"), PrintFeedback::Kind::Error);
    }
}

} // namespace

// Gathers paper, cut settings, shop details and the time once per slip. The builders take these
// from the frame, so one can be run with a hand-made frame and a fixed time.
PrinterHelper::SlipFrame PrinterHelper::readSlipFrame()
{
    const CopySettings c = readCopySettings();
    const QSettings s;
    SlipFrame f;
    // With nothing saved the paper is 58 mm, and fromSetting also turns each value other than "80"
    // into 58 mm.
    f.paper = Papers::fromSetting(s.value(QLatin1String(PrinterKeys::paperSize), QStringLiteral("58")).toString());
    f.autoCut = c.autoCut;
    f.cutMode = c.cutMode;
    f.toko = getInfoToko();
    f.now = PrintClock::now();
    return f;
}

// --- Stock slips ---

QByteArray PrinterHelper::buildStokMenipisBytes(
    const SlipFrame &f, const QList<QVariantMap> &items, const QString &userName, double defaultThreshold)
{
    // Lists each item as a bold name above a row with its stock and its limit, then the number of
    // items and the shop's footer.
    EscPosBuilder b(f.paper);
    b.reset();
    storeHeader(b, f.toko, true, QStringLiteral("HP: "));
    b.rule();
    b.text(QStringLiteral("LAPORAN STOK MENIPIS"), true, A::Center);
    b.text(QStringLiteral("Dicetak oleh: ") + userName, false, A::Center);
    b.text(QStringLiteral("Tanggal: ") + stamp(f.now), false, A::Center);
    b.rule();
    // The limit for items without a batas_stok of their own: with a default of 5, such an item is
    // listed with 5. It is converted once, ahead of the loop.
    const double fallback = V::amount(defaultThreshold, "batas_stok");
    for (const QVariantMap &item : items) {
        b.text(V::text(item, QStringLiteral("nama"), QStringLiteral("-")), true);
        // The two column widths are 6 and 6. In each row of these slips they add up to 12, so
        // widening one column means narrowing the other.
        b.row({ Column { QStringLiteral("Stok: ") + whole(V::number(item, QStringLiteral("current_stock"), 0)), 6 },
            Column { QStringLiteral("Batas: ") + whole(V::number(item, QStringLiteral("batas_stok"), fallback)), 6,
                A::Right } });
    }
    b.rule();
    // Counts the entries of the list, not the pieces in stock. An empty list still prints a slip,
    // with 0 here.
    b.text(QStringLiteral("Total Item: ") + QString::number(items.size()), false, A::Center);
    // The blank line belongs to the footer, so a shop without a footer gets neither.
    if (!f.toko.footer.isEmpty()) {
        b.feed(1);
        b.text(f.toko.footer, false, A::Center);
    }
    slipEnd(b, f, 2);
    return b.bytes();
}

// Builds a shopping list with a tick box per item and an estimated cost. A missing shop name or
// supplier drops its line and gets no substitute text.
QByteArray PrinterHelper::buildDaftarKulakanBytes(
    const SlipFrame &f, const QList<QVariantMap> &items, const QString &supplierName)
{
    EscPosBuilder b(f.paper);
    b.reset();
    if (!f.toko.nama.isEmpty())
        b.text(f.toko.nama, true, A::Center);
    b.rule();
    b.text(QStringLiteral("DAFTAR BELANJA KULAKAN (PO)"), true, A::Center);
    if (!supplierName.isEmpty())
        b.text(QStringLiteral("Pemasok: ") + supplierName, false, A::Center);
    b.text(QStringLiteral("Tanggal: ") + stamp(f.now), false, A::Center);
    b.rule();
    double sum = 0;
    for (const QVariantMap &item : items) {
        const double stock = V::number(item, QStringLiteral("current_stock"), 0);
        // An item without an order quantity counts as one piece, in the printed line and in the
        // estimate.
        const double qty = V::number(item, QStringLiteral("order_qty"), 1);
        // The unit is looked up in three steps: satuan_nama, then satuan, then "PCS". An empty
        // satuan_nama is treated like a missing one.
        QString unit = V::text(item, QStringLiteral("satuan_nama"));
        if (unit.isEmpty())
            unit = V::text(item, QStringLiteral("satuan"), QStringLiteral("PCS"));
        // Quantity times purchase price: 3 pieces at 12000 give 36000, which is printed on the
        // item's row and added to the total. Without a price the item adds 0.
        const double estimate = qty * V::number(item, QStringLiteral("harga_modal"), 0);
        sum += estimate;
        b.text(QStringLiteral("[ ] ") + V::text(item, QStringLiteral("nama"), QStringLiteral("-")), true);
        b.row({ Column {
                    QStringLiteral("Sisa:") + whole(stock) + QStringLiteral(" | Beli:") + whole(qty) + u' ' + unit, 7 },
            Column { V::rupiah(estimate), 5, A::Right } });
    }
    b.rule();
    // The number in brackets is how many entries the list has, not the sum of the quantities.
    b.row({ Column { QStringLiteral("Total (") + QString::number(items.size()) + QStringLiteral(" Macam):"), 6, A::Left,
                true },
        Column { V::rupiah(sum), 6, A::Right, true } });
    slipEnd(b, f, 2);
    return b.bytes();
}

// The lambda captures the arguments by reference. That holds because printSlip calls it before
// returning; if building were ever deferred, they would have to be copied.
void PrinterHelper::cetakStokMenipis(const QList<QVariantMap> &items, const QString &userName, double defaultThreshold)
{
    printSlip(QStringLiteral("Mencetak..."), QStringLiteral("stok-menipis"), QStringLiteral("Berhasil mencetak"),
        QStringLiteral("❌ Gagal mencetak: "),
        [&](const SlipFrame &f) { return buildStokMenipisBytes(f, items, userName, defaultThreshold); });
}

// Differs from the low-stock slip in its texts, its document name and its builder; the connection,
// sending and error handling are those of printSlip.
void PrinterHelper::cetakDaftarKulakan(const QList<QVariantMap> &items, const QString &supplierName)
{
    printSlip(QStringLiteral("Mencetak Daftar Kulakan..."), QStringLiteral("kulakan"),
        QStringLiteral("✅ Daftar belanja berhasil dicetak"), QStringLiteral("❌ Gagal mencetak: "),
        [&](const SlipFrame &f) { return buildDaftarKulakanBytes(f, items, supplierName); });
}

// --- Savings slip ---

QByteArray PrinterHelper::buildBuktiTabunganBytes(const SlipFrame &f, const TabunganSlip &t)
{
    EscPosBuilder b(f.paper);
    // The line width follows the paper in the frame, and formatKananKiri needs it to set a left
    // and a right text on one line.
    const int w = b.charsPerLine();
    auto two = [&](const QString &left, const QString &right, bool bold = false) {
        b.text(formatKananKiri(left, right, w), bold);
    };
    // Decides both the title and the sign of the amount. Letter case is ignored, so "tarik" is a
    // withdrawal, while each other value, an empty one included, prints as a deposit.
    const bool tarik = t.jenis.toUpper() == QLatin1String("TARIK");
    b.reset();
    // This slip falls back to "TOKO" when the shop has no name, so its tall heading is not blank.
    b.text(f.toko.nama.isEmpty() ? QStringLiteral("TOKO") : f.toko.nama, true, A::Center, S::Tall);
    if (!f.toko.alamat.isEmpty())
        b.text(f.toko.alamat, false, A::Center);
    if (!f.toko.hp.isEmpty())
        b.text(QStringLiteral("Telp: ") + f.toko.hp, false, A::Center);
    b.rule();
    b.text(tarik ? QStringLiteral("PENARIKAN TABUNGAN") : QStringLiteral("SETORAN TABUNGAN"), true, A::Center);
    b.rule();
    // A date handed in is printed as it stands; an empty one is replaced by the time in the frame.
    two(QStringLiteral("Tanggal"),
        t.tanggal.isEmpty() ? f.now.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : t.tanggal);
    two(QStringLiteral("Pelanggan"), t.namaPelanggan);
    if (!t.noHp.isEmpty())
        two(QStringLiteral("No. HP"), t.noHp);
    two(QStringLiteral("Metode"), t.metode);
    b.rule();
    // Opening balance, amount and closing balance are three separate inputs. Nothing is added up
    // here, so the caller has to pass figures that agree.
    two(QStringLiteral("Saldo Awal"), V::rupiah(V::amount(t.saldoAwal, "saldo awal")));
    // The sign is put in front of the formatted text below, so the amount is expected as a
    // positive number for withdrawals too.
    const QString nominal = V::rupiah(V::amount(t.nominal, "nominal"));
    if (tarik)
        two(QStringLiteral("Nominal Tarik"), u'-' + nominal, true);
    else
        two(QStringLiteral("Nominal Setor"), u'+' + nominal, true);
    b.rule();
    two(QStringLiteral("Saldo Akhir"), V::rupiah(V::amount(t.saldoAkhir, "saldo akhir")), true);
    // Trimmed before the test, so a note of nothing but spaces prints no line.
    if (!t.catatan.trimmed().isEmpty())
        b.text(QStringLiteral("Catatan: ") + t.catatan.trimmed());
    b.feed(1);
    b.text(QStringLiteral("Terima kasih atas kepercayaan Anda"), false, A::Center);
    slipEnd(b, f, 3);
    return b.bytes();
}

// Prints the slip's figures as given and changes no balance; a failed print is reported by toast
// and not returned to the caller.
void PrinterHelper::cetakBuktiTabungan(const TabunganSlip &slip)
{
    printSlip(QStringLiteral("Mencetak bukti tabungan..."), QStringLiteral("tabungan"),
        QStringLiteral("✅ Bukti tabungan berhasil dicetak"), QStringLiteral("❌ Gagal mencetak bukti tabungan: "),
        [&](const SlipFrame &f) { return buildBuktiTabunganBytes(f, slip); });
}

// --- Rental return slip ---

QByteArray PrinterHelper::buildBuktiPengembalianBytes(const SlipFrame &f, const PengembalianSlip &p)
{
    // Works in three parts: the contract's details, the units returned together with the charges
    // found among the items, and then the money. The charges must be collected before the totals
    // can be printed.
    EscPosBuilder b(f.paper);
    const int w = b.charsPerLine();
    auto two = [&](const QString &left, double value, bool bold = false) {
        b.text(formatKananKiri(left, V::rupiah(value), w), bold);
    };
    const QVariantMap &row = p.penjualan;
    // Shows "-" for a missing value, so that the label does not stand alone.
    auto field = [&](const char *key) { return V::text(row, QLatin1String(key), QStringLiteral("-")); };

    b.reset();
    storeHeader(b, f.toko, false, QStringLiteral("HP: "));
    b.rule();
    b.text(QStringLiteral("*** BUKTI PENGEMBALIAN SEWA ***"), true, A::Center);
    b.rule();
    b.text(QStringLiteral("No Faktur : ") + field("no_faktur"));
    b.text(QStringLiteral("Penyewa   : ") + field("nama"));
    b.text(QStringLiteral("No HP     : ") + field("no_hp"));
    b.text(QStringLiteral("Ambil     : ") + V::fmtWaktu(V::text(row, QStringLiteral("waktu_ambil_sewa"))));
    b.text(QStringLiteral("Batas Kbl : ") + V::fmtWaktu(V::text(row, QStringLiteral("waktu_kembali_rencana"))));
    // Without a stored return time the return is taken to happen now, and the frame's time is
    // printed.
    const QString actual = V::text(row, QStringLiteral("waktu_kembali_aktual"));
    b.text(QStringLiteral("Kembali   : ")
            + (actual.isEmpty() ? f.now.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : V::fmtWaktu(actual)),
        true);
    b.rule();
    b.text(QStringLiteral("Unit Dikembalikan:"), true);
    // What the return charged stands on lines without a product once it is
    // stored; a fresh proof gets them from the sheet.
    QList<std::pair<QString, double>> charges;
    for (const ReceiptItem &item : p.items) {
        // A sale can mix rented and sold goods; the sold ones are not part of a return.
        if (!V::flag(item, QStringLiteral("is_sewa")))
            continue;
        // A product id of 0 marks a charge and not a unit. A missing id defaults to 1, so such an
        // item is still listed as a returned unit.
        if (V::number(item, QStringLiteral("id_produk"), 1) == 0) {
            charges.append({ V::text(item, QStringLiteral("nama_produk"), QStringLiteral("Biaya")),
                V::number(item, QStringLiteral("subtotal"), 0) });
            continue;
        }
        // The duration is the first rental plus its extensions, cut to a whole number after
        // adding: 3 and 2 print as 5, and 1.5 and 1.5 print as 3.
        b.text(QStringLiteral("- ") + V::text(item, QStringLiteral("nama_produk"), QStringLiteral("-"))
            + QStringLiteral(" (") + V::quantity(V::number(item, QStringLiteral("jumlah"), 1)) + u' '
            + V::text(item, QStringLiteral("satuan"), QStringLiteral("Unit")) + QStringLiteral(" / ")
            + V::quantity(std::trunc(V::number(item, QStringLiteral("durasi_sewa"), 1)
                + V::number(item, QStringLiteral("durasi_perpanjangan"), 0)))
            + u' ' + V::text(item, QStringLiteral("satuan_durasi"), QStringLiteral("Hari")) + u')');
    }
    b.rule();
    const double sisa = V::amount(p.sisaSewa, "sisa sewa");
    // The sheet's fine and extra cost are used only when the items held no charges. Adding both
    // would count the same money twice on a reprint.
    if (charges.isEmpty()) {
        if (const double denda = V::amount(p.denda, "denda"); denda > 0)
            charges.append({ QStringLiteral("Denda Keterlambatan"), denda });
        if (const double extra = V::amount(p.biayaTambahan, "biaya tambahan"); extra > 0)
            charges.append({ p.labelBiayaTambahan.trimmed().isEmpty() ? QStringLiteral("Biaya Tambahan")
                                                                      : p.labelBiayaTambahan.trimmed(),
                extra });
    }
    // With 50000 of rent still due, a fine of 20000 and an extra cost of 10000, charged is 30000
    // and the total paid at return is 80000.
    double charged = 0;
    for (const auto &charge : std::as_const(charges))
        charged += charge.second;
    // Shown for reference: the contract total is not part of the amount paid at return below.
    two(QStringLiteral("Total Kontrak Sewa"), V::number(row, QStringLiteral("total"), 0));
    if (sisa > 0)
        two(QStringLiteral("Pelunasan Sisa Sewa"), sisa);
    for (const auto &charge : std::as_const(charges))
        two(charge.first, charge.second, true);
    two(QStringLiteral("Total Bayar Saat Kembali"), sisa + charged, true);
    // The cash method is left out when no money changed hands, though the total above is printed
    // even at zero.
    if (sisa + charged > 0)
        b.text(QStringLiteral("Metode Kas: ") + p.jenisKas);
    b.rule();
    const QString detail = V::text(row, QStringLiteral("detail_jaminan")).trimmed();
    b.text(QStringLiteral("Jaminan Dikembalikan: ") + field("jenis_jaminan")
            + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'),
        true);
    // Settled only when nothing of the contract, nor of its extensions, is
    // still owed.
    const double owed
        = std::max(0.0, V::number(row, QStringLiteral("total"), 0) - V::number(row, QStringLiteral("bayar"), 0))
        + V::number(row, QStringLiteral("sisa_perpanjangan"), 0);
    // With a total of 300000, 250000 paid and 20000 open on extensions, owed is 50000 + 20000 =
    // 70000. An overpaid contract counts as 0 and does not reduce the extension debt. Remainders
    // under half a rupiah, such as rounding leftovers of double arithmetic, count as settled.
    b.text(owed >= 0.5 ? QStringLiteral("Status Kontrak: SELESAI, SISA ") + V::rupiah(owed)
                       : QStringLiteral("Status Kontrak: SELESAI & LUNAS"),
        true);
    if (!p.catatan.trimmed().isEmpty())
        b.text(QStringLiteral("Catatan: ") + p.catatan);
    b.feed(1);
    // The captions and the dotted lines use the same width, so they sit above each other; the feed
    // between them is the room to sign.
    b.text(formatKananKiri(QStringLiteral("Penyewa"), QStringLiteral("Petugas"), w), true);
    b.feed(2);
    b.text(formatKananKiri(QStringLiteral("(..........)"), QStringLiteral("(..........)"), w));
    slipEnd(b, f, 3);
    return b.bytes();
}

// Serves a fresh return and a reprint alike, as the builder tells them apart by the stored return
// time and the charge lines.
void PrinterHelper::cetakBuktiPengembalianSewa(const PengembalianSlip &slip)
{
    printSlip(QStringLiteral("Mencetak Bukti Pengembalian..."), QStringLiteral("pengembalian"),
        QStringLiteral("✅ Bukti pengembalian berhasil dicetak"), QStringLiteral("❌ Gagal mencetak bukti kembali: "),
        [&](const SlipFrame &f) { return buildBuktiPengembalianBytes(f, slip); });
}

// --- Rental extension slip ---

QByteArray PrinterHelper::buildBuktiPerpanjanganBytes(const SlipFrame &f, const PerpanjanganSlip &p)
{
    EscPosBuilder b(f.paper);
    const int w = b.charsPerLine();
    auto two = [&](const QString &left, const QString &right, bool bold = false) {
        b.text(formatKananKiri(left, right, w), bold);
    };
    // All amounts are converted before the layout starts, because the total and the unpaid rest
    // are worked out from them.
    const double fee = V::amount(p.biayaPerpanjangan, "biaya perpanjangan");
    const double extra = V::amount(p.biayaTambahan, "biaya tambahan");
    const double cash = V::amount(p.bayarTunai, "bayar tunai");
    const double savings = V::amount(p.bayarTabungan, "bayar tabungan");
    const double total = fee + extra;

    b.reset();
    b.text(f.toko.nama.isEmpty() ? QStringLiteral("TOKO") : f.toko.nama, true, A::Center, S::Tall);
    if (!f.toko.alamat.isEmpty())
        b.text(f.toko.alamat, false, A::Center);
    b.rule();
    b.text(QStringLiteral("BUKTI PERPANJANGAN SEWA"), true, A::Center);
    b.rule();
    two(QStringLiteral("Faktur"), p.noFakturPerpanjangan);
    two(QStringLiteral("Kontrak"), p.noFakturKontrak);
    two(QStringLiteral("Tanggal"), f.now.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    two(QStringLiteral("Penyewa"), p.namaPenyewa);
    // "00000" is treated as no phone number, just like an empty one.
    if (!p.noHp.isEmpty() && p.noHp != QLatin1String("00000"))
        two(QStringLiteral("No. HP"), p.noHp);
    b.rule();
    b.text(p.namaUnit, true);
    // The added duration and its fee share one line, with the plus sign showing that the time
    // comes on top of the contract's.
    two(u'+' + V::quantity(V::amount(p.durasiTambah, "durasi")) + u' ' + p.satuanDurasi, V::rupiah(fee));
    if (extra > 0) {
        const QString label = p.labelBiayaTambahan.trimmed();
        two(label.isEmpty() ? QStringLiteral("Biaya Tambahan") : label, V::rupiah(extra));
    }
    two(QStringLiteral("Jatuh Tempo Baru"), p.jatuhTempoBaru);
    b.rule();
    two(QStringLiteral("TOTAL"), V::rupiah(total), true);
    if (cash > 0)
        two(QStringLiteral("Bayar (") + p.jenisKas + u')', V::rupiah(cash));
    if (savings > 0)
        two(QStringLiteral("Bayar Tabungan"), V::rupiah(savings));
    // The balance is optional, so it is tested before it is dereferenced. It is printed only when
    // savings paid part of the bill.
    if (p.saldoTabungan && savings > 0)
        two(QStringLiteral("Saldo Tabungan"), V::rupiah(V::amount(*p.saldoTabungan, "saldo tabungan")));
    // A fee of 100000 and an extra cost of 20000 make 120000; with 50000 in cash and 30000 from
    // savings, 40000 is left. Full payment or overpayment prints no line.
    const double rest = total - (cash + savings);
    if (rest > 0)
        two(QStringLiteral("Sisa Tagihan"), V::rupiah(rest), true);
    if (!p.catatan.trimmed().isEmpty())
        b.text(QStringLiteral("Catatan: ") + p.catatan.trimmed());
    b.feed(1);
    b.text(QStringLiteral("Terima kasih"), false, A::Center);
    slipEnd(b, f, 3);
    return b.bytes();
}

// Like the other print functions it returns nothing: success and failure reach the user as a toast
// from printSlip.
void PrinterHelper::cetakBuktiPerpanjanganSewa(const PerpanjanganSlip &slip)
{
    printSlip(QStringLiteral("Mencetak bukti perpanjangan..."), QStringLiteral("perpanjangan"),
        QStringLiteral("✅ Bukti perpanjangan berhasil dicetak"),
        QStringLiteral("❌ Gagal mencetak bukti perpanjangan: "),
        [&](const SlipFrame &f) { return buildBuktiPerpanjanganBytes(f, slip); });
}
