#pragma once

#include <QImage>
#include <QString>

// Lays out the sticker labels (360 x 160 dots, white, all text black) with
// the bundled DejaVu Sans: product labels with a Code 128 barcode
// (template1) or a QR code (template2), and numbered cup labels.
class LabelWidgetBuilder {
public:
    LabelWidgetBuilder() = delete;

    static constexpr int width = 360;
    static constexpr int height = 160;

    static QImage buildTemplate1(const QString &barcode, const QString &name, const QString &storeName, double price);
    static QImage buildTemplate2(const QString &barcode, const QString &name, const QString &storeName, double price);
    static QImage buildTemplatePesanan(const QString &note, const QString &customerName, const QString &productName,
        const QString &invoiceNumber, int labelNumber, int labelCount, const QString &dateText);

    // "store - name", or the name alone without a store name.
    static QString title(const QString &storeName, const QString &name);
    // 20, 17 or 14 px by the title's length (up to 25, up to 40, longer).
    static int titlePixelSize(const QString &title);
    // The barcode text makes a code: neither empty nor "-".
    static bool hasCode(const QString &barcode);
    // The family name of the bundled font (registered on first use).
    static QString fontFamily();
};
