#include "core/parkedthreads.h"

#include <climits>
#include <system_error>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

static_assert(sizeof(std::atomic<quint32>) == sizeof(quint32), "a futex word is 32 bits");

void WaitWhileEqual(std::atomic<quint32> &word, quint32 value)
{
    syscall(SYS_futex, reinterpret_cast<quint32 *>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void WakeWaiters(std::atomic<quint32> &word, int count)
{
    syscall(SYS_futex, reinterpret_cast<quint32 *>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace

CParkedThreads::CParkedThreads(int threads)
{
    m_threads.reserve(size_t(qMax(0, threads)));
    try {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { Serve(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for: the jobs' callers do the rest.
    }
}

CParkedThreads::~CParkedThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_task.reset();
        m_generation.fetch_add(1, std::memory_order_release);
    }
    WakeWaiters(m_generation, INT_MAX);
    for (std::thread &thread : m_threads)
        thread.join();
}

void CParkedThreads::Start(std::function<void()> task, int wakes)
{
    auto newest = std::make_shared<const std::function<void()>>(std::move(task));
    {
        // The task and its generation change together, so that a thread runs
        // a start's task at most once.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_task.swap(newest);
        m_generation.fetch_add(1, std::memory_order_release);
    }
    if (wakes > 0)
        WakeWaiters(m_generation, qMin(wakes, Count()));
}

void CParkedThreads::Serve()
{
    // Not loaded here: a start or the destructor may already have come.
    quint32 seen = 0;
    for (;;) {
        // A start between the load and the sleep changes the word, and the
        // kernel then does not put the thread to sleep.
        while (m_generation.load(std::memory_order_acquire) == seen)
            WaitWhileEqual(m_generation, seen);
        std::shared_ptr<const std::function<void()>> task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            seen = m_generation.load(std::memory_order_relaxed);
            task = m_task;
        }
        if (task)
            (*task)();
    }
}
