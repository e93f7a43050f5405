// Variables: defaults, the walks over inputs and dependents, and what the
// drawables that show a variable are told.

#include "variabledoubles.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Qt Test runs init before and cleanup after every test function and every data row, so each
// starts with a new host and no variables. The tests register variables with the shared manager
// behind Variables(), link them through their inputs, and read the effects from return values or
// from what the host recorded.
class TestVariable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newVariableHasTheDefaults();
    void inputIdsAreTruncated_data();
    void inputIdsAreTruncated();
    void inputsAndFixedTime_data();
    void inputsAndFixedTime();
    void dependentsFollowTheManagersOrder();
    void recursiveInputsAreDepthFirst();
    void constancy_data();
    void constancy();
    void simulationIds_data();
    void simulationIds();
    void replaceInputIdKeepsTimes();
    void releaseUsersClearsEveryReference();
    void releaseUsersReachesDependents();
    void notifyUsersInvalidates();
    void unregisteredVariableTouchesNoDrawable();
    void clearValueRangesGoesDownTheChain();
    void cycleOfInputsEnds();

private:
    // Holds the drawables and the list of viewer redraws that the tests inspect. It exists only
    // between init and cleanup.
    std::unique_ptr<CVariableHost> m_host;
};

void TestVariable::init()
{
    m_host = std::make_unique<CVariableHost>();
}

void TestVariable::cleanup()
{
    // The variables go first, while the host still exists, because removing a variable also resets
    // the drawables that show it.
    RemoveAllVariables();
    m_host.reset();
}

void TestVariable::newVariableHasTheDefaults()
{
    // The true flag registers the variable with the manager, which then owns it, so the test never
    // deletes it.
    auto *variable = new IVariable(7, true);
    QCOMPARE(variable->GetId(), qint64(1));
    QCOMPARE(Variables()->GetVariable(1), variable);
    QCOMPARE(variable->GetSimulationId(), qint64(7));
    QCOMPARE(variable->GetName(), QStringLiteral("NONAME"));
    QCOMPARE(variable->GetLocation(), int(VariableLocation_Vertex));
    QCOMPARE(variable->GetShape(), 0);
    QCOMPARE(variable->GetGradientShape(), 0);
    QVERIFY(variable->IsListed());
    QVERIFY(variable->IsValid());
    QVERIFY(variable->IsFileVariable());
    QVERIFY(variable->IsFlagA());
    QVERIFY(!variable->IsFlagB());
    QVERIFY(!variable->IsFlagC());
    QVERIFY(!variable->IsBlanking());
    QVERIFY(!variable->IsGridCoordinate());
    QVERIFY(!variable->HasWarning());
    QVERIFY(!variable->IsExpression() && !variable->IsVector() && !variable->IsGradientScalar());
    QVERIFY(!variable->UsesGradients());
    QVERIFY(variable->GetInputs().isEmpty());
    // A plain variable is not constant although it has no inputs, unlike the derived one in the
    // "no inputs" row of constancy_data.
    QVERIFY(!variable->IsConstant());
    // Even a valid expression is refused, as a plain variable has no formula; evaluating it below
    // gives zeros whatever values are passed.
    QVERIFY(!variable->Compile(QStringLiteral("1"), false, false));
    QVERIFY(variable->GetFormulaText(true, true).isEmpty());
    const double values[3] = {4.0, 5.0, 6.0};
    QCOMPARE(variable->EvaluateScalar(values, 3, false), 0.0);
    QCOMPARE(variable->EvaluateVector(values, 1, true), DVector3D());

    variable->SetWarning(QStringLiteral("guessed"));
    QVERIFY(variable->HasWarning());

    // Without the register flag nobody lists it.
    IVariable loose(7, false);
    // An unregistered variable keeps the id -1 and lives on the stack, and the manager's count
    // stays at the one variable above.
    QCOMPARE(loose.GetId(), qint64(-1));
    QCOMPARE(Variables()->GetVariableCount(), 1);
}

void TestVariable::inputIdsAreTruncated_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<qint64>("id");

    QTest::newRow("whole") << 12.0 << qint64(12);
    QTest::newRow("fraction cut off") << 3.9 << qint64(3);
    // Rounding down would give -3 here; cutting off the fraction gives -2.
    QTest::newRow("towards zero") << -2.5 << qint64(-2);
    QTest::newRow("no id") << -1.0 << qint64(-1);
    // Converting NaN, infinity or a double beyond 64 bits to an integer is undefined in C++, so
    // these values have to be caught before the conversion and give -1.
    QTest::newRow("NaN") << std::nan("") << qint64(-1);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(-1);
    QTest::newRow("beyond 64 bits") << 1e300 << qint64(-1);
}

