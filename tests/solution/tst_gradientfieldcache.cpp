// The gradient field cache: one computation per key, holds that keep a
// replaced field alive, removal by variable and simulation, memory-manager
// unloading, the node adjacency of unstructured grids read from a file the
// CGNS library wrote, and concurrent use.
#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/gradient/nodeadjacency.h"
#include "solution/unstructuredsolution.h"
#include "solution/variables/variablemanager.h"

#include "../grid/plot3dtestfile.h"
#include "solutiontestutil.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

#include <atomic>
#include <cmath>
#include <map>
#include <random>
#include <thread>

namespace {

// Three different sizes, so that swapped axes cannot go unnoticed. The warning text expected in
// shortSolutionIsSkipped spells out the resulting counts, 60 nodes and 5 * 4 * 2 = 40 values, and
// must follow any change here.
constexpr qint64 kNi = 5, kNj = 4, kNk = 3;
constexpr qint64 kGradientFieldCacheNodes = kNi * kNj * kNk;

// Dyadic coordinates: the linear field is exact in single precision too.
DVector3D BlockPoint(qint64 i, qint64 j, qint64 k)
{
    // Coordinates are multiples of 1/8 and stay small: the far corner (4, 3, 2) maps to (5.75, 5,
    // 3.5), where the linear field is 23. A float holds such numbers without rounding, so the
    // single-precision variable passes the same 1e-9 tolerance as the double one.
    return DVector3D(i + 0.25 * j + 0.125 * k * i, j + 0.125 * i * i, k + 0.125 * i * j);
}

// Its gradient is (2, 3, -1) everywhere, the value expected throughout these tests.
double LinearField(const DVector3D &p)
{
    return 2 * p.x + 3 * p.y - p.z;
}

// Returns the path, or an empty string if writing failed. Points are stored with i fastest, the
// same order as in BlockValues, so value n belongs to node n.
QString GradientFieldCacheWriteBlock(const QTemporaryDir &dir, const QString &name)
{
    SP3dVariant v;
    v.marker = 4;
    SP3dBlock b;
    b.i = kNi, b.j = kNj, b.k = kNk;
    for (qint64 k = 0; k < kNk; ++k)
        for (qint64 j = 0; j < kNj; ++j)
            for (qint64 i = 0; i < kNi; ++i) {
                const DVector3D p = BlockPoint(i, j, k);
                b.xyz[0].push_back(p.x), b.xyz[1].push_back(p.y), b.xyz[2].push_back(p.z);
            }
    const QString path = dir.filePath(name);
    return WriteBytes(path, BuildPlot3D(v, {b})) ? path : QString();
}

QVector<double> BlockValues(qint64 count = kGradientFieldCacheNodes)
{
    QVector<double> values;
    for (qint64 k = 0; k < kNk; ++k)
        for (qint64 j = 0; j < kNj; ++j)
            for (qint64 i = 0; i < kNi; ++i)
                values.append(LinearField(BlockPoint(i, j, k)));
    // A smaller count cuts off the end of the list, which means the highest k layers: 40 keeps k =
    // 0 and k = 1.
    values.resize(int(count));
    return values;
}

// A tetrahedral mesh of a warped lattice of n^3 points, six tetrahedra per
// hexahedron, written by the CGNS library; returns the points.
QVector<DVector3D> WriteTetMesh(const QString &path, int n)
{
    QVector<DVector3D> points;
    std::vector<double> xyz[3];
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const DVector3D p(i + 0.2 * std::sin(j + k), j + 0.15 * std::cos(i * k), k + 0.1 * i * j);
                points.append(p);
                xyz[0].push_back(p.x), xyz[1].push_back(p.y), xyz[2].push_back(p.z);
            }
    std::vector<cgsize_t> tets;
    // CGNS numbers nodes from 1, while the returned points count from 0. For n = 5 the last node
    // (4, 4, 4) gets 1 + 4 + 5 * (4 + 5 * 4) = 125.
    const auto id = [n](int i, int j, int k) { return cgsize_t(1 + i + n * (j + n * k)); };
    for (int k = 0; k + 1 < n; ++k)
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // Corners 0 to 3 go round the lower face and 4 to 7 lie above them in the same
                // order; the split table relies on this.
                const cgsize_t c[8] = {id(i, j, k),         id(i + 1, j, k),         id(i + 1, j + 1, k),
                                       id(i, j + 1, k),     id(i, j, k + 1),         id(i + 1, j, k + 1),
                                       id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
                // The six tetrahedra share the diagonal from corner 0 to corner 6. Opposite faces
                // are cut along parallel diagonals, such as 0-2 below and 4-6 above, so
                // neighbouring hexahedra agree on their common face and the mesh has no mismatched
                // edges.
                static const int split[6][4] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                                {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};
                for (const auto &t : split)
                    for (int v : t)
                        tets.push_back(c[v]);
            }
    const cgsize_t cells = cgsize_t(tets.size() / 4);
    int fn = 0, B = 0, Z = 0, C = 0, S = 0;
    // An empty result signals failure; the caller notices because it expects 125 points.
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return {};
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone CGNS wants the vertex count, the cell count and the number of
    // sorted boundary vertices, here none. Each write below needs the index returned by the one
    // that created its parent, so base, zone and contents must come in this order.
    cgsize_t size[3] = {cgsize_t(points.size()), cells, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", xyz[0].data(), &C);
    cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", xyz[1].data(), &C);
    cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", xyz[2].data(), &C);
    // The elements are numbered 1 to cells, with four entries in tets for each, so the range must
    // agree with the length of the list.
    cg_section_write(fn, B, Z, "Tets", CGNS_ENUMV(TETRA_4), 1, cells, 0, tets.data(), &S);
    // The file has to be closed before the grid manager opens it, or its contents may not be
    // complete on disk.
    cg_close(fn);
    return points;
}

bool GradientFieldCacheNear(const DVector3D &a, const DVector3D &b, double tolerance = 1e-9)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// The test's solutions have no reader: a use keeps the memory manager from
// unloading them for good.
void Pin(ISolution &solution)
{
    // The cast is unchecked, so the solution must really derive from CSolutionMemoryItem. Without
    // this use the UnloadUnused calls in the tests could drop the values that later computations
    // read.
    CMemoryManager::Instance()->AcquireItem(static_cast<CSolutionMemoryItem &>(solution).GetId());
}

qint64 UseCount(const SGradientFieldHandle &handle)
{
    // The handle must hold an entry: call this after a successful Acquire and before the release.
    return CMemoryManager::Instance()->GetUseCount(handle.entry->GetId());
}

} // namespace

