#pragma once
// How the C library's heap treats the large, short-lived arrays of a
// preparation: kept in the process for the next one rather than handed back
// to the system, whose fresh pages cost more than the work done in them.

namespace HeapTuning
{
// Call once at start, before other threads allocate.
void KeepLargeArraysInHeap();
} // namespace HeapTuning
