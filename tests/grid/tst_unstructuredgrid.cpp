// Unstructured grids: one-dimensional block view, topology numbering, and
// loading through the reader seam (failures leave nothing behind).
#include "core/services/memorymanager.h"
#include "grid/cgnsunsgrid.h"
#include "grid/starcdgrid.h"

#include "unstructuredreaderdouble.h"

#include <QtTest>

#include <cstring>

namespace {

// The tetrahedra 0-1-2-3 and 1-2-3-4 built on these points share the triangle 1-2-3.
const QVector<DVector3D> kTwoTets = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};

STestGridData TwoTets()
{
    STestGridData data;
    data.points = kTwoTets;
    data.cells = {{10, {0, 1, 2, 3}, 0}, {10, {1, 2, 3, 4}, 0}};
    return data;
}

// Points form a block of points x 1 x 1 with indices starting at 1. The count has to match what
// the reader will deliver, since it is given before anything is loaded.
void Register(IGrid &grid, qint64 points)
{
    CMemoryManager::Instance()->RegisterItem(&grid);
    grid.Init(QStringLiteral("zone.cgns"), 1, IVector3D(points, 1, 1), IVector3D(1, 1, 1), false);
}

} // namespace

// Most tests hand the grid a factory for an in-memory reader, so loading runs without files. The
// two topology tests use a grid without a reader and fill its section tables by hand.
class TestUnstructuredGrid : public QObject
{
    Q_OBJECT

private slots:
    void blockView();
    void cellNodesCarryFileOffset();
    void topologyOfTwoTetrahedra();
    void queryBuffersGrowOnlyWhenNeeded();
    void cellRecordsStartEmpty_data();
    void cellRecordsStartEmpty();
    void readerGridsHaveNoSections();
    void failedLoadLeavesNothing_data();
    void failedLoadLeavesNothing();
    void loadsOnceOnFirstAccess();
    void starCdGrid();
};

void TestUnstructuredGrid::blockView()
{
    CGridCGNS grid(TestReaderFactory(TwoTets()));
    Register(grid, 5);
    QCOMPARE(grid.GetGridType(), 2);
    QVERIFY(!grid.IsFlat());
    QVERIFY(grid.IsVolume());
    QCOMPARE(grid.GetPointCount(), qint64(5)); // loads on demand
    QCOMPARE(grid.GetDimensions(), IVector3D(5, 1, 1));
    QCOMPARE(grid.GetMinIndex(), IVector3D(1, 1, 1));
    QCOMPARE(grid.GetCellCount(), qint64(2));
    // Three doubles of 8 bytes make 24 bytes per point, 120 in all; the cells are not counted.
    QCOMPARE(grid.GetMemorySize(), qint64(5 * 24));
    QCOMPARE(grid.GetFullSize(), qint64(5 * 24));
    QCOMPARE(grid.GetPoint(IVector3D(5, 1, 1)), DVector3D(1, 1, 1)); // linear index i - 1
    QCOMPARE(grid.GetPoint(qint64(3)), DVector3D(0, 0, 1));
    // The expected warning has to be announced before the call that raises it, and the test fails
    // if it does not come. Index 5 is one past the last of five points and gives a default point.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Invalid Index"));
    QCOMPARE(grid.GetPoint(qint64(5)), DVector3D());
    // The projection on (1, 1, 0) is x + y, which is 0, 1, 1, 0 and 2 for the five points.
    const QPointF range = grid.GetProjectedRange(DVector3D(1, 1, 0), IVector3D(), IVector3D());
    QCOMPARE(range, QPointF(0, 2));
    float *y = grid.GetFloatCoordinates(1);
    QVERIFY(y);
    QCOMPARE(y[2], 1.0f);
}

