// The block tree of a structured grid: how index blocks split, which leaves
// a point reaches, and point location on a curvilinear multi-block grid
// registered with the grid manager.
#include "grid/gridmanager.h"
#include "grid/gridpack.h"
#include "grid/gridsearchtree.h"
#include "gridtestutil.h"
#include "plot3dtestfile.h"
#include "searchtestgrids.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Annulus sector: radius grows with i, angle with j (block b continues the
// angle of block b - 1), height with k.
DVector3D SectorPoint(int block, qint64 i, qint64 j, qint64 k)
{
    // The (j - 1) % 3 term ripples the radius by 0, 0.01 or 0.02, so that cells are not plain
    // sector pieces.
    const double r = 1.0 + 0.1 * double(i - 1) + 0.01 * double((j - 1) % 3);
    // Ten j steps make 0.5, so a block 0 with 11 points along j ends at the angle where block 1
    // starts.
    const double theta = 0.05 * double(j - 1) + 0.5 * block;
    return DVector3D(r * std::cos(theta), r * std::sin(theta), 0.1 * double(k - 1) + 0.02 * std::sin(theta * 7.0));
}

// The trilinear image of local (u, v, w) in cell (i, j, k) of block b.
DVector3D InsideCell(int block, const IVector3D &cell, double u, double v, double w)
{
    DVector3D p;
    // The bits of c pick the corner: bit 0 steps along i, bit 1 along j, bit 2 along k, so c = 5
    // is the corner (i + 1, j, k + 1). The eight weights sum to 1, and u = 0 puts the point on the
    // low i side.
    for (int c = 0; c < 8; ++c) {
        const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
        const double weight = (di ? u : 1 - u) * (dj ? v : 1 - v) * (dk ? w : 1 - w);
        p += SectorPoint(block, cell.x + di, cell.y + dj, cell.z + dk) * weight;
    }
    return p;
}

// Blocks of another type than the plain ones: the tree reads them through
// the accessors.
class CAccessorDoubleBlock : public CGridDoublePrecision
{
};
class CAccessorFloatBlock : public CGridSinglePrecision
{
};

bool BlockTreeSameBits(const DVector3D &a, const DVector3D &b)
{
    // Comparing bytes tells -0.0 from 0.0 and accepts a NaN with the same bits, where == would do
    // the opposite in both cases.
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0
        && std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

// Node by node, boxes to the bit (signed zeros included).
bool SameTree(const SGridSearchNode *a, const SGridSearchNode *b)
{
    // Two missing children match and end the recursion; a child on one side only is a difference.
    if (!a || !b)
        return !a && !b;
    return a->lo == b->lo && a->hi == b->hi && a->kind == b->kind && BlockTreeSameBits(a->boxMin, b->boxMin)
        && BlockTreeSameBits(a->boxMax, b->boxMax) && SameTree(a->children[0].get(), b->children[0].get())
        && SameTree(a->children[1].get(), b->children[1].get());
}

void CollectNodes(const SGridSearchNode *node, QVector<const SGridSearchNode *> &nodes,
                  QVector<const SGridSearchNode *> &leaves)
{
    // Appending the node before visiting child 0 and then child 1 lists the leaves low half first.
    // leafBinsFollowTheWalk relies on this order when it looks up a leaf by its number.
    nodes.append(node);
    if (!node->children[0] && !node->children[1])
        leaves.append(node);
    for (const auto &child : node->children)
        if (child)
            CollectNodes(child.get(), nodes, leaves);
}

int LeafCount(const SGridSearchNode *node)
{
    // Testing one child is enough because a node is expected to have both children or none; a lone
    // child 0 would lead to a null dereference below.
    if (!node->children[0])
        return 1;
    return LeafCount(node->children[0].get()) + LeafCount(node->children[1].get());
}

} // namespace

// Qt Test runs each private slot as a test, after calling the slot of the same name with the _data
// suffix, if there is one, to fill its table of rows.
class TestBlockTree : public QObject
{
    Q_OBJECT

private slots:
    void splitting_data();
    void splitting();
    void leavesCoverEveryCell();
    void pointOnSharedPlane();
    void findCellOnCurvilinearBlocks();
    void treeOnArraysMatchesAccessors_data();
    void treeOnArraysMatchesAccessors();
    void leafBinsFollowTheWalk_data();
    void leafBinsFollowTheWalk();
};

