// The Turbulence Model page of the Kelvo solver dock offscreen on a Kelvo
// simulation: the hybrid list the model offers, what the slots store and
// undo, and the rule table deciding which rows are enabled.

#include "solverdockbench.h"

#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/model/solver.h"
#include "ui_solverdatadock.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace
{
// Viewer id passed to the bench in init(); no test here compares anything against it.
const qint64 kTurbulenceDockViewer = 73;

// Turbulence model items: "TNT", "SST", "SST ƔRT", "SA", "RSM", "EARSM".
enum ETurbulenceDockModelItem
{
    // These are row numbers of the model combo box, passed to the slot as they stand. The solver
    // stores other numbers for some of them: SST is row 1 but is stored as 2, while TNT is 0 in
    // both.
    TurbItem_TNT = 0,
    TurbItem_SST = 1,
    TurbItem_SSTGamma = 2,
    TurbItem_SA = 3,
    TurbItem_RSM = 4,
    TurbItem_EARSM = 5
};

// Returns the texts in row order, so comparing with a literal list checks number, order and
// wording of the entries at once.
QStringList TurbulenceComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// Sees the refresh flag.
class CTurbulenceDockProbe : public CSolverDataDock
{
public:
    // True while the dock fills its own widgets, when signals from those widgets must not be
    // stored as user edits.
    bool IsRefreshing() const { return m_refreshing; }
    // Lets a test put the dock into the middle of a refresh without running one.
    void SetRefreshing(bool refreshing) { m_refreshing = refreshing; }
};
} // namespace

// The tests change the dock in two ways. Calling a slot hands it a row number directly, whatever
// row the combo box shows. Calling setCurrentIndex goes through the widget's signal, and Qt emits
// that only if the row really changes. Results are then read from the solver, from the enabled
// state of the widgets and from the undo count of the simulation.
class TestSolverDockTurbulence : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nonTurbulentSetsDisableThePage_data();
    void nonTurbulentSetsDisableThePage();
    void modelChangeRefillsTheHybridList();
    void hybridRefillWritesOnlyTheSelection();
    void modelRules_data();
    void modelRules();
    void fkRows();
    void gisWallDistance();
    void orderAndScheme();
    void percentSpinBoxes_data();
    void percentSpinBoxes();
    void listsWithDefaults();
    void fkValueWritesOnlyChanges();

private:
    // Looks the form up through the bench on each call, so it can only be used between init() and
    // cleanup().
    Ui_CSolverDataDock &Form() { return m_bench->GetDock().Form(); }
    CSolver &Solver() { return m_simulation->GetSolver(); }
    // Each test calls this before its first slot call or check on the form.
    void Point() { m_bench->Point(); }

    // Declared as the owner; the two raw pointers below only refer to objects reached through it
    // and are valid as long as it lives.
    std::unique_ptr<KelvoFixture::CSolverDockBench<CTurbulenceDockProbe>> m_bench;
    CTestKelvoSimulation *m_simulation = nullptr;
    CTurbulenceDockProbe *m_dock = nullptr;
};

// Qt Test runs this before every test function and again for every data row, so each one starts
// with a new simulation. That is why the tests can compare undo counts with fixed numbers.
void TestSolverDockTurbulence::init()
{
    m_bench = std::make_unique<KelvoFixture::CSolverDockBench<CTurbulenceDockProbe>>(kTurbulenceDockViewer);
    m_simulation = &m_bench->GetSimulation();
    m_dock = &m_bench->GetDock();
}

// Runs after a failed test too. The borrowed pointers are cleared before the bench they point into
// goes away.
void TestSolverDockTurbulence::cleanup()
{
    m_dock = nullptr;
    m_simulation = nullptr;
    m_bench.reset();
}

// Both values are rows of the equation set box. Row 2, used in the test body, is the one under
// which the page is enabled.
void TestSolverDockTurbulence::nonTurbulentSetsDisableThePage_data()
{
    QTest::addColumn<int>("equationSet");
    QTest::newRow("Inviscid") << 0;
    QTest::newRow("Laminar") << 1;
}

