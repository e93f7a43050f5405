// The Fenro simulation as a document: a new one, its item factory, its
// bytes and their load, the free-stream answers from its record, the time
// of a time code, and the requests of removed blocks leaving its record.

#include "../unstructured/unsfixture.h"

#include "modules/fenro/fenrologitem.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrounsblock.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
using namespace UnsFixture;

// Viewer of the fixture's own simulation. Tests that show a second simulation pass this number
// plus 1, 2 or 3, so the two never share a viewer while both are shown.
const qint64 kFenroSimulationViewer = 131;
const qint64 kFenroSimulationAny = CFenroSolver::kAnyScope;

// A default no row uses, so that every value of a row is stored.
constexpr double kFenroStoredAlways = -7777.0;

// Kind -1 asks for items of all kinds, and the ids come back in list order. The factory test
// relies on both: it expects a log among the blocks, and an item inserted at index 1 to be second.
QVector<qint64> FenroItemIds(const ISimulation &simulation)
{
    QVector<qint64> ids;
    for (const CItem *item : simulation.GetItemsOfKind(-1))
        ids.append(item->GetItemId());
    return ids;
}

// An item whose destructor notes how many items its simulation still lists
// and what the solver record's log still requests.
class CFenroNotingBlock : public CFenroUnsBlock
{
public:
    // The block keeps its own pointers to the two lists. When the simulation itself is destroyed,
    // its derived part is gone before the base destructors delete the items, so the lists could
    // not be reached through it then. Nothing here is owned: the simulation and both lists must
    // outlive the block.
    CFenroNotingBlock(const CFenroSimulation *simulation, QVector<int> *itemsSeen, QVector<int> *requestsSeen)
        : m_simulation(simulation), m_itemsSeen(itemsSeen), m_requestsSeen(requestsSeen)
    {
    }
    ~CFenroNotingBlock() override
    {
        // One entry is appended per deleted block, in the order of deletion, so entry n of both
        // lists describes the same moment: the state as block n goes.
        m_itemsSeen->append(m_simulation->GetItemCount());
        m_requestsSeen->append(m_simulation->GetSolver().GetLogParameterList(0).size());
    }

private:
    const CFenroSimulation *m_simulation;
    QVector<int> *m_itemsSeen;
    QVector<int> *m_requestsSeen;
};

// A Fenro simulation whose blocks note their own deletion in the lists the
// test keeps.
class CFenroNotingSimulation : public CFenroSimulation
{
public:
    CFenroNotingSimulation(QVector<int> *itemsSeen, QVector<int> *requestsSeen)
        : m_itemsSeen(itemsSeen), m_requestsSeen(requestsSeen)
    {
    }

protected:
    // The simulation's factory step, replaced for blocks alone. Items made through CreateItem pass
    // here, so the tests need no other hook to learn when a block dies.
    CItem *NewItem(qint64 kind) const override
    {
        // Other kinds stay ordinary items and leave no note. That is why a simulation with two
        // blocks and a log still expects exactly two entries.
        if (kind != kBlockKind)
            return CFenroSimulation::NewItem(kind);
        return new CFenroNotingBlock(this, m_itemsSeen, m_requestsSeen);
    }

private:
    QVector<int> *m_itemsSeen;
    QVector<int> *m_requestsSeen;
};

// Log 0 requests "a" for block 1, "b" for BC 2 of block 1, "c" for block 2
// and "d" for every block; output 0 the same.
void SetFenroBlockRequests(CFenroSolver &solver)
{
    // Names and scopes are parallel lists paired by index. Whoever drops a request has to drop the
    // same index from both.
    const QStringList names{"a", "b", "c", "d"};
    // The first number is 0 for a block request and 1 for a boundary condition request, the second
    // is the block id, the third the BC id. So {1, 1, 2} is BC 2 of block 1, and the wildcard as
    // block id makes the last row outlive each single block.
    const QVector<IVector3D> scopes{{0, 1, kFenroSimulationAny},
                                    {1, 1, 2},
                                    {0, 2, kFenroSimulationAny},
                                    {0, kFenroSimulationAny, kFenroSimulationAny}};
    solver.SetLogParameterList(0, names);
    solver.SetLogScopeInfoList(0, scopes);
    // The output list gets the same rows because a removed block has to leave both lists; a
    // cleanup that handled the log alone would pass without this.
    solver.SetOutputParameterList(0, names);
    solver.SetOutputScopeInfoList(0, scopes);
}

