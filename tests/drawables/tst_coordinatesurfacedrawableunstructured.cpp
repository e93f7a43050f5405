// The section drawable over a cut of an unstructured zone written by the
// CGNS library: the values, the threshold triples and the holes are read at
// the linear node index the cut keeps in the first component of each edge
// node, not at (i, j, k).

#include "coordinatesurfacefixture.h"

#include "core/services/preferences.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "grid/gridmanager.h"

#include <QtTest>

#include <cgnslib.h>

namespace
{
constexpr qint64 kCoordinateSurfaceUnstructuredViewer = 84;
constexpr qint64 kCoordinateSurfaceUnstructuredZoneItem = 3;
// The values differ from node to node, so a read at the wrong node changes the result. Node 4, at
// 9.0, lies above the 0 to 8 colormap range used below.
const QVector<double> kCoordinateSurfaceUnstructuredS{4.0, 7.0, -2.0, 5.0, 9.0};
// Node 3 is a hole.
const QVector<double> kHole{1.0, 1.0, 1.0, 0.0, 1.0};

// Five nodes, two tetrahedra sharing a face, and the vertex fields s and Hole.
bool CoordinateSurfaceUnstructuredWriteTetraZone(const QString &path)
{
    // CGNS fills these with the indices it assigns, and later calls name their parent by them, so
    // base, zone, solution and fields are written in that order. The result is true when the file
    // both opens and closes without error.
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, E = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone CGNS expects the vertex count, the cell count and the boundary
    // vertex count.
    cgsize_t size[3] = {5, 2, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    // One row per axis, so a vertex is a column: (0,0,0), (1,0,0), (0,1,0), (0,0,1) and (1,1,1).
    const double xyz[3][5] = {{0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}};
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a)
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[a], xyz[a], &C);
    // CGNS numbers vertices from 1, while the arrays here count from 0. The shared face is 2, 3,
    // 4, and the hole at index 3 is vertex 4 in both cells.
    const cgsize_t cells[8] = {1, 2, 3, 4, 2, 3, 4, 5};
    cg_section_write(fn, B, Z, "Tetrahedra", CGNS_ENUMV(TETRA_4), 1, 2, 0, cells, &E);
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    // The order matters: s is written first and Hole second, matching the 0 and 1 the test passes
    // when it adds the solutions.
    cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "s", kCoordinateSurfaceUnstructuredS.constData(), &F);
    cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Hole", kHole.constData(), &F);
    return cg_close(fn) == 0;
}

class CCoordinateSurfaceUnstructuredSection : public CCoordinateSurfaceDrawable
{
public:
    using CCoordinateSurfaceDrawable::CCoordinateSurfaceDrawable;
    // Gives the test a view of the inherited arrays without a copy; they are read after Prepare
    // has run.
    const SSurfaceListArrays &A() const { return m_arrays; }
};
} // namespace

class TestCoordinateSurfaceUnstructured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DocumentHost::Install(&m_host); }
    void readsAtNodeIndex();

private:
    CFrameDocumentHost m_host;
};

