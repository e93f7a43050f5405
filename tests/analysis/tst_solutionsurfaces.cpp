// The solution filter's line over real surfaces: the boundary patch of an
// unstructured zone and a coordinate surface's cut through a block, each
// carrying a linear field, which the stencils must reproduce exactly.

#include "../drawables/unsbcfixture.h"
#include "../selectables/selectabledoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/solutiondatafilter.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
// Checks that values sampled along a line over a surface equal a linear field, which linear
// interpolation must give back up to rounding. Each test builds a data fixture and a selectable on
// it, then a filter that finds the selectable by id. Setting the line's two end points lays out
// the samples, and their stencils and values are compared with the field worked out directly. The
// manager, fixtures and selectables are members shared by the tests, made anew for each one and
// released after it.
const qint64 kSurfacesViewer = 92;
const qint64 kSurfacesBlockItem = 1;

double LinearField(const DVector3D &p)
{
    // The factors differ per axis, so swapped coordinates show, and the constant 1 shows weights
    // that do not sum to 1. For example, (2, 0.8, 0) gives 1 + 4 + 2.4 = 7.4.
    return 1.0 + 2.0 * p.x + 3.0 * p.y + 4.0 * p.z;
}

bool SurfacesNear(double a, double b)
{
    // The tolerance is relative to b, the expected value, and turns absolute once |b| is below 1.
    // A value that is not a number compares false and so fails the test.
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}
} // namespace

// Qt Test calls initTestCase once, then init and cleanup around every test, also when a QVERIFY
// has left the test early. Release therefore belongs in cleanup, not at the end of a test.
class TestSolutionSurfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boundaryPatchReadsTheField();
    void sampleBesideThePatchReadsItsNearestTriangle();
    void coordinateSurfaceReadsTheCut();
    void pointCloudComesFirstWhenListedFirst();
    void markerDrawsYellowAndLarger();

private:
    // The square [0, 2] x [0, 2] at z = 0 as two triangles of a boundary
    // named "patch"; the linear field at the nodes. Returns the field's id.
    qint64 AddPatch();

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CUnsZoneFixture> m_zone;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    // Tests reach the selectable they work on through back(), so the order of insertion matters.
    std::vector<std::unique_ptr<CSelectable>> m_selectables;
};

void TestSolutionSurfaces::initTestCase()
{
    // The host is installed by address, so it is a member that outlives the single tests.
    DocumentHost::Install(&m_host);
}

void TestSolutionSurfaces::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
}

void TestSolutionSurfaces::cleanup()
{
    // The manager goes first, while the selectables that filters name by id and the fixtures with
    // their data still exist. A test fills only one of the two fixtures; resetting the other,
    // empty pointer does nothing.
    m_manager.reset();
    m_selectables.clear();
    m_zone.reset();
    m_block.reset();
}

// On -1 nothing has been added to m_selectables, so callers must check the result before they use
// back().
qint64 TestSolutionSurfaces::AddPatch()
{
    m_zone = std::make_unique<CUnsZoneFixture>(kSurfacesViewer);
    // Node 3 is the apex of the zone's one cell.
    const QVector<DVector3D> points{DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 2, 0),
                                    DVector3D(0.5, 0.5, 1), DVector3D(2, 2, 0)};
    // Values follow the order of the points, so value k belongs to node k.
    QVector<double> values;
    for (const DVector3D &p : points)
        values << LinearField(p);
    // The patch is split along the diagonal (0, 0)-(2, 2) and skips node 3, so its node ids have a
    // gap. Reading node 3 for the corner (2, 2, 0) would give 7.5 instead of 11.
    if (!m_zone->Create(points, {SUnsBoundary{"patch", {{0, 1, 4}, {0, 4, 2}}}},
                        {SUnsField{QStringLiteral("f"), values}}))
        return -1;
    auto source = std::make_unique<CTestSelectable>(2, m_zone->SimulationId(), kSurfacesViewer,
                                                    CUnsZoneFixture::kItem, true);
    // The name must match the boundary given to Create above, as it is what ties the drawable to
    // those triangles.
    auto *boundary = new CUnsBCDrawable(m_zone->SimulationId(), kSurfacesViewer, CUnsZoneFixture::kItem,
                                        QStringLiteral("patch"));
    boundary->SetVisible(true);
    source->AddOwnDrawable(boundary);
    m_selectables.push_back(std::move(source));
    return m_zone->variableIds.value(0, -1);
}

