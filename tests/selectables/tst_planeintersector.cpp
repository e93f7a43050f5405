// The plane intersector and the selectables' plane cuts on a real simulation
// whose items have PLOT3D grids and a solution in the managers: which
// selectables become items, when results go out of date, what the owner
// hears, the values at the cut points and the boxes handed to the grid.
#include "../solution/solutionfiletestutil.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectabledoubles.h"
#include "surfaceselectabledoubles.h"
#include "selectables/planeintersector.h"
#include "selectables/planeintersectorgrid.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// The simulation, the test selectables and the intersectors are all created for this one viewer,
// and cleanup() ends by removing it from the simulation manager.
const qint64 kPlaneIntersectorViewer = 3;
// Nodes per direction: 4 * 3 * 5 = 60 nodes, or 3 * 2 * 4 cells. The three sizes differ, so a
// mix-up of directions changes the results instead of passing unnoticed.
const IVector3D kDims(4, 3, 5);
// Index boxes in these tests are 1-based and include both ends. The helpers above the test class
// count from 0, so a 0-based triple needs kFirst added before it is compared with a box, and a box
// index needs it subtracted.
const IVector3D kFirst(1, 1, 1);
const IVector3D kLast(4, 3, 5);
// What GetValueAt is expected to return when there is no value to give, whether the variable, the
// item, the point, the solution or the selectable is missing.
const double kNoValue = 999999.0;

// Item tree: 10 (no grid) holds 1 (curved grid with values) and 2 (sheared
// lattice); 3 has a grid and no values; 4 has no grid and no children.
enum Item_e : qint64
{
    ITEM_CURVED = 1,
    ITEM_LATTICE = 2,
    ITEM_BARE = 3,
    ITEM_EMPTY = 4,
    ITEM_GROUP = 10,
};

qint64 Points()
{
    return kDims.x * kDims.y * kDims.z;
}

// Inverse of n = i + 4 * (j + 3 * k), with i running fastest and results from 0. Example: n = 17
// gives 17 % 4 = 1, (17 / 4) % 3 = 1 and 17 / 12 = 1, so (1, 1, 1). WriteGrid and the solution
// values are written in this same order, which is what ties a value to its node.
IVector3D IndexOf(qint64 n)
{
    return IVector3D(n % kDims.x, (n / kDims.x) % kDims.y, n / (kDims.x * kDims.y));
}

// Curved cells: edges stay straight, faces do not.
DVector3D CurvedAt(qint64 n)
{
    const IVector3D c = IndexOf(n);
    const double i = double(c.x), j = double(c.y), k = double(c.z);
    return DVector3D(i + 0.1 * j * j, j + 0.05 * k * i, k + 0.2 * std::sin(i));
}

// A linear image of the index box: every node layer is a plane.
DVector3D LatticeAt(qint64 n)
{
    // The largest x is 3 + 0.2 * 2 = 3.4 and the largest z is 4 + 0.15 * 3 = 4.45, while the
    // smallest of each is 0. Offsets used in the tests below are chosen against these ranges, so
    // changing a coefficient here can move a plane off the grid.
    const IVector3D c = IndexOf(n);
    const double i = double(c.x), j = double(c.y), k = double(c.z);
    return DVector3D(i + 0.2 * j, j + 0.1 * k, k + 0.15 * i);
}

// Linear in the coordinates on purpose: blending two node values along a straight edge then gives
// the field at the blended point itself, so a cut value can be checked against this function
// without an interpolation error.
double PlaneIntersectorField(const DVector3D &p)
{
    return 2.0 * p.x + 3.0 * p.y - p.z;
}

// Writes a single block with the coordinates that the function gives for each node number. An
// empty string means that the file could not be written, so callers have to test the result before
// handing the path on.
QString WriteGrid(const QTemporaryDir &dir, const QString &name, const std::function<DVector3D(qint64)> &at)
{
    SP3dVariant variant;
    variant.marker = 4;
    SP3dBlock block;
    block.i = kDims.x, block.j = kDims.y, block.k = kDims.z;
    for (qint64 n = 0; n < Points(); ++n) {
        const DVector3D p = at(n);
        block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
    }
    const QString path = dir.filePath(name);
    return WriteBytes(path, BuildPlot3D(variant, {block})) ? path : QString();
}

// Owns the lists that a plane cut fills. Points, nodesA, nodesB and weights run in parallel, one
// entry per cut point, while triangles and nodePoints hold indices into points.
struct SCut
{
    QVector<DVector3D> points;
    QVector<IVector3D> nodesA;
    QVector<IVector3D> nodesB;
    QVector<double> weights;
    QVector<IVector3D> triangles;
    CPolygonList polylines;
    QVector<qint64> nodePoints;

    // The cut writes through the returned bundle into the members of this object, which is why
    // tests can pass the temporary and read the results here afterwards. The object has to outlive
    // the call.
    SPlaneCutLists Lists() { return {points, nodesA, nodesB, weights, triangles, polylines, nodePoints}; }
    // Something in every list, to see what a cut leaves.
    void FillWithJunk()
    {
        points = {DVector3D(9, 9, 9)};
        nodesA = nodesB = {IVector3D(9, 9, 9)};
        weights = {0.5};
        triangles = {IVector3D(0, 0, 0)};
        polylines.Clear();
        polylines.Append({0});
        nodePoints = {0};
    }
};

// Builds the coefficients a, b, c, d for which a*x + b*y + c*z + d is 0 on the plane. The offset
// is the distance along the unit normal, not along the vector passed in: normal (0, 0, 5) with
// offset 1 gives (0, 0, 1, -1), the plane z = 1.
DVector4D PlaneOf(const DVector3D &normal, double offset)
{
    const DVector3D n = normal.Normalized();
    return DVector4D(n.x, n.y, n.z, -offset);
}

// Half the length of the cross product of two edges, summed over the triangles. Taking the length
// drops the sign, so the winding of a triangle does not matter, but overlapping triangles would be
// counted twice.
double TriangleArea(const QVector<DVector3D> &points, const QVector<IVector3D> &triangles)
{
    double area = 0.0;
    for (const IVector3D &t : triangles)
        area += 0.5 * CrossProduct(points[int(t.y)] - points[int(t.x)], points[int(t.z)] - points[int(t.x)]).Length();
    return area;
}
} // namespace

// A selectable with a bounding box of its own that counts the invalidations
// of its drawables.
class CBoxedSelectable : public CTestSelectable
{
public:
    // Starts as the main selectable because the generic cut and range do nothing for others; tests
    // that need the other case switch it off afterwards. The cuttable flag decides whether the
    // selectable itself can become an item of an intersector.
    CBoxedSelectable(qint64 simulationId, qint64 itemId, bool cuttable)
        : CTestSelectable(1, simulationId, kPlaneIntersectorViewer, itemId, true)
    {
        SetMainSelectable(true);
        SetCanCalculatePlaneIntersection(cuttable);
    }
    // The box is whatever a test puts into lower and upper and has no link to the grid of the
    // item. That lets the tests tell a result taken from the box from one taken from the grid
    // nodes.
    void GetBoundingBoxMin(DVector3D &out) const override { out = lower; }
    void GetBoundingBoxMax(DVector3D &out) const override { out = upper; }
    void InvalidateDrawables() override
    {
        // Counted before the call is passed on, so the base class still does its own work and a
        // test sees each call that reached this object.
        ++invalidations;
        CTestSelectable::InvalidateDrawables();
    }

