#pragma once

#include "database/database.h"
#include "database/row_table.h"
#include "models/setoran_konsinyasi_request.h"

// Consignment goods: the sold lines not yet paid out to their supplier, the
// payout with its expense, and the consignment sales report. Errors throw DbError.
class BaseKonsinyasiRepository {
public:
    virtual ~BaseKonsinyasiRepository() = default;

    // Every unpaid line of a completed sale of the supplier's consignment
    // products, with what the customer kept (less sales returns) as jumlah.
    virtual RowTable getBarangKonsinyasiLaku(qint64 idPemasok) = 0;
    // One transaction: header, links, paid marks and the expense row. The
    // chosen lines are paid what they still owe when stored (read under their
    // locks), never the total the page showed; `paid` receives that amount.
    virtual qint64 setorKonsinyasi(const SetoranKonsinyasiRequest &request, double *paid = nullptr) = 0;
    // The consignment lines of the completed sales of the period, newest sale first.
    virtual RowTable getLaporanKonsinyasi(const QString &start, const QString &end) = 0;
};