void TestSolutionSurfaces::boundaryPatchReadsTheField()
{
    const qint64 field = AddPatch();
    QVERIFY(field != -1);
    auto *filter = new CSolutionDataFilter(m_selectables.back()->GetSelectableId(), true);
    // Seven samples put s at i / 6. Samples 0 to 2 lie below the diagonal, sample 3 at (1, 1, 0)
    // right on it and 4 to 6 above it, so both triangles are read.
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 7);
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("0.2, 0.1, 0"));
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("1.8, 1.9, 0"));
    QCOMPARE(filter->GetTotalSamples(), qint64(7));
    QCOMPARE(filter->GetSourceTriangles().size(), 2);
    QCOMPARE(filter->GetSourceNodeIds().size(), filter->GetSourcePoints().size());
    // The range holds the first and last sample, both included: the loop reads up to column.at(6).
    const QVector<double> column = filter->GetColumnValuesInRange(field, QPoint(0, 6), false);
    for (int s = 0; s < 7; ++s) {
        QVERIFY(filter->GetStencils().triangles.at(s).found);
        // The expected value comes from the filter's own sample point, so rounding in the layout
        // of the line does not count as an error.
        const double expected = LinearField(filter->GetSamplePoints().at(s));
        QVERIFY2(SurfacesNear(filter->GetValue(s, field), expected),
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(s).arg(filter->GetValue(s, field)).arg(expected)));
        QCOMPARE(column.at(s), filter->GetValue(s, field));
    }
}

// (2.5, 1) lies beside the edge (2, 0)-(2, 2): one weight is negative and
// the clamp moves the other two in proportion, to (2, 0.8).
void TestSolutionSurfaces::sampleBesideThePatchReadsItsNearestTriangle()
{
    const qint64 field = AddPatch();
    QVERIFY(field != -1);
    auto *filter = new CSolutionDataFilter(m_selectables.back()->GetSelectableId(), true);
    filter->SetPropertyInt(QStringLiteral("NumSamples"), 2);
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("1, 1, 0"));
    // With two samples, the samples are the end points themselves. In the triangle (0, 0), (2, 0),
    // (2, 2) the second has the weights -0.25, 0.75 and 0.5; dropping the first leaves 0.6 and
    // 0.4, hence (2, 0.8). Its squared distance of 0.29 beats about 1.33 for the other triangle.
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("2.5, 1, 0"));
    QVERIFY(filter->GetStencils().triangles.at(1).found);
    // Nearest points are a fallback for samples without a triangle, and a clamped sample still has
    // one.
    QVERIFY(filter->GetStencils().points.at(1).isEmpty());
    const double value = filter->GetValue(1, field);
    // The clamped point gives 7.4; the foot of the perpendicular, (2, 1, 0), would give 8.
    QVERIFY2(SurfacesNear(value, LinearField(DVector3D(2, 0.8, 0))), qPrintable(QString::number(value)));
    QVERIFY(SurfacesNear(filter->GetValue(0, field), LinearField(DVector3D(1, 1, 0))));
}

