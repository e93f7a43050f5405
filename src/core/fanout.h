#pragma once
// Two ways to run work(item) for every item of [0, count) on the calling
// thread and others, for short jobs (a fraction of a millisecond) where
// waking a thread costs about as much as an item. In both, at most the
// global pool's thread count run in all, the caller takes items too and
// waits for the last one spinning a while before it sleeps, and an exception
// thrown by work is rethrown to the caller once every item has ended (the
// items not yet begun are then skipped).
//
// ForEachItemFanOut wakes free threads of the global pool as a fan: each
// thread that joins wakes up to two more before it starts on the items
// (unless there are no more items than threads: the caller then wakes them
// all), so threads start one after another. A helper the pool cannot start
// is not waited for.
//
// ForEachItemOnParkedThreads wakes the task manager's parked threads with
// one call, so they start about together and apart from the pool (a busy
// pool does not hold the job back).

#include <QtGlobal>

#include <functional>

void ForEachItemFanOut(qint64 count, const std::function<void(qint64)> &work);
void ForEachItemOnParkedThreads(qint64 count, const std::function<void(qint64)> &work);
