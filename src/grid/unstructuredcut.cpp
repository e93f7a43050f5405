#include "grid/unstructuredcut.h"

#include "core/debuglog.h"
#include "core/largepages.h"
#include "core/parallelranges.h"
#include "grid/celltypes.h"
#include "grid/grid.h"
#include "grid/drawvariables.h"

#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double ON_PLANE = 1e-9;
constexpr int MAX_CELL_NODES = 8;
constexpr qint64 CLEAR_BLOCK = 1 << 16;

bool OnPlane(double v) { return std::fabs(v) <= ON_PLANE; }

// Vertex key: (A, A) for a node on the plane, (B, B) likewise, else the edge.
CUnstructuredCutWorkspace::SKey KeyOf(qint64 a, qint64 b, double weight)
{
    if (weight == 1.0)
        return {a, a};
    if (weight == 0.0)
        return {b, b};
    return {qMin(a, b), qMax(a, b)};
}

// Nodes on the plane that the current cell or polygon has already used.
class COnPlaneNodes
{
public:
    // True the first time a node is claimed.
    bool Claim(qint64 node)
    {
        for (qint64 n : qAsConst(m_nodes))
            if (n == node)
                return false;
        m_nodes.append(node);
        return true;
    }
    void Clear() { m_nodes.clear(); }

private:
    QVarLengthArray<qint64, MAX_CELL_NODES> m_nodes;
};

