#pragma once

#include "database/database.h"
#include "models/tabungan_request.h"

// Customers, their savings balances with the ledger of every movement, and
// the credit still owed on their sales. Errors throw DbError.
class BaseKonsumenRepository {
public:
    virtual ~BaseKonsumenRepository() = default;

    virtual Rows getAllKonsumen() = 0;
    virtual Rows getKonsumenByNoHp(const QString &noHp) = 0;
    virtual Rows cariKonsumenByNama(const QString &text) = 0;
    virtual qint64 insertKonsumen(const Row &row) = 0;
    virtual int updateKonsumen(qint64 id, const Row &row) = 0;
    virtual int deleteKonsumen(qint64 id) = 0;

    virtual double getHutangLama(const QString &noHp) = 0;
    virtual double getSaldoTabungan(qint64 idKonsumen) = 0;
    // What saving a stored sale again gives back to the customer's savings
    // first (savings it spent less change it kept there), so the payment of
    // the edit may use it.
    virtual double getTabunganKembaliEdit(qint64 idKonsumen, qint64 idPenjualan) = 0;
    virtual double getTotalSemuaTabungan() = 0;
    virtual Rows getMutasiTabungan(qint64 idKonsumen, int limit = 100) = 0;

    virtual void setorTabungan(const SetorTabunganRequest &request) = 0;
    virtual void tarikTabungan(const TarikTabunganRequest &request) = 0;
    virtual void pakaiTabunganBelanja(const PakaiTabunganRequest &request) = 0;
};
