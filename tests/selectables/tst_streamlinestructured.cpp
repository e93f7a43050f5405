// The structured streamline tracer on real zones, variables and solutions
// from the managers, with analytic velocity fields: step length, MaxSteps,
// directions, holes, planar and degenerate cells, zone changes, retries, the
// diagnostic trace and many traces at once; and the cell hexahedron's test.
#include "tst_streamlinefixture.h"

#include "selectables/streamline/zonepointlocation.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

namespace
{
const DVector3D kUniform(1.0, 0.0, 0.0);

VelocityField Uniform(const DVector3D &v)
{
    return [v](const DVector3D &) { return v; };
}

// Solid-body rotation about the z axis.
DVector3D StreamlineStructuredRotation(const DVector3D &p)
{
    return DVector3D(-p.y, p.x, 0.0);
}

// A unit box of n cells a side from the origin.
SZoneSetup Box(qint64 itemId, qint64 cells, const DVector3D &origin = DVector3D(), double size = 1.0)
{
    SZoneSetup setup;
    setup.itemId = itemId;
    setup.dims = IVector3D(cells + 1, cells + 1, cells + 1);
    setup.point = Lattice(origin, size / double(cells));
    return setup;
}

double Distance(const DVector3D &a, const DVector3D &b)
{
    return (a - b).Length();
}

// Collects the diagnostic lines written while it lives.
class CDebugCapture
{
public:
    CDebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&CDebugCapture::Handle);
    }
    ~CDebugCapture() { qInstallMessageHandler(m_previous); }
    const QStringList &Lines() const { return s_lines; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg && message.startsWith(QLatin1String("[StreamlineDebug")))
            s_lines.append(message);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList CDebugCapture::s_lines;

// Switches the diagnostic trace on for a scope.
struct SDebugOn
{
    SDebugOn() { SetStreamlineDebugEnabled(true); }
    ~SDebugOn() { SetStreamlineDebugEnabled(false); }
};

// The fallback count the last "stop=" line reports.
qint64 FallbacksOf(const QStringList &lines)
{
    for (int n = lines.size() - 1; n >= 0; --n) {
        const int at = lines[n].indexOf(QLatin1String(" fallbacks="));
        if (lines[n].contains(QLatin1String("] stop=")) && at >= 0)
            return lines[n].mid(at + 11).section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    return -1;
}
} // namespace

class TestStreamlineStructured : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallDocumentHost(); }
    void hexahedronContains_data();
    void hexahedronContains();
    void uniformFieldSteps_data();
    void uniformFieldSteps();
    void maxSteps_data();
    void maxSteps();
    void directions();
    void seedOutsideGivesNothing_data();
    void seedOutsideGivesNothing();
    void seedInMovedZone_data();
    void seedInMovedZone();
    void seedOnNodeTakesNodeVelocity_data();
    void seedOnNodeTakesNodeVelocity();
    void holeCornerFailsCellTest();
    void allHoleStencilFailsSampling();
    void traceStopsAtHoleRegion();
    void planarZone();
    void degenerateCellStep_data();
    void degenerateCellStep();
    void retriesEndAtBoundary();
    void crossesIntoOverlappingZone();
    void zoneEntries();
    void diagnosticTrace();
    void concurrentTracesOnFrozenContext();
    void zoneSearchHoldsLocateMutex();
};

void TestStreamlineStructured::hexahedronContains_data()
{
    QTest::addColumn<QVector<DVector3D>>("corners");
    QTest::addColumn<DVector3D>("point");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<DVector3D>("local");

    const QVector<DVector3D> cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    QTest::newRow("centre") << cube << DVector3D(0.5, 0.5, 0.5) << true << DVector3D(0, 0, 0);
    QTest::newRow("corner order is cyclic") << cube << DVector3D(1, 1, 0) << true << DVector3D(1, 1, -1);
    QTest::newRow("0.0009 outside") << cube << DVector3D(1.0009, 0.5, 0.5) << true << DVector3D(1.0018, 0, 0);
    QTest::newRow("0.0011 outside") << cube << DVector3D(1.0011, 0.5, 0.5) << false << DVector3D(1.0022, 0, 0);
    QTest::newRow("far outside") << cube << DVector3D(3, 0.5, 0.5) << false << DVector3D(5, 0, 0);
    QVector<DVector3D> skewed = cube;
    skewed[6] = DVector3D(1.5, 1.3, 1.4);
    QTest::newRow("skewed cell corner") << skewed << DVector3D(1.5, 1.3, 1.4) << true << DVector3D(1, 1, 1);
    // Zero volume: the Jacobian is singular, so no point lies in it.
    QTest::newRow("collapsed to a point") << QVector<DVector3D>(8, DVector3D(0.2, 0.2, 0.2)) << DVector3D(0.2, 0.2, 0.2)
                                          << false << DVector3D(0, 0, 0);
    QVector<DVector3D> flat = cube;
    for (int c = 4; c < 8; ++c)
        flat[c].z = 0.0;
    QTest::newRow("flattened") << flat << DVector3D(0.5, 0.5, 0.0) << false << DVector3D(0, 0, 0);
}

