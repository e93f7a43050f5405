// The Kelvo solver dock's refill from a real simulation: what each stored
// value shows, the states the refill applies, the advanced-options switches,
// and that showing a simulation never changes it (bytes and undo stack).

#include "../kelvofixture.h"

#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/solver.h"
#include "ui/widgets/tablewidget.h"
#include "ui_solverdatadock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace
{
// The viewer id the fixture shows the simulation under. switchesPerSimulation shows its second
// simulation under the next id, 65, so the two never share a viewer.
const qint64 kRefreshTestViewer = 64;

// Stores each value under its key as a user's edit would: a QVariantList of
// three numbers is a vector.
void StoreRefreshTestValues(CSolver &solver, const QVariantMap &values)
{
    // Everything goes straight into the solver record and not through a widget, so the dock knows
    // nothing of it until the next refill, and the undo stack stays empty for the later count
    // checks.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant &value = it.value();
        // The variant's own type picks the setter, so a row must write 250.0 and not 250 for a key
        // that is read as a double.
        switch (int(value.type())) {
        case QMetaType::Double:
            // The last argument is the default the value is compared with. An improbable one keeps
            // the two apart, so even a value equal to the dock's default, such as Flow.Gamma 1.4,
            // is really stored.
            solver.SetDouble(it.key(), value.toDouble(), -123456.5);
            break;
        case QMetaType::Bool:
            // A bool has no improbable value to spare, so the opposite of the stored one serves as
            // the default.
            solver.SetBool(it.key(), value.toBool(), !value.toBool());
            break;
        case QMetaType::QString:
            solver.SetString(it.key(), value.toString(), QStringLiteral("\x01"));
            break;
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            // The list must hold at least three numbers, since at() does not accept an index past
            // the end.
            solver.SetDVector3D(it.key(), DVector3D(list.at(0).toDouble(), list.at(1).toDouble(), list.at(2).toDouble()),
                                DVector3D(-1.5, -1.5, -1.5));
            break;
        }
        default:
            // Plain int literals in the rows arrive here, negative ones included, and are widened
            // to 64 bits.
            solver.SetInt64(it.key(), value.toLongLong(), -123456);
            break;
        }
    }
}

// A widget's own state, whatever its page's.
QVariant RefreshTestState(QWidget *widget, const QString &aspect)
{
    // A line edit is tried first, and anything else is taken for a label, so a "text" row may name
    // only these two kinds of widget.
    if (aspect == QLatin1String("text")) {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        return qobject_cast<QLabel *>(widget)->text();
    }
    if (aspect == QLatin1String("index"))
        return qobject_cast<QComboBox *>(widget)->currentIndex();
    // isEnabled() is also false when a parent is disabled. The attribute is set only when the
    // widget itself was disabled, which is what the rows want to know.
    if (aspect == QLatin1String("enabled"))
        return !widget->testAttribute(Qt::WA_ForceDisabled);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false throughout
    // here, because displayRules never shows the dock.
    if (aspect == QLatin1String("shown"))
        return !widget->isHidden();
    if (aspect == QLatin1String("checked"))
        return qobject_cast<QAbstractButton *>(widget)->isChecked();
    // A spin box shows an unset value by resting at its lowest number, so the row compares with
    // the minimum and need not know what that number is.
    if (aspect == QLatin1String("atMinimum")) {
        auto *box = qobject_cast<QDoubleSpinBox *>(widget);
        return box->value() == box->minimum();
    }
    return QVariant();
}
} // namespace

// Fills the dock from a simulation prepared in memory and reads the widgets back. A typical test
// writes values into the solver record, takes the saved bytes, calls Refill and then checks three
// things: what a widget shows, that the bytes are the same, and that the undo count is still 0.
// init builds a new simulation and dock for each test and each data row, so nothing stored by one
// row reaches the next. The advanced switches are the exception to the byte check: clicking one
// changes the simulation's own record, though not the solver's.
class TestSolverDataDockRefresh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutSimulation();
    void resultsOnlyDisablesThePages();
    void displayRules_data();
    void displayRules();
    void weightsAndVectors();
    void reactionFileSpecies();
    void refreshStoresNothing_data();
    void refreshStoresNothing();
    void refreshInsideRefreshKeepsTheFlag();
    void chimeraSwitch_data();
    void chimeraSwitch();
    void numericalSwitch();
    void switchesPerSimulation();
    void moveTableRowChangesNothing();