void TestSolverDockTurbulence::nonTurbulentSetsDisableThePage()
{
    QFETCH(int, equationSet);
    Point();
    // Every row enabled first: SST with PANS, constant fK, a shield and its
    // wall distance, second order and DDADII.
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    // Row 3 of SST's hybrid list is PANS. The row only means this because the model was chosen
    // first.
    m_dock->on_m_pHybridModelCB_currentIndexChanged(3);
    m_dock->on_m_pFkMethodCB_currentIndexChanged(0);
    m_dock->on_m_pGISShieldCB_currentIndexChanged(1);
    m_dock->on_m_pGISWallDistanceCB_clicked(true);
    m_dock->on_m_pTurbOrderCB_currentIndexChanged(1);
    m_dock->on_m_pTurbSchemeCB_currentIndexChanged(4);
    // These two checks show that the deepest dependent rows really are on beforehand. Without them
    // the later test for disabled rows could pass on a page that had never been enabled.
    m_dock->on_m_pEquationSetCB_currentIndexChanged(2);
    QVERIFY(Form().m_pGISWallDistanceE->isEnabled());
    QVERIFY(Form().m_pFkValueE->isEnabled());

    m_dock->on_m_pEquationSetCB_currentIndexChanged(equationSet);
    // The search is recursive and also returns the unnamed or Qt-named widgets inside spin boxes
    // and combo boxes, which the "m_p" prefix test below skips.
    const QList<QWidget *> page = Form().m_pTurbulenceModel->findChildren<QWidget *>();
    // The convection Jacobian and the turbulence advance rows do not depend on the equation set.
    const QStringList stayEnabled = {"m_pTurbConvectionJacobianT", "m_pTurbConvectionJacobianCB", "m_pAdvanceTurbT",
                                     "m_pAdvanceTurbLabel", "m_pAdvanceTurbCB"};
    int checked = 0;
    for (QWidget *widget : page) {
        const QString name = widget->objectName();
        if (!name.startsWith(QLatin1String("m_p")))
            continue;
        ++checked;
        // The comparison works both ways: a listed widget must be enabled and an unlisted one
        // disabled. Disabling the whole page would fail here, because in Qt a child of a disabled
        // widget is disabled as well.
        QVERIFY2(widget->isEnabled() == stayEnabled.contains(name), qPrintable(name));
    }
    // Keeps the loop from passing without having tested anything, as it would if the prefix or the
    // page container changed.
    QVERIFY(checked > 30);
    // And the gradient estimation of the scheme page.
    QVERIFY(!Form().m_pTurbGradientEstimationT->isEnabled());
}

void TestSolverDockTurbulence::modelChangeRefillsTheHybridList()
{
    Point();
    // The refill shows the stored model's list; SST's is another one.
    QVERIFY(TurbulenceComboItems(Form().m_pHybridModelCB) != (QStringList{"None", "DDES", "IDDES", "PANS"}));
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    QCOMPARE(TurbulenceComboItems(Form().m_pHybridModelCB), (QStringList{"None", "DDES", "IDDES", "PANS"}));
    // Goes through the widget so that the dock's own connection stores the choice. Row 3 is stored
    // as 4, so row and stored number must not be mixed up.
    Form().m_pHybridModelCB->setCurrentIndex(3);
    QCOMPARE(Solver().GetHybridModel(), Q_INT64_C(4));
    // Taken after the setup, so that the next model change can be counted by itself.
    const int undos = m_simulation->GetUndoCount();

    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_TNT);
    QCOMPARE(TurbulenceComboItems(Form().m_pHybridModelCB), (QStringList{"None", "XLES"}));
    QCOMPARE(Form().m_pHybridModelCB->currentIndex(), 0);
    // Reading with -1 as the fallback shows that the key is gone: the first entries, "None" and
    // "TNT", are stored by removing their keys, not by writing 0.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Turb.HybridModel"), -1), Q_INT64_C(-1));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Turb.TurbModel"), -1), Q_INT64_C(-1));
    // One entry for the model and its hybrid model.
    QCOMPARE(m_simulation->GetUndoCount(), undos + 1);
    // The model change and the reset of the hybrid model are grouped; a depth of 0 shows that the
    // group was closed again, and the flag below that the refresh has ended.
    QCOMPARE(m_simulation->GetChangeDepth(), Q_INT64_C(0));
    QVERIFY(!m_dock->IsRefreshing());

    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    QCOMPARE(TurbulenceComboItems(Form().m_pHybridModelCB), (QStringList{"None", "DDES", "IDDES", "PANS"}));
    QCOMPARE(Form().m_pHybridModelCB->currentIndex(), 0);
    QCOMPARE(Solver().GetHybridModel(), Q_INT64_C(0));

    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SA);
    QCOMPARE(TurbulenceComboItems(Form().m_pHybridModelCB), QStringList{"None"});

    // Undo twice: back to SST with PANS in one step.
    m_simulation->Undo();
    m_simulation->Undo();
    QCOMPARE(Solver().GetTurbModel(), Q_INT64_C(0));
    // Before the undos the models were SST with PANS, TNT, SST, SA. The first undo leaves SST, the
    // second TNT (stored 0), and this third one brings back SST (stored 2) together with PANS
    // (stored 4), since both were changed in one step.
    m_simulation->Undo();
    QCOMPARE(Solver().GetTurbModel(), Q_INT64_C(2));
    QCOMPARE(Solver().GetHybridModel(), Q_INT64_C(4));

    // A hybrid model the new list keeps survives.
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    // The stored 4 is on SST's list, so choosing SST selects its row instead of falling back to
    // "None".
    QCOMPARE(Form().m_pHybridModelCB->currentText(), QStringLiteral("PANS"));
    QCOMPARE(Solver().GetHybridModel(), Q_INT64_C(4));
}

