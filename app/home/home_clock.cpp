/*
 * Returns the replacement clock's time while one is set, otherwise the system's current local
 * time.
 */
#include "home_clock.h"

namespace {

std::function<QDateTime()> &fixedClock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

QDateTime HomeClock::now()
{
    return fixedClock() ? fixedClock()() : QDateTime::currentDateTime();
}

void HomeClock::setForTests(std::function<QDateTime()> c)
{
    fixedClock() = std::move(c);
}