void TestSolutionSurfaces::coordinateSurfaceReadsTheCut()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfacesViewer);
    QVERIFY(m_block->IsValid());
    const qint64 simulationId = m_block->SimulationId();
    const IVector3D dims(3, 3, 3);
    // Indices start at 1, and the spacing differs per axis, so the block spans 2 x 1.6 x 2.2.
    const auto node = [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(double(i - 1), double(j - 1) * 0.8, double(k - 1) * 1.1);
    };
    m_block->Simulation()->AddBlockItem(kSurfacesBlockItem, dims, QStringLiteral("block"))->SetGridType(1);
    m_block->AddGrid(kSurfacesBlockItem, dims, node);
    const qint64 field = m_block
                             ->AddFields(kSurfacesBlockItem, dims,
                                         {{QStringLiteral("g"), VariableLocation_Vertex, false,
                                           [node](qint64 i, qint64 j, qint64 k) { return LinearField(node(i, j, k)); }}})
                             .value(0, -1);
    QVERIFY(field != -1);
    CSimulationManager::Instance()->SetSimulationTime(kSurfacesViewer, simulationId, 0.0);

    auto subject = std::make_unique<CTestSelectable>(1, simulationId, kSurfacesViewer, kSurfacesBlockItem, true);
    subject->SetMainSelectable(true);
    subject->SetCanCalculatePlaneIntersection(true);
    auto section = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK,
                                                                  simulationId, kSurfacesViewer, -1, true);
    // This pointer stays good after the section moves into m_selectables, because moving a
    // unique_ptr does not move the object it holds.
    CPlaneIntersector *cut = section->GetIntersector();
    cut->SetSubjects({subject->GetSelectableId()});
    // The plane x = 0.5 passes halfway between the first two node layers, x = 0 and x = 1, so
    // values at the cut have to be interpolated.
    cut->SetPlane(DVector3D(1.0, 0.0, 0.0), 0.5);
    cut->IntersectPendingItems();
    QVERIFY(!cut->GetPoints().isEmpty() && !cut->GetPoints().first().isEmpty());
    // The id is taken before the move, which leaves section null.
    const qint64 sectionId = section->GetSelectableId();
    m_selectables.push_back(std::move(subject));
    m_selectables.push_back(std::move(section));

    // At every cut point the edge interpolation gives the field there.
    const QVector<DVector3D> &cutPoints = cut->GetPoints().first();
    for (int k = 0; k < cutPoints.size(); ++k) {
        const double value = CSolutionDataFilter::GetCoordinateSurfaceValue(*cut, k, field, simulationId,
                                                                            kSurfacesViewer, -1, 0.0);
        QVERIFY2(SurfacesNear(value, cut->GetValueAt(field, 0, k)), qPrintable(QString::number(k)));
        QVERIFY(SurfacesNear(value, LinearField(cutPoints.at(k))));
    }
    // The index one past the last cut point gives the marker value 999999 instead of a reading.
    QCOMPARE(CSolutionDataFilter::GetCoordinateSurfaceValue(*cut, cutPoints.size(), field, simulationId,
                                                            kSurfacesViewer, -1, 0.0),
             999999.0);

    auto *filter = new CSolutionDataFilter(sectionId, true);
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("0.5, 0.1, 0.2"));
    // Both ends lie in the cut plane and inside the block's outline, so no sample needs clamping.
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("0.5, 1.5, 2.1"));
    QVERIFY(filter->IsCoordinateSurfaceSource());
    QCOMPARE(filter->GetSourcePoints().size(), cutPoints.size());
    QVERIFY(!filter->GetSourceTriangles().isEmpty());
    QCOMPARE(filter->GetSourceTriangles().first().subject, qint64(0));
    for (int s = 0; s < filter->GetTotalSamples(); ++s) {
        QVERIFY(filter->GetStencils().triangles.at(s).found);
        const double expected = LinearField(filter->GetSamplePoints().at(s));
        QVERIFY2(SurfacesNear(filter->GetValue(s, field), expected),
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(s).arg(filter->GetValue(s, field)).arg(expected)));
    }
}

