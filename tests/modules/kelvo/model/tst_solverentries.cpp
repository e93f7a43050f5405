// The output and log entries of the solver record: ids and positions, the
// entry setters, the clamp of output ranges to their scope items and the
// removal of a removed item's scope references.

#include "modules/kelvo/model/solver.h"

#include "../../../core/documentdoubles.h"
#include "solverfixture.h"

#include <QtTest>

#include <functional>

using SolverEdit = std::function<void(CSolver &)>;
// Checks how a CSolver record numbers, edits, clamps and removes its output and log entries. An
// entry has a position, which the methods take and AddOutput returns, and an id, which names its
// sub-record in paths such as "Output.1.Data.0"; the two differ once an earlier entry is removed.
// The tests build a small record, change it through the methods or by path, and then compare
// counts, ids, key dump lines or saved bytes. Clamping also needs a host that knows the simulation
// whose id the record holds. The declaration below lets a SolverEdit be a column of a test table.
Q_DECLARE_METATYPE(SolverEdit)

class TestSolverEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newIdsAreTheLastIdPlusOne();
    void outputDataEntries();
    void positionsOutsideTheEntries();
    void setterAtAPositionWithoutEntryStoresNothing_data();
    void setterAtAPositionWithoutEntryStoresNothing();
    void outputNameAndLists();

    void clampOutputRanges_data();
    void clampOutputRanges();

    void removeScopeReferencesFromLogs_data();
    void removeScopeReferencesFromLogs();
    void removeScopeReferencesFromOutputs();
};

namespace
{

constexpr qint64 kEntriesSimulationId = 5;

// Gives the record most tests start from: outputs 0 ("global_c") and 1 ("global_n") with one data
// entry each, and one log of three columns. The literal positions and ids in the tests depend on
// these counts.
CSolver InitialSolver()
{
    CSolver solver;
    solver.InitDefaults();
    return solver;
}

// An output with four data entries of the scopes 7, 8, -1 and 99, each with
// a range to clamp.
CSolver SolverWithRanges(qint64 simulationId)
{
    CSolver solver;
    // The third argument of the setters is the default, and a value equal to it is stored as no
    // key. A simulation id of -1 therefore gives a record without "#SimulationId", and scope -1
    // below gives an entry without "ScopeId".
    solver.SetInt64("#SimulationId", simulationId, -1);
    const qint64 output = solver.AddOutput(false);
    const qint64 scopes[] = {7, 8, -1, 99};
    for (const qint64 scope : scopes) {
        const qint64 data = solver.AddOutputData(output);
        // The path needs the data entry's id, so the position returned by AddOutputData is
        // translated first. The "Output.0" part can be literal because the first output of an
        // empty record gets id 0.
        const QString entry = QStringLiteral("Output.0.Data.%1.").arg(solver.GetOutputDataId(output, data));
        solver.SetInt64(entry + "ScopeId", scope, -1);
        solver.SetInt64(entry + "Type", 2, 0);
        solver.SetIVector3D(entry + "IJKMax", IVector3D(999999, 5, 400), IVector3D(1, 1, 1));
        solver.SetIVector3D(entry + "IJKMin", IVector3D(0, -3, 1), IVector3D(1, 1, 1));
    }
    // A second output whose entry of scope 7 has a range inside the zone.
    solver.AddOutput(false);
    solver.AddOutputData(1);
    solver.SetInt64("Output.1.Data.0.ScopeId", 7, -1);
    solver.SetIVector3D("Output.1.Data.0.IJKMin", IVector3D(2, 3, 4), IVector3D(1, 1, 1));
    solver.SetIVector3D("Output.1.Data.0.IJKMax", IVector3D(20, 10, 300), IVector3D(1, 1, 1));
    // A third whose entry's scope 9 has no points yet.
    solver.AddOutput(true);
    // AddOutput(true) has already made the data entry with id 0, so no AddOutputData call comes
    // before this path, unlike for the two outputs above.
    solver.SetInt64("Output.2.Data.0.ScopeId", 9, -1);
    solver.SetIVector3D("Output.2.Data.0.IJKMax", IVector3D(999999, 5, 400), IVector3D(1, 1, 1));
    solver.SetIVector3D("Output.2.Data.0.IJKMin", IVector3D(0, -3, 1), IVector3D(1, 1, 1));
    return solver;
}

// Gives the two key dump lines of an entry the clamp has not touched. The numbers must match those
// SolverWithRanges stores, so a change there has to be made here as well.
QStringList Unclamped(const QString &entry)
{
    return {entry + ".IJKMax=iv:999999,5,400", entry + ".IJKMin=iv:0,-3,1"};
}

} // namespace

