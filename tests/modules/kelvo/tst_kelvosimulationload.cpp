// Saving and loading a Kelvo simulation: the bytes survive a round trip, a
// hand-laid file loads into the factory's classes, cut or corrupt bytes
// leave the simulation as it was, and a load stamps the solver with the
// simulation's id, clamps the solver's ranges, makes the selectables and
// runs the grid issues dialog without trapping a batch run.

#include "kelvofixture.h"

#include "../../grid/plot3dtestfile.h"

#include "modules/kelvo/items/bodies.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/issuesdialog.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDataStream>
#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kLoadViewer = 81;
const qint64 kOtherLoadViewer = 82;
const QString kSimulationIdKey = QStringLiteral("#SimulationId");

// A simulation whose zones come out of the factory with a missing grid
// file, as a loader reports it, while marking is on.
class CIssueMarkingSimulation : public CTestKelvoSimulation
{
public:
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        const qint64 id =
            CTestKelvoSimulation::CreateItem(kind, subKind, createSelectables, listIndex, itemId, secondaryKey);
        if (markIssues && kind == CKelvoItem::kZoneKind && id >= 0) {
            CItem *item = GetItem(id, secondaryKey);
            item->SetString(QStringLiteral("Grid.AbsoluteFileName"), QStringLiteral("/no/such/dir/wing.xyz"),
                            QString());
            item->SetGridIssue(0);
        }
        return id;
    }

    bool markIssues = false;
};

// A zone-kind item that counts the calls to clamp its ranges.
class CClampCountingItem : public CKelvoItem
{
public:
    explicit CClampCountingItem(int *clamps) : m_clamps(clamps) { SetKind(kZoneKind); }
    void ClampIndexRanges() override { ++*m_clamps; }

private:
    int *m_clamps;
};

// A simulation file laid by hand: the simulation block (a record holding
// the name, one zone "Hull" with 4 x 5 x 6 points, id 3, key 0) and a
// solver record holding only a Mach number.
// The zone's grid is the first block of gridFile; none when empty.
QByteArray HandLaidFile(const QString &gridFile = QString())
{
    CDataPack record;
    record.SetString(QStringLiteral("Name"), QStringLiteral("Hand laid"), QString());
    CZone zone;
    zone.SetItemId(3);
    zone.SetNamePart(QStringLiteral("Hull"), 0);
    zone.SetDimensions(IVector3D(4, 5, 6));
    if (!gridFile.isEmpty()) {
        zone.SetGridAbsoluteFileName(gridFile);
        zone.SetGridFileIndex(0);
    }
    QByteArray simulationBlock;
    {
        QDataStream out(&simulationBlock, QIODevice::WriteOnly);
        out << record.Save() << qint64(1);
        out << qint64(3) << qint64(0) << qint64(0) << qint64(-1) << zone.Save();
    }
    CDataPack solver;
    solver.SetDouble(QStringLiteral("Flow.Mach"), 0.7, 0.4);
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out << simulationBlock << solver.Save();
    return file;
}

// The two parts of a simulation's bytes.
void SplitFile(const QByteArray &file, QByteArray &simulationBlock, QByteArray &solverBytes)
{
    QDataStream in(file);
    in >> simulationBlock >> solverBytes;
}

QByteArray JoinFile(const QByteArray &simulationBlock, const QByteArray &solverBytes)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out << simulationBlock << solverBytes;
    return file;
}

// An output data entry of the solver on the scope, ranging up to upper.
QString AddRangedOutput(CSolver &solver, qint64 scope, const IVector3D &upper)
{
    const qint64 output = solver.AddOutput(true);
    const QString entry =
        QStringLiteral("Output.%1.Data.%2.").arg(solver.GetOutputId(output)).arg(solver.GetOutputDataId(output, 0));
    solver.SetInt64(entry + QStringLiteral("ScopeId"), scope, -1);
    solver.SetIVector3D(entry + QStringLiteral("IJKMax"), upper, IVector3D(1, 1, 1));
    return entry + QStringLiteral("IJKMax");
}
} // namespace

class TestKelvoSimulationLoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip();
    void loadIntoAnotherSimulation();
    void handLaidFile();
    void itemsClamped();
    void cutFile();
    void corruptFile_data();
    void corruptFile();
    void gridIssues_data();
    void gridIssues();

private:
    // Zones 1 and 3 (4 x 5 x 6 points) under body 2, an ellipsoid phantom 4,
    // a forcing 5, run settings and a solver output on zone 1.
    void FillSimulation(CKelvoSimulation &simulation);

    std::unique_ptr<CEnvironment> m_environment;
    CIssueMarkingSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestKelvoSimulationLoad::init()
{
    m_environment = std::make_unique<CEnvironment>();
    UiDialogRegistration::RegisterDialogs();
    m_simulation = new CIssueMarkingSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kLoadViewer});
}

