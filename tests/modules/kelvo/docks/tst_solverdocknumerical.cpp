// The Numerical Scheme page of the Kelvo solver dock offscreen on a Kelvo
// simulation: what its slots store, the undo steps they open, and which
// widgets of this and the other pages they enable, show or relabel.

#include "solverdockbench.h"

#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/model/solver.h"
#include "ui_solverdatadock.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace
{
const qint64 kNumericalDockViewer = 71;

// Gives the texts in display order, so a refilled list can be compared in one go, including its
// length.
QStringList NumericalComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// Reaches the helper the direction slots share.
class CNumericalDockProbe : public CSolverDataDock
{
public:
    using CSolverDataDock::SetExcludedTimeStepDirection;
};
} // namespace

// The tests mostly call the dock's slots directly with an index, which works even when the combo
// already shows that item and would emit nothing. They then read the record, the undo count and
// the widget states. Rule tests first move the dock to an opposite state, so that a slot doing
// nothing cannot pass.
class TestSolverDockNumerical : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void methodRefillsTheSchemeList();
    void methodSelectsTheStoredScheme();
    void spatialOrderRows_data();
    void spatialOrderRows();
    void deltaQFactors_data();
    void deltaQFactors();
    void relaxationFactors_data();
    void relaxationFactors();
    void temporalOrderDefaultIsTheSecondItem();
    void uniformTimeStepDefaultsToOn();
    void excludedDirections();
    void physicalModelRules_data();
    void physicalModelRules();
    void physicalModelVisibilityFollowsTheKinetics();
    void timeMarchingRules_data();
    void timeMarchingRules();
    void equationSetReachesTheSchemeRows();
    void maximumMultigridLevel_data();
    void maximumMultigridLevel();
    void slotsNeedTheSimulation();

private:
    Ui_CSolverDataDock &Form() { return m_bench->GetDock().Form(); }
    CSolver &Solver() { return m_simulation->GetSolver(); }
    // Gives the dock its simulation. The tests call it before using the slots, except for
    // slotsNeedTheSimulation, which leaves it out on purpose.
    void Point() { m_bench->Point(); }

    // Owns the simulation and the dock; the two raw pointers below only borrow from it and are
    // valid from init to cleanup.
    std::unique_ptr<KelvoFixture::CSolverDockBench<CNumericalDockProbe>> m_bench;
    CTestKelvoSimulation *m_simulation = nullptr;
    CNumericalDockProbe *m_dock = nullptr;
};

void TestSolverDockNumerical::init()
{
    m_bench = std::make_unique<KelvoFixture::CSolverDockBench<CNumericalDockProbe>>(kNumericalDockViewer);
    m_simulation = &m_bench->GetSimulation();
    m_dock = &m_bench->GetDock();
}

void TestSolverDockNumerical::cleanup()
{
    // The borrowed pointers are cleared before the bench that owns their targets goes away.
    m_dock = nullptr;
    m_simulation = nullptr;
    m_bench.reset();
}

