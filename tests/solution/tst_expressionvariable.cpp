// Formula variables: compilation into inputs, location and shape; the token
// form of the stored formula and the texts rebuilt from it; point
// evaluation; what a recompilation tells drawables and dependents; and
// evaluations on several threads while the formula is recompiled.

#include "expressiondoubles.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

// Records each compilation, as the manager's recompilation of dependents
// goes through the same virtual.
class CCountingFormula : public CExpressionVariable
{
public:
    // Passes false so that the base constructor leaves registration out; the name is then in place
    // before Register() hands the object to the manager.
    CCountingFormula(qint64 simulationId, const QString &name) : CExpressionVariable(simulationId, false)
    {
        SetName(name);
        Register();
    }
    bool Compile(const QString &formula, bool withSimulation, bool withTime) override
    {
        // Counted before delegating, so a compilation that fails counts too.
        ++compilations;
        return CExpressionVariable::Compile(formula, withSimulation, withTime);
    }
    int compilations = 0;
};

// Notes the shape each variable had when a drawable was told to drop it.
class CShapeWatchingHost : public CVariableHost
{
public:
    void ReleaseDrawableVariable(qint64 drawableId, qint64 variableId) override
    {
        // The shape is read before the base call, so the list holds what the variable reported at
        // the moment of release. An id that no longer resolves adds nothing to the list.
        if (const IVariable *variable = Variables()->GetVariable(variableId))
            shapesAtRelease.append(variable->GetShape());
        CVariableHost::ReleaseDrawableVariable(drawableId, variableId);
    }
    QList<int> shapesAtRelease;
};

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row. A slot ending in
// _data supplies the rows for the slot it is named after.
class TestExpressionVariable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newVariable();
    void compilation_data();
    void compilation();
    void unknownNameFailsWithTheCompilersError();
    void tensorIsRefused();
    void tokens_data();
    void tokens();
    void storedFormulaHoldsTokens();
    void renamedInputShowsItsNewName();
    void flagsOfTheCallDecideTheText();
    void nonCanonicalReferenceStaysAsWritten();
    void largeIdsKeepTheirTokensApart();
    void replaceInputIdRewritesTokens();
    void vanishedInputReadsEmpty();
    void loadsOnlyAsManyValuesAsNames();
    void evaluation_data();
    void evaluation();
    void recompileIntoVectorReleasesDrawablesFirst();
    void dependentsAreRecompiledOnce();
    void gradientSources();
    void evaluationsSeeWholeFormulas();

private:
    // Has to outlive the variables of the running test; a test that needs another kind of host
    // puts its own in here before it ends.
    std::unique_ptr<CVariableHost> m_host;
};

void TestExpressionVariable::init()
{
    // A new host for each run, so drawables and recorded viewer updates do not carry over from one
    // test to the next.
    m_host = std::make_unique<CVariableHost>();
}

// The tests create variables with plain new and do not delete them; removing them here is what
// ends them. It comes before the host is dropped, so the host is still there while variables go.
// Tests also count on ids starting at 1 again afterwards, as in the token "ab1bam1ab".
void TestExpressionVariable::cleanup()
{
    RemoveAllVariables();
    m_host.reset();
}

// State before any compilation: not valid, no inputs, vertex location and scalar shape as
// defaults, and 999999 as the result of evaluating a variable that is not valid.
void TestExpressionVariable::newVariable()
{
    auto *variable = new CExpressionVariable(1, true);
    QCOMPARE(variable->GetId(), qint64(1));
    QVERIFY(variable->IsExpression());
    QVERIFY(!variable->IsValid());
    QVERIFY(!variable->IsFileVariable());
    QVERIFY(variable->GetInputs().isEmpty());
    QCOMPARE(variable->GetLocation(), int(VariableLocation_Vertex));
    QCOMPARE(variable->GetShape(), int(FIELD_EXPR_SCALAR));
    QCOMPARE(variable->GetStoredFormula(), QString());
    QCOMPARE(variable->EvaluateScalar(), 999999.0);
    QVERIFY(!variable->UsesGradients());
}