private:
    Ui_CSolverDataDock &Form() { return m_dock->Form(); }
    CSolver &Solver() { return m_simulation->GetSolver(); }
    // Points the dock at the same simulation again. The tests rely on this filling the widgets
    // anew even when the id has not changed, because they store further values and call it a
    // second time.
    void Refill() { m_dock->SetSimulation(m_shown->SimulationId()); }

    // Opens the dock's inner parts to the tests. Refreshing returns a reference, so a test can set
    // the flag as well as read it, and ReactionSpecies gives positions in the GetZultComponents
    // list.
    class CProbe : public CSolverDataDock
    {
    public:
        using CSolverDataDock::MoveTableRow;
        using CSolverDataDock::RefillWidgets;
        bool &Refreshing() { return m_refreshing; }
        const QVector<qint64> &ReactionSpecies() const { return m_reactionFileSpecies; }
    };

    // The members are declared in the order init creates them. Should cleanup not run, they are
    // destroyed in reverse: the dock, then the shown simulation, then the environment.
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // A plain pointer that is never deleted here. It is valid only while m_shown exists, and
    // cleanup clears it right after that is released.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    std::unique_ptr<CProbe> m_dock;
};

void TestSolverDataDockRefresh::initTestCase()
{
    // A list that is already filled is left as it is. Otherwise the order given here matters: the
    // rows of displayRules expect position 1 to be O2 and position 2 to be NO.
    if (GetZultComponents().isEmpty())
        SetZultComponents({QStringLiteral("N2"), QStringLiteral("O2"), QStringLiteral("NO"), QStringLiteral("O")});
}

// Runs before every test function and again for every data row. The environment comes first, then
// the simulation, then the holder that supplies the id Refill uses, and the dock last.
void TestSolverDataDockRefresh::init()
{
    KelvoOffers::Restore();
    m_environment = std::make_unique<KelvoFixture::CEnvironment>(false);
    m_simulation = new CTestKelvoSimulation;
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kRefreshTestViewer});
    m_dock = std::make_unique<CProbe>();
}

// Releases in the reverse order of init. The dock goes first because it still points at the
// simulation that m_shown holds.
void TestSolverDataDockRefresh::cleanup()
{
    m_dock.reset();
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Filling the dock with no simulation disables the whole tool box and empties some fields, but
// does not reset the others.
void TestSolverDataDockRefresh::withoutSimulation()
{
    // The dock starts out with a simulation and gets leftovers in four places, so the checks below
    // can tell a cleared field from one that was never filled.
    Refill();
    Form().m_pReactionsFileE->setText(QStringLiteral("r.txt"));
    Form().m_pDominantComponentE->setText(QStringLiteral("N2"));
    Form().m_pGammaE->setText(QStringLiteral("1.3"));
    Form().m_pMFCFLTable->setRowCount(2);
    // Calling the close slot takes the dock off its simulation, so the refill that follows has
    // nothing to read.
    m_dock->on_m_pCloseB_clicked();

    m_dock->RefillWidgets();
    QVERIFY(!Form().m_pToolBox->isEnabled());
    QVERIFY(Form().m_pReactionsFileE->text().isEmpty());
    QVERIFY(Form().m_pDominantComponentE->text().isEmpty());
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 0);
    // Gamma has no clearing rule, so its text stays behind in the disabled tool box, unlike the
    // two edits and the table above.
    QCOMPARE(Form().m_pGammaE->text(), QStringLiteral("1.3"));
    QVERIFY(!m_dock->Refreshing());
}

// In analysis mode the values are still shown, but no page accepts input.
void TestSolverDataDockRefresh::resultsOnlyDisablesThePages()
{
    Solver().SetDouble(QStringLiteral("Flow.Gamma"), 1.3, 1.4);
    m_simulation->SetMode(CKelvoSimulation::kAnalysisMode);
    Refill();
    // The tool box itself must stay enabled, or the user could not turn from one page to another
    // to read the values. The disabling is done page by page.
    QVERIFY(Form().m_pToolBox->isEnabled());
    QCOMPARE(Form().m_pGammaE->text(), QStringLiteral("1.3"));
    for (int page = 0; page < Form().m_pToolBox->count(); ++page)
        QVERIFY2(!Form().m_pToolBox->widget(page)->isEnabled(), qPrintable(Form().m_pToolBox->widget(page)->objectName()));

    // Going back to set-up mode must enable the pages again, so the refill has to set the state
    // both ways and not just disable.
    m_simulation->SetMode(CKelvoSimulation::kSetUpMode);
    Refill();
    for (int page = 0; page < Form().m_pToolBox->count(); ++page)
        QVERIFY2(Form().m_pToolBox->widget(page)->isEnabled(), qPrintable(Form().m_pToolBox->widget(page)->objectName()));
}