// Follows the scheme list through both kinds of method. Explicit and implicit schemes have
// separate keys, so switching the method swaps the list without losing either choice.
void TestSolverDockNumerical::methodRefillsTheSchemeList()
{
    Point();
    const QString explicitKey = QStringLiteral("Numerical.ExplicitNumericalScheme");
    const QString implicitKey = QStringLiteral("Numerical.ImplicitNumericalScheme");

    m_dock->on_m_pMethodCB_currentIndexChanged(0);
    QCOMPARE(Solver().GetMethod(), Q_INT64_C(0));
    QCOMPARE(NumericalComboItems(Form().m_pNumericalSchemeCB), (QStringList{"EXP", "RK3", "RK3.TVD", "RK4"}));
    // The refill stored no scheme, and the method change is one undo entry.
    QCOMPARE(Solver().GetInt64(explicitKey, -1), Q_INT64_C(-1));
    // Refilling the list changes the combo's index, which must not be taken for a choice by the
    // user; otherwise a scheme would be stored as well.
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(!Form().m_pSubIterE->isEnabled());
    QVERIFY(!Form().m_pSORMFE->isEnabled());
    QVERIFY(!Form().m_pSORT->isEnabled());

    // Goes through the combo's signal, not a direct call. "RK3.TVD" at index 2 stores 3, while
    // "RK4" at index 3 is stored as 2, so position and value are not interchangeable.
    Form().m_pNumericalSchemeCB->setCurrentIndex(2);
    QCOMPARE(Solver().GetInt64(explicitKey, -1), Q_INT64_C(3));

    m_dock->on_m_pMethodCB_currentIndexChanged(1);
    QCOMPARE(NumericalComboItems(Form().m_pNumericalSchemeCB), (QStringList{"LGS", "PGS", "ADI", "DDADI", "DDADII"}));
    // No implicit scheme is stored yet, so the default value 1 applies, which is the first item
    // "LGS".
    QCOMPARE(Form().m_pNumericalSchemeCB->currentIndex(), 0);
    QCOMPARE(Solver().GetInt64(implicitKey, -1), Q_INT64_C(-1));
    QCOMPARE(Solver().GetImplicitNumericalScheme(), Q_INT64_C(1));
    // The explicit choice survives the switch to an implicit method.
    QCOMPARE(Solver().GetInt64(explicitKey, -1), Q_INT64_C(3));
    QVERIFY(Form().m_pSORMFE->isEnabled());
    QVERIFY(Form().m_pSORMFT->isEnabled());
    QVERIFY(!Form().m_pSubIterE->isEnabled());

    Form().m_pNumericalSchemeCB->setCurrentIndex(4);
    QCOMPARE(Solver().GetInt64(implicitKey, -1), Q_INT64_C(4));
    // Sub-iterations are available with "DDADII" but not with "LGS" or "DDADI", as the checks
    // before and after this one show.
    QVERIFY(Form().m_pSubIterE->isEnabled());
    QVERIFY(Form().m_pSubIterT->isEnabled());
    Form().m_pNumericalSchemeCB->setCurrentIndex(3);
    QVERIFY(!Form().m_pSubIterE->isEnabled());

    // One undo entry takes back the method, the scheme stays as stored.
    const int undos = m_simulation->GetUndoCount();
    m_dock->on_m_pMethodCB_currentIndexChanged(0);
    QCOMPARE(m_simulation->GetUndoCount(), undos + 1);
    // A depth of zero means the slot closed the change it opened. A change left open would swallow
    // later edits into the same step.
    QCOMPARE(m_simulation->GetChangeDepth(), Q_INT64_C(0));
    m_simulation->Undo();
    QCOMPARE(Solver().GetMethod(), Q_INT64_C(1));
    // The 3 comes from picking "DDADI" earlier. Undoing the method change leaves it alone, because
    // that step never contained a scheme.
    QCOMPARE(Solver().GetInt64(implicitKey, -1), Q_INT64_C(3));
}

void TestSolverDockNumerical::methodSelectsTheStoredScheme()
{
    Point();
    // Value 4 is "DDADII" in the implicit list, and the explicit value 2 below is "RK4". Both are
    // stored beforehand, so each refill has something to find.
    Solver().SetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), 4, 1);
    Solver().SetInt64(QStringLiteral("Numerical.ExplicitNumericalScheme"), 2, 0);
    // Method index 2 uses the implicit list as well.
    m_dock->on_m_pMethodCB_currentIndexChanged(2);
    QCOMPARE(Form().m_pNumericalSchemeCB->currentText(), QStringLiteral("DDADII"));
    QVERIFY(Form().m_pSubIterE->isEnabled());
    m_dock->on_m_pMethodCB_currentIndexChanged(0);
    QCOMPARE(Form().m_pNumericalSchemeCB->currentText(), QStringLiteral("RK4"));
    QVERIFY(!Form().m_pSubIterE->isEnabled());
    // An index outside the table is the first method.
    m_dock->on_m_pMethodCB_currentIndexChanged(1);
    // -1 is what a combo reports without a current item. Index 1 is set just before, so that
    // ending at method 0 is a visible change.
    m_dock->on_m_pMethodCB_currentIndexChanged(-1);
    QCOMPARE(Solver().GetMethod(), Q_INT64_C(0));
    // A value the table does not hold shows the first scheme.
    Solver().SetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), 42, 1);
    m_dock->on_m_pMethodCB_currentIndexChanged(1);
    QCOMPARE(Form().m_pNumericalSchemeCB->currentIndex(), 0);
    // Showing the first scheme for an unknown value is display only; the 42 stays in the record
    // until the user picks something.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.ImplicitNumericalScheme"), -1), Q_INT64_C(42));
}

