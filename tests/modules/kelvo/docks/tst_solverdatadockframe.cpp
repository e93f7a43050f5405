// The Kelvo solver dock's frame offscreen on a Kelvo simulation: its form,
// the option lists and tables its initialisation fills, the value rules and
// the edit pattern every page follows, pointing it at a simulation,
// deletions of scope items, the turbulence switch, Close and the stand-alone
// mode of the batch command line.

#include "../kelvofixture.h"

#include "modules/kelvo/docks/kelvodocks.h"
#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/docks/solverdockvalues.h"
#include "modules/kelvo/model/advancebutton.h"
#include "modules/kelvo/model/chimeratables.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "modules/kelvo/model/schemetables.h"
#include "modules/kelvo/model/solver.h"
#include "selectables/selectable.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/tablewidget.h"
#include "ui_solverdatadock.h"

#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBox>
#include <QtTest>

#include <memory>

namespace
{
// Viewer id shared by the shown simulation and by the selectables the deletion test builds. The
// test with a foreign simulation uses this id plus one, so two simulations never claim the same
// viewer.
const qint64 kSolverDockViewer = 63;

// A Qt message handler is a plain function with no user pointer, so what it collects has to live
// outside any object. Whoever installs the handler clears this list first.
QStringList g_solverFrameWarnings;

// Keeps the warnings in which connectSlotsByName reports a slot it could not bind. Other messages
// are neither kept nor passed on, so the handler should be installed only around the code under
// test.
void SolverFrameMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("connectSlotsByName")))
        g_solverFrameWarnings.append(message);
}

// Returns the item texts in display order, so one comparison with an expected list checks the
// wording, the order and the count together.
QStringList SolverFrameItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// A main window that notes the teardown the widget manager's Quit asks for.
class CSolverFrameQuitWindow : public CUpdateLogWindow
{
public:
    // Counts the call and leaves out the base class's work, so a test can go on after a quit has
    // been requested.
    void Shutdown() override { ++shutdowns; }
    // Stays 0 when Close merely hides the dock and becomes 1 when Close ends the stand-alone
    // program; two tests tell the modes apart by this number.
    int shutdowns = 0;
};

// Reaches the edit pattern the pages use.
class CSolverFrameProbe : public CSolverDataDock
{
public:
    using CSolverDataDock::EditSolver;
    using CSolverDataDock::EditSolverIfChanged;
    // Exposes the flag that marks a running refill. The tests expect it to be false after
    // construction and again once a refresh has returned.
    bool IsRefreshing() const { return m_refreshing; }
};

// A selectable that is nothing but its mask and simulation.
class CSolverFrameSelectable : public CSelectable
{
public:
    // Only the mask and the simulation id vary between tests; viewer and the remaining base
    // arguments are fixed.
    CSolverFrameSelectable(qint64 mask, qint64 simulationId) : CSelectable(mask, simulationId, kSolverDockViewer, 17, false)
    {
    }
    // The overrides from here on return null, empty or false, because the deletion test hands the
    // object straight to the slot and then looks only at the tables.
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return QByteArray(); }
    bool LoadDisplayState(const QByteArray &) const override { return false; }
};

// A table row whose text tells whether the table was rebuilt since.
void PutStaleRow(QTableWidget *table)
{
    // The row must exist before the item is placed, since a table widget ignores an item set
    // outside its rows. The table takes ownership of the item.
    table->setRowCount(1);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("stale")));
}

bool HoldsStaleRow(const QTableWidget *table)
{
    // A rebuild shows whatever it leaves behind: no rows, several rows, or one row with other text
    // all return false. The null check covers a single row without an item, for which item()
    // returns null.
    return table->rowCount() == 1 && table->item(0, 0) && table->item(0, 0)->text() == QLatin1String("stale");
}
} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so no test sees
// what another one changed. A test starts with a dock that has no simulation although one is
// already open; tests that need it point the dock there through SetSimulation or
// SetActiveSimulation. They then drive the form's widgets or call the dock's slots, and read the
// result back from the widgets, the solver and the simulation's undo count.
class TestSolverDataDockFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bindsEverySlotByName();
    void pagesInOrder();
    void widgetNamesAndClasses_data();
    void widgetNamesAndClasses();
    void dockSettings();

    void optionLists_data();
    void optionLists();
    void tablesAndHiddenWidgets();
    void cutoffRowsFollowTheVariableTable();
    void relaxationFieldsTakeZeroToTwo_data();
    void relaxationFieldsTakeZeroToTwo();
    void optionOrderTurnsItemsIntoValues();

    void valueRules_data();
    void valueRules();
    void vectorRule_data();
    void vectorRule();

    void editRemovesTheKeyAtItsDefault();
    void unchangedEditsLeaveNoUndoEntry();
    void editsNeedTheSimulation();

    void anotherModulesSimulationCloses();
    void newAndSameSimulation();
    void deletedScopeItems_data();
    void deletedScopeItems();
    void turbulenceSwitch();
    void refreshWithoutSimulationEmptiesTheTables();
    void closeForgetsTheSimulation();
    void standAloneMode();
    void moduleMakesTheDock();

private:
    Ui_CSolverDataDock &Form() { return m_dock->Form(); }
    // Usable only while m_simulation is set. It is asked for anew at each use, so a test does not
    // hold a solver reference across an undo or a close.
    CSolver &Solver() { return m_simulation->GetSolver(); }

    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
    // Not owned here. It is handed to m_shown when created, so it dangles once m_shown is reset
    // and has to be nulled at the same time.
    CTestKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    // Declared last, so that destruction in reverse order takes the dock down first, then the
    // shown simulation, then the environment, the same order that cleanup() follows.
    std::unique_ptr<CSolverFrameProbe> m_dock;
};

void TestSolverDataDockFrame::init()
{
    // Comes before the dock is built, because the dock fills its option lists during construction
    // and optionLists reads them with no further call.
    KelvoOffers::Restore();
    m_environment = std::make_unique<KelvoFixture::CEnvironment>(false);
    m_simulation = new CTestKelvoSimulation;
    // Opens the simulation in the viewer but does not tell the dock about it; the dock's
    // simulation id stays -1 until a test sets it.
    m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{kSolverDockViewer});
    m_dock = std::make_unique<CSolverFrameProbe>();
}

