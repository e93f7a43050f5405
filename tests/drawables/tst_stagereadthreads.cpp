// The preparation stages of the structured surface, the section and the ISO
// surface read their variables on the thread pool. A stored variable may be
// shared by the workers, a formula, a chain of formulas or a gradient-derived
// quantity may not (each keeps its gathered inputs in the object): whatever
// the kind, eight threads must give the arrays of one, bit for bit, every
// time. The block is large enough for every stage loop to be shared out.
#include "coordinatesurfacefixture.h"
#include "isosurfacefakes.h"
#include "surfaceblockfixture.h"

#include "core/derivedvariablebuilder.h"
#include "core/services/preferences.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/isosurfacedrawable.h"
#include "drawables/surfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/gradientscalarvariable.h"

#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
const qint64 kStageReadThreadsViewer = 61;
const qint64 kStageReadThreadsItem = 1;
const IVector3D kStageReadThreadsDims(96, 64, 12);
// Builds on many threads compared with the one-thread build; the shared
// scratch of a formula object showed in every one of them before workers
// fetched their own, so a second build is margin enough. The race detector
// needs one build to report a race.
#if defined(__SANITIZE_THREAD__)
constexpr int kRepeats = 1;
#else
constexpr int kRepeats = 2;
#endif
constexpr int kManyThreads = 8;
// Subjects of the section and the ISO surface, and the cut points of each:
// whole triangles, two chunks of every stage loop a subject (a stage fetches
// one solution per subject, its chunks share it): four chunks of one loop
// run at once on eight threads, and a shared scratch showed in most rows of
// one build. The race detector needs no overlap in time to report a race.
constexpr int kSubjects = 2;
constexpr qint64 kSubjectPoints = 3 * 4401;
constexpr double kGamma = 1.4;

DVector3D Point(qint64 i, qint64 j, qint64 k)
{
    const double x = 0.1 * double(i), y = 0.1 * double(j), z = 0.1 * double(k);
    return DVector3D(x + 0.02 * y * y, y + 0.03 * std::sin(x), z + 0.01 * x * y);
}

double Density(qint64 i, qint64 j, qint64 k)
{
    return 1.0 + 0.3 * std::sin(0.11 * double(i) + 0.07 * double(j)) * std::cos(0.13 * double(k));
}

DVector3D Velocity(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(0.5 + 0.2 * std::sin(0.05 * double(j) + 0.1 * double(k)), 0.3 * std::cos(0.07 * double(i)),
                     0.1 * std::sin(0.09 * double(i) + 0.05 * double(j)));
}

double Pressure(qint64 i, qint64 j, qint64 k)
{
    return (1.0 + 0.2 * std::cos(0.06 * double(i) + 0.08 * double(k))) / kGamma;
}

double Energy(qint64 i, qint64 j, qint64 k)
{
    const DVector3D u = Velocity(i, j, k);
    return Pressure(i, j, k) / (kGamma - 1.0) + 0.5 * Density(i, j, k) * DotProduct(u, u);
}

bool StageReadThreadsInHole(qint64 i, qint64 j, qint64 k)
{
    return (7 * i + 3 * j + k) % 97 == 0;
}

// A node of the block from a running number, every index in range.
IVector3D NodeOf(qint64 n)
{
    return IVector3D(1 + (n * 37) % kStageReadThreadsDims.x, 1 + (n * 11 + n / 7) % kStageReadThreadsDims.y, 1 + (n * 5 + n / 13) % kStageReadThreadsDims.z);
}

// The node next to it along one direction, inside the block.
IVector3D NeighbourOf(const IVector3D &node, qint64 n)
{
    IVector3D next = node;
    switch (n % 3) {
    case 0:
        next.x = node.x < kStageReadThreadsDims.x ? node.x + 1 : node.x - 1;
        break;
    case 1:
        next.y = node.y < kStageReadThreadsDims.y ? node.y + 1 : node.y - 1;
        break;
    default:
        next.z = node.z < kStageReadThreadsDims.z ? node.z + 1 : node.z - 1;
        break;
    }
    return next;
}

double WeightOf(qint64 n)
{
    return double((n * 29) % 101) / 100.0;
}

