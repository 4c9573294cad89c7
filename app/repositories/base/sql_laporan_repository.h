/*
 * Declares the report repository that works over either engine's handle. The first four methods
 * are computed by the class itself from db() and the cash account, while the RowTable reports come
 * from the two DAO members, built on the same source.
 */
#pragma once

#include "base_laporan_repository.h"
#include "database/database_source.h"
#include "repositories/dao/product_dao.h"
#include "repositories/dao/report_dao.h"

class SqlLaporanRepository : public BaseLaporanRepository {
public:
    explicit SqlLaporanRepository(DatabaseSource source);

    QVariantMap getRingkasanDashboard() override;
    QVariantMap getKasDetail(const QString &jenisKas) override;
    /* Only logs sales whose date can't be read; the stored dates stay as they are. */
    void repairInvalidDates() override;
    Rows getRekapHutangPelanggan() override;

    RowTable getLaporanOmzet(const QString &start, const QString &end) override;
    RowTable getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas) override;
    /* Default arguments follow the type the call is made through, not the object, so a default
       changed here must be changed in the base as well. An invalid date goes to the DAO untouched. */
    RowTable getPenjualanFiltered(const QDate &date = {}) override;
    RowTable getProfitReport(const QString &start, const QString &end) override;
    RowTable getProfitDeductions(const QString &start, const QString &end) override;
    RowTable getJamSibuk(const QString &start, const QString &end) override;
    RowTable getFrekuensiBelanja(const QString &start, const QString &end) override;
    RowTable getTopKonsumenInterval(const QString &start, const QString &end) override;
    RowTable getProdukTerlarisInterval(
        const QString &start, const QString &end, std::optional<qint64> kategoriId = std::nullopt) override;
    /* Here an invalid date, such as the default, is read as today. */
    RowTable getProdukTerlaris(const QDate &day = {}) override;
    RowTable getDetailHutang(const QString &start, const QString &end) override;
    RowTable getRekapHutang(const QString &start, const QString &end) override;
    RowTable getLaporanBiaya(const QString &start, const QString &end) override;
    RowTable getLaporanPembelian(const QString &start, const QString &end) override;
    RowTable getLaporanPekerja(
        const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt) override;
    RowTable getLaporanSalesman(
        const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt) override;
    RowTable getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {}) override;
    RowTable getLaporanKonversi(const QString &start, const QString &end) override;
    RowTable getReturReport(const QDate &start, const QDate &end, const QString &jenis) override;
    RowTable getStockBalance() override;
    RowTable getAvailableImei(qint64 idProduk) override;
    /* The argument has no effect on the list. */
    RowTable getJenisKasList(bool unused = true) override;

protected:
    Database &db() { return m_source(); }

private:
    /* Members are built in the order they are declared, which the constructor's list follows. Each
       DAO gets its own copy of the source, so replacing m_source later would not reach them. */
    DatabaseSource m_source;
    ReportDao m_reportDao;
    ProductDao m_productDao;
};