// The cache, the grid manager and the memory manager are singletons shared by all these tests. To
// stay independent, tests register grids under their own simulation numbers and compare compute
// and entry counts with a value read beforehand, not with absolute numbers.
class TestGradientFieldCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void keyEquality();
    void computesOncePerKey();
    void staleEntryKeepsHeldFieldAlive();
    void removeVariablesOfUnusedEntry();
    void variableManagerHookRemoves();
    void shortSolutionIsSkipped();
    void missingInputsGiveNull();
    void unloadedEntryRecomputes();
    void handleReleasesOnDestruction();
    void unstructuredFromLibraryFile();
    void concurrentUse();

private:
    // Registers the block under (simulation, 1) and serves variable v as
    // the stored solution m_solutions[v].
    void AddBlock(qint64 simulationId);

    QTemporaryDir m_dir;
    QString m_block;
    // Owns the solutions, keyed by variable id: 1 is double precision, 2 single precision and 3
    // too short. The lookup gives the cache raw pointers to them, so an element may be erased only
    // when the cache no longer needs it.
    std::map<qint64, std::unique_ptr<ISolution>> m_solutions;
};

void TestGradientFieldCache::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_block = GradientFieldCacheWriteBlock(m_dir, QStringLiteral("block.x"));
    QVERIFY(!m_block.isEmpty());
    m_solutions[1] = MakeStored<CSolutionDoublePrecision>(IVector3D(kNi, kNj, kNk), BlockValues());
    m_solutions[2] = MakeStored<CSolutionSinglePrecision>(IVector3D(kNi, kNj, kNk), BlockValues());
    // One point short of the grid.
    m_solutions[3] = MakeStored<CSolutionDoublePrecision>(IVector3D(kNi, kNj, kNk - 1), BlockValues(kNi * kNj * (kNk - 1)));
    for (auto &solution : m_solutions)
        Pin(*solution.second);
    // Replaces the solution search by a map lookup. It looks at the variable id and the index
    // range and ignores the other arguments, so the same values serve whatever simulation number a
    // test picks.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [this](qint64 variableId, qint64, qint64, double, const IVector3D &minIndex, const IVector3D &maxIndex) -> ISolution * {
            // Accepts just the range from 1 to 32000 in each direction, the one the cache is
            // expected to ask for when it wants the whole grid. Any other request finds nothing,
            // and Acquire fails.
            if (minIndex != IVector3D(1, 1, 1) || maxIndex != IVector3D(32000, 32000, 32000))
                return nullptr;
            const auto found = m_solutions.find(variableId);
            return found == m_solutions.end() ? nullptr : found->second.get();
        });
}

