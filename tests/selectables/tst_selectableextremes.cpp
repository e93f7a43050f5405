// The extremes of a variable over the generic and the surface selectables
// on small real blocks: the initial record, a linear field's corners, the
// children merged first, blanking, the capability flag, an unstructured
// zone written by the CGNS library, and every grid and solution handed back.
#include "../drawables/surfaceblockfixture.h"
#include "selectabledoubles.h"
#include "surfaceselectabledoubles.h"

#include "frame/framedocumenthost.h"
#include "selectables/isosurfaceselectable.h"

#include <QtTest>

#include <cgnslib.h>

#include <limits>

namespace
{
const qint64 kSelectableExtremesViewer = 71;
const qint64 kSelectableExtremesMask = 8;
// Nodes per axis, 24 in all, which makes 2 x 3 x 1 cells. The three counts differ, so mixed-up
// axes change the expected corners.
const IVector3D kSelectableExtremesDims(3, 4, 2);
const qint64 kParentItem = 1;
const qint64 kChildItem = 2;
const qint64 kZoneItem = 3;

// Node indices count from 1 and positions from 0: node (3, 4, 2) lies at (2, 3, 1).
DVector3D SelectableExtremesUnit(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1), double(j - 1), double(k - 1));
}

// Distinct at every node; smallest at (1, 1, 1), largest at the far corner.
double Linear(qint64 i, qint64 j, qint64 k)
{
    // With i up to 3 and j up to 4, no two nodes share a value, so a value names its node: 111 is
    // (1, 1, 1) and 243 is (3, 4, 2).
    return double(i) + 10.0 * double(j) + 100.0 * double(k);
}

// The state of a search that met no value. The minimum starts at the largest double and the
// maximum at its negative, so that the first value met replaces both. The selectable ids are
// filled in even so, which is why HasResult and not the ids tells whether something was found. A
// failed comparison returns from this helper only; the calling test goes on.
void CompareInitial(const SExtremeInfo &info, qint64 selectableId)
{
    QCOMPARE(info.minimum, std::numeric_limits<double>::max());
    QCOMPARE(info.maximum, -std::numeric_limits<double>::max());
    QCOMPARE(info.minimumPosition, DVector3D());
    QCOMPARE(info.maximumPosition, DVector3D());
    QCOMPARE(info.minimumNode, IVector3D());
    QCOMPARE(info.maximumNode, IVector3D());
    QCOMPARE(info.minimumNodeNumber, qint64(-1));
    QCOMPARE(info.maximumNodeNumber, qint64(-1));
    QCOMPARE(info.minimumSelectable, selectableId);
    QCOMPARE(info.maximumSelectable, selectableId);
    QVERIFY(!info.HasResult());
}

// The generic selectable of the item or its I-face surface (face 0 or 1),
// able to calculate extremes.
std::unique_ptr<ISelectable> MakeKind(bool surface, qint64 simulationId, qint64 itemId, int face)
{
    std::unique_ptr<ISelectable> selectable;
    if (surface)
        selectable = std::make_unique<CTestSurfaceSelectable>(kSelectableExtremesMask, simulationId, kSelectableExtremesViewer, itemId, face, false);
    else
        selectable = std::make_unique<CTestSelectable>(kSelectableExtremesMask, simulationId, kSelectableExtremesViewer, itemId, false);
    // With the flag off, a selectable leaves out its own nodes and reports only what its children
    // found, as flagClearedGivesOnlyChildren checks.
    selectable->SetCanCalculateScalarExtreme(true);
    return selectable;
}

// Five nodes, two tetrahedra sharing a face, and a vertex field s.
bool WriteTetraZone(const QString &path, const std::vector<double> &xyz, const std::vector<double> &s)
{
    // The library hands back an index for each thing it creates, and the later calls name their
    // parents by these, so the order is file, base, zone, then what lies in the zone.
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, E = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone: 5 vertices, 2 cells, and 0 boundary vertices sorted to the front.
    cgsize_t size[3] = {5, 2, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a) {
        // xyz holds the nodes one after another, while CGNS takes one array per coordinate. For a
        // = 2 and n = 3 this picks xyz[11], the z of the fourth node.
        std::vector<double> axis;
        for (size_t n = 0; n < 5; ++n)
            axis.push_back(xyz[3 * n + size_t(a)]);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[a], axis.data(), &C);
    }
    // CGNS counts nodes from 1. The first tetrahedron is 1, 2, 3, 4 and the second 2, 3, 4, 5,
    // with the face 2, 3, 4 in common.
    const cgsize_t cells[8] = {1, 2, 3, 4, 2, 3, 4, 5};
    cg_section_write(fn, B, Z, "Tetrahedra", CGNS_ENUMV(TETRA_4), 1, 2, 0, cells, &E);
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "s", s.data(), &F);
    // The file has to be closed before the test reads it through the managers.
    return cg_close(fn) == 0;
}
} // namespace