    DVector3D lower;
    DVector3D upper;
    int invalidations = 0;
};

// Selects the call made in ownerNotifications(). The values ending in NEW really change the state
// set up there, and those ending in SAME repeat it.
enum Operation_e
{
    OP_SET_SUBJECTS_NEW,
    OP_SET_SUBJECTS_SAME,
    OP_ADD_SUBJECT,
    OP_REMOVE_SUBJECT,
    OP_SET_PLANE_NEW,
    OP_SET_PLANE_SAME,
    OP_SET_TIME,
};
// Qt Test stores column values in a QVariant, so the enum has to be a known metatype before it can
// be used in addColumn and QFETCH. The macro must stay outside of any namespace and after the
// enum.
Q_DECLARE_METATYPE(Operation_e)

class TestPlaneIntersector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void surfaceIndexBox_data();
    void surfaceIndexBox();
    void surfaceCutStaysInItsBox_data();
    void surfaceCutStaysInItsBox();
    void surfaceSelectableCutsItsOwnBox();
    void surfaceRangeOverItsBox();
    void cutMeetingNothingEmptiesLists();
    void genericCutAndRangeNeedMainSelectableWithGrid_data();
    void genericCutAndRangeNeedMainSelectableWithGrid();
    void genericRangeIsWholeGrid();

    void expansion_data();
    void expansion();
    void subjectWithEmptyExpansion();
    void keptItemsKeepResults();
    void onlyRealChangesMakeItemsPending();
    void uncuttableItemsEndDoneAndEmpty_data();
    void uncuttableItemsEndDoneAndEmpty();
    void resetPlanePicksLargestExtent_data();
    void resetPlanePicksLargestExtent();
    void resetPlaneWithoutItemsChangesNormalOnly();
    void planeRangeAndInside();
    void ownerNotifications_data();
    void ownerNotifications();

    void valuesOfLinearFieldAreExact();
    void sectionAreaIsAnalytic();
    void valueAtWithoutValue_data();
    void valueAtWithoutValue();
    void valuesKeepPlaceOfItemWithoutSolution();
    void keyRecord();
    void keyMatching_data();
    void keyMatching();

private:
    // The caller owns the selectable. Resetting the pointer is how the tests make a selectable
    // disappear while an intersector still refers to it by id.
    std::unique_ptr<CBoxedSelectable> Make(qint64 itemId, bool cuttable = true)
    {
        return std::make_unique<CBoxedSelectable>(m_simulationId, itemId, cuttable);
    }
    // Item selectables of 1, 2, 3 (cuttable), 10 and 4 (not).
    void MakeItemSelectables();

    CFrameDocumentHost m_host;
    // Lives as long as the test object, because the grid and value files are written once and then
    // registered by path again before each test. The directory is deleted together with its files
    // when this member is destroyed.
    QTemporaryDir m_dir;
    QString m_curvedFile;
    QString m_latticeFile;
    QString m_valueFile;
    // Not owned through this pointer: the object is handed to the simulation manager in init(),
    // and cleanup() only clears the pointer after removing the viewer.
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    // Valid from init() to cleanup() only. Data functions run before init(), so they cannot use it
    // and have to put a code in their rows instead.
    qint64 m_variableId = -1;
    std::unique_ptr<CBoxedSelectable> m_curved, m_lattice, m_bare, m_group, m_empty;
};

// Runs once, before the first test. The host is installed first, ahead of any use of the managers,
// and the files are written here because their contents never change between tests.
void TestPlaneIntersector::initTestCase()
{
    DocumentHost::Install(&m_host);
    QVERIFY(m_dir.isValid());
    m_curvedFile = WriteGrid(m_dir, QStringLiteral("curved.x"), CurvedAt);
    m_latticeFile = WriteGrid(m_dir, QStringLiteral("lattice.x"), LatticeAt);
    QVERIFY(!m_curvedFile.isEmpty() && !m_latticeFile.isEmpty());
    SSolBlock values;
    values.i = kDims.x, values.j = kDims.y, values.k = kDims.z;
    // A single array with one value per node, pushed in the node order of the grid file. Value n
    // therefore belongs to CurvedAt(n); another loop order would attach the values to the wrong
    // nodes.
    values.arrays.assign(1, std::vector<double>());
    for (qint64 n = 0; n < Points(); ++n)
        values.arrays[0].push_back(PlaneIntersectorField(CurvedAt(n)));
    m_valueFile = m_dir.filePath(QStringLiteral("curved.f"));
    QVERIFY(WriteBytes(m_valueFile, BuildSolutionFile(SSolFileVariant{53}, {values})));
}

// Runs before each test function and again for each data row, so every row starts with a new
// simulation, newly registered grids and a new variable. The group is added before the two items
// that name it as their parent.
void TestPlaneIntersector::init()
{
    m_simulation = new CTreeSimulation;
    m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kPlaneIntersectorViewer);
    m_simulation->Add(ITEM_GROUP, -1);
    m_simulation->Add(ITEM_CURVED, ITEM_GROUP)->SetGridType(1);
    m_simulation->Add(ITEM_LATTICE, ITEM_GROUP)->SetGridType(1);
    m_simulation->Add(ITEM_BARE, -1)->SetGridType(1);
    m_simulation->Add(ITEM_EMPTY, -1);
    CGridManager *grids = CGridManager::Instance();
    QVERIFY(grids->AddStructuredGridFile(m_simulationId, ITEM_CURVED, 0, m_curvedFile, 0, 0.0, kDims, kFirst) > 0);
    QVERIFY(grids->AddStructuredGridFile(m_simulationId, ITEM_LATTICE, 0, m_latticeFile, 0, 0.0, kDims, kFirst) > 0);
    // The bare item reads the same file as the lattice, so both have the same geometry. What sets
    // them apart is their place in the tree: this item is not below the group.
    QVERIFY(grids->AddStructuredGridFile(m_simulationId, ITEM_BARE, 0, m_latticeFile, 0, 0.0, kDims, kFirst) > 0);
    // Only the id is kept, and cleanup() uses it to have the variable manager remove the variable.
    // The solution file is then attached to the curved item alone, so the lattice and the bare
    // item have grids but no values.
    auto *variable = new IVariable(m_simulationId, true);
    variable->SetName(QStringLiteral("F"));
    variable->SetLocation(VariableLocation_Vertex);
    m_variableId = variable->GetId();
    CSolutionManager::Instance()->AddSolutionFile(m_simulationId, ITEM_CURVED, m_variableId, m_valueFile, 0, 0, 0.0,
                                                  kDims, kFirst, false);
}