// Each row gives a formula with the inputs, location and shape expected from it. Inputs are listed
// in the order in which they first appear, because the comparison is ordered.
void TestExpressionVariable::compilation_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("withTime");
    // Names of the inputs, "name@time" for a fixed time.
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("shape");

    const int constant = VariableLocation_Constant;
    const int vertex = VariableLocation_Vertex;
    const int cell = VariableLocation_CellCentre;
    const int scalar = FIELD_EXPR_SCALAR;
    const int vector = FIELD_EXPR_VECTOR;
    // A repeated reference adds no second input: gamma appears twice and is listed once.
    QTest::newRow("one input named twice") << "<gamma> / (<gamma> - 1)" << false << QStringList{"gamma"} << constant
                                           << scalar;
    // The time is part of an input's identity, so P at the shown time and P at 0.5 are two inputs
    // with the same id.
    QTest::newRow("one variable at two times") << "<P> - <P@0.5>" << true << QStringList{"P", "P@0.5"} << vertex
                                               << scalar;
    // Without inputs there is nothing to take a location from, and the result is a constant.
    QTest::newRow("numbers only") << "1.4 * 2 + pi" << false << QStringList() << constant << scalar;
    // The location comes from the first input, not from the most detailed one: gamma is constant,
    // so the product is constant even though P lives on vertices. The next row swaps the operands
    // and gets vertex.
    QTest::newRow("a constant first decides") << "<gamma> * <P>" << false << QStringList{"gamma", "P"} << constant
                                              << scalar;
    QTest::newRow("a vertex variable first decides") << "<P> * <gamma>" << false << QStringList{"P", "gamma"}
                                                     << vertex << scalar;
    QTest::newRow("a cell variable first decides") << "<Pc> + <P>" << false << QStringList{"Pc", "P"} << cell
                                                   << scalar;
    QTest::newRow("vector") << "0.5 * <U>" << false << QStringList{"U"} << vertex << vector;
    // The shape follows the result, not the inputs: dot() turns the vector U into a scalar, so the
    // whole product is scalar.
    QTest::newRow("vector reduced") << "0.5 * <Rho> * dot(<U>, <U>)" << false << QStringList{"Rho", "U"} << vertex
                                    << scalar;
}

void TestExpressionVariable::compilation()
{
    QFETCH(QString, formula);
    QFETCH(bool, withTime);
    QFETCH(QStringList, inputs);
    QFETCH(int, location);
    QFETCH(int, shape);

    // gamma is itself a formula without inputs, which gives it the constant location that the rows
    // rely on. All inputs are created before F, since compilation resolves names to existing
    // variables.
    CExpressionVariable *gamma = AddFormula(1, QStringLiteral("gamma"), QStringLiteral("1.4"));
    QVERIFY(gamma->IsValid());
    QCOMPARE(gamma->GetLocation(), int(VariableLocation_Constant));
    AddFileVariable(1, QStringLiteral("P"));
    AddFileVariable(1, QStringLiteral("Pc"), VariableLocation_CellCentre);
    AddFileVariable(1, QStringLiteral("Rho"));
    AddVector(1, QStringLiteral("U"));

    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), formula, false, withTime);
    QVERIFY(variable->IsValid());
    VariableInputList expected;
    for (const QString &input : inputs) {
        const QString name = input.section('@', 0, 0);
        // FindVariable() is given a location besides the name, so each input is looked up where it
        // was created above.
        const int at = name == QLatin1String("gamma") ? VariableLocation_Constant
                       : name == QLatin1String("Pc") ? VariableLocation_CellCentre
                                                     : VariableLocation_Vertex;
        const qint64 id = Variables()->FindVariable(1, name, at);
        expected.append(SVariableInput(double(id), input.contains('@') ? input.section('@', 1).toDouble() : -1.0));
    }
    QCOMPARE(variable->GetInputs(), expected);
    QCOMPARE(variable->GetLocation(), location);
    QCOMPARE(variable->GetShape(), shape);
    QCOMPARE(variable->GetFormula()->ResultShape(), shape);
}