// Builds the layout that saveAndLoad expects of a saved simulation: the base class's bytes, then
// the solver record's. QDataStream puts a length before each array, so a corrupt half can be
// paired with a good one and the reader still finds where the second begins.
QByteArray FenroTwoArrays(const QByteArray &first, const QByteArray &second)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << first << second;
    return bytes;
}
} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so no row
// sees items or stored keys of the row before. Tests about registration, viewers or ids use the
// shown m_simulation; those that need just the record make a local simulation that is never
// registered.
class TestFenroSimulation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newSimulation();
    void factory_data();
    void factory();
    void saveAndLoad();
    void loadRefusesCutOrCorruptBytes();
    void flowAnswers_data();
    void flowAnswers();
    void physicalTime_data();
    void physicalTime();
    void removedBlockRequests_data();
    void removedBlockRequests();
    void removeItemsOfKindCleansFirst();
    void deleteAllItemsEmptiesTheListFirst();
    void destructorLeavesTheRecord();
    void logItemReadsItsTable();

private:
    // Shared by all tests of the run, unlike the members below, so init has to clear its prompt
    // transcript.
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed once init has handed it to m_shown. Nothing in this class deletes it, and it must
    // not be used after m_shown is reset.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestFenroSimulation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CFenroSimulation;
    // Showing the simulation registers it with the manager, which gives it its id, and gives its
    // items a viewer to be selectable in.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroSimulationViewer});
    m_environment.prompt.ClearTranscript();
}

