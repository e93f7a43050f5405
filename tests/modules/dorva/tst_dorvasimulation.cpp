// The Dorva simulation as a document: construction, the item factory and
// the removal of items with their solver scopes, the log items, the
// simulation id in the solver record, and the free-stream answers.

#include "dorvasimulationfixture.h"
#include "../unstructured/unsfixture.h"

#include "modules/dorva/dorvalogitem.h"
#include "modules/unstructured/unsblock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{
using namespace UnsFixture;

// The two viewers in which init() shows the simulation; a test that looks for a selectable has to
// find one under both ids.
const qint64 kDorvaViewer = 91;
const qint64 kOtherDorvaViewer = 92;

// Kind -1 asks for items of every kind. The ids keep the order in which the simulation returns its
// items, so a comparison with an expected list checks the order as well as the presence.
QVector<qint64> ItemIds(const ISimulation &simulation)
{
    QVector<qint64> ids;
    for (const CItem *item : simulation.GetItemsOfKind(-1))
        ids.append(item->GetItemId());
    return ids;
}

// A log entry and an output entry requesting p for block 1, BC 2 of block 1,
// block 2 and the mean flow, and a table entry with the same two block scopes.
void AddScopedEntries(CDorvaSolver &solver)
{
    // Scope i belongs to parameter i: {0, 1, 999999} is p on block 1, {1, 1, 2} is mach on BC 2 of
    // block 1, {0, 2, 999999} is p on block 2, and {3, 999999, 999999} is velocity for the mean
    // flow. Both lists must keep the same length and order.
    const QVector<IVector3D> scopes = {{0, 1, 999999}, {1, 1, 2}, {0, 2, 999999}, {3, 999999, 999999}};
    const QStringList parameters = {"p", "mach", "p", "velocity"};
    for (const char *group : {"Log", "Output"}) {
        // Entry 0 of each group gets its placeholder key before the lists are stored under it.
        solver.SetString(QStringLiteral("%1.0.Junk").arg(QLatin1String(group)), QStringLiteral("Junk"), QString());
    }
    solver.SetLogParameterList(0, parameters);
    solver.SetLogScopeInfoList(0, scopes);
    solver.SetOutputParameterList(0, parameters);
    solver.SetOutputScopeInfoList(0, scopes);
    // The table lists are written through their raw keys, so the scopes are flattened: six numbers
    // are the two triples {0, 1, 999999} for p and {1, 1, 2} for mach.
    solver.SetStringList(QStringLiteral("Table.0.ParameterList"), {"p", "mach"}, QStringList());
    solver.SetInt64List(QStringLiteral("Table.0.ScopeInfoList"), {0, 1, 999999, 1, 1, 2}, QVector<qint64>());
}
} // namespace

// Tests the document itself, without a dock. QtTest calls init() and cleanup() around every test
// function and every data row, so each row starts with a new simulation shown in two viewers and
// an empty directory, and rows cannot affect one another.
class TestDorvaSimulation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void factory_data();
    void factory();
    void simulationIdInSolver_data();
    void simulationIdInSolver();
    void removeItemsOfKind_data();
    void removeItemsOfKind();
    void addLogItem_data();
    void addLogItem();
    void sumFlags();
    void freeStream_data();
    void freeStream();

private:
    // Lives as long as the test object. It is declared first and therefore destroyed last, after
    // anything m_shown may still hold.
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to m_shown in init(). The tests never delete it; cleanup() only clears the pointer
    // once m_shown is gone.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestDorvaSimulation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check leaves init() before the simulation exists, and QtTest then skips the test
    // function, so no test runs on a null m_simulation.
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestDorvaSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kDorvaViewer, kOtherDorvaViewer});
}

void TestDorvaSimulation::cleanup()
{
    // The shown simulation goes first, then the pointer to it, and the directory last, so that the
    // files named by log items outlive the items.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
}

void TestDorvaSimulation::construction_data()
{
    QTest::addColumn<qint64>("moduleId");
    QTest::newRow("Dorva") << qint64(-1);
    QTest::newRow("unstructured CGNS") << qint64(8);
}

