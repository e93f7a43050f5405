// The ISO-surface selectable on a real simulation whose items have PLOT3D
// grids in the grid manager: which changes make its subjects pending, what
// a subject that cannot be cut ends as, and one subject cut end to end
// through the managers against the extractor run on the same data.
#include "../solution/solutionfiletestutil.h"
#include "drawables/isosurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectabledoubles.h"
#include "selectables/isosurfaceselectable.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace
{
// init registers the simulation under this viewer and cleanup removes it through the same id. The
// "another viewer" row of timeSignal uses this plus 1, that is 4.
const qint64 kISOSurfaceSelectableViewer = 3;
// The three sizes differ, so a mix-up of axes gives another node index. 4 * 3 * 5 makes 60 nodes
// and 3 * 2 * 4 makes 24 cells.
const IVector3D kISOSurfaceSelectableDims(4, 3, 5);
// Node indices start at 1 in each direction, so this is subtracted before a node is turned into
// the flat index that PointAt and ValueAt take.
const IVector3D kISOSurfaceSelectableFirst(1, 1, 1);
const IVector3D kWhole(32000, 32000, 32000);

// Items 1 and 2 have grids, 3 (their parent) has none.
const QVector<QPair<qint64, qint64>> kISOSurfaceSelectableItems{{3, -1}, {1, 3}, {2, 3}};
// m_gridIds is filled in this order, so its entry 0 belongs to item 1. Items 1 and 2 also become
// subjects 0 and 1 when item 3 is set.
const QVector<qint64> kGridItems{1, 2};

qint64 ISOSurfaceSelectablePoints()
{
    return kISOSurfaceSelectableDims.x * kISOSurfaceSelectableDims.y * kISOSurfaceSelectableDims.z;
}

// A slightly sheared lattice, so that the cut is not axis-aligned.
DVector3D PointAt(qint64 n)
{
    // i runs fastest, then j, then k. For n = 17: i = 17 % 4 = 1, j = (17 / 4) % 3 = 1, k = 17 /
    // 12 = 1, which gives the point (1.2, 1.1, 1.15).
    const double i = double(n % kISOSurfaceSelectableDims.x), j = double((n / kISOSurfaceSelectableDims.x) % kISOSurfaceSelectableDims.y), k = double(n / (kISOSurfaceSelectableDims.x * kISOSurfaceSelectableDims.y));
    return DVector3D(i + 0.2 * j, j + 0.1 * k, k + 0.15 * i);
}

// A value that varies in every direction and crosses 1.7 in many cells.
double ValueAt(qint64 n)
{
    // The value grows with i, j and k, so the block spans from 0 at node 0 to 4.318 at node 59,
    // whose point is (3.4, 2.4, 4.45). The ISO values 1.7 and 2.9 lie inside that range and 100
    // lies outside.
    const DVector3D p = PointAt(n);
    return 0.5 * p.x + 0.3 * p.y * p.y + 0.2 * p.z;
}

// How a surface comes by its ISO value in valueSetFlag.
enum ValueRoad_e
{
    Road_New,
    Road_ZeroOnNew,
    Road_Value,
    Road_ZeroAfterValue,
    Road_StateRecord,
    Road_Json,
    Road_CopyOfSet,
    Road_CopyOfNew
};

// Selects the setter that isoChanges calls. Both kinds take their two arguments from the same
// double columns.
enum Change_e
{
    CHANGE_VARIABLE,
    CHANGE_VALUE
};
} // namespace
// Needed for QTest::addColumn and QFETCH to carry the enums in test data. The macro specialises a
// Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Change_e)
Q_DECLARE_METATYPE(ValueRoad_e)

class CDrawnISOSurface : public CISOSurfaceSelectable
{
public:
    // Attaches the test's counting drawable during construction, so that the first SetSubjectItems
    // is already counted. The surface gets a bare pointer and must be destroyed before the
    // drawable.
    CDrawnISOSurface(qint64 simulationId, CPlainDrawable *drawable)
        : CISOSurfaceSelectable(CISOSurfaceSelectable::KIND_MASK, simulationId, kISOSurfaceSelectableViewer, 3, false)
    {
        AddOwnDrawable(drawable);
    }
};

