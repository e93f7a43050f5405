// What the close, save, delete and edit roads ask of a Dorva simulation: the
// close question, the save bytes and their load, the data reference, the gas
// and free-stream checks, the physical time of a time code, the solver
// scopes of removed items, and editing, duplicating and transforming the
// selection in a viewer.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "core/services/process.h"
#include "modules/unstructured/unsblock.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Selecting, looking up selectables and the calls on the selection must all use this one id, which
// init() also hands to CShown.
const qint64 kRoadsViewer = 93;
const qint64 kAnyScope = CDorvaSolver::kAnyScope;
using ConstSelectableList = QList<ISelectable *>;
// A default no row uses, so that every value of a row is stored.
constexpr double kStoredAlways = -7777.0;

// QDataStream writes a QByteArray as a 4-byte length followed by its bytes, so the result is
// length, first, length, second. This is the layout saveBytes() expects, and it is why a save cut
// to 3 bytes ends inside the first length.
QByteArray TwoArrays(const QByteArray &first, const QByteArray &second)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << first << second;
    return bytes;
}

// The layout is 8 bytes of module id, then two strings, which QDataStream writes as a 4-byte byte
// count and UTF-16 text. The rows of dataReference_data() rely on this when they cut at 8 bytes or
// drop the last 2.
QByteArray Reference(qint64 moduleId, const QString &path, const QString &directory)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << moduleId << path << directory;
    return bytes;
}
} // namespace

// One simulation with two blocks is built anew by init() for each test and shown in one viewer.
// The tests reach it through m_simulation and the two ids in m_blocks. A test function with a
// _data partner runs once per row, and init() and cleanup() run around every row, so a state
// changed by hand in one row does not reach the next.
class TestDorvaRoads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void confirmClose_data();
    void confirmClose();
    void saveBytes();
    void loadRefusesCutBytes();
    void dataReference_data();
    void dataReference();
    void setDirectory();
    void icon();
    void gasProperties_data();
    void gasProperties();
    void freeStream_data();
    void freeStream();
    void physicalTime_data();
    void physicalTime();
    void removedItemsLeaveScopes_data();
    void removedItemsLeaveScopes();
    void activateSelection_data();
    void activateSelection();
    void duplicateSelection();
    void transformSelection();

private:
    // Gives null when the item is gone or is not a CUnsBlock, and the callers use the result
    // unchecked. Once a block has been removed, ask GetItem() directly, as
    // removedItemsLeaveScopes() does.
    CUnsBlock *Block(int n) const { return dynamic_cast<CUnsBlock *>(m_simulation->GetItem(m_blocks[n], -1)); }
    // Relies on init() having called CreateSelectables() for both blocks.
    ISelectable *BlockSelectable(int n) const { return Block(n)->GetSelectable(kRoadsViewer); }
    void Select(const ConstSelectableList &list) const
    {
        Registry()->SetSelected(kRoadsViewer, m_simulation->GetSimulationId(), list);
    }
    void SetBlockScopes();

    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Created with new in init() and handed to m_shown. cleanup() resets m_shown and then sets
    // this pointer to null without a delete.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    // Item ids in order of creation; block 1 is the one shifted along x.
    qint64 m_blocks[2] = {-1, -1};
};

void TestDorvaRoads::init()
{
    // QSignalSpy keeps signal arguments as QVariant, so the list type must be registered before
    // activateSelection() can read it back.
    qRegisterMetaType<QList<ISelectable *>>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestDorvaSimulation;
    m_simulation->SetName(QStringLiteral("Nozzle"));
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kRoadsViewer});
    // Block 0 keeps the box where BoxZone() puts it, and block 1 is moved by 3.0 in x, which gives
    // the two blocks different grids.
    for (int n = 0; n < 2; ++n) {
        SZone zone = BoxZone();
        for (DVector3D &p : zone.points)
            p.x += 3.0 * n;
        const QString path = m_dir->filePath(QStringLiteral("block%1.cgns").arg(n));
        // The grid file is written before the block is given its path and registers the grid.
        QVERIFY(WriteCgns(path, {zone}));
        m_blocks[n] = m_simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
        CUnsBlock *block = Block(n);
        block->SetGridAbsoluteFileName(path);
        block->RegisterGrid();
        block->AddBC(QStringLiteral("wall"), 0, false);
        block->CreateSelectables(-1);
    }
    m_environment.prompt.ClearTranscript();
}

