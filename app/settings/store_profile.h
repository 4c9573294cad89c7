#pragma once

#include "repositories/base/shop_wide_settings.h"

#include <QImage>
#include <QString>

#include <optional>

// The shop's identity under the preference keys that begin with "toko_":
// written only by the store profile page, read by receipts, report headers,
// the backup file name and the usage reports through StoreProfile::read().
struct StoreProfile {
    static inline const QString kNama = QStringLiteral("toko_nama");
    static inline const QString kAlamat = QStringLiteral("toko_alamat");
    static inline const QString kProvinsi = QStringLiteral("toko_provinsi");
    static inline const QString kKabupaten = QStringLiteral("toko_kabupaten");
    static inline const QString kKecamatan = QStringLiteral("toko_kecamatan");
    static inline const QString kHp = QStringLiteral("toko_hp");
    static inline const QString kFooter = QStringLiteral("toko_footer");
    // Priced with on every PC alike: on a shop server the server's value.
    static inline const QString &kPajak = ShopWideSettings::kPajak;
    static inline const QString kLogo = QStringLiteral("toko_logo");
    // Older keys, never written, still read as fallbacks.
    static inline const QString kLegacyTelp = QStringLiteral("toko_telp");
    static inline const QString kLegacyLogoPath = QStringLiteral("toko_logo_path");

    static inline const QString kLogoFileName = QStringLiteral("logo_resized_bw.png");
    static constexpr int kLogoWidth = 192;

    // Each std::nullopt while the key was never written.
    std::optional<QString> nama;
    std::optional<QString> alamat;
    std::optional<QString> provinsi;
    std::optional<QString> kabupaten;
    std::optional<QString> kecamatan;
    std::optional<QString> hp;
    std::optional<QString> footer;
    std::optional<QString> pajak;
    std::optional<QString> logo;
    std::optional<QString> legacyTelp;
    std::optional<QString> legacyLogoPath;

    // The stored profile. Throws DbError when the preference store cannot be read.
    static StoreProfile read();

    // The default tax percentage: 0 while absent or not a number.
    double taxPercent() const;
    // The same, read straight from the preferences (the till's start), so the
    // till and the store screen read one stored text alike.
    static double storedTaxPercent();
    // `toko_hp`, or the older `toko_telp` while `toko_hp` was never written.
    QString phone() const;
    // `toko_logo`, or empty text.
    QString logoPath() const { return logo.value_or(QString()); }
    // Street, district, regency and province, the empty ones left out,
    // joined with ", "; "Alamat belum diatur" when all are empty.
    QString alamatLengkap() const;

    // The eight texts of the page, trimmed, in the page's order; then the logo
    // path when one is set. Throws DbError; keys written before stay written.
    struct Form {
        QString nama, alamat, provinsi, kabupaten, kecamatan, hp, footer, pajak;
        std::optional<QString> logo;
        // Application settings the page carries: written back as loaded.
        bool fiturSalesman = false;
        bool fiturZorvoSesi = false;
    };
    static void save(const Form &form);
    static void setLogo(const QString &path);
    static void removeLogo();

    // A tax text the page accepts: a number from 0 to 100, blanks around allowed.
    static bool isValidTax(const QString &text);

    // The receipt logo: 192 pixels wide (nearest neighbour), white rows cut
    // off the bottom, then black and white by BT.601 luma below 160.
    static QImage processLogo(const QImage &source);
    static QString logoFilePath();
};
