// Formula name resolution: the offered name list, resolving one reference,
// parsing a formula's references, the canonical text of a reference, the
// compiler's resolver and the trial compilation of editors.

#include "expressiondoubles.h"

#include <QtTest>

#include <type_traits>

// The resolver keeps references to what it resolves against, so it must not
// be made from temporaries that die before it.
static_assert(!std::is_constructible<CExpressionNames, SFormulaNameList, VariableInputList, bool, bool>::value,
              "a resolver over temporaries would dangle");
// Each argument is checked as a temporary on its own, with the other one a named object; the
// assertion above, with both temporary, would not show that either alone is rejected.
static_assert(!std::is_constructible<CExpressionNames, const SFormulaNameList &, VariableInputList, bool, bool>::value,
              "a resolver over temporary inputs would dangle");
// The reverse case: named inputs do not make a temporary name list acceptable.
static_assert(!std::is_constructible<CExpressionNames, SFormulaNameList, const VariableInputList &, bool, bool>::value,
              "a resolver over a temporary name list would dangle");
static_assert(!std::is_copy_constructible<CExpressionNames>::value, "one resolver per compilation");

// The fixture has two variables called P, in different simulations, so that most questions about
// prefixes and order show up in which of the two is chosen.
class TestExpressionNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameListSkipsWhatIsNotListed_data();
    void nameListSkipsWhatIsNotListed();
    void resolution_data();
    void resolution();
    void comparingVariableHasPrefixZero();
    void formatting_data();
    void formatting();
    void parse_data();
    void parse();
    void resolverGivesInputIndexAndShape_data();
    void resolverGivesInputIndexAndShape();
    void analysis_data();
    void analysis();
    void analysisTouchesNoVariable();

private:
    // P of simulation 1 (id 1), P of simulation 2 (id 2), then U, a vector of
    // simulation 1 over U_x, U_y, U_z.
    qint64 IdOf(const QString &key) const;

    // Created before and reset after the variables that live under it.
    std::unique_ptr<CVariableHost> m_host;
    // Set by init() for each data row and not deleted here; cleanup() removes the variables but
    // leaves these pointers unchanged.
    IVariable *m_p1 = nullptr;
    IVariable *m_p2 = nullptr;
    CVectorVariable *m_u = nullptr;
};

void TestExpressionNames::init()
{
    m_host = std::make_unique<CVariableHost>();
    // The order matters: the P of simulation 1 comes first in the name list, and so a plain "P"
    // means this one.
    m_p1 = AddFileVariable(1, QStringLiteral("P"));
    m_p2 = AddFileVariable(2, QStringLiteral("P"));
    m_u = AddVector(1, QStringLiteral("U"));
}

void TestExpressionNames::cleanup()
{
    // Variables are removed while the host still exists.
    RemoveAllVariables();
    m_host.reset();
}

// Turns the keys of the data tables into ids: "P1", "P2" and "U" stand for the fixture's
// variables, and other text is read as a decimal id.
qint64 TestExpressionNames::IdOf(const QString &key) const
{
    if (key == QLatin1String("P1"))
        return m_p1->GetId();
    if (key == QLatin1String("P2"))
        return m_p2->GetId();
    if (key == QLatin1String("U"))
        return m_u->GetId();
    // Used for "999" and "-1". A mistyped key gives 0 here, not an error, and then shows up only
    // as a failed comparison.
    return key.toLongLong();
}

void TestExpressionNames::nameListSkipsWhatIsNotListed_data()
{
    QTest::addColumn<bool>("withSimulation");
    QTest::addColumn<QStringList>("names");

    // Equal names are both kept: the list does not make them unique, and telling them apart is
    // left to the prefix.
    QTest::newRow("plain names") << false << QStringList{"P", "U", "P"};
    QTest::newRow("simulation prefixes") << true << QStringList{"1@P", "1@U", "2@P"};
}