// Qt Test calls this after each test function, so entries left by one test cannot satisfy an
// Acquire in the next.
void TestGradientFieldCache::cleanup()
{
    CGradientFieldCache::Instance()->Clear();
}

void TestGradientFieldCache::AddBlock(qint64 simulationId)
{
    // A failing QVERIFY returns from this helper alone: the test is recorded as failed, but its
    // body goes on without the grid.
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(simulationId, 1, 0, m_block, 0, 0.0,
                                                            IVector3D(kNi, kNj, kNk), IVector3D(1, 1, 1)) > 0);
}

void TestGradientFieldCache::keyEquality()
{
    // Negative ids stand for unused places and are dropped, while the others keep their order: 7,
    // -1, 9 becomes 7, 9.
    const SGradientFieldKey key = MakeGradientFieldKey(1, 2, 0.5, 7, -1, 9);
    QCOMPARE(key.variableIds, (QVector<qint64>{7, 9}));
    QVERIFY(key == MakeGradientFieldKey(1, 2, 0.5, -1, 7, 9));
    // Order counts, because a variable's position in the key is its component number in the field.
    QVERIFY(key != MakeGradientFieldKey(1, 2, 0.5, 9, 7));
    QVERIFY(key != MakeGradientFieldKey(1, 2, 0.25, 7, 9));
    QVERIFY(key != MakeGradientFieldKey(1, 3, 0.5, 7, 9));
    QVERIFY(key != MakeGradientFieldKey(2, 2, 0.5, 7, 9));
    // 0.0 and -0.0 compare equal but differ in their bits. A hash over the raw bits would separate
    // equal keys and lead to a second computation.
    QCOMPARE(qHash(MakeGradientFieldKey(1, 2, 0.0, 7)), qHash(MakeGradientFieldKey(1, 2, -0.0, 7)));
}