void TestVariable::inputIdsAreTruncated()
{
    QFETCH(double, stored);
    QFETCH(qint64, id);
    QCOMPARE(SVariableInput(stored, -1.0).VariableId(), id);
}

void TestVariable::inputsAndFixedTime_data()
{
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<bool>("fixed");

    // A time of -1.0 means the shown time and anything else is fixed; one fixed input among
    // several is enough.
    QTest::newRow("shown and fixed time") << QList<double>{-1.0, 0.5} << true;
    QTest::newRow("shown time twice") << QList<double>{-1.0, -1.0} << false;
    // NaN differs from -1.0, so it counts as a fixed time.
    QTest::newRow("NaN time") << QList<double>{std::nan("")} << true;
    QTest::newRow("time zero") << QList<double>{0.0} << true;
}

void TestVariable::inputsAndFixedTime()
{
    QFETCH(QList<double>, times);
    QFETCH(bool, fixed);

    IVariable *p = AddFileVariable(1, QStringLiteral("P"));
    VariableInputList inputs;
    // The quarter added to the id must be cut off again: a stored 1.25 still names variable 1.
    for (const double time : times)
        inputs.append(SVariableInput(double(p->GetId()) + 0.25, time));
    auto *derived = new CTestVariable(1, QStringLiteral("D"), inputs, false);

    // Two inputs naming the same variable at different times give its id once.
    QCOMPARE(derived->GetInputVariableIds(false), VariableIdList{p->GetId()});
    QCOMPARE(derived->GetInputVariableIds(true), VariableIdList{p->GetId()});
    QCOMPARE(derived->UsesFixedTime(), fixed);
    // A fixed time anywhere down the chain counts.
    CTestVariable *outer = AddDerived(1, QStringLiteral("E"), {derived});
    QCOMPARE(outer->UsesFixedTime(), fixed);
}

void TestVariable::dependentsFollowTheManagersOrder()
{
    // A <- B <- C, and E registered last names A directly.
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    CTestVariable *c = AddDerived(1, QStringLiteral("C"), {b});
    CTestVariable *e = AddDerived(1, QStringLiteral("E"), {a});
    IVariable *unrelated = AddFileVariable(1, QStringLiteral("U"));

    // C comes before E although it depends on A only through B: the order is that of registration,
    // not of distance. Going level by level would give B, E, C.
    QCOMPARE(a->GetDependentVariableIds(true), IdsOf({b, c, e}));
    QCOMPARE(a->GetDependentVariableIds(false), IdsOf({b, e}));
    QCOMPARE(b->GetDependentVariableIds(true), IdsOf({c}));
    QVERIFY(c->GetDependentVariableIds(true).isEmpty());
    QVERIFY(c->DependsOn(a->GetId()));
    QVERIFY(c->DependsOn(b->GetId()));
    QVERIFY(!a->DependsOn(c->GetId()));
    QVERIFY(!c->DependsOn(unrelated->GetId()));
    QCOMPARE(c->GetInputVariableIds(false), IdsOf({b}));
    // The nearest input comes first here, so the list runs from C back towards the file variable.
    QCOMPARE(c->GetInputVariableIds(true), IdsOf({b, a}));
}

void TestVariable::recursiveInputsAreDepthFirst()
{
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    IVariable *r = AddFileVariable(1, QStringLiteral("R"));
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    CTestVariable *q = AddDerived(1, QStringLiteral("Q"), {r, a});
    // After B and Q, the turn of B adds A, then the turn of Q adds R and skips the A already
    // listed. That puts A before R although Q names R first.
    CTestVariable *x = AddDerived(1, QStringLiteral("X"), {b, q});
    // Direct inputs first, then each one's own inputs in turn, no repeats.
    QCOMPARE(x->GetInputVariableIds(true), IdsOf({b, q, a, r}));
}

void TestVariable::constancy_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<bool>("constant");

    // "F" a file variable, "K" a derived constant, "?" an id nobody lists.
    QTest::newRow("no inputs") << "" << true;
    QTest::newRow("a file input") << "F" << false;
    QTest::newRow("a derived constant only") << "K" << true;
    // One varying input is enough to make the whole variable vary.
    QTest::newRow("a constant and a file input") << "KF" << false;
    // An id that finds no variable is passed over and does not count as varying.
    QTest::newRow("a missing input") << "?" << true;
}

void TestVariable::constancy()
{
    QFETCH(QString, inputs);
    QFETCH(bool, constant);

    // Both variables are registered in every row, named or not, so the result depends only on the
    // inputs given to V.
    const qint64 file = AddFileVariable(1, QStringLiteral("F"))->GetId();
    const qint64 derivedConstant = AddDerived(1, QStringLiteral("K"), {})->GetId();
    VariableInputList named;
    // A question mark falls through to 999, far above the few ids registered here.
    for (const QChar c : inputs)
        named.append(SVariableInput(double(c == 'F' ? file : c == 'K' ? derivedConstant : 999), -1.0));
    auto *variable = new CTestVariable(1, QStringLiteral("V"), named, false);

    QCOMPARE(variable->IsConstant(), constant);
}