void TestSolverDataDockFrame::cleanup()
{
    // The dock goes first, so it never outlives the simulation it points at or the environment
    // around it. Resetting m_shown is harmless when a test has already done so, as
    // editsNeedTheSimulation does.
    m_dock.reset();
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

// Qt binds a slot such as on_m_pCloseB_clicked by looking for a child named m_pCloseB with a
// signal clicked, and merely warns when there is none. A renamed widget would therefore leave a
// dead button without any build error; this test turns the warning into a failure.
void TestSolverDataDockFrame::bindsEverySlotByName()
{
    g_solverFrameWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(SolverFrameMessageHandler);
    // A second dock is needed because the one from init() was bound before the handler was
    // installed.
    auto fresh = std::make_unique<CSolverDataDock>();
    // Restored before the check, since QVERIFY2 returns from the function on failure and would
    // otherwise leave the collecting handler installed for the tests that follow.
    qInstallMessageHandler(previous);
    QVERIFY2(g_solverFrameWarnings.isEmpty(), qPrintable(g_solverFrameWarnings.join(QLatin1Char('\n'))));
}

void TestSolverDataDockFrame::pagesInOrder()
{
    const QToolBox *toolBox = Form().m_pToolBox;
    const QStringList pages = {"m_pExecution", "m_pFlowCondition", "m_pNumericalScheme", "m_pTurbulenceModel",
                               "m_pMPG",       "m_pChemistry",     "m_pStepsIterations",  "m_pCutoff",
                               "m_pCFL",       "m_pOutput",        "m_pLog",              "m_pReferenceValues",
                               "m_pChimera"};
    // The titles run parallel to the page names above. The doubled ampersand is the raw item text;
    // the tool box takes a single one as a shortcut marker and paints the pair as one character.
    const QStringList titles = {"Execution",  "Flow Condition", "Numerical Scheme", "Turbulence Model",
                                "Multiple Phase Gas", "Multiple Component Gas", "Steps && Iterations", "Cutoff",
                                "CFL", "Output", "Log", "Reference Values", "Chimera"};
    // Has to come before the loop: with more than thirteen pages in the box, pages.at(n) would run
    // past the end of the list.
    QCOMPARE(toolBox->count(), pages.size());
    QCOMPARE(toolBox->currentIndex(), 0);
    for (int n = 0; n < toolBox->count(); ++n) {
        QCOMPARE(toolBox->widget(n)->objectName(), pages.at(n));
        QCOMPARE(toolBox->itemText(n), titles.at(n));
        QVERIFY2(!toolBox->itemIcon(n).isNull(), qPrintable(pages.at(n)));
        // An icon made from a file that cannot be found still counts as not null, so only asking
        // for a pixmap shows that the picture was really loaded.
        QVERIFY2(!toolBox->itemIcon(n).pixmap(16, 16).isNull(), qPrintable(pages.at(n)));
    }
}

void TestSolverDataDockFrame::widgetNamesAndClasses_data()
{
    QTest::addColumn<QByteArray>("className");
    // Names are matched letter by letter, so an entry must be spelled exactly as in the form.
    // Other code leans on the spelling too: slots bind by it, and vectorRule gets a field's label
    // by swapping the final E for a T.
    QTest::addColumn<QStringList>("names");
    QTest::newRow("CDVectorLineEdit") << QByteArray("CDVectorLineEdit") << QStringList{
        "m_pDynamicPressureVelocityE", "m_pGravitationReferencePointE", "m_pGravitationVectorE", "m_pMomentsLengthE",
        "m_pRefPointE"
    };
    QTest::newRow("CRealLineEdit") << QByteArray("CRealLineEdit") << QStringList{
        "m_pAxisymmetricAngleE", "m_pCavitationDestructionValueE", "m_pCavitationProductionValueE",
        "m_pChimeraToleranceE", "m_pDeltaQEnergyE", "m_pDeltaQMassE", "m_pDeltaQMomE", "m_pDeltaQPhiE",
        "m_pDeltaQTurbE", "m_pDensityCutoffMax", "m_pDensityCutoffMin", "m_pFkValueE", "m_pFlowEntry1E",
        "m_pFlowEntry2E", "m_pFlowEntry3E", "m_pFluxDeltaE", "m_pForceSummationPressureE", "m_pGISWallDistanceE",
        "m_pGammaE", "m_pGasAE", "m_pGasBE", "m_pGasCE", "m_pGasCpE", "m_pGasFractionCutoffMax",
        "m_pGasFractionCutoffMin", "m_pGasGammaE", "m_pHeightE", "m_pHybridSigma0E", "m_pInitialMFCFLE",
        "m_pInitialNEQCFLE", "m_pInitialTurbCFLE", "m_pLimiterParameterE", "m_pLiquidAE", "m_pLiquidBE",
        "m_pLiquidCE", "m_pLiquidCpE", "m_pLiquidGammaE", "m_pMassDiffusionValueE", "m_pMassFractionCutoffMax",
        "m_pMassFractionCutoffMin", "m_pPressureCutoffMax", "m_pPressureCutoffMin", "m_pPressureE", "m_pRE",
        "m_pReferenceAreaE", "m_pReynoldsLengthE", "m_pSORMFE", "m_pSORNEQE", "m_pSORTurbE",
        "m_pSpatialOrderEpsilonE", "m_pSurfaceAngleTolE", "m_pSurfaceDistanceTolE", "m_pTemperatureCutoffMax",
        "m_pTemperatureCutoffMin", "m_pTemperatureE", "m_pTimeStepE", "m_pToleranceE", "m_pTurbSchmidtE",
        "m_pTurbVelocityE", "m_pVaporAE", "m_pVaporBE", "m_pVaporCE", "m_pVaporCpE", "m_pVaporFractionCutoffMax",
        "m_pVaporFractionCutoffMin", "m_pVaporGammaE", "m_pVibrationalTemperatureE"
    };
    QTest::newRow("CSwitchButton") << QByteArray("CSwitchButton") << QStringList{
        "m_pAdvanceChimeraCB", "m_pAdvanceNumericalCB", "m_pAdvanceTurbCB"
    };
    QTest::newRow("CTableWidget") << QByteArray("CTableWidget") << QStringList{
        "m_pComponentsTable", "m_pLogFileTable", "m_pLogParameterTable", "m_pMFCFLTable", "m_pNEQCFLTable",
        "m_pOutputFilesTable", "m_pOutputParametersTable", "m_pOutputScopeTable", "m_pSuitabilityFunctionTable",
        "m_pTurbCFLTable"
    };
    QTest::newRow("QCheckBox") << QByteArray("QCheckBox") << QStringList{
        "m_pAllowFSInterpolationCB", "m_pAllowInnerInterpolationCB", "m_pAllowSingleLayerCB",
        "m_pAllowUnhandledInterpCB", "m_pAutoForceCB", "m_pAutoLogiCB", "m_pAutoOverlapCB", "m_pAxisymmetricModeCB",
        "m_pCompressCorrectionCB", "m_pDisableChemicalKineticsCB", "m_pDisableInterpCB", "m_pExactWallDistance",
        "m_pExcludedTimeStepDirectionICB", "m_pExcludedTimeStepDirectionJCB", "m_pExcludedTimeStepDirectionKCB",
        "m_pGISWallDistanceCB", "m_pLowMachPreconditioningCB", "m_pMixLayerCorrectionCB", "m_pMultigridDampingCB",
        "m_pNSResDropT", "m_pOverwriteSaveCB", "m_pPexalCB", "m_pSolveGasCB", "m_pSolveVaporCB", "m_pTabulateCB",
        "m_pUniformDT"
    };
    QTest::newRow("QComboBox") << QByteArray("QComboBox") << QStringList{
        "m_pAutoEnclaveCB", "m_pBCDetectCB", "m_pCavitationDestructionCB", "m_pCavitationProductionCB",
        "m_pChemicalEquillibriumCB", "m_pChemicalKineticsCB", "m_pConvectionFluxCB", "m_pConvectionJacobianCB",
        "m_pCuttingAlgorithmCB", "m_pEquationSetCB", "m_pFkMethodCB", "m_pFlowEntryCB", "m_pGISShieldCB",
        "m_pGasModelCB", "m_pGravitationSchemeCB", "m_pGravitationTimeSplitCB", "m_pHybridBlendFunctionCB",
        "m_pHybridCentralOrderCB", "m_pHybridModelCB", "m_pInterpolationCB", "m_pLimiterCB", "m_pLiquidModelCB",
        "m_pMCGPresetCB", "m_pMassDiffusionCB", "m_pMethodCB", "m_pMinimizationPriorityCB", "m_pNeqModelLimiterCB",
        "m_pNeqModelSchemeCB", "m_pNumericalSchemeCB", "m_pOutputFileTypeCB", "m_pOutputOverwriteCB",
        "m_pOutputValuesOnCB", "m_pOutputWriteEveryCB", "m_pPhysicalModelCB", "m_pRealizeRSMCB", "m_pSGSLengthCB",
        "m_pSpatialOrderCB", "m_pSpatialOrderSubTypeCB", "m_pSurfaceCutCB", "m_pSurfacePriorityCB",
        "m_pTemporalOrderCB", "m_pThermalRelaxationCB", "m_pThermodynamicalPropertiesCB", "m_pTimeMarchingCB",
        "m_pTransportModelCB", "m_pTrilinearCB", "m_pTurbCFLCB", "m_pTurbConvectionJacobianCB", "m_pTurbLHSCB",
        "m_pTurbLimiterCB", "m_pTurbModelCB", "m_pTurbOrderCB", "m_pTurbRHSCB", "m_pTurbSchemeCB", "m_pUsedNEQCFLCB",
        "m_pVaporModelCB", "m_pViscousModelCB", "m_pWallFunctionCB"
    };
    QTest::newRow("QDoubleSpinBox") << QByteArray("QDoubleSpinBox") << QStringList{
        "m_pGasFractionE", "m_pNSResDropE", "m_pTurbIntensityE", "m_pTurbViscousityE", "m_pVaporFractionE"
    };
    QTest::newRow("QFrame") << QByteArray("QFrame") << QStringList{
        "m_pPexalLine"
    };
    QTest::newRow("QLabel") << QByteArray("QLabel") << QStringList{
        "m_pAdvanceChimeraLabel", "m_pAdvanceChimeraT", "m_pAdvanceNumericalLabel", "m_pAdvanceNumericalT",
        "m_pAdvanceTurbLabel", "m_pAdvanceTurbT", "m_pAtmosphereT", "m_pAutoEnclaveT", "m_pAxisymmetricAngleT",
        "m_pBCDetectT", "m_pBackupAmountT", "m_pCanteraDBFileT", "m_pCavitationDestructionT",
        "m_pCavitationDestructionValueT", "m_pCavitationHeadlineT", "m_pCavitationProductionT",
        "m_pCavitationProductionValueT", "m_pChemicalEquillibriumT", "m_pChemicalKineticsT", "m_pChimeraLoadT",
        "m_pChimeraSaveT", "m_pChimeraT", "m_pChimeraToleranceT", "m_pConvectionFluxT", "m_pConvectionJacobianT",
        "m_pCutoffMaxT", "m_pCutoffMinT", "m_pCuttingAlgorithmT", "m_pDeltaQEnergyT", "m_pDeltaQFactorT",
        "m_pDeltaQMassT", "m_pDeltaQMomT", "m_pDeltaQPhiT", "m_pDeltaQTurbT", "m_pDensityCutoffT",
        "m_pDominantComponentT", "m_pDravinDBPathT", "m_pDynamicPressureVelocityT", "m_pEquationSetT",
        "m_pExcludedTimeStepDirectionT", "m_pFkMethodT", "m_pFkValueT", "m_pFlowEntry1T", "m_pFlowEntry2T",
        "m_pFlowEntry3T", "m_pFlowEntryT", "m_pFluxDeltaT", "m_pForceSummationPressureT", "m_pFractionWarningT",
        "m_pGEOSModelT", "m_pGISShieldT", "m_pGammaT", "m_pGasAT", "m_pGasBT", "m_pGasCT", "m_pGasCpT",
        "m_pGasFractionCutoffT", "m_pGasFractionT", "m_pGasGammaT", "m_pGasModelT", "m_pGravitationReferencePointT",
        "m_pGravitationSchemeT", "m_pGravitationT", "m_pGravitationTimeSplitT", "m_pGravitationVectorT", "m_pHeightT",
        "m_pHoleCuttingT", "m_pHybridBlendFunctionT", "m_pHybridCentralOrderT", "m_pHybridModelT", "m_pHybridSigma0T",
        "m_pInitialMFCFLT", "m_pInitialNEQCFLT", "m_pInitialTurbCFLT", "m_pInterpolationT", "m_pIterationsT",
        "m_pJacobianDeltaT", "m_pLayersT", "m_pLeafSizeT", "m_pLimiterParemterT", "m_pLimiterT", "m_pLiquidAT",
        "m_pLiquidBT", "m_pLiquidCT", "m_pLiquidCpT", "m_pLiquidGammaT", "m_pLiquidModelT", "m_pLogWriteEveryT",
        "m_pMCGPresetT", "m_pMassDiffusionT", "m_pMassDiffusionValueT", "m_pMassFractionCutoffT", "m_pMeanFlowCFLT",
        "m_pMethodT", "m_pMinInterPointsT", "m_pMinimizationPriorityT", "m_pMomentsLengthT",
        "m_pMultigridCoarseToFineT", "m_pMultigridCoarsestIterationsT", "m_pMultigridDefectIterationsT",
        "m_pMultigridFineToCoarseT", "m_pMultigridInitIterationsT", "m_pMultigridLevelT", "m_pNEQCFLT",
        "m_pNeqModelLimiterT", "m_pNeqModelSchemeT", "m_pNeqSubIterT", "m_pNumericalSchemeT", "m_pOrphanPointsT",
        "m_pOutputFileTypeT", "m_pOutputOverwriteT", "m_pOutputValuesOnT", "m_pOutputWriteEveryAmountT",
        "m_pOutputWriteEveryT", "m_pPhysicalModelT", "m_pPressureCutoffT", "m_pPressureT", "m_pRT",
        "m_pReactionsFileT", "m_pRealizeRSMT", "m_pRefPointT", "m_pReferenceAreaT", "m_pReynoldsLenghtT",
        "m_pSGSLengthT", "m_pSORMFT", "m_pSORNEQT", "m_pSORT", "m_pSORTurbT", "m_pSaveEveryT",
        "m_pSimulationDefaultT", "m_pSpatialOrderEpsilonT", "m_pSpatialOrderSubTypeT", "m_pSpatialOrderT",
        "m_pStepsT", "m_pStopCriteriaT", "m_pSubIterT", "m_pSuitabilityFunctionT", "m_pSurfaceAngleTolT",
        "m_pSurfaceDistanceTolT", "m_pSurfacePriorityT", "m_pTabulatePMaxT", "m_pTabulatePMinT",
        "m_pTabulatePressureT", "m_pTabulateTemperatureT", "m_pTabulationResolutionT", "m_pTemperatureCutoffT",
        "m_pTemperatureT", "m_pTemporalOrderT", "m_pThermalRelaxationT", "m_pThermodynamicalPropertiesT",
        "m_pTimeMarchingT", "m_pTimeStepT", "m_pToleranceT", "m_pTransportModelT", "m_pTrilinearT", "m_pTurbCFLT",
        "m_pTurbConvectionJacobianT", "m_pTurbGradientEstimationT", "m_pTurbIntensityT", "m_pTurbLHST",
        "m_pTurbLimiterT", "m_pTurbModelT", "m_pTurbOrderT", "m_pTurbRHST", "m_pTurbSchemeT", "m_pTurbSchmidtT",
        "m_pTurbSubIterT", "m_pTurbVelocityT", "m_pTurbViscousityT", "m_pTurbulenceCFLT", "m_pUsedNEQCFLT",
        "m_pValueInterpolationT", "m_pVaporAT", "m_pVaporBT", "m_pVaporCT", "m_pVaporCpT", "m_pVaporFractionCutoffT",
        "m_pVaporFractionT", "m_pVaporGammaT", "m_pVaporModelT", "m_pVibrationalTemperatureT", "m_pViscousModelT",
        "m_pWallDistanceLoadT", "m_pWallDistanceSaveT", "m_pWallDistanceT", "m_pWallFunctionT"
    };
    QTest::newRow("QLineEdit") << QByteArray("QLineEdit") << QStringList{
        "m_pCanteraDBFileE", "m_pChimeraLoadE", "m_pChimeraSaveE", "m_pDominantComponentE", "m_pDravinDBPathE",
        "m_pJacobianDeltaE", "m_pReactionsFileE", "m_pTabulatePMaxE", "m_pTabulatePMinE", "m_pTabulateTMaxE",
        "m_pTabulateTMinE", "m_pTabulationResolutionE", "m_pWallDistanceLoadE", "m_pWallDistanceSaveE"
    };
    QTest::newRow("QPushButton") << QByteArray("QPushButton") << QStringList{
        "m_pAddComponentB", "m_pAddGlobalLogScopeB", "m_pAddLogFileB", "m_pAddMFCFLB", "m_pAddNEQCFLB",
        "m_pAddOutputFileB", "m_pAddOutputGlobalScopeB", "m_pAddOutputParameterB", "m_pAddTurbCFLB",
        "m_pCanteraDBFileB", "m_pChimeraLoadB", "m_pChimeraSaveB", "m_pDravinDBPathB",
        "m_pGravitationReferencePointB", "m_pMoveLogParameterDownB", "m_pMoveLogParameterUpB",
        "m_pMoveOutputScopeDownB", "m_pMoveOutputScopeUpB", "m_pMultigridLevelMaxB", "m_pReactionsFileB",
        "m_pRefPointB", "m_pRemoveComponentB", "m_pRemoveLogFileB", "m_pRemoveOutputFileB", "m_pSetDefaultFractionB",
        "m_pWallDistanceLoadB", "m_pWallDistanceSaveB"
    };
    QTest::newRow("QRadioButton") << QByteArray("QRadioButton") << QStringList{
        "m_pISACB", "m_pLogWriteEveryCycleCB", "m_pLogWriteEveryIterationCB", "m_pLogWriteEveryStepCB",
        "m_pPressureCB"
    };
    QTest::newRow("QSpinBox") << QByteArray("QSpinBox") << QStringList{
        "m_pAtmosphereE", "m_pBackupAmountE", "m_pIterationsE", "m_pLayersE", "m_pLeafSizeE", "m_pLoadThreadsE",
        "m_pMinInterpPointsE", "m_pMultigridCoarseToFineE", "m_pMultigridCoarsestIterationsE",
        "m_pMultigridDefectIterationsE", "m_pMultigridFineToCoarseE", "m_pMultigridInitIterationsE",
        "m_pMultigridLevelE", "m_pNeqSubIterE", "m_pOutputWriteEveryAmountE", "m_pSaveEveryE", "m_pStepsE",
        "m_pSubIterE", "m_pTurbSubIterE"
    };
    QTest::newRow("QTabWidget") << QByteArray("QTabWidget") << QStringList{
        "m_pLogTabWidget", "m_pOutputTabWidget"
    };
    // Holds the thirteen pages that pagesInOrder lists, and five more whose names end in Tab. They
    // are plain widgets, so a page turned into another class must move to another row.
    QTest::newRow("QWidget") << QByteArray("QWidget") << QStringList{
        "m_pCFL", "m_pChemistry", "m_pChimera", "m_pCutoff", "m_pExecution", "m_pFlowCondition", "m_pLog",
        "m_pLogDataTab", "m_pLogParametersTab", "m_pMPG", "m_pNumericalScheme", "m_pOutput", "m_pOutputDataTab",
        "m_pOutputParametersTab", "m_pOutputScopeTab", "m_pReferenceValues", "m_pStepsIterations",
        "m_pTurbulenceModel"
    };
}

// One data row is one class, and the loop stops at the first name that fails. The message of the
// count check gives that name; the class comparison shows only the two class names.
void TestSolverDataDockFrame::widgetNamesAndClasses()
{
    QFETCH(QByteArray, className);
    QFETCH(QStringList, names);
    for (const QString &name : qAsConst(names)) {
        const QList<QWidget *> found = m_dock->findChildren<QWidget *>(name);
        // The search covers the whole tree below the dock, so a size other than one catches a
        // missing widget as well as a name used twice.
        QVERIFY2(found.size() == 1, qPrintable(name));
        // Compares the object's own class, not a base it could be cast to. m_pRefPointE, for
        // example, can be found as a QLineEdit but must report CDVectorLineEdit, so a field that
        // lost its promoted class in the form fails here.
        QCOMPARE(QByteArray(found.first()->metaObject()->className()), className);
    }
}

// Checks the dock as construction leaves it, before any simulation is set.
void TestSolverDataDockFrame::dockSettings()
{
    QCOMPARE(m_dock->objectName(), QStringLiteral("CSolverDataDock"));
    QCOMPARE(m_dock->windowTitle(), QStringLiteral("Solver"));
    QCOMPARE(m_dock->minimumSize(), QSize(265, 113));
    // The closable flag is left out, so the title bar offers no close button and leaving goes
    // through the form's own Close button, which also makes the dock forget its simulation.
    QCOMPARE(m_dock->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    QCOMPARE(m_dock->allowedAreas(), Qt::RightDockWidgetArea | Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    QCOMPARE(m_dock->GetDockArea(), int(Qt::RightDockWidgetArea));
    QVERIFY(!m_dock->GetFlagA());
    // True although no simulation is set yet: the answer turns false once the dock has been given
    // a simulation it refuses, so it must not be read as a test for an id other than -1.
    QVERIFY(m_dock->IsSimulationAvailable());
    QCOMPARE(m_dock->GetSimulationId(), Q_INT64_C(-1));
    QVERIFY(!m_dock->IsRefreshing());
    QVERIFY(m_dock->HandlesSelectables());
    QCOMPARE(Form().m_pToolBox->layout()->spacing(), 1);
    QCOMPARE(Form().m_pCloseB->text(), QStringLiteral("Close"));
    // The casts give the list one common element type, which the range loop needs to deduce it.
    for (QPushButton *toggle : {static_cast<QPushButton *>(Form().m_pAdvanceChimeraCB),
                                static_cast<QPushButton *>(Form().m_pAdvanceNumericalCB),
                                static_cast<QPushButton *>(Form().m_pAdvanceTurbCB)}) {
        QVERIFY(toggle->isCheckable());
        QCOMPARE(toggle->minimumSize(), QSize(60, 28));
        // Equal minimum and maximum sizes pin the switch at 60 by 28, whatever the layout would
        // give it.
        QCOMPARE(toggle->maximumSize(), QSize(60, 28));
    }
    for (QLabel *state : {Form().m_pAdvanceChimeraLabel, Form().m_pAdvanceNumericalLabel, Form().m_pAdvanceTurbLabel})
        QCOMPARE(state->text(), QStringLiteral("Off"));
}

// The lists are read from a dock without a simulation, so a row states what construction alone
// puts into a combo box. Order matters as much as wording, because an item's position is what gets
// translated into a stored value.
void TestSolverDataDockFrame::optionLists_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("BC detection") << "m_pBCDetectCB" << QStringList{"Default", "Impermeable", "No Slip", "Disable"};
    QTest::newRow("wall function") << "m_pWallFunctionCB" << QStringList{"Automatic", "Nichols", "None"};
    QTest::newRow("temporal order") << "m_pTemporalOrderCB" << QStringList{"1st", "2nd", "Blend"};
    QTest::newRow("spatial order")
        << "m_pSpatialOrderCB" << QStringList{"1st", "Upwind 2", "Upwind 3 Biased", "MP4", "MP5", "WENO5"};
    QTest::newRow("spatial sub-type") << "m_pSpatialOrderSubTypeCB" << QStringList{"Char", "Cons", "Prim"};
    QTest::newRow("blending") << "m_pHybridBlendFunctionCB"
                              << QStringList{"None", "DES", "DUCROS", "LARSSON", "TRAVIN", "FSM"};
    // The letter outside ASCII is written as an escape of exactly four hex digits, so the
    // following RT is ordinary text. The string goes through fromUtf8 because the other entries'
    // plain conversion does not show that encoding.
    QTest::newRow("turbulence model") << "m_pTurbModelCB"
                                      << QStringList{"TNT", "SST", QString::fromUtf8("SST \u0194RT"), "SA", "RSM",
                                                     "EARSM"};
    // Expected to be empty at this point, with no simulation set.
    QTest::newRow("hybrid model") << "m_pHybridModelCB" << QStringList();
    QTest::newRow("fK") << "m_pFkMethodCB" << QStringList{"Const", "G & H", "F & Y"};
    QTest::newRow("SGS") << "m_pSGSLengthCB" << QStringList{"SLA", "LSQ", "Omega", "Max", "Volume"};
    QTest::newRow("GIS") << "m_pGISShieldCB" << QStringList{"None", "Upwind-Central", "RANS-LES", "All"};
    QTest::newRow("mass diffusion") << "m_pMassDiffusionCB"
                                    << QStringList{"Default", "Lewis Number", "Schmidt Number", "Cantera"};
    QTest::newRow("transport") << "m_pTransportModelCB" << QStringList{"Wilke", "Sutherland", "Cantera", "Gupta"};
    QTest::newRow("NEQ scheme") << "m_pNeqModelSchemeCB"
                                << QStringList{"Mean Flow", "Explicit", "RK4", "PGS", "LGS", "DDADI", "DDADII"};
    QTest::newRow("preset") << "m_pMCGPresetCB"
                            << QStringList{"Custom", "Cantera [Reactions]", "Cantera [Split]", "Park90 5sp",
                                           "Park93 5sp", "Dunn Kang 5sp", "Park90 11sp", "Park93 11sp"};
    QTest::newRow("cutting algorithm") << "m_pCuttingAlgorithmCB" << QStringList{"Global", "Front", "Front Tree"};
    QTest::newRow("enclave") << "m_pAutoEnclaveCB" << QStringList{"None", "Match", "Differ", "All"};
    QTest::newRow("minimization priority")
        << "m_pMinimizationPriorityCB" << QStringList{"Highest", "High", "Normal", "Low", "Lowest", "Custom"};
    QTest::newRow("surface priority") << "m_pSurfacePriorityCB" << QStringList{"Distance", "Surface", "Index"};
    QTest::newRow("surface cut, the form's") << "m_pSurfaceCutCB" << QStringList{"None", "Far", "Near", "Tight"};
}

void TestSolverDataDockFrame::optionLists()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, items);
    const auto *box = m_dock->findChild<QComboBox *>(combo);
    QVERIFY(box);
    QCOMPARE(SolverFrameItems(box), items);
}

