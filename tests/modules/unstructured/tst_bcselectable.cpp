// The boundary-condition selectables of unstructured blocks: how they are
// made, their texts, the faces they find by name in the grid (whatever
// order the grid keeps its boundaries in), the range and the plane cut over
// those faces, and their copies for another viewer.

#include "unsfixture.h"
#include "unstestsimulation.h"

#include "drawables/unsbcdrawable.h"
#include "grid/gridmanager.h"
#include "grid/gridrecords.h"
#include "modules/unstructured/dorvabcselectable.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace
{
using namespace UnsFixture;

// Two viewers with different ids, so that a selectable made for one can be told from those of the
// other.
const qint64 kBCViewer = 71;
const qint64 kOtherBCViewer = 72;
// A lowest value above the highest marks an empty range. No real range can look like this, since
// even a flat face gives two equal values.
const QPair<double, double> kNoRange(1.0, 0.0);

// A wavy sheet of side x side nodes whose boundary "half" covers the rows
// below the middle only: enough nodes and faces for several chunks on the
// pool, and nodes the boundary does not use.
SZone HalfSheetZone(int side)
{
    SZone zone;
    zone.name = "Sheet";
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // Subtracting 1.0 makes the division a floating-point one, so i = 0 to side - 1 maps
            // to 0 to 1. A side of 1 would divide by zero.
            const double x = i / (side - 1.0);
            const double y = j / (side - 1.0);
            zone.points.append(DVector3D(x, y, 0.1 * std::sin(7.0 * x) * std::cos(5.0 * y) + 0.3 * y));
        }
    }
    SBoundary half{"half", {}};
    // Rows of faces stop one short of side / 2, as each face also uses the row above it. For side
    // = 1100, j runs from 0 to 548 and the faces use node rows 0 to 549.
    for (int j = 0; j + 1 < side / 2; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            // One operand is widened first so the product is formed in 64 bits. The four nodes go
            // round the quad: with side = 1100, j = 1 and i = 0 they are 1100, 1101, 2201 and
            // 2200.
            const qint64 n = qint64(j) * side + i;
            half.faces.append({n, n + 1, n + side + 1, n + side});
        }
    }
    zone.boundaries = {half};
    return zone;
}

// Orders points by x, then y, then z, so that cut points can be compared without depending on the
// order in which the cut delivers them.
bool ByCoordinates(const DVector3D &a, const DVector3D &b)
{
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}
} // namespace


// Each test builds its own block through NewBlock and finds selectables by boundary name through
// BC, so no test relies on the order of the grid's boundaries.
class TestBCSelectable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void made_data();
    void made();
    void texts_data();
    void texts();
    void textsWithoutBlock();
    void range_data();
    void range();
    void rangeAfterPlaneChange();
    void rangeSameOnOneThreadAndMany();
    void cut_data();
    void cut();
    void cutLeavesListsWithoutFaces_data();
    void cutLeavesListsWithoutFaces();
    void cloneForAnotherViewer();
    void gridsHandedBack();

private:
    // A block of the box in a CGNS file (boundaries "wall", "inlet", "side"
    // stored in that order) or in a Star-CD grid ("bottom", "top", "sides",
    // "empty"), with one boundary condition per name given, in that order.
    CUnsBlock *NewBlock(bool starCD, const QStringList &bcNames);
    CUnstructuredBCSelectable *BC(CUnsBlock *block, const QString &name) const;

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // A plain pointer, set anew by init; cleanup clears it without deleting it.
    CUnsTestSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestBCSelectable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CUnsTestSimulation;
    // Both viewers are set up before any block exists, so that CreateSelectables(-1) in NewBlock
    // has them to work on.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kBCViewer, kOtherBCViewer});
}