void TestVariable::simulationIds_data()
{
    QTest::addColumn<qint64>("own");
    QTest::addColumn<QList<qint64>>("inputSimulations");
    QTest::addColumn<VariableIdList>("expected");

    QTest::newRow("own only") << qint64(1) << QList<qint64>{} << VariableIdList{1};
    QTest::newRow("names another simulation") << qint64(1) << QList<qint64>{2} << VariableIdList{1, 2};
    // The missing own id -1 is left out, and the inputs' simulations follow in the order first
    // met, so 2, 1, 2 becomes 2, 1.
    QTest::newRow("no own simulation") << qint64(-1) << QList<qint64>{2, 1, 2} << VariableIdList{2, 1};
    // Simulation 9 is dropped from the result instead of being reported as the variable's own.
    QTest::newRow("own simulation not open") << qint64(9) << QList<qint64>{1} << VariableIdList{1};
}

void TestVariable::simulationIds()
{
    QFETCH(qint64, own);
    QFETCH(QList<qint64>, inputSimulations);
    QFETCH(VariableIdList, expected);

    QList<IVariable *> inputs;
    for (const qint64 simulationId : inputSimulations)
        inputs.append(AddFileVariable(simulationId, QStringLiteral("P")));
    // Through a derived input, so the simulations of inputs' inputs count.
    CTestVariable *middle = AddDerived(-1, QStringLiteral("M"), inputs);
    // The middle variable has no simulation of its own, so ids other than V's own can only come
    // from two levels down.
    CTestVariable *variable = AddDerived(own, QStringLiteral("V"), {middle});
    QCOMPARE(variable->GetSimulationIds(), expected);
}

void TestVariable::replaceInputIdKeepsTimes()
{
    // Owned by the manager once registered.
    auto *variable = new CTestVariable(
        1, QStringLiteral("V"), {SVariableInput(5.0, -1.0), SVariableInput(7.0, 0.5), SVariableInput(5.0, 2.0)},
        false);
    // Both entries naming 5 change and keep their different times, -1.0 and 2.0; the entry naming
    // 7 stays as it was.
    variable->ReplaceInputId(5, 9);
    QCOMPARE(variable->GetInputs(),
             (VariableInputList{SVariableInput(9.0, -1.0), SVariableInput(7.0, 0.5), SVariableInput(9.0, 2.0)}));
}

void TestVariable::releaseUsersClearsEveryReference()
{
    IVariable *v = AddFileVariable(1, QStringLiteral("V"));
    IVariable *other = AddFileVariable(1, QStringLiteral("O"));
    // The arguments are the viewer, then the scalar, vector and threshold variables. This drawable
    // shows V in two roles and another variable in the third, so clearing must go role by role.
    const qint64 both = m_host->AddDrawable(4, v->GetId(), other->GetId(), v->GetId());
    const qint64 arrows = m_host->AddDrawable(4, -1, v->GetId());
    const qint64 untouched = m_host->AddDrawable(6, other->GetId(), -1, other->GetId());

    v->ReleaseUsers();

    QCOMPARE(m_host->Drawable(both).scalarId, qint64(-1));
    QCOMPARE(m_host->Drawable(both).thresholdId, qint64(-1));
    QCOMPARE(m_host->Drawable(both).vectorId, other->GetId());
    QCOMPARE(m_host->Drawable(arrows).vectorId, qint64(-1));
    QCOMPARE(m_host->Drawable(untouched).scalarId, other->GetId());
    QCOMPARE(m_host->Drawable(untouched).thresholdId, other->GetId());
    // Two drawables in one viewer: one redraw.
    QCOMPARE(m_host->m_viewerUpdates, QList<qint64>{4});
}

void TestVariable::releaseUsersReachesDependents()
{
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    CTestVariable *c = AddDerived(1, QStringLiteral("C"), {b});
    const qint64 ofA = m_host->AddDrawable(4, a->GetId());
    const qint64 ofC = m_host->AddDrawable(6, c->GetId());

    // C is reached only through B. B has no drawable, so it adds no redraw of its own.
    a->ReleaseUsers();

    QCOMPARE(m_host->Drawable(ofA).scalarId, qint64(-1));
    QCOMPARE(m_host->Drawable(ofC).scalarId, qint64(-1));
    // The dependents redraw their viewers before the variable does.
    QCOMPARE(m_host->m_viewerUpdates, (QList<qint64>{6, 4}));
}