void TestExpressionVariable::unknownNameFailsWithTheCompilersError()
{
    AddFileVariable(1, QStringLiteral("P"));
    IVariable *hidden = AddFileVariable(1, QStringLiteral("Q"));
    auto *variable = new CExpressionVariable(1, true);
    // Q exists but is not offered.
    variable->SetOfferedVariableIds(AllVariableIds().mid(0, 1));
    // P was created first, so mid(0, 1) leaves its id as the only one offered, and <Q> cannot
    // resolve although the variable exists.
    QVERIFY(!variable->Compile(QStringLiteral("<P> + <Q>"), false, false));
    QVERIFY(!variable->IsValid());
    QCOMPARE(variable->GetFormula()->ErrorMessage(), QStringLiteral("unknown variable '<Q>'"));
    // The position counts from zero: in "<P> + <Q>" the second '<' is character 6.
    QCOMPARE(variable->GetFormula()->ErrorPosition(), 6);
    // The references it did resolve stay, tokenised.
    QCOMPARE(variable->GetInputs().size(), 1);
    // P has id 1 and becomes a token; <Q> has no id to store, so it stays as the user typed it.
    QCOMPARE(variable->GetStoredFormula(), QStringLiteral("ab1bam1ab + <Q>"));
    QVERIFY(!variable->GetInputVariableIds(false).contains(hidden->GetId()));

    const double values[2] = {1.0, 2.0};
    // Passing values does not help an invalid variable: every evaluation form gives 999999, the
    // vector ones in all three components.
    QCOMPARE(variable->EvaluateScalar(values, 2, false), 999999.0);
    QCOMPARE(variable->EvaluateScalar(), 999999.0);
    QCOMPARE(variable->EvaluateVector(values, 2, false), DVector3D(999999.0, 999999.0, 999999.0));
    DVector3D out;
    variable->EvaluateVectorInto(out);
    QCOMPARE(out, DVector3D(999999.0, 999999.0, 999999.0));
}

// The limit lies in the variable, not in the engine: outer() compiles, but a variable holds
// scalars or vectors.
void TestExpressionVariable::tensorIsRefused()
{
    AddVector(1, QStringLiteral("U"));
    auto *variable = new CExpressionVariable(1, true);
    variable->SetOfferedVariableIds(AllVariableIds());
    // The vector takes four ids, 1 to 3 for its components and 4 for itself, so the formula is 5.
    // The expected warning below contains that number.
    QCOMPARE(variable->GetId(), qint64(5));

    // The formula engine itself accepts the tensor.
    QTest::ignoreMessage(QtWarningMsg,
                         "\"CExpressionVariable 5: the formula yields a tensor, which cannot be stored as a variable - "
                         "reduce it with norm()/trace()/q()/lambda2()\"");
    QVERIFY(!variable->Compile(QStringLiteral("outer(<U>, <U>)"), false, false));
    QVERIFY(!variable->IsValid());
    // The engine's formula is compiled and reports a tensor while the variable is invalid and
    // keeps its former scalar shape, so the two states have to be asked for separately.
    QVERIFY(variable->GetFormula()->IsCompiled());
    QCOMPARE(variable->GetFormula()->ResultShape(), int(FIELD_EXPR_TENSOR));
    QCOMPARE(variable->GetShape(), int(FIELD_EXPR_SCALAR));
    QCOMPARE(variable->EvaluateScalar(), 999999.0);

    // Reduced, the same product is a variable.
    QVERIFY(variable->Compile(QStringLiteral("norm(outer(<U>, <U>))"), false, false));
    QVERIFY(variable->IsValid());
}

// A token is "ab", the id, "ba", the sign of the time as p or m, its magnitude, and "ab". Id 7 at
// time 0.5 gives ab7bap0.5ab, and the shown time, -1, gives m1.
void TestExpressionVariable::tokens_data()
{
    QTest::addColumn<double>("id");
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("token");

    QTest::newRow("shown time") << 12.0 << -1.0 << "ab12bam1ab";
    QTest::newRow("fixed time") << 7.0 << 0.5 << "ab7bap0.5ab";
    // Zero takes the p sign, which keeps it apart from the shown time.
    QTest::newRow("time zero") << 7.0 << 0.0 << "ab7bap0ab";
    QTest::newRow("six significant digits of time") << 3.0 << 0.1234567 << "ab3bap0.123457ab";
    QTest::newRow("negative fixed time") << 3.0 << -2.5 << "ab3bam2.5ab";
    QTest::newRow("largest six-digit id") << 999999.0 << -1.0 << "ab999999bam1ab";
    // Six significant digits, as used for the time, would write both this id and the next as
    // 1e+06, and two variables would share one token. Ids are therefore written with all their
    // digits.
    QTest::newRow("one million in full") << 1000000.0 << -1.0 << "ab1000000bam1ab";
    QTest::newRow("next id stays apart") << 1000001.0 << -1.0 << "ab1000001bam1ab";
    QTest::newRow("large id in full") << 123456789012.0 << 2.0 << "ab123456789012bap2ab";
}

