// The vector display of the structured surface on small real blocks: one or
// five vertices per glyph with their attributes and indices, the normals,
// holes, outlines drawn with vectors, a missing vector solution and the
// one lattice shared with the value stage on the cell grid.
#include "doubles/recordedprogram.h"
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"

#include <QtTest>

#include <algorithm>
#include <cfloat>

namespace
{
const qint64 kSurfaceVectorsViewer = 45;
const qint64 kSurfaceVectorsItem = 1;

DVector3D SurfaceVectorsLattice(qint64 i, qint64 j, qint64 k)
{
    // A face of constant k is flat, and x grows with both i and j. Point (3, 2, 1) lies at (2.25,
    // 2, 0), so the last point of a face is also the far corner of its box.
    return DVector3D(double(i - 1) + 0.25 * double(j - 1), 2.0 * double(j - 1), 3.0 * double(k - 1));
}

// The vector of lattice point (u, v) is made from the point and the value
// the solution holds there, so a test knows every one.
class CVectorProbe : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    using CSurface::BuildVectorGeometry;
    using CSurface::BuildVectors;

    // With the field 10 i + j, point (3, 2) gives (3, 2, 32): a swapped index or a value read from
    // the wrong place shows in the result.
    DVector3D GetVector(qint64 u, qint64 v, IStructredSolution *solution) override
    {
        // Without a solution the base class answers, so the probe doesn't hide how the surface
        // treats that case.
        if (!solution)
            return CSurfaceDrawable::GetVector(u, v, solution);
        return DVector3D(double(u), double(v), GetValue(u, v, solution));
    }
    // Overwrites the elements present and keeps the size. A later build that skips an element
    // leaves the marker there to be seen.
    void FillVectors(const DVector3D &value) { m_vectors.fill(value); }
};

} // namespace

class TestSurfaceVectors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void glyphArrays_data();
    void glyphArrays();
    void holesStayOutOfTheBounds();
    void outlinesWithVectors();
    void oneRowHasFlatNormals();
    void missingSolutionLeavesVectors();
    void cellGridLattice();

private:
    // Sum of the solution uses and of the uses of the grids listed in m_gridIds. The tests expect
    // 0 while their surface is still alive, so Prepare must have given everything back by itself.
    qint64 OutstandingUses() const;
    // A flat constant-k face of dims, value 10 i + j, blanked at (2, 2)
    // when asked.
    QVector<qint64> AddFace(const IVector3D &dims, bool hole);

    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // Grid uses are counted per id, so a test must add every grid it makes here or its uses go
    // unnoticed.
    QVector<qint64> m_gridIds;
};

void TestSurfaceVectors::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSurfaceVectors::init()
{
    // QtTest calls this before every test function and every data row, so no grid or field is
    // carried over from the row before.
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceVectorsViewer);
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
    UseDisplayLists(true);
}

void TestSurfaceVectors::cleanup()
{
    m_block.reset();
    // Runs after a failed test too, so the buffer row of glyphArrays can't leave display lists
    // switched off for the next test.
    UseDisplayLists(true);
}

qint64 TestSurfaceVectors::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

// Returns the ids in the order of the list: the scalar at 0, IBLANK at 1. The scalar 10 i + j
// differs at every point as long as j stays below 10.
QVector<qint64> TestSurfaceVectors::AddFace(const IVector3D &dims, bool hole)
{
    m_gridIds << m_block->AddGrid(kSurfaceVectorsItem, dims, SurfaceVectorsLattice);
    return m_block->AddFields(
        kSurfaceVectorsItem, dims,
        {{QStringLiteral("s"), VariableLocation_Vertex, false,
          [](qint64 i, qint64 j, qint64) { return double(10 * i + j); }},
         {QStringLiteral("IBLANK"), VariableLocation_Vertex, true,
          [hole](qint64 i, qint64 j, qint64) { return hole && i == 2 && j == 2 ? 0.0 : 1.0; }}});
}