enum Stage_e
{
    Stage_SurfaceValues,
    Stage_SurfaceThresholds,
    Stage_SurfaceContours,
    Stage_SurfaceVectors,
    Stage_SectionValues,
    Stage_SectionThresholds,
    Stage_SectionContours,
    Stage_SectionVectors,
    Stage_IsoValues,
    Stage_IsoThresholds,
    Stage_IsoContours,
    Stage_IsoVectors
};

// What a stage made, as bytes: NaN compares equal to itself here.
template <typename T>
void Append(QByteArray &bytes, const QVector<T> &array)
{
    const qint64 size = array.size();
    bytes.append(reinterpret_cast<const char *>(&size), sizeof(size));
    bytes.append(reinterpret_cast<const char *>(array.constData()), int(sizeof(T) * size_t(array.size())));
}

void AppendNumber(QByteArray &bytes, double value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

void AppendExtremes(QByteArray &bytes, CDrawable &drawable)
{
    double minimum = 0.0, maximum = 0.0;
    const DVector3D low = drawable.GetMinimum(minimum);
    const DVector3D high = drawable.GetMaximum(maximum);
    for (const double v : {minimum, maximum, low.x, low.y, low.z, high.x, high.y, high.z})
        AppendNumber(bytes, v);
}

// How many of the floats (as 4-byte words) differ; -1 when the sizes differ.
qint64 DifferingWords(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return -1;
    qint64 count = 0;
    for (int at = 0; at + 4 <= a.size(); at += 4)
        count += std::memcmp(a.constData() + at, b.constData() + at, 4) != 0 ? 1 : 0;
    return count;
}

class CStageReadThreadsProbeSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
};
} // namespace

class TestStageReadThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void manyThreadsGiveTheOneThreadArrays_data();
    void manyThreadsGiveTheOneThreadArrays();

private:
    QByteArray Build(Stage_e stage, qint64 scalarId, qint64 vectorId, int threads);
    QByteArray BuildSurface(Stage_e stage, qint64 scalarId, qint64 vectorId);
    QByteArray BuildSection(Stage_e stage, qint64 scalarId, qint64 vectorId);
    QByteArray BuildIso(Stage_e stage, qint64 scalarId, qint64 vectorId);
    static void Configure(CDrawable &drawable, Stage_e stage, qint64 scalarId, qint64 vectorId, int first);
    qint64 Named(const QString &name) const;

    CFrameDocumentHost m_host;
    std::unique_ptr<CSurfaceBlockFixture> m_block;
    std::unique_ptr<CDerivedFlowVariables> m_builder;
    std::unique_ptr<CSubjectSelectable> m_subject;
    CFakePlaneCut m_cut;
    CFakeISOSubjects m_isoSubjects;
    QVector<qint64> m_madeIds;
    int m_threads = 1;
};