void TestExpressionVariable::tokens()
{
    QFETCH(double, id);
    QFETCH(double, time);
    QFETCH(QString, token);
    QCOMPARE(CExpressionVariable::ReferenceToken(SVariableInput(id, time)), token);
}

void TestExpressionVariable::storedFormulaHoldsTokens()
{
    AddFileVariable(1, QStringLiteral("Rho"));
    AddVector(1, QStringLiteral("U"));
    // Rho is 1, the components of U are 2 to 4 and U is 5. The two references to U differ in their
    // time part alone: m1 against p2.
    CExpressionVariable *dynamic = AddFormula(1, QStringLiteral("q"), QStringLiteral("0.5 * <Rho> * dot(<U>, <U@2>)"),
                                              false, true);
    QVERIFY(dynamic->IsValid());
    QCOMPARE(dynamic->GetStoredFormula(), QStringLiteral("0.5 * ab1bam1ab * dot(ab5bam1ab, ab5bap2ab)"));
    QCOMPARE(dynamic->GetFormulaText(false, true), QStringLiteral("0.5 * <Rho> * dot(<U>, <U@2>)"));
    QVERIFY(dynamic->IsCompiledWithTime());
    QVERIFY(!dynamic->IsCompiledWithSimulation());
}

void TestExpressionVariable::renamedInputShowsItsNewName()
{
    // Variable 7 is P.
    for (int i = 0; i < 6; ++i)
        AddFileVariable(1, QStringLiteral("filler%1").arg(i));
    IVariable *pressure = AddFileVariable(1, QStringLiteral("P"));
    QCOMPARE(pressure->GetId(), qint64(7));
    CExpressionVariable *formula = AddFormula(1, QStringLiteral("F"), QStringLiteral("abs(<P>) + <P>"));
    // Held to compare later: a rename changes the text rebuilt from the tokens but leaves the
    // compiled formula object as it is.
    const std::shared_ptr<CFieldExpr> compiled = formula->GetFormula();
    QCOMPARE(formula->GetStoredFormula(), QStringLiteral("abs(ab7bam1ab) + ab7bam1ab"));

    pressure->SetName(QStringLiteral("Pstat"));
    QCOMPARE(formula->GetFormulaText(false, false), QStringLiteral("abs(<Pstat>) + <Pstat>"));
    QCOMPARE(formula->GetFormula(), compiled);

    // A name that looks like a token is written as a name, never re-read.
    pressure->SetName(QStringLiteral("ab7bam1ab"));
    QCOMPARE(formula->GetFormulaText(false, false), QStringLiteral("abs(<ab7bam1ab>) + <ab7bam1ab>"));
}

void TestExpressionVariable::flagsOfTheCallDecideTheText()
{
    IVariable *first = AddFileVariable(1, QStringLiteral("P"));
    AddFileVariable(2, QStringLiteral("P"));
    CExpressionVariable *difference =
        AddFormula(1, QStringLiteral("dP"), QStringLiteral("<2@P@0.5> - <1@P>"), true, true);
    QVERIFY(difference->IsValid());
    QCOMPARE(difference->GetFormulaText(true, true), QStringLiteral("<2@P@0.5> - <1@P>"));
    QCOMPARE(difference->GetFormulaText(true, false), QStringLiteral("<2@P> - <1@P>"));
    // With both flags off, two different variables read the same. This text could not be compiled
    // back into the same formula; the tokens still tell the two apart.
    QCOMPARE(difference->GetFormulaText(false, false), QStringLiteral("<P> - <P>"));

    // A recompilation uses the stored flags, whatever was asked for last.
    first->SetName(QStringLiteral("Ptot"));
    // The last text asked for had neither simulation nor time. Recompiling from that form would
    // lose the 2@ and the 0.5, so the flags kept from the original compilation have to be used.
    QVERIFY(difference->Recompile());
    QCOMPARE(difference->GetFormulaText(true, true), QStringLiteral("<2@P@0.5> - <1@Ptot>"));
    QCOMPARE(difference->GetInputs().size(), 2);
}

