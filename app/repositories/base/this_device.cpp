/*
 * Holds one process-wide set of callbacks and asks them afresh at each question. The mutex covers
 * only the copying of the set: callbacks run after it is released, so one that calls back into
 * this namespace does not deadlock.
 */
#include "this_device.h"

#include <QMutex>

namespace ThisDevice {
namespace {

struct Holder {
    QMutex lock;
    Source source;
};

Holder &holder()
{
    static Holder h;
    return h;
}

Source current()
{
    Holder &h = holder();
    QMutexLocker locked(&h.lock);
    return h.source;
}

} // namespace

void setSource(Source source)
{
    Holder &h = holder();
    QMutexLocker locked(&h.lock);
    h.source = std::move(source);
}

QString code()
{
    const Source s = current();
    // Calling an empty std::function throws, hence the test first.
    return s.code ? s.code() : QString();
}

bool lanClient()
{
    const Source s = current();
    return s.lanClient && s.lanClient();
}

QString keyProblem()
{
    const Source s = current();
    return s.keyProblem ? s.keyProblem() : QString();
}

} // namespace ThisDevice