// One row per display rule: the values to store, the widget to look at, the aspect of it to read
// and the result expected. An empty map tests what an absent key shows.
void TestSolverDataDockRefresh::displayRules_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char *name, const QVariantMap &stored, const char *widget, const char *aspect,
                        const QVariant &expected) {
        QTest::newRow(name) << stored << QString::fromLatin1(widget) << QString::fromLatin1(aspect) << expected;
    };
    row("tolerance absent", {}, "m_pToleranceE", "text", QStringLiteral("1e-08"));
    // An absent tolerance shows its default, while a stored 999999 counts as unset and leaves the
    // field blank. The two cases must not be merged.
    row("tolerance unset", {{"Exec.DetectTolerance", 999999.0}}, "m_pToleranceE", "text", QString());
    // Here a stored value that equals the default is shown as blank. The pressure below does the
    // opposite and shows its default in full.
    row("gamma default", {{"Flow.Gamma", 1.4}}, "m_pGammaE", "text", QString());
    row("gas constant default", {{"Flow.R", 287.22}}, "m_pRE", "text", QString());
    row("pressure absent", {}, "m_pPressureE", "text", QStringLiteral("101325"));
    // Two ways of writing numbers: this field keeps all nine decimals of 0.123456789, while the
    // limiter parameter is cut to six significant digits, 0.123457.
    row("sigma in full", {{"Numerical.HybridSigma0", 0.123456789}}, "m_pHybridSigma0E", "text",
        QStringLiteral("0.123456789"));
    row("limiter parameter", {{"Numerical.LimiterParameter", 0.123456789}}, "m_pLimiterParameterE", "text",
        QStringLiteral("0.123457"));
    // A number missing from its combo's list has no common treatment: the detection combo shows no
    // choice at all, index -1, while the limiter combo falls back to its first entry.
    row("detection not listed", {{"Exec.BCDetect", 7}}, "m_pBCDetectCB", "index", -1);
    row("limiter not listed", {{"Numerical.Limiter", 9}}, "m_pLimiterCB", "index", 0);
    // Flow.Entry decides which quantities the flow entry fields stand for, so both a field's
    // number and a label's text depend on it.
    row("flow entry velocity", {{"Flow.Entry", 1}, {"Flow.Velocity", 250.0}}, "m_pFlowEntry1E", "text",
        QStringLiteral("250"));
    row("flow entry label", {{"Flow.Entry", 3}}, "m_pFlowEntry2T", "text", QStringLiteral("V [m/sec]"));
    row("ISA disables pressure", {{"Flow.UseISA", true}}, "m_pPressureE", "enabled", false);
    row("ISA enables height", {{"Flow.UseISA", true}}, "m_pHeightE", "enabled", true);
    row("pressure mode", {}, "m_pPressureCB", "checked", true);
    // Of the three marching values only 1 enables the time step fields. Three values with three
    // widgets make nine rows.
    for (const int marching : {0, 1, 2}) {
        const QByteArray tag = "time marching " + QByteArray::number(marching);
        // The joined name is a temporary that lives until the call ends, which is enough because
        // newRow keeps its own copy.
        for (const char *widget : {"m_pTemporalOrderCB", "m_pStepsE", "m_pTimeStepE"})
            row(QByteArray(tag + " " + widget).constData(), {{"Numerical.TimeMarching", marching}}, widget, "enabled",
                marching == 1);
    }
    // Sub-iterations need two conditions at once. Scheme 4 with marching 0 is disabled, scheme 4
    // with marching 1 is enabled, and marching 2 with scheme 3 is disabled again.
    row("sub-iterations steady", {{"Numerical.TimeMarching", 0}, {"Numerical.ImplicitNumericalScheme", 4}},
        "m_pSubIterE", "enabled", false);
    row("sub-iterations scheme 4", {{"Numerical.TimeMarching", 1}, {"Numerical.ImplicitNumericalScheme", 4}},
        "m_pSubIterE", "enabled", true);
    row("sub-iterations other scheme", {{"Numerical.TimeMarching", 2}, {"Numerical.ImplicitNumericalScheme", 3}},
        "m_pSubIterT", "enabled", false);
    // 60 and 50 add up to 110, which is over 100 and brings up the warning. With the gas being
    // solved its share counts as 0, so the next row's sum is 50 and the warning stays hidden.
    row("fractions over 100", {{"Flow.GasFraction", 60.0}, {"Flow.VaporFraction", 50.0}}, "m_pFractionWarningT",
        "shown", true);
    row("solved gas counts 0",
        {{"Flow.GasFraction", 60.0}, {"Flow.VaporFraction", 50.0}, {"Flow.SolveGas", true}},
        "m_pFractionWarningT", "shown", false);
    // Solving the gas is not enough to enable the field. The same flag with physical model 0
    // leaves it disabled.
    row("solved gas field", {{"Flow.SolveGas", true}, {"Numerical.PhysicalModel", 1}}, "m_pGasFractionE", "enabled",
        true);
    row("single phase gas field", {{"Flow.SolveGas", true}, {"Numerical.PhysicalModel", 0}}, "m_pGasFractionE",
        "enabled", false);
    row("chemistry model", {{"Numerical.PhysicalModel", 4}}, "m_pChemicalKineticsCB", "enabled", true);
    row("no chemistry model", {{"Numerical.PhysicalModel", 0}}, "m_pChemicalKineticsCB", "enabled", false);
    row("laminar", {{"Numerical.EquationSet", 0}}, "m_pTurbModelCB", "enabled", false);
    row("laminar gradient rows", {{"Numerical.EquationSet", 0}}, "m_pTurbLHSCB", "enabled", false);
    row("turbulent", {{"Numerical.EquationSet", 2}}, "m_pTurbModelCB", "enabled", true);
    row("save every steps", {{"Numerical.TimeMarching", 1}}, "m_pSaveEveryT", "text",
        QStringLiteral("Save Every\n[step]"));
    row("save every iterations", {{"Numerical.TimeMarching", 0}}, "m_pSaveEveryT", "text",
        QStringLiteral("Save Every\n[iteration]"));
    // The unset mark in the first coordinate alone blanks the whole point, even though 2 and 3 are
    // ordinary numbers.
    row("reference point unset", {{"Reference.RefPoint", QVariantList{999999.0, 2.0, 3.0}}}, "m_pRefPointE",
        "text", QString());
    row("reference point", {{"Reference.RefPoint", QVariantList{1.0, 2.0, 3.0}}}, "m_pRefPointE", "text",
        QStringLiteral("1, 2, 3"));
    row("intensity unset", {}, "m_pTurbIntensityE", "atMinimum", true);
    row("resolution default", {{"Zult.TabulationResolution", 500}}, "m_pTabulationResolutionE", "text", QString());
    row("resolution", {{"Zult.TabulationResolution", 600}}, "m_pTabulationResolutionE", "text",
        QStringLiteral("600"));
    row("one layer", {{"Chimera.Layers", 1}}, "m_pAllowSingleLayerCB", "enabled", false);
    row("two layers", {{"Chimera.Layers", 2}}, "m_pAllowSingleLayerCB", "enabled", true);
    row("turbulence CFL custom", {{"CFL.TurbCFL", 2}}, "m_pTurbCFLTable", "enabled", true);
    row("turbulence CFL custom field", {{"CFL.TurbCFL", 2}}, "m_pInitialTurbCFLE", "enabled", true);
    row("turbulence CFL", {{"CFL.TurbCFL", 1}}, "m_pAddTurbCFLB", "enabled", false);
    // The tabulation fields need kinetics 0 and the Dravin flag together. The two rows after this
    // take away one condition each, and either is enough to hide them.
    row("tabulation shown", {{"Zult.ChemicalKinetics", 0}, {"Zult.CreateDravin", true}}, "m_pTabulatePMinE",
        "shown", true);
    row("tabulation needs Dravin", {{"Zult.ChemicalKinetics", 0}}, "m_pTabulatePMinE", "shown", false);
    row("kinetics hide tabulation", {{"Zult.ChemicalKinetics", 1}, {"Zult.CreateDravin", true}},
        "m_pTabulatePMinE", "shown", false);
    row("kinetics show reactions", {{"Zult.ChemicalKinetics", 1}}, "m_pReactionsFileE", "shown", true);
    row("kinetics show limiter", {{"Zult.ChemicalKinetics", 1}}, "m_pNeqModelLimiterCB", "shown", true);
    // The file button is enabled for preset 0 only, of the two tried: with preset 3 it is
    // disabled, though the kinetics are the same.
    row("custom preset reaction file", {{"Zult.ChemicalKinetics", 1}, {"Zult.MCGPreset", 0}}, "m_pReactionsFileB",
        "enabled", true);
    row("preset reaction file", {{"Zult.ChemicalKinetics", 1}, {"Zult.MCGPreset", 3}}, "m_pReactionsFileB",
        "enabled", false);
    row("wall function out of range", {{"Exec.WallFunction", 40}}, "m_pWallFunctionCB", "index", -1);
    row("dominant out of range", {{"Zult.DominantComponent", 4000}}, "m_pDominantComponentE", "text", QString());
    // The stored number is a position in the component list, and it is shown only if that species
    // is active. Position 1 with 0 and 1 active gives O2.
    row("dominant", {{"Zult.DominantComponent", 1}, {"Zult.Active.0.data", true}, {"Zult.Active.1.data", true}},
        "m_pDominantComponentE", "text", QStringLiteral("O2"));
    row("dominant without active species", {{"Zult.DominantComponent", 1}}, "m_pDominantComponentE", "text",
        QString());
    // Position 1 is not active and 2 is, so the field shows NO. The stored number stays 1, as the
    // byte comparison in displayRules confirms.
    row("inactive dominant shows the first active", {{"Zult.DominantComponent", 1}, {"Zult.Active.2.data", true}},
        "m_pDominantComponentE", "text", QStringLiteral("NO"));
    // The expected state is asked from the list of offers, since the delta field appears only if
    // flux 3 can be chosen.
    row("flux delta shown", {{"Numerical.ConvectionFlux", 3}}, "m_pFluxDeltaE", "shown",
        KelvoOffers::ConvectionFlux().contains(3));
    row("spatial order 4", {{"Numerical.SpatialOrder", 4}}, "m_pSpatialOrderEpsilonE", "enabled", true);
    row("spatial order 2", {{"Numerical.SpatialOrder", 2}}, "m_pSpatialOrderSubTypeCB", "enabled", false);
    row("axisymmetric", {{"Numerical.AxisymmetricMode", true}}, "m_pUniformDT", "enabled", true);
    row("residual drop", {{"Steps.UseNSResDrop", true}}, "m_pNSResDropE", "enabled", true);
}

