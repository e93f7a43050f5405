// The flux filter over real surfaces of small blocks in uniform fields:
// block faces of a curvilinear block, every face of a sheared block (their
// fluxes close), and a plane section through the curvilinear block.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/selectabledoubles.h"
#include "../selectables/surfaceselectabledoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/fluxdatafilter.h"
#include "frame/framedocumenthost.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"

#include <QtTest>

#include <cmath>
#include <memory>

namespace
{
const qint64 kFluxAnalyticViewer = 83;
const qint64 kFluxAnalyticMask = 8;
const qint64 kFluxBlockItem = 1;
const IVector3D kFluxDims(3, 3, 3);

// Uniform fields: s and the velocity (U, V, W).
const double kScalar = 2.0;
const DVector3D kVelocity(3.0, 1.0, -1.0);

// Curved along i: the layers in (j, k) are the trapezoid 0 <= z <= 2,
// 0 <= y <= 2 (1 + z / 4) of area 5; the face k = 1 is the plane z = 0
// bounded by x = 2 (1 + y / 10), of area 4.4.
DVector3D CurvedAlongI(qint64 i, qint64 j, qint64 k)
{
    const double a = double(i - 1), b = double(j - 1), c = double(k - 1);
    return DVector3D(a * (1.0 + 0.1 * b + 0.05 * c * c), b * (1.0 + 0.25 * c), c);
}

// An affine, right-handed block: opposite faces are parallel and equal.
DVector3D ShearedBlock(qint64 i, qint64 j, qint64 k)
{
    const double x = double(i - 1);
    const double y = double(j - 1);
    const double z = double(k - 1);
    return DVector3D(x + 0.3 * y, 0.5 * y + 0.1 * z, 0.4 * z + 0.2 * x);
}

bool Near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

QByteArray Text(const DVector3D &v)
{
    return FormatDVector3D(v, QStringLiteral(", ")).toLatin1();
}
} // namespace

class TestFluxAnalytic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void planarFaces_data();
    void planarFaces();
    void closedBlock();
    void planeSection();

private:
    qint64 Simulation() const { return m_block->SimulationId(); }
    // The block with the uniform fields; the variable ids s, U, V, W.
    QVector<qint64> AddBlock(const PointFunction &points, const IVector3D &dims);
    CFluxDataFilter *MakeFilter(const QVector<qint64> &surfaces, const QVector<qint64> &variables);
    // Int(S * N) of a sample.
    static DVector3D NormalIntegral(const CFluxDataFilter &filter, qint64 sample);

    CFrameDocumentHost m_host;
    std::unique_ptr<CDataFilterManager> m_manager;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::vector<std::unique_ptr<CSelectable>> m_selectables;
};

void TestFluxAnalytic::initTestCase()
{
    DocumentHost::Install(&m_host);
}

void TestFluxAnalytic::init()
{
    m_manager = std::make_unique<CDataFilterManager>();
    m_block = std::make_unique<CSurfaceBlockFixture>(kFluxAnalyticViewer);
    QVERIFY(m_block->IsValid());
    // The grids and fields are stored at time 0.
    CSimulationManager::Instance()->SetSimulationTime(kFluxAnalyticViewer, Simulation(), 0.0);
}

void TestFluxAnalytic::cleanup()
{
    m_manager.reset();
    m_selectables.clear();
    m_block.reset();
}

QVector<qint64> TestFluxAnalytic::AddBlock(const PointFunction &points, const IVector3D &dims)
{
    m_block->Simulation()->AddBlockItem(kFluxBlockItem, dims, QStringLiteral("block"))->SetGridType(1);
    m_block->AddGrid(kFluxBlockItem, dims, points);
    const auto constant = [](double value) { return [value](qint64, qint64, qint64) { return value; }; };
    return m_block->AddFields(kFluxBlockItem, dims,
                              {{QStringLiteral("s"), VariableLocation_Vertex, false, constant(kScalar)},
                               {QStringLiteral("U"), VariableLocation_Vertex, false, constant(kVelocity.x)},
                               {QStringLiteral("V"), VariableLocation_Vertex, false, constant(kVelocity.y)},
                               {QStringLiteral("W"), VariableLocation_Vertex, false, constant(kVelocity.z)}});
}

CFluxDataFilter *TestFluxAnalytic::MakeFilter(const QVector<qint64> &surfaces, const QVector<qint64> &variables)
{
    auto *filter = new CFluxDataFilter(Simulation(), kFluxAnalyticViewer, true);
    for (qint64 id : surfaces)
        filter->AddEvaluatedItem(id);
    filter->SetFluxVariables(variables);
    return filter;
}

DVector3D TestFluxAnalytic::NormalIntegral(const CFluxDataFilter &filter, qint64 sample)
{
    return DVector3D(filter.GetValue(sample, -13), filter.GetValue(sample, -14), filter.GetValue(sample, -15));
}

void TestFluxAnalytic::planarFaces_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<double>("area");
    QTest::addColumn<DVector3D>("normal");
    QTest::newRow("i-min, x = 0") << 0 << 5.0 << DVector3D(1.0, 0.0, 0.0);
    QTest::newRow("k-min, z = 0") << 4 << 4.4 << DVector3D(0.0, 0.0, 1.0);
}

