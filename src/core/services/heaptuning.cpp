#include "core/services/heaptuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTuning::KeepLargeArraysInHeap()
{
#if defined(__GLIBC__)
    // Arrays under 32 MiB come from the heap and their pages are reused;
    // up to 256 MiB of free memory at the heap's top stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