void TestSolverDataDockRefresh::displayRules()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, widget);
    QFETCH(QString, aspect);
    QFETCH(QVariant, expected);
    StoreRefreshTestValues(Solver(), stored);
    // Taken after the row's values are stored, so any difference found later was made by the
    // refill.
    const QByteArray before = m_simulation->Save();
    Refill();
    // Widgets are looked up by object name, which Qt's form compiler sets to the same text as the
    // form member. A mistyped name fails here and is not dereferenced.
    auto *target = m_dock->findChild<QWidget *>(widget);
    QVERIFY2(target, qPrintable(widget));
    QCOMPARE(RefreshTestState(target, aspect), expected);
    QCOMPARE(m_simulation->Save(), before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QVERIFY(!m_dock->Refreshing());
}

// Covers the two tables that are filled from several values: the six weights, one key each, and
// the list of CFL segments.
void TestSolverDataDockRefresh::weightsAndVectors()
{
    Refill();
    QStringList weights;
    for (int row = 0; row < 6; ++row)
        weights.append(Form().m_pSuitabilityFunctionTable->item(row, 1)->text());
    // With nothing stored, the third weight defaults to 1 and the others to 0.
    QCOMPARE(weights, (QStringList{"0", "0", "1", "0", "0", "0"}));

    // The number in the key counts from 0 like the rows, so SuitabilityValue4 ends up in row 4,
    // the fifth.
    Solver().SetDouble(QStringLiteral("Chimera.SuitabilityValue4"), 0.25, 0.0);
    // Growth 2 reads as TanH, and 12345678 is written with six significant digits, giving
    // 1.23457e+07.
    Solver().SetCFLSegments(CSolver::CFLSchedule_MeanFlow, {SCFLSegment{2, 250, 12345678.0}});
    Refill();
    QCOMPARE(Form().m_pSuitabilityFunctionTable->item(4, 1)->text(), QStringLiteral("0.25"));
    QCOMPARE(Form().m_pMFCFLTable->rowCount(), 1);
    QCOMPARE(Form().m_pMFCFLTable->item(0, 0)->text(), QStringLiteral("TanH"));
    QCOMPARE(Form().m_pMFCFLTable->item(0, 1)->text(), QStringLiteral("250"));
    QCOMPARE(Form().m_pMFCFLTable->item(0, 2)->text(), QStringLiteral("1.23457e+07"));
}

