/*
 * Turns one sale's ReceiptData into a ReceiptStack, the top-to-bottom list of blocks that the
 * layout code later measures and paints. Each design function builds a fresh stack and returns it
 * by value, so designs share no state and the order of the calls is the order on paper. The
 * helpers pdfRule and pdfAmounts append to a stack the caller already holds. Lines for optional
 * data are guarded by has(), so a missing value leaves no blank line behind. Nothing is measured
 * or drawn here; wrapping, column widths and page breaks are decided when the stack is painted.
 */
#include "receipt_design_parts.h"

// The PDF designs, in points.
namespace receipt_parts {

// Appends three blocks, so a rule uses 14 points plus its thickness: 15 at the default thickness,
// 16 for a 2-point rule. Gaps that a design adds around the call come on top of that.
void pdfRule(ReceiptStack &s, qreal thickness = 1)
{
    s.gap(7).rule(thickness, kPdfGrey).gap(7);
}

// Plain single-column design. Of the designs here, only this one prints the customer's phone
// number and the invoice note. The padded labels before the colons line up only as far as the font
// gives spaces and letters equal widths.
ReceiptStack pdfDefault(const ReceiptData &d)
{
    ReceiptStack c;
    c.text(d.namaToko, st(20).bold());
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(12));
    c.text(QStringLiteral("HP: ") + d.hpToko, st(12));
    c.gap(16).text(QStringLiteral("STRUK PENJUALAN"), st(16).bold()).gap(8);
    c.text(QStringLiteral("No Faktur : ") + d.noFaktur, st(12));
    c.text(QStringLiteral("Tanggal   : ") + d.tanggal, st(12));
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan : ") + d.namaPelanggan, st(12));
    if (has(d.noHpPelanggan))
        c.text(QStringLiteral("No HP     : ") + d.noHpPelanggan, st(12));
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman  : ") + d.salesman(), st(12));
    // Trimming is for the test alone: a note of only spaces is skipped, while a real note is
    // printed with its spaces as stored.
    if (has(d.catatanNota.trimmed()))
        c.gap(8).text(QStringLiteral("Catatan: ") + d.catatanNota, st(12).it());
    c.gap(12);
    pdfRule(c);
    c.text(QStringLiteral("DAFTAR PRODUK"), st(12).bold()).gap(8);
    // An item is several separate blocks here, so on a paged canvas a page break can fall between
    // its name and its subtotal.
    for (const QVariantMap &item : d.items) {
        c.text(T::namaProduk(item), st(12).bold());
        c.text(qtyLine(item, QStringLiteral(" x ")), st(12));
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(10));
        c.text(subtotal(item), st(12).right());
        c.gap(6);
    }
    pdfRule(c);
    for (const Amount &a : amounts(d, kPlainLabels)) {
        // Colour and weight are chosen independently, so an amount that is both red and large gets
        // both. The result of bold() is dropped below, which relies on it changing s in place.
        Style s = st(12).in(a.red ? kRed : QColor(Qt::black));
        if (a.large)
            s.bold();
        c.text(a.label + QStringLiteral(": ") + a.shown(), s);
    }
    pdfRule(c);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    c.gap(12);
    if (has(d.footerToko))
        c.text(d.footerToko, st(12).centre());
    c.text(QStringLiteral("Terima kasih"), st(12).centre());
    return c;
}

// Appends the amounts as label and value pairs, with the caller choosing the two font sizes for
// the large amount. The order of the tests matters: a large amount is caught first and so is never
// drawn red here, even if its red flag is set.
void pdfAmounts(ReceiptStack &c, const ReceiptData &d, qreal totalLabel, qreal totalValue)
{
    for (const Amount &a : amounts(d, kUpperLabels)) {
        if (a.large)
            c.add(B::pair(a.label, st(totalLabel).bold(), a.shown(), st(totalValue).bold()));
        else if (a.red)
            c.add(B::pair(a.label, st(12).bold().in(kRed), a.shown(), st(12).bold().in(kRed)));
        else if (a.label == kUpperLabels[1])
            c.add(B::pair(a.label, st(12).bold(), a.shown(), st(12).bold()));
        else
            c.add(B::pair(a.label, st(12), a.shown(), st(12), 2));
    }
}

