// LIBS: vorna_view
// The picking tree over a wavy triangulated surface of 5 million triangles
// (a 1581 x 1581 lattice): building it, one cursor pick (nodes only, a
// 9-pixel square of a 1000-pixel view) and one box query of a quarter of the
// view, under an oblique view matrix. The same build as the drawables do it
// (items made in the tree's arena on the pool, filed in order), into a new
// tree and into one refilled. And the refill a drawable does at each
// preparation (clear, make a million items side by side, file them in
// order), with the items from the heap or from the tree's arena.

#include "benchheap.h"
#include "core/parallelranges.h"
#include "view/picking/glpicknode.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 1581; // (kSide - 1)^2 x 2 triangles, about 5 million

DVector3D Lattice(int i, int j)
{
    const double x = double(i) / (kSide - 1);
    const double y = double(j) / (kSide - 1);
    return DVector3D(x, y, 0.05 * std::sin(12.0 * x) * std::cos(9.0 * y));
}

void Fill(SGLPickNode &tree, bool withNodes)
{
    tree.Clear();
    tree.SetBounds(DVector3D(0, 0, -0.05), DVector3D(1, 1, 0.05));
    for (int j = 0; j + 1 < kSide; ++j) {
        for (int i = 0; i + 1 < kSide; ++i) {
            const DVector3D a = Lattice(i, j);
            const DVector3D b = Lattice(i + 1, j);
            const DVector3D c = Lattice(i + 1, j + 1);
            const DVector3D d = Lattice(i, j + 1);
            tree.Insert(new CGLTriangle(j * kSide + i, false, a, b, c));
            tree.Insert(new CGLTriangle(j * kSide + i, false, a, c, d));
            if (withNodes)
                tree.Insert(new CGLPoint(j * kSide + i, false, a, IVector3D(i + 1, j + 1, 1), a.z));
        }
    }
}

DMatrix4x4 Oblique()
{
    DMatrix4x4 view;
    view.Rotate(0.4, DVector3D(1, 0, 0));
    view.Rotate(0.3, DVector3D(0, 1, 0));
    return view;
}

SGLPickNode &SharedTree()
{
    static std::unique_ptr<SGLPickNode> tree;
    if (!tree) {
        tree = std::make_unique<SGLPickNode>();
        Fill(*tree, true);
    }
    return *tree;
}

void BM_BuildTree(benchmark::State &state)
{
    for (auto _ : state) {
        SGLPickNode tree;
        Fill(tree, false);
        benchmark::DoNotOptimize(tree.itemCount);
    }
    state.SetItemsProcessed(state.iterations() * qint64(kSide - 1) * (kSide - 1) * 2);
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond)->Iterations(2);

// The lattice's points, worked out once: the locator it is compared with
// gets them ready too.
const std::vector<DVector3D> &LatticePoints()
{
    static const std::vector<DVector3D> points = [] {
        std::vector<DVector3D> all(size_t(kSide) * kSide);
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i)
                all[size_t(j) * kSide + size_t(i)] = Lattice(i, j);
        }
        return all;
    }();
    return points;
}

// The same triangles made in the tree's arena and filed on the pool, as the
// drawables' bulk builders do.
void FillInParallel(SGLPickNode &tree)
{
    const DVector3D *points = LatticePoints().data();
    tree.ClearInParallel();
    tree.SetBounds(DVector3D(0, 0, -0.05), DVector3D(1, 1, 0.05));
    const qint64 cells = qint64(kSide - 1) * (kSide - 1);
    tree.MakeInOrder(2 * cells, cells, 16384,
                     [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
                         for (qint64 cell = begin; cell < end; ++cell) {
                             const qint64 i = cell % (kSide - 1);
                             const qint64 j = cell / (kSide - 1);
                             const DVector3D &a = points[j * kSide + i];
                             const DVector3D &b = points[j * kSide + i + 1];
                             const DVector3D &c = points[(j + 1) * kSide + i + 1];
                             const DVector3D &d = points[(j + 1) * kSide + i];
                             out[2 * cell] = make.New<CGLTriangle>(j * kSide + i, false, a, b, c);
                             out[2 * cell + 1] = make.New<CGLTriangle>(j * kSide + i, false, a, c, d);
                         }
                     });
}

