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

void keepLargeFreedBlocks()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    // The ceiling glibc's own adjustment reaches after large frees: blocks
    // under 32 MB come from the heap, and up to 64 MB free at its top stay
    // there. Set once and kept: putting fixed small values back would turn
    // that adjustment off for the rest of the session. What a long job kept
    // goes back at its trim.
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

} // namespace MemoryTrim