// Design with two coloured bands on top and each item as one row. A band or a row is a single
// block, so a page break does not cut through it.
ReceiptStack pdfOptional1(const ReceiptData &d)
{
    ReceiptStack header;
    header.text(d.namaToko, st(22).bold().in(Qt::white).centre());
    if (has(d.alamatToko))
        header.text(d.alamatToko, st(12).in(Qt::white).centre());
    header.text(QStringLiteral("HP: ") + d.hpToko, st(12).in(Qt::white).centre());
    ReceiptStack details;
    details.text(QStringLiteral("No: ") + d.noFaktur + QStringLiteral("  |  ") + d.tanggal, st(12).bold());
    if (has(d.namaPelanggan))
        details.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(12));
    if (has(d.salesman()))
        details.text(QStringLiteral("Salesman: ") + d.salesman(), st(12));
    ReceiptStack c;
    // The band copies the stack it is given, so header and details must be complete before these
    // two calls; lines added to them later would not show.
    c.add(B::band(header, kBlue, QMarginsF(16, 16, 16, 16)));
    c.add(B::band(details, kLightBlue, QMarginsF(12, 12, 12, 12)));
    c.gap(12);
    pdfRule(c, 2);
    for (const QVariantMap &item : d.items) {
        ReceiptStack left;
        left.text(T::namaProduk(item), st(12).bold()).text(qtyLine(item, QStringLiteral(" x ")), st(10));
        if (has(T::pekerja(item)))
            left.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(9));
        // The name, quantity and worker share one stack on the left, and the subtotal stands
        // beside them in its own cell. The 4 is space added both above and below the row, so
        // neighbouring items stand 8 points apart.
        c.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(12).bold().right())) }, 4));
    }
    pdfRule(c, 2);
    c.gap(8);
    pdfAmounts(c, d, 16, 16);
    c.gap(12);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    // The shop's footer replaces the thank-you text here; in pdfDefault, pdfOptional2 and
    // pdfOptional5 both are printed.
    c.gap(8).text(has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih!"), st(12).centre());
    return c;
}

// Centred design in which the product name is set at 16, the same size as the total passed to
// pdfAmounts. As in pdfDefault, an item consists of several blocks and can be divided by a page
// break.
ReceiptStack pdfOptional2(const ReceiptData &d)
{
    ReceiptStack c;
    c.text(d.namaToko.toUpper(), st(22).bold().centre());
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(11).in(kPdfGrey).centre());
    c.text(QStringLiteral("HP: ") + d.hpToko, st(11).in(kPdfGrey).centre());
    c.gap(8);
    pdfRule(c);
    c.text(d.tanggal + QStringLiteral("  |  #") + d.noFaktur, st(10).in(kPdfGrey).centre());
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(12).centre());
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(12).centre());
    pdfRule(c);
    c.gap(8);
    for (const QVariantMap &item : d.items) {
        c.text(T::namaProduk(item), st(16).bold().centre());
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(9).centre());
        c.add(B::pair(qtyLine(item, QStringLiteral(" x ")), st(10).in(kPdfGrey), subtotal(item), st(12).bold()));
        c.gap(6);
    }
    pdfRule(c);
    pdfAmounts(c, d, 16, 16);
    c.gap(12);
    pdfRule(c);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    if (has(d.footerToko))
        c.text(d.footerToko, st(12).centre());
    c.text(QStringLiteral("Terima kasih, sampai jumpa lagi!"), st(12).bold().centre());
    return c;
}

// Invoice design: shop and invoice details side by side, then a real table with a grid. The table
// is the one block that may continue on a new page between its rows, with its header repeated
// there.
ReceiptStack pdfOptional3(const ReceiptData &d)
{
    ReceiptStack c;
    ReceiptStack store;
    store.text(d.namaToko, st(18).bold());
    if (has(d.alamatToko))
        store.text(d.alamatToko, st(10).in(kPdfGrey));
    store.text(QStringLiteral("HP: ") + d.hpToko, st(10).in(kPdfGrey));
    ReceiptStack invoice;
    invoice.text(QStringLiteral("INVOICE"), st(20).bold().right())
        .text(QStringLiteral("#") + d.noFaktur, st(11).right())
        .text(d.tanggal, st(10).right());
    // The invoice cell keeps its natural width, the width of its longest line, and its shorter
    // lines align right inside that. The shop cell gets the remaining width and wraps a long
    // address.
    c.add(B::row({ cell(store, 1), cell(invoice) })).gap(12);
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Kepada: ") + d.namaPelanggan, st(11));
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(11));
    c.gap(12);
    auto table = std::make_shared<ReceiptTable>();
    // Width and flex are both 0 in these five columns, so the layout stretches or shrinks them
    // together to fill the whole width in proportion to their content. The order must match the
    // cells of each row below, which are paired with the columns by position.
    table->columns = { { QStringLiteral("No"), Qt::AlignHCenter, 0, 0 },
        { QStringLiteral("Nama Produk"), Qt::AlignHCenter, 0, 0 }, { QStringLiteral("Qty"), Qt::AlignHCenter, 0, 0 },
        { QStringLiteral("Harga"), Qt::AlignRight, 0, 0 }, { QStringLiteral("Subtotal"), Qt::AlignRight, 0, 0 } };
    table->headerStyle = st(10).bold().in(Qt::white);
    table->headerFill = QColor(0x26, 0x32, 0x38);
    table->padding = QMarginsF(5, 5, 5, 5);
    table->gridWidth = 0.5;
    table->gridColor = QColor(0xBD, 0xBD, 0xBD);
    for (qsizetype i = 0; i < d.items.size(); ++i) {
        const QVariantMap &item = d.items[i];
        // The worker goes into the same cell after a line break. The layout measures such text
        // line by line, so the column need only be as wide as the longer of the two lines.
        QString name = T::namaProduk(item);
        if (has(T::pekerja(item)))
            name += QStringLiteral("\nPekerja: ") + T::pekerja(item);
        ReceiptTableRow r;
        r.cells = { one(QString::number(i + 1), st(10)), one(name, st(10)), one(qtyUnit(item), st(10).centre()),
            one(T::formatRp(item.value(QStringLiteral("harga"))), st(10).right()),
            one(subtotal(item), st(10).right()) };
        // One flag for each cell, in cell order. When a worker or a wrapped name makes the row
        // taller, price and subtotal sit in the middle of its height while the first three cells
        // stay at the top.
        r.centreVertically = { false, false, false, true, true };
        table->rows << r;
    }
    B t;
    t.kind = B::Kind::Table;
    t.table = table;
    c.add(t).gap(12);
    ReceiptStack sums;
    for (const Amount &a : amounts(d, kPlainLabels)) {
        Style s = st(12).in(a.red ? kRed : QColor(Qt::black)).right();
        if (a.large)
            s.bold();
        sums.text(a.label + QStringLiteral(": ") + a.shown(), s);
    }
    // A row with one natural-width cell is only as wide as its longest amount line, so the block's
    // own alignment is what moves it to the right edge.
    B block = B::row({ cell(sums) });
    block.align = Qt::AlignRight;
    c.add(block).gap(12);
    pdfRule(c);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    c.gap(6).text(
        has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih atas kepercayaan Anda."), st(12).centre());
    return c;
}

