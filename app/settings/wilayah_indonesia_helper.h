#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Indonesian regions for the store address: provinces and their regencies
// and cities from the built-in table, districts from a small built-in table,
// a public regions web API and a cache of its earlier answers in the
// preference store.
class WilayahIndonesiaHelper {
public:
    WilayahIndonesiaHelper() = delete;

    // The host of the public regions web API (a preference; an https address
    // of the well-known public mirror when unset).
    static inline const QString kApiHostKey = QStringLiteral("wilayah_api_host");
    static inline const QString kCachePrefix = QStringLiteral("wilayah_kec_cache_");
    static constexpr int kRequestTimeoutMs = 4000;

    // The 38 province names in ascending text order.
    static QStringList getDaftarProvinsi();
    // The province's regencies in table order when `provinsi`, trimmed, is
    // exactly a province of the table; otherwise all 514 in ascending order.
    static QStringList getDaftarKabupaten(const std::optional<QString> &provinsi = std::nullopt);
    // The first province (table order) listing the trimmed regency, ignoring case.
    static std::optional<QString> findProvinsiByKabupaten(const QString &kabupaten);

    // The districts of the regency; never fails. `done` runs once on the UI
    // thread with the list (possibly empty), unless `context` is gone by then.
    static void getDaftarKecamatan(const QString &kabupaten, const QString &provinsi, QObject *context,
        std::function<void(const QStringList &)> done);

    // The built-in district list of a regency (exact key), or empty.
    static QStringList builtInKecamatan(const QString &kabupaten);
    static QStringList districtTableKeys();
    // Provinces in table order.
    static QStringList provincesInTableOrder();

    static QString cacheKey(const QString &kabupaten);
    static QString apiBaseUrl();
    // Each word (split at single blanks) with its first character upper case
    // and the rest lower case.
    static QString toTitleCase(const QString &text);
};
