// Vector variables and gradient-derived variables: inputs, validity and
// location from their components, evaluation, and formula texts.

#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/vectorvariable.h"
#include "variabledoubles.h"

#include <QtTest>

namespace
{

// Component or source names ("U", "V", "W" or "-" for an absent one) to ids;
// "?" is an id the manager does not list.
qint64 IdOf(const QString &name)
{
    // An absent component is answered here, before any lookup by name, so "-" is never searched
    // for.
    if (name == QLatin1String("-"))
        return -1;
    // The tests rely on no variable ever getting this id; a fixture that made that many variables
    // would turn "?" into a listed one.
    if (name == QLatin1String("?"))
        return 999;
    // The third argument has to agree with the location init() gives each component: 2, the cell
    // centres, for W and 1, the vertices, for the rest. Moving a component in init() means
    // changing this line too.
    return Variables()->FindVariable(1, name, name == QLatin1String("W") ? 2 : 1);
}

// Builds the expected input list in the order of the names, each with time -1.0. Names are not
// filtered, so "-" in an "inputs" column would become an input of id -1 instead of being left out.
VariableInputList ShownInputs(const QStringList &names)
{
    VariableInputList inputs;
    for (const QString &name : names)
        inputs.append(SVariableInput(double(IdOf(name)), -1.0));
    return inputs;
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so a row may remove or rename variables
// without affecting the next one.
class TestDerivedVariables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vectorComponents_data();
    void vectorComponents();
    void vectorFromValues_data();
    void vectorFromValues();
    void vectorFromComponents();
    void gradientSources_data();
    void gradientSources();
    void gradientKinds_data();
    void gradientKinds();
    void sourceVectorMustMatchExactly();
    void sourceVectorCacheFollowsChanges();
    void gradientReplaceInputIdMovesSources();

private:
    // Has to exist before the first variable is made and outlive the last: init() creates it first
    // and cleanup() resets it last.
    std::unique_ptr<CVariableHost> m_host;
    // Plain pointers, refilled by init() for each row and not deleted here. cleanup() leaves them
    // as they are, so they may be used only between the two calls.
    CTestVariable *m_u = nullptr;
    CTestVariable *m_v = nullptr;
    CTestVariable *m_w = nullptr;
};

void TestDerivedVariables::init()
{
    m_host = std::make_unique<CVariableHost>();
    // U and V at the vertices, W at the cell centres, so that the location
    // shows which component decided it. Their no-value values are 1, 2, 3.
    const QStringList names{"U", "V", "W"};
    // Addresses of the members, so that one loop index picks the name, location, value and member
    // of a component together.
    CTestVariable **components[3] = {&m_u, &m_v, &m_w};
    for (int k = 0; k < 3; ++k) {
        auto *component = new CTestVariable(1, names.at(k), {}, false);
        component->SetFileVariable(true);
        component->SetLocation(k == 2 ? VariableLocation_CellCentre : VariableLocation_Vertex);
        // Distinct values make a mix-up visible: (0, 2, 3) in vectorFromComponents() comes out
        // only if V lands in y and W in z.
        component->m_value = k + 1;
        *components[k] = component;
    }
}

void TestDerivedVariables::cleanup()
{
    // The variables go first, while the host they were created under still exists.
    RemoveAllVariables();
    m_host.reset();
}

// "indices" gives, for x, y and z, the position of that component in the input list, or -1 if it
// supplies no input. For "- V W" the inputs are V and W, so the indices are -1, 0, 1.
void TestDerivedVariables::vectorComponents_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QList<qint64>>("indices");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("location");