// One document host serves the whole run, while each data row gets a new block fixture. Most tests
// follow one path: AddBlock, AddFields, a selectable on the item, FindExtremes, and last a check
// that no grid or solution is still in use.
class TestSelectableExtremes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initialRecord_data();
    void initialRecord();
    void linearFieldCorners_data();
    void linearFieldCorners();
    void cellCentredFieldAtCellCentres();
    void childEqualToOwnMinimumWins();
    void flagClearedGivesOnlyChildren();
    void blanking_data();
    void blanking();
    void oneNodeFace();
    void unstructuredNodeNumbers();
    void isoPoints_data();
    void isoPoints();

private:
    qint64 Id() const { return m_block->SimulationId(); }
    // Uses of solutions, plus those of the grids listed in m_gridIds, that were taken and not
    // given back. Zero is expected after each search.
    qint64 OutstandingUses() const;
    // A block item of kDims with a unit grid; returns the grid id.
    void AddBlock(qint64 itemId);

    // Installed by address, so it is a member and lives as long as the test object.
    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // Grid uses are asked for by id, so a test that adds a grid must list it here or its uses go
    // uncounted.
    QVector<qint64> m_gridIds;
};

void TestSelectableExtremes::initTestCase()
{
    // Done once, before init builds the first block.
    DocumentHost::Install(&m_host);
}

void TestSelectableExtremes::init()
{
    // A fresh fixture for each row keeps the items and fields of one row out of the next. If the
    // check below fails, Qt Test does not run the row.
    m_block = std::make_unique<CSurfaceBlockFixture>(kSelectableExtremesViewer);
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
}

void TestSelectableExtremes::cleanup()
{
    // Also runs when a test has returned early on a failed comparison.
    m_block.reset();
}

qint64 TestSelectableExtremes::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

void TestSelectableExtremes::AddBlock(qint64 itemId)
{
    m_block->Simulation()->AddBlockItem(itemId, kSelectableExtremesDims, QStringLiteral("block"))->SetGridType(1);
    // The item comes first, then its grid under the same item id, with the dimensions equal in
    // both.
    m_gridIds << m_block->AddGrid(itemId, kSelectableExtremesDims, SelectableExtremesUnit);
}

void TestSelectableExtremes::initialRecord_data()
{
    QTest::addColumn<bool>("surface");
    QTest::addColumn<bool>("unknownId");
    QTest::newRow("generic, -1") << false << false;
    QTest::newRow("generic, unknown") << false << true;
    QTest::newRow("surface, -1") << true << false;
    QTest::newRow("surface, unknown") << true << true;
}

// The generic one still asks its child, which answers nothing either.
void TestSelectableExtremes::initialRecord()
{
    QFETCH(bool, surface);
    QFETCH(bool, unknownId);
    AddBlock(kParentItem);
    const QVector<qint64> ids =
        m_block->AddFields(kParentItem, kSelectableExtremesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});
    // Two ways to ask for nothing: -1, and an id well past that of the one field made here. The
    // block does hold values, so a search that ignored the id would find 111 and 243.
    const qint64 variable = unknownId ? ids[0] + 1000 : -1;

    const std::unique_ptr<ISelectable> selectable = MakeKind(surface, Id(), kParentItem, 0);
    selectable->SetSelectableId(41);
    // The child stands on the same item but has the id 42. The result must still carry 41, so an
    // empty answer from a child must not replace the parent's ids.
    CTestSelectable child(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kParentItem, false);
    child.SetCanCalculateScalarExtreme(true);
    child.SetSelectableId(42);
    if (!surface)
        selectable->AddChild(&child, false);

    CompareInitial(selectable->FindExtremes(variable), 41);
    QCOMPARE(OutstandingUses(), qint64(0));
    // The child is declared later and so destroyed first; it is detached while both still exist.
    // In the surface rows it was never added.
    selectable->RemoveChild(&child);
}