void TestDorvaRoads::cleanup()
{
    // confirmClose() sets the process to Running by hand and no program stands behind it, so the
    // state has to be put back by hand as well before the simulation goes.
    if (CProcess *process = CSimulationManager::Instance()->GetProcess(m_shown->SimulationId()))
        process->SetState(QProcess::NotRunning);
    // The simulation is let go before the temporary directory that holds its grid files.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

void TestDorvaRoads::confirmClose_data()
{
    // All four combinations of the two flags are covered. An empty question means that there is
    // nothing to ask, and the row with both flags expects one text that names the unsaved data as
    // well as the run.
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("question");

    QTest::newRow("unchanged, idle") << false << false << QString();
    QTest::newRow("unchanged, running")
        << false << true << QStringLiteral("Closing simulation 'Nozzle' will terminate its run. Continue?");
    QTest::newRow("changed, running") << true << true
                                      << QStringLiteral("Simulation 'Nozzle' data is not saved. Closing the simulation "
                                                        "will also terminate its run. Continue?");
    QTest::newRow("changed, idle") << true << false
                                   << QStringLiteral("Simulation 'Nozzle' data is not saved. Continue?");
}

void TestDorvaRoads::confirmClose()
{
    QFETCH(bool, changed);
    QFETCH(bool, running);
    QFETCH(QString, question);
    // The baseline is taken before the Mach number is set, so the saved bytes equal the current
    // ones in the unchanged rows and differ in the others.
    m_simulation->SetSavedBytes(m_simulation->Save());
    // A change of the solver record alone counts.
    if (changed)
        m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 2.5, 0.4);
    // Setting the state is enough here; no solver is started.
    if (running)
        CSimulationManager::Instance()->GetProcess(m_shown->SimulationId())->SetState(QProcess::Running);
    // ConfirmClose() returns its question as text, so no button has to be queued for it.
    QCOMPARE(m_simulation->ConfirmClose(), question);
}

void TestDorvaRoads::saveBytes()
{
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 2.5, 0.4);
    const QByteArray bytes = m_simulation->Save();
    // The qualified call takes the base class's record, which is the first of the two arrays; the
    // solver's own save is the second.
    QCOMPARE(bytes, TwoArrays(m_simulation->ISimulation::Save(), m_simulation->GetSolver().Save()));

    CTestDorvaSimulation copy;
    QVERIFY(copy.Load(bytes, -1.0));
    // The items and the name come from the first array and the Mach number from the second, so
    // these three checks together show that both halves were read.
    QCOMPARE(copy.GetItemCount(), 2);
    QCOMPARE(copy.GetName(), QStringLiteral("Nozzle"));
    QCOMPARE(copy.GetSolver().GetMach(), 2.5);
}

void TestDorvaRoads::loadRefusesCutBytes()
{
    // A value that the fresh copy does not have, so a load that got as far as the solver would
    // show in the last check.
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 2.5, 0.4);
    const QByteArray bytes = m_simulation->Save();
    CTestDorvaSimulation copy;
    copy.SetName(QStringLiteral("Untouched"));
    // The cuts leave nothing at all, a part of the first length, half of the bytes, and everything
    // but the final byte. The same copy is used for every cut, so what a refused load left behind
    // would still be there at the end.
    for (const int size : {0, 3, bytes.size() / 2, bytes.size() - 1})
        QVERIFY2(!copy.Load(bytes.left(size), -1.0), qPrintable(QString::number(size)));
    // The plain record layout of other kinds is refused too.
    QVERIFY(!copy.Load(m_simulation->ISimulation::Save(), -1.0));
    // A refused load must leave the simulation as it was: name, items and solver.
    QCOMPARE(copy.GetName(), QStringLiteral("Untouched"));
    QCOMPARE(copy.GetItemCount(), 0);
    QVERIFY(copy.GetSolver().GetMach() != 2.5);
}