void TestBCSelectable::cleanup()
{
    // The shown simulation goes first and the folder last, so the grid files stay on disk for as
    // long as the simulation may use them.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

CUnsBlock *TestBCSelectable::NewBlock(bool starCD, const QStringList &bcNames)
{
    const QString path = m_dir->filePath(starCD ? QStringLiteral("box.vrt") : QStringLiteral("box.cgns"));
    // A failed write is reported as a null block, because QVERIFY cannot be used in a function
    // that returns a value. Callers therefore check the block before using it.
    if (!(starCD ? WriteStarCD(path) : WriteCgns(path, {BoxZone()})))
        return nullptr;
    // The item is created without selectables; they are made below, once the boundary conditions
    // they stand for are known.
    CUnsBlock *block = m_simulation->Block(m_simulation->CreateItem(0, -1, false, -1, -1, 0));
    // The path has to be stored before RegisterGrid, which looks for the grid file there.
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    for (const QString &name : bcNames)
        block->AddBC(name, 0, false);
    // Has to come after the AddBC loop, as it makes selectables for the boundary conditions
    // present at that time. The -1 stands for every viewer.
    block->CreateSelectables(-1);
    return block;
}

CUnstructuredBCSelectable *TestBCSelectable::BC(CUnsBlock *block, const QString &name) const
{
    // The ids are searched for the name, and the first match wins. value(0) gives null instead of
    // failing when the viewer has no selectable for that id.
    for (qint64 id : block->GetBCIds()) {
        if (block->GetBCName(id) == name)
            return block->GetBCSelectables(kBCViewer, id).value(0);
    }
    return nullptr;
}

void TestBCSelectable::made_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("registered") << true;
    QTest::newRow("not registered") << false;
}

void TestBCSelectable::made()
{
    QFETCH(bool, registered);
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall")});
    QVERIFY(block);
    // Holds the selectable of the unregistered row only. The registered one is made with a plain
    // new and not deleted here, as the registry has it.
    std::unique_ptr<CDorvaBCSelectable> owned;
    CDorvaBCSelectable *s = nullptr;
    if (registered) {
        // Index 1 is the id of "wall", the first boundary condition added to the block.
        s = new CDorvaBCSelectable(2, m_simulation->GetSimulationId(), kOtherBCViewer, block->GetItemId(), 1, true);
    } else {
        owned = std::make_unique<CDorvaBCSelectable>(2, m_simulation->GetSimulationId(), kOtherBCViewer,
                                                     block->GetItemId(), 1, false);
        s = owned.get();
    }
    QCOMPARE(Registry()->ContainsSelectable(s), registered);
    // The filter list is filled only for a selectable that registers itself; the other row must
    // find it empty.
    QCOMPARE(s->GetAnalyzeDataFilterList(), registered ? QVector<qint64>{7} : QVector<qint64>());
    QCOMPARE(s->GetMask(), qint64(2));
    QCOMPARE(s->GetBCIndex(), qint64(1));
    QCOMPARE(s->GetDisplayName(), QStringLiteral("wall"));
    QCOMPARE(s->GetColumnCount(), qint64(2));
    QVERIFY(s->CanCalculatePlaneIntersection());
    QVERIFY(s->IsMainSelectable());
    const QList<IDrawable *> drawables = s->GetDrawables(false);
    // Checked before first() is called, since a failure ends the test here.
    QCOMPARE(drawables.size(), 1);
    auto *drawable = dynamic_cast<CUnsBCDrawable *>(drawables.first());
    QVERIFY(drawable);
    QCOMPARE(drawable->GetBCName(), QStringLiteral("wall"));
    QCOMPARE(drawable->GetDisplayType(), 1);
    // The drawable must point back to the selectable that made it. The cast lets QCOMPARE see two
    // pointers of the same type.
    QCOMPARE(drawable->GetSelectable(), static_cast<ISelectable *>(s));
    // The block's own selectable is still the block's, though both are main ones.
    QCOMPARE(block->GetSelectable(kOtherBCViewer)->GetMask(), CUnsBlock::kBlockMask);
}

void TestBCSelectable::texts_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("typeText");
    // Types 0 to 3 have a text. The rows for 4, 9 and -1 go past both ends of that list and must
    // give an empty text, not an access out of bounds.
    QTest::newRow("wall") << qint64(0) << QStringLiteral("Wall");
    QTest::newRow("farfield") << qint64(1) << QStringLiteral("Farfield");
    QTest::newRow("symmetry") << qint64(2) << QStringLiteral("Symmetry");
    QTest::newRow("2D") << qint64(3) << QStringLiteral("2D");
    QTest::newRow("not chosen yet") << qint64(4) << QString();
    QTest::newRow("beyond the list") << qint64(9) << QString();
    QTest::newRow("negative") << qint64(-1) << QString();
}

