// The variable manager: ids, lookups, name rules, removal with dependents
// and the recompilation of dependent formulas.

#include "variabledoubles.h"

#include <QtTest>

// Runs the single shared CVariableManager against a fake host in which simulations 1 and 2 are
// open. Variables enter the manager when they are constructed; a test then performs an operation
// and compares what is left, together with three records: the journal of compilations and
// destructions, the ids passed to the gradient hook, and the drawables' keys and invalidation
// counts. Because the manager outlives each test, init installs a new host and hook and cleanup
// empties the manager. Ids therefore start at 1 in every test, and literal ids can be expected.
class TestVariableManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idsReuseOnlyTheLargest_data();
    void idsReuseOnlyTheLargest();
    void lookupsById();
    void getVariablesListsFileVariablesFirst_data();
    void getVariablesListsFileVariablesFirst();
    void findVariable_data();
    void findVariable();
    void findVariableByLocationWantsBlanking();
    void nameAvailability_data();
    void nameAvailability();
    void removalTakesDependentsLastFirst();
    void removingTwiceDoesNothing();
    void simulationRemovalCrossesSimulations();
    void staleFileVariables_data();
    void staleFileVariables();
    void staleIdsAreNotReused_data();
    void staleIdsAreNotReused();
    void dependentFormulaIsRecompiledOnce();

private:
    // Has to outlive the variables of a test, since removing one releases it from the host's
    // drawables.
    std::unique_ptr<CVariableHost> m_host;
    // Ids in the order the hook received them, appended over all calls since init, so a repeated
    // notification would show up as an extra entry.
    VariableIdList m_removedGradients;
};

// The hook captures this test object and appends instead of assigning, which keeps the order
// across several removals visible.
void TestVariableManager::init()
{
    m_host = std::make_unique<CVariableHost>();
    m_removedGradients.clear();
    Variables()->SetGradientFieldHook([this](const VariableIdList &ids) { m_removedGradients += ids; });
}

// The variables go first because their removal still reaches the drawables of the host.
// RemoveAllVariables also unsets the hooks and clears the journal, so nothing recorded here leaks
// into the next test.
void TestVariableManager::cleanup()
{
    RemoveAllVariables();
    m_host.reset();
}

void TestVariableManager::idsReuseOnlyTheLargest_data()
{
    QTest::addColumn<qint64>("removed");
    QTest::addColumn<qint64>("next");

    QTest::newRow("nothing removed") << qint64(-1) << qint64(4);
    QTest::newRow("newest removed") << qint64(3) << qint64(3);
    // The next id is one above the largest still in use. With 1 and 3 left it is 4, and the gap at
    // 2 stays open; with 1 and 2 left, as in the row above, it is 3 again.
    QTest::newRow("middle removed") << qint64(2) << qint64(4);
    QTest::newRow("first removed") << qint64(1) << qint64(4);
}

void TestVariableManager::idsReuseOnlyTheLargest()
{
    QFETCH(qint64, removed);
    QFETCH(qint64, next);

    // The simulation alternates 2, 1, 2 while the ids run 1, 2, 3: all simulations draw from one
    // sequence.
    for (qint64 expected = 1; expected <= 3; ++expected)
        QCOMPARE(AddFileVariable(1 + expected % 2, QStringLiteral("V"))->GetId(), expected);
    // For the first row this is -1, which matches no variable and must leave the sequence alone.
    Variables()->RemoveVariable(removed);
    QCOMPARE(AddFileVariable(1, QStringLiteral("W"))->GetId(), next);
}

void TestVariableManager::lookupsById()
{
    IVariable *first = AddFileVariable(1, QStringLiteral("A"));
    IVariable *second = AddFileVariable(1, QStringLiteral("B"));
    // Positions count from 0 in order of registration, so the second variable is at 1.
    QCOMPARE(Variables()->IndexOfVariable(second->GetId()), 1);
    QCOMPARE(Variables()->GetVariableAt(0), first);
    // With two variables the valid positions are 0 and 1. Positions past either end give null, as
    // unknown ids do below, instead of failing.
    QCOMPARE(Variables()->GetVariableAt(2), nullptr);
    QCOMPARE(Variables()->GetVariableAt(-1), nullptr);
    QCOMPARE(Variables()->GetVariable(-1), nullptr);
    QCOMPARE(Variables()->GetVariable(99), nullptr);
    QCOMPARE(Variables()->IndexOfVariable(99), -1);

    // The search runs from the end: of two equal ids the newer is found.
    second->SetId(first->GetId());
    QCOMPARE(Variables()->IndexOfVariable(first->GetId()), 1);
    QCOMPARE(Variables()->GetVariable(first->GetId()), second);
    // Restores the id the second variable was registered with, so that ids are unique again when
    // cleanup removes variables by id.
    second->SetId(2);
}