// Insertion sort that never leaves the range, whatever the predicate does
// with points that are not in convex position.
template <typename Less>
void GuardedSort(SEdgeCrossing *begin, SEdgeCrossing *end, Less less)
{
    for (SEdgeCrossing *i = begin + 1; i < end; ++i) {
        SEdgeCrossing value = *i;
        SEdgeCrossing *j = i;
        while (j > begin && less(value, *(j - 1))) {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}

// What an edge gives the section: nothing, one of its nodes (on the plane,
// the other end above it), or the crossing inside it.
enum EdgeCut_e { NoPoint, PointA, PointB, Crossing };

EdgeCut_e ClassifyEdge(double va, double vb)
{
    const bool aOn = OnPlane(va);
    const bool bOn = OnPlane(vb);
    if (aOn && bOn)
        return NoPoint;
    if (va * vb < 0.0)
        return aOn ? PointA : bOn ? PointB : Crossing;
    if (aOn && vb > ON_PLANE)
        return PointA;
    if (bOn && va > ON_PLANE)
        return PointB;
    return NoPoint;
}

// Adds the section points of one edge to a polygon's crossings, each on-plane
// node once per polygon.
void CutEdge(const CGrid &grid, qint64 A, qint64 B, double va, double vb, const DVector3D &pa, const DVector3D &pb,
             COnPlaneNodes &onPlane, QVector<SEdgeCrossing> &crossings)
{
    const EdgeCut_e what = ClassifyEdge(va, vb);
    if (what == NoPoint)
        return;
    if (what != Crossing && !onPlane.Claim(what == PointA ? A : B))
        return;
    grid.AddEdgeCrossing(qMakePair(A, B), crossings, va, vb, pa, pb);
}

// Large output lists are asked for large pages before their first touch,
// which on a virtual machine costs far less than a fault per small page.
constexpr size_t LARGE_PAGE = size_t(2) << 20;

} // namespace

void AdviseCutScratch(void *data, size_t bytes)
{
    // Small buffers would only cost a system call.
    if (bytes >= 2 * LARGE_PAGE)
        AdviseLargePages(data, bytes);
}

namespace {

// Sizes a list; room it has to allocate is advised before the resize touches it.
template <typename T>
void SizeList(QVector<T> &list, int size)
{
    if (list.capacity() < size && size_t(size) * sizeof(T) >= 2 * LARGE_PAGE) {
        list.reserve(size);
        AdviseCutScratch(list.data(), size_t(size) * sizeof(T));
    }
    list.resize(size);
}

// Sizes a list whose new elements are all written before anything reads
// them: a large or a new one, or one with room for them, gets the capacity
// SizeList gives it, in a new block whose new elements are not zero-filled.
// That fill is a pass over every new page, on one thread, before the writers
// go over them again. Elements it had are kept.
template <typename T>
void SizeListForWrites(QVector<T> &list, int size)
{
    static_assert(!QTypeInfo<T>::isComplex && std::is_trivially_copyable<T>::value
                      && std::is_trivially_destructible<T>::value,
                  "elements are left unset");
    if (size <= list.size()) {
        SizeList(list, size);
        return;
    }
    // A list of its own with room, as a caller cutting again into emptied
    // lists hands over: it keeps its block, whose pages are already mapped.
    if (list.capacity() >= size && list.isDetached()) {
        // A list is its block's address; the block takes the new size as is.
        static_assert(sizeof(QVector<T>) == sizeof(QTypedArrayData<T> *), "a list holds its block only");
        QTypedArrayData<T> *held = nullptr;
        std::memcpy(static_cast<void *>(&held), static_cast<const void *>(&list), sizeof(held));
        if (held && held->data() == list.constData()) {
            held->size = size;
            return;
        }
    }
    QArrayData::AllocationOptions options = QArrayData::CapacityReserved;
    if (list.capacity() < size && size_t(size) * sizeof(T) < 2 * LARGE_PAGE) {
        // A small list grows as resize grows it, and keeps whether its
        // capacity was reserved; a list without a block has none reserved.
        if (list.capacity() != 0) {
            SizeList(list, size);
            return;
        }
        options = QArrayData::Grow;
    }
    const int capacity = qMax(list.capacity(), size);
    const bool grows = capacity > list.capacity();
    // An empty list's block goes first, so that the new one can take its place.
    if (list.isEmpty())
        list = QVector<T>();
    QTypedArrayData<T> *block = QTypedArrayData<T>::allocate(size_t(capacity), options);
    Q_CHECK_PTR(block);
    if (grows)
        AdviseCutScratch(block->data(), size_t(capacity) * sizeof(T));
    if (!list.isEmpty())
        std::memcpy(static_cast<void *>(block->data()), list.constData(), size_t(list.size()) * sizeof(T));
    block->size = size;
    list = QVector<T>(QArrayDataPointerRef<T>{block});
}

// Runs the phases of one job on the calling thread and the pool's free
// threads, at most the pool's thread count in all. The helpers stay with the
// job from phase to phase: handing work to the pool once per phase costs
// more than a small phase where waking a sleeping thread is slow (virtual
// machines). Items of a phase go to whichever thread asks next; the thread
// that finishes a phase's last item runs its serial step, which gives the
// next phase's item count.
class CPhaseTeam
{
public:
    struct SPhase
    {
        std::function<void(qint64)> item;
        std::function<qint64()> then; // the next phase's item count
    };

    // Runs phases in turn, the first with firstCount items (none: its serial
    // step runs at once), with helpers for the widest phase's items.
    static void Run(const std::vector<SPhase> &phases, qint64 firstCount, qint64 widestCount)
    {
        auto state = std::make_shared<SState>(phases, firstCount);
        QThreadPool *pool = QThreadPool::globalInstance();
        const qint64 helpers = qMin<qint64>(widestCount - 1, pool->maxThreadCount() - 1);
#if defined(__SANITIZE_THREAD__)
        // Under the race detector each helper is a thread of its own: the
        // pool hands work over through locks inside Qt that the detector
        // cannot see, while a thread started and joined shows it the order.
        std::vector<std::thread> threads;
        for (qint64 h = 0; h < helpers; ++h)
            threads.emplace_back([state] { state->Work(); });
        state->Work();
        for (std::thread &thread : threads)
            thread.join();
#else
        for (qint64 h = 0; h < helpers; ++h) {
            // The pool owns a helper it takes; one it refuses is ours to delete.
            std::unique_ptr<CHelper> helper = std::make_unique<CHelper>(state);
            if (!pool->tryStart(helper.get()))
                break;
            helper.release();
        }
        state->Work();
#endif
        if (state->error)
            std::rethrow_exception(state->error);
    }

private:
    struct SState
    {
        SState(const std::vector<SPhase> &jobPhases, qint64 firstCount)
            : phases(jobPhases)
            , phaseCount(int(jobPhases.size()))
            , next(jobPhases.size())
            , done(jobPhases.size())
            , count(jobPhases.size(), 0)
        {
            for (int p = 0; p < phaseCount; ++p) {
                next[size_t(p)].store(0, std::memory_order_relaxed);
                done[size_t(p)].store(0, std::memory_order_relaxed);
            }
            count[0] = firstCount;
            if (firstCount <= 0)
                Finish(0);
        }

        // Takes items until every phase is done.
        void Work()
        {
            for (;;) {
                // The job's phases may be gone once the last one is done.
                const int p = phase.load(std::memory_order_acquire);
                if (p >= phaseCount)
                    return;
                const qint64 item = next[size_t(p)].fetch_add(1, std::memory_order_relaxed);
                if (item >= count[size_t(p)]) {
                    WaitPast(p);
                    continue;
                }
                // An item not yet done keeps the phase, and so the caller, waiting.
                Guarded([&] { phases[size_t(p)].item(item); });
                if (done[size_t(p)].fetch_add(1, std::memory_order_acq_rel) + 1 == count[size_t(p)])
                    Finish(p);
            }
        }

        // Runs the serial steps from phase p on and opens the next phase with items.
        void Finish(int p)
        {
            for (;; ++p) {
                qint64 nextCount = 0;
                Guarded([&] { nextCount = phases[size_t(p)].then(); });
                if (failed.load(std::memory_order_relaxed) || p + 1 >= phaseCount) {
                    Publish(phaseCount);
                    return;
                }
                if (nextCount > 0) {
                    count[size_t(p + 1)] = nextCount;
                    Publish(p + 1);
                    return;
                }
            }
        }

        void Publish(int p)
        {
            phase.store(p, std::memory_order_release);
            std::unique_lock<std::mutex> lock(mutex);
            const bool anyAsleep = sleepers > 0;
            lock.unlock();
            if (anyAsleep)
                wake.notify_all();
        }

        // Spins a little for the phase to move on (most waits are short),
        // then yields to other work on its core for a while, and only then
        // sleeps: waking a sleeping thread costs a virtual machine about a
        // tenth of a millisecond, a large part of a cut.
        void WaitPast(int p)
        {
            const auto start = std::chrono::steady_clock::now();
            const auto spinUntil = start + std::chrono::microseconds(50);
            const auto yieldUntil = start + std::chrono::microseconds(1000);
            for (int spin = 1;; ++spin) {
                if (phase.load(std::memory_order_acquire) != p)
                    return;
                SpinPause();
                if (spin % 64 == 0) {
                    const auto now = std::chrono::steady_clock::now();
                    if (now > yieldUntil)
                        break;
                    if (now > spinUntil)
                        std::this_thread::yield();
                }
            }
            std::unique_lock<std::mutex> lock(mutex);
            ++sleepers;
            wake.wait(lock, [&] { return phase.load(std::memory_order_acquire) != p; });
            --sleepers;
        }

        template <typename Call>
        void Guarded(Call call)
        {
            try {
                call();
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!error)
                    error = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }

        const std::vector<SPhase> &phases;
        const int phaseCount;
        std::atomic<int> phase{0};
        std::vector<std::atomic<qint64>> next;
        std::vector<std::atomic<qint64>> done;
        std::vector<qint64> count; // written before its phase opens
        std::atomic<bool> failed{false};
        std::exception_ptr error;
        std::mutex mutex;
        std::condition_variable wake;
        int sleepers = 0;
    };

    // Joins the job when the pool runs it; one that starts after the job
    // ended finds nothing to do.
    class CHelper : public QRunnable
    {
    public:
        explicit CHelper(std::shared_ptr<SState> state) : m_state(std::move(state)) {}
        void run() override { m_state->Work(); }

    private:
        std::shared_ptr<SState> m_state;
    };
};

// Fetches a line that is about to be written, taken from other cores at
// once instead of shared first and claimed later. x86-64 processors without
// the hint run it as a no-op.
inline void PrefetchForWrite(const void *p)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char *>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

// Writes an element of an output list, with Stream past the caches: when
// another thread zeroed the lists, a plain store first fetches each line
// from that core, a streaming one only invalidates it. EndStreamWrites
// makes the writes visible before the thread reports its item done.
template <bool Stream, typename T>
inline void WriteElement(T *to, const T &value)
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (!Stream) {
        *to = value;
        return;
    }
    static_assert(sizeof(T) % sizeof(long long) == 0 && alignof(T) >= alignof(long long), "written in 8-byte words");
    long long words[sizeof(T) / sizeof(long long)];
    std::memcpy(words, &value, sizeof(T));
    for (size_t w = 0; w < sizeof(T) / sizeof(long long); ++w)
        _mm_stream_si64(reinterpret_cast<long long *>(to) + w, words[w]);
#else
    *to = value;
#endif
}

inline void EndStreamWrites()
{
#if defined(__x86_64__) && defined(__SSE2__)
    _mm_sfence();
#endif
}

size_t KeyHash(const CUnstructuredCutWorkspace::SKey &key)
{
    size_t h = size_t(quint64(key.a) * 0x9E3779B97F4A7C15ull
                      ^ (quint64(key.b) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full);
    return h ^ (h >> 29);
}

} // namespace

struct CUnstructuredPlaneCut::SCellContext
{
    const SCellRecord *records = nullptr;
    qint64 typeOfCode[CGNS_ELEMENT_CODE_COUNT];
    qint64 pointCount = 0; // points 0 .. pointCount - 1 are read straight from the source arrays
    const qint64 *nodeCounts = nullptr;
    const qint64 *edgeCounts = nullptr;
    const QVector<QVector<qint64>> *edgeTable = nullptr;
    qint64 cellCount = 0;
    CUnstructuredCutWorkspace::SRunBox *boxes = nullptr;    // one per run of BoxCells cells
    CUnstructuredCutWorkspace::SRunBox *blocks = nullptr;   // one per BlockRuns runs
    CUnstructuredCutWorkspace::SGroupBox *groups = nullptr; // one per GroupRuns runs
    bool useBoxes = false;   // the boxes are those of this geometry
    bool buildBoxes = false; // the boxes are filled by this cut
    const quint8 *sides = nullptr; // the plane sides of points 0 .. pointCount - 1, when cells are classified by them

    qint64 TypeOf(int code) const
    {
        return code >= 0 && code < CGNS_ELEMENT_CODE_COUNT ? typeOfCode[code] : qint64(CELL_NODE);
    }
};

CUnstructuredPlaneCut::CUnstructuredPlaneCut(const CGrid &crossingGrid, const double plane[4],
                                             const SCutPointSource &source, qint64 rangeCells)
    : m_grid(crossingGrid)
    , m_plane{plane[0], plane[1], plane[2], plane[3]}
    , m_source(source)
    , m_rangeCells(qMax<qint64>(rangeCells, 1))
{
}

DVector3D CUnstructuredPlaneCut::Point(qint64 node) const
{
    if (m_source.x && node >= 0 && node < m_source.count)
        return DVector3D(m_source.x[node], m_source.y[node], m_source.z[node]);
    DVector3D p;
    if (m_source.grid)
        m_source.grid->GetCoordinates(node, p);
    return p;
}

qint64 CUnstructuredPlaneCut::CellPolygon(const SCellContext &context, const SCellRecord &record, qint64 type,
                                          const SCellNodes &cell, std::vector<SEdgeCrossing> &crossings) const
{
    static_assert(sizeof(cell.value) / sizeof(double) == MAX_CELL_NODES, "a cell's nodes are kept up to MAX_CELL_NODES");
    const qint64 edgeCount = context.edgeCounts[type];
    // A record shorter than its type has no usable edges.
    if (edgeCount == 0 || record.nodeCount < context.nodeCounts[type])
        return 0;
    const qint64 *node = cell.node;
    const double *value = cell.value;
    const DVector3D *point = cell.point;
    const size_t first = crossings.size();
    qint64 claimed[2 * MAX_CELL_NODES];
    int claimedCount = 0;
    const QVector<qint64> &edges = (*context.edgeTable)[int(type)];
    for (int e = 0; e + 1 < edges.size(); e += 2) {
        const int a = int(edges[e]);
        const int b = int(edges[e + 1]);
        const EdgeCut_e what = ClassifyEdge(value[a], value[b]);
        if (what == NoPoint)
            continue;
        if (what != Crossing) {
            // Each on-plane node once per cell.
            const qint64 on = what == PointA ? node[a] : node[b];
            if (std::find(claimed, claimed + claimedCount, on) != claimed + claimedCount)
                continue;
            claimed[claimedCount++] = on;
        }
        crossings.push_back(m_grid.EdgeCrossing(node[a], node[b], value[a], value[b], point[a], point[b]));
    }
    const qint64 count = qint64(crossings.size() - first);
    if (count >= 3) {
        SEdgeCrossing *polygon = crossings.data() + first;
        const SEdgeCrossingContext order{polygon[0].point, DVector3D(m_plane[0], m_plane[1], m_plane[2])};
        GuardedSort(polygon + 1, polygon + count, [&order](const SEdgeCrossing &p, const SEdgeCrossing &q) {
            return EdgeCrossingAngleLess(order, p, q);
        });
    }
    return count;
}

namespace {

// Grows a cell box by the nodes of a run of cells. Nodes the box cannot see
// (outside the arrays) make it unbounded, so that its run is always scanned.
class CBoxBuilder
{
public:
    void Add(double x, double y, double z)
    {
        // NaN coordinates are left out: their plane values are NaN, which
        // classify as neither side, whatever the box says. The bounds are
        // single variables so that they stay in registers.
        if (x < m_loX)
            m_loX = x;
        if (x > m_hiX)
            m_hiX = x;
        if (y < m_loY)
            m_loY = y;
        if (y > m_hiY)
            m_hiY = y;
        if (z < m_loZ)
            m_loZ = z;
        if (z > m_hiZ)
            m_hiZ = z;
    }
    void MakeUnbounded() { m_unbounded = true; }
    CUnstructuredCutWorkspace::SCellBox Result() const
    {
        CUnstructuredCutWorkspace::SCellBox box;
        const float inf = std::numeric_limits<float>::infinity();
        const double lows[3] = {m_loX, m_loY, m_loZ};
        const double highs[3] = {m_hiX, m_hiY, m_hiZ};
        for (int a = 0; a < 3; ++a) {
            if (m_unbounded) {
                box.lo[a] = -inf;
                box.hi[a] = inf;
                continue;
            }
            // Rounded outwards: the float box holds the double one.
            float lo = float(lows[a]);
            if (double(lo) > lows[a])
                lo = std::nextafter(lo, -inf);
            float hi = float(highs[a]);
            if (double(hi) < highs[a])
                hi = std::nextafter(hi, inf);
            box.lo[a] = lo;
            box.hi[a] = hi;
        }
        return box;
    }

private:
    static constexpr double Inf = std::numeric_limits<double>::infinity();
    double m_loX = Inf, m_loY = Inf, m_loZ = Inf;
    double m_hiX = -Inf, m_hiY = -Inf, m_hiZ = -Inf;
    bool m_unbounded = false;
};

} // namespace

namespace {

using SRunBox = CUnstructuredCutWorkspace::SRunBox;
constexpr quint16 RUN_STEPS = CUnstructuredCutWorkspace::RunSteps;

bool IsBoundedBox(const CUnstructuredCutWorkspace::SCellBox &box)
{
    for (int a = 0; a < 3; ++a)
        if (!(std::isfinite(box.lo[a]) && std::isfinite(box.hi[a]) && box.lo[a] <= box.hi[a]))
            return false;
    return true;
}

bool IsOpenRun(const SRunBox &box) { return box.lo[0] > box.hi[0]; }

SRunBox OpenRun() { return {{RUN_STEPS, RUN_STEPS, RUN_STEPS}, {0, 0, 0}}; }

// The steps of a group's frame along one axis: step k stands for
// lo + k * size, the last one for hi itself, so no step leaves the frame.
class CFrameSteps
{
public:
    CFrameSteps(float lo, float hi) : m_lo(lo), m_hi(hi), m_size((double(hi) - double(lo)) / RUN_STEPS) {}
    double At(quint16 k) const { return k == RUN_STEPS ? m_hi : m_lo + double(k) * m_size; }
    double Size() const { return m_size; }
    // A step at or below v, for lo <= v.
    quint16 Below(double v) const
    {
        if (!(m_size > 0.0))
            return 0;
        qint64 k = qBound<qint64>(0, qint64(std::floor((v - m_lo) / m_size)), RUN_STEPS);
        while (k > 0 && At(quint16(k)) > v)
            --k;
        return quint16(k);
    }
    // A step at or above v, for v <= hi.
    quint16 Above(double v) const
    {
        if (!(m_size > 0.0))
            return v <= m_lo ? 0 : RUN_STEPS;
        qint64 k = qBound<qint64>(0, qint64(std::ceil((v - m_lo) / m_size)), RUN_STEPS);
        while (k < RUN_STEPS && At(quint16(k)) < v)
            ++k;
        return quint16(k);
    }

private:
    double m_lo;
    double m_hi;
    double m_size;
};

} // namespace

inline bool CUnstructuredPlaneCut::BoxOnOneSide(const CUnstructuredCutWorkspace::SCellBox &box) const
{
    const double boxLo[3] = {box.lo[0], box.lo[1], box.lo[2]};
    const double boxHi[3] = {box.hi[0], box.hi[1], box.hi[2]};
    // Bounds of the plane value over the box, and the size of the terms that
    // rounding scales with.
    double lo = m_plane[3], hi = m_plane[3], size = std::fabs(m_plane[3]);
    for (int a = 0; a < 3; ++a) {
        const double c = m_plane[a];
        if (c == 0.0)
            continue;
        const double p = c * boxLo[a];
        const double q = c * boxHi[a];
        lo += std::min(p, q);
        hi += std::max(p, q);
        size += std::max(std::fabs(p), std::fabs(q));
    }
    // The margin is far above the rounding of either the bounds or a node's
    // own value, so a node's value has the sign the bounds say; any NaN or
    // infinity of an unbounded box fails both tests.
    const double margin = 1e-12 * size;
    return lo - margin > 0.0 || hi + margin < 0.0;
}

void CUnstructuredPlaneCut::ClassifyPoints(qint64 begin, qint64 end, quint8 *sides) const
{
    const double *x = m_source.x, *y = m_source.y, *z = m_source.z;
    const double a = m_plane[0], b = m_plane[1], c = m_plane[2], d = m_plane[3];
    for (qint64 n = begin; n < end; ++n) {
        // The formula of the cell scan, so that both see the same doubles.
        const double v = a * x[n] + b * y[n] + c * z[n] + d;
        sides[n] = quint8((v <= 0.0 ? 1 : 0) | (v >= 0.0 ? 2 : 0));
    }
}

template <bool BuildBox, bool UseSides>
void CUnstructuredPlaneCut::ScanCells(const SCellContext &context, qint64 begin, qint64 end,
                                      CUnstructuredCutWorkspace::SRange &range,
                                      CUnstructuredCutWorkspace::SCellBox *box) const
{
    static_assert(!(BuildBox && UseSides), "a box needs every node's point");
    const double *x = m_source.x, *y = m_source.y, *z = m_source.z;
    const double a = m_plane[0], b = m_plane[1], c = m_plane[2], d = m_plane[3];
    const qint64 pointCount = context.pointCount;
    const quint8 *sides = context.sides;
    CBoxBuilder bounds;
    for (qint64 cell = begin; cell < end; ++cell) {
        const SCellRecord &record = context.records[cell];
        if (!record.nodes || record.nodeCount <= 0)
            continue;
        bool negative = false;
        bool positive = false;
        SCellNodes nodes;
        if (UseSides) {
            // Most cells are not crossed: one byte per node tells.
            unsigned side = 0;
            for (qint32 i = 0; i < record.nodeCount; ++i) {
                const qint64 n = record.nodes[i] + record.nodeOffset;
                if (n >= 0 && n < pointCount) {
                    side |= sides[n];
                } else {
                    const double v = Value(Point(n));
                    side |= (v <= 0.0 ? 1u : 0u) | (v >= 0.0 ? 2u : 0u);
                }
            }
            negative = (side & 1u) != 0;
            positive = (side & 2u) != 0;
        }
        // The nodes a crossed cell's polygon uses, kept as read here; a scan
        // that builds boxes reads every cell, few of them crossed, and reads
        // the nodes of those again instead.
        for (qint32 i = 0; !UseSides && i < record.nodeCount; ++i) {
            const qint64 n = record.nodes[i] + record.nodeOffset;
            DVector3D p;
            double v;
            if (n >= 0 && n < pointCount) {
                // Worked out where it is needed: the scan reads only the
                // nodes of the runs the plane may cross.
                p = DVector3D(x[n], y[n], z[n]);
                v = a * p.x + b * p.y + c * p.z + d;
                if (BuildBox)
                    bounds.Add(p.x, p.y, p.z);
            } else {
                p = Point(n);
                v = Value(p);
                if (BuildBox)
                    bounds.MakeUnbounded();
            }
            if (!BuildBox && i < MAX_CELL_NODES) {
                nodes.node[i] = n;
                nodes.point[i] = p;
                nodes.value[i] = v;
            }
            negative |= v <= 0.0;
            positive |= v >= 0.0;
        }
        if (!negative || !positive)
            continue;
        const qint64 type = context.TypeOf(record.elementType);
        range.edges += context.edgeCounts[type];
        if (BuildBox || UseSides) {
            for (qint32 i = 0; i < qMin(record.nodeCount, qint32(MAX_CELL_NODES)); ++i) {
                const qint64 n = record.nodes[i] + record.nodeOffset;
                const DVector3D p = n >= 0 && n < pointCount ? DVector3D(x[n], y[n], z[n]) : Point(n);
                nodes.node[i] = n;
                nodes.point[i] = p;
                nodes.value[i] = a * p.x + b * p.y + c * p.z + d;
            }
        }
        {
            // The staged crossings' next lines, last written by another core
            // in the last cut, are claimed before the polygon's stores need them.
            const quintptr end = quintptr(range.crossings.data() + range.crossings.size());
            const quintptr room = quintptr(range.crossings.data() + range.crossings.capacity());
            for (quintptr ahead = 384; ahead <= 512 && end + ahead < room; ahead += 64)
                PrefetchForWrite(reinterpret_cast<const void *>(end + ahead));
        }
        const qint64 count = CellPolygon(context, record, type, nodes, range.crossings);
        if (count < 3) {
            range.crossings.resize(range.crossings.size() - size_t(count));
            continue;
        }
        range.cells.push_back({cell, count});
        range.vertices += count;
        range.triangles += count - 2;
    }
    if (BuildBox)
        *box = bounds.Result();
}

void CUnstructuredPlaneCut::BuildGroupBoxes(const SCellContext &context, qint64 group,
                                            CUnstructuredCutWorkspace::SRange &range) const
{
    constexpr qint64 runCells = CUnstructuredCutWorkspace::BoxCells;
    constexpr qint64 groupRuns = CUnstructuredCutWorkspace::GroupRuns;
    const qint64 firstRun = group * groupRuns;
    const qint64 runCount = qMin(groupRuns, (context.cellCount + runCells - 1) / runCells - firstRun);
    CUnstructuredCutWorkspace::SCellBox runBoxes[groupRuns];
    bool bounded[groupRuns];
    const float inf = std::numeric_limits<float>::infinity();
    CUnstructuredCutWorkspace::SCellBox frame{{inf, inf, inf}, {-inf, -inf, -inf}};
    bool anyBounded = false, anyOpen = false;
    for (qint64 i = 0; i < runCount; ++i) {
        const qint64 begin = (firstRun + i) * runCells;
        ScanCells<true, false>(context, begin, qMin(begin + runCells, context.cellCount), range, &runBoxes[i]);
        bounded[i] = IsBoundedBox(runBoxes[i]);
        if (!bounded[i]) {
            anyOpen = true;
            continue;
        }
        anyBounded = true;
        for (int a = 0; a < 3; ++a) {
            frame.lo[a] = std::min(frame.lo[a], runBoxes[i].lo[a]);
            frame.hi[a] = std::max(frame.hi[a], runBoxes[i].hi[a]);
        }
    }
    CUnstructuredCutWorkspace::SGroupBox &kept = context.groups[group];
    kept.frame = frame;
    if (!anyBounded) {
        kept.state = CUnstructuredCutWorkspace::OpenGroup;
        return;
    }
    kept.state = anyOpen ? CUnstructuredCutWorkspace::GroupWithOpenRuns : CUnstructuredCutWorkspace::ClosedGroup;
    const CFrameSteps steps[3] = {{frame.lo[0], frame.hi[0]}, {frame.lo[1], frame.hi[1]}, {frame.lo[2], frame.hi[2]}};
    for (qint64 i = 0; i < runCount; ++i) {
        SRunBox &box = context.boxes[firstRun + i];
        if (!bounded[i]) {
            box = OpenRun();
            continue;
        }
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = steps[a].Below(runBoxes[i].lo[a]);
            box.hi[a] = steps[a].Above(runBoxes[i].hi[a]);
        }
    }
    // Steps grow with their number: a block's steps hold its runs' steps.
    constexpr qint64 blockRuns = CUnstructuredCutWorkspace::BlockRuns;
    static_assert(groupRuns % blockRuns == 0, "a group holds whole blocks");
    for (qint64 first = 0; first < runCount; first += blockRuns) {
        SRunBox block{{RUN_STEPS, RUN_STEPS, RUN_STEPS}, {0, 0, 0}};
        bool open = false;
        for (qint64 i = first; i < qMin(first + blockRuns, runCount); ++i) {
            const SRunBox &box = context.boxes[firstRun + i];
            open |= !bounded[i];
            for (int a = 0; a < 3; ++a) {
                block.lo[a] = std::min(block.lo[a], box.lo[a]);
                block.hi[a] = std::max(block.hi[a], box.hi[a]);
            }
        }
        context.blocks[(firstRun + first) / blockRuns] = open ? OpenRun() : block;
    }
}

