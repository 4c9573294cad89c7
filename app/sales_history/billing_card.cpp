/*
 * Turns a customer's open invoices into a billing image and a matching reminder text. gather()
 * reads the shop's preferences and fixes the total and print time in a Data value; render() and
 * message() then work from that value alone, so both show the same figures. render() runs the same
 * drawing routine twice, first without a painter to learn the height, then onto an image of that
 * height. Layout is in logical pixels, and the scale is applied only by the painter.
 */
#include "billing_card.h"

#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "formats/text_key.h"
#include "sale_texts.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QSettings>

namespace {

const QColor kBand(0x0d, 0x2c, 0x54);
const QColor kYellow(0xff, 0xd5, 0x4f);
const QColor kRed(0xc6, 0x28, 0x28);
const QColor kDarkRed(0x8e, 0x1b, 0x1b);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kGreyBox(0xf3, 0xf4, 0xf6);
const QColor kRedBox(0xfd, 0xec, 0xec);
const QColor kLine(0xdd, 0xdd, 0xdd);

// Drops the fraction: 1500.75 becomes 1500. The amount still owed goes through
// SaleTexts::owedWhole instead, which rounds up.
qint64 whole(const Row &r, const char *name)
{
    return qint64(SaleTexts::amountOf(r, name));
}

// Draws the card top to bottom; with a null painter it only measures.
class CardPainter {
public:
    // Only a reference to the data is kept, so the Data must outlive the painter object. render()
    // uses each one within a single expression.
    CardPainter(QPainter *p, const BillingCard::Data &d)
        : m_p(p)
        , m_d(d)
    {
    }