void TestSolverDockTurbulence::hybridRefillWritesOnlyTheSelection()
{
    Point();
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    // Written to the solver directly, past the dock. TNT's list has no entry for 3, so the next
    // model change has to reset it.
    Solver().SetInt64(QStringLiteral("Turb.HybridModel"), 3, 0);
    QList<bool> refreshingDuringSignals;
    // Connected only after the setup, so that just the signals of the TNT refill are recorded.
    // Each entry is the refresh flag at the moment the combo box reported a new row.
    connect(Form().m_pHybridModelCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [&](int) { refreshingDuringSignals.append(m_dock->IsRefreshing()); });
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_TNT);
    // Needed before the next check, since an empty list contains no false either.
    QVERIFY(!refreshingDuringSignals.isEmpty());
    // Clearing and filling a combo box moves its current row. With the flag unset at any of these
    // signals, a passing row could be stored as if the user had picked it.
    QVERIFY(!refreshingDuringSignals.contains(false));
    QCOMPARE(Solver().GetHybridModel(), Q_INT64_C(0));

    // The slot puts the flag back as it found it: a refill stays guarded.
    m_dock->SetRefreshing(true);
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    QVERIFY(m_dock->IsRefreshing());
    // With the flag set the slot stores nothing, so the model is still TNT's 0 although SST was
    // passed, and the flag is still set afterwards.
    QCOMPARE(Solver().GetTurbModel(), Q_INT64_C(0));
    m_dock->SetRefreshing(false);
}

// The first two columns are rows to choose, the other six the expected enabled states. The hybrid
// row counts within the list of its own model, so 1 means XLES for TNT but DDES for SST.
void TestSolverDockTurbulence::modelRules_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("hybrid");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<bool>("mixLayer");
    QTest::addColumn<bool>("viscosity");
    QTest::addColumn<bool>("realize");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("fk");
    // The table shows compressibility correction only for plain TNT and SST, the mixing layer only
    // for SA, viscosity for all but SA, realizability only for RSM, the filter rows with a hybrid
    // model, and fK only with PANS.
    QTest::newRow("TNT") << int(TurbItem_TNT) << 0 << true << false << true << false << false << false;
    QTest::newRow("TNT XLES") << int(TurbItem_TNT) << 1 << false << false << true << false << true << false;
    QTest::newRow("SST") << int(TurbItem_SST) << 0 << true << false << true << false << false << false;
    QTest::newRow("SST DDES") << int(TurbItem_SST) << 1 << false << false << true << false << true << false;
    QTest::newRow("SST PANS") << int(TurbItem_SST) << 3 << false << false << true << false << true << true;
    QTest::newRow("SST gamma") << int(TurbItem_SSTGamma) << 0 << false << false << true << false << false << false;
    QTest::newRow("SA") << int(TurbItem_SA) << 0 << false << true << false << false << false << false;
    QTest::newRow("RSM") << int(TurbItem_RSM) << 0 << false << false << true << true << false << false;
    QTest::newRow("EARSM") << int(TurbItem_EARSM) << 0 << false << false << true << false << false << false;
}