// Covers what construction sets up besides the option lists: table ids, the suitability table's
// fixed rows, the starting tabs and the widgets that stay hidden.
void TestSolverDataDockFrame::tablesAndHiddenWidgets()
{
    // The position in this list is the table's id, from 0 for m_pMFCFLTable to 8 for
    // m_pLogParameterTable. Reordering the list changes what the test demands. The suitability
    // table has no entry here.
    const QStringList tables = {"m_pMFCFLTable",      "m_pTurbCFLTable",          "m_pNEQCFLTable",
                                "m_pOutputFilesTable", "m_pComponentsTable",      "m_pOutputParametersTable",
                                "m_pOutputScopeTable", "m_pLogFileTable",         "m_pLogParameterTable"};
    for (int id = 0; id < tables.size(); ++id)
        QCOMPARE(m_dock->findChild<CTableWidget *>(tables.at(id))->GetTableId(), qint64(id));

    const QTableWidget *suitability = Form().m_pSuitabilityFunctionTable;
    QCOMPARE(suitability->rowCount(), 6);
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(suitability->item(row, 0)->text(), GetSuitabilityFunctionNames().at(row));
        // Only the third row, index 2, starts with the value 1; the other five start with 0.
        QCOMPARE(suitability->item(row, 1)->text(), row == 2 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QCOMPARE(Form().m_pOutputTabWidget->currentIndex(), 0);
    QCOMPARE(Form().m_pLogTabWidget->currentIndex(), 0);

    // isHidden() is asked because the dock itself is not shown here: isVisible() would be false
    // for each child, hidden on purpose or not.
    for (QWidget *hidden : {static_cast<QWidget *>(Form().m_pNeqModelSchemeT), static_cast<QWidget *>(Form().m_pNeqModelSchemeCB),
                            static_cast<QWidget *>(Form().m_pNeqSubIterT), static_cast<QWidget *>(Form().m_pNeqSubIterE),
                            static_cast<QWidget *>(Form().m_pMoveOutputScopeUpB),
                            static_cast<QWidget *>(Form().m_pMoveOutputScopeDownB),
                            static_cast<QWidget *>(Form().m_pMoveLogParameterUpB),
                            static_cast<QWidget *>(Form().m_pMoveLogParameterDownB)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // A choice of physical model is shown only when there is something to choose. With one entry
    // in the order, size() > 1 is false and both the label and the combo box must be hidden.
    const bool modelOffered = GetPhysicalModelOrder().size() > 1;
    QCOMPARE(!Form().m_pPhysicalModelT->isHidden(), modelOffered);
    QCOMPARE(!Form().m_pPhysicalModelCB->isHidden(), modelOffered);
}

void TestSolverDataDockFrame::cutoffRowsFollowTheVariableTable()
{
    const QVector<int> &ids = GetCutoffVariableIds();
    // indexOf gives -1 for a widget that is not a page, so the comparison reads: the Cutoff page
    // is in the tool box exactly when at least one cutoff variable exists.
    QCOMPARE(Form().m_pToolBox->indexOf(Form().m_pCutoff) >= 0, !ids.isEmpty());
    // The position is the variable's id, from 0 for Pressure to 5 for MassFraction, and it is
    // looked up as such in the id table below.
    const QStringList stems = {"Pressure", "Temperature", "Density", "GasFraction", "VaporFraction", "MassFraction"};
    for (int variable = 0; variable < stems.size(); ++variable) {
        for (const char *suffix : {"T", "Min", "Max"}) {
            // Builds three names per variable; variable 3 with the suffix Max gives
            // m_pGasFractionCutoffMax. Label, minimum and maximum have to be shown or hidden
            // together.
            const QString name = QStringLiteral("m_p%1Cutoff%2").arg(stems.at(variable), QLatin1String(suffix));
            const QWidget *widget = m_dock->findChild<QWidget *>(name);
            QVERIFY2(widget, qPrintable(name));
            QCOMPARE(widget->isHidden(), !ids.contains(variable));
        }
    }
}

// Both ends of the range are themselves valid: 0 and 2 pass, while 2.5 and -0.1 lie just outside.
void TestSolverDataDockFrame::relaxationFieldsTakeZeroToTwo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("inside") << "1.5" << true;
    QTest::newRow("two") << "2" << true;
    QTest::newRow("above") << "2.5" << false;
    QTest::newRow("negative") << "-0.1" << false;
}

void TestSolverDataDockFrame::relaxationFieldsTakeZeroToTwo()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    for (CLineEdit *field : {static_cast<CLineEdit *>(Form().m_pSORMFE), static_cast<CLineEdit *>(Form().m_pSORTurbE),
                             static_cast<CLineEdit *>(Form().m_pSORNEQE)}) {
        field->setText(text);
        QCOMPARE(field->IsValid(), valid);
    }
    // Other number fields keep the whole range.
    Form().m_pLimiterParameterE->setText(text);
    // This field has the same class as two neighbours of the checks above have in the form's class
    // table, yet it accepts 2.5 and -0.1, so the limit belongs to the single fields and not to the
    // class.
    QVERIFY(Form().m_pLimiterParameterE->IsValid());
}

// An option order maps an item's index to the value that is stored for it, which lets a list leave
// values out or show them in another order. Item n must therefore read names.at(order.at(n)); were
// the two to drift apart, the user would pick one option and store another.
void TestSolverDataDockFrame::optionOrderTurnsItemsIntoValues()
{
    // Every item shows the name of the value it stands for.
    const QList<QPair<QComboBox *, QStringList>> combos = {
        {Form().m_pWallFunctionCB, GetWallFunctionNames()},
        {Form().m_pSpatialOrderCB, GetSpatialOrderNames()},
        {Form().m_pLimiterCB, GetLimiterNames()},
        {Form().m_pTemporalOrderCB, GetTemporalOrderNames()}};
    for (const auto &combo : combos) {
        const QVector<int> order = m_dock->OptionOrder(combo.first);
        // Checked before the loop, so that a shorter order cannot leave items at the end of the
        // list uncompared.
        QCOMPARE(order.size(), combo.first->count());
        for (int n = 0; n < order.size(); ++n)
            QCOMPARE(combo.first->itemText(n), combo.second.at(order.at(n)));
    }
    // Value 2 is not offered, so this list is one where index and stored value cannot simply be
    // taken as equal.
    QVERIFY(!m_dock->OptionOrder(Form().m_pWallFunctionCB).contains(2));
    // An empty order is the answer for combo boxes that have no translation from index to value.
    QVERIFY(m_dock->OptionOrder(Form().m_pMinimizationPriorityCB).isEmpty());
    QVERIFY(m_dock->OptionOrder(Form().m_pSurfaceCutCB).isEmpty());

    // The scheme list follows the stored method.
    QVERIFY(m_dock->OptionOrder(Form().m_pNumericalSchemeCB).isEmpty());
    // Before this call there is no stored method to go by and the scheme order is empty; with the
    // simulation set, its method yields the implicit order.
    m_dock->SetSimulation(m_shown->SimulationId());
    QCOMPARE(m_dock->OptionOrder(Form().m_pNumericalSchemeCB), GetImplicitSchemeOrder());
    Solver().SetMethod(0);
    // No refresh happens between the change of method and this line, so the order has to be worked
    // out from the solver at the time of the call and not remembered from the last refill.
    QCOMPARE(m_dock->OptionOrder(Form().m_pNumericalSchemeCB), GetExplicitSchemeOrder());
}

namespace
{
// Selects which SolverDockValues function a data row goes through. NumberRequired and NonNegative
// lead to the same function and differ only in its flag. Rows carry the value as an int, a type
// test columns accept without registration.
enum SolverFrameRule_e
{
    SolverFrameRule_EmptyIsUnset,
    SolverFrameRule_NumberRequired,
    SolverFrameRule_NonNegative,
    SolverFrameRule_Fallback,
    SolverFrameRule_ComboIndex
};
} // namespace

void TestSolverDataDockFrame::valueRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("text");
    // False means that the rule refuses the text. The value column of such a row is only filler,
    // because the comparison is skipped for it.
    QTest::addColumn<bool>("written");
    QTest::addColumn<double>("value");

    // 999999 is the number that stands for an unset value, so an emptied field is a valid entry
    // that stores this marker and not an error.
    QTest::newRow("empty is unset: empty") << int(SolverFrameRule_EmptyIsUnset) << "" << true << 999999.0;
    QTest::newRow("empty is unset: number") << int(SolverFrameRule_EmptyIsUnset) << "2.5" << true << 2.5;
    QTest::newRow("empty is unset: negative") << int(SolverFrameRule_EmptyIsUnset) << "-3" << true << -3.0;
    QTest::newRow("empty is unset: text") << int(SolverFrameRule_EmptyIsUnset) << "abc" << false << 0.0;
    QTest::newRow("number required: empty") << int(SolverFrameRule_NumberRequired) << "" << false << 0.0;
    QTest::newRow("number required: exponent") << int(SolverFrameRule_NumberRequired) << "1e-3" << true << 0.001;
    QTest::newRow("number required: negative") << int(SolverFrameRule_NumberRequired) << "-7" << true << -7.0;
    QTest::newRow("number required: text") << int(SolverFrameRule_NumberRequired) << "x1" << false << 0.0;
    QTest::newRow("non-negative: negative") << int(SolverFrameRule_NonNegative) << "-1" << false << 0.0;
    QTest::newRow("non-negative: zero") << int(SolverFrameRule_NonNegative) << "0" << true << 0.0;
    QTest::newRow("fallback: number") << int(SolverFrameRule_Fallback) << "1.3" << true << 1.3;
    // The fallback rule refuses nothing: empty, negative and unreadable text all turn into the
    // default of 1.4 that the test passes in, which is why these rows still count as written.
    QTest::newRow("fallback: empty") << int(SolverFrameRule_Fallback) << "" << true << 1.4;
    QTest::newRow("fallback: negative") << int(SolverFrameRule_Fallback) << "-1" << true << 1.4;
    QTest::newRow("fallback: text") << int(SolverFrameRule_Fallback) << "abc" << true << 1.4;
    // Order {4, 0, 7}, fallback 9.
    QTest::newRow("combo: first item") << int(SolverFrameRule_ComboIndex) << "0" << true << 4.0;
    QTest::newRow("combo: last item") << int(SolverFrameRule_ComboIndex) << "2" << true << 7.0;
    // -1 is the index a combo box reports when no item is selected, so it must lead to the
    // fallback and not be used as a position in the order.
    QTest::newRow("combo: cleared") << int(SolverFrameRule_ComboIndex) << "-1" << true << 9.0;
    // The order has three entries with indices 0 to 2, so 3 is the first index past its end and
    // gives the fallback 9.
    QTest::newRow("combo: past the order") << int(SolverFrameRule_ComboIndex) << "3" << true << 9.0;
}

