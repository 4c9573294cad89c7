#pragma once

#include "receipt_data.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What a receipt image is made from; the caller decides every amount.
struct ReceiptImageRequest {
    QString catatanNota;
    QList<QVariantMap> items;
    std::optional<QString> jenisKas;
    QString namaPelanggan;
    std::optional<QString> namaSalesman;
    QString noFaktur;
    double bayar = 0;
    double sisaHutang = 0;
    double kembalian = 0;
    double total = 0;
    QString noHpPelanggan;
    QString tanggal; // normally ISO-8601
    double diskon = 0; // the sale's stored invoice discount
    double biayaLayanan = 0; // the sale's stored service charge
    double pajak = 0; // the sale's stored tax
};

// Renders a sale in the chosen receipt design to a PNG file in the system's
// temporary folder.
class ReceiptImageHelper {
public:
    ReceiptImageHelper() = delete;

    // The receipt data: the request plus the store profile (`toko_nama`
    // absent reads "Nama Toko"; a stored empty text stays empty).
    static ReceiptData receiptData(const ReceiptImageRequest &request);
    // Writes "struk_<milliseconds>.png" and returns its path; a name already
    // taken moves on to the next free millisecond. The image is 600 logical
    // pixels wide, or `maxWidth` (the caller's window) when that is less;
    // 0 for the ratio takes the application's. Throws std::runtime_error.
    static QString generateReceiptImage(
        const ReceiptImageRequest &request, qreal devicePixelRatio = 0, int maxWidth = 0);
    // Removes receipt images older than a day; returns how many.
    static int removeStaleImages(const QDateTime &now = QDateTime::currentDateTimeUtc());
    static QString folder();
};
