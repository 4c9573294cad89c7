/*
 * Builds the block stacks of the image designs; nothing is measured or painted here. A design adds
 * texts, rules and rows in reading order, so the order of the calls is the order on the receipt.
 * Optional texts are tested first, which keeps a label from standing without its value. The rows
 * of amounts() get the design's own look through their flags, and the finished content is wrapped
 * in padded, coloured or bordered bands on a page stack.
 */
#include "receipt_design_parts.h"

// The image designs: 600 px wide, as tall as their content.
namespace receipt_parts {

// The plain design: one column in which a product's name, quantity, worker, note and subtotal each
// take their own line. The spaces before the colons in the labels pad them to equal length in
// characters.
ReceiptStack imageDefault(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 120);
    c.text(d.namaToko, st(22).bold().centre());
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(14).centre());
    if (has(d.hpToko))
        c.text(QStringLiteral("Telp: ") + d.hpToko, st(14).centre());
    c.gap(8).rule(1, kDivider).gap(8);
    c.text(QStringLiteral("No Faktur : ") + d.noFaktur, st().bold());
    c.text(QStringLiteral("Tanggal   : ") + d.tanggal, st());
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan : ") + d.namaPelanggan, st());
    if (has(d.noHpPelanggan))
        c.text(QStringLiteral("No. HP    : ") + d.noHpPelanggan, st());
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman  : ") + d.salesman(), st());
    // The trimmed text is only the test, so a note of blanks draws no box; the note itself is
    // shown as it was entered.
    if (has(d.catatanNota.trimmed())) {
        ReceiptStack note;
        note.text(QStringLiteral("Catatan:"), st().bold()).text(d.catatanNota, st());
        B box = B::band(note, QColor(0xFF, 0xF5, 0x9D), QMarginsF(8, 6, 8, 6));
        box.radius = 6;
        // Shrinking fits the yellow box to the note instead of the full column. The outer margin
        // of 8 sets it off from the lines above.
        box.shrink = true;
        box.outer = QMarginsF(0, 8, 0, 0);
        c.add(box);
    }
    c.gap(8).rule(1, kDivider).gap(8);
    c.text(QStringLiteral("Daftar Produk:"), st().bold()).gap(4);
    for (const QVariantMap &item : d.items) {
        c.text(T::namaProduk(item), st(15).bold(600));
        c.text(qtyLine(item, QStringLiteral(" x ")), st());
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(12).it().in(kBlueGrey));
        if (has(T::catatan(item)))
            c.text(QStringLiteral("- ") + T::catatan(item), st(12).it().in(kDeepOrange));
        c.text(subtotal(item), st().bold().right());
        // The rule closes each product, the last one too, so the amounts below need no separator
        // of their own.
        c.gap(4).rule(1, kDivider).gap(4);
    }
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Biaya Layanan"),
                 QStringLiteral("Bayar"), QStringLiteral("Kembalian"), QStringLiteral("Sisa Hutang") })) {
        // This design makes every amount row bold at one size and uses only the red flag, so the
        // total stands out by its place alone.
        const Style s = st(15).bold().in(a.red ? kRed : QColor(Qt::black));
        c.add(B::pair(a.label, s, a.shown(), s, 2));
    }
    c.gap(8).rule(1, kDivider).gap(8);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(13).it().in(kNearBlack).centre());
    if (has(d.footerToko))
        c.text(d.footerToko, st(14).centre());
    c.gap(4).text(QStringLiteral("Terima kasih 🙏"), st(16).centre());
    ReceiptStack page;
    // The padding of 20 on each side leaves 560 of the 600 pixels for the content.
    page.add(padded(c, 20, 20, 20, 20));
    return page;
}