void TestStageReadThreads::initTestCase()
{
    DocumentHost::Install(&m_host);
    m_threads = QThreadPool::globalInstance()->maxThreadCount();
    CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), false, true);
    CPreferences::Instance()->ApplyDisplayPreferences();

    CSolutionManager *solutions = CSolutionManager::Instance();
    solutions->SetDerivedSolutionFactory(MakeDerivedSolution);
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [solutions](qint64 variableId, qint64 simulationId, qint64 itemId, double time, const IVector3D &minIndex,
                    const IVector3D &maxIndex) {
            return solutions->GetSolution(variableId, simulationId, itemId, time, minIndex, maxIndex);
        });

    m_block = std::make_unique<CSurfaceBlockFixture>(kStageReadThreadsViewer);
    QVERIFY(m_block->IsValid());
    m_block->Simulation()->AddBlockItem(kStageReadThreadsItem, kStageReadThreadsDims, QStringLiteral("block"));
    QVERIFY(m_block->AddGrid(kStageReadThreadsItem, kStageReadThreadsDims, Point) > 0);
    const auto momentum = [](int c) -> FieldFunction {
        return [c](qint64 i, qint64 j, qint64 k) {
            const DVector3D u = Velocity(i, j, k);
            return Density(i, j, k) * (c == 0 ? u.x : c == 1 ? u.y : u.z);
        };
    };
    const QVector<qint64> files = m_block->AddFields(
        kStageReadThreadsItem, kStageReadThreadsDims,
        {{QStringLiteral("R"), VariableLocation_Vertex, false, Density},
         {QStringLiteral("RU"), VariableLocation_Vertex, false, momentum(0)},
         {QStringLiteral("RV"), VariableLocation_Vertex, false, momentum(1)},
         {QStringLiteral("RW"), VariableLocation_Vertex, false, momentum(2)},
         {QStringLiteral("RE"), VariableLocation_Vertex, false, Energy},
         {QStringLiteral("Hole"), VariableLocation_Vertex, true,
          [](qint64 i, qint64 j, qint64 k) { return StageReadThreadsInHole(i, j, k) ? 0.0 : 1.0; }}});
    QCOMPARE(files.size(), 6);
    CSimulationManager::Instance()->SetTimeFollowed(kStageReadThreadsViewer, m_block->SimulationId(), true);
    CSimulationManager::Instance()->SetSimulationTime(kStageReadThreadsViewer, m_block->SimulationId(), 0.0);

    // The flow quantities as the application derives them from the
    // conservative variables, and two gradient-derived ones.
    const VariableIdList before = CVariableManager::Instance()->GetVariables(m_block->SimulationId(), false);
    m_builder = std::make_unique<CDerivedFlowVariables>();
    DerivedVariableBuilder::Install(m_builder.get());
    m_block->Simulation()->CreateConservativeDerivedVariables(QString());
    const qint64 u = Named(QStringLiteral("U[Q]")), v = Named(QStringLiteral("V[Q]")), w = Named(QStringLiteral("W[Q]"));
    QVERIFY(u != -1 && v != -1 && w != -1);
    auto *helicity = new CGradientScalarVariable(m_block->SimulationId(), 4, u, v, w, true);
    helicity->SetName(QStringLiteral("Helicity[Q]"));
    auto *vorticity = new CGradientScalarVariable(m_block->SimulationId(), 2, u, v, w, true);
    vorticity->SetName(QStringLiteral("Vorticity"));
    for (const qint64 id : CVariableManager::Instance()->GetVariables(m_block->SimulationId(), false))
        if (!before.contains(id))
            m_madeIds.append(id);
    for (const char *name : {"P[Q]", "M[Q]", "Helicity[Q]", "Vorticity", "Momentum", "Velocity"})
        QVERIFY2(Named(QString::fromLatin1(name)) != -1, name);

    // The section and the ISO surface: small triangles on edges spread over
    // the block, each subject several chunks of the stage loops long, so
    // that the workers share its solution.
    m_subject = std::make_unique<CSubjectSelectable>(201, m_block->SimulationId(), kStageReadThreadsViewer, kStageReadThreadsItem);
    for (int s = 0; s < kSubjects; ++s) {
        CFakePlaneCut::SSubject cut;
        cut.id = 201;
        const int subject = m_isoSubjects.AddSubject(kStageReadThreadsItem);
        for (qint64 n = 0; n < kSubjectPoints; ++n) {
            const qint64 triangle = s * kSubjectPoints / 3 + n / 3;
            // The corners sit on three edges from neighbouring nodes.
            IVector3D a = NodeOf(triangle);
            for (qint64 corner = 0; corner < n % 3; ++corner)
                a = NeighbourOf(a, corner);
            const IVector3D b = NeighbourOf(a, triangle + n);
            const double t = WeightOf(triangle + n);
            const DVector3D point = Point(a.x, a.y, a.z) * t + Point(b.x, b.y, b.z) * (1.0 - t);
            cut.points << point;
            cut.nodesA << a;
            cut.nodesB << b;
            cut.weights << t;
            if (n % 2 == 0)
                cut.samples << n;
            m_isoSubjects.AddVertex(subject, point, a, b, t);
        }
        for (qint64 t = 0; t + 2 < kSubjectPoints; t += 3)
            cut.triangles << IVector3D(t, t + 1, t + 2);
        cut.polylines = {{0, 1, 2}};
        m_cut.Add(cut);
    }
}