void TestUnstructuredGrid::cellNodesCarryFileOffset()
{
    // Second file of a layout: its cells' nodes follow the first file's 4 points.
    STestGridData data;
    data.points = kTwoTets + QVector<DVector3D>{{2, 0, 0}, {2, 1, 0}, {2, 0, 1}};
    data.cells = {{10, {0, 1, 2, 3}, 0}, {10, {0, 1, 2, 3}, 4}};
    CGridCGNS grid(TestReaderFactory(data));
    Register(grid, data.points.size());
    QCOMPARE(grid.GetPointCount(), qint64(8));

    qint64 *nodes = nullptr;
    qint64 count = 0;
    // The pointer starts as null, so the grid allocates the array and the caller frees it with
    // delete[]. The nodes 0 to 3 of cell 1 come back with its offset 4 added, as 4 to 7.
    QCOMPARE(grid.GetCellNodes(1, &nodes, &count), qint64(4));
    QCOMPARE(count, qint64(4));
    QCOMPARE((QVector<qint64>{nodes[0], nodes[1], nodes[2], nodes[3]}), (QVector<qint64>{4, 5, 6, 7}));
    delete[] nodes;
    // The element code 10 of the file comes back translated into the grid's own cell type.
    QCOMPARE(grid.GetCellType(0), qint64(CELL_TETRAHEDRON));
}

// Faces and edges are numbered cell after cell, four faces and six edges per tetrahedron. Face 5
// is therefore local face 1 of cell 1, and edge 10 is local edge 4 of cell 1.
void TestUnstructuredGrid::topologyOfTwoTetrahedra()
{
    CGridCGNS grid;
    // One section in list 1 whose group of code 10 holds two tetrahedra.
    qint64 connectivity[8] = {0, 1, 2, 3, 1, 2, 3, 4};
    grid.GetSectionList(1)->append(0);
    grid.SectionElementTypes()[0][10] = CELL_TETRAHEDRON;
    grid.SectionElementCounts()[0][10] = 2;
    (*grid.GetSectionConnectivity())[0][10] = connectivity;
    // There is one entry per face: -1 means no partner in another cell, and FaceCells names the
    // cell that owns the face.
    grid.MatchingFaces() = QVector<qint64>(8, -1);
    grid.FaceCells() = {0, 0, 0, 0, 1, 1, 1, 1};

    qint64 *buffer = nullptr;
    qint64 capacity = 0;
    // Copies the first n values of whatever buffer currently points to. A query may replace the
    // buffer, so this is called after the query, with the count it returned.
    auto list = [&](qint64 n) { return QVector<qint64>(buffer, buffer + n); };

    QCOMPARE(grid.GetFaceEdges(5, &buffer, &capacity), qint64(3));
    // Cell 1 starts at edge 6, so these are its local edges 0, 4 and 3.
    QCOMPARE(list(3), (QVector<qint64>{6, 10, 9}));
    QCOMPARE(grid.GetFaceCells(5, &buffer, &capacity), qint64(1));
    QCOMPARE(buffer[0], qint64(1));
    QCOMPARE(grid.GetFaceNodes(5, &buffer, &capacity), qint64(3));
    // Local face 1 takes corners 0, 1 and 3, which in cell 1 with its nodes 1, 2, 3, 4 are the
    // nodes 1, 2 and 4.
    QCOMPARE(list(3), (QVector<qint64>{1, 2, 4}));
    QCOMPARE(grid.GetFaceNodes(0, &buffer, &capacity), qint64(3));
    QCOMPARE(list(3), (QVector<qint64>{0, 2, 1}));
    QCOMPARE(grid.GetCellEdges(1, &buffer, &capacity), qint64(6));
    QCOMPARE(list(6), (QVector<qint64>{6, 7, 8, 9, 10, 11}));
    QCOMPARE(grid.GetCellFaces(1, &buffer, &capacity), qint64(4));
    QCOMPARE(list(4), (QVector<qint64>{4, 5, 6, 7}));
    QCOMPARE(grid.GetEdgeNodes(10, &buffer, &capacity), qint64(2));
    QCOMPARE(list(2), (QVector<qint64>{2, 4}));
    QCOMPARE(grid.GetMatchingFace(2, &buffer, &capacity), qint64(0));
    QCOMPARE(grid.GetCellNeighbours(0, &buffer, &capacity), qint64(4));
    // The result has one slot per face in face order, with -1 where no cell adjoins, so the count
    // is 4 even without neighbours.
    QCOMPARE(list(4), (QVector<qint64>{-1, -1, -1, -1}));

    // The faces (1,2,3) of cell 0 and (0,1,2) of cell 1 are the same triangle; pair them.
    grid.MatchingFaces()[2] = 4;
    // The pairing is stored in both directions, so that it can be looked up from either face.
    grid.MatchingFaces()[4] = 2;
    QCOMPARE(grid.GetMatchingFace(2, &buffer, &capacity), qint64(1));
    QCOMPARE(buffer[0], qint64(4));
    QCOMPARE(grid.GetFaceCells(2, &buffer, &capacity), qint64(2));
    // The face's own cell comes first, then the cell that owns the partner: face 4 belongs to cell
    // 1.
    QCOMPARE(list(2), (QVector<qint64>{0, 1}));
    QCOMPARE(grid.GetCellNeighbours(0, &buffer, &capacity), qint64(4));
    QCOMPARE(list(4), (QVector<qint64>{-1, -1, 1, -1}));

    // Numbers past the last group give nothing.
    QCOMPARE(grid.GetCellEdges(2, &buffer, &capacity), qint64(0));
    QCOMPARE(grid.GetFaceNodes(8, &buffer, &capacity), qint64(0));
    QCOMPARE(grid.GetEdgeNodes(12, &buffer, &capacity), qint64(0));
    delete[] buffer;
}