// The coloured design: a blue heading, a light blue strip of details and a white body, built as
// separate stacks and laid under each other at the end. The split lets the two strips run to the
// edges of the image while each part has its own padding.
ReceiptStack imageOptional1(const ReceiptData &d)
{
    ReceiptStack header;
    logo(header, d, 80);
    // White and soft white are readable only on the blue band that wraps this stack at the end;
    // the two must change together.
    header.text(d.namaToko, st(24).bold().in(Qt::white).centre());
    if (has(d.alamatToko))
        header.text(d.alamatToko, st(13).in(kSoftWhite).centre());
    if (has(d.hpToko))
        header.text(QStringLiteral("☎ ") + d.hpToko, st(13).in(kSoftWhite).centre());

    ReceiptStack details;
    details.add(B::pair(QStringLiteral("No: ") + d.noFaktur, st(14).bold(), d.tanggal, st(13).in(kGrey)));
    if (has(d.namaPelanggan)) {
        details.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(13));
        if (has(d.noHpPelanggan))
            details.text(QStringLiteral("HP: ") + d.noHpPelanggan, st(13));
        if (has(d.salesman()))
            details.text(QStringLiteral("Salesman: ") + d.salesman(), st(13));
    }

    ReceiptStack body;
    body.rule(2, kDivider).gap(6);
    for (const QVariantMap &item : d.items) {
        ReceiptStack left;
        left.text(T::namaProduk(item), st(15).bold());
        left.text(qtyLine(item, QStringLiteral(" × ")), st(13).in(kGrey));
        if (has(T::pekerja(item)))
            left.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(12).it().in(kBlueGrey));
        if (has(T::catatan(item)))
            left.text(QStringLiteral("↪ ") + T::catatan(item), st(12).it().in(kDeepOrange));
        // The left cell has the flexible share and the subtotal keeps its natural width, so a long
        // product name wraps instead of pushing the amount out.
        body.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(15).bold().right())) }, 4));
    }
    body.gap(6).rule(2, kDivider).gap(8);
    for (const Amount &a : amounts(d, kUpperLabels)) {
        // The order of the tests matters: the total is caught by its size and the debt by its
        // colour. The discount has no flag that sets it apart in this chain, so it is found by its
        // label, which amounts() takes unchanged from the same list.
        if (a.large)
            body.add(B::pair(a.label, st(17).bold(), a.shown(), st(17).bold(), 2));
        else if (a.red)
            body.add(B::pair(a.label, st(15).bold().in(kRed), a.shown(), st(15).bold().in(kRed), 2));
        else if (a.label == kUpperLabels[1])
            body.add(B::pair(a.label, st(15).bold(), a.shown(), st(15).bold(), 2));
        else
            body.add(B::pair(a.label, st(14).in(kGrey), a.shown(), st(14), 2));
    }
    if (has(d.catatanNota.trimmed())) {
        // A note gets a yellow box with an amber border, after the amounts and before the closing
        // band.
        B box = B::band(
            one(QStringLiteral("📝 ") + d.catatanNota, st(13)), QColor(0xFF, 0xF9, 0xC4), QMarginsF(10, 8, 10, 8));
        box.border = kAmber;
        box.borderWidth = 1;
        box.radius = 8;
        box.outer = QMarginsF(0, 10, 0, 0);
        body.add(box);
    }
    ReceiptStack closing;
    if (has(d.payment()))
        closing.text(QStringLiteral("Pembayaran: ") + d.payment(), st(13).bold(600).in(Qt::white).centre());
    if (has(d.footerToko))
        closing.text(d.footerToko, st(13).in(kSoftWhite).centre());
    closing.text(QStringLiteral("Terima kasih atas kunjungan Anda!"), st(14).bold().in(Qt::white).centre());
    B band = B::band(closing, kBlue, QMarginsF(12, 12, 12, 12));
    band.radius = 8;
    band.outer = QMarginsF(0, 12, 0, 0);
    // The closing band sits inside the body, so the body's side padding of 20 applies and it is
    // 560 wide, with rounded corners, unlike the heading.
    body.add(band);

    ReceiptStack page;
    page.add(B::band(header, kBlue, QMarginsF(20, 20, 20, 20)));
    page.add(B::band(details, kLightBlue, QMarginsF(20, 10, 20, 10)));
    // The body gets its padding without a fill, so the white of the image shows through.
    page.add(padded(body, 20, 16, 20, 20));
    return page;
}

// The section separator of the centred design. The gaps are part of it, so callers add none of
// their own around it.
void dashed(ReceiptStack &s)
{
    s.gap(8).rule(1.5, kLightGrey, 0, 30).gap(8);
}