    QTest::newRow("U V -") << QStringList{"U", "V", "-"} << QStringList{"U", "V"} << QList<qint64>{0, 1, -1} << true
                           << 1;
    // Without any component the vector is invalid, yet it still reports a location: the vertices,
    // 1.
    QTest::newRow("- - -") << QStringList{"-", "-", "-"} << QStringList{} << QList<qint64>{-1, -1, -1} << false
                           << 1;
    // W lies at the cell centres, but together with V the location is still 1; only W alone gives
    // 2.
    QTest::newRow("- V W") << QStringList{"-", "V", "W"} << QStringList{"V", "W"} << QList<qint64>{-1, 0, 1} << true
                           << 1;
    QTest::newRow("W alone") << QStringList{"-", "-", "W"} << QStringList{"W"} << QList<qint64>{-1, -1, 0} << true
                             << 2;
    // An id that is not listed is treated like an absent component: it gives no input and index
    // -1, and V is enough to keep the vector valid.
    QTest::newRow("unlisted x") << QStringList{"?", "V", "-"} << QStringList{"V"} << QList<qint64>{-1, 0, -1}
                                << true << 1;
}

void TestDerivedVariables::vectorComponents()
{
    QFETCH(QStringList, components);
    QFETCH(QStringList, inputs);
    QFETCH(QList<qint64>, indices);
    QFETCH(bool, valid);
    QFETCH(int, location);

    auto *vector = new CVectorVariable(1, IdOf(components.at(0)), IdOf(components.at(1)), IdOf(components.at(2)), true);
    // The test registers nothing itself, so finding the vector by its id shows that construction
    // alone enters it in the manager.
    QCOMPARE(Variables()->GetVariable(vector->GetId()), vector);
    QCOMPARE(vector->GetInputs(), ShownInputs(inputs));
    // k is the component, 0 to 2 for x to z, while the result counts only the inputs present.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(vector->GetComponentInputIndex(k), indices.at(k));
    QCOMPARE(vector->IsValid(), valid);
    QCOMPARE(vector->GetLocation(), location);
    QCOMPARE(vector->GetShape(), 1);
    QVERIFY(vector->IsVector());
    QVERIFY(!vector->IsFileVariable());
    QVERIFY(vector->IsFlagA());
}

// "values" is one flat buffer and "count" the number of inputs in it. With "vectorInputs" each
// input takes three doubles instead of one. "scalar" is what the same buffer gives as a single
// number.
void TestDerivedVariables::vectorFromValues_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("vectorInputs");
    QTest::addColumn<DVector3D>("expected");
    QTest::addColumn<double>("scalar");

    QTest::newRow("three values") << QList<double>{1, 2, 3} << 3 << false << DVector3D(1, 2, 3) << 1.0;
    // Inputs start at doubles 0, 3 and 6, which gives 1, 2, 3.
    QTest::newRow("three vector values") << QList<double>{1, 1, 1, 2, 2, 2, 3, 3, 3} << 3 << true
                                         << DVector3D(1, 2, 3) << 1.0;
    // The third value is in the buffer but beyond the count, so z stays 0.
    QTest::newRow("count two") << QList<double>{1, 2, 3} << 2 << false << DVector3D(1, 2, 0) << 1.0;
    // With a count of zero even the first value must be left alone: the scalar is 0, not 1.
    QTest::newRow("count zero") << QList<double>{1, 2, 3} << 0 << false << DVector3D(0, 0, 0) << 0.0;
    // The inputs start at doubles 0 and 3, which hold 4 and 5. The nines fill the places that a
    // wrong stride would read.
    QTest::newRow("first of each three") << QList<double>{4, 9, 9, 5, 9, 9} << 2 << true << DVector3D(4, 5, 0)
                                         << 4.0;
}

void TestDerivedVariables::vectorFromValues()
{
    QFETCH(QList<double>, values);
    QFETCH(int, count);
    QFETCH(bool, vectorInputs);
    QFETCH(DVector3D, expected);
    QFETCH(double, scalar);

    // x absent: the values still go by position.
    auto *vector = new CVectorVariable(1, -1, m_v->GetId(), m_w->GetId(), true);
    // Kept in a local because the calls below get only a raw pointer into it.
    const QVector<double> buffer = values.toVector();
    QCOMPARE(vector->EvaluateVector(buffer.constData(), count, vectorInputs), expected);
    // The sevens must all be overwritten, also in components the count does not reach: for "count
    // zero" the result is (0, 0, 0).
    DVector3D into(7, 7, 7);
    vector->EvaluateVectorInto(buffer.constData(), count, vectorInputs, into);
    QCOMPARE(into, expected);
    QCOMPARE(vector->EvaluateScalar(buffer.constData(), count, vectorInputs), scalar);
}