void TestStreamlineStructured::hexahedronContains()
{
    QFETCH(QVector<DVector3D>, corners);
    QFETCH(DVector3D, point);
    QFETCH(bool, inside);
    QFETCH(DVector3D, local);
    SCellHexahedron cell;
    cell.Set(corners.constData());
    DVector3D found(0.1, -0.2, 0.3);
    double weights[8];
    QCOMPARE(cell.Contains(1e-6, point, found, weights), inside);
    if (!inside && local == DVector3D())
        return;
    QVERIFY2(Distance(found, local) < 1e-6, qPrintable(FormatTracePoint(found)));
    if (inside) {
        // The weights reproduce the point (from the clamped coordinates).
        DVector3D image;
        for (int c = 0; c < 8; ++c)
            image += corners[c] * weights[c];
        QVERIFY(Distance(image, point) < 1e-3);
    }
}

void TestStreamlineStructured::uniformFieldSteps_data()
{
    QTest::addColumn<double>("cellSize");
    QTest::addColumn<qint64>("stepsPerCell");
    QTest::addColumn<DVector3D>("velocity");
    QTest::addColumn<double>("spacing");

    // h = max(1e-5, 1 / m / S), m the largest velocity in cells per time:
    // a step is 1/S of a cell whatever the cell's size or the velocity's units.
    QTest::newRow("cells of 0.1") << 0.1 << qint64(5) << kUniform << 0.02;
    QTest::newRow("cells of 1, S = 1: a cell a step") << 1.0 << qint64(1) << kUniform << 1.0;
    QTest::newRow("cells of 0.001") << 0.001 << qint64(5) << kUniform << 0.0002;
    QTest::newRow("cells of 0.001, S = 2") << 0.001 << qint64(2) << kUniform << 0.0005;
    QTest::newRow("slow flow, still a fifth of a cell") << 0.1 << qint64(5) << DVector3D(0.5, 0, 0) << 0.02;
    QTest::newRow("diagonal flow, largest component rules") << 0.001 << qint64(5) << DVector3D(2, 1, 0)
                                                            << 0.0001 * std::sqrt(5.0);
    QTest::newRow("tiny cells hit the 1e-5 floor") << 1e-5 << qint64(5) << kUniform << 1e-5;
}

void TestStreamlineStructured::uniformFieldSteps()
{
    QFETCH(double, cellSize);
    QFETCH(qint64, stepsPerCell);
    QFETCH(DVector3D, velocity);
    QFETCH(double, spacing);
    const qint64 cells = 10;
    CStreamlineFixture fixture({Box(1, cells, DVector3D(), cellSize * cells)}, Uniform(velocity), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("StepsPerCell"), stepsPerCell, 5);
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 5, 20000);
    const DVector3D seed = DVector3D(0.21, 0.37, 0.45) * (cellSize * cells);
    const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(3, seed, 1, fixture.Contexts());
    QCOMPARE(line.size(), 5);
    QCOMPARE(line.first().first, seed);
    const DVector3D direction = velocity * (1.0 / velocity.Length());
    const qint64 n = cells + 1;
    for (int p = 0; p < line.size(); ++p) {
        const DVector3D &at = line[p].first;
        // On the line through the seed; the cell recorded holds the point
        // (the cell test accepts up to 0.001 outside, so the cell may lag).
        const DVector3D off = at - seed;
        const double along = off.x * direction.x + off.y * direction.y + off.z * direction.z;
        QVERIFY(Distance(seed + direction * along, at) < 1e-12 * cells * cellSize + 1e-15);
        QCOMPARE(line[p].second.first, qint64(1));
        const qint64 cell = line[p].second.second;
        const double base[3] = {double(cell % n), double((cell / n) % n), double(cell / (n * n))};
        const double coordinate[3] = {at.x, at.y, at.z};
        for (int a = 0; a < 3; ++a) {
            QVERIFY(base[a] <= cells - 1);
            QVERIFY(coordinate[a] >= base[a] * cellSize - 0.001 - 1e-12);
            QVERIFY(coordinate[a] <= (base[a] + 1) * cellSize + 0.001 + 1e-12);
        }
        if (cellSize >= 0.1)
            QCOMPARE(cell, qint64(std::floor(at.x / cellSize) + n * (std::floor(at.y / cellSize)
                                                                      + n * std::floor(at.z / cellSize))));
        if (p > 0)
            QVERIFY2(std::fabs(Distance(line[p - 1].first, at) - spacing) < 1e-9 * spacing,
                     qPrintable(QString::number(Distance(line[p - 1].first, at), 'g', 17)));
    }
}

