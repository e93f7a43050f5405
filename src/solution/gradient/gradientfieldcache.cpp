/*
 * Hands out gradient fields by key and shares each one between callers until it is removed or
 * unloaded. Acquire finds or creates the key's entry, takes a use on it, and has Load run
 * ComputeField when the field is missing or stale. ComputeField gathers grid points and nodal
 * values, borrowing arrays where it can, and passes them to the structured or unstructured solver.
 * The cache mutex guards the entry map, each entry's mutex guards its fields, and where both are
 * held the cache mutex is taken first. Computation runs under neither. The memory manager's use
 * counts decide whether an entry may be deleted and when replaced fields are freed.
 */
#include "solution/gradient/gradientfieldcache.h"

#include "core/debuglog.h"
#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "solution/gradient/nodeadjacency.h"
#include "solution/solution.h"
#include "solution/storedsolution.h"
#include "solution/unstructuredsolution.h"
#include "solution/variables/variablemanager.h"

#include <QSet>

#include <limits>
#include <typeinfo>

uint qHash(const SGradientFieldKey &key, uint seed)
{
    // -0.0 and 0.0 compare equal and must hash alike.
    const double time = key.time == 0.0 ? 0.0 : key.time;
    uint h = seed;
    // Each part is mixed with the running value, so position counts: simulation 3 with item 5
    // normally hashes apart from simulation 5 with item 3.
    for (uint part : {qHash(key.simulationId), qHash(key.itemId), qHash(time),
                      qHashRange(key.variableIds.cbegin(), key.variableIds.cend())})
        h ^= part + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

SGradientFieldKey MakeGradientFieldKey(qint64 simulationId, qint64 itemId, double time, qint64 a, qint64 b, qint64 c)
{
    SGradientFieldKey key;
    key.simulationId = simulationId;
    key.itemId = itemId;
    key.time = time;
    // Skipping -1 closes the gap: ids 7, -1, 9 give the list {7, 9}, so 9 becomes component 1, not
    // 2. Duplicates are kept, since the position in the list is the component index.
    for (qint64 id : {a, b, c})
        if (id != -1)
            key.variableIds.append(id);
    return key;
}

// ---------------------------------------------------------------------------

CGradientFieldEntry::CGradientFieldEntry(CGradientFieldCache *cache, const SGradientFieldKey &key)
    : m_cache(cache), m_key(key)
{
}

CGradientFieldEntry::~CGradientFieldEntry()
{
    CMemoryManager::Instance()->UnregisterItem(this);
}

qint64 CGradientFieldEntry::GetMemorySize() const
{
    QMutexLocker locker(&m_mutex);
    qint64 size = m_current ? m_current->GetMemorySize() : 0;
    for (const auto &field : m_retired)
        size += field->GetMemorySize();
    return size;
}

qint64 CGradientFieldEntry::GetFullSize() const
{
    // Atomic, so it needs no lock. It is 0 until the first successful load and keeps the last
    // field's size after Unload.
    return m_fullSize.load();
}

int CGradientFieldEntry::Load()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_current && !m_stale)
            return LoadStatusLoaded;
    }
    // Runs without the entry mutex, so size queries and MarkStale do not wait for a long
    // computation. Two threads may therefore both compute; the second to finish retires the first
    // one's field instead of freeing it, and pointers already handed out stay valid.
    std::unique_ptr<IGradientField> field = m_cache->ComputeField(m_key);
    if (!field)
        return LoadStatusFailed;
    {
        QMutexLocker locker(&m_mutex);
        // Holders may still read the field this one replaces.
        if (m_current)
            m_retired.push_back(std::move(m_current));
        m_current = std::move(field);
        m_stale = false;
        m_fullSize = m_current->GetMemorySize();
        SetLoadedOnce(true);
    }
    // Must follow the locked block, because it takes the same non-recursive mutex again.
    UpdateMemoryTotal();
    return LoadStatusLoaded;
}