void TestDorvaSimulation::construction()
{
    QFETCH(qint64, moduleId);
    // The value -1 is not passed on; it selects the default constructor, which must give module id
    // 2. The other row passes 8 and must read 8 back.
    const std::unique_ptr<CTestDorvaSimulation> made(moduleId == -1 ? new CTestDorvaSimulation
                                                                     : new CTestDorvaSimulation(moduleId));
    QCOMPARE(made->GetModuleId(), moduleId == -1 ? qint64(2) : moduleId);
    QCOMPARE(made->GetName(), QStringLiteral("Dorva"));
    QCOMPARE(made->GetSimulationOrigin(), qint64(0));
    // Asked through the simulation interface, as the data filters do.
    const ISimulation *asked = made.get();
    QVERIFY(!asked->HasLoadedResults());
    // The flag is set on the class and read through the base pointer, before and after the change,
    // so an answer that is fixed or kept elsewhere fails.
    made->SetResultsLoaded(true);
    QVERIFY(asked->HasLoadedResults());
    QVERIFY(made->HasGradientVariables());
    QCOMPARE(made->GetModuleScale(), 1.0);
    QCOMPARE(made->GetItemCount(), 0);
    // Every kind starts its record with the default requests.
    const CDorvaSolver &solver = made->GetSolver();
    QCOMPARE(solver.GetString(QStringLiteral("Output.0.Name"), QString()), QStringLiteral("plot"));
    QCOMPARE(solver.GetString(QStringLiteral("Log.0.Name"), QString()), QStringLiteral("convergence"));
    QCOMPARE(solver.GetString(QStringLiteral("Table.0.Name"), QString()), QStringLiteral("table"));
}

// Items present before (ids, all blocks), what is asked, and the answer.
void TestDorvaSimulation::factory_data()
{
    QTest::addColumn<QVector<qint64>>("present");
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("made");
    QTest::addColumn<QVector<qint64>>("after");
    // A kind that the factory does not know returns -1 and leaves the existing items as they were.
    QTest::newRow("unknown kind: nothing") << QVector<qint64>{1} << qint64(2) << -1 << qint64(-1) << qint64(-1)
                                           << QVector<qint64>{1};
    QTest::newRow("first item: id 1 at 0") << QVector<qint64>() << qint64(0) << -1 << qint64(-1) << qint64(1)
                                           << QVector<qint64>{1};
    // The new id is one more than the last one, so 1 and 5 give 6; the gap at 2 is not filled.
    // Index -1 appends.
    QTest::newRow("next id after the last") << QVector<qint64>{1, 5} << qint64(1) << -1 << qint64(-1) << qint64(6)
                                            << QVector<qint64>{1, 5, 6};
    // With both given, id 3 goes in at index 1, between 1 and 5.
    QTest::newRow("given id and place") << QVector<qint64>{1, 5} << qint64(0) << 1 << qint64(3) << qint64(3)
                                        << QVector<qint64>{1, 3, 5};
}

void TestDorvaSimulation::factory()
{
    QFETCH(QVector<qint64>, present);
    QFETCH(qint64, kind);
    QFETCH(int, index);
    QFETCH(qint64, id);
    QFETCH(qint64, made);
    QFETCH(QVector<qint64>, after);
    // The blocks already present are created without being shown and with explicit ids, so that a
    // row can leave gaps such as 1, 5. Each call must return the id it was given.
    for (qint64 itemId : present)
        QCOMPARE(m_simulation->CreateItem(0, -1, false, -1, itemId, 0), itemId);
    // Here the item is asked to show itself, which the last checks rely on, and 4 is a secondary
    // key that is easy to recognise when it is read back.
    QCOMPARE(m_simulation->CreateItem(kind, -1, true, index, id, 4), made);
    QCOMPARE(ItemIds(*m_simulation), after);
    // Nothing was made for an unknown kind, so there is no item to look up below.
    if (made == -1)
        return;
    CItem *item = m_simulation->GetItem(made, -1);
    QCOMPARE(item->GetKind(), kind);
    QCOMPARE(item->GetSecondaryKey(), qint64(4));
    QCOMPARE(item->GetSimulationId(), m_simulation->GetSimulationId());
    // The kind decides the class: 0 must give a block and not a log item, 1 a log item and not a
    // block.
    QCOMPARE(dynamic_cast<CUnsBlock *>(item) != nullptr, kind == 0);
    QCOMPARE(dynamic_cast<CDorvaLogItem *>(item) != nullptr, kind == 1);
    // Asked to, it shows itself in every viewer.
    QVERIFY(item->GetSelectable(kDorvaViewer));
    QVERIFY(item->GetSelectable(kOtherDorvaViewer));
}