void TestKelvoSimulationLoad::cleanup()
{
    DialogFactories::Register(QLatin1String(kIssuesDialogName), DialogFactory());
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

void TestKelvoSimulationLoad::FillSimulation(CKelvoSimulation &simulation)
{
    for (qint64 kind : {CKelvoItem::kZoneKind, CKelvoItem::kBodyKind, CKelvoItem::kZoneKind})
        simulation.CreateItem(kind, -1, false, -1, -1, 0);
    simulation.CreateItem(CKelvoItem::kPhantomKind, CPhantom::kEllipsoidShape, false, -1, -1, 0);
    simulation.CreateItem(CKelvoItem::kForcingKind, -1, false, -1, -1, 0);
    for (qint64 zone : {1, 3}) {
        auto *item = dynamic_cast<CKelvoItem *>(simulation.GetItem(zone, -1));
        item->SetNamePart(QStringLiteral("zone %1").arg(zone), 0);
        item->SetPosition(QStringLiteral("Left"));
        item->SetDimensions(IVector3D(4, 5, 6));
        simulation.GetItem(2, -1)->AddChild(zone, false);
    }
    dynamic_cast<CKelvoItem *>(simulation.GetItem(4, -1))->SetAnalyzeName(QStringLiteral("ell.1"));
    simulation.SetBoardCount(3);
    simulation.SetOSGroup(QStringLiteral("cfd"));
    simulation.GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 0.8, 0.4);
    AddRangedOutput(simulation.GetSolver(), 1, IVector3D(4, 5, 6));
}

void TestKelvoSimulationLoad::roundTrip()
{
    FillSimulation(*m_simulation);
    const QByteArray saved = m_simulation->Save();

    // Change the items, the record and the solver; the load brings back
    // exactly what was saved.
    m_simulation->RemoveItemsOfKind(CKelvoItem::kPhantomKind);
    m_simulation->CreateItem(CKelvoItem::kVertexKind, -1, false, -1, -1, 0);
    m_simulation->GetItem(1, -1)->SetNamePart(QStringLiteral("renamed"), 0);
    m_simulation->SetBoardCount(9);
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 2.5, 0.4);
    QVERIFY(m_simulation->Save() != saved);

    QVERIFY(m_simulation->Load(saved, 1.0));
    QCOMPARE(m_simulation->Save(), saved);
    QVERIFY(dynamic_cast<CEllipsoidPhantom *>(m_simulation->GetItem(4, -1)));
    QVERIFY(!m_simulation->GetItem(6, -1));
}

void TestKelvoSimulationLoad::loadIntoAnotherSimulation()
{
    FillSimulation(*m_simulation);
    // A range beyond zone 3's points, which the load brings into them.
    const QString clampedKey = AddRangedOutput(m_simulation->GetSolver(), 3, IVector3D(40, 2, 60));
    const QByteArray saved = m_simulation->Save();

    auto *other = new CTestKelvoSimulation;
    CShown shownOther(other, {kOtherLoadViewer});
    QVERIFY(shownOther.SimulationId() != m_shown->SimulationId());
    QVERIFY(other->Load(saved, 1.0));

    QCOMPARE(other->GetSolver().GetInt64(kSimulationIdKey, -1), shownOther.SimulationId());
    QCOMPARE(other->GetSolver().GetIVector3D(clampedKey, IVector3D(1, 1, 1)), IVector3D(4, 2, 6));
    QCOMPARE(other->GetSolver().GetDouble(QStringLiteral("Flow.Mach"), 0.4), 0.8);
    QCOMPARE(other->GetBoardCount(), qint64(3));
    QCOMPARE(other->GetOSGroup(), QStringLiteral("cfd"));
    QCOMPARE(other->GetItemCount(), 5);
    const auto *zone = dynamic_cast<const CZone *>(other->GetItem(3, -1));
    QVERIFY(zone);
    QCOMPARE(zone->GetSolverName(-1), QStringLiteral("zone3_Left"));
    QCOMPARE(dynamic_cast<const CKelvoItem *>(other->GetItem(4, -1))->GetAnalyzeName(), QStringLiteral("ell.1"));
    QCOMPARE(other->GetItem(2, -1)->GetChildIds(-1, false), (QVector<qint64>{1, 3}));
    // Every item shows in the other simulation's viewer.
    for (const CItem *item : other->GetItemsOfKind(-1))
        QVERIFY2(item->GetSelectable(kOtherLoadViewer), qPrintable(QString::number(item->GetItemId())));
}

void TestKelvoSimulationLoad::handLaidFile()
{
    QVERIFY(m_simulation->Load(HandLaidFile(), 1.0));
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Hand laid"));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const auto *zone = dynamic_cast<const CZone *>(m_simulation->GetItem(3, 0));
    QVERIFY(zone);
    QCOMPARE(zone->GetFullName(), QStringLiteral("Hull"));
    QCOMPARE(zone->GetDimensions(), IVector3D(4, 5, 6));
    QVERIFY(zone->GetSelectable(kLoadViewer));
    QCOMPARE(m_simulation->GetFreeStreamVelocity(), 0.7);
    QCOMPARE(m_simulation->GetSolver().GetInt64(kSimulationIdKey, -1), m_shown->SimulationId());
}