void CUnstructuredPlaneCut::ScanRange(const SCellContext &context, CUnstructuredCutWorkspace::SRange &range) const
{
    constexpr qint64 runCells = CUnstructuredCutWorkspace::BoxCells;
    constexpr qint64 groupCells = runCells * CUnstructuredCutWorkspace::GroupRuns;
    if (context.buildBoxes) {
        for (qint64 cell = range.begin; cell < range.end;) {
            const qint64 group = cell / groupCells;
            const qint64 groupBegin = group * groupCells;
            const qint64 groupEnd = qMin(groupBegin + groupCells, context.cellCount);
            const qint64 stop = qMin(groupEnd, range.end);
            // A group split between ranges is left open: no range sees all of it.
            if (groupBegin >= range.begin && groupEnd <= range.end) {
                BuildGroupBoxes(context, group, range);
            } else {
                if (groupBegin >= range.begin)
                    context.groups[group].state = CUnstructuredCutWorkspace::OpenGroup;
                ScanCells<false, false>(context, cell, stop, range, nullptr);
            }
            cell = stop;
        }
        return;
    }
    if (context.sides) {
        // Records and node lists are read in order; the sides stay in cache.
        ScanCells<false, true>(context, range.begin, range.end, range, nullptr);
        return;
    }
    // The runs to scan, in cell order: every run without boxes, else the runs
    // of the groups the plane may cross whose box the plane may cross. A box
    // holds the nodes of all its cells, whichever ranges they fall in.
    std::vector<qint64> &runs = range.runs;
    runs.clear();
    const qint64 firstRun = range.begin / runCells;
    const qint64 endRun = (range.end + runCells - 1) / runCells;
    for (qint64 group = range.begin / groupCells; group * groupCells < range.end; ++group) {
        if (context.useBoxes)
            PrefetchBoxes(context, group + 2);
        const qint64 groupFirst = qMax(firstRun, group * CUnstructuredCutWorkspace::GroupRuns);
        const qint64 groupEnd = qMin(endRun, (group + 1) * CUnstructuredCutWorkspace::GroupRuns);
        const CUnstructuredCutWorkspace::SGroupBox *kept = context.useBoxes ? context.groups + group : nullptr;
        if (!kept || kept->state == CUnstructuredCutWorkspace::OpenGroup) {
            for (qint64 run = groupFirst; run < groupEnd; ++run)
                runs.push_back(run);
            continue;
        }
        if (kept->state == CUnstructuredCutWorkspace::ClosedGroup && BoxOnOneSide(kept->frame))
            continue;
        // The test of BoxOnOneSide on each run box, with the margin of the
        // frame, which holds the run boxes: larger, so never less safe. The
        // plane value at a step's corner is taken as the value at the
        // frame's low corner plus the steps times the value of one step:
        // that differs from the value at the step's point by a few roundings
        // of the frame's terms, far below the margin.
        const CUnstructuredCutWorkspace::SCellBox &frame = kept->frame;
        double size = std::fabs(m_plane[3]);
        double base = m_plane[3];
        double slope[3];
        for (int a = 0; a < 3; ++a) {
            const double c = m_plane[a];
            size += std::fabs(c) * std::max(std::fabs(double(frame.lo[a])), std::fabs(double(frame.hi[a])));
            base += c * double(frame.lo[a]);
            slope[a] = c * CFrameSteps(frame.lo[a], frame.hi[a]).Size();
        }
        const double margin = 1e-12 * size;
        auto onOneSide = [&](const SRunBox &box) {
            if (IsOpenRun(box))
                return false;
            double lo = base, hi = base;
            for (int a = 0; a < 3; ++a) {
                const double p = slope[a] * double(box.lo[a]);
                const double q = slope[a] * double(box.hi[a]);
                lo += std::min(p, q);
                hi += std::max(p, q);
            }
            return lo - margin > 0.0 || hi + margin < 0.0;
        };
        constexpr qint64 blockRuns = CUnstructuredCutWorkspace::BlockRuns;
        for (qint64 block = groupFirst / blockRuns; block * blockRuns < groupEnd; ++block) {
            if (onOneSide(context.blocks[block]))
                continue;
            const qint64 blockEnd = qMin(groupEnd, (block + 1) * blockRuns);
            for (qint64 run = qMax(groupFirst, block * blockRuns); run < blockEnd; ++run)
                if (!onOneSide(context.boxes[run]))
                    runs.push_back(run);
        }
    }
    // The runs left are scattered through memory: their records, node lists
    // and coordinates are fetched a few runs ahead of the scan.
    const qint64 count = qint64(runs.size());
    for (qint64 k = 0; k < count; ++k) {
        if (k + 8 < count)
            PrefetchRecords(context, runs[size_t(k + 8)]);
        if (k + 4 < count)
            PrefetchNodes(context, runs[size_t(k + 4)]);
        if (k + 2 < count)
            PrefetchPoints(context, runs[size_t(k + 2)]);
        const qint64 runBegin = runs[size_t(k)] * runCells;
        const qint64 begin = qMax(runBegin, range.begin);
        const qint64 end = qMin(qMin(runBegin + runCells, context.cellCount), range.end);
        ScanCells<false, false>(context, begin, end, range, nullptr);
    }
}

