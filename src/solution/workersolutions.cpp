/*
 * Keeps the solutions a parallel loop reads and hands each worker one it can read without sharing
 * scratch. Fetch and Hold fill a single list, and each reader sizes its copies to that list and
 * matches them by position, so the list must be complete before the first reader is made. Readers
 * must also end before the keeper, whose entries and mutex they use.
 */
#include "solution/workersolutions.h"

#include "core/debuglog.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/solutionranges.h"

ISolution *SSolutionRequest::Fetch() const
{
    return CSolutionManager::Instance()->GetSolution(variableId, simulationId, itemId, time, cornerA, cornerB);
}

CWorkerSolutions::~CWorkerSolutions()
{
    for (const SEntry &entry : m_entries)
        entry.solution->Dispose();
}

ISolution *CWorkerSolutions::Fetch(const SSolutionRequest &request)
{
    ISolution *solution = request.Fetch();
    // Null is never entered, so the destructor can dispose of each entry unchecked.
    if (solution)
        m_entries.push_back({solution, request, true});
    return solution;
}

void CWorkerSolutions::Hold(ISolution *solution)
{
    if (solution)
        m_entries.push_back({solution, SSolutionRequest(), false});
}

bool CWorkerSolutions::CanSpread() const
{
    // Only held solutions can forbid spreading; an empty list allows it.
    for (const SEntry &entry : m_entries)
        if (!entry.fetchable && !ReadsFromSeveralThreads(entry.solution))
            return false;
    return true;
}

int CWorkerSolutions::IndexOf(const ISolution *solution) const
{
    for (size_t n = 0; n < m_entries.size(); ++n)
        if (m_entries[n].solution == solution)
            return int(n);
    return -1;
}

CWorkerSolutions::CReader::CReader(CWorkerSolutions &solutions, qint64 workers)
    : m_solutions(&solutions), m_alone(workers <= 1), m_copies(solutions.m_entries.size(), nullptr)
{
}

CWorkerSolutions::CReader::~CReader()
{
    // Frees the lock if the last chunk left it taken.
    EndChunk();
    for (ISolution *copy : m_copies)
        if (copy)
            copy->Dispose();
}

ISolution *CWorkerSolutions::CReader::Own(ISolution *solution)
{
    if (!solution || m_alone || ReadsFromSeveralThreads(solution))
        return solution;
    const int n = m_solutions->IndexOf(solution);
    Q_ASSERT_X(n >= 0, "CWorkerSolutions::CReader::Own", "a solution the loop does not keep");
    if (n < 0)
        return solution;
    // A reference, so the fetched copy stays for later reads; after a failed fetch it is still
    // null and the next call tries again.
    ISolution *&copy = m_copies[size_t(n)];
    const SEntry &entry = m_solutions->m_entries[size_t(n)];
    if (!copy && entry.fetchable)
        copy = entry.request.Fetch();
    if (copy)
        return copy;
    // The loop's solution itself, read by one worker at a time.
    if (!m_locked) {
        if (!m_logged)
            CDebugLog::Instance()->Log(QStringLiteral("CWorkerSolutions: no copy of variable %1 of item %2 for a "
                                                      "worker - it reads the loop's own under a lock")
                                           .arg(entry.request.variableId)
                                           .arg(entry.request.itemId),
                                       0);
        m_logged = true;
        // Taken once per chunk: QMutex is not recursive, so locking again for a second solution
        // would deadlock this worker.
        m_solutions->m_fallback.lock();
        m_locked = true;
    }
    return solution;
}

IStructredSolution *CWorkerSolutions::CReader::Own(IStructredSolution *solution)
{
    // The cast to the base picks the other overload; without it this one would call itself without
    // end.
    return dynamic_cast<IStructredSolution *>(Own(static_cast<ISolution *>(solution)));
}

void CWorkerSolutions::CReader::EndChunk()
{
    if (m_locked) {
        m_solutions->m_fallback.unlock();
        m_locked = false;
    }
}
