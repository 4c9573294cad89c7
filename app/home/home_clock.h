#pragma once

#include <QDateTime>

#include <functional>

// The dashboard's idea of "now": the system clock, or a fixed one in tests.
namespace HomeClock {

QDateTime now();
void setForTests(std::function<QDateTime()> clock); // empty: the system clock

} // namespace HomeClock