void TestDorvaSimulation::simulationIdInSolver_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("7") << qint64(7) << qint64(7);
    // The -5 is the fallback that the test passes when it reads the key. It differs from -1, so a
    // stored -1 would not pass for a removed key.
    QTest::newRow("-1 removes the key") << qint64(-1) << qint64(-5);
}

void TestDorvaSimulation::simulationIdInSolver()
{
    QFETCH(qint64, id);
    QFETCH(qint64, stored);
    CTestDorvaSimulation simulation;
    // The block exists before the id changes, so the check on item 1 shows that a new simulation
    // id also reaches the items already there.
    simulation.CreateItem(0, -1, false, -1, -1, 0);
    // A first id puts the key in the record; without it the -1 row would have nothing to remove
    // and the 7 row nothing to overwrite.
    simulation.SetSimulationId(3);
    simulation.SetSimulationId(id);
    QCOMPARE(simulation.GetSimulationId(), id);
    QCOMPARE(simulation.GetSolver().GetInt64(QStringLiteral("#SimulationId"), -5), stored);
    QCOMPARE(simulation.GetItem(1, -1)->GetSimulationId(), id);
    // Registering gives the manager's id.
    QCOMPARE(m_simulation->GetSolver().GetInt64(QStringLiteral("#SimulationId"), -5),
             m_simulation->GetSimulationId());
}

void TestDorvaSimulation::removeItemsOfKind_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QVector<qint64>>("left");
    QTest::addColumn<QStringList>("parameters");
    // Blocks 1 and 2 go and log item 3 stays. The three requests on those blocks and on the BC go
    // with them; velocity survives because its scope names no block.
    QTest::newRow("blocks") << qint64(0) << QVector<qint64>{3} << QStringList{"velocity"};
    QTest::newRow("everything") << qint64(-1) << QVector<qint64>() << QStringList{"velocity"};
    // Removing the log items leaves the solver's log and output requests complete: all four
    // parameters remain.
    QTest::newRow("logs") << qint64(1) << QVector<qint64>{1, 2} << QStringList{"p", "mach", "p", "velocity"};
}

// Removed blocks take their block and boundary scopes out of the logs and
// outputs; tables keep theirs.
void TestDorvaSimulation::removeItemsOfKind()
{
    QFETCH(qint64, kind);
    QFETCH(QVector<qint64>, left);
    QFETCH(QStringList, parameters);
    m_simulation->CreateItem(0, -1, true, -1, -1, 0);
    m_simulation->CreateItem(0, -1, true, -1, -1, 0);
    // The file is never written. A log item can be made without it, and this one takes id 3 after
    // the two blocks.
    m_simulation->AddLogItem(QStringLiteral("convergence"), m_dir->filePath(QStringLiteral("none.log")));
    CDorvaSolver &solver = m_simulation->GetSolver();
    // The scopes refer to block ids 1 and 2, which are the ids that the two new blocks have just
    // received.
    AddScopedEntries(solver);
    m_simulation->RemoveItemsOfKind(kind);
    QCOMPARE(ItemIds(*m_simulation), left);
    QCOMPARE(solver.GetLogParameterList(0), parameters);
    QCOMPARE(solver.GetOutputParameterList(0), parameters);
    // The scopes must shrink together with the parameters, from four to one when the blocks go, or
    // the remaining parameter would be paired with the wrong scope.
    QCOMPARE(solver.GetLogScopeInfoList(0).size(), parameters.size());
    QCOMPARE(solver.GetStringList(QStringLiteral("Table.0.ParameterList"), QStringList()),
             (QStringList{"p", "mach"}));
}