// Takes down what init() and the test built, starting with the selectables because they refer to
// the simulation and its items by id. Solutions, the variable and the grids follow, and the
// simulation goes last. Resetting a pointer that a test has already emptied does nothing.
void TestPlaneIntersector::cleanup()
{
    m_curved.reset(), m_lattice.reset(), m_bare.reset(), m_group.reset(), m_empty.reset();
    CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
    CVariableManager::Instance()->RemoveVariable(m_variableId);
    for (qint64 itemId : {ITEM_CURVED, ITEM_LATTICE, ITEM_BARE})
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, itemId, 0);
    CSimulationManager::Instance()->RemoveViewer(kPlaneIntersectorViewer);
    m_simulation = nullptr;
}

// Called by the tests that need item selectables and not by init(), so tests of keys or index
// boxes do without them. The group and the empty item are made uncuttable, so as subjects they can
// only stand for cuttable selectables below them.
void TestPlaneIntersector::MakeItemSelectables()
{
    m_curved = Make(ITEM_CURVED);
    m_lattice = Make(ITEM_LATTICE);
    m_bare = Make(ITEM_BARE);
    m_group = Make(ITEM_GROUP, false);
    m_empty = Make(ITEM_EMPTY, false);
}

// ------------------------------------------------------------ selectables' cuts

void TestPlaneIntersector::surfaceIndexBox_data()
{
    // Directions 0, 1 and 2 mean I, J and K. Positions are streamed as qint64 because Qt Test
    // checks at run time that a row value has exactly the type of its column, and a plain int
    // would be rejected.
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");
    QTest::addColumn<IVector3D>("first");
    QTest::addColumn<IVector3D>("last");

    QTest::newRow("face of direction I") << 0 << qint64(1) << IVector3D(1, 1, 1) << IVector3D(5, 7, 9)
                                         << IVector3D(1, 1, 1) << IVector3D(1, 7, 9);
    QTest::newRow("interior of direction K") << 2 << qint64(4) << IVector3D(2, 3, 1) << IVector3D(6, 8, 10)
                                             << IVector3D(2, 3, 4) << IVector3D(6, 8, 4);
    // The index along the direction is replaced by the position in both corners and the other two
    // are kept. Here J runs from 1 to 6 in the input and becomes 3 at both ends: (2, 1, 5)-(4, 6,
    // 8) turns into (2, 3, 5)-(4, 3, 8).
    QTest::newRow("direction J") << 1 << qint64(3) << IVector3D(2, 1, 5) << IVector3D(4, 6, 8)
                                 << IVector3D(2, 3, 5) << IVector3D(4, 3, 8);
}

void TestPlaneIntersector::surfaceIndexBox()
{
    QFETCH(int, direction);
    QFETCH(qint64, position);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    QFETCH(IVector3D, first);
    QFETCH(IVector3D, last);
    // Pure index arithmetic without a simulation or grid, which is why the rows may use indices
    // beyond the 4 x 3 x 5 nodes of the test grids.
    const SIndexBox box = SurfaceIndexBox(direction, position, start, end);
    QCOMPARE(box.first, first);
    QCOMPARE(box.last, last);
}

void TestPlaneIntersector::surfaceCutStaysInItsBox_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<IVector3D>("start");
    QTest::addColumn<IVector3D>("end");

    // The rows cover a face of the block, an interior layer and partial spans. A partial span
    // matters most: a cut that ran over the full layer would produce nodes outside the box and be
    // caught.
    QTest::newRow("I face, whole") << 0 << qint64(1) << kFirst << kLast;
    QTest::newRow("I interior, part") << 0 << qint64(3) << IVector3D(1, 2, 2) << IVector3D(4, 3, 4);
    QTest::newRow("K interior, part") << 2 << qint64(3) << IVector3D(2, 1, 1) << IVector3D(4, 2, 5);
}

void TestPlaneIntersector::surfaceCutStaysInItsBox()
{
    QFETCH(int, direction);
    QFETCH(qint64, position);
    QFETCH(IVector3D, start);
    QFETCH(IVector3D, end);
    const SIndexBox box = SurfaceIndexBox(direction, position, start, end);
    // Oblique, through a node in the middle of the box.
    const IVector3D middle = IVector3D((box.first.x + box.last.x) / 2, (box.first.y + box.last.y) / 2,
                                       (box.first.z + box.last.z) / 2) - kFirst;
    // Back to a 0-based node number. For the first row the box is (1, 1, 1)-(1, 3, 5), its middle
    // (1, 2, 3) becomes (0, 1, 2) after subtracting kFirst, and the node is 0 + 4 * (1 + 3 * 2) =
    // 28.
    const qint64 node = middle.x + kDims.x * (middle.y + kDims.y * middle.z);
    const DVector3D normal = DVector3D(1.0, 1.0, 1.0).Normalized();
    // The offset is the projection of that node on the unit normal, so the plane goes through a
    // node of the box and the cut cannot be empty. It also makes the cut deal with a node lying on
    // the plane, not only with crossed edges.
    const DVector4D plane = PlaneOf(normal, DotProduct(LatticeAt(node), normal));
    SCut cut;
    CutSurfaceWithPlane(m_simulationId, ITEM_LATTICE, 0.0, box, plane, cut.Lists());
    QVERIFY(!cut.points.isEmpty());
    QCOMPARE(cut.nodesA.size(), cut.points.size());
    QCOMPARE(cut.nodesB.size(), cut.points.size());
    QCOMPARE(cut.weights.size(), cut.points.size());
    // Compares 1-based node indices with the box, both ends included. Each cut point names the two
    // nodes of the edge it came from, and both have to pass: one node outside would mean that an
    // edge leaving the box was cut.
    auto inBox = [&](const IVector3D &n) {
        return n.x >= box.first.x && n.x <= box.last.x && n.y >= box.first.y && n.y <= box.last.y
               && n.z >= box.first.z && n.z <= box.last.z;
    };
    for (int p = 0; p < cut.points.size(); ++p) {
        QVERIFY2(inBox(cut.nodesA[p]) && inBox(cut.nodesB[p]), qPrintable(QString::number(p)));
        // With a unit normal this is the signed distance of the point from the plane. The limit of
        // 1e-12 is absolute, which is enough here because the coordinates stay below 10.
        const double at = plane.a * cut.points[p].x + plane.b * cut.points[p].y + plane.c * cut.points[p].z + plane.d;
        QVERIFY(std::abs(at) < 1e-12);
    }
    for (qint64 n : cut.nodePoints)
        QVERIFY(n >= 0 && n < cut.points.size());
}