// Qt Test calls initTestCase once and wraps init and cleanup around each test function and each
// data row. The files are therefore written once, while simulation, grids, variable and solutions
// are new for every row.
class TestISOSurfaceSelectable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordValues();
    // Qt Test finds the data function by its name: the slot with the _data suffix fills the table
    // and the slot without it runs once per row.
    void subjectWithoutVariableIsComputedEmpty_data();
    void subjectWithoutVariableIsComputedEmpty();
    void isoChanges_data();
    void isoChanges();
    void timeSignal_data();
    void timeSignal();
    void pendingCountFollowsComputation();
    void subjectsChangeInvalidatesDrawable();
    void subjectCutEndToEnd_data();
    void subjectCutEndToEnd();
    void ownDrawableShowsTheCut();
    void valueSetFlag_data();
    void valueSetFlag();

private:
    // A selectable over items 1 and 2 whose drawable counts invalidations.
    std::unique_ptr<CDrawnISOSurface> MakeSurface();

    // Installed by address in initTestCase, so it is a member and lives as long as the test
    // object.
    CFrameDocumentHost m_host;
    // Deletes the directory and the two written files when the test object goes, so the paths
    // below hold for all the tests.
    QTemporaryDir m_dir;
    QString m_gridFile;
    QString m_valueFile;
    // Handed to the simulation manager in init. The test uses it to add items and clears the
    // pointer in cleanup without deleting the object.
    CTreeSimulation *m_simulation = nullptr;
    qint64 m_simulationId = -1;
    QVector<qint64> m_gridIds;
    qint64 m_variableId = -1;
    // Its Dispose leaves it alive: the test owns it and outlives the surface.
    std::unique_ptr<CPlainDrawable> m_drawable;
};

void TestISOSurfaceSelectable::initTestCase()
{
    // Comes first, before init makes any use of the managers.
    DocumentHost::Install(&m_host);
    QVERIFY(m_dir.isValid());

    SP3dVariant variant;
    variant.marker = 4;
    SP3dBlock block;
    block.i = kISOSurfaceSelectableDims.x, block.j = kISOSurfaceSelectableDims.y, block.k = kISOSurfaceSelectableDims.z;
    SSolBlock values;
    values.i = kISOSurfaceSelectableDims.x, values.j = kISOSurfaceSelectableDims.y, values.k = kISOSurfaceSelectableDims.z;
    values.arrays.assign(1, std::vector<double>());
    // Coordinates and values are appended in the same loop, so entry n of the value file belongs
    // to node n of the grid file. The end-to-end check on blended values rests on that pairing.
    for (qint64 n = 0; n < ISOSurfaceSelectablePoints(); ++n) {
        const DVector3D p = PointAt(n);
        block.xyz[0].push_back(p.x), block.xyz[1].push_back(p.y), block.xyz[2].push_back(p.z);
        values.arrays[0].push_back(ValueAt(n));
    }
    m_gridFile = m_dir.filePath(QStringLiteral("block.x"));
    QVERIFY(WriteBytes(m_gridFile, BuildPlot3D(variant, {block})));
    // 53: a double-precision multi-block function file with markers.
    m_valueFile = m_dir.filePath(QStringLiteral("block.f"));
    QVERIFY(WriteBytes(m_valueFile, BuildSolutionFile(SSolFileVariant{53}, {values})));
}

