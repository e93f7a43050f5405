// The Dorva solver dock on registered Dorva simulations: what a record shows,
// the binding, the gas components, the output, table and log entries, the
// deletes and drops, and that showing a record never changes it.

#include "dorvasolverdockfixture.h"
#include "../unstructured/unstestsimulation.h"

#include "frame/itempanelpayload.h"
#include "modules/dorva/dorvamodule.h"
#include "modules/dorva/dorvasolverdatadock.h"
#include "modules/dorva/model/dorvasolver.h"
#include "modules/kelvo/model/componentlists.h"
#include "ui/dialogs/listdialog.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QMimeData>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Tests that show a second simulation add 1 to 4 to this id, so that it gets a viewer apart from
// the one of the fixture.
const qint64 kSolverDockViewer = SDorvaSolverDockCase::kViewer;
// The position in this list is the component id used in the record keys: 0 is Ar, 2 is N2, 5 is O2
// and 6 is H2. Reordering it would break the tests that write or read such ids.
const QStringList kSolverDockSpecies = {QStringLiteral("Ar"), QStringLiteral("N"), QStringLiteral("N2"),
                                        QStringLiteral("NO"), QStringLiteral("O"), QStringLiteral("O2"),
                                        QStringLiteral("H2")};

using SSolverDockCase = SDorvaSolverDockCase;

// The module with its dock operation within reach.
class CSolverDockTestModule : public CDorvaModule
{
public:
    using CDorvaModule::CreateDocks;
    using CDorvaModule::ShowSolverDock;
};

// Selects exactly the given rows. Going through the selection model adds row after row and leaves
// the current row alone, whereas selectRow() would move the current row each time.
void SelectSolverDockRows(QTableWidget *table, const QList<int> &rows)
{
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
} // namespace

// Tests the dock through its form: a case object binds a dock to a shown simulation, optionally
// after a function has filled the solver record. The tests then operate widgets and compare three
// things: the fields, the record and the undo count. That count tells whether an action was
// stored, and whether as one step.
class TestDorvaSolverDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void emptyRecordShowsDefaults();
    void keyTable_data();
    void keyTable();
    void flowEntryRows();
    void cflPresets_data();
    void cflPresets();
    void binding();
    void refreshWhenShownAgain();
    void moduleShowsTheDock();
    void setDefaultComposition();
    void storedCompositionKept();
    void addAndRemoveComponents();
    void fractionEdits_data();
    void fractionEdits();
    void newEntries();
    void tableTypeRows();
    void deleteLogRows();
    void renameEntries_data();
    void renameEntries();
    void pointFields_data();
    void pointFields();
    void refreshStoresNothing();
    void dropsChangeNothing();

private:
    // Made anew for each test, so prompt answers left in the queue by one test cannot reach the
    // next.
    std::unique_ptr<UnsFixture::CEnvironment> m_environment;
    // The runner scope holds the address of this object, so it is declared before the scope and
    // outlives it.
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    // The component list is shared by the whole process; the list found at the start is kept here
    // and put back at the end.
    QStringList m_oldSpecies;
};

void TestDorvaSolverDock::initTestCase()
{
    InitializeUiResources();
    // The old list has to be read before the next line replaces it.
    m_oldSpecies = GetZultComponents();
    SetZultComponents(kSolverDockSpecies);
}

void TestDorvaSolverDock::cleanupTestCase()
{
    SetZultComponents(m_oldSpecies);
}

void TestDorvaSolverDock::init()
{
    m_environment = std::make_unique<UnsFixture::CEnvironment>();
    // A new runner drops dialogs still queued from an earlier test. It is assigned before the
    // scope starts to use it.
    m_runner = CScriptedDialogRunner();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(&m_runner);
}

void TestDorvaSolverDock::cleanup()
{
    // The reverse of the order in init(): the dialog runner is withdrawn while the environment
    // still exists.
    m_runnerScope.reset();
    m_environment.reset();
}