void TestPlaneIntersector::surfaceSelectableCutsItsOwnBox()
{
    // A surface of direction 1 at 2 spanning (2, 1, 2)-(4, 3, 4): its cut and
    // range are those of that box, not of the whole block.
    CTestSurfaceSelectable surface(1, m_simulationId, kPlaneIntersectorViewer, ITEM_LATTICE, 1, qint64(2), IVector3D(2, 1, 2),
                                   IVector3D(4, 3, 4), false);
    const SIndexBox box = SurfaceIndexBox(1, 2, IVector3D(2, 1, 2), IVector3D(4, 3, 4));
    const DVector3D normal = DVector3D(0.3, -1.0, 0.5).Normalized();
    const QPair<double, double> range = surface.GetRangeAlongNormal(normal, 0.0);
    QCOMPARE(range, SurfaceRangeAlongNormal(m_simulationId, ITEM_LATTICE, 0.0, box, normal));
    const QPair<double, double> whole = SurfaceRangeAlongNormal(m_simulationId, ITEM_LATTICE, 0.0,
                                                                SIndexBox{kFirst, kLast}, normal);
    // Guards the comparison above from passing for the wrong reason. Before dividing by the length
    // of the normal, a node projects to 0.375 i - 0.94 j + 0.4 k: the box gives -0.165 to 1.385
    // and the whole block -1.88 to 2.725, so the two ranges can be told apart.
    QVERIFY(range.first > whole.first || range.second < whole.second);

    // Halfway between the ends of the range of the surface itself, so the plane is sure to cross
    // it. An offset taken from the whole block could miss the surface.
    const DVector4D plane = PlaneOf(normal, (range.first + range.second) / 2.0);
    SCut viaSurface;
    surface.CutWithPlane(0.0, plane, viaSurface.points, viaSurface.nodesA, viaSurface.nodesB, viaSurface.weights,
                         viaSurface.triangles, viaSurface.polylines, viaSurface.nodePoints);
    SCut viaBox;
    CutSurfaceWithPlane(m_simulationId, ITEM_LATTICE, 0.0, box, plane, viaBox.Lists());
    QVERIFY(!viaSurface.points.isEmpty());
    QCOMPARE(viaSurface.points, viaBox.points);
    QCOMPARE(viaSurface.nodesA, viaBox.nodesA);
    QCOMPARE(viaSurface.nodesB, viaBox.nodesB);
    QCOMPARE(viaSurface.nodePoints, viaBox.nodePoints);
}

void TestPlaneIntersector::surfaceRangeOverItsBox()
{
    const SIndexBox box = SurfaceIndexBox(1, 2, IVector3D(2, 1, 2), IVector3D(4, 3, 4));
    const DVector3D normal = DVector3D(0.3, -1.0, 0.5).Normalized();
    // Starts with the largest double as minimum and its negative as maximum, so the first node
    // that counts sets both. The same start is used wherever a test works out a range by hand.
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (qint64 n = 0; n < Points(); ++n) {
        const IVector3D c = IndexOf(n) + kFirst;
        if (c.y != 2 || c.x < 2 || c.z < 2 || c.z > 4)
            continue;
        lo = qMin(lo, DotProduct(LatticeAt(n), normal));
        hi = qMax(hi, DotProduct(LatticeAt(n), normal));
    }
    const QPair<double, double> range = SurfaceRangeAlongNormal(m_simulationId, ITEM_LATTICE, 0.0, box, normal);
    QCOMPARE(range.first, lo);
    QCOMPARE(range.second, hi);
    // A range whose first value is above its second means that there is nothing to measure. The
    // item without a grid has to give exactly (1, 0), so callers can recognise the case by
    // comparing the two ends.
    QCOMPARE(SurfaceRangeAlongNormal(m_simulationId, ITEM_EMPTY, 0.0, box, normal), qMakePair(1.0, 0.0));
}

void TestPlaneIntersector::cutMeetingNothingEmptiesLists()
{
    MakeItemSelectables();
    SCut cut;
    cut.FillWithJunk();
    // The lattice reaches only z = 4.45, so a plane at z = 100 meets no cell. The lists are filled
    // beforehand so that leftovers of an earlier cut would show: a cut that runs and finds nothing
    // has to clear them.
    m_lattice->CutWithPlane(0.0, PlaneOf(DVector3D(0, 0, 1), 100.0), cut.points, cut.nodesA, cut.nodesB,
                            cut.weights, cut.triangles, cut.polylines, cut.nodePoints);
    QVERIFY(cut.points.isEmpty());
    QVERIFY(cut.nodesA.isEmpty());
    QVERIFY(cut.nodesB.isEmpty());
    QVERIFY(cut.weights.isEmpty());
    QVERIFY(cut.nodePoints.isEmpty());
}

void TestPlaneIntersector::genericCutAndRangeNeedMainSelectableWithGrid_data()
{
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<bool>("main");

    QTest::newRow("not the main selectable") << qint64(ITEM_LATTICE) << false;
    QTest::newRow("item without grid") << qint64(ITEM_EMPTY) << true;
    QTest::newRow("unknown item") << qint64(77) << true;
}

// When the selectable is not the main one or its item has no grid, CutWithPlane returns without
// touching the lists and the range is (1, 0). This differs from a cut that runs and finds nothing,
// which empties them, so callers that reuse lists have to clear them on their own.
void TestPlaneIntersector::genericCutAndRangeNeedMainSelectableWithGrid()
{
    QFETCH(qint64, itemId);
    QFETCH(bool, main);
    auto selectable = Make(itemId);
    selectable->SetMainSelectable(main);
    SCut cut;
    cut.FillWithJunk();
    const SCut before = cut;
    // The plane x = 1.5 would cross the lattice, whose x runs from 0 to 3.4. In the row with the
    // lattice the untouched lists therefore come from the main flag and not from a plane that
    // misses.
    selectable->CutWithPlane(0.0, PlaneOf(DVector3D(1, 0, 0), 1.5), cut.points, cut.nodesA, cut.nodesB,
                             cut.weights, cut.triangles, cut.polylines, cut.nodePoints);
    QCOMPARE(cut.points, before.points);
    QCOMPARE(cut.nodesA, before.nodesA);
    QCOMPARE(cut.weights, before.weights);
    QCOMPARE(cut.triangles, before.triangles);
    QCOMPARE(cut.polylines, before.polylines);
    QCOMPARE(cut.nodePoints, before.nodePoints);
    QCOMPARE(selectable->GetRangeAlongNormal(DVector3D(1, 0, 0), 0.0), qMakePair(1.0, 0.0));
}

void TestPlaneIntersector::genericRangeIsWholeGrid()
{
    MakeItemSelectables();
    // The expected range comes from the nodes alone. That is enough because cell edges are
    // straight and the projection is linear along them, so no point on an edge can lie beyond both
    // of its end nodes.
    const DVector3D normal = DVector3D(1.0, 2.0, -0.5).Normalized();
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (qint64 n = 0; n < Points(); ++n) {
        lo = qMin(lo, DotProduct(CurvedAt(n), normal));
        hi = qMax(hi, DotProduct(CurvedAt(n), normal));
    }
    const QPair<double, double> range = m_curved->GetRangeAlongNormal(normal, 0.0);
    QCOMPARE(range.first, lo);
    QCOMPARE(range.second, hi);
}

