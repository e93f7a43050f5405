// A Fenro result simulation read again from its folder: the rescan after a
// rerun, and the full reload that keeps what the user set up: every view's
// coordinate surfaces, ISO surfaces and extreme points, the streamlines as
// they were, the data filters and analysis items, and the solver record's
// requests of every block that comes back.

#include "fenroresultfixture.h"
#include "../../core/analysisstoredoubles.h"

#include "core/analysisstate.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace
{
using namespace UnsFixture;

// Two viewers, so that the reload tests can give each view values of its own and notice if they
// are mixed up or lost.
const qint64 kFenroReloadViewer = 191;
const qint64 kOtherFenroReloadViewer = 192;
const qint64 kFenroReloadAny = CFenroSolver::kAnyScope;

// The data filters and analysis items as the reload keeps them: fixed
// bytes out, what comes back noted.
class CFenroReloadStores : public CRecordingAnalysisStoreDouble
{
public:
    // The base class hands these bytes to the reload as the saved filters and items. The test
    // later finds the same bytes in stores.filters and stores.items, which shows they made the
    // round trip unchanged.
    CFenroReloadStores()
        : CRecordingAnalysisStoreDouble(QByteArrayLiteral("heat flux filter"), QByteArrayLiteral("temperature chart"))
    {
    }
};
} // namespace

class TestFenroReload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rescanTakesTheNewestResult();
    void reloadKeepsTheSetUp();
    void reloadKeepsRequestsOfReturningBlocks();
    void reloadWithoutResults();

private:
    qint64 SimulationId() const { return m_simulation->GetSimulationId(); }
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    // Looks only at this simulation and one viewer. The masks used below are 4 for coordinate
    // surfaces, 8 for ISO surfaces, 16 for extreme points and 64 for streamlines.
    SelectableList Of(qint64 viewerId, qint64 mask) const
    {
        return Registry()->GetSelectables(viewerId, SimulationId(), mask, false);
    }
    // A two-zone run of the given steps, read in.
    bool ReadRun(const QList<qint64> &codes);

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // A plain pointer that this class never deletes. It is set to null once m_shown is gone and
    // must not be used after that.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroReload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CFenroSimulation;
    m_simulation->SetDirectory(m_dir->path());
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroReloadViewer, kOtherFenroReloadViewer});
    // Cleared last, so that the transcript holds just what the test itself brings up.
    m_environment.prompt.ClearTranscript();
}

void TestFenroReload::cleanup()
{
    // The id is read first, since the simulation is not to be asked for anything once m_shown is
    // reset, while the two managers still need the id to drop their data.
    const qint64 simulationId = m_simulation->GetSimulationId();
    m_shown.reset();
    CSolutionManager::Instance()->RemoveItemSolutions(simulationId, -1, -1);
    CVariableManager::Instance()->RemoveSimulationVariables(simulationId);
    m_simulation = nullptr;
    m_dir.reset();
}

// ReadRun({1, 2}) writes "heat-t1.cgns" and "heat-t2.cgns", each with the zones "Skin" and "Core",
// which reads as two blocks over two steps. It gives false if a file cannot be written or the
// rescan finds nothing to take.
bool TestFenroReload::ReadRun(const QList<qint64> &codes)
{
    for (qint64 code : codes) {
        if (!FenroResultFixture::WriteResult(Path(QStringLiteral("heat-t%1.cgns").arg(code)), code,
                                             {BoxZone("Skin"), BoxZone("Core")}))
            return false;
    }
    return m_simulation->RescanResults();
}

void TestFenroReload::rescanTakesTheNewestResult()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Offsets in seconds from now. The newest file is neither the first nor the last, be it by
    // order of writing or by name, so taking an end of either order would pick the wrong one.
    const QList<QPair<QString, int>> files{{"old.cgns", -300}, {"newest.cgns", -100}, {"middle.cgns", -200}};
    for (const auto &file : files) {
        const QString path = Path(file.first);
        QVERIFY(FenroResultFixture::WriteResult(path, 5));
        QFile handle(path);
        // QFile::setFileTime() works only on an open file. Setting the times by hand also avoids
        // waiting between writes for the file system's clock to move on.
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(now.addSecs(file.second), QFileDevice::FileModificationTime));
    }
    // Newer still, but without a flow solution.
    QVERIFY(WriteCgns(Path(QStringLiteral("grid.cgns")), {BoxZone()}));

    QVERIFY(m_simulation->RescanResults());

    // Each of the three results would give a block of its own, so a single item shows that the
    // other two were left out.
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(m_simulation->GetItemsOfKind(-1).first()->GetNamePart(0), QStringLiteral("newest"));
    // One result without a number: one step, at time 0.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(1));
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

