#pragma once

#include "database/database.h"

#include <QByteArray>
#include <functional>

// The body of a client's pull: the six master tables as JSON, each row an
// object of its columns in table order, {"produk":[...],...,"jenis_kas":[...]}.
namespace lan {

// Called after each statement of the reading with the table it read (tests
// let the till save there).
using MasterReadHook = std::function<void(const QString &table)>;

// One cell as JSON, as QJsonValue::fromVariant would write it.
void appendJson(QByteArray &out, const QVariant &v);
// Rows of one table as JSON objects, after those already in `out`
// (`rowsBefore` of them).
void appendRows(QByteArray &out, const RowTable &table, qsizetype &rowsBefore);

// The master data as one state of the shop, read on a read-only connection of
// its own to the shop's file.
QByteArray masterDataBody(Database &db, const MasterReadHook &afterRead);

} // namespace lan