// ---------------------------------------------------------------- items and flags

void TestPlaneIntersector::expansion_data()
{
    QTest::addColumn<QVector<qint64>>("subjects");
    QTest::addColumn<QVector<qint64>>("items");

    // Item ids stand for their selectables in the rows.
    QTest::newRow("cuttable subject is itself") << QVector<qint64>{ITEM_LATTICE} << QVector<qint64>{ITEM_LATTICE};
    QTest::newRow("group gives its cuttable descendants")
        << QVector<qint64>{ITEM_GROUP} << QVector<qint64>{ITEM_CURVED, ITEM_LATTICE};
    // Traced through the row: 3 and 2 are taken as they come, the group 10 then offers 1 and 2, of
    // which 2 is already there, and the last 3 is a repeat. The result is 3, 2, 1.
    QTest::newRow("order kept, repeats dropped")
        << QVector<qint64>{ITEM_BARE, ITEM_LATTICE, ITEM_GROUP, ITEM_BARE}
        << QVector<qint64>{ITEM_BARE, ITEM_LATTICE, ITEM_CURVED};
    QTest::newRow("nothing to cut") << QVector<qint64>{ITEM_EMPTY} << QVector<qint64>();
}

// Translates the item ids of a row into selectable ids, then builds the item list once with
// SetSubjects and once with one AddSubject per subject. Both ways must give the same items in the
// same order.
void TestPlaneIntersector::expansion()
{
    QFETCH(QVector<qint64>, subjects);
    QFETCH(QVector<qint64>, items);
    MakeItemSelectables();
    const QHash<qint64, qint64> selectableOf{{ITEM_CURVED, m_curved->GetSelectableId()},
                                             {ITEM_LATTICE, m_lattice->GetSelectableId()},
                                             {ITEM_BARE, m_bare->GetSelectableId()},
                                             {ITEM_GROUP, m_group->GetSelectableId()},
                                             {ITEM_EMPTY, m_empty->GetSelectableId()}};
    QVector<qint64> subjectIds, expected;
    for (qint64 item : subjects)
        subjectIds.append(selectableOf.value(item));
    for (qint64 item : items)
        expected.append(selectableOf.value(item));

    CPlaneIntersector viaSet(m_simulationId, kPlaneIntersectorViewer, -1);
    viaSet.SetSubjects(subjectIds);
    QCOMPARE(viaSet.GetItems(), expected);
    QCOMPARE(viaSet.GetItemIds(), items);
    // Subjects are kept just as given, including repeats and subjects that yield nothing; only the
    // items derived from them are made unique.
    QCOMPARE(viaSet.GetSubjects(), subjectIds);

    CPlaneIntersector viaAdd(m_simulationId, kPlaneIntersectorViewer, -1);
    for (qint64 id : subjectIds)
        viaAdd.AddSubject(id);
    QCOMPARE(viaAdd.GetItems(), expected);

    // Every per-item list follows the items.
    QCOMPARE(viaSet.GetDoneFlags().size(), expected.size());
    QCOMPARE(viaSet.GetPoints().size(), expected.size());
    QCOMPARE(viaSet.GetNodePoints().size(), expected.size());
    QCOMPARE(viaSet.GetPolylines().size(), expected.size());
    // No cut has been asked for yet, so each new item counts as pending.
    QCOMPARE(viaSet.CountPendingItems(), qint64(expected.size()));
}

void TestPlaneIntersector::subjectWithEmptyExpansion()
{
    MakeItemSelectables();
    const qint64 empty = m_empty->GetSelectableId();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    // The two ways of setting subjects differ here. AddSubject drops a subject that yields no
    // item, while SetSubjects stores the list as it is, so the empty item appears in GetSubjects
    // although it adds nothing to the items.
    intersector.AddSubject(empty);
    QVERIFY(intersector.GetSubjects().isEmpty());
    intersector.SetSubjects({empty, m_bare->GetSelectableId()});
    QCOMPARE(intersector.GetSubjects(), (QVector<qint64>{empty, m_bare->GetSelectableId()}));
    QCOMPARE(intersector.GetItems(), QVector<qint64>{m_bare->GetSelectableId()});
}

void TestPlaneIntersector::keptItemsKeepResults()
{
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_curved->GetSelectableId(), m_lattice->GetSelectableId()});
    intersector.SetPlane(DVector3D(0, 0, 1), 2.5);
    intersector.IntersectPendingItems();
    const QVector<DVector3D> latticePoints = intersector.GetPoints().at(1);
    QVERIFY(!latticePoints.isEmpty());

    // The curved item leaves, the lattice moves from index 1 to index 0 and the bare item is new.
    // The results have to move along with their item: the lattice stays done with its old points,
    // and the new entry starts pending and empty.
    intersector.SetSubjects({m_lattice->GetSelectableId(), m_bare->GetSelectableId()});
    QCOMPARE(intersector.GetItems(), (QVector<qint64>{m_lattice->GetSelectableId(), m_bare->GetSelectableId()}));
    QCOMPARE(intersector.GetDoneFlags(), (QVector<bool>{true, false}));
    QCOMPARE(intersector.GetPoints().at(0), latticePoints);
    QVERIFY(intersector.GetPoints().at(1).isEmpty());
    // The lookup by selectable follows the items that moved, left and came.
    QCOMPARE(intersector.IndexOfItem(m_lattice->GetSelectableId()), 0);
    QCOMPARE(intersector.IndexOfItem(m_bare->GetSelectableId()), 1);
    QCOMPARE(intersector.IndexOfItem(m_curved->GetSelectableId()), -1);

    // Dropping the last item must leave the results of the first one alone and also take the
    // removed selectable out of the lookup, which then gives -1.
    intersector.RemoveSubject(m_bare->GetSelectableId());
    QCOMPARE(intersector.GetItems(), QVector<qint64>{m_lattice->GetSelectableId()});
    QCOMPARE(intersector.IndexOfItem(m_bare->GetSelectableId()), -1);
    QCOMPARE(intersector.GetPoints().at(0), latticePoints);
}

