#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The texts of the price catalogue, from one product row each.
namespace KatalogFormat {

struct Theme {
    QString name;
    QColor primary;
    QColor secondary;
    QColor bg;
    QColor accent;
};
// The four brochure themes, in their fixed order.
const QList<Theme> &themes();

// "Rp 15.000" of a number or of numeric text; missing or unreadable is Rp 0.
QString formatRupiah(const QVariant &value);
// The wholesale price lines of a product in the price mode.
QStringList wholesaleLines(const QVariantMap &product, const QString &hargaTingkatMode);
// The unit as stored: `satuan_nama`, else `satuan`, else `fallback`.
QString unitOf(const QVariantMap &product, const QString &fallback);

struct StockStatus {
    QString badge; // "Stok Habis", "Stok: 5", "Ready Stok"
    bool out = false; // red badge
    QString pdfCell; // "Habis", "Ready (5 PCS)", "Tersedia"
};
StockStatus stockStatus(const QVariantMap &product);

// The share caption's lines joined by line feeds.
QString shareCaption(const QString &title, const QString &storeName, const QString &phone);
// The store name with every character outside A-Z, a-z, 0-9 made "_", lower-cased.
QString slug(const QString &storeName);

struct PdfTable {
    QStringList headers;
    QList<QStringList> rows;
};
PdfTable pdfTable(
    const QList<QVariantMap> &products, const QString &hargaTingkatMode, bool retail, bool wholesale, bool stock);

} // namespace KatalogFormat
