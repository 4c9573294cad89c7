#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>
#include <optional>

// The product editor's inputs and the product row they make. Kept apart from
// the screen so the row rules are one thing, tested without widgets.
struct ProdukForm {
    QString barcode;
    QString nama;
    QString hargaJual;
    QString hargaJual2;
    QString hargaJual3;
    QString minimalQty1;
    QString hargaQty1;
    QString minimalQty2;
    QString hargaQty2;
    QString hargaModal; // rental unit: maintenance cost
    QString batasStok = QStringLiteral("0");
    QString denda = QStringLiteral("0");
    QString jumlahUnit = QStringLiteral("1");

    bool useStock = false;
    bool useSerial = false;
    bool konsinyasi = false;
    bool sewa = false;
    QString satuanDurasi = QStringLiteral("Hari");
    std::optional<QString> fotoPath;
    qint64 kategoriId = 1;
    qint64 satuanId = 1;
    qint64 pemasokId = 0;

    // The form of an existing row; `isSewa` stands in for a row without `is_sewa`.
    static ProdukForm fromRow(const Row &row, bool isSewa);
    // The row the editor writes: its 21 keys, plus `current_stock` for a
    // rental unit. `edited` is the stored row when an existing product is saved.
    Row toRow(const std::optional<Row> &edited) const;
};

namespace produk_form {

// The six rental duration units: stored value and the entry's label.
const QStringList &durasiUnits();
QString durasiLabel(const QString &unit);

// Money input text to whole rupiah by the rupiah rule: "Rp 12.500" is 12500,
// "12.500,50" is 12500; what the rule refuses ("12.50") is 0.
qint64 parseHarga(const QString &text);
// A tier's minimum quantity by the count rule: "10" is 10, "1.000" is 1000,
// empty is 0. Nothing for a fraction ("2,5", "2.5") or other text.
std::optional<qint64> parseMinQty(const QString &text);
// A real quantity, "," read as the decimal point; `fallback` when unreadable.
double parseQtyDouble(const QString &text, double fallback = 0);
// A stored amount as money-input text: 1234567 -> "1.234.567".
QString formatRibuan(const QVariant &value);
// A quantity without needless decimals, as the quantity rule reads it back:
// 5.0 -> "5", 2.5 -> "2,5".
QString formatCleanQty(const QVariant &value);
// Six characters from A-Z and 0-9.
QString randomCode();

// The copy's file name in the photo folder: "produk_" + ms + the picked file's extension.
QString photoFileName(qint64 msSinceEpoch, const QString &pickedPath);
// Copies the picked photo into `folder` (made with its parents when missing);
// the copy's path, or empty text when the copy failed.
QString copyPhoto(const QString &pickedPath, const QString &folder, qint64 msSinceEpoch);

} // namespace produk_form
