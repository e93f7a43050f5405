// The derived flow variables a simulation builds from conservative or
// primitive solution variables: the formula texts, what is made from which
// inputs, the seeded constants, repeated runs and the vortex variables.

#include "../core/warningscope.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/vectorvariable.h"
#include "variabledoubles.h"

#include <QtTest>

namespace
{
// Every helper below files and looks up its variables under this id, and init() registers the
// simulation with the host under the same one. They must stay equal for lookups to succeed.
const qint64 DerivedFlowVariablesSimulationId = 1;

// A simulation whose gas and free-stream values the test sets.
class CFlowSimulation : public CTestSimulation
{
public:
    // The getters return the public members below, so a test sets those before it asks the
    // simulation to create variables.
    double GetGamma() const override { return m_gamma; }
    double GetGasConstant() const override { return m_gasConstant; }
    bool IsGasPropertySeeded() const override { return m_gasSeeded; }
    double GetFreeStreamPressure() const override { return m_pressure; }
    double GetFreeStreamDensity() const override { return m_density; }
    double GetFreeStreamVelocity() const override { return m_velocity; }
    bool IsFreeStreamSeeded() const override { return m_freeStreamSeeded; }
    bool HasGradientVariables() const override { return m_gradients; }

    double m_gamma = 1.4;
    double m_gasConstant = 287.22;
    bool m_gasSeeded = false;
    double m_pressure = 1.0 / 1.4;
    double m_density = 1.0;
    double m_velocity = 1.0;
    bool m_freeStreamSeeded = false;
    bool m_gradients = true;
};

// Name and location together identify a variable, since the same name can exist at the vertices,
// at the cell centres and as a constant. The tests rely on a null result when nothing is found.
// Leaving the location out asks for the vertex variable.
IVariable *Find(const QString &name, int location = VariableLocation_Vertex)
{
    return Variables()->GetVariable(Variables()->FindVariable(DerivedFlowVariablesSimulationId, name, location));
}

// The "(none)" text makes a comparison fail with a readable message when the variable does not
// exist, instead of reading through a null pointer.
QString FormulaOf(const QString &name, int location = VariableLocation_Vertex)
{
    const IVariable *variable = Find(name, location);
    return variable ? variable->GetFormulaText(false, false) : QStringLiteral("(none)");
}

void AddFileVariables(const QStringList &names, int location = VariableLocation_Vertex)
{
    for (const QString &name : names)
        AddFileVariable(DerivedFlowVariablesSimulationId, name, location);
}

// Leaving out RW is what makes the inputs two-dimensional; the other four names are needed in both
// cases.
QStringList ConservativeNames(const QString &prefix, bool threeD)
{
    QStringList names{prefix + "R", prefix + "RU", prefix + "RV", prefix + "RE"};
    if (threeD)
        names.append(prefix + "RW");
    return names;
}

// (id, name, location) of every listed variable, to compare runs.
QStringList Listing()
{
    // The id is part of each line, so a variable that was deleted and made again under its old
    // name still shows as a change. Formulas are not listed; tests that care about a changed
    // formula compare its text separately.
    QStringList listing;
    for (int i = 0; i < Variables()->GetVariableCount(); ++i) {
        const IVariable *variable = Variables()->GetVariableAt(i);
        listing.append(QStringLiteral("%1 %2 %3")
                           .arg(variable->GetId())
                           .arg(variable->GetName())
                           .arg(variable->GetLocation()));
    }
    return listing;
}

// Both descriptions are compared in full with the constants' warnings, so any change of wording
// has to be made here too.
const char *const GasDescription =
    "Seeded with a standard dry-air gas property because the solver did not report a valid one for this run. "
    "Edit this constant if you know the actual value.";
const char *const FreeStreamDescription =
    "Seeded with an assumed free-stream reference value because the solver setup did not report a valid one for "
    "this run. Edit this constant if you know the actual value.";

// The order matters: vortexVariables() expects the kind of each variable to equal its position in
// this list. Vorticity is the one name without the [Q] suffix.
const QStringList VortexNames{"Q-criterion[Q]", "Lambda2[Q]",  "Vorticity",
                              "VorticityMag[Q]", "Helicity[Q]", "HelicityNorm[Q]"};
} // namespace

class TestDerivedFlowVariables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void conservativeFormulas_data();
    void conservativeFormulas();
    void twoDimensionalVectors();
    void missingConservativeInputs_data();
    void missingConservativeInputs();
    void locationsInOrder();
    void cellCentreRerunMakesNoDuplicates();
    void constants_data();
    void constants();
    void existingConstantKeepsItsValue();
    void rerunKeepsIdsAndEditedGamma();
    void primitiveFormulas();
    void primitiveCases_data();
    void primitiveCases();
    void lastGeneratorDecides();
    void vortexVariables();
    void vortexNameClash();
    void existingVortexVariableGetsInputs();
    void noBuilderNoVariables();
    void splitVariableName_data();
    void splitVariableName();