void TestSolverDockNumerical::spatialOrderRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1st") << 0 << Q_INT64_C(0) << false;
    QTest::newRow("Upwind 2") << 1 << Q_INT64_C(1) << false;
    // The default: value 2 is represented by the absence of the key, which the test below reads as
    // -1.
    QTest::newRow("Upwind 3 Biased") << 2 << Q_INT64_C(2) << false;
    // From here on the stored value is one more than the index, because no item stands for 3:
    // "MP4" at index 3 stores 4 and "WENO5" at index 5 stores 6.
    QTest::newRow("MP4") << 3 << Q_INT64_C(4) << true;
    QTest::newRow("MP5") << 4 << Q_INT64_C(5) << true;
    QTest::newRow("WENO5") << 5 << Q_INT64_C(6) << true;
    // A cleared combo counts as the first item.
    QTest::newRow("cleared") << -1 << Q_INT64_C(0) << false;
}

void TestSolverDockNumerical::spatialOrderRows()
{
    QFETCH(int, index);
    QFETCH(qint64, stored);
    QFETCH(bool, enabled);
    Point();
    QCOMPARE(Form().m_pSpatialOrderCB->count(), 6);
    QVERIFY(!NumericalComboItems(Form().m_pSpatialOrderCB).contains(QStringLiteral("Default")));
    // Start from the opposite state.
    m_dock->on_m_pSpatialOrderCB_currentIndexChanged(enabled ? 0 : 3);
    m_dock->on_m_pSpatialOrderCB_currentIndexChanged(index);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.SpatialOrder"), -1), stored == 2 ? -1 : stored);
    // The casts give the braced list one common element type; with the different widget classes it
    // would not compile. The four widgets belong together and must switch as one.
    for (QWidget *widget : {static_cast<QWidget *>(Form().m_pSpatialOrderSubTypeT),
                            static_cast<QWidget *>(Form().m_pSpatialOrderSubTypeCB),
                            static_cast<QWidget *>(Form().m_pSpatialOrderEpsilonT),
                            static_cast<QWidget *>(Form().m_pSpatialOrderEpsilonE)})
        QCOMPARE(widget->isEnabled(), enabled);
}

void TestSolverDockNumerical::deltaQFactors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("undoSteps");
    // -1 reads "no key".
    QTest::newRow("cleared mass") << "m_pDeltaQMassE" << "Numerical.DeltaQMass" << "" << -1.0 << 1;
    // A negative number or a word is ignored: the earlier 0.5 stays and no step opens. Clearing
    // the field, by contrast, removes the key and is a step.
    QTest::newRow("negative momentum") << "m_pDeltaQMomE" << "Numerical.DeltaQMom" << "-0.5" << 0.5 << 0;
    // Zero is accepted, so the limit excludes only values below it.
    QTest::newRow("zero energy") << "m_pDeltaQEnergyE" << "Numerical.DeltaQEnergy" << "0" << 0.0 << 1;
    QTest::newRow("word turbulent") << "m_pDeltaQTurbE" << "Numerical.DeltaQTurb" << "abc" << 0.5 << 0;
    QTest::newRow("phi") << "m_pDeltaQPhiE" << "Numerical.DeltaQPhi" << "2.5" << 2.5 << 1;
}