void TestSolverEntries::initTestCase()
{
    // LoadSolverTestSpecies fills species lists that lie outside any one record. When this check
    // fails, Qt Test skips the test functions instead of running them without species.
    QVERIFY(LoadSolverTestSpecies());
}

void TestSolverEntries::newIdsAreTheLastIdPlusOne()
{
    CSolver empty;
    QCOMPARE(empty.AddOutput(false), Q_INT64_C(0));
    QCOMPARE(empty.GetOutputId(0), Q_INT64_C(0));
    QCOMPARE(empty.GetOutputDataCount(0), Q_INT64_C(0));

    CSolver solver = InitialSolver();
    // The initial outputs have ids 0 and 1, so the new one lands at position 2 with id 2. Passing
    // true also creates its first data entry, with id 0; passing false, as above, leaves it with
    // none.
    QCOMPARE(solver.AddOutput(true), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputId(2), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputDataId(2, 0), Q_INT64_C(0));
    QCOMPARE(solver.GetString("Output.2.Junk", QString()), QStringLiteral("Junk"));
    QCOMPARE(solver.GetString("Output.2.Data.0.Junk", QString()), QStringLiteral("Junk"));

    // Removing the first output frees no id: the new one follows the last.
    CSolver removed = InitialSolver();
    // After this the output with id 1 sits at position 0. AddOutput then returns position 1 while
    // the new id is 1 + 1 = 2, which shows that its result must not be used as an id in a path.
    removed.RemoveSubPack("Output.0");
    QCOMPARE(removed.GetOutputCount(), Q_INT64_C(1));
    QCOMPARE(removed.AddOutput(false), Q_INT64_C(1));
    QCOMPARE(removed.GetOutputId(1), Q_INT64_C(2));

    // Removing the last one does: the id follows the new last.
    CSolver lastRemoved = InitialSolver();
    lastRemoved.RemoveSubPack("Output.1");
    QCOMPARE(lastRemoved.AddOutput(false), Q_INT64_C(1));
    QCOMPARE(lastRemoved.GetOutputId(1), Q_INT64_C(1));
    // Id 1 is in use again here, so the name "global_n" of the removed output must not show
    // through in the new one.
    QVERIFY(lastRemoved.GetString("Output.1.Name", QString()).isEmpty());
}

void TestSolverEntries::outputDataEntries()
{
    CSolver solver = InitialSolver();
    // Output 1 begins with entry 0, so the two additions get ids 1 and 2. Removing id 0 moves them
    // to positions 0 and 1, and the next entry gets position 2 and id 2 + 1 = 3.
    QCOMPARE(solver.AddOutputData(1), Q_INT64_C(1));
    QCOMPARE(solver.AddOutputData(1), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputDataCount(1), Q_INT64_C(3));
    solver.RemoveSubPack("Output.1.Data.0");
    QCOMPARE(solver.AddOutputData(1), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputDataId(1, 0), Q_INT64_C(1));
    QCOMPARE(solver.GetOutputDataId(1, 2), Q_INT64_C(3));
    // The other output's entries are its own.
    QCOMPARE(solver.GetOutputDataCount(0), Q_INT64_C(1));
}

