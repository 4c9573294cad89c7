/*
 * Checks what the printed documents say and which printer they reach. Most tests save preferences,
 * print through PrinterHelper to loopback listeners, wait until the manager's queue is empty and
 * decode the received bytes into text lines, where a leading ~ marks a command and a bracket such
 * as [C B] the alignment and style of a text. The tests for conditional lines and return proofs
 * call the byte builders directly, with a fixed time and no printer. The decoded lines are then
 * compared with golden files, with document outlines or with expected lines.
 */
#include "escpos_decoder.h"
#include "loopback_printer.h"
#include "print_fixture.h"
#include "sample_documents.h"
#include "test_registry.h"

#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"

#include <QSettings>
#include <QTest>

#include <algorithm>
#include <functional>

// Makes the type known to the meta-type system, so that the payment tests can keep a whole request
// in a table column and fetch it.
Q_DECLARE_METATYPE(StrukRequest)

using zt_print::saveTcpPrinter;
using zt_print::setPref;

namespace {

// Waits for the manager's queue, not for the listener, which may still have bytes to read. On a
// time-out the macro returns from this function and not from the calling test, which goes on to
// its next check with the failure recorded.
void waitIdle()
{
    QTRY_COMPARE_WITH_TIMEOUT(PrinterConnectionManager::instance().pendingJobs(), 0, 5000);
}

// The documents on a decoded job, in order: struk, arsip, dapur, sobek, cut.
QString outline(const QByteArray &bytes)
{
    // A document is named after the first text line that follows a reset; command lines in between
    // are passed over. The lines "~reset", "[C] Toko", the tear mark, "~reset", "SALINAN ARSIP",
    // "~cut" give "struk sobek arsip cut". No bytes give an empty outline, which is how the tables
    // say that a printer got nothing.
    const QStringList lines = decodeEscPos(bytes).lines;
    QStringList out;
    bool afterReset = false;
    for (const QString &l : lines) {
        // Only sets the flag. A reset that no text follows adds no document, and two resets in a
        // row count as one.
        if (l == QLatin1String("~reset")) {
            afterReset = true;
            continue;
        }
        if (l.startsWith(QLatin1String("~cut")))
            out << QStringLiteral("cut");
        else if (l.contains(QLatin1String("[ POTONG / SOBEK DI SINI ]")))
            out << QStringLiteral("sobek");
        // Cuts and tear marks are noted above this check, so they count wherever they stand, while
        // later text of the same document is ignored.
        if (!afterReset || l.startsWith(u'~'))
            continue;
        afterReset = false;
        if (l.contains(QLatin1String("SALINAN ARSIP")))
            out << QStringLiteral("arsip");
        else if (l.contains(QLatin1String("NOTA DAPUR")))
            out << QStringLiteral("dapur");
        else
            out << QStringLiteral("struk");
    }
    return out.join(u' ');
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which runs once per
// row. The feedback member collects the messages of the print calls, and the tests compare it as a
// whole list, so one message too many fails as well.
class TstPrintDocuments : public PrintTestCase {
    Q_OBJECT

private slots:
    void documentsOnBothPapers_data();
    void documentsOnBothPapers();
    void copiesAndRouting_data();
    void copiesAndRouting();
    void receiptFailures_data();
    void receiptFailures();
    void outsideTextNeverStopsTheReceipt();
    void slipFitsItsPaper();
    void conditionalLines_data();
    void conditionalLines();
    void paymentNamesWhatTookTheMoney_data();
    void paymentNamesWhatTookTheMoney();
    void returnProofStatesWhatWasTaken_data();
    void returnProofStatesWhatWasTaken();
};

// Nine documents on two papers make 18 rows. The row name, such as "receipt-58", is put together
// like the golden file's name in the test. The toasts hold characters outside Latin-1 and so are
// read as UTF-8.
void TstPrintDocuments::documentsOnBothPapers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("toast");
    const QList<std::pair<const char *, const char *>> docs = {
        { "receipt", "✅ Struk dikirim ke printer" },
        { "receipt-copies", "✅ Struk dikirim ke printer" },
        { "instalment", "✅ Struk dikirim ke printer" },
        { "kitchen", "✅ Struk dikirim ke printer" },
        { "stock-low", "Berhasil mencetak" },
        { "restock", "✅ Daftar belanja berhasil dicetak" },
        { "savings", "✅ Bukti tabungan berhasil dicetak" },
        { "rental-return", "✅ Bukti pengembalian berhasil dicetak" },
        { "rental-extension", "✅ Bukti perpanjangan berhasil dicetak" },
    };
    for (const auto &[doc, toast] : docs) {
        for (const char *paper : { "58", "80" }) {
            QTest::addRow("%s-%s", doc, paper)
                << QString::fromLatin1(doc) << QString::fromLatin1(paper) << QString::fromUtf8(toast);
        }
    }
}

// Each document goes the whole way (saved printer, registration, queue,
// socket) and is compared, decoded, with its reviewed golden file.
void TstPrintDocuments::documentsOnBothPapers()
{
    QFETCH(QString, document);
    QFETCH(QString, paper);
    QFETCH(QString, toast);

    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Cashier, printer.port());
    setPref(QStringLiteral("printer_paper_size"), paper);
    setPref(QStringLiteral("toko_nama"), QStringLiteral("Toko Sinar Jaya"));
    setPref(QStringLiteral("toko_alamat"), QStringLiteral("Jl. Merdeka No. 5, Bandung"));
    setPref(QStringLiteral("toko_hp"), QStringLiteral("022-123456"));
    setPref(QStringLiteral("toko_footer"), QStringLiteral("Terima kasih, datang lagi ya!"));
    setPref(QStringLiteral("toko_logo"), zt_print::writeLogo(home().path()));

