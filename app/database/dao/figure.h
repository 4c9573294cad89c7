#pragma once

#include "database/database.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

// Reading summed and counted values the same way from both engines: the
// server may hand a sum over an integer column back as a decimal or as text.
namespace Figure {

// Null gives 0; a number its value; text the number it spells, or 0.
double real(const QVariant &value);
// Null gives 0; a number or numeric text cut toward zero; anything else 0.
qint64 integer(const QVariant &value);

enum class Kind { Integer, Real, Text };

// Gives the named keys of every row one type on both engines; null stays null.
void shape(Rows &rows, std::initializer_list<std::pair<const char *, Kind>> kinds);

} // namespace Figure
