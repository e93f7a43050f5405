#pragma once
// CParkedThreads: a fixed set of threads that sleep on one futex word
// between short jobs, so that a job wakes them with one system call instead
// of one pool wake apiece, and they start about together. Each thread a
// start wakes runs the newest task once; a thread still busy runs it when it
// is done, one that slept through several starts runs only the last, and
// none runs a start's task twice. A task is held by shared ownership and
// must cope with running after its starter has moved on (a fan-out job then
// finds nothing left). The destructor wakes every thread and joins it.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CParkedThreads
{
public:
    explicit CParkedThreads(int threads);
    ~CParkedThreads();
    CParkedThreads(const CParkedThreads &) = delete;
    CParkedThreads &operator=(const CParkedThreads &) = delete;

    int Count() const { return int(m_threads.size()); }
    // Makes task the newest and wakes up to wakes sleeping threads with it.
    void Start(std::function<void()> task, int wakes);

private:
    void Serve();

    // Bumped by every start; the threads sleep on it.
    std::atomic<quint32> m_generation{0};
    std::mutex m_mutex;
    std::shared_ptr<const std::function<void()>> m_task;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
