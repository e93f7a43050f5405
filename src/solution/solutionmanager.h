#pragma once
// CSolutionManager: the process-wide registry of the solutions that come
// from files, the grid manager's twin. Each variable of each block of a
// solution file is registered once under simulation, item, variable and
// time; lookups hand out stored levels, blends of two levels, packs of
// blocks, grid coordinates and derived solutions, which their users give
// back with Dispose.

#include "core/services/idtable.h"
#include "core/services/memorymanager.h"
#include "solution/solution.h"
#include "solution/solutionreader.h"
#include "solution/solutionrecords.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

class IVariable;

// Where one input of a derived solution was read.
struct SSolutionInputKey
{
    qint64 simulationId = -1;
    qint64 itemId = -1;
    double time = -1.0;
};

// What a lookup of a derived variable resolved: its inputs (owned by the
// request: the factory must dispose of each, keeping or handing back) and
// where each was read.
struct SDerivedSolutionRequest
{
    IVariable *variable = nullptr;
    qint64 variableId = -1;
    qint64 simulationId = -1;
    qint64 itemId = -1;
    double time = -1.0;
    QVector<ISolution *> inputs;
    QVector<SSolutionInputKey> inputKeys;
    // Every input is a structured solution.
    bool structured = true;
};

class CSolutionManager : public QObject, public IDataCacheOwner
{
    Q_OBJECT

public:
    // Makes the solution of a derived variable from its inputs; null when it
    // cannot (the inputs handed back).
    using DerivedSolutionFactory = std::function<ISolution *(SDerivedSolutionRequest &request)>;
    // Told the simulation whose solutions were re-timed.
    using RetimeHook = std::function<void(qint64 simulationId)>;

    // Installs itself as the receiver of solution hand-backs, as a cache
    // owner of the memory manager and as the variable manager's registry.
    explicit CSolutionManager(QObject *parent = nullptr);
    // Releases every registered solution.
    ~CSolutionManager() override;

    static CSolutionManager *Instance();

    CSolutionManager(const CSolutionManager &) = delete;
    CSolutionManager &operator=(const CSolutionManager &) = delete;

    // Registration; a variable that is not a scalar file variable is ignored.
    void AddSolutionFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &variableId,
                         const QString &fileName, const qint64 &blockIndex, const qint64 &fieldIndex,
                         const double &time, const IVector3D &dimensions, const IVector3D &minIndex, bool byteData);
    void AddUnstructuredSolutionFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &variableId,
                                     const QStringList &fileList, const QString &fileName, const qint64 &blockIndex,
                                     const qint64 &fieldIndex, const double &time, const IVector3D &dimensions,
                                     const IVector3D &minIndex);

    bool HasSolution(qint64 variableId, qint64 simulationId) const;
    // Item -1: every item; variable -1: every variable.
    void RemoveItemSolutions(qint64 simulationId, qint64 itemId, qint64 variableId);
    QStringList GetItemSolutionNames(qint64 simulationId, qint64 itemId);
    // names[i] gets the time codes[i]; levels of files not listed go.
    void RetimeSolutions(qint64 simulationId, const QStringList &names, const QVector<qint64> &codes);

    // The ready base solution of the id with one use taken; null for an id
    // without a solution.
    ISolution *AcquireSolution(qint64 solutionId);
    // Ends the registration of the id; a solution still in use lives until
    // its last hand-back.
    void ReleaseSolution(qint64 solutionId);
    // The end of every hand-back of a registered solution or its storage.
    void DisposeSolution(ISolution *solution);

    // Lookup by time; the corners pick one block that covers them, else
    // every block is packed. The result is the caller's to Dispose.
    ISolution *GetSolution(qint64 variableId, qint64 simulationId, qint64 itemId, double time,
                           const IVector3D &cornerA, const IVector3D &cornerB);
    SolutionEntryList SelectEntryByIndexRange(const SolutionEntryList &entries, const IVector3D &cornerA,
                                              const IVector3D &cornerB);

    // Empties the block-dimension and values-per-point caches of every file.
    void ClearFileDimensionCaches();
    // Empties all three file caches, the format codes too.
    void ClearDataCaches() override;

    void SetDerivedSolutionFactory(DerivedSolutionFactory factory);
    void SetRetimeHook(RetimeHook hook);
    // The reader of the storages the registered masks make (tests read from memory).
    void SetReaderFactory(SolutionReaderFactory factory);

    // Inspection, for tests and diagnostics.
    bool IsRegistered(qint64 solutionId) const;
    // Solutions held alive by uses after their release.
    int GetRetiredCount() const;
    // Uses handed out and not given back.
    qint64 GetOutstandingUses() const;
    // Lookups asked for from threads other than the manager's own: jobs read
    // what they were lent instead.
    qint64 GetWorkerLookupCount() const { return m_workerLookups.load(std::memory_order_relaxed); }
    int GetSolutionCount() const;
    QVector<qint64> GetSimulationIds() const;
    // A copy of the simulation's record; an empty one when unknown.
    CSimulationSolution GetSimulationRecord(qint64 simulationId) const;
    // The registered solution of the id, without a use; null when none.
    ISolution *PeekSolution(qint64 solutionId) const;

private:
    class CReleaser : public ISolutionReleaser
    {
    public:
        explicit CReleaser(CSolutionManager *manager) : m_manager(manager) {}
        void ReleaseSolution(ISolution *solution) override { m_manager->DisposeSolution(solution); }

    private:
        CSolutionManager *m_manager;
    };

    struct SHeldSolution
    {
        ISolution *solution = nullptr;
        qint64 registrations = 0;
        // Uses handed out plus the manager's own short holds.
        qint64 holds = 0;
    };

    static bool IsScalarFileVariable(qint64 variableId);
    void Register(qint64 simulationId, qint64 itemId, qint64 variableId, ISolution *solution, double time,
                  const IVector3D &dimensions, const IVector3D &minIndex);
    void ReleaseAll(const QVector<qint64> &solutionIds);
    // Holds the id's solution while the manager works on it; null when none.
    ISolution *Hold(qint64 solutionId);
    // Ends a hold; destroys a released solution whose last hold this was.
    void Unhold(qint64 solutionId);
    // The base solution's file name through a use taken and given back.
    bool ResolveName(qint64 solutionId, QString *name);
    ISolution *GetDerivedSolution(IVariable *variable, qint64 variableId, qint64 simulationId, qint64 itemId,
                                  double time, const IVector3D &cornerA, const IVector3D &cornerB);
    ISolution *GetFileSolution(qint64 variableId, qint64 simulationId, qint64 itemId, double time,
                               const IVector3D &cornerA, const IVector3D &cornerB);

    void CountWorkerLookup();

    CReleaser m_releaser{this};

    // Simulation ids and records.
    mutable QReadWriteLock m_recordLock;
    QVector<qint64> m_simulationIds;
    QVector<CSimulationSolution> m_simulations;

    // Registered solutions, their counts and the released ones still held.
    mutable QMutex m_solutionMutex;
    qint64 m_nextSolutionId = 1;
    TIdTable<SHeldSolution> m_solutions;
    SolutionReaderFactory m_readerFactory;

    mutable QMutex m_hookMutex;
    DerivedSolutionFactory m_derivedFactory;
    RetimeHook m_retimeHook;

    std::atomic<qint64> m_workerLookups{0};
};