void TestDorvaSimulation::addLogItem_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("rows");
    // Only the data lines count as rows: the file has five lines, three of them start with #, and
    // two rows remain.
    QTest::newRow("a table") << true << 2;
    QTest::newRow("no file yet") << false << 0;
}

void TestDorvaSimulation::addLogItem()
{
    QFETCH(bool, fileThere);
    QFETCH(int, rows);
    const QString path = m_dir->filePath(QStringLiteral("convergence.log"));
    if (fileThere) {
        // The middle # line supplies the column names iter and cfl; the dashed lines give neither
        // names nor rows.
        QVERIFY(WriteBytes(path, "# ------  --------\n"
                                 "# iter    cfl\n"
                                 "# ------  --------\n"
                                 "  1       0.5\n"
                                 "  2       1.25\n"));
    }
    // The block takes id 1, so the log item must get 2: ids run on across the kinds.
    m_simulation->CreateItem(0, -1, false, -1, -1, 0);
    const qint64 id = m_simulation->AddLogItem(QStringLiteral("convergence"), path);
    QCOMPARE(id, qint64(2));
    auto *item = dynamic_cast<CDorvaLogItem *>(m_simulation->GetItem(id, -1));
    QVERIFY(item);
    QCOMPARE(item->GetKind(), qint64(1));
    QCOMPARE(item->GetSecondaryKey(), qint64(0));
    QCOMPARE(item->GetNamePart(0), QStringLiteral("convergence"));
    QCOMPARE(item->GetString(QStringLiteral("LogName"), QString()), QStringLiteral("convergence"));
    QCOMPARE(item->GetLogFileName(), path);
    QVERIFY(item->IsLogItem());
    QCOMPARE(item->GetLogRowCount(), rows);
    if (fileThere) {
        // The cells are available as text and as numbers; the last row reads "2", "1.25" in one
        // form and 2.0, 1.25 in the other.
        QCOMPARE(item->GetLogColumnNames(), (QStringList{"iter", "cfl"}));
        QCOMPARE(item->GetLogRows().last(), (QStringList{"2", "1.25"}));
        QCOMPARE(item->GetLogColumnValues().last(), (QVector<double>{2.0, 1.25}));
        QVERIFY(item->IsLogColumnNumeric(1));
    }
    // The table has columns 0 and 1, so -1 and 2 lie just outside it at either end. Such an index
    // must answer false, also when there is no file.
    QVERIFY(!item->IsLogColumnNumeric(-1));
    QVERIFY(!item->IsLogColumnNumeric(2));
    // AddLogItem() takes no viewer, yet the item must have a selectable in each of the two.
    for (qint64 viewer : {kDorvaViewer, kOtherDorvaViewer}) {
        ISelectable *s = item->GetSelectable(viewer);
        QVERIFY(s);
        QCOMPARE(s->GetMask(), qint64(32));
        QVERIFY(s->IsMainSelectable());
        QCOMPARE(s->GetAnalyzeDataFilterList(), QVector<qint64>{6});
    }
}

void TestDorvaSimulation::sumFlags()
{
    // An empty list gives 0, and 1 + 2 + 4 + 16 + 64 gives 87.
    QCOMPARE(CDorvaSimulation::SumFlags({}), qint64(0));
    QCOMPARE(CDorvaSimulation::SumFlags({1, 2, 4, 16, 64}), qint64(87));
}

