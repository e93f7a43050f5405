// The multi-line drawable's values over an unstructured zone written by the
// CGNS library: a point takes the mean of its cell's node values.

#include "surfaceblockfixture.h"

#include "drawables/linedrawables.h"
#include "frame/framedocumenthost.h"
#include "grid/gridmanager.h"

#include <QtTest>

#include <cgnslib.h>

namespace
{
constexpr qint64 kMultiLineDrawableUnstructuredViewer = 86;
constexpr qint64 kZoneItem = 3;
// The two cells use nodes 0 to 3 and 1 to 4, so their means differ: (4 + 7 - 2 + 5) / 4 = 3.5 and
// (7 - 2 + 5 + 9) / 4 = 4.75. Both are exact in binary, so narrowing them to float loses nothing.
const QVector<double> kS{4.0, 7.0, -2.0, 5.0, 9.0};

// Five nodes, two tetrahedra sharing a face, and the vertex field s.
bool WriteTetraZone(const QString &path)
{
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, E = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    cg_base_write(fn, "Base", 3, 3, &B);
    // For an unstructured zone the library reads these as node count, cell count and number of
    // sorted boundary nodes.
    cgsize_t size[3] = {5, 2, 0};
    cg_zone_write(fn, B, "Zone", size, CGNS_ENUMV(Unstructured), &Z);
    const double xyz[3][5] = {{0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}, {0, 0, 0, 1, 1}};
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3; ++a)
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), names[a], xyz[a], &C);
    // Node numbers in CGNS start at 1, so these are entries 0 to 3 and 1 to 4 of the coordinates
    // and of kS. Nodes 2, 3 and 4 form the shared face.
    const cgsize_t cells[8] = {1, 2, 3, 4, 2, 3, 4, 5};
    cg_section_write(fn, B, Z, "Tetrahedra", CGNS_ENUMV(TETRA_4), 1, 2, 0, cells, &E);
    cg_sol_write(fn, B, Z, "FlowSolution", CGNS_ENUMV(Vertex), &S);
    cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "s", kS.constData(), &F);
    return cg_close(fn) == 0;
}
} // namespace

class TestMultiLineDrawableUnstructured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DocumentHost::Install(&m_host); }
    void cellsTakeTheMeanOfTheirNodes();

private:
    CFrameDocumentHost m_host;
};

void TestMultiLineDrawableUnstructured::cellsTakeTheMeanOfTheirNodes()
{
    CSurfaceBlockFixture block(kMultiLineDrawableUnstructuredViewer);
    QVERIFY(block.IsValid());
    const qint64 simulationId = block.SimulationId();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.cgns"));
    QVERIFY(WriteTetraZone(path));
    // The node count sits in the first dimension with ones after it; the grid and solution
    // registrations below pass the same triple.
    block.Simulation()->AddBlockItem(kZoneItem, IVector3D(5, 1, 1), QStringLiteral("zone"))->SetGridType(2);
    CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kZoneItem, 0, path, IVector3D(5, 1, 1),
                                                      IVector3D(1, 1, 1), 0.0);
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(QStringLiteral("s"));
    // The location has to agree with the Vertex solution in the file, as s holds five node values
    // and not two cell values.
    variable->SetLocation(VariableLocation_Vertex);
    CSolutionManager::Instance()->AddUnstructuredSolutionFile(simulationId, kZoneItem, variable->GetId(), {path},
                                                              path, 0, 0, 0.0, IVector3D(5, 1, 1),
                                                              IVector3D(1, 1, 1));

    CMultiLineDrawable lines(simulationId, kMultiLineDrawableUnstructuredViewer, -1);
    lines.SetScalarVariableId(variable->GetId());
    // The points share one position, so differences in their values can come from the cell number
    // in the pair alone.
    const auto at = [](qint64 cell) { return SLinePoint(DVector3D(0.2, 0.2, 0.2), qMakePair(kZoneItem, cell)); };
    // A cell past the zone's two has no nodes: 0, yet valued.
    lines.SetLines({{at(0), at(1)}, {at(1), at(2)}});
    lines.Prepare();
    const double first = (kS[0] + kS[1] + kS[2] + kS[3]) / 4.0;
    const double second = (kS[1] + kS[2] + kS[3] + kS[4]) / 4.0;
    // Values run on line after line: cells 0 and 1, then 1 and 2.
    QCOMPARE(lines.GetValues(), QVector<float>({float(first), float(second), float(second), 0.0f}));
    // The 0 of the cell without nodes counts towards the range; without it the minimum would be
    // 3.5.
    QCOMPARE(lines.GetCachedValueRange(), qMakePair(0.0, second));

    // The managers are reached through Instance() and outlast this function, so its entries are
    // taken out by hand, before dir deletes the file they were read from.
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, kZoneItem, -1);
    CVariableManager::Instance()->RemoveVariable(variable->GetId());
    CGridManager::Instance()->RemoveItemGrids(simulationId, kZoneItem, -1);
}

QTEST_GUILESS_MAIN(TestMultiLineDrawableUnstructured)
#include "tst_multilinedrawableunstructured.moc"