void TestExpressionVariable::nonCanonicalReferenceStaysAsWritten()
{
    IVariable *pressure = AddFileVariable(1, QStringLiteral("P"));
    const QString formula = QStringLiteral("<P@0.50> + <P@-1> + <P@0.5>");
    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), formula, false, true);
    QVERIFY(variable->IsValid());
    // 0.50 and 0.5 are the same time and share one input, and an explicit -1 is the shown time, so
    // three references give two inputs.
    QCOMPARE(variable->GetInputs(), (VariableInputList{InputOf(pressure, 0.5), InputOf(pressure, -1.0)}));
    // Only the canonical <P@0.5> became a token.
    QCOMPARE(variable->GetStoredFormula(), QStringLiteral("<P@0.50> + <P@-1> + ab1bap0.5ab"));
    QCOMPARE(variable->GetFormulaText(false, true), formula);

    QVERIFY(variable->Recompile());
    QCOMPARE(variable->GetInputs(), (VariableInputList{InputOf(pressure, 0.5), InputOf(pressure, -1.0)}));
    const double values[2] = {2.0, 3.0};
    // The first value, 2, belongs to time 0.5 and the second, 3, to the shown time: 2 + 3 + 2 = 7.
    QCOMPARE(variable->EvaluateScalar(values, 2, false), 7.0);
}

void TestExpressionVariable::largeIdsKeepTheirTokensApart()
{
    // Raising this id makes the next variables continue from 1000000, where six significant digits
    // stop being enough.
    AddFileVariable(1, QStringLiteral("low"))->SetId(999999);
    IVariable *a = AddFileVariable(1, QStringLiteral("A"));
    IVariable *b = AddFileVariable(1, QStringLiteral("B"));
    QCOMPARE(a->GetId(), qint64(1000000));
    QCOMPARE(b->GetId(), qint64(1000001));

    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), QStringLiteral("<A> - <B> + <low>"));
    QVERIFY(variable->IsValid());
    QCOMPARE(variable->GetStoredFormula(), QStringLiteral("ab1000000bam1ab - ab1000001bam1ab + ab999999bam1ab"));
    QCOMPARE(variable->GetFormulaText(false, false), QStringLiteral("<A> - <B> + <low>"));
    QVERIFY(variable->Recompile());
    // The recompilation has to find three separate inputs again; if the tokens of A and B were
    // equal, they would merge into one.
    QCOMPARE(variable->GetInputs(), (VariableInputList{InputOf(a), InputOf(b), SVariableInput(999999.0, -1.0)}));
}

void TestExpressionVariable::replaceInputIdRewritesTokens()
{
    // The six fillers take ids 1 to 6, so P is 7, other is 8 and P2 is 9.
    for (int i = 0; i < 6; ++i)
        AddFileVariable(1, QStringLiteral("filler%1").arg(i));
    AddFileVariable(1, QStringLiteral("P"));
    AddFileVariable(1, QStringLiteral("other"));
    IVariable *replacement = AddFileVariable(1, QStringLiteral("P2"));
    QCOMPARE(replacement->GetId(), qint64(9));
    CExpressionVariable *variable =
        AddFormula(1, QStringLiteral("F"), QStringLiteral("<P> * <P@2> + <other>"), false, true);
    QCOMPARE(variable->GetStoredFormula(), QStringLiteral("ab7bam1ab * ab7bap2ab + ab8bam1ab"));

    // Both references to 7 change, whatever their time, and each keeps its time and its place in
    // the input list. The reference to 8 is untouched.
    variable->ReplaceInputId(7, 9);
    QCOMPARE(variable->GetStoredFormula(), QStringLiteral("ab9bam1ab * ab9bap2ab + ab8bam1ab"));
    QCOMPARE(variable->GetInputs(),
             (VariableInputList{SVariableInput(9.0, -1.0), SVariableInput(9.0, 2.0), SVariableInput(8.0, -1.0)}));
    QCOMPARE(variable->GetFormulaText(false, true), QStringLiteral("<P2> * <P2@2> + <other>"));
}