void TestSelectableExtremes::linearFieldCorners_data()
{
    QTest::addColumn<bool>("surface");
    QTest::addColumn<IVector3D>("minimumNode");
    QTest::addColumn<IVector3D>("maximumNode");
    // The whole block runs from 111 at (1, 1, 1) to 243 at (3, 4, 2). On the face i = 3 the
    // smallest value is 113, at (3, 1, 1), and the largest stays the same.
    QTest::newRow("generic") << false << IVector3D(1, 1, 1) << IVector3D(3, 4, 2);
    // Face 1 (I-max): the layer i = 3.
    QTest::newRow("surface") << true << IVector3D(3, 1, 1) << IVector3D(3, 4, 2);
}

void TestSelectableExtremes::linearFieldCorners()
{
    QFETCH(bool, surface);
    QFETCH(IVector3D, minimumNode);
    QFETCH(IVector3D, maximumNode);
    AddBlock(kParentItem);
    const QVector<qint64> ids =
        m_block->AddFields(kParentItem, kSelectableExtremesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});

    // Face 1 matters only to the surface; MakeKind does not use it for the generic selectable.
    const std::unique_ptr<ISelectable> selectable = MakeKind(surface, Id(), kParentItem, 1);
    selectable->SetSelectableId(5);

    const SExtremeInfo info = selectable->FindExtremes(ids[0]);
    // The rows give only nodes; the expected values and positions follow from them through the
    // functions that filled the block.
    QCOMPARE(info.minimum, Linear(minimumNode.x, minimumNode.y, minimumNode.z));
    QCOMPARE(info.maximum, Linear(maximumNode.x, maximumNode.y, maximumNode.z));
    QCOMPARE(info.minimumNode, minimumNode);
    QCOMPARE(info.maximumNode, maximumNode);
    QCOMPARE(info.minimumPosition, SelectableExtremesUnit(minimumNode.x, minimumNode.y, minimumNode.z));
    QCOMPARE(info.maximumPosition, SelectableExtremesUnit(maximumNode.x, maximumNode.y, maximumNode.z));
    // On a structured block the node is told by its three indices, and the single node number
    // stays at -1. The unstructured test expects the reverse.
    QCOMPARE(info.minimumNodeNumber, qint64(-1));
    QCOMPARE(info.maximumNodeNumber, qint64(-1));
    QCOMPARE(info.minimumSelectable, qint64(5));
    QCOMPARE(info.maximumSelectable, qint64(5));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// A cell field's positions come from the cell-centre grid.