void TestUnstructuredGrid::queryBuffersGrowOnlyWhenNeeded()
{
    CGridCGNS grid;
    qint64 connectivity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    grid.GetSectionList(1)->append(0);
    grid.SectionElementTypes()[0][17] = CELL_HEXAHEDRON;
    grid.SectionElementCounts()[0][17] = 1;
    (*grid.GetSectionConnectivity())[0][17] = connectivity;

    // The buffer has to come from new[], because the grid may replace it with a larger one and the
    // test releases the final one with delete[].
    qint64 *buffer = new qint64[2];
    qint64 capacity = 2;
    // A hexahedron has 12 edges and the buffer has room for 2, so both the pointer and the
    // capacity are updated.
    QCOMPARE(grid.GetCellEdges(0, &buffer, &capacity), qint64(12));
    QCOMPARE(capacity, qint64(12));
    qint64 *grown = buffer;
    QCOMPARE(grid.GetFaceEdges(4, &buffer, &capacity), qint64(4));
    // Four edges fit in the 12 places, so the same memory must be used again.
    QCOMPARE(buffer, grown);
    QCOMPARE((QVector<qint64>(buffer, buffer + 4)), (QVector<qint64>{4, 11, 7, 3}));
    delete[] buffer;
}

void TestUnstructuredGrid::cellRecordsStartEmpty_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("no cells") << qint64(0);
    QTest::newRow("a few") << qint64(3);
    // Large enough to be asked for large pages.
    QTest::newRow("many") << qint64(300000);
}