void TestFenroReload::reloadKeepsTheSetUp()
{
    QVERIFY(ReadRun({1, 2}));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    // The streamline ids by viewer, kept because the check after the reload is about identity and
    // not just about number.
    QMap<qint64, qint64> streamlines;
    for (qint64 viewer : {kFenroReloadViewer, kOtherFenroReloadViewer}) {
        const qint64 cut = m_simulation->CreateCoordinateSurfaceSelectable(viewer, false);
        auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(Registry()->GetSelectable(viewer, -1, cut));
        QVERIFY(surface);
        // The offsets differ between the views, 0.25 and 0.75, as do the ISO values below, so a
        // reload that gave both views the same setting would fail.
        surface->GetIntersector()->SetPlane(DVector3D(0.0, 0.0, 1.0), viewer == kFenroReloadViewer ? 0.25 : 0.75);
        const qint64 isoId = m_simulation->CreateISOSurfaceSelectable(viewer, false);
        auto *iso = dynamic_cast<CISOSurfaceSelectable *>(Registry()->GetSelectable(viewer, -1, isoId));
        QVERIFY(iso);
        // The surface is cut through both blocks. After the reload it must again name two, though
        // the blocks have been read anew.
        iso->SetSubjectItems(m_simulation->GetItemIdsOfKind(CFenroSimulation::kBlockKind));
        iso->SetIsoValue(viewer == kFenroReloadViewer ? 301.5 : 302.5);
        QVERIFY(m_simulation->CreateExtremePoints(viewer, false) != -1);
        streamlines.insert(viewer, m_simulation->CreateStreamlineSelectable(viewer, false));
    }
    // The rerun wrote another step meanwhile.
    QVERIFY(FenroResultFixture::WriteResult(Path(QStringLiteral("heat-t3.cgns")), 3,
                                            {BoxZone("Skin"), BoxZone("Core")}));
    // Not passed to anyone, yet the reload has to find it, so it must exist before the call and
    // stay alive until its notes are checked.
    CFenroReloadStores stores;

    QVERIFY(m_simulation->ReloadResultsKeepingDisplay());

    // Steps 1 and 2 were read before, step 3 was written since. The item count below stays at two
    // because each step holds the same two zones.
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(3));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    QCOMPARE(stores.filters, QByteArrayLiteral("heat flux filter"));
    QCOMPARE(stores.items, QByteArrayLiteral("temperature chart"));
    // Each store gets a format version along with its bytes, and that has to arrive too.
    QCOMPARE(stores.filterVersion, 1.7);
    QCOMPARE(stores.itemVersion, 1.7);
    QList<qint64> viewers = stores.newViewers;
    std::sort(viewers.begin(), viewers.end());
    QVERIFY(viewers.contains(kFenroReloadViewer) && viewers.contains(kOtherFenroReloadViewer));
    // The old and new lists pair up by position. Equal lists mean that each view is mapped to
    // itself, as the viewers stay open during the reload.
    QCOMPARE(stores.oldViewers, stores.newViewers);
    for (qint64 viewer : {kFenroReloadViewer, kOtherFenroReloadViewer}) {
        const SelectableList cuts = Of(viewer, 4);
        QCOMPARE(cuts.size(), 1);
        auto *surface = dynamic_cast<CCoordinateSurfaceSelectable *>(cuts.first());
        QVERIFY(surface);
        QCOMPARE(surface->GetIntersector()->GetOffset(), viewer == kFenroReloadViewer ? 0.25 : 0.75);
        const SelectableList isos = Of(viewer, 8);
        QCOMPARE(isos.size(), 1);
        auto *iso = dynamic_cast<CISOSurfaceSelectable *>(isos.first());
        QVERIFY(iso);
        QCOMPARE(iso->GetIsoValue(), viewer == kFenroReloadViewer ? 301.5 : 302.5);
        QCOMPARE(iso->GetSubjectItems().size(), 2);
        QCOMPARE(Of(viewer, 16).size(), 1);
        // The streamline is the one that was there.
        const SelectableList kept = Of(viewer, 64);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first()->GetSelectableId(), streamlines.value(viewer));
    }
}

