#pragma once
// Brings a view's out-of-date drawables up to date before a frame: those
// that split their preparation do the heavy step on the view's own thread
// pool, everything else is prepared one after the other on the GUI thread.

#include "frame/drawable.h"

#include <QThreadPool>

#include <atomic>

class CDrawablePreparer
{
public:
    CDrawablePreparer() = default;
    // Waits for nothing: every call finishes its tasks before it returns.
    ~CDrawablePreparer() = default;

    CDrawablePreparer(const CDrawablePreparer &) = delete;
    CDrawablePreparer &operator=(const CDrawablePreparer &) = delete;

    // Prepares every drawable of the list and returns when all are done.
    // In parallel only with "Data.UseParallelSurfacePrep" set, at least two
    // drawables that can prepare in parallel, at least two threads
    // ("Data.ParallelSurfacePrepThreads", below 1 the machine's ideal count,
    // never more than those drawables) and the call on the application's
    // thread; otherwise serially in list order. A drawable whose worker step
    // throws is reset and stays dirty; the first such failure after a clean
    // call is logged.
    void PrepareDrawableArrays(const DrawableList &drawables);
    // Prepare on each drawable in list order, on the calling thread.
    void PrepareSerially(const DrawableList &drawables);

    // Set for the duration of one call; a call made meanwhile (from a
    // drawable's own preparation) prepares serially.
    bool IsPreparing() const { return m_preparing; }
    // A failure was logged and no call has succeeded since.
    bool IsFailureReported() const { return m_failureReported; }
    const QThreadPool &Pool() const { return m_pool; }

private:
    // The parallel road; false when its conditions do not hold and nothing
    // was done.
    bool PrepareInParallel(const DrawableList &drawables);

    std::atomic<bool> m_preparing{false};
    std::atomic<bool> m_failureReported{false};
    QThreadPool m_pool;
};
