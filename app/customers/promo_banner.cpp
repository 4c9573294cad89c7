/*
 * Supplies the looks, price figures, file name and shared text of a product's promotional banner.
 * caption takes its price lines from PromoPrices::of, so the discount test and the percentage are
 * worked out in one place. The id of a PromoTemplate ties the pieces together, as caption picks
 * its emoji and its closing line by that text.
 */
#include "promo_banner.h"

#include "services/maker_services.h"

#include "formats/rupiah.h"

#include <cmath>

QList<PromoTemplate> PromoTemplate::getTemplates()
{
    // The ids are compared as text in caption and bestSeller, so a renamed id must be changed
    // there too. Otherwise caption falls back to its default emoji, and a flash sale loses its own
    // closing line.
    return {
        { QStringLiteral("flash_sale"), QStringLiteral("Flash Sale"), QStringLiteral("FLASH SALE"),
            QColor(0xFF, 0x45, 0x00), QColor(0xFF, 0x63, 0x47), QColor(0xFF, 0xD7, 0x00),
            QStringLiteral("local_fire_department") },
        { QStringLiteral("new_arrival"), QStringLiteral("New Arrival"), QStringLiteral("NEW ARRIVAL"),
            QColor(0x00, 0xCE, 0xD1), QColor(0x20, 0xB2, 0xAA), QColor(0x98, 0xFB, 0x98), QStringLiteral("fiber_new") },
        { QStringLiteral("best_seller"), QStringLiteral("Best Seller"), QStringLiteral("BEST SELLER"),
            QColor(0x00, 0x00, 0x00), QColor(0xFF, 0xD7, 0x00), QColor(0xFF, 0xD7, 0x00), QStringLiteral("star") },
        { QStringLiteral("regular_promo"), QStringLiteral("Special Promo"), QStringLiteral("SPECIAL PROMO"),
            QColor(0x93, 0x70, 0xDB), QColor(0xFF, 0x69, 0xB4), QColor(0xFF, 0x69, 0xB4),
            QStringLiteral("card_giftcard") },
    };
}

PromoPrices PromoPrices::of(const QVariantMap &produk)
{
    PromoPrices p;
    const QVariant normal = produk.value(QStringLiteral("harga"));
    p.normal = normal.isNull() ? 0.0 : normal.toDouble();
    // A product without harga_jual keeps the normal price and is not discounted. A stored 0 is not
    // null and counts as a real price: 20000 against 0 is a saving of 100 percent.
    const QVariant promo = produk.value(QStringLiteral("harga_jual"));
    p.promo = promo.isNull() ? p.normal : promo.toDouble();
    // Normal 20000 and promo 17500 give 2500 / 20000 * 100 = 12.5, which rounds to 13. A tiny cut
    // can round to 0 while discounted stays true, as from 100000 to 99900.
    p.discounted = p.promo < p.normal;
    // Halves away from zero; the normal price is above 0 whenever discounted.
    p.savingPercent = p.discounted ? int(std::round((p.normal - p.promo) / p.normal * 100.0)) : 0;
    return p;
}

namespace PromoBanner {

QString fileStem(const QString &productName, qint64 epochMs)
{
    QString safe;
    for (QChar c : productName) {
        // Characters outside the set are dropped, not replaced: "Kopi Susu 1/2" becomes
        // "Kopi_Susu_12". A name with no usable character leaves an empty middle part, and the
        // milliseconds still tell such names apart.
        if (c == u' ')
            safe += u'_';
        else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')
            safe += c;
        // The limit counts the characters kept, not those read, so dropped ones do not use it up.
        if (safe.size() >= 60)
            break;
    }
    return QStringLiteral("promo_") + safe + u'_' + QString::number(epochMs);
}

QString caption(const QVariantMap &produk, const PromoTemplate &t, const std::optional<QString> &tokoNama,
    const std::optional<QString> &tokoHp, const std::optional<QString> &tokoAlamat)
{
    const PromoPrices p = PromoPrices::of(produk);
    const QString e = t.id == QLatin1String("flash_sale") ? QStringLiteral("🔥")
        : t.id == QLatin1String("new_arrival")            ? QStringLiteral("✨")
        : t.id == QLatin1String("best_seller")            ? QStringLiteral("⭐")
        : t.id == QLatin1String("regular_promo")          ? QStringLiteral("🎁")
                                                          : QStringLiteral("🎉");
    const QVariant nama = produk.value(QStringLiteral("nama"));
    const QString hp = tokoHp.value_or(QString());
    const QString alamat = tokoAlamat.value_or(QString());
    // Only a name that was never set becomes "Toko Kami"; an empty one stays empty. For the phone
    // and the address, unset and empty mean the same.
    QString toko = QStringLiteral("📍 ") + tokoNama.value_or(QStringLiteral("Toko Kami"));
    if (!alamat.isEmpty())
        toko += QStringLiteral(" - ") + alamat;
    // Entries that do not apply become empty strings and stay in the list, so they show as blank
    // lines and the lines after them keep their positions.
    QStringList lines {
        e + u' ' + t.bannerText + u' ' + e,
        QString(),
        nama.isNull() ? QStringLiteral("Produk") : nama.toString(),
        p.discounted ? QStringLiteral("💰 Harga Normal: ") + Rupiah::format(p.normal) : QString(),
        QStringLiteral("✨ Harga ") + (p.discounted ? QStringLiteral("Promo") : QString()) + QStringLiteral(": ")
            + Rupiah::format(p.promo),
        p.discounted ? QStringLiteral("🎉 HEMAT ") + QString::number(p.savingPercent) + QStringLiteral("%!") : QString(),
        QString(),
        QStringLiteral("📱 Pesan Sekarang!"),
        hp.isEmpty() ? QString() : QStringLiteral("WhatsApp: ") + hp,
        toko,
        QString(),
        QStringLiteral("⏰ ")
            + (t.id == QLatin1String("flash_sale") ? QStringLiteral("Promo Terbatas! Buruan sebelum kehabisan!")
                                                   : QStringLiteral("Stok Terbatas!")),
        QString(),
        QStringLiteral("---"),
        QStringLiteral("Kelola toko lebih mudah dengan Velsaro"),
    };
    // No download line when this build has no download page.
    if (const QUrl download = MakerServices::link(MakerServices::Contact::Download); !download.isEmpty())
        lines << QStringLiteral("Download: ") + download.toString();
    return lines.join(u'\n') + u'\n';
}

} // namespace PromoBanner