    // The calls are wrapped in functions so that only the row's own document is printed and only
    // its preferences are set. The keys must match the names in the data table.
    const std::map<QString, std::function<void()>> print = {
        { QStringLiteral("receipt"), [] { PrinterHelper::cetakStruk(samples::fullSale()); } },
        { QStringLiteral("receipt-copies"),
            [] {
                // This row turns on everything that lengthens a receipt: two full sheets, partial
                // cuts and the barcode. The request is then changed to cover old debt and savings,
                // which the plain receipt row leaves as the sample has them.
                setPref(QStringLiteral("printer_cetak_rangkap"), true);
                setPref(QStringLiteral("printer_format_rangkap"), QStringLiteral("lengkap"));
                setPref(QStringLiteral("printer_jumlah_copy_lengkap"), 2);
                setPref(QStringLiteral("printer_auto_cut"), true);
                setPref(QStringLiteral("printer_cut_mode"), QStringLiteral("partial"));
                setPref(QStringLiteral("printer_tampilkan_barcode"), true);
                StrukRequest r = samples::fullSale();
                r.items = r.items.mid(0, 2);
                r.isTransaksiSewa = false;
                r.paymentDetails.clear();
                r.amountPaid = 0;
                r.hutangLama = 50000;
                r.bayarTabungan = 10000;
                r.kembalianKeTabungan = 1000;
                r.sisaSaldoTabungan = 42000;
                r.bayarHutangLama = 20000;
                PrinterHelper::cetakStruk(r);
            } },
        { QStringLiteral("instalment"), [] { PrinterHelper::cetakStruk(samples::instalment()); } },
        { QStringLiteral("kitchen"),
            [] {
                StrukRequest r = samples::fullSale();
                r.onlyDapur = true;
                // An item without a name, with a note of blanks and a quantity given as a
                // floating-point number: the golden file fixes how such a line prints.
                r.items.append(
                    { { QStringLiteral("jumlah"), 3.0 }, { QStringLiteral("catatan"), QStringLiteral("  ") } });
                PrinterHelper::cetakStruk(r);
            } },
        { QStringLiteral("stock-low"),
            [] { PrinterHelper::cetakStokMenipis(samples::lowStock(), QStringLiteral("Admin Toko"), 5); } },
        { QStringLiteral("restock"),
            [] { PrinterHelper::cetakDaftarKulakan(samples::restock(), QStringLiteral("CV Sumber Air")); } },
        { QStringLiteral("savings"), [] { PrinterHelper::cetakBuktiTabungan(samples::withdrawal()); } },
        { QStringLiteral("rental-return"), [] { PrinterHelper::cetakBuktiPengembalianSewa(samples::rentalReturn()); } },
        { QStringLiteral("rental-extension"), [] { PrinterHelper::cetakBuktiPerpanjanganSewa(samples::extension()); } },
    };
    // at() throws for a name that is not in the map, so a row without a print call cannot pass
    // unnoticed.
    print.at(document)();
    QCOMPARE(feedback.toasts, QStringList { toast });
    // The depth must be back at 0 when the print call returns; receiptFailures asks the same of
    // calls that fail.
    QCOMPARE(feedback.depth, 0);
    waitIdle();
    QVERIFY(printer.waitFor(1));
    printer.save(document + u'-' + paper);

    const DecodedPrint decoded = decodeEscPos(printer.received());
    // Comes before the golden comparison, so that a malformed command is reported as such and not
    // as a puzzling difference in text.
    QVERIFY2(decoded.problems.isEmpty(), qPrintable(decoded.problems.join(u'\n')));
    zt_print::compareGolden(document + u'-' + paper, decoded.text());
}

