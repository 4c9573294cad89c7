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

} // namespace

void setSource(Source source)
{
    Holder &h = holder();
    QMutexLocker locked(&h.lock);
    h.source = std::move(source);
}

Facts current()
{
    Holder &h = holder();
    Source source;
    {
        QMutexLocker locked(&h.lock);
        source = h.source;
    }
    return source ? source() : Facts {};
}

} // namespace ThisDevice
