#pragma once

#include "database/database.h"

namespace zt {

// Keeps every other connection from reading the local file until
// releaseReaders(): a read job meanwhile waits, as behind a long statement,
// and its page shows its busy state. The file journals in its log, where a
// writer holds no reader back; only the exclusive locking mode does, taken
// while no other connection has the file open.
inline void holdFromReaders(Database &db)
{
    db.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

inline void releaseReaders(Database &db)
{
    db.exec(QStringLiteral("COMMIT"));
    db.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
    // The lock goes at the file's next use.
    db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
}

} // namespace zt