void TestPlaneIntersector::onlyRealChangesMakeItemsPending()
{
    MakeItemSelectables();
    auto owner = Make(ITEM_EMPTY, false);
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, owner->GetSelectableId());
    intersector.SetSubjects({m_group->GetSelectableId()});
    intersector.SetPlane(DVector3D(1, 0, 0), 1.5);
    intersector.IntersectPendingItems();
    QCOMPARE(intersector.CountPendingItems(), qint64(0));
    // Copies, since auto drops the reference. The later cut can then be compared with these
    // results even though the intersector has replaced its own lists.
    const auto points = intersector.GetPoints();
    const auto triangles = intersector.GetTriangles();
    QVERIFY(!points.at(0).isEmpty());
    // The set-up above has already told the owner about the new plane, so the count starts from
    // zero here.
    updates.clear();

    intersector.SetPlane(DVector3D(1, 0, 0), 1.5);
    intersector.SetOffset(1.5);
    intersector.SetTime(intersector.GetTime());
    QCOMPARE(intersector.CountPendingItems(), qint64(0));
    QCOMPARE(updates.count(), 0);

    // Longer, the same plane: a change all the same.
    intersector.SetPlane(DVector3D(2, 0, 0), 1.5);
    QCOMPARE(intersector.CountPendingItems(), qint64(2));
    QCOMPARE(updates.count(), 1);
    intersector.IntersectPendingItems();
    QCOMPARE(intersector.GetPoints(), points);
    QCOMPARE(intersector.GetTriangles(), triangles);

    intersector.SetTime(intersector.GetTime() + 1.0);
    QCOMPARE(intersector.CountPendingItems(), qint64(2));
    // Still the single signal from SetPlane: neither the cut that followed nor the change of time
    // has sent one. A new time makes the items pending but leaves telling the owner to the caller.
    QCOMPARE(updates.count(), 1);
}

void TestPlaneIntersector::uncuttableItemsEndDoneAndEmpty_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("selectable deleted") << 0;
    QTest::newRow("no longer the main selectable") << 1;
    QTest::newRow("no longer cuttable") << 2;
}

void TestPlaneIntersector::uncuttableItemsEndDoneAndEmpty()
{
    QFETCH(int, change);
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_curved->GetSelectableId(), m_lattice->GetSelectableId()});
    intersector.SetPlane(DVector3D(0, 1, 1), 3.0);
    intersector.IntersectPendingItems();
    QVERIFY(!intersector.GetNodePoints().at(1).isEmpty());

    if (change == 0)
        m_lattice.reset();
    else if (change == 1)
        m_lattice->SetMainSelectable(false);
    else
        m_lattice->SetCanCalculatePlaneIntersection(false);
    // The item stays in the list at index 1 and is marked pending by hand to force another cut.
    // That cut has to end with the item done and its lists empty; an item left pending would keep
    // the count above zero however often the cut was run.
    intersector.SetItemPending(1);
    intersector.IntersectPendingItems();
    QCOMPARE(intersector.CountPendingItems(), qint64(0));
    QVERIFY(intersector.GetPoints().at(1).isEmpty());
    QVERIFY(intersector.GetWeights().at(1).isEmpty());
    QVERIFY(intersector.GetTriangles().at(1).isEmpty());
    // Node points index the points: none may outlive them.
    QVERIFY(intersector.GetNodePoints().at(1).isEmpty());
    QVERIFY(!intersector.GetPoints().at(0).isEmpty());
    QCOMPARE(intersector.GetTotalPointCount(), qint64(intersector.GetPoints().at(0).size()));
}

void TestPlaneIntersector::resetPlanePicksLargestExtent_data()
{
    QTest::addColumn<DVector3D>("extent");
    QTest::addColumn<DVector3D>("normal");

    // The axis with the largest extent becomes the normal, and in a tie the earlier axis wins, x
    // before y before z. The extents are small whole numbers, so adding them to the lower corner
    // is exact and the ties are real ones.
    QTest::newRow("x and y equal, z smaller: x") << DVector3D(2, 2, 1) << DVector3D(1, 0, 0);
    QTest::newRow("y and z equal, x smaller: y") << DVector3D(1, 2, 2) << DVector3D(0, 1, 0);
    QTest::newRow("all equal: x") << DVector3D(3, 3, 3) << DVector3D(1, 0, 0);
    QTest::newRow("z largest") << DVector3D(1, 2, 3) << DVector3D(0, 0, 1);
    QTest::newRow("x and z equal, y smaller: x") << DVector3D(2, 1, 2) << DVector3D(1, 0, 0);
}

void TestPlaneIntersector::resetPlanePicksLargestExtent()
{
    QFETCH(DVector3D, extent);
    QFETCH(DVector3D, normal);
    MakeItemSelectables();
    m_curved->lower = DVector3D(-1, 5, 2);
    m_curved->upper = m_curved->lower + extent;
    // This box lies inside that of the curved item and shares its upper corner. Both together
    // therefore span exactly the extent of the row, and the smaller box must not influence the
    // choice of the axis.
    m_lattice->lower = m_curved->lower + DVector3D(0.5, 0.5, 0.5);
    m_lattice->upper = m_curved->upper;
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_curved->GetSelectableId(), m_lattice->GetSelectableId()});
    intersector.ResetPlane();
    QCOMPARE(intersector.GetNormal(), normal);
    // The middle of the items' grids along the normal, not of the boxes.
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (qint64 n = 0; n < Points(); ++n) {
        for (const DVector3D &p : {CurvedAt(n), LatticeAt(n)}) {
            lo = qMin(lo, DotProduct(p, normal));
            hi = qMax(hi, DotProduct(p, normal));
        }
    }
    // For the row with z largest, the grids run from 0 to 4.45 along z, so the offset is 2.225.
    // The middle of the boxes, which run from 2 to 5, would be 3.5.
    QCOMPARE(intersector.GetOffset(), (lo + hi) * 0.5);
}

void TestPlaneIntersector::resetPlaneWithoutItemsChangesNormalOnly()
{
    MakeItemSelectables();
    m_empty->lower = DVector3D(0, 0, 0);
    m_empty->upper = DVector3D(1, 1, 4);
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetPlane(DVector3D(1, 0, 0), 0.25);
    // No subjects at all: there is no box to choose an axis from, so the normal stays as it was
    // set.
    intersector.ResetPlane();
    QCOMPARE(intersector.GetNormal(), DVector3D(1, 0, 0));
    // The empty item yields no items, but as a subject it still supplies its box. The box is
    // longest in z, so the normal changes to (0, 0, 1). The offset needs a range from the items'
    // grids, and without one it keeps the 0.25 set above.
    intersector.SetSubjects({m_empty->GetSelectableId()});
    QVERIFY(intersector.GetItems().isEmpty());
    intersector.ResetPlane();
    QCOMPARE(intersector.GetNormal(), DVector3D(0, 0, 1));
    QCOMPARE(intersector.GetOffset(), 0.25);
    QCOMPARE(intersector.GetPlaneRange(DVector3D(0, 0, 1)), qMakePair(1.0, 0.0));
}

