#pragma once

#include "repositories/base/database_source.h"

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

    Rows getProfitReport(const QString &start, const QString &end);
    // Exactly one row: omzet (null when no sale), trx.
    Rows getLaporanOmzetByKas(const QString &day, const QStringList &jenisKas);
    Rows getPenjualanFiltered(const QDate &date = {});
    Rows getLaporanPembelian(const QString &start, const QString &end);
    Rows getLaporanPekerja(const QString &start, const QString &end, std::optional<qint64> idPekerja = std::nullopt);
    Rows getLaporanSalesman(const QString &start, const QString &end, std::optional<qint64> idSalesman = std::nullopt);
    Rows getInventoryMovement(const QString &start, const QString &end, const QString &jenis = {});
    Rows getLaporanBiaya(const QString &start, const QString &end);
    Rows getJamSibuk(const QString &start, const QString &end);
    Rows getStockBalance();
    Rows getFrekuensiBelanja(const QString &start, const QString &end);
    Rows getAvailableImei(qint64 idProduk);
    Rows getJenisKasList();
    Rows getLaporanKonversi(const QString &start, const QString &end);
    Rows getLaporanOmzet(const QString &start, const QString &end);
    Rows getDetailHutang(const QString &start, const QString &end);
    Rows getRekapHutang(const QString &start, const QString &end);
    Rows getTopKonsumenInterval(const QString &start, const QString &end);
    Rows getReturReport(const QDate &start, const QDate &end, const QString &jenis);

private:
    Rows customerVisits(const QString &start, const QString &end, bool withAverage, int limit);

    DatabaseSource m_source;
};
