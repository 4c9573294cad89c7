#pragma once

#include "database/database.h"
#include "models/coa_model.h"
#include "models/jurnal_model.h"

#include <QHash>
#include <QList>
#include <optional>

// The chart of accounts, journal vouchers and their lines.
class BaseAkuntansiRepository {
public:
    struct SaldoAwal {
        double debit = 0.0;
        double kredit = 0.0;
    };

    virtual ~BaseAkuntansiRepository() = default;

    // By kode_akun; tipe "SEMUA" or empty and a blank search list every account.
    virtual QList<CoaModel> getAllCoa(const QString &tipe = {}, const QString &searchQuery = {}) = 0;
    virtual std::optional<CoaModel> getCoaById(qint64 id) = 0;
    // Refuses a code already on file with "Kode akun sudah dipakai".
    virtual qint64 insertCoa(const CoaModel &account) = 0;
    virtual int deleteCoa(qint64 id) = 0;

    // Dates are "yyyy-MM-dd" or empty (no bound); type null, empty or "SEMUA" is any.
    virtual QList<JurnalModel> getJurnalList(
        const QString &startDate, const QString &endDate, const QString &tipe, int limit)
        = 0;
    // The voucher and its lines, all or nothing; returns the voucher id.
    virtual qint64 insertJurnal(const JurnalModel &jurnal, const QList<JurnalDetailModel> &details) = 0;
    virtual bool isReferensiJurnalExists(const QString &tipeReferensi, qint64 idReferensi) = 0;
    // Lines of the account on vouchers dated before the date.
    virtual SaldoAwal getSaldoAwalCoa(qint64 idCoa, const QString &date) = 0;
    virtual Rows getBukuBesarMutasi(qint64 idCoa, const QString &endDate, const QString &startDate = {}) = 0;
    // The same lines as a table: a year of one account is long.
    virtual RowTable getBukuBesarMutasiTable(qint64 idCoa, const QString &endDate, const QString &startDate = {}) = 0;
    // Debit and credit sums of every account with lines on vouchers dated
    // from the start (empty: no bound) up to and including the end, by id.
    virtual QHash<qint64, SaldoAwal> getSaldoPerCoa(const QString &endDate, const QString &startDate = {}) = 0;
};
