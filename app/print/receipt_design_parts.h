#pragma once

#include "receipt_data.h"
#include "receipt_layout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

// What the six receipt designs are built of (their colours, texts and
// amount rows) and each design's image and PDF block stack.
namespace receipt_parts {

using Style = ReceiptStyle;
using B = ReceiptBlock;
namespace T = ReceiptText;

inline const QColor kGrey(0, 0, 0, 138);
inline const QColor kLightGrey(0, 0, 0, 66);
inline const QColor kNearBlack(0, 0, 0, 222);
inline const QColor kSoftWhite(255, 255, 255, 179);
inline const QColor kBlueGrey(0x60, 0x7D, 0x8B);
inline const QColor kDeepOrange(0xFF, 0x57, 0x22);
inline const QColor kBrown(0x79, 0x55, 0x48);
inline const QColor kRed(0xF4, 0x43, 0x36);
inline const QColor kAmber(0xFF, 0xC1, 0x07);
inline const QColor kBlue(0x15, 0x65, 0xC0);
inline const QColor kLightBlue(0xE3, 0xF2, 0xFD);
inline const QColor kDivider(0, 0, 0, 31);
inline const QColor kPdfGrey(0x75, 0x75, 0x75);

Style st(qreal size = 14);
bool has(const QString &text);
QString rp(double v);
QString qtyLine(const QVariantMap &item, const QString &times);
QString qtyUnit(const QVariantMap &item);
QString subtotal(const QVariantMap &item);
QImage logoOf(const ReceiptData &d);
void logo(ReceiptStack &s, const ReceiptData &d, qreal height);
B padded(const ReceiptStack &child, qreal left, qreal top, qreal right, qreal bottom);
ReceiptCell cell(const ReceiptStack &stack, int flex = 0, qreal width = 0);
ReceiptStack one(const QString &text, const Style &style);

// One row of texts side by side at their natural widths.
B inlineTexts(const QList<std::pair<QString, Style>> &parts, Qt::Alignment align);

// A label at the left and an amount at the right; the amount row list of a design.
struct Amount {
    QString label;
    double value;
    bool bold;
    bool large;
    bool red;
    bool taken = false; // taken off what stands above it

    QString shown() const { return taken ? u'-' + rp(value) : rp(value); }
};

// What the lines came to, what came off and went on, then the total: the
// rows above the total add up to it, as on the printed slip.
QList<Amount> amounts(const ReceiptData &d, const QStringList &labels);

inline const QStringList kPlainLabels { QStringLiteral("Total"), QStringLiteral("Diskon"),
    QStringLiteral("Biaya Layanan"), QStringLiteral("Bayar"), QStringLiteral("Kembalian"),
    QStringLiteral("Sisa Hutang") };

inline const QStringList kUpperLabels { QStringLiteral("TOTAL"), QStringLiteral("DISKON"),
    QStringLiteral("Biaya Layanan"), QStringLiteral("Bayar"), QStringLiteral("Kembalian"),
    QStringLiteral("Sisa Hutang") };
ReceiptStack imageDefault(const ReceiptData &d);
ReceiptStack imageOptional1(const ReceiptData &d);
ReceiptStack imageOptional2(const ReceiptData &d);
ReceiptStack imageOptional3(const ReceiptData &d);
ReceiptStack imageOptional4(const ReceiptData &d);
ReceiptStack imageOptional5(const ReceiptData &d);
ReceiptStack pdfDefault(const ReceiptData &d);
ReceiptStack pdfOptional1(const ReceiptData &d);
ReceiptStack pdfOptional2(const ReceiptData &d);
ReceiptStack pdfOptional3(const ReceiptData &d);
ReceiptStack pdfOptional4(const ReceiptData &d);
ReceiptStack pdfOptional5(const ReceiptData &d);

} // namespace receipt_parts