void CUnstructuredPlaneCut::PrefetchBoxes(const SCellContext &context, qint64 group) const
{
    // A group's boxes lie together: its frame, its block boxes and its run
    // boxes, each read in turn by the group test, the block tests and the
    // run tests of the blocks the plane may cross. Read group after group
    // but with gaps, they are fetched a little ahead of the tests.
    constexpr qint64 groupRuns = CUnstructuredCutWorkspace::GroupRuns;
    constexpr qint64 blockRuns = CUnstructuredCutWorkspace::BlockRuns;
    const qint64 runCount = (context.cellCount + CUnstructuredCutWorkspace::BoxCells - 1) / CUnstructuredCutWorkspace::BoxCells;
    const qint64 firstRun = group * groupRuns;
    if (firstRun >= runCount)
        return;
    const qint64 endRun = qMin(firstRun + groupRuns, runCount);
    __builtin_prefetch(context.groups + group);
    const char *blocksFrom = reinterpret_cast<const char *>(context.blocks + firstRun / blockRuns);
    const char *blocksTo = reinterpret_cast<const char *>(context.blocks + (endRun + blockRuns - 1) / blockRuns);
    for (const char *p = blocksFrom; p < blocksTo; p += 64)
        __builtin_prefetch(p);
    const char *boxesFrom = reinterpret_cast<const char *>(context.boxes + firstRun);
    const char *boxesTo = reinterpret_cast<const char *>(context.boxes + endRun);
    for (const char *p = boxesFrom; p < boxesTo; p += 64)
        __builtin_prefetch(p);
}

