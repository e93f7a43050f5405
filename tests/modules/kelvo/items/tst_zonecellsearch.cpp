// The zone search on Kelvo zones whose grids come from a PLOT3D file through
// the zones' own grid resolution, with a "Hole" field: overlapping
// curvilinear and sheared zones and a zone two nodes thick, searched with and
// without hints, against every cell of every zone tried in turn.

#include "../kelvofixture.h"

#include "../../../grid/plot3dtestfile.h"
#include "../../../selectables/zonecellbruteforce.h"
#include "../../../solution/solutionfiletestutil.h"

#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "modules/kelvo/items/zone.h"
#include "selectables/streamline/zonepointlocation.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <random>

namespace
{
using namespace KelvoFixture;

const qint64 kCellSearchViewer = 73;

// One zone described by functions of its zero-based node indices, so that the grid file and the
// hole file are filled from the same source. In hole, 0.0 marks a node as a hole and 1.0 keeps it.
struct SKelvoZoneShape
{
    IVector3D dims;
    std::function<DVector3D(qint64, qint64, qint64)> point;
    std::function<double(qint64, qint64, qint64)> hole;
};

QVector<SKelvoZoneShape> KelvoShapes()
{
    // The order of the shapes counts: it becomes the block order in both files, the order in which
    // the zones are created and so the order an unhinted search is expected to follow. In the
    // first shape node (1, 2, 0) is a hole, because 1 + 4 + 0 = 5 divides by 5.
    return {
        // Curvilinear, scattered holes.
        {IVector3D(9, 8, 7),
         [](qint64 i, qint64 j, qint64 k) {
             return DVector3D(i + 0.25 * std::sin(0.7 * j), j + 0.25 * std::sin(0.6 * k), k + 0.25 * std::sin(0.8 * i))
                    * 0.1;
         },
         [](qint64 i, qint64 j, qint64 k) { return (i + 2 * j + 3 * k) % 5 == 0 ? 0.0 : 1.0; }},
        // Sheared, overlapping the first, a block of holes where they meet.
        {IVector3D(8, 7, 6),
         [](qint64 i, qint64 j, qint64 k) {
             // x runs from 0.4 to 0.4 + 0.1 * (7 + 3.6 + 1.5) = 1.61 while the first shape ends
             // near 0.8, so a point between the two can lie in both zones. That is the case in
             // which a hint changes the expected answer.
             return DVector3D(0.4 + 0.1 * (i + 0.6 * j + 0.3 * k), 0.1 * (j + 0.4 * k), 0.1 * k);
         },
         [](qint64 i, qint64 j, qint64) { return i < 4 && j < 3 ? 0.0 : 1.0; }},
        // Two nodes thick in k, beside the others; no holes.
        {IVector3D(9, 8, 2),
         [](qint64 i, qint64 j, qint64 k) { return DVector3D(2.0 + 0.1 * i + 0.01 * j, 0.1 * j, 0.05 * k); },
         [](qint64, qint64, qint64) { return 1.0; }},
    };
}

// What one zone's search reads, fetched once for the comparison.
struct SHeldZone
{
    // The destructor releases grid and hole; data only borrows from them, since its hole is a cast
    // of this one and its x, y and z belong to the grid. An entry must outlive the use of its
    // data, and a copy would dispose both twice, hence the unique_ptr around each entry.
    IGrid *grid = nullptr;
    ISolution *hole = nullptr;
    SZoneSearchData data;
    ~SHeldZone()
    {
        // Either pointer can still be null when a QVERIFY leaves the test with an entry half
        // filled.
        if (grid)
            grid->Dispose();
        if (hole)
            hole->Dispose();
    }
};
} // namespace

class TestZoneCellSearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesEveryCellTried();
};

