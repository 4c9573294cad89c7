/*
 * Turns a loosely typed map into a ReceiptData, and the values of its sale lines into display
 * text. Amounts pass one number test, so a value of another type counts as zero, while plain text
 * fields take whatever the value converts to. The sale lines stay raw maps inside the receipt, and
 * the ReceiptText functions look up their keys when a design draws them.
 */
#include "receipt_data.h"

#include "formats/iso_date.h"
#include "formats/rupiah.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Looks at the stored type, not at the content: a string such as "15000" fails, so amount() and
// formatRp() read it as 0 instead of converting it.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

double amount(const QVariantMap &m, const char *key)
{
    const QVariant v = m.value(QString::fromLatin1(key));
    return isNumber(v) ? v.toDouble() : 0.0;
}

// A missing key and a null value both give nullopt. An empty string stays present, so a caller
// that needs text must still test for empty.
std::optional<QString> optionalText(const QVariantMap &m, const char *key)
{
    const QVariant v = m.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

} // namespace

ReceiptData ReceiptData::fromMap(const QVariantMap &m)
{
    ReceiptData d;
    d.noFaktur = m.value(QStringLiteral("noFaktur")).toString();
    d.tanggal = m.value(QStringLiteral("tanggal")).toString();
    d.namaPelanggan = m.value(QStringLiteral("namaPelanggan")).toString();
    d.noHpPelanggan = m.value(QStringLiteral("noHpPelanggan")).toString();
    d.catatanNota = m.value(QStringLiteral("catatanNota")).toString();
    // An entry that is not a map converts to an empty map and still takes a line on the receipt.
    for (const QVariant &item : m.value(QStringLiteral("items")).toList())
        d.items.append(item.toMap());
    d.total = amount(m, "total");
    d.bayar = amount(m, "bayar");
    d.kembalian = amount(m, "kembalian");
    d.sisaHutang = amount(m, "sisaHutang");
    d.diskon = amount(m, "diskon");
    d.biayaLayanan = amount(m, "biayaLayanan");
    d.pajak = amount(m, "pajak");
    d.namaSalesman = optionalText(m, "namaSalesman");
    d.jenisKas = optionalText(m, "jenisKas");
    d.namaToko = m.value(QStringLiteral("namaToko")).toString();
    d.alamatToko = m.value(QStringLiteral("alamatToko")).toString();
    d.hpToko = m.value(QStringLiteral("hpToko")).toString();
    d.footerToko = m.value(QStringLiteral("footerToko")).toString();
    d.logoToko = optionalText(m, "logoToko");
    return d;
}

namespace ReceiptText {

QString formatRp(const QVariant &value)
{
    return Rupiah::format(isNumber(value) ? value.toDouble() : 0.0);
}

// Unlike formatRp(), this keeps text: a quantity stored as the string "2" comes out as "2", not as
// 0.
QString jumlah(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Rupiah::quantity(value.toDouble());
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

// The fallback covers a missing or null unit only; a unit stored as an empty string stays empty.
QString satuan(const QVariantMap &line)
{
    const QVariant v = line.value(QStringLiteral("satuan"));
    return (!v.isValid() || v.isNull()) ? QStringLiteral("PCS") : v.toString();
}

QString namaProduk(const QVariantMap &line)
{
    const QVariant v = line.value(QStringLiteral("nama_produk"));
    return v.isNull() ? QString() : v.toString();
}

QString pekerja(const QVariantMap &line)
{
    const QVariant v = line.value(QStringLiteral("nama_pekerja"));
    return v.isNull() ? QString() : v.toString();
}

QString catatan(const QVariantMap &line)
{
    const QVariant v = line.value(QStringLiteral("catatan"));
    return v.isNull() ? QString() : v.toString().trimmed();
}

QString tanggal(const QString &text)
{
    const QDateTime parsed = IsoDate::parse(text);
    if (!parsed.isValid())
        return text;
    // A zone marker after the time means the moment is shown in UTC.
    static const QRegularExpression zone(QStringLiteral("[T ]\\d\\d:\\d\\d.*(Z|[+-]\\d\\d:?\\d\\d)\\s*$"));
    // The pattern needs a time before the zone, so the hyphens of a bare date cannot match. A time
    // of 23:30 marked -02:00 reads 01:30 on the next day.
    const QDateTime shown = zone.match(text).hasMatch() ? parsed.toUTC() : parsed;
    return shown.toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

} // namespace ReceiptText
