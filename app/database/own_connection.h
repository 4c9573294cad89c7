#pragma once

#include "database/database.h"

#include <functional>
#include <memory>

// Long work reads on a thread of its own, and a Qt SQL connection belongs to
// the thread that opened it: such a thread opens its own connection to what
// the window's handle is connected to, and while it is in use the shop's
// database sources of that thread (the local file's and the server's) lead to
// it, so the repositories read through it there.
namespace OwnConnection {

// Opens a connection; called on the thread that will use it.
using Connect = std::function<std::unique_ptr<Database>()>;

// A connection to what `db` is connected to. Throws DbError for a handle of
// neither engine.
Connect like(Database &db);

// The connection this thread's database sources lead to, or null.
Database *ofThisThread();

// Whether any thread of this process works on a connection of its own (a
// report's read, the books' posting, a branch upload's copy): the shop's file
// is not replaced under it.
bool anyInUse();

// Makes `db` this thread's connection until it goes.
class Use {
public:
    explicit Use(Database &db);
    ~Use();
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

private:
    Database *m_previous;
};

} // namespace OwnConnection
