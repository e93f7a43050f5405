/*
 * Keeps the solutions registered for each simulation and hands out the one that gives a variable
 * on an item at a time. Registration puts the object in an id table and its id in the simulation's
 * record. A lookup reads candidate entries from the record, takes a hold on the solutions behind
 * them, and returns one as it is, a blend of two time levels, or a pack of several blocks. Grid
 * coordinates and derived variables branch off earlier, and derived ones call the lookup again for
 * each input. A solution lives while it has a registration or a hold. The record lock and the
 * solution mutex are taken one after the other here, never nested, and solutions are deleted with
 * neither held.
 */
#include "solution/solutionmanager.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/item.h"
#include "core/simulation.h"
#include "grid/gridmanager.h"
#include "solution/compositesolutions.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/unstructuredsolution.h"
#include "solution/variables/variablemanager.h"

#include <QHash>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QSet>
#include <QWriteLocker>

#include <limits>

namespace {

// Entries carry solution ids as doubles next to a blend parameter, so the id is cast back. This is
// exact for ids up to 2^53.
qint64 EntryId(double component)
{
    return qint64(component);
}

// Gives null for an unstructured solution and also for a null argument, so callers pass the result
// of a failed hold straight in.
IStructredSolution *AsStructured(ISolution *solution)
{
    return dynamic_cast<IStructredSolution *>(solution);
}

} // namespace

// Hooks the manager into the solution releaser, the memory manager and the variable manager. The
// query lambda captures this, so the destructor has to replace it.
CSolutionManager::CSolutionManager(QObject *parent) : QObject(parent)
{
    CSolution::SetSolutionReleaser(&m_releaser);
    CMemoryManager::Instance()->AddCacheOwner(this);
    CVariableManager::Instance()->SetSolutionQuery(
        [this](qint64 variableId, qint64 simulationId) { return HasSolution(variableId, simulationId); });
}

// Undoes the constructor's hooks, then drops all registrations and finally deletes what users
// still hold. The query and the cache ownership go first, so neither manager calls into a
// half-emptied object.
CSolutionManager::~CSolutionManager()
{
    if (CVariableManager *variables = CVariableManager::Existing())
        variables->SetSolutionQuery(CVariableManager::SolutionQuery());
    CMemoryManager::Instance()->RemoveCacheOwner(this);

    QVector<qint64> released;
    {
        QWriteLocker locker(&m_recordLock);
        // The pair -1, -1 stands for every item and every variable. The ids are gathered under the
        // lock and released after it, because a release can delete solutions.
        for (int s = m_simulations.size() - 1; s >= 0; --s)
            m_simulations[s].removeItemSolutions(-1, -1, &released);
        m_simulations.clear();
        m_simulationIds.clear();
    }
    ReleaseAll(released);

    // Whatever is still held is destroyed with the manager: nothing can give
    // it back once the manager is gone.
    TIdTable<SHeldSolution> left;
    {
        QMutexLocker locker(&m_solutionMutex);
        // The table is swapped into a local one so that the deletes below run without the mutex.
        left.Swap(m_solutions);
    }
    left.ForEach([](qint64 id, const SHeldSolution &held) {
        CDebugLog::Instance()->Log(QStringLiteral("CSolutionManager: solution %1 still held by %2 user(s) at shut-down")
                                       .arg(id)
                                       .arg(held.holds),
                                   0);
        delete held.solution;
    });
    // Cleared after the last delete, and only if it still points to this manager's releaser, so
    // one installed by somebody else stays in place.
    if (CSolution::GetSolutionReleaser() == &m_releaser)
        CSolution::SetSolutionReleaser(nullptr);
}

// The first call creates the manager, and the calling thread becomes its QObject thread, which
// CountWorkerLookup compares against.
CSolutionManager *CSolutionManager::Instance()
{
    static CSolutionManager manager;
    return &manager;
}