// The dock reads the reaction file named in the solver and keeps the positions of its species in
// the component list.
void TestSolverDataDockRefresh::reactionFileSpecies()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("reactions.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both lines name N2, O2 and NO in that order, and this is the order the result is compared
    // in.
    file.write("2N2 + O2 = 2NO | 1 2 3\nN2 || O2 || NO\n");
    // The file must be closed before the refill, or the text could still sit in the write buffer
    // when the dock opens it.
    file.close();
    const QStringList &species = GetZultComponents();
    const QVector<qint64> expected = {species.indexOf(QStringLiteral("N2")), species.indexOf(QStringLiteral("O2")),
                                      species.indexOf(QStringLiteral("NO"))};
    // indexOf gives -1 for a missing name. Without this check a wrong component list would look
    // like a fault of the dock.
    QVERIFY(!expected.contains(-1));

    Solver().SetString(QStringLiteral("Zult.ReactionFile"), file.fileName(), QString());
    Refill();
    QCOMPARE(Form().m_pReactionsFileE->text(), file.fileName());
    QCOMPARE(m_dock->ReactionSpecies(), expected);

    // Without a file name the species kept from the previous file must go, not linger.
    Solver().SetString(QStringLiteral("Zult.ReactionFile"), QString(), QString());
    Refill();
    QVERIFY(m_dock->ReactionSpecies().isEmpty());
}

