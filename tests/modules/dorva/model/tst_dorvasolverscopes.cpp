// The scopes of the Dorva solver record's output requests: how a scope is
// matched, how matching pairs leave an entry, and what removing an item
// takes out of the logs and outputs; and the boundary-condition type texts.

#include "modules/dorva/model/dorvabctables.h"
#include "modules/dorva/model/dorvaoptiontables.h"
#include "modules/dorva/model/dorvasolver.h"

#include <QtTest>

namespace
{
// Shortens the scope tables below. A scope is written as section, block, boundary, with this value
// where a place is left open.
const qint64 kAny = CDorvaSolver::kAnyScope;

// A log entry (id 0) with the parameters and scopes.
void SetLog(CDorvaSolver &solver, const QStringList &parameters, const QVector<IVector3D> &scopes)
{
    // Storing any key under "Log.0" brings the entry into being. It has to come first, because the
    // list setters take an index and write nothing for an entry that does not exist.
    solver.SetString(QStringLiteral("Log.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetLogParameterList(0, parameters);
    solver.SetLogScopeInfoList(0, scopes);
}
} // namespace

// Records are built by hand without InitDefaults(), so an entry holds just what its test puts
// there and no help list is needed.
class TestDorvaSolverScopes : public QObject
{
    Q_OBJECT

private slots:
    void scopeMatches_data();
    void scopeMatches();
    void entriesByIndex();
    void removeScopeEntries_data();
    void removeScopeEntries();
    void removeItemFromScopes();
    void removeItemKeepsTheRequestsOfEveryBlock();
    void parametersInScope_data();
    void parametersInScope();
    void bcTypeTexts_data();
    void bcTypeTexts();
};

void TestDorvaSolverScopes::scopeMatches_data()
{
    QTest::addColumn<IVector3D>("scope");
    QTest::addColumn<IVector3D>("pattern");
    QTest::addColumn<bool>("matches");
    // For mean flow the section alone decides: the scope matches though the pattern names block 5
    // and boundary 2.
    QTest::newRow("mean flow, any mean-flow scope") << IVector3D(3, kAny, kAny) << IVector3D(3, 5, 2) << true;
    QTest::newRow("mean flow, turbulence") << IVector3D(3, kAny, kAny) << IVector3D(4, kAny, kAny) << false;
    QTest::newRow("block scope, its pattern") << IVector3D(0, 7, kAny) << IVector3D(0, 7, kAny) << true;
    // "Any" in the pattern accepts every boundary, so boundary 3 of block 7 matches. The section
    // still has to be equal, which is why the next row, with section 1, does not match.
    QTest::newRow("boundary of the block, block pattern") << IVector3D(0, 7, 3) << IVector3D(0, 7, kAny) << true;
    QTest::newRow("other section") << IVector3D(1, 7, 3) << IVector3D(0, 7, kAny) << false;
    QTest::newRow("other block") << IVector3D(0, 8, kAny) << IVector3D(0, 7, kAny) << false;
    QTest::newRow("other boundary") << IVector3D(1, 7, 2) << IVector3D(1, 7, 3) << false;
}

void TestDorvaSolverScopes::scopeMatches()
{
    QFETCH(IVector3D, scope);
    QFETCH(IVector3D, pattern);
    QFETCH(bool, matches);
    QCOMPARE(CDorvaSolver::ScopeMatches(scope, pattern), matches);
}

void TestDorvaSolverScopes::entriesByIndex()
{
    CDorvaSolver solver;
    QCOMPARE(solver.GetLogCount(), 0);
    // The ids are out of order on purpose. Index follows creation, so indexes 0, 1 and 2 stand for
    // ids 0, 4 and 2; sorting by id would give 2 at index 1.
    for (int id : {0, 4, 2})
        solver.SetString(QStringLiteral("Log.%1.Junk").arg(id), QStringLiteral("Junk"), QString());
    solver.SetString(QStringLiteral("Output.1.Junk"), QStringLiteral("Junk"), QString());
    QCOMPARE(solver.GetLogCount(), 3);
    QCOMPARE(solver.GetOutputCount(), 1);
    // In creation order.
    QCOMPARE(solver.GetLogId(1), qint64(4));
    QCOMPARE(solver.GetLogId(-1), qint64(-1));
    // Index 3 equals the count and is already outside, even though an entry with the higher id 4
    // exists.
    QCOMPARE(solver.GetLogId(3), qint64(-1));
    QCOMPARE(solver.GetOutputId(0), qint64(1));
    // Index 2 is the third entry created, which has id 2, so the list lands under "Log.2".
    solver.SetLogParameterList(2, {"cfl"});
    QCOMPARE(solver.GetStringList(QStringLiteral("Log.2.ParameterList"), QStringList()), QStringList{"cfl"});
    solver.SetLogScopeInfoList(2, {IVector3D(2, kAny, kAny)});
    // Scopes are stored flat, three integers for each, so one scope gives a list of three.
    QCOMPARE(solver.GetInt64List(QStringLiteral("Log.2.ScopeInfoList"), {}), (QVector<qint64>{2, kAny, kAny}));
    QCOMPARE(solver.GetLogScopeInfoList(2), QVector<IVector3D>{IVector3D(2, kAny, kAny)});
    // Outside the group: nothing read, nothing written.
    QVERIFY(solver.GetLogParameterList(5).isEmpty());
    // The write is dropped; the count staying at 3 shows that no new entry was made by it.
    solver.SetLogParameterList(5, {"x"});
    QCOMPARE(solver.GetLogCount(), 3);
    // An empty list removes the key.
    solver.SetLogParameterList(2, {});
    // The fallback is a list that was not stored, which tells a removed key from one holding an
    // empty list.
    QCOMPARE(solver.GetStringList(QStringLiteral("Log.2.ParameterList"), {"absent"}), QStringList{"absent"});
}

void TestDorvaSolverScopes::removeScopeEntries_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QVector<IVector3D>>("scopes");
    QTest::addColumn<IVector3D>("pattern");
    QTest::addColumn<QStringList>("leftParameters");
    QTest::addColumn<QVector<IVector3D>>("leftScopes");
    // Block 7, boundary 3 of block 7 and mean flow; the parameters of each row pair with these by
    // position.
    const QVector<IVector3D> three = {{0, 7, kAny}, {1, 7, 3}, {3, kAny, kAny}};
    // Only the first pair goes, "p" with its scope. The boundary scope names block 7 too, but its
    // section is 1 and the pattern asks for 0.
    QTest::newRow("block scopes of item 7")
        << QStringList{"p", "mach", "velocity"} << three << IVector3D(0, 7, kAny) << QStringList{"mach", "velocity"}
        << QVector<IVector3D>{{1, 7, 3}, {3, kAny, kAny}};
    QTest::newRow("nothing matches") << QStringList{"p", "mach", "velocity"} << three << IVector3D(0, 9, kAny)
                                     << QStringList{"p", "mach", "velocity"} << three;
    // The parameter without a scope is never in scope and goes at the
    // first removal, though no pair matches.
    QTest::newRow("longer parameter list is trimmed")
        << QStringList{"p", "mach", "velocity", "extra"} << three << IVector3D(0, 9, kAny)
        << QStringList{"p", "mach", "velocity"} << three;
    // Just one pair exists, "p" with {0, 7, any}. The scopes without a parameter are dropped,
    // among them the mean-flow one that the pattern would match, and "p" stays.
    QTest::newRow("longer scope list is trimmed")
        << QStringList{"p"} << three << IVector3D(3, kAny, kAny) << QStringList{"p"}
        << QVector<IVector3D>{{0, 7, kAny}};
}

void TestDorvaSolverScopes::removeScopeEntries()
{
    QFETCH(QStringList, parameters);
    QFETCH(QVector<IVector3D>, scopes);
    QFETCH(IVector3D, pattern);
    QFETCH(QStringList, leftParameters);
    QFETCH(QVector<IVector3D>, leftScopes);
    CDorvaSolver solver;
    SetLog(solver, parameters, scopes);
    // Rewrites both lists of the entry together; removing from one alone would shift every later
    // parameter onto another's scope.
    solver.RemoveLogScopeEntries(0, pattern);
    QCOMPARE(solver.GetLogParameterList(0), leftParameters);
    QCOMPARE(solver.GetLogScopeInfoList(0), leftScopes);
}

void TestDorvaSolverScopes::removeItemFromScopes()
{
    CDorvaSolver solver;
    const QStringList parameters = {"p", "mach", "p", "velocity"};
    // "p" is asked for twice, for block 7 and for block 8. Removing item 7 must take the first and
    // keep the second, so pairs are judged by scope and not by name.
    const QVector<IVector3D> scopes = {{0, 7, kAny}, {1, 7, 3}, {0, 8, kAny}, {3, kAny, kAny}};
    SetLog(solver, parameters, scopes);
    // Output 0 has no lists and output 1 has the full ones, so the removal must go on past an
    // empty entry and leave it empty.
    solver.SetString(QStringLiteral("Output.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetString(QStringLiteral("Output.1.Junk"), QStringLiteral("Junk"), QString());
    solver.SetOutputParameterList(1, parameters);
    solver.SetOutputScopeInfoList(1, scopes);
    solver.SetString(QStringLiteral("Table.0.Junk"), QStringLiteral("Junk"), QString());
    solver.SetStringList(QStringLiteral("Table.0.ParameterList"), parameters, QStringList());
    solver.SetInt64List(QStringLiteral("Table.0.ScopeInfoList"), solver.FlattenIVector3DList(scopes), {});
    // Tables hold the same block 7 scopes but are not touched when an item is removed. Comparing
    // the saved bytes covers the whole group, not just its lists.
    const QByteArray tableBefore = solver.GetSubPack(QStringLiteral("Table")).Save();

    // Takes the block's own scope in section 0 and its boundary's scope in section 1, unlike a
    // single pattern, which covers one section.
    solver.RemoveItemFromScopes(7);
    const QVector<IVector3D> left = {{0, 8, kAny}, {3, kAny, kAny}};
    QCOMPARE(solver.GetLogParameterList(0), (QStringList{"p", "velocity"}));
    QCOMPARE(solver.GetLogScopeInfoList(0), left);
    QCOMPARE(solver.GetOutputParameterList(1), (QStringList{"p", "velocity"}));
    QCOMPARE(solver.GetOutputScopeInfoList(1), left);
    QVERIFY(solver.GetOutputParameterList(0).isEmpty());
    QCOMPARE(solver.GetSubPack(QStringLiteral("Table")).Save(), tableBefore);
}

// A request stored for every block names no item: no one block's removal
// takes it.
void TestDorvaSolverScopes::removeItemKeepsTheRequestsOfEveryBlock()
{
    CDorvaSolver solver;
    // By position: "force" belongs to block 7, "wall" to its boundary 3 and "all.walls" to every
    // block, so only the last may be left.
    SetLog(solver, {"force", "wall", "all.walls"}, {{0, 7, kAny}, {1, 7, 3}, {0, kAny, kAny}});
    solver.RemoveItemFromScopes(7);
    QCOMPARE(solver.GetLogParameterList(0), QStringList{"all.walls"});
    QCOMPARE(solver.GetLogScopeInfoList(0), (QVector<IVector3D>{{0, kAny, kAny}}));
}

void TestDorvaSolverScopes::parametersInScope_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<IVector3D>("scope");
    QTest::addColumn<QStringList>("inScope");
    // Parameters: p (3, any, any), mt (4, any, any), force (0, 7, any),
    // wall (1, 7, 3), and "extra" without a scope.
    QTest::newRow("log, mean flow") << "Log" << IVector3D(3, kAny, kAny) << QStringList{"p"};
    // "wall" is not in the result: its scope {1, 7, 3} has section 1, while this one asks for
    // section 0.
    QTest::newRow("output, block 7 takes its boundaries too")
        << "Output" << IVector3D(0, 7, kAny) << QStringList{"force"};
    QTest::newRow("output, boundary 3 of block 7") << "Output" << IVector3D(1, 7, 3) << QStringList{"wall"};
    // With all three places open every stored scope matches, yet "extra" stays out because it has
    // no scope to match.
    QTest::newRow("table, any section") << "Table" << IVector3D(kAny, kAny, kAny)
                                        << QStringList{"p", "mt", "force", "wall"};
    QTest::newRow("table, another block") << "Table" << IVector3D(0, 8, kAny) << QStringList();
}

// A parameter beyond the scope list is never in scope, whatever the scope.
void TestDorvaSolverScopes::parametersInScope()
{
    QFETCH(QString, group);
    QFETCH(IVector3D, scope);
    QFETCH(QStringList, inScope);
    CDorvaSolver solver;
    const QStringList parameters = {"p", "mt", "force", "wall", "extra"};
    const QVector<IVector3D> scopes = {{3, kAny, kAny}, {4, kAny, kAny}, {0, 7, kAny}, {1, 7, 3}};
    // All three groups get the same lists, so the rows differ only by the getter they go through
    // and the scope they ask for.
    for (const QString &name : {QStringLiteral("Log"), QStringLiteral("Output"), QStringLiteral("Table")}) {
        solver.SetString(name + QStringLiteral(".0.Junk"), QStringLiteral("Junk"), QString());
        solver.SetStringList(name + QStringLiteral(".0.ParameterList"), parameters, QStringList());
        solver.SetIVector3DList(name + QStringLiteral(".0.ScopeInfoList"), scopes, QVector<IVector3D>());
    }
    QStringList got;
    if (group == QLatin1String("Log"))
        got = solver.GetLogParametersInScope(0, scope);
    else if (group == QLatin1String("Output"))
        got = solver.GetOutputParametersInScope(0, scope);
    else
        got = solver.GetTableParametersInScope(0, scope);
    QCOMPARE(got, inScope);
    // Index 1 has no entry in any group, so the answer is an empty list whatever the scope.
    QVERIFY(solver.GetTableParametersInScope(1, scope).isEmpty());
}

void TestDorvaSolverScopes::bcTypeTexts_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << QStringLiteral("Wall");
    QTest::newRow("1") << qint64(1) << QStringLiteral("Farfield");
    QTest::newRow("2") << qint64(2) << QStringLiteral("Symmetry");
    QTest::newRow("3") << qint64(3) << QStringLiteral("2D");
    // Type 4 lies inside the list of five names but its text is empty; 5 and -1 lie outside and
    // give the same result.
    QTest::newRow("4 has no name") << qint64(4) << QString();
    QTest::newRow("5 beyond") << qint64(5) << QString();
    QTest::newRow("-1") << qint64(-1) << QString();
}

void TestDorvaSolverScopes::bcTypeTexts()
{
    QFETCH(qint64, type);
    QFETCH(QString, text);
    // Pins the list's length, so that row 4 really tests an entry in the list and row 5 the first
    // index after it.
    QCOMPARE(GetDorvaBCTypeNames().size(), 5);
    QCOMPARE(DorvaBCTypeText(type), text);
}

QTEST_GUILESS_MAIN(TestDorvaSolverScopes)
#include "tst_dorvasolverscopes.moc"