    // Returns the card's full height. Each step must advance y the same way with or without a
    // painter; a height that depended on m_p would make the measured image too short or too tall
    // for the drawing.
    int draw()
    {
        const int w = BillingCard::kWidth;
        int y = 0;
        // Letterhead band.
        const int bandTop = y;
        // by walks down through the band's contents while bandHeight is summed separately
        // beforehand, because the background has to be filled before anything is drawn on it. A
        // change to a gap or line below must be made in both sums.
        int by = bandTop + 12;
        QImage logo;
        // A missing or unreadable logo leaves the image null, and the band is then 50 pixels
        // shorter instead of showing a gap.
        if (!m_d.logoPath.isEmpty() && QFileInfo::exists(m_d.logoPath))
            logo.load(m_d.logoPath);
        int bandHeight = 12;
        if (!logo.isNull())
            bandHeight += 44 + 6;
        bandHeight += lineHeight(font(15, true)) + 2;
        if (!m_d.storeAddress.isEmpty())
            bandHeight += lineHeight(font(10)) + 2;
        if (!m_d.storePhone.isEmpty())
            bandHeight += lineHeight(font(10)) + 2;
        bandHeight += 8 + 22 + 12;
        fill(QRect(0, bandTop, w, bandHeight), kBand);
        if (!logo.isNull()) {
            // The logo is reduced to 132 pixels high but drawn 44 logical pixels high, which keeps
            // detail for the enlarged image: at scale 2.5 it covers 110 real pixels. A 200 x 100
            // logo becomes 264 x 132 here and is drawn 264 * 44 / 132 = 88 wide. qMax prevents a
            // division by zero.
            const QImage fitted = logo.scaledToHeight(44 * 3, Qt::SmoothTransformation);
            const int lw = qMin(w - 24, fitted.width() * 44 / qMax(1, fitted.height()));
            if (m_p)
                m_p->drawImage(QRect((w - lw) / 2, by, lw, 44), fitted);
            by += 44 + 6;
        }
        by = centred(m_d.storeName.toUpper(), font(15, true), Qt::white, by) + 2;
        if (!m_d.storeAddress.isEmpty())
            by = centred(m_d.storeAddress, font(10), Qt::white, by) + 2;
        if (!m_d.storePhone.isEmpty())
            by = centred(QStringLiteral("WA / Telp: ") + m_d.storePhone, font(10), Qt::white, by) + 2;
        by += 8;
        {
            const QString label = QStringLiteral("KARTU RINCIAN PIUTANG / KASBON");
            const QFont f = font(10, true);
            // The badge is as wide as its label plus 10 pixels on either side, measured with the
            // same font that draws it.
            const int tw = QFontMetrics(f).horizontalAdvance(label) + 20;
            const QRect box((w - tw) / 2, by, tw, 22);
            if (m_p) {
                m_p->setPen(Qt::NoPen);
                m_p->setBrush(kYellow);
                m_p->drawRoundedRect(box, 4, 4);
                text(box, label, f, kBand, Qt::AlignCenter);
            }
        }
        y = bandTop + bandHeight;

        // Customer box.
        y += 10;
        const int boxTop = y;
        const QFont small = font(10);
        const int lh = lineHeight(small) + 4;
        // The box is sized for exactly three lines, as is the step to the table below it; a
        // further pair in the loop needs both heights raised.
        fill(QRect(12, boxTop, w - 24, lh * 3 + 12), kGreyBox);
        int ly = boxTop + 6;
        for (const auto &[label, value] : { std::pair { QStringLiteral("Pelanggan:"), m_d.customerName },
                 std::pair { QStringLiteral("No. Telepon:"), m_d.noHp },
                 std::pair { QStringLiteral("Tanggal Cetak:"), m_d.printDate } }) {
            text(QRect(22, ly, 120, lh), label, small, QColor(0x55, 0x55, 0x55), Qt::AlignLeft | Qt::AlignVCenter);
            text(QRect(140, ly, w - 162, lh), value, font(10, true), Qt::black, Qt::AlignRight | Qt::AlignVCenter);
            ly += lh;
        }
        y = boxTop + lh * 3 + 12 + 10;

        // Table head: 5 / 4 / 4 parts of the width.
        const int tx = 12, tw = w - 24;
        // Integer division loses pixels, so the last column takes what is left: of 356, the
        // columns get 136, 109 and 111, and together they still fill the row.
        const int c1 = tw * 5 / 13, c2 = tw * 4 / 13, c3 = tw - c1 - c2;
        const QFont head = font(9, true);
        const int hh = lineHeight(head) + 10;
        fill(QRect(tx, y, tw, hh), QColor(0xe8, 0xea, 0xed));
        text(QRect(tx + 6, y, c1 - 6, hh), QStringLiteral("No. Faktur"), head, Qt::black,
            Qt::AlignLeft | Qt::AlignVCenter);
        text(QRect(tx + c1, y, c2 - 6, hh), QStringLiteral("Total / Cicil"), head, Qt::black,
            Qt::AlignRight | Qt::AlignVCenter);
        text(QRect(tx + c1 + c2, y, c3 - 6, hh), QStringLiteral("Sisa Tagihan"), head, Qt::black,
            Qt::AlignRight | Qt::AlignVCenter);
        y += hh;

        const QFont cell = font(9);
        const QFont tiny = font(8);
        // Only the rows are capped. The total box below covers all the invoices, including those
        // that are merely counted in the closing line.
        const int shown = qMin<int>(BillingCard::kMaxRows, int(m_d.invoices.size()));
        for (int i = 0; i < shown; ++i) {
            const Row &r = m_d.invoices.at(i);
            const qint64 total = whole(r, "total");
            const qint64 bayar = whole(r, "bayar");
            const int ch = lineHeight(cell);
            // A row gains a second, smaller line only when something has been paid, so rows differ
            // in height and y must advance by this row's own value.
            const int rowHeight = 8 + ch + (bayar > 0 ? lineHeight(tiny) : 0) + 8;
            QString faktur = r.value(key("no_faktur")).toString();
            if (faktur.isEmpty())
                faktur = QStringLiteral("-");
            text(QRect(tx + 6, y + 8, c1 - 6, ch), faktur, cell, Qt::black, Qt::AlignLeft | Qt::AlignVCenter);
            text(QRect(tx + c1, y + 8, c2 - 6, ch), Rupiah::format(double(total)), cell, Qt::black,
                Qt::AlignRight | Qt::AlignVCenter);
            if (bayar > 0)
                text(QRect(tx + c1, y + 8 + ch, c2 - 6, lineHeight(tiny)),
                    QStringLiteral("Cicil: ") + Rupiah::format(double(bayar)), tiny, kGreen,
                    Qt::AlignRight | Qt::AlignVCenter);
            // Uses the same rounding as totalOwed(), so the rows add up to the total box when no
            // invoice is cut off.
            text(QRect(tx + c1 + c2, y + 8, c3 - 6, ch), Rupiah::format(double(SaleTexts::owedWhole(r))), font(9, true),
                kRed, Qt::AlignRight | Qt::AlignVCenter);
            y += rowHeight;
            fill(QRect(tx, y, tw, 1), kLine);
        }
        // With 18 invoices, 15 are listed and this line reports the other 3.
        if (m_d.invoices.size() > BillingCard::kMaxRows) {
            QFont it = font(9);
            it.setItalic(true);
            y += 6;
            text(QRect(tx + 6, y, tw - 12, lineHeight(it)),
                QStringLiteral("...dan ") + QString::number(m_d.invoices.size() - BillingCard::kMaxRows)
                    + QStringLiteral(" faktur lainnya"),
                it, QColor(0x66, 0x66, 0x66), Qt::AlignLeft | Qt::AlignVCenter);
            y += lineHeight(it) + 2;
        }

        // Total box.
        y += 10;
        const QFont bold = font(11, true);
        const int th = lineHeight(bold) + 18;
        fill(QRect(12, y, w - 24, th), kRedBox);
        text(QRect(22, y, w / 2, th), QStringLiteral("TOTAL SISA TAGIHAN"), bold, kDarkRed,
            Qt::AlignLeft | Qt::AlignVCenter);
        text(QRect(w / 2, y, w / 2 - 22, th), Rupiah::format(double(m_d.totalOwed)), font(13, true), kDarkRed,
            Qt::AlignRight | Qt::AlignVCenter);
        y += th + 12;

        // Footer.
        const QFont foot = font(8);
        const int fh = lineHeight(foot) * 2 + 16;
        fill(QRect(0, y, w, fh), kGreyBox);
        int fy = y + 8;
        fy = centred(
            QStringLiteral("Terima kasih atas kerja sama dan kepercayaan Anda."), foot, QColor(0x55, 0x55, 0x55), fy);
        centred(QStringLiteral("Dicetak otomatis oleh aplikasi Zorvo Offline"), foot, QColor(0x88, 0x88, 0x88), fy);
        y += fh;
        // The frame comes last because the height is known only now. The brush must be cleared
        // first: the badge left it yellow, and drawRect would paint over the whole card. The
        // half-pixel offset centres the one-pixel line inside the edge instead of letting half of
        // it fall outside.
        if (m_p) {
            m_p->setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 1));
            m_p->setBrush(Qt::NoBrush);
            m_p->drawRect(QRectF(0.5, 0.5, w - 1, y - 1));
        }
        return y;
    }