void TestBlockTree::treeOnArraysMatchesAccessors_data()
{
    // Index into SearchTestGrids(), or -1 for the large block, which is not in that list.
    QTest::addColumn<int>("grid");
    QTest::addColumn<bool>("single");
    const QVector<SSearchTestGrid> grids = SearchTestGrids();
    for (int g = 0; g < grids.size(); ++g) {
        QTest::newRow(qPrintable(grids[g].name + " double")) << g << false;
        QTest::newRow(qPrintable(grids[g].name + " float")) << g << true;
    }
    // Large enough for the levels to run on several threads.
    QTest::newRow("large warped double") << -1 << false;
}

// Plain blocks are boxed straight from their arrays, level by level in
// parallel; the tree must be the one the accessors give.
void TestBlockTree::treeOnArraysMatchesAccessors()
{
    QFETCH(int, grid);
    QFETCH(bool, single);
    const SSearchTestGrid g = grid >= 0 ? SearchTestGrids()[grid] : LargeSearchTestGrid();
    std::unique_ptr<IGrid> plain, accessor;
    if (single) {
        plain = MakeBlock<CGridSinglePrecision>(g.dims, g.points);
        accessor = MakeBlock<CAccessorFloatBlock>(g.dims, g.points);
    } else {
        plain = MakeBlock<CGridDoublePrecision>(g.dims, g.points);
        accessor = MakeBlock<CAccessorDoubleBlock>(g.dims, g.points);
    }
    // Both blocks come from the same point function and differ only in their type, so a difference
    // between the trees comes from how the points were read.
    const auto fast = BuildGridSearchTree(plain.get(), IVector3D(1, 1, 1), g.dims);
    const auto reference = BuildGridSearchTree(accessor.get(), IVector3D(1, 1, 1), g.dims);
    QVERIFY(SameTree(fast.get(), reference.get()));
    // A part of the block, as callers may ask for.
    const IVector3D from(1, std::min<qint64>(2, g.dims.y), 1);
    // The limits keep flat blocks valid: 7 x 6 x 1 gives the range (1, 2, 1) to (7, 6, 1).
    // Elsewhere the range starts past the first j plane and stops one k plane short, so array
    // offsets that assume a whole block would show.
    const IVector3D to(g.dims.x, g.dims.y, std::max<qint64>(1, g.dims.z - 1));
    QVERIFY(SameTree(BuildGridSearchTree(plain.get(), from, to).get(),
                     BuildGridSearchTree(accessor.get(), from, to).get()));
}

void TestBlockTree::leafBinsFollowTheWalk_data()
{
    QTest::addColumn<int>("grid");
    const QVector<SSearchTestGrid> grids = SearchTestGrids();
    for (int g = 0; g < grids.size(); ++g)
        QTest::newRow(qPrintable(grids[g].name)) << g;
    // Enough bins along z to be filed by several tasks.
    QTest::newRow("large warped") << -1;
}