void TestSolverEntries::positionsOutsideTheEntries()
{
    // Both edges are tried: -1, and the first position past the end, which is 2 for outputs and 1
    // for logs and for the data of output 0. Id reads answer -1 there, counts answer 0 and lists
    // come back empty.
    const CSolver solver = InitialSolver();
    QCOMPARE(solver.GetOutputId(-1), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputId(solver.GetOutputCount()), Q_INT64_C(-1));
    QCOMPARE(solver.GetLogId(-1), Q_INT64_C(-1));
    QCOMPARE(solver.GetLogId(solver.GetLogCount()), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputDataId(0, -1), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputDataId(0, 1), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputDataId(2, 0), Q_INT64_C(-1));
    QCOMPARE(solver.GetOutputDataCount(2), Q_INT64_C(0));
    QCOMPARE(solver.GetOutputDataCount(-1), Q_INT64_C(0));
    QVERIFY(solver.GetLogParameterList(1).isEmpty());
    QVERIFY(solver.GetLogScopeIdList(-1).isEmpty());

    // Sub-records that are no entries are not counted.
    CSolver named;
    // "extra" is not a number, so it is neither counted as an output nor used as the last id; the
    // first real output still gets position 0 and id 0.
    named.SetString("Output.extra.Junk", "Junk", QString());
    QCOMPARE(named.GetOutputCount(), Q_INT64_C(0));
    QCOMPARE(named.AddOutput(false), Q_INT64_C(0));
    QCOMPARE(named.GetOutputId(0), Q_INT64_C(0));
}

void TestSolverEntries::setterAtAPositionWithoutEntryStoresNothing_data()
{
    // Each row holds one edit at a position the initial record does not have: outputs end at
    // position 1 and logs at position 0.
    QTest::addColumn<SolverEdit>("edit");
    QTest::newRow("output name") << SolverEdit([](CSolver &s) { s.SetOutputName(2, "lost"); });
    QTest::newRow("output name, negative") << SolverEdit([](CSolver &s) { s.SetOutputName(-1, "lost"); });
    QTest::newRow("output functions") << SolverEdit([](CSolver &s) { s.SetOutputParameterList(5, {"p"}); });
    QTest::newRow("log columns") << SolverEdit([](CSolver &s) { s.SetLogParameterList(1, {"CFL"}); });
    QTest::newRow("log scopes") << SolverEdit([](CSolver &s) { s.SetLogScopeIdList(-1, {3}); });
    // AddOutputData reports the missing output by returning -1, which is checked inside the edit.
    // A failed QCOMPARE leaves only the lambda, so the test function still goes on to its own
    // comparisons.
    QTest::newRow("output data") << SolverEdit([](CSolver &s) { QCOMPARE(s.AddOutputData(2), Q_INT64_C(-1)); });
}

void TestSolverEntries::setterAtAPositionWithoutEntryStoresNothing()
{
    QFETCH(SolverEdit, edit);
    CSolver solver = InitialSolver();
    // Comparing the saved bytes also catches a stray sub-record. The id of a missing position is
    // -1, so a setter that did not check it would write under a path such as "Output.-1", which a
    // look at the existing entries would not reveal.
    const QByteArray before = solver.Save();
    edit(solver);
    QCOMPARE(solver.Save(), before);
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(2));
}