void TestSolverDockTurbulence::modelRules()
{
    QFETCH(int, model);
    QFETCH(int, hybrid);
    QFETCH(bool, compress);
    QFETCH(bool, mixLayer);
    QFETCH(bool, viscosity);
    QFETCH(bool, realize);
    QFETCH(bool, filter);
    QFETCH(bool, fk);
    Point();
    // Moves to a different model first, so that the next call is a real change even for the model
    // the simulation starts with. RSM serves for this, and SA when RSM itself is tested.
    m_dock->on_m_pTurbModelCB_currentIndexChanged(model == TurbItem_RSM ? TurbItem_SA : TurbItem_RSM);
    m_dock->on_m_pTurbModelCB_currentIndexChanged(model);
    // Must follow the model change, because row 3 exists only in SST's list. For row 0 nothing
    // changes and no signal is sent, so the states below are those the model slot left.
    Form().m_pHybridModelCB->setCurrentIndex(hybrid);
    const Ui_CSolverDataDock &f = Form();
    QCOMPARE(f.m_pCompressCorrectionCB->isEnabled(), compress);
    QCOMPARE(f.m_pMixLayerCorrectionCB->isEnabled(), mixLayer);
    QCOMPARE(f.m_pTurbViscousityE->isEnabled(), viscosity);
    QCOMPARE(f.m_pTurbViscousityT->isEnabled(), viscosity);
    QCOMPARE(f.m_pRealizeRSMCB->isEnabled(), realize);
    QCOMPARE(f.m_pSGSLengthCB->isEnabled(), filter);
    QCOMPARE(f.m_pGISShieldCB->isEnabled(), filter);
    QCOMPARE(f.m_pFkMethodCB->isEnabled(), fk);
    QCOMPARE(f.m_pFkMethodT->isEnabled(), fk);
    // The remaining rows are expected to be enabled for every model in the table.
    QVERIFY(f.m_pTurbSchemeCB->isEnabled());
    QVERIFY(f.m_pTurbIntensityE->isEnabled());
    QVERIFY(f.m_pTurbGradientEstimationT->isEnabled());
    QVERIFY(f.m_pTurbLHSCB->isEnabled());
}

// The fK value row needs two things at once, PANS as hybrid model and row 0 as method; the method
// row needs PANS alone. The test takes away one condition at a time.
void TestSolverDockTurbulence::fkRows()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_SST);
    f.m_pHybridModelCB->setCurrentIndex(3);
    // The default method is "G & H".
    QVERIFY(f.m_pFkMethodCB->isEnabled());
    QVERIFY(!f.m_pFkValueE->isEnabled());
    m_dock->on_m_pFkMethodCB_currentIndexChanged(0);
    QCOMPARE(Solver().GetFkMethod(), Q_INT64_C(0));
    QVERIFY(f.m_pFkValueE->isEnabled());
    QVERIFY(f.m_pFkValueT->isEnabled());
    m_dock->on_m_pFkMethodCB_currentIndexChanged(2);
    QVERIFY(!f.m_pFkValueE->isEnabled());
    // The method is set back to row 0 before PANS is left, so that the value row can go off only
    // because of the hybrid model.
    m_dock->on_m_pFkMethodCB_currentIndexChanged(0);
    // Leaving PANS disables both rows, the fK method stays stored.
    f.m_pHybridModelCB->setCurrentIndex(1);
    QVERIFY(!f.m_pFkMethodCB->isEnabled());
    QVERIFY(!f.m_pFkValueE->isEnabled());
    QCOMPARE(Solver().GetFkMethod(), Q_INT64_C(0));
    // The fK method alone keeps it off without PANS.
    m_dock->on_m_pFkMethodCB_currentIndexChanged(0);
    QVERIFY(!f.m_pFkValueE->isEnabled());
}