// The last two columns are outlines as outline() writes them: one word per document, with "sobek"
// or "cut" between them. An empty one means that the printer must receive nothing.
void TstPrintDocuments::copiesAndRouting_data()
{
    QTest::addColumn<QVariantMap>("prefs");
    QTest::addColumn<bool>("kitchenPrinter");
    QTest::addColumn<QString>("flags"); // onlyDapur / onlyKonsumen / force
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("kitchen");

    const QVariantMap off;
    // Copies are on without a format key, and the rows below expect a kitchen slip as the copy:
    // that is the default format.
    const QVariantMap dapur = { { QStringLiteral("printer_cetak_rangkap"), true } };
    // The number counts sheets with the customer's own included. The rows expect n - 1 archive
    // copies, held between 1 and 10: 3 gives 2, 1 gives 0 and is raised to 1, 15 gives 14 and is
    // lowered to 10.
    auto lengkap = [](int n, bool cut = false) {
        return QVariantMap { { QStringLiteral("printer_cetak_rangkap"), true },
            { QStringLiteral("printer_format_rangkap"), QStringLiteral("lengkap") },
            { QStringLiteral("printer_jumlah_copy_lengkap"), n }, { QStringLiteral("printer_auto_cut"), cut } };
    };
    // One archive copy here and nine from the loop make ten, after the customer receipt.
    QString ten = QStringLiteral("struk sobek arsip");
    for (int i = 1; i < 10; ++i)
        ten += QStringLiteral(" sobek arsip");

    QTest::newRow("copies off, no kitchen printer") << off << false << QString() << "struk"
                                                    << "";
    QTest::newRow("copies off, kitchen printer") << off << true << QString() << "struk"
                                                 << "dapur";
    QTest::newRow("dapur copy") << dapur << false << QString() << "struk sobek dapur"
                                << "";
    // The copy and the kitchen printer are independent: with both on, the kitchen slip comes out
    // twice, once behind the receipt and once in the kitchen.
    QTest::newRow("dapur copy and kitchen printer") << dapur << true << QString() << "struk sobek dapur"
                                                    << "dapur";
    // With auto-cut a cut takes the place of the tear mark, and one more follows the last
    // document, which has no mark when cutting by hand.
    QTest::newRow("dapur copy, auto-cut") << QVariantMap { { QStringLiteral("printer_cetak_rangkap"), true },
        { QStringLiteral("printer_auto_cut"), true } }
                                          << true << QString() << "struk cut dapur cut"
                                          << "dapur cut";
    QTest::newRow("lengkap 3 sheets") << lengkap(3) << false << QString() << "struk sobek arsip sobek arsip"
                                      << "";
    QTest::newRow("lengkap 1 still one copy") << lengkap(1) << false << QString() << "struk sobek arsip"
                                              << "";
    QTest::newRow("lengkap 15 clamps to ten") << lengkap(15) << false << QString() << ten << "";
    QTest::newRow("lengkap auto-cut") << lengkap(3, true) << true << QString() << "struk cut arsip cut arsip cut"
                                      << "dapur cut";
    // The slip alone goes to the kitchen printer if that is enabled and otherwise to the
    // cashier's, as the next row shows. The copy setting adds nothing to it.
    QTest::newRow("only kitchen slip, kitchen printer") << dapur << true << "onlyDapur"
                                                        << ""
                                                        << "dapur";
    QTest::newRow("only kitchen slip, no kitchen printer") << off << false << "onlyDapur"
                                                           << "dapur"
                                                           << "";
    // Copies and the kitchen printer are both on here, and the flag overrules both.
    QTest::newRow("only customer receipt") << lengkap(3) << true << "onlyKonsumen"
                                           << "struk"
                                           << "";
    // Forcing works with copies switched off, and with no format saved it gives the kitchen slip
    // as the copy.
    QTest::newRow("forced copies") << off << false << "force"
                                   << "struk sobek dapur"
                                   << "";
    // A reloaded sale with nothing added: the kitchen was told when it was
    // first saved, so no kitchen slip goes out, on either printer.
    QTest::newRow("kitchen told already, dapur copy") << dapur << true << "told"
                                                      << "struk"
                                                      << "";
    // Only kitchen slips are held back. The archive copy is a copy of the receipt and still
    // prints.
    QTest::newRow("kitchen told already, lengkap") << lengkap(2) << true << "told"
                                                   << "struk sobek arsip"
                                                   << "";
}

void TstPrintDocuments::copiesAndRouting()
{
    QFETCH(QVariantMap, prefs);
    QFETCH(bool, kitchenPrinter);
    QFETCH(QString, flags);
    QFETCH(QString, cashier);
    QFETCH(QString, kitchen);

    LoopbackPrinter cashierPrinter;
    LoopbackPrinter kitchenPrinterListener;
    saveTcpPrinter(PrinterRole::Cashier, cashierPrinter.port());
    // The kitchen address is saved in every row and only the switch below changes, so the rows
    // with false show that a saved address alone sends nothing to the kitchen.
    saveTcpPrinter(PrinterRole::Kitchen, kitchenPrinterListener.port());
    setPref(QStringLiteral("printer_kitchen_enabled"), kitchenPrinter);
    for (auto it = prefs.cbegin(); it != prefs.cend(); ++it)
        setPref(it.key(), it.value());

    StrukRequest r = samples::fullSale();
    r.onlyDapur = flags == QLatin1String("onlyDapur");
    r.onlyKonsumen = flags == QLatin1String("onlyKonsumen");
    r.forceRangkap = flags == QLatin1String("force");
    // An empty list set on purpose means that there is nothing new for the kitchen. The other rows
    // leave the field as the sample made it and do get their slips.
    if (flags == QLatin1String("told"))
        r.dapurItems = QList<ReceiptItem> {};
    PrinterHelper::cetakStruk(r);
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("✅ Struk dikirim ke printer") });
    waitIdle();
    QCOMPARE(outline(cashierPrinter.received()), cashier);
    QCOMPARE(outline(kitchenPrinterListener.received()), kitchen);
}

