// The scopes of the Fenro solver record's requests: which parameters a
// scope query returns, what a removal takes out of an entry, and what a
// removed block takes out of every log and output.

#include "modules/fenro/model/fenrosolver.h"

#include <QtTest>

namespace
{
// The wildcard matches from both sides: a stored scope with it accepts whatever value the target
// has there, and a target or pattern with it accepts whatever is stored there.
const qint64 kFenroScopeAny = CFenroSolver::kAnyScope;

// Output 0 holding names and scopes as a stored record may hold them.
CFenroSolver FenroScopeRecord(const QStringList &names, const QVector<IVector3D> &scopes)
{
    CFenroSolver solver;
    // Output 0 and log 0 get the same lists, so one set of expected values serves both. Names and
    // scopes are set on their own and may differ in length, which is how the uneven records below
    // are made.
    solver.AddOutput();
    solver.AddLog();
    solver.SetOutputParameterList(0, names);
    solver.SetOutputScopeInfoList(0, scopes);
    solver.SetLogParameterList(0, names);
    solver.SetLogScopeInfoList(0, scopes);
    return solver;
}
} // namespace

// Qt Test runs each private slot and feeds it the rows of the slot with the same name plus
// "_data". Each test or row builds its own solver, so no order between them matters.
class TestFenroSolverScopes : public QObject
{
    Q_OBJECT

private slots:
    void newRecordQueryIsEmpty();
    void query_data();
    void query();
    void removal_data();
    void removal();
    void removedBlock_data();
    void removedBlock();
    void removedBlockOnANewRecordEvensTheLists();
    void scopeListWithAnIncompleteTail();
};

void TestFenroSolverScopes::newRecordQueryIsEmpty()
{
    CFenroSolver solver;
    solver.InitDefaults();
    // Five scopes but no names: nothing is requested.
    QVERIFY(solver.GetOutputParametersInScope(0, IVector3D(2, kFenroScopeAny, kFenroScopeAny)).isEmpty());
    QVERIFY(solver.GetLogParametersInScope(0, IVector3D(3, kFenroScopeAny, kFenroScopeAny)).isEmpty());
}

void TestFenroSolverScopes::query_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<IVector3D>>("scopes");
    QTest::addColumn<IVector3D>("target");
    QTest::addColumn<QStringList>("found");

    const QStringList abc{"a", "b", "c"};
    // Two scopes for three names: names and scopes pair by index, so "c" has no scope.
    const QVector<IVector3D> two{{2, kFenroScopeAny, kFenroScopeAny}, {0, 3, kFenroScopeAny}};
    // {2, any, any} accepts 5 and 5 through its own wildcards, while {0, 3, any} fails on 0
    // against 2.
    QTest::newRow("solve scope, any block and BC") << abc << two << IVector3D(2, 5, 5) << QStringList{"a"};
    QTest::newRow("block 3") << abc << two << IVector3D(0, 3, kFenroScopeAny) << QStringList{"b"};
    QTest::newRow("the name without a scope is never found")
        << abc << two << IVector3D(kFenroScopeAny, kFenroScopeAny, kFenroScopeAny) << QStringList{"a", "b"};
    QTest::newRow("another block") << abc << two << IVector3D(0, 4, kFenroScopeAny) << QStringList();
    // Wildcards on either side are needed here: {1, 7, 2} and {1, 7, 5} match through the target's
    // open third value, {1, any, any} through its own open second one. {1, 8, 2} fails on 8
    // against 7, so "hg" stays out.
    const QVector<IVector3D> bcs{{1, 7, 2}, {1, 7, 5}, {1, kFenroScopeAny, kFenroScopeAny}, {1, 8, 2}};
    QTest::newRow("every BC of item 7 and those of any item")
        << QStringList{"Ts", "qs", "Pg", "hg"} << bcs << IVector3D(1, 7, kFenroScopeAny)
        << QStringList{"Ts", "qs", "Pg"};
    QTest::newRow("a name stored twice is found twice")
        << QStringList{"Ts", "Ts"} << QVector<IVector3D>{{3, kFenroScopeAny, kFenroScopeAny}, {3, 1, 1}}
        << IVector3D(3, kFenroScopeAny, kFenroScopeAny) << QStringList{"Ts", "Ts"};
    // The second scope equals the target but has no name at index 1, and "Ts" pairs with {4, 1,
    // 1}, which fails on 4 against 3.
    QTest::newRow("a scope beyond the names takes no part")
        << QStringList{"Ts"} << QVector<IVector3D>{{4, 1, 1}, {3, 1, 1}} << IVector3D(3, 1, 1) << QStringList();
}