void TestISOSurfaceSelectable::init()
{
    // The order matters: the manager returns the simulation id, and the grids, the variable and
    // the solutions below are all filed under it.
    m_simulation = new CTreeSimulation;
    m_simulationId = CSimulationManager::Instance()->AddSimulation(m_simulation, kISOSurfaceSelectableViewer);
    for (const auto &item : kISOSurfaceSelectableItems)
        m_simulation->Add(item.first, item.second);
    m_gridIds.clear();
    // Both items read the same file, so they have equal geometry but separate grid ids, and their
    // use counts can be checked one by one.
    for (qint64 itemId : kGridItems) {
        m_gridIds.append(CGridManager::Instance()->AddStructuredGridFile(m_simulationId, itemId, 0, m_gridFile, 0,
                                                                         0.0, kISOSurfaceSelectableDims, kISOSurfaceSelectableFirst));
        QVERIFY(m_gridIds.last() > 0);
    }
    // Only the id is kept. The solution files are tied to the variable by it, and cleanup removes
    // the variable through the manager with it.
    auto *variable = new IVariable(m_simulationId, true);
    variable->SetName(QStringLiteral("F"));
    variable->SetLocation(VariableLocation_Vertex);
    m_variableId = variable->GetId();
    // Same sizes and first index as the grids, so that values and nodes line up when a subject is
    // cut.
    for (qint64 itemId : kGridItems)
        CSolutionManager::Instance()->AddSolutionFile(m_simulationId, itemId, m_variableId, m_valueFile, 0, 0, 0.0,
                                                      kISOSurfaceSelectableDims, kISOSurfaceSelectableFirst, false);
}

void TestISOSurfaceSelectable::cleanup()
{
    // Undoes init from the end: solutions, then their variable, then the grids, and last the
    // viewer with its simulation.
    CSolutionManager::Instance()->RemoveItemSolutions(m_simulationId, -1, -1);
    CVariableManager::Instance()->RemoveVariable(m_variableId);
    for (qint64 itemId : kGridItems)
        CGridManager::Instance()->RemoveItemGrids(m_simulationId, itemId, 0);
    CSimulationManager::Instance()->RemoveViewer(kISOSurfaceSelectableViewer);
    m_simulation = nullptr;
    // The surfaces are locals of the test functions and are gone by now, so nothing points at the
    // drawable any more.
    m_drawable.reset();
}

std::unique_ptr<CDrawnISOSurface> TestISOSurfaceSelectable::MakeSurface()
{
    // Replaces the drawable of an earlier call, which the earlier surface would still point at. A
    // test may therefore hold only one surface from this function at a time.
    m_drawable = std::make_unique<CPlainDrawable>(1, kISOSurfaceSelectableViewer, m_simulationId);
    auto surface = std::make_unique<CDrawnISOSurface>(m_simulationId, m_drawable.get());
    // Item 3 has no grid, so its children 1 and 2 become the subjects. Both start pending, with no
    // variable and the value 0.0.
    surface->SetSubjectItems({3});
    return surface;
}

void TestISOSurfaceSelectable::recordValues()
{
    CISOSurfaceSelectable surface(CISOSurfaceSelectable::KIND_MASK, m_simulationId, kISOSurfaceSelectableViewer, 3, true);
    QVERIFY(CSelectableManager::Instance()->ContainsSelectable(&surface));
    QCOMPARE(surface.GetMask(), qint64(4));
    QCOMPARE(surface.GetColumnCount(), qint64(2));
    QVERIFY(surface.CanCalculatePlaneIntersection());
    QVERIFY(surface.CanCalculateScalarExtreme());
    QCOMPARE(surface.GetBaseMask(), qint64(3));
    QCOMPARE(surface.GetBaseDataDockMask(), qint64(3));
    QVERIFY(surface.IsSupportAnnotationColormap());
    // State of a surface nobody has configured. 0.0 is both the default and a value a caller may
    // want, which is why valueSetFlag looks at a separate flag to tell the two apart.
    QCOMPARE(surface.GetIsoVariable(), qint64(-1));
    QCOMPARE(surface.GetIsoValue(), 0.0);
    QVERIFY(surface.GetSubjects().isEmpty());
}

