/*
 * Holds the wording and money rules that the sale screens share: receipt text, debt amounts, photo
 * paths, file names and chat links. The functions keep no state and read rows by column name,
 * treating missing or null values as empty text or 0. Debt is worked out exactly in
 * remainingDebt(), and owedWhole() turns it into the whole amount that is shown and summed.
 */
#include "sale_texts.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "print/print_values.h"
#include "repositories/base/money.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <cmath>

namespace SaleTexts {

namespace {

QString text(const Row &row, const char *name)
{
    const QVariant v = row.value(key(name));
    return v.isNull() ? QString() : v.toString();
}

bool present(const Row &row, const char *name)
{
    return !text(row, name).isEmpty();
}

} // namespace

QString formatTanggal(const QVariant &iso)
{
    const QDateTime t = IsoDate::parse(iso.toString());
    return t.isValid() ? t.toString(QStringLiteral("dd-MM-yyyy HH:mm")) : QStringLiteral("-");
}

QString rupiah(const QVariant &amount)
{
    return Rupiah::format(rowval::numberOr(amount, 0));
}

QString qty(const QVariant &quantity)
{
    return Rupiah::quantity(rowval::numberOr(quantity, 0));
}

double amountOf(const Row &row, const char *name)
{
    return rowval::numberOr(row.value(key(name)), 0);
}

// The stored bayar leaves out the change, so what was handed over is both together: 50000 plus
// 20000 change gives 70000.
double amountPaid(const Row &sale)
{
    return amountOf(sale, "bayar") + amountOf(sale, "kembalian");
}

double remainingDebt(const Row &sale)
{
    return amountOf(sale, "total") - amountOf(sale, "bayar");
}

bool onDebt(const Row &sale)
{
    return !Money::settled(amountOf(sale, "total"), amountOf(sale, "bayar"));
}

QString strukText(const Row &sale, const Rows &lines, const Rows &payments)
{
    const QString rule = QString(32, u'-');
    QStringList out;
    out << QStringLiteral("🧾 Struk Penjualan");
    out << QStringLiteral("No Faktur : ") + text(sale, "no_faktur");
    out << QStringLiteral("Tanggal   : ") + formatTanggal(sale.value(key("tanggal")));
    if (present(sale, "nama"))
        out << QStringLiteral("Pelanggan : ") + text(sale, "nama");
    if (present(sale, "no_hp"))
        out << QStringLiteral("HP        : ") + text(sale, "no_hp");
    const QString note = text(sale, "catatan_nota");
    // Trimming only decides whether there is a note; the note itself is printed as stored.
    if (!note.trimmed().isEmpty())
        out << rule << QStringLiteral("Catatan:") << note;
    out << rule;
    for (const Row &l : lines) {
        // Only a null unit becomes PCS; one stored as empty stays empty.
        const QString satuan = l.value(key("satuan")).isNull() ? QStringLiteral("PCS") : text(l, "satuan");
        out << text(l, "nama_produk") + QStringLiteral(" x") + qty(l.value(key("jumlah"))) + u' ' + satuan
                + QStringLiteral(" @ ") + rupiah(l.value(key("harga")));
        const QString catatan = text(l, "catatan");
        if (!catatan.trimmed().isEmpty())
            out << QStringLiteral("  - ") + catatan;
    }
    out << rule << rule;
    out << QStringLiteral("Total     : ") + rupiah(sale.value(key("total")));
    if (amountOf(sale, "biaya_layanan") > 0)
        out << QStringLiteral("Layanan   : ") + rupiah(sale.value(key("biaya_layanan")));
    out << QStringLiteral("Bayar     : ") + Rupiah::format(amountPaid(sale));
    out << QStringLiteral("Kembalian : ") + rupiah(sale.value(key("kembalian")));
    // Follows the flag stored with the sale, not onDebt(), so the line appears only for sales
    // recorded as debt.
    if (rowval::numberOr(sale.value(key("is_hutang")), 0) == 1)
        out << QStringLiteral("❗ SISA HUTANG: ") + Rupiah::format(remainingDebt(sale));
    const QVariant kas = sale.value(key("jenis_kas"));
    // A null cash type is passed as "no value", which keeps it distinct from an empty one.
    const QString pembayaran = PrintValues::paymentMethods(kas.isNull() ? std::nullopt : std::optional(kas.toString()),
        payments, amountPaid(sale), amountOf(sale, "bayar_tabungan"));
    if (!pembayaran.isEmpty())
        out << QStringLiteral("Pembayaran: ") + pembayaran;
    return out.join(u'\n') + u'\n';
}

// Accepts three stored forms: a JSON object, two paths split by a bar, or a single path, which
// counts as identitas. The JSON test comes first, because a path inside the object could contain a
// bar.
FotoPaths parseFotoPaths(const QVariant &stored)
{
    FotoPaths paths;
    const QString raw = stored.isNull() ? QString() : stored.toString().trimmed();
    if (raw.isEmpty())
        return paths;
    if (raw.startsWith(u'{')) {
        // Malformed JSON yields an empty object, so both paths come back empty instead of failing.
        const QJsonObject o = QJsonDocument::fromJson(raw.toUtf8()).object();
        paths.identitas = o.value(QStringLiteral("identitas")).toString();
        paths.penyewa = o.value(QStringLiteral("penyewa")).toString();
        return paths;
    }
    if (raw.contains(u'|')) {
        const QStringList parts = raw.split(u'|');
        paths.identitas = parts.value(0).trimmed();
        paths.penyewa = parts.value(1).trimmed();
        return paths;
    }
    paths.identitas = raw;
    return paths;
}

// Debts up to 0.5 count as paid; anything above is rounded up, so 1500.2 becomes 1501. The small
// subtraction stops floating-point noise from adding a unit: 1500.0000001 stays 1500.
qint64 owedWhole(const Row &invoice)
{
    const double owed = remainingDebt(invoice);
    if (owed <= 0.5)
        return 0;
    return qint64(std::ceil(owed - 1e-6));
}

qint64 totalOwed(const Rows &invoices)
{
    qint64 sum = 0;
    for (const Row &r : invoices)
        sum += owedWhole(r);
    return sum;
}

double bookedAmount(qint64 amount, double owedExactly)
{
    return qMin(double(amount), qMax(0.0, owedExactly));
}

// Replaces each character outside A-Z, a-z and 0-9 with an underscore, so "Toko A-1" becomes
// "Toko_A_1". Different names can therefore give the same result.
QString fileNameForm(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        out += keep ? c : QChar(u'_');
    }
    return out;
}

QString waDigits(const QString &noHp)
{
    QString digits;
    for (const QChar c : noHp)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Swaps the leading domestic 0 for Indonesia's country code: "0812-345" becomes "62812345".
    // Numbers that start otherwise keep their digits as they are.
    if (digits.startsWith(u'0'))
        digits = QStringLiteral("62") + digits.mid(1);
    return digits;
}

QUrl waLink(const QString &noHp, const QString &message)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("wa.me"));
    const QString digits = waDigits(noHp);
    // With a host set, the path must begin with a slash or the URL is invalid. Without digits the
    // link names no recipient.
    url.setPath(digits.isEmpty() ? QStringLiteral("/") : u'/' + digits);
    QUrlQuery q;
    // The message is encoded beforehand so that characters such as & and + stay part of the text
    // instead of splitting or altering the query.
    q.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(message)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

} // namespace SaleTexts