void TestSelectableExtremes::cellCentredFieldAtCellCentres()
{
    AddBlock(kParentItem);
    // One less than the nodes along each axis.
    const IVector3D cells(2, 3, 1);
    // Cell (1, 1, 1) has its centre at (0.5, 0.5, 0.5). Positions read from the node grid would be
    // off by half a cell on each axis, so the comparisons below tell the two grids apart.
    const auto centre = [](qint64 i, qint64 j, qint64 k) { return SelectableExtremesUnit(i, j, k) + DVector3D(0.5, 0.5, 0.5); };
    m_gridIds << m_block->AddGrid(kParentItem, cells, centre, 1);
    // The values run from 1111 in cell (1, 1, 1) to 1132 in cell (2, 3, 1).
    const QVector<qint64> ids = m_block->AddFields(
        kParentItem, cells,
        {{QStringLiteral("c"), VariableLocation_CellCentre, false,
          [](qint64 i, qint64 j, qint64 k) { return Linear(i, j, k) + 1000.0; }}});

    CTestSelectable selectable(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kParentItem, false);
    selectable.SetCanCalculateScalarExtreme(true);
    const SExtremeInfo info = selectable.FindExtremes(ids[0]);
    QCOMPARE(info.minimum, Linear(1, 1, 1) + 1000.0);
    QCOMPARE(info.minimumNode, IVector3D(1, 1, 1));
    QCOMPARE(info.minimumPosition, centre(1, 1, 1));
    QCOMPARE(info.maximum, Linear(2, 3, 1) + 1000.0);
    QCOMPARE(info.maximumNode, IVector3D(2, 3, 1));
    QCOMPARE(info.maximumPosition, centre(2, 3, 1));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// The child's block holds the parent's smallest value and a smaller largest
// one: the child keeps the minimum, the parent's own nodes take the maximum.
void TestSelectableExtremes::childEqualToOwnMinimumWins()
{
    AddBlock(kParentItem);
    AddBlock(kChildItem);
    const QVector<qint64> ids =
        m_block->AddFields(kParentItem, kSelectableExtremesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});
    // The ids returned here are dropped: the field has the same name, s, and the search below
    // reaches the child's values with the parent's id.
    m_block->AddFields(kChildItem, kSelectableExtremesDims,
                       {{QStringLiteral("s"), VariableLocation_Vertex, false,
                         [](qint64 i, qint64 j, qint64 k) { return i == 2 && j == 2 && k == 2 ? 111.0 : 200.0; }}});

    CTestSelectable parent(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kParentItem, false);
    parent.SetSelectableId(10);
    parent.SetCanCalculateScalarExtreme(true);
    CTestSelectable child(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kChildItem, false);
    child.SetSelectableId(11);
    child.SetCanCalculateScalarExtreme(true);
    parent.AddChild(&child, false);

    // The parent has 111 at (1, 1, 1) and the child 111 at (2, 2, 2). The child's result is in
    // place before the parent's nodes are looked at, and an equal value does not replace it, so
    // the minimum stays with 11. The child's largest value is 200, which the parent's 243 beats.
    const SExtremeInfo info = parent.FindExtremes(ids[0]);
    QCOMPARE(info.minimum, 111.0);
    QCOMPARE(info.minimumSelectable, qint64(11));
    QCOMPARE(info.minimumNode, IVector3D(2, 2, 2));
    QCOMPARE(info.maximum, Linear(3, 4, 2));
    QCOMPARE(info.maximumSelectable, qint64(10));
    QCOMPARE(info.maximumNode, IVector3D(3, 4, 2));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSelectableExtremes::flagClearedGivesOnlyChildren()
{
    AddBlock(kParentItem);
    AddBlock(kChildItem);
    const QVector<qint64> ids =
        m_block->AddFields(kParentItem, kSelectableExtremesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});
    m_block->AddFields(kChildItem, kSelectableExtremesDims,
                       {{QStringLiteral("s"), VariableLocation_Vertex, false,
                         [](qint64 i, qint64, qint64) { return 300.0 + double(i); }}});

    // The flag is not set on the parent, unlike on the child below.
    CTestSelectable parent(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kParentItem, false);
    parent.SetSelectableId(10);
    CTestSelectable child(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kChildItem, false);
    child.SetSelectableId(11);
    child.SetCanCalculateScalarExtreme(true);
    parent.AddChild(&child, false);

    const SExtremeInfo info = parent.FindExtremes(ids[0]);
    // The minimum is the telling one: had the parent's nodes been searched, 111 would have won
    // over 301. The maximum of 303 is above the parent's 243 in either case.
    QCOMPARE(info.minimum, 301.0);
    QCOMPARE(info.maximum, 303.0);
    QCOMPARE(info.minimumSelectable, qint64(11));
    QCOMPARE(info.maximumSelectable, qint64(11));
    // All nodes of a layer i share one value, so eight of them tie at 301. The node with the
    // lowest j and k is kept, because later equal values do not replace the one found.
    QCOMPARE(info.minimumNode, IVector3D(1, 1, 1));
    QCOMPARE(info.maximumNode, IVector3D(3, 1, 1));
}

void TestSelectableExtremes::blanking_data()
{
    QTest::addColumn<bool>("surface");
    QTest::addColumn<bool>("allBlanked");
    QTest::newRow("generic, all") << false << true;
    QTest::newRow("surface, all") << true << true;
    QTest::newRow("generic, corners") << false << false;
    QTest::newRow("surface, corners") << true << false;
}