void TestDorvaSolverDock::emptyRecordShowsDefaults()
{
    // No fill function is given, so the fields checked here must come from the dock's defaults.
    SSolverDockCase c;
    Ui_CDorvaSolverDataDock &f = c.Form();
    QCOMPARE(f.m_pMachE->text(), QStringLiteral("0.4"));
    QCOMPARE(f.m_pPressureE->text(), QStringLiteral("101325"));
    QCOMPARE(f.m_pTemperatureE->text(), QStringLiteral("288"));
    QCOMPARE(f.m_pFlowRegimeCB->currentText(), QStringLiteral("Turbulent"));
    // The turbulence page follows the flow regime; it is enabled because an empty record counts as
    // turbulent.
    QVERIFY(f.m_pTurbulenceModelPage->isEnabled());
    QCOMPARE(f.m_pUnderRelaxationE->value(), 0.6);
    QCOMPARE(f.m_pSweepsE->value(), 10);
    QCOMPARE(f.m_pStepsE->value(), 1000);
    QCOMPARE(f.m_pIterationE->value(), 5000);
    QCOMPARE(f.m_pSaveEveryE->value(), 200);
    QVERIFY(f.m_pNSResDropT->isChecked());
    QCOMPARE(f.m_pNSResDropE->value(), 6.0);
    QCOMPARE(f.m_pCFLPresetCB->currentText(), QStringLiteral("Balanced"));
    QCOMPARE(f.m_pFinalMFCFLE->text(), QStringLiteral("50"));
    QCOMPARE(f.m_pFinalTurbCFLE->text(), QStringLiteral("50"));
    QCOMPARE(f.m_pMFCFLGrowthStepsE->value(), 50);
    // The preset supplies the CFL numbers, so the fields show them but cannot be edited until the
    // preset is custom.
    QVERIFY(!f.m_pFinalMFCFLE->isEnabled());
    QCOMPARE(f.m_pTimeStepReductionE->value(), 4);
    // A value without a default leaves its field blank, so that the user can tell "not given" from
    // zero. The reference values below follow the same rule.
    QVERIFY(f.m_pTurbViscosityE->text().isEmpty());
    for (QLineEdit *edit : {static_cast<QLineEdit *>(f.m_pRefLengthE), static_cast<QLineEdit *>(f.m_pRefAreaE),
                            static_cast<QLineEdit *>(f.m_pRefVelocityE),
                            static_cast<QLineEdit *>(f.m_pRefMomentsLengthE),
                            static_cast<QLineEdit *>(f.m_pRefMomentsPointE)})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    // Index -1 means that no choice is shown. The lists themselves are filled, as the count of 2
    // further down confirms for the first combo.
    QCOMPARE(f.m_pExplicitMultiStageCB->currentIndex(), -1);
    QCOMPARE(f.m_pTurbOrderCB->currentIndex(), -1);
    QCOMPARE(f.m_pToolBox->currentIndex(), 0);
    QVERIFY(f.m_pToolBox->isEnabled());
    // The combos the form leaves empty are filled from the vocabularies.
    QCOMPARE(f.m_pEOSCB->itemText(2), QStringLiteral("Nonequilibrium Gas"));
    // Position 1 in this combo is stored as 2 (see keyTable), so a position must not be taken for
    // the stored number.
    QCOMPARE(f.m_pWallFuncCB->itemText(1), QStringLiteral("Automatic (incompressible)"));
    QCOMPARE(f.m_pExplicitMultiStageCB->count(), 2);
    QCOMPARE(f.m_pLimiterCB->count(), 4);
    QCOMPARE(f.m_pOutputFileFormatCB->itemText(0), QStringLiteral("CGNS"));
}

void TestDorvaSolverDock::keyTable_data()
{
    QTest::addColumn<QString>("key");
    // One value: an integer or a real; three: a vector.
    QTest::addColumn<QVariantList>("value");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");
    // The stored 2 appears as the entry at position 1 of the combo; together with the next row
    // this catches a dock that uses the stored value as an index.
    QTest::newRow("wall function 2") << "Turb.WallFunction" << QVariantList{2} << "m_pWallFuncCB"
                                     << "Automatic (incompressible)";
    QTest::newRow("wall function 1") << "Turb.WallFunction" << QVariantList{1} << "m_pWallFuncCB"
                                     << "Nichols (compressible)";
    QTest::newRow("limiter parameter") << "Numerical.LimiterParameter" << QVariantList{7} << "m_pLimiterParameterE"
                                       << "7";
    // A vector is shown in a single line edit, its parts separated by a comma and a space.
    QTest::newRow("moment point") << "Ref.MomentPoint" << QVariantList{1.0, 2.5, -3.0} << "m_pRefMomentsPointE"
                                  << "1, 2.5, -3";
    // One unset value in first place blanks the whole field, even though the other two parts are
    // given.
    QTest::newRow("moment point unset first") << "Ref.MomentPoint" << QVariantList{999999.0, 1.0, 2.0}
                                              << "m_pRefMomentsPointE"
                                              << "";
    // A number that the list does not know must leave the combo without a choice, not fall back to
    // its first entry.
    QTest::newRow("time marching outside the list") << "Numerical.TimeMarching" << QVariantList{5}
                                                    << "m_pTimeMarchingCB"
                                                    << "";
    QTest::newRow("viscosity ratio") << "Turb.ViscosityRatio" << QVariantList{0.25} << "m_pTurbViscosityE"
                                     << "0.25";
}

void TestDorvaSolverDock::keyTable()
{
    QFETCH(QString, key);
    QFETCH(QVariantList, value);
    QFETCH(QString, widget);
    QFETCH(QString, shown);
    SSolverDockCase c([&](CDorvaSolver &solver) {
        // The size is tested first because the parts of a vector are doubles too. For single
        // values the literal in the row picks the setter: 7 is stored as an integer, 0.25 as a
        // real.
        if (value.size() == 3)
            solver.SetDVector3D(key, DVector3D(value.at(0).toDouble(), value.at(1).toDouble(), value.at(2).toDouble()),
                                DVector3D(0.0, 0.0, 0.0));
        else if (value.first().type() == QVariant::Double)
            solver.SetDouble(key, value.first().toDouble(), -1.0);
        else
            solver.SetInt64(key, value.first().toLongLong(), -1);
    });
    // Widgets are found by their object name, so the column must repeat the names in the form
    // exactly.
    QWidget *field = c.dock->findChild<QWidget *>(widget);
    QVERIFY(field);
    // Whatever is not a combo box is read as a line edit, so a row may name only these two sorts
    // of widget.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        QCOMPARE(combo->currentText(), shown);
    else
        QCOMPARE(qobject_cast<QLineEdit *>(field)->text(), shown);
}