void TestExpressionNames::nameListSkipsWhatIsNotListed()
{
    QFETCH(bool, withSimulation);
    QFETCH(QStringList, names);

    // The -1 and the unlisted 999 are dropped from both lists without leaving a gap, so
    // names.at(i) still belongs to variableIds.at(i).
    const SFormulaNameList list =
        BuildFormulaNameList({m_p1->GetId(), -1, m_u->GetId(), 999, m_p2->GetId()}, withSimulation);
    QCOMPARE(list.names, names);
    QCOMPARE(list.variableIds, (VariableIdList{m_p1->GetId(), m_u->GetId(), m_p2->GetId()}));
}

void TestExpressionNames::resolution_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withSimulation");
    QTest::addColumn<bool>("withTime");
    // Empty when the text must not resolve.
    QTest::addColumn<QString>("variable");
    // Compared only where the text resolves; in the other rows the 0.0 has no meaning.
    QTest::addColumn<double>("time");

    // Both variables are listed as "P", and the earlier entry is taken.
    QTest::newRow("same names: the first wins") << "P" << false << false << "P1" << -1.0;
    QTest::newRow("prefix picks the second") << "2@P" << true << false << "P2" << -1.0;
    QTest::newRow("prefix picks the first") << "1@P" << true << false << "P1" << -1.0;
    // With prefixes the entries read "1@P" and "2@P", so a bare "P" equals neither of them.
    QTest::newRow("prefix is required with the flag") << "P" << true << false << "" << 0.0;
    QTest::newRow("prefix is a name without the flag") << "2@P" << false << false << "" << 0.0;
    // Without the time flag no suffix is split off: the whole "2@P@3" is looked up and no entry
    // has that name.
    QTest::newRow("simulation flag only: one key") << "2@P@3" << true << false << "" << 0.0;
    QTest::newRow("both flags") << "2@P@3" << true << true << "P2" << 3.0;
    // With both flags on, a single "@" belongs to the prefix; "P" is not taken for a time.
    QTest::newRow("both flags, shown time") << "2@P" << true << true << "P2" << -1.0;
    QTest::newRow("time suffix") << "P@3" << false << true << "P1" << 3.0;
    // A suffix that is begun but left empty is an error and does not fall back to the shown time.
    QTest::newRow("empty time") << "P@" << false << true << "" << 0.0;
    QTest::newRow("time not a number") << "P@x" << false << true << "" << 0.0;
    // Only a point is accepted as the decimal sign.
    QTest::newRow("time with a comma") << "P@1,5" << false << true << "" << 0.0;
    QTest::newRow("no time flag: empty time is a name") << "P@" << false << false << "" << 0.0;
    QTest::newRow("no time flag: suffix is a name") << "P@3" << false << false << "" << 0.0;
    // Written out, -1 gives the same reference as leaving the suffix off.
    QTest::newRow("explicit shown time") << "P@-1" << false << true << "P1" << -1.0;
    QTest::newRow("non-canonical time") << "P@0.50" << false << true << "P1" << 0.5;
    QTest::newRow("exponent") << "P@2.5e-3" << false << true << "P1" << 0.0025;
    QTest::newRow("names are case-sensitive") << "p" << false << false << "" << 0.0;
    QTest::newRow("unknown name") << "Q" << false << true << "" << 0.0;
    // Time 0 is a fixed time of its own, distinct from the shown time -1.
    QTest::newRow("vector") << "U@0" << false << true << "U" << 0.0;
}

void TestExpressionNames::resolution()
{
    QFETCH(QString, text);
    QFETCH(bool, withSimulation);
    QFETCH(bool, withTime);
    QFETCH(QString, variable);
    QFETCH(double, time);

    // The list must be built with the same simulation flag that the resolution gets, since the
    // prefix is part of the listed names.
    const SFormulaNameList names = BuildFormulaNameList(AllVariableIds(), withSimulation);
    // No row expects -5 for either part, so a successful resolution has to set both the id and the
    // time.
    SVariableInput reference(-5.0, -5.0);
    const bool resolved = ResolveFormulaReference(text, withSimulation, withTime, names, reference);
    QCOMPARE(resolved, !variable.isEmpty());
    if (resolved)
        QCOMPARE(reference, SVariableInput(double(IdOf(variable)), time));
}