private:
    // Sets the size in pixels, not points, so the layout doesn't change with the screen's
    // resolution. A nominal 10 gives 13 pixels.
    static QFont font(int pt, bool bold = false)
    {
        QFont f;
        f.setPixelSize(pt + 3);
        f.setBold(bold);
        return f;
    }
    static int lineHeight(const QFont &f) { return QFontMetrics(f).height(); }
    void fill(const QRect &r, const QColor &c)
    {
        if (m_p)
            m_p->fillRect(r, c);
    }
    // Text too wide for its rectangle ends in an ellipsis, so a long name or invoice number can't
    // run into the next column. The caller's rectangle therefore has to be the column's real
    // width.
    void text(const QRect &r, const QString &s, const QFont &f, const QColor &c, int flags)
    {
        if (!m_p)
            return;
        m_p->setFont(f);
        m_p->setPen(c);
        m_p->drawText(r, flags, QFontMetrics(f).elidedText(s, Qt::ElideRight, r.width()));
    }
    // Returns the y just below the line, which lets callers chain lines and add their own gap. It
    // does so while measuring too.
    int centred(const QString &s, const QFont &f, const QColor &c, int y)
    {
        const int h = lineHeight(f);
        text(QRect(12, y, BillingCard::kWidth - 24, h), s, f, c, Qt::AlignHCenter | Qt::AlignVCenter);
        return y + h;
    }

    QPainter *m_p;
    const BillingCard::Data &m_d;
};

} // namespace