void TestDerivedVariables::vectorFromComponents()
{
    auto *vector = new CVectorVariable(1, -1, m_v->GetId(), m_w->GetId(), true);
    // Without a buffer the values come from the components themselves, 2 for V and 3 for W, and
    // the absent x gives 0.
    QCOMPARE(vector->EvaluateVector(), DVector3D(0, 2, 3));
    DVector3D into(7, 7, 7);
    vector->EvaluateVectorInto(into);
    QCOMPARE(into, DVector3D(0, 2, 3));
    // The first input's own value.
    QCOMPARE(vector->EvaluateScalar(), 2.0);

    // A vector goes away with any of its components.
    const qint64 vectorId = vector->GetId();
    // The vector's id was read beforehand because the removal takes the vector along; neither its
    // pointer nor m_w is used after this.
    Variables()->RemoveVariable(m_w->GetId());
    QCOMPARE(Variables()->GetVariable(vectorId), nullptr);
    auto *flat = new CVectorVariable(1, m_u->GetId(), m_v->GetId(), -1, true);
    QCOMPARE(flat->EvaluateVector(), DVector3D(1, 2, 0));
    // With no component there is no first input to take a scalar from, so the result is 0.
    auto *empty = new CVectorVariable(1, -1, -1, -1, true);
    QCOMPARE(empty->EvaluateVector(), DVector3D());
    QCOMPARE(empty->EvaluateScalar(), 0.0);
}

// Validity needs both x and y, while z may be absent. Sources that are present become inputs in x,
// y, z order even where the variable is invalid.
void TestDerivedVariables::gradientSources_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("location");

    QTest::newRow("U V W") << QStringList{"U", "V", "W"} << QStringList{"U", "V", "W"} << true << 1;
    QTest::newRow("U V -") << QStringList{"U", "V", "-"} << QStringList{"U", "V"} << true << 1;
    QTest::newRow("U - W") << QStringList{"U", "-", "W"} << QStringList{"U", "W"} << false << 1;
    QTest::newRow("- V W") << QStringList{"-", "V", "W"} << QStringList{"V", "W"} << false << 1;
    QTest::newRow("- - W") << QStringList{"-", "-", "W"} << QStringList{"W"} << false << 2;
    // Unlike in a plain vector, an unlisted id is not harmless here: y is required, so the
    // variable becomes invalid although U is listed.
    QTest::newRow("U ? -") << QStringList{"U", "?", "-"} << QStringList{"U"} << false << 1;
    QTest::newRow("none") << QStringList{"-", "-", "-"} << QStringList{} << false << 1;
}

void TestDerivedVariables::gradientSources()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, inputs);
    QFETCH(bool, valid);
    QFETCH(int, location);

    auto *variable = new CGradientScalarVariable(1, GradientScalarKind_QCriterion, IdOf(sources.at(0)),
                                                 IdOf(sources.at(1)), IdOf(sources.at(2)), true);
    QCOMPARE(variable->GetInputs(), ShownInputs(inputs));
    QCOMPARE(variable->IsValid(), valid);
    QCOMPARE(variable->GetLocation(), location);
    // The source ids are kept exactly as given, 999 and -1 included, although the input list
    // leaves such sources out.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(variable->GetSourceId(k), IdOf(sources.at(k)));
    QVERIFY(variable->IsGradientScalar());
    QVERIFY(variable->UsesGradients());
    QVERIFY(!variable->IsFileVariable());
    // Nothing compiles its formula text.
    QVERIFY(!variable->Compile(QStringLiteral("q(grad(<U>))"), false, false));
}