// Values stored in the solver record ("-" for not stored) and the answers.
void TestDorvaSimulation::freeStream_data()
{
    QTest::addColumn<QVector<double>>("stored"); // gamma, R, p, T, V, M; NAN: not stored
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("gasConstant");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("velocity");
    const double n = NAN;
    // Density follows from p / (R T), here about 1.225, and velocity from M sqrt(gamma R T), here
    // about 0.4 * 340.3 = 136.1.
    const double airDensity = 101325.0 / (287.22 * 288.0);
    const double airVelocity = 0.4 * std::sqrt(287.22 * 1.4 * 288.0);
    QTest::newRow("defaults") << QVector<double>{n, n, n, n, n, n} << 1.4 << 287.22 << 101325.0 << airDensity
                              << airVelocity;
    // A stored 999999 counts as not stored, so gamma is 1.4 again.
    QTest::newRow("gamma at its unset value") << QVector<double>{999999.0, n, n, n, n, n} << 1.4 << 287.22
                                              << 101325.0 << airDensity << airVelocity;
    // These two rows mark values outside the accepted ranges at the low and the high end; each
    // falls back to its own default instead of being clamped.
    QTest::newRow("gamma 1 and R 0 rejected") << QVector<double>{1.0, 0.0, n, n, n, n} << 1.4 << 287.22
                                              << 101325.0 << airDensity << airVelocity;
    QTest::newRow("gamma 100 and R 100000 rejected") << QVector<double>{100.0, 100000.0, n, n, n, n} << 1.4
                                                     << 287.22 << 101325.0 << airDensity << airVelocity;
    QTest::newRow("gas given") << QVector<double>{1.3, 300.0, n, n, n, n} << 1.3 << 300.0 << 101325.0
                               << 101325.0 / (300.0 * 288.0) << 0.4 * std::sqrt(300.0 * 1.3 * 288.0);
    // Density and speed must use the stored state: 50000 / (287.22 * 250) is about 0.696, and 2 *
    // sqrt(287.22 * 1.4 * 250) is about 634.
    QTest::newRow("state given") << QVector<double>{n, n, 50000.0, 250.0, n, 2.0} << 1.4 << 287.22 << 50000.0
                                 << 50000.0 / (287.22 * 250.0) << 2.0 * std::sqrt(287.22 * 1.4 * 250.0);
    // A stored velocity wins over the Mach number: the answer is 120, although Mach 3 would give
    // about 1021.
    QTest::newRow("velocity given") << QVector<double>{n, n, n, n, 120.0, 3.0} << 1.4 << 287.22 << 101325.0
                                    << airDensity << 120.0;
    // A negative velocity is ignored like a missing one, after which the equally unusable Mach
    // number falls back to 0.4.
    QTest::newRow("non-positive state falls back") << QVector<double>{n, n, -1.0, 0.0, -5.0, -2.0} << 1.4
                                                   << 287.22 << 101325.0 << airDensity << airVelocity;
}

void TestDorvaSimulation::freeStream()
{
    QFETCH(QVector<double>, stored);
    QFETCH(double, gamma);
    QFETCH(double, gasConstant);
    QFETCH(double, pressure);
    QFETCH(double, density);
    QFETCH(double, velocity);
    const char *keys[] = {"Flow.Gamma", "Flow.R", "Flow.Pressure", "Flow.Temperature", "Flow.Velocity",
                          "Flow.Mach"};
    CDorvaSolver &solver = m_simulation->GetSolver();
    for (int k = 0; k < 6; ++k) {
        // Keys marked NAN are left out of the record altogether. The last argument of SetDouble is
        // the default; 12345 matches no value in the rows, so no row stores a value equal to its
        // default.
        if (!std::isnan(stored[k]))
            solver.SetDouble(QLatin1String(keys[k]), stored[k], 12345.0);
    }
    // QCOMPARE compares doubles with a small relative tolerance, so the expected formulas need not
    // round exactly as the simulation does.
    QCOMPARE(m_simulation->GetGamma(), gamma);
    QCOMPARE(m_simulation->GetGasConstant(), gasConstant);
    QCOMPARE(m_simulation->GetFreeStreamPressure(), pressure);
    QCOMPARE(m_simulation->GetFreeStreamDensity(), density);
    QCOMPARE(m_simulation->GetFreeStreamVelocity(), velocity);
}

QTEST_MAIN(TestDorvaSimulation)
#include "tst_dorvasimulation.moc"
