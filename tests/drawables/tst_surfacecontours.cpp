// Contour lines of the structured surface: the levels, the marching quad as
// a table of corner values, and the contour stage on small real blocks
// (segment order, holes, lattices too thin for a quad, the colormap's
// bind-to-local choice, the pick entries and their read-out).
#include "surfaceblockfixture.h"

#include "core/services/preferences.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
const qint64 kSurfaceContoursViewer = 44;
const qint64 kSurfaceContoursItem = 1;

DVector3D SurfaceContoursLattice(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i - 1) + 0.25 * double(j - 1), 2.0 * double(j - 1), 3.0 * double(k - 1));
}

using Points = QVector<DVector3D>;

// The unit square with corner k's position as the march names it:
// 0 = (r, c - 1), 1 = (r + 1, c - 1), 2 = (r + 1, c), 3 = (r, c), r along x.
const DVector3D kSquare[4] = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)};
DVector3D Mid(int a, int b)
{
    return (kSquare[a] + kSquare[b]) * 0.5;
}

class CContourProbe : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    using CSurface::BuildContours;
};
} // namespace

class TestSurfaceContours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void levels_data();
    void levels();
    void marchQuad_data();
    void marchQuad();
    void segmentsInMarchOrder();
    void holesAlwaysLeftOut_data();
    void holesAlwaysLeftOut();
    void noSegments_data();
    void noSegments();
    void bindToLocalStays();
    void pickEntriesCarryTheLevel();

private:
    qint64 OutstandingUses() const;
    // A constant-k face of dims whose value is i - 1, so each lattice row
    // holds one value.
    // With a hole, (2, 2) is blanked; with a gap, its value is NaN.
    QVector<qint64> AddRamp(const IVector3D &dims, bool withHole, bool withGap = false);
    // Contour lines of variable over the constant-k surface (1, 1, 1) ..
    // last of item, count steps over 0 .. top.
    std::unique_ptr<CContourProbe> MakeContours(qint64 itemId, const IVector3D &last, qint64 variable, double top,
                                                qint64 count) const;

    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    QVector<qint64> m_gridIds;
};

void TestSurfaceContours::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestSurfaceContours::init()
{
    m_block = std::make_unique<CSurfaceBlockFixture>(kSurfaceContoursViewer);
    QVERIFY(m_block->IsValid());
    m_gridIds.clear();
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), true, true);
    CPreferences::Instance()->ApplyDisplayPreferences();
}

void TestSurfaceContours::cleanup()
{
    m_block.reset();
}

qint64 TestSurfaceContours::OutstandingUses() const
{
    qint64 uses = CSolutionManager::Instance()->GetOutstandingUses();
    for (qint64 id : m_gridIds)
        uses += CGridManager::Instance()->GetOutstandingUses(id);
    return uses;
}

QVector<qint64> TestSurfaceContours::AddRamp(const IVector3D &dims, bool withHole, bool withGap)
{
    m_gridIds << m_block->AddGrid(kSurfaceContoursItem, dims, SurfaceContoursLattice);
    return m_block->AddFields(
        kSurfaceContoursItem, dims,
        {{QStringLiteral("ramp"), VariableLocation_Vertex, false,
          [withGap](qint64 i, qint64 j, qint64) {
              return withGap && i == 2 && j == 2 ? std::numeric_limits<double>::quiet_NaN() : double(i - 1);
          }},
         {QStringLiteral("IBLANK"), VariableLocation_Vertex, true, [withHole](qint64 i, qint64 j, qint64) {
              return withHole && i == 2 && j == 2 ? 0.0 : 1.0;
          }}});
}

std::unique_ptr<CContourProbe> TestSurfaceContours::MakeContours(qint64 itemId, const IVector3D &last,
                                                                 qint64 variable, double top, qint64 count) const
{
    // Constant k: u along i (rows), v along j (columns).
    auto surface = std::make_unique<CContourProbe>(m_block->SimulationId(), kSurfaceContoursViewer, itemId, 2, IVector3D(1, 1, 1),
                                                   IVector3D(1, 1, 1), last);
    surface->SetScalarVariableId(variable);
    surface->SetDisplayType(DisplayType_Contour);
    surface->SetColormapRange(qMakePair(0.0, top));
    surface->SetContourCount(count);
    return surface;
}

void TestSurfaceContours::levels_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QVector<double>>("expected");
    QVector<double> sixteenths;
    for (int i = 0; i <= 16; ++i)
        sixteenths << i * 0.0625;
    QTest::newRow("16 over 0 .. 1") << qint64(16) << 0.0 << 1.0 << sixteenths;
    QTest::newRow("one step") << qint64(1) << 2.0 << 5.0 << QVector<double>{2.0, 5.0};
    QTest::newRow("a flat range") << qint64(2) << 3.0 << 3.0 << QVector<double>{3.0, 3.0, 3.0};
    QTest::newRow("count 0") << qint64(0) << 0.0 << 1.0 << QVector<double>();
    QTest::newRow("negative count") << qint64(-4) << 0.0 << 1.0 << QVector<double>();
}