void TestZoneCellSearch::matchesEveryCellTried()
{
    // Declared first so that it is destroyed last, after the viewer, the temporary directory and
    // the held grids.
    CEnvironment environment;
    auto *simulation = new CTestKelvoSimulation;
    CShown shown(simulation, {kCellSearchViewer});
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QVector<SKelvoZoneShape> shapes = KelvoShapes();
    QVector<SP3dBlock> blocks;
    QVector<SSolBlock> holes;
    for (const SKelvoZoneShape &shape : shapes) {
        SP3dBlock block;
        block.i = shape.dims.x, block.j = shape.dims.y, block.k = shape.dims.z;
        SSolBlock hole;
        hole.i = shape.dims.x, hole.j = shape.dims.y, hole.k = shape.dims.z;
        hole.arrays.assign(1, std::vector<double>());
        // i runs fastest, then j, then k, the node order of a PLOT3D block. Coordinates and hole
        // values are pushed in the same pass, so one position in the arrays means the same node in
        // both files.
        for (qint64 k = 0; k < shape.dims.z; ++k)
            for (qint64 j = 0; j < shape.dims.y; ++j)
                for (qint64 i = 0; i < shape.dims.x; ++i) {
                    const DVector3D p = shape.point(i, j, k);
                    block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
                    hole.arrays[0].push_back(shape.hole(i, j, k));
                }
        blocks.append(block);
        holes.append(hole);
    }
    SP3dVariant variant;
    variant.marker = 4;
    const QString gridFile = dir.filePath(QStringLiteral("zones.xyz"));
    const QString holeFile = dir.filePath(QStringLiteral("holes.f"));
    QVERIFY(WriteBytes(gridFile, BuildPlot3D(variant, blocks)));
    QVERIFY(WriteBytes(holeFile, BuildSolutionFile(SSolFileVariant{53}, holes)));

    const qint64 simulationId = shown.SimulationId();
    auto *holeVariable = new IVariable(simulationId, true);
    holeVariable->SetName(QStringLiteral("Hole"));
    holeVariable->SetLocation(VariableLocation_Vertex);
    QList<CZone *> zones;
    for (int z = 0; z < shapes.size(); ++z) {
        const qint64 id = simulation->CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
        auto *zone = dynamic_cast<CZone *>(simulation->GetItem(id, -1));
        QVERIFY(zone);
        zone->SetDimensions(shapes.at(z).dims);
        zone->SetGridAbsoluteFileName(gridFile);
        // Block z of the grid file and block z of the hole file, given to AddSolutionFile below,
        // both belong to zone z. The dimensions and the file have to be set before ResolveGrid
        // uses them.
        zone->SetGridFileIndex(z);
        zone->ResolveGrid();
        QCOMPARE(zone->GetGridIssue(), qint64(-1));
        CSolutionManager::Instance()->AddSolutionFile(simulationId, id, holeVariable->GetId(), holeFile, z, 0, -1.0,
                                                      shapes.at(z).dims, IVector3D(1, 1, 1), false);
        zones.append(zone);
    }
    QCOMPARE(simulation->GetItemsOfKind(0).size(), shapes.size());

    std::vector<std::unique_ptr<SHeldZone>> held;
    for (int z = 0; z < zones.size(); ++z) {
        auto entry = std::make_unique<SHeldZone>();
        entry->grid = CGridManager::Instance()->GetGrid(simulationId, zones.at(z)->GetItemId(), -1, -1.0);
        QVERIFY(entry->grid);
        entry->grid->GetPoint(qint64(0));
        entry->hole = CSolutionManager::Instance()->GetSolution(holeVariable->GetId(), simulationId,
                                                                zones.at(z)->GetItemId(), -1.0, IVector3D(1, 1, 1),
                                                                shapes.at(z).dims);
        entry->data.hole = dynamic_cast<IStructredSolution *>(entry->hole);
        QVERIFY(entry->data.hole);
        entry->data.x = entry->grid->GetDoubleCoordinates(0);
        entry->data.y = entry->grid->GetDoubleCoordinates(1);
        entry->data.z = entry->grid->GetDoubleCoordinates(2);
        QVERIFY(entry->data.x && entry->data.y && entry->data.z);
        entry->data.ni = shapes.at(z).dims.x, entry->data.nj = shapes.at(z).dims.y;
        entry->data.nk = shapes.at(z).dims.z;
        held.push_back(std::move(entry));
    }

    // Points over every zone and around them; the walk hints each search
    // with the answer before it.
    std::mt19937 random(31);
    // The box reaches past the zones on purpose, so that misses are compared too: the last zone
    // ends at x = 2.0 + 0.8 + 0.07 = 2.87, the box at 3.0. The fixed seed repeats the same points
    // from run to run.
    std::uniform_real_distribution<double> x(-0.1, 3.0), y(-0.1, 1.2), z(-0.3, 1.1);
    CItem *hintZone = nullptr;
    qint64 hintCell = kNoCell;
    int found = 0;
    for (int n = 0; n < 1500; ++n) {
        const DVector3D p(x(random), y(random), z(random));
        QVector<QVector<qint64>> holding;
        for (const auto &entry : held)
            holding.append(CellsHolding(p, entry->data));
        // Seventeen significant digits bring back the exact double, so a failing point can be
        // tried again from the message.
        const QString where =
            QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17);

        // Without a hint: the first zone in item order that holds it.
        int first = -1;
        // Stops at the first zone with a non-empty list: with 0, 2 and 1 cells held, first becomes
        // 1. It stays -1 when no zone holds the point.
        for (int zone = 0; zone < holding.size() && first < 0; ++zone)
            first = holding.at(zone).isEmpty() ? -1 : zone;
        qint64 cell = kNoCell;
        CItem *result = LocatePointNearHint(simulation, 5, p.x, p.y, p.z, nullptr, cell, -1.0);
        QVERIFY2(result == (first < 0 ? nullptr : zones.at(first)), qPrintable(where));
        // A point on a face shared by two cells may be listed for both, so the cell found has to
        // be one of the list rather than a particular one.
        QVERIFY2(first < 0 ? cell == kNoCell : holding.at(first).contains(cell), qPrintable(where));

        // With the previous answer as hint: that zone first when it holds the point.
        const int hinted = int(zones.indexOf(static_cast<CZone *>(hintZone)));
        const int expected = hinted >= 0 && !holding.at(hinted).isEmpty() ? hinted : first;
        // A copy, because the search overwrites its cell argument, with kNoCell on a miss, and
        // hintCell has to survive that.
        qint64 walked = hintCell;
        result = LocatePointNearHint(simulation, 5, p.x, p.y, p.z, hintZone, walked, -1.0);
        QVERIFY2(result == (expected < 0 ? nullptr : zones.at(expected)), qPrintable(where));
        QVERIFY2(expected < 0 ? walked == kNoCell : holding.at(expected).contains(walked), qPrintable(where));
        // A miss keeps the last hit as hint, so later searches also start from a zone and cell
        // that may be far from the point.
        if (result) {
            hintZone = result;
            hintCell = walked;
            ++found;
        }
    }
    // Guards against a run in which nearly all points miss and the comparison proves little.
    QVERIFY2(found > 300, qPrintable(QString::number(found)));
    // The held grids and hole solutions go before the variable whose solutions they are.
    held.clear();
    CVariableManager::Instance()->RemoveVariable(holeVariable->GetId());
}

QTEST_MAIN(TestZoneCellSearch)
#include "tst_zonecellsearch.moc"