void TestDorvaRoads::dataReference_data()
{
    // The first row is the full match; the next three change one field each, and the rest are too
    // short to hold all three.
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<bool>("matches");

    const QString path = QStringLiteral("/cases/nozzle.dsim");
    const QString directory = QStringLiteral("/cases/nozzle");
    const QByteArray own = Reference(CDorvaSimulation::kDorvaModuleId, path, directory);
    QTest::newRow("own") << own << true;
    QTest::newRow("another module") << Reference(7, path, directory) << false;
    QTest::newRow("another path") << Reference(CDorvaSimulation::kDorvaModuleId, path + QLatin1Char('x'), directory)
                                  << false;
    QTest::newRow("another directory")
        << Reference(CDorvaSimulation::kDorvaModuleId, path, directory + QLatin1Char('x')) << false;
    // Two bytes are one UTF-16 character, so the directory's stored length promises more than what
    // follows.
    QTest::newRow("cut in the directory") << own.left(own.size() - 2) << false;
    // The id takes exactly 8 bytes, so it reads correctly and the path is then missing.
    QTest::newRow("module id only") << own.left(8) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDorvaRoads::dataReference()
{
    QFETCH(QByteArray, reference);
    QFETCH(bool, matches);
    m_simulation->SetFilePath(QStringLiteral("/cases/nozzle.dsim"));
    m_simulation->SetDirectory(QStringLiteral("/cases/nozzle"));
    // The bytes are compared with a reference built by hand, because a round trip alone would not
    // notice a change of layout.
    QCOMPARE(m_simulation->WriteDataReference(), Reference(CDorvaSimulation::kDorvaModuleId,
                                                           QStringLiteral("/cases/nozzle.dsim"),
                                                           QStringLiteral("/cases/nozzle")));
    QVERIFY(m_simulation->MatchesDataReference(m_simulation->WriteDataReference()));
    QCOMPARE(m_simulation->MatchesDataReference(reference), matches);
}

// The default "-" tells a missing key from a stored empty text: after an empty directory is set,
// reading gives "-" back, so no empty entry remains.
void TestDorvaRoads::setDirectory()
{
    m_simulation->SetDirectory(QStringLiteral("/cases/a"));
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QStringLiteral("-")), QStringLiteral("/cases/a"));
    m_simulation->SetDirectory(QString());
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QStringLiteral("-")), QStringLiteral("-"));
}

void TestDorvaRoads::icon()
{
    QVERIFY(!m_simulation->GetIcon().isNull());
}

void TestDorvaRoads::gasProperties_data()
{
    // The rows mark exclusive bounds: gamma must lie above 1 and below 100, and R above 0 and
    // below 100000. So 1.0 and 100.0 are lacking, while an R of 99999.0 still passes. One value
    // out of range is enough.
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("r");
    QTest::addColumn<bool>("lacking");

    QTest::newRow("defaults") << 999999.0 << 999999.0 << true;
    QTest::newRow("air") << 1.4 << 287.0 << false;
    QTest::newRow("gamma 1") << 1.0 << 287.0 << true;
    QTest::newRow("gamma 100") << 100.0 << 287.0 << true;
    QTest::newRow("R 0") << 1.4 << 0.0 << true;
    QTest::newRow("R 100000") << 1.4 << 100000.0 << true;
    QTest::newRow("R just below the bound") << 1.4 << 99999.0 << false;
}

void TestDorvaRoads::gasProperties()
{
    QFETCH(double, gamma);
    QFETCH(double, r);
    QFETCH(bool, lacking);
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Gamma"), gamma, kStoredAlways);
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.R"), r, kStoredAlways);
    // True means that usable gas values are still lacking, not that they are present.
    QCOMPARE(m_simulation->IsGasPropertySeeded(), lacking);
}

void TestDorvaRoads::freeStream_data()
{
    // Pressure and temperature must both be positive, while of velocity and Mach number one is
    // enough. With a velocity of 0 and Mach 0.8 nothing is lacking; with both at 0 the speed is.
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("mach");
    QTest::addColumn<bool>("lacking");

    QTest::newRow("Mach only") << 101325.0 << 288.0 << 0.0 << 0.8 << false;
    QTest::newRow("velocity only") << 101325.0 << 288.0 << 120.0 << 0.0 << false;
    QTest::newRow("no speed") << 101325.0 << 288.0 << 0.0 << 0.0 << true;
    QTest::newRow("no pressure") << 0.0 << 288.0 << 120.0 << 0.8 << true;
    QTest::newRow("negative temperature") << 101325.0 << -1.0 << 120.0 << 0.8 << true;
}