// The test reads the setup names by their beginning and end: a leading "onlyDapur" sets the flag,
// a trailing "bluetooth-kitchen" saves the unreachable kitchen printer. A new name must fit that
// scheme.
void TstPrintDocuments::receiptFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("receiptSent");

    QTest::newRow("no receipt printer") << "none"
                                        << QStringList { QStringLiteral(
                                               "❌ Printer belum disetting atau tidak terhubung!") }
                                        << false;
    QTest::newRow("kitchen printer missing for the kitchen slip")
        << "onlyDapur-bluetooth-kitchen"
        << QStringList { QStringLiteral("❌ Printer Dapur belum disetting atau tidak terhubung!") } << false;
    // The same missing printer as in the row above, but here the receipt can still print, so it is
    // a warning, shown before the success message, and not a failure.
    QTest::newRow("kitchen printer not connected")
        << "bluetooth-kitchen"
        << QStringList { QStringLiteral("⚠️ Struk zorvo tercetak, Printer Dapur tidak terhubung"),
               QStringLiteral("✅ Struk dikirim ke printer") }
        << true;
    QTest::newRow("a quantity that is not a number")
        << "bad-item" << QStringList { QStringLiteral("❌ Gagal mencetak: nilai 'jumlah' bukan angka") } << false;
    QTest::newRow("an amount that is not a number")
        << "nan-total" << QStringList { QStringLiteral("❌ Gagal mencetak: nilai 'total' bukan angka") } << false;
}

void TstPrintDocuments::receiptFailures()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, toasts);
    QFETCH(bool, receiptSent);

    LoopbackPrinter printer;
    StrukRequest r = samples::fullSale();
    if (setup != QLatin1String("none"))
        saveTcpPrinter(PrinterRole::Cashier, printer.port());
    // Matches both kitchen rows. No printer type is saved, so the address is taken for a Bluetooth
    // one, which the tests expect to be unavailable.
    if (setup.endsWith(QLatin1String("bluetooth-kitchen"))) {
        setPref(QStringLiteral("printer_kitchen_enabled"), true);
        setPref(QStringLiteral("printer_kitchen_address"), QStringLiteral("66:22:B3:00:11:22"));
    }
    r.onlyDapur = setup.startsWith(QLatin1String("onlyDapur"));
    // Needs a sample sale of at least two items. The bad value sits in the second one, and still
    // nothing may be printed, not even the part before it.
    if (setup == QLatin1String("bad-item"))
        r.items[1][QStringLiteral("jumlah")] = QStringLiteral("setengah");
    // NaN is a valid double, so only a check of the value itself can stop it from reaching the
    // receipt.
    if (setup == QLatin1String("nan-total"))
        r.total = std::numeric_limits<double>::quiet_NaN();

    PrinterHelper::cetakStruk(r);
    QCOMPARE(feedback.toasts, toasts);
    // The busy notice appears exactly once in every row, even where no printer is saved.
    QCOMPARE(feedback.busy, QStringList { QStringLiteral("Mencetak...") });
    QCOMPARE(feedback.depth, 0);
    waitIdle();
    // Most rows expect no bytes at all, and an empty queue does not show that the listener has
    // read everything. The pause gives stray bytes time to turn up.
    QTest::qWait(50);
    QCOMPARE(!printer.received().isEmpty(), receiptSent);
}

// Names come from other devices: an emoji, a curly quote or a control
// character never stops the receipt nor turns into a printer command.
void TstPrintDocuments::outsideTextNeverStopsTheReceipt()
{
    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Cashier, printer.port());
    StrukRequest r;
    // The escape character followed by @ is the printer's reset command. Passed through as it is,
    // a product name could reset the printer in the middle of a receipt.
    r.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Es Teh 🍵 Jumbo’s \x1b@ »Dingin«") },
        { QStringLiteral("jumlah"), 1 }, { QStringLiteral("harga"), 5000 }, { QStringLiteral("subtotal"), 5000 } } };
    r.customerName = QStringLiteral("Ñoño • 李");
    r.invoiceNumber = QStringLiteral("X/1");
    r.total = 5000;
    r.amountPaid = 5000;
    PrinterHelper::cetakStruk(r);
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("✅ Struk dikirim ke printer") });
    waitIdle();
    const DecodedPrint d = decodeEscPos(printer.received());
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    // The emoji takes two UTF-16 units but becomes one question mark, the curly apostrophe a
    // straight one, and the escape character a blank, hence two blanks before the @. The opening
    // guillemet at the end of the name is kept.
    QVERIFY(d.lines.contains(QStringLiteral("[L] Es Teh ? Jumbo's  @ \"Dingin\xAB")));
    // Letters the code page has, such as Ñ, stay as they are; the bullet becomes a full stop and
    // the Chinese character a question mark.
    QVERIFY(d.lines.contains(QStringLiteral("[L] Pelanggan  : \xD1o\xF1o . ?")));
}