// The first drawable with points decides the source: a cloud listed before
// the boundary leaves the line without triangles.
void TestSolutionSurfaces::pointCloudComesFirstWhenListedFirst()
{
    const qint64 field = AddPatch();
    QVERIFY(field != -1);
    auto source = std::make_unique<CTestSelectable>(2, m_zone->SimulationId(), kSurfacesViewer,
                                                    CUnsZoneFixture::kItem, true);
    auto *empty = new CPointCloudDrawable(m_zone->SimulationId(), kSurfacesViewer, CUnsZoneFixture::kItem);
    auto *cloud = new CPointCloudDrawable({DVector3D(0, 0, 0), DVector3D(2, 0, 0)}, m_zone->SimulationId(),
                                          kSurfacesViewer, CUnsZoneFixture::kItem);
    auto *boundary = new CUnsBCDrawable(m_zone->SimulationId(), kSurfacesViewer, CUnsZoneFixture::kItem,
                                        QStringLiteral("patch"));
    // The empty cloud comes first on purpose: having no points, it must be passed over and not end
    // the search.
    source->AddOwnDrawable(empty);
    source->AddOwnDrawable(cloud);
    source->AddOwnDrawable(boundary);
    auto *filter = new CSolutionDataFilter(source->GetSelectableId(), true);
    m_selectables.push_back(std::move(source));
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("0, 0, 0"));
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("2, 0, 0"));
    QCOMPARE(filter->GetSourcePoints().size(), 2);
    QVERIFY(filter->GetSourceTriangles().isEmpty());
    // Cloud point k reads node k of the zone.
    QVERIFY(SurfacesNear(filter->GetValue(0, field), LinearField(DVector3D(0, 0, 0))));
    // The line has five samples when no count is set, so sample 4 is Point2 itself and reads node
    // 1, where the field is 5.
    QVERIFY(SurfacesNear(filter->GetValue(4, field), LinearField(DVector3D(2, 0, 0))));
}

// The marker of the first selected sample as the view draws it.
void TestSolutionSurfaces::markerDrawsYellowAndLarger()
{
    QVERIFY(AddPatch() != -1);
    auto *filter = new CSolutionDataFilter(m_selectables.back()->GetSelectableId(), true);
    filter->SetPropertyValue(QStringLiteral("Point1"), QStringLiteral("0, 0, 0"));
    filter->SetPropertyValue(QStringLiteral("Point2"), QStringLiteral("2, 2, 0"));
    // Sample 2 of five lies at s = 2 / 4, which is the (1, 1, 0) expected of the marker below.
    filter->SelectSamples({2, 3}, -1);
    CPointDrawable *marker = filter->GetSelectedMarker();
    QVERIFY(marker);

    UseDisplayLists(false);
    // At scale 1 the recorded size can be compared with the preference directly.
    CPreferences::Instance()->SetRenderScale(1.0);
    SRecordedProgram recorded;
    marker->SetGLFunctions(&recorded.gl);
    marker->Draw(false);
    // The marker is 5 larger than the preferred point size; with the fallback of 8 that makes 13.
    const double size = double(CPreferences::Instance()->GetInt64(QStringLiteral("Display.PointSize"), 8) + 5);
    QVector<QVector<double>> sizes;
    for (const SGLCall &call : recorded.gl.CallsNamed("glPointSize"))
        sizes << call.numbers;
    // Comparing the whole list also demands that the size is set exactly once.
    QCOMPARE(sizes, QVector<QVector<double>>({{size}}));
    // The arguments of glUniform4f in order: the uniform's location, then red, green, blue and
    // alpha.
    const QVector<double> yellow{double(recorded.program.GetLocation(SurfaceUniform_ConstColor)), 1, 1, 0, 1};
    bool drawnYellow = false;
    // One matching call is enough, since the drawing may set other uniforms or colours too.
    for (const SGLCall &call : recorded.gl.CallsNamed("glUniform4f"))
        drawnYellow = drawnYellow || call.numbers == yellow;
    QVERIFY(drawnYellow);
    QCOMPARE(marker->GetPoint(), DVector3D(1, 1, 0));
    // The marker's buffers go back through the recorder while it lives.
    m_manager->DeleteDataFilter(filter->GetId());
}

QTEST_MAIN(TestSolutionSurfaces)
#include "tst_solutionsurfaces.moc"