// Args: threads, a new tree each time (1) or the drawable's own refilled (0).
void BM_BuildTreeInParallel(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const bool fresh = state.range(1) != 0;
    LatticePoints();
    auto tree = std::make_unique<SGLPickNode>();
    if (!fresh)
        FillInParallel(*tree);
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            tree = std::make_unique<SGLPickNode>();
            state.ResumeTiming();
        }
        FillInParallel(*tree);
        benchmark::DoNotOptimize(tree->typeMask);
        if (fresh) {
            state.PauseTiming();
            tree.reset();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(kSide - 1) * (kSide - 1) * 2);
}
BENCHMARK(BM_BuildTreeInParallel)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Two triangles and a node per cell of a 600 x 600 lattice.
constexpr int kRefillSide = 600;

void Refill(SGLPickNode &tree, bool fromArena)
{
    tree.ClearInParallel();
    tree.SetBounds(DVector3D(0, 0, -0.05), DVector3D(1, 1, 0.05));
    const qint64 cells = qint64(kRefillSide - 1) * (kRefillSide - 1);
    QVector<CGLItem *> items(int(3 * cells));
    CGLItem **out = items.data();
    CGLItemArena *arena = fromArena ? &tree.Arena() : nullptr;
    ForEachRange(cells, 16384, [&](qint64 begin, qint64 end) {
        std::unique_ptr<CGLItemArena::CWriter> writer;
        if (arena)
            writer = std::make_unique<CGLItemArena::CWriter>(*arena);
        for (qint64 cell = begin; cell < end; ++cell) {
            const int i = int(cell % (kRefillSide - 1));
            const int j = int(cell / (kRefillSide - 1));
            const DVector3D a = Lattice(i, j);
            const DVector3D b = Lattice(i + 1, j);
            const DVector3D c = Lattice(i + 1, j + 1);
            const DVector3D d = Lattice(i, j + 1);
            const IVector3D ijk(i + 1, j + 1, 1);
            if (writer) {
                out[3 * cell] = writer->New<CGLPoint>(cell, false, a, ijk, a.z);
                out[3 * cell + 1] = writer->New<CGLTriangle>(cell, false, a, b, c);
                out[3 * cell + 2] = writer->New<CGLTriangle>(cell, false, a, c, d);
            } else {
                out[3 * cell] = new CGLPoint(cell, false, a, ijk, a.z);
                out[3 * cell + 1] = new CGLTriangle(cell, false, a, b, c);
                out[3 * cell + 2] = new CGLTriangle(cell, false, a, c, d);
            }
        }
    });
    tree.InsertInOrder(items);
}

// Args: threads, items from the arena (1) or the heap (0).
void BM_RefillTree(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    const bool fromArena = state.range(1) != 0;
    SGLPickNode tree;
    Refill(tree, fromArena);
    for (auto _ : state) {
        Refill(tree, fromArena);
        benchmark::DoNotOptimize(tree.typeMask);
    }
    state.SetItemsProcessed(state.iterations() * 3 * qint64(kRefillSide - 1) * (kRefillSide - 1));
}
BENCHMARK(BM_RefillTree)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CursorPick(benchmark::State &state)
{
    SGLPickNode &tree = SharedTree();
    const DMatrix4x4 view = Oblique();
    // The view spans about 1.3 eye units on 1000 pixels.
    const double half = 4.5 * 1.3 / 1000.0;
    int step = 0;
    for (auto _ : state) {
        const double cx = 0.1 + 0.8 * ((step * 37) % 100) / 100.0;
        const double cy = 0.1 + 0.8 * ((step * 61) % 100) / 100.0;
        ++step;
        benchmark::DoNotOptimize(tree.Query(view, DVector3D(cx - half, cy - half, 0),
                                            DVector3D(cx + half, cy + half, 0), GLItemType_Point, false));
    }
}
BENCHMARK(BM_CursorPick)->Unit(benchmark::kMicrosecond);

void BM_BoxQueryAny(benchmark::State &state)
{
    SGLPickNode &tree = SharedTree();
    const DMatrix4x4 view = Oblique();
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.QueryAny(view, DVector3D(0.2, 0.2, 0), DVector3D(0.7, 0.7, 0), 7, false));
}
BENCHMARK(BM_BoxQueryAny)->Unit(benchmark::kMicrosecond);

void BM_BoxQueryMiss(benchmark::State &state)
{
    SGLPickNode &tree = SharedTree();
    const DMatrix4x4 view = Oblique();
    // Beside the surface: every box is rejected.
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.QueryAny(view, DVector3D(3, 3, 0), DVector3D(4, 4, 0), 7, false));
}
BENCHMARK(BM_BoxQueryMiss)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