// Gatekeeper for both Add methods: an unknown id, a variable that does not come from a file, or a
// shape other than 0 makes them return without registering anything.
bool CSolutionManager::IsScalarFileVariable(qint64 variableId)
{
    if (variableId == -1)
        return false;
    const IVariable *variable = CVariableManager::Lookup(variableId);
    return variable && variable->IsFileVariable() && variable->GetShape() == 0;
}

void CSolutionManager::AddSolutionFile(const qint64 &simulationId, const qint64 &itemId, const qint64 &variableId,
                                       const QString &fileName, const qint64 &blockIndex, const qint64 &fieldIndex,
                                       const double &time, const IVector3D &dimensions, const IVector3D &minIndex,
                                       bool byteData)
{
    if (!IsScalarFileVariable(variableId))
        return;
    // The header readers keep what they read in these caches. Dropping the dimensions makes the
    // next read go back to the file being added.
    ClearFileDimensionCaches();
    auto *mask = new CSolutionMask;
    mask->SetByteData(byteData);
    {
        // The factory is copied under the mutex that SetReaderFactory writes it under. A later
        // change of factory does not touch masks already set up here.
        QMutexLocker locker(&m_solutionMutex);
        if (m_readerFactory)
            mask->SetReaderFactory(m_readerFactory);
    }
    mask->Init(fileName, blockIndex, fieldIndex, dimensions, minIndex);
    Register(simulationId, itemId, variableId, mask, time, dimensions, minIndex);
}

void CSolutionManager::AddUnstructuredSolutionFile(const qint64 &simulationId, const qint64 &itemId,
                                                   const qint64 &variableId, const QStringList &fileList,
                                                   const QString &fileName, const qint64 &blockIndex,
                                                   const qint64 &fieldIndex, const double &time,
                                                   const IVector3D &dimensions, const IVector3D &minIndex)
{
    if (!IsScalarFileVariable(variableId))
        return;
    ClearFileDimensionCaches();
    auto *solution = new CSolutionCGNS;
    solution->Init(fileList, fileName, blockIndex, fieldIndex);
    // The variable is looked up again because IsScalarFileVariable returns just a yes or no. Its
    // name becomes the field name of the solution.
    if (const IVariable *variable = CVariableManager::Lookup(variableId))
        solution->SetFieldName(variable->GetName());
    Register(simulationId, itemId, variableId, solution, time, dimensions, minIndex);
}

// Takes ownership of the solution. It enters the id table before its id enters the record, so a
// reader that finds the id in the record can already hold the object.
void CSolutionManager::Register(qint64 simulationId, qint64 itemId, qint64 variableId, ISolution *solution,
                                double time, const IVector3D &dimensions, const IVector3D &minIndex)
{
    qint64 id;
    {
        QMutexLocker locker(&m_solutionMutex);
        id = m_nextSolutionId++;
        solution->SetId(id);
        SHeldSolution held;
        held.solution = solution;
        // This one registration stands for the record's reference and is given back through
        // ReleaseSolution when the record drops the id.
        held.registrations = 1;
        m_solutions.Insert(id, held);
    }
    QVector<qint64> released;
    {
        QWriteLocker locker(&m_recordLock);
        int s = m_simulationIds.indexOf(simulationId);
        if (s < 0) {
            // The id list and the record list are parallel: index s means the same simulation in
            // both. They must grow and shrink together under the write lock.
            m_simulationIds.append(simulationId);
            m_simulations.append(CSimulationSolution());
            s = m_simulationIds.size() - 1;
        }
        // The record reports in released the ids it no longer refers to. They are let go after the
        // lock is dropped.
        m_simulations[s].addSolution(itemId, variableId, dimensions, minIndex, id, time, &released);
    }
    ReleaseAll(released);
}

void CSolutionManager::ReleaseAll(const QVector<qint64> &solutionIds)
{
    for (qint64 id : solutionIds)
        ReleaseSolution(id);
}