void CGradientFieldEntry::Unload()
{
    // Declared outside the locked block, so the fields are destroyed after the mutex is released.
    // Retired fields go too, so nobody may hold the entry when this runs.
    std::unique_ptr<IGradientField> current;
    std::vector<std::unique_ptr<IGradientField>> retired;
    {
        QMutexLocker locker(&m_mutex);
        current = std::move(m_current);
        retired.swap(m_retired);
        // With the accounted figure back at zero, the next report after a reload adds the new
        // field's full size.
        m_accountedBytes = 0;
    }
}

const IGradientField *CGradientFieldEntry::GetCurrentField() const
{
    QMutexLocker locker(&m_mutex);
    return m_current.get();
}

bool CGradientFieldEntry::IsStale() const
{
    QMutexLocker locker(&m_mutex);
    return m_stale;
}

void CGradientFieldEntry::MarkStale()
{
    QMutexLocker locker(&m_mutex);
    m_stale = true;
}

int CGradientFieldEntry::GetRetiredCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_retired.size());
}

void CGradientFieldEntry::DropRetired()
{
    std::vector<std::unique_ptr<IGradientField>> retired;
    {
        QMutexLocker locker(&m_mutex);
        retired.swap(m_retired);
    }
    if (retired.empty())
        return;
    // Frees the arrays before the smaller size is reported; leaving it to the end of the function
    // would report memory as gone while it is still in use.
    retired.clear();
    UpdateMemoryTotal();
}

void CGradientFieldEntry::UpdateMemoryTotal()
{
    qint64 delta = 0;
    {
        QMutexLocker locker(&m_mutex);
        // Summed here rather than through GetMemorySize, which would lock the mutex a second time
        // and deadlock.
        qint64 size = m_current ? m_current->GetMemorySize() : 0;
        for (const auto &field : m_retired)
            size += field->GetMemorySize();
        // Only the change is reported. A field of 100 nodes and one component takes 2400 bytes, so
        // the first load adds 2400; recomputing it while the old one is retired adds another 2400,
        // and DropRetired then yields -2400.
        delta = size - m_accountedBytes;
        m_accountedBytes = size;
    }
    CMemoryManager::Instance()->AddToTotal(delta);
}

// ---------------------------------------------------------------------------

void ReleaseGradientFieldHandle(SGradientFieldHandle &handle)
{
    // Emptying the handle afterwards makes a second call do nothing, so one use is never given
    // back twice. The field pointer must not be read after this, as the release may free it.
    if (handle.entry)
        handle.entry->GetCache()->Release(handle.entry);
    handle.entry = nullptr;
    handle.field = nullptr;
}

GradientFieldHandlePtr MakeGradientFieldHandle()
{
    SGradientFieldHandleRelease release;
    release.release = [](SGradientFieldHandle *handle) {
        ReleaseGradientFieldHandle(*handle);
        delete handle;
    };
    return GradientFieldHandlePtr(new SGradientFieldHandle, release);
}

// ---------------------------------------------------------------------------

namespace
{
// The process-wide cache while it exists; the variable manager's hook may
// outlive it at exit.
std::atomic<CGradientFieldCache *> s_processCache{nullptr};

constexpr qint64 kMaxIndex = 32000;

// Gives a grid or a solution back when it goes out of scope.
struct SDisposer
{
    // A copy would dispose of the same object twice, so holders are filled in place and a vector
    // of them must not be copied.
    IDisposable *object = nullptr;
    ~SDisposer()
    {
        if (object)
            object->Dispose();
    }
};

// A nodal array: borrowed from its owner when it holds the same values,
// else an own copy.
struct SNodeArray
{
    // When borrowed, valid only while the owning grid or solution keeps its array in place; when
    // copied, it points into the buffer below.
    const double *data = nullptr;
    CCoordinateBuffer copy;

