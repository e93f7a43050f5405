// The solver record's reads by index and position (cut-offs, outputs, logs)
// and the two small setters the solver dock writes through.

#include "modules/kelvo/model/solver.h"

#include "solverfixture.h"

#include <QtTest>

// Checks what a CSolver record answers when its cut-offs, outputs, logs and flow values are read,
// both for stored values and for the defaults that stand in for missing ones. Each test writes by
// key path and reads through the matching method, or the other way round, so the paths are tested
// along with the values. Reads of outputs and logs take a position, which the record turns into an
// id before it looks up a key.
class TestSolverReads : public QObject
{
    Q_OBJECT

private slots:
    void cutoffLimits_data();
    void cutoffLimits();
    void outputWriteSettings_data();
    void outputWriteSettings();
    void logNameByPosition();
    void flowComponentsAndReferencePoint();
};

void TestSolverReads::cutoffLimits_data()
{
    // In a stored pair, x is the minimum and y the maximum. 999999.0 marks a limit that is not
    // set, so (0.01, 999999.0) has a lower limit only.
    QTest::addColumn<qint64>("variable");
    QTest::addColumn<QPointF>("stored");
    QTest::newRow("pressure, both limits") << Q_INT64_C(0) << QPointF(100.0, 2e5);
    QTest::newRow("density, minimum only") << Q_INT64_C(2) << QPointF(0.01, 999999.0);
    QTest::newRow("mass fraction, maximum only") << Q_INT64_C(5) << QPointF(999999.0, 90.0);
}

void TestSolverReads::cutoffLimits()
{
    QFETCH(qint64, variable);
    QFETCH(QPointF, stored);

    const QPointF unset(999999.0, 999999.0);
    CSolver solver;
    QCOMPARE(solver.GetCutoff(variable), unset);
    solver.SetPointF(QStringLiteral("Cutoff.%1").arg(variable), stored, unset);
    QCOMPARE(solver.GetCutoff(variable), stored);
    // Every other variable stays unset.
    for (qint64 other = 0; other < 6; ++other) {
        if (other != variable)
            QCOMPARE(solver.GetCutoff(other), unset);
    }
}

void TestSolverReads::outputWriteSettings_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("every");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("onNodes");
    // The new record's "global_c" writes cell values, "global_n" node values.
    QTest::newRow("global_c") << Q_INT64_C(0) << Q_INT64_C(1) << Q_INT64_C(1) << false;
    QTest::newRow("global_n") << Q_INT64_C(1) << Q_INT64_C(1) << Q_INT64_C(1) << true;
    // Positions without an output still answer with the reading defaults 1, 1 and true, so the
    // results alone do not tell a missing output from one with default settings.
    QTest::newRow("beyond the outputs") << Q_INT64_C(2) << Q_INT64_C(1) << Q_INT64_C(1) << true;
    QTest::newRow("negative") << Q_INT64_C(-1) << Q_INT64_C(1) << Q_INT64_C(1) << true;
}

void TestSolverReads::outputWriteSettings()
{
    QFETCH(qint64, position);
    QFETCH(qint64, every);
    QFETCH(qint64, amount);
    QFETCH(bool, onNodes);

    CSolver solver;
    solver.InitDefaults();
    QCOMPARE(solver.GetOutputWriteEvery(position), every);
    QCOMPARE(solver.GetOutputWriteEveryAmount(position), amount);
    QCOMPARE(solver.GetOutputWriteOnNodes(position), onNodes);
    QCOMPARE(solver.GetOutputDataCount(position), position == 0 || position == 1 ? Q_INT64_C(1) : Q_INT64_C(0));

    // Stored values are read under the output's id, not its position.
    const qint64 id = solver.GetOutputId(position);
    // The rows without an output end here: their id is -1, and there is no entry to store anything
    // under.
    if (id < 0)
        return;
    solver.SetInt64(QStringLiteral("Output.%1.WriteEvery").arg(id), 2, 1);
    solver.SetInt64(QStringLiteral("Output.%1.WriteEveryAmount").arg(id), 25, 1);
    // For "global_n" this stores false. For "global_c" it sets true, which is the default, so the
    // read must give true whether or not a key remains.
    solver.SetBool(QStringLiteral("Output.%1.WriteOnNodes").arg(id), !onNodes, true);
    QCOMPARE(solver.GetOutputWriteEvery(position), Q_INT64_C(2));
    QCOMPARE(solver.GetOutputWriteEveryAmount(position), Q_INT64_C(25));
    QCOMPARE(solver.GetOutputWriteOnNodes(position), !onNodes);
    // Swaps 0 and 1, the only positions that get this far, to show that the writes did not reach
    // the other output.
    const qint64 other = 1 - position;
    QCOMPARE(solver.GetOutputWriteEvery(other), Q_INT64_C(1));
    QCOMPARE(solver.GetOutputWriteEveryAmount(other), Q_INT64_C(1));
}

void TestSolverReads::logNameByPosition()
{
    CSolver solver;
    solver.InitDefaults();
    QCOMPARE(solver.GetLogName(0), QStringLiteral("global"));
    QCOMPARE(solver.GetLogName(1), QString());
    QCOMPARE(solver.GetLogName(-1), QString());

    // After the first log is removed the position names the next one by id.
    solver.SetString(QStringLiteral("Log.4.Name"), QStringLiteral("forces"), QString());
    QCOMPARE(solver.GetLogName(1), QStringLiteral("forces"));
    solver.RemoveSubPack(QStringLiteral("Log.0"));
    QCOMPARE(solver.GetLogName(0), QStringLiteral("forces"));
}

void TestSolverReads::flowComponentsAndReferencePoint()
{
    CSolver solver;
    solver.SetFlowUVW(1, 12.5);
    QCOMPARE(solver.GetDouble(QStringLiteral("Flow.UVW1"), -1.0), 12.5);
    QCOMPARE(solver.GetFlowUVW(1), 12.5);
    QCOMPARE(solver.GetFlowUVW(0), 0.0);
    // 0.0 is the default of a flow component, so writing it removes the key and leaves the record
    // empty. The reference point below behaves the same way with 999999.0 in all three
    // coordinates.
    solver.SetFlowUVW(1, 0.0);
    QVERIFY(SortedKeyDump(solver).isEmpty());

    const DVector3D unset(999999.0, 999999.0, 999999.0);
    solver.SetRefPoint(DVector3D(1.0, -2.0, 0.25));
    QVERIFY(solver.GetDVector3D(QStringLiteral("Reference.RefPoint"), unset) == DVector3D(1.0, -2.0, 0.25));
    solver.SetRefPoint(unset);
    QVERIFY(SortedKeyDump(solver).isEmpty());
}

QTEST_GUILESS_MAIN(TestSolverReads)
#include "tst_solverreads.moc"