void TestExpressionVariable::vanishedInputReadsEmpty()
{
    IVariable *pressure = AddFileVariable(1, QStringLiteral("P"));
    // Not registered, so removing P leaves it in place.
    CExpressionVariable variable(1, false);
    variable.SetOfferedVariableIds(AllVariableIds());
    QVERIFY(variable.Compile(QStringLiteral("<P> * 2"), false, false));
    Variables()->RemoveVariable(pressure->GetId());
    // A token whose id no longer resolves is replaced by nothing; the rest of the text, including
    // the space before the operator, stays.
    QCOMPARE(variable.GetFormulaText(false, false), QStringLiteral(" * 2"));
}

void TestExpressionVariable::loadsOnlyAsManyValuesAsNames()
{
    AddFileVariable(1, QStringLiteral("A"));
    AddFileVariable(1, QStringLiteral("B"));
    // The constant 10 sits in the register after the names' registers.
    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), QStringLiteral("<A> + 10 * <B>"));
    const double values[4] = {1.0, 2.0, 3.0, 4.0};
    // Four values for two names: A = 1 and B = 2 give 1 + 10 * 2 = 21. Loading the third value as
    // well would overwrite the constant 10 with 3 and give 7.
    variable->LoadInputValues(values, 4, false);
    QCOMPARE(variable->EvaluateScalar(), 21.0);
    QCOMPARE(variable->EvaluateScalar(values, 4, false), 21.0);
    const double triples[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // With vector inputs the count is still in inputs, not in doubles: each one takes three
    // numbers, here (1, 1, 1) and (2, 2, 2).
    QCOMPARE(variable->EvaluateScalar(triples, 4, true), 21.0);
    // Fewer values than names load those there are.
    const double one[1] = {5.0};
    // B keeps the 2 from the load before, so the result is 5 + 10 * 2 = 25.
    QCOMPARE(variable->EvaluateScalar(one, 1, false), 25.0);
    // A null pointer loads nothing whatever the count says, and the earlier values still give 25.
    QCOMPARE(variable->EvaluateScalar(nullptr, 2, false), 25.0);
}

// Each row is read both ways: a scalar result fills all three components of the vector, and a
// vector result read as a scalar is its length.
void TestExpressionVariable::evaluation_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("vectorInputs");
    QTest::addColumn<double>("scalar");
    QTest::addColumn<DVector3D>("vector");

    // A scalar, U a vector.
    QTest::newRow("scalar from scalars") << "2 * <A>" << QVector<double>{4.0} << false << 8.0
                                         << DVector3D(8.0, 8.0, 8.0);
    // Values follow the input order, U before A: (3, 4, 0) times 2 is (6, 8, 0), with length 10.
    QTest::newRow("vector from triples") << "<U> * <A>" << QVector<double>{3, 4, 0, 2, 2, 2} << true << 10.0
                                         << DVector3D(6.0, 8.0, 0.0);
    // A single value is spread over the components, so U is (1, 1, 1) and the result (2, 2, 2),
    // with length sqrt(12).
    QTest::newRow("vector from single values") << "<U> * <A>" << QVector<double>{1.0, 2.0} << false
                                               << std::sqrt(12.0) << DVector3D(2.0, 2.0, 2.0);
    QTest::newRow("gradients read NaN without a source") << "<A> + div(<U>)" << QVector<double>{1.0, 2.0} << false
                                                         << qQNaN() << DVector3D(qQNaN(), qQNaN(), qQNaN());
}

void TestExpressionVariable::evaluation()
{
    QFETCH(QString, formula);
    QFETCH(QVector<double>, values);
    QFETCH(bool, vectorInputs);
    QFETCH(double, scalar);
    QFETCH(DVector3D, vector);

    AddVector(1, QStringLiteral("U"));
    AddFileVariable(1, QStringLiteral("A"));
    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), formula);
    QVERIFY(variable->IsValid());
    const int count = variable->GetInputs().size();

    // NaN does not equal itself, so two NaNs are matched explicitly; all other values must agree
    // exactly.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    QVERIFY(same(variable->EvaluateScalar(values.constData(), count, vectorInputs), scalar));
    // Without arguments the evaluation uses the values that the call before loaded, so the order
    // of these lines matters.
    QVERIFY(same(variable->EvaluateScalar(), scalar));
    const DVector3D fromValues = variable->EvaluateVector(values.constData(), count, vectorInputs);
    DVector3D loaded;
    variable->EvaluateVectorInto(loaded);
    for (const DVector3D &got : {fromValues, variable->EvaluateVector(), loaded}) {
        QVERIFY2(same(got.x, vector.x) && same(got.y, vector.y) && same(got.z, vector.z),
                 qPrintable(QStringLiteral("(%1, %2, %3)").arg(got.x).arg(got.y).arg(got.z)));
    }
}

