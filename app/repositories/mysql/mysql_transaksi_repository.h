#pragma once

#include "repositories/base/sql_transaksi_repository.h"

// The sales repository on the shop's MySQL server, shared by several devices:
// invoice numbers are taken under a row lock, serial numbers are stamped with
// the server's clock, and the column defaults apply to the sync fields.
class MysqlTransaksiRepository : public SqlTransaksiRepository {
public:
    explicit MysqlTransaksiRepository(DatabaseSource source);

protected:
    bool retryable(const DbError &error) const override;
    bool searchesPhoneNumber() const override { return false; }
    QString serialSoldAtSql() const override { return QStringLiteral("NOW()"); }
    bool writesSaleIdIntoCallerLines() const override { return false; }
};
