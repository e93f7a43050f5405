/*
 * Holds unstructured solution values read by one linear index, and blends two solutions by weight.
 * The first read of a file-backed solution loads it directly and adds its bytes to the memory
 * manager's total. After an unload, reads load again through the manager, or directly when the
 * caller passes a grid sink. A failed load counted here marks the item, and later reads then stop
 * trying. The blend stores no values of its own and asks both sources on each read.
 */
#include "solution/unstructuredsolution.h"

#include "core/services/memorymanager.h"
#include "solution/solutionio/solutionio.h"
#include "solution/solutionranges.h"

#include <QMutexLocker>

#include <algorithm>
#include <new>

CUnstructredSolution::CUnstructredSolution()
{
    m_ranges.fill(UnsetSolutionRange());
}

CUnstructredSolution::~CUnstructredSolution() = default;

// Hands the solution to the registered releaser instead of deleting it; without a releaser nothing
// happens.
void CUnstructredSolution::Dispose()
{
    if (ISolutionReleaser *releaser = CSolution::GetSolutionReleaser())
        releaser->ReleaseSolution(this);
}

// Returns what SetRange stored last, or the unset range; nothing is computed, whatever the flag
// says. The lock keeps a reader from seeing the minimum of one range with the maximum of another.
QPointF CUnstructredSolution::GetRange(int component, bool compute)
{
    Q_UNUSED(compute);
    if (component < 0 || component > 2)
        return UnsetSolutionRange();
    QMutexLocker lock(&m_rangeMutex);
    return m_ranges[size_t(component)];
}

void CUnstructredSolution::SetRange(int component, const QPointF &range)
{
    if (component < 0 || component > 2)
        return;
    QMutexLocker lock(&m_rangeMutex);
    m_ranges[size_t(component)] = range;
}

void CUnstructredSolution::Init(const QStringList &fileNames, const QString &name, qint64 blockIndex,
                                qint64 fieldIndex)
{
    m_fileNames = fileNames;
    m_name = name;
    m_blockIndex = blockIndex;
    m_fieldIndex = fieldIndex;
}

CSolutionCGNS::CSolutionCGNS()
{
    m_precision = 1;
    CMemoryManager::Instance()->RegisterItem(this);
}

CSolutionCGNS::~CSolutionCGNS()
{
    CMemoryManager::Instance()->UnregisterItem(this);
    FreeStorage();
}

QString CSolutionCGNS::GetFieldName() const
{
    return m_fieldName;
}

void CSolutionCGNS::SetFieldName(const QString &name)
{
    m_fieldName = name;
}

void CSolutionCGNS::FreeStorage()
{
    m_stored.store(0, std::memory_order_release);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<double>().swap(m_values);
    QMutexLocker lock(&m_floatMutex);
    m_floats.reset();
}

qint64 CSolutionCGNS::GetMemorySize() const
{
    return m_stored.load(std::memory_order_acquire) * qint64(sizeof(double));
}

qint64 CSolutionCGNS::GetFullSize() const
{
    return GetValueCount() * qint64(sizeof(double));
}

// Unlike a bare allocation, the new values all start at 0.0. The old values are dropped first, so
// a negative count or a failed allocation leaves the solution empty.
bool CSolutionCGNS::Allocate(qint64 count)
{
    Unload();
    if (count < 0)
        return false;
    QMutexLocker lock(&m_loadMutex);
    try {
        m_values.assign(size_t(count), 0.0);
    } catch (const std::bad_alloc &) {
        FreeStorage();
        // Too little memory and a count beyond what a vector can hold end the same way, with false
        // and no storage, so neither exception reaches the caller.
        return false;
    } catch (const std::length_error &) {
        FreeStorage();
        return false;
    }
    m_stored.store(count, std::memory_order_release);
    return true;
}

// Takes over the caller's array without copying it. FreeStorage has emptied the member by then, so
// the swap leaves the caller with an empty vector.
void CSolutionCGNS::AdoptValues(std::vector<double> &&values)
{
    QMutexLocker lock(&m_loadMutex);
    FreeStorage();
    m_values.swap(values);
    m_stored.store(qint64(m_values.size()), std::memory_order_release);
}

