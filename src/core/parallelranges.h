#pragma once
// Runs work over [0, count) in chunks on the calling thread and the global
// thread pool: as many workers as the pool allows, each taking the next
// free chunk, so a loaded core slows only its own chunks. The calling thread
// works too and a helper the pool never started runs on it, so loops nested
// in pool tasks cannot starve.

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <vector>

template <typename Work>
void ForEachRange(qint64 count, qint64 chunk, const Work &work)
{
    if (count <= 0)
        return;
    chunk = std::max<qint64>(1, chunk);
    const qint64 chunks = (count + chunk - 1) / chunk;
    std::atomic<qint64> next{0};
    auto worker = [&]() {
        for (qint64 c = next++; c < chunks; c = next++)
            work(c * chunk, std::min(count, (c + 1) * chunk));
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const qint64 helpers = std::min<qint64>(chunks, std::max(1, pool->maxThreadCount())) - 1;
    std::vector<QFuture<void>> futures;
    futures.reserve(size_t(helpers));
    for (qint64 h = 0; h < helpers; ++h)
        futures.push_back(QtConcurrent::run(pool, worker));
    worker();
    // A helper the pool never started is run here by waitForFinished.
    for (QFuture<void> &future : futures)
        future.waitForFinished();
}

// One step of a short spin-wait: lets the core know the loop only waits.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