// The centred design: the shop name in spaced capitals, products in large type, and dashed lines
// between the sections. Only the quantity line and the amounts use both edges.
ReceiptStack imageOptional2(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 100);
    c.text(d.namaToko.toUpper(), st(26).bold(900).letters(2).centre());
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(13).in(kGrey).centre());
    if (has(d.hpToko))
        c.text(QStringLiteral("☎ ") + d.hpToko, st(13).in(kGrey).centre());
    dashed(c);
    c.text(d.tanggal + QStringLiteral("   |   #") + d.noFaktur, st(12).in(kGrey).centre());
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(13).centre());
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(13).centre());
    dashed(c);
    for (qsizetype i = 0; i < d.items.size(); ++i) {
        const QVariantMap &item = d.items[i];
        // The dotted line goes before every product but the first, so none is left hanging above
        // the dashed line that follows the list.
        if (i > 0)
            c.text(QString(QStringLiteral("· ")).repeated(30), st(10).in(kLightGrey).centre());
        c.text(T::namaProduk(item), st(18).bold().centre());
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(12).it().in(kBlueGrey).centre());
        if (has(T::catatan(item)))
            c.text(u'(' + T::catatan(item) + u')', st(12).it().in(kDeepOrange).centre());
        c.add(B::pair(qtyLine(item, QStringLiteral(" × ")), st(14).in(kGrey), subtotal(item), st(14).bold(), 2));
    }
    dashed(c);
    for (const Amount &a : amounts(d, kUpperLabels)) {
        // The style is not const because bold() is applied to it in place afterwards. Total and
        // debt are bold by their flag, and the discount is added by its label.
        Style s = st(a.large ? 17 : 14).in(a.red ? kRed : QColor(Qt::black));
        if (a.bold || a.label == kUpperLabels[1])
            s.bold();
        c.add(B::pair(a.label, s, a.shown(), s, 2));
    }
    if (has(d.catatanNota.trimmed()))
        c.gap(8).text(QStringLiteral("📝 ") + d.catatanNota, st(13).it().in(kBrown).centre());
    dashed(c);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(13).it().in(kBrown).centre());
    if (has(d.footerToko))
        c.text(d.footerToko, st(13).centre());
    c.gap(4).text(QStringLiteral("— Terima kasih, sampai jumpa lagi! —"), st(15).bold(500).centre());
    ReceiptStack page;
    page.add(padded(c, 24, 20, 24, 20));
    return page;
}

// The invoice design: shop details at the left, a heading in two halves, then a table with
// numbered rows and right-aligned amounts under it.
ReceiptStack imageOptional3(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 80);
    c.text(d.namaToko, st(20).bold());
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(12).in(kGrey));
    if (has(d.hpToko))
        c.text(QStringLiteral("Telp: ") + d.hpToko, st(12).in(kGrey));
    c.gap(8).rule(2, Qt::black).gap(8);
    ReceiptStack invoice;
    invoice.text(QStringLiteral("INVOICE"), st(18).bold()).text(QStringLiteral("#") + d.noFaktur, st(13).in(kGrey));
    ReceiptStack who;
    who.text(d.tanggal, st(12).right());
    if (has(d.namaPelanggan))
        who.text(QStringLiteral("Kepada: ") + d.namaPelanggan, st(12).right());
    if (has(d.noHpPelanggan))
        who.text(QStringLiteral("HP: ") + d.noHpPelanggan, st(12).right());
    if (has(d.salesman()))
        who.text(QStringLiteral("Salesman: ") + d.salesman(), st(12).right());
    // Both cells have flex 1, so the invoice number and the customer details share the width
    // equally, the second half with its text set to the right.
    c.add(B::row({ cell(invoice, 1), cell(who, 1) })).gap(12);

    auto table = std::make_shared<ReceiptTable>();
    // The fixed columns take 30 + 55 + 100 + 100 = 285 pixels. The product name is the only
    // flexible column and gets what remains of the 560 inside the page padding, less the table's
    // side inset.
    table->columns = { { QStringLiteral("No"), Qt::AlignLeft, 30, 0 },
        { QStringLiteral("Nama Produk"), Qt::AlignLeft, 0, 1 }, { QStringLiteral("Qty"), Qt::AlignHCenter, 55, 0 },
        { QStringLiteral("Harga"), Qt::AlignRight, 100, 0 }, { QStringLiteral("Subtotal"), Qt::AlignRight, 100, 0 } };
    table->headerStyle = st(12).bold().in(Qt::white);
    table->headerFill = QColor(0x37, 0x47, 0x4F);
    // Columns of fixed widths inside the rows' side margins, as the heading band.
    table->padding = QMarginsF(0, 6, 4, 6);
    table->inset = 8;
    for (qsizetype i = 0; i < d.items.size(); ++i) {
        const QVariantMap &item = d.items[i];
        ReceiptTableRow r;
        ReceiptStack name;
        name.text(T::namaProduk(item), st(13).bold(500));
        if (has(T::pekerja(item)))
            name.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(11).it().in(kBlueGrey));
        // The cells must follow the order of the columns above, as nothing else ties them
        // together. The worker's name is part of the name cell, so it stays in that column.
        // Numbering starts at 1.
        r.cells = { one(QString::number(i + 1) + u'.', st(13)), name, one(qtyUnit(item), st(12).centre()),
            one(T::formatRp(item.value(QStringLiteral("harga"))), st(13).right()),
            one(subtotal(item), st(13).bold().right()) };
        // The note runs below the row instead of in a cell, so it is not held to the name column's
        // width. Its indent of 30 equals the width of the number column, which puts it under the
        // product name.
        if (has(T::catatan(item))) {
            r.below.text(QStringLiteral("↪ ") + T::catatan(item), st(11).it().in(kDeepOrange));
            r.belowIndent = 30;
        }
        // Rows 1, 3, 5 and so on as numbered get the light fill; the others keep the white of the
        // image.
        if (i % 2 == 0)
            r.fill = QColor(0xFA, 0xFA, 0xFA);
        table->rows << r;
    }
    // The table block is set up by hand: the kind tells what the block is and the shared pointer
    // carries the table with its rows.
    B t;
    t.kind = B::Kind::Table;
    t.table = table;
    c.add(t).rule(2, QColor(0x37, 0x47, 0x4F)).gap(12);
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Biaya Layanan"),
                 QStringLiteral("Bayar"), QStringLiteral("Kembalian"), QStringLiteral("Sisa Hutang") })) {
        const QColor colour = a.red ? kRed : QColor(Qt::black);
        Style value = st(a.large ? 16 : 14).in(colour).right();
        if (a.bold)
            value.bold();
        // The value cell is 120 wide for every row, so the amounts end at one right edge and the
        // labels stop at the same distance from it. The trailing spaces keep a label off a wide
        // amount.
        B row = B::row({ cell(one(a.label + QStringLiteral("   "), st(a.large ? 16 : 14).in(colour))),
                           cell(one(a.shown(), value), 0, 120) },
            2);
        row.align = Qt::AlignRight;
        c.add(row);
    }
    if (has(d.catatanNota.trimmed()))
        c.gap(8).text(QStringLiteral("Catatan: ") + d.catatanNota, st(12).it().in(kBrown));
    c.gap(8).rule(1, kDivider).gap(8);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(12).it().centre());
    if (has(d.footerToko))
        c.text(d.footerToko, st(12).centre());
    c.gap(4).text(QStringLiteral("Terima kasih atas kepercayaan Anda."), st(13).bold(500).centre());
    ReceiptStack page;
    page.add(padded(c, 20, 20, 20, 20));
    return page;
}