void TestStageReadThreads::cleanupTestCase()
{
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    m_subject.reset();
    CGradientFieldCache::Instance()->Clear();
    for (int n = m_madeIds.size() - 1; n >= 0; --n)
        CVariableManager::Instance()->RemoveVariable(m_madeIds[n]);
    m_block.reset();
    m_builder.reset();
    CSolutionManager::Instance()->SetDerivedSolutionFactory(nullptr);
}

qint64 TestStageReadThreads::Named(const QString &name) const
{
    return CVariableManager::Instance()->FindVariable(m_block->SimulationId(), name, VariableLocation_Vertex);
}

void TestStageReadThreads::Configure(CDrawable &drawable, Stage_e stage, qint64 scalarId, qint64 vectorId, int first)
{
    const int kind = (int(stage) - first);
    drawable.SetShowHoles(true);
    drawable.SetColormapBindToLocal(true);
    drawable.SetContourCount(5);
    switch (kind) {
    case 0: // values
        drawable.SetDisplayType(DisplayType_Shaded);
        drawable.SetScalarVariableId(scalarId);
        break;
    case 1: // thresholds
        drawable.SetDisplayType(DisplayType_Shaded);
        drawable.SetThresholdVariableId(scalarId);
        drawable.SetThresholdEnable(true);
        break;
    case 2: // contours
        drawable.SetDisplayType(DisplayType_Contour);
        drawable.SetScalarVariableId(scalarId);
        break;
    default: // vectors
        drawable.SetDisplayType(DisplayType_Vector);
        drawable.SetVectorVariableId(vectorId);
        break;
    }
}

QByteArray TestStageReadThreads::BuildSurface(Stage_e stage, qint64 scalarId, qint64 vectorId)
{
    // The plane k = 6: u along i, v along j.
    CStageReadThreadsProbeSurface surface(m_block->SimulationId(), kStageReadThreadsViewer, kStageReadThreadsItem, 2, IVector3D(1, 1, 6), IVector3D(1, 1, 1), kStageReadThreadsDims);
    Configure(surface, stage, scalarId, vectorId, Stage_SurfaceValues);
    if (stage == Stage_SurfaceContours) {
        // The levels span the values the values stage found.
        surface.SetDisplayType(DisplayType_Shaded);
        surface.Prepare();
        surface.SetDisplayType(DisplayType_Contour);
    }
    surface.Prepare();
    QByteArray bytes;
    switch (stage) {
    case Stage_SurfaceValues:
        Append(bytes, surface.GetValues());
        AppendExtremes(bytes, surface);
        break;
    case Stage_SurfaceThresholds:
        Append(bytes, surface.GetThresholds());
        break;
    case Stage_SurfaceContours:
        Append(bytes, surface.GetPositions());
        Append(bytes, surface.GetValues());
        break;
    default:
        Append(bytes, surface.GetVectors());
        break;
    }
    return bytes;
}

QByteArray TestStageReadThreads::BuildSection(Stage_e stage, qint64 scalarId, qint64 vectorId)
{
    CCoordinateSurfaceDrawable section(m_block->SimulationId(), kStageReadThreadsViewer, -1);
    section.SetPlaneCut(&m_cut);
    Configure(section, stage, scalarId, vectorId, Stage_SectionValues);
    if (stage == Stage_SectionContours) {
        section.SetDisplayType(DisplayType_Shaded);
        section.Prepare();
        section.SetDisplayType(DisplayType_Contour);
    }
    section.Prepare();
    const SSurfaceListArrays &arrays = section.Arrays();
    QByteArray bytes;
    switch (stage) {
    case Stage_SectionValues:
        Append(bytes, arrays.values);
        AppendExtremes(bytes, section);
        break;
    case Stage_SectionThresholds:
        Append(bytes, arrays.thresholds);
        break;
    case Stage_SectionContours:
        Append(bytes, arrays.positions);
        Append(bytes, arrays.values);
        AppendExtremes(bytes, section);
        break;
    default:
        Append(bytes, arrays.vectors);
        break;
    }
    return bytes;
}

