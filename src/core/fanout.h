#pragma once
// ForEachItemFanOut: runs work(item) for every item of [0, count) on the
// calling thread and the task manager's parked threads, for short jobs (a
// fraction of a millisecond) where waking a thread costs about as much as an
// item. The caller wakes the threads it wants with one call and takes items
// itself at once; it waits for the last item spinning a while before it
// sleeps. At most the global pool's thread count run in all (the parked
// threads are apart from the pool, so a busy pool does not hold the job
// back). An exception thrown by work is rethrown to the caller once every
// item has ended; the items not yet begun are then skipped.

#include <QtGlobal>

#include <functional>

void ForEachItemFanOut(qint64 count, const std::function<void(qint64)> &work);