void TestSolverDockNumerical::deltaQFactors()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(double, stored);
    QFETCH(int, undoSteps);
    Point();
    // Gives the slot something to keep or remove. Without it, ignoring the input and resetting to
    // the default would look the same.
    Solver().SetDouble(key, 0.5, 1.0);
    auto *edit = m_dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(text);
    // setText() does not emit editingFinished, so the slot is invoked by its name, for example
    // on_m_pDeltaQMassE_editingFinished. The call returns false when no such slot exists, which
    // fails the row.
    QVERIFY(QMetaObject::invokeMethod(m_dock, qPrintable(QStringLiteral("on_%1_editingFinished").arg(field))));
    QCOMPARE(Solver().GetDouble(key, -1.0), stored);
    QCOMPARE(m_simulation->GetUndoCount(), undoSteps);
}

void TestSolverDockNumerical::relaxationFactors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    // Both ends of the range from 0 to 2 are accepted. Values outside it, such as 2.5 or -1, leave
    // the earlier 1.5 in place, and an empty field removes the key.
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("two") << "2" << 2.0;
    QTest::newRow("above two") << "2.5" << 1.5;
    QTest::newRow("negative") << "-1" << 1.5;
    QTest::newRow("cleared") << "" << -1.0;
}

void TestSolverDockNumerical::relaxationFactors()
{
    QFETCH(QString, text);
    QFETCH(double, stored);
    Point();
    // The three factors share one rule, so each row runs over all of them, with the field paired
    // with its key.
    const QList<QPair<QLineEdit *, QString>> fields = {{Form().m_pSORMFE, "Numerical.MFSOR"},
                                                        {Form().m_pSORTurbE, "Numerical.TurbSOR"},
                                                        {Form().m_pSORNEQE, "Numerical.NEQSOR"}};
    for (const auto &field : fields) {
        Solver().SetDouble(field.second, 1.5, 999999.0);
        field.first->setText(text);
        // Emitted by the field itself, so this also covers the connection to the dock's slot.
        emit field.first->editingFinished();
        QCOMPARE(Solver().GetDouble(field.second, -1.0), stored);
    }
}

void TestSolverDockNumerical::temporalOrderDefaultIsTheSecondItem()
{
    Point();
    const QString key = QStringLiteral("Numerical.TemporalOrder");
    QCOMPARE(Form().m_pTemporalOrderCB->itemText(1), QStringLiteral("2nd"));
    m_dock->on_m_pTemporalOrderCB_currentIndexChanged(0);
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(1));
    m_dock->on_m_pTemporalOrderCB_currentIndexChanged(1);
    // Index 1 is the default and leaves no key, while index 0 stores 1 and index 2 stores 2. The
    // stored number can therefore not be derived by adding one to the index.
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(-1));
    m_dock->on_m_pTemporalOrderCB_currentIndexChanged(2);
    QCOMPARE(Solver().GetInt64(key, -1), Q_INT64_C(2));
}

void TestSolverDockNumerical::uniformTimeStepDefaultsToOn()
{
    Point();
    const QString key = QStringLiteral("Numerical.UniformDT");
    m_dock->on_m_pUniformDT_clicked(false);
    // Reading with true as fallback and still getting false proves that false was stored
    // explicitly.
    QVERIFY(!Solver().GetBool(key, true));
    // Checked is the default: no key is left, whatever default one reads with.
    m_dock->on_m_pUniformDT_clicked(true);
    // With no key, GetBool returns whatever fallback it is given, so false and then true from the
    // same key shows that nothing is stored.
    QVERIFY(!Solver().GetBool(key, false));
    QVERIFY(Solver().GetBool(key, true));
    QCOMPARE(m_simulation->GetUndoCount(), 2);
}