void TestGradientFieldCache::computesOncePerKey()
{
    AddBlock(101);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    const qint64 computed = cache->GetComputeCount();
    const SGradientFieldKey key = MakeGradientFieldKey(101, 1, 0.0, 1, 2);
    SGradientFieldHandle first, second;
    const IGradientField *a = cache->Acquire(first, key);
    const IGradientField *b = cache->Acquire(second, key);
    QVERIFY(a);
    QCOMPARE(b, a);
    QCOMPARE(first.field, a);
    QCOMPARE(second.entry, first.entry);
    QCOMPARE(cache->GetComputeCount(), computed + 1);
    // One use per handle, although both share a single entry.
    QCOMPARE(UseCount(first), qint64(2));
    QCOMPARE(a->GetComponentCount(), 2);
    // Two variables with three derivatives each make 6 arrays of 60 doubles, 2880 bytes.
    QCOMPARE(a->GetMemorySize(), qint64(8 * 6 * kGradientFieldCacheNodes));
    QCOMPARE(first.entry->GetMemorySize(), a->GetMemorySize());
    // The borrowed double array and the copied single-precision one agree.
    for (qint64 n = 0; n < kGradientFieldCacheNodes; ++n)
        for (qint32 c = 0; c < 2; ++c) {
            DVector3D g;
            a->GetGradient(n, c, g);
            QVERIFY2(GradientFieldCacheNear(g, DVector3D(2, 3, -1)), qPrintable(QString::number(n)));
        }

    // Taken before the release, which empties the handle. The pointer stays usable because an
    // unused entry remains in the cache.
    CGradientFieldEntry *entry = first.entry;
    ReleaseGradientFieldHandle(first);
    QVERIFY(!first.entry && !first.field);
    ReleaseGradientFieldHandle(second);
    // With no use left the field is still kept, which is what lets the next Acquire return the
    // same pointer without computing.
    QCOMPARE(CMemoryManager::Instance()->GetUseCount(entry->GetId()), qint64(0));
    QCOMPARE(entry->GetCurrentField(), a);
    QVERIFY(entry->GetMemorySize() > 0);

    SGradientFieldHandle again;
    QCOMPARE(cache->Acquire(again, key), a);
    QCOMPARE(cache->GetComputeCount(), computed + 1);
    // Acquiring another key through the same handle gives the first use back.
    QVERIFY(cache->Acquire(again, MakeGradientFieldKey(101, 1, 0.0, 1)));
    QCOMPARE(CMemoryManager::Instance()->GetUseCount(entry->GetId()), qint64(0));
    ReleaseGradientFieldHandle(again);
}

void TestGradientFieldCache::staleEntryKeepsHeldFieldAlive()
{
    AddBlock(102);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    const SGradientFieldKey key = MakeGradientFieldKey(102, 1, 0.0, 1);
    SGradientFieldHandle first, second;
    const IGradientField *old = cache->Acquire(first, key);
    QVERIFY(old);
    const int entries = cache->GetEntryCount();

    // Negative ids mark unused places in a key and so must not match any entry.
    cache->RemoveVariables({-1, -7});
    QVERIFY(!first.entry->IsStale());
    // One matching id in the list is enough. The entry is in use, so it is marked stale instead of
    // deleted and the entry count does not change.
    cache->RemoveVariables({5, 1});
    QCOMPARE(cache->GetEntryCount(), entries);
    QVERIFY(first.entry->IsStale());

    const qint64 computed = cache->GetComputeCount();
    // The stale entry computes a new field and moves the old one to its retired list, since the
    // first handle still reads it. Both count towards the memory size until the old one is freed.
    const IGradientField *fresh = cache->Acquire(second, key);
    QVERIFY(fresh && fresh != old);
    QCOMPARE(cache->GetComputeCount(), computed + 1);
    QVERIFY(!second.entry->IsStale());
    QCOMPARE(second.entry->GetRetiredCount(), 1);
    QCOMPARE(second.entry->GetMemorySize(), 2 * old->GetMemorySize());
    // The first holder still reads its own field.
    DVector3D g;
    old->GetGradient(kGradientFieldCacheNodes - 1, 0, g);
    QVERIFY(GradientFieldCacheNear(g, DVector3D(2, 3, -1)));

    CGradientFieldEntry *entry = second.entry;
    ReleaseGradientFieldHandle(first);
    // Uses are counted per entry, not per field, so the entry cannot tell which field a holder
    // reads. The retired one therefore waits until the last use is gone, even though the second
    // handle took the fresh field.
    QCOMPARE(entry->GetRetiredCount(), 1); // still held by the second
    ReleaseGradientFieldHandle(second);
    QCOMPARE(entry->GetRetiredCount(), 0);
    QCOMPARE(entry->GetCurrentField(), fresh);
    QCOMPARE(entry->GetMemorySize(), fresh->GetMemorySize());
}