void TestBCSelectable::texts()
{
    QFETCH(qint64, type);
    QFETCH(QString, typeText);
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall")});
    QVERIFY(block);
    // Id 1 is "wall", the only boundary condition of this block.
    block->SetBCType(1, type);
    CUnstructuredBCSelectable *s = BC(block, QStringLiteral("wall"));
    // A type without a text leaves the brackets in place, so type 4 gives "Face wall []".
    QCOMPARE(s->GetStatusbarString(), QStringLiteral("Face wall [%1]").arg(typeText));
    QCOMPARE(s->GetColumnText(0), QStringLiteral("wall"));
    QCOMPARE(s->GetColumnText(1), typeText);
    // Only columns 0 and 1 exist. The first index past them and a negative one must both give an
    // empty text.
    QCOMPARE(s->GetColumnText(2), QString());
    QCOMPARE(s->GetColumnText(-1), QString());
}

void TestBCSelectable::textsWithoutBlock()
{
    // An item the simulation does not have, then a simulation that is gone.
    CDorvaBCSelectable lost(2, m_simulation->GetSimulationId(), kBCViewer, 4242, 1, false);
    CDorvaBCSelectable orphan(2, 9999, kBCViewer, 1, 1, false);
    for (const CDorvaBCSelectable *s : {&lost, &orphan}) {
        // The texts and the range are looked up through the simulation and the item, so each
        // getter has to cope with either one missing.
        QCOMPARE(s->GetDisplayName(), QString());
        QCOMPARE(s->GetStatusbarString(), QString());
        QCOMPARE(s->GetColumnText(0), QString());
        QCOMPARE(s->GetColumnText(1), QString());
        QCOMPARE(s->GetRangeAlongNormal(DVector3D(1, 0, 0), -1.0), kNoRange);
    }
}

void TestBCSelectable::range_data()
{
    QTest::addColumn<bool>("starCD");
    QTest::addColumn<QString>("bc");
    QTest::addColumn<DVector3D>("normal");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    // The boundary conditions are added wall, inlet, side: the grid keeps
    // inlet, side, wall, so the first one's faces are not the grid's first.
    QTest::newRow("wall along z") << false << "wall" << DVector3D(0, 0, 1) << 0.0 << 0.0;
    // The inlet is the face at z = 1, so a flat boundary gives the same value twice, which is
    // still a valid range and differs from the empty one.
    QTest::newRow("inlet along z") << false << "inlet" << DVector3D(0, 0, 1) << 1.0 << 1.0;
    QTest::newRow("side along y") << false << "side" << DVector3D(0, 1, 0) << 0.0 << 3.0;
    // Turning the normal round swaps the ends: z from 0 to 1 becomes -1 to 0, with the lower value
    // still first.
    QTest::newRow("side along -z") << false << "side" << DVector3D(0, 0, -1) << -1.0 << 0.0;
    // The normal is used at the length given. The wall reaches x = 2 and y = 3, so x + y ends at
    // 5; a normalised normal would end near 3.54.
    QTest::newRow("wall along x + y") << false << "wall" << DVector3D(1, 1, 0) << 0.0 << 5.0;
    // The pair 1, 0 is the empty range. The boundary condition exists on the block, but no
    // boundary of the grid has its name.
    QTest::newRow("a name the grid lacks") << false << "ghost" << DVector3D(1, 0, 0) << 1.0 << 0.0;
    // Star-CD keeps the file's order: bottom, top, sides, empty.
    QTest::newRow("Star-CD sides along z") << true << "sides" << DVector3D(0, 0, 1) << 0.0 << 1.0;
    QTest::newRow("Star-CD top along y") << true << "top" << DVector3D(0, 1, 0) << 0.0 << 3.0;
    // Here the grid does know the name but the set holds no faces, and the answer is the same
    // empty range.
    QTest::newRow("Star-CD empty face set") << true << "empty" << DVector3D(0, 1, 0) << 1.0 << 0.0;
}

void TestBCSelectable::range()
{
    QFETCH(bool, starCD);
    QFETCH(QString, bc);
    QFETCH(DVector3D, normal);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    // The names are added in another order than the grid keeps them, so a lookup by position
    // instead of by name would measure the wrong faces.
    const QStringList names = starCD ? QStringList{"sides", "empty", "top", "bottom"}
                                     : QStringList{"wall", "inlet", "side", "ghost"};
    CUnsBlock *block = NewBlock(starCD, names);
    QVERIFY(block);
    CUnstructuredBCSelectable *s = BC(block, bc);
    QVERIFY(s);
    // Pairs are compared with ==, so the values have to be exact; the tolerance QCOMPARE has for a
    // single double does not apply.
    QCOMPARE(s->GetRangeAlongNormal(normal, -1.0), qMakePair(lowest, highest));
    // Index 0 names no boundary condition.
    CDorvaBCSelectable none(2, m_simulation->GetSimulationId(), kBCViewer, block->GetItemId(), 0, false);
    QCOMPARE(none.GetRangeAlongNormal(normal, -1.0), kNoRange);
}