void TestFenroSimulation::cleanup()
{
    // Tears down in the reverse order of init; the pointer is cleared right after the object that
    // held the simulation is gone.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

// Checks the defaults of a simulation made without the manager, then that its id reaches the
// solver record.
void TestFenroSimulation::newSimulation()
{
    CFenroSimulation made;
    QCOMPARE(made.GetName(), QStringLiteral("Fenro"));
    QCOMPARE(made.GetModuleId(), qint64(3));
    QCOMPARE(made.GetItemCount(), 0);
    QVERIFY(!made.HasLoadedResults());
    QVERIFY(!made.IsContinueRun());
    QCOMPARE(made.GetSolver().GetMaterialName(0), QStringLiteral("Material 1"));
    QCOMPARE(made.GetSolver().GetLogName(0), QStringLiteral("convergence"));
    made.SetSimulationId(7);
    // The fallback -5 is neither the id just set nor the manager's, so a key that was never
    // written fails the comparison instead of passing by chance.
    QCOMPARE(made.GetSolver().GetInt64(QStringLiteral("#SimulationId"), -5), qint64(7));
    // Registering gives the manager's id.
    QCOMPARE(m_simulation->GetSolver().GetInt64(QStringLiteral("#SimulationId"), -5),
             m_simulation->GetSimulationId());
}

// An index of -1 appends and an id of -1 lets the simulation choose. The column "made" is the id
// CreateItem must return, -1 when it makes nothing.
void TestFenroSimulation::factory_data()
{
    QTest::addColumn<QVector<qint64>>("present");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("made");
    QTest::addColumn<QVector<qint64>>("after");
    QTest::newRow("kind 2: nothing") << QVector<qint64>() << qint64(2) << -1 << qint64(-1) << qint64(-1)
                                     << QVector<qint64>();
    QTest::newRow("first block: id 1") << QVector<qint64>() << qint64(0) << -1 << qint64(-1) << qint64(1)
                                       << QVector<qint64>{1};
    // With 1 and 5 present the new id is 6, not the free 2: ids continue after the last one and
    // gaps are not filled.
    QTest::newRow("log after the last") << QVector<qint64>{1, 5} << qint64(1) << -1 << qint64(-1) << qint64(6)
                                        << QVector<qint64>{1, 5, 6};
    // Index 1 puts id 3 between 1 and 5, which shows that a given id and a given place are both
    // honoured.
    QTest::newRow("given id and place") << QVector<qint64>{1, 5} << qint64(0) << 1 << qint64(3) << qint64(3)
                                        << QVector<qint64>{1, 3, 5};
}

void TestFenroSimulation::factory()
{
    QFETCH(QVector<qint64>, present);
    QFETCH(qint64, kind);
    QFETCH(int, index);
    QFETCH(qint64, id);
    QFETCH(qint64, made);
    QFETCH(QVector<qint64>, after);
    for (const qint64 itemId : present)
        QCOMPARE(m_simulation->CreateItem(0, -1, false, -1, itemId, 0), itemId);
    QCOMPARE(m_simulation->CreateItem(kind, -1, true, index, id, 4), made);
    QCOMPARE(FenroItemIds(*m_simulation), after);
    // Nothing was made, so there is no item to look up; the comparison of the list above has
    // already shown that it is unchanged.
    if (made == -1)
        return;
    // The item carries secondary key 4, yet is found with -1: as a key, -1 matches whatever key
    // the item has.
    CItem *item = m_simulation->GetItem(made, -1);
    QCOMPARE(item->GetKind(), kind);
    QCOMPARE(item->GetSecondaryKey(), qint64(4));
    QCOMPARE(item->GetSimulationId(), m_simulation->GetSimulationId());
    // Comparing the cast with the kind checks both directions at once: kind 0 must be a block and
    // kind 1 must not be one. The next line does the same for logs.
    QCOMPARE(dynamic_cast<CFenroUnsBlock *>(item) != nullptr, kind == 0);
    QCOMPARE(dynamic_cast<CFenroLogItem *>(item) != nullptr, kind == 1);
    QVERIFY(item->GetSelectable(kFenroSimulationViewer));
}

// Saves a simulation with one block and two changed record values, checks the layout of the bytes,
// and loads them into a second simulation shown in its own viewer.
void TestFenroSimulation::saveAndLoad()
{
    const qint64 block = m_simulation->CreateItem(0, -1, false, -1, -1, 0);
    m_simulation->GetItem(block, -1)->SetNamePart(QStringLiteral("b1"), 0);
    // The third argument is the default: a value equal to it is not kept in the record. 5.0e4
    // differs from 101325, so the key is stored and has something to carry through the bytes.
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Pressure"), 5.0e4, 101325.0);
    m_simulation->GetSolver().SetMaterialName(0, QStringLiteral("carbon"));
    const QByteArray bytes = m_simulation->Save();
    // The qualified call runs the base class's Save and not the override, which gives the first of
    // the two arrays on its own.
    QCOMPARE(bytes, FenroTwoArrays(m_simulation->ISimulation::Save(), m_simulation->GetSolver().Save()));

    auto *copy = new CFenroSimulation;
    const CShown shown(copy, {kFenroSimulationViewer + 1});
    // The ids have to differ, otherwise the check of the record's id below could not tell the
    // loader's id from the one that came with the bytes.
    QVERIFY(copy->GetSimulationId() != m_simulation->GetSimulationId());
    QVERIFY(copy->Load(bytes, 1.0));
    QCOMPARE(copy->GetItemCount(), 1);
    QVERIFY(dynamic_cast<CFenroUnsBlock *>(copy->GetItem(block, -1)));
    QCOMPARE(copy->GetItem(block, -1)->GetNamePart(0), QStringLiteral("b1"));
    // Read with 0.0 as fallback, so a lost key shows as 0 and not as a plausible pressure.
    QCOMPARE(copy->GetSolver().GetDouble(QStringLiteral("Flow.Pressure"), 0.0), 5.0e4);
    QCOMPARE(copy->GetSolver().GetMaterialName(0), QStringLiteral("carbon"));
    // The loaded record names the simulation that loaded it.
    QCOMPARE(copy->GetSolver().GetInt64(QStringLiteral("#SimulationId"), -5), copy->GetSimulationId());
    // A block without its grid file in a run that cannot ask: loaded, told
    // in the debug log, no dialog.
    QVERIFY(m_environment.prompt.Transcript().isEmpty());
}

// A refused load must leave the target as it was. The copy first gets a temperature of its own, so
// its record has content that a partial load would disturb.
void TestFenroSimulation::loadRefusesCutOrCorruptBytes()
{
    m_simulation->CreateItem(0, -1, false, -1, -1, 0);
    m_simulation->GetSolver().SetDouble(QStringLiteral("Flow.Pressure"), 5.0e4, 101325.0);
    const QByteArray bytes = m_simulation->Save();
    CFenroSimulation copy;
    copy.GetSolver().SetDouble(QStringLiteral("Flow.Temperature"), 300.0, 288.0);
    const QByteArray solverBefore = copy.GetSolver().Save();
    // Size 0 has no data, 3 ends inside the first array's four-byte length, half cuts the content,
    // and one byte short loses just the end of the second array.
    for (const int size : {0, 3, bytes.size() / 2, bytes.size() - 1})
        QVERIFY2(!copy.Load(bytes.left(size), 1.0), qPrintable(QString::number(size)));
    QVERIFY(!copy.Load(FenroTwoArrays(QByteArray("not a record"), m_simulation->GetSolver().Save()), 1.0));
    // Here the first array is good and holds a block, and just the second fails. The copy must
    // still end with no items, so the items may not stay in place when the record is refused.
    QVERIFY(!copy.Load(FenroTwoArrays(m_simulation->ISimulation::Save(), QByteArray("not a record")), 1.0));
    QCOMPARE(copy.GetSolver().Save(), solverBefore);
    QCOMPARE(copy.GetItemCount(), 0);
}

// Two rules differ on missing keys. The gas counts as seeded when gamma or R is absent or
// unusable; the stream counts as seeded when a stored value had to be replaced, not when it is
// simply absent.
void TestFenroSimulation::flowAnswers_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("gasConstant");
    QTest::addColumn<bool>("gasSeeded");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("velocity");
    QTest::addColumn<bool>("streamSeeded");

    // Speed of sound at the fallbacks gamma 1.4, R 287.22 and 288 K: the root of about 115807,
    // near 340.3 m/s. The fallback Mach number 0.4 makes the velocity about 136.1 m/s.
    const double air = std::sqrt(1.4 * 287.22 * 288.0);
    // A gamma of 1.0 is replaced by 1.4 while the given R of 300 is kept, so the velocity is 0.4
    // times the root of 120960, about 139.1.
    QTest::newRow("gamma 1.0 falls back") << QStringList{"Flow.Gamma", "Flow.R"} << QVector<double>{1.0, 300.0}
                                          << 1.4 << 300.0 << true << 101325.0 << 101325.0 / (300.0 * 288.0)
                                          << 0.4 * std::sqrt(1.4 * 300.0 * 288.0) << false;
    QTest::newRow("gamma 1.3 kept") << QStringList{"Flow.Gamma", "Flow.R"} << QVector<double>{1.3, 300.0} << 1.3
                                    << 300.0 << false << 101325.0 << 101325.0 / (300.0 * 288.0)
                                    << 0.4 * std::sqrt(1.3 * 300.0 * 288.0) << false;
    QTest::newRow("no gamma or R") << QStringList() << QVector<double>() << 1.4 << 287.22 << true << 101325.0
                                   << 101325.0 / (287.22 * 288.0) << 0.4 * air << false;
    // Zeros that are stored are replaced by the same numbers as in the row above, but here the
    // stream counts as seeded.
    QTest::newRow("velocity and Mach 0") << QStringList{"Flow.Velocity", "Flow.Mach"} << QVector<double>{0.0, 0.0}
                                         << 1.4 << 287.22 << true << 101325.0 << 101325.0 / (287.22 * 288.0)
                                         << 0.4 * air << true;
    // A positive velocity is answered as it stands; no Mach number or speed of sound enters.
    QTest::newRow("a velocity") << QStringList{"Flow.Velocity"} << QVector<double>{120.0} << 1.4 << 287.22 << true
                                << 101325.0 << 101325.0 / (287.22 * 288.0) << 120.0 << false;
    QTest::newRow("temperature -5") << QStringList{"Flow.Temperature"} << QVector<double>{-5.0} << 1.4 << 287.22
                                    << true << 101325.0 << 101325.0 / (287.22 * 288.0) << 0.4 * air << true;
    QTest::newRow("pressure 0") << QStringList{"Flow.Pressure"} << QVector<double>{0.0} << 1.4 << 287.22 << true
                                << 101325.0 << 101325.0 / (287.22 * 288.0) << 0.4 * air << true;
    // Density and velocity follow the stored state: 50000 / (287.22 * 250) is about 0.696, and 0.4
    // times the root of 100527 is about 126.8.
    QTest::newRow("a pressure and temperature")
        << QStringList{"Flow.Pressure", "Flow.Temperature"} << QVector<double>{5.0e4, 250.0} << 1.4 << 287.22 << true
        << 5.0e4 << 5.0e4 / (287.22 * 250.0) << 0.4 * std::sqrt(1.4 * 287.22 * 250.0) << false;
}

