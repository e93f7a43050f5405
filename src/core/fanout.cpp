#include "core/fanout.h"

#include "core/parallelranges.h"
#include "core/parkedthreads.h"
#include "core/services/taskmanager.h"

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// How long the caller spins for the last items before it sleeps: about the
// longest an item of a short job takes (a read into fresh huge pages), since
// a sleeping caller wakes tens of microseconds after the last item ends.
constexpr std::chrono::microseconds kSpinBeforeSleep(1000);

// One job's items, shared by the threads that take part; threads that wake
// late keep it alive and find nothing left.
class CFanOutJob
{
public:
    CFanOutJob(qint64 count, const std::function<void(qint64)> &work) : m_count(count), m_work(work) {}

    // Takes items while there are any.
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
    bool AllDone() const { return m_done.load(std::memory_order_acquire) == m_count; }

    const qint64 m_count;
    // The caller's; used only for items taken before the last one ends.
    const std::function<void(qint64)> &m_work;
    std::atomic<qint64> m_next{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_ended;
};

} // namespace

void ForEachItemFanOut(qint64 count, const std::function<void(qint64)> &work)
{
    if (count <= 0)
        return;
    const auto job = std::make_shared<CFanOutJob>(count, work);
    const qint64 allowed = qMin<qint64>(count, qMax(1, QThreadPool::globalInstance()->maxThreadCount()));
    if (allowed > 1) {
        CParkedThreads &parked = CTaskManager::Instance()->ParkedThreads();
        parked.Start([job] { job->TakeItems(); }, int(allowed - 1));
    }
    job->TakeItems();
    job->WaitForAll();
}