void CUnstructuredPlaneCut::PrefetchRecords(const SCellContext &context, qint64 run) const
{
    constexpr qint64 runCells = CUnstructuredCutWorkspace::BoxCells;
    const qint64 begin = run * runCells;
    const qint64 end = qMin(begin + runCells, context.cellCount);
    const char *first = reinterpret_cast<const char *>(context.records + begin);
    const char *last = reinterpret_cast<const char *>(context.records + end);
    for (const char *p = first; p < last; p += 64)
        __builtin_prefetch(p);
}

void CUnstructuredPlaneCut::PrefetchNodes(const SCellContext &context, qint64 run) const
{
    constexpr qint64 runCells = CUnstructuredCutWorkspace::BoxCells;
    const qint64 begin = run * runCells;
    const qint64 end = qMin(begin + runCells, context.cellCount);
    const SCellRecord &first = context.records[begin];
    const SCellRecord &last = context.records[end - 1];
    const char *from = reinterpret_cast<const char *>(first.nodes);
    const char *to = reinterpret_cast<const char *>(last.nodes + qMax(last.nodeCount, 0));
    if (first.nodes && last.nodes && to > from && to - from <= 4096) {
        for (const char *p = from; p < to; p += 64)
            __builtin_prefetch(p);
        return;
    }
    for (qint64 cell = begin; cell < end; ++cell)
        __builtin_prefetch(context.records[cell].nodes);
}

void CUnstructuredPlaneCut::PrefetchPoints(const SCellContext &context, qint64 run) const
{
    constexpr qint64 runCells = CUnstructuredCutWorkspace::BoxCells;
    const qint64 begin = run * runCells;
    const qint64 end = qMin(begin + runCells, context.cellCount);
    quint64 lastLine = ~quint64(0);
    for (qint64 cell = begin; cell < end; ++cell) {
        const SCellRecord &record = context.records[cell];
        if (!record.nodes)
            continue;
        const qint32 nodes = qMin(record.nodeCount, qint32(MAX_CELL_NODES));
        for (qint32 i = 0; i < nodes; ++i) {
            const quint64 n = quint64(record.nodes[i] + record.nodeOffset);
            if (n >= quint64(context.pointCount))
                continue;
            // Neighbouring cells share most lines of the coordinates; each is asked for once in a row.
            if (n / 8 != lastLine) {
                lastLine = n / 8;
                __builtin_prefetch(m_source.x + n);
                __builtin_prefetch(m_source.y + n);
                __builtin_prefetch(m_source.z + n);
            }
        }
    }
}