void TestSolverDataDockFrame::valueRules()
{
    QFETCH(int, rule);
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(double, value);

    double result = 0.0;
    // Starts as true because the last two rules return their result directly and have no way to
    // refuse.
    bool accepted = true;
    switch (rule) {
    case SolverFrameRule_EmptyIsUnset:
        accepted = SolverDockValues::EmptyIsUnset(text, &result);
        break;
    case SolverFrameRule_NumberRequired:
        accepted = SolverDockValues::NumberRequired(text, false, &result);
        break;
    case SolverFrameRule_NonNegative:
        accepted = SolverDockValues::NumberRequired(text, true, &result);
        break;
    case SolverFrameRule_Fallback:
        result = SolverDockValues::FallbackToDefault(text, 1.4);
        break;
    case SolverFrameRule_ComboIndex:
        // The text column doubles as the index here: "2" becomes 2 and picks 7 from the order. The
        // result is widened to double so that it fits the shared value column.
        result = double(SolverDockValues::OrderedOr({4, 0, 7}, text.toInt(), 9));
        break;
    }
    QCOMPARE(accepted, written);
    if (written)
        QCOMPARE(result, value);
}

void TestSolverDataDockFrame::vectorRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    QTest::addColumn<DVector3D>("value");

    const DVector3D unset(999999.0, 999999.0, 999999.0);
    // Pairs each vector field with the solver key it writes. The loop below gives each of the
    // three fields the same eight texts, 24 rows in all.
    const struct
    {
        const char *field;
        const char *key;
    } fields[] = {{"m_pRefPointE", "Reference.RefPoint"},
                  {"m_pMomentsLengthE", "Reference.MomentsLength"},
                  {"m_pDynamicPressureVelocityE", "Reference.DynamicPressureVelocity"}};
    for (const auto &f : fields) {
        // Starts a row and fills its first two columns, leaving text, written and value to the
        // caller. The field name goes into the row's title because titles would otherwise repeat
        // for the three fields. The return type is spelled out since plain deduction would try to
        // copy the row, which cannot be copied.
        const auto row = [&f](const char *name) -> QTestData & { return QTest::addRow("%s, %s", f.field, name) << f.field << f.key; };
        row("commas and blanks") << "0, 0.5, 0" << true << DVector3D(0.0, 0.5, 0.0);
        row("blanks") << "0 0.5 0" << true << DVector3D(0.0, 0.5, 0.0);
        row("semicolons") << "0;0.5;0" << false << DVector3D();
        // A missing third number counts as zero, so "1 2" is stored as (1, 2, 0). Too many numbers
        // are refused instead of cut off, as the row with four shows.
        row("two numbers") << "1 2" << true << DVector3D(1.0, 2.0, 0.0);
        row("commas") << "1,2,-3" << true << DVector3D(1.0, 2.0, -3.0);
        // An empty field is accepted and puts the unset marker into all three components.
        row("empty") << "" << true << unset;
        row("four numbers") << "1 2 3 4" << false << DVector3D();
        row("words") << "a b c" << false << DVector3D();
    }
}

