#pragma once

#include "customers/promo_banner.h"

#include <QDialog>
#include <QImage>
#include <QVariantMap>

#include <optional>

class QPushButton;

// Draws a product's square promotional banner: 1080 logical units a side,
// rendered at three pixels a unit.
class PromoBannerWidget {
public:
    PromoBannerWidget(
        QVariantMap produk, PromoTemplate t, std::optional<QString> storeName, std::optional<QString> storePhone);

    // The store name and phone from the store profile.
    static PromoBannerWidget createBanner(const QVariantMap &produk, const PromoTemplate &t);

    QImage render() const;
    // The texts drawn, top to bottom, for checks without reading pixels.
    QStringList texts() const;

private:
    QVariantMap m_produk;
    PromoTemplate m_template;
    std::optional<QString> m_storeName;
    std::optional<QString> m_storePhone;
};

namespace PromoBannerGenerator {

// The PNG in the temporary folder; empty text on failure (logged).
QString generateBanner(const PromoBannerWidget &banner, const QString &productName);

} // namespace PromoBannerGenerator

// "Preview Banner Promo": the rendered banner, saved or shared.
class PromoPreviewDialog : public QDialog {
    Q_OBJECT

public:
    PromoPreviewDialog(QString imagePath, QVariantMap produk, PromoTemplate t, QWidget *parent = nullptr);

    static void showPreview(
        const QString &imagePath, QWidget *context, const QVariantMap &produk, const PromoTemplate &t);

private:
    void save();
    void share();

    QString m_path;
    QVariantMap m_produk;
    PromoTemplate m_template;
    QPushButton *m_save = nullptr;
    QPushButton *m_share = nullptr;
};

// The template picker of the product list, then the banner and its preview.
void showPromoBannerPicker(QWidget *from, const QVariantMap &produk);