// The compact design: small type, one line for a product with its quantity and subtotal, and
// narrow gaps and padding. The unit price is not shown.
ReceiptStack imageOptional4(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 60);
    c.add(B::pair(d.namaToko, st(16).bold(), d.tanggal, st(11).in(kGrey)));
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(11).in(kGrey));
    c.gap(6).rule(1, kDivider).gap(6);
    // Each optional part brings its own divider in front of it, so a receipt without a customer or
    // salesman shows just the number, with no divider left over.
    QList<std::pair<QString, Style>> line { { QStringLiteral("#") + d.noFaktur, st(12).bold() } };
    if (has(d.namaPelanggan))
        line << std::pair { QStringLiteral("  |  "), st(12).in(kLightGrey) } << std::pair { d.namaPelanggan, st(12) };
    if (has(d.salesman()))
        line << std::pair { QStringLiteral("  |  "), st(12).in(kLightGrey) }
             << std::pair { QStringLiteral("Sales: ") + d.salesman(), st(12) };
    c.add(inlineTexts(line, Qt::AlignLeft)).gap(6);
    for (const QVariantMap &item : d.items) {
        // A product with quantity 2 and no unit reads as its name followed by "×2 PCS", with the
        // subtotal at the right.
        c.add(B::pair(
            T::namaProduk(item) + QStringLiteral("  ×") + qtyUnit(item), st(13), subtotal(item), st(13).bold(), 1));
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("  Pekerja: ") + T::pekerja(item), st(11).it().in(kBlueGrey));
        if (has(T::catatan(item)))
            c.text(QStringLiteral("  ↪ ") + T::catatan(item), st(11).it().in(kDeepOrange));
    }
    c.gap(6).rule(1, kDivider).gap(6);
    // Shorter wording, but still in the order amounts() expects. "Total" is not in capitals, so
    // the added rows read "Subtotal" and "Pajak".
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Layanan"), QStringLiteral("Bayar"),
                 QStringLiteral("Kembali"), QStringLiteral("Hutang") })) {
        Style s = st(13).in(a.red ? kRed : QColor(Qt::black));
        if (a.bold)
            s.bold();
        c.add(B::pair(a.label, s, a.shown(), s, 1));
    }
    if (has(d.catatanNota.trimmed()))
        c.gap(6).text(QStringLiteral("📝 ") + d.catatanNota, st(11).it().in(kBrown));
    c.gap(6).rule(1, kDivider).gap(6);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(12).it().centre());
    // The shop's footer replaces the thanks here to save a line; the other image designs show
    // both.
    c.text(has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih 🙏"), st(12).centre());
    ReceiptStack page;
    page.add(padded(c, 16, 16, 16, 16));
    return page;
}