void TestStreamlineStructured::maxSteps_data()
{
    QTest::addColumn<qint64>("maxSteps");
    QTest::addColumn<qint64>("stepsPerCell");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("spacing");
    QTest::newRow("N points: the seed and N - 1 steps") << qint64(7) << qint64(5) << 7 << 0.004;
    QTest::newRow("1: the seed alone") << qint64(1) << qint64(5) << 1 << 0.0;
    QTest::newRow("0 counts as 1") << qint64(0) << qint64(5) << 1 << 0.0;
    QTest::newRow("negative counts as 1") << qint64(-4) << qint64(5) << 1 << 0.0;
    QTest::newRow("StepsPerCell 0 counts as 1") << qint64(3) << qint64(0) << 3 << 0.02;
    QTest::newRow("StepsPerCell negative counts as 1") << qint64(3) << qint64(-2) << 3 << 0.02;
}

void TestStreamlineStructured::maxSteps()
{
    QFETCH(qint64, maxSteps);
    QFETCH(qint64, stepsPerCell);
    QFETCH(int, points);
    QFETCH(double, spacing);
    // Cells of 0.02 with |u| = 1: five steps per cell are 0.004, one step 0.02 (below 0.05 / 1).
    CStreamlineFixture fixture({Box(1, 50)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), maxSteps, 20000);
    fixture.record.SetInt64(QStringLiteral("StepsPerCell"), stepsPerCell, 5);
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.1, 0.5, 0.5), 1, fixture.Contexts());
    QCOMPARE(line.size(), points);
    for (int p = 1; p < line.size(); ++p)
        QVERIFY(std::fabs(Distance(line[p - 1].first, line[p].first) - spacing) < 1e-12);
}

void TestStreamlineStructured::directions()
{
    CStreamlineFixture fixture({Box(1, 10)}, StreamlineStructuredRotation, HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 6, 20000);
    const CStreamlineTracer tracer(fixture.record);
    const DVector3D seed(0.6, 0.3, 0.5);
    const StreamlineTrace forward = tracer.TraceSeed(2, seed, 1, fixture.Contexts());
    const StreamlineTrace backward = tracer.TraceSeed(2, seed, -1, fixture.Contexts());
    const StreamlineTrace both = tracer.TraceSeed(2, seed, 0, fixture.Contexts());
    QCOMPARE(forward.size(), 6);
    QCOMPARE(backward.size(), 6);
    QCOMPARE(tracer.TraceSeed(2, seed, 7, fixture.Contexts()), backward);
    QCOMPARE(forward.first().first, seed);
    QCOMPARE(backward.first().first, seed);
    // Backward runs against the rotation: clockwise seen from +z.
    QVERIFY(backward[1].first.y < seed.y && forward[1].first.y > seed.y);
    QCOMPARE(both.size(), 11);
    for (int p = 0; p < 6; ++p)
        QCOMPARE(both[p], backward[5 - p]);
    for (int p = 1; p < 6; ++p)
        QCOMPARE(both[5 + p], forward[p]);
}

void TestStreamlineStructured::seedOutsideGivesNothing_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("forward") << 1;
    QTest::newRow("backward") << -1;
    QTest::newRow("both") << 0;
}