// The rows form a chain: a hybrid model enables the shield, a shield enables the wall distance
// check box, and the checked box enables the value field. Each link is tested going forwards, then
// the first and the shield are taken away.
void TestSolverDockTurbulence::gisWallDistance()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    m_dock->on_m_pTurbModelCB_currentIndexChanged(TurbItem_TNT);
    f.m_pHybridModelCB->setCurrentIndex(1);
    QVERIFY(!f.m_pGISWallDistanceCB->isEnabled());
    m_dock->on_m_pGISShieldCB_currentIndexChanged(2);
    QCOMPARE(Solver().GetGISShield(), Q_INT64_C(2));
    QVERIFY(f.m_pGISWallDistanceCB->isEnabled());
    QVERIFY(!f.m_pGISWallDistanceE->isEnabled());
    m_dock->on_m_pGISWallDistanceCB_clicked(true);
    QVERIFY(Solver().GetGISWallDistanceShield());
    QVERIFY(f.m_pGISWallDistanceE->isEnabled());
    f.m_pGISWallDistanceE->setText(QStringLiteral("0.25"));
    // Emitted by hand, because setText does not finish an edit and the slot stores the value only
    // on this signal.
    emit f.m_pGISWallDistanceE->editingFinished();
    QCOMPARE(Solver().GetGISWallDistanceValue(), 0.25);
    // Without a hybrid model every GIS row goes off; the values stay.
    f.m_pHybridModelCB->setCurrentIndex(0);
    QVERIFY(!f.m_pGISShieldCB->isEnabled());
    QVERIFY(!f.m_pGISWallDistanceCB->isEnabled());
    QVERIFY(!f.m_pGISWallDistanceE->isEnabled());
    QVERIFY(Solver().GetGISWallDistanceShield());
    f.m_pHybridModelCB->setCurrentIndex(1);
    // Choosing the hybrid model again is enough to enable the value field: the shield and the
    // check mark were kept while their rows were disabled.
    QVERIFY(f.m_pGISWallDistanceE->isEnabled());
    m_dock->on_m_pGISShieldCB_currentIndexChanged(0);
    QVERIFY(!f.m_pGISWallDistanceE->isEnabled());
    // Row 0 of the shield is stored by removing the key.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Turb.GISShield"), -1), Q_INT64_C(-1));
}

// The limiter row follows the order (off for row 0, on for row 3) and the sub-iteration row
// follows the scheme (on for row 4, off for row 3).
void TestSolverDockTurbulence::orderAndScheme()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    m_dock->on_m_pTurbOrderCB_currentIndexChanged(3);
    QCOMPARE(Solver().GetTurbOrder(), Q_INT64_C(3));
    QVERIFY(f.m_pTurbLimiterCB->isEnabled());
    m_dock->on_m_pTurbOrderCB_currentIndexChanged(0);
    QVERIFY(!f.m_pTurbLimiterCB->isEnabled());
    QVERIFY(!f.m_pTurbLimiterT->isEnabled());
    m_dock->on_m_pTurbSchemeCB_currentIndexChanged(4);
    QCOMPARE(Solver().GetTurbScheme(), Q_INT64_C(4));
    QVERIFY(f.m_pTurbSubIterE->isEnabled());
    m_dock->on_m_pTurbSchemeCB_currentIndexChanged(3);
    QVERIFY(!f.m_pTurbSubIterE->isEnabled());
    m_dock->on_m_pTurbLimiterCB_currentIndexChanged(4);
    // Row 4 of the limiter is stored as 5. The slot stores it although the row is disabled at this
    // point, as enabling affects only the widgets.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Turb.TurbLimiter"), -1), Q_INT64_C(5));
    // A disabled spin box still reports changes made from code, so the value arrives in the
    // solver.
    f.m_pTurbSubIterE->setValue(7);
    QCOMPARE(Solver().GetTurbSubIterAmount(), Q_INT64_C(7));
}

void TestSolverDockTurbulence::percentSpinBoxes_data()
{
    QTest::addColumn<QString>("spinBox");
    QTest::addColumn<QString>("key");
    QTest::newRow("viscosity") << "m_pTurbViscousityE" << "Turb.TurbViscousity";
    QTest::newRow("intensity") << "m_pTurbIntensityE" << "Turb.TurbIntensity";
}

