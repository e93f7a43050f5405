#pragma once
// Benchmarks of preparations run with the heap set up as the application
// sets it at start.

#include "core/services/heaptuning.h"

namespace
{
const bool kHeapTuned = (HeapTuning::KeepLargeArraysInHeap(), true);
} // namespace