// On 58 mm paper a long address and footer (centred lines) come as lines of
// at most 32 characters broken between words, and "è" in the code page the
// job chose.
void TstPrintDocuments::slipFitsItsPaper()
{
    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Cashier, printer.port());
    setPref(QStringLiteral("printer_paper_size"), QStringLiteral("58"));
    setPref(QStringLiteral("toko_nama"), QStringLiteral("Toko Crème"));
    const QString alamat
        = QStringLiteral("Jl. Raya Cibaduyut Gang Sukamaju No. 17, Kecamatan Bojongloa Kidul, Bandung");
    const QString footer
        = QStringLiteral("Barang yang sudah dibeli tidak dapat ditukar atau dikembalikan, terima kasih");
    setPref(QStringLiteral("toko_alamat"), alamat);
    setPref(QStringLiteral("toko_footer"), footer);
    PrinterHelper::cetakStruk(samples::fullSale());
    waitIdle();
    QVERIFY(printer.waitFor(1));
    // The code page is chosen right after the reset, before any text. A reset can put the printer
    // back on its default page, where the byte for "è" may show another character.
    QVERIFY(printer.received().contains(QByteArray("\x1b@\x1bt\x10")));
    const DecodedPrint d = decodeEscPos(printer.received());
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    QVERIFY(std::any_of(
        d.lines.begin(), d.lines.end(), [](const QString &l) { return l.endsWith(QStringLiteral("] Toko Crème")); }));
    QStringList words;
    for (const QString &line : d.lines) {
        // The bracket is left open on purpose, so that both "[C]" and "[C B]" lines are taken.
        if (!line.startsWith(QLatin1String("[C")))
            continue;
        // Skips the bracket and the blank behind it: in "[C B] Toko" the bracket is at 4, so the
        // text starts at 6.
        const QString text = line.mid(line.indexOf(u']') + 2);
        QVERIFY2(text.size() <= 32, qPrintable(line));
        words << text.split(u' ', Qt::SkipEmptyParts);
    }
    // Every word of the address and the footer arrives whole.
    for (const QString &w : alamat.split(u' ') + footer.split(u' '))
        QVERIFY2(words.contains(w), qPrintable(w));
}

