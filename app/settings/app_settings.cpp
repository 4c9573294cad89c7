/*
 * Moves the feature switches, modes and theme colours between an AppSettings value and QSettings.
 * Reading falls back to defaults for absent keys and for numbers or colours that do not convert,
 * while a failing store raises DbError. Writing sends the service charge to the shop-wide store
 * first, then puts every key in the local one, pairing keys() with a value list by position.
 */
#include "app_settings.h"

#include "database/db_error.h"
#include "formats/typed_number.h"
#include "shop_wide_preferences.h"

#include <QSettings>

#include <cmath>

namespace {

void checkStore(const QSettings &s, const char *what)
{
    if (s.status() != QSettings::NoError)
        throw DbError(QString::fromLatin1(what) + s.fileName());
}

double readNumber(const QSettings &s, const QString &key, double fallback)
{
    bool ok = false;
    const double v = s.value(key, fallback).toDouble(&ok);
    // Text such as "nan" converts without error, so the finite test is what keeps it out of later
    // sums.
    return ok && std::isfinite(v) ? v : fallback;
}

QColor readColor(const QSettings &s, const QString &key, const QColor &fallback)
{
    bool ok = false;
    // Colours are stored as one ARGB number: opaque 0xFF2196F3 is kept as 4280391411.
    const qulonglong v = s.value(key).toULongLong(&ok);
    return s.contains(key) && ok ? QColor::fromRgba(QRgb(v)) : fallback;
}

} // namespace

QStringList AppSettings::keys()
{
    return { kHargaTingkatMode, kModePencarianPenjualan, kFiturPekerja, kKomisiGlobal, kFiturSalesman,
        kServiceChargeActive, kServiceChargeMode, kServiceChargeValue, kSplitPayment, kFiturImei, kFiturSewa,
        kFiturZorvoSesi, kStokAlertEnabled, kStokAlertMode, kStokAlertGlobalQty, kThemePrimary, kThemeSecondary,
        kThemeBackground };
}

AppSettings AppSettings::read()
{
    QSettings s;
    // Checked before the first value is read: otherwise an unreadable store would pass for one
    // full of defaults.
    checkStore(s, "Preferensi tidak dapat dibaca: ");
    AppSettings a;
    a.hargaTingkatMode = s.value(kHargaTingkatMode, a.hargaTingkatMode).toString();
    a.modePencarianPenjualan = s.value(kModePencarianPenjualan, a.modePencarianPenjualan).toString();
    a.fiturPekerja = s.value(kFiturPekerja, false).toBool();
    a.komisiGlobal = readNumber(s, kKomisiGlobal, 0);
    a.fiturSalesman = s.value(kFiturSalesman, false).toBool();
    a.serviceChargeActive = s.value(kServiceChargeActive, false).toBool();
    a.serviceChargeMode = s.value(kServiceChargeMode, a.serviceChargeMode).toString();
    a.serviceChargeValue = readNumber(s, kServiceChargeValue, 0);
    a.splitPayment = s.value(kSplitPayment, false).toBool();
    a.fiturImei = s.value(kFiturImei, false).toBool();
    a.fiturSewa = s.value(kFiturSewa, false).toBool();
    a.fiturZorvoSesi = s.value(kFiturZorvoSesi, false).toBool();
    a.stokAlertEnabled = s.value(kStokAlertEnabled, false).toBool();
    a.stokAlertMode = s.value(kStokAlertMode, a.stokAlertMode).toString();
    a.stokAlertGlobalQty = readNumber(s, kStokAlertGlobalQty, 5);
    a.themePrimary = readColor(s, kThemePrimary, a.themePrimary);
    a.themeSecondary = readColor(s, kThemeSecondary, a.themeSecondary);
    a.themeBackground = readColor(s, kThemeBackground, a.themeBackground);
    return a;
}

void AppSettings::write() const
{
    // The shop's first: a server that refuses leaves this PC as it was.
    ShopWidePreferences::store({ { kServiceChargeActive, QVariant(serviceChargeActive).toString() },
        { kServiceChargeMode, serviceChargeMode }, { kServiceChargeValue, QVariant(serviceChargeValue).toString() } });
    QSettings s;
    // Must stay in the order of keys(), entry for entry: a swap would store values under the wrong
    // keys, and a shorter list would be indexed past its end.
    const QList<QVariant> values { hargaTingkatMode, modePencarianPenjualan, fiturPekerja, komisiGlobal, fiturSalesman,
        serviceChargeActive, serviceChargeMode, serviceChargeValue, splitPayment, fiturImei, fiturSewa, fiturZorvoSesi,
        stokAlertEnabled, stokAlertMode, stokAlertGlobalQty, qulonglong(themePrimary.rgba()),
        qulonglong(themeSecondary.rgba()), qulonglong(themeBackground.rgba()) };
    const QStringList names = keys();
    for (int i = 0; i < names.size(); ++i) {
        s.setValue(names[i], values[i]);
        // setValue only queues the change; sync writes it out, so the status checked next covers
        // this key and a failure stops the loop here.
        s.sync();
        checkStore(s, "Preferensi tidak dapat ditulis: ");
    }
}

QString AppSettings::numberText(double value)
{
    return TypedNumber::pointDecimalText(value);
}

QString AppSettings::colorText(const QColor &color)
{
    // The mask drops alpha, which would otherwise give eight digits, and zero padding keeps six:
    // pure blue becomes "#0000FF", not "#FF".
    return u'#' + QStringLiteral("%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}