void CUnstructuredPlaneCut::CutCells(const SCellRecord *records, qint64 cellCount, CUnstructuredCutWorkspace &work,
                                     SCutOutput &out) const
{
    // A copy of the type map as a flat table: lookups never touch the shared one.
    SCellContext context;
    context.records = records;
    const QHash<int, qint64> map = GetCgnsCellTypeMap();
    for (int code = 0; code < CGNS_ELEMENT_CODE_COUNT; ++code)
        context.typeOfCode[code] = map.value(code, CELL_NODE);
    context.nodeCounts = GetCellNodeCounts().constData();
    context.edgeCounts = GetCellEdgeCounts().constData();
    context.edgeTable = &GetCellEdgeTable();
    if (!records)
        cellCount = 0;
    context.cellCount = cellCount;

    // Pass 1: the crossed cells of each range and the room their polygons need.
    context.pointCount = m_source.x ? m_source.count : 0;

    // Cell boxes: built by the second cut of this geometry, used by later ones.
    CUnstructuredCutWorkspace::SBoxSource boxSource;
    boxSource.stamp = m_source.geometryStamp;
    boxSource.records = records;
    boxSource.cells = cellCount;
    boxSource.x = m_source.x;
    boxSource.y = m_source.y;
    boxSource.z = m_source.z;
    boxSource.points = context.pointCount;
    const qint64 boxCount = (cellCount + CUnstructuredCutWorkspace::BoxCells - 1) / CUnstructuredCutWorkspace::BoxCells;
    if (boxSource.stamp != 0 && m_source.x && boxCount > 0) {
        context.useBoxes = work.boxSource == boxSource && work.boxCount == boxCount;
        if (!context.useBoxes && work.seenSource == boxSource) {
            // Every group is written by the range that holds its first cell.
            constexpr qint64 blockRuns = CUnstructuredCutWorkspace::BlockRuns;
            constexpr qint64 groupRuns = CUnstructuredCutWorkspace::GroupRuns;
            work.boxes.Grow(boxCount);
            work.blocks.Grow((boxCount + blockRuns - 1) / blockRuns);
            work.groups.Grow((boxCount + groupRuns - 1) / groupRuns);
            work.boxCount = boxCount;
            work.boxSource = CUnstructuredCutWorkspace::SBoxSource();
            context.buildBoxes = true;
        } else if (!context.useBoxes) {
            work.seenSource = boxSource;
        }
        context.boxes = work.boxes.data();
        context.blocks = work.blocks.data();
        context.groups = work.groups.data();
    }
    // Without boxes to use or to build, cells are classified by the plane
    // sides of their points, found first.
    qint64 sideBlocks = 0;
    if (!context.useBoxes && !context.buildBoxes && context.pointCount > 0 && cellCount > 0) {
        work.sides.Grow(context.pointCount);
        context.sides = work.sides.data();
        sideBlocks = (context.pointCount + CLEAR_BLOCK - 1) / CLEAR_BLOCK;
    }
    // The last cells go in quarter ranges: threads take ranges in order, and
    // small last ones leave less for the others to wait for at a phase's end.
    const qint64 tailRangeCells = qMax<qint64>(1, m_rangeCells / 4);
    const qint64 fullRanges = qMax<qint64>(0, cellCount - 4 * m_rangeCells) / m_rangeCells;
    const qint64 tailBegin = fullRanges * m_rangeCells;
    const qint64 rangeCount = fullRanges + (cellCount - tailBegin + tailRangeCells - 1) / tailRangeCells;
    if (qint64(work.ranges.size()) < rangeCount)
        work.ranges.resize(size_t(rangeCount));
    for (qint64 r = 0; r < rangeCount; ++r) {
        CUnstructuredCutWorkspace::SRange &range = work.ranges[size_t(r)];
        range.begin = r < fullRanges ? r * m_rangeCells : tailBegin + (r - fullRanges) * tailRangeCells;
        range.end = qMin(cellCount, range.begin + (r < fullRanges ? m_rangeCells : tailRangeCells));
        range.edges = range.vertices = range.triangles = 0;
        range.cells.clear();
        range.crossings.clear();
    }
    const auto ranges = work.ranges.begin();

    // What the serial steps between the phases find out.
    const qint64 firstPolygon = out.polygons->Count();
    const qint64 firstIndex = out.polygons->IndexCount();
    const int firstTriangle = out.triangles->size();
    const bool wantOwned = out.ownedIndices != nullptr;
    // One thread runs every item in turn: it writes lists it zeroed itself,
    // still in its caches.
    const bool oneThread = rangeCount <= 1 || QThreadPool::globalInstance()->maxThreadCount() <= 1;
    const bool streamWrites = !oneThread;
    qint64 vertexTotal = 0, polygonTotal = 0, triangleTotal = 0;
    bool dropped = false; // the cut was too large to hand over
    qint64 slotClearBlocks = 0;
    qint64 keyRanges = 0; // ranges whose keys go into the set, or whose owned vertices are found, alongside the sizing
    // With every key entered during the scan, the ranges find their owned
    // vertices beside the sizing and write them out beside their polygons.
    bool ownedEarly = false;
    qint64 *ownedOut = nullptr;

    // A range enters its first vertices into the shared key set as soon as
    // it has scanned, while its crossings are in its core's caches, when the
    // last cut left the set clear; the set then keeps its size, and a range
    // that would fill it more than 80 % leaves the entering to a later
    // phase, after the set has grown and been cleared.
    qint64 maxEdges = 1;
    for (const qint64 edges : GetCellEdgeCounts())
        maxEdges = qMax(maxEdges, edges);
    for (const QVector<qint64> &edges : GetCellEdgeTable())
        maxEdges = qMax(maxEdges, qint64(edges.size() / 2));
    const SVertexCode code = VertexCodeFor(rangeCount, qMin(m_rangeCells, qMax<qint64>(cellCount, 1)), maxEdges);
    bool enterInScan = false;
    size_t keyMask = 0;
    qint64 keyRoom = 0;
    std::atomic<qint64> keysReserved{0};
    if (wantOwned) {
        const qint64 slotCount = work.keySlots.size();
        enterInScan = work.keySlotsClear && slotCount > 0;
        if (enterInScan) {
            keyMask = size_t(slotCount) - 1;
            keyRoom = slotCount - slotCount / 5;
        }
        // Left set again only once every slot this cut takes is free again.
        work.keySlotsClear = false;
    }
    DVector3D *points = nullptr;
    IVector3D *firstEnds = nullptr;
    IVector3D *secondEnds = nullptr;
    double *weights = nullptr;
    qint64 *polygonIndices = nullptr; // the polygons' vertices, from the cut's first
    qint64 *polygonEnds = nullptr;    // the end offset of each polygon of the cut
    IVector3D *triangles = nullptr;
    constexpr qint64 sizedLists = 6;

    std::vector<CPhaseTeam::SPhase> phases(5);
    // The plane sides of the points, when the cells are classified by them.
    phases[0].item = [&](qint64 block) {
        if (block < sideBlocks)
            ClassifyPoints(block * CLEAR_BLOCK, qMin((block + 1) * CLEAR_BLOCK, context.pointCount), work.sides.data());
    };
    phases[0].then = [&]() -> qint64 { return rangeCount; };
    // Pass 1: the crossed cells of each range and the room their polygons need.
    phases[1].item = [&](qint64 r) {
        CUnstructuredCutWorkspace::SRange &range = ranges[r];
        ScanRange(context, range);
        range.keysEntered = false;
        if (!wantOwned)
            return;
        KeyRange(range);
        if (!enterInScan)
            return;
        const qint64 firsts = qint64(range.firstVertices.size());
        if (keysReserved.fetch_add(firsts, std::memory_order_relaxed) + firsts > keyRoom)
            return;
        EnterKeys(work, keyMask, code, r);
        range.keysEntered = true;
    };
    phases[1].then = [&]() -> qint64 {
        if (context.buildBoxes)
            work.boxSource = boxSource;
        // Where each range writes, as a single pass in cell order would number them.
        qint64 edges = 0;
        for (auto range = ranges; range != ranges + rangeCount; ++range) {
            range->vertexBase = vertexTotal;
            range->polygonBase = polygonTotal;
            range->triangleBase = triangleTotal;
            edges += range->edges;
            vertexTotal += range->vertices;
            polygonTotal += qint64(range->cells.size());
            triangleTotal += range->triangles;
        }
        // Room is reported for every edge of the crossed cells, but only the
        // vertices found are allocated: the caller trims to the count anyway, and
        // lists of 3 x E points can pass what a QVector may hold on large cuts.
        out.capacity = 3 * edges;
        const qint64 limit = std::numeric_limits<int>::max() / qint64(sizeof(DVector3D));
        if (vertexTotal > limit || firstTriangle + triangleTotal > limit || firstPolygon + polygonTotal > limit) {
            CDebugLog::Instance()->Log(QStringLiteral("Plane cut of %1 vertices is too large").arg(vertexTotal), 0);
            vertexTotal = polygonTotal = triangleTotal = 0;
            dropped = true;
            for (auto range = ranges; range != ranges + rangeCount; ++range) {
                range->cells.clear();
                range->crossings.clear();
            }
        }
        bool allEntered = enterInScan;
        for (auto range = ranges; allEntered && range != ranges + rangeCount; ++range)
            allEntered = range->keysEntered || range->firstVertices.empty();
        if (wantOwned && vertexTotal > 0) {
            keyRanges = rangeCount;
            ownedEarly = allEntered;
            if (!allEntered) {
                // The entries of the scan, and any a failed cut left, go first.
                PrepareKeySet(work, vertexTotal);
                keyMask = size_t(work.keySlots.size()) - 1;
                slotClearBlocks = (work.keySlots.size() + CLEAR_BLOCK - 1) / CLEAR_BLOCK;
            }
        }
        return slotClearBlocks;
    };
    // The key set, when the last cut left it dirty (it grew, or that cut failed).
    phases[2].item = [&](qint64 block) {
        std::atomic<quint64> *slotTable = work.keySlots.data();
        const qint64 begin = block * CLEAR_BLOCK;
        const qint64 end = qMin(begin + CLEAR_BLOCK, work.keySlots.size());
        for (qint64 i = begin; i < end; ++i)
            slotTable[i].store(CUnstructuredCutWorkspace::FreeSlot, std::memory_order_relaxed);
    };
    phases[2].then = [&]() -> qint64 { return sizedLists + keyRanges; };
    // Every list is sized once; the lists are sized side by side so that the
    // first touch of their pages is shared out too. The keys of the vertices
    // need only the staged crossings: the ranges enter theirs meanwhile.
    phases[3].item = [&](qint64 item) {
        const int vertices = int(vertexTotal);
        switch (item) {
        case 0: SizeListForWrites(*out.points, vertices); break;
        case 1: SizeListForWrites(*out.firstEnds, vertices); break;
        case 2: SizeListForWrites(*out.secondEnds, vertices); break;
        case 3: SizeListForWrites(*out.weights, vertices); break;
        case 4: SizeListForWrites(*out.triangles, firstTriangle + int(triangleTotal)); break;
        case 5: out.polygons->Reserve(polygonTotal, vertexTotal); break;
        default:
            if (!ownedEarly)
                EnterKeys(work, keyMask, code, item - sizedLists);
            else if (!ranges[item - sizedLists].crossings.empty())
                KeepOwned(work, code, item - sizedLists);
            break;
        }
    };
    phases[3].then = [&]() -> qint64 {
        points = out.points->data();
        firstEnds = out.firstEnds->data();
        secondEnds = out.secondEnds->data();
        weights = out.weights->data();
        polygonIndices = out.polygons->IndexData() + firstIndex;
        polygonEnds = out.polygons->OffsetData() + firstPolygon + 1;
        triangles = out.triangles->data() + firstTriangle;
        if (ownedEarly) {
            qint64 owned = 0;
            for (auto range = ranges; range != ranges + rangeCount; ++range) {
                range->ownedBase = owned;
                owned += range->crossings.empty() ? 0 : qint64(range->firstVertices.size());
            }
            SizeListForWrites(*out.ownedIndices, int(owned));
            ownedOut = out.ownedIndices->data();
        }
        return rangeCount;
    };
    // Pass 2: each range writes its polygons at its own place.
    auto writeRange = [&](CUnstructuredCutWorkspace::SRange &range, auto stream) {
        constexpr bool Stream = decltype(stream)::value;
        qint64 vertex = range.vertexBase;
        qint64 polygon = range.polygonBase;
        qint64 triangle = range.triangleBase;
        const SEdgeCrossing *crossing = range.crossings.data();
        for (const CUnstructuredCutWorkspace::SCrossedCell &crossed : range.cells) {
            const qint64 size = crossed.vertices;
            const qint64 start = vertex;
            for (qint64 i = 0; i < size; ++i, ++vertex, ++crossing) {
                WriteElement<Stream>(points + vertex, crossing->point);
                WriteElement<Stream>(firstEnds + vertex, IVector3D(crossing->nodeA, 0, 0));
                WriteElement<Stream>(secondEnds + vertex, IVector3D(crossing->nodeB, 0, 0));
                WriteElement<Stream>(weights + vertex, crossing->weight);
                // Each polygon's vertices are its own and follow one another.
                WriteElement<Stream>(polygonIndices + vertex, vertex);
            }
            // The fan of FanTriangulate, written in place.
            for (qint64 k = 1; k + 1 < size; ++k)
                WriteElement<Stream>(triangles + triangle++, IVector3D(start, start + k, start + k + 1));
            WriteElement<Stream>(polygonEnds + polygon++, firstIndex + vertex);
        }
        if (ownedEarly && !range.crossings.empty()) {
            qint64 *to = ownedOut + range.ownedBase;
            for (const qint32 local : range.firstVertices)
                WriteElement<Stream>(to++, range.vertexBase + local);
        }
        if (Stream)
            EndStreamWrites();
    };
    phases[4].item = [&](qint64 r) {
        CUnstructuredCutWorkspace::SRange &range = ranges[r];
        if (streamWrites)
            writeRange(range, std::true_type());
        else
            writeRange(range, std::false_type());
        // The set is complete since the sizing: the range keeps the first
        // vertex of each distinct point among its own.
        if (wantOwned && !ownedEarly && !range.crossings.empty())
            KeepOwned(work, code, r);
    };
    phases[4].then = [&]() -> qint64 {
        out.polygons->Commit(polygonTotal);
        out.count = vertexTotal;
        out.ownedCount = 0;
        if (wantOwned) {
            // Every slot taken holds a vertex whose range has freed it; a
            // dropped cut freed none of those its scan took.
            work.keySlotsClear = !dropped && (vertexTotal > 0 || enterInScan);
            if (!ownedEarly) {
                ListRangesWithVertices(work, rangeCount, vertexTotal);
                WriteOwned(work, *out.ownedIndices);
            }
            out.ownedCount = out.ownedIndices->size();
        }
        return 0;
    };
    // A failed cut leaves none of the elements it left unset behind.
    const int sizesBefore[] = {out.points->size(), out.firstEnds->size(), out.secondEnds->size(),
                               out.weights->size(), out.triangles->size(),
                               wantOwned ? out.ownedIndices->size() : 0};
    try {
        // Without point sides to find, the scan opens the job: every phase
        // ends in a wait for its last item, and one of nothing is all wait.
        CPhaseTeam::Run(phases, sideBlocks, qMax(sideBlocks, rangeCount));
    } catch (...) {
        auto trim = [](auto &list, int size) {
            if (list.size() > size)
                list.resize(size);
        };
        trim(*out.points, sizesBefore[0]);
        trim(*out.firstEnds, sizesBefore[1]);
        trim(*out.secondEnds, sizesBefore[2]);
        trim(*out.weights, sizesBefore[3]);
        trim(*out.triangles, sizesBefore[4]);
        if (wantOwned)
            trim(*out.ownedIndices, sizesBefore[5]);
        throw;
    }
}