void TestKelvoSimulationLoad::itemsClamped()
{
    // Loaded in place (same id, kind and sub-kind), so the item that
    // counts stays the one the load asks.
    int clamps = 0;
    m_simulation->AddTestItem(std::make_unique<CClampCountingItem>(&clamps), 1);
    m_simulation->CreateItem(CKelvoItem::kBodyKind, -1, false, -1, -1, 0);
    const QByteArray saved = m_simulation->Save();
    QVERIFY(m_simulation->Load(saved, 1.0));
    QCOMPARE(clamps, 1);
    QVERIFY(!m_simulation->Load(saved.left(saved.size() - 1), 1.0));
    QCOMPARE(clamps, 1);
}

void TestKelvoSimulationLoad::cutFile()
{
    FillSimulation(*m_simulation);
    const QByteArray before = m_simulation->Save();
    const QByteArray file = HandLaidFile();
    // A refused load must not get as far as asking about grids.
    m_simulation->markIssues = true;
    CScriptedDialogRunner runner;
    CDialogRunnerScope scope(&runner);
    for (int length = 0; length < file.size(); ++length) {
        QVERIFY2(!m_simulation->Load(file.left(length), 1.0), qPrintable(QString::number(length)));
        QVERIFY2(m_simulation->Save() == before, qPrintable(QString::number(length)));
    }
    QVERIFY(runner.Transcript().isEmpty());
}

void TestKelvoSimulationLoad::corruptFile_data()
{
    QTest::addColumn<QByteArray>("file");

    QByteArray simulationBlock;
    QByteArray solverBytes;
    SplitFile(HandLaidFile(), simulationBlock, solverBytes);

    // A whole simulation with a solver record that ends early: the
    // simulation part would load, and must not.
    QTest::newRow("solver record cut")
        << JoinFile(simulationBlock, solverBytes.left(solverBytes.size() - 3));
    QTest::newRow("simulation block cut")
        << JoinFile(simulationBlock.left(simulationBlock.size() - 5), solverBytes);
    QTest::newRow("solver missing") << JoinFile(simulationBlock, QByteArray()).left(4 + simulationBlock.size());
    QByteArray hugeLength = HandLaidFile();
    hugeLength[0] = char(0x7f);
    QTest::newRow("huge simulation length") << hugeLength;
    QByteArray hugeSolverLength = HandLaidFile();
    hugeSolverLength[4 + simulationBlock.size()] = char(0x7f);
    QTest::newRow("huge solver length") << hugeSolverLength;
    QTest::newRow("solver junk") << JoinFile(simulationBlock, QByteArray("\x00\x00\x00\x09junk", 8));
}

void TestKelvoSimulationLoad::corruptFile()
{
    QFETCH(QByteArray, file);
    FillSimulation(*m_simulation);
    const QByteArray before = m_simulation->Save();
    QVERIFY(!m_simulation->Load(file, 1.0));
    QCOMPARE(m_simulation->Save(), before);
    QCOMPARE(m_simulation->GetItemCount(), 5);
}

void TestKelvoSimulationLoad::gridIssues_data()
{
    QTest::addColumn<bool>("markIssues");
    QTest::addColumn<bool>("withRunner");
    QTest::addColumn<int>("runs");

    QTest::newRow("no issues") << false << true << 0;
    QTest::newRow("issues, the user closes the dialog") << true << true << 1;
    QTest::newRow("issues in batch") << true << false << 0;
}

void TestKelvoSimulationLoad::gridIssues()
{
    QFETCH(bool, markIssues);
    QFETCH(bool, withRunner);
    QFETCH(int, runs);

    m_simulation->markIssues = markIssues;
    CScriptedDialogRunner runner;
    int shown = 0;
    for (int i = 0; i < 2; ++i)
        runner.QueueDialog([&shown](QDialog &dialog) {
            ++shown;
            dialog.close();
            return int(QDialog::Rejected);
        });
    CDialogRunnerScope scope(withRunner ? &runner : nullptr);
    // Without issues the zone's grid file is there and matches.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString gridFile;
    if (!markIssues) {
        gridFile = dir.filePath(QStringLiteral("hull.xyz"));
        SP3dVariant variant;
        variant.marker = 4;
        QVERIFY(WriteBytes(gridFile, BuildPlot3D(variant, {MakeP3dBlock(4, 5, 6, 7)})));
    }
    // A closed dialog leaves the issue where it is; the load goes on and
    // ends instead of asking again.
    QVERIFY(m_simulation->Load(HandLaidFile(gridFile), 1.0));
    QCOMPARE(shown, runs);
    CItem *zone = m_simulation->GetItem(3, 0);
    QVERIFY(zone);
    QCOMPARE(zone->GetGridIssue(), markIssues ? qint64(0) : qint64(-1));
    QVERIFY(zone->GetSelectable(kLoadViewer));
}

QTEST_MAIN(TestKelvoSimulationLoad)
#include "tst_kelvosimulationload.moc"
