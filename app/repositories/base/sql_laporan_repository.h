#pragma once

#include "base_laporan_repository.h"
#include "database/dao/product_dao.h"
#include "database/dao/report_dao.h"
#include "database_source.h"

class SqlLaporanRepository : public BaseLaporanRepository {
public:
    explicit SqlLaporanRepository(DatabaseSource source);

    QVariantMap getRingkasanDashboard() override;
    QVariantMap getKasDetail(const QString &jenisKas) override;
    void repairInvalidDates() override;
    Rows getRekapHutangPelanggan() override;

    Rows getLaporanOmzet(const QString &start, const QString &end) override;
    Rows getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas) override;
    Rows getPenjualanFiltered(const QDate &date = {}) override;
    Rows getProfitReport(const QString &start, const QString &end) override;
    Rows getJamSibuk(const QString &start, const QString &end) override;
    Rows getFrekuensiBelanja(const QString &start, const QString &end) override;
    Rows getTopKonsumenInterval(const QString &start, const QString &end) override;
    Rows getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt) override;
    Rows getProdukTerlaris(const QDate &day = {}) override;
    Rows getDetailHutang(const QString &start, const QString &end) override;
    Rows getRekapHutang(const QString &start, const QString &end) override;
    Rows getLaporanBiaya(const QString &start, const QString &end) override;
    Rows getLaporanPembelian(const QString &start, const QString &end) override;
    Rows getLaporanPekerja(
        const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt) override;
    Rows getLaporanSalesman(
        const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt) override;
    Rows getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {}) override;
    Rows getLaporanKonversi(const QString &start, const QString &end) override;
    Rows getReturReport(const QDate &start, const QDate &end, const QString &jenis) override;
    Rows getStockBalance() override;
    Rows getAvailableImei(qint64 idProduk) override;
    Rows getJenisKasList(bool unused = true) override;

protected:
    Database &db() { return m_source(); }
    // The cash type a sale, payment or expense without one is booked under.
    QString defaultJenisKas(Database &db);

private:
    DatabaseSource m_source;
    ReportDao m_reportDao;
    ProductDao m_productDao;
};
