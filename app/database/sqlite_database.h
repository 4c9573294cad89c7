#pragma once

#include "database.h"

#include <memory>

// The local SQLite file. SQLite keeps its default rollback journal and leaves
// foreign keys unenforced: backups copy the raw file, and the declared keys are
// documentation only.
class SqliteDatabase final : public Database {
public:
    // Opens (and creates when missing) the file; throws DbError.
    static std::unique_ptr<SqliteDatabase> open(const QString &path);
    // Opens an existing file that must never be written (a copy received from
    // elsewhere): read-only, and its schema is not trusted to run functions
    // from views or triggers. Throws DbError.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString &path);

    QString path() const { return m_path; }
    // Read straight from SQLite, without the per-value steps of Qt's driver.
    RowTable queryTable(const QString &sql, const QVariantList &args = {}) override;
    int userVersion();
    void setUserVersion(int version);

protected:
    // A lock held by another connection past the busy time-out gives the
    // shop's own message, not SQLite's.
    void translateError(const QSqlError &error, const QString &sql) const override;

private:
    SqliteDatabase(const QString &connectionName, const QString &path);

    QString m_path;
};
