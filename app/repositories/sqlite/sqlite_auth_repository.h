#pragma once

#include "repositories/base/sql_auth_repository.h"

// Sign-in repository on the local file.
class SqliteAuthRepository : public SqlAuthRepository {
public:
    explicit SqliteAuthRepository(DatabaseSource source = localDatabaseSource());

    // Files of early versions marked users by a `status` text; when the
    // active flag cannot be read, that is asked instead.
    Rows getActiveUsers() override;

    QString className() const override { return QStringLiteral("SqliteAuthRepository"); }
};