// Follows a vector from the typed text through the field's editingFinished to the solver, or to a
// message box if the text is refused.
void TestSolverDataDockFrame::vectorRule()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, written);
    QFETCH(DVector3D, value);

    m_dock->SetSimulation(m_shown->SimulationId());
    // No data row expects this vector, so finding it afterwards proves that a refused text left
    // the stored value alone.
    const DVector3D before(-5.0, -5.0, -5.0);
    Solver().SetDVector3D(key, before, DVector3D(999999.0, 999999.0, 999999.0));
    // Drops anything recorded so far, so the checks below count only the boxes this edit brings
    // up.
    m_environment->prompt.ClearTranscript();
    auto *edit = m_dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Typed as a user types, and left.
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, text);
    // Typing by itself does not emit this signal; it normally comes with Return or the loss of
    // focus. Emitting it by hand keeps the test independent of how focus behaves offscreen.
    emit edit->editingFinished();

    // Reads with the unset marker as default, so a key that was removed and a key that holds the
    // marker give the same answer.
    const DVector3D stored = Solver().GetDVector3D(key, DVector3D(999999.0, 999999.0, 999999.0));
    QVERIFY(stored == (written ? value : before));
    if (written) {
        QVERIFY(m_environment->prompt.Transcript().isEmpty());
        return;
    }
    // Refused: the box names the field by its label.
    QCOMPARE(m_environment->prompt.Transcript().size(), 1);
    // Swaps the last letter of the field's name to find its label: m_pRefPointE becomes
    // m_pRefPointT.
    const QLabel *label = m_dock->findChild<QLabel *>(field.chopped(1) + QLatin1Char('T'));
    QVERIFY(label);
    // simplified() folds line breaks and runs of blanks in the label into single spaces, the form
    // in which the message must begin.
    QVERIFY(m_environment->prompt.Transcript().first().text.startsWith(label->text().simplified() + QLatin1Char(':')));
}