private:
    std::unique_ptr<CVariableHost> m_host;
    std::unique_ptr<CFlowSimulation> m_simulation;
    std::unique_ptr<CDerivedFlowVariables> m_builder;
};

// Qt Test calls this before every test function and again for every data row, so each row starts
// with a new host, simulation and builder. The host is given a plain pointer to the simulation,
// and the builder has to be installed before the simulation can create derived variables.
void TestDerivedFlowVariables::init()
{
    m_host = std::make_unique<CVariableHost>(QList<qint64>{2});
    m_simulation = std::make_unique<CFlowSimulation>();
    m_simulation->SetSimulationId(DerivedFlowVariablesSimulationId);
    m_host->m_simulations.insert(DerivedFlowVariablesSimulationId, m_simulation.get());
    m_builder = std::make_unique<CDerivedFlowVariables>();
    DerivedVariableBuilder::Install(m_builder.get());
}

// The order is deliberate: the variables go while the host still exists, and the host goes before
// the simulation it points to. The check in between requires that destroying the builder also
// uninstalls it.
void TestDerivedFlowVariables::cleanup()
{
    RemoveAllVariables();
    m_builder.reset();
    QCOMPARE(DerivedVariableBuilder::Get(), static_cast<IDerivedVariableBuilder *>(nullptr));
    m_host.reset();
    m_simulation.reset();
}

// Makes one row per expected formula: 16 in 3-D and 15 in 2-D, each with an empty prefix and with
// "X-", 62 rows in all.
void TestDerivedFlowVariables::conservativeFormulas_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("threeD");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formula");

    // "$" stands for the prefix.
    const QList<QPair<QString, QString>> common{
        {"U[Q]", "<$RU>/<$R>"},
        {"V[Q]", "<$RV>/<$R>"},
        {"T[Q]", "<$P[Q]> / (<Rgas> * <$R>)"},
        {"C[Q]", "sqrt(<gamma> * <Rgas> * <$T[Q]>)"},
        {"M[Q]", "<$Vmag[Q]> / <$C[Q]>"},
        {"T0[Q]", "<$T[Q]> * (1 + 0.5 * (<gamma> - 1) * <$M[Q]> * <$M[Q]>)"},
        {"P0[Q]", "<$P[Q]> * (1 + 0.5 * (<gamma> - 1) * <$M[Q]> * <$M[Q]>)^(<gamma> / (<gamma> - 1))"},
        {"Rho0[Q]", "<$R> * (1 + 0.5 * (<gamma> - 1) * <$M[Q]> * <$M[Q]>)^(1 / (<gamma> - 1))"},
        {"Qd[Q]", "0.5 * <$R> * <$Vmag[Q]> * <$Vmag[Q]>"},
        {"IntE[Q]", "<$RE> / <$R> - 0.5 * <$Vmag[Q]> * <$Vmag[Q]>"},
        {"H[Q]", "<$IntE[Q]> + <$P[Q]> / <$R>"},
        {"H0[Q]", "<$H[Q]> + 0.5 * <$Vmag[Q]> * <$Vmag[Q]>"},
        {"Cp[Q]", "(<$P[Q]> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)"}};
    // These entries depend on the dimension. The 2-D versions of Vmag[Q] and P[Q] drop the RW
    // terms, and W[Q] has no 2-D counterpart.
    const QList<QPair<QString, QString>> threeD{
        {"W[Q]", "<$RW>/<$R>"},
        {"Vmag[Q]", "sqrt(<$RU> * <$RU> + <$RV> * <$RV> + <$RW> * <$RW>) / <$R>"},
        {"P[Q]", "(<gamma> - 1) * (<$RE> - 0.5 * (<$RU> * <$RU> + <$RV> * <$RV> + <$RW> * <$RW>) / <$R>)"}};
    const QList<QPair<QString, QString>> twoD{
        {"Vmag[Q]", "sqrt(<$RU> * <$RU> + <$RV> * <$RV>) / <$R>"},
        {"P[Q]", "(<gamma> - 1) * (<$RE> - 0.5 * (<$RU> * <$RU> + <$RV> * <$RV>) / <$R>)"}};

    for (const QString &prefix : {QString(), QStringLiteral("X-")}) {
        for (const bool is3D : {true, false}) {
            for (const auto &entry : common + (is3D ? threeD : twoD)) {
                const QString name = prefix + entry.first;
                // For the prefix "X-" the text "<$RU>/<$R>" becomes "<X-RU>/<X-R>". Names written
                // without the dollar sign, such as <gamma> and <Pinf>, stay as they are, because
                // the constants are shared between prefixes.
                QTest::addRow("%s %s", is3D ? "3-D" : "2-D", qPrintable(name))
                    << prefix << is3D << name << QString(entry.second).replace(QLatin1Char('$'), prefix);
            }
        }
    }
}

