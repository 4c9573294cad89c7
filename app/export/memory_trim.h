#pragma once

// Hands the memory a finished long job (an export, a year's document) freed
// back to the system. The C library keeps what a worker thread freed in that
// thread's pool for reuse, so without this a year's PDF leaves the program a
// gigabyte larger until it closes. Runs off the window's thread; call it once
// the job's own data has been let go of.
namespace MemoryTrim {

void afterLongJob();

// From the first call on, the C library keeps large blocks a thread frees
// for its next request instead of handing each back to the system at once.
// The PDF writer takes and frees two 10 MB buffers for every page it writes;
// given back and taken again, a year's document spent a third of its time in
// the system's page handling.
void keepLargeFreedBlocks();

} // namespace MemoryTrim
