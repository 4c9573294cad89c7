#include "receipt_designs.h"

#include "receipt_pdf_designs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

#include <stdexcept>

namespace {

using Style = ReceiptStyle;
using B = ReceiptBlock;
namespace T = ReceiptText;

const QColor kGrey(0, 0, 0, 138);
const QColor kLightGrey(0, 0, 0, 66);
const QColor kNearBlack(0, 0, 0, 222);
const QColor kSoftWhite(255, 255, 255, 179);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
const QColor kDeepOrange(0xFF, 0x57, 0x22);
const QColor kBrown(0x79, 0x55, 0x48);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kBlue(0x15, 0x65, 0xC0);
const QColor kLightBlue(0xE3, 0xF2, 0xFD);
const QColor kDivider(0, 0, 0, 31);
const QColor kPdfGrey(0x75, 0x75, 0x75);

Style st(qreal size = 14)
{
    Style s;
    s.size = size;
    return s;
}

bool has(const QString &text)
{
    return !text.isEmpty();
}

QString rp(double v)
{
    return T::formatRp(v);
}

QString qtyLine(const QVariantMap &item, const QString &times)
{
    return T::jumlah(item.value(QStringLiteral("jumlah"))) + u' ' + T::satuan(item) + times
        + T::formatRp(item.value(QStringLiteral("harga")));
}

QString qtyUnit(const QVariantMap &item)
{
    return T::jumlah(item.value(QStringLiteral("jumlah"))) + u' ' + T::satuan(item);
}

QString subtotal(const QVariantMap &item)
{
    return T::formatRp(item.value(QStringLiteral("subtotal")));
}

QImage logoOf(const ReceiptData &d)
{
    if (!d.logoToko || d.logoToko->isEmpty() || !QFileInfo(*d.logoToko).isFile())
        return {};
    return QImage(*d.logoToko);
}

void logo(ReceiptStack &s, const ReceiptData &d, qreal height)
{
    const QImage img = logoOf(d);
    if (!img.isNull())
        s.image(img, height).gap(8);
}

B padded(const ReceiptStack &child, qreal left, qreal top, qreal right, qreal bottom)
{
    return B::band(child, QColor(), QMarginsF(left, top, right, bottom));
}

ReceiptCell cell(const ReceiptStack &stack, int flex = 0, qreal width = 0)
{
    ReceiptCell c;
    c.stack = stack;
    c.flex = flex;
    c.width = width;
    return c;
}

ReceiptStack one(const QString &text, const Style &style)
{
    ReceiptStack s;
    s.text(text, style);
    return s;
}

// One row of texts side by side at their natural widths.
B inlineTexts(const QList<std::pair<QString, Style>> &parts, Qt::Alignment align)
{
    QList<ReceiptCell> cells;
    for (const auto &[text, style] : parts)
        cells << cell(one(text, style));
    B b = B::row(cells);
    b.align = align;
    return b;
}

// A label at the left and an amount at the right; the amount row list of a design.
struct Amount {
    QString label;
    double value;
    bool bold;
    bool large;
    bool red;
    bool taken = false; // taken off what stands above it

    QString shown() const { return taken ? u'-' + rp(value) : rp(value); }
};

// What the lines came to, what came off and went on, then the total: the
// rows above the total add up to it, as on the printed slip.
QList<Amount> amounts(const ReceiptData &d, const QStringList &labels)
{
    // labels: total, discount, service, paid, change, debt
    const bool upper = labels[0] == labels[0].toUpper();
    QList<Amount> list;
    if (d.diskon > 0 || d.biayaLayanan > 0 || d.pajak > 0) {
        list << Amount { upper ? QStringLiteral("SUBTOTAL") : QStringLiteral("Subtotal"),
            d.total + d.diskon - d.biayaLayanan - d.pajak, false, false, false };
    }
    if (d.diskon > 0)
        list << Amount { labels[1], d.diskon, false, false, false, true };
    if (d.biayaLayanan > 0)
        list << Amount { labels[2], d.biayaLayanan, false, false, false };
    if (d.pajak > 0)
        list << Amount { upper ? QStringLiteral("PAJAK") : QStringLiteral("Pajak"), d.pajak, false, false, false };
    list << Amount { labels[0], d.total, true, true, false };
    list << Amount { labels[3], d.bayar, false, false, false };
    list << Amount { labels[4], d.kembalian, false, false, false };
    if (d.sisaHutang > 0)
        list << Amount { labels[5], d.sisaHutang, true, false, true };
    return list;
}

const QStringList kPlainLabels { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Biaya Layanan"),
    QStringLiteral("Bayar"), QStringLiteral("Kembalian"), QStringLiteral("Sisa Hutang") };
const QStringList kUpperLabels { QStringLiteral("TOTAL"), QStringLiteral("DISKON"), QStringLiteral("Biaya Layanan"),
    QStringLiteral("Bayar"), QStringLiteral("Kembalian"), QStringLiteral("Sisa Hutang") };

// ---- Image designs ----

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
    if (has(d.catatanNota.trimmed())) {
        ReceiptStack note;
        note.text(QStringLiteral("Catatan:"), st().bold()).text(d.catatanNota, st());
        B box = B::band(note, QColor(0xFF, 0xF5, 0x9D), QMarginsF(8, 6, 8, 6));
        box.radius = 6;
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
        c.gap(4).rule(1, kDivider).gap(4);
    }
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Biaya Layanan"),
                 QStringLiteral("Bayar"), QStringLiteral("Kembalian"), QStringLiteral("Sisa Hutang") })) {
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
    page.add(padded(c, 20, 20, 20, 20));
    return page;
}