void TestDorvaSolverDock::flowEntryRows()
{
    // Entry 3 selects input by velocity components, which replaces the Mach, velocity and angle
    // rows.
    SSolverDockCase c([](CDorvaSolver &solver) { solver.SetInt64(QStringLiteral("Flow.Entry"), 3, 0); });
    Ui_CDorvaSolverDataDock &f = c.Form();
    QCOMPARE(f.m_pFlowEntryCB->currentText(), QStringLiteral("UVW"));
    // isHidden() reports whether the widget itself was hidden. isVisible() would also be false for
    // a widget on a tool box page that is not open.
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pUE), static_cast<QWidget *>(f.m_pVE),
                            static_cast<QWidget *>(f.m_pWE), static_cast<QWidget *>(f.m_pWT)})
        QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pMachE), static_cast<QWidget *>(f.m_pVelocityE),
                            static_cast<QWidget *>(f.m_pAlphaE), static_cast<QWidget *>(f.m_pBetaT)})
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
}

void TestDorvaSolverDock::cflPresets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QStringList>("finals");
    QTest::addColumn<bool>("custom");
    // The two finals are the mean flow and the turbulence CFL number, in that order.
    QTest::newRow("stable") << 0 << QStringList{"20", "20"} << false;
    QTest::newRow("fast") << 2 << QStringList{"100", "500"} << false;
    // Custom with nothing stored starts from 50 and 50, the same numbers as Balanced, but the
    // fields can be edited.
    QTest::newRow("custom without keys") << 3 << QStringList{"50", "50"} << true;
    // Preset 7 is not in the list: the fields take the balanced numbers and stay locked, while the
    // combo shows no choice.
    QTest::newRow("outside: balanced") << 7 << QStringList{"50", "50"} << false;
}

void TestDorvaSolverDock::cflPresets()
{
    QFETCH(int, preset);
    QFETCH(QStringList, finals);
    QFETCH(bool, custom);
    // The default passed here is 1, which no row uses, so every row stores a preset different from
    // the default.
    SSolverDockCase c([preset](CDorvaSolver &solver) { solver.SetInt64(QStringLiteral("CFL.Preset"), preset, 1); });
    Ui_CDorvaSolverDataDock &f = c.Form();
    QCOMPARE((QStringList{f.m_pFinalMFCFLE->text(), f.m_pFinalTurbCFLE->text()}), finals);
    // The initial number, the growth method and the growth steps are expected to be the same in
    // every row; only the final numbers and the locking vary.
    QCOMPARE(f.m_pInitialMFCFLE->text(), QStringLiteral("1"));
    QCOMPARE(f.m_pMFCFLGrowthMethodCB->currentText(), QStringLiteral("Exponential"));
    QCOMPARE(f.m_pTurbCFLGrowthStepsE->value(), 50);
    QCOMPARE(f.m_pFinalMFCFLE->isEnabled(), custom);
    QCOMPARE(f.m_pTimeStepReductionE->isEnabled(), custom);
    if (preset == 7)
        QCOMPARE(f.m_pCFLPresetCB->currentIndex(), -1);
}

void TestDorvaSolverDock::binding()
{
    SSolverDockCase c;
    // A hidden dock ignores the binding.
    auto *other = new CTestDorvaSimulation;
    // A Mach number other than the default 0.4 makes it visible on the form which record the dock
    // is showing.
    other->GetSolver().SetDouble(QStringLiteral("Flow.Mach"), 0.85, 0.4);
    UnsFixture::CShown otherShown(other, {kSolverDockViewer + 1});
    // The same call is made twice, first hidden and then shown: only the second may change the
    // bound id.
    c.dock->hide();
    c.dock->SetActiveSimulation(kSolverDockViewer + 1, otherShown.SimulationId());
    QCOMPARE(c.dock->GetSimulationId(), c.shown->SimulationId());
    c.dock->show();
    c.dock->SetActiveSimulation(kSolverDockViewer + 1, otherShown.SimulationId());
    QCOMPARE(c.dock->GetSimulationId(), otherShown.SimulationId());
    QCOMPARE(c.Form().m_pMachE->text(), QStringLiteral("0.85"));

    // A simulation that is not a Dorva one closes the dock and keeps the id.
    auto *foreign = new CUnsTestSimulation;
    UnsFixture::CShown foreignShown(foreign, {kSolverDockViewer + 2});
    // The spy counts from here to the end of the test. It must still be at 0 after the foreign
    // simulation and at 1 after the next successful binding.
    QSignalSpy closing(c.dock.get(), &CDockWidget::SignalCloseExcept);
    c.dock->SetSimulation(foreignShown.SimulationId());
    QVERIFY(c.dock->isHidden());
    QVERIFY(!c.dock->IsSimulationAvailable());
    QCOMPARE(c.dock->GetSimulationId(), otherShown.SimulationId());
    QCOMPARE(closing.size(), 0);

    // The foreign simulation has hidden the dock, so it is shown again before a Dorva simulation
    // is bound.
    c.dock->show();
    c.dock->SetSimulation(c.shown->SimulationId());
    QCOMPARE(closing.size(), 1);
    QVERIFY(c.dock->IsSimulationAvailable());
    // Binding -1 hides the dock just as a foreign simulation does.
    c.dock->SetSimulation(-1);
    QVERIFY(c.dock->isHidden());

    // The close button unbinds.
    c.dock->show();
    c.dock->SetSimulation(c.shown->SimulationId());
    // Unlike the foreign simulation above, which left the old id in place, the button resets the
    // id to -1.
    c.Form().m_pCloseB->click();
    QVERIFY(c.dock->isHidden());
    QCOMPARE(c.dock->GetSimulationId(), qint64(-1));
}

