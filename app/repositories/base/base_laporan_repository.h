#pragma once

#include "database/database.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The read-only door to the figures: the home dashboard, the cash detail, the
// receivables page and the report pages. On the same rows both engines give
// the same figures.
class BaseLaporanRepository {
public:
    virtual ~BaseLaporanRepository() = default;

    // omsetHariIni, omsetBulanIni, transaksiHariIni, produkTerjualHariIni,
    // totalHutang, totalBiayaHariIni, omset7Days (7 reals, six days ago first),
    // kasHariIni (cash-type name -> net cash today).
    virtual QVariantMap getRingkasanDashboard() = 0;
    // penjualan, bayarHutang, biaya, returJual, returBeli of today in one cash type.
    virtual QVariantMap getKasDetail(const QString &jenisKas) = 0;
    // Reports sale dates that cannot be read; never rewrites them.
    virtual void repairInvalidDates() = 0;
    virtual Rows getRekapHutangPelanggan() = 0;

    virtual Rows getLaporanOmzet(const QString &start, const QString &end) = 0;
    virtual Rows getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas) = 0;
    virtual Rows getPenjualanFiltered(const QDate &date = {}) = 0;
    virtual Rows getProfitReport(const QString &start, const QString &end) = 0;
    virtual Rows getJamSibuk(const QString &start, const QString &end) = 0;
    virtual Rows getFrekuensiBelanja(const QString &start, const QString &end) = 0;
    virtual Rows getTopKonsumenInterval(const QString &start, const QString &end) = 0;
    virtual Rows getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt)
        = 0;
    virtual Rows getProdukTerlaris(const QDate &day = {}) = 0; // today when none
    virtual Rows getDetailHutang(const QString &start, const QString &end) = 0;
    virtual Rows getRekapHutang(const QString &start, const QString &end) = 0;
    virtual Rows getLaporanBiaya(const QString &start, const QString &end) = 0;
    virtual Rows getLaporanPembelian(const QString &start, const QString &end) = 0;
    virtual Rows getLaporanPekerja(
        const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt)
        = 0;
    virtual Rows getLaporanSalesman(
        const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt)
        = 0;
    virtual Rows getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {}) = 0;
    virtual Rows getLaporanKonversi(const QString &start, const QString &end) = 0;
    virtual Rows getReturReport(const QDate &start, const QDate &end, const QString &jenis) = 0;
    virtual Rows getStockBalance() = 0;
    virtual Rows getAvailableImei(qint64 idProduk) = 0;
    virtual Rows getJenisKasList(bool unused = true) = 0;
};