void TestFenroSolverScopes::query()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<IVector3D>, scopes);
    QFETCH(IVector3D, target);
    QFETCH(QStringList, found);

    CFenroSolver solver = FenroScopeRecord(names, scopes);
    // The helper fills only an output and a log, so the table is added here to check that all
    // three answer a query alike.
    solver.AddTable();
    solver.SetTableParameterList(0, names);
    solver.SetTableScopeInfoList(0, scopes);
    QCOMPARE(solver.GetOutputParametersInScope(0, target), found);
    QCOMPARE(solver.GetLogParametersInScope(0, target), found);
    QCOMPARE(solver.GetTableParametersInScope(0, target), found);
}

void TestFenroSolverScopes::removal_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<IVector3D>>("scopes");
    QTest::addColumn<IVector3D>("pattern");
    QTest::addColumn<QStringList>("leftNames");
    QTest::addColumn<QVector<IVector3D>>("leftScopes");
    // Whether the removal may change the saved bytes, which also happens when lists of unequal
    // length are merely cut.
    QTest::addColumn<bool>("stored");

    const QStringList abc{"a", "b", "c"};
    const QVector<IVector3D> two{{2, kFenroScopeAny, kFenroScopeAny}, {0, 3, kFenroScopeAny}};
    // The lists are first cut to their shorter length, 2, which drops "c". The pattern then takes
    // index 1, name and scope together, and "a" with its scope is left.
    QTest::newRow("the unscoped name goes first, then the match")
        << abc << two << IVector3D(0, 3, kFenroScopeAny) << QStringList{"a"}
        << QVector<IVector3D>{{2, kFenroScopeAny, kFenroScopeAny}} << true;
    // Nothing has type 5, yet "c" is cut, so the record still counts as changed.
    QTest::newRow("no match still evens the lists")
        << abc << two << IVector3D(5, kFenroScopeAny, kFenroScopeAny) << QStringList{"a", "b"} << two << true;
    QTest::newRow("a longer scope list is cut")
        << QStringList{"a"} << two << IVector3D(5, kFenroScopeAny, kFenroScopeAny) << QStringList{"a"}
        << QVector<IVector3D>{{2, kFenroScopeAny, kFenroScopeAny}} << true;
    QTest::newRow("equal lengths and no match store nothing")
        << QStringList{"a", "b"} << two << IVector3D(5, kFenroScopeAny, kFenroScopeAny) << QStringList{"a", "b"}
        << two << false;
    // 0 equals 0, the pattern's wildcard takes 3 and the stored wildcard takes 1. A pattern for
    // one BC therefore also removes a request that covers any BC.
    QTest::newRow("the last pair goes, the keys with it")
        << QStringList{"b"} << QVector<IVector3D>{{0, 3, kFenroScopeAny}} << IVector3D(0, kFenroScopeAny, 1)
        << QStringList() << QVector<IVector3D>() << true;
}

void TestFenroSolverScopes::removal()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<IVector3D>, scopes);
    QFETCH(IVector3D, pattern);
    QFETCH(QStringList, leftNames);
    QFETCH(QVector<IVector3D>, leftScopes);
    QFETCH(bool, stored);

    CFenroSolver solver = FenroScopeRecord(names, scopes);
    // Taken before either removal, so the one comparison below covers the output and the log
    // together.
    const QByteArray before = solver.Save();
    solver.RemoveOutputScope(0, pattern);
    solver.RemoveLogScope(0, pattern);
    QCOMPARE(solver.GetOutputParameterList(0), leftNames);
    QCOMPARE(solver.GetOutputScopeInfoList(0), leftScopes);
    QCOMPARE(solver.GetLogParameterList(0), leftNames);
    QCOMPARE(solver.GetLogScopeInfoList(0), leftScopes);
    // Unchanged bytes make no undo step.
    QCOMPARE(solver.Save() != before, stored);
    // An empty list alone would not show whether the key is still stored. The "?" default comes
    // back only if the key is gone.
    if (leftNames.isEmpty())
        QCOMPARE(solver.GetStringList(QStringLiteral("Output.0.ParameterList"), {QStringLiteral("?")}),
                 QStringList{QStringLiteral("?")});
}