void TestDorvaSolverDock::refreshWhenShownAgain()
{
    SSolverDockCase c;
    // The change is bracketed so that it becomes an undo step, which the second half of the test
    // takes back.
    c.simulation->BeginChange();
    c.Solver().SetDouble(QStringLiteral("Flow.Mach"), 0.7, 0.4);
    c.simulation->EndChange(false);
    // The record was changed behind the dock's back, so the dock has to be told to read it again.
    c.dock->SlotRefreshAll();
    QCOMPARE(c.Form().m_pMachE->text(), QStringLiteral("0.7"));
    // An undo while the dock is hidden: showing it again for the same
    // simulation shows the record as it now is.
    c.dock->hide();
    // The dock is hidden at this moment and still has 0.7 in its field.
    c.simulation->Undo();
    c.dock->show();
    // The id is the one already bound. If the dock skipped the refresh for an unchanged id, the
    // form would keep showing 0.7.
    c.dock->SetSimulation(c.shown->SimulationId());
    QCOMPARE(c.Form().m_pMachE->text(), QStringLiteral("0.4"));
}

void TestDorvaSolverDock::moduleShowsTheDock()
{
    CSolverDockTestModule module;
    module.CreateDocks();
    CDorvaSolverDataDock *dock = nullptr;
    // The module may own several docks, so the solver dock is picked out by its class.
    for (QDockWidget *candidate : module.GetDocks()) {
        if (auto *solverDock = qobject_cast<CDorvaSolverDataDock *>(candidate))
            dock = solverDock;
    }
    QVERIFY(dock);
    // Creating the docks must not open this one; ShowSolverDock() has to do both, show it and bind
    // it.
    QVERIFY(dock->isHidden());
    auto *simulation = new CTestDorvaSimulation;
    UnsFixture::CShown shown(simulation, {kSolverDockViewer + 3});
    module.ShowSolverDock(shown.SimulationId());
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->GetSimulationId(), shown.SimulationId());
}

void TestDorvaSolverDock::setDefaultComposition()
{
    // The record starts with Ar alone at fraction 1, so the test can see that the default replaces
    // a composition instead of adding to it.
    SSolverDockCase c([](CDorvaSolver &solver) {
        solver.SetBool(QStringLiteral("Equillibrium.Active.0.data"), true, false);
        solver.SetComponentFraction(0, 1.0);
    });
    // The equation-of-state handler enables the gas page for a gas mixture.
    c.Form().MultiComponentGas->setEnabled(true);
    // Counted after the binding, so that only the steps made by the button matter. The page must
    // be enabled by now, because click() does nothing on a disabled button.
    const int undo = c.simulation->GetUndoCount();
    // "No" leaves the record alone.
    m_environment->prompt.QueueButton(PromptButton_No);
    // The prompt is answered from the queue while click() is still running, which is why each
    // answer is queued before its click.
    c.Form().m_pSetDefaultFractionB->click();
    QCOMPARE(c.simulation->GetUndoCount(), undo);
    m_environment->prompt.QueueButton(PromptButton_Yes);
    c.Form().m_pSetDefaultFractionB->click();
    // Dropping Ar, activating five components and setting the fractions must be a single step, so
    // that one undo brings back the old composition.
    QCOMPARE(c.simulation->GetUndoCount(), undo + 1);
    QStringList shown;
    for (int row = 0; row < c.Form().m_pComponentsTable->rowCount(); ++row)
        shown << c.Form().m_pComponentsTable->item(row, 0)->text() + QLatin1Char(' ') +
                     c.Form().m_pComponentsTable->item(row, 1)->text();
    // Each string joins the name and the fraction of one row; the rows follow the component ids 1
    // to 5.
    QCOMPARE(shown, (QStringList{"N 0", "N2 0.78", "NO 0", "O 0", "O2 0.22"}));
    QCOMPARE(c.Solver().GetSubPackIds(QStringLiteral("Equillibrium.Active")), (QVector<qint64>{1, 2, 3, 4, 5}));
    // Only fractions other than zero are stored: 0.78 for N2 (id 2) and 0.22 for O2 (id 5), which
    // add up to 1. The three others show 0 without having a key.
    QCOMPARE(c.Solver().GetSubPackIds(QStringLiteral("Equillibrium.ComponentFraction")), (QVector<qint64>{2, 5}));
    // Ar has lost its fraction as well as its active flag; a missing fraction reads as 0.
    QCOMPARE(c.Solver().GetComponentFraction(0), 0.0);
}