// Each row creates the whole set from its inputs and then checks a single formula of it, so a
// failure names the formula that is wrong.
void TestDerivedFlowVariables::conservativeFormulas()
{
    QFETCH(QString, prefix);
    QFETCH(bool, threeD);
    QFETCH(QString, name);
    QFETCH(QString, formula);

    AddFileVariables(ConservativeNames(prefix, threeD));
    m_simulation->CreateConservativeDerivedVariables(prefix);

    const IVariable *variable = Find(name);
    QVERIFY(variable);
    QCOMPARE(variable->GetFormulaText(false, false), formula);
    QVERIFY(variable->IsValid());
    QVERIFY(variable->IsExpression());
    // The seeded constants carry this flag, as constants() checks; the formulas derived from them
    // must not.
    QVERIFY(!variable->IsFlagA());
    QCOMPARE(variable->GetLocation(), int(VariableLocation_Vertex));
    // The constants keep their plain names whatever the prefix.
    QVERIFY(Find(QStringLiteral("gamma"), VariableLocation_Constant));
    // With an empty prefix this lookup finds the plain constant itself, so the check has meaning
    // only for the prefixed rows.
    QVERIFY(!Find(prefix + QStringLiteral("gamma"), VariableLocation_Constant) || prefix.isEmpty());
    // W[Q] must exist exactly when RW was supplied.
    QCOMPARE(Find(prefix + QStringLiteral("W[Q]")) != nullptr, threeD);
}

// Without RW both vectors have just two inputs, and the index of the third component is -1.
// Velocity is built on the derived U[Q] and V[Q], Momentum on the file variables themselves.
void TestDerivedFlowVariables::twoDimensionalVectors()
{
    AddFileVariables(ConservativeNames(QString(), false));
    m_simulation->CreateConservativeDerivedVariables(QString());

    const auto *velocity = dynamic_cast<CVectorVariable *>(Find(QStringLiteral("Velocity")));
    const auto *momentum = dynamic_cast<CVectorVariable *>(Find(QStringLiteral("Momentum")));
    QVERIFY(velocity);
    QVERIFY(momentum);
    QCOMPARE(velocity->GetInputVariableIds(false),
             (VariableIdList{Find(QStringLiteral("U[Q]"))->GetId(), Find(QStringLiteral("V[Q]"))->GetId()}));
    QCOMPARE(momentum->GetInputVariableIds(false),
             (VariableIdList{Find(QStringLiteral("RU"))->GetId(), Find(QStringLiteral("RV"))->GetId()}));
    QCOMPARE(velocity->GetComponentInputIndex(2), qint64(-1));
    QCOMPARE(momentum->GetComponentInputIndex(2), qint64(-1));
}