void TestFenroSimulation::flowAnswers()
{
    QFETCH(QStringList, keys);
    QFETCH(QVector<double>, values);
    QFETCH(double, gamma);
    QFETCH(double, gasConstant);
    QFETCH(bool, gasSeeded);
    QFETCH(double, pressure);
    QFETCH(double, density);
    QFETCH(double, velocity);
    QFETCH(bool, streamSeeded);

    CFenroSimulation simulation;
    // The unused default forces even values such as 0.0 and 1.0 into the record, so the rows test
    // a bad stored value and not a missing one.
    for (int n = 0; n < keys.size(); ++n)
        simulation.GetSolver().SetDouble(keys.at(n), values.at(n), kFenroStoredAlways);
    QCOMPARE(simulation.GetGamma(), gamma);
    QCOMPARE(simulation.GetGasConstant(), gasConstant);
    QCOMPARE(simulation.IsGasPropertySeeded(), gasSeeded);
    QCOMPARE(simulation.GetFreeStreamPressure(), pressure);
    QCOMPARE(simulation.GetFreeStreamDensity(), density);
    QCOMPARE(simulation.GetFreeStreamVelocity(), velocity);
    QCOMPARE(simulation.IsFreeStreamSeeded(), streamSeeded);
}

// With a positive step the time is code times step: 250 * 0.002 = 0.5 and 30 * 0.1 = 3.0.
void TestFenroSimulation::physicalTime_data()
{
    QTest::addColumn<double>("timeStep");
    QTest::addColumn<double>("code");
    QTest::addColumn<double>("time");
    QTest::newRow("code 250, step 0.002") << 0.002 << 250.0 << 0.5;
    QTest::newRow("default step 0.1") << 0.1 << 30.0 << 3.0;
    // Without a positive step the time table answers.
    QTest::newRow("step 0") << 0.0 << 250.0 << 7.5;
    QTest::newRow("negative step") << -1.0 << 250.0 << 7.5;
}

