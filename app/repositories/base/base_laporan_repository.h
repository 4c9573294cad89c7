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

    // The period reports come back as tables: a year of sale lines is hundreds
    // of thousands of rows.

    virtual RowTable getLaporanOmzet(const QString &start, const QString &end) = 0;
    virtual RowTable getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas) = 0;
    virtual RowTable getPenjualanFiltered(const QDate &date = {}) = 0;
    virtual RowTable getProfitReport(const QString &start, const QString &end) = 0;
    // What the profit report takes off or adds below its sale lines, as the
    // books do, in one row: diskon_faktur (the invoice discounts of the
    // period's completed sales), biaya_layanan (their service charges),
    // retur_omset (the refunds of its sales returns) and retur_modal (the
    // cost of the goods those returns brought back).
    virtual RowTable getProfitDeductions(const QString &start, const QString &end) = 0;
    virtual RowTable getJamSibuk(const QString &start, const QString &end) = 0;
    virtual RowTable getFrekuensiBelanja(const QString &start, const QString &end) = 0;
    virtual RowTable getTopKonsumenInterval(const QString &start, const QString &end) = 0;
    virtual RowTable getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt)
        = 0;
    virtual RowTable getProdukTerlaris(const QDate &day = {}) = 0; // today when none
    virtual RowTable getDetailHutang(const QString &start, const QString &end) = 0;
    virtual RowTable getRekapHutang(const QString &start, const QString &end) = 0;
    virtual RowTable getLaporanBiaya(const QString &start, const QString &end) = 0;
    virtual RowTable getLaporanPembelian(const QString &start, const QString &end) = 0;
    virtual RowTable getLaporanPekerja(
        const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt)
        = 0;
    virtual RowTable getLaporanSalesman(
        const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt)
        = 0;
    virtual RowTable getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {}) = 0;
    virtual RowTable getLaporanKonversi(const QString &start, const QString &end) = 0;
    virtual RowTable getReturReport(const QDate &start, const QDate &end, const QString &jenis) = 0;
    virtual RowTable getStockBalance() = 0;
    virtual RowTable getAvailableImei(qint64 idProduk) = 0;
    virtual RowTable getJenisKasList(bool unused = true) = 0;
};