void TestExpressionVariable::recompileIntoVectorReleasesDrawablesFirst()
{
    // The default host goes first, so that the watching one is the only host while the formula
    // changes shape.
    m_host.reset();
    auto host = std::make_unique<CShapeWatchingHost>();
    AddFileVariable(1, QStringLiteral("P"));
    AddVector(1, QStringLiteral("U"));
    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), QStringLiteral("2 * <P>"));
    const qint64 drawable = host->AddDrawable(3, variable->GetId());

    // The same shape keeps the drawable's reference.
    QVERIFY(variable->Compile(QStringLiteral("3 * <P>"), false, false));
    QCOMPARE(host->Drawable(drawable).scalarId, variable->GetId());
    QVERIFY(host->shapesAtRelease.isEmpty());

    // Cleared so that an update for viewer 3 found below must come from the next compilation.
    host->m_viewerUpdates.clear();
    QVERIFY(variable->Compile(QStringLiteral("<P> * <U>"), false, false));
    QCOMPARE(host->Drawable(drawable).scalarId, qint64(-1));
    // One release, made while the variable still reported a scalar: the drawable lets go before
    // the vector shape takes effect.
    QCOMPARE(host->shapesAtRelease, QList<int>{FIELD_EXPR_SCALAR});
    QCOMPARE(variable->GetShape(), int(FIELD_EXPR_VECTOR));
    QVERIFY(host->m_viewerUpdates.contains(3));

    // A failed compilation keeps the shape it had.
    QVERIFY(!variable->Compile(QStringLiteral("<P> +"), false, false));
    QCOMPARE(variable->GetShape(), int(FIELD_EXPR_VECTOR));
    // Handed over so that cleanup() can remove the variables while this host still exists; as a
    // local it would be destroyed first.
    m_host = std::move(host);
}

void TestExpressionVariable::dependentsAreRecompiledOnce()
{
    AddFileVariable(1, QStringLiteral("P"));
    CExpressionVariable *a = AddFormula(1, QStringLiteral("A"), QStringLiteral("<P> * 2"));
    auto *b = new CCountingFormula(1, QStringLiteral("B"));
    b->SetOfferedVariableIds(AllVariableIds());
    QVERIFY(b->Compile(QStringLiteral("<A> + 1"), false, false));
    // C uses A both directly and through B, so a change of A reaches it along two paths.
    auto *c = new CCountingFormula(1, QStringLiteral("C"));
    c->SetOfferedVariableIds(AllVariableIds());
    QVERIFY(c->Compile(QStringLiteral("<B> * <A>"), false, false));
    // The compilations that set up B and C were counted too; from here on only those caused by A
    // count.
    b->compilations = 0;
    c->compilations = 0;
    const std::shared_ptr<CFieldExpr> before = b->GetFormula();

    // The rename reaches the dependents through their formula texts.
    a->SetName(QStringLiteral("Amp"));
    QVERIFY(a->Compile(QStringLiteral("<P> * 3"), false, false));
    QCOMPARE(b->compilations, 1);
    QCOMPARE(c->compilations, 1);
    // The old formula is still held, so its address cannot be reused and a different pointer does
    // mean a new object.
    QVERIFY(b->GetFormula() != before);
    QVERIFY(b->IsValid() && c->IsValid());
    QCOMPARE(b->GetFormulaText(false, false), QStringLiteral("<Amp> + 1"));
    QCOMPARE(c->GetFormulaText(false, false), QStringLiteral("<B> * <Amp>"));
    QVERIFY(!Variables()->IsRecompiling());
}