void TestISOSurfaceSelectable::subjectWithoutVariableIsComputedEmpty_data()
{
    // Both rows expect the same outcome; the column only selects how the variable is lacking.
    QTest::addColumn<bool>("unknownVariable");
    QTest::newRow("no variable") << false;
    QTest::newRow("variable not listed") << true;
}

void TestISOSurfaceSelectable::subjectWithoutVariableIsComputedEmpty()
{
    QFETCH(bool, unknownVariable);
    auto surface = MakeSurface();
    // An id well away from the one init created, for which no solution file was added.
    if (unknownVariable)
        surface->SetIsoVariable(m_variableId + 1000);
    // 1.7 does cut the block when the right variable is set, so an empty result here comes from
    // the variable alone.
    surface->SetIsoValue(1.7);
    QCOMPARE(surface->GetSubjectIds(), (QVector<qint64>{1, 2}));
    QCOMPARE(surface->CountPendingSubjects(), qint64(2));

    // A subject that cannot be cut still counts as done. If it stayed pending, the count would not
    // reach 0 and each later pass would try it again.
    surface->ComputePendingSubjects();

    QCOMPARE(surface->CountPendingSubjects(), qint64(0));
    for (const SISOSurfaceSubject &subject : surface->GetSubjects()) {
        QCOMPARE(subject.computed, quint8(1));
        QVERIFY(subject.positions.isEmpty() && subject.fromNodes.isEmpty() && subject.toNodes.isEmpty()
                && subject.weights.isEmpty());
    }
}

void TestISOSurfaceSelectable::isoChanges_data()
{
    // The variable rows carry ids in the double columns, which isoChanges casts back to qint64.
    // Whole numbers as small as 7 and 8 survive that exactly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<Change_e>("change");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<bool>("pending");

    QTest::newRow("same variable") << CHANGE_VARIABLE << 7.0 << 7.0 << false;
    QTest::newRow("other variable") << CHANGE_VARIABLE << 7.0 << 8.0 << true;
    QTest::newRow("variable to none") << CHANGE_VARIABLE << 7.0 << -1.0 << true;
    QTest::newRow("same value") << CHANGE_VALUE << 1.7 << 1.7 << false;
    QTest::newRow("other value") << CHANGE_VALUE << 1.7 << 1.75 << true;
    // -0.0 == 0.0 holds for doubles, so the second call is no change, although the bits differ.
    QTest::newRow("negative zero equals zero") << CHANGE_VALUE << 0.0 << -0.0 << false;
    // NaN differs from itself, so writing it again counts as a change and the subjects are cut
    // anew each time.
    QTest::newRow("NaN again") << CHANGE_VALUE << nan << nan << true;
    QTest::newRow("NaN to a number") << CHANGE_VALUE << nan << 1.7 << true;
}

void TestISOSurfaceSelectable::isoChanges()
{
    QFETCH(Change_e, change);
    QFETCH(double, first);
    QFETCH(double, second);
    QFETCH(bool, pending);

    auto surface = MakeSurface();
    const auto apply = [&surface, change](double value) {
        if (change == CHANGE_VARIABLE)
            surface->SetIsoVariable(qint64(value));
        else
            surface->SetIsoValue(value);
    };
    apply(first);
    // Brings both subjects to computed first. Without this they would be pending from MakeSurface,
    // and a row that expects no change could not be told from one that does.
    surface->ComputePendingSubjects();
    QCOMPARE(surface->CountPendingSubjects(), qint64(0));
    // MakeSurface and the first call have already invalidated the drawable, so only the increase
    // from here on is compared. The spy is created here for the same reason.
    const int invalidations = m_drawable->m_invalidations;
    QSignalSpy updates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);

    apply(second);

    QCOMPARE(surface->CountPendingSubjects(), qint64(pending ? 2 : 0));
    for (const SISOSurfaceSubject &subject : surface->GetSubjects())
        QCOMPARE(subject.computed, quint8(pending ? 0 : 1));
    // One change gives one invalidation and one update signal, however many subjects it makes
    // pending; here there are two.
    QCOMPARE(m_drawable->m_invalidations, invalidations + (pending ? 1 : 0));
    QCOMPARE(updates.count(), pending ? 1 : 0);
    // A NaN is left out of the read-back. In the negative zero row the check passes with either
    // zero, as the two compare equal.
    if (change == CHANGE_VARIABLE)
        QCOMPARE(surface->GetIsoVariable(), qint64(second));
    else if (!qIsNaN(second))
        QCOMPARE(surface->GetIsoValue(), second);
}