void TestGradientFieldCache::removeVariablesOfUnusedEntry()
{
    AddBlock(103);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    SGradientFieldHandle handle;
    QVERIFY(cache->Acquire(handle, MakeGradientFieldKey(103, 1, 0.0, 1)));
    // Reusing the handle gives back the use on the entry of variable 1, which leaves one unused
    // and one held entry for the removal to tell apart.
    QVERIFY(cache->Acquire(handle, MakeGradientFieldKey(103, 1, 0.0, 2)));
    const int entries = cache->GetEntryCount();
    // The entry of variable 1 is unused: deleted; that of 2 is held: kept.
    cache->RemoveVariables({1, 2});
    QCOMPARE(cache->GetEntryCount(), entries - 1);
    QVERIFY(handle.entry->IsStale());
    ReleaseGradientFieldHandle(handle);
    // The remaining entry is unused after the release, so removing the simulation takes it out as
    // well: two fewer than at the start.
    cache->RemoveSimulation(103);
    QCOMPARE(cache->GetEntryCount(), entries - 2);
}

void TestGradientFieldCache::variableManagerHookRemoves()
{
    AddBlock(104);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    SGradientFieldHandle handle;
    QVERIFY(cache->Acquire(handle, MakeGradientFieldKey(104, 1, 0.0, 2)));
    ReleaseGradientFieldHandle(handle);
    const int entries = cache->GetEntryCount();
    // Goes through the variable manager, not the cache, to show that the two are connected. The 99
    // differs from the entry's simulation 104, so the match on variable 2 alone removes it.
    CVariableManager::Instance()->NotifyVariablesRemoved(99, {2});
    QCOMPARE(cache->GetEntryCount(), entries - 1);
}

void TestGradientFieldCache::shortSolutionIsSkipped()
{
    AddBlock(105);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    const QRegularExpression line(QStringLiteral(
        "CGradientFieldCache: solution 'memory' holds 40 values but the grid has 60 nodes - skipping this field"));
    SGradientFieldHandle handle;
    // ignoreMessage covers one message and fails the test if that message does not appear. It
    // therefore also checks that the warning is issued, and has to be set again before the second
    // Acquire.
    QTest::ignoreMessage(QtWarningMsg, line);
    QVERIFY(!cache->Acquire(handle, MakeGradientFieldKey(105, 1, 0.0, 3)));
    QVERIFY(!handle.entry && !handle.field);

    // Beside a good component the short one reads zero.
    QTest::ignoreMessage(QtWarningMsg, line);
    // Variable 3 is component 1 here. It keeps its place and reads zero, so one unusable variable
    // does not cost the caller the other.
    const IGradientField *field = cache->Acquire(handle, MakeGradientFieldKey(105, 1, 0.0, 1, 3));
    QVERIFY(field);
    DVector3D g;
    field->GetGradient(7, 0, g);
    QVERIFY(GradientFieldCacheNear(g, DVector3D(2, 3, -1)));
    field->GetGradient(7, 1, g);
    QCOMPARE(g, DVector3D());
    ReleaseGradientFieldHandle(handle);
}

void TestGradientFieldCache::missingInputsGiveNull()
{
    AddBlock(106);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    SGradientFieldHandle handle;
    // No solution for variable 42; no grid for simulation 9999; no variables.
    QVERIFY(!cache->Acquire(handle, MakeGradientFieldKey(106, 1, 0.0, 42)));
    QVERIFY(!cache->Acquire(handle, MakeGradientFieldKey(9999, 1, 0.0, 1)));
    // The single id is negative and gets dropped, which leaves a key without variables.
    QVERIFY(!cache->Acquire(handle, MakeGradientFieldKey(106, 1, 0.0, -1)));
    // After a failed Acquire the handle stays empty, so there is no use to give back.
    QVERIFY(!handle.entry);
    // A failed entry is retried: a later acquisition with the data there works.
    QVERIFY(cache->Acquire(handle, MakeGradientFieldKey(106, 1, 0.0, 1)));
    ReleaseGradientFieldHandle(handle);
}