void TestSurfaceVectors::glyphArrays_data()
{
    QTest::addColumn<bool>("displayLists");
    QTest::addColumn<int>("perGlyph");
    QTest::newRow("display lists: one vertex per glyph") << true << 1;
    QTest::newRow("buffers: five vertices per glyph") << false << 5;
}

void TestSurfaceVectors::glyphArrays()
{
    QFETCH(bool, displayLists);
    QFETCH(int, perGlyph);
    // Chosen before the surface is made and prepared, since the number of vertices per glyph
    // depends on it.
    UseDisplayLists(displayLists);
    const IVector3D dims(3, 2, 1);
    const QVector<qint64> ids = AddFace(dims, false);
    // Constant k: u along i (U = 3), v along j (V = 2).
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetScalarVariableId(ids[0]);
    surface.SetVectorVariableId(ids[0]);
    // Setting a vector variable is enough to select the vector family; this holds before Prepare
    // has run.
    QCOMPARE(surface.ShownFamily(), CSurface::SurfaceFamily_Vectors);
    surface.Prepare();

    const int glyphs = 6;
    QCOMPARE(surface.GetPositions().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetSurfaceCoords().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetNormals().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetVectors().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetValues().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetThresholds().size(), glyphs * perGlyph);
    QCOMPARE(surface.GetBorderFlags(), QVector<float>(glyphs * perGlyph, 0.0f));
    // 14 indices are seven line segments per glyph, 84 in all for the six glyphs. The largest
    // index is 29 in both rows, even when just six vertices are stored.
    QCOMPARE(surface.GetWireIndices().size(), 14 * glyphs);
    // The index always encodes 5 glyph + vertex, whatever the vertices held.
    QCOMPARE(*std::max_element(surface.GetWireIndices().cbegin(), surface.GetWireIndices().cend()),
             quint32(5 * glyphs - 1));
    // The second glyph, whose indices start at 5 * 1. Vertex 5 joins 6, 6 joins 7, 8 and 9, and
    // these three are closed to a triangle by the last three segments.
    QCOMPARE(surface.GetWireIndices().mid(14, 14),
             QVector<quint32>({5, 6, 6, 7, 6, 8, 6, 9, 7, 8, 8, 9, 9, 7}));
    for (qint64 u = 1; u <= 3; ++u)
        for (qint64 v = 1; v <= 2; ++v) {
            // Glyphs run with u outside and v inside, two to a row: (3, 1) is glyph 4, and with
            // five vertices its vertex 2 is element 22.
            const int g = int((u - 1) * 2 + (v - 1));
            for (int k = 0; k < perGlyph; ++k) {
                const int e = g * perGlyph + k;
                QCOMPARE(surface.GetPositions()[e], SurfaceVectorsLattice(u, v, 1));
                // The first two coordinates are the lattice place counted from 0, the third is the
                // vertex number. It is what tells the five vertices of a glyph apart, as their
                // positions, vectors and values are equal.
                QCOMPARE(surface.GetSurfaceCoords()[e], DVector3D(double(u - 1), double(v - 1), double(k)));
                QCOMPARE(surface.GetVectors()[e], DVector3D(double(u), double(v), double(10 * u + v)));
                QCOMPARE(surface.GetValues()[e], float(10 * u + v));
                // A flat face in z = 0.
                QCOMPARE(std::fabs(surface.GetNormals()[e].z), 1.0);
            }
        }
    // The box spans the lattice points alone, from (0, 0, 0) to (2.25, 2, 0); the length of the
    // vectors doesn't enlarge it.
    QCOMPARE(surface.GetBoundsMin(), SurfaceVectorsLattice(1, 1, 1));
    QCOMPARE(surface.GetBoundsMax(), SurfaceVectorsLattice(3, 2, 1));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceVectors::holesStayOutOfTheBounds()
{
    const IVector3D dims(3, 3, 1);
    // The far point would stretch the box to 50 in every direction if the blanked corner were
    // counted.
    m_gridIds << m_block->AddGrid(kSurfaceVectorsItem, dims, [](qint64 i, qint64 j, qint64 k) {
        // The hole holds the far corner of the box.
        return i == 3 && j == 3 ? DVector3D(50, 50, 50) : SurfaceVectorsLattice(i, j, k);
    });
    const QVector<qint64> ids = m_block->AddFields(
        kSurfaceVectorsItem, dims,
        {{QStringLiteral("s"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 1.0; }},
         {QStringLiteral("IBLANK"), VariableLocation_Vertex, true,
          [](qint64 i, qint64 j, qint64) { return i == 3 && j == 3 ? 0.0 : 1.0; }}});
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetScalarVariableId(ids[0]);
    surface.SetVectorVariableId(ids[0]);
    surface.Prepare();
    // A blanked point keeps its element, so the glyph numbering has no gaps: (3, 3) is (3 - 1) * 3
    // + (3 - 1) = 8.
    QCOMPARE(surface.GetPositions()[8], DVector3D(50, 50, 50));
    // (3, 2) and (2, 3) hold the largest x and y outside the hole.
    QCOMPARE(surface.GetBoundsMax(), DVector3D(SurfaceVectorsLattice(3, 2, 1).x, SurfaceVectorsLattice(2, 3, 1).y, 0.0));
    const DMatrix4x4 identity;
    const DVector3D margin(0.01, 0.01, 0.01);
    // The identity matrix leaves the query box in the grid's own coordinates. Lattice points are
    // at least 1 apart, so a margin of 0.01 takes in one of them at most.
    const auto pickable = [&](const DVector3D &p) {
        return surface.GetPickTree()->Query(identity, p - margin, p + margin, -1, false) != nullptr;
    };
    // The hit on a visible point proves that the query can find something; without it the miss at
    // the hole would say little.
    QVERIFY(pickable(SurfaceVectorsLattice(2, 3, 1)));
    QVERIFY(!pickable(DVector3D(50, 50, 50)));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// Outlines drawn with vectors (restored draw flags): every point keeps its
// glyph, only border points take a vector.
void TestSurfaceVectors::outlinesWithVectors()
{
    const IVector3D dims(4, 4, 1);
    const QVector<qint64> ids = AddFace(dims, false);
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetVectorVariableId(ids[0]);
    surface.SetDrawOutlines(true);
    // The stages are called directly, geometry first, in place of Prepare. The first vector build
    // leaves a full array for the marker, and the second shows which elements are written again.
    surface.BuildVectorGeometry();
    surface.BuildVectors(5);
    const DVector3D untouched(-7, -7, -7);
    surface.FillVectors(untouched);
    surface.BuildVectors(5);
    // One vertex per glyph, as init switched display lists on. The 4 x 4 points all keep their 14
    // indices, the interior ones included.
    QCOMPARE(surface.GetPositions().size(), 16);
    QCOMPARE(surface.GetWireIndices().size(), 16 * 14);
    for (qint64 u = 1; u <= 4; ++u)
        for (qint64 v = 1; v <= 4; ++v) {
            // True for the four points (2, 2), (2, 3), (3, 2) and (3, 3), which are elements 5, 6,
            // 9 and 10.
            const bool interior = u > 1 && u < 4 && v > 1 && v < 4;
            QCOMPARE(surface.GetVectors()[int((u - 1) * 4 + v - 1)],
                     interior ? untouched : DVector3D(double(u), double(v), double(10 * u + v)));
        }
}

void TestSurfaceVectors::oneRowHasFlatNormals()
{
    const IVector3D dims(1, 3, 2);
    // On the face k = 2 the row climbs through z = 2, 4, 6, so it is not flat along v.
    m_gridIds << m_block->AddGrid(kSurfaceVectorsItem, dims, [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i), double(j), double(j * k));
    });
    const QVector<qint64> ids = m_block->AddFields(
        kSurfaceVectorsItem, dims, {{QStringLiteral("s"), VariableLocation_Vertex, false, [](qint64, qint64, qint64) { return 0.0; }}});
    // Constant k: U along i is 1.
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 2), IVector3D(1, 1, 1), dims);
    surface.SetVectorVariableId(ids[0]);
    surface.Prepare();
    QCOMPARE(surface.GetPositions().size(), 3);
    // With one point along u there is no second direction to build a normal from. The expected
    // normal is the fixed (0, 0, 1), not one derived from the slope of the row.
    QCOMPARE(surface.GetNormals(), QVector<DVector3D>(3, DVector3D(0, 0, 1)));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceVectors::missingSolutionLeavesVectors()
{
    const IVector3D dims(2, 2, 1);
    const QVector<qint64> ids = AddFace(dims, false);
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), dims);
    surface.SetVectorVariableId(ids[0]);
    // This build with a valid solution sizes the array to four vectors, so the marker has elements
    // to fill.
    surface.Prepare();
    const DVector3D untouched(-7, -7, -7);
    surface.FillVectors(untouched);
    // An id the solution manager holds nothing for.
    surface.SetVectorVariableId(ids[1] + 1000);
    surface.Prepare();
    // The second Prepare must neither clear, resize nor refill the vectors when the solution is
    // missing, and the failed request must leave no use behind.
    QCOMPARE(surface.GetVectors(), QVector<DVector3D>(4, untouched));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// On the cell grid the glyphs stand on the cell centres of the value stage's
