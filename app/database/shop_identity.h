#pragma once

#include "database/database.h"

#include <QString>

// A shop's identity of its own: a random name written once into its file, so
// that every copy of the file (a backup, a branch upload) says which shop it
// is, whatever sales are deleted or added later. Kept in `lan_sinkron` as
// "toko/identitas/<32 hex digits>".
namespace ShopIdentity {

// The identity the file holds; empty when it holds none (a file of an
// earlier version). Reads only.
QString of(Database &db);

// The file's identity, written first when it has none.
QString ensure(Database &db);

} // namespace ShopIdentity
