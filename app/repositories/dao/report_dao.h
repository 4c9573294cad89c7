#pragma once

#include "database/database_source.h"

#include <QDate>
#include <QStringList>
#include <optional>

// The period report queries. Read-only: one query a call, rows keyed by column
// name or alias, figures of one type on both engines. A period's end given as
// a day ("yyyy-MM-dd") takes in that whole day and nothing of the next.
class ReportDao {
public:
    ReportDao(); // on the shared local handle
    explicit ReportDao(DatabaseSource source);

    RowTable getProfitReport(const QString &start, const QString &end);
    // Exactly one row: diskon_faktur, biaya_layanan, retur_omset, retur_modal (see
    // BaseLaporanRepository::getProfitDeductions).
    RowTable getProfitDeductions(const QString &start, const QString &end);
    // Exactly one row: omzet (null when no sale), trx.
    RowTable getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas);
    RowTable getPenjualanFiltered(const QDate &date = {});
    RowTable getLaporanPembelian(const QString &start, const QString &end);
    RowTable getLaporanPekerja(
        const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt);
    RowTable getLaporanSalesman(
        const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt);
    RowTable getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {});
    RowTable getLaporanBiaya(const QString &start, const QString &end);
    RowTable getJamSibuk(const QString &start, const QString &end);
    RowTable getStockBalance();
    RowTable getFrekuensiBelanja(const QString &start, const QString &end);
    RowTable getAvailableImei(qint64 idProduk);
    RowTable getJenisKasList();
    RowTable getLaporanKonversi(const QString &start, const QString &end);
    RowTable getLaporanOmzet(const QString &start, const QString &end);
    RowTable getDetailHutang(const QString &start, const QString &end);
    RowTable getRekapHutang(const QString &start, const QString &end);
    RowTable getTopKonsumenInterval(const QString &start, const QString &end);
    RowTable getReturReport(const QDate &start, const QDate &end, const QString &jenis);

private:
    RowTable customerVisits(const QString &start, const QString &end, bool withAverage, int limit);

    DatabaseSource m_source;
};
