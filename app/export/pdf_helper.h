#pragma once

#include "print/receipt_pdf_designs.h"

#include <QByteArray>

class ExportProgress;
class QIODevice;
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// What a receipt PDF is made from: the sale as the sale detail page knows it.
struct StrukPdfRequest {
    QString catatan;
    QString noHpPelanggan;
    bool isHutang = false;
    QList<QVariantMap> items;
    QString namaSalesman;
    QString noFaktur;
    double bayar = 0;
    double diskon = 0;
    double kembalian = 0;
    double biayaLayanan = 0;
    double pajak = 0;
    double sisaHutang = 0;
    double grandTotal = 0;
    QString namaPelanggan;
    QString tanggal;
};

// PDF documents as bytes: the report document every report page prints, and
// the sale receipt in the shop's chosen design. Errors throw.
class PDFHelper {
public:
    PDFHelper() = delete;

    // Rows per table of a report document; longer reports get further tables.
    static constexpr int rowsPerTable = 150;

    // The shop header: `nama`, `alamat`, `hp` from the store profile, with
    // "Nama Toko", "Alamat Toko" and "No HP" when a preference is absent.
    static QVariantMap getTokoInfo();

    // A4 portrait, 32 pt margins: shop header, title, "Periode: " + period,
    // the summary when given (even empty), the rows in tables of at most 150
    // rows whose header row repeats on every page, and "Dicetak pada: ".
    static QByteArray generatePDF(const QList<QStringList> &rows, const QStringList &headers, const QString &title,
        const QString &period, const std::optional<QStringList> &ringkasan = std::nullopt);

    // The best-seller ranking: the shop header, "Laporan Produk Terlaris",
    // "Periode: " + period, the rows (name, category, quantity, amount; the
    // last two to the right) in tables of at most 150 rows, "Dicetak pada: ".
    // No summary.
    static QByteArray generateLaporanProdukTerlaris(const QList<QStringList> &rows, const QString &period);

    // The same documents written to `out` as they are laid out, each table
    // of rows reported to `progress` (rows done, all rows), so a long report
    // can be built off the window's thread and stopped. Throw ExportError
    // (ExportCancelled when stopped).
    // The document's period line: "Periode: " and the period, or a day's
    // statement's own "Per Tanggal: …" as it is.
    static QString periodLine(const QString &period);
    static void writePDF(QIODevice &out, const QList<QStringList> &rows, const QStringList &headers,
        const QString &title, const QString &period, const std::optional<QStringList> &ringkasan,
        ExportProgress *progress);
    static void writeLaporanProdukTerlaris(
        QIODevice &out, const QList<QStringList> &rows, const QString &period, ExportProgress *progress);

    // How many A4 pages a report document of `rows` rows (and
    // `summaryLines` summary lines) takes when every row is one line; a
    // document of thousands of pages is confirmed before it is built.
    static qint64 estimatedPages(qsizetype rows, qsizetype summaryLines = 0);
    static constexpr qint64 confirmFromPages = 1000;

    // The receipt in the design of the preference `receipt_template`.
    static QByteArray generateStrukPDF(const StrukPdfRequest &request);
    // The receipt data handed to the design (exposed for the sale page's checks).
    static QVariantMap receiptData(const StrukPdfRequest &request);
};