ReceiptStack imageOptional1(const ReceiptData &d)
{
    ReceiptStack header;
    logo(header, d, 80);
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
        body.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(15).bold().right())) }, 4));
    }
    body.gap(6).rule(2, kDivider).gap(8);
    for (const Amount &a : amounts(d, kUpperLabels)) {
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
    body.add(band);

    ReceiptStack page;
    page.add(B::band(header, kBlue, QMarginsF(20, 20, 20, 20)));
    page.add(B::band(details, kLightBlue, QMarginsF(20, 10, 20, 10)));
    page.add(padded(body, 20, 16, 20, 20));
    return page;
}

void dashed(ReceiptStack &s)
{
    s.gap(8).rule(1.5, kLightGrey, 0, 30).gap(8);
}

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
    c.add(B::row({ cell(invoice, 1), cell(who, 1) })).gap(12);

    auto table = std::make_shared<ReceiptTable>();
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
        r.cells = { one(QString::number(i + 1) + u'.', st(13)), name, one(qtyUnit(item), st(12).centre()),
            one(T::formatRp(item.value(QStringLiteral("harga"))), st(13).right()),
            one(subtotal(item), st(13).bold().right()) };
        if (has(T::catatan(item))) {
            r.below.text(QStringLiteral("↪ ") + T::catatan(item), st(11).it().in(kDeepOrange));
            r.belowIndent = 30;
        }
        if (i % 2 == 0)
            r.fill = QColor(0xFA, 0xFA, 0xFA);
        table->rows << r;
    }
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

ReceiptStack imageOptional4(const ReceiptData &d)
{
    ReceiptStack c;
    logo(c, d, 60);
    c.add(B::pair(d.namaToko, st(16).bold(), d.tanggal, st(11).in(kGrey)));
    if (has(d.alamatToko))
        c.text(d.alamatToko, st(11).in(kGrey));
    c.gap(6).rule(1, kDivider).gap(6);
    QList<std::pair<QString, Style>> line { { QStringLiteral("#") + d.noFaktur, st(12).bold() } };
    if (has(d.namaPelanggan))
        line << std::pair { QStringLiteral("  |  "), st(12).in(kLightGrey) } << std::pair { d.namaPelanggan, st(12) };
    if (has(d.salesman()))
        line << std::pair { QStringLiteral("  |  "), st(12).in(kLightGrey) }
             << std::pair { QStringLiteral("Sales: ") + d.salesman(), st(12) };
    c.add(inlineTexts(line, Qt::AlignLeft)).gap(6);
    for (const QVariantMap &item : d.items) {
        c.add(B::pair(
            T::namaProduk(item) + QStringLiteral("  ×") + qtyUnit(item), st(13), subtotal(item), st(13).bold(), 1));
        if (has(T::pekerja(item)))
            c.text(QStringLiteral("  Pekerja: ") + T::pekerja(item), st(11).it().in(kBlueGrey));
        if (has(T::catatan(item)))
            c.text(QStringLiteral("  ↪ ") + T::catatan(item), st(11).it().in(kDeepOrange));
    }
    c.gap(6).rule(1, kDivider).gap(6);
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
    c.text(has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih 🙏"), st(12).centre());
    ReceiptStack page;
    page.add(padded(c, 16, 16, 16, 16));
    return page;
}

B ornament(qreal starSize)
{
    ReceiptStack line;
    line.rule(1.5, kNearBlack);
    ReceiptCell l = cell(line, 1);
    l.centreVertically = true;
    ReceiptCell r = l;
    ReceiptCell star = cell(one(QStringLiteral("★"), st(starSize).in(kNearBlack).centre()), 0, starSize + 16);
    return B::row({ l, star, r }, 6);
}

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
        Style s = st(a.large ? 17 : 14).in(a.red ? kRed : QColor(Qt::black));
        if (a.bold)
            s.bold();
        c.add(B::pair(a.label, s, a.shown(), s, 2));
    }
    if (has(d.catatanNota.trimmed())) {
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
    framed.rule(8, kNearBlack);
    framed.add(padded(c, 20, 20, 20, 20));
    framed.rule(8, kNearBlack);
    B frame = B::band(framed, QColor(), QMarginsF(3, 3, 3, 3));
    frame.border = kNearBlack;
    frame.borderWidth = 3;
    ReceiptStack page;
    page.add(frame);
    return page;
}

