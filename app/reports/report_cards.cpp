/*
 * Turns one row of a report table into a ReportCard, the description of what a list entry shows:
 * lead mark, title, lines, trailing text and, for shifts, expandable details. Each builder reads
 * its columns by name and leaves number, date and fallback handling to the ReportData helpers, so
 * cards and exported documents word a value alike. Nothing is kept between calls. The shape
 * functions at the end repeat the conditions under which a builder adds an optional line, so a
 * builder and its shape function have to change together.
 */
#include "report_cards.h"

#include "formats/iso_date.h"
#include "formats/shown_date.h"
#include "report_data.h"

#include <QLocale>
#include <cmath>

using namespace ReportData;

namespace ReportCards {

namespace {

// The colours carry meaning across the cards: green for incoming or positive, red for outgoing,
// empty or unfinished, orange for held sales and non-sale movements. Grey is the default of
// small().
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kBlue(0x15, 0x65, 0xc0);
const QColor kOrange(0xef, 0x6c, 0x00);

ReportCard::Line small(const QString &text, const QColor &color = kGrey)
{
    return ReportCard::Line { text, color, false, false, 0.92 };
}

} // namespace

// The number comes from position and not from r: in a filtered list, table row 7 may be shown
// first and must read "1".
ReportCard penjualan(const RowTable &t, qsizetype r, int position)
{
    ReportCard c;
    c.lead = ReportCard::Lead::Number;
    c.leadText = QString::number(position + 1);
    c.title = QStringLiteral("Faktur: ") + text(t, r, QStringLiteral("no_faktur"));
    // Cuts an ISO timestamp at the T, so "2024-05-01T10:30" shows as "2024-05-01"; a value without
    // a T stays whole.
    c.lines << small(QStringLiteral("Tanggal: ") + t.value(r, QStringLiteral("tanggal")).toString().section(u'T', 0, 0))
            << small(QStringLiteral("Nama: ") + text(t, r, QStringLiteral("nama")));
    const bool held = isHeld(t, r);
    const bool finished = isFinished(t, r);
    // Only unfinished sales get this line. penjualanShape tests the same isFinished, so the two
    // must agree on which cards are one line longer.
    if (!finished) {
        c.lines << ReportCard::Line { statusText(t, r, QStringLiteral("Open bill (ditahan)")), held ? kOrange : kRed,
            true, false, 0.92 };
    }
    c.trailing = money(real(t.value(r, QStringLiteral("total"))));
    // Three outcomes: finished leaves the colour unset, held is orange, and whatever else remains,
    // such as a cancelled sale, is red.
    c.trailingColor = finished ? QColor() : held ? kOrange : kRed;
    return c;
}

ReportCard omzet(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    c.title = text(t, r, QStringLiteral("tanggal"));
    c.lines << small(
        QStringLiteral("Transaksi: ") + QString::number(integer(t.value(r, QStringLiteral("jumlah_transaksi")))))
            << small(QStringLiteral("Omzet: ") + money(real(t.value(r, QStringLiteral("total_omzet")))));
    return c;
}

ReportCard terlaris(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    c.title = text(t, r, QStringLiteral("nama_produk"));
    c.lines << small(QStringLiteral("Qty: ") + ReportData::terlarisQty(t, r) + QStringLiteral(" | Omzet: ")
        + money(real(t.value(r, QStringLiteral("omzet")))));
    return c;
}

ReportCard konsumen(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    c.title = konsumenNama(t, r);
    // The spending total is rounded to whole rupiah and printed as bare digits after a literal "Rp
    // ", without money(): 1234567.5 becomes "Rp 1234568".
    c.lines << small(QStringLiteral("No HP: ") + konsumenHp(t, r))
            << small(QStringLiteral("Transaksi: ")
                   + QString::number(integer(t.value(r, QStringLiteral("total_transaksi")))))
            << small(QStringLiteral("Total Belanja: Rp ")
                   + QString::number(qint64(wholeRupiah(real(t.value(r, QStringLiteral("total_belanja")))))));
    return c;
}

ReportCard saldoStok(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    c.title = text(t, r, QStringLiteral("nama"));
    // The empty fallback makes a missing or blank barcode detectable, so the line is left out
    // instead of showing a placeholder.
    const QString barcode = text(t, r, QStringLiteral("barcode"), QString());
    if (!barcode.isEmpty())
        c.lines << ReportCard::Line { QStringLiteral("Barcode: ") + barcode, kGrey, false, false, 0.85 };
    c.lines << small(QStringLiteral("Harga Modal: ") + money(real(t.value(r, QStringLiteral("harga_modal")))))
            << ReportCard::Line { QStringLiteral("Nilai Stok: ") + money(saldoValue(t, r)), {}, true, false, 0.92 };
    // Read once so that the badge text and its colour rest on the same number. Zero and negative
    // stock are both red.
    const double stock = saldoStock(t, r);
    c.trailing = qty(stock) + u' ' + saldoUnit(t, r);
    c.trailingColor = stock > 0 ? kGreen : kRed;
    c.trailingBadge = true;
    // The same flag decides in loadSaldoStok whether serial numbers are fetched, so the button
    // appears just on products that have an sn_list to show.
    if (integer(t.value(r, QStringLiteral("use_serial_number"))) == 1) {
        c.actionIcon = QStringLiteral("qr_code");
        c.actionTip = QStringLiteral("Lihat Daftar IMEI");
    }
    return c;
}

ReportCard mutasi(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    const QString jenis = t.value(r, QStringLiteral("jenis")).toString();
    // Only the exact text "IN" counts as incoming; every other value takes the outgoing arrow and
    // red.
    const bool in = jenis == QLatin1String("IN");
    c.lead = ReportCard::Lead::Icon;
    c.leadRound = false;
    c.leadText = in ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    c.leadColor = Qt::white;
    c.leadFill = in ? kGreen : kRed;
    c.title = text(t, r, QStringLiteral("nama_produk"));
    // The plus sign is added for incoming rows only. Otherwise the quantity appears with whatever
    // sign it is stored with, and the word in the badge tells the direction.
    c.lines << ReportCard::Line { dateTime(t.value(r, QStringLiteral("timestamp"))), kGrey, false, false, 0.85 }
            << small((in ? QStringLiteral("+") : QString()) + qty(real(t.value(r, QStringLiteral("qty")))) + u' '
                       + mutasiUnit(t, r) + QStringLiteral(" @ ")
                       + money(real(t.value(r, QStringLiteral("harga_modal")))),
                   QColor());
    // mutasiShape makes this same test with the same empty fallback; a different condition here
    // would put the card out of step with its shape.
    const QString note = text(t, r, QStringLiteral("keterangan"), QString());
    if (!note.isEmpty())
        c.lines << ReportCard::Line { note, kGrey, false, true, 0.85 };
    c.trailing = jenis;
    c.trailingColor = in ? kGreen : kRed;
    c.trailingBadge = true;
    return c;
}

ReportCard sesi(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    const bool closed = t.value(r, QStringLiteral("status")).toString() == QLatin1String("CLOSED");
    c.lead = ReportCard::Lead::Icon;
    c.leadText = closed ? QStringLiteral("lock") : QStringLiteral("lock_open");
    c.leadColor = closed ? kGrey : kGreen;
    const QDateTime buka = IsoDate::parse(t.value(r, QStringLiteral("waktu_buka")).toString());
    c.title = QStringLiteral("Sesi #") + t.value(r, QStringLiteral("id")).toString() + QStringLiteral(" - ")
        + ShownDate::locale().toString(buka, QStringLiteral("dd MMM HH:mm"));
    c.lines << ReportCard::Line { QStringLiteral("Durasi: ") + text(t, r, QStringLiteral("durasi"))
            + QStringLiteral(" | Status: ") + text(t, r, QStringLiteral("status")),
        {}, false, false, 0.92 };
    // From here on the content goes into details, apart from the main lines: a heading, a divider,
    // the balances, then the optional note.
    c.expandable = true;
    c.details << ReportCard::Line { QStringLiteral("Rekapitulasi Saldo:"), {}, true };
    ReportCard::Line rule;
    rule.divider = true;
    c.details << rule;
    // The list is the one loadSesi builds, one map per payment kind with the keys jenis_kas,
    // aktual and selisih. A shift without payments leaves just the heading and divider.
    for (const QVariant &v : t.value(r, QStringLiteral("pembayaran")).toList()) {
        const QVariantMap b = v.toMap();
        const double selisih = real(b.value(QStringLiteral("selisih")));
        ReportCard::Line line { b.value(QStringLiteral("jenis_kas")).toString() };
        line.right = QStringLiteral("Aktual: ") + money(real(b.value(QStringLiteral("aktual"))));
        line.rightBold = true;
        c.details << line;
        // A balance that matches exactly gets no second line. A surplus of 5000 is blue with a
        // plus written here; a shortfall of -5000 is red and gets its sign from money().
        if (selisih != 0) {
            ReportCard::Line diff { QString(), {}, false, false, 0.85 };
            diff.right = selisih > 0 ? QStringLiteral("Selisih: +") + money(selisih)
                                     : QStringLiteral("Selisih: ") + money(selisih);
            diff.rightColor = selisih > 0 ? kBlue : kRed;
            c.details << diff;
        }
    }
    const QString note = text(t, r, QStringLiteral("keterangan"), QString());
    if (!note.isEmpty())
        c.details << ReportCard::Line { QStringLiteral("Catatan: ") + note, kGrey, false, true, 0.95 };
    c.detailButton = QStringLiteral("Lihat Detail Transaksi Sesi");
    return c;
}

ReportCard sesiMovement(const RowTable &t, qsizetype r, int)
{
    ReportCard c;
    const bool sale = t.value(r, QStringLiteral("tipe")).toString() == QLatin1String("Penjualan");
    c.lead = ReportCard::Lead::Icon;
    c.leadText = sale ? QStringLiteral("shopping_cart") : QStringLiteral("money_off");
    c.leadColor = sale ? kBlue : kOrange;
    c.title = text(t, r, QStringLiteral("referensi"), QStringLiteral("Transaksi"));
    c.lines << ReportCard::Line { text(t, r, QStringLiteral("waktu")) + QStringLiteral(" | ")
            + text(t, r, QStringLiteral("jenis_kas"), QString()),
        kGrey, false, false, 0.92 };
    // Zero counts as positive here, so a movement of 0 is green.
    const double amount = real(t.value(r, QStringLiteral("jumlah")));
    c.trailing = money(amount);
    c.trailingColor = amount >= 0 ? kGreen : kRed;
    return c;
}

// Returns 1 when the builder adds its optional line and 0 when it does not, so equal numbers mean
// the same set of lines.
int penjualanShape(const RowTable &t, qsizetype r)
{
    return isFinished(t, r) ? 0 : 1; // the status line
}

// This card has one fixed line, whatever the row holds, so a single shape covers them all.
int terlarisShape(const RowTable &, qsizetype)
{
    return 0;
}

// Only the barcode changes the number of lines; the serial number button does not count towards
// the shape.
int saldoStokShape(const RowTable &t, qsizetype r)
{
    return text(t, r, QStringLiteral("barcode"), QString()).isEmpty() ? 0 : 1; // the barcode line
}

int mutasiShape(const RowTable &t, qsizetype r)
{
    return text(t, r, QStringLiteral("keterangan"), QString()).isEmpty() ? 0 : 1; // the note line
}

} // namespace ReportCards
