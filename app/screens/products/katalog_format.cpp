/*
 * Turns one product row, a map of database columns, into the Indonesian texts shown for it on
 * cards and in the PDF. The small readers real and whole reduce missing or unreadable cells to 0,
 * and the price and stock rules then treat 0 as "not set". pdfTable puts the other functions
 * together into headers and rows, while the caption and slug work on store details alone. Nothing
 * here keeps state apart from the constant theme list.
 */
#include "katalog_format.h"

#include "formats/rupiah.h"

#include <QLocale>

#include <cmath>

namespace KatalogFormat {

namespace {

// Reads a number from a cell, giving 0 for a missing key, null, unreadable text, NaN or infinity,
// so callers need only test for > 0.
double real(const QVariantMap &p, const char *key)
{
    const QVariant v = p.value(QString::fromLatin1(key));
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

qint64 whole(const QVariantMap &p, const char *key)
{
    // Cuts toward zero rather than rounding: a stored 2.9 counts as 2, and a stock of 0.5 as 0.
    return qint64(std::trunc(real(p, key)));
}

// One quantity tier: q = 12, unit "dus" and price 14000 give "Min 12 dus: Rp 14.000".
QString tierLine(qint64 q, const QString &unit, double price)
{
    return QStringLiteral("Min ") + QString::number(q) + QLatin1Char(' ') + unit + QStringLiteral(": ")
        + formatRupiah(price);
}

} // namespace

const QList<Theme> &themes()
{
    static const QList<Theme> list {
        { QStringLiteral("Biru Resmi"), QColor(0x1E3A8A), QColor(0x2563EB), QColor(0xF8FAFC), QColor(0xDBEAFE) },
        { QStringLiteral("Hijau Segar"), QColor(0x065F46), QColor(0x059669), QColor(0xF0FDF4), QColor(0xD1FAE5) },
        { QStringLiteral("Oranye Promo"), QColor(0x9A3412), QColor(0xEA580C), QColor(0xFFF7ED), QColor(0xFFEDD5) },
        { QStringLiteral("Elegan Gelap"), QColor(0x1E293B), QColor(0x334155), QColor(0xF1F5F9), QColor(0xE2E8F0) },
    };
    return list;
}

QString formatRupiah(const QVariant &value)
{
    double v = 0;
    if (!value.isNull()) {
        bool ok = false;
        // Text is read with the C locale, so a dot is the decimal mark whatever the user's system
        // settings are.
        v = value.typeId() == QMetaType::QString ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                                 : value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            v = 0;
    }
    return Rupiah::format(v);
}

QString unitOf(const QVariantMap &product, const QString &fallback)
{
    // An empty satuan_nama is passed over just like a missing one.
    for (const char *key : { "satuan_nama", "satuan" }) {
        const QString u = product.value(QString::fromLatin1(key)).toString();
        if (!u.isEmpty())
            return u;
    }
    return fallback;
}

// A price or minimum quantity of 0 or less leaves its line out, so the result may be empty and the
// caller must supply its own placeholder.
QStringList wholesaleLines(const QVariantMap &p, const QString &mode)
{
    const qint64 q1 = whole(p, "minimal_qty1");
    const qint64 q2 = whole(p, "minimal_qty2");
    const double p1 = real(p, "harga_qty1");
    const double p2 = real(p, "harga_qty2");
    const double l2 = real(p, "harga_jual2");
    const double l3 = real(p, "harga_jual3");
    const QString unit = unitOf(p, QStringLiteral("pcs"));
    QStringList lines;
    if (mode == QLatin1String("pelanggan")) {
        if (l2 > 0)
            lines << QStringLiteral("Grosir / L2: ") + formatRupiah(l2);
        if (l3 > 0)
            lines << QStringLiteral("Partai / L3: ") + formatRupiah(l3);
        // In this mode the first quantity tier stands in when neither level price is set; the
        // second tier is not consulted.
        if (lines.isEmpty() && q1 > 0 && p1 > 0)
            lines << tierLine(q1, unit, p1);
        return lines;
    }
    if (q1 > 0 && p1 > 0)
        lines << tierLine(q1, unit, p1);
    if (q2 > 0 && p2 > 0)
        lines << tierLine(q2, unit, p2);
    // Outside "pelanggan" mode the quantity tiers come first, and the level 2 price appears just
    // when neither tier is complete.
    if (lines.isEmpty() && l2 > 0)
        lines << QStringLiteral("Grosir: ") + formatRupiah(l2);
    return lines;
}

StockStatus stockStatus(const QVariantMap &p)
{
    // A missing use_stock reads as 0, so such a product counts as untracked and available.
    const bool tracked = whole(p, "use_stock") == 1;
    const qint64 stock = whole(p, "current_stock");
    if (!tracked)
        return { QStringLiteral("Ready Stok"), false, QStringLiteral("Tersedia") };
    // Negative stock also lands here, as does a fraction below one after whole() has cut it.
    if (stock < 1)
        return { QStringLiteral("Stok Habis"), true, QStringLiteral("Habis") };
    return { QStringLiteral("Stok: ") + QString::number(stock), false,
        QStringLiteral("Ready (") + QString::number(stock) + QLatin1Char(' ') + unitOf(p, QStringLiteral("PCS"))
            + QLatin1Char(')') };
}

QString shareCaption(const QString &title, const QString &storeName, const QString &phone)
{
    // A blank title gets a default here; the store name is used as given. The asterisks around the
    // first line make it bold in WhatsApp.
    const QString t = title.trimmed().isEmpty() ? QStringLiteral("Katalog Daftar Harga") : title.trimmed();
    QStringList lines { QStringLiteral("📌 *") + t + QStringLiteral(" - ") + storeName + QLatin1Char('*'),
        QStringLiteral("Berikut daftar harga produk terbaru dari toko kami.") };
    if (!phone.isEmpty())
        lines << QStringLiteral("Pemesanan via WA: ") + phone;
    lines << QStringLiteral("Terima kasih! 🙏");
    return lines.join(QLatin1Char('\n'));
}

QString slug(const QString &storeName)
{
    QString out;
    out.reserve(storeName.size());
    for (const QChar c : storeName) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        // Works on UTF-16 units, one output character for each: "Toko Ä1" becomes "toko__1", and
        // an emoji stored as a surrogate pair becomes two underscores.
        out += keep ? c : QLatin1Char('_');
    }
    return out.toLower();
}

// The three flags add columns in the same order to the headers and to each row, so a new column
// must go at the same place in both or the cells shift under the wrong heading.
PdfTable pdfTable(const QList<QVariantMap> &products, const QString &mode, bool retail, bool wholesale, bool stock)
{
    PdfTable t;
    t.headers << QStringLiteral("No") << QStringLiteral("Nama Produk");
    if (retail)
        t.headers << QStringLiteral("Harga Eceran");
    if (wholesale)
        t.headers << QStringLiteral("Harga Grosir / Bertingkat");
    if (stock)
        t.headers << QStringLiteral("Status Stok");
    int n = 0;
    for (const QVariantMap &p : products) {
        const QString name = p.value(QStringLiteral("nama")).toString();
        QStringList row { QString::number(++n),
            (name.isEmpty() ? QStringLiteral("-") : name) + QStringLiteral(" (") + unitOf(p, QStringLiteral("PCS"))
                + QLatin1Char(')') };
        if (retail)
            row << formatRupiah(p.value(QStringLiteral("harga_jual")));
        if (wholesale) {
            const QStringList lines = wholesaleLines(p, mode);
            // A dash keeps the cell in place when the product has no wholesale price.
            row << (lines.isEmpty() ? QStringLiteral("-") : lines.join(QStringLiteral(" | ")));
        }
        if (stock)
            row << stockStatus(p).pdfCell;
        t.rows << row;
    }
    return t;
}

} // namespace KatalogFormat