// The bytes are built while the table is filled, straight from the builders, so these rows need
// neither a printer nor preferences. Each row changes a sample just enough to make one condition
// true or false.
void TstPrintDocuments::conditionalLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("present"); // lines that must appear, one after the other
    QTest::addColumn<QStringList>("absent"); // line starts that must not

    // Only the time is set. The paper stays at its default, for which the rows expect rules of 32
    // dashes.
    PrinterHelper::SlipFrame f;
    f.now = QDateTime(QDate(2026, 12, 15), QTime(14, 30));
    const QString rule58 = QStringLiteral("[L] ") + QString(32, u'-');

    // The kind of slip hangs on this one field: "setor" changes the heading and drops the
    // withdrawal line. The cleared phone number must take its whole line away, not leave an empty
    // label.
    PrinterHelper::TabunganSlip deposit = samples::withdrawal();
    deposit.jenis = QStringLiteral("setor");
    deposit.noHp.clear();
    QTest::newRow("deposit") << PrinterHelper::buildBuktiTabunganBytes(f, deposit)
                             << QStringList { QStringLiteral("[C B] SETORAN TABUNGAN") }
                             << QStringList { QStringLiteral("[L] No. HP"), QStringLiteral("[L B] Nominal Tarik") };

    // The whole amount moves from cash to savings. "Bayar (" with its bracket is the start of the
    // cash line only, so it does not catch the expected "Bayar Tabungan" line.
    PrinterHelper::PerpanjanganSlip fromSavings = samples::extension();
    fromSavings.bayarTunai = 0;
    fromSavings.bayarTabungan = 200000;
    fromSavings.biayaTambahan = 0;
    QTest::newRow("extension paid from savings")
        << PrinterHelper::buildBuktiPerpanjanganBytes(f, fromSavings)
        << QStringList { QStringLiteral("[L] Bayar Tabungan        Rp 200.000") }
        << QStringList { QStringLiteral("[L] Bayar ("), QStringLiteral("[L B] Sisa Tagihan"),
               QStringLiteral("[L] Biaya Tambahan"), QStringLiteral("[L] No. HP") };

    // Without the rental mark no item counts as a returned unit, so the rule must follow the
    // heading directly. With rent and fine at 0 the payment lines go, but the total still prints
    // as Rp 0.
    PrinterHelper::PengembalianSlip settled = samples::rentalReturn();
    settled.sisaSewa = 0;
    settled.denda = 0;
    for (ReceiptItem &item : settled.items)
        item.remove(QStringLiteral("is_sewa"));
    QTest::newRow("return with nothing to pay")
        << PrinterHelper::buildBuktiPengembalianBytes(f, settled)
        << QStringList { QStringLiteral("[L B] Unit Dikembalikan:"), rule58,
               QStringLiteral("[L] Total Kontrak Sewa    Rp 240.000"),
               QStringLiteral("[L B] Total Bayar Saat Kembali    Rp 0") }
        << QStringList { QStringLiteral("[L] Metode Kas"), QStringLiteral("[L] Pelunasan") };

    // The two rules stand next to each other because no item comes between them, and the total
    // must still be printed.
    QTest::newRow("empty low-stock list")
        << PrinterHelper::buildStokMenipisBytes(f, {}, QStringLiteral("Zorvo"), 5)
        << QStringList { rule58, rule58, QStringLiteral("[C] Total Item: 0") } << QStringList();

    // An item with only a name falls back to a stock of 0, a quantity of 1, the unit PCS and a
    // price of 0. The left text has 19 characters, of which 18 fit its column, so the final S
    // moves to the next line.
    QTest::newRow("restock without supplier") << PrinterHelper::buildDaftarKulakanBytes(f,
        { { { QStringLiteral("nama"), QStringLiteral("Teh") } } },
        QString()) << QStringList { QStringLiteral("@0[L]Sisa:0 | Beli:1 PC @330[L]Rp 0"), QStringLiteral("[L] S") }
                                              << QStringList { QStringLiteral("[C] Pemasok") };

    // The customer name is three blanks, not an empty string: it must be trimmed before the
    // builder decides on the customer line.
    EscPosBuilder kitchen(Paper::Mm58);
    PrinterHelper::buildNotaDapurBytes(kitchen, QString(), {}, QStringLiteral("14:30:00"), QStringLiteral("   "),
        QStringLiteral("F/1"), QStringLiteral("15-12-2026"));
    QTest::newRow("empty kitchen slip") << kitchen.bytes()
                                        << QStringList { rule58, rule58,
                                               QStringLiteral("[C] --- Mohon Segera Diproses ---"),
                                               QStringLiteral("~feed 3") }
                                        << QStringList { QStringLiteral("[L B] Meja/Plgn") };

    // The instalment is a payment, yet without a method name the line has to go as a whole and not
    // end after its colon.
    StrukRequest noMethod = samples::instalment();
    noMethod.jenisKas = QString();
    EscPosBuilder receipt(Paper::Mm58);
    PrinterHelper::buildNotaKonsumenBytes(
        receipt, noMethod, {}, QStringLiteral("15-12-2026"), QStringLiteral("14:30:00"), {});
    QTest::newRow("empty payment method")
        << receipt.bytes() << QStringList { QStringLiteral("[L] Tgl: 15-12-2026 14:30:00"), QStringLiteral("~feed 3") }
        << QStringList { QStringLiteral("[L] Pembayaran: ") };

    // One receipt serves two rows. A rental item without a duration counts as one day, and a rate
    // of 10.6 is shown rounded as 11%, with its line kept although the tax amount is 0.
    StrukRequest taxOnly;
    taxOnly.pajakPersen = 10.6;
    taxOnly.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Tenda") }, { QStringLiteral("jumlah"), 1 },
        { QStringLiteral("harga"), 5000 }, { QStringLiteral("subtotal"), 5000 }, { QStringLiteral("is_sewa"), 1 } } };
    EscPosBuilder taxed(Paper::Mm58);
    PrinterHelper::buildNotaKonsumenBytes(taxed, taxOnly, {}, QStringLiteral("d"), QStringLiteral("t"), {});
    QTest::newRow("rental line without duration")
        << taxed.bytes() << QStringList { QStringLiteral("[L] 1 PCS x 1 Hari x 5.000     5.000") } << QStringList();
    QTest::newRow("tax percent without amount")
        << taxed.bytes() << QStringList { QStringLiteral("[L] Pajak (11%)                    0") } << QStringList();

    // A walk-in sale stores "guest" and "00000"; the slip names no one.
    StrukRequest walkIn = noMethod;
    walkIn.customerName = QStringLiteral("guest");
    walkIn.customerPhone = QStringLiteral("00000");
    EscPosBuilder walkInReceipt(Paper::Mm58);
    PrinterHelper::buildNotaKonsumenBytes(walkInReceipt, walkIn, {}, QStringLiteral("d"), QStringLiteral("t"), {});
    QTest::newRow("walk-in customer") << walkInReceipt.bytes() << QStringList { QStringLiteral("[L] Tgl: d t") }
                                      << QStringList { QStringLiteral("[L] Pelanggan"), QStringLiteral("[L] No HP") };
}

// A return proof, fresh or printed again from the stored contract: its units
// apart from what the return charged, everything taken at the counter, and
// "LUNAS" only when nothing is owed.
void TstPrintDocuments::returnProofStatesWhatWasTaken_data()
{
    // The contract's total is 1.870.000. With 1.470.000 paid, 400.000 is left. In the last row the
    // contract is fully paid, so the same 400.000 can come only from the extension.
    QTest::addColumn<double>("bayar");
    QTest::addColumn<double>("extensionOwed");
    QTest::addColumn<double>("extendedDays");
    QTest::addColumn<QString>("status");
    QTest::newRow("settled") << 1870000.0 << 0.0 << 0.0 << QStringLiteral("[L B] Status Kontrak: SELESAI & LUNAS");
    QTest::newRow("still owed") << 1470000.0 << 0.0 << 0.0
                                << QStringLiteral("[L B] Status Kontrak: SELESAI, SISA Rp 400.000");
    // The contract itself paid, an extension of two days not.
    QTest::newRow("extension owed") << 1870000.0 << 400000.0 << 2.0
                                    << QStringLiteral("[L B] Status Kontrak: SELESAI, SISA Rp 400.000");
}

