#pragma once

#include "accounting/accounting_service.h"
#include "database/database.h"
#include "repositories/base/base_akuntansi_repository.h"

#include <QStringList>
#include <memory>

namespace books {

QString S(const char *t);

std::unique_ptr<BaseAkuntansiRepository> akuntansiFor(Database &db);
DatabaseSource sourceOf(Database &db);

// A shop with one row of every source kind the posting reads (and a few it
// must leave alone).
struct Shop {
    qint64 cashSale = 0, creditSale = 0, savingsSale = 0, rentalSale = 0, openBill = 0, fineOnlySale = 0;
    qint64 creditPayment = 0, expenseBadDate = 0, payout = 0, mirrorExpense = 0;
};
Shop seedShop(Database &db);

// A voucher's lines as "D 1-1001 100000" / "K 4-1001 100000", in order.
QStringList linesOf(Database &db, const QString &noJurnal);
// The journal with no ids and no write times: equal for equal books.
QStringList journalDump(Database &db);
// Account id by code.
qint64 coaId(Database &db, const char *code);

} // namespace books