// ---- PDF designs (points) ----

void pdfRule(ReceiptStack &s, qreal thickness = 1)
{
    s.gap(7).rule(thickness, kPdfGrey).gap(7);
}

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
    if (has(d.catatanNota.trimmed()))
        c.gap(8).text(QStringLiteral("Catatan: ") + d.catatanNota, st(12).it());
    c.gap(12);
    pdfRule(c);
    c.text(QStringLiteral("DAFTAR PRODUK"), st(12).bold()).gap(8);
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
    c.add(B::band(header, kBlue, QMarginsF(16, 16, 16, 16)));
    c.add(B::band(details, kLightBlue, QMarginsF(12, 12, 12, 12)));
    c.gap(12);
    pdfRule(c, 2);
    for (const QVariantMap &item : d.items) {
        ReceiptStack left;
        left.text(T::namaProduk(item), st(12).bold()).text(qtyLine(item, QStringLiteral(" x ")), st(10));
        if (has(T::pekerja(item)))
            left.text(QStringLiteral("Pekerja: ") + T::pekerja(item), st(9));
        c.add(B::row({ cell(left, 1), cell(one(subtotal(item), st(12).bold().right())) }, 4));
    }
    pdfRule(c, 2);
    c.gap(8);
    pdfAmounts(c, d, 16, 16);
    c.gap(12);
    if (has(d.payment()))
        c.text(QStringLiteral("Pembayaran: ") + d.payment(), st(10).it().centre());
    c.gap(8).text(has(d.footerToko) ? d.footerToko : QStringLiteral("Terima kasih!"), st(12).centre());
    return c;
}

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
    c.add(B::row({ cell(store, 1), cell(invoice) })).gap(12);
    if (has(d.namaPelanggan))
        c.text(QStringLiteral("Kepada: ") + d.namaPelanggan, st(11));
    if (has(d.salesman()))
        c.text(QStringLiteral("Salesman: ") + d.salesman(), st(11));
    c.gap(12);
    auto table = std::make_shared<ReceiptTable>();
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
        QString name = T::namaProduk(item);
        if (has(T::pekerja(item)))
            name += QStringLiteral("\nPekerja: ") + T::pekerja(item);
        ReceiptTableRow r;
        r.cells = { one(QString::number(i + 1), st(10)), one(name, st(10)), one(qtyUnit(item), st(10).centre()),
            one(T::formatRp(item.value(QStringLiteral("harga"))), st(10).right()),
            one(subtotal(item), st(10).right()) };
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
            c.add(padded(one(QStringLiteral("Pekerja: ") + T::pekerja(item), st(9)), 8, 0, 0, 2));
        }
    }
    pdfRule(c);
    for (const Amount &a : amounts(d,
             { QStringLiteral("Total"), QStringLiteral("Diskon"), QStringLiteral("Layanan"), QStringLiteral("Bayar"),
                 QStringLiteral("Kembali"), QStringLiteral("Hutang") })) {
        Style s = st(12).in(a.red ? kRed : QColor(Qt::black));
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

ReceiptStack pdfOptional5(const ReceiptData &d)
{
    ReceiptStack c;
    c.text(d.namaToko.toUpper(), st(22).bold().centre());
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

} // namespace

ReceiptTemplate::ReceiptTemplate(int design, ReceiptData data)
    : m_design(resolve(design))
    , m_data(std::move(data))
{
}

int ReceiptTemplate::resolve(const QVariant &stored)
{
    bool ok = false;
    const int n = stored.toInt(&ok);
    return ok && n >= 1 && n < designCount ? n : DefaultReceipt;
}

int ReceiptTemplate::storedDesign()
{
    return resolve(QSettings().value(kPreference));
}

QString ReceiptTemplate::name(int design)
{
    const int n = std::clamp(design, 0, designCount - 1);
    return n == 0 ? QStringLiteral("Desain Default") : QStringLiteral("Desain Opsional %1").arg(n);
}

QString ReceiptTemplate::description(int design)
{
    static const QStringList texts { QStringLiteral("Teks bersih, minimalis — cocok untuk semua toko"),
        QStringLiteral("Header warna solid & bold — tampilan modern"),
        QStringLiteral("Gaya cafe/resto — nama item besar di tengah"),
        QStringLiteral("Tabel formal — kolom rapi seperti invoice"),
        QStringLiteral("Ringkas — 1 baris per item, hemat kertas"),
        QStringLiteral("Branded — logo besar & border dekoratif") };
    return texts.value(std::clamp(design, 0, designCount - 1));
}

QString ReceiptTemplate::iconName(int design)
{
    static const QStringList icons { QStringLiteral("receipt"), QStringLiteral("style"), QStringLiteral("local_cafe"),
        QStringLiteral("table_chart"), QStringLiteral("compress"), QStringLiteral("stars") };
    return icons.value(std::clamp(design, 0, designCount - 1));
}

ReceiptStack ReceiptTemplate::imageStack() const
{
    switch (m_design) {
    case Optional1Receipt:
        return imageOptional1(m_data);
    case Optional2Receipt:
        return imageOptional2(m_data);
    case Optional3Receipt:
        return imageOptional3(m_data);
    case Optional4Receipt:
        return imageOptional4(m_data);
    case Optional5Receipt:
        return imageOptional5(m_data);
    default:
        return imageDefault(m_data);
    }
}

ReceiptStack ReceiptTemplate::pdfStack() const
{
    switch (m_design) {
    case Optional1Receipt:
        return pdfOptional1(m_data);
    case Optional2Receipt:
        return pdfOptional2(m_data);
    case Optional3Receipt:
        return pdfOptional3(m_data);
    case Optional4Receipt:
        return pdfOptional4(m_data);
    case Optional5Receipt:
        return pdfOptional5(m_data);
    default:
        return pdfDefault(m_data);
    }
}

QImage ReceiptTemplate::buildImage(qreal devicePixelRatio, int maxWidth) const
{
    const ReceiptStack stack = imageStack();
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const int width = maxWidth > 0 ? std::min(maxWidth, int(imageWidth)) : int(imageWidth);
    // As tall as the content, so a long receipt keeps its totals.
    const qreal height = std::ceil(stack.height(width));
    QImage image(QSize(qCeil(width * dpr), qCeil(height * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    ReceiptCanvas canvas { &p, 0, 0, qreal(width), 0, {} };
    ReceiptLayout::paint(stack, canvas);
    p.end();
    return image;
}

QPageLayout ReceiptTemplate::pageLayout() const
{
    const qreal margin = m_design == Optional4Receipt ? 24.0 : 72.0 / 2.54 * 2;
    return QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

void ReceiptTemplate::paintPages(QPagedPaintDevice &device, QPainter &p) const
{
    // Logical units are points, whatever the device's resolution.
    const qreal k = device.logicalDpiX() / 72.0;
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    const bool framed = m_design == Optional5Receipt;
    auto pageSetup = [&] {
        p.resetTransform();
        p.scale(k, k);
        if (framed) {
            // The frame is drawn on every page around the printable area.
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1, 1, area.width() - 2, area.height() - 2));
        }
    };
    pageSetup();
    ReceiptCanvas canvas;
    canvas.painter = &p;
    const qreal inset = framed ? 2 + 20 : 0;
    canvas.left = inset;
    canvas.top = inset;
    canvas.width = area.width() - 2 * inset;
    canvas.pageBottom = area.height() - inset;
    canvas.newPage = [&] {
        device.newPage();
        pageSetup();
    };
    if (framed) {
        p.fillRect(QRectF(2, 2, area.width() - 4, 8), Qt::black);
        canvas.top = 2 + 8 + 20;
    }
    qreal y = ReceiptLayout::paint(pdfStack(), canvas);
    if (framed) {
        canvas.top = inset;
        y += 20;
        if (y + 8 > area.height() - 2) {
            canvas.newPage();
            y = 2;
        }
        p.fillRect(QRectF(2, y, area.width() - 4, 8), Qt::black);
    }
}

QByteArray ReceiptTemplate::buildPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(pageLayout());
        QPainter p;
        if (!p.begin(&writer))
            throw std::runtime_error("Dokumen PDF tidak dapat dibuat.");
        paintPages(writer, p);
        p.end();
    }
    if (!bytes.startsWith("%PDF-"))
        throw std::runtime_error("Dokumen PDF tidak dapat dibuat.");
    return bytes;
}

void ReceiptTemplate::registerPdfDesigns()
{
    for (int n = 0; n < designCount; ++n)
        ReceiptPdfDesigns::registerDesign(
            n, [n](const QVariantMap &map) { return ReceiptTemplate(n, ReceiptData::fromMap(map)).buildPdf(); });
}