void TestCoordinateSurfaceUnstructured::readsAtNodeIndex()
{
    // A process-wide preference, so it is switched back to true at the end of the method.
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), false, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
    CSurfaceBlockFixture block(kCoordinateSurfaceUnstructuredViewer);
    QVERIFY(block.IsValid());
    const qint64 simulationId = block.SimulationId();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.cgns"));
    QVERIFY(CoordinateSurfaceUnstructuredWriteTetraZone(path));
    block.Simulation()->AddBlockItem(kCoordinateSurfaceUnstructuredZoneItem, IVector3D(5, 1, 1), QStringLiteral("zone"))->SetGridType(2);
    CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kCoordinateSurfaceUnstructuredZoneItem, 0, path, IVector3D(5, 1, 1),
                                                      IVector3D(1, 1, 1), 0.0);
    QVector<qint64> ids;
    for (int field = 0; field < 2; ++field) {
        // Just the id is kept; the variable is taken out again through CVariableManager at the
        // end.
        auto *variable = new IVariable(simulationId, true);
        variable->SetName(field == 0 ? QStringLiteral("s") : QStringLiteral("Hole"));
        variable->SetLocation(VariableLocation_Vertex);
        // Blanking is set on Hole alone, which is what turns its zero at node 3 into a hole.
        variable->SetBlanking(field == 1);
        ids << variable->GetId();
        CSolutionManager::Instance()->AddUnstructuredSolutionFile(simulationId, kCoordinateSurfaceUnstructuredZoneItem, variable->GetId(), {path},
                                                                  path, 0, field, 0.0, IVector3D(5, 1, 1),
                                                                  IVector3D(1, 1, 1));
    }
    CSimulationManager::Instance()->SetTimeFollowed(kCoordinateSurfaceUnstructuredViewer, simulationId, true);
    CSimulationManager::Instance()->SetSimulationTime(kCoordinateSurfaceUnstructuredViewer, simulationId, 0.0);
    CSubjectSelectable zone(130, simulationId, kCoordinateSurfaceUnstructuredViewer, kCoordinateSurfaceUnstructuredZoneItem);

    // Edge nodes by linear index in the first component; the other two are
    // left at values an (i, j, k) read would stumble over.
    CFakePlaneCut cut;
    CFakePlaneCut::SSubject subject;
    // The same id as the CSubjectSelectable above, which ties the cut's points to the unstructured
    // zone.
    subject.id = 130;
    subject.points = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0)};
    // Read as (i, j, k) in a 5 x 1 x 1 block, (2, 7, 7) would land at 2 + 5 * (7 + 7) = 72, far
    // past the five nodes.
    subject.nodesA = {IVector3D(2, 7, 7), IVector3D(0, 7, 7), IVector3D(1, 7, 7)};
    subject.nodesB = {IVector3D(4, 7, 7), IVector3D(3, 7, 7), IVector3D(1, 7, 7)};
    // The weight belongs to the node in nodesA and the remainder to the one in nodesB. Point 2 has
    // node 1 at both ends, so it takes that node's value unmixed.
    subject.weights = {0.25, 0.5, 1.0};
    subject.polylines = {{0, 1, 2}};
    cut.Add(subject);

    CCoordinateSurfaceUnstructuredSection section(simulationId, kCoordinateSurfaceUnstructuredViewer, 1);
    section.SetPlaneCut(&cut);
    // The same variable colours the surface and drives the threshold, so values and the first
    // threshold component must agree.
    section.SetScalarVariableId(ids[0]);
    section.SetThresholdVariableId(ids[0]);
    section.SetThresholdEnable(true);
    SColormap colormap;
    colormap.SetRange(qMakePair(0.0, 8.0));
    section.SetColormap(colormap);
    section.SetColormapRange(qMakePair(0.0, 8.0));
    section.Prepare();

    // Point 0 gives 0.25 * -2 + 0.75 * 9 = 6.25 and point 1 gives 0.5 * 4 + 0.5 * 5 = 4.5. Both
    // are exact in binary, so the float and double comparisons need no tolerance.
    const double s0 = 0.25 * kCoordinateSurfaceUnstructuredS[2] + 0.75 * kCoordinateSurfaceUnstructuredS[4];
    const double s1 = 0.5 * kCoordinateSurfaceUnstructuredS[0] + 0.5 * kCoordinateSurfaceUnstructuredS[3];
    QCOMPARE(section.A().values, QVector<float>({float(s0), float(s1), float(kCoordinateSurfaceUnstructuredS[1])}));
    // The third component is the interpolated Hole value: point 1 mixes 1 at node 0 with 0 at node
    // 3 and gets 0.5, while the others stay at 1.
    QCOMPARE(section.A().thresholds, QVector<DVector3D>({DVector3D(s0, 8.0, 1.0), DVector3D(s1, 8.0, 0.5),
                                                         DVector3D(kCoordinateSurfaceUnstructuredS[1], 8.0, 1.0)}));
    // Point 1 touches the hole node: out of the extremes and the bounds.
    QCOMPARE(section.GetCachedValueRange(), qMakePair(s0, kCoordinateSurfaceUnstructuredS[1]));
    // Point 1 lies at (1, 0, 0); counting it would make the maximum x 1 instead of 0.
    QCOMPARE(section.GetBoundsMax(), DVector3D(0, 1, 0));

    // The managers are shared instances that outlive this method, so the solutions, variables and
    // grid added above are removed by hand.
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, kCoordinateSurfaceUnstructuredZoneItem, -1);
    for (const qint64 id : ids)
        CVariableManager::Instance()->RemoveVariable(id);
    CGridManager::Instance()->RemoveItemGrids(simulationId, kCoordinateSurfaceUnstructuredZoneItem, -1);
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), true, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
}

QTEST_MAIN(TestCoordinateSurfaceUnstructured)
#include "tst_coordinatesurfacedrawableunstructured.moc"