void TestVariableManager::getVariablesListsFileVariablesFirst_data()
{
    QTest::addColumn<qint64>("simulation");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("1 alone") << qint64(1) << false << QStringList{"F1", "F2", "D1"};
    QTest::newRow("1 shared") << qint64(1) << true << QStringList{"F1", "F2", "D1", "X"};
    QTest::newRow("2 alone") << qint64(2) << false << QStringList{"G"};
    // X was registered under simulation 1, yet simulation 2 lists it as well, because one of its
    // inputs is G.
    QTest::newRow("2 shared") << qint64(2) << true << QStringList{"G", "X"};
    QTest::newRow("unknown") << qint64(5) << true << QStringList{};
    // Under -1 come the variables no single open simulation can claim: N, whose simulation 7 is
    // not open, and X, which compares two. X appears here although shared is false.
    QTest::newRow("comparing ones under -1") << qint64(-1) << false << QStringList{"N", "X"};
}

// The registration order is F1, D1, F2, G, X, N. Expecting F2 before D1, and N before X, shows
// that file variables are moved ahead of derived ones while each group keeps its own order.
void TestVariableManager::getVariablesListsFileVariablesFirst()
{
    QFETCH(qint64, simulation);
    QFETCH(bool, shared);
    QFETCH(QStringList, expected);

    IVariable *f1 = AddFileVariable(1, QStringLiteral("F1"));
    AddDerived(1, QStringLiteral("D1"), {f1});
    AddFileVariable(1, QStringLiteral("F2"));
    IVariable *g = AddFileVariable(2, QStringLiteral("G"));
    // Compares simulations 1 and 2.
    AddDerived(1, QStringLiteral("X"), {f1, g});
    // Belongs to no open simulation.
    AddFileVariable(7, QStringLiteral("N"));

    QStringList names;
    for (const qint64 id : Variables()->GetVariables(simulation, shared))
        names.append(Variables()->GetVariable(id)->GetName());
    QCOMPARE(names, expected);
}

