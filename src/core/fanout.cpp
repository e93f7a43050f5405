#include "core/fanout.h"

#include "core/parallelranges.h"
#include "core/parkedthreads.h"
#include "core/services/taskmanager.h"

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Wakes each thread makes once it has joined.
constexpr int kWakesPerThread = 2;
// How long the caller spins for the last items before it sleeps: about the
// longest an item of a short job takes (a read into fresh huge pages), since
// a sleeping caller wakes tens of microseconds after the last item ends.
constexpr std::chrono::microseconds kSpinBeforeSleep(1000);

// One job's items, shared by the threads that take part; helpers the pool
// starts late keep it alive and find nothing left.
class CFanOutJob : public std::enable_shared_from_this<CFanOutJob>
{
public:
    CFanOutJob(qint64 count, qint64 helpers, const std::function<void(qint64)> &work)
        : m_count(count), m_unstarted(helpers), m_work(work)
    {
    }

    // Wakes up to wakes more helpers, then takes items while there are any.
    void Join(qint64 wakes = kWakesPerThread)
    {
        if (m_next.load(std::memory_order_relaxed) >= m_count)
            return;
        WakeHelpers(wakes);
        TakeItems();
    }

    // Takes items while there are any, making no wakes.
    void TakeItems()
    {
        for (qint64 item = m_next.fetch_add(1, std::memory_order_relaxed); item < m_count;
             item = m_next.fetch_add(1, std::memory_order_relaxed)) {
            if (!m_failed.load(std::memory_order_relaxed)) {
                try {
                    m_work(item);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (!m_error)
                        m_error = std::current_exception();
                    m_failed.store(true, std::memory_order_relaxed);
                }
            }
            if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == m_count) {
                // Taken so that the caller cannot miss the wake between its
                // last look and its sleep.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ended.notify_one();
            }
        }
    }

    // Returns once every item has ended; rethrows the first exception.
    void WaitForAll()
    {
        const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
        for (int spin = 1; !AllDone(); ++spin) {
            SpinPause();
            if (spin % 64 == 0 && std::chrono::steady_clock::now() > until) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ended.wait(lock, [this] { return AllDone(); });
                break;
            }
        }
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    class CHelper : public QRunnable
    {
    public:
        explicit CHelper(std::shared_ptr<CFanOutJob> job) : m_job(std::move(job)) {}
        void run() override { m_job->Join(); }

    private:
        std::shared_ptr<CFanOutJob> m_job;
    };

    bool AllDone() const { return m_done.load(std::memory_order_acquire) == m_count; }

    void WakeHelpers(qint64 wakes)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        for (qint64 w = 0; w < wakes; ++w) {
            qint64 left = m_unstarted.load(std::memory_order_relaxed);
            do {
                if (left <= 0)
                    return;
            } while (!m_unstarted.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
            // The pool owns a helper it takes; one it refuses is ours to delete.
            std::unique_ptr<CHelper> helper = std::make_unique<CHelper>(shared_from_this());
            if (!pool->tryStart(helper.get())) {
                m_unstarted.store(0, std::memory_order_relaxed);
                return;
            }
            helper.release();
        }
    }

    const qint64 m_count;
    std::atomic<qint64> m_unstarted;
    // The caller's; used only for items taken before the last one ends.
    const std::function<void(qint64)> &m_work;
    std::atomic<qint64> m_next{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_ended;
};

// Threads a job of count items may use in all, the caller included.
qint64 ThreadsFor(qint64 count)
{
    return qMin<qint64>(count, qMax(1, QThreadPool::globalInstance()->maxThreadCount()));
}

} // namespace

void ForEachItemFanOut(qint64 count, const std::function<void(qint64)> &work)
{
    if (count <= 0)
        return;
    const qint64 threads = ThreadsFor(count);
    const auto job = std::make_shared<CFanOutJob>(count, threads - 1, work);
    // With no more items than threads, each helper's one item would wait
    // for the wakes it makes first; the caller makes them all instead.
    job->Join(count <= threads ? threads - 1 : kWakesPerThread);
    job->WaitForAll();
}

void ForEachItemOnParkedThreads(qint64 count, const std::function<void(qint64)> &work)
{
    if (count <= 0)
        return;
    const qint64 allowed = ThreadsFor(count);
    const auto job = std::make_shared<CFanOutJob>(count, 0, work);
    if (allowed > 1) {
        CParkedThreads &parked = CTaskManager::Instance()->ParkedThreads();
        parked.Start([job] { job->TakeItems(); }, int(allowed - 1));
    }
    job->TakeItems();
    job->WaitForAll();
}