void TestSurfaceContours::levels()
{
    QFETCH(qint64, count);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QTEST(ContourLevels(count, minimum, maximum), "expected");
}

void TestSurfaceContours::marchQuad_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("level");
    QTest::addColumn<Points>("segments");

    QTest::newRow("0 0 1 1: edge 2-1 to edge 0-3")
        << QVector<double>{0, 0, 1, 1} << 0.5 << Points{Mid(2, 1), Mid(0, 3)};
    QTest::newRow("0 0 1 1 at a quarter")
        << QVector<double>{0, 0, 1, 1} << 0.25 << Points{DVector3D(1, 0.25, 0), DVector3D(0, 0.25, 0)};
    QTest::newRow("one corner high: around corner 0")
        << QVector<double>{1, 0, 0, 0} << 0.5 << Points{Mid(0, 1), Mid(0, 3)};
    QTest::newRow("corner 2 alone: the first fitting corner decides")
        << QVector<double>{0, 0, 1, 0} << 0.5 << Points{Mid(2, 3), Mid(2, 1)};
    QTest::newRow("saddle 0 1 0 1")
        << QVector<double>{0, 1, 0, 1} << 0.5
        << Points{Mid(0, 1), Mid(2, 1), Mid(2, 1), Mid(2, 3), Mid(2, 3), Mid(0, 3), Mid(0, 3), Mid(0, 1)};
    // Corners 0 and 1 lie on the level: they count as below it, so the
    // line runs along their edge and no crossing of zero length is made.
    QTest::newRow("two corners on the level")
        << QVector<double>{0.5, 0.5, 1, 1} << 0.5 << Points{kSquare[1], kSquare[0]};
    QTest::newRow("every corner on the level") << QVector<double>{2, 2, 2, 2} << 2.0 << Points();
    QTest::newRow("all above") << QVector<double>{3, 4, 5, 6} << 1.0 << Points();
}

void TestSurfaceContours::marchQuad()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, level);
    QFETCH(Points, segments);
    DVector3D out[8];
    const int made = MarchContourQuad(kSquare, values.constData(), level, out);
    QCOMPARE(made, segments.size() / 2);
    for (int k = 0; k < segments.size(); ++k)
        QVERIFY2((out[k] - segments[k]).Length() < 1e-15, qPrintable(QStringLiteral("end point %1").arg(k)));
}