void TestExpressionNames::comparingVariableHasPrefixZero()
{
    // The formula draws on both simulations, so no single simulation number could serve as its
    // prefix.
    CExpressionVariable *difference = AddFormula(1, QStringLiteral("dP"), QStringLiteral("<2@P> - <1@P>"), true);
    QVERIFY(difference->IsValid());
    QCOMPARE(difference->GetSimulationIds(), (VariableIdList{1, 2}));
    QCOMPARE(FormulaSimulationPrefix(*difference), qint64(0));
    QCOMPARE(BuildFormulaNameList({difference->GetId()}, true).names, QStringList{"0@dP"});
    // The parts come in the order prefix, name, time. Prefix 0 is written out like any other and
    // not left away.
    QCOMPARE(FormatVariableReference(InputOf(difference, 2.0), true, true), QStringLiteral("<0@dP@2>"));

    // A variable of no simulation has prefix 0 as well.
    IVariable *free = AddFileVariable(-1, QStringLiteral("F"));
    QCOMPARE(BuildFormulaNameList({free->GetId()}, true).names, QStringList{"0@F"});
}

void TestExpressionNames::formatting_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("withSimulation");
    QTest::addColumn<bool>("withTime");
    QTest::addColumn<QString>("text");

    QTest::newRow("shown time has no suffix") << "P1" << -1.0 << false << true << "<P>";
    QTest::newRow("fixed time") << "P1" << 3.0 << false << true << "<P@3>";
    // The text can lose precision: 0.1234567 is written as 0.123457, and reading it back gives
    // that rounded time.
    QTest::newRow("six significant digits") << "P1" << 0.1234567 << false << true << "<P@0.123457>";
    // Six digits cannot hold the whole part, so the exponent form appears; 1.23457e+07 reads back
    // as 12345700, not 12345678.
    QTest::newRow("large time") << "P1" << 12345678.0 << false << true << "<P@1.23457e+07>";
    // Only -1 goes without a suffix; 0 is a fixed time and must be shown.
    QTest::newRow("time zero") << "P1" << 0.0 << false << true << "<P@0>";
    // The fixed time is lost here: read back, "<P>" means the shown time.
    QTest::newRow("time left out without the flag") << "P1" << 3.0 << false << false << "<P>";
    QTest::newRow("prefix") << "P2" << -1.0 << true << false << "<2@P>";
    QTest::newRow("prefix and time") << "P2" << 0.5 << true << true << "<2@P@0.5>";
    QTest::newRow("vector") << "U" << -1.0 << false << false << "<U>";
    // A variable that cannot be found gives an empty text, not a pair of empty brackets.
    QTest::newRow("not listed") << "999" << -1.0 << true << true << "";
    QTest::newRow("no variable") << "-1" << -1.0 << false << false << "";
}

void TestExpressionNames::formatting()
{
    QFETCH(QString, variable);
    QFETCH(double, time);
    QFETCH(bool, withSimulation);
    QFETCH(bool, withTime);
    QFETCH(QString, text);

    const SVariableInput reference(double(IdOf(variable)), time);
    QCOMPARE(FormatVariableReference(reference, withSimulation, withTime), text);
}

void TestExpressionNames::parse_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("withTime");
    // "key@time" per reference, in order.
    QTest::addColumn<QStringList>("references");

    // The order is that of first appearance: P, then U; the second U and the last P add nothing.
    QTest::newRow("repeats count once") << "<P> * <U> * <U> + <P>" << false << QStringList{"P1@-1", "U@-1"};
    // Repeats are judged by variable and time together, so P at the shown time and P at 0.5 are
    // two references.
    QTest::newRow("one variable at two times") << "<P> - <P@0.5> + <P@0.5>" << true << QStringList{"P1@-1", "P1@0.5"};
    // Times are compared as numbers, not as text: 0.50 and 0.5 make one reference.
    QTest::newRow("equal times written differently") << "<P@0.50> + <P@0.5>" << true << QStringList{"P1@0.5"};
    QTest::newRow("explicit shown time is the shown time") << "<P@-1> + <P>" << true << QStringList{"P1@-1"};
    QTest::newRow("empty brackets are skipped") << "<> + <P>" << false << QStringList{"P1@-1"};
    QTest::newRow("unresolved names are left out") << "<Q> + <U> + <p>" << false << QStringList{"U@-1"};
    // What was found before the unclosed bracket is kept; only the unfinished "<P" is dropped.
    QTest::newRow("an open bracket ends the parse") << "<U> + <P" << false << QStringList{"U@-1"};
    QTest::newRow("nothing after the open bracket") << "<P> + <" << false << QStringList{"P1@-1"};
    QTest::newRow("a lone close bracket") << "> <P>" << false << QStringList{"P1@-1"};
    QTest::newRow("numbers only") << "1 + 2 * pi" << false << QStringList();
    QTest::newRow("empty formula") << "" << false << QStringList();
    // The name runs from the first open bracket to the close bracket, which makes it "<P", and no
    // variable is called that.
    QTest::newRow("open bracket inside a reference") << "<<P>" << false << QStringList();
}