void TestPlaneIntersector::planeRangeAndInside()
{
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    // The non-main selectable adds no range.
    auto side = Make(ITEM_BARE);
    side->SetMainSelectable(false);
    intersector.SetSubjects({m_lattice->GetSelectableId(), side->GetSelectableId()});
    // Unnormalised on purpose.
    const QPair<double, double> range = intersector.GetPlaneRange(DVector3D(0, 0, 2));
    QCOMPARE(range.first, 0.0);
    QCOMPARE(range.second, 4.0 + 0.15 * 3.0);
    intersector.SetPlane(DVector3D(0, 0, 5), 1.0);
    QVERIFY(intersector.IsPlaneInsideItems());
    // A plane that only touches the lower end of the range does not count as inside; the offset
    // has to be above it.
    intersector.SetOffset(range.first);
    QVERIFY(!intersector.IsPlaneInsideItems());
    intersector.SetOffset(range.second + 1.0);
    QVERIFY(!intersector.IsPlaneInsideItems());
}

void TestPlaneIntersector::ownerNotifications_data()
{
    QTest::addColumn<Operation_e>("operation");
    QTest::addColumn<bool>("invalidated");
    QTest::addColumn<int>("updates");

    // Two separate signals to the owner. A change of the item list invalidates its drawables, and
    // AddSubject, RemoveSubject and a changed plane also ask for an update. SetSubjects leaves the
    // update to its caller, and SetTime tells the owner nothing.
    QTest::newRow("SetSubjects, items change") << OP_SET_SUBJECTS_NEW << true << 0;
    QTest::newRow("SetSubjects, same items") << OP_SET_SUBJECTS_SAME << false << 0;
    QTest::newRow("AddSubject") << OP_ADD_SUBJECT << true << 1;
    QTest::newRow("RemoveSubject") << OP_REMOVE_SUBJECT << true << 1;
    QTest::newRow("SetPlane, a change") << OP_SET_PLANE_NEW << false << 1;
    QTest::newRow("SetPlane, the same") << OP_SET_PLANE_SAME << false << 0;
    QTest::newRow("SetTime") << OP_SET_TIME << false << 0;
}

void TestPlaneIntersector::ownerNotifications()
{
    QFETCH(Operation_e, operation);
    QFETCH(bool, invalidated);
    QFETCH(int, updates);
    MakeItemSelectables();
    auto owner = Make(ITEM_EMPTY, false);
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, owner->GetSelectableId());
    // Subjects 1 and 2 by way of their group.
    intersector.SetSubjects({m_group->GetSelectableId()});
    // Setting the subjects has already invalidated the owner once, so the count is cleared, and
    // the spy is created only afterwards. What follows is then due to the tested call alone.
    owner->invalidations = 0;
    QSignalSpy spy(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    switch (operation) {
    case OP_SET_SUBJECTS_NEW: intersector.SetSubjects({m_curved->GetSelectableId()}); break;
    // The subjects do change here, from the group to its two children, but they expand to the same
    // items in the same order. The items decide, so the owner hears nothing.
    case OP_SET_SUBJECTS_SAME: intersector.SetSubjects({m_curved->GetSelectableId(), m_lattice->GetSelectableId()}); break;
    case OP_ADD_SUBJECT: intersector.AddSubject(m_bare->GetSelectableId()); break;
    case OP_REMOVE_SUBJECT: intersector.RemoveSubject(m_group->GetSelectableId()); break;
    case OP_SET_PLANE_NEW: intersector.SetPlane(DVector3D(0, 1, 0), 0.5); break;
    // No plane has been set before this, so the row also pins down the plane an intersector starts
    // with: normal (1, 0, 0) and offset 0.
    case OP_SET_PLANE_SAME: intersector.SetPlane(DVector3D(1, 0, 0), 0.0); break;
    case OP_SET_TIME: intersector.SetTime(7.0); break;
    }
    // Only whether the drawables were invalidated is checked, not how often, while the update
    // signals are counted exactly.
    QCOMPARE(owner->invalidations > 0, invalidated);
    QCOMPARE(spy.count(), updates);
    if (updates > 0)
        QCOMPARE(spy.at(0).at(0).value<ISelectable *>(), static_cast<ISelectable *>(owner.get()));

    // Without its owner the intersector tells no one and goes on.
    const qint64 ownerId = owner->GetSelectableId();
    owner.reset();
    spy.clear();
    intersector.SetPlane(DVector3D(0, 0, 1), 9.0);
    intersector.AddSubject(m_bare->GetSelectableId());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(intersector.GetOwnerId(), ownerId);
}

// ------------------------------------------------------------------------ values

void TestPlaneIntersector::valuesOfLinearFieldAreExact()
{
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_curved->GetSelectableId()});
    intersector.SetPlane(DVector3D(0.3, 1.0, 0.7), 2.9);
    intersector.IntersectPendingItems();
    const QVector<DVector3D> &points = intersector.GetPoints().at(0);
    QVERIFY(points.size() > 10);
    const QVector<QVector<double>> values = intersector.GetValues(m_variableId);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).size(), points.size());
    for (int p = 0; p < points.size(); ++p) {
        const double expected = PlaneIntersectorField(points[p]);
        // Exact up to rounding: a cut point and its value are blended from the same two edge nodes
        // with the same weight, and the field is linear. The limit is relative for large values
        // and absolute near zero, where a purely relative one would fail.
        QVERIFY2(std::abs(values[0][p] - expected) <= 1e-12 * (1.0 + std::abs(expected)), qPrintable(QString::number(p)));
        QCOMPARE(intersector.GetValueAt(m_variableId, 0, p), values[0][p]);
    }
}

void TestPlaneIntersector::sectionAreaIsAnalytic()
{
    MakeItemSelectables();
    // The image of the index plane k = 2.5 (0-based): spanned by the images
    // of the i and j steps over the 3 x 2 cells of a layer.
    const DVector3D di(1.0, 0.0, 0.15), dj(0.2, 1.0, 0.0);
    // The cross product of the two steps is (-0.15, 0.03, 1), perpendicular to the cut layer, and
    // its length of about 1.0116 is the area that one cell contributes to the section.
    const DVector3D normal = CrossProduct(di, dj);
    // The lattice image of the index point (0, 0, 2.5): x = 0, y = 0.1 * 2.5 and z = 2.5. Halfway
    // between two node layers, the plane cuts the K edges in their middle and passes through no
    // node.
    const DVector3D onPlane(0.0, 0.25, 2.5);
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_lattice->GetSelectableId()});
    // The normal goes in unnormalised, but the offset has to be taken along the unit normal,
    // because that is how SetPlane reads it. Projecting on the raw vector would shift the plane.
    intersector.SetPlane(normal, DotProduct(onPlane, normal.Normalized()));
    intersector.IntersectPendingItems();
    const double area = TriangleArea(intersector.GetPoints().at(0), intersector.GetTriangles().at(0));
    // 3 x 2 cells of about 1.0116 each, so about 6.07 in total. Gaps or overlaps in the triangles
    // would change the sum.
    const double expected = 3.0 * 2.0 * normal.Length();
    QVERIFY2(std::abs(area - expected) < 1e-12 * expected, qPrintable(QString("%1 %2").arg(area).arg(expected)));
}