void TestVariableManager::findVariable_data()
{
    QTest::addColumn<qint64>("simulation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("expectedIndex");

    QTest::newRow("vertex P") << qint64(1) << "P" << 1 << 0;
    QTest::newRow("cell-centre P") << qint64(1) << "P" << 2 << 1;
    // Positions 2 and 3 hold identical variables, and the earlier one is expected. A search by
    // name thus prefers the older match, whereas the search by id prefers the newer.
    QTest::newRow("P of the other simulation") << qint64(2) << "P" << 1 << 2;
    QTest::newRow("case differs") << qint64(1) << "p" << 1 << -1;
    // Location 0 is a constant, 1 a vertex and 2 a cell-centre variable. The lookup wants the
    // exact location and does not fall back to another one.
    QTest::newRow("no constant P") << qint64(1) << "P" << 0 << -1;
}

void TestVariableManager::findVariable()
{
    QFETCH(qint64, simulation);
    QFETCH(QString, name);
    QFETCH(int, location);
    QFETCH(int, expectedIndex);

    const QList<IVariable *> variables{AddFileVariable(1, QStringLiteral("P"), 1),
                                       AddFileVariable(1, QStringLiteral("P"), 2),
                                       AddFileVariable(2, QStringLiteral("P"), 1),
                                       AddFileVariable(2, QStringLiteral("P"), 1)};
    // A negative position in the row stands for no match, which FindVariable reports as id -1.
    const qint64 expected = expectedIndex < 0 ? -1 : variables.at(expectedIndex)->GetId();
    QCOMPARE(Variables()->FindVariable(simulation, name, location), expected);
}

void TestVariableManager::findVariableByLocationWantsBlanking()
{
    IVariable *plain = AddFileVariable(1, QStringLiteral("iblank"), 1);
    IVariable *otherSimulation = AddFileVariable(2, QStringLiteral("iblank"), 1);
    otherSimulation->SetBlanking(true);
    IVariable *cells = AddFileVariable(1, QStringLiteral("cblank"), 2);
    cells->SetBlanking(true);
    // Each candidate so far fails one condition: the first lacks the blanking flag, the second
    // belongs to simulation 2, the third sits at cell centres. Simulation, location and flag must
    // all agree; the name plays no part.
    QCOMPARE(Variables()->FindVariableByLocation(1, 1), nullptr);

    IVariable *blanking = AddFileVariable(1, QStringLiteral("blank"), 1);
    blanking->SetBlanking(true);
    QCOMPARE(Variables()->FindVariableByLocation(1, 1), blanking);
    QCOMPARE(Variables()->FindVariableByLocation(1, 2), cells);
    QCOMPARE(Variables()->FindVariableByLocation(2, 1), otherSimulation);
    // The lookups go by the flag and must not set it on a variable merely because of its name.
    QVERIFY(!plain->IsBlanking());
}

void TestVariableManager::nameAvailability_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("simulation");
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("available");

    // Listed: a vertex P and a constant K in simulation 1, a cell-centre Q
    // in simulation 2. "edited" names the variable being edited, if any.
    QTest::newRow("empty") << "" << "" << qint64(1) << 1 << false;
    QTest::newRow("blank") << "" << "A B" << qint64(1) << 1 << false;
    QTest::newRow("point") << "" << "A.B" << qint64(1) << 1 << false;
    QTest::newRow("less than") << "" << "<A" << qint64(1) << 1 << false;
    QTest::newRow("greater than") << "" << "A>" << qint64(1) << 1 << false;
    QTest::newRow("at sign") << "" << "1@A" << qint64(1) << 1 << false;
    QTest::newRow("new name") << "" << "T" << qint64(1) << 1 << true;
    QTest::newRow("vertex P beside vertex P") << "" << "P" << qint64(1) << 1 << false;
    QTest::newRow("cell-centre P beside vertex P") << "" << "P" << qint64(1) << 2 << true;
    // A constant clashes with a variable of the same name at either location, while a vertex and a
    // cell-centre variable may share one, as the row above shows. The next row checks the clash
    // from the other side.
    QTest::newRow("constant P beside vertex P") << "" << "P" << qint64(1) << 0 << false;
    QTest::newRow("vertex K beside constant K") << "" << "K" << qint64(1) << 1 << false;
    QTest::newRow("case differs") << "" << "p" << qint64(1) << 1 << true;
    QTest::newRow("other simulation") << "" << "P" << qint64(2) << 1 << true;
    // The edited variable is left out of the comparison; otherwise confirming an edit without
    // renaming would be refused.
    QTest::newRow("editing keeps its own name") << "P" << "P" << qint64(1) << 1 << true;
    // The edited variable's own simulation and location count, not the given.
    QTest::newRow("editing K, given another place") << "K" << "P" << qint64(2) << 2 << false;
    // Q is a cell-centre variable of simulation 2, where no P exists, so the name is free. Judged
    // by the given simulation 1 and vertex location, it would clash with P.
    QTest::newRow("editing Q, given the place of P") << "Q" << "P" << qint64(1) << 1 << true;
}

void TestVariableManager::nameAvailability()
{
    QFETCH(QString, edited);
    QFETCH(QString, name);
    QFETCH(qint64, simulation);
    QFETCH(int, location);
    QFETCH(bool, available);

    const QMap<QString, qint64> ids{{QStringLiteral("P"), AddFileVariable(1, QStringLiteral("P"), 1)->GetId()},
                                    {QStringLiteral("K"), AddFileVariable(1, QStringLiteral("K"), 0)->GetId()},
                                    {QStringLiteral("Q"), AddFileVariable(2, QStringLiteral("Q"), 2)->GetId()}};
    // An entry that is not in the map yields -1, which tells the manager that a new variable is
    // being named and that the given simulation and location apply.
    const qint64 editedId = ids.value(edited, -1);
    QCOMPARE(Variables()->IsNameAvailable(editedId, name, simulation, location), available);
}

