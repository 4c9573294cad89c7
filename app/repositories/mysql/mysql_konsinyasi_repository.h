#pragma once

#include "repositories/base/sql_konsinyasi_repository.h"

// Consignment on the server: payouts carry the server's clock, in its
// "yyyy-MM-dd HH:mm:ss" form, and their expense the server's date.
class MysqlKonsinyasiRepository final : public SqlKonsinyasiRepository {
public:
    using SqlKonsinyasiRepository::SqlKonsinyasiRepository;

protected:
    PayoutTime payoutTime(Database &d) override;
};