void TestUnstructuredGrid::cellRecordsStartEmpty()
{
    QFETCH(qint64, count);
    CGridCGNS grid;
    // A used set of records first, so that memory handed back and given out
    // again would show through.
    for (int round = 0; round < 2; ++round) {
        SCellRecord *records = grid.AllocateCellRecords(count);
        // A count of 0 must also give a non-null pointer, since null stands for failure.
        QVERIFY(records);
        QCOMPARE(grid.GetAllocatedCellCount(), count);
        QCOMPARE(grid.GetCellCount(), count);
        qint64 unset = 0;
        for (qint64 c = 0; c < count; ++c) {
            const SCellRecord &r = records[c];
            // Failures are added up and compared once, which avoids up to 300000 separate QCOMPARE
            // calls per round.
            unset += (r.nodes || r.nodeCount || r.elementType || r.nodeOffset) ? 1 : 0;
        }
        QCOMPARE(unset, qint64(0));
        // Fills the records with non-zero junk, which the next allocation must not show. The node
        // pointers are junk as well, so the grid must not follow or free them when it drops the
        // records.
        std::memset(static_cast<void *>(records), 0x5a, size_t(count) * sizeof(SCellRecord));
    }
    // A negative count is refused with null and also clears the count left by the last round.
    QVERIFY(!grid.AllocateCellRecords(-1));
    QCOMPARE(grid.GetCellCount(), qint64(0));
}

void TestUnstructuredGrid::readerGridsHaveNoSections()
{
    CGridCGNS grid(TestReaderFactory(TwoTets()));
    Register(grid, 5);
    QCOMPARE(grid.GetPointCount(), qint64(5));
    QCOMPARE(grid.GetEdgeCount(), qint64(0));
    QCOMPARE(grid.GetFaceCount(), qint64(0));
    QCOMPARE(grid.GetBoundaryCount(), 0);
    QCOMPARE(grid.GetBoundaryIndex(QStringLiteral("wall")), -1);
    qint64 *buffer = nullptr;
    qint64 capacity = 0;
    QCOMPARE(grid.GetCellEdges(0, &buffer, &capacity), qint64(0));
    QCOMPARE(grid.GetFaceNodes(0, &buffer, &capacity), qint64(0));
    // Cells from a reader come without section tables, so the queries find nothing and must not
    // allocate either.
    QVERIFY(!buffer);
}

void TestUnstructuredGrid::failedLoadLeavesNothing_data()
{
    // "readerStatus" is what the reader returns once it has filled the arrays, and "status" is
    // what Load has to return. They differ where the reader reports success but the data does not
    // hold up.
    QTest::addColumn<int>("readerStatus");
    QTest::addColumn<qint64>("declaredCells");
    QTest::addColumn<QVector<qint64>>("secondCell");
    QTest::addColumn<int>("status");
    const QVector<qint64> good{1, 2, 3, 4};
    QTest::newRow("reader fails after allocating") << 3 << qint64(-1) << good << 3;
    QTest::newRow("out of memory after allocating") << 2 << qint64(-1) << good << 2;
    // Three cells are declared and two given. The reader lowers the count to 2 and returns 0, so
    // Load has to notice the difference itself.
    QTest::newRow("fewer cells than declared") << 0 << qint64(3) << good << 3;
    // Five points allow the nodes 0 to 4, so 5 is the first value outside.
    QTest::newRow("node beyond the points") << 0 << qint64(-1) << QVector<qint64>{1, 2, 3, 5} << 3;
    QTest::newRow("negative node") << 0 << qint64(-1) << QVector<qint64>{1, 2, -1, 4} << 3;
}