void TestExpressionNames::parse()
{
    QFETCH(QString, formula);
    QFETCH(bool, withTime);
    QFETCH(QStringList, references);

    const SFormulaNameList names = BuildFormulaNameList(AllVariableIds(), false);
    VariableInputList expected;
    for (const QString &reference : references) {
        const qint64 id = IdOf(reference.section('@', 0, 0));
        expected.append(SVariableInput(double(id), reference.section('@', 1).toDouble()));
    }
    QCOMPARE(ParseFormulaReferences(formula, names, false, withTime), expected);
}

// The index is the position among the three inputs made in the test: P at the shown time is 0, U
// is 1 and P at time 2 is 2.
void TestExpressionNames::resolverGivesInputIndexAndShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shape");

    QTest::newRow("scalar") << "P" << 0 << int(FIELD_EXPR_SCALAR);
    QTest::newRow("vector") << "U" << 1 << int(FIELD_EXPR_VECTOR);
    QTest::newRow("scalar at its input's time") << "P@2" << 2 << int(FIELD_EXPR_SCALAR);
    // The name and time are fine in themselves, but P is an input only at -1 and 2, so time 3 has
    // no index.
    QTest::newRow("resolves but is not an input") << "P@3" << -1 << int(FIELD_EXPR_SCALAR);
    QTest::newRow("listed but not an input") << "U_x" << -1 << int(FIELD_EXPR_SCALAR);
    QTest::newRow("unknown") << "Q" << -1 << int(FIELD_EXPR_SCALAR);
    QTest::newRow("empty time") << "U@" << -1 << int(FIELD_EXPR_SCALAR);
}

void TestExpressionNames::resolverGivesInputIndexAndShape()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, shape);

    const SFormulaNameList names = BuildFormulaNameList(AllVariableIds(), false);
    // Both this list and the names above must be named locals that outlive the resolver, because
    // it keeps references to them.
    const VariableInputList inputs{InputOf(m_p1), InputOf(m_u), InputOf(m_p1, 2.0)};
    const CExpressionNames resolver(names, inputs, false, true);
    // Counts the inputs, not the longer list of names.
    QCOMPARE(resolver.GetCount(), 3);
    // A start value for "not written yet": Resolve() must set the shape even when it returns -1,
    // where the rows expect a scalar.
    int resolvedShape = 7;
    QCOMPARE(resolver.Resolve(text, resolvedShape), index);
    QCOMPARE(resolvedShape, shape);
}

