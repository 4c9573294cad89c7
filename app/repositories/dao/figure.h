#pragma once

#include "database/database.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

// Giving summed and counted columns one type on both engines (each value
// read as rowval::textform::real / integer).
namespace Figure {

enum class Kind { Integer, Real, Text };

// Gives the named keys of every row one type on both engines; null stays null.
void shape(Rows &rows, std::initializer_list<std::pair<const char *, Kind>> kinds);
void shape(RowTable &table, std::initializer_list<std::pair<const char *, Kind>> kinds);

} // namespace Figure