void TestStreamlineStructured::seedOutsideGivesNothing()
{
    QFETCH(int, direction);
    CStreamlineFixture fixture({Box(1, 4)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    const CStreamlineTracer tracer(fixture.record);
    QVERIFY(tracer.TraceSeed(1, DVector3D(1.5, 0.5, 0.5), direction, fixture.Contexts()).isEmpty());
    // No context at all traces nothing either.
    QVERIFY(tracer.TraceSeed(1, DVector3D(0.5, 0.5, 0.5), direction, SStreamlineTraceContexts()).isEmpty());
}

void TestStreamlineStructured::seedInMovedZone_data()
{
    QTest::addColumn<DVector3D>("shift");
    QTest::addColumn<DVector3D>("seed");
    QTest::addColumn<bool>("traced");
    const DVector3D up(0.0, 0.5, 0.0);
    QTest::newRow("moved, seed in its moved part") << up << DVector3D(0.3, 1.2, 0.4) << true;
    QTest::newRow("moved, seed where it stood") << up << DVector3D(0.3, 0.2, 0.4) << false;
    QTest::newRow("in place, seed where it would move to") << DVector3D() << DVector3D(0.3, 1.2, 0.4) << false;
    QTest::newRow("in place, seed in it") << DVector3D() << DVector3D(0.3, 0.2, 0.4) << true;
}

// A zone moved in the view is traced where it is shown: a seed there starts
// where it was put and follows the zone's flow, which does not move.
void TestStreamlineStructured::seedInMovedZone()
{
    QFETCH(DVector3D, shift);
    QFETCH(DVector3D, seed);
    QFETCH(bool, traced);
    CStreamlineFixture fixture({Box(1, 4)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    STransform placement;
    placement.PreTranslate(shift);
    CGridManager::Instance()->SetItemTransform(fixture.SimulationId(), 1, placement);
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 5, 20000);
    const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(1, seed, 1, fixture.Contexts());
    QCOMPARE(!line.isEmpty(), traced);
    if (!traced)
        return;
    QCOMPARE(line.size(), 5);
    QCOMPARE(line.first().first, seed);
    for (int p = 1; p < line.size(); ++p) {
        QVERIFY(line[p].first.x > line[p - 1].first.x);
        QVERIFY(std::fabs(line[p].first.y - seed.y) < 1e-12);
        QVERIFY(std::fabs(line[p].first.z - seed.z) < 1e-12);
    }
}

void TestStreamlineStructured::seedOnNodeTakesNodeVelocity_data()
{
    QTest::addColumn<bool>("withHole");
    QTest::newRow("no hole field") << false;
    QTest::newRow("hole field") << true;
}

void TestStreamlineStructured::seedOnNodeTakesNodeVelocity()
{
    QFETCH(bool, withHole);
    const auto field = [](const DVector3D &p) { return DVector3D(1.0 + p.x * p.y, 2.0 * p.z, 0.5 + p.x); };
    CStreamlineFixture fixture({Box(1, 4)}, field,
                               withHole ? HoleField([](int, qint64, qint64, qint64) { return 1.0; }) : HoleField());
    QVERIFY(fixture.IsValid());
    SStructuredTraceContext &context = fixture.Context();
    const SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(context, fixture.Zone(0));
    QVERIFY(entry);
    // Every corner of cell (1, 1, 1), not only its base node.
    const qint64 n = 5, cell = 1 + n * (1 + n * 1);
    for (int c = 0; c < 8; ++c) {
        const DVector3D node(0.25 * (1 + (c & 1)), 0.25 * (1 + ((c >> 1) & 1)), 0.25 * (1 + ((c >> 2) & 1)));
        double u, v, w;
        QVERIFY(CStreamlineTracer::SampleStructuredVelocity(node, *entry, cell, u, v, w));
        QCOMPARE(DVector3D(u, v, w), field(node));
    }
    // Off the nodes the value is a blend, not a node's.
    double u, v, w;
    QVERIFY(CStreamlineTracer::SampleStructuredVelocity(DVector3D(0.3, 0.3, 0.3), *entry, cell, u, v, w));
    QVERIFY(std::fabs(u - field(DVector3D(0.3, 0.3, 0.3)).x) < 0.1);
    // The trace's first point is the seed with the seed node's velocity behind its first step.
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 2, 20000);
    const DVector3D seed(0.5, 0.5, 0.5);
    const StreamlineTrace line = CStreamlineTracer(fixture.record).TraceSeed(1, seed, 1, fixture.Contexts());
    QCOMPARE(line.size(), 2);
    const DVector3D moved = line[1].first - seed;
    const DVector3D k1 = field(seed);
    QVERIFY(Distance(moved * (1.0 / moved.Length()), k1 * (1.0 / k1.Length())) < 0.05);
}

void TestStreamlineStructured::holeCornerFailsCellTest()
{
    // One interior node with a Hole value of 0.5 (not 1.0): the cells around
    // it fail the cell test, so relocation there falls back to the zone
    // search, which still accepts them (one field corner suffices), and the
    // velocity there is sampled by inverse distance, which takes short
    // steps. In a uniform field the line is the same straight line.
    const auto hole = [](int, qint64 i, qint64 j, qint64 k) { return i == 5 && j == 5 && k == 5 ? 0.5 : 1.0; };
    const auto field = HoleField([](int, qint64, qint64, qint64) { return 1.0; });
    QVector<StreamlineTrace> lines;
    QVector<qint64> fallbacks;
    SDebugOn debug;
    for (const HoleField &holes : {field, HoleField(hole)}) {
        CStreamlineFixture fixture({Box(1, 10)}, Uniform(kUniform), holes);
        QVERIFY(fixture.IsValid());
        fixture.record.SetInt64(QStringLiteral("MaxSteps"), 30, 20000);
        CDebugCapture capture;
        lines.append(CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.33, 0.47, 0.52), 1,
                                                                 fixture.Contexts()));
        fallbacks.append(FallbacksOf(capture.Lines()));
    }
    QCOMPARE(lines[0].size(), 30);
    QCOMPARE(lines[1].size(), 30);
    int shortSteps = 0;
    for (int n = 0; n < 2; ++n)
        for (int p = 0; p < 30; ++p) {
            const DVector3D &at = lines[n][p].first;
            QVERIFY(std::fabs(at.y - 0.47) < 1e-12 && std::fabs(at.z - 0.52) < 1e-12);
            if (p == 0)
                continue;
            // A fifth of a cell (0.1) a step; 0.05 / 5 where inverse distance samples.
            const double step = at.x - lines[n][p - 1].first.x;
            const bool isShort = std::fabs(step - 0.01) < 1e-12;
            QVERIFY2(std::fabs(step - 0.02) < 1e-12 || (n == 1 && isShort), qPrintable(QString::number(step)));
            shortSteps += isShort ? 1 : 0;
        }
    // The cells with the hole corner span x = 0.4 ... 0.6.
    QVERIFY2(shortSteps >= 19, qPrintable(QString::number(shortSteps)));
    QCOMPARE(fallbacks[0], qint64(0));
    // Every stage in the ten steps through cells (4, 4, 5) and (5, 4, 5) needs the search.
    QVERIFY2(fallbacks[1] >= 40, qPrintable(QString::number(fallbacks[1])));
}

