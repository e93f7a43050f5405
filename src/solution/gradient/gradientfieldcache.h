#pragma once
// CGradientFieldCache: the process-wide cache of gradient fields, one per
// (simulation, item, time, variables), each a memory item the memory manager
// may unload while nobody holds it. Holders keep a use through a handle;
// a field replaced while held stays alive until its last holder lets go.

#include "core/geometry.h"
#include "core/services/memoryitem.h"
#include "grid/gridio/coordinatebuffer.h"
#include "solution/formula/gradientfieldaccess.h"
#include "solution/gradient/gradientfield.h"

#include <QHash>
#include <QMutex>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CGradientFieldCache;
class ISolution;

struct SGradientFieldKey
{
    qint64 simulationId = -1;
    qint64 itemId = -1;
    double time = -1.0;
    // One per component, in component order.
    QVector<qint64> variableIds;

    bool operator==(const SGradientFieldKey &other) const
    {
        return simulationId == other.simulationId && itemId == other.itemId && time == other.time
               && variableIds == other.variableIds;
    }
    bool operator!=(const SGradientFieldKey &other) const { return !(*this == other); }
};

uint qHash(const SGradientFieldKey &key, uint seed = 0);

// The key with those of a, b, c that are not -1, in that order.
SGradientFieldKey MakeGradientFieldKey(qint64 simulationId, qint64 itemId, double time, qint64 a, qint64 b = -1,
                                       qint64 c = -1);

// One cached field. Its mutex guards the current and retired fields, the
// stale flag and the accounted bytes; it is never held across a call into
// the memory manager or the computation.
class CGradientFieldEntry : public CMemoryItem
{
public:
    CGradientFieldEntry(CGradientFieldCache *cache, const SGradientFieldKey &key);
    // Unregisters from the memory manager and frees every field.
    virtual ~CGradientFieldEntry();
    CGradientFieldEntry(const CGradientFieldEntry &) = delete;
    CGradientFieldEntry &operator=(const CGradientFieldEntry &) = delete;

    const SGradientFieldKey &GetKey() const { return m_key; }
    CGradientFieldCache *GetCache() const { return m_cache; }

    // Current and retired fields.
    qint64 GetMemorySize() const override;
    qint64 GetFullSize() const override;
    // Computes the field when there is none or it is stale; a failure keeps
    // any previous field and returns LoadStatusFailed.
    int Load() override;
    void Unload() override;

    const IGradientField *GetCurrentField() const;
    bool IsStale() const;
    void MarkStale();
    int GetRetiredCount() const;
    // Frees the retired fields (once nobody holds the entry).
    void DropRetired();

private:
    // Adds the change of GetMemorySize since the last report to the memory
    // manager's total.
    void UpdateMemoryTotal();

    CGradientFieldCache *const m_cache;
    const SGradientFieldKey m_key;
    mutable QMutex m_mutex;
    std::unique_ptr<IGradientField> m_current;
    bool m_stale = false;
    qint64 m_accountedBytes = 0;
    std::vector<std::unique_ptr<IGradientField>> m_retired;
    std::atomic<qint64> m_fullSize{0};
};

// A caller's hold: one use of the entry while entry is set.
struct SGradientFieldHandle
{
    CGradientFieldEntry *entry = nullptr;
    const IGradientField *field = nullptr;
};

// Releases the handle's use, if any, and empties it.
void ReleaseGradientFieldHandle(SGradientFieldHandle &handle);
// A new empty handle that gives its use back when destroyed.
GradientFieldHandlePtr MakeGradientFieldHandle();

class CGradientFieldCache
{
public:
    // The solution of a variable at a time restricted to an index box, to be
    // given back with Dispose; installed by the solution registry.
    using SolutionLookup = std::function<ISolution *(qint64 variableId, qint64 simulationId, qint64 itemId,
                                                     double time, const IVector3D &minIndex,
                                                     const IVector3D &maxIndex)>;

    CGradientFieldCache();
    // Clears; entries still held are left to their holders' releases.
    ~CGradientFieldCache();
    CGradientFieldCache(const CGradientFieldCache &) = delete;
    CGradientFieldCache &operator=(const CGradientFieldCache &) = delete;

    // The process-wide cache; it connects itself to the variable manager.
    static CGradientFieldCache *Instance();

    void SetSolutionLookup(SolutionLookup lookup);

    // The key's field, computed when missing or stale, or null; on success
    // the handle holds one use of the key's entry (any earlier hold is
    // released first).
    const IGradientField *Acquire(SGradientFieldHandle &handle, const SGradientFieldKey &key);
    // Gives back one use; with none left, frees the entry's retired fields.
    void Release(CGradientFieldEntry *entry);

    void RemoveSimulation(qint64 simulationId);
    // Entries of any of the ids: deleted when unused, else marked stale.
    void RemoveVariables(const QVector<qint64> &variableIds);
    void Clear();

    // The field of the key computed afresh, outside every lock; null when
    // grid, points, values or adjacency are missing.
    std::unique_ptr<IGradientField> ComputeField(const SGradientFieldKey &key);

    // Inspection for tests and diagnostics.
    int GetEntryCount() const;
    qint64 GetComputeCount() const { return m_computeCount.load(); }

private:
    CGradientFieldEntry *GetOrCreateEntry(const SGradientFieldKey &key);
    // Under the cache mutex.
    bool RemoveEntry(QHash<SGradientFieldKey, CGradientFieldEntry *>::iterator &it);
    template <typename Match>
    void RemoveMatching(const Match &match);

    mutable QMutex m_mutex;
    QHash<SGradientFieldKey, CGradientFieldEntry *> m_entries;
    // Guards the lookup, which another thread may replace while fields compute.
    mutable QMutex m_lookupMutex;
    SolutionLookup m_solutionLookup;
    std::atomic<qint64> m_computeCount{0};
};
