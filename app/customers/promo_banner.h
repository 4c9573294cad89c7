#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One of the four looks of a product's promotional banner.
struct PromoTemplate {
    QString id;
    QString name;
    QString bannerText;
    QColor gradientStart;
    QColor gradientEnd;
    QColor accentColor;
    QString icon; // Material icon name

    static QList<PromoTemplate> getTemplates();
    QList<QColor> getGradientColors() const { return { gradientStart, gradientEnd }; }
    bool bestSeller() const { return id == QLatin1String("best_seller"); }
};

// What a banner and its caption say about the price: `harga` is the normal
// price, `harga_jual` the promotional one.
struct PromoPrices {
    double normal = 0;
    double promo = 0;
    bool discounted = false;
    int savingPercent = 0;

    static PromoPrices of(const QVariantMap &produk);
};

namespace PromoBanner {

// "promo_" + the name kept to A-Z, a-z, 0-9 and "_" (spaces become "_",
// at most 60 characters) + "_" + epoch milliseconds; no extension.
QString fileStem(const QString &productName, qint64 epochMs);

// The ready-made text shared with the banner; its last line is
// "Download: " and the program's download page, left out when the build has
// none (MakerServices). The store values are nullopt
// while never set.
QString caption(const QVariantMap &produk, const PromoTemplate &t, const std::optional<QString> &tokoNama,
    const std::optional<QString> &tokoHp, const std::optional<QString> &tokoAlamat);

} // namespace PromoBanner