void TestStreamlineStructured::allHoleStencilFailsSampling()
{
    // A 3 x 3 x 3 zone of holes only: nothing to sample, nothing to find.
    CStreamlineFixture fixture({Box(1, 2)}, Uniform(kUniform), [](int, qint64, qint64, qint64) { return 0.0; });
    QVERIFY(fixture.IsValid());
    const SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(fixture.Context(), fixture.Zone(0));
    QVERIFY(entry && entry->hole);
    double u = 7, v = 7, w = 7;
    QVERIFY(!CStreamlineTracer::SampleStructuredVelocity(DVector3D(0.3, 0.3, 0.3), *entry, 0, u, v, w));
    QVERIFY(CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.3, 0.3, 0.3), 0, fixture.Contexts()).isEmpty());
}

void TestStreamlineStructured::traceStopsAtHoleRegion()
{
    // Nodes from i = 6 on are holes: cells from i = 6 on hold no field
    // corner, so the line ends in cell column 5.
    CStreamlineFixture fixture({Box(1, 10)}, Uniform(kUniform),
                               [](int, qint64 i, qint64, qint64) { return i >= 6 ? 0.0 : 1.0; });
    QVERIFY(fixture.IsValid());
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.05, 0.5, 0.5), 1, fixture.Contexts());
    QVERIFY(line.size() > 25);
    const DVector3D end = line.last().first;
    QVERIFY2(end.x > 0.59 && end.x <= 0.6 + 1e-4, qPrintable(FormatTracePoint(end)));
}

