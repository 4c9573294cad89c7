#pragma once

#include "database/database.h"

#include <QByteArray>
#include <QJsonValue>
#include <functional>

// The body of a client's pull: the six master tables as JSON,
// {"produk":...,...,"jenis_kas":...}; each table an array of row objects of
// its columns in table order, or in the column form
// {"columns":[names],"rows":[[cells],...]}.
namespace lan {

// Called after each statement of the reading with the table it read (tests
// let the till save there).
using MasterReadHook = std::function<void(const QString &table)>;

// One cell as JSON, as QJsonValue::fromVariant would write it.
void appendJson(QByteArray &out, const QVariant &v);
enum class RowForm { Objects, Columns };

// Rows of one table as JSON objects (or arrays of their cells), after those
// already in `out` (`rowsBefore` of them).
void appendRows(QByteArray &out, const RowTable &table, qsizetype &rowsBefore, RowForm form = RowForm::Objects);

// The master data as one state of the shop, read on a read-only connection of
// its own to the shop's file.
QByteArray masterDataBody(Database &db, const MasterReadHook &afterRead, RowForm form = RowForm::Objects);

class RowChecker;

// One pulled table into its emptied local one, in either form: each row
// checked by `checker`, none stored when one is refused (the caller's
// transaction is then rolled back).
void storePulledTable(Database &db, RowChecker &checker, const QString &table, const QJsonValue &member);

} // namespace lan