void TestVariableManager::removalTakesDependentsLastFirst()
{
    // A <- B <- C, with C in the other simulation.
    IVariable *a = new CTestVariable(1, QStringLiteral("A"), {}, false);
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    CTestVariable *c = AddDerived(2, QStringLiteral("C"), {b});
    IVariable *kept = AddFileVariable(1, QStringLiteral("K"));
    // Taken before the removal, which deletes the three objects and leaves their pointers
    // dangling.
    const VariableIdList ids = IdsOf({a, b, c});
    const qint64 ofA = m_host->AddDrawable(4, a->GetId(), -1, a->GetId());
    const qint64 ofB = m_host->AddDrawable(4, -1, b->GetId());
    const qint64 ofC = m_host->AddDrawable(5, c->GetId(), -1, kept->GetId());

    Variables()->RemoveVariable(a->GetId());

    QCOMPARE(VariableJournal(), (QStringList{"destroy C", "destroy B", "destroy A"}));
    // The hook hears of the dependents in the order B, C and then of A itself, while destruction
    // runs C, B, A. Destroying the last dependent first means no variable outlives one it names.
    QCOMPARE(m_removedGradients, (VariableIdList{ids[1], ids[2], ids[0]}));
    for (const qint64 id : ids)
        QCOMPARE(Variables()->GetVariable(id), nullptr);
    QCOMPARE(Variables()->GetVariable(kept->GetId()), kept);
    QCOMPARE(m_host->Drawable(ofA).scalarId, qint64(-1));
    // The host double finds drawables by scalar or vector. This one is found through its scalar,
    // and the release then clears every key equal to the id, the threshold included.
    QCOMPARE(m_host->Drawable(ofA).thresholdId, qint64(-1));
    QCOMPARE(m_host->Drawable(ofB).vectorId, qint64(-1));
    QCOMPARE(m_host->Drawable(ofC).scalarId, qint64(-1));
    // The drawable of C loses the removed variable alone; its threshold names K, which depends on
    // nothing removed.
    QCOMPARE(m_host->Drawable(ofC).thresholdId, kept->GetId());
}

void TestVariableManager::removingTwiceDoesNothing()
{
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    const qint64 id = a->GetId();
    Variables()->RemoveVariable(id);
    Variables()->RemoveVariable(id);
    Variables()->RemoveVariable(-1);
    // One entry shows that the second removal and the removal of -1 returned without notifying
    // anyone.
    QCOMPARE(m_removedGradients, VariableIdList{id});
    QCOMPARE(Variables()->GetVariableCount(), 0);
}

// Dependents are followed across simulations: X belongs to simulation 2 but names F1, so it must
// go, while Y names only G and stays.
void TestVariableManager::simulationRemovalCrossesSimulations()
{
    IVariable *f1 = AddFileVariable(1, QStringLiteral("F1"));
    CTestVariable *d1 = AddDerived(1, QStringLiteral("D1"), {f1});
    IVariable *g = AddFileVariable(2, QStringLiteral("G"));
    CTestVariable *shared = AddDerived(2, QStringLiteral("X"), {g, f1});
    CTestVariable *ofTwo = AddDerived(2, QStringLiteral("Y"), {g});
    const QList<IVariable *> survivors{g, ofTwo};
    Q_UNUSED(d1)
    Q_UNUSED(shared)

    Variables()->RemoveSimulationVariables(1);

    // G and Y are left of five. They are compared by pointer below, so the same objects must
    // survive, not replacements.
    QCOMPARE(Variables()->GetVariableCount(), 2);
    for (IVariable *survivor : survivors)
        QCOMPARE(Variables()->GetVariable(survivor->GetId()), survivor);
    // F1 took D1 and X with it; each is destroyed once.
    QCOMPARE(VariableJournal(), (QStringList{"destroy X", "destroy D1"}));
}

void TestVariableManager::staleFileVariables_data()
{
    QTest::addColumn<bool>("withRegistry");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("registry asked") << true << QStringList{"U", "x", "D", "S"};
    QTest::newRow("no registry") << false << QStringList{"U", "P", "x", "D", "S"};
}

// Without a query the manager cannot tell which variables lost their data, so it must remove none.
// With one, P goes because it has no data.
void TestVariableManager::staleFileVariables()
{
    QFETCH(bool, withRegistry);
    QFETCH(QStringList, remaining);

    IVariable *u = AddFileVariable(1, QStringLiteral("U"));
    IVariable *p = AddFileVariable(1, QStringLiteral("P"));
    IVariable *x = AddFileVariable(1, QStringLiteral("x"));
    x->SetGridCoordinate(true);
    AddDerived(1, QStringLiteral("D"), {u});
    // Simulation 2 has no data at all, but is not the one asked about.
    AddFileVariable(2, QStringLiteral("S"));
    QList<QPair<qint64, qint64>> asked;
    if (withRegistry) {
        // The registry holds data of U; grid coordinates always have data.
        const qint64 withData = u->GetId();
        // The exception for grid coordinates lives in this answer and not in the manager, which
        // asks about x like any other file variable.
        Variables()->SetSolutionQuery([&asked, withData](qint64 variableId, qint64 simulationId) {
            asked.append(qMakePair(variableId, simulationId));
            const IVariable *variable = Variables()->GetVariable(variableId);
            return variableId == withData || variable->IsGridCoordinate();
        });
    }
    // Saved now because the call below may delete P.
    const qint64 stale = p->GetId();

    Variables()->RemoveStaleFileVariables(1);

    QStringList names;
    for (int i = 0; i < Variables()->GetVariableCount(); ++i)
        names.append(Variables()->GetVariableAt(i)->GetName());
    QCOMPARE(names, remaining);
    if (withRegistry) {
        // Each file variable of simulation 1 is asked about once, in registration order. D is
        // derived and S belongs to simulation 2, so neither appears.
        QCOMPARE(asked, (QList<QPair<qint64, qint64>>{{u->GetId(), 1}, {stale, 1}, {x->GetId(), 1}}));
        QCOMPARE(m_removedGradients, VariableIdList{stale});
    }
}

