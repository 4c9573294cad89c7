#pragma once

#include "escpos_builder.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>

// Prints product labels and cup labels on the label printer: each label is
// rendered to an image and sent as an ESC/POS bit image, all labels of a
// request in one job.
class CetakLabelHelper {
public:
    CetakLabelHelper() = delete;

    struct Settings {
        int panjangFeed = 3;
        bool garisPutus = true;
        bool cetakBarcode = true;
        QString templateLabel = QStringLiteral("template1");
        QString namaToko;
        Paper paper = Paper::Mm58; // the label printer's own width
    };

    static void cetakLabelProduk(const QString &barcode, const QString &name, int copies, double price);
    // Lines: {nama_produk, jumlah, catatan}.
    static void cetakLabelPesanan(const QList<QVariantMap> &lines, const QString &customerName,
        const QString &invoiceNumber, const QString &dateText);

    // The settings as a map: panjang_feed, garis_putus, cetak_barcode,
    // template_label, nama_toko.
    static QVariantMap getLabelSettings();
    static Settings readSettings();

    // The whole job of `copies` product labels (at least one).
    static QByteArray buildProdukJob(const QImage &label, int copies, const Settings &settings);
    static QImage renderProduk(const QString &barcode, const QString &name, double price, const Settings &settings);
    // The whole cup-label job; `count` receives the number of labels.
    static QByteArray buildPesananJob(const QList<QVariantMap> &lines, const QString &customerName,
        const QString &invoiceNumber, const QString &dateText, const Settings &settings, int *count = nullptr);
    // Cups of a line: its quantity raised to the next whole number.
    static int cupsOf(const QVariantMap &line);

private:
    static void appendLabel(EscPosBuilder &b, const QImage &label, const Settings &settings);
};
