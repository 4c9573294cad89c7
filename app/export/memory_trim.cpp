#include "memory_trim.h"

#include <QThreadPool>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryTrim {

void afterLongJob()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

namespace {

std::mutex keepMutex;
int keepers = 0;

} // namespace

KeepFreedBlocks::KeepFreedBlocks()
{
    const std::lock_guard lock(keepMutex);
    if (keepers++ > 0)
        return;
#if defined(__GLIBC__)
    // The ceiling glibc's own adjustment reaches: blocks under 32 MB come
    // from the heap, and up to 64 MB free at its top stay there.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

KeepFreedBlocks::~KeepFreedBlocks()
{
    const std::lock_guard lock(keepMutex);
    if (--keepers > 0)
        return;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

} // namespace MemoryTrim