// "kind" is passed as a plain number so that a row can also go beyond the last kind. Vorticity,
// kind 2, is the only row with a vector shape, 1.
void TestDerivedVariables::gradientKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");

    QTest::newRow("Q-criterion") << 0 << 0 << "Q-criterion[Q]" << "q(grad(<Velocity>))";
    QTest::newRow("lambda2") << 1 << 0 << "Lambda2[Q]" << "lambda2(grad(<Velocity>))";
    QTest::newRow("vorticity") << 2 << 1 << "Vorticity" << "curl(<Velocity>)";
    QTest::newRow("vorticity magnitude") << 3 << 0 << "VorticityMag[Q]" << "mag(curl(<Velocity>))";
    QTest::newRow("helicity") << 4 << 0 << "Helicity[Q]" << "dot(<Velocity>, curl(<Velocity>))";
    QTest::newRow("normalised helicity") << 5 << 0 << "HelicityNorm[Q]" << "cosangle(<Velocity>, curl(<Velocity>))";
    // The first number past the kinds gives a scalar shape and empty texts instead of failing.
    QTest::newRow("outside the table") << 6 << 0 << "" << "";
}

void TestDerivedVariables::gradientKinds()
{
    QFETCH(int, kind);
    QFETCH(int, shape);
    QFETCH(QString, name);
    QFETCH(QString, formula);

    // The formula text names a vector variable over the same three sources, so without this one
    // every formula would come out empty.
    auto *velocity = new CVectorVariable(1, m_u->GetId(), m_v->GetId(), m_w->GetId(), true);
    velocity->SetName(QStringLiteral("Velocity"));
    auto *variable = new CGradientScalarVariable(1, kind, m_u->GetId(), m_v->GetId(), m_w->GetId(), true);
    QCOMPARE(variable->GetKind(), kind);
    QCOMPARE(variable->GetShape(), shape);
    QCOMPARE(variable->GetGradientShape(), shape);
    QCOMPARE(GetGradientScalarKindName(kind), name);
    QCOMPARE(variable->GetFormulaText(false, false), formula);
    // Neither flag changes the text: it is the same with both off and both on.
    QCOMPARE(variable->GetFormulaText(true, true), formula);

    // A new kind rebuilds the shapes.
    variable->SetInputs(kind == 2 ? 0 : 2, m_u->GetId(), m_v->GetId(), m_w->GetId());
    // Each row changes its shape here: vorticity turns into kind 0 and the others, 6 included,
    // into kind 2. A shape left over from the constructor would therefore be noticed.
    QCOMPARE(variable->GetShape(), kind == 2 ? 0 : 1);
    QCOMPARE(variable->GetGradientShape(), kind == 2 ? 0 : 1);
}

void TestDerivedVariables::sourceVectorMustMatchExactly()
{
    const qint64 u = m_u->GetId();
    const qint64 v = m_v->GetId();
    const qint64 w = m_w->GetId();
    // Near misses: swapped components, a missing one, one that also draws
    // on another simulation, a vector-shaped gradient variable of the same
    // sources, and a scalar of the same inputs.
    new CVectorVariable(1, v, u, w, true);
    // A near miss for the helicity below, because its z is absent, and at the same time the exact
    // match for the planar variable at the end.
    auto *planarVector = new CVectorVariable(1, u, v, -1, true);
    planarVector->SetName(QStringLiteral("Planar"));
    auto *elsewhere = new CVectorVariable(2, u, v, w, true);
    elsewhere->SetName(QStringLiteral("Elsewhere"));
    new CGradientScalarVariable(1, GradientScalarKind_Vorticity, u, v, w, true);
    new CTestVariable(1, QStringLiteral("Sum"), ShownInputs({"U", "V", "W"}), false);
    auto *helicity = new CGradientScalarVariable(1, GradientScalarKind_Helicity, u, v, w, true);
    // With no exact match both the name and the whole formula text are empty; no formula with a
    // gap in it is returned.
    QCOMPARE(helicity->FindSourceVectorName(), QString());
    QCOMPARE(helicity->GetFormulaText(false, false), QString());

    // Made after the failed lookups above, so an earlier "not found" must not be held on to.
    auto *velocity = new CVectorVariable(1, u, v, w, true);
    velocity->SetName(QStringLiteral("Velocity"));
    QCOMPARE(helicity->GetFormulaText(false, false), QStringLiteral("dot(<Velocity>, curl(<Velocity>))"));

    // Sources with an absent z match a vector of x and y only.
    auto *planar = new CGradientScalarVariable(1, GradientScalarKind_QCriterion, u, v, -1, true);
    // An absent z matches only an absent z: Velocity has the same x and y but is passed over.
    QCOMPARE(planar->GetFormulaText(false, false), QStringLiteral("q(grad(<Planar>))"));
}