// Compact design: invoice number, customer and salesman are joined into one line, and an item
// normally needs one pair. The shop's phone number is not printed.
ReceiptStack pdfOptional4(const ReceiptData &d)
{
    ReceiptStack c;
    c.add(B::pair(d.namaToko, st(14).bold(), d.tanggal, st(9).in(kPdfGrey)));
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(9).in(kPdfGrey));
    pdfRule(c);
    QString line = QStringLiteral("#") + d.noFaktur;
    if (has(d.namaPelanggan))
        line += QStringLiteral("  |  ") + d.namaPelanggan;
    if (has(d.salesman()))
        line += QStringLiteral("  |  Sales: ") + d.salesman();
    c.text(line, st(10)).gap(6);
    for (const QVariantMap &item : d.items) {
        c.add(B::pair(
            T::namaProduk(item) + QStringLiteral("  ×") + qtyUnit(item), st(10), subtotal(item), st(10).bold(), 2));
        if (has(T::pekerja(item))) {
            // The worker's line is a block of its own under the pair, so it takes no width from
            // the name or the subtotal.
            c.add(padded(one(QStringLiteral("Pekerja: ") + T::pekerja(item), st(9)), 8, 0, 0, 2));
        }
    }
    pdfRule(c);
    // Labels are matched to amounts by position, so a new or moved entry here shifts the meaning
    // of those after it.
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Layanan"), QStringLiteral("Bayar"),
                 QStringLiteral("Kembali"), QStringLiteral("Hutang") })) {
        Style s = st(12).in(a.red ? kRed : QColor(Qt::black));
        // Weight follows a.bold here, not a.large as in the other designs, and the size stays 12
        // for every amount.
        if (a.bold)
            s.bold();
        c.add(B::pair(a.label, s, a.shown(), s));
    }
    c.gap(8);
    pdfRule(c);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(9).it().centre());
    c.text(has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih"), st(10).centre());
    return c;
}

// Centred design with generous spacing; items are rows, so name, quantity, worker and subtotal
// stay together on a page.
ReceiptStack pdfOptional5(const ReceiptData &d)
{
    ReceiptStack c;
    c.text(d.namaToko.toUpper(), st(22).bold().centre());
    // A rule given a width of 60 is centred by the layout, so it reads as a short ornament and not
    // as a divider.
    c.gap(4).rule(1.5, Qt::black, 60).gap(4);
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(10).in(kPdfGrey).centre());
    c.text(QStringLiteral("HP: ") + d.hpToko, st(10).in(kPdfGrey).centre());
    c.gap(12).text(QStringLiteral("No: ") + d.noFaktur + QStringLiteral("  ·  ") + d.tanggal, st(10).centre());
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(10).centre());
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(10).centre());
    c.gap(10);
    pdfRule(c);
    c.gap(8);
    for (const QVariantMap &item : d.items) {
        ReceiptStack left;
        left.text(T::namaProduk(item), st(12).bold()).text(qtyLine(item, QStringLiteral(" x ")), st(9).in(kPdfGrey));
        if (has(T::pekerja(item)))
            left.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(8));
        c.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(12).bold().right())) }));
        c.gap(6);
    }
    pdfRule(c);
    // The total's label is set smaller than its value, 14 against 16.
    pdfAmounts(c, d, 14, 16);
    c.gap(16);
    pdfRule(c);
    c.gap(6);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    c.gap(4);
    if (has(d.footerToko))
        c.text(d.footerToko, st(10).centre());
    c.text(QStringLiteral("✦ Terima kasih ✦"), st(12).bold().centre());
    return c;
}

} // namespace receipt_parts