void TestSolverDockNumerical::excludedDirections()
{
    Point();
    // The position in this list is the direction number that ends the key, so I, J and K must stay
    // in this order.
    const QList<QCheckBox *> boxes = {Form().m_pExcludedTimeStepDirectionICB, Form().m_pExcludedTimeStepDirectionJCB,
                                      Form().m_pExcludedTimeStepDirectionKCB};
    for (int direction = 0; direction < boxes.size(); ++direction) {
        const QString key = QStringLiteral("Numerical.ExcludedTimeStepCalculation%1").arg(direction);
        const int undos = m_simulation->GetUndoCount();
        boxes.at(direction)->click();
        QVERIFY(Solver().GetBool(key, false));
        QCOMPARE(m_simulation->GetUndoCount(), undos + 1);
        // Only the later directions are checked, because the earlier ones were switched on in
        // previous rounds.
        for (int other = direction + 1; other < 3; ++other)
            QVERIFY(!Solver().GetBool(QStringLiteral("Numerical.ExcludedTimeStepCalculation%1").arg(other), false));
        // The same state again is no step.
        m_dock->SetExcludedTimeStepDirection(direction, true);
        QCOMPARE(m_simulation->GetUndoCount(), undos + 1);
    }
    // The last step belongs to direction 2, so undoing it clears that key and leaves direction 1
    // set.
    m_simulation->Undo();
    QVERIFY(!Solver().GetBool(QStringLiteral("Numerical.ExcludedTimeStepCalculation2"), false));
    QVERIFY(Solver().GetBool(QStringLiteral("Numerical.ExcludedTimeStepCalculation1"), false));
}

void TestSolverDockNumerical::physicalModelRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("methodIndex");
    // Per widget group: low Mach, NEQ relaxation, chemistry, phase rows of
    // the flow page, cavitation and gravitation, the three model blocks,
    // the gravitation reference point.
    QTest::addColumn<QVector<bool>>("enabled");
    QTest::newRow("Ideal Air") << 0 << 1 << QVector<bool>{true, false, false, false, false, false, false};
    QTest::newRow("MPG") << 1 << 1 << QVector<bool>{true, false, false, true, true, false, true};
    // The only row that enables the blocks for the gas, vapour and liquid models.
    QTest::newRow("GEOS") << 2 << 1 << QVector<bool>{true, false, false, true, true, true, true};
    QTest::newRow("Tait") << 3 << 1 << QVector<bool>{true, false, false, false, false, false, false};
    // This row and the next differ only in the method and show that the NEQ relaxation needs both
    // this model and an implicit method.
    QTest::newRow("MCG implicit") << 4 << 1 << QVector<bool>{false, true, true, false, false, false, false};
    QTest::newRow("MCG explicit") << 4 << 0 << QVector<bool>{false, false, true, false, false, false, false};
}

void TestSolverDockNumerical::physicalModelRules()
{
    QFETCH(int, index);
    QFETCH(int, methodIndex);
    QFETCH(QVector<bool>, enabled);
    Point();
    // The method comes first, since the relaxation group depends on it when the model rules are
    // applied.
    m_dock->on_m_pMethodCB_currentIndexChanged(methodIndex);
    // Start from the opposite state of every group.
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(index == 4 ? 2 : 4);
    // Taken while the opposite model is stored, which is why that same model is put back before
    // the comparison at the end.
    const QByteArray before = Solver().Save();
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(index);
    QCOMPARE(Solver().GetPhysicalModel(), qint64(index));

    const Ui_CSolverDataDock &f = Form();
    // The order of the groups must match the order of the flags in the rows, as both are read with
    // the same index. A widget placed in the wrong group would be checked against another rule.
    const QList<QList<QWidget *>> groups = {
        {f.m_pLowMachPreconditioningCB},
        {f.m_pSORNEQT, f.m_pSORNEQE},
        {f.m_pMCGPresetCB, f.m_pDominantComponentE, f.m_pComponentsTable, f.m_pMassDiffusionCB, f.m_pChemicalKineticsCB,
         f.m_pTransportModelCB, f.m_pNeqModelSchemeCB, f.m_pTabulateCB, f.m_pDravinDBPathE},
        {f.m_pSolveGasCB, f.m_pGasFractionE, f.m_pSolveVaporCB, f.m_pVaporFractionE, f.m_pFractionWarningT},
        {f.m_pCavitationHeadlineT, f.m_pCavitationProductionValueE, f.m_pGravitationSchemeCB, f.m_pGravitationVectorE},
        {f.m_pGEOSModelT, f.m_pGasModelCB, f.m_pGasCE, f.m_pVaporModelCB, f.m_pVaporAE, f.m_pLiquidModelCB,
         f.m_pLiquidCE},
        {f.m_pGravitationReferencePointT, f.m_pGravitationReferencePointE, f.m_pGravitationReferencePointB}};
    for (int group = 0; group < groups.size(); ++group) {
        // The object name in the message identifies the widget, as the row name alone only gives
        // the model.
        for (QWidget *widget : groups.at(group))
            QVERIFY2(widget->isEnabled() == enabled.at(group), qPrintable(widget->objectName()));
    }

    // Only the model's own key changed.
    Solver().SetInt64(QStringLiteral("Numerical.PhysicalModel"), index == 4 ? 2 : 4, 0);
    // With the model key put back, the whole saved record must equal the snapshot. A slot that
    // also wrote another key, say a scheme or a fraction, would show up here.
    QCOMPARE(Solver().Save(), before);
}