    bool Copy(qint64 count)
    {
        if (!copy.Allocate(count * qint64(sizeof(double))))
            return false;
        data = copy.As<double>();
        return true;
    }
};

// One use of a memory item, so that the memory manager leaves its data in
// place while it is read.
class CItemUse
{
public:
    CItemUse() = default;
    explicit CItemUse(qint64 id) : m_id(id) { CMemoryManager::Instance()->AcquireItem(id); }
    ~CItemUse()
    {
        if (m_id > 0)
            CMemoryManager::Instance()->ReleaseItem(m_id);
    }
    // Not copyable, so each acquisition is matched by a single release.
    CItemUse(const CItemUse &) = delete;
    CItemUse &operator=(const CItemUse &) = delete;

private:
    qint64 m_id = -1;
};

bool ReadCoordinates(IGrid &grid, qint64 count, SNodeArray (&xyz)[3])
{
    // Borrowing needs double precision, enough points and all three axis arrays. If one axis is
    // null, the copy below replaces all three, including those already borrowed.
    if (grid.GetPrecision() == 1 && grid.GetPointCount() >= count) {
        bool all = true;
        for (int axis = 0; axis < 3; ++axis) {
            xyz[axis].data = grid.GetDoubleCoordinates(axis);
            all = all && xyz[axis].data;
        }
        if (all)
            return true;
    }
    for (SNodeArray &axis : xyz)
        if (!axis.Copy(count))
            return false;
    double *x = xyz[0].copy.As<double>(), *y = xyz[1].copy.As<double>(), *z = xyz[2].copy.As<double>();
    DVector3D point;
    for (qint64 n = 0; n < count; ++n) {
        grid.GetPoint(n, point);
        x[n] = point.x, y[n] = point.y, z[n] = point.z;
    }
    return true;
}

// The solution's values at nodes 0 .. count - 1, or false when it holds too
// few or memory is short.
bool ReadValues(ISolution *solution, qint64 count, SNodeArray &values, std::vector<std::unique_ptr<CItemUse>> &uses)
{
    if (!solution || count < 1)
        return false;
    // Stays -1 for solution types whose size cannot be asked here; the size check is then skipped
    // and values are read node by node.
    qint64 known = -1;
    if (auto *structured = dynamic_cast<IStructredSolution *>(solution)) {
        const IVector3D d = structured->GetDimensions();
        known = d.x * d.y * d.z;
    } else if (auto *unstructured = dynamic_cast<CUnstructredSolution *>(solution)) {
        // Its count is known only once the files have been read.
        unstructured->GetValue(0);
        known = unstructured->GetValueCount();
    }
    // A 9 x 10 x 10 solution holds 900 values and is refused for a grid of 1000 nodes. A larger
    // solution passes, and only its first count values are used.
    if (known >= 0 && known < count) {
        CDebugLog::Instance()->Log(QStringLiteral("CGradientFieldCache: solution '%1' holds %2 values but the grid has "
                                                  "%3 nodes - skipping this field")
                                       .arg(solution->GetName())
                                       .arg(known)
                                       .arg(count),
                                   0);
        return false;
    }
    // A plain double-precision store reads back exactly its array.
    if (typeid(*solution) == typeid(CSolutionDoublePrecision)) {
        // The exact type is required because a derived class could return something other than the
        // stored array from GetValue.
        auto *stored = static_cast<CSolutionDoublePrecision *>(solution);
        // Taken before the first read and kept in the caller's list after this returns, because
        // values.data may point into the item until the derivatives are computed.
        uses.push_back(std::make_unique<CItemUse>(stored->CSolutionMemoryItem::GetId()));
        stored->GetValue(0);
        if (stored->GetValueCount() >= count && stored->GetDoubleData()) {
            values.data = stored->GetDoubleData();
            return true;
        }
    }
    if (!values.Copy(count))
        return false;
    double *out = values.copy.As<double>();
    for (qint64 n = 0; n < count; ++n)
        out[n] = solution->GetValue(n);
    return true;
}
} // namespace

CGradientFieldCache::CGradientFieldCache()
{
    // The memory manager must outlive every entry.
    CMemoryManager::Instance();
}

CGradientFieldCache::~CGradientFieldCache()
{
    // Clears the process-wide pointer only if it names this cache, so destroying a separately
    // constructed one leaves the hook working. It comes before Clear so that later hook calls no
    // longer find this cache.
    CGradientFieldCache *self = this;
    s_processCache.compare_exchange_strong(self, nullptr);
    Clear();
}