// The last argument of the setter is the default. A value equal to it is not stored but removes
// the key, so the solver holds only what differs from its defaults.
void TestSolverDataDockFrame::editRemovesTheKeyAtItsDefault()
{
    m_dock->SetSimulation(m_shown->SimulationId());
    const QString key = QStringLiteral("Flow.Gamma");
    QVERIFY(m_dock->EditSolver([&](CSolver &solver) { solver.SetDouble(key, 1.3, 1.4); }));
    // The fallback -1 is neither the edited value nor the default, so a missing key is clearly
    // told from a stored one: 1.3 here, -1 once 1.4 has been written.
    QCOMPARE(Solver().GetDouble(key, -1.0), 1.3);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(m_dock->EditSolver([&](CSolver &solver) { solver.SetDouble(key, 1.4, 1.4); }));
    QCOMPARE(Solver().GetDouble(key, -1.0), -1.0);
    // Removing a key is a change like any other and gets its own undo step.
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    // Undo brings the edit back.
    m_simulation->Undo();
    QCOMPARE(Solver().GetDouble(key, -1.0), 1.3);
}

void TestSolverDataDockFrame::unchangedEditsLeaveNoUndoEntry()
{
    m_dock->SetSimulation(m_shown->SimulationId());
    const QString key = QStringLiteral("Numerical.Limiter");
    // Stores 7 where the default is 4, which gives the first undo step and the baseline for the
    // counts below.
    QVERIFY(m_dock->EditSolver([&](CSolver &solver) { solver.SetInt64(key, 7, 4); }));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    // The same value again.
    QVERIFY(m_dock->EditSolver([&](CSolver &solver) { solver.SetInt64(key, 7, 4); }));
    // The edit reported success although nothing changed. Its return value tells that there was a
    // solver to edit, not that the edit made a difference.
    QCOMPARE(m_simulation->GetUndoCount(), 1);

    // Changed-only: no step when the value is the stored one, one otherwise.
    const auto differs = [&](qint64 value) {
        // Captures by copy, because the returned predicate is used after this call has ended and
        // its parameter is gone. The default of 4 matches the one used by the writes, so a missing
        // key compares as the value it stands for.
        return [value, key](const CSolver &solver) { return solver.GetInt64(key, 4) != value; };
    };
    int writes = 0;
    QVERIFY(m_dock->EditSolverIfChanged(differs(7), [&](CSolver &solver) {
        ++writes;
        solver.SetInt64(key, 7, 4);
    }));
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    QVERIFY(m_dock->EditSolverIfChanged(differs(2), [&](CSolver &solver) {
        ++writes;
        solver.SetInt64(key, 2, 4);
    }));
    QCOMPARE(writes, 2);
    QCOMPARE(m_simulation->GetUndoCount(), 2);
    QCOMPARE(Solver().GetLimiter(), Q_INT64_C(2));
    // Back at zero, so none of the edits above has left a change open on the simulation.
    QCOMPARE(m_simulation->GetChangeDepth(), Q_INT64_C(0));

    // An edit refills nothing: the tool box keeps the state it was given.
    Form().m_pToolBox->setEnabled(false);
    // The tool box was disabled by hand as a marker: a refill with a simulation enables it, as
    // newAndSameSimulation checks, so finding it still disabled shows that the edit did not
    // trigger one.
    QVERIFY(m_dock->EditSolver([&](CSolver &solver) { solver.SetInt64(key, 5, 4); }));
    QVERIFY(!Form().m_pToolBox->isEnabled());
}