void TestFenroSimulation::physicalTime()
{
    QFETCH(double, timeStep);
    QFETCH(double, code);
    QFETCH(double, time);
    // Each row has a table entry of 7.5 for code 250. The first row still expects 0.5, so a
    // positive step takes precedence over the table.
    m_simulation->AddTimeStep(7.5, 250);
    m_simulation->GetSolver().SetDouble(QStringLiteral("Steps.TimeStep"), timeStep, 0.1);
    QCOMPARE(m_simulation->GetSolutionTime(code), time);
}

void TestFenroSimulation::removedBlockRequests_data()
{
    QTest::addColumn<bool>("sameIdElsewhere");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("block 1 goes") << false << QStringList{"c", "d"};
    QTest::newRow("block 1 stays under another key") << true << QStringList{"a", "b", "c", "d"};
}

void TestFenroSimulation::removedBlockRequests()
{
    QFETCH(bool, sameIdElsewhere);
    QFETCH(QStringList, left);
    QCOMPARE(m_simulation->CreateItem(0, -1, false, -1, 1, 0), qint64(1));
    QCOMPARE(m_simulation->CreateItem(0, -1, false, -1, 2, 0), qint64(2));
    // A second block with id 1 but key 5. Requests name a block by id alone, so while this one
    // remains they still have a target and must stay.
    if (sameIdElsewhere)
        QCOMPARE(m_simulation->CreateItem(0, -1, false, -1, 1, 5), qint64(1));
    SetFenroBlockRequests(m_simulation->GetSolver());
    m_simulation->RemoveItem(1, 0);
    QCOMPARE(m_simulation->GetSolver().GetLogParameterList(0), left);
    QCOMPARE(m_simulation->GetSolver().GetOutputParameterList(0), left);
    // The scopes have to shrink with the names, or the remaining names would be paired with the
    // wrong blocks.
    QCOMPARE(m_simulation->GetSolver().GetLogScopeInfoList(0).size(), left.size());
}