void TestDorvaSolverDock::storedCompositionKept()
{
    // A record with components shows them and is not rewritten.
    SSolverDockCase c([](CDorvaSolver &solver) {
        solver.SetBool(QStringLiteral("Equillibrium.Active.6.data"), true, false);
        solver.SetComponentFraction(6, 0.5);
    });
    // No undo step means that the binding did not put the default composition over the stored H2.
    QCOMPARE(c.simulation->GetUndoCount(), 0);
    QCOMPARE(c.Form().m_pComponentsTable->rowCount(), 1);
    QCOMPARE(c.Form().m_pComponentsTable->item(0, 0)->text(), QStringLiteral("H2"));
    c.dock->SlotRefreshAll();
    QCOMPARE(c.Solver().GetComponentFraction(6), 0.5);

    // A record without: the default once, at the first binding, as one step.
    SSolverDockCase fresh;
    // The one step comes from the binding itself. Other tests therefore read the undo count after
    // making their case and compare against that number.
    QCOMPARE(fresh.simulation->GetUndoCount(), 1);
    QCOMPARE(fresh.Form().m_pComponentsTable->rowCount(), 5);
    // The undo leaves the record without components again, as it was before the first binding.
    fresh.simulation->Undo();
    fresh.dock->SetSimulation(fresh.shown->SimulationId());
    // Binding the same simulation again must not insert the default a second time, or the user
    // could never undo it.
    QCOMPARE(fresh.simulation->GetUndoCount(), 0);
    QCOMPARE(fresh.Form().m_pComponentsTable->rowCount(), 0);
}

void TestDorvaSolverDock::addAndRemoveComponents()
{
    SSolverDockCase c;
    // The equation-of-state handler enables the gas page for a gas mixture.
    c.Form().MultiComponentGas->setEnabled(true);
    // Filled by the queued function while the button click further down is running, so it has to
    // live until then.
    QStringList offered;
    // The function takes the place of the user: it notes what the dialog offers, selects a row,
    // presses OK and returns the result.
    m_runner.QueueDialog([&offered](QDialog &dialog) {
        auto *table = dialog.findChild<QTableWidget *>();
        // If the dialog has no table, nothing is collected and the comparison after the click
        // fails, instead of the test crashing here.
        for (int row = 0; table && row < table->rowCount(); ++row)
            offered << table->item(row, 0)->text();
        if (table) {
            // Row 1 of the offered list is H2, the component with id 6.
            SelectSolverDockRows(table, {1});
        }
        // The slot is called by its name through the meta-object, so the test needs neither the
        // dialog's class nor access to the slot.
        QMetaObject::invokeMethod(&dialog, "on_m_pOKB_clicked");
        return dialog.result();
    });
    const int undo = c.simulation->GetUndoCount();
    c.Form().m_pAddComponentB->click();
    // Only components that are not active yet are offered: of the seven, the default composition
    // already uses N, N2, NO, O and O2.
    QCOMPARE(offered, (QStringList{"Ar", "H2"}));
    QCOMPARE(c.simulation->GetUndoCount(), undo + 1);
    QVERIFY(c.Solver().GetBool(QStringLiteral("Equillibrium.Active.6.data"), false));
    QCOMPARE(c.Form().m_pComponentsTable->rowCount(), 6);

    // Removing N2 keeps its fraction, which comes back with it.
    SelectSolverDockRows(c.Form().m_pComponentsTable, {1});
    c.Form().m_pRemoveComponentB->click();
    QCOMPARE(c.simulation->GetUndoCount(), undo + 2);
    // Only the active flag is cleared. The fraction 0.78 stays in the record, unseen by the table.
    QVERIFY(!c.Solver().GetBool(QStringLiteral("Equillibrium.Active.2.data"), false));
    QCOMPARE(c.Solver().GetComponentFraction(2), 0.78);
    QCOMPARE(c.Form().m_pComponentsTable->rowCount(), 5);
    // Nothing selected: no step.
    c.Form().m_pComponentsTable->clearSelection();
    // The button must check the selection before it opens a change, or an empty step would appear
    // in the undo list.
    c.Form().m_pRemoveComponentB->click();
    QCOMPARE(c.simulation->GetUndoCount(), undo + 2);
}

void TestDorvaSolverDock::fractionEdits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("steps");
    QTest::newRow("half") << "0.5" << "0.5" << 0.5 << 1;
    // A fraction must lie between 0 and 1. Anything else is refused, the cell gets its old text
    // back and no step is made.
    QTest::newRow("above one") << "1.5" << "0.78" << 0.78 << 0;
    QTest::newRow("negative") << "-0.1" << "0.78" << 0.78 << 0;
    QTest::newRow("no number") << "x" << "0.78" << 0.78 << 0;
    QTest::newRow("empty") << "" << "0.78" << 0.78 << 0;
    // Zero is a valid entry and makes a step, but it is stored by removing the key.
    QTest::newRow("zero removes") << "0" << "0" << 0.0 << 1;
}

void TestDorvaSolverDock::fractionEdits()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, steps);
    SSolverDockCase c;
    // The binding has already made one step for the default composition, which is where the 0.78
    // comes from.
    const int undo = c.simulation->GetUndoCount();
    // Row 1 is N2 and column 1 its fraction. The same item is read again after the edit, so the
    // test relies on the edit leaving the item in the table.
    QTableWidgetItem *n2 = c.Form().m_pComponentsTable->item(1, 1);
    QCOMPARE(c.Form().m_pComponentsTable->item(1, 0)->text(), QStringLiteral("N2"));
    // Setting the text makes the table report a changed item, which is how the dock learns of an
    // edit in a cell.
    n2->setText(typed);
    QCOMPARE(n2->text(), shown);
    QCOMPARE(c.Solver().GetComponentFraction(2), stored);
    QCOMPARE(c.simulation->GetUndoCount(), undo + steps);
    // The fallback -1 tells a removed key from a stored 0, which GetComponentFraction() cannot do.
    if (stored == 0.0)
        QCOMPARE(c.Solver().GetDouble(QStringLiteral("Equillibrium.ComponentFraction.2.data"), -1.0), -1.0);
}