void TestGradientFieldCache::unloadedEntryRecomputes()
{
    AddBlock(107);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    SGradientFieldHandle handle, holder;
    const SGradientFieldKey key = MakeGradientFieldKey(107, 1, 0.0, 1);
    // A second entry that stays in use shows that unloading spares fields somebody is reading.
    const SGradientFieldKey held = MakeGradientFieldKey(107, 1, 0.0, 2);
    QVERIFY(cache->Acquire(handle, key));
    QVERIFY(cache->Acquire(holder, held));
    CGradientFieldEntry *entry = handle.entry;
    ReleaseGradientFieldHandle(handle);
    // Frees the field but not the entry, which is why the entry can still be queried below and the
    // next Acquire has to compute again.
    CMemoryManager::Instance()->UnloadUnused();
    QCOMPARE(entry->GetMemorySize(), qint64(0));
    QVERIFY(!entry->GetCurrentField());
    // The held entry keeps its field.
    QVERIFY(holder.entry->GetCurrentField());
    const qint64 computed = cache->GetComputeCount();
    QVERIFY(cache->Acquire(handle, key));
    QCOMPARE(cache->GetComputeCount(), computed + 1);
    ReleaseGradientFieldHandle(handle);
    ReleaseGradientFieldHandle(holder);
}

void TestGradientFieldCache::handleReleasesOnDestruction()
{
    AddBlock(108);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    CGradientFieldEntry *entry = nullptr;
    {
        // The inner scope ends the life of the access object without an explicit release; the use
        // count checked after it shows that destroying the handle gives the use back.
        SGradientFieldAccess access;
        access.handle = MakeGradientFieldHandle();
        access.field = cache->Acquire(*access.handle, MakeGradientFieldKey(108, 1, 0.0, 1));
        QVERIFY(access.field);
        entry = access.handle->entry;
        QCOMPARE(CMemoryManager::Instance()->GetUseCount(entry->GetId()), qint64(1));
    }
    QCOMPARE(CMemoryManager::Instance()->GetUseCount(entry->GetId()), qint64(0));
}

void TestGradientFieldCache::unstructuredFromLibraryFile()
{
    const QString path = m_dir.filePath(QStringLiteral("tets.cgns"));
    const QVector<DVector3D> points = WriteTetMesh(path, 5);
    QCOMPARE(points.size(), 125);
    const qint64 simulation = 110, item = 3;
    // An unstructured grid is registered with its node count as the first dimension and 1 for the
    // others. The stored solution below has the same shape, so values and nodes match one to one.
    QVERIFY(CGridManager::Instance()->AddUnstructuredGridFile(simulation, item, 0, path, IVector3D(points.size(), 1, 1),
                                                              IVector3D(1, 1, 1), 0.0) > 0);
    QVector<double> values;
    for (const DVector3D &p : points)
        values.append(LinearField(p));
    m_solutions[20] = MakeStored<CSolutionDoublePrecision>(IVector3D(points.size(), 1, 1), values);
    Pin(*m_solutions[20]);

    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    SGradientFieldHandle handle;
    const IGradientField *field = cache->Acquire(handle, MakeGradientFieldKey(simulation, item, 0.0, 20));
    QVERIFY(field);
    QCOMPARE(field->GetNodeCount(), qint64(points.size()));
    for (qint64 n = 0; n < points.size(); ++n) {
        DVector3D g;
        field->GetGradient(n, 0, g);
        QVERIFY2(GradientFieldCacheNear(g, DVector3D(2, 3, -1), 1e-8), qPrintable(QString::number(n)));
    }
    ReleaseGradientFieldHandle(handle);

    // The adjacency is kept per item, rebuilt for another node count.
    CNodeAdjacencyCache *adjacencies = CNodeAdjacencyCache::Instance();
    QVERIFY(adjacencies->Contains(simulation, item));
    // Asking with 5.0 and with 0.0 gives the same object, so for this item one adjacency serves
    // both.
    const auto kept = adjacencies->Get(simulation, item, 5.0, points.size());
    QVERIFY(kept.adjacency);
    QCOMPARE(adjacencies->Get(simulation, item, 0.0, points.size()).adjacency, kept.adjacency);
    const auto fewer = adjacencies->Get(simulation, item, 0.0, points.size() - 1);
    QVERIFY(fewer.adjacency && fewer.adjacency != kept.adjacency);
    QCOMPARE(fewer.adjacency->nodeCount, qint64(points.size() - 1));
    // There is one offset more than nodes: 124 nodes need 125 offsets, which equals the original
    // number of points.
    QCOMPARE(qint64(fewer.adjacency->offsets.size()), qint64(points.size()));
    // The last node's edges are gone from its neighbours' lists.
    for (qint64 m : fewer.adjacency->neighbours)
        QVERIFY(m < points.size() - 1);

    // A field read from files that holds fewer values than the grid has
    // nodes is skipped, not read past its end.
    auto shortField = std::make_unique<CSolutionCGNS>();
    shortField->Init(QStringList{path}, QStringLiteral("short"), 0, 0);
    shortField->SetValueCount(40);
    // The values are handed over directly. Their size is irrelevant, as it is the count of 40
    // against 125 nodes that gets the field rejected.
    shortField->AdoptValues(std::vector<double>(40, 1.0));
    m_solutions[21] = std::move(shortField);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "CGradientFieldCache: solution 'short' holds 40 values but the grid has 125 nodes - skipping this field")));
    QVERIFY(!cache->Acquire(handle, MakeGradientFieldKey(simulation, item, 0.0, 21)));
    QVERIFY(!handle.entry && !handle.field);

    // Removing the simulation drops its node adjacency along with its fields. It comes before the
    // two solutions are erased, so no cached entry of this simulation is left when they go.
    cache->RemoveSimulation(simulation);
    QVERIFY(!adjacencies->Contains(simulation, item));
    m_solutions.erase(20);
    m_solutions.erase(21);
}