CUnstructuredPlaneCut::SVertexCode CUnstructuredPlaneCut::VertexCodeFor(qint64 rangeCount, qint64 rangeCells,
                                                                         qint64 maxEdges)
{
    auto bitsToHold = [](quint64 value) {
        int bits = 0;
        while (bits < 64 && (value >> bits) != 0)
            ++bits;
        return bits;
    };
    // A range's vertices number at most the edges of its cells. The range
    // bits hold the range count itself, so no range fills them and no
    // vertex's bits are all set.
    SVertexCode code;
    code.localBits = bitsToHold(quint64(qMax<qint64>(rangeCells * maxEdges, 1) - 1));
    const int bits = code.localBits + bitsToHold(quint64(qMax<qint64>(rangeCount, 1)));
    code.placeMask = bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    return code;
}

bool CUnstructuredPlaneCut::PrepareKeySet(CUnstructuredCutWorkspace &work, qint64 vertexCount) const
{
    // At most one key per vertex, usually far fewer: the set stays under 80 % full.
    size_t size = 16;
    while (size < size_t(vertexCount) + size_t(vertexCount) / 4)
        size <<= 1;
    if (work.keySlots.size() >= qint64(size))
        return false;
    work.keySlots.Grow(qint64(size));
    return true;
}

void CUnstructuredPlaneCut::KeyRange(CUnstructuredCutWorkspace::SRange &range) const
{
    const qint64 count = qint64(range.crossings.size());
    range.keys.resize(size_t(count));
    CUnstructuredCutWorkspace::SKey *keys = range.keys.data();

    // Most keys recur within the range (cells sharing an edge lie close in
    // cell order): a private set keeps the range's first vertex of each key,
    // and only those go to the shared set. A later vertex is never the first
    // of its key overall, so the shared set's answer is unchanged.
    size_t localSize = 16;
    while (localSize < 2 * size_t(count))
        localSize <<= 1;
    std::vector<qint32> &local = range.firstOfKey;
    local.assign(localSize, -1);
    const size_t localMask = localSize - 1;

    std::vector<qint32> &firsts = range.firstVertices;
    firsts.clear();
    const SEdgeCrossing *crossing = range.crossings.data();
    for (qint64 v = 0; v < count; ++v, ++crossing) {
        const CUnstructuredCutWorkspace::SKey key = KeyOf(crossing->nodeA, crossing->nodeB, crossing->weight);
        keys[v] = key;
        for (size_t i = KeyHash(key) & localMask;; i = (i + 1) & localMask) {
            const qint32 held = local[i];
            if (held == -1) {
                local[i] = qint32(v);
                firsts.push_back(qint32(v));
                break;
            }
            if (keys[held].a == key.a && keys[held].b == key.b)
                break;
        }
    }
}