BillingCard::Data BillingCard::gather(
    const QString &namaPelanggan, const QString &noHp, const Rows &invoices, const QDateTime &now)
{
    const QSettings s;
    Data d;
    // The default applies only when the key is absent; a name stored as empty stays empty.
    d.storeName = s.value(QStringLiteral("toko_nama"), QStringLiteral("Toko Kami")).toString();
    d.storeAddress = s.value(QStringLiteral("toko_alamat")).toString();
    // The test is for the key, not its content: a toko_hp that was saved empty still wins over
    // toko_telp, and the card then has no phone line.
    d.storePhone = s.contains(QStringLiteral("toko_hp")) ? s.value(QStringLiteral("toko_hp")).toString()
                                                         : s.value(QStringLiteral("toko_telp")).toString();
    // The store profile keeps the logo under toko_logo; older installations
    // left toko_logo_path behind.
    d.logoPath = s.value(QStringLiteral("toko_logo")).toString();
    if (d.logoPath.isEmpty())
        d.logoPath = s.value(QStringLiteral("toko_logo_path")).toString();
    d.customerName = namaPelanggan.isEmpty() ? QStringLiteral("Pelanggan") : namaPelanggan;
    d.noHp = noHp;
    d.invoices = invoices;
    // Computed once from the same rows the card lists, so the image and the message can't
    // disagree.
    d.totalOwed = SaleTexts::totalOwed(invoices);
    d.printDate = ShownDate::locale().toString(now, QStringLiteral("dd MMM yyyy, HH:mm"));
    return d;
}

// The asterisks are WhatsApp's marks for bold text. The amount and date come from the Data, not
// from a fresh reading of the clock or invoices.
QString BillingCard::message(const Data &d)
{
    return QStringLiteral("Assalamualaikum / Halo Bapak/Ibu *") + d.customerName
        + QStringLiteral("*,\n\nIzin mengirimkan Kartu Rincian Catatan Belanja (Kasbon/Piutang) di *") + d.storeName
        + QStringLiteral("* per tanggal ") + d.printDate + QStringLiteral(" dengan total sisa tagihan sebesar *")
        + Rupiah::format(double(d.totalOwed))
        + QStringLiteral("*.\n\nApabila sudah melakukan pembayaran, mohon abaikan pesan otomatis ini. Terima kasih "
                         "banyak atas kepercayaannya berbelanja di tempat kami 🙏");
}

QImage BillingCard::render(const Data &data, qreal scale)
{
    // The measuring pass: with a null painter, fill() and text() draw nothing, but the height is
    // still worked out.
    const int height = CardPainter(nullptr, data).draw();
    QImage image(qRound(kWidth * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here the drawing code's logical pixels are enlarged, so the 380 wide layout fills 950
    // real pixels at scale 2.5.
    p.scale(scale, scale);
    CardPainter(&p, data).draw();
    // Painting has to end before the image is handed back, since the painter would otherwise still
    // be active on it.
    p.end();
    return image;
}

// The milliseconds keep names apart when one customer's card is shared repeatedly.
QString BillingCard::shareFileName(const QString &customerName, qint64 epochMs)
{
    return QStringLiteral("tagihan_") + SaleTexts::fileNameForm(customerName) + u'_' + QString::number(epochMs)
        + QStringLiteral(".png");
}

// Carries only the day, so a second save for the same customer on that day proposes the same name.
QString BillingCard::saveFileName(const QString &customerName, const QDate &today)
{
    return QStringLiteral("Kartu_Tagihan_") + SaleTexts::fileNameForm(customerName) + u'_'
        + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".png");
}