// Two separate rules meet on these widgets: the stored chemical kinetics decide what is shown, and
// the physical model decides what is enabled.
void TestSolverDockNumerical::physicalModelVisibilityFollowsTheKinetics()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    // Equilibrium with the Dravin database: its path and the tabulation
    // show, whatever the model.
    Solver().SetInt64(QStringLiteral("Zult.ChemicalKinetics"), 0, -7);
    Solver().SetBool(QStringLiteral("Zult.CreateDravin"), true, false);
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(0);
    QVERIFY(!f.m_pDravinDBPathE->isHidden());
    // Shown but disabled: the kinetics call for the path, while model 0 does not offer chemistry.
    QVERIFY(!f.m_pDravinDBPathE->isEnabled());
    QVERIFY(!f.m_pTabulatePMinE->isHidden());
    QVERIFY(f.m_pReactionsFileE->isHidden());
    QVERIFY(f.m_pNeqModelLimiterCB->isHidden());

    Solver().SetInt64(QStringLiteral("Zult.ChemicalKinetics"), 1, -7);
    Solver().SetInt64(QStringLiteral("Zult.MCGPreset"), 0, 3);
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(4);
    // The Dravin flag is still stored as true, so it is the changed kinetics value that hides the
    // path and the tabulation.
    QVERIFY(f.m_pDravinDBPathE->isHidden());
    QVERIFY(f.m_pTabulatePMinE->isHidden());
    QVERIFY(!f.m_pReactionsFileE->isHidden());
    QVERIFY(f.m_pReactionsFileE->isEnabled());
    QVERIFY(f.m_pAddComponentB->isEnabled());
    QVERIFY(!f.m_pNeqModelLimiterCB->isHidden());
    QVERIFY(!f.m_pMCGPresetCB->isHidden());
    // Another preset than "Custom" locks the reaction file and components.
    Solver().SetInt64(QStringLiteral("Zult.MCGPreset"), 2, 3);
    // Writing the preset into the record does not touch the widgets; calling the slot again with
    // the same model reapplies the rules.
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(4);
    QVERIFY(!f.m_pReactionsFileE->isEnabled());
    QVERIFY(!f.m_pAddComponentB->isEnabled());
    // The preset list itself stays enabled, so the user can go back to "Custom" and unlock the
    // rest.
    QVERIFY(f.m_pMCGPresetCB->isEnabled());
}

void TestSolverDockNumerical::timeMarchingRules_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<bool>("iterations");
    QTest::addColumn<bool>("temporalOrder");
    QTest::addColumn<bool>("cfl");
    QTest::addColumn<QString>("saveEvery");
    QTest::addColumn<QString>("count");
    QTest::newRow("Steady State") << 0 << false << true << false << true << "Save Every\n[iteration]"
                                  << "# Iterations";
    // The only mode with steps and iterations at once, and the only one that enables the temporal
    // order.
    QTest::newRow("Dual Time") << 1 << true << true << true << true << "Save Every\n[step]" << "# Steps";
    QTest::newRow("Unsteady") << 2 << true << false << false << false << "Save Every\n[step]" << "# Steps";
}