void TestExpressionNames::analysis_data()
{
    QTest::addColumn<QString>("formula");
    // Counted in characters from 0, or -1 without an error. In "<P> + <Q>" the bracket of the
    // unknown name is character 6.
    QTest::addColumn<int>("errorPosition");
    QTest::addColumn<QString>("errorToken");
    QTest::addColumn<QString>("errorMessage");
    QTest::addColumn<int>("shape");
    // Keys of the variables the gradient requests differentiate.
    QTest::addColumn<QStringList>("gradients");
    QTest::addColumn<QString>("first");

    QTest::newRow("scalar") << "0.5 * <P> * dot(<U>, <U>)" << -1 << "" << "" << int(FIELD_EXPR_SCALAR)
                            << QStringList() << "P1";
    QTest::newRow("vector first") << "<U> * <P>" << -1 << "" << "" << int(FIELD_EXPR_VECTOR) << QStringList()
                                  << "U";
    // A tensor result is reported without an error, so a caller that cannot use one has to check
    // the shape itself.
    QTest::newRow("tensors are the variable's concern") << "outer(<U>, <U>)" << -1 << "" << ""
                                                        << int(FIELD_EXPR_TENSOR) << QStringList() << "U";
    // The requests follow the formula from left to right, U and then P. They are listed by
    // variable only, so the time in "<P@2>" does not appear.
    QTest::newRow("gradients in request order") << "div(<U>) + mag(grad(<P@2>))" << -1 << "" << ""
                                                << int(FIELD_EXPR_SCALAR) << QStringList{"U", "P1"} << "U";
    // After an error the shape is scalar, but the first reference, found before the error, is
    // still reported.
    QTest::newRow("unknown variable") << "<P> + <Q>" << 6 << "<Q>" << "unknown variable '<Q>'"
                                      << int(FIELD_EXPR_SCALAR) << QStringList() << "P1";
    // With no close bracket the token runs from the open bracket to the end of the formula.
    QTest::newRow("missing close bracket") << "<P> + <U" << 6 << "<U" << "missing '>' after a variable name"
                                           << int(FIELD_EXPR_SCALAR) << QStringList() << "P1";
    QTest::newRow("numbers only") << "2 * pi" << -1 << "" << "" << int(FIELD_EXPR_SCALAR) << QStringList() << "";
}

void TestExpressionNames::analysis()
{
    QFETCH(QString, formula);
    QFETCH(int, errorPosition);
    QFETCH(QString, errorToken);
    QFETCH(QString, errorMessage);
    QFETCH(int, shape);
    QFETCH(QStringList, gradients);
    QFETCH(QString, first);

    const SFormulaNameList names = BuildFormulaNameList(AllVariableIds(), false);
    const SFormulaAnalysis analysis = AnalyseFormula(formula, names, false, true);
    QCOMPARE(analysis.errorPosition, errorPosition);
    QCOMPARE(analysis.errorToken, errorToken);
    QCOMPARE(analysis.errorMessage, errorMessage);
    QCOMPARE(int(analysis.resultShape), shape);
    QCOMPARE(analysis.usesGradients, !gradients.isEmpty());
    // Order counts in this comparison, so the keys of a row must stand in request order.
    VariableIdList gradientIds;
    for (const QString &key : gradients)
        gradientIds.append(IdOf(key));
    QCOMPARE(analysis.gradientVariableIds, gradientIds);
    // An empty key means that the formula names no variable, which the analysis reports as -1.
    QCOMPARE(analysis.firstReferenceId, first.isEmpty() ? qint64(-1) : IdOf(first));
}

void TestExpressionNames::analysisTouchesNoVariable()
{
    CExpressionVariable *formula = AddFormula(1, QStringLiteral("F"), QStringLiteral("<P> * 2"));
    // Keeping this pointer also keeps the compiled object alive, so a recompiled one could not
    // turn up at the same address and pass the comparison below.
    const std::shared_ptr<CFieldExpr> compiled = formula->GetFormula();
    const int count = Variables()->GetVariableCount();

    // The gradient is taken of F, itself a formula variable with compiled state, which is where a
    // side effect of the analysis would show.
    const SFormulaAnalysis analysis =
        AnalyseFormula(QStringLiteral("grad(<F>)"), BuildFormulaNameList(AllVariableIds(), false), false, false);
    QCOMPARE(analysis.gradientVariableIds, VariableIdList{formula->GetId()});
    // Compares the pointers, not the contents: even an equal formula compiled anew would fail.
    QCOMPARE(formula->GetFormula(), compiled);
    QCOMPARE(formula->GetInputs(), VariableInputList{InputOf(m_p1)});
    // A helper variable registered during the trial and left behind would change the count.
    QCOMPARE(Variables()->GetVariableCount(), count);
}

// As no window is needed, the generated main() makes only a QCoreApplication.
QTEST_GUILESS_MAIN(TestExpressionNames)
#include "tst_expressionnames.moc"