void TstPrintDocuments::returnProofStatesWhatWasTaken()
{
    QFETCH(double, bayar);
    QFETCH(double, extensionOwed);
    QFETCH(double, extendedDays);
    QFETCH(QString, status);
    PrinterHelper::SlipFrame f;
    f.now = QDateTime(QDate(2027, 1, 10), QTime(17, 0));
    PrinterHelper::PengembalianSlip p = samples::rentalReturn();
    // Charges carry the rental mark just as units do, so that mark cannot tell them apart. What
    // differs is the product id of 0 and the lack of a duration.
    auto charge = [](const char *name, double amount) {
        return ReceiptItem { { QStringLiteral("nama_produk"), QString::fromUtf8(name) },
            { QStringLiteral("id_produk"), 0 }, { QStringLiteral("is_sewa"), 1 }, { QStringLiteral("jumlah"), 1 },
            { QStringLiteral("subtotal"), amount } };
    };
    // As stored after the return: the charges are lines of the contract.
    p.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Kamera") }, { QStringLiteral("id_produk"), 5 },
                    { QStringLiteral("jumlah"), 1 }, { QStringLiteral("is_sewa"), 1 },
                    { QStringLiteral("durasi_sewa"), 3 }, { QStringLiteral("satuan_durasi"), QStringLiteral("Hari") } },
        charge("Denda Keterlambatan / Tambahan Sewa", 20000), charge("Kerusakan lensa", 150000),
        charge("Ganti unit hilang", 1500000) };
    // The stored total matches what was due at the return: 200.000 of rent and charges of 20.000,
    // 150.000 and 1.500.000.
    p.penjualan.insert(QStringLiteral("total"), 1870000);
    p.penjualan.insert(QStringLiteral("bayar"), bayar);
    p.penjualan.insert(QStringLiteral("sisa_perpanjangan"), extensionOwed);
    // Added to the contract's 3 days in the expected text: 3 + 2 gives "5 Hari" in the extension
    // row, and 3 + 0 leaves "3 Hari" in the others.
    p.items.first().insert(QStringLiteral("durasi_perpanjangan"), extendedDays);
    p.sisaSewa = 200000;
    // The late fee is here and also among the items as a charge. It must count once: counting both
    // would give 1.890.000 in place of the 1.870.000 expected below.
    p.denda = 20000;
    const DecodedPrint d = decodeEscPos(PrinterHelper::buildBuktiPengembalianBytes(f, p));
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    const QString all = d.lines.join(u'\n');
    // Only the camera came back as a unit.
    // Out for the days of the contract and of its extensions.
    QVERIFY2(
        all.contains(
            QStringLiteral("[L B] Unit Dikembalikan:\n[L] - Kamera (1 Unit / %1 Hari)\n[L] ---").arg(3 + extendedDays)),
        qPrintable(all));
    // Unit lines begin with "- ", so these starts would mean that a charge was listed as a
    // returned unit.
    for (const QString &line : d.lines)
        QVERIFY2(!line.startsWith(QStringLiteral("[L] - Ganti")) && !line.startsWith(QStringLiteral("[L] - Denda")),
            qPrintable(line));
    for (const QString &part : { QStringLiteral("Ganti unit hilang"), QStringLiteral("Rp 1.500.000"),
             QStringLiteral("Kerusakan lensa"), QStringLiteral("Rp 150.000"), QStringLiteral("Rp 20.000"),
             QStringLiteral("Pelunasan Sisa Sewa"), QStringLiteral("Rp 200.000") })
        QVERIFY2(all.contains(part), qPrintable(part + QStringLiteral(" missing in\n") + all));
    // 200.000 of rent and 1.670.000 of charges: 1.870.000 taken.
    QVERIFY2(all.contains(QStringLiteral("[L B] Total Bayar Saat Kembali Rp 1.870.000")), qPrintable(all));
    // Compares the whole line, so "LUNAS" printed where a rest is owed fails, and so does a wrong
    // rest.
    QVERIFY2(d.lines.contains(status), qPrintable(all));
}

// The lines a slip prints only under a condition, checked on the builders.
void TstPrintDocuments::conditionalLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const DecodedPrint d = decodeEscPos(bytes);
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    const QString all = d.lines.join(u'\n');
    // Joining the expected lines makes one search text, so they must stand directly under each
    // other and in this order. The last one may be just the start of a line, as "[L] S" could be.
    QVERIFY2(all.contains(present.join(u'\n')), qPrintable(all));
    // An unwanted line is given by its start, so the check holds whatever amount stands at its
    // end.
    for (const QString &start : std::as_const(absent)) {
        for (const QString &line : d.lines)
            QVERIFY2(!line.startsWith(start), qPrintable(line));
    }
}