// The binned leaves give the walk's leaves in the walk's order: on box
// sides (the ancestors' included), in overlapping leaves, outside, for NaN.
void TestBlockTree::leafBinsFollowTheWalk()
{
    QFETCH(int, grid);
    const SSearchTestGrid g = grid >= 0 ? SearchTestGrids()[grid] : LargeSearchTestGrid();
    auto block = MakeBlock(g.dims, g.points);
    const auto root = BuildGridSearchTree(block.get(), IVector3D(1, 1, 1), g.dims);
    const std::unique_ptr<const CGridLeafBins> bins = CGridLeafBins::Build(root.get());
    QVERIFY(bins);
    if (grid < 0)
        QVERIFY(bins->BinCounts().z > 4);
    QVector<const SGridSearchNode *> nodes, leaves;
    CollectNodes(root.get(), nodes, leaves);
    // The leaf numbers handed out by VisitLeaves are used below as indices into leaves, so the
    // counts have to agree first.
    QCOMPARE(bins->LeafCount(), leaves.size());
    // Memory stays bounded however much the leaf boxes overlap.
    QVERIFY(bins->EntryCount() <= 16 * qint64(leaves.size()));

    // The large block has 40 * 36 * 32 = 46080 cells; a stride of 7 samples 6583 of them and keeps
    // the run short. The small blocks use every cell.
    QVector<DVector3D> points = SearchTestPoints(block.get(), grid >= 0 ? 1 : 7);
    // The corners and side middles of every node's box.
    for (const SGridSearchNode *node : qAsConst(nodes))
        for (int c = 0; c < 27; ++c) {
            // The base-3 digits of c choose low side, middle or high side per axis: c = 5 gives
            // (1, 0.5, 0), the high x side, the middle of y and the low z side.
            const double f[3] = {double(c % 3) / 2.0, double(c / 3 % 3) / 2.0, double(c / 9) / 2.0};
            DVector3D p;
            for (int a = 0; a < 3; ++a) {
                const double lo = AxisOf(node->boxMin, a), hi = AxisOf(node->boxMax, a);
                // The sides are copied rather than computed, because lo + (hi - lo) * 1 may miss
                // hi by a rounding step, and an infinite side times 0 would give NaN.
                AxisOf(p, a) = f[a] == 0.0 ? lo : (f[a] == 1.0 ? hi : lo + (hi - lo) * f[a]);
            }
            points.append(p);
        }
    int reached = 0;
    for (const DVector3D &p : qAsConst(points)) {
        QVector<const SGridSearchNode *> walked;
        QueryGridSearchTree(root.get(), p, walked);
        QVector<const SGridSearchNode *> binned;
        bins->VisitLeaves(p, [&](qint32 number, const CGridLeafBins::SLeaf &leaf) {
            const SGridSearchNode *node = leaves[number];
            const IVector3D lo(leaf.lo[0], leaf.lo[1], leaf.lo[2]);
            const IVector3D hi = lo + IVector3D(leaf.extent[0], leaf.extent[1], leaf.extent[2]);
            // A leaf whose index range differs from the numbered node's is noted as null, which
            // makes the comparison with the walk fail.
            binned.append(node->lo == lo && node->hi == hi ? node : nullptr);
            // False asks for the next leaf; the callback further down returns true to end the
            // visit.
            return false;
        });
        // The lists hold node pointers, so a different order, a repeated leaf or a missing one
        // fails too. Seventeen significant digits are enough to reproduce the failing double
        // exactly.
        QVERIFY2(walked == binned, qPrintable(QStringLiteral("(%1, %2, %3): %4 leaves walked, %5 binned")
                                                  .arg(p.x, 0, 'g', 17)
                                                  .arg(p.y, 0, 'g', 17)
                                                  .arg(p.z, 0, 'g', 17)
                                                  .arg(walked.size())
                                                  .arg(binned.size())));
        reached += walked.isEmpty() ? 0 : 1;
        // Stopping at a leaf stops the visit there.
        if (walked.size() > 1) {
            // The callback returns true on its second call, so VisitLeaves must return true and
            // leave visits at 2 even where three or more leaves hold the point.
            int visits = 0;
            QVERIFY(bins->VisitLeaves(p, [&](qint32, const CGridLeafBins::SLeaf &) { return ++visits == 2; }));
            QCOMPARE(visits, 2);
        }
    }
    // Two empty lists compare equal, so this makes sure that more than half of the points really
    // reached a leaf.
    QVERIFY(reached > points.size() / 2);
}

void TestBlockTree::splitting_data()
{
    QTest::addColumn<IVector3D>("dims");
    QTest::addColumn<int>("axis");  // -1: a single leaf
    QTest::addColumn<qint64>("mid");

    // Extents count steps, one less than the points: 5 points are 4 steps, the longest a leaf may
    // be.
    QTest::newRow("extent 4 is a leaf") << IVector3D(5, 5, 5) << -1 << qint64(0);
    // The middle is (1 + 6) / 2 = 3 rounded down, so the halves are 1..3 and 3..6.
    QTest::newRow("extent 5 splits") << IVector3D(6, 2, 2) << 0 << qint64(3);
    // Extents 10 and 10 tie, and the earlier axis wins: i is split at (1 + 11) / 2 = 6.
    QTest::newRow("10 10 3 splits along i") << IVector3D(11, 11, 4) << 0 << qint64(6);
    // Here (1 + 30) / 2 rounds down to 15.
    QTest::newRow("j longest") << IVector3D(4, 30, 8) << 1 << qint64(15);
    QTest::newRow("k longest") << IVector3D(3, 9, 12) << 2 << qint64(6);
    QTest::newRow("j and k tie: j") << IVector3D(3, 9, 9) << 1 << qint64(5);
}