void TestFenroReload::reloadKeepsRequestsOfReturningBlocks()
{
    QVERIFY(ReadRun({1}));
    QCOMPARE(m_simulation->GetItemCount(), 2);
    // Item 3, a log of the analysis, does not come back with a rescan.
    QVERIFY(FenroResultFixture::WriteText(Path(QStringLiteral("log/convergence.log")),
                                          FenroResultFixture::LogTable({1.0})));
    // The two blocks have the ids 1 and 2, so the log must become 3 for the scope lists below to
    // mean what they say.
    QCOMPARE(m_simulation->AddLogItem(QStringLiteral("convergence"), Path(QStringLiteral("log/convergence.log"))),
             qint64(3));
    // The reference is used again after the reload, which therefore has to change this solver in
    // place and not put another one there.
    CFenroSolver &solver = m_simulation->GetSolver();
    // Names and scopes belong together by position: "cl" goes with item 2, "cd" with item 3 and
    // "q" with any item. Both lists must keep the same length and order.
    solver.SetLogParameterList(0, {QStringLiteral("cl"), QStringLiteral("cd"), QStringLiteral("q")});
    solver.SetLogScopeInfoList(0, {IVector3D(0, 2, kFenroReloadAny), IVector3D(0, 3, kFenroReloadAny),
                                   IVector3D(0, kFenroReloadAny, kFenroReloadAny)});
    solver.SetOutputParameterList(0, {QStringLiteral("T")});
    solver.SetOutputScopeInfoList(0, {IVector3D(1, 1, 2)});

    QVERIFY(m_simulation->ReloadResultsKeepingDisplay());

    QCOMPARE(m_simulation->GetItemCount(), 2);
    // Item 3 is gone, so "cd" is dropped together with its scope (0, 3, any). "cl" stays as block
    // 2 is back, and "q" stays as it names no particular item.
    QCOMPARE(solver.GetLogParameterList(0), (QStringList{"cl", "q"}));
    QCOMPARE(solver.GetLogScopeInfoList(0),
             (QVector<IVector3D>{IVector3D(0, 2, kFenroReloadAny), IVector3D(0, kFenroReloadAny, kFenroReloadAny)}));
    QCOMPARE(solver.GetOutputParameterList(0), QStringList{"T"});
    // Block 1 comes back, so the output request that names it is untouched.
    QCOMPARE(solver.GetOutputScopeInfoList(0), QVector<IVector3D>{IVector3D(1, 1, 2)});
}

void TestFenroReload::reloadWithoutResults()
{
    QVERIFY(ReadRun({1}));
    m_simulation->GetSolver().SetLogParameterList(0, {QStringLiteral("cl")});
    m_simulation->GetSolver().SetLogScopeInfoList(0, {IVector3D(0, 1, kFenroReloadAny)});
    // The folder was never created, which stands for a run directory that was moved or deleted
    // after the first read.
    m_simulation->SetDirectory(Path(QStringLiteral("gone")));

    // The caller must be able to tell the user that nothing came back.
    QVERIFY(!m_simulation->ReloadResultsKeepingDisplay());
    // The old blocks are not kept as a fallback: after a failed reload the simulation is empty.
    QCOMPARE(m_simulation->GetItemCount(), 0);
    QCOMPARE(m_simulation->GetTimeStepCount(), qint64(0));
    // Block 1 did not come back: its request went with it.
    QVERIFY(m_simulation->GetSolver().GetLogParameterList(0).isEmpty());
}

// The include of the moc file below is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestFenroReload)
#include "tst_fenroreload.moc"
