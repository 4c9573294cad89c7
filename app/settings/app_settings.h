#pragma once

#include "repositories/base/shift_stamp.h"
#include "repositories/base/shop_wide_settings.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The store-wide feature switches and modes the other areas read, each
// declared once here with its key and its default when absent.
struct AppSettings {
    static inline const QString kHargaTingkatMode = QStringLiteral("harga_tingkat_mode");
    static inline const QString kModePencarianPenjualan = QStringLiteral("mode_pencarian_penjualan");
    static inline const QString kFiturPekerja = QStringLiteral("toko_fitur_pekerja");
    static inline const QString kKomisiGlobal = QStringLiteral("toko_komisi_global");
    static inline const QString kFiturSalesman = QStringLiteral("toko_fitur_salesman");
    // The service charge prices a cart: on a shop server the server's.
    static inline const QString &kServiceChargeActive = ShopWideSettings::kServiceChargeActive;
    static inline const QString &kServiceChargeMode = ShopWideSettings::kServiceChargeMode;
    static inline const QString &kServiceChargeValue = ShopWideSettings::kServiceChargeValue;
    static inline const QString kSplitPayment = QStringLiteral("enable_split_payment");
    static inline const QString kFiturImei = QStringLiteral("toko_fitur_imei");
    static inline const QString kFiturSewa = QStringLiteral("toko_fitur_sewa");
    // Cash shifts on this PC: the key is the store's, whose shift stamp asks it.
    static inline const QString &kFiturZorvoSesi = ShiftStamp::kShiftsPreference;
    static inline const QString kStokAlertEnabled = QStringLiteral("stok_alert_enabled");
    static inline const QString kStokAlertMode = QStringLiteral("stok_alert_mode");
    static inline const QString kStokAlertGlobalQty = QStringLiteral("stok_alert_global_qty");
    static inline const QString kThemePrimary = QStringLiteral("theme_primary");
    static inline const QString kThemeSecondary = QStringLiteral("theme_secondary");
    static inline const QString kThemeBackground = QStringLiteral("theme_background");

    QString hargaTingkatMode = QStringLiteral("pelanggan"); // "pelanggan" or "qty"
    QString modePencarianPenjualan = QStringLiteral("nama"); // "nama" or "barcode"
    bool fiturPekerja = false;
    double komisiGlobal = 0;
    bool fiturSalesman = false;
    bool serviceChargeActive = false;
    QString serviceChargeMode = QStringLiteral("percent"); // "percent", else a rupiah amount
    double serviceChargeValue = 0;
    bool splitPayment = false;
    bool fiturImei = false;
    bool fiturSewa = false;
    bool fiturZorvoSesi = false;
    bool stokAlertEnabled = false;
    QString stokAlertMode = QStringLiteral("global"); // "global", else per product
    double stokAlertGlobalQty = 5;
    QColor themePrimary = QColor::fromRgba(0xFF2196F3);
    QColor themeSecondary = QColor::fromRgba(0xFFFF9800);
    QColor themeBackground = QColor::fromRgba(0xFFFFFFFF);

    // The eighteen keys in the order they are written.
    static QStringList keys();

    // The stored values, each absent key at its default. Throws DbError when
    // the preference store cannot be read.
    static AppSettings read();
    // Writes all eighteen keys in the order of keys(). Throws DbError when
    // the store cannot be written; keys written before stay written.
    void write() const;

    // The text a number field shows: at least one decimal ("5.0", "2.5").
    static QString numberText(double value);
    // "#" and the six upper-case hex digits of red, green and blue.
    static QString colorText(const QColor &color);
};