void TestISOSurfaceSelectable::timeSignal_data()
{
    QTest::addColumn<qint64>("viewerOffset");
    QTest::addColumn<qint64>("simulationOffset");
    QTest::addColumn<bool>("pending");
    // Both ids have to match. One foreign id is enough for the surface to ignore the signal, as
    // the next two rows show.
    QTest::newRow("this viewer and simulation") << qint64(0) << qint64(0) << true;
    QTest::newRow("another viewer") << qint64(1) << qint64(0) << false;
    QTest::newRow("another simulation") << qint64(0) << qint64(1) << false;
    QTest::newRow("both others") << qint64(1) << qint64(1) << false;
}

void TestISOSurfaceSelectable::timeSignal()
{
    QFETCH(qint64, viewerOffset);
    QFETCH(qint64, simulationOffset);
    QFETCH(bool, pending);

    auto surface = MakeSurface();
    surface->SetIsoVariable(m_variableId);
    surface->SetIsoValue(1.7);
    surface->ComputePendingSubjects();
    QCOMPARE(surface->CountPendingSubjects(), qint64(0));
    // A copy of the list, so that it keeps the old triangles whatever happens to the surface's own
    // entries afterwards.
    const QVector<SISOSurfaceSubject> before = surface->GetSubjects();

    // Emitted by hand: the surface is told of a new time while the simulation itself is left as it
    // was.
    emit CSimulationManager::Instance()->SignalSimulationTimeChanged(kISOSurfaceSelectableViewer + viewerOffset,
                                                                     m_simulationId + simulationOffset);

    QCOMPARE(surface->CountPendingSubjects(), qint64(pending ? 2 : 0));
    // Only the flags change: the last surfaces stay until they are cut again.
    for (int s = 0; s < before.size(); ++s)
        QCOMPARE(surface->GetSubjects().at(s).positions, before.at(s).positions);
}

void TestISOSurfaceSelectable::pendingCountFollowsComputation()
{
    auto surface = MakeSurface();
    // An entry of -1 is never computed.
    surface->AddSubject(-1);
    // AddSubject appends the entry itself, without looking for a grid, so -1 ends up in the list
    // and counts as pending.
    QCOMPARE(surface->GetSubjectIds(), (QVector<qint64>{1, 2, -1}));
    QCOMPARE(surface->CountPendingSubjects(), qint64(3));

    // The argument is a position in the list and not an item id: 1 means item 2. Of three pending
    // subjects two are left.
    surface->ComputeSubject(1);
    QCOMPARE(surface->CountPendingSubjects(), qint64(2));
    QCOMPARE(surface->GetSubjects().at(1).computed, quint8(1));
    // Indices outside the list are ignored.
    surface->ComputeSubject(3);
    surface->ComputeSubject(-1);
    QCOMPARE(surface->CountPendingSubjects(), qint64(2));

    // Computes item 1 and passes over the -1 entry. The count stops at 1 and cannot reach 0 while
    // such an entry is listed.
    surface->ComputePendingSubjects();
    QCOMPARE(surface->CountPendingSubjects(), qint64(1));
    QCOMPARE(surface->GetSubjects().at(2).computed, quint8(0));

    // A subject added later is pending alone.
    surface->RemoveSubject(-1);
    // Going from 0.0 to 2.0 makes subjects 1 and 2 pending again, and the next call computes them,
    // so the count is 0 before item 4 joins.
    surface->SetIsoValue(2.0);
    surface->ComputePendingSubjects();
    // The grid has to be loaded before AddSubjectItem, because an item without a grid or children
    // with grids gives no subject.
    m_simulation->Add(4, 3);
    QVERIFY(CGridManager::Instance()->AddStructuredGridFile(m_simulationId, 4, 0, m_gridFile, 0, 0.0, kISOSurfaceSelectableDims, kISOSurfaceSelectableFirst)
            > 0);
    surface->AddSubjectItem(4);
    QCOMPARE(surface->GetSubjectIds(), (QVector<qint64>{1, 2, 4}));
    // Only item 4 is due. Adding a subject leaves the computed entries of 1 and 2 alone.
    QCOMPARE(surface->CountPendingSubjects(), qint64(1));
    // cleanup removes the grids of items 1 and 2 only, so the extra one goes here.
    CGridManager::Instance()->RemoveItemGrids(m_simulationId, 4, 0);
}