void TestStreamlineStructured::planarZone()
{
    // One node thick in k: cells of 0.1 x 0.05, flow (1, 0.5): 10 and 10 cells
    // per time, h = 1 / 10 / 5 = 0.02, capped at 0.05 / 5 = 0.01 as the
    // velocity is sampled by inverse distance. Every relocation goes through
    // the zone search.
    SZoneSetup setup;
    setup.dims = IVector3D(11, 21, 1);
    setup.point = [](qint64 i, qint64 j, qint64) { return DVector3D(0.1 * i, 0.05 * j, 0.0); };
    CStreamlineFixture fixture({setup}, Uniform(DVector3D(1.0, 0.5, 0.0)), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 11, 20000);
    SDebugOn debug;
    CDebugCapture capture;
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.12, 0.23, 0.0), 1, fixture.Contexts());
    QCOMPARE(line.size(), 11);
    for (int p = 1; p < line.size(); ++p)
        QVERIFY(std::fabs(Distance(line[p - 1].first, line[p].first) - 0.01 * std::sqrt(1.25)) < 1e-12);
    // Eleven steps (the last one's point is not kept), four relocations each.
    QCOMPARE(FallbacksOf(capture.Lines()), qint64(44));

    // Cells of 0.1 x 0.001: m = 0.5 / 0.001 = 500, h = 1 / 500 / 5 = 0.0004.
    setup.point = [](qint64 i, qint64 j, qint64) { return DVector3D(0.1 * i, 0.001 * j, 0.0); };
    CStreamlineFixture thin({setup}, Uniform(DVector3D(1.0, 0.5, 0.0)), HoleField(), 42);
    QVERIFY(thin.IsValid());
    thin.record.SetInt64(QStringLiteral("MaxSteps"), 3, 20000);
    const StreamlineTrace thinLine =
        CStreamlineTracer(thin.record).TraceSeed(1, DVector3D(0.12, 0.0051, 0.0), 1, thin.Contexts());
    QCOMPARE(thinLine.size(), 3);
    QVERIFY(std::fabs(Distance(thinLine[0].first, thinLine[1].first) - 0.0004 * std::sqrt(1.25)) < 1e-12);
}

void TestStreamlineStructured::degenerateCellStep_data()
{
    QTest::addColumn<double>("thickness");
    QTest::addColumn<double>("spacing");
    // Two nodes in k, 1e-13 apart: |det| = 1e-15 < 1e-12. L = 0.1 (the
    // longest base edge), dt = min(0.0005, 0.01, 0.1 / 1 / 5) = 0.0005.
    QTest::newRow("flat layer") << 1e-13 << 0.0005;
}

void TestStreamlineStructured::degenerateCellStep()
{
    QFETCH(double, thickness);
    QFETCH(double, spacing);
    SZoneSetup setup;
    setup.dims = IVector3D(11, 11, 2);
    setup.point = [thickness](qint64 i, qint64 j, qint64 k) { return DVector3D(0.1 * i, 0.1 * j, thickness * k); };
    CStreamlineFixture fixture({setup}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 5, 20000);
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.31, 0.42, 0.0), 1, fixture.Contexts());
    QCOMPARE(line.size(), 5);
    for (int p = 1; p < line.size(); ++p)
        QVERIFY(std::fabs(Distance(line[p - 1].first, line[p].first) - spacing) < 1e-12);
}

void TestStreamlineStructured::retriesEndAtBoundary()
{
    // Uniform flow out through the face x = 1: near it every attempt's
    // stages leave the zone, the step is halved, and after the seventh failed
    // attempt the trace ends within h / 64 of the face (h = 0.02).
    CStreamlineFixture fixture({Box(1, 10)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    SDebugOn debug;
    CDebugCapture capture;
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.7, 0.5, 0.5), 1, fixture.Contexts());
    QVERIFY(line.size() > 10);
    const double end = line.last().first.x;
    QVERIFY2(end <= 1.0 + 1e-5 && end > 1.0 - 0.02 / 64.0 - 1e-9, qPrintable(QString::number(end, 'g', 17)));
    const QString stop = capture.Lines().last();
    QVERIFY2(stop.contains(QLatin1String("(after dt retries)")), qPrintable(stop));
}