// Removing a whole kind clears the requests of all its blocks before it deletes the first: both
// destructors see just "d". Compare the next test, where the requests go block by block.
void TestFenroSimulation::removeItemsOfKindCleansFirst()
{
    QVector<int> itemsSeen;
    QVector<int> requestsSeen;
    auto *simulation = new CFenroNotingSimulation(&itemsSeen, &requestsSeen);
    const CShown shown(simulation, {kFenroSimulationViewer + 2});
    simulation->CreateItem(0, -1, false, -1, 1, 0);
    simulation->CreateItem(0, -1, false, -1, 2, 0);
    // The log is of another kind and must survive the removal of the blocks.
    simulation->CreateItem(1, -1, false, -1, 3, 0);
    SetFenroBlockRequests(simulation->GetSolver());
    simulation->RemoveItemsOfKind(0);
    QCOMPARE(FenroItemIds(*simulation), QVector<qint64>{3});
    QCOMPARE(simulation->GetSolver().GetLogParameterList(0), QStringList{"d"});
    // Both blocks were deleted with their requests already gone.
    QCOMPARE(requestsSeen, (QVector<int>{1, 1}));
}

void TestFenroSimulation::deleteAllItemsEmptiesTheListFirst()
{
    QVector<int> itemsSeen;
    QVector<int> requestsSeen;
    auto *simulation = new CFenroNotingSimulation(&itemsSeen, &requestsSeen);
    const CShown shown(simulation, {kFenroSimulationViewer + 3});
    simulation->CreateItem(0, -1, false, -1, 1, 0);
    simulation->CreateItem(0, -1, false, -1, 2, 0);
    SetFenroBlockRequests(simulation->GetSolver());
    simulation->DeleteAllItems();
    QCOMPARE(simulation->GetItemCount(), 0);
    // Each block went with an empty list, its own requests gone before it.
    QCOMPARE(itemsSeen, (QVector<int>{0, 0}));
    // Block 1 takes "a" and "b" with it, which leaves 2 requests as it dies; block 2 then takes
    // "c", which leaves 1.
    QCOMPARE(requestsSeen, (QVector<int>{2, 1}));
    QCOMPARE(simulation->GetSolver().GetLogParameterList(0), QStringList{"d"});
}

void TestFenroSimulation::destructorLeavesTheRecord()
{
    QVector<int> itemsSeen;
    QVector<int> requestsSeen;
    {
        // The inner scope ends the simulation before the lists are read, and the lists stand
        // outside it because the dying blocks write to them.
        CFenroNotingSimulation simulation(&itemsSeen, &requestsSeen);
        simulation.CreateItem(0, -1, false, -1, 1, 0);
        simulation.CreateItem(0, -1, false, -1, 2, 0);
        SetFenroBlockRequests(simulation.GetSolver());
    }
    // The record goes with the simulation: no block's deletion touched it.
    QCOMPARE(requestsSeen, (QVector<int>{4, 4}));
}

void TestFenroSimulation::logItemReadsItsTable()
{
    const QString path = m_dir->filePath(QStringLiteral("convergence.log"));
    // Three comment lines, then two rows of two columns padded with blanks. The row count of 2
    // below shows that the comment lines are not counted, and the padding is why a cell is trimmed
    // before it is compared.
    QVERIFY(WriteBytes(path, "# ----  --------\n# iter  residual\n# ----  --------\n"
                             "     1       0.5\n     2      0.25\n"));
    const qint64 id = m_simulation->AddLogItem(QStringLiteral("convergence"), path);
    auto *log = dynamic_cast<CFenroLogItem *>(m_simulation->GetItem(id, -1));
    QVERIFY(log);
    QCOMPARE(log->GetNamePart(0), QStringLiteral("convergence"));
    QCOMPARE(log->GetString(QStringLiteral("FileName"), QString()), path);
    QCOMPARE(log->GetLogRowCount(), 2);
    QCOMPARE(log->GetLogRows().at(1).size(), 2);
    QCOMPARE(log->GetLogRows().at(1).at(1).trimmed(), QStringLiteral("0.25"));
    QVERIFY(log->GetSelectable(kFenroSimulationViewer));
}

QTEST_MAIN(TestFenroSimulation)
#include "tst_fenrosimulation.moc"