void TestSolverDataDockFrame::editsNeedTheSimulation()
{
    int writes = 0;
    QVERIFY(!m_dock->EditSolver([&](CSolver &) { ++writes; }));
    // The predicate says yes here, so it is the missing simulation alone that keeps the writer
    // from being called.
    QVERIFY(!m_dock->EditSolverIfChanged([](const CSolver &) { return true; }, [&](CSolver &) { ++writes; }));
    QCOMPARE(writes, 0);

    // A simulation closed under the dock is no longer edited either.
    m_dock->SetSimulation(m_shown->SimulationId());
    // Closes the simulation while the dock still holds its id. The edit has to look the simulation
    // up at the time of the call, as an id remembered earlier proves nothing.
    m_shown.reset();
    // The object went with m_shown, so the plain pointer must not be kept.
    m_simulation = nullptr;
    QVERIFY(!m_dock->EditSolver([&](CSolver &) { ++writes; }));
    QCOMPARE(writes, 0);
}

void TestSolverDataDockFrame::anotherModulesSimulationCloses()
{
    auto *foreign = new CTestKelvoSimulation;
    // The object is of the same class as the accepted one; the module id alone makes it foreign.
    // It is set before the simulation is opened, so the dock never meets it under its own module's
    // id.
    foreign->SetModuleId(3);
    KelvoFixture::CShown shownForeign(foreign, {kSolverDockViewer + 1});
    // Shown first, so that the hiding which follows can be observed at all.
    m_dock->show();
    QSignalSpy closes(m_dock.get(), &CDockWidget::SignalCloseExcept);
    m_dock->SetSimulation(shownForeign.SimulationId());
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
    // A refused simulation must not announce itself: newAndSameSimulation expects this signal once
    // for each accepted one.
    QCOMPARE(closes.count(), 0);
    QVERIFY(!m_dock->EditSolver([](CSolver &) {}));

    // A simulation that is not open is no Kelvo one either.
    m_dock->show();
    // The viewer is a real one but no open simulation has this id, so the lookup fails and the
    // dock hides as it does for a foreign module.
    m_dock->SetActiveSimulation(kSolverDockViewer, 4711);
    QVERIFY(!m_dock->isVisible());
    QVERIFY(!m_dock->IsSimulationAvailable());
}

void TestSolverDataDockFrame::newAndSameSimulation()
{
    const qint64 id = m_shown->SimulationId();
    QSignalSpy closes(m_dock.get(), &CDockWidget::SignalCloseExcept);
    PutStaleRow(Form().m_pOutputScopeTable);
    PutStaleRow(Form().m_pLogParameterTable);
    // Disabled by hand so that the refill can be seen to enable it again.
    Form().m_pToolBox->setEnabled(false);

    // A new id: stored and refilled, also while the dock is hidden.
    QVERIFY(!m_dock->isVisible());
    m_dock->SetSimulation(id);
    QCOMPARE(m_dock->GetSimulationId(), id);
    QVERIFY(m_dock->IsSimulationAvailable());
    QVERIFY(Form().m_pToolBox->isEnabled());
    QCOMPARE(closes.count(), 1);
    // The signal carries the dock itself, as the one widget to be spared by whoever reacts to it.
    QCOMPARE(closes.first().first().value<QWidget *>(), static_cast<QWidget *>(m_dock.get()));
    // The refill rebuilds the output and log tables with their scope tables.
    QVERIFY(!HoldsStaleRow(Form().m_pOutputScopeTable));
    QVERIFY(!HoldsStaleRow(Form().m_pLogParameterTable));

    // The same id through the active simulation: the scope tables first.
    PutStaleRow(Form().m_pOutputScopeTable);
    PutStaleRow(Form().m_pLogParameterTable);
    m_dock->SetActiveSimulation(kSolverDockViewer, id);
    // Setting the id the dock already has is not skipped: the signal goes out a second time and
    // the scope tables are rebuilt again.
    QCOMPARE(closes.count(), 2);
    QVERIFY(!HoldsStaleRow(Form().m_pOutputScopeTable));
    QVERIFY(!HoldsStaleRow(Form().m_pLogParameterTable));
    QCOMPARE(m_dock->GetSimulationId(), id);
}

void TestSolverDataDockFrame::deletedScopeItems_data()
{
    QTest::addColumn<qint64>("mask");
    QTest::addColumn<bool>("sameSimulation");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("zone") << Q_INT64_C(128) << true << true << true;
    QTest::newRow("body") << Q_INT64_C(256) << true << true << true;
    QTest::newRow("formation") << Q_INT64_C(512) << true << true << true;
    // 384 is 128 + 256, the zone and body bits together. It must not cause a rebuild, so the mask
    // has to be compared as a whole; testing single bits would wrongly accept it.
    QTest::newRow("zone and body bits") << Q_INT64_C(384) << true << true << false;
    QTest::newRow("grid surface") << Q_INT64_C(1) << true << true << false;
    // The last two rows use a mask that does rebuild elsewhere and change one condition each, so
    // they show that the simulation id and the visibility are checked in their own right.
    QTest::newRow("zone of another simulation") << Q_INT64_C(128) << false << true << false;
    QTest::newRow("zone while hidden") << Q_INT64_C(128) << true << false << false;
}

void TestSolverDataDockFrame::deletedScopeItems()
{
    QFETCH(qint64, mask);
    QFETCH(bool, sameSimulation);
    QFETCH(bool, visible);
    QFETCH(bool, rebuilt);

    const qint64 id = m_shown->SimulationId();
    m_dock->SetSimulation(id);
    m_dock->setVisible(visible);
    // The markers go in after the simulation is set and the dock is shown, because setting the
    // simulation already rebuilds both tables. Whatever removes them now is the slot under test.
    PutStaleRow(Form().m_pOutputScopeTable);
    PutStaleRow(Form().m_pLogParameterTable);
    // Adding 100 gives an id other than the dock's own. The object lives on the stack, so the slot
    // may look at it only during the call.
    CSolverFrameSelectable deleted(mask, sameSimulation ? id : id + 100);
    m_dock->SlotSelectableDeleted(&deleted);
    QCOMPARE(!HoldsStaleRow(Form().m_pOutputScopeTable), rebuilt);
    QCOMPARE(!HoldsStaleRow(Form().m_pLogParameterTable), rebuilt);
}