// A star between two lines. The lines have equal flex and so keep the star in the middle, while
// its cell is fixed at 16 more than the star's size: 30 for a size of 14.
B ornament(qreal starSize)
{
    ReceiptStack line;
    line.rule(1.5, kNearBlack);
    ReceiptCell l = cell(line, 1);
    // Set before the copy below, so both lines stand at half the star's height and not at the top
    // of the row.
    l.centreVertically = true;
    ReceiptCell r = l;
    ReceiptCell star = cell(one(QStringLiteral("★"), st(starSize).in(kNearBlack).centre()), 0, starSize + 16);
    return B::row({ l, star, r }, 6);
}

// The framed design: a large logo, the shop name in spaced capitals and star ornaments around the
// products and amounts, all inside a border with a thick bar at the top and bottom.
ReceiptStack imageOptional5(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 140);
    c.text(d.namaToko.toUpper(), st(28).bold(900).letters(3).centre());
    c.gap(4).rule(2, kNearBlack, 80).gap(6);
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(13).in(kGrey).centre());
    if (has(d.hpToko))
        c.text(QStringLiteral("☎  ") + d.hpToko, st(13).in(kGrey).centre());
    c.gap(10);
    // Number, divider and date are separate texts in one row because each has its own style; the
    // row as a whole is centred.
    c.add(inlineTexts({ { QStringLiteral("No: ") + d.noFaktur, st(12).bold() },
                          { QStringLiteral("   ·   "), st(12).in(kLightGrey) }, { d.tanggal, st(12) } },
        Qt::AlignHCenter));
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Pelanggan: ") + d.namaPelanggan, st(12).centre());
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(12).centre());
    c.add(ornament(14));
    for (qsizetype i = 0; i < d.items.size(); ++i) {
        const QVariantMap &item = d.items[i];
        if (i > 0)
            c.gap(4).rule(1, QColor(0, 0, 0, 31)).gap(4);
        ReceiptStack left;
        left.text(T::namaProduk(item), st(15).bold());
        left.text(qtyLine(item, QStringLiteral(" × ")), st(12).in(kGrey));
        if (has(T::pekerja(item)))
            left.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(11).it().in(kBlueGrey));
        if (has(T::catatan(item)))
            left.text(T::catatan(item), st(11).it().in(kBrown));
        c.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(15).bold().right())) }, 2));
    }
    c.gap(10);
    for (const Amount &a : amounts(d, kUpperLabels)) {
        // Here only the flags decide the weight, so the discount stays in normal type, unlike in
        // the other designs with capital labels.
        Style s = st(a.large ? 17 : 14).in(a.red ? kRed : QColor(Qt::black));
        if (a.bold)
            s.bold();
        c.add(B::pair(a.label, s, a.shown(), s, 2));
    }
    if (has(d.catatanNota.trimmed())) {
        // The invalid colour leaves the band without a fill of its own, and the thin border marks
        // the note. It shrinks to the text and is then centred as a box.
        B box = B::band(one(QStringLiteral("📝 ") + d.catatanNota, st(12).it()), QColor(), QMarginsF(8, 6, 8, 6));
        box.border = kLightGrey;
        box.borderWidth = 1;
        box.radius = 4;
        box.shrink = true;
        box.align = Qt::AlignHCenter;
        box.outer = QMarginsF(0, 8, 0, 0);
        c.add(box);
    }
    c.add(ornament(14));
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(13).it().centre());
    if (has(d.footerToko))
        c.text(d.footerToko, st(13).it().centre());
    c.gap(4).text(QStringLiteral("✦ Terima kasih ✦"), st(16).bold().letters(2).centre());

    ReceiptStack framed;
    // The bars are outside the padded content, so they span the full inside of the frame while the
    // texts keep 20 pixels from the edge.
    framed.rule(8, kNearBlack);
    framed.add(padded(c, 20, 20, 20, 20));
    framed.rule(8, kNearBlack);
    // The inner margin equals the border's width, so the bars and the content begin where the 3
    // pixel border ends instead of under it.
    B frame = B::band(framed, QColor(), QMarginsF(3, 3, 3, 3));
    frame.border = kNearBlack;
    frame.borderWidth = 3;
    ReceiptStack page;
    page.add(frame);
    return page;
}

} // namespace receipt_parts