void TestDorvaSolverDock::newEntries()
{
    SSolverDockCase c;
    Ui_CDorvaSolverDataDock &f = c.Form();
    const int undo = c.simulation->GetUndoCount();
    f.m_pAddLogFileB->click();
    // Each add button makes one step, and the new entry becomes the current one, so its fields are
    // filled and enabled.
    QCOMPARE(c.simulation->GetUndoCount(), undo + 1);
    QCOMPARE(f.m_pLogFilesTable->rowCount(), 1);
    QCOMPARE(f.m_pLogFilesTable->item(0, 0)->text(), QStringLiteral("NONAME"));
    QCOMPARE(f.m_pLogWriteIntervalCB->currentText(), QStringLiteral("Iteration"));
    QCOMPARE(f.m_pLogWriteToTerminalCB->currentText(), QStringLiteral("No"));
    QVERIFY(f.m_pLogTabWidget->isEnabled());

    f.m_pAddOutputFileB->click();
    // The interval 200 is only shown. The check on the raw key below reads -1, so the default has
    // not been stored.
    QCOMPARE(f.m_pOutputWriteIntervalE->value(), 200);
    QCOMPARE(f.m_pOutputPositionStampCB->currentText(), QStringLiteral("Overwrite"));
    QCOMPARE(f.m_pOutputFileFormatCB->currentText(), QStringLiteral("CGNS"));

    f.m_pAddTableFileB->click();
    QCOMPARE(f.m_pTableWriteIntervalE->value(), 200);
    QCOMPARE(f.m_pTablePositionStampCB->currentText(), QStringLiteral("Overwrite"));
    QCOMPARE(f.m_pTableShapeCB->currentText(), QStringLiteral("vertical"));
    QCOMPARE(f.m_pTableTypeCB->currentText(), QStringLiteral("ray"));
    // The BC name does not apply to the type ray, with which a new table starts.
    QVERIFY(f.m_pBCNameE->isHidden());
    QCOMPARE(c.simulation->GetUndoCount(), undo + 3);
    // Nothing was written besides the three entries' placeholders.
    QCOMPARE(c.Solver().GetString(QStringLiteral("Table.0.Junk"), QString()), QStringLiteral("Junk"));
    // Filling the widgets of a new entry must not count as an edit; otherwise the shown 200 would
    // be in the record.
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Output.0.WriteInterval"), -1), qint64(-1));

    // A data edit is one step on the current entry.
    f.m_pLogWriteToTerminalCB->setCurrentIndex(1);
    // Position 1 of the combo is stored as true, under the entry that is current.
    QVERIFY(c.Solver().GetBool(QStringLiteral("Log.0.WriteToScreen"), false));
    QCOMPARE(c.simulation->GetUndoCount(), undo + 4);
}

void TestDorvaSolverDock::tableTypeRows()
{
    SSolverDockCase c([](CDorvaSolver &solver) { solver.AddTable(); });
    Ui_CDorvaSolverDataDock &f = c.Form();
    // Type 1 is described by a point and a normal on a BC, so the two point rows stay but get
    // other labels, and the BC name appears.
    f.m_pTableTypeCB->setCurrentIndex(1);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Table.0.Type"), 0), qint64(1));
    QCOMPARE(f.m_pStartingPointT->text(), QStringLiteral("Point"));
    QCOMPARE(f.m_pEndPointT->text(), QStringLiteral("Normal"));
    QVERIFY(!f.m_pBCNameE->isHidden());
    QVERIFY(!f.m_pStartingPointXE->isHidden());
    // Type 2 needs the BC name alone, so the point fields and their heading disappear.
    f.m_pTableTypeCB->setCurrentIndex(2);
    QVERIFY(f.m_pStartingPointXE->isHidden());
    QVERIFY(f.m_pTableXT->isHidden());
    QVERIFY(!f.m_pBCNameE->isHidden());
    // Back to type 0: the labels must be set again, not just left as type 1 changed them.
    f.m_pTableTypeCB->setCurrentIndex(0);
    QCOMPARE(f.m_pStartingPointT->text(), QStringLiteral("Starting Point"));
    QCOMPARE(f.m_pEndPointT->text(), QStringLiteral("End Point"));
    QVERIFY(f.m_pBCNameE->isHidden());

    // The BC name reaches the input file: no line break in it.
    f.m_pTableTypeCB->setCurrentIndex(2);
    // Counted after the type change, which is a step of its own.
    const int undo = c.simulation->GetUndoCount();
    f.m_pBCNameE->setFocus();
    QTest::keyClicks(f.m_pBCNameE, QStringLiteral("wall"));
    QCOMPARE(c.Solver().GetString(QStringLiteral("Table.0.BCName"), QString()), QStringLiteral("wall"));
    // Every typed character is an edit, so the four letters of "wall" make four steps.
    QCOMPARE(c.simulation->GetUndoCount(), undo + 4);
    // The signal is emitted directly because a line edit does not keep a typed line break. The
    // dock's own check has to refuse the text, and "wall" stays stored.
    emit f.m_pBCNameE->textEdited(QStringLiteral("wall\nrun"));
    QCOMPARE(c.Solver().GetString(QStringLiteral("Table.0.BCName"), QString()), QStringLiteral("wall"));
}