// Stored values that a widget cannot show as they are, or that equal a default. These are the ones
// a refill would most easily change by writing back what the widget ended up showing.
void TestSolverDataDockRefresh::refreshStoresNothing_data()
{
    QTest::addColumn<QVariantMap>("stored");
    // Species 2 is stored as dominant but only 3 is active, and a preset is chosen as well, so
    // what is shown and what is stored differ.
    QTest::newRow("preset with another dominant species")
        << QVariantMap{{"Zult.MCGPreset", 1}, {"Zult.DominantComponent", 2}, {"Zult.Active.3.data", true}};
    QTest::newRow("values outside order lists")
        << QVariantMap{{"Numerical.PhysicalModel", 77}, {"Numerical.TimeMarching", 9}, {"Turb.TurbModel", 55},
                       {"Numerical.SpatialOrderSubType", 40}, {"Numerical.HybridBlendFunction", 30},
                       {"Zult.NeqScheme", 99}, {"Turb.FkMethod", 12}, {"Numerical.Method", 8}};
    // Keys that hold their default explicitly must survive. Writing the default back could remove
    // them and so change the saved bytes.
    QTest::newRow("explicit defaults")
        << QVariantMap{{"Flow.Entry", 0}, {"Flow.UseISA", false}, {"Steps.UseNSResDrop", false},
                       {"CFL.TurbCFL", 1}, {"CFL.NeqCFL", 1}, {"Chimera.Layers", 0}, {"Zult.MCGPreset", 3}};
    QTest::newRow("ISA and custom schedules")
        << QVariantMap{{"Flow.UseISA", true}, {"CFL.TurbCFL", 2}, {"Chimera.Layers", 1}, {"Flow.Entry", 7}};
    QTest::newRow("indices out of range")
        << QVariantMap{{"Exec.WallFunction", 40}, {"Zult.DominantComponent", -3}, {"Turb.TurbLHS", 12},
                       {"Chimera.Interpolation", 30}, {"CFL.NeqCFL", 9}};
}

void TestSolverDataDockRefresh::refreshStoresNothing()
{
    QFETCH(QVariantMap, stored);
    StoreRefreshTestValues(Solver(), stored);
    // Both switches are stored in the simulation itself, so they have to be set before the bytes
    // are taken. With them on, the advanced rows are part of the refill too.
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Chimera, true);
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical, true);
    const QByteArray before = m_simulation->Save();
    m_dock->show();
    Refill();
    // A second pass through the dock's general refresh slot, which must be as free of side effects
    // as SetSimulation.
    m_dock->SlotRefreshAll();
    QCOMPARE(m_simulation->Save(), before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
}

