#pragma once

#include "database/database.h"

#include <QStringList>

// A small shop with known figures for March 2026, written the same way on
// both engines: sales on the day boundaries, a held bill, a sale without
// status, credit, consignment, split payment, workers, salesmen, stock
// movements, purchases, expenses and returns.
// Test texts are UTF-8 literals.
inline QString S(const char *text)
{
    return QString::fromUtf8(text);
}

namespace zt {

void seedReportFixture(Database &db);

// Puts one row in, for fixtures: column-checked like every map write.
void put(Database &db, const QString &table, const QVariantMap &row);

// Rows as "value|value|…" of the given keys, for comparing with expectations.
QStringList render(const Rows &rows, const QStringList &keys);
// Every key with its type, for comparing the two engines' rows.
QStringList renderTyped(const Rows &rows);

} // namespace zt
