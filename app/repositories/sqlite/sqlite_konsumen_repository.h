#pragma once

#include "repositories/base/sql_konsumen_repository.h"

// Customers and savings on the local file.
class SqliteKonsumenRepository final : public SqlKonsumenRepository {
public:
    using SqlKonsumenRepository::SqlKonsumenRepository;
};