QByteArray TestStageReadThreads::BuildIso(Stage_e stage, qint64 scalarId, qint64 vectorId)
{
    CISOSurface iso(m_block->SimulationId(), kStageReadThreadsViewer, kStageReadThreadsItem);
    iso.SetSubjects(&m_isoSubjects);
    Configure(iso, stage, scalarId, vectorId, Stage_IsoValues);
    if (stage == Stage_IsoContours) {
        iso.SetDisplayType(DisplayType_Shaded);
        iso.Prepare();
        iso.SetDisplayType(DisplayType_Contour);
    }
    iso.Prepare();
    const SSurfaceListArrays &arrays = iso.Arrays();
    QByteArray bytes;
    switch (stage) {
    case Stage_IsoValues:
        Append(bytes, arrays.values);
        AppendExtremes(bytes, iso);
        break;
    case Stage_IsoThresholds:
        Append(bytes, arrays.thresholds);
        break;
    case Stage_IsoContours:
        Append(bytes, arrays.positions);
        Append(bytes, arrays.values);
        AppendExtremes(bytes, iso);
        break;
    default:
        Append(bytes, arrays.vectors);
        break;
    }
    return bytes;
}

QByteArray TestStageReadThreads::Build(Stage_e stage, qint64 scalarId, qint64 vectorId, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    if (stage <= Stage_SurfaceVectors)
        return BuildSurface(stage, scalarId, vectorId);
    if (stage <= Stage_SectionVectors)
        return BuildSection(stage, scalarId, vectorId);
    return BuildIso(stage, scalarId, vectorId);
}

void TestStageReadThreads::manyThreadsGiveTheOneThreadArrays_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("scalar");
    QTest::addColumn<QString>("vector");
    // The scalar kinds, each with a vector of its kind: a stored variable
    // (read as a vector too), a formula over stored ones, a chain of
    // formulas and the gradient-derived quantities.
    const struct
    {
        const char *kind;
        const char *scalar;
        const char *vector;
    } kinds[] = {{"stored", "R", "R"},
                 {"formula", "P[Q]", "Momentum"},
                 {"formula chain", "M[Q]", "Velocity"},
                 {"gradient-derived", "Helicity[Q]", "Vorticity"}};
    const struct
    {
        Stage_e stage;
        const char *name;
    } stages[] = {{Stage_SurfaceValues, "surface values"},
                  {Stage_SurfaceThresholds, "surface thresholds"},
                  {Stage_SurfaceContours, "surface contours"},
                  {Stage_SurfaceVectors, "surface vectors"},
                  {Stage_SectionValues, "section values"},
                  {Stage_SectionThresholds, "section thresholds"},
                  {Stage_SectionContours, "section contours"},
                  {Stage_SectionVectors, "section vectors"},
                  {Stage_IsoValues, "ISO node field values"},
                  {Stage_IsoThresholds, "ISO node field thresholds"},
                  {Stage_IsoContours, "ISO node field contours"},
                  {Stage_IsoVectors, "ISO node field vectors"}};
    for (const auto &stage : stages)
        for (const auto &kind : kinds)
            QTest::addRow("%s, %s", stage.name, kind.kind)
                << int(stage.stage) << QString::fromLatin1(kind.scalar) << QString::fromLatin1(kind.vector);
}

void TestStageReadThreads::manyThreadsGiveTheOneThreadArrays()
{
    QFETCH(int, stage);
    QFETCH(QString, scalar);
    QFETCH(QString, vector);
    const qint64 scalarId = Named(scalar);
    const qint64 vectorId = Named(vector);
    QVERIFY(scalarId != -1 && vectorId != -1);
    const Stage_e s = Stage_e(stage);
    const QByteArray one = Build(s, scalarId, vectorId, 1);
    // Something was read: a stage of nothing would pass whatever it did.
    QVERIFY(one.size() > 20000);
    for (int run = 0; run < kRepeats; ++run) {
        const QByteArray many = Build(s, scalarId, vectorId, kManyThreads);
        const qint64 differing = DifferingWords(one, many);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("build %1 on %2 threads: %3 of %4 words differ")
                                                .arg(run + 1)
                                                .arg(kManyThreads)
                                                .arg(differing)
                                                .arg(one.size() / 4)));
    }
}

QTEST_GUILESS_MAIN(TestStageReadThreads)
#include "tst_stagereadthreads.moc"