void TestDerivedVariables::sourceVectorCacheFollowsChanges()
{
    auto *first = new CVectorVariable(1, m_u->GetId(), m_v->GetId(), m_w->GetId(), true);
    first->SetName(QStringLiteral("Velocity"));
    auto *variable = new CGradientScalarVariable(1, GradientScalarKind_Vorticity, m_u->GetId(), m_v->GetId(),
                                                 m_w->GetId(), true);
    // The first lookup; the steps below then change the vectors behind its back and expect each
    // later answer to follow.
    QCOMPARE(variable->FindSourceVectorName(), QStringLiteral("Velocity"));

    // A renamed vector shows its new name; a removed one gives way to the
    // next that matches.
    first->SetName(QStringLiteral("U_vec"));
    QCOMPARE(variable->GetFormulaText(false, false), QStringLiteral("curl(<U_vec>)"));
    auto *second = new CVectorVariable(1, m_u->GetId(), m_v->GetId(), m_w->GetId(), true);
    second->SetName(QStringLiteral("Momentum"));
    // Both vectors match now, and the one created earlier is still the one named.
    QCOMPARE(variable->FindSourceVectorName(), QStringLiteral("U_vec"));
    // A name is put in as it is, markers and all.
    first->SetName(QStringLiteral("%1%2"));
    // Chained QString::arg() calls would take "%1" and "%2" inside the name for place markers and
    // replace them.
    QCOMPARE(variable->GetFormulaText(false, false), QStringLiteral("curl(<%1%2>)"));
    Variables()->RemoveVariable(first->GetId());
    QCOMPARE(variable->FindSourceVectorName(), QStringLiteral("Momentum"));
}

void TestDerivedVariables::gradientReplaceInputIdMovesSources()
{
    // U is both x and z, so a single replacement has to move two sources.
    auto *variable = new CGradientScalarVariable(1, GradientScalarKind_QCriterion, m_u->GetId(), m_v->GetId(),
                                                 m_u->GetId(), true);
    auto *u2 = new CTestVariable(1, QStringLiteral("U2"), {}, false);
    u2->SetFileVariable(true);
    variable->ReplaceInputId(m_u->GetId(), u2->GetId());

    QCOMPARE(variable->GetSourceId(0), u2->GetId());
    QCOMPARE(variable->GetSourceId(1), m_v->GetId());
    QCOMPARE(variable->GetSourceId(2), u2->GetId());
    const double u2Id = double(u2->GetId());
    // A source used twice is listed twice: the inputs are U2, V, U2, not merged into two.
    QCOMPARE(variable->GetInputs(), (VariableInputList{SVariableInput(u2Id, -1.0),
                                                       SVariableInput(double(m_v->GetId()), -1.0),
                                                       SVariableInput(u2Id, -1.0)}));
    QVERIFY(variable->DependsOn(u2->GetId()));
    // Fails if even one of the two uses of U is left behind.
    QVERIFY(!variable->DependsOn(m_u->GetId()));
}

// Provides a main() with a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDerivedVariables)
#include "tst_derivedvariables.moc"