// Each row takes away one of the four required inputs. RW is not among them, because its absence
// means two dimensions and not an incomplete set.
void TestDerivedFlowVariables::missingConservativeInputs_data()
{
    QTest::addColumn<QString>("missing");
    for (const char *name : {"R", "RU", "RV", "RE"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDerivedFlowVariables::missingConservativeInputs()
{
    QFETCH(QString, missing);

    QStringList names = ConservativeNames(QString(), true);
    names.removeAll(missing);
    AddFileVariables(names);
    // The full set at the cell centres, under another prefix.
    AddFileVariables(ConservativeNames(QStringLiteral("B-"), true), VariableLocation_CellCentre);
    // The count is taken after all inputs are added, so an equal count later proves that nothing
    // was made, not even the constants. The complete set at the cell centres has another prefix
    // and must not fill the gap.
    const int before = Variables()->GetVariableCount();

    m_simulation->CreateConservativeDerivedVariables(QString());
    QCOMPARE(Variables()->GetVariableCount(), before);

    // The same call with the matching prefix does work, which shows that the cell-centre set was
    // usable. Its results must appear at the cell centres under prefixed names, without plain
    // copies at either location.
    m_simulation->CreateConservativeDerivedVariables(QStringLiteral("B-"));
    QVERIFY(Find(QStringLiteral("B-U[Q]"), VariableLocation_CellCentre));
    QVERIFY(!Find(QStringLiteral("U[Q]")));
    QVERIFY(!Find(QStringLiteral("U[Q]"), VariableLocation_CellCentre));
}

// The cell-centre inputs are added first on purpose. The vertex U[Q] must still get the lower id,
// so the vertices are handled first whatever the order of the inputs.
void TestDerivedFlowVariables::locationsInOrder()
{
    AddFileVariables(ConservativeNames(QString(), true), VariableLocation_CellCentre);
    AddFileVariables(ConservativeNames(QString(), true));
    m_simulation->CreateConservativeDerivedVariables(QString());

    const IVariable *vertex = Find(QStringLiteral("U[Q]"));
    const IVariable *cell = Find(QStringLiteral("U[Q]"), VariableLocation_CellCentre);
    QVERIFY(vertex);
    QVERIFY(cell);
    QVERIFY(vertex->GetId() < cell->GetId());
    // One set of constants serves both locations.
    QCOMPARE(Variables()->GetVariables(DerivedFlowVariablesSimulationId, false).count(), 10 + 2 * (16 + 2) + 5 + 6);
}

// With inputs at the cell centres alone, a second run has to look for existing variables at that
// location. Searching the vertices would find nothing and create everything again, which the
// listing would show.
void TestDerivedFlowVariables::cellCentreRerunMakesNoDuplicates()
{
    AddFileVariables(ConservativeNames(QString(), true), VariableLocation_CellCentre);
    m_simulation->CreateConservativeDerivedVariables(QString());

    const QStringList first = Listing();
    for (const QString &name : {"U[Q]", "P[Q]", "T[Q]", "C[Q]", "M[Q]", "T0[Q]", "P0[Q]", "Cp[Q]", "H0[Q]"}) {
        const IVariable *variable = Find(name, VariableLocation_CellCentre);
        QVERIFY2(variable, qPrintable(name));
        QVERIFY2(!Find(name), qPrintable(name));
    }
    // Vortex variables live at the vertices only.
    for (const QString &name : VortexNames)
        QVERIFY(!Find(name, VariableLocation_CellCentre));

    m_simulation->CreateConservativeDerivedVariables(QString());
    QCOMPARE(Listing(), first);
}

// The two flags are independent: one covers gamma and Rgas, the other Pinf, Rhoinf and Vinf. They
// decide whether a constant carries a description and leave its value alone.
void TestDerivedFlowVariables::constants_data()
{
    QTest::addColumn<bool>("gasSeeded");
    QTest::addColumn<bool>("freeStreamSeeded");
    QTest::newRow("reported values") << false << false;
    QTest::newRow("assumed gas properties") << true << false;
    QTest::newRow("assumed free stream") << false << true;
    QTest::newRow("both assumed") << true << true;
}

void TestDerivedFlowVariables::constants()
{
    QFETCH(bool, gasSeeded);
    QFETCH(bool, freeStreamSeeded);

    // This literal is the same double as 1.4. Written with 17 significant digits it would read
    // 1.3999999999999999, so the expected text "1.4" shows that fewer digits are used.
    m_simulation->m_gamma = 1.3999999999999999;
    m_simulation->m_gasConstant = 1716.49;
    m_simulation->m_pressure = 101325.123456789;
    m_simulation->m_density = 0.00237689;
    m_simulation->m_velocity = 1.0 / 3.0;
    m_simulation->m_gasSeeded = gasSeeded;
    m_simulation->m_freeStreamSeeded = freeStreamSeeded;
    AddFileVariables(ConservativeNames(QString(), true));
    m_simulation->CreateConservativeDerivedVariables(QString());

    const QString gas = gasSeeded ? QString::fromLatin1(GasDescription) : QString();
    const QString freeStream = freeStreamSeeded ? QString::fromLatin1(FreeStreamDescription) : QString();
    // The expected texts have at most 12 significant digits: 101325.123456789 becomes
    // 101325.123457. The constant then evaluates to the number in its text, so Vinf gives
    // 0.333333333333 and not the full 1/3.
    const QList<std::tuple<QString, QString, double, QString>> expected{
        {"gamma", "1.4", 1.4, gas},
        {"Rgas", "1716.49", 1716.49, gas},
        {"Pinf", "101325.123457", 101325.123457, freeStream},
        {"Rhoinf", "0.00237689", 0.00237689, freeStream},
        {"Vinf", "0.333333333333", 0.333333333333, freeStream}};
    for (const auto &constant : expected) {
        IVariable *variable = Find(std::get<0>(constant), VariableLocation_Constant);
        QVERIFY2(variable, qPrintable(std::get<0>(constant)));
        QCOMPARE(variable->GetFormulaText(false, false), std::get<1>(constant));
        QCOMPARE(variable->EvaluateScalar(), std::get<2>(constant));
        QCOMPARE(variable->GetWarning(), std::get<3>(constant));
        QVERIFY(variable->IsValid());
        QVERIFY(variable->IsFlagA());
    }
}

// A constant that already exists is kept with its formula, although the simulation itself would
// report 1.4. The vertex variable named Rgas must not count as the constant, so one is still
// seeded beside it.
void TestDerivedFlowVariables::existingConstantKeepsItsValue()
{
    auto *gamma = new CExpressionVariable(DerivedFlowVariablesSimulationId, true);
    gamma->SetName(QStringLiteral("gamma"));
    gamma->Compile(QStringLiteral("1.3"), false, false);
    // A vertex variable of the name is not the constant.
    AddFileVariable(DerivedFlowVariablesSimulationId, QStringLiteral("Rgas"));

    m_simulation->SeedGasConstants();
    QCOMPARE(Find(QStringLiteral("gamma"), VariableLocation_Constant), static_cast<IVariable *>(gamma));
    QCOMPARE(gamma->GetFormulaText(false, false), QStringLiteral("1.3"));
    QVERIFY(Find(QStringLiteral("Rgas"), VariableLocation_Constant));
}

// Editing a constant must survive another run: the ids stay, the text stays 1.3, and the derived
// formulas still point to the same gamma. The text is checked separately because the listing holds
// no formulas.
void TestDerivedFlowVariables::rerunKeepsIdsAndEditedGamma()
{
    AddFileVariables(ConservativeNames(QString(), true));
    m_simulation->CreateConservativeDerivedVariables(QString());
    const QStringList first = Listing();

    // The user edits gamma; the formulas naming it are recompiled.
    IVariable *gamma = Find(QStringLiteral("gamma"), VariableLocation_Constant);
    // Compiles into the existing variable, so its id does not change and formulas that refer to it
    // by id remain connected.
    QVERIFY(gamma->Compile(QStringLiteral("1.3"), false, false));
    QCOMPARE(Listing(), first);

    m_simulation->CreateConservativeDerivedVariables(QString());
    QCOMPARE(Listing(), first);
    QCOMPARE(gamma->GetFormulaText(false, false), QStringLiteral("1.3"));
    QCOMPARE(gamma->EvaluateScalar(), 1.3);
    // These five name gamma directly in their text, so its id must be among their inputs. Others,
    // such as M[Q], depend on it through another variable and would not list it.
    for (const QString &name : {"P[Q]", "C[Q]", "T0[Q]", "P0[Q]", "Rho0[Q]"}) {
        const IVariable *variable = Find(name);
        QVERIFY2(variable && variable->IsValid(), qPrintable(name));
        QVERIFY2(variable->GetInputVariableIds(false).contains(gamma->GetId()), qPrintable(name));
    }

    // P from (gamma, RE, RU, RV, RW, R) at one point, with the edited gamma.
    IVariable *pressure = Find(QStringLiteral("P[Q]"));
    // Values follow the order in which the names first appear in the formula, with gamma first and
    // R last. The squares give 1 + 4 + 9 = 14, so the result is 0.3 * (10 - 0.5 * 14 / 2) = 0.3 *
    // 6.5 = 1.95.
    const double values[] = {gamma->EvaluateScalar(), 10.0, 1.0, 2.0, 3.0, 2.0};
    QCOMPARE(pressure->EvaluateScalar(values, 6, false), 0.3 * (10.0 - 0.5 * 14.0 / 2.0));
}

void TestDerivedFlowVariables::primitiveFormulas()
{
    // p@other is added last on purpose. Its source is not an accepted one, so the formulas must go
    // on using p@meanflow, even though a later variable of the same role would otherwise win.
    AddFileVariables({"u@meanflow", "v@meanflow", "w@meanflow", "p@meanflow", "r@meanflow", "p@other"});
    m_simulation->CreatePrimitiveDerivedVariables();

    const QList<QPair<QString, QString>> expected{
        {"Vmag[Q]", "sqrt(<u@meanflow> * <u@meanflow> + <v@meanflow> * <v@meanflow> + <w@meanflow> * <w@meanflow>)"},
        {"T[Q]", "<p@meanflow> / (<Rgas> * <r@meanflow>)"},
        {"C[Q]", "sqrt(<gamma> * <Rgas> * <T[Q]>)"},
        {"M[Q]", "<Vmag[Q]> / <C[Q]>"},
        {"T0[Q]", "<T[Q]> * (1 + 0.5 * (<gamma> - 1) * <M[Q]> * <M[Q]>)"},
        {"P0[Q]", "<p@meanflow> * (1 + 0.5 * (<gamma> - 1) * <M[Q]> * <M[Q]>)^(<gamma> / (<gamma> - 1))"},
        {"E[Q]", "<p@meanflow> / (<gamma> - 1) + 0.5 * <r@meanflow> * <Vmag[Q]> * <Vmag[Q]>"},
        {"Rho0[Q]", "<r@meanflow> * (1 + 0.5 * (<gamma> - 1) * <M[Q]> * <M[Q]>)^(1 / (<gamma> - 1))"},
        {"Qd[Q]", "0.5 * <r@meanflow> * <Vmag[Q]> * <Vmag[Q]>"},
        {"IntE[Q]", "<p@meanflow> / ((<gamma> - 1) * <r@meanflow>)"},
        {"H[Q]", "<IntE[Q]> + <p@meanflow> / <r@meanflow>"},
        {"H0[Q]", "<H[Q]> + 0.5 * <Vmag[Q]> * <Vmag[Q]>"},
        {"Cp[Q]", "(<p@meanflow> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)"}};
    for (const auto &entry : expected) {
        QCOMPARE(FormulaOf(entry.first), entry.second);
        QVERIFY(Find(entry.first)->IsValid());
        QCOMPARE(Find(entry.first)->GetLocation(), int(VariableLocation_Vertex));
    }
    // A density was read from the file, so none is derived from pressure and temperature.
    QVERIFY(!Find(QStringLiteral("Rho[Q]")));
    const IVariable *velocity = Find(QStringLiteral("Velocity"));
    QVERIFY(velocity && velocity->IsVector());
    // Velocity refers to the file variables directly, in the order u, v, w; no U[Q], V[Q] or W[Q]
    // stands between as in the conservative case.
    QCOMPARE(velocity->GetInputVariableIds(false),
             (VariableIdList{Find(QStringLiteral("u@meanflow"))->GetId(), Find(QStringLiteral("v@meanflow"))->GetId(),
                             Find(QStringLiteral("w@meanflow"))->GetId()}));

    const QStringList first = Listing();
    m_simulation->CreatePrimitiveDerivedVariables();
    QCOMPARE(Listing(), first);
}

// Each row lists the file variables present, and then what must and must not be made from them.
// The rows cover which names and sources are accepted, which input wins, and which formulas fall
// away when an input is absent.
void TestDerivedFlowVariables::primitiveCases_data()
{
    QTest::addColumn<QStringList>("files");
    // "name=formula" for a variable made with that formula, "!name" for one
    // not made.
    QTest::addColumn<QStringList>("expected");

    // The temperature from the file takes the place of <T[Q]> in every formula that would have
    // used it, as C[Q] and T0[Q] show.
    QTest::newRow("file temperature suppresses T[Q]")
        << QStringList{"u@meanflow", "v@meanflow", "p@meanflow", "r@meanflow", "T@meanflow"}
        << QStringList{"!T[Q]", "C[Q]=sqrt(<gamma> * <Rgas> * <T@meanflow>)",
                       "T0[Q]=<T@meanflow> * (1 + 0.5 * (<gamma> - 1) * <M[Q]> * <M[Q]>)"};
    // The second name splits into "v" and "MEANFLOW": blanks are trimmed and the source ends at
    // the semicolon. The formula still quotes the full name as stored. There is no pressure here,
    // so Cp[Q] is not made.
    QTest::newRow("names and sources ignore case")
        << QStringList{"U@MeanFlow", "v @ MEANFLOW ; step 3"}
        << QStringList{"Vmag[Q]=sqrt(<U@MeanFlow> * <U@MeanFlow> + <v @ MEANFLOW ; step 3> * <v @ MEANFLOW ; step 3>)",
                       "!Cp[Q]"};
    // Cp[Q] needs only a pressure and the free-stream constants. IntE[Q] also needs a density, and
    // without a temperature none can be derived.
    QTest::newRow("p-static from mf")
        << QStringList{"p-static@mf"}
        << QStringList{"Cp[Q]=(<p-static@mf> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)", "!IntE[Q]"};
    QTest::newRow("mean* matches") << QStringList{"p@mean*"}
                                   << QStringList{"Cp[Q]=(<p@mean*> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)"};
    QTest::newRow("a lone * does not") << QStringList{"p@*"} << QStringList{"!Cp[Q]"};
    // Each name fails for a different reason: the first has a source that is not accepted, the
    // second a base name that is not a pressure name, and the third no source at all.
    QTest::newRow("another source does not") << QStringList{"p@turbulence", "pressure@meanflow", "p"}
                                             << QStringList{"!Cp[Q]"};
    // Density is derived from pressure and temperature here, and <Rho[Q]> then stands in for it in
    // IntE[Q] and H[Q]. Without velocity there is no Vmag[Q], so M[Q] and everything built on
    // either of them falls away too.
    QTest::newRow("pressure and temperature only")
        << QStringList{"p@meanflow", "t-static@meanflow"}
        << QStringList{"C[Q]=sqrt(<gamma> * <Rgas> * <t-static@meanflow>)",
                       "Rho[Q]=<p@meanflow> / (<Rgas> * <t-static@meanflow>)",
                       "IntE[Q]=<p@meanflow> / ((<gamma> - 1) * <Rho[Q]>)",
                       "H[Q]=<IntE[Q]> + <p@meanflow> / <Rho[Q]>",
                       "Cp[Q]=(<p@meanflow> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)",
                       "!T[Q]", "!M[Q]", "!T0[Q]", "!P0[Q]", "!E[Q]", "!Qd[Q]", "!H0[Q]", "!Vmag[Q]", "!Velocity"};
    // The Mach number from the file replaces M[Q], so Rho0[Q] can be made without pressure or
    // temperature. The formulas that need a pressure are left out.
    QTest::newRow("density without pressure")
        << QStringList{"u@mf", "v@mf", "r-mean@mf", "mach@mf"}
        << QStringList{"Qd[Q]=0.5 * <r-mean@mf> * <Vmag[Q]> * <Vmag[Q]>",
                       "Rho0[Q]=<r-mean@mf> * (1 + 0.5 * (<gamma> - 1) * <mach@mf> * <mach@mf>)^(1 / (<gamma> - 1))",
                       "!M[Q]", "!Rho[Q]", "!E[Q]", "!IntE[Q]", "!Cp[Q]"};
    // When several variables fit one role, the one added last is used: p-static replaces p, and
    // T-total from another accepted source replaces T.
    QTest::newRow("the last of a role wins")
        << QStringList{"p@meanflow", "p-static@meanflow", "T@meanflow", "T-total@mf"}
        << QStringList{"Cp[Q]=(<p-static@meanflow> - <Pinf>) / (0.5 * <Rhoinf> * <Vinf> * <Vinf>)",
                       "C[Q]=sqrt(<gamma> * <Rgas> * <T-total@mf>)"};
}

void TestDerivedFlowVariables::primitiveCases()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);

    AddFileVariables(files);
    m_simulation->CreatePrimitiveDerivedVariables();

    for (const QString &entry : expected) {
        if (entry.startsWith(QLatin1Char('!'))) {
            QVERIFY2(!Find(entry.mid(1)), qPrintable(entry));
            continue;
        }
        // The name is the text before the first equals sign, and the formula is everything after
        // it.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(FormulaOf(name), entry.section(QLatin1Char('='), 1));
        QVERIFY2(Find(name)->IsValid(), qPrintable(name));
    }
    // The gas constants are seeded whatever was found.
    QVERIFY(Find(QStringLiteral("gamma"), VariableLocation_Constant));
    QVERIFY(Find(QStringLiteral("Rgas"), VariableLocation_Constant));
}

// Both generators write Vmag[Q] and T[Q]. The one run last sets the formula, but it does so in the
// existing variable, so the id stays and anything that refers to it remains connected.
void TestDerivedFlowVariables::lastGeneratorDecides()
{
    AddFileVariables(ConservativeNames(QString(), true));
    AddFileVariables({"u@meanflow", "v@meanflow", "p@meanflow", "r@meanflow"});
    m_simulation->CreateConservativeDerivedVariables(QString());
    const qint64 vmagId = Find(QStringLiteral("Vmag[Q]"))->GetId();
    const VariableIdList velocityInputs = Find(QStringLiteral("Velocity"))->GetInputVariableIds(false);

    m_simulation->CreatePrimitiveDerivedVariables();
    QCOMPARE(Find(QStringLiteral("Vmag[Q]"))->GetId(), vmagId);
    QCOMPARE(FormulaOf(QStringLiteral("Vmag[Q]")),
             QStringLiteral("sqrt(<u@meanflow> * <u@meanflow> + <v@meanflow> * <v@meanflow>)"));
    QCOMPARE(FormulaOf(QStringLiteral("T[Q]")), QStringLiteral("<p@meanflow> / (<Rgas> * <r@meanflow>)"));
    // The vector is treated differently from the formulas: an existing Velocity keeps its inputs,
    // so it still uses the derived U[Q], V[Q] and W[Q] after the primitive run.
    QCOMPARE(Find(QStringLiteral("Velocity"))->GetInputVariableIds(false), velocityInputs);

    // Running the conservative generator again turns the formula back, so the outcome depends on
    // the order of the runs and not on which generator made the variable first.
    m_simulation->CreateConservativeDerivedVariables(QString());
    QCOMPARE(FormulaOf(QStringLiteral("T[Q]")), QStringLiteral("<P[Q]> / (<Rgas> * <R>)"));
}

// Full inputs exist at both locations, but the vortex variables must be made at the vertices alone
// and take the vertex velocity components as sources, with the prefix applied to their names.
void TestDerivedFlowVariables::vortexVariables()
{
    AddFileVariables(ConservativeNames(QStringLiteral("X-"), true));
    AddFileVariables(ConservativeNames(QStringLiteral("X-"), true), VariableLocation_CellCentre);
    m_simulation->CreateConservativeDerivedVariables(QStringLiteral("X-"));

    // Used as a plain triple of ids, so that the three sources of each variable can be compared in
    // one check below.
    const IVector3D velocity(Find(QStringLiteral("X-U[Q]"))->GetId(), Find(QStringLiteral("X-V[Q]"))->GetId(),
                             Find(QStringLiteral("X-W[Q]"))->GetId());
    for (int kind = 0; kind < VortexNames.size(); ++kind) {
        const auto *variable = dynamic_cast<CGradientScalarVariable *>(Find("X-" + VortexNames.at(kind)));
        QVERIFY2(variable, qPrintable(VortexNames.at(kind)));
        QCOMPARE(variable->GetKind(), kind);
        QCOMPARE(IVector3D(variable->GetSourceId(0), variable->GetSourceId(1), variable->GetSourceId(2)), velocity);
        QVERIFY(variable->IsValid());
        QVERIFY(!Find("X-" + VortexNames.at(kind), VariableLocation_CellCentre));
    }
    QCOMPARE(FormulaOf(QStringLiteral("X-Helicity[Q]")), QStringLiteral("dot(<X-Velocity>, curl(<X-Velocity>))"));

    // A simulation without gradient variables gets none.
    RemoveAllVariables();
    // The flag is cleared after the first half has shown that the variables are normally made.
    // Both generators then run, since each of them can create vortex variables.
    m_simulation->m_gradients = false;
    AddFileVariables(ConservativeNames(QString(), true));
    AddFileVariables({"u@meanflow", "v@meanflow"});
    m_simulation->CreateConservativeDerivedVariables(QString());
    m_simulation->CreatePrimitiveDerivedVariables();
    for (const QString &name : VortexNames)
        QVERIFY(!Find(name));
    // Velocity is still made, which proves that the generators ran and left out the vortex
    // variables alone.
    QVERIFY(Find(QStringLiteral("Velocity")));
}

// A name held by a variable of another type is left to its owner: the file variable stays as it
// was, one warning is logged, and the other five vortex variables are still made.
void TestDerivedFlowVariables::vortexNameClash()
{
    AddFileVariables({"u@meanflow", "v@meanflow"});
    IVariable *user = AddFileVariable(DerivedFlowVariablesSimulationId, QStringLiteral("Lambda2[Q]"));
    // Opened before the run so that it sees the warning. The comparison below is with the whole
    // list, so any additional warning would fail the test too.
    const CWarningScope warnings;
    m_simulation->CreatePrimitiveDerivedVariables();

    // The quotes are those the log's channel puts around a string.
    QCOMPARE(CWarningScope::Warnings(),
             QStringList{QStringLiteral("\"ISimulation: 'Lambda2[Q]' already exists and is not a gradient scalar - the "
                                        "derived Lambda2[Q] variable is not created for simulation 1\"")});
    QCOMPARE(Find(QStringLiteral("Lambda2[Q]")), user);
    QVERIFY(user->IsFileVariable());
    for (const QString &name : VortexNames) {
        if (name != QLatin1String("Lambda2[Q]"))
            QVERIFY2(Find(name) && Find(name)->IsGradientScalar(), qPrintable(name));
    }
}

// An existing gradient scalar is reused when its name matches. This one starts with the wrong kind
// and no sources, so it is invalid; the run must correct the kind and fill in the sources without
// replacing the object.
void TestDerivedFlowVariables::existingVortexVariableGetsInputs()
{
    auto *existing = new CGradientScalarVariable(DerivedFlowVariablesSimulationId, GradientScalarKind_Helicity, -1, -1, -1, true);
    existing->SetName(QStringLiteral("Q-criterion[Q]"));
    QVERIFY(!existing->IsValid());

    AddFileVariables({"u@meanflow", "v@meanflow"});
    m_simulation->CreatePrimitiveDerivedVariables();

    QCOMPARE(Find(QStringLiteral("Q-criterion[Q]")), static_cast<IVariable *>(existing));
    QCOMPARE(existing->GetKind(), int(GradientScalarKind_QCriterion));
    QCOMPARE(existing->GetSourceId(0), Find(QStringLiteral("u@meanflow"))->GetId());
    QCOMPARE(existing->GetSourceId(1), Find(QStringLiteral("v@meanflow"))->GetId());
    // With no w the third source stays -1, and the variable still counts as valid.
    QCOMPARE(existing->GetSourceId(2), qint64(-1));
    QVERIFY(existing->IsValid());
}

// Without an installed builder the calls must do nothing, and not even the free-stream constants
// appear. The check in cleanup() still holds, because the installed builder is already null.
void TestDerivedFlowVariables::noBuilderNoVariables()
{
    DerivedVariableBuilder::Install(nullptr);
    AddFileVariables(ConservativeNames(QString(), true));
    const int before = Variables()->GetVariableCount();
    m_simulation->CreateConservativeDerivedVariables(QString());
    m_simulation->SeedFreeStreamConstants();
    QCOMPARE(Variables()->GetVariableCount(), before);
}

// The function reports success only when both halves are non-empty. Without an at sign the outputs
// are left alone, but with one empty half they are still written although the result is false, so
// a caller cannot take a changed output for success.
void TestDerivedFlowVariables::splitVariableName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("source");
    const QString untouched = QStringLiteral("untouched");
    QTest::newRow("plain") << "p@meanflow" << true << "p" << "meanflow";
    QTest::newRow("trimmed") << "  T-static @ mf  " << true << "T-static" << "mf";
    // The split is at the first at sign, and the source then ends at the semicolon, so " step 3@x"
    // is dropped together with its second at sign.
    QTest::newRow("semicolon ends the source") << "u@meanflow ; step 3@x" << true << "u" << "meanflow";
    QTest::newRow("first at sign splits") << "a@b@c" << true << "a" << "b@c";
    QTest::newRow("no at sign") << "pressure" << false << untouched << untouched;
    QTest::newRow("empty base") << " @meanflow" << false << "" << "meanflow";
    // The source is a single blank before the semicolon, which trims to an empty text.
    QTest::newRow("empty source") << "p@ ;x" << false << "p" << "";
}

void TestDerivedFlowVariables::splitVariableName()
{
    QFETCH(QString, name);
    QFETCH(bool, split);
    QFETCH(QString, base);
    QFETCH(QString, source);

    // The starting text shows whether the function wrote to its outputs; an empty string could not
    // be told from a half that came out empty.
    QString outBase = QStringLiteral("untouched");
    QString outSource = QStringLiteral("untouched");
    QCOMPARE(SplitVariableName(name, outBase, outSource), split);
    QCOMPARE(outBase, base);
    QCOMPARE(outSource, source);
}

QTEST_GUILESS_MAIN(TestDerivedFlowVariables)
#include "tst_derivedflowvariables.moc"