void TestSolverEntries::outputNameAndLists()
{
    CSolver solver = InitialSolver();
    solver.SetOutputName(1, "surface");
    QCOMPARE(solver.GetString("Output.1.Name", QString()), QStringLiteral("surface"));
    // An empty name equals the default, so setting it removes the key instead of storing an empty
    // text. The empty lists further down remove their keys in the same way.
    solver.SetOutputName(1, QString());
    QCOMPARE(KeyDumpLines(solver, "Output.1.Name"), QStringList());
    // The entry itself stays.
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(2));

    solver.SetOutputParameterList(0, {"p", "Tv"});
    QCOMPARE(solver.GetStringList("Output.0.ParameterList", {}), QStringList({"p", "Tv"}));
    solver.SetOutputParameterList(0, {});
    QCOMPARE(KeyDumpLines(solver, "Output.0.ParameterList"), QStringList());

    solver.SetLogParameterList(0, {"CFL"});
    solver.SetLogScopeIdList(0, {-2});
    QCOMPARE(solver.GetLogParameterList(0), QStringList({"CFL"}));
    QCOMPARE(solver.GetLogScopeIdList(0), (QVector<qint64>{-2}));
    solver.SetLogScopeIdList(0, {});
    QCOMPARE(KeyDumpLines(solver, "Log.0.ScopeIdList"), QStringList());
}

void TestSolverEntries::clampOutputRanges_data()
{
    QTest::addColumn<qint64>("scopeId");
    QTest::addColumn<qint64>("recordSimulationId");
    QTest::addColumn<QStringList>("expected");

    // Scope 7 is a zone of (20, 10, 300), scope 8 one of (3, 4, 5), scope 9
    // one whose grid is not known (no points); no item has the id 99. Entry
    // 0 of output 0 has scope 7, 1 scope 8, 2 scope -1, 3 scope 99; entry 0
    // of output 1 scope 7, already inside its zone; entry 0 of output 2,
    // left as it is in every row, scope 9.
    const QStringList inside = {"Output.1.Data.0.IJKMax=iv:20,10,300", "Output.1.Data.0.IJKMin=iv:2,3,4"};
    const QStringList untouched = QStringList() << Unclamped("Output.0.Data.0") << Unclamped("Output.0.Data.1")
                                                << Unclamped("Output.0.Data.2") << Unclamped("Output.0.Data.3")
                                                << inside;

    // IJKMax (999999, 5, 400) becomes (1, 5, 300): 400 is cut to 300, 5 fits, and 999999 turns
    // into 1, not 20. IJKMin (0, -3, 1) becomes (1, 1, 1), which is the default, so its key
    // disappears and no IJKMin line is expected.
    QTest::newRow("scope 7") << Q_INT64_C(7) << kEntriesSimulationId
                             << (QStringList() << "Output.0.Data.0.IJKMax=iv:1,5,300" << Unclamped("Output.0.Data.1")
                                               << Unclamped("Output.0.Data.2") << Unclamped("Output.0.Data.3")
                                               << inside);
    // As an argument, -1 selects the entries of all scopes, yet the entry whose own scope is -1
    // stays as it is, because no item gives it a size. In the zone (3, 4, 5), the range (999999,
    // 5, 400) ends as (1, 4, 5).
    QTest::newRow("every scope") << Q_INT64_C(-1) << kEntriesSimulationId
                                 << (QStringList() << "Output.0.Data.0.IJKMax=iv:1,5,300"
                                                   << "Output.0.Data.1.IJKMax=iv:1,4,5" << Unclamped("Output.0.Data.2")
                                                   << Unclamped("Output.0.Data.3") << inside);
    QTest::newRow("scope 8") << Q_INT64_C(8) << kEntriesSimulationId
                             << (QStringList() << Unclamped("Output.0.Data.0") << "Output.0.Data.1.IJKMax=iv:1,4,5"
                                               << Unclamped("Output.0.Data.2") << Unclamped("Output.0.Data.3")
                                               << inside);
    // Entry 3 of output 0 does have scope 99, but without an item there is no size to clamp to, so
    // its range must stay and not be reset.
    QTest::newRow("scope naming no item") << Q_INT64_C(99) << kEntriesSimulationId << untouched;
    QTest::newRow("scope naming an item without points") << Q_INT64_C(9) << kEntriesSimulationId << untouched;
    QTest::newRow("scope no entry has") << Q_INT64_C(12) << kEntriesSimulationId << untouched;
    // The test registers its simulation under id 5 only, so a record with id 6 finds none and its
    // ranges stay as stored.
    QTest::newRow("no simulation for the record's id") << Q_INT64_C(-1) << Q_INT64_C(6) << untouched;
    QTest::newRow("record without simulation id") << Q_INT64_C(-1) << Q_INT64_C(-1) << untouched;
}