// The second plane reuses the distinct nodes of the first: the answers are
// those of a first call.
void TestBCSelectable::rangeAfterPlaneChange()
{
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall"), QStringLiteral("side")});
    QVERIFY(block);
    CUnstructuredBCSelectable *side = BC(block, QStringLiteral("side"));
    // The side lies at x = 0 with y up to 3 and z up to 1. The third normal therefore ends at 0.5
    // * 3 + 0.25 * 1 = 1.75, and the last one sees a flat face.
    const DVector3D normals[] = {{0, 1, 0}, {0, 0, 1}, {0, 0.5, 0.25}, {1, 0, 0}};
    const QPair<double, double> expected[] = {{0.0, 3.0}, {0.0, 1.0}, {0.0, 1.75}, {0.0, 0.0}};
    for (int n = 0; n < 4; ++n)
        QCOMPARE(side->GetRangeAlongNormal(normals[n], -1.0), expected[n]);
    // Made directly for id 2, "side", and asked only once, so its answer cannot depend on nodes
    // gathered for an earlier plane.
    CDorvaBCSelectable fresh(2, m_simulation->GetSimulationId(), kBCViewer, block->GetItemId(), 2, false);
    QCOMPARE(fresh.GetRangeAlongNormal(normals[2], -1.0), expected[2]);
}

void TestBCSelectable::rangeSameOnOneThreadAndMany()
{
    // Gives 1,210,000 nodes and 549 * 1099 = 603,351 faces, enough to be split among threads.
    const int side = 1100;
    const SZone zone = HalfSheetZone(side);
    const QString path = m_dir->filePath(QStringLiteral("sheet.cgns"));
    QVERIFY(WriteCgns(path, {zone}));
    CUnsBlock *block = m_simulation->Block(m_simulation->CreateItem(0, -1, false, -1, -1, 0));
    block->SetGridAbsoluteFileName(path);
    block->RegisterGrid();
    const qint64 bcId = block->AddBC(QStringLiteral("half"), 0, false);
    const DVector3D normals[] = {{0.6, 0.0, 0.8}, {0.0, -1.0, 2.0}};

    // Only the nodes of the boundary's faces count.
    QVector<QPair<double, double>> expected;
    // The expected ranges are worked out straight from the zone's points, without going through a
    // selectable or the grid.
    for (const DVector3D &normal : normals) {
        QPair<double, double> range(1e300, -1e300);
        // Nodes are stored row by row, so the first side * (side / 2) = 605,000 are exactly rows 0
        // to 549, the ones the faces use.
        for (int n = 0; n < side * (side / 2); ++n) {
            const DVector3D &p = zone.points.at(n);
            // The result is compared exactly further down. Adding the three terms in another order
            // could round differently and fail the test.
            const double value = normal.x * p.x + normal.y * p.y + normal.z * p.z;
            range = {std::min(range.first, value), std::max(range.second, value)};
        }
        expected.append(range);
    }

    QThreadPool *pool = QThreadPool::globalInstance();
    // The pool belongs to the whole process, so its thread count is remembered here and put back
    // afterwards.
    const int threads = pool->maxThreadCount();
    QVector<QPair<double, double>> ranges[2];
    for (int pass = 0; pass < 2; ++pass) {
        // At least four threads are asked for in the second pass, so that it differs from the
        // first even on a machine with a single core.
        pool->setMaxThreadCount(pass == 0 ? 1 : std::max(4, threads));
        // A new selectable gathers its nodes again.
        CDorvaBCSelectable s(2, m_simulation->GetSimulationId(), kBCViewer, block->GetItemId(), bcId, false);
        for (const DVector3D &normal : normals)
            ranges[pass].append(s.GetRangeAlongNormal(normal, -1.0));
    }
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the pool changed for later tests.
    pool->setMaxThreadCount(threads);
    QCOMPARE(ranges[0], expected);
    for (int n = 0; n < expected.size(); ++n) {
        // Compares the bits. QCOMPARE on doubles allows a small difference, and even == would not
        // tell 0.0 from -0.0, while the thread count must not change the result at all.
        QCOMPARE(std::memcmp(&ranges[1][n].first, &ranges[0][n].first, sizeof(double)), 0);
        QCOMPARE(std::memcmp(&ranges[1][n].second, &ranges[0][n].second, sizeof(double)), 0);
    }
}