CGradientFieldCache *CGradientFieldCache::Instance()
{
    static CGradientFieldCache cache;
    // Static initialisation runs the connection once, even with several threads calling. The hook
    // looks the cache up through the atomic pointer on each call, so it does nothing once the
    // cache is destroyed.
    static const bool connected = [] {
        s_processCache = &cache;
        CVariableManager::Instance()->SetGradientFieldHook([](const VariableIdList &ids) {
            if (CGradientFieldCache *live = s_processCache.load())
                live->RemoveVariables(ids);
        });
        return true;
    }();
    Q_UNUSED(connected);
    return &cache;
}

void CGradientFieldCache::SetSolutionLookup(SolutionLookup lookup)
{
    QMutexLocker locker(&m_lookupMutex);
    m_solutionLookup = std::move(lookup);
}

const IGradientField *CGradientFieldCache::Acquire(SGradientFieldHandle &handle, const SGradientFieldKey &key)
{
    ReleaseGradientFieldHandle(handle);
    // The use is taken before loading, so the entry cannot be deleted while its field is being
    // computed.
    CGradientFieldEntry *entry = GetOrCreateEntry(key);
    if (entry->Load() == LoadStatusLoaded) {
        if (const IGradientField *field = entry->GetCurrentField()) {
            handle.entry = entry;
            handle.field = field;
            return field;
        }
    }
    // A failed load leaves the entry in the map, and the next call tries again. Null is returned
    // even if a stale field is still there.
    Release(entry);
    return nullptr;
}

CGradientFieldEntry *CGradientFieldCache::GetOrCreateEntry(const SGradientFieldKey &key)
{
    QMutexLocker locker(&m_mutex);
    // operator[] inserts a null pointer for a new key, and the reference lets the new entry be
    // stored without a second lookup. Creation and acquisition share one lock, so RemoveEntry
    // never sees the entry before its use is counted.
    CGradientFieldEntry *&entry = m_entries[key];
    if (!entry) {
        entry = new CGradientFieldEntry(this, key);
        CMemoryManager::Instance()->RegisterItem(entry);
    }
    CMemoryManager::Instance()->AcquireItem(entry->GetId());
    return entry;
}

void CGradientFieldCache::Release(CGradientFieldEntry *entry)
{
    if (!entry)
        return;
    // Under the cache mutex, so that RemoveEntry cannot delete the entry
    // between the last use's release and the clean-up below.
    QMutexLocker locker(&m_mutex);
    CMemoryManager *manager = CMemoryManager::Instance();
    manager->ReleaseItem(entry->GetId());
    if (manager->GetUseCount(entry->GetId()) > 0)
        return;
    // Only replaced fields are freed; the current one stays cached for the next Acquire.
    entry->DropRetired();
}

// Moves the iterator on in both cases, so the calling loops must not advance it again after this
// call.
bool CGradientFieldCache::RemoveEntry(QHash<SGradientFieldKey, CGradientFieldEntry *>::iterator &it)
{
    CGradientFieldEntry *entry = it.value();
    if (CMemoryManager::Instance()->GetUseCount(entry->GetId()) > 0) {
        // Holders keep reading the old field; the next acquisition recomputes.
        entry->MarkStale();
        ++it;
        return false;
    }
    delete entry;
    it = m_entries.erase(it);
    return true;
}

template <typename Match>
void CGradientFieldCache::RemoveMatching(const Match &match)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (match(it.key()))
            RemoveEntry(it);
        else
            ++it;
    }
}

void CGradientFieldCache::Clear()
{
    RemoveMatching([](const SGradientFieldKey &) { return true; });
}

void CGradientFieldCache::RemoveSimulation(qint64 simulationId)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().simulationId == simulationId)
            RemoveEntry(it);
        else
            ++it;
    }
    // The cache mutex is still held, so the adjacency cache must not call back into this cache.
    CNodeAdjacencyCache::Instance()->RemoveSimulation(simulationId);
}

void CGradientFieldCache::RemoveVariables(const QVector<qint64> &variableIds)
{
    QSet<qint64> ids;
    for (qint64 id : variableIds)
        if (id >= 0)
            ids.insert(id);
    if (ids.isEmpty())
        return;
    // One shared id is enough: removing variable 9 affects the key {7, 9} as well as {9}.
    RemoveMatching([&ids](const SGradientFieldKey &key) {
        for (qint64 id : key.variableIds)
            if (ids.contains(id))
                return true;
        return false;
    });
}