void TestPlaneIntersector::valueAtWithoutValue_data()
{
    // Codes instead of ids and indices, because neither the variable id of the row nor the number
    // of cut points is known when the data function runs. The test translates them after the cut.
    QTest::addColumn<int>("variable"); // 0 the field, 1 none, 2 unknown
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("point"); // -2: one past the last point
    QTest::addColumn<bool>("deleteSelectable");

    QTest::newRow("variable -1") << 1 << 0 << 0 << false;
    QTest::newRow("variable not registered") << 2 << 0 << 0 << false;
    QTest::newRow("item index negative") << 0 << -1 << 0 << false;
    QTest::newRow("item index past items") << 0 << 2 << 0 << false;
    QTest::newRow("point index past points") << 0 << 0 << -2 << false;
    QTest::newRow("point index negative") << 0 << 0 << -1 << false;
    QTest::newRow("item without solution") << 0 << 1 << 0 << false;
    QTest::newRow("selectable gone") << 0 << 0 << 0 << true;
}

void TestPlaneIntersector::valueAtWithoutValue()
{
    QFETCH(int, variable);
    QFETCH(int, item);
    QFETCH(int, point);
    QFETCH(bool, deleteSelectable);
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetSubjects({m_curved->GetSelectableId(), m_bare->GetSelectableId()});
    intersector.SetPlane(DVector3D(0, 0, 1), 2.5);
    intersector.IntersectPendingItems();
    // The bare item must have cut points, otherwise its row would get no value for lack of a point
    // and not for lack of a solution.
    QVERIFY(!intersector.GetPoints().at(1).isEmpty());
    // Deleted only after the cut, so the points of item 0 are still stored while its selectable is
    // gone. The lookup has to notice that and not rely on the stored points.
    if (deleteSelectable)
        m_curved.reset();
    const qint64 variableId = variable == 0 ? m_variableId : (variable == 1 ? -1 : m_variableId + 1000);
    const qint64 pointIndex = point == -2 ? intersector.GetPoints().at(0).size() : point;
    QCOMPARE(intersector.GetValueAt(variableId, item, pointIndex), kNoValue);
}

void TestPlaneIntersector::valuesKeepPlaceOfItemWithoutSolution()
{
    MakeItemSelectables();
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    // The item without a solution comes first on purpose. If it were skipped, the values of the
    // curved item would move to index 0 and no longer line up with GetPoints.
    intersector.SetSubjects({m_bare->GetSelectableId(), m_curved->GetSelectableId()});
    intersector.SetPlane(DVector3D(0, 0, 1), 2.5);
    intersector.IntersectPendingItems();
    const QVector<QVector<double>> values = intersector.GetValues(m_variableId);
    QCOMPARE(values.size(), 2);
    QVERIFY(values.at(0).isEmpty());
    QCOMPARE(values.at(1).size(), intersector.GetPoints().at(1).size());
    // An unknown variable gives an empty outer list, not one empty list per item. Callers
    // therefore have to check the size before indexing by item.
    QVERIFY(intersector.GetValues(-1).isEmpty());
    QVERIFY(intersector.GetValues(m_variableId + 1000).isEmpty());
}

void TestPlaneIntersector::keyRecord()
{
    CPlaneIntersector intersector(m_simulationId, kPlaneIntersectorViewer, -1);
    intersector.SetPlane(DVector3D(0.5, -2.0, 3.0), 1.25);
    intersector.SetRange(QPointF(-4.0, 6.5));
    const QByteArray key = intersector.SaveKey();
    // Four doubles of 8 bytes for the normal and offset, plus a QPointF written as two more
    // doubles: 32 + 16 = 48. A change to the fields or their order changes what MatchesKey can
    // read.
    QCOMPARE(key.size(), 48);
    QDataStream in(key);
    double x, y, z, offset;
    QPointF range;
    in >> x >> y >> z >> offset >> range;
    // The normal is stored as it was given, not scaled to length 1.
    QCOMPARE(DVector3D(x, y, z), DVector3D(0.5, -2.0, 3.0));
    QCOMPARE(offset, 1.25);
    QCOMPARE(range, QPointF(-4.0, 6.5));
}

void TestPlaneIntersector::keyMatching_data()
{
    QTest::addColumn<DVector3D>("normal");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QPointF>("range");
    QTest::addColumn<bool>("matches");

    const DVector3D n(0.5, -2.0, 3.0);
    QTest::newRow("same") << n << 1.25 << QPointF(-4.0, 6.5) << true;
    // The range is compared with a tolerance, and these two rows lie on either side of it with
    // relative differences of 1e-14 and 1e-9. The normal and the offset are compared exactly, so
    // in the rows below the next representable double is already a mismatch.
    QTest::newRow("range within fuzz") << n << 1.25 << QPointF(-4.0 * (1 + 1e-14), 6.5) << true;
    QTest::newRow("range outside fuzz") << n << 1.25 << QPointF(-4.0 * (1 + 1e-9), 6.5) << false;
    QTest::newRow("normal off by an ulp") << DVector3D(std::nextafter(0.5, 1.0), -2.0, 3.0) << 1.25
                                          << QPointF(-4.0, 6.5) << false;
    // The normal (1, -4, 6) describes the same plane, but the key compares the components and not
    // the plane, so it does not match.
    QTest::newRow("normal longer") << n * 2.0 << 1.25 << QPointF(-4.0, 6.5) << false;
    QTest::newRow("offset off by an ulp") << n << std::nextafter(1.25, 2.0) << QPointF(-4.0, 6.5) << false;
}

void TestPlaneIntersector::keyMatching()
{
    QFETCH(DVector3D, normal);
    QFETCH(double, offset);
    QFETCH(QPointF, range);
    QFETCH(bool, matches);
    CPlaneIntersector stored(m_simulationId, kPlaneIntersectorViewer, -1);
    stored.SetPlane(normal, offset);
    stored.SetRange(range);
    CPlaneIntersector current(m_simulationId, kPlaneIntersectorViewer, -1);
    current.SetPlane(DVector3D(0.5, -2.0, 3.0), 1.25);
    current.SetRange(QPointF(-4.0, 6.5));
    QCOMPARE(current.MatchesKey(stored.SaveKey()), matches);
    // Matching only reads the key. If it loaded the key into the object to compare it, a mismatch
    // would leave the stored plane or range behind here.
    QCOMPARE(current.GetNormal(), DVector3D(0.5, -2.0, 3.0));
    QCOMPARE(current.GetOffset(), 1.25);
    QCOMPARE(current.GetRange(), QPointF(-4.0, 6.5));
    // Cut to 40 bytes, the record loses the second number of the range. A key that is too short
    // must count as no match, even in the row where the full key does match.
    QVERIFY(!current.MatchesKey(stored.SaveKey().left(40)));
}

QTEST_MAIN(TestPlaneIntersector)
#include "tst_planeintersector.moc"