void CSolutionCGNS::CopyValues(const double *values, qint64 count)
{
    if (!values)
        return;
    // With 100 values stored and 120 given, only the first 100 are copied. A negative count fails
    // the test below and copies nothing.
    const qint64 n = std::min(count, m_stored.load(std::memory_order_acquire));
    if (n > 0)
        std::copy(values, values + n, m_values.data());
}

void CSolutionCGNS::SetValues(const qint32 *values, qint64 count)
{
    if (!values)
        return;
    const qint64 n = std::min(count, m_stored.load(std::memory_order_acquire));
    for (qint64 m = 0; m < n; ++m)
        m_values[size_t(m)] = double(values[m]);
}

// Starts no load: without stored values the result is null. The pointer holds until the storage is
// freed or replaced.
double *CSolutionCGNS::GetDoubleData()
{
    return m_stored.load(std::memory_order_acquire) > 0 ? m_values.data() : nullptr;
}

// Converts once and keeps the copy, so later calls return the same array until it is released. The
// lock stops two threads from converting at the same time.
float *CSolutionCGNS::GetFloatData()
{
    const qint64 count = m_stored.load(std::memory_order_acquire);
    if (count == 0)
        return nullptr;
    QMutexLocker lock(&m_floatMutex);
    if (!m_floats) {
        std::unique_ptr<float[]> copy(new (std::nothrow) float[size_t(count)]);
        if (!copy)
            return nullptr;
        std::transform(m_values.data(), m_values.data() + count, copy.get(), [](double v) { return float(v); });
        m_floats = std::move(copy);
    }
    return m_floats.get();
}

void CSolutionCGNS::ReleaseConvertedData()
{
    QMutexLocker lock(&m_floatMutex);
    m_floats.reset();
}

// The caller must hold the load lock. An expected size of 0 does not count as loaded, so the
// reader still runs in that case.
int CSolutionCGNS::LoadLocked(IUnstructuredGridSink *grid)
{
    const qint64 full = GetFullSize();
    if (full != 0 && full == GetMemorySize())
        return 0;
    CSolutionIO reader;
    return grid ? reader.ReadUnstructuredSolutionWithGrid(this, *grid) : reader.ReadUnstructuredSolution(this);
}

// Does the bare read: unlike LoadCounted, it neither adds to the manager's total nor marks the
// item as failed or tried.
int CSolutionCGNS::Load()
{
    QMutexLocker lock(&m_loadMutex);
    return LoadLocked(nullptr);
}

int CSolutionCGNS::LoadWith(IUnstructuredGridSink *grid)
{
    return LoadCounted(grid, false);
}

// Loads under the lock and then reports the change in bytes to the manager: going from 0 to 1,000
// values adds 8,000. With firstOnly set, a thread that comes second returns before that, so the
// same values are not counted twice.
int CSolutionCGNS::LoadCounted(IUnstructuredGridSink *grid, bool firstOnly)
{
    qint64 added = 0;
    int status = LoadStatusLoaded;
    {
        QMutexLocker lock(&m_loadMutex);
        // A first read that waited for another thread's first load finds
        // it done.
        if (firstOnly && m_loadTried.load(std::memory_order_acquire))
            return LoadStatusLoaded;
        const qint64 before = GetMemorySize();
        status = LoadLocked(grid);
        added = GetMemorySize() - before;
        // Set after success and failure alike, and before the lock is released, so that a waiting
        // first read sees it.
        m_loadTried.store(true, std::memory_order_release);
    }
    // Outside the load lock: the manager takes its own lock and may unload
    // this solution while holding it.
    CMemoryManager::Instance()->AddToTotal(added);
    // Only this status marks the item; after any other one a later read may try again.
    if (status == LoadStatusFailed)
        SetState(ItemStateFailed);
    return status;
}

void CSolutionCGNS::Unload()
{
    QMutexLocker lock(&m_loadMutex);
    FreeStorage();
}

// Goes from the cheapest case to the dearest: complete values return at once, a failed item is
// left alone, the first try loads directly, and values unloaded since then are loaded again.
void CSolutionCGNS::EnsureLoaded(IUnstructuredGridSink *grid)
{
    const qint64 stored = m_stored.load(std::memory_order_acquire);
    if (stored != 0 && stored == GetValueCount())
        return;
    if (GetState() == ItemStateFailed)
        return;
    if (!m_loadTried.load(std::memory_order_acquire)) {
        LoadCounted(grid, true);
        return;
    }
    // Covers a solution that expects no values: once tried, it has nothing to reload, and without
    // this test each read would start another load.
    if (stored >= GetValueCount())
        return;
    // A grid sink can only be passed on by the direct call, as the manager's load takes just the
    // item.
    if (grid)
        LoadWith(grid);
    else
        CMemoryManager::Instance()->LoadItem(this);
}