void TestDorvaRoads::freeStream()
{
    QFETCH(double, pressure);
    QFETCH(double, temperature);
    QFETCH(double, velocity);
    QFETCH(double, mach);
    QFETCH(bool, lacking);
    // A reference is needed here: values set on a copy would not reach the simulation that is
    // asked below.
    CDorvaSolver &solver = m_simulation->GetSolver();
    solver.SetDouble(QStringLiteral("Flow.Pressure"), pressure, kStoredAlways);
    solver.SetDouble(QStringLiteral("Flow.Temperature"), temperature, kStoredAlways);
    solver.SetDouble(QStringLiteral("Flow.Velocity"), velocity, kStoredAlways);
    solver.SetDouble(QStringLiteral("Flow.Mach"), mach, kStoredAlways);
    QCOMPARE(m_simulation->IsFreeStreamSeeded(), lacking);
}

void TestDorvaRoads::physicalTime_data()
{
    // With a positive step the time is code times step: 40 * 0.5 = 20, and 40 * 0.1 = 4 with the
    // default step.
    QTest::addColumn<double>("timeStep");
    QTest::addColumn<double>("code");
    QTest::addColumn<double>("time");

    QTest::newRow("step 0.5") << 0.5 << 40.0 << 20.0;
    QTest::newRow("default step") << -99.0 << 40.0 << 4.0;
    // Without a positive step, the times the results carried.
    QTest::newRow("step 0") << 0.0 << 40.0 << 7.5;
    QTest::newRow("negative step") << -0.1 << 20.0 << 2.5;
}

void TestDorvaRoads::physicalTime()
{
    QFETCH(double, timeStep);
    QFETCH(double, code);
    QFETCH(double, time);
    // The carried times are chosen to differ from the computed ones: code 40 carries 7.5, where
    // the steps in the rows give 20 or 4. The result therefore shows which source was used.
    m_simulation->AddTimeStep(2.5, 20);
    m_simulation->AddTimeStep(7.5, 40);
    // -99: the key is left out (set to its default) and the default 0.1 holds.
    if (timeStep != -99.0)
        m_simulation->GetSolver().SetDouble(QStringLiteral("Steps.TimeStep"), timeStep, -99.0);
    else
        m_simulation->GetSolver().SetDouble(QStringLiteral("Steps.TimeStep"), -99.0, -99.0);
    // QCOMPARE compares doubles with a tolerance, so rounding in 40 * 0.1 does no harm.
    QCOMPARE(m_simulation->GetSolutionTime(code), time);
}

void TestDorvaRoads::SetBlockScopes()
{
    CDorvaSolver &solver = m_simulation->GetSolver();
    solver.SetString(QStringLiteral("Log.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetLogParameterList(0, {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")});
    // A scope is a section, an item id and an index within the item. Block 0 has two scopes in
    // different sections and block 1 has one, so removing block 0 must take out two and leave one.
    solver.SetLogScopeInfoList(0, {IVector3D(CDorvaSolver::Section_Blocks, m_blocks[0], kAnyScope),
                                   IVector3D(CDorvaSolver::Section_BoundaryConditions, m_blocks[0], 1),
                                   IVector3D(CDorvaSolver::Section_Blocks, m_blocks[1], kAnyScope)});
}

void TestDorvaRoads::removedItemsLeaveScopes_data()
{
    // The row's text picks the call in the test; all three roads must clean the scopes.
    QTest::addColumn<QString>("road");

    QTest::newRow("remove one") << QStringLiteral("remove");
    QTest::newRow("delete the selection") << QStringLiteral("delete");
    QTest::newRow("remove every item") << QStringLiteral("all");
}

void TestDorvaRoads::removedItemsLeaveScopes()
{
    QFETCH(QString, road);
    SetBlockScopes();
    if (road == QLatin1String("remove")) {
        m_simulation->RemoveItem(m_blocks[0], -1);
    } else if (road == QLatin1String("delete")) {
        Select({BlockSelectable(0)});
        // The answer is queued before the call, since DeleteSelection() asks while it runs.
        m_environment.prompt.QueueButton(PromptButton_Yes);
        m_simulation->DeleteSelection(kRoadsViewer);
    } else {
        // Kind -1 stands for every kind here, so both blocks go.
        m_simulation->RemoveItemsOfKind(-1);
    }
    const QVector<IVector3D> left = m_simulation->GetSolver().GetLogScopeInfoList(0);
    if (road == QLatin1String("all")) {
        QVERIFY(left.isEmpty());
    } else {
        QCOMPARE(m_simulation->GetItem(m_blocks[0], -1), nullptr);
        // The boundary condition scope of block 0 must go along with its block scope, and the
        // scope of block 1 must stay untouched.
        QCOMPARE(left, QVector<IVector3D>{IVector3D(CDorvaSolver::Section_Blocks, m_blocks[1], kAnyScope)});
    }
}