void TestExpressionVariable::gradientSources()
{
    IVariable *pressure = AddFileVariable(1, QStringLiteral("P"));
    CVectorVariable *velocity = AddVector(1, QStringLiteral("U"));
    AddFormula(1, QStringLiteral("W"), QStringLiteral("2 * <U>"));
    CExpressionVariable *variable = AddFormula(
        1, QStringLiteral("F"), QStringLiteral("mag(curl(<U>)) + mag(grad(<P>)) + div(<W>) + <P>"));
    QVERIFY(variable->IsValid());
    QVERIFY(variable->UsesGradients());
    const std::vector<SFieldExprGradientRequest> requests = variable->GetFormula()->GradientRequests();
    // One request each for curl of U, grad of P and div of W, in the order of the formula; the
    // plain <P> adds none.
    QCOMPARE(int(requests.size()), 3);

    // A vector is differentiated through its three component variables, a scalar through itself.
    QCOMPARE(variable->GetGradientSourceIds(requests[0]), velocity->GetInputVariableIds(false));
    QCOMPARE(variable->GetGradientSourceIds(requests[1]), VariableIdList{pressure->GetId()});
    // A vector that is not made of components has none to differentiate.
    QVERIFY(variable->GetGradientSourceIds(requests[2]).isEmpty());

    SFieldExprGradientRequest outside;
    // The inputs are U, P and W with indices 0 to 2, so 4 and -1 both lie outside and give an
    // empty list.
    outside.variableIndex = 4;
    QVERIFY(variable->GetGradientSourceIds(outside).isEmpty());
    outside.variableIndex = -1;
    QVERIFY(variable->GetGradientSourceIds(outside).isEmpty());
    // A scalar request on the vector's input names the vector itself.
    SFieldExprGradientRequest scalar = requests[0];
    scalar.shape = FIELD_EXPR_SCALAR;
    QCOMPARE(variable->GetGradientSourceIds(scalar), VariableIdList{velocity->GetId()});

    QVERIFY(variable->Compile(QStringLiteral("<P> + 1"), false, false));
    QVERIFY(!variable->UsesGradients());
}

void TestExpressionVariable::evaluationsSeeWholeFormulas()
{
    AddFileVariable(1, QStringLiteral("A"));
    AddFileVariable(1, QStringLiteral("B"));
    CExpressionVariable *variable = AddFormula(1, QStringLiteral("F"), QStringLiteral("<A> + <B>"));
    // A = 2, B = 3: the first formula gives 5, the second, with more
    // registers, 12, and the third does not compile.
    const QStringList formulas{QStringLiteral("<A> + <B>"), QStringLiteral("<A> * <B> + 1 + 2 + 3 * 1"),
                               QStringLiteral("<A> * (<B>")};

    // Shared by all threads, hence atomic: stop ends the workers' loops, wrong collects what any
    // of them finds.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    auto evaluate = [&]() {
        const double triples[6] = {2, 2, 2, 3, 3, 3};
        const double values[2] = {2, 3};
        int runs = 0;
        // At least 100 runs per worker, even if the recompilations finish before the thread gets
        // going.
        while (!stop.load() || runs < 100) {
            // Alternates between two entry points and two value layouts that mean the same inputs,
            // so the expected results do not depend on the run.
            const double result = runs % 2 ? variable->EvaluateScalar(triples, 2, true)
                                           : variable->EvaluateVector(values, 2, false).x;
            // 999999 is allowed because the third formula fails to compile. Any other number would
            // mix the registers or code of two formulas. Exact comparison works, as these small
            // whole numbers are exact in a double.
            if (result != 5.0 && result != 12.0 && result != 999999.0)
                ++wrong;
            ++runs;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(evaluate);
    // Each formula is compiled 100 times. The return value is ignored, since every third call is
    // meant to fail.
    for (int i = 0; i < 300; ++i)
        variable->Compile(formulas.at(i % formulas.size()), false, false);
    stop = true;
    for (std::thread &worker : workers)
        worker.join();
    // Checked after the joins: a failed QCOMPARE returns at once, and leaving with threads still
    // joinable would end the program.
    QCOMPARE(wrong.load(), 0);
}

// No window is needed, so the main function is the one without a GUI application. The moc output
// is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExpressionVariable)
#include "tst_expressionvariable.moc"
