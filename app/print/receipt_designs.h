#pragma once

#include "receipt_data.h"
#include "receipt_layout.h"

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVariant>

// The six visual receipt designs, chosen by the preference
// `receipt_template`. Each design is a block stack for the image (600 px
// wide, as tall as its content) and one for the A4 PDF; both are painted by
// ReceiptLayout.
class QPagedPaintDevice;
class QPainter;

class ReceiptTemplate {
public:
    enum Design {
        DefaultReceipt = 0,
        Optional1Receipt,
        Optional2Receipt,
        Optional3Receipt,
        Optional4Receipt,
        Optional5Receipt
    };
    static constexpr int designCount = 6;
    static constexpr int imageWidth = 600;
    static inline const QString kPreference = QStringLiteral("receipt_template");

    ReceiptTemplate(int design, ReceiptData data);

    // The design for a stored value: 1..5 the optional designs, anything
    // else (absent, 0, negative, 6 and above, not a number) the default.
    static int resolve(const QVariant &stored);
    // The stored choice, read afresh.
    static int storedDesign();
    static QString name(int design);
    static QString description(int design);
    static QString iconName(int design);

    int design() const { return m_design; }
    const ReceiptData &data() const { return m_data; }

    ReceiptStack imageStack() const;
    ReceiptStack pdfStack() const;
    // The image at a device pixel ratio: 600 logical pixels wide (less when
    // `maxWidth` is narrower) and as tall as the receipt.
    QImage buildImage(qreal devicePixelRatio = 1, int maxWidth = 0) const;
    // A4 pages; a receipt longer than one page continues on the next. Throws
    // std::runtime_error when the document cannot be made.
    QByteArray buildPdf() const;
    // A4 with the design's margins.
    QPageLayout pageLayout() const;
    // The PDF's pages on any paged device (a PDF writer, a printer, a print
    // preview) whose layout is pageLayout(); `painter` is active on it.
    void paintPages(QPagedPaintDevice &device, QPainter &painter) const;

    // Makes the six designs the receipt PDFs of the report side.
    static void registerPdfDesigns();

private:
    int m_design;
    ReceiptData m_data;
};