void CUnstructuredPlaneCut::EnterKeys(CUnstructuredCutWorkspace &work, size_t mask, const SVertexCode &code,
                                      qint64 rangeIndex) const
{
    CUnstructuredCutWorkspace::SRange &range = work.ranges[size_t(rangeIndex)];
    const CUnstructuredCutWorkspace::SKey *keys = range.keys.data();
    const std::vector<qint32> &firsts = range.firstVertices;
    std::atomic<quint64> *slotTable = work.keySlots.data();
    const quint64 localMask = (quint64(1) << code.localBits) - 1;

    // Threads enter their vertices side by side; a slot ends with the
    // smallest vertex of its key whatever the order of the entries (ranges
    // and places within them follow the vertex order), so the answer is
    // that of a single pass in vertex order. The shared set is far larger
    // than a cache: its slots are fetched a few vertices ahead, to be
    // written. A slot's tag tells most other keys apart without reading the
    // key of the vertex it holds.
    constexpr size_t ahead = 8;
    const size_t count = firsts.size();
    // Slots are noted beside the vertices, not by vertex number: a locked
    // entry waits for the stores before it, which should hit the cache.
    std::vector<qint32> &slotOfFirst = range.firstSlots;
    slotOfFirst.resize(count);
    for (size_t f = 0; f < count; ++f) {
        if (f + ahead < count)
            PrefetchForWrite(slotTable + (KeyHash(keys[firsts[f + ahead]]) & mask));
        const qint32 vertex = firsts[f];
        const CUnstructuredCutWorkspace::SKey key = keys[vertex];
        const size_t hash = KeyHash(key);
        // One key, one tag: among entries of a key, the smaller entry is the smaller vertex.
        const quint64 tag = quint64(hash) & ~code.placeMask;
        const quint64 entry = tag | code.Place(rangeIndex, vertex);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            quint64 held = slotTable[i].load(std::memory_order_acquire);
            if (held == CUnstructuredCutWorkspace::FreeSlot) {
                if (slotTable[i].compare_exchange_strong(held, entry, std::memory_order_acq_rel)) {
                    slotOfFirst[f] = qint32(i);
                    break;
                }
                // Taken meanwhile: held is the entry that took it.
            }
            if ((held & ~code.placeMask) != tag)
                continue;
            // The range that entered it keyed all its vertices before.
            const quint64 place = held & code.placeMask;
            const CUnstructuredCutWorkspace::SKey &heldKey =
                work.ranges[size_t(place >> code.localBits)].keys[size_t(place & localMask)];
            if (heldKey.a != key.a || heldKey.b != key.b)
                continue;
            // A slot keeps its key until it is cleared, after the entries.
            while (entry < held && !slotTable[i].compare_exchange_weak(held, entry, std::memory_order_acq_rel)) {
            }
            slotOfFirst[f] = qint32(i);
            break;
        }
    }
}

qint64 CUnstructuredPlaneCut::ListRangesWithVertices(CUnstructuredCutWorkspace &work, qint64 rangeCount,
                                                     qint64 vertexCount) const
{
    // Only the first vertex of a key in its range can be owned, and each
    // range has listed those.
    std::vector<qint64> &withVertices = work.rangesWithVertices;
    withVertices.clear();
    for (qint64 r = 0; r < rangeCount; ++r) {
        const CUnstructuredCutWorkspace::SRange &range = work.ranges[size_t(r)];
        if (range.vertices > 0 && range.vertexBase < vertexCount)
            withVertices.push_back(r);
    }
    return qint64(withVertices.size());
}

void CUnstructuredPlaneCut::KeepOwned(CUnstructuredCutWorkspace &work, const SVertexCode &code,
                                      qint64 rangeIndex) const
{
    // A range keeps, in vertex order, the vertices their slot kept and clears
    // those slots for the next cut. A slot is cleared only by the range of
    // the vertex it holds; the others test their vertices against it, and a
    // cleared slot holds none of them.
    std::atomic<quint64> *slotTable = work.keySlots.data();
    CUnstructuredCutWorkspace::SRange &range = work.ranges[size_t(rangeIndex)];
    std::vector<qint32> &firsts = range.firstVertices;
    const qint32 *slotOfFirst = range.firstSlots.data();
    const size_t count = firsts.size();
    constexpr size_t ahead = 8;
    size_t kept = 0;
    for (size_t f = 0; f < count; ++f) {
        if (f + ahead < count)
            PrefetchForWrite(slotTable + slotOfFirst[f + ahead]);
        const qint32 v = firsts[f];
        std::atomic<quint64> &slot = slotTable[slotOfFirst[f]];
        if ((slot.load(std::memory_order_relaxed) & code.placeMask) != code.Place(rangeIndex, v))
            continue;
        firsts[kept++] = v;
        slot.store(CUnstructuredCutWorkspace::FreeSlot, std::memory_order_relaxed);
    }
    firsts.resize(kept);
}

void CUnstructuredPlaneCut::WriteOwned(const CUnstructuredCutWorkspace &work, QVector<qint64> &owned) const
{
    // Far fewer than the vertices: one thread writes them out.
    qint64 total = 0;
    for (const qint64 r : work.rangesWithVertices)
        total += qint64(work.ranges[size_t(r)].firstVertices.size());
    SizeListForWrites(owned, int(total));
    qint64 *at = owned.data();
    for (const qint64 r : work.rangesWithVertices) {
        const CUnstructuredCutWorkspace::SRange &range = work.ranges[size_t(r)];
        for (const qint32 local : range.firstVertices)
            *at++ = range.vertexBase + local;
    }
}

void CUnstructuredPlaneCut::CutPolygons(const QVector<QVector<qint64>> &polygons, SCutOutput &out) const
{
    // First pass: which polygons are crossed, and the room their sides need.
    QVector<bool> crossed(polygons.size(), false);
    qint64 sides = 0;
    for (int p = 0; p < polygons.size(); ++p) {
        bool negative = false, positive = false;
        for (qint64 n : polygons[p]) {
            const double v = Value(Point(n));
            negative |= v <= 0.0;
            positive |= v >= 0.0;
        }
        if (negative && positive) {
            crossed[p] = true;
            sides += polygons[p].size();
        }
    }
    if (sides > std::numeric_limits<int>::max() / qint64(sizeof(DVector3D))) {
        CDebugLog::Instance()->Log(QStringLiteral("Plane cut of %1 polygon sides is too large").arg(sides), 0);
        crossed.fill(false);
        sides = 0;
    }
    out.points->resize(int(sides));
    out.firstEnds->resize(int(sides));
    out.secondEnds->resize(int(sides));
    out.weights->resize(int(sides));
    out.capacity = 3 * sides;

    qint64 vertex = 0;
    QVector<SEdgeCrossing> crossings;
    COnPlaneNodes onPlane;
    QVector<qint64> loop;
    for (int p = 0; p < polygons.size(); ++p) {
        if (!crossed[p])
            continue;
        const QVector<qint64> &polygon = polygons[p];
        crossings.resize(0);
        onPlane.Clear();
        for (int k = 0; k < polygon.size(); ++k) {
            const qint64 A = polygon[k];
            const qint64 B = polygon[(k + 1) % polygon.size()];
            const DVector3D pa = Point(A);
            const DVector3D pb = Point(B);
            CutEdge(m_grid, A, B, Value(pa), Value(pb), pa, pb, onPlane, crossings);
        }
        if (crossings.isEmpty())
            continue;
        loop.resize(0);
        for (const SEdgeCrossing &crossing : qAsConst(crossings)) {
            (*out.points)[int(vertex)] = crossing.point;
            (*out.firstEnds)[int(vertex)] = IVector3D(crossing.nodeA, 0, 0);
            (*out.secondEnds)[int(vertex)] = IVector3D(crossing.nodeB, 0, 0);
            (*out.weights)[int(vertex)] = crossing.weight;
            loop.append(vertex++);
        }
        FanTriangulate(loop, *out.triangles);
        out.polygons->Append(loop);
    }
    out.count = vertex;
    out.points->resize(int(vertex));
    out.firstEnds->resize(int(vertex));
    out.secondEnds->resize(int(vertex));
    out.weights->resize(int(vertex));
}
