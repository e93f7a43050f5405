#pragma once
// ForEachItemFanOut: runs work(item) for every item of [0, count) on the
// calling thread and free threads of the global pool, for short jobs (a
// fraction of a millisecond) where waking a thread costs about as much as an
// item. No thread pays for every wake: each thread that joins wakes up to two
// more before it starts on the items (unless there are no more items than
// threads: the caller then wakes them all), and the caller waits for the
// last item spinning a while before it sleeps. At most the pool's thread count run in
// all; a helper the pool cannot start is not waited for. An exception thrown
// by work is rethrown to the caller once every item has ended; the items not
// yet begun are then skipped.

#include <QtGlobal>

#include <functional>

void ForEachItemFanOut(qint64 count, const std::function<void(qint64)> &work);