void TestSolverDockTurbulence::percentSpinBoxes()
{
    QFETCH(QString, spinBox);
    QFETCH(QString, key);
    Point();
    auto *box = m_dock->findChild<QDoubleSpinBox *>(spinBox);
    QVERIFY(box);
    // With nothing stored the box stands at -0.01, one step of two decimals below zero. This
    // leaves 0.00 free as a value the user can really choose.
    QCOMPARE(box->value(), -0.01);
    box->setValue(5.0);
    QCOMPARE(Solver().GetDouble(key, -1.0), 5.0);
    box->setValue(0.0);
    // Zero must be stored as a number; the fallback of -1 would show up here if the key had been
    // removed.
    QCOMPARE(Solver().GetDouble(key, -1.0), 0.0);
    QCOMPARE(box->text(), QStringLiteral("0.00 %"));
    // At its minimum the box shows "Default" in place of a number, and the slot removes the key.
    box->setValue(box->minimum());
    QCOMPARE(box->text(), QStringLiteral("Default"));
    QCOMPARE(Solver().GetDouble(key, -1.0), -1.0);
    // One step for each of the three values set above: 5, 0 and the default.
    QCOMPARE(m_simulation->GetUndoCount(), 3);
}

void TestSolverDockTurbulence::listsWithDefaults()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    const QString jacobian = QStringLiteral("Turb.ConvectionJacobian");
    QCOMPARE(TurbulenceComboItems(f.m_pTurbConvectionJacobianCB), (QStringList{"Default", "2021"}));
    f.m_pTurbConvectionJacobianCB->setCurrentIndex(1);
    // "Default" takes up row 0 without being stored, so row 1 is stored as 0.
    QCOMPARE(Solver().GetInt64(jacobian, -1), Q_INT64_C(0));
    f.m_pTurbConvectionJacobianCB->setCurrentIndex(0);
    QCOMPARE(Solver().GetInt64(jacobian, -1), Q_INT64_C(-1));

    const QString length = QStringLiteral("Turb.SGSLength");
    QCOMPARE(f.m_pSGSLengthCB->itemText(0), QStringLiteral("SLA"));
    m_dock->on_m_pSGSLengthCB_currentIndexChanged(0);
    // The list is not in the order of the stored numbers: row 0 is stored as 4, while the default
    // is "Volume" in row 4, whose choice removes the key.
    QCOMPARE(Solver().GetInt64(length, -1), Q_INT64_C(4));
    m_dock->on_m_pSGSLengthCB_currentIndexChanged(4);
    QCOMPARE(f.m_pSGSLengthCB->itemText(4), QStringLiteral("Volume"));
    QCOMPARE(Solver().GetInt64(length, -1), Q_INT64_C(-1));
    // A list being cleared stores the first entry.
    m_dock->on_m_pSGSLengthCB_currentIndexChanged(-1);
    QCOMPARE(Solver().GetInt64(length, -1), Q_INT64_C(4));

    m_dock->on_m_pRealizeRSMCB_currentIndexChanged(2);
    QCOMPARE(Solver().GetRealizeRSM(), Q_INT64_C(2));
    m_dock->on_m_pCompressCorrectionCB_clicked(true);
    // In the rule table no model enables both corrections, yet both are stored here: the slots do
    // not ask whether their row is enabled.
    m_dock->on_m_pMixLayerCorrectionCB_clicked(true);
    QVERIFY(Solver().GetBool(QStringLiteral("Turb.CompressCorrection"), false));
    QVERIFY(Solver().GetBool(QStringLiteral("Turb.MixLayerCorrection"), false));
}

void TestSolverDockTurbulence::fkValueWritesOnlyChanges()
{
    Point();
    const Ui_CSolverDataDock &f = Form();
    f.m_pFkValueE->setText(QStringLiteral("0.4"));
    emit f.m_pFkValueE->editingFinished();
    QCOMPARE(Solver().GetFkValue(), 0.4);
    QCOMPARE(m_simulation->GetUndoCount(), 1);
    // Finishing again with the same text, or with text that is not a number, neither changes the
    // value nor adds an undo step.
    emit f.m_pFkValueE->editingFinished();
    f.m_pFkValueE->setText(QStringLiteral("x"));
    emit f.m_pFkValueE->editingFinished();
    QCOMPARE(Solver().GetFkValue(), 0.4);
    // An empty field is not treated like unreadable text: it removes the key. This is the second
    // and last step counted below.
    f.m_pFkValueE->clear();
    emit f.m_pFkValueE->editingFinished();
    QCOMPARE(Solver().GetDouble(QStringLiteral("Turb.FkValue"), -1.0), -1.0);
    QCOMPARE(m_simulation->GetUndoCount(), 2);
}

QTEST_MAIN(TestSolverDockTurbulence)
#include "tst_solverdockturbulence.moc"