void TestVariableManager::staleIdsAreNotReused_data()
{
    QTest::addColumn<bool>("withDependent");
    QTest::addColumn<bool>("othersRemain");
    QTest::addColumn<qint64>("next");

    // A (1) keeps its data, B (2) loses it; a formula on B is 3.
    QTest::newRow("stale variable newest") << false << true << qint64(3);
    // D (3) falls with B (2), so the largest id ever given is 3 and the next is 4, although only
    // id 1 is still in use.
    QTest::newRow("its dependent newest") << true << true << qint64(4);
    // Every variable gone: nothing can name an old id.
    QTest::newRow("nothing left, then removed") << false << false << qint64(1);
}

// A reload drops the variables its files no longer hold; colourings and
// formulas may still name their ids, so no later variable takes one.
void TestVariableManager::staleIdsAreNotReused()
{
    QFETCH(bool, withDependent);
    QFETCH(bool, othersRemain);
    QFETCH(qint64, next);

    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    IVariable *b = AddFileVariable(1, QStringLiteral("B"));
    if (withDependent)
        AddDerived(1, QStringLiteral("D"), {b}, true);
    const qint64 kept = a->GetId();
    Variables()->SetSolutionQuery([kept](qint64 variableId, qint64) { return variableId == kept; });

    // Unlike RemoveVariable, which frees the largest id for reuse, this removal must keep the
    // dropped ids reserved.
    Variables()->RemoveStaleFileVariables(1);
    QCOMPARE(Variables()->GetVariables(1, false), VariableIdList{kept});
    // Empties the manager, which ends the reservation and lets ids start at 1 again.
    if (!othersRemain)
        Variables()->RemoveVariable(kept);

    QCOMPARE(AddFileVariable(1, QStringLiteral("C"))->GetId(), next);
}

void TestVariableManager::dependentFormulaIsRecompiledOnce()
{
    // B names A, C names B; B is a formula, C another derived kind. Each
    // compilation ends by asking for its own dependents' recompilation.
    auto *a = new CTestVariable(1, QStringLiteral("A"), {}, true);
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a}, true);
    CTestVariable *c = AddDerived(1, QStringLiteral("C"), {b}, false);
    // Seeds the cache so that its clearing can be observed later.
    c->CacheRange(QStringLiteral("1@-1@-1"));
    const qint64 ofC = m_host->AddDrawable(3, c->GetId());

    // Called directly, so A compiles while the recompiling id is -1. A then asks for its
    // dependents, and B compiles while that id is A's. B's own request arrives during this run and
    // must not start another compilation of B.
    a->Recompile();

    QCOMPARE(b->m_compilations, 1);
    // C is not a formula, so it is not compiled. Its values still depend on A through B, which is
    // why its cached range is dropped and its drawable invalidated.
    QCOMPARE(c->m_compilations, 0);
    QCOMPARE(VariableJournal(),
             (QStringList{QStringLiteral("compile A during -1"), QStringLiteral("compile B during %1").arg(a->GetId())}));
    QVERIFY(!c->HasCachedRanges());
    QCOMPARE(m_host->Drawable(ofC).invalidations, 2);
    // As with removal, the dependents are reported before the variable that changed.
    QCOMPARE(m_removedGradients, (VariableIdList{b->GetId(), c->GetId(), a->GetId()}));
    QVERIFY(!Variables()->IsRecompiling());
    QCOMPARE(Variables()->GetRecompilingId(), qint64(-1));

    // Once done, a compilation of B recompiles its own dependents again.
    b->Recompile();
    QCOMPARE(b->m_compilations, 2);
    QCOMPARE(m_host->Drawable(ofC).invalidations, 3);
}

QTEST_GUILESS_MAIN(TestVariableManager)
#include "tst_variablemanager.moc"