int CGradientFieldCache::GetEntryCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_entries.size();
}

std::unique_ptr<IGradientField> CGradientFieldCache::ComputeField(const SGradientFieldKey &key)
{
    // Counts attempts, so computations that end in null are included.
    ++m_computeCount;
    const int componentCount = key.variableIds.size();
    if (componentCount < 1)
        return nullptr;
    IGrid *grid = CGridManager::Instance()->GetGrid(key.simulationId, key.itemId, -1, key.time);
    if (!grid)
        return nullptr;
    // Declared before everything that may borrow from the grid, so the grid is given back last, on
    // every return path.
    SDisposer gridBack{grid};

    IGrid *base = grid->GetBaseGrid();
    const bool unstructured = base && base->GetGridType() == 2;
    const IVector3D dims = grid->GetDimensions();
    qint64 count = 0;
    if (unstructured) {
        count = grid->GetPointCount();
    } else if (dims.x > 0 && dims.y > 0 && dims.z > 0 && dims.x <= std::numeric_limits<qint64>::max() / dims.y
               && dims.x * dims.y <= std::numeric_limits<qint64>::max() / dims.z) {
        // The tests above divide instead of multiplying, so the product is known to fit: 20 x 10 x
        // 5 gives 1000 nodes. A zero or negative dimension leaves count at 0 and ends in null.
        count = dims.x * dims.y * dims.z;
    }
    if (count < 1)
        return nullptr;

    SNodeArray xyz[3];
    if (!ReadCoordinates(*grid, count, xyz))
        return nullptr;

    // Copied under its mutex and called outside it, so a slow lookup does not block
    // SetSolutionLookup.
    SolutionLookup lookup;
    {
        QMutexLocker locker(&m_lookupMutex);
        lookup = m_solutionLookup;
    }
    // Locals are destroyed in reverse order, so the memory item uses end before the solutions are
    // given back, and both outlast the computation.
    std::vector<SDisposer> solutionsBack(static_cast<size_t>(componentCount));
    std::vector<std::unique_ptr<CItemUse>> uses;
    std::vector<SNodeArray> values(static_cast<size_t>(componentCount));
    std::vector<const double *> components(size_t(componentCount), nullptr);
    bool any = false;
    for (int c = 0; c < componentCount; ++c) {
        ISolution *solution = lookup ? lookup(key.variableIds.at(c), key.simulationId, key.itemId, key.time,
                                              IVector3D(1, 1, 1), IVector3D(kMaxIndex, kMaxIndex, kMaxIndex))
                                     : nullptr;
        // Handed over before reading, so the solution is given back even when its values are
        // refused.
        solutionsBack[size_t(c)].object = solution;
        if (ReadValues(solution, count, values[size_t(c)], uses)) {
            // A component that cannot be read keeps its null slot, so the others keep their index;
            // the structured solver gives it a zero gradient. The field is abandoned only when no
            // component could be read.
            components[size_t(c)] = values[size_t(c)].data;
            any = true;
        }
    }
    if (!any)
        return nullptr;

    if (unstructured) {
        // Asked for only once some values have been read, so a key without usable solutions does
        // not cost a neighbour search.
        const CNodeAdjacencyCache::SResult adjacency =
            CNodeAdjacencyCache::Instance()->Get(key.simulationId, key.itemId, key.time, count);
        if (!adjacency.adjacency)
            return nullptr;
        auto field = std::make_unique<CUnstructuredGradientField>();
        if (!field->Compute(count, xyz[0].data, xyz[1].data, xyz[2].data, components.data(), componentCount,
                            adjacency.offsets, adjacency.neighbours))
            return nullptr;
        return field;
    }
    auto field = std::make_unique<CStructuredGradientField>();
    if (!field->Compute(dims.x, dims.y, dims.z, xyz[0].data, xyz[1].data, xyz[2].data, components.data(),
                        componentCount))
        return nullptr;
    return field;
}
