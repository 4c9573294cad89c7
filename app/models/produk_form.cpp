/*
 * Moves a product between its stored row and the texts and switches of the editor. fromRow formats
 * stored figures as the shop writes them, and toRow parses those texts again, so each formatter
 * has to produce what its parser accepts. Both directions apply the rental rules: a rental unit is
 * stock-tracked and never on consignment, and its row carries its own unit count. The remaining
 * functions serve the same editor with duration units, a random code and the copy of a picked
 * photo.
 */
#include "produk_form.h"

#include "database/row_values.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

namespace {

using rowval::textform::present;

QVariant valueOf(const Row &row, const char *key)
{
    return row.value(QString::fromLatin1(key));
}

bool isOne(const Row &row, const char *key)
{
    return rowval::intOr(valueOf(row, key), 0) == 1;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 roundHalfAway(double v)
{
    return qint64(std::llround(v));
}

} // namespace

namespace produk_form {

const QStringList &durasiUnits()
{
    static const QStringList units { QStringLiteral("Jam"), QStringLiteral("Hari"), QStringLiteral("Malam"),
        QStringLiteral("Minggu"), QStringLiteral("Bulan"), QStringLiteral("Paket") };
    return units;
}

QString durasiLabel(const QString &unit)
{
    if (unit == QLatin1String("Jam"))
        return QStringLiteral("Per Jam");
    if (unit == QLatin1String("Hari"))
        return QStringLiteral("Per Hari (24 Jam)");
    if (unit == QLatin1String("Malam"))
        return QStringLiteral("Per Malam");
    if (unit == QLatin1String("Minggu"))
        return QStringLiteral("Per Minggu");
    if (unit == QLatin1String("Bulan"))
        return QStringLiteral("Per Bulan");
    // "Paket" and any unknown unit end here, so a unit added to durasiUnits needs its own branch
    // above or it shows this label.
    return QStringLiteral("Per Paket / Sesi");
}

qint64 parseHarga(const QString &text)
{
    // The rupiah rule of every amount field: "150.000,00" is 150.000, never
    // 15.000.000.
    return qint64(TypedNumber::rupiah(text, TypedNumber::Sign::Any).valueOr(0));
}

std::optional<qint64> parseMinQty(const QString &text)
{
    // The count rule: "1.000" is a thousand pieces, as a shop writes it.
    const TypedNumber::Reading read = TypedNumber::count(text);
    if (!read.ok())
        return std::nullopt;
    return qint64(*read.value);
}

double parseQtyDouble(const QString &text, double fallback)
{
    // Blank input is settled before the quantity rule sees it, so the caller's fallback decides:
    // toRow turns an empty unit count into 1 and an empty stock limit into 0.
    if (text.trimmed().isEmpty())
        return fallback;
    return TypedNumber::quantity(text).valueOr(fallback);
}

QString formatRibuan(const QVariant &value)
{
    qint64 whole = 0;
    if (value.isNull()) {
        whole = 0;
    } else if (rowval::isNumber(value)) {
        whole = roundHalfAway(value.toDouble());
    } else {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return QStringLiteral("0");
        bool ok = false;
        const double d = t.toDouble(&ok);
        whole = ok && std::isfinite(d) ? roundHalfAway(d) : parseHarga(t);
    }
    return Rupiah::group(whole);
}

QString formatCleanQty(const QVariant &value)
{
    double v = 0;
    if (rowval::isNumber(value)) {
        v = value.toDouble();
    } else if (!value.isNull()) {
        bool ok = false;
        v = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            v = 0;
    }
    // Read back by the quantity rule when the form is saved again: "1,125"
    // stays one and an eighth, where "1.125" would be read as 1125.
    return TypedNumber::quantityText(v);
}

QString randomCode()
{
    static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString code;
    // bounded() leaves out its upper limit, so the index stays within 0 to 35. Nothing here checks
    // whether the code is already in use.
    for (int i = 0; i < 6; ++i)
        code.append(chars.at(int(QRandomGenerator::global()->bounded(int(chars.size())))));
    return code;
}

QString photoFileName(qint64 msSinceEpoch, const QString &pickedPath)
{
    const QString suffix = QFileInfo(pickedPath).suffix();
    return QStringLiteral("produk_") + QString::number(msSinceEpoch)
        + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

QString copyPhoto(const QString &pickedPath, const QString &folder, qint64 msSinceEpoch)
{
    if (!QDir().mkpath(folder))
        return {};
    const QString target = QDir(folder).filePath(photoFileName(msSinceEpoch, pickedPath));
    // QFile::copy does not overwrite. Two picks with the same millisecond and extension get the
    // same name, so the second copy fails and returns empty text.
    if (!QFile::copy(pickedPath, target))
        return {};
    return target;
}

} // namespace produk_form

ProdukForm ProdukForm::fromRow(const Row &row, bool isSewa)
{
    using namespace produk_form;
    ProdukForm f;
    f.barcode = rowval::textOr(valueOf(row, "barcode"), QString());
    f.nama = rowval::textOr(valueOf(row, "nama"), QString());
    f.hargaJual = formatRibuan(valueOf(row, "harga_jual"));
    f.hargaJual2 = formatRibuan(valueOf(row, "harga_jual2"));
    f.hargaJual3 = formatRibuan(valueOf(row, "harga_jual3"));
    f.hargaQty1 = formatRibuan(valueOf(row, "harga_qty1"));
    f.hargaQty2 = formatRibuan(valueOf(row, "harga_qty2"));
    f.denda = formatRibuan(valueOf(row, "denda_per_satuan"));
    f.hargaModal = formatRibuan(valueOf(row, "harga_modal"));
    f.minimalQty1 = formatCleanQty(valueOf(row, "minimal_qty1"));
    f.minimalQty2 = formatCleanQty(valueOf(row, "minimal_qty2"));
    f.batasStok = formatCleanQty(valueOf(row, "batas_stok"));
    f.useStock = isOne(row, "use_stock");
    f.useSerial = isOne(row, "use_serial_number");
    f.konsinyasi = isOne(row, "is_konsinyasi");
    // The row's own flag wins when it has one: a stored 0 makes a normal product even if isSewa is
    // true.
    f.sewa = present(row, QStringLiteral("is_sewa")) ? isOne(row, "is_sewa") : isSewa;
    const QString durasi = rowval::textOr(valueOf(row, "satuan_durasi_sewa"), QString());
    // A unit outside the known list is replaced by "Hari", and the next save writes that
    // replacement.
    f.satuanDurasi = durasiUnits().contains(durasi) ? durasi : QStringLiteral("Hari");
    f.jumlahUnit = present(row, QStringLiteral("current_stock")) ? formatCleanQty(valueOf(row, "current_stock"))
                                                                 : QStringLiteral("1");
    const QString foto = rowval::textOr(valueOf(row, "foto_path"), QString());
    // Left unset for an empty path, so toRow writes a null instead of an empty text.
    if (!foto.isEmpty())
        f.fotoPath = foto;
    f.kategoriId = rowval::intOr(valueOf(row, "kategori_id"), 1);
    f.satuanId = rowval::intOr(valueOf(row, "satuan_id"), 1);
    f.pemasokId = rowval::intOr(valueOf(row, "id_pemasok"), 0);
    // Has to come after the switches are read, because it overrides what the row says about stock
    // and consignment for a rental unit.
    if (f.sewa) {
        f.useStock = true;
        f.konsinyasi = false;
    }
    return f;
}

Row ProdukForm::toRow(const std::optional<Row> &edited) const
{
    using namespace produk_form;
    // The consignment switch may still be on when the form is set to rental; this drops it, and
    // id_pemasok is then written as 0.
    const bool titip = !sewa && konsinyasi;
    double modal = double(parseHarga(hargaModal));
    // A stored cost of 12500.5 shows as "12.501", so parsing the field would save 12501; taking
    // the stored value keeps the half. A new product or a rental unit uses the field.
    if (edited && !sewa) {
        // The cost of a stocked product is kept by its purchases; the editor
        // shows it read-only and writes back what is stored.
        const QVariant stored = edited->value(QStringLiteral("harga_modal"));
        if (!stored.isNull())
            modal = rowval::numberOr(stored, modal);
    }
    // A rental unit gets 0 for the extra prices, the quantity tiers and the stock limit, whatever
    // the fields hold. A tier minimum that does not parse, such as "2,5", is also written as 0.
    Row row {
        { QStringLiteral("barcode"), barcode },
        { QStringLiteral("nama"), nama },
        { QStringLiteral("harga_jual"), parseHarga(hargaJual) },
        { QStringLiteral("harga_jual2"), sewa ? 0 : parseHarga(hargaJual2) },
        { QStringLiteral("harga_jual3"), sewa ? 0 : parseHarga(hargaJual3) },
        { QStringLiteral("minimal_qty1"), sewa ? 0 : parseMinQty(minimalQty1).value_or(0) },
        { QStringLiteral("harga_qty1"), sewa ? 0 : parseHarga(hargaQty1) },
        { QStringLiteral("minimal_qty2"), sewa ? 0 : parseMinQty(minimalQty2).value_or(0) },
        { QStringLiteral("harga_qty2"), sewa ? 0 : parseHarga(hargaQty2) },
        { QStringLiteral("foto_path"), fotoPath ? QVariant(*fotoPath) : QVariant() },
        { QStringLiteral("use_stock"), (sewa || useStock) ? 1 : 0 },
        { QStringLiteral("harga_modal"), modal },
        { QStringLiteral("kategori_id"), kategoriId },
        { QStringLiteral("satuan_id"), satuanId },
        { QStringLiteral("use_serial_number"), useSerial ? 1 : 0 },
        { QStringLiteral("batas_stok"), sewa ? 0.0 : parseQtyDouble(batasStok, 0) },
        { QStringLiteral("is_konsinyasi"), titip ? 1 : 0 },
        { QStringLiteral("id_pemasok"), titip ? pemasokId : 0 },
        { QStringLiteral("is_sewa"), sewa ? 1 : 0 },
        { QStringLiteral("satuan_durasi_sewa"), satuanDurasi },
        { QStringLiteral("denda_per_satuan"), double(parseHarga(denda)) },
    };
    // For other products the key is absent, so saving the editor's row carries no stock figure
    // that could replace the counted one.
    if (sewa)
        row.insert(QStringLiteral("current_stock"), parseQtyDouble(jumlahUnit, 1.0));
    return row;
}
