/*
 * Declares the accounting repository that works on SQL tables: accounts, vouchers and the figures
 * summed from their lines. Its only state is the database source, so no figures are cached between
 * calls.
 */
#pragma once

#include "base_akuntansi_repository.h"
#include "database/database_source.h"

class SqlAkuntansiRepository : public BaseAkuntansiRepository {
public:
    explicit SqlAkuntansiRepository(DatabaseSource source);

    QList<CoaModel> getAllCoa(const QString &tipe = {}, const QString &searchQuery = {}) override;
    std::optional<CoaModel> getCoaById(qint64 id) override;
    qint64 insertCoa(const CoaModel &account) override;
    int deleteCoa(qint64 id) override;

    QList<JurnalModel> getJurnalList(
        const QString &startDate, const QString &endDate, const QString &tipe, int limit) override;
    qint64 insertJurnal(const JurnalModel &jurnal, const QList<JurnalDetailModel> &details) override;
    bool isReferensiJurnalExists(const QString &tipeReferensi, qint64 idReferensi) override;
    /* Leaves out `date` itself, so it fits in front of a ledger starting that day. */
    SaldoAwal getSaldoAwalCoa(qint64 idCoa, const QString &date) override;
    Rows getBukuBesarMutasi(qint64 idCoa, const QString &endDate, const QString &startDate = {}) override;
    /* The same lines as getBukuBesarMutasi(), plus an empty saldo_berjalan column. */
    RowTable getBukuBesarMutasiTable(qint64 idCoa, const QString &endDate, const QString &startDate = {}) override;
    QHash<qint64, SaldoAwal> getSaldoPerCoa(const QString &endDate, const QString &startDate = {}) override;

private:
    DatabaseSource m_source;
};