void TestFenroSolverScopes::removedBlock_data()
{
    QTest::addColumn<IVector3D>("scope");
    QTest::addColumn<bool>("goes");

    QTest::newRow("the block's own request") << IVector3D(0, 7, kFenroScopeAny) << true;
    QTest::newRow("a BC of the block") << IVector3D(1, 7, 3) << true;
    QTest::newRow("every BC of the block") << IVector3D(1, 7, kFenroScopeAny) << true;
    // A wildcard in the block place does not count as block 7 here, unlike in a query or a removal
    // by pattern. Otherwise deleting one block would drop the requests meant for all of them.
    QTest::newRow("a request for every block stays") << IVector3D(0, kFenroScopeAny, kFenroScopeAny) << false;
    QTest::newRow("a request for every block's BCs stays") << IVector3D(1, kFenroScopeAny, 3) << false;
    QTest::newRow("another block stays") << IVector3D(0, 8, kFenroScopeAny) << false;
    QTest::newRow("a solver section stays") << IVector3D(2, kFenroScopeAny, kFenroScopeAny) << false;
    QTest::newRow("a system stays") << IVector3D(4, kFenroScopeAny, kFenroScopeAny) << false;
}

void TestFenroSolverScopes::removedBlock()
{
    QFETCH(IVector3D, scope);
    QFETCH(bool, goes);

    const QStringList names{"first", "probe", "last"};
    // The probed scope sits between two that must stay, so a name removed at another index than
    // its scope would show up as a wrong list.
    const QVector<IVector3D> scopes{{2, kFenroScopeAny, kFenroScopeAny}, scope, {3, kFenroScopeAny, kFenroScopeAny}};
    CFenroSolver solver = FenroScopeRecord(names, scopes);
    // A second output with the same lists shows that the removal does not stop at the first.
    solver.AddOutput();
    solver.SetOutputParameterList(1, names);
    solver.SetOutputScopeInfoList(1, scopes);
    solver.AddTable();
    solver.SetTableParameterList(0, names);
    solver.SetTableScopeInfoList(0, scopes);
    // The table and the material's block list also refer to 7, but RemoveItemReferences is
    // expected to leave both as they are.
    solver.AddMaterial();
    solver.SetInt64List(QStringLiteral("Material.0.BlockList"), {7}, {});

    solver.RemoveItemReferences(7);
    const QStringList leftNames = goes ? QStringList{"first", "last"} : names;
    for (const qint64 output : {Q_INT64_C(0), Q_INT64_C(1)})
        QCOMPARE(solver.GetOutputParameterList(output), leftNames);
    QCOMPARE(solver.GetLogParameterList(0), leftNames);
    QCOMPARE(solver.GetLogScopeInfoList(0).size(), leftNames.size());
    QCOMPARE(solver.GetTableParameterList(0), names);
    QCOMPARE(solver.GetMaterialBlockList(0), QVector<qint64>{7});
}

void TestFenroSolverScopes::removedBlockOnANewRecordEvensTheLists()
{
    CFenroSolver solver;
    solver.InitDefaults();
    // No name is paired with a scope in a new record, so evening the lists leaves zero scopes. The
    // output itself, "plot", has to survive.
    solver.RemoveItemReferences(3);
    QVERIFY(solver.GetOutputScopeInfoList(0).isEmpty());
    QVERIFY(solver.GetLogScopeInfoList(0).isEmpty());
    QCOMPARE(solver.GetOutputName(0), QStringLiteral("plot"));
}

// A record from a simulation file may hold a scope list whose length is no
// multiple of three: the incomplete tail is no scope.
void TestFenroSolverScopes::scopeListWithAnIncompleteTail()
{
    CFenroSolver solver;
    solver.AddLog();
    solver.SetLogParameterList(0, {QStringLiteral("iter"), QStringLiteral("step")});
    // Written through the raw key, since the typed setter takes whole scopes only. Five numbers
    // make one scope, {2, any, any}, and the tail 2, 5 is dropped, leaving "step" without a scope.
    solver.SetInt64List(QStringLiteral("Log.0.ScopeInfoList"), {2, kFenroScopeAny, kFenroScopeAny, 2, 5}, {});
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(solver.GetLogScopeInfoList(0), (QVector<IVector3D>{{2, kFenroScopeAny, kFenroScopeAny}}));
    QCOMPARE(solver.GetLogParametersInScope(0, IVector3D(2, 5, 9)), QStringList{QStringLiteral("iter")});
    // No scope has type 4, so this only evens the lists: "step" goes and the raw list is rewritten
    // without its tail, three numbers instead of five.
    solver.RemoveLogScope(0, IVector3D(4, kFenroScopeAny, kFenroScopeAny));
    QCOMPARE(solver.GetLogParameterList(0), QStringList{QStringLiteral("iter")});
    QCOMPARE(solver.GetInt64List(QStringLiteral("Log.0.ScopeInfoList"), {}),
             (QVector<qint64>{2, kFenroScopeAny, kFenroScopeAny}));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestFenroSolverScopes)
#include "tst_fenrosolverscopes.moc"