// Gives back one registration. With registrations 1 and holds 0 the solution is erased and
// deleted. With registrations 1 and holds 2 it stays in the table as retired, and the last Unhold
// deletes it. An unknown id, or one without registrations, is ignored.
void CSolutionManager::ReleaseSolution(qint64 solutionId)
{
    ISolution *doomed = nullptr;
    {
        QMutexLocker locker(&m_solutionMutex);
        SHeldSolution *held = m_solutions.Find(solutionId);
        if (!held || held->registrations <= 0)
            return;
        if (--held->registrations > 0 || held->holds > 0)
            return;
        doomed = held->solution;
        m_solutions.Erase(solutionId);
    }
    // Destroyed outside the lock: a solution unregisters from the memory manager.
    delete doomed;
}

// Counts a user without telling the memory manager. The count is raised under the same mutex that
// guards the lookup, so the object cannot be deleted between being found and being held. Each
// non-null result needs one Unhold.
ISolution *CSolutionManager::Hold(qint64 solutionId)
{
    QMutexLocker locker(&m_solutionMutex);
    SHeldSolution *held = m_solutions.Find(solutionId);
    if (!held)
        return nullptr;
    ++held->holds;
    return held->solution;
}

// Mirror of ReleaseSolution: the last hold deletes the solution only if its registrations are gone
// too. Whichever of the two counts reaches zero last does the delete.
void CSolutionManager::Unhold(qint64 solutionId)
{
    ISolution *doomed = nullptr;
    {
        QMutexLocker locker(&m_solutionMutex);
        SHeldSolution *held = m_solutions.Find(solutionId);
        if (!held || held->holds <= 0)
            return;
        if (--held->holds > 0 || held->registrations > 0)
            return;
        doomed = held->solution;
        m_solutions.Erase(solutionId);
    }
    delete doomed;
}

// Takes a full use: a hold in the table plus a use of the memory item. DisposeSolution gives both
// back. Null means the id is no longer in the table, which can happen when it was released after
// the caller read it from a record.
ISolution *CSolutionManager::AcquireSolution(qint64 solutionId)
{
    ISolution *solution = Hold(solutionId);
    if (!solution)
        return nullptr;
    // Runs without the mutex, and the hold just taken keeps the object alive meanwhile.
    if (!solution->IsReady())
        solution->MakeReady();
    CMemoryManager::Instance()->AcquireItem(solution->GetMemoryItemId());
    // The base solution may be a different object from the registered one, which is why
    // DisposeSolution accepts either pointer.
    return solution->GetBaseSolution();
}

void CSolutionManager::DisposeSolution(ISolution *solution)
{
    if (!solution)
        return;
    const qint64 id = solution->GetId();
    {
        QMutexLocker locker(&m_solutionMutex);
        const SHeldSolution *held = m_solutions.Find(id);
        if (!held || held->holds <= 0)
            return;
        ISolution *registered = held->solution;
        // The id alone is not enough: a pointer that is neither the registered object nor its base
        // must not use up somebody else's hold.
        if (solution != registered && solution != registered->GetBaseSolution())
            return;
    }
    // The memory use goes back before the hold, because Unhold may delete the solution whose
    // memory item id is read here.
    CMemoryManager::Instance()->ReleaseItem(solution->GetMemoryItemId());
    Unhold(id);
}

// Answers without touching any solution. Grid coordinates are reported as present without looking
// at the simulation, file variables need levels in its record, and other variables give false.
bool CSolutionManager::HasSolution(qint64 variableId, qint64 simulationId) const
{
    if (variableId == -1)
        return false;
    const IVariable *variable = CVariableManager::Lookup(variableId);
    if (!variable)
        return false;
    if (variable->IsGridCoordinate())
        return true;
    if (!variable->IsFileVariable())
        return false;
    QReadLocker locker(&m_recordLock);
    const int s = m_simulationIds.indexOf(simulationId);
    return s >= 0 && m_simulations[s].hasLevels(variableId);
}