void TestDorvaRoads::activateSelection_data()
{
    // Exactly one selected object is opened; none or two give no signal.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("opened");

    QTest::newRow("none") << QList<int>{} << false;
    QTest::newRow("one block") << QList<int>{1} << true;
    QTest::newRow("two blocks") << QList<int>{0, 1} << false;
}

void TestDorvaRoads::activateSelection()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, opened);
    ConstSelectableList list;
    for (int n : selected)
        list << BlockSelectable(n);
    Select(list);
    // The signal is overloaded, so the wanted signature is named. The spy is set up after Select()
    // and so counts what the activation alone sends.
    QSignalSpy doubleClicks(Registry(), QOverload<const QList<ISelectable *> &>::of(
                                            &CSelectableManager::SignalSelectableDoubleClicked));
    const int undoBefore = m_simulation->GetUndoCount();
    m_simulation->ActivateSelection(kRoadsViewer);
    QCOMPARE(doubleClicks.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(doubleClicks.first().first().value<QList<ISelectable *>>(), list);
    // Opening is not an edit and must not add an undo step.
    QCOMPARE(m_simulation->GetUndoCount(), undoBefore);
}

void TestDorvaRoads::duplicateSelection()
{
    // The display type is changed first and then read back, so that the copy is compared with what
    // the block really shows.
    BlockSelectable(1)->SetDisplayType(1, false);
    const int shownType = BlockSelectable(1)->GetDisplayType();
    Select({BlockSelectable(1)});
    m_simulation->DuplicateSelection(kRoadsViewer);

    QCOMPARE(m_simulation->GetItemCount(), 3);
    // The copy is expected last in the list; the next check makes sure that it is neither of the
    // originals.
    const qint64 copyId = m_simulation->GetItemIdsOfKind(CDorvaSimulation::kBlockKind).last();
    QVERIFY(copyId != m_blocks[0] && copyId != m_blocks[1]);
    auto *copy = dynamic_cast<CUnsBlock *>(m_simulation->GetItem(copyId, -1));
    QVERIFY(copy);
    QCOMPARE(copy->GetParentId(), qint64(-1));
    QCOMPARE(copy->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()),
             Block(1)->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()));
    // The test does not create selectables for the copy, so duplicating must have done it.
    QVERIFY(copy->GetSelectable(kRoadsViewer));
    QCOMPARE(copy->GetSelectable(kRoadsViewer)->GetDisplayType(), shownType);

    // Nothing selected: nothing duplicated.
    Select({});
    m_simulation->DuplicateSelection(kRoadsViewer);
    QCOMPARE(m_simulation->GetItemCount(), 3);
}

void TestDorvaRoads::transformSelection()
{
    // With compose, two calls of 5 give 10 in x. If the repeated entry were moved once per
    // mention, the result would be 20.
    DMatrix4x4 shift;
    shift.Translate(DVector3D(5.0, 0.0, 0.0));
    // The block's selectable twice: one item, moved once per call.
    ConstSelectableList subjects{BlockSelectable(0), BlockSelectable(0)};
    m_simulation->TransformSelection(subjects, STransform(shift), true);
    m_simulation->TransformSelection(subjects, STransform(shift), true);
    DMatrix4x4 twice;
    twice.Translate(DVector3D(10.0, 0.0, 0.0));
    QCOMPARE(Block(0)->GetGridTransform(), twice);
    // Block 1 is not among the subjects and must keep its identity transform.
    QVERIFY(Block(1)->GetGridTransform().IsIdentity());

    // Without compose the transform replaces the one the block had.
    m_simulation->TransformSelection(subjects, STransform(shift), false);
    // The result is 5, not 15: the earlier 10 is dropped.
    QCOMPARE(Block(0)->GetGridTransform(), shift);
}

QTEST_MAIN(TestDorvaRoads)
#include "tst_dorvaroads.moc"