void TestDorvaSolverDock::deleteLogRows()
{
    SSolverDockCase c([](CDorvaSolver &solver) {
        for (int i = 0; i < 4; ++i) {
            // AddLog() returns an index, while the keys use the id of the entry, so the index is
            // translated before the name is stored.
            const int index = solver.AddLog();
            solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(index)),
                             QStringLiteral("log%1").arg(i), QString());
        }
    });
    Ui_CDorvaSolverDataDock &f = c.Form();
    // Opens the page with the log table, so that the table is on screen when it gets the focus and
    // the key press.
    c.dock->Form().m_pToolBox->setCurrentIndex(9);
    const int undo = c.simulation->GetUndoCount();
    // Two rows that are not neighbours: a loop that deletes by row without allowing for the shift
    // after the first deletion would remove the wrong entry.
    SelectSolverDockRows(f.m_pLogFilesTable, {1, 3});
    f.m_pLogFilesTable->setFocus();
    QTest::keyClick(f.m_pLogFilesTable, Qt::Key_Delete);
    // Both entries go in a single step, so one undo brings them back together.
    QCOMPARE(c.simulation->GetUndoCount(), undo + 1);
    // The remaining entries keep their ids 0 and 2. Row 1 of the table is now id 2, so rows and
    // ids no longer match.
    QCOMPARE(c.Solver().GetSubPackIds(QStringLiteral("Log")), (QVector<qint64>{0, 2}));
    QCOMPARE(f.m_pLogFilesTable->rowCount(), 2);
    QCOMPARE(f.m_pLogFilesTable->item(1, 0)->text(), QStringLiteral("log2"));
    QCOMPARE(f.m_pLogFilesTable->currentRow(), 0);
    // The next entry follows the last id.
    f.m_pAddLogFileB->click();
    // The last id is 2, so the new entry gets 3, an id that was in use before the deletion; the
    // gap at 1 stays open.
    QCOMPARE(c.Solver().GetSubPackIds(QStringLiteral("Log")), (QVector<qint64>{0, 2, 3}));
    QCOMPARE(f.m_pLogFilesTable->currentRow(), 2);
    // Delete in the component table changes nothing.
    const int before = c.simulation->GetUndoCount();
    // The saved bytes cover the whole simulation, so they also reveal a change that makes no undo
    // step.
    const QByteArray bytes = c.simulation->Save();
    SelectSolverDockRows(f.m_pComponentsTable, {0});
    // The slot is called directly with the list it is meant for, which tests its answer for
    // components without a key press.
    c.dock->SlotDeleteItem(f.m_pComponentsTable->selectedItems(), CDorvaSolverDataDock::List_Components);
    QCOMPARE(c.simulation->Save(), bytes);
    QCOMPARE(c.simulation->GetUndoCount(), before);
}

void TestDorvaSolverDock::renameEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("steps");
    QTest::newRow("new name") << "forces" << "forces" << 1;
    // An entry cannot be left without a name: the old one returns to both the cell and the record.
    QTest::newRow("empty put back") << "" << "NONAME" << 0;
    // A name with a line break or another control character is refused as a whole, not shortened
    // or cleaned up.
    QTest::newRow("line break refused") << "a\nb" << "NONAME" << 0;
    QTest::newRow("control character refused") << QStringLiteral("a\tb") << "NONAME" << 0;
}

void TestDorvaSolverDock::renameEntries()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, steps);
    SSolverDockCase c([](CDorvaSolver &solver) { solver.AddOutput(); });
    const int undo = c.simulation->GetUndoCount();
    QTableWidgetItem *item = c.Form().m_pOutputFilesTable->item(0, 0);
    item->setText(typed);
    QCOMPARE(c.Solver().GetOutputName(0), stored);
    // The cell must show what is stored, also after a refusal; otherwise the user would believe
    // the typed name was accepted.
    QCOMPARE(item->text(), stored);
    QCOMPARE(c.simulation->GetUndoCount(), undo + steps);
}

void TestDorvaSolverDock::pointFields_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("steps");
    QTest::newRow("number") << "1.5" << 1.5 << true << 1;
    // Clearing the field is a real edit: the value falls back to 0, the exist flag goes, and one
    // step is made.
    QTest::newRow("cleared") << "" << 0.0 << false << 1;
    QTest::newRow("no number") << "abc" << 2.0 << true << 0;
    // A lone minus is how a negative number begins, so this intermediate text must leave the old
    // value alone.
    QTest::newRow("minus alone") << "-" << 2.0 << true << 0;
}