// What the receipt says about the payment, read from the bytes the printer
// received: only the cash types that took money are named, savings say so.
void TstPrintDocuments::paymentNamesWhatTookTheMoney_data()
{
    // Several requests have two rows, one for the amounts and one for the method line. Lines in
    // one row must be neighbours on the receipt, and these two are not.
    QTest::addColumn<StrukRequest>("request");
    QTest::addColumn<QStringList>("present"); // lines that must appear, one after the other
    QTest::addColumn<QStringList>("absent"); // line starts that must not

    StrukRequest sale;
    sale.items = { { { QStringLiteral("nama_produk"), QStringLiteral("Beras 5 kg") }, { QStringLiteral("jumlah"), 1 },
        { QStringLiteral("harga"), 83000 }, { QStringLiteral("subtotal"), 83000 } } };
    sale.invoiceNumber = QStringLiteral("INV-1");
    sale.customerName = QStringLiteral("Bu Sri");
    sale.total = 83000;
    sale.jenisKas = QStringLiteral("Kas");

    // amountPaid includes what savings paid. Here both are 83.000, so no cash is left and the
    // "Pembayaran" amount line must go, although jenisKas still says "Kas".
    StrukRequest savings = sale;
    savings.amountPaid = 83000;
    savings.bayarTabungan = 83000;
    savings.sisaSaldoTabungan = 17000.0;
    QTest::newRow("wholly from savings") << savings
                                         << QStringList { QStringLiteral("[L] Bayar Tabungan            83.000"),
                                                QStringLiteral("[L B] Saldo Tabungan            17.000") }
                                         << QStringList { QStringLiteral("[L] Pembayaran "),
                                                QStringLiteral("[L] Pembayaran: Kas") };
    QTest::newRow("wholly from savings, method line")
        << savings << QStringList { QStringLiteral("[L] Pembayaran: Tabungan") } << QStringList();

    // Of the 100.000 paid, 33.000 came from savings, so the cash line shows 67.000. The change is
    // 100.000 - 83.000 = 17.000. The absent line is the unsplit sum, which would count the savings
    // twice.
    StrukRequest mixed = sale;
    mixed.amountPaid = 100000;
    mixed.bayarTabungan = 33000;
    mixed.change = 17000;
    QTest::newRow("savings and cash") << mixed
                                      << QStringList { QStringLiteral("[L] Pembayaran                67.000"),
                                             QStringLiteral("[L] Bayar Tabungan            33.000"),
                                             QStringLiteral("[L] Kembalian                 17.000") }
                                      << QStringList { QStringLiteral("[L] Pembayaran               100.000") };
    QTest::newRow("savings and cash, method line")
        << mixed << QStringList { QStringLiteral("[L] Pembayaran: Kas, Tabungan") } << QStringList();

    // jenisKas still holds "Kas", but nothing was paid, so no method may be named and the full
    // 83.000 stays as debt.
    StrukRequest credit = sale;
    credit.amountPaid = 0;
    QTest::newRow("credit, nothing paid")
        << credit << QStringList { QStringLiteral("[L] Hutang Akhir              83.000") }
        << QStringList { QStringLiteral("[L] Pembayaran: ") };

    // The parts are 50.000, 0 and 33.000. QRIS was entered but took no money, so it is left out of
    // the names while the order of the others stays.
    StrukRequest split = sale;
    split.amountPaid = 83000;
    split.paymentDetails
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 50000 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 0 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("Transfer") }, { QStringLiteral("nominal"), 33000 } } };
    QTest::newRow("split with a part of 0")
        << split << QStringList { QStringLiteral("[L] Pembayaran: Kas, Transfer") } << QStringList();

    // With a split, savings become one more part of the list: 50.000 + 33.000 = 83.000. A separate
    // "Bayar Tabungan" line would then show the same money twice.
    StrukRequest splitSavings = sale;
    splitSavings.amountPaid = 83000;
    splitSavings.bayarTabungan = 33000;
    splitSavings.paymentDetails
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 50000 } } };
    QTest::newRow("split and savings") << splitSavings
                                       << QStringList { QStringLiteral("[L] - Tabungan                33.000"),
                                              QStringLiteral("[L B] Total Bayar               83.000") }
                                       << QStringList { QStringLiteral("[L] Bayar Tabungan") };
    QTest::newRow("split and savings, method line")
        << splitSavings << QStringList { QStringLiteral("[L] Pembayaran: Kas, Tabungan") } << QStringList();

    // An instalment has no items, but its method must still come from jenisKas and not from a
    // fixed word for cash.
    StrukRequest qris = samples::instalment();
    qris.jenisKas = QStringLiteral("QRIS");
    QTest::newRow("instalment by QRIS") << qris
                                        << QStringList { QStringLiteral("[L] Pembayaran               100.000"),
                                               QStringLiteral("[L] Hutang Akhir             200.000") }
                                        << QStringList { QStringLiteral("[L] Pembayaran: Tunai") };
    QTest::newRow("instalment by QRIS, method line")
        << qris << QStringList { QStringLiteral("[L] Pembayaran: QRIS") } << QStringList();
}

void TstPrintDocuments::paymentNamesWhatTookTheMoney()
{
    QFETCH(StrukRequest, request);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    LoopbackPrinter printer;
    saveTcpPrinter(PrinterRole::Cashier, printer.port());
    // Goes through cetakStruk and not the builder, so whatever it does with the request before
    // building is covered as well.
    PrinterHelper::cetakStruk(request);
    QCOMPARE(feedback.toasts, QStringList { QStringLiteral("✅ Struk dikirim ke printer") });
    waitIdle();
    const DecodedPrint d = decodeEscPos(printer.received());
    QVERIFY2(d.problems.isEmpty(), qPrintable(d.problems.join(u'\n')));
    const QString all = d.lines.join(u'\n');
    QVERIFY2(all.contains(present.join(u'\n')), qPrintable(all));
    for (const QString &start : std::as_const(absent)) {
        for (const QString &line : d.lines)
            QVERIFY2(!line.startsWith(start), qPrintable(line));
    }
}

ZORVO_TEST(TstPrintDocuments)
#include "tst_documents.moc"