void TestBCSelectable::cut_data()
{
    QTest::addColumn<QString>("bc");
    QTest::addColumn<QVector<DVector3D>>("points");
    // The plane y = 1.5 crosses two sides of each of these faces.
    QTest::newRow("wall") << "wall" << QVector<DVector3D>{{0, 1.5, 0}, {2, 1.5, 0}};
    QTest::newRow("inlet") << "inlet" << QVector<DVector3D>{{0, 1.5, 1}, {2, 1.5, 1}};
    QTest::newRow("side") << "side" << QVector<DVector3D>{{0, 1.5, 0}, {0, 1.5, 1}};
}

void TestBCSelectable::cut()
{
    QFETCH(QString, bc);
    QFETCH(QVector<DVector3D>, points);
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall"), QStringLiteral("inlet"), QStringLiteral("side")});
    QVERIFY(block);
    // Every list goes in with a wrong size and recognisable values, so a cut that appended or left
    // old entries behind would show.
    QVector<DVector3D> cut(5, DVector3D(-9, -9, -9));
    QVector<IVector3D> nodesA(5), nodesB(5);
    QVector<double> weights(5, -1.0);
    QVector<IVector3D> triangles(3);
    // A list holding an earlier cut's polygons.
    CPolygonList polylines = CPolygonList::FromLists({{5, 6}, {7, 8, 9}});
    QVector<qint64> nodePoints(4, 7);
    // The plane is given as a, b, c, d of ax + by + cz + d = 0, so 0, 1, 0, -1.5 means y = 1.5.
    BC(block, bc)->CutWithPlane(-1.0, DVector4D(0, 1, 0, -1.5), cut, nodesA, nodesB, weights, triangles, polylines,
                                nodePoints);
    // The order of the cut points is not part of what is tested, so they are sorted before
    // comparing.
    std::sort(cut.begin(), cut.end(), ByCoordinates);
    QCOMPARE(cut, points);
    QCOMPARE(nodesA.size(), 2);
    QCOMPARE(nodesB.size(), 2);
    // Both cut edges run between y = 0 and y = 3, so each weight is 1.5 / 3 = 0.5. Being equal,
    // the weights need no sorting along with the points.
    QCOMPARE(weights, (QVector<double>{0.5, 0.5}));
    // One line joining the two points. Its indices start at 0, which also shows that the earlier
    // polygons are gone and not counted on.
    QCOMPARE(polylines.ToLists(), (QVector<QVector<qint64>>{{0, 1}}));
    // Cutting faces gives lines only, so the triangles and the node points, both filled before the
    // call, must come back empty.
    QVERIFY(triangles.isEmpty());
    QVERIFY(nodePoints.isEmpty());
}

void TestBCSelectable::cutLeavesListsWithoutFaces_data()
{
    QTest::addColumn<bool>("starCD");
    QTest::addColumn<QString>("bc");
    // True when the boundary is not found and the caller's lists stay as they were; false when it
    // is found but gives no cut, which empties them.
    QTest::addColumn<bool>("untouched");
    QTest::newRow("a name the grid lacks") << false << "ghost" << true;
    QTest::newRow("Star-CD empty face set") << true << "empty" << false;
    // The Star-CD grid does not cut its boundaries: the lists are emptied.
    QTest::newRow("Star-CD sides") << true << "sides" << false;
}