void TestBlockTree::splitting()
{
    QFETCH(IVector3D, dims);
    QFETCH(int, axis);
    QFETCH(qint64, mid);

    auto block = MakeBlock(dims, Lattice(0.5));
    const IVector3D lo(1, 1, 1);
    const std::unique_ptr<SGridSearchNode> root = BuildGridSearchTree(block.get(), lo, dims);
    QCOMPARE(root->lo, lo);
    QCOMPARE(root->hi, dims);
    QCOMPARE(root->boxMin, DVector3D(0, 0, 0));
    // The lattice starts at 0 with a spacing of 0.5, so 6 points along an axis reach 2.5.
    QCOMPARE(root->boxMax, DVector3D((dims.x - 1) * 0.5, (dims.y - 1) * 0.5, (dims.z - 1) * 0.5));
    if (axis < 0) {
        QVERIFY(!root->children[0] && !root->children[1]);
        // The rows with axis -1 end here; their mid is only a filler.
        return;
    }
    QVERIFY(root->children[0] && root->children[1]);
    const SGridSearchNode *low = root->children[0].get();
    const SGridSearchNode *high = root->children[1].get();
    auto component = [](const IVector3D &v, int a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); };
    // The halves share the middle index plane.
    QCOMPARE(component(low->hi, axis), mid);
    QCOMPARE(component(high->lo, axis), mid);
    QCOMPARE(low->lo, lo);
    QCOMPARE(high->hi, dims);
    // Along the two axes that are not split, both halves keep the full range. With the start of
    // low and the end of high checked above, this fixes every bound of both children.
    for (int other = 0; other < 3; ++other) {
        if (other == axis)
            continue;
        QCOMPARE(component(low->hi, other), component(dims, other));
        QCOMPARE(component(high->lo, other), qint64(1));
    }
}

void TestBlockTree::leavesCoverEveryCell()
{
    // Every cell lies in some leaf, and no leaf is longer than 4 steps.
    const IVector3D dims(23, 17, 9);
    auto block = MakeBlock(dims, Lattice());
    const auto root = BuildGridSearchTree(block.get(), IVector3D(1, 1, 1), dims);
    QVector<const SGridSearchNode *> leaves;
    // A std::function, captured by reference, lets the lambda call itself.
    std::function<void(const SGridSearchNode *)> walk = [&](const SGridSearchNode *n) {
        if (!n->children[0]) {
            leaves.append(n);
            return;
        }
        walk(n->children[0].get());
        walk(n->children[1].get());
    };
    walk(root.get());
    // Guards the collecting walk with a separate count, since the checks below say nothing about
    // leaves missing from the list.
    QCOMPARE(leaves.size(), LeafCount(root.get()));
    for (const SGridSearchNode *leaf : qAsConst(leaves)) {
        QVERIFY(leaf->hi.x - leaf->lo.x < 5 && leaf->hi.y - leaf->lo.y < 5 && leaf->hi.z - leaf->lo.z < 5);
    }
    for (qint64 k = 1; k < dims.z; ++k)
        for (qint64 j = 1; j < dims.y; ++j)
            for (qint64 i = 1; i < dims.x; ++i) {
                bool covered = false;
                // A cell is named by its low corner, so the upper bound is exclusive: a leaf from
                // 1 to 5 holds cells 1 to 4. Cells on either side of a shared plane thus fall to
                // different leaves.
                for (const SGridSearchNode *leaf : qAsConst(leaves))
                    covered = covered
                              || (i >= leaf->lo.x && i < leaf->hi.x && j >= leaf->lo.y && j < leaf->hi.y
                                  && k >= leaf->lo.z && k < leaf->hi.z);
                QVERIFY2(covered, qPrintable(QString("%1 %2 %3").arg(i).arg(j).arg(k)));
            }
}

void TestBlockTree::pointOnSharedPlane()
{
    // Six points at spacing 1 are split at i = 3, which is x = 2, into leaves reaching from 0 to 2
    // and from 2 to 5.
    auto block = MakeBlock(IVector3D(6, 2, 2), Lattice());
    const auto root = BuildGridSearchTree(block.get(), IVector3D(1, 1, 1), IVector3D(6, 2, 2));
    QVector<const SGridSearchNode *> leaves;
    QueryGridSearchTree(root.get(), DVector3D(2.0, 0.5, 0.5), leaves); // on plane i = 3
    QCOMPARE(leaves.size(), 2);
    QCOMPARE(leaves[0], root->children[0].get()); // low before high
    QCOMPARE(leaves[1], root->children[1].get());

    leaves.clear();
    // x = 4.5 lies past the shared plane at 2 and inside the root box, so only the high leaf holds
    // it.
    QueryGridSearchTree(root.get(), DVector3D(4.5, 0.5, 0.5), leaves);
    QCOMPARE(leaves.size(), 1);
    QCOMPARE(leaves[0], root->children[1].get());

    leaves.clear();
    QueryGridSearchTree(root.get(), DVector3D(5.01, 0.5, 0.5), leaves); // outside the root box
    QVERIFY(leaves.isEmpty());
}

