#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One receipt for the visual designs (image and PDF), built once per
// rendering. Text fields hold "" when there is nothing to show; only the
// salesman, the payment method and the logo may be absent.
struct ReceiptData {
    QString noFaktur;
    QString tanggal;
    QString namaPelanggan;
    QString noHpPelanggan;
    QString catatanNota;
    QList<QVariantMap> items; // sale lines: nama_produk, jumlah, satuan, harga, subtotal, catatan, nama_pekerja
    double total = 0;
    double bayar = 0;
    double kembalian = 0;
    double sisaHutang = 0;
    double diskon = 0;
    double biayaLayanan = 0;
    double pajak = 0;
    std::optional<QString> namaSalesman;
    std::optional<QString> jenisKas;
    QString namaToko;
    QString alamatToko;
    QString hpToko;
    QString footerToko;
    std::optional<QString> logoToko;

    // From a map keyed by the field names (the report side's receipt data);
    // missing or non-numeric amounts read 0.
    static ReceiptData fromMap(const QVariantMap &map);

    QString salesman() const { return namaSalesman.value_or(QString()); }
    QString payment() const { return jenisKas.value_or(QString()); }
};

// Texts the designs share.
namespace ReceiptText {

// "Rp 15.000"; anything that is not a number reads as 0.
QString formatRp(const QVariant &value);
// An integer as its digits, a real as a quantity reads ("2", "1,5"); absent
// reads empty.
QString jumlah(const QVariant &value);
// The unit of a line, "PCS" when it has none.
QString satuan(const QVariantMap &line);
QString namaProduk(const QVariantMap &line);
// The worker of a line, empty when none.
QString pekerja(const QVariantMap &line);
// The line note, trimmed.
QString catatan(const QVariantMap &line);
// An ISO-8601 date or date-time as "dd-MM-yyyy HH:mm" (a zone shown in UTC);
// any other text unchanged.
QString tanggal(const QString &text);

} // namespace ReceiptText