void TestBCSelectable::cutLeavesListsWithoutFaces()
{
    QFETCH(bool, starCD);
    QFETCH(QString, bc);
    QFETCH(bool, untouched);
    CUnsBlock *block = NewBlock(starCD, {bc});
    QVERIFY(block);
    // Kept as a separate copy, so the untouched case can compare the values as well as the size.
    const QVector<DVector3D> before(3, DVector3D(-9, -9, -9));
    QVector<DVector3D> cut = before;
    QVector<IVector3D> nodesA(3), nodesB(3);
    QVector<double> weights(3, -1.0);
    QVector<IVector3D> triangles(1);
    CPolygonList polylines = CPolygonList::FromLists({{4, 5}});
    QVector<qint64> nodePoints(1, 7);
    BC(block, bc)->CutWithPlane(-1.0, DVector4D(0, 1, 0, -1.5), cut, nodesA, nodesB, weights, triangles, polylines,
                                nodePoints);
    QCOMPARE(cut, untouched ? before : QVector<DVector3D>());
    QCOMPARE(weights.size(), untouched ? 3 : 0);
    QCOMPARE(polylines.Count(), qint64(untouched ? 1 : 0));
    QCOMPARE(nodePoints.size(), untouched ? 1 : 0);
}

void TestBCSelectable::cloneForAnotherViewer()
{
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall"), QStringLiteral("inlet")});
    QVERIFY(block);
    CUnstructuredBCSelectable *source = BC(block, QStringLiteral("inlet"));
    // The display type and the colour are set on the source before cloning, so that the copy can
    // be checked for these values further down.
    source->SetDisplayType(2, false);
    source->SetShadeColor(QColor(10, 20, 30), false);
    source->SetStatusbarString(QStringLiteral("kept"));
    // Neither of the viewers set up by init, so the registry can have no selectable there other
    // than the copy.
    const qint64 copyViewer = 73;
    ISelectable *copy = source->CloneForViewer(copyViewer, block->GetItemId());
    QVERIFY(copy);
    // The copy must be found under its own viewer and id, which shows that cloning registers it.
    QCOMPARE(Registry()->GetSelectable(copyViewer, m_simulation->GetSimulationId(), copy->GetSelectableId()), copy);
    auto *bc = dynamic_cast<CDorvaBCSelectable *>(copy);
    QVERIFY(bc);
    QCOMPARE(bc->GetBCIndex(), source->GetBCIndex());
    QCOMPARE(bc->GetViewerId(), copyViewer);
    QCOMPARE(bc->GetMask(), source->GetMask());
    QCOMPARE(bc->GetDisplayType(), 2);
    QCOMPARE(bc->GetShadeColor(), QColor(10, 20, 30));
    QCOMPARE(bc->GetAnalyzeDataFilterList(), QVector<qint64>{7});
    // The copy has to find the inlet by name for itself: that face lies at z = 1, so both ends are
    // 1.
    QCOMPARE(bc->GetRangeAlongNormal(DVector3D(0, 0, 1), -1.0), qMakePair(1.0, 1.0));
    // The copy is in a viewer the fixture does not set up, so the test removes it itself.
    Registry()->DeleteSelectable(copy, true);
}

// Every grid the ranges, the cuts and the counts fetch goes back to the
// grid manager.
void TestBCSelectable::gridsHandedBack()
{
    CUnsBlock *block = NewBlock(false, {QStringLiteral("wall"), QStringLiteral("ghost")});
    QVERIFY(block);
    const GridEntryList entries = CGridManager::Instance()
                                      ->GetSimulationRecord(m_simulation->GetSimulationId())
                                      .getGridEntries(block->GetItemId(), -1, -1.0, false);
    // Exactly one entry is expected, and first() below relies on it.
    QCOMPARE(entries.size(), 1);
    // The entry carries the grid id in its x component as a number, hence the cast before it is
    // used as an id.
    const qint64 gridId = qint64(entries.first().x);
    // "ghost" has no faces in the grid, so it takes the early way out of the range and the cut.
    // The grid must be handed back on that path too.
    for (const QString &name : {QStringLiteral("wall"), QStringLiteral("ghost")}) {
        CUnstructuredBCSelectable *s = BC(block, name);
        s->GetRangeAlongNormal(DVector3D(0, 1, 0), -1.0);
        QVector<DVector3D> points;
        QVector<IVector3D> nodesA, nodesB, triangles;
        QVector<double> weights;
        CPolygonList polylines;
        QVector<qint64> nodePoints;
        s->CutWithPlane(-1.0, DVector4D(0, 1, 0, -1.5), points, nodesA, nodesB, weights, triangles, polylines,
                        nodePoints);
    }
    block->GetPointCount();
    block->GetCellCount();
    block->GetGridSignature();
    // Each fetch counts as a use until it is handed back, so a single missing release in any of
    // the calls above would leave more than zero.
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(gridId), qint64(0));
}

QTEST_MAIN(TestBCSelectable)
#include "tst_bcselectable.moc"