void TestGradientFieldCache::concurrentUse()
{
    // Three simulations with two variables make six keys for four reading threads, so threads
    // often meet on the same entry while it is being removed, unloaded or computed again.
    for (qint64 s = 120; s < 123; ++s)
        AddBlock(s);
    CGradientFieldCache *cache = CGradientFieldCache::Instance();
    // A failing QVERIFY inside a thread would merely leave the lambda, so the threads record their
    // findings in atomics that are checked after the join.
    std::atomic<bool> bad{false};
    std::atomic<int> acquired{0};
    auto holder = [&](unsigned seed) {
        // Fixed seeds repeat each thread's sequence of keys from run to run, although the
        // interleaving still varies.
        std::mt19937 rng(seed);
        for (int round = 0; round < 150; ++round) {
            SGradientFieldHandle handle;
            const qint64 simulation = 120 + qint64(rng() % 3);
            const qint64 variable = 1 + qint64(rng() % 2);
            const IGradientField *field = cache->Acquire(handle, MakeGradientFieldKey(simulation, 1, 0.0, variable));
            // An Acquire without a result is tolerated and not counted; the final check on
            // acquired makes sure the loop did read some fields.
            if (!field)
                continue;
            ++acquired;
            // Read every derivative while held: a freed field shows here.
            for (int d = 0; d < 3; ++d) {
                const double *array = field->GetDerivativeArray(0, d);
                const double expected = d == 0 ? 2 : d == 1 ? 3 : -1;
                for (qint64 n = 0; n < kGradientFieldCacheNodes; ++n)
                    if (std::fabs(array[n] - expected) > 1e-9)
                        bad = true;
            }
            ReleaseGradientFieldHandle(handle);
        }
    };
    // Cycles through the ways a field can be taken away. Rounds 3, 7 and 11 reach simulations 120,
    // 121 and 122, so each simulation is removed in turn. The source solutions are pinned, so
    // UnloadUnused takes gradient fields but not their input.
    auto remover = [&]() {
        for (int round = 0; round < 100; ++round) {
            switch (round % 4) {
            case 0: cache->RemoveVariables({1}); break;
            case 1: CMemoryManager::Instance()->UnloadUnused(); break;
            case 2: cache->RemoveVariables({2}); break;
            default: cache->RemoveSimulation(120 + round % 3); break;
            }
            std::this_thread::yield();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(holder, 17 + t);
    threads.emplace_back(remover);
    // The lambdas refer to local variables, so every thread must have finished before a QVERIFY
    // below may leave the function.
    for (auto &thread : threads)
        thread.join();
    QVERIFY(!bad);
    QVERIFY(acquired > 0);
}

QTEST_GUILESS_MAIN(TestGradientFieldCache)
#include "tst_gradientfieldcache.moc"