// A refill that runs inside another must put the flag back to what it found and not simply clear
// it. Otherwise the outer refill would carry on unguarded and its remaining widget changes could
// be stored.
void TestSolverDataDockRefresh::refreshInsideRefreshKeepsTheFlag()
{
    Refill();
    // Stands in for an outer refill that is still running.
    m_dock->Refreshing() = true;
    m_dock->RefillWidgets();
    QVERIFY(m_dock->Refreshing());
    m_dock->Refreshing() = false;
    m_dock->RefillWidgets();
    QVERIFY(!m_dock->Refreshing());
}

// Both modes show the two interpolation boxes and the priority row. Only force adds the angle and
// distance tolerances. The cutting algorithm and the leaf size appear in neither.
void TestSolverDataDockRefresh::chimeraSwitch_data()
{
    QTest::addColumn<bool>("autoForce");
    QTest::addColumn<bool>("autoLogi");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("force") << true << false
                           << QStringList{"m_pAllowUnhandledInterpCB", "m_pDisableInterpCB", "m_pSurfaceAngleTolT",
                                          "m_pSurfaceAngleTolE", "m_pSurfaceDistanceTolT", "m_pSurfaceDistanceTolE",
                                          "m_pSurfacePriorityT", "m_pSurfacePriorityCB"};
    QTest::newRow("logi") << false << true
                          << QStringList{"m_pAllowUnhandledInterpCB", "m_pDisableInterpCB", "m_pSurfacePriorityT",
                                         "m_pSurfacePriorityCB"};
}

void TestSolverDataDockRefresh::chimeraSwitch()
{
    QFETCH(bool, autoForce);
    QFETCH(bool, autoLogi);
    QFETCH(QStringList, shown);
    Solver().SetBool(QStringLiteral("Chimera.AutoForce"), autoForce, false);
    Solver().SetBool(QStringLiteral("Chimera.AutoLogi"), autoLogi, false);
    Refill();
    const QStringList all = {"m_pAllowUnhandledInterpCB", "m_pDisableInterpCB",    "m_pCuttingAlgorithmT",
                             "m_pCuttingAlgorithmCB",     "m_pLeafSizeT",          "m_pLeafSizeE",
                             "m_pSurfaceAngleTolT",       "m_pSurfaceAngleTolE",   "m_pSurfaceDistanceTolT",
                             "m_pSurfaceDistanceTolE",    "m_pSurfacePriorityT",   "m_pSurfacePriorityCB"};
    // Taken from the solver alone. The switch is kept in the simulation's own record, so the
    // solver's bytes must be the same after both clicks.
    const QByteArray solverBefore = Solver().Save();

    // click() toggles the button and sends its signals as a user's click does, which setChecked
    // would do only in part.
    Form().m_pAdvanceChimeraCB->click();
    QVERIFY(IsAdvanceButtonOn(*m_simulation, AdvanceButton_Chimera));
    QCOMPARE(Form().m_pAdvanceChimeraLabel->text(), QStringLiteral("On"));
    // Checks both directions at once: a name in the row's list must not be hidden, and any other
    // of the twelve must be.
    for (const QString &name : all)
        QVERIFY2(m_dock->findChild<QWidget *>(name)->isHidden() != shown.contains(name), qPrintable(name));

    Form().m_pAdvanceChimeraCB->click();
    // Off removes the key: absent, it reads as whatever default is asked.
    QVERIFY(m_simulation->GetBool(QStringLiteral("AdvanceButton.0"), true));
    QCOMPARE(Form().m_pAdvanceChimeraLabel->text(), QStringLiteral("Off"));
    for (const QString &name : all)
        QVERIFY2(m_dock->findChild<QWidget *>(name)->isHidden(), qPrintable(name));
    // Turning the switch on and off is a matter of display and leaves no undo step.
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(Solver().Save(), solverBefore);
}