void CSolutionManager::RemoveItemSolutions(qint64 simulationId, qint64 itemId, qint64 variableId)
{
    QVector<qint64> released;
    {
        QWriteLocker locker(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        // An item id of -1 means all items and skips this check. A specific item without a record
        // ends the call here.
        if (itemId != -1 && !m_simulations[s].itemIds().contains(itemId))
            return;
        m_simulations[s].removeItemSolutions(itemId, variableId, &released);
    }
    ReleaseAll(released);
}

// Reads the name through a full use and gives it back at once. False means the id is no longer
// registered or held; name is then left untouched.
bool CSolutionManager::ResolveName(qint64 solutionId, QString *name)
{
    ISolution *base = AcquireSolution(solutionId);
    if (!base)
        return false;
    if (name)
        *name = base->GetName();
    base->Dispose();
    return true;
}

// Lists each distinct name once, in the order of the record's ids. The ids are copied first so
// that MakeReady runs without the record lock.
QStringList CSolutionManager::GetItemSolutionNames(qint64 simulationId, qint64 itemId)
{
    QVector<qint64> ids;
    {
        QReadLocker locker(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return {};
        ids = m_simulations[s].namedSolutionIds(itemId);
    }
    QStringList names;
    // Many levels share a file: the names seen so far are looked up, not scanned.
    QSet<QString> seen;
    for (qint64 id : qAsConst(ids)) {
        QString name;
        // A plain hold is enough here, since only the name is read and no memory use is taken.
        if (ISolution *solution = Hold(id)) {
            if (!solution->IsReady())
                solution->MakeReady();
            name = solution->GetBaseSolution()->GetName();
            Unhold(id);
        }
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

// Works in three phases: copy the ids, resolve their names without a lock, then apply the codes
// under the write lock using the resolved names. The hook runs last, with no lock held.
void CSolutionManager::RetimeSolutions(qint64 simulationId, const QStringList &names, const QVector<qint64> &codes)
{
    // The names are read first, without the records' lock: reading one takes
    // a use through the memory manager.
    QVector<qint64> ids;
    {
        QReadLocker locker(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        ids = m_simulations[s].allSolutionIds();
    }
    QHash<qint64, QString> resolved;
    for (qint64 id : qAsConst(ids)) {
        QString name;
        if (ResolveName(id, &name))
            resolved.insert(id, name);
    }
    // Answers from the prepared table, so the record never calls back into the manager while the
    // write lock is held. An id registered since the names were read is missing from the table and
    // gives false.
    const SolutionNameResolver resolve = [&resolved](qint64 id, QString *name) {
        auto it = resolved.constFind(id);
        if (it == resolved.constEnd())
            return false;
        *name = *it;
        return true;
    };
    QVector<qint64> released;
    {
        QWriteLocker locker(&m_recordLock);
        // The index is looked up again because the record lists may have changed while no lock was
        // held.
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return;
        m_simulations[s].retimeSolutions(names, codes, resolve, &released);
    }
    ReleaseAll(released);

    // The hook is copied and called outside its mutex, so it can call SetRetimeHook or other
    // manager methods without deadlock.
    RetimeHook hook;
    {
        QMutexLocker locker(&m_hookMutex);
        hook = m_retimeHook;
    }
    if (hook)
        hook(simulationId);
}

// Narrows the entries to one whose first solution contains both corners, taking the one with the
// least data missing from memory. If none contains both, the entries come back unchanged and the
// caller packs them. For two fitting entries with costs 800 and 0, the second is chosen.
SolutionEntryList CSolutionManager::SelectEntryByIndexRange(const SolutionEntryList &entries,
                                                            const IVector3D &cornerA, const IVector3D &cornerB)
{
    int best = -1;
    qint64 bestCost = std::numeric_limits<qint32>::max();
    for (int e = 0; e < entries.size(); ++e) {
        const qint64 a = EntryId(entries[e].x);
        const qint64 b = EntryId(entries[e].y);
        ISolution *first = Hold(a);
        IStructredSolution *s1 = AsStructured(first);
        if (!s1) {
            if (first)
                Unhold(a);
            continue;
        }
        // An entry with equal ids names a single level. Skipping the second hold keeps its cost
        // from being counted twice.
        ISolution *second = a == b ? nullptr : Hold(b);
        IStructredSolution *s2 = AsStructured(second);
        s1->MakeReady();
        // The cost is the full size less the part in memory, so a fully loaded solution costs 0.
        qint64 cost = s1->GetFullSize() - s1->GetMemorySize();
        if (s2) {
            s2->MakeReady();
            cost += s2->GetFullSize() - s2->GetMemorySize();
        }
        // On equal cost the later entry wins. Only the first level is tested against the corners;
        // the second adds just its cost.
        if (cost <= bestCost && s1->Contains(cornerA.x, cornerA.y, cornerA.z) &&
            s1->Contains(cornerB.x, cornerB.y, cornerB.z)) {
            best = e;
            bestCost = cost;
        }
        if (second)
            Unhold(b);
        Unhold(a);
    }
    return best < 0 ? entries : SolutionEntryList{entries[best]};
}

// Counts lookups made away from the manager's own thread. Relaxed order is enough because the
// counter guards no other data.
void CSolutionManager::CountWorkerLookup()
{
    if (QThread::currentThread() != thread())
        m_workerLookups.fetch_add(1, std::memory_order_relaxed);
}

// Entry point of all lookups. It rejects unknown or invalid variables and unknown simulations,
// then goes by the kind of variable. The caller owns one use of a non-null result and gives it
// back with Dispose.
ISolution *CSolutionManager::GetSolution(qint64 variableId, qint64 simulationId, qint64 itemId, double time,
                                         const IVector3D &cornerA, const IVector3D &cornerB)
{
    CountWorkerLookup();
    if (variableId == -1)
        return nullptr;
    IVariable *variable = CVariableManager::Lookup(variableId);
    if (!variable || !variable->IsValid())
        return nullptr;
    // A file variable belongs to one simulation, so asking for it under another gives null.
    // Derived variables reach other simulations through their inputs instead.
    if (variable->IsFileVariable() && variable->GetSimulationId() != simulationId)
        return nullptr;
    IDocumentHost *host = DocumentHost::Get();
    if (!host || !host->GetSimulation(simulationId))
        return nullptr;

    if (variable->IsGridCoordinate()) {
        IGrid *grid = CGridManager::Instance()->GetGrid(simulationId, itemId, -1, time);
        return grid ? new CSolutionGrid(grid) : nullptr;
    }
    if (!variable->IsFileVariable())
        return GetDerivedSolution(variable, variableId, simulationId, itemId, time, cornerA, cornerB);
    return GetFileSolution(variableId, simulationId, itemId, time, cornerA, cornerB);
}

// Collects a solution for every input through GetSolution, which may come back here when an input
// is itself derived. It then hands them all to the installed factory. One missing input makes the
// whole request fail.
ISolution *CSolutionManager::GetDerivedSolution(IVariable *variable, qint64 variableId, qint64 simulationId,
                                                qint64 itemId, double time, const IVector3D &cornerA,
                                                const IVector3D &cornerB)
{
    SDerivedSolutionRequest request;
    request.variable = variable;
    request.variableId = variableId;
    request.simulationId = simulationId;
    request.itemId = itemId;
    request.time = time;
    IDocumentHost *host = DocumentHost::Get();
    bool failed = false;
    for (const SVariableInput &input : variable->GetInputs()) {
        const qint64 inputId = input.VariableId();
        const IVariable *inputVariable = inputId == -1 ? nullptr : CVariableManager::Lookup(inputId);
        if (!inputVariable) {
            failed = true;
            break;
        }
        // An input time of -1.0 means the time of the request. With a request at 2.5, an input
        // marked -1.0 is read at 2.5 and one marked 1.0 at 1.0.
        const double inputTime = input.time == -1.0 ? time : input.time;
        qint64 inputSimulation = inputVariable->GetSimulationId();
        // A simulation id of -1 on the input variable means that it is taken from the requesting
        // simulation.
        if (inputSimulation == -1)
            inputSimulation = simulationId;
        qint64 inputItem = itemId;
        // Item ids are not carried over to another simulation. The counterpart is found by kind
        // and match key, and the first match is used; no match fails the request.
        if (inputSimulation != simulationId) {
            const ISimulation *own = host ? host->GetSimulation(simulationId) : nullptr;
            const CItem *item = own ? own->GetItem(itemId, -1) : nullptr;
            const ISimulation *other = host ? host->GetSimulation(inputSimulation) : nullptr;
            const QList<CItem *> matches =
                other && item ? other->FindItemsByKey(item->GetKind(), item->GetMatchKey()) : QList<CItem *>();
            if (matches.isEmpty()) {
                failed = true;
                break;
            }
            inputItem = matches.first()->GetItemId();
        }
        ISolution *solution = GetSolution(inputId, inputSimulation, inputItem, inputTime, cornerA, cornerB);
        if (!solution) {
            failed = true;
            break;
        }
        request.inputs.append(solution);
        // Appended in step with inputs, so key i records the simulation, item and time that input
        // i was actually read from.
        request.inputKeys.append(SSolutionInputKey{inputSimulation, inputItem, inputTime});
        if (!AsStructured(solution))
            request.structured = false;
    }
    DerivedSolutionFactory factory;
    {
        QMutexLocker locker(&m_hookMutex);
        factory = m_derivedFactory;
    }
    if (failed || !factory) {
        // The inputs gathered before the failure each hold a use that nobody else would give back.
        // On success they pass to the factory with the request.
        for (ISolution *solution : qAsConst(request.inputs))
            solution->Dispose();
        return nullptr;
    }
    return factory(request);
}

// Builds the result from record entries, each holding two level ids in x and y and the blend
// parameter in z. One entry gives a solution or a blend, several give a pack. The entries are
// copied under the lock, so solutions are made ready without it.
ISolution *CSolutionManager::GetFileSolution(qint64 variableId, qint64 simulationId, qint64 itemId, double time,
                                             const IVector3D &cornerA, const IVector3D &cornerB)
{
    SolutionEntryList entries;
    {
        QReadLocker locker(&m_recordLock);
        const int s = m_simulationIds.indexOf(simulationId);
        if (s < 0)
            return nullptr;
        entries = m_simulations[s].getSolutionEntries(itemId, variableId, time, false);
    }
    entries = SelectEntryByIndexRange(entries, cornerA, cornerB);
    if (entries.isEmpty())
        return nullptr;

    if (entries.size() == 1) {
        const qint64 a = EntryId(entries[0].x);
        const qint64 b = EntryId(entries[0].y);
        ISolution *first = AcquireSolution(a);
        // Equal ids need no blend, so the stored solution itself is returned with the single use
        // taken above.
        if (!first || b == a)
            return first;
        ISolution *second = AcquireSolution(b);
        // If the second level has been released meanwhile, the first one is returned unblended.
        if (!second)
            return first;
        IStructredSolution *s1 = AsStructured(first);
        IStructredSolution *s2 = AsStructured(second);
        if (s1 && s2)
            return new CInterpSolution(s1, s2, entries[0].z);
        if (!s1 && !s2)
            return new CInterpUnstructredSolution(first, second, entries[0].z);
        // Levels of one block are always of one kind; a mixed pair cannot be blended.
        second->Dispose();
        return first;
    }

    // Several entries remain when no single one covers the range. Each becomes one structured
    // part, blended if it has two levels, and the parts go into a pack. An unstructured or
    // released first level makes the pack incomplete.
    QVector<IStructredSolution *> parts;
    parts.reserve(entries.size());
    bool complete = true;
    for (const DVector3D &entry : qAsConst(entries)) {
        const qint64 a = EntryId(entry.x);
        const qint64 b = EntryId(entry.y);
        ISolution *first = AcquireSolution(a);
        IStructredSolution *s1 = AsStructured(first);
        if (!s1) {
            if (first)
                first->Dispose();
            complete = false;
            break;
        }
        IStructredSolution *s2 = nullptr;
        if (b != a) {
            ISolution *second = AcquireSolution(b);
            s2 = AsStructured(second);
            // A second level of another kind is given back, and the part falls back to the first
            // level alone.
            if (second && !s2)
                second->Dispose();
        }
        if (s2)
            parts.append(new CInterpSolution(s1, s2, entry.z));
        else
            parts.append(s1);
    }
    if (!complete) {
        // Disposes the parts built so far, so a failed pack leaves no uses behind.
        for (IStructredSolution *part : qAsConst(parts))
            part->Dispose();
        return nullptr;
    }
    return new CSolutionPack(parts);
}

void CSolutionManager::ClearFileDimensionCaches()
{
    CSolutionFileCaches::Instance()->ClearDimensionCaches();
}

void CSolutionManager::ClearDataCaches()
{
    CSolutionFileCaches::Instance()->ClearCaches();
}

void CSolutionManager::SetDerivedSolutionFactory(DerivedSolutionFactory factory)
{
    QMutexLocker locker(&m_hookMutex);
    m_derivedFactory = std::move(factory);
}

void CSolutionManager::SetRetimeHook(RetimeHook hook)
{
    QMutexLocker locker(&m_hookMutex);
    m_retimeHook = std::move(hook);
}

void CSolutionManager::SetReaderFactory(SolutionReaderFactory factory)
{
    QMutexLocker locker(&m_solutionMutex);
    m_readerFactory = std::move(factory);
}

// False for a retired solution, even though it is still in the table because of its holds.
bool CSolutionManager::IsRegistered(qint64 solutionId) const
{
    QMutexLocker locker(&m_solutionMutex);
    const SHeldSolution *held = m_solutions.Find(solutionId);
    return held && held->registrations > 0;
}

// Counts solutions that no record refers to any more but that users still hold.
int CSolutionManager::GetRetiredCount() const
{
    QMutexLocker locker(&m_solutionMutex);
    int count = 0;
    m_solutions.ForEach([&count](qint64, const SHeldSolution &held) {
        if (held.registrations == 0)
            ++count;
    });
    return count;
}

// Sums the holds of all solutions, including the short ones taken while names are read or entries
// compared.
qint64 CSolutionManager::GetOutstandingUses() const
{
    QMutexLocker locker(&m_solutionMutex);
    qint64 uses = 0;
    m_solutions.ForEach([&uses](qint64, const SHeldSolution &held) { uses += held.holds; });
    return uses;
}

int CSolutionManager::GetSolutionCount() const
{
    QMutexLocker locker(&m_solutionMutex);
    return int(m_solutions.Size());
}

QVector<qint64> CSolutionManager::GetSimulationIds() const
{
    QReadLocker locker(&m_recordLock);
    return m_simulationIds;
}

// Returns a copy, so the caller can read it without the lock. An unknown simulation gives an empty
// record.
CSimulationSolution CSolutionManager::GetSimulationRecord(qint64 simulationId) const
{
    QReadLocker locker(&m_recordLock);
    const int s = m_simulationIds.indexOf(simulationId);
    return s < 0 ? CSimulationSolution() : m_simulations[s];
}

// Takes no hold. The pointer stays valid only while a registration or another user's hold keeps
// the solution alive.
ISolution *CSolutionManager::PeekSolution(qint64 solutionId) const
{
    QMutexLocker locker(&m_solutionMutex);
    const SHeldSolution *held = m_solutions.Find(solutionId);
    return held ? held->solution : nullptr;
}