void TestVariable::notifyUsersInvalidates()
{
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    const qint64 ofA = m_host->AddDrawable(4, a->GetId());
    const qint64 ofB = m_host->AddDrawable(4, -1, b->GetId());
    const qint64 other = m_host->AddDrawable(4, -1);

    a->NotifyUsers();

    QCOMPARE(m_host->Drawable(ofA).invalidations, 1);
    QCOMPARE(m_host->Drawable(ofB).invalidations, 1);
    QCOMPARE(m_host->Drawable(other).invalidations, 0);
    // The drawables keep showing the variables.
    QCOMPARE(m_host->Drawable(ofA).scalarId, a->GetId());
    QCOMPARE(m_host->Drawable(ofB).vectorId, b->GetId());
    // Viewer 4 is redrawn twice, once for A and once for its dependent B: redraws are merged
    // within one variable but not across the chain.
    QCOMPARE(m_host->m_viewerUpdates, (QList<qint64>{4, 4}));

    // A dependent does not reach back to its input.
    m_host->m_viewerUpdates.clear();
    // Only the drawable of B gains an invalidation, going from 1 to 2, while that of A stays at 1.
    b->NotifyUsers();
    QCOMPARE(m_host->Drawable(ofA).invalidations, 1);
    QCOMPARE(m_host->Drawable(ofB).invalidations, 2);
}

void TestVariable::unregisteredVariableTouchesNoDrawable()
{
    // Drawables showing nothing hold -1, which is no variable's id.
    const qint64 blank = m_host->AddDrawable(4, -1);
    {
        // The inner scope destroys the variable before the checks, so they cover its destructor
        // too. Its id -1 equals what the blank drawable holds, so matching by id alone would touch
        // that drawable.
        IVariable loose(1, false);
        loose.NotifyUsers();
        loose.ReleaseUsers();
    }
    QCOMPARE(m_host->Drawable(blank).invalidations, 0);
    QVERIFY(m_host->m_viewerUpdates.isEmpty());
}

void TestVariable::clearValueRangesGoesDownTheChain()
{
    auto *a = new CTestVariable(1, QStringLiteral("A"), {}, false);
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    CTestVariable *c = AddDerived(1, QStringLiteral("C"), {b});
    for (CTestVariable *v : {a, b, c})
        v->CacheRange(QStringLiteral("1@-1@-1"));

    // Clearing from the middle reaches C but leaves A alone, since an input does not depend on
    // what is derived from it.
    b->ClearValueRanges();
    QVERIFY(a->HasCachedRanges());
    QVERIFY(!b->HasCachedRanges());
    QVERIFY(!c->HasCachedRanges());

    // The first clearing emptied B and C, so they are filled again; otherwise the last check would
    // prove nothing about them.
    b->CacheRange(QStringLiteral("1@0.5@3"));
    c->CacheRange(QStringLiteral("1@0.5@3"));
    a->ClearValueRanges();
    QVERIFY(!a->HasCachedRanges() && !b->HasCachedRanges() && !c->HasCachedRanges());
}

void TestVariable::cycleOfInputsEnds()
{
    // Editing A to name its own dependent B closes a cycle; every walk must
    // still end.
    auto *a = new CTestVariable(1, QStringLiteral("A"), {}, false);
    CTestVariable *b = AddDerived(1, QStringLiteral("B"), {a});
    a->SetInputs({SVariableInput(double(b->GetId()), -1.0)});
    const qint64 drawable = m_host->AddDrawable(4, b->GetId());

    // The walk goes to B, then to B's input A, and stops there, so A appears among its own inputs.
    QCOMPARE(a->GetInputVariableIds(true), IdsOf({b, a}));
    QVERIFY(a->DependsOn(a->GetId()));
    QCOMPARE(a->GetDependentVariableIds(false), IdsOf({b}));
    // A is now its own dependent and, being registered first, comes first. The direct list above
    // holds only B, since A does not name itself.
    QCOMPARE(a->GetDependentVariableIds(true), IdsOf({a, b}));
    // No file variable feeds the cycle, so nothing in it varies.
    QVERIFY(a->IsConstant());
    QVERIFY(!a->UsesFixedTime());
    QCOMPARE(a->GetSimulationIds(), VariableIdList{1});
    a->ClearValueRanges();
    a->NotifyUsers();
    // B is told once, although the cycle leads back to it again and again.
    QCOMPARE(m_host->Drawable(drawable).invalidations, 1);

    // Removing A takes its dependent B along, which leaves the manager empty and resets the
    // drawable that showed B.
    Variables()->RemoveVariable(a->GetId());
    QCOMPARE(Variables()->GetVariableCount(), 0);
    QCOMPARE(m_host->Drawable(drawable).scalarId, qint64(-1));
}

QTEST_GUILESS_MAIN(TestVariable)
#include "tst_variable.moc"