// Reads as 0.0 outside the stored values, which includes every index after a failed load.
double CSolutionCGNS::ValueAt(qint64 index) const
{
    const qint64 count = m_stored.load(std::memory_order_acquire);
    return index >= 0 && index < count ? m_values[size_t(index)] : 0.0;
}

double CSolutionCGNS::GetValue(const qint64 &index)
{
    EnsureLoaded(nullptr);
    return ValueAt(index);
}

double CSolutionCGNS::GetValueWith(const qint64 &index, IUnstructuredGridSink *grid)
{
    EnsureLoaded(grid);
    return ValueAt(index);
}

DVector3D CSolutionCGNS::GetVector(const qint64 &index)
{
    const double v = GetValue(index);
    return DVector3D(v, v, v);
}

void CSolutionCGNS::GetVector(const qint64 &index, DVector3D &out)
{
    const double v = GetValue(index);
    out = DVector3D(v, v, v);
}

// The weight belongs to the first source and the rest to the second. Both are disposed with this
// object, so the caller hands them over.
CInterpUnstructredSolution::CInterpUnstructredSolution(ISolution *first, ISolution *second, double weight)
    : m_first(first), m_second(second), m_weight(weight), m_complement(1.0 - weight)
{
    m_precision = 1;
}

CInterpUnstructredSolution::~CInterpUnstructredSolution()
{
    if (m_first)
        m_first->Dispose();
    if (m_second)
        m_second->Dispose();
}

void CInterpUnstructredSolution::Dispose()
{
    delete this;
}

void CInterpUnstructredSolution::MakeReady()
{
    if (m_first)
        m_first->MakeReady();
    if (m_second)
        m_second->MakeReady();
}

// A missing source counts as ready, since there is nothing to wait for.
bool CInterpUnstructredSolution::IsReady() const
{
    return (!m_first || m_first->IsReady()) && (!m_second || m_second->IsReady());
}

qint64 CInterpUnstructredSolution::GetValueCount() const
{
    const auto countOf = [](ISolution *solution) {
        const auto *unstructured = dynamic_cast<const CUnstructredSolution *>(solution);
        return unstructured ? unstructured->GetValueCount() : 0;
    };
    // The smaller count keeps an index valid in both: 100 and 80 give 80. A source that is missing
    // or of another kind counts as 0, which makes the result 0.
    return std::min(countOf(m_first), countOf(m_second));
}

// Only an unstructured source can use the grid sink; another kind is read by index alone.
double CInterpUnstructredSolution::ValueOf(ISolution *solution, const qint64 &index, IUnstructuredGridSink *grid)
{
    if (!solution)
        return 0.0;
    if (auto *unstructured = dynamic_cast<CUnstructredSolution *>(solution))
        return unstructured->GetValueWith(index, grid);
    return solution->GetValue(index);
}

// With weight 0.25 and source values 8 and 4 the result is 0.25 * 8 + 0.75 * 4 = 5. A missing
// source adds 0 and the weights are not rescaled, so without the second the same read gives 2.
double CInterpUnstructredSolution::GetValue(const qint64 &index)
{
    return m_weight * (m_first ? m_first->GetValue(index) : 0.0)
           + m_complement * (m_second ? m_second->GetValue(index) : 0.0);
}

double CInterpUnstructredSolution::GetValueWith(const qint64 &index, IUnstructuredGridSink *grid)
{
    return m_weight * ValueOf(m_first, index, grid) + m_complement * ValueOf(m_second, index, grid);
}

DVector3D CInterpUnstructredSolution::GetVector(const qint64 &index)
{
    DVector3D out;
    GetVector(index, out);
    return out;
}

void CInterpUnstructredSolution::GetVector(const qint64 &index, DVector3D &out)
{
    DVector3D a;
    DVector3D b;
    if (m_first)
        m_first->GetVector(index, a);
    if (m_second)
        m_second->GetVector(index, b);
    // Blends component by component, so sources with differing components keep them apart.
    out = a * m_weight + b * m_complement;
}