void TestISOSurfaceSelectable::subjectsChangeInvalidatesDrawable()
{
    auto surface = MakeSurface();
    const int invalidations = m_drawable->m_invalidations;
    // MakeSurface went from no subjects to {1, 2}, which has already invalidated the drawable.
    QVERIFY(invalidations > 0);
    surface->SetSubjectItems({3});
    QCOMPARE(m_drawable->m_invalidations, invalidations);
    // The subjects shrink from {1, 2} to {1}, one more invalidation. Removing item 1 then empties
    // the list, and that counts as a change too.
    surface->SetSubjectItems({1});
    QCOMPARE(m_drawable->m_invalidations, invalidations + 1);
    surface->RemoveSubjectItem(1);
    QCOMPARE(m_drawable->m_invalidations, invalidations + 2);
}

void TestISOSurfaceSelectable::subjectCutEndToEnd_data()
{
    QTest::addColumn<double>("isoValue");
    QTest::addColumn<bool>("crosses");
    // The values run from 0 to 4.318, so 1.7 and 2.9 pass through cells. 100 crosses none, and the
    // subject must then be computed with empty arrays.
    QTest::newRow("through the block") << 1.7 << true;
    QTest::newRow("another value") << 2.9 << true;
    QTest::newRow("above every value") << 100.0 << false;
}

