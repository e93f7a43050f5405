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
#if defined(__SANITIZE_THREAD__)
#include <thread>
#endif

// As ForEachRange, with one state per worker: each worker makes its own with
// makeState(workers), workers being how many the loop asks for (1: the
// calling thread alone), before it takes its first chunk, and hands it to
// every chunk it takes: work(begin, end, state).
template <typename MakeState, typename Work>
void ForEachRangeWithState(qint64 count, qint64 chunk, const MakeState &makeState, const Work &work)
{
    if (count <= 0)
        return;
    chunk = std::max<qint64>(1, chunk);
    const qint64 chunks = (count + chunk - 1) / chunk;
    QThreadPool *pool = QThreadPool::globalInstance();
    const qint64 workers = std::min<qint64>(chunks, std::max(1, pool->maxThreadCount()));
    std::atomic<qint64> next{0};
    auto worker = [&]() {
        // A worker that comes when every chunk is taken makes no state.
        if (next.load() >= chunks)
            return;
        auto state = makeState(workers);
        for (qint64 c = next++; c < chunks; c = next++)
            work(c * chunk, std::min(count, (c + 1) * chunk), state);
    };
#if defined(__SANITIZE_THREAD__)
    // Under the race detector each helper is a thread of its own: the pool
    // hands work over through locks inside Qt that the detector cannot see,
    // while a thread started and joined shows it the same order.
    std::vector<std::thread> helpers;
    for (qint64 h = 1; h < workers; ++h)
        helpers.emplace_back(worker);
    worker();
    for (std::thread &helper : helpers)
        helper.join();
#else
    std::vector<QFuture<void>> futures;
    futures.reserve(size_t(workers - 1));
    for (qint64 h = 1; h < workers; ++h)
        futures.push_back(QtConcurrent::run(pool, worker));
    worker();
    // A helper the pool never started is run here by waitForFinished.
    for (QFuture<void> &future : futures)
        future.waitForFinished();
#endif
}

template <typename Work>
void ForEachRange(qint64 count, qint64 chunk, const Work &work)
{
    ForEachRangeWithState(
        count, chunk, [](qint64) { return 0; }, [&work](qint64 begin, qint64 end, int) { work(begin, end); });
}

// One step of a short spin-wait: lets the core know the loop only waits.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