// A ramp rising by one per lattice row, levels 0, 1, 2, 3: each row pair r
// holds the level of its first row along that row (the level of the second
// row counts as below it there), quads in march order.
void TestSurfaceContours::segmentsInMarchOrder()
{
    const IVector3D dims(4, 3, 1);
    const QVector<qint64> ids = AddRamp(dims, false);
    auto probe = MakeContours(kSurfaceContoursItem, dims, ids[0], 3.0, 3);
    CContourProbe &surface = *probe;
    QCOMPARE(surface.ShownFamily(), CSurface::SurfaceFamily_Contours);
    surface.Prepare();

    Points expected;
    QVector<float> levels;
    for (qint64 r = 1; r <= 3; ++r)
        for (qint64 c = 2; c <= 3; ++c) {
            expected << SurfaceContoursLattice(r, c, 1) << SurfaceContoursLattice(r, c - 1, 1);
            levels << float(r - 1) << float(r - 1);
        }
    QCOMPARE(surface.GetPositions(), expected);
    QCOMPARE(surface.GetValues(), levels);
    QCOMPARE(surface.GetNormals(), Points(expected.size(), DVector3D(0, 0, 1)));
    QCOMPARE(surface.GetBorderFlags(), QVector<float>(expected.size(), 0.0f));
    QCOMPARE(surface.GetBoundsMin(), SurfaceContoursLattice(1, 1, 1));
    QCOMPARE(surface.GetBoundsMax(), SurfaceContoursLattice(3, 3, 1));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceContours::holesAlwaysLeftOut_data()
{
    QTest::addColumn<bool>("showHoles");
    QTest::addColumn<bool>("gap");
    QTest::newRow("holes shown") << true << false;
    QTest::newRow("holes not shown") << false << false;
    // No level crosses a missing value: no segment ends at NaN.
    QTest::newRow("a NaN value instead of a hole") << true << true;
}

void TestSurfaceContours::holesAlwaysLeftOut()
{
    QFETCH(bool, showHoles);
    QFETCH(bool, gap);
    const IVector3D dims(4, 3, 1);
    const QVector<qint64> ids = AddRamp(dims, !gap, gap);
    auto probe = MakeContours(kSurfaceContoursItem, dims, ids[0], 3.0, 3);
    CContourProbe &surface = *probe;
    surface.SetShowHoles(showHoles);
    surface.Prepare();
    // The hole at (2, 2) takes the four quads around it: only row pair 3
    // keeps its two segments.
    QCOMPARE(surface.GetPositions(),
             Points({SurfaceContoursLattice(3, 2, 1), SurfaceContoursLattice(3, 1, 1), SurfaceContoursLattice(3, 3, 1), SurfaceContoursLattice(3, 2, 1)}));
    QCOMPARE(OutstandingUses(), qint64(0));
}

void TestSurfaceContours::noSegments_data()
{
    QTest::addColumn<IVector3D>("last");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("solution");
    QTest::addColumn<qint64>("itemId");
    QTest::newRow("one row") << IVector3D(1, 3, 1) << qint64(3) << true << kSurfaceContoursItem;
    QTest::newRow("one column") << IVector3D(4, 1, 1) << qint64(3) << true << kSurfaceContoursItem;
    QTest::newRow("count 0") << IVector3D(4, 3, 1) << qint64(0) << true << kSurfaceContoursItem;
    // Every corner takes the top of the range, which no level crosses.
    QTest::newRow("no value solution") << IVector3D(4, 3, 1) << qint64(3) << false << kSurfaceContoursItem;
    QTest::newRow("no grid") << IVector3D(4, 3, 1) << qint64(3) << true << qint64(9);
}

void TestSurfaceContours::noSegments()
{
    QFETCH(IVector3D, last);
    QFETCH(qint64, count);
    QFETCH(bool, solution);
    QFETCH(qint64, itemId);
    const QVector<qint64> ids = AddRamp(IVector3D(4, 3, 1), false);
    // An id the solution manager holds nothing for.
    auto probe = MakeContours(itemId, last, solution ? ids[0] : ids[1] + 1000, 3.0, count);
    CContourProbe &surface = *probe;
    surface.Prepare();
    QVERIFY(surface.GetPositions().isEmpty());
    QVERIFY(surface.GetValues().isEmpty());
    QVERIFY(surface.GetNormals().isEmpty());
    QVERIFY(surface.GetBorderFlags().isEmpty());
    QCOMPARE(surface.GetBoundsMin(), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    QCOMPARE(OutstandingUses(), qint64(0));
}

// The contour lines take the range the colours are drawn over and leave the
// user's bind-to-local choice alone, also when only the count changed.
void TestSurfaceContours::bindToLocalStays()
{
    const IVector3D dims(4, 3, 1);
    const QVector<qint64> ids = AddRamp(dims, false);
    auto probe = MakeContours(kSurfaceContoursItem, dims, ids[0], 30.0, 3);
    CContourProbe &surface = *probe;
    surface.SetColormapRange(qMakePair(-30.0, 30.0));
    surface.SetColormapBindToLocal(true);
    surface.Prepare();
    QVERIFY(surface.IsColormapBindToLocal());
    // Levels over the values 0 .. 3.
    QCOMPARE(surface.GetValues().size(), 12);
    QCOMPARE(surface.GetValues().first(), 0.0f);

    // Only the contours are stale: the value stage does not run.
    surface.SetColormapRange(qMakePair(-30.0, 30.0));
    surface.SetContourCount(1);
    QVERIFY(!surface.IsContoursUpToDate());
    surface.BuildContours();
    QVERIFY(surface.IsColormapBindToLocal());
    // Levels 0 and 3: only the first row pair's line.
    QCOMPARE(surface.GetValues(), QVector<float>(4, 0.0f));
}

void TestSurfaceContours::pickEntriesCarryTheLevel()
{
    const IVector3D dims(4, 3, 1);
    const QVector<qint64> ids = AddRamp(dims, false);
    auto probe = MakeContours(kSurfaceContoursItem, dims, ids[0], 6.0, 6);
    CContourProbe &surface = *probe;
    surface.Prepare();
    // Levels 0, 1, ... 6: row pair 2 holds level 1 along row 2.
    const DMatrix4x4 identity;
    const DVector3D end = SurfaceContoursLattice(2, 3, 1);
    const DVector3D middle = (SurfaceContoursLattice(2, 2, 1) + SurfaceContoursLattice(2, 3, 1)) * 0.5;
    const DVector3D margin(0.01, 0.01, 0.01);
    for (const DVector3D &at : {end, middle}) {
        const CGLItem *hit = surface.GetPickTree()->Query(identity, at - margin, at + margin, -1, false);
        QVERIFY(hit);
        DVector3D point;
        IVector3D ijk;
        QString name;
        double value = 0.0;
        QString label;
        surface.GetLegendText(hit, point, ijk, name, value, label);
        QCOMPARE(name, QStringLiteral("ramp"));
        QCOMPARE(value, 1.0);
    }
    QCOMPARE(OutstandingUses(), qint64(0));
}

QTEST_GUILESS_MAIN(TestSurfaceContours)
#include "tst_surfacecontours.moc"