void TestSolverEntries::clampOutputRanges()
{
    QFETCH(qint64, scopeId);
    QFETCH(qint64, recordSimulationId);
    QFETCH(QStringList, expected);

    CFakeHost host;
    CTestSimulation simulation;
    simulation.SetSimulationId(kEntriesSimulationId);
    // The record is given neither the host nor the simulation, only an id. The map must therefore
    // be filled, and the items must have their dimensions, before ClampOutputRanges is called.
    host.m_simulations.insert(kEntriesSimulationId, &simulation);
    QCOMPARE(simulation.CreateItem(0, 0, false, -1, 7, -1), Q_INT64_C(7));
    QCOMPARE(simulation.CreateItem(0, 0, false, -1, 8, -1), Q_INT64_C(8));
    simulation.Probe(7)->SetDimensions(IVector3D(20, 10, 300));
    simulation.Probe(8)->SetDimensions(IVector3D(3, 4, 5));
    QCOMPARE(simulation.CreateItem(0, 0, false, -1, 9, -1), Q_INT64_C(9));
    simulation.Probe(9)->SetDimensions(IVector3D(0, 0, 0));

    CSolver solver = SolverWithRanges(recordSimulationId);
    // Taken before the clamp, so that the comparison below shows that the types and scopes beside
    // the ranges are left alone. The filter text may stand anywhere in the key, here at its end.
    const QStringList otherKeys = KeyDumpLines(solver, "Type") + KeyDumpLines(solver, "ScopeId");
    solver.ClampOutputRanges(scopeId);
    // Output 2 has the same lines in each row, so they are added here and not in the table.
    // Sorting afterwards brings the expected lines into the order of the key dump.
    expected << Unclamped("Output.2.Data.0");
    expected.sort();
    QCOMPARE(KeyDumpLines(solver, "IJK"), expected);
    QCOMPARE(KeyDumpLines(solver, "Type") + KeyDumpLines(solver, "ScopeId"), otherKeys);
    QCOMPARE(solver.GetOutputDataCount(0), Q_INT64_C(4));
}

void TestSolverEntries::removeScopeReferencesFromLogs_data()
{
    // A log column is one parameter and one scope at the same index of two separate lists.
    // Removing scope 4 has to drop both at that index, or the remaining parameters would end up
    // beside the wrong scopes.
    QTest::addColumn<QVector<qint64>>("scopes");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QVector<qint64>>("keptScopes");
    QTest::addColumn<QStringList>("keptParameters");

    QTest::newRow("scopes -1, 4, 4") << QVector<qint64>{-1, 4, 4} << QStringList{"default", "CFL", "RES"}
                                     << QVector<qint64>{-1} << QStringList{"default"};
    QTest::newRow("interleaved") << QVector<qint64>{4, -2, 4, 3} << QStringList{"a", "b", "c", "d"}
                                 << QVector<qint64>{-2, 3} << QStringList{"b", "d"};
    QTest::newRow("every column") << QVector<qint64>{4, 4} << QStringList{"a", "b"} << QVector<qint64>{}
                                  << QStringList{};
    QTest::newRow("no column of the scope") << QVector<qint64>{-1, 3} << QStringList{"a", "b"}
                                            << QVector<qint64>{-1, 3} << QStringList{"a", "b"};
    // Stored lists out of step: the parameters are never read past their end.
    QTest::newRow("fewer parameters than scopes") << QVector<qint64>{-1, 4, 4} << QStringList{"default", "CFL"}
                                                  << QVector<qint64>{-1} << QStringList{"default"};
    QTest::newRow("no parameters") << QVector<qint64>{4, -1, 4} << QStringList{} << QVector<qint64>{-1}
                                   << QStringList{};
    // Scope 4 at index 0 takes "a" with it. "b" and "c" have no scope at their index, so nothing
    // marks them for removal and they stay.
    QTest::newRow("more parameters than scopes") << QVector<qint64>{4} << QStringList{"a", "b", "c"}
                                                 << QVector<qint64>{} << QStringList{"b", "c"};
}