void TestSolverDockNumerical::timeMarchingRules()
{
    QFETCH(int, index);
    QFETCH(bool, steps);
    QFETCH(bool, iterations);
    QFETCH(bool, temporalOrder);
    QFETCH(bool, cfl);
    QFETCH(QString, saveEvery);
    QFETCH(QString, count);
    Point();
    // Starts from a mode with other enabling and texts: "Unsteady" is entered from "Dual Time",
    // the other two from "Unsteady".
    m_dock->on_m_pTimeMarchingCB_currentIndexChanged(index == 2 ? 1 : 2);
    m_dock->on_m_pTimeMarchingCB_currentIndexChanged(index);
    const Ui_CSolverDataDock &f = Form();
    QCOMPARE(Solver().GetTimeMarching(), qint64(index));
    QCOMPARE(f.m_pStepsE->isEnabled(), steps);
    QCOMPARE(f.m_pTimeStepE->isEnabled(), steps);
    QCOMPARE(f.m_pIterationsE->isEnabled(), iterations);
    QCOMPARE(f.m_pTemporalOrderCB->isEnabled(), temporalOrder);
    QCOMPARE(f.m_pCFL->isEnabled(), cfl);
    QCOMPARE(f.m_pSaveEveryT->text(), saveEvery);
    QCOMPARE(f.m_pOutputWriteEveryAmountT->text(), count);
    // The third entry of the list repeats the count label and has to follow it. The guard skips a
    // list too short to have that entry, where itemText() would return an empty string.
    if (f.m_pOutputWriteEveryCB->count() > 2)
        QCOMPARE(f.m_pOutputWriteEveryCB->itemText(2), count);
}

// The turbulence rows depend on the equation set, and the turbulence relaxation factor on the
// method as well.
void TestSolverDockNumerical::equationSetReachesTheSchemeRows()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    m_dock->on_m_pMethodCB_currentIndexChanged(1);
    m_dock->on_m_pEquationSetCB_currentIndexChanged(1);
    QCOMPARE(Solver().GetEquationSet(), Q_INT64_C(1));
    QVERIFY(!f.m_pTurbGradientEstimationT->isEnabled());
    QVERIFY(f.m_pTurbLHSCB->isEnabled());
    QVERIFY(f.m_pTurbRHST->isEnabled());
    // The method is implicit here, so it is equation set 1 that disables the factor, although the
    // LHS and RHS rows are enabled.
    QVERIFY(!f.m_pSORTurbE->isEnabled());
    m_dock->on_m_pEquationSetCB_currentIndexChanged(0);
    QVERIFY(!f.m_pTurbLHSCB->isEnabled());
    m_dock->on_m_pEquationSetCB_currentIndexChanged(2);
    // Equation set 2 is the default and leaves no key.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Numerical.EquationSet"), -1), Q_INT64_C(-1));
    QVERIFY(f.m_pTurbGradientEstimationT->isEnabled());
    QVERIFY(f.m_pSORTurbE->isEnabled());
    m_dock->on_m_pMethodCB_currentIndexChanged(0);
    // The equation set has not changed; the explicit method alone is enough to disable the factor.
    QVERIFY(!f.m_pSORTurbE->isEnabled());
}

