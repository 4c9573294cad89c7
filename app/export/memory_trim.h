#pragma once

// Hands the memory a finished long job (an export, a year's document) freed
// back to the system. The C library keeps what a worker thread freed in that
// thread's pool for reuse, so without this a year's PDF leaves the program a
// gigabyte larger until it closes. Runs off the window's thread; call it once
// the job's own data has been let go of.
namespace MemoryTrim {

void afterLongJob();

} // namespace MemoryTrim