void TestISOSurfaceSelectable::subjectCutEndToEnd()
{
    QFETCH(double, isoValue);
    QFETCH(bool, crosses);

    auto surface = MakeSurface();
    surface->SetIsoVariable(m_variableId);
    surface->SetIsoValue(isoValue);
    // Cuts position 0, item 1, alone. Item 2 stays pending, hence the count of 1 below.
    surface->ComputeSubject(0);

    QCOMPARE(surface->CountPendingSubjects(), qint64(1));
    const SISOSurfaceSubject &subject = surface->GetSubjects().at(0);
    QCOMPARE(subject.computed, quint8(1));
    // Everything obtained for the cut was handed back.
    QCOMPARE(CGridManager::Instance()->GetOutstandingUses(m_gridIds.at(0)), qint64(0));
    // Both use counts are read before the test obtains a grid and a solution for itself further
    // down.
    QCOMPARE(CSolutionManager::Instance()->GetOutstandingUses(), qint64(0));

    // The extractor run directly on the same grid and values.
    IGrid *grid = CGridManager::Instance()->GetGrid(m_simulationId, 1, -1, 0.0);
    ISolution *solution = CSolutionManager::Instance()->GetSolution(m_variableId, m_simulationId, 1, 0.0, kISOSurfaceSelectableFirst,
                                                                    kWhole);
    QVERIFY(grid && solution);
    SIsoSurfaceOutput direct;
    CIsoSurfaceExtractor().Extract({grid, solution, 0, isoValue, false, 0.0}, direct);
    // Hands back what the two Get calls obtained. The output is read after this, so it must hold
    // its own arrays.
    grid->Dispose();
    solution->Dispose();

    // Guards the comparisons that follow: two empty results would match as well, so a value inside
    // the range has to give vertices.
    QCOMPARE(direct.VertexCount() > 0, crosses);
    QCOMPARE(subject.positions.size() / 3, direct.VertexCount() / 3);
    QCOMPARE(subject.positions, direct.positions);
    QCOMPARE(subject.fromNodes, direct.fromNodes);
    QCOMPARE(subject.toNodes, direct.toNodes);
    QCOMPARE(subject.weights, direct.weights);

    // Every vertex carries the ISO value as the blend of its nodes' values.
    for (int v = 0; v < subject.positions.size(); ++v) {
        const auto valueOf = [](const IVector3D &n) {
            // Turns a node index back into the flat index. Node (2, 2, 2) gives 1 + 1 * 4 + 1 * 12
            // = 17.
            return ValueAt((n.x - kISOSurfaceSelectableFirst.x) + (n.y - kISOSurfaceSelectableFirst.y) * kISOSurfaceSelectableDims.x + (n.z - kISOSurfaceSelectableFirst.z) * kISOSurfaceSelectableDims.x * kISOSurfaceSelectableDims.y);
        };
        // The weight belongs to the from node and the rest to the to node. With values 1.5 and 2.0
        // and an ISO value of 1.7 the weight is 0.6, since 0.6 * 1.5 + 0.4 * 2.0 = 1.7.
        const double w = subject.weights.at(v);
        const double blended = w * valueOf(subject.fromNodes.at(v)) + (1.0 - w) * valueOf(subject.toNodes.at(v));
        QVERIFY2(qAbs(blended - isoValue) < 1e-9, qPrintable(QString::number(blended)));
    }

    // A second cut at the same value gives the same surface again.
    const QVector<DVector3D> first = subject.positions;
    // The detour is needed: writing the value already held makes nothing pending, and
    // ComputePendingSubjects would leave item 1 as it is. Here 1.7 goes to 2.7 and back.
    surface->SetIsoValue(isoValue + 1.0);
    surface->SetIsoValue(isoValue);
    surface->ComputePendingSubjects();
    QCOMPARE(surface->GetSubjects().at(0).positions, first);
}

void TestISOSurfaceSelectable::ownDrawableShowsTheCut()
{
    auto surface = MakeSurface();
    // The drawable the surface brings along itself, as opposed to the counting one attached by the
    // test.
    CISOSurface *drawable = surface->GetSurfaceDrawable();
    QVERIFY(drawable);
    QCOMPARE(drawable->GetSelectable(), static_cast<ISelectable *>(surface.get()));
    QVERIFY(surface->GetDrawables(false).contains(drawable));
    surface->SetIsoVariable(m_variableId);
    surface->SetIsoValue(1.7);
    // The setters of the surface pass variable and value on to the drawable, so the two agree
    // without a further call.
    QCOMPARE(drawable->GetIsoVariableId(), m_variableId);
    QCOMPARE(drawable->GetIsoValue(), 1.7);

    // Its preparation extracts the pending subjects and shows their triangles.
    QVERIFY(drawable->IsPrepareForced());
    // The test does not call ComputePendingSubjects, so the count can drop to 0 only through this
    // preparation.
    drawable->Prepare();
    QCOMPARE(surface->CountPendingSubjects(), qint64(0));
    // Joined in subject order, item 1 before item 2, which is the order the drawable's array must
    // have too.
    QVector<DVector3D> extracted;
    for (const SISOSurfaceSubject &subject : surface->GetSubjects())
        extracted << subject.positions;
    QVERIFY(!extracted.isEmpty());
    QCOMPARE(drawable->Arrays().positions, extracted);
}