void TestUnstructuredGrid::failedLoadLeavesNothing()
{
    QFETCH(int, readerStatus);
    QFETCH(qint64, declaredCells);
    QFETCH(QVector<qint64>, secondCell);
    QFETCH(int, status);

    STestGridData data = TwoTets();
    data.statusAfterAllocation = readerStatus;
    data.declaredCells = declaredCells;
    data.cells[1].nodes = secondCell;
    // The boundary data is there so that the empty lists checked after the failure prove a
    // clean-up and not just an absence.
    data.boundaryNames = QStringList{QStringLiteral("wall")};
    data.boundaryFaces = {{{0, 1, 2}}};
    CGridCGNS grid(TestReaderFactory(data));
    Register(grid, 5);

    QCOMPARE(grid.Load(), status);
    QCOMPARE(grid.GetMemorySize(), qint64(0));
    QCOMPARE(grid.LoadedPointCount(), qint64(0));
    QVERIFY(!grid.GetDoubleCoordinates(0));
    QVERIFY(!grid.GetFloatCoordinates(0));
    QCOMPARE(grid.GetCellCount(), qint64(0));
    QVERIFY(grid.GetBoundaryNameList(false)->isEmpty());
    QVERIFY(grid.GetBoundaryElementList(false)->isEmpty());
    qint64 *nodes = nullptr;
    qint64 count = -1;
    QCOMPARE(grid.GetCellNodes(0, &nodes, &count), qint64(0));

    // A cut of the failed grid gives nothing, and no zero points are served.
    const double plane[4] = {0, 0, 1, -0.5};
    QVector<DVector3D> points;
    QVector<IVector3D> first, second, triangles;
    QVector<double> weights;
    CPolygonList polygons;
    QVector<qint64> owned;
    // The output count starts at -1, so the 0 expected below must have been written by the call.
    qint64 capacity = -1, written = -1, ownedCapacity = 0, ownedCount = -1;
    if (status == 3)
        grid.SetState(3);
    grid.IntersectPlane(plane, &points, &first, &second, &weights, &triangles, &polygons, &owned, IVector3D(),
                        IVector3D(), IVector3D(), &capacity, &written, &ownedCapacity, &ownedCount, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(written, qint64(0));
    QVERIFY(polygons.IsEmpty());
}

void TestUnstructuredGrid::loadsOnceOnFirstAccess()
{
    int reads = 0;
    STestGridData data = TwoTets();
    // The factory copies the data, but the pointer in the copy still leads to this local counter,
    // which is how each read reaches the test.
    data.reads = &reads;
    CGridCGNS grid(TestReaderFactory(data));
    Register(grid, 5);
    QCOMPARE(grid.GetPoint(qint64(1)), DVector3D(1, 0, 0));
    QCOMPARE(grid.GetPoint(qint64(4)), DVector3D(1, 1, 1));
    // The points are already there, so Load reports success without going to the reader, and the
    // counter stays at 1.
    QCOMPARE(grid.Load(), 0);
    QCOMPARE(reads, 1);
    grid.Unload();
    QCOMPARE(grid.GetMemorySize(), qint64(0));
    QCOMPARE(grid.GetCellCount(), qint64(2)); // cells stay through an unload
    // Unload dropped the points, so this access runs the reader a second time.
    QCOMPARE(grid.GetPoint(qint64(2)), DVector3D(0, 1, 0));
    QCOMPARE(reads, 2);
}

void TestUnstructuredGrid::starCdGrid()
{
    // Star-CD grids are points and boundaries only: no cells, no cut.
    STestGridData data;
    data.points = QVector<DVector3D>(10);
    data.points[3] = DVector3D(1, 2, 3);
    data.boundaryNames = QStringList{QStringLiteral("inlet")};
    data.boundaryFaces = {{{3, 4, 5}}};
    CGridStarCDASCII grid(TestReaderFactory(data));
    Register(grid, 10);
    QCOMPARE(grid.GetGridType(), 2);
    // Nothing has been loaded yet at this point, so asking with true has to trigger the load by
    // itself.
    QCOMPARE(*grid.GetBoundaryNameList(true), QStringList{QStringLiteral("inlet")});
    QCOMPARE(grid.GetPoint(qint64(3)), DVector3D(1, 2, 3));
    QCOMPARE(grid.GetCellCount(), qint64(0));
    // Ten points of 24 bytes; the boundary names and faces do not count towards the size.
    QCOMPARE(grid.GetMemorySize(), qint64(240));
    QCOMPARE(grid.Load(), 0); // complete: nothing read again
}

QTEST_GUILESS_MAIN(TestUnstructuredGrid)
#include "tst_unstructuredgrid.moc"