void TestDorvaSolverDock::pointFields()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, exists);
    QFETCH(int, steps);
    SSolverDockCase c([](CDorvaSolver &solver) {
        solver.AddTable();
        // A coordinate takes two keys, the value and a flag that it exists, because 0 is a valid
        // coordinate and cannot mean "not given". The two must change together.
        solver.SetDouble(QStringLiteral("Table.0.StartingPointY"), 2.0, 0.0);
        solver.SetBool(QStringLiteral("Table.0.ExistStartingPointY"), true, false);
    });
    const int undo = c.simulation->GetUndoCount();
    // setText() does not send textEdited, so the signal is emitted by hand to stand for typing.
    emit c.Form().m_pStartingPointYE->textEdited(typed);
    QCOMPARE(c.Solver().GetDouble(QStringLiteral("Table.0.StartingPointY"), 0.0), stored);
    QCOMPARE(c.Solver().GetBool(QStringLiteral("Table.0.ExistStartingPointY"), false), exists);
    QCOMPARE(c.simulation->GetUndoCount(), undo + steps);
}

void TestDorvaSolverDock::refreshStoresNothing()
{
    // The record holds unusual values, such as intervals of 0 and 2000000. If a field adjusted one
    // while being filled and reported that as an edit, the record would change just by being
    // looked at.
    auto fill = [](CDorvaSolver &solver) {
        solver.AddOutput();
        solver.SetInt64(QStringLiteral("Output.0.WriteInterval"), 0, 200);
        solver.AddOutput();
        solver.SetInt64(QStringLiteral("Output.1.WriteInterval"), 2000000, 200);
        solver.AddTable();
        solver.SetInt64(QStringLiteral("Table.0.WriteInterval"), 0, 200);
        solver.AddLog();
        solver.SetInt64(QStringLiteral("Log.0.WriteInterval"), 9, 0);
        solver.SetInt64(QStringLiteral("Turb.Order"), 2, 2);
        solver.SetInt64(QStringLiteral("Turb.Intensity"), 500, 1);
        // With an active component the binding does not add the default composition, so the undo
        // count can be expected to be 0.
        solver.SetBool(QStringLiteral("Equillibrium.Active.1.data"), true, false);
    };
    SSolverDockCase c(fill);
    auto *other = new CTestDorvaSimulation;
    fill(other->GetSolver());
    UnsFixture::CShown otherShown(other, {kSolverDockViewer + 4});
    // Both records are saved after the dock has been bound once; everything up to the comparison
    // below may only read them.
    const QByteArray bytes = c.simulation->Save();
    const QByteArray otherBytes = other->Save();
    QCOMPARE(c.simulation->GetUndoCount(), 0);
    c.dock->SlotRefreshAll();
    // Switching there and back fills every field twice from different simulations, which would
    // expose a value written into the wrong record.
    c.dock->SetSimulation(otherShown.SimulationId());
    c.dock->SetSimulation(c.shown->SimulationId());
    // Changing the row loads another entry into the same fields, here from an interval of 2000000
    // to one of 0.
    c.Form().m_pOutputFilesTable->selectRow(1);
    c.Form().m_pOutputFilesTable->selectRow(0);
    QCOMPARE(c.simulation->Save(), bytes);
    QCOMPARE(other->Save(), otherBytes);
    QCOMPARE(c.simulation->GetUndoCount(), 0);
    QCOMPARE(other->GetUndoCount(), 0);
    // An edit, then undo and redo through the dock's refresh.
    c.Form().m_pOutputWriteIntervalE->setValue(300);
    // The signals must work again after all the refreshing: a real edit is stored, as exactly one
    // step.
    QCOMPARE(c.simulation->GetUndoCount(), 1);
    c.simulation->Undo();
    c.dock->SlotRefreshAll();
    // Undo together with the refresh must give back the original bytes, including values that the
    // fields may not be able to show.
    QCOMPARE(c.simulation->Save(), bytes);
    c.simulation->Redo();
    c.dock->SlotRefreshAll();
    QCOMPARE(c.Form().m_pOutputWriteIntervalE->value(), 300);
    // One step to undo and none to redo: neither refresh has added a step of its own.
    QCOMPARE(c.simulation->GetUndoCount(), 1);
    QCOMPARE(c.simulation->GetRedoCount(), 0);
}

void TestDorvaSolverDock::dropsChangeNothing()
{
    SSolverDockCase c([](CDorvaSolver &solver) {
        solver.AddLog();
        solver.AddOutput();
    });
    const QByteArray bytes = c.simulation->Save();
    const int undo = c.simulation->GetUndoCount();
    // Builds the data of a drag from the item panel, in the format the parameter tables would be
    // given, so the drop is not ignored merely for its type.
    SItemPanelPayload payload;
    payload.viewerId = kSolverDockViewer;
    payload.simulationId = c.shown->SimulationId();
    payload.itemIds = {1};
    payload.masks = {1};
    payload.selectableIds = {4};
    QMimeData data;
    data.setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    // The casts give the three widgets one common type, which the initializer list needs.
    for (QTableWidget *table : {static_cast<QTableWidget *>(c.Form().m_pOutputParametersTable),
                                static_cast<QTableWidget *>(c.Form().m_pLogParametersTable),
                                static_cast<QTableWidget *>(c.Form().m_pTableParametersTable)}) {
        // A new event for each table, because an event keeps its accepted state once it has been
        // handled.
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Item views receive drops through their viewport, so the event goes there and not to the
        // table itself.
        QCoreApplication::sendEvent(table->viewport(), &drop);
    }
    QCOMPARE(c.simulation->Save(), bytes);
    QCOMPARE(c.simulation->GetUndoCount(), undo);
}

QTEST_MAIN(TestDorvaSolverDock)
#include "tst_dorvasolverdock.moc"
