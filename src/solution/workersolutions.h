#pragma once
// CWorkerSolutions: the solutions a loop on the thread pool reads, fetched
// from the solution manager through it with the request that made each, and
// handed back when it goes. ForEachRangeReading gives every worker of the
// loop its own CWorkerSolutions::CReader, and the worker reads each solution
// through it:
// - a solution that ReadsFromSeveralThreads allows is read as it is;
// - any other keeps per-object scratch (a formula its gathered inputs and
//   registers), so each worker reads a copy of its own, fetched again with
//   the same request on the worker's first read of it and handed back when
//   the worker ends; a loop with one worker reads the solutions as they are;
// - a solution held without a request cannot be fetched again: while such a
//   one that may not be shared is held, the loop runs in one piece on the
//   calling thread.
// A worker whose fetch fails (the manager could not make another, short of
// memory) reads the solution as it is under one lock of the loop's, held to
// the end of its chunk, so that no two readers ever share a scratch.

#include "core/geometry.h"
#include "core/parallelranges.h"

#include <QMutex>

#include <vector>

class ISolution;
class IStructredSolution;

// What a solution is asked of the solution manager by.
struct SSolutionRequest
{
    qint64 variableId = -1;
    qint64 simulationId = -1;
    qint64 itemId = -1;
    double time = 0.0;
    // The corners of the index box: one block that covers them, else every
    // block packed.
    IVector3D cornerA;
    IVector3D cornerB;

    // The manager's answer, the caller's to Dispose; null when it has none.
    ISolution *Fetch() const;
};

class CWorkerSolutions
{
public:
    CWorkerSolutions() = default;
    // Hands back every solution fetched or held.
    ~CWorkerSolutions();
    CWorkerSolutions(const CWorkerSolutions &) = delete;
    CWorkerSolutions &operator=(const CWorkerSolutions &) = delete;

    // The manager's solution for request, kept until this goes; null when
    // the manager has none.
    ISolution *Fetch(const SSolutionRequest &request);
    // Keeps a solution fetched elsewhere until this goes; it cannot be
    // fetched again for a worker.
    void Hold(ISolution *solution);
    // Whether every solution kept may be read by several workers at once,
    // each through its own copy where need be.
    bool CanSpread() const;

    // How one worker reads the solutions kept.
    class CReader
    {
    public:
        // workers: how many read at once (1: the reader reads the solutions
        // as they are).
        CReader(CWorkerSolutions &solutions, qint64 workers);
        // Hands back the copies this worker fetched.
        ~CReader();
        CReader(const CReader &) = delete;
        CReader &operator=(const CReader &) = delete;

        // The solution this worker reads in place of one kept (null stays
        // null; a solution not kept is answered as it is).
        ISolution *Own(ISolution *solution);
        IStructredSolution *Own(IStructredSolution *solution);
        // The end of a chunk of the loop: a lock taken for a copy that could
        // not be fetched is let go.
        void EndChunk();

    private:
        CWorkerSolutions *m_solutions;
        bool m_alone;
        // Per solution kept, in order: this worker's copy, null until read.
        std::vector<ISolution *> m_copies;
        bool m_locked = false;
        bool m_logged = false;
    };

private:
    struct SEntry
    {
        ISolution *solution = nullptr;
        SSolutionRequest request;
        bool fetchable = false;
    };
    int IndexOf(const ISolution *solution) const;

    std::vector<SEntry> m_entries;
    // Held by a worker whose copy could not be fetched while it reads the
    // solution as it is.
    QMutex m_fallback;
};

// work(begin, end, reader) over [0, count) in chunks of chunk, as
// ForEachRange runs them, each worker with its own reader of solutions; in
// one piece on the calling thread when the solutions cannot be spread.
template <typename Work>
void ForEachRangeReading(CWorkerSolutions &solutions, qint64 count, qint64 chunk, const Work &work)
{
    const auto run = [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
        work(begin, end, reader);
        reader.EndChunk();
    };
    if (!solutions.CanSpread()) {
        CWorkerSolutions::CReader reader(solutions, 1);
        chunk = std::max<qint64>(1, chunk);
        for (qint64 begin = 0; begin < count; begin += chunk)
            run(begin, std::min(count, begin + chunk), reader);
        return;
    }
    ForEachRangeWithState(
        count, chunk, [&solutions](qint64 workers) { return CWorkerSolutions::CReader(solutions, workers); }, run);
}
