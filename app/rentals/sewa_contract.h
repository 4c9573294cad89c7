#pragma once

#include "database/database.h"

#include <QDateTime>
#include <functional>

// What every rental screen reads off one contract row of the rental list.
namespace SewaContract {

// The line maps of a contract: all its lines when the repository added them,
// else only the rental lines, else an older "items" list; anything that is
// not a list gives no lines.
Rows extractItems(const Row &contract);

// The rentals screens and sheets read "now" through this, so lateness and
// due times can be tested at a fixed moment.
using Clock = std::function<QDateTime()>;
QDateTime now();
void setClockForTesting(Clock clock); // an empty clock restores the wall clock

} // namespace SewaContract