// A direction of n points has n - 1 intervals, and each further level halves them in all
// directions that count. 65 x 33 x 17 gives 64, 32 and 16 intervals; 16 can be halved four times,
// so five levels result.
void TestSolverDockNumerical::maximumMultigridLevel_data()
{
    // Point counts, three per zone.
    QTest::addColumn<QVector<int>>("zones");
    QTest::addColumn<int>("shown");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("65 x 33 x 17") << QVector<int>{65, 33, 17} << 5 << Q_INT64_C(5);
    // 64 points make 63 intervals, an odd number that cannot be halved, so a single level remains.
    QTest::newRow("odd steps") << QVector<int>{64, 10, 4} << 1 << Q_INT64_C(1);
    QTest::newRow("smallest zone decides")
        << QVector<int>{65, 65, 65, 9, 2, 17} << 4 << Q_INT64_C(4);
    QTest::newRow("2 x 2 x 2 only") << QVector<int>{2, 2, 2, 1, 2, 1} << 1
                                    << Q_INT64_C(1);
    // The direction with 2 points is left out. 33 and 17 points give 32 and 16 intervals, hence
    // five levels, where counting the single interval would allow only one.
    QTest::newRow("flat zone skips the thin count") << QVector<int>{33, 2, 17} << 5 << Q_INT64_C(5);
    QTest::newRow("no zone") << QVector<int>{} << 1 << Q_INT64_C(1);
    // 2048 intervals halve eleven times, which makes 12 levels. The record holds 12 while the
    // field shows 10, which is why the rows carry two expected numbers.
    QTest::newRow("2049 each way") << QVector<int>{2049, 2049, 2049} << 10 << Q_INT64_C(12);
}

void TestSolverDockNumerical::maximumMultigridLevel()
{
    QFETCH(QVector<int>, zones);
    QFETCH(int, shown);
    QFETCH(qint64, stored);
    // Reads three counts per zone; the condition stops before an incomplete group, and an empty
    // list adds no zone. The index also makes the names unique: Zone0, Zone3 and so on.
    for (int n = 0; n + 2 < zones.size(); n += 3)
        QVERIFY(KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("Zone%1").arg(n),
                                          IVector3D(zones.at(n), zones.at(n + 1), zones.at(n + 2)), QString(), n));
    Point();
    // Starts from a level that no row expects, so that even a result of 1 proves the button wrote
    // something.
    Solver().SetInt64(QStringLiteral("Numerical.MultigridLevel"), 3, 1);
    Form().m_pMultigridLevelMaxB->click();
    QCOMPARE(Form().m_pMultigridLevelE->value(), shown);
    QCOMPARE(Solver().GetMultigridLevel(), stored);
}

// Without Point() the dock has no simulation, and the model and method slots must leave the
// widgets as they are.
void TestSolverDockNumerical::slotsNeedTheSimulation()
{
    const Ui_CSolverDataDock &f = Form();
    m_dock->on_m_pPhysicalModelCB_currentIndexChanged(4);
    m_dock->on_m_pMethodCB_currentIndexChanged(1);
    m_dock->on_m_pAxisymmetricModeCB_clicked(true);
    f.m_pMultigridLevelMaxB->click();
    // With a simulation, model 4 would have disabled this box, as the MCG rows of
    // physicalModelRules show.
    QVERIFY(f.m_pLowMachPreconditioningCB->isEnabled());
    // The scheme list is still empty, because the method slot fills it only when there is a
    // simulation.
    QCOMPARE(f.m_pNumericalSchemeCB->count(), 0);
    // The MAPS delta rows follow their lists even so.
    m_dock->on_m_pConvectionFluxCB_currentIndexChanged(
        m_dock->OptionOrder(f.m_pConvectionFluxCB).indexOf(3));
    // The index was looked up through OptionOrder from the value 3, so the check does not depend
    // on where that item stands in the list.
    QVERIFY(!f.m_pFluxDeltaE->isHidden());
    m_dock->on_m_pConvectionFluxCB_currentIndexChanged(0);
    QVERIFY(f.m_pFluxDeltaE->isHidden());
    m_dock->on_m_pConvectionJacobianCB_currentIndexChanged(5);
    QVERIFY(!f.m_pJacobianDeltaE->isHidden());
}

// Provides main() and the application object the widgets need. The .moc file has to be included
// here, since the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSolverDockNumerical)
#include "tst_solverdocknumerical.moc"