void TestStreamlineStructured::crossesIntoOverlappingZone()
{
    // Zone 1 spans x in [0, 1], zone 2 x in [0.75, 1.75] with cells of 0.05.
    SZoneSetup first = Box(1, 10);
    SZoneSetup second;
    second.itemId = 2;
    second.dims = IVector3D(21, 21, 21);
    second.point = Lattice(DVector3D(0.75, 0.0, 0.0), 0.05);
    CStreamlineFixture fixture({first, second}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 100, 20000);
    const StreamlineTrace line =
        CStreamlineTracer(fixture.record).TraceSeed(1, DVector3D(0.5, 0.52, 0.43), 1, fixture.Contexts());
    QCOMPARE(line.size(), 100);
    QCOMPARE(line.first().second.first, qint64(1));
    QCOMPARE(line.last().second.first, qint64(2));
    bool inSecond = false;
    for (const auto &point : line) {
        if (point.second.first == 2) {
            inSecond = true;
            // Its flat cell index there: (j, k) fixed, i holding x (within the cell test's 0.001).
            const DVector3D &p = point.first;
            const qint64 cell = point.second.second;
            const qint64 i = cell % 21;
            QCOMPARE(cell - i, 21 * (qint64(std::floor(p.y / 0.05)) + 21 * qint64(std::floor(p.z / 0.05))));
            QVERIFY(p.x >= 0.75 + 0.05 * i - 0.001 && p.x <= 0.75 + 0.05 * (i + 1) + 0.001);
        } else {
            // Once in the second zone, the line stays there.
            QVERIFY(!inSecond);
            QVERIFY(point.first.x <= 1.0 + 1e-4);
        }
    }
}