// Uniform s and U over a plane face of area A and unit normal n: Area = A,
// Int(S * N) = s A n and Flux = s A (U . n), n up to its sign.
void TestFluxAnalytic::planarFaces()
{
    QFETCH(int, face);
    QFETCH(double, area);
    QFETCH(DVector3D, normal);
    const QVector<qint64> fields = AddBlock(CurvedAlongI, kFluxDims);
    m_selectables.push_back(std::make_unique<CTestSurfaceSelectable>(
        kFluxAnalyticMask, Simulation(), kFluxAnalyticViewer, kFluxBlockItem, face, true));
    CFluxDataFilter *filter = MakeFilter({m_selectables.back()->GetSelectableId()}, fields);
    QCOMPARE(filter->GetTotalSamples(), qint64(1));

    QVERIFY2(Near(filter->GetValue(0, -12), area), QByteArray::number(filter->GetValue(0, -12), 'g', 17).constData());
    const DVector3D integral = NormalIntegral(*filter, 0);
    const double sign = DotProduct(integral, normal) < 0.0 ? -1.0 : 1.0;
    const DVector3D expected = normal * (sign * kScalar * area);
    QVERIFY2((integral - expected).Length() <= 1e-12, Text(integral).constData());
    const double flux = filter->GetValue(0, -11);
    QVERIFY2(Near(flux, sign * kScalar * area * DotProduct(kVelocity, normal)), QByteArray::number(flux).constData());

    // Without a velocity there is no flux; the rest stays.
    filter->SetFluxVariables({fields[0]});
    QCOMPARE(filter->GetValue(0, -11), 0.0);
    QVERIFY(Near(filter->GetValue(0, -12), area));
}

// Opposite faces of a sheared block carry the same normal, so what leaves
// through the max faces less what enters through the min faces closes.
void TestFluxAnalytic::closedBlock()
{
    const IVector3D dims(3, 4, 5);
    const QVector<qint64> fields = AddBlock(ShearedBlock, dims);
    QVector<qint64> faces;
    for (int face = 0; face < 6; ++face) {
        m_selectables.push_back(std::make_unique<CTestSurfaceSelectable>(
            kFluxAnalyticMask, Simulation(), kFluxAnalyticViewer, kFluxBlockItem, face, true));
        faces << m_selectables.back()->GetSelectableId();
    }
    CFluxDataFilter *filter = MakeFilter(faces, fields);
    QCOMPARE(filter->GetTotalSamples(), qint64(6));

    // The face areas from the block's edges.
    const DVector3D di = ShearedBlock(2, 1, 1) - ShearedBlock(1, 1, 1);
    const DVector3D dj = ShearedBlock(1, 2, 1) - ShearedBlock(1, 1, 1);
    const DVector3D dk = ShearedBlock(1, 1, 2) - ShearedBlock(1, 1, 1);
    const DVector3D areaVectors[3] = {CrossProduct(dj, dk) * double((dims.y - 1) * (dims.z - 1)),
                                      CrossProduct(dk, di) * double((dims.z - 1) * (dims.x - 1)),
                                      CrossProduct(di, dj) * double((dims.x - 1) * (dims.y - 1))};
    double net = 0.0;
    double largest = 0.0;
    for (int direction = 0; direction < 3; ++direction) {
        const qint64 low = 2 * direction;
        const qint64 high = low + 1;
        const double area = areaVectors[direction].Length();
        for (qint64 sample : {low, high}) {
            QVERIFY2(Near(filter->GetValue(sample, -12), area), QByteArray::number(sample).constData());
            const DVector3D integral = NormalIntegral(*filter, sample);
            QVERIFY(Near(integral.Length(), kScalar * area));
            QVERIFY2(CrossProduct(integral, areaVectors[direction]).Length() <= 1e-12 * area * area,
                     Text(integral).constData());
            QVERIFY(Near(filter->GetValue(sample, -11), DotProduct(kVelocity, integral)));
            largest = std::max(largest, std::fabs(filter->GetValue(sample, -11)));
        }
        QVERIFY2((NormalIntegral(*filter, high) - NormalIntegral(*filter, low)).Length() <= 1e-12,
                 QByteArray::number(direction).constData());
        net += filter->GetValue(high, -11) - filter->GetValue(low, -11);
    }
    QVERIFY2(largest > 1.0, QByteArray::number(largest).constData());
    QVERIFY2(std::fabs(net) <= 1e-12, QByteArray::number(net).constData());
}

// The plane x = 0.5 cuts the curvilinear block in the trapezoid of area 5.
void TestFluxAnalytic::planeSection()
{
    const QVector<qint64> fields = AddBlock(CurvedAlongI, kFluxDims);
    auto subject =
        std::make_unique<CTestSelectable>(1, Simulation(), kFluxAnalyticViewer, kFluxBlockItem, true);
    subject->SetMainSelectable(true);
    subject->SetCanCalculatePlaneIntersection(true);
    auto section = std::make_unique<CCoordinateSurfaceSelectable>(CCoordinateSurfaceSelectable::KIND_MASK,
                                                                  Simulation(), kFluxAnalyticViewer, -1, true);
    section->GetIntersector()->SetSubjects({subject->GetSelectableId()});
    section->GetIntersector()->SetPlane(DVector3D(1.0, 0.0, 0.0), 0.5);
    QVERIFY(section->CanIntegrateScalar());
    const qint64 sectionId = section->GetSelectableId();
    m_selectables.push_back(std::move(subject));
    m_selectables.push_back(std::move(section));

    CFluxDataFilter *filter = MakeFilter({sectionId}, fields);
    QCOMPARE(filter->GetTotalSamples(), qint64(1));
    QVERIFY2(Near(filter->GetValue(0, -12), 5.0), QByteArray::number(filter->GetValue(0, -12), 'g', 17).constData());
    const DVector3D integral = NormalIntegral(*filter, 0);
    QVERIFY2((integral - DVector3D(kScalar * 5.0, 0.0, 0.0)).Length() <= 1e-9, Text(integral).constData());
    QVERIFY(Near(filter->GetValue(0, -11), kScalar * 5.0 * kVelocity.x));
}

QTEST_MAIN(TestFluxAnalytic)
#include "tst_fluxanalytic.moc"