// lattice, one point less each way, so that every glyph has its value.
void TestSurfaceVectors::cellGridLattice()
{
    const IVector3D dims(4, 3, 2);
    // One less than the nodes each way, so a face of 4 x 3 nodes has 3 x 2 cell centres.
    const IVector3D cells(3, 2, 1);
    // Not the true centres of the sheared node lattice. The halves in every y and z match no node,
    // so a position shows which grid it was read from.
    const auto centre = [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i) + 0.5, double(j) + 0.5, double(k) + 0.5);
    };
    m_gridIds << m_block->AddGrid(kSurfaceVectorsItem, dims, SurfaceVectorsLattice);
    // The cell grid is added under the same item as the node grid. Both ids are kept, so a use
    // left on either one is counted at the end.
    m_gridIds << m_block->AddGrid(kSurfaceVectorsItem, cells, centre, 1);
    const QVector<qint64> ids = m_block->AddFields(
        kSurfaceVectorsItem, cells,
        {{QStringLiteral("c"), VariableLocation_CellCentre, false,
          [](qint64 i, qint64 j, qint64) { return double(10 * i + j); }}});
    CVectorProbe surface(m_block->SimulationId(), kSurfaceVectorsViewer, kSurfaceVectorsItem, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1),
                         IVector3D(4, 3, 1));
    // The surface was given its range in nodes, 4 x 3; this setting together with the cell field
    // is what moves it to the cell grid.
    surface.SetDisplayOnNodes(false);
    surface.SetScalarVariableId(ids[0]);
    surface.SetVectorVariableId(ids[0]);
    surface.Prepare();
    QVERIFY(surface.UsesCellGrid());
    // Every array must have 6 elements, not the 12 of the nodes. If positions and values came from
    // different lattices, a glyph would take the value of another point or none.
    QCOMPARE(surface.GetPositions().size(), 6);
    QCOMPARE(surface.GetValues().size(), 6);
    QCOMPARE(surface.GetVectors().size(), 6);
    QCOMPARE(surface.GetThresholds().size(), 6);
    QCOMPARE(surface.GetWireIndices().size(), 6 * 14);
    // The last glyph, (3, 2): (3 - 1) * 2 + (2 - 1) = 5. It stands at (3.5, 2.5, 1.5) and its
    // value is 10 * 3 + 2 = 32.
    QCOMPARE(surface.GetPositions()[5], centre(3, 2, 1));
    QCOMPARE(surface.GetValues()[5], 32.0f);
    QCOMPARE(OutstandingUses(), qint64(0));
}

QTEST_GUILESS_MAIN(TestSurfaceVectors)
#include "tst_surfacevectors.moc"
