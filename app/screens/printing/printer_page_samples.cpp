// The fixed sample slips the printer page shows: the kitchen slip and the
// archive copy of the second sheet.
#include "printer_page.h"

#include "printer_page_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pp = printer_page_parts;

namespace {

// Both slips append this name to the table number, so the kitchen slip and the archive copy read
// as the same order.
const QString kSampleCustomer = QStringLiteral("Bpk. Andi");

// A sample line of the fixed receipts: text, look.
struct SampleLine {
    // Ignored for Rule, which draws dashes in its place; those rows pass {} here.
    QString left;
    QString right; // a two-column line when not empty
    enum Look { Plain, Title, Bold, SemiBold, Note, SmallGrey, Rule } look = Plain;
    // Read for one-column lines alone: a line with a right text keeps its two sides whatever this
    // says, and a Rule is centred without it.
    bool centred = false;
};

// Turns the rows into labels stacked top to bottom in a white frame. The object name doubles as
// the style sheet's selector, so it has to be a valid id. The parent owns the frame; placing it in
// a layout is left to the caller.
QWidget *sample(QWidget *parent, const QString &objectName, const QList<SampleLine> &lines)
{
    auto *box = new QFrame(parent);
    box->setObjectName(objectName);
    // Scoped by object name because QLabel is itself a QFrame: an unscoped border would also be
    // drawn around each line's label.
    box->setStyleSheet(
        QStringLiteral("#%1{background:white;border:1px solid #E0E0E0;border-radius:4px;}").arg(objectName));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(2);
    for (const SampleLine &l : lines) {
        // The looks append to this base, and a later declaration wins: Title ends up at 14px
        // although 12px comes first.
        QString style = QStringLiteral("font-family:'DejaVu Sans Mono',monospace;color:#212121;font-size:12px;");
        QString shown = l.left;
        switch (l.look) {
        case SampleLine::Title:
            style += QStringLiteral("font-weight:bold;font-size:14px;");
            break;
        case SampleLine::Bold:
            style += QStringLiteral("font-weight:bold;");
            break;
        case SampleLine::SemiBold:
            style += QStringLiteral("font-weight:600;");
            break;
        case SampleLine::Note:
            style += QStringLiteral("font-size:11px;padding-left:14px;");
            break;
        case SampleLine::SmallGrey:
            style += QStringLiteral("font-size:10px;color:#757575;");
            break;
        case SampleLine::Rule:
            // The dashes go into the left text, so a Rule then passes through the same label code
            // as other lines.
            shown = QString(32, u'-');
            style += QStringLiteral("color:#9E9E9E;");
            break;
        case SampleLine::Plain:
            break;
        }
        // The left label has the stretch, which pushes the amount to the right edge. The continue
        // skips the one-column code, which would otherwise show the left text a second time.
        if (!l.right.isEmpty()) {
            auto *row = new QHBoxLayout();
            row->addWidget(pp::text(shown, box, style), 1);
            auto *r = new QLabel(l.right, box);
            r->setStyleSheet(style);
            r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(r);
            col->addLayout(row);
            continue;
        }
        auto *label = pp::text(shown, box, style);
        if (l.centred || l.look == SampleLine::Rule)
            label->setAlignment(Qt::AlignHCenter);
        col->addWidget(label);
    }
    return box;
}

} // namespace

QWidget *PrinterPage::buildContohNotaDapur(QWidget *parent)
{
    using L = SampleLine;
    // No row has a right text: the quantity stands inside the item's own text and a note follows
    // the item it belongs to.
    return sample(parent, QStringLiteral("contohNotaDapur"),
        { { QStringLiteral("*** NOTA DAPUR / ORDER ***"), {}, L::Title, true }, { {}, {}, L::Rule },
            { QStringLiteral("No Faktur : TR-20261024-001"), {}, L::SemiBold },
            { QStringLiteral("Waktu     : 24-10-2026 13:30"), {}, L::Plain },
            { QStringLiteral("Meja/Plgn : Meja 05 / ") + kSampleCustomer, {}, L::SemiBold }, { {}, {}, L::Rule },
            { QStringLiteral("[ 2x ] NASI GORENG SPESIAL"), {}, L::Bold },
            { QStringLiteral(">> Catatan: Pedas sedang, telor ceplok"), {}, L::Note },
            { QStringLiteral("[ 1x ] ES TEH MANIS"), {}, L::Bold },
            { QStringLiteral(">> Catatan: Less sugar"), {}, L::Note }, { {}, {}, L::Rule },
            { QStringLiteral("Catatan Pesanan:"), {}, L::Plain },
            { QStringLiteral("Tolong didahulukan minumannya"), {}, L::Plain },
            { QStringLiteral("--- Mohon Segera Diproses ---"), {}, L::SmallGrey, true } });
}

QWidget *PrinterPage::buildContohNotaArsip(QWidget *parent)
{
    using L = SampleLine;
    // The amounts are typed in, not added up, so they have to be kept consistent by hand: 50.000 +
    // 5.000 = 55.000, and 100.000 paid leaves 45.000 change.
    return sample(parent, QStringLiteral("contohNotaArsip"),
        { { QStringLiteral("*** SALINAN ARSIP / TOKO ***"), {}, L::Title, true },
            { QStringLiteral("NAMA TOKO ZORVO"), {}, L::Bold, true },
            { QStringLiteral("Jl. Contoh No. 123"), {}, L::SmallGrey, true }, { {}, {}, L::Rule },
            { QStringLiteral("No Faktur : TR-20261024-001"), {}, L::Plain },
            { QStringLiteral("Pelanggan : Meja 05 / ") + kSampleCustomer, {}, L::Plain }, { {}, {}, L::Rule },
            { QStringLiteral("2x Nasi Goreng"), QStringLiteral("50.000"), L::Plain },
            { QStringLiteral("1x Es Teh Manis"), QStringLiteral("5.000"), L::Plain }, { {}, {}, L::Rule },
            { QStringLiteral("TOTAL"), QStringLiteral("55.000"), L::Bold },
            { QStringLiteral("Bayar (Tunai)"), QStringLiteral("100.000"), L::Plain },
            { QStringLiteral("Kembalian"), QStringLiteral("45.000"), L::Plain },
            { QStringLiteral("Terima Kasih Atas Kunjungan Anda"), {}, L::SmallGrey, true } });
}

QString PrinterPage::previewHeading(const QString &format, int count)
{
    // Any other format, an empty one included, gets the kitchen heading, and the count plays no
    // part in it.
    if (format != QLatin1String("lengkap"))
        return QStringLiteral("Pratinjau Lembar ke-2 (Dapur / FnB)");
    // Counts of 2 and below, zero included, share the heading without a number.
    if (count <= 2)
        return QStringLiteral("Pratinjau Lembar ke-2 (Salinan Arsip)");
    // One sheet of the count is not an archive copy, so a count of 3 reads "Dicetak 2x".
    return QStringLiteral("Pratinjau Salinan Arsip (Dicetak %1x)").arg(count - 1);
}