// Unlike the Chimera switch, this one shows or hides all its rows together, whatever the solver
// holds.
void TestSolverDataDockRefresh::numericalSwitch()
{
    Refill();
    const QList<QWidget *> rows = {
        Form().m_pSpatialOrderSubTypeT, Form().m_pSpatialOrderSubTypeCB, Form().m_pSpatialOrderEpsilonT,
        Form().m_pSpatialOrderEpsilonE, Form().m_pLimiterParemterT,     Form().m_pLimiterParameterE,
        Form().m_pDeltaQFactorT,        Form().m_pDeltaQMassT,          Form().m_pDeltaQMassE,
        Form().m_pDeltaQMomT,           Form().m_pDeltaQMomE,           Form().m_pDeltaQEnergyT,
        Form().m_pDeltaQEnergyE,        Form().m_pDeltaQTurbT,          Form().m_pDeltaQTurbE,
        Form().m_pDeltaQPhiT,           Form().m_pDeltaQPhiE,           Form().m_pSORT,
        Form().m_pSORMFT,               Form().m_pSORMFE,               Form().m_pSORTurbT,
        Form().m_pSORTurbE,             Form().m_pSORNEQT,              Form().m_pSORNEQE};
    // A new simulation has no stored switch, which counts as off, so the rows start hidden.
    for (QWidget *widget : rows)
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    Form().m_pAdvanceNumericalCB->click();
    QCOMPARE(Form().m_pAdvanceNumericalLabel->text(), QStringLiteral("On"));
    QVERIFY(IsAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical));
    for (QWidget *widget : rows)
        QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
    Form().m_pAdvanceNumericalCB->click();
    QCOMPARE(Form().m_pAdvanceNumericalLabel->text(), QStringLiteral("Off"));
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical));
    for (QWidget *widget : rows)
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    QCOMPARE(m_simulation->GetUndoCount(), 0);
}

// The switches belong to the simulation and not to the dock: pointing the dock at another
// simulation must bring up that one's switches and rows.
void TestSolverDataDockRefresh::switchesPerSimulation()
{
    auto *other = new CTestKelvoSimulation;
    KelvoFixture::CShown otherShown(other, QList<qint64>{kRefreshTestViewer + 1});
    // Each simulation gets a different switch, so a state carried over from one to the other would
    // show up in both checks.
    SetAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical, true);
    SetAdvanceButtonOn(*other, AdvanceButton_Chimera, true);

    Refill();
    QVERIFY(Form().m_pAdvanceNumericalCB->isChecked());
    QVERIFY(!Form().m_pAdvanceChimeraCB->isChecked());
    QVERIFY(!Form().m_pSORMFE->isHidden());
    QVERIFY(Form().m_pAllowUnhandledInterpCB->isHidden());

    m_dock->SetSimulation(otherShown.SimulationId());
    QVERIFY(!Form().m_pAdvanceNumericalCB->isChecked());
    QVERIFY(Form().m_pAdvanceChimeraCB->isChecked());
    QVERIFY(Form().m_pSORMFE->isHidden());
    QVERIFY(!Form().m_pAllowUnhandledInterpCB->isHidden());
    QCOMPARE(Form().m_pAdvanceChimeraLabel->text(), QStringLiteral("On"));
    // Showing the other simulation has not written its switch states into the first.
    QVERIFY(IsAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical));
    // otherShown ends with this function, but the dock lives until cleanup, so it has to let go of
    // that simulation first.
    m_dock->on_m_pCloseB_clicked();
}

// Asking for a row to be moved leaves these tables, the saved bytes and the undo stack as they
// were.
void TestSolverDataDockRefresh::moveTableRowChangesNothing()
{
    Refill();
    QTableWidget *table = Form().m_pOutputScopeTable;
    table->setRowCount(3);
    for (int row = 0; row < 3; ++row)
        table->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
    // The middle of three rows has a neighbour on either side, so neither step is ruled out by the
    // table's ends.
    table->setCurrentCell(1, 0);
    const QByteArray before = m_simulation->Save();
    for (const int step : {1, -1}) {
        m_dock->MoveTableRow(table, step, CSolverDataDock::Table_OutputScope);
        m_dock->MoveTableRow(Form().m_pLogParameterTable, step, CSolverDataDock::Table_LogParameters);
    }
    for (int row = 0; row < 3; ++row)
        QCOMPARE(table->item(row, 0)->text(), QString::number(row));
    QCOMPARE(m_simulation->Save(), before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
}

// A class with Q_OBJECT in a source file needs its moc output included at the end of that same
// file.
QTEST_MAIN(TestSolverDataDockRefresh)
#include "tst_solverdatadockrefresh.moc"
