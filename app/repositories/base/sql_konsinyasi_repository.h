#pragma once

#include "base_konsinyasi_repository.h"
#include "database/database_source.h"

// The consignment repository over either engine's handle.
class SqlKonsinyasiRepository : public BaseKonsinyasiRepository {
public:
    explicit SqlKonsinyasiRepository(DatabaseSource source);

    RowTable getBarangKonsinyasiLaku(qint64 idPemasok) override;
    qint64 setorKonsinyasi(const SetoranKonsinyasiRequest &request, double *paid = nullptr) override;
    RowTable getLaporanKonsinyasi(const QString &start, const QString &end) override;

protected:
    Database &db() { return m_source(); }

    struct PayoutTime {
        QString timestamp; // the payout's `tanggal`
        QString date; // the expense's `tanggal`
    };
    // Local: the ISO-8601 local time and its date part.
    virtual PayoutTime payoutTime(Database &d);

private:
    // What the chosen lines still owe the supplier, read under their locks;
    // throws LimitRefused when one is paid or no longer sold.
    static double owedOnLines(Database &d, const QList<qint64> &idPenjualanDetails);

    DatabaseSource m_source;
};