void TestISOSurfaceSelectable::valueSetFlag_data()
{
    QTest::addColumn<ValueRoad_e>("road");
    QTest::addColumn<bool>("set");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("readBack");

    QTest::newRow("new") << Road_New << false << 0.0 << false;
    // 0.0 equals the value a new surface already has, so the call is no change and the flag stays
    // down.
    QTest::newRow("its own 0 written again") << Road_ZeroOnNew << false << 0.0 << false;
    QTest::newRow("a value written") << Road_Value << true << 2.5 << false;
    // Reads 0.0 just like a new surface. Only the flag shows that somebody chose it.
    QTest::newRow("0 written after a value") << Road_ZeroAfterValue << true << 0.0 << false;
    QTest::newRow("state record read back") << Road_StateRecord << true << 2.5 << true;
    QTest::newRow("display-file JSON read back") << Road_Json << true << 2.5 << true;
    QTest::newRow("copy of a set one") << Road_CopyOfSet << true << 2.5 << false;
    QTest::newRow("copy of a new one") << Road_CopyOfNew << false << 0.0 << false;
}

void TestISOSurfaceSelectable::valueSetFlag()
{
    QFETCH(ValueRoad_e, road);
    QFETCH(bool, set);
    QFETCH(double, value);
    QFETCH(bool, readBack);

    // The sender for the read-back and copy rows: variable and value set and both subjects
    // computed.
    CISOSurfaceSelectable source(CISOSurfaceSelectable::KIND_MASK, m_simulationId, kISOSurfaceSelectableViewer, 3, true);
    source.SetSubjectItems({3});
    source.SetIsoVariable(m_variableId);
    source.SetIsoValue(2.5);
    source.ComputePendingSubjects();
    CISOSurfaceSelectable surface(CISOSurfaceSelectable::KIND_MASK, m_simulationId, kISOSurfaceSelectableViewer, 3, true);
    surface.SetSubjectItems({3});
    // Without a variable both subjects become computed and empty, so the count is 0. Any pending
    // subject found later is due to the road taken.
    surface.ComputePendingSubjects();
    // Stays null except on the two copy roads. The test owns the copy and deletes it at the end.
    ISelectable *copy = nullptr;
    switch (road) {
    case Road_New:
        break;
    case Road_ZeroOnNew:
        surface.SetIsoValue(0.0);
        break;
    case Road_Value:
        surface.SetIsoValue(2.5);
        break;
    case Road_ZeroAfterValue:
        surface.SetIsoValue(2.5);
        surface.SetIsoValue(0.0);
        break;
    case Road_StateRecord:
        QVERIFY(surface.LoadState(source.SaveState(), 1.7));
        break;
    case Road_Json:
        QVERIFY(surface.DrawablesFromJson(source.DrawablesToJson(), 1.7));
        break;
    case Road_CopyOfSet:
        copy = source.CloneForViewer(kISOSurfaceSelectableViewer, 3);
        break;
    case Road_CopyOfNew:
        // Copies the untouched surface and not the source, to show that a flag that is down stays
        // down in the copy.
        copy = surface.CloneForViewer(kISOSurfaceSelectableViewer, 3);
        break;
    }
    // The checks below run on the copy if there is one, otherwise on the surface that was written
    // or read into.
    const auto *checked = copy ? dynamic_cast<const CISOSurfaceSelectable *>(copy) : &surface;
    QVERIFY(checked);
    QCOMPARE(checked->IsIsoValueSet(), set);
    QCOMPARE(checked->GetIsoValue(), value);
    // The surface is cut on what its drawable shows, also after a read-back.
    QCOMPARE(checked->GetIsoVariable(), checked->GetSurfaceDrawable()->GetIsoVariableId());
    QCOMPARE(checked->GetSurfaceDrawable()->GetIsoValue(), value);
    // The surface had no variable before, so the id can only have come from the JSON.
    if (road == Road_Json)
        QCOMPARE(checked->GetIsoVariable(), m_variableId);
    // A read-back value differs from the new surface's: every subject is due.
    if (readBack)
        QCOMPARE(checked->CountPendingSubjects(), qint64(2));
    delete copy;
}

// Supplies main. The .moc file has to be included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestISOSurfaceSelectable)
#include "tst_isosurfaceselectable.moc"