void TestSolverEntries::removeScopeReferencesFromLogs()
{
    QFETCH(QVector<qint64>, scopes);
    QFETCH(QStringList, parameters);
    QFETCH(QVector<qint64>, keptScopes);
    QFETCH(QStringList, keptParameters);

    CSolver solver = InitialSolver();
    // A second log holds the columns under test; the first keeps its own.
    solver.SetString("Log.1.Junk", "Junk", QString());
    solver.SetStringList("Log.1.ParameterList", parameters, {});
    solver.SetInt64List("Log.1.ScopeIdList", scopes, {});

    solver.RemoveScopeReferences(4);
    QCOMPARE(solver.GetLogCount(), Q_INT64_C(2));
    QCOMPARE(solver.GetLogScopeIdList(1), keptScopes);
    QCOMPARE(solver.GetLogParameterList(1), keptParameters);
    QCOMPARE(solver.GetLogParameterList(0), QStringList({"default", "ITIME", "STIME"}));
    QCOMPARE(solver.GetLogScopeIdList(0), (QVector<qint64>{-1, -1, -1}));
    // Emptied lists leave no keys behind.
    if (keptScopes.isEmpty())
        QCOMPARE(KeyDumpLines(solver, "Log.1.ScopeIdList"), QStringList());
    if (keptParameters.isEmpty())
        QCOMPARE(KeyDumpLines(solver, "Log.1.ParameterList"), QStringList());
}

void TestSolverEntries::removeScopeReferencesFromOutputs()
{
    CSolver solver = InitialSolver();
    solver.SetInt64("Output.1.Data.0.ScopeId", 4, -1);
    const qint64 third = solver.AddOutput(false);
    // These entries get ids 0 to 3. Removing scope 4 takes ids 0 and 2, which leaves id 1 at
    // position 0 and id 3 at position 1.
    for (const qint64 scope : {4, -1, 4, 9}) {
        const qint64 data = solver.AddOutputData(third);
        solver.SetInt64(QStringLiteral("Output.2.Data.%1.ScopeId").arg(solver.GetOutputDataId(third, data)), scope,
                        -1);
    }

    solver.RemoveScopeReferences(4);
    // The output whose only entry had the scope stays, without entries.
    QCOMPARE(solver.GetOutputCount(), Q_INT64_C(3));
    QCOMPARE(solver.GetOutputDataCount(1), Q_INT64_C(0));
    QCOMPARE(solver.GetString("Output.1.Name", QString()), QStringLiteral("global_n"));
    QCOMPARE(solver.GetStringList("Output.1.ParameterList", {}), QStringList({"xyzb"}));
    // Entries of other scopes keep their ids.
    QCOMPARE(solver.GetOutputDataCount(2), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputDataId(2, 0), Q_INT64_C(1));
    QCOMPARE(solver.GetOutputDataId(2, 1), Q_INT64_C(3));
    QCOMPARE(solver.GetInt64("Output.2.Data.3.ScopeId", -1), Q_INT64_C(9));
    // Global entries are no item's.
    QCOMPARE(solver.GetOutputDataCount(0), Q_INT64_C(1));
    // A new entry of the emptied output starts again at id 0.
    QCOMPARE(solver.AddOutputData(1), Q_INT64_C(0));
    QCOMPARE(solver.GetOutputDataId(1, 0), Q_INT64_C(0));
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in a .cpp file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSolverEntries)
#include "tst_solverentries.moc"