// Blanking 0 on the layer i = 1 and at the two corners of the I-max face
// that hold the extremes; 1.0000001 counts as blanked too.
void TestSelectableExtremes::blanking()
{
    QFETCH(bool, surface);
    QFETCH(bool, allBlanked);
    AddBlock(kParentItem);
    // The value is good only where the blanking is 1. In the first case the block holds 0 and
    // 1.0000001, so no node is left. In the other the conditions joined by || all belong to the
    // test before the question mark: nodes (3, 1, 1), (3, 4, 2) and the layer i = 1 get 0, the
    // rest 1.
    const auto blank = [allBlanked](qint64 i, qint64 j, qint64 k) {
        if (allBlanked)
            return i == 1 ? 0.0 : 1.0000001;
        return (i == 3 && j == 1 && k == 1) || (i == 3 && j == 4 && k == 2) || i == 1 ? 0.0 : 1.0;
    };
    // The blanking is a second field of the same item, named iblank; the search is asked for s
    // alone and has to find it itself.
    const QVector<qint64> ids = m_block->AddFields(
        kParentItem, kSelectableExtremesDims,
        {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear},
         {QStringLiteral("iblank"), VariableLocation_Vertex, true, blank}});

    const std::unique_ptr<ISelectable> selectable = MakeKind(surface, Id(), kParentItem, 1);
    selectable->SetSelectableId(6);

    const SExtremeInfo info = selectable->FindExtremes(ids[0]);
    if (allBlanked) {
        // With all nodes blanked the result must be the same as for an unknown variable, with the
        // selectable's id filled in.
        CompareInitial(info, 6);
    } else {
        // The generic walk also has the layer i = 2; the face only i = 3.
        QCOMPARE(info.minimumNode, surface ? IVector3D(3, 2, 1) : IVector3D(2, 1, 1));
        // On the face the remaining values run from 123 at (3, 2, 1) to 233 at (3, 3, 2). The
        // block also has the layer i = 2, whose 112 at (2, 1, 1) is smaller and whose 242 at (2,
        // 4, 2) is larger.
        QCOMPARE(info.maximumNode, surface ? IVector3D(3, 3, 2) : IVector3D(2, 4, 2));
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSelectableExtremes::oneNodeFace()
{
    AddBlock(kParentItem);
    const QVector<qint64> ids =
        m_block->AddFields(kParentItem, kSelectableExtremesDims, {{QStringLiteral("s"), VariableLocation_Vertex, false, Linear}});
    // The range starts and ends at the same node, so its extent cannot show which axis the face is
    // normal to; the direction must still read 2. The one value, 2 + 10 + 200 = 212, is both
    // minimum and maximum.
    CTestSurfaceSelectable surface(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kParentItem, 2, 2, IVector3D(2, 1, 2),
                                   IVector3D(2, 1, 2), false);
    QCOMPARE(surface.GetDirection(), 2);
    const SExtremeInfo info = surface.FindExtremes(ids[0]);
    QCOMPARE(info.minimum, Linear(2, 1, 2));
    QCOMPARE(info.maximum, Linear(2, 1, 2));
    QCOMPARE(info.minimumNode, IVector3D(2, 1, 2));
    QCOMPARE(info.maximumNode, IVector3D(2, 1, 2));
    QCOMPARE(info.minimumPosition, SelectableExtremesUnit(2, 1, 2));
}

// Node 4 holds the largest value, node 2 the smallest.
void TestSelectableExtremes::unstructuredNodeNumbers()
{
    // Removes the directory and the file in it when the test returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.cgns"));
    // Three numbers per node: the origin, the unit points on x, y and z, and (1, 1, 1).
    const std::vector<double> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    QVERIFY(WriteTetraZone(path, xyz, {4.0, 7.0, -2.0, 5.0, 9.0}));
    // An unstructured zone has no i, j, k layout, so its 5 nodes are given as 5 x 1 x 1. The grid
    // type is 2 here, where AddBlock sets 1.
    m_block->Simulation()->AddBlockItem(kZoneItem, IVector3D(5, 1, 1), QStringLiteral("zone"))->SetGridType(2);
    m_gridIds << CGridManager::Instance()->AddUnstructuredGridFile(Id(), kZoneItem, 0, path, IVector3D(5, 1, 1),
                                                                   IVector3D(1, 1, 1), 0.0);
    auto *variable = new IVariable(Id(), true);
    variable->SetName(QStringLiteral("s"));
    const qint64 id = variable->GetId();
    // Ties the field in the file to the variable made above: the id passed here is the one that
    // FindExtremes is given.
    CSolutionManager::Instance()->AddUnstructuredSolutionFile(Id(), kZoneItem, id, {path}, path, 0, 0, 0.0,
                                                              IVector3D(5, 1, 1), IVector3D(1, 1, 1));

    CTestSelectable selectable(kSelectableExtremesMask, Id(), kSelectableExtremesViewer, kZoneItem, false);
    selectable.SetCanCalculateScalarExtreme(true);
    selectable.SetSelectableId(8);
    const SExtremeInfo info = selectable.FindExtremes(id);
    QCOMPARE(info.minimum, -2.0);
    QCOMPARE(info.maximum, 9.0);
    // Node numbers count from 0, unlike the connectivity in the file: -2 is the third entry of s
    // and is reported as node 2, at (0, 1, 0).
    QCOMPARE(info.minimumNodeNumber, qint64(2));
    QCOMPARE(info.maximumNodeNumber, qint64(4));
    QCOMPARE(info.minimumPosition, DVector3D(0, 1, 0));
    QCOMPARE(info.maximumPosition, DVector3D(1, 1, 1));
    // The three indices keep their initial value, since the node number names the node here.
    QCOMPARE(info.minimumNode, IVector3D());
    QCOMPARE(info.maximumNode, IVector3D());
    QCOMPARE(OutstandingUses(), qint64(0));
    // This zone was registered by hand with the managers, so the test takes it out again, after
    // the check on outstanding uses.
    CSolutionManager::Instance()->RemoveItemSolutions(Id(), kZoneItem, -1);
    CVariableManager::Instance()->RemoveVariable(id);
    CGridManager::Instance()->RemoveItemGrids(Id(), kZoneItem, -1);
}

void TestSelectableExtremes::isoPoints_data()
{
    QTest::addColumn<bool>("blankCorner");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<DVector3D>("minimumPosition");
    // x = 0.5 lies halfway between i = 1 and i = 2, so s is taken at i = 1.5. The smallest value
    // is then 111.5, on the edge at j = 1, k = 1.
    QTest::newRow("all pass") << false << 1.5 + 10.0 + 100.0 << DVector3D(0.5, 0.0, 0.0);
    // The point on the edge from (1, 1, 1) drops out; the next one is at j = 2.
    QTest::newRow("corner blanked") << true << 1.5 + 20.0 + 100.0 << DVector3D(0.5, 1.0, 0.0);
}

// The ISO surface x = 0.5 of the block; s is linear, so exact at its points.
void TestSelectableExtremes::isoPoints()
{
    QFETCH(bool, blankCorner);
    AddBlock(kParentItem);
    // The field x repeats the grid's x coordinate, so the surface of value 0.5 is a plane. Its id
    // is ids[0] and that of s is ids[1].
    QVector<SBlockField> fields{
        {QStringLiteral("x"), VariableLocation_Vertex, false, [](qint64 i, qint64, qint64) { return double(i - 1); }},
        {QStringLiteral("s"), VariableLocation_Vertex, false, Linear}};
    // Only this row has a blanking field; the other checks the search without one.
    if (blankCorner)
        fields.append({QStringLiteral("iblank"), VariableLocation_Vertex, true,
                       [](qint64 i, qint64 j, qint64 k) { return i == 1 && j == 1 && k == 1 ? 0.0 : 1.0; }});
    const QVector<qint64> ids = m_block->AddFields(kParentItem, kSelectableExtremesDims, fields);

    CISOSurfaceSelectable surface(CISOSurfaceSelectable::KIND_MASK, Id(), kSelectableExtremesViewer, kParentItem, false);
    surface.SetSelectableId(31);
    // Before it has a subject the surface has no points, and the search must give the initial
    // record.
    CompareInitial(surface.FindExtremes(ids[1]), 31);
    surface.AddSubject(kParentItem);
    surface.SetIsoVariable(ids[0]);
    surface.SetIsoValue(0.5);
    // Comes after the subject, variable and value are set, since the points are computed from
    // these.
    surface.ComputePendingSubjects();
    // Makes sure that there are points to search, so that a failure below concerns the extremes
    // and not an empty surface.
    QVERIFY(!surface.GetSubjects().at(0).positions.isEmpty());

    const SExtremeInfo info = surface.FindExtremes(ids[1]);
    QFETCH(double, minimum);
    QFETCH(DVector3D, minimumPosition);
    // The values and positions are interpolated along edges, hence a tolerance.
    QVERIFY(qAbs(info.minimum - minimum) < 1e-12);
    QVERIFY((info.minimumPosition - minimumPosition).Length() < 1e-12);
    // The largest value, 241.5, is at j = 4, k = 2, that is at (0.5, 3, 1). The blanked corner
    // does not touch that edge, so both rows expect the same.
    QVERIFY(qAbs(info.maximum - (1.5 + 40.0 + 200.0)) < 1e-12);
    QVERIFY((info.maximumPosition - DVector3D(0.5, 3.0, 1.0)).Length() < 1e-12);
    const IVector3D node = info.minimumNode;
    // The x index is left unchecked: the point lies between nodes i = 1 and i = 2, while y and z
    // are the same at both ends of the edge.
    QCOMPARE(node.y, qint64(blankCorner ? 2 : 1));
    QCOMPARE(node.z, qint64(1));
    // The extreme points read these as selectable ids: this surface's.
    QCOMPARE(info.minimumSelectable, qint64(31));
    QCOMPARE(info.maximumSelectable, qint64(31));
    QCOMPARE(OutstandingUses(), qint64(0));
}

QTEST_MAIN(TestSelectableExtremes)
#include "tst_selectableextremes.moc"