void TestStreamlineStructured::zoneEntries()
{
    SZoneSetup gridless = Box(2, 4);
    gridless.withGrid = false;
    CStreamlineFixture fixture({Box(1, 4), gridless}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    SStructuredTraceContext context;
    context.simulation = fixture.Simulation();
    context.simulationId = fixture.SimulationId();
    context.variableIds = IVector4D(fixture.VariableId(0), fixture.VariableId(1), fixture.VariableId(2), -1);
    SStreamlineZone *entry = CStreamlineTracer::GetZoneEntry(context, fixture.Zone(0));
    QVERIFY(entry && entry->grid && entry->x && entry->u && entry->v && entry->w && !entry->hole);
    QCOMPARE(entry->dimensions, IVector3D(5, 5, 5));
    QCOMPARE(entry->x[4], 1.0);
    QCOMPARE(CStreamlineTracer::GetZoneEntry(context, fixture.Zone(0)), entry);
    // No grid: no entry.
    QVERIFY(!CStreamlineTracer::GetZoneEntry(context, fixture.Zone(1)));
    QCOMPARE(int(context.zones.size()), 1);

    // A variable id without a solution in the zone: no entry.
    SStructuredTraceContext unknown;
    unknown.simulation = fixture.Simulation();
    unknown.simulationId = fixture.SimulationId();
    unknown.variableIds = IVector4D(fixture.VariableId(0), 99999, fixture.VariableId(2), -1);
    QVERIFY(!CStreamlineTracer::GetZoneEntry(unknown, fixture.Zone(0)));
    // A missing velocity component (-1) reads 0.
    unknown.variableIds = IVector4D(fixture.VariableId(0), -1, -1, -1);
    SStreamlineZone *partial = CStreamlineTracer::GetZoneEntry(unknown, fixture.Zone(0));
    QVERIFY(partial && partial->u && !partial->v);
    double u, v, w;
    QVERIFY(CStreamlineTracer::SampleStructuredVelocity(DVector3D(0.3, 0.3, 0.3), *partial, 0, u, v, w));
    QCOMPARE(DVector3D(u, v, w), DVector3D(1.0, 0.0, 0.0));

    // A frozen context adds nothing.
    SStructuredTraceContext frozen;
    frozen.simulation = fixture.Simulation();
    frozen.simulationId = fixture.SimulationId();
    frozen.frozen = true;
    QVERIFY(!CStreamlineTracer::GetZoneEntry(frozen, fixture.Zone(0)));
    QVERIFY(frozen.zones.empty());
}

void TestStreamlineStructured::diagnosticTrace()
{
    CStreamlineFixture fixture({Box(1, 10)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 3, 20000);
    fixture.record.SetInt64(QStringLiteral("Seed.7.ZoneId"), 1, -1);
    const CStreamlineTracer tracer(fixture.record);
    {
        CDebugCapture silent;
        tracer.TraceSeed(7, DVector3D(0.25, 0.35, 0.45), 0, fixture.Contexts());
        tracer.TraceSeed(7, DVector3D(5, 5, 5), 1, fixture.Contexts());
        QVERIFY(silent.Lines().isEmpty());
    }
    SDebugOn debug;
    CDebugCapture capture;
    tracer.TraceSeed(7, DVector3D(0.25, 0.35, 0.45), 1, fixture.Contexts());
    tracer.TraceSeed(-1, DVector3D(5, 5, 5), -1, fixture.Contexts());
    const QStringList expected{
        QStringLiteral("[StreamlineDebug seed=7 dir=fwd] start=(0.25, 0.35, 0.45) storedHintZone=1 "
                       "storedHintIJK=(-1, -1, -1) resolved=zone=1 cell=519 ijk=(2, 3, 4)"),
        QStringLiteral("[StreamlineDebug seed=7 dir=fwd] stop=reached MaxSteps=3 points=3 steps=3 fallbacks=0 "
                       "end=(0.31, 0.35, 0.45) zone=1 cell=520 ijk=(3, 3, 4)"),
        QStringLiteral("[StreamlineDebug seed=-1 dir=bwd] start=(5, 5, 5) storedHintZone=-1 "
                       "storedHintIJK=(-1, -1, -1) initial allHitTest miss")};
    QCOMPARE(capture.Lines(), expected);
    QCOMPARE(FormatTraceLocation(nullptr, nullptr, kNoCell), QStringLiteral("zone=NULL cell=4294967295"));
    QCOMPARE(FormatTraceLocation(fixture.Zone(0), nullptr, 5), QStringLiteral("zone=1 cell=5"));
    QCOMPARE(FormatTracePoint(DVector3D(1.0 / 3.0, -2e-20, 1e15)),
             QStringLiteral("(0.333333333333, -2e-20, 1e+15)"));
}

void TestStreamlineStructured::concurrentTracesOnFrozenContext()
{
    // 100 seeds through two overlapping zones with holes, traced on the
    // global pool against the same seeds traced one by one.
    SZoneSetup second = Box(2, 12, DVector3D(0.6, -0.1, -0.1), 1.2);
    CStreamlineFixture fixture({Box(1, 10), second}, StreamlineStructuredRotation,
                               [](int zone, qint64 i, qint64 j, qint64) {
                                   return zone == 0 && i == 3 && j == 4 ? 0.0 : 1.0;
                               });
    QVERIFY(fixture.IsValid());
    fixture.record.SetInt64(QStringLiteral("MaxSteps"), 300, 20000);
    SStreamlineTraceContexts contexts = fixture.Contexts();
    const CStreamlineTracer tracer(fixture.record);
    QVector<DVector3D> seeds;
    for (int n = 0; n < 100; ++n)
        seeds.append(DVector3D(0.05 + 0.009 * n, 0.1 + 0.0075 * n, 0.3 + 0.004 * n));
    QVector<StreamlineTrace> expected;
    for (int n = 0; n < seeds.size(); ++n)
        expected.append(tracer.TraceSeed(n, seeds[n], 0, contexts));
    QVector<QFuture<StreamlineTrace>> jobs;
    for (int n = 0; n < seeds.size(); ++n)
        jobs.append(QtConcurrent::run(QThreadPool::globalInstance(),
                                      [&, n] { return tracer.TraceSeed(n, seeds[n], 0, contexts); }));
    int crossed = 0;
    for (int n = 0; n < seeds.size(); ++n) {
        QCOMPARE(jobs[n].result(), expected[n]);
        crossed += std::any_of(expected[n].cbegin(), expected[n].cend(),
                               [](const auto &p) { return p.second.first == 2; });
    }
    QVERIFY(crossed > 10);
    QCOMPARE(int(contexts.structured->zones.size()), 2);
}

void TestStreamlineStructured::zoneSearchHoldsLocateMutex()
{
    CStreamlineFixture fixture({Box(1, 4)}, Uniform(kUniform), HoleField());
    QVERIFY(fixture.IsValid());
    SStreamlineTraceContexts contexts = fixture.Contexts();
    const CStreamlineTracer tracer(fixture.record);
    QFuture<StreamlineTrace> job;
    {
        QMutexLocker held(&StreamlineLocateMutex());
        job = QtConcurrent::run(QThreadPool::globalInstance(),
                                [&] { return tracer.TraceSeed(1, DVector3D(0.5, 0.5, 0.5), 1, contexts); });
        QTest::qWait(200);
        // The initial location waits for the lock.
        QVERIFY(!job.isFinished());
    }
    QVERIFY(!job.result().isEmpty());
}

QTEST_MAIN(TestStreamlineStructured)
#include "tst_streamlinestructured.moc"