void TestBlockTree::findCellOnCurvilinearBlocks()
{
    // Two curvilinear blocks of one PLOT3D file, registered as one item.
    const IVector3D dims[2] = {IVector3D(9, 11, 6), IVector3D(7, 13, 5)};
    QVector<SP3dBlock> blocks;
    for (int b = 0; b < 2; ++b) {
        SP3dBlock block;
        block.i = dims[b].x;
        block.j = dims[b].y;
        block.k = dims[b].z;
        // i runs fastest, then j, then k; BuildPlot3D writes the arrays in the order they are
        // stored.
        for (qint64 k = 1; k <= block.k; ++k)
            for (qint64 j = 1; j <= block.j; ++j)
                for (qint64 i = 1; i <= block.i; ++i) {
                    const DVector3D p = SectorPoint(b, i, j, k);
                    block.xyz[0].push_back(p.x);
                    block.xyz[1].push_back(p.y);
                    block.xyz[2].push_back(p.z);
                }
        blocks.append(block);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SP3dVariant variant;
    // The other settings keep their defaults: 3D, doubles, several blocks, no IBLANK,
    // little-endian.
    variant.marker = 4;
    const QString path = dir.filePath("sector.xyz");
    QVERIFY(WriteBytes(path, BuildPlot3D(variant, blocks)));

    CGridManager manager;
    // Both blocks are registered under the same numbers, which is why the item comes back as a
    // CGridPack below and not as a single grid.
    for (int b = 0; b < 2; ++b)
        QVERIFY(manager.AddStructuredGridFile(1, 1, 0, path, b, -1.0, dims[b], IVector3D(1, 1, 1)) > 0);
    IGrid *grid = manager.GetItemGrid(1, 1, -1.0);
    auto *pack = dynamic_cast<CGridPack *>(grid);
    QVERIFY(pack);
    QVector<IGrid *> parts = pack->GetGrids();
    QCOMPARE(parts.size(), 2);
    // Untimed blocks come in block order.
    QCOMPARE(parts[0]->GetBlockIndex(), qint64(0));
    for (IGrid *part : parts)
        part->BuildCellSearchTree();

    // The fixed seed repeats the same points in every run.
    std::mt19937 rng(5);
    // Staying 0.05 away from the cell's sides leaves one right answer; on a shared face the
    // neighbouring cell would do as well.
    std::uniform_real_distribution<double> local(0.05, 0.95);
    for (int n = 0; n < 400; ++n) {
        const int b = n % 2;
        // The remainder runs from 0 to dims - 2, so the cell's low corner is at most dims - 1 and
        // InsideCell can step to the next node. Along i, block 0 gives cells 1 to 8.
        const IVector3D cell(1 + qint64(rng() % (dims[b].x - 1)), 1 + qint64(rng() % (dims[b].y - 1)),
                             1 + qint64(rng() % (dims[b].z - 1)));
        const DVector3D p = InsideCell(b, cell, local(rng), local(rng), local(rng));
        QCOMPARE(parts[b]->FindCell(p), cell);
        // The blocks only meet at their common angle, so the other one must answer (-1, -1, -1),
        // which stands for not found.
        QCOMPARE(parts[1 - b]->FindCell(p), IVector3D(-1, -1, -1));
    }
    // Inside the hole of the annulus and above the top: nowhere.
    for (IGrid *part : parts) {
        // The radius is about 0.22, while the smallest in either block is 1.
        QCOMPARE(part->FindCell(DVector3D(0.2, 0.1, 0.2)), IVector3D(-1, -1, -1));
        // The radius of about 1.2 and the angle of about 0.08 lie within block 0, so only the
        // height rules it out: the top there is at most 0.1 * 5 + 0.02 = 0.52.
        QCOMPARE(part->FindCell(DVector3D(1.2, 0.1, 2.0)), IVector3D(-1, -1, -1));
    }
    // Comes after the last use of parts, whose pointers were obtained from this pack, and while
    // the manager still exists.
    grid->Dispose();
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestBlockTree)
#include "tst_blocktree.moc"