void TestSolverDataDockFrame::turbulenceSwitch()
{
    m_dock->SetSimulation(m_shown->SimulationId());
    m_dock->show();
    // Saved as bytes for a comparison of the whole solver: the switch is kept with the simulation
    // but must not touch solver data or the undo list.
    const QByteArray solverBefore = Solver().Save();
    const QList<QWidget *> advanced = {Form().m_pCompressCorrectionCB, Form().m_pRealizeRSMT, Form().m_pRealizeRSMCB,
                                       Form().m_pTurbLimiterT, Form().m_pTurbLimiterCB};

    // click() toggles the button and emits clicked, so the slot runs through the same connection
    // as for a user.
    Form().m_pAdvanceTurbCB->click();
    QVERIFY(Form().m_pAdvanceTurbCB->isChecked());
    QVERIFY(IsAdvanceButtonOn(*m_simulation, AdvanceButton_Turbulence));
    // The switches are stored separately; turning on one must leave the others as they were.
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, AdvanceButton_Numerical));
    QCOMPARE(Solver().Save(), solverBefore);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(Form().m_pAdvanceTurbLabel->text(), QStringLiteral("On"));
    for (QWidget *widget : advanced)
        QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));

    Form().m_pAdvanceTurbCB->click();
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, AdvanceButton_Turbulence));
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(Form().m_pAdvanceTurbLabel->text(), QStringLiteral("Off"));
    for (QWidget *widget : advanced)
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));

    // Without a simulation the switch still shows and hides.
    m_dock->on_m_pCloseB_clicked();
    m_dock->on_m_pAdvanceTurbCB_clicked(true);
    // Closing made the dock forget the simulation, yet m_shown still keeps it open, so the test
    // can check that the direct slot call did not reach it.
    QVERIFY(!IsAdvanceButtonOn(*m_simulation, AdvanceButton_Turbulence));
    QCOMPARE(Form().m_pAdvanceTurbLabel->text(), QStringLiteral("On"));
    QVERIFY(!Form().m_pTurbLimiterCB->isHidden());
}

// With no simulation the refresh must clear what the last one left behind and lock the pages, so
// that no edit starts without a solver.
void TestSolverDataDockFrame::refreshWithoutSimulationEmptiesTheTables()
{
    const QList<QTableWidget *> tables = m_dock->findChildren<QTableWidget *>();
    for (QTableWidget *table : tables) {
        // This table is skipped here and below, since its six rows come from construction and must
        // survive the refresh.
        if (table != Form().m_pSuitabilityFunctionTable)
            PutStaleRow(table);
    }
    // Hidden, the refresh waits.
    m_dock->SlotRefreshAll();
    QVERIFY(HoldsStaleRow(Form().m_pMFCFLTable));
    QVERIFY(Form().m_pToolBox->isEnabled());

    m_dock->show();
    m_dock->SlotRefreshAll();
    for (QTableWidget *table : tables) {
        if (table != Form().m_pSuitabilityFunctionTable)
            QVERIFY2(table->rowCount() == 0, qPrintable(table->objectName()));
    }
    QCOMPARE(Form().m_pSuitabilityFunctionTable->rowCount(), 6);
    QVERIFY(!Form().m_pToolBox->isEnabled());
    // The flag must be lowered on this path too, where there is no simulation to read from.
    QVERIFY(!m_dock->IsRefreshing());

    // With a simulation the pages are open again.
    m_dock->SetSimulation(m_shown->SimulationId());
    QVERIFY(Form().m_pToolBox->isEnabled());
}

void TestSolverDataDockFrame::closeForgetsTheSimulation()
{
    CSolverFrameQuitWindow window;
    // Registered as the main window so that a quit would reach it and be counted.
    CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    m_dock->SetSimulation(m_shown->SimulationId());
    m_dock->show();
    Form().m_pCloseB->click();
    QCOMPARE(m_dock->GetSimulationId(), Q_INT64_C(-1));
    QVERIFY(!m_dock->isVisible());
    // In the normal mode Close hides the dock and forgets the simulation, but the program goes on;
    // standAloneMode expects one shutdown at the same point.
    QCOMPARE(window.shutdowns, 0);
    QVERIFY(!m_dock->EditSolver([](CSolver &) {}));
    // Comes last, because quitting asks the registered window to shut down and would spoil the
    // count checked above.
    CWidgetManager::Instance()->Quit(false);
}

void TestSolverDataDockFrame::standAloneMode()
{
    CSolverFrameQuitWindow window;
    CWidgetManager::Instance()->RegisterWidget(&window, CWidgetManager::Widget_MainWindow);
    m_dock->PrepareStandAlone();
    QVERIFY(m_dock->GetFlagA());
    const QToolBox *toolBox = Form().m_pToolBox;
    // Thirteen pages less Output and Log. Taking a page out of a tool box does not delete its
    // widget, so the form's pointers to the two can still be used in the next checks.
    QCOMPARE(toolBox->count(), 11);
    QCOMPARE(toolBox->indexOf(Form().m_pOutput), -1);
    QCOMPARE(toolBox->indexOf(Form().m_pLog), -1);
    // Reference Values moves up from index 11 to 9, since the two removed pages stood right before
    // it. Code that addresses pages by a fixed index would be off by two in this mode.
    QCOMPARE(toolBox->widget(9), static_cast<QWidget *>(Form().m_pReferenceValues));
    for (QWidget *hidden :
         {static_cast<QWidget *>(Form().m_pMCGPresetT), static_cast<QWidget *>(Form().m_pMCGPresetCB),
          static_cast<QWidget *>(Form().m_pDisableChemicalKineticsCB), static_cast<QWidget *>(Form().m_pReactionsFileT),
          static_cast<QWidget *>(Form().m_pReactionsFileE), static_cast<QWidget *>(Form().m_pReactionsFileB),
          static_cast<QWidget *>(Form().m_pDominantComponentT), static_cast<QWidget *>(Form().m_pDominantComponentE),
          static_cast<QWidget *>(Form().m_pComponentsTable), static_cast<QWidget *>(Form().m_pSetDefaultFractionB),
          static_cast<QWidget *>(Form().m_pRemoveComponentB), static_cast<QWidget *>(Form().m_pAddComponentB)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // Only part of the chemistry page is hidden; the choice of kinetics stays.
    QVERIFY(!Form().m_pChemicalKineticsCB->isHidden());
    // A second call finds the pages gone and changes nothing.
    m_dock->PrepareStandAlone();
    QCOMPARE(toolBox->count(), 11);

    m_dock->show();
    // There is no viewer in this mode, hence -1, and the dock must accept the simulation all the
    // same.
    m_dock->SetActiveSimulation(-1, m_shown->SimulationId());
    QCOMPARE(m_dock->GetSimulationId(), m_shown->SimulationId());
    // Nothing edited since the last save: Close asks nothing.
    m_simulation->SetSavedBytes(m_simulation->Save());
    Form().m_pCloseB->click();
    QCOMPARE(window.shutdowns, 1);
    QCOMPARE(m_dock->GetSimulationId(), Q_INT64_C(-1));
    QVERIFY(!m_dock->isVisible());
}

void TestSolverDataDockFrame::moduleMakesTheDock()
{
    const std::unique_ptr<CDockWidget> dock = MakeKelvoDock(KelvoDock_Solver);
    // The factory returns the base type. The cast gives null for any other dock class, and the
    // pointer stays valid only as long as the owning one above it.
    auto *solverDock = qobject_cast<CSolverDataDock *>(dock.get());
    QVERIFY(solverDock);
    // Object name and class name have to agree, so that a dock can be matched with the module's
    // own name for it.
    QCOMPARE(solverDock->objectName(), QString::fromLatin1(KelvoDockClassName(KelvoDock_Solver)));
    QCOMPARE(solverDock->windowTitle(), QStringLiteral("Solver"));
}

// Supplies main() with an application object, which widgets need before they can be created. The
// moc include after it is required because the test class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(TestSolverDataDockFrame)
#include "tst_solverdatadockframe.moc"
