// The solver dock's Chimera page offscreen on a Kelvo simulation: the keys
// its widgets store, the values that leave the record alone, the rows shown
// by the advanced options and the overlap switches, and the exact wall
// distance of the Turbulence Model page.

#include "solverdockfixture.h"

#include "modules/kelvo/model/advancebutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using SolverDockFixture::Choose;
using SolverDockFixture::ClickTo;
using SolverDockFixture::Finish;
using SolverDockFixture::HasKey;

namespace
{
// Reads the texts in index order, so comparing the result with an expected list pins both the
// wording and the position of each entry. The position matters because the combo tests expect the
// index itself in the record.
QStringList ChimeraTestItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// Passing false is not the negation of passing true: it asks that every widget in the group be
// hidden. A group with some widgets hidden and some shown fails both ways, so a label that loses
// step with its field is caught. The test reads isHidden() because isVisible() would also depend
// on whether the parents are on screen.
bool ChimeraTestAllShown(std::initializer_list<QWidget *> widgets, bool shown)
{
    return std::all_of(widgets.begin(), widgets.end(), [shown](QWidget *w) { return w->isHidden() != shown; });
}
} // namespace

// Qt Test runs the private slots one after another and feeds each slot from the function of the
// same name ending in _data, once per row. A dock state set by one row therefore never has to be
// undone for the next, since init() and cleanup() surround each run.
class TestSolverDockChimera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switches_data();
    void switches();
    void combosStoreTheirIndex_data();
    void combosStoreTheirIndex();
    void priorityLists();
    void layers();
    void minimumPointsAndLeafSize();
    void suitabilityWeights_data();
    void suitabilityWeights();
    void tolerances_data();
    void tolerances();
    void overlapMinimizationRows();
    void forceOverlapRows();
    void cuttingAlgorithmKeepsTheLeafSizeRule();
    void exactWallDistance();

private:
    // Holds the dock, the simulation and the undo count for one run. Each run builds a new one,
    // which is why the tests can compare the undo count with absolute numbers.
    std::unique_ptr<SolverDockFixture::CBench> m_bench;
    Ui_CSolverDataDock &Form() { return m_bench->Form(); }
    CSolver &Solver() { return m_bench->Solver(); }
    // Sets the state on the simulation, not through a widget. The tests that call it operate a
    // widget of the page before they check the rows again.
    void SetAdvanced(bool on) { SetAdvanceButtonOn(*m_bench->simulation, AdvanceButton_Chimera, on); }
};

void TestSolverDockChimera::init()
{
    m_bench = std::make_unique<SolverDockFixture::CBench>();
}

void TestSolverDockChimera::cleanup()
{
    m_bench.reset();
}

void TestSolverDockChimera::switches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    // True where a click made while the dock refreshes must not reach the record, false where the
    // click is stored even then.
    QTest::addColumn<bool>("guarded");
    QTest::newRow("inner") << "m_pAllowInnerInterpolationCB" << "Chimera.AllowInnerInterp" << false;
    QTest::newRow("free stream") << "m_pAllowFSInterpolationCB" << "Chimera.AllowFSInterp" << false;
    QTest::newRow("unhandled") << "m_pAllowUnhandledInterpCB" << "Chimera.AllowUnhandledInterpolation" << true;
    QTest::newRow("disable") << "m_pDisableInterpCB" << "Chimera.DisableInterpolation" << true;
    QTest::newRow("single layer") << "m_pAllowSingleLayerCB" << "Chimera.AllowSingleLayer" << false;
    QTest::newRow("auto logi") << "m_pAutoLogiCB" << "Chimera.AutoLogi" << true;
    QTest::newRow("auto force") << "m_pAutoForceCB" << "Chimera.AutoForce" << true;
    QTest::newRow("auto overlap") << "m_pAutoOverlapCB" << "Chimera.AutoOverlap" << true;
}

// Off is the default of these switches: turning one on stores true, and turning it off removes the
// key instead of storing false. Each direction costs one undo step.
void TestSolverDockChimera::switches()
{
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(bool, guarded);
    auto *check = m_bench->dock->findChild<QCheckBox *>(box);
    QVERIFY(check);
    ClickTo(check, true);
    QVERIFY(Solver().GetBool(key, false));
    QCOMPARE(m_bench->UndoCount(), 1);
    ClickTo(check, false);
    QVERIFY(!HasKey(Solver(), key));
    QCOMPARE(m_bench->UndoCount(), 2);

    // The box is off and its key absent at this point, so after the click the presence of the key
    // alone tells whether the refresh guard held.
    m_bench->dock->SetRefreshing(true);
    ClickTo(check, true);
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(HasKey(Solver(), key), !guarded);
}

void TestSolverDockChimera::combosStoreTheirIndex_data()
{
    QTest::addColumn<QString>("comboName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("items");
    // The index that leaves no key behind. A list whose default is not 0, such as the surface cut
    // with 1, must store 0 explicitly when its first entry is chosen.
    QTest::addColumn<int>("defaultIndex");
    QTest::newRow("interpolation") << "m_pInterpolationCB" << "Chimera.Interpolation"
                                   << QStringList{"Shepard1", "Shepard2", "Microsphere1", "Microsphere2"} << 0;
    QTest::newRow("trilinear") << "m_pTrilinearCB" << "Chimera.Trilinear"
                               << QStringList{"None", "Trilinear Only", "Trilinear & Logi"} << 0;
    QTest::newRow("surface cut") << "m_pSurfaceCutCB" << "Chimera.SurfaceCut"
                                 << QStringList{"None", "Far", "Near", "Tight"} << 1;
    QTest::newRow("cutting algorithm") << "m_pCuttingAlgorithmCB" << "Chimera.CuttingAlgorithm"
                                       << QStringList{"Global", "Front", "Front Tree"} << 2;
    QTest::newRow("enclave") << "m_pAutoEnclaveCB" << "Chimera.AutoEnclave"
                             << QStringList{"None", "Match", "Differ", "All"} << 0;
    QTest::newRow("minimization priority")
        << "m_pMinimizationPriorityCB" << "Chimera.MinimizationPriority"
        << QStringList{"Highest", "High", "Normal", "Low", "Lowest", "Custom"} << 2;
    QTest::newRow("surface priority") << "m_pSurfacePriorityCB" << "Chimera.SurfacePriority"
                                      << QStringList{"Distance", "Surface", "Index"} << 0;
}

void TestSolverDockChimera::combosStoreTheirIndex()
{
    QFETCH(QString, comboName);
    QFETCH(QString, key);
    QFETCH(QStringList, items);
    QFETCH(int, defaultIndex);
    auto *combo = m_bench->dock->findChild<QComboBox *>(comboName);
    QVERIFY(combo);
    QCOMPARE(ChimeraTestItems(combo), items);
    int undo = 0;
    // Walking down from the last entry visits each index and ends at 0, which the guarded check at
    // the end relies on.
    for (int index = items.size() - 1; index >= 0; --index) {
        // Setting the index a combo already has emits no change signal, so nothing would be stored
        // and the checks below would not apply.
        if (combo->currentIndex() == index)
            continue;
        // An undo step is expected only where the record changes, with an absent key read as the
        // default. For the surface cut, going from 2 to 1 counts because the stored 2 differs and
        // the key is removed; going on to 0 counts because the absent key reads as 1, and 0 is
        // stored.
        if (Solver().GetInt64(key, defaultIndex) != index)
            ++undo;
        combo->setCurrentIndex(index);
        QCOMPARE(HasKey(Solver(), key), index != defaultIndex);
        // The fallback of -1 is no valid index, so a missing key cannot pass for a stored one.
        if (index != defaultIndex)
            QCOMPARE(Solver().GetInt64(key, -1), qint64(index));
    }
    QCOMPARE(m_bench->UndoCount(), undo);
    // Guarded.
    m_bench->dock->SetRefreshing(true);
    combo->setCurrentIndex(items.size() - 1);
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(m_bench->UndoCount(), undo);
    // The walk left the record reading 0, by an absent key where 0 is the default and by a stored
    // 0 elsewhere. The last index set during the refresh must not replace it.
    QCOMPARE(Solver().GetInt64(key, defaultIndex), Q_INT64_C(0));
}

void TestSolverDockChimera::priorityLists()
{
    // Choosing another entry first makes the choice of None a real change, whatever the combo
    // showed at the start.
    QVERIFY(Choose(Form().m_pSurfaceCutCB, QStringLiteral("Tight")));
    QVERIFY(Choose(Form().m_pSurfaceCutCB, QStringLiteral("None")));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Chimera.SurfaceCut"), -1), Q_INT64_C(0));
    QVERIFY(Choose(Form().m_pSurfaceCutCB, QStringLiteral("Far")));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.SurfaceCut")));
    QVERIFY(Choose(Form().m_pCuttingAlgorithmCB, QStringLiteral("Front")));
    QVERIFY(Choose(Form().m_pCuttingAlgorithmCB, QStringLiteral("Global")));
    // Global is index 0 while the default is Front Tree, index 2, so 0 has to be stored and cannot
    // be treated as unset.
    QCOMPARE(Solver().GetCuttingAlgorithm(), Q_INT64_C(0));
    QVERIFY(Choose(Form().m_pCuttingAlgorithmCB, QStringLiteral("Front Tree")));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.CuttingAlgorithm")));
    // findText() returns -1 for a text that is not in the list.
    QCOMPARE(Form().m_pMinimizationPriorityCB->findText(QStringLiteral("Default")), -1);
    QCOMPARE(Form().m_pSurfacePriorityCB->findText(QStringLiteral("Priority")), -1);
}

// A count of 1 disables the single layer box; 0 and 2 enable it. The spin box shows its minimum,
// 0, as the text Default, and going back to it removes the key.
void TestSolverDockChimera::layers()
{
    QSpinBox *spin = Form().m_pLayersE;
    QCheckBox *single = Form().m_pAllowSingleLayerCB;
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 2);
    spin->setValue(1);
    QVERIFY(!single->isEnabled());
    QCOMPARE(Solver().GetLayers(), Q_INT64_C(1));
    spin->setValue(2);
    QVERIFY(single->isEnabled());
    QCOMPARE(Solver().GetLayers(), Q_INT64_C(2));
    // Passing through 1 disables the box again, so the check after 0 proves that 0 enables it and
    // does not just find it enabled from 2. The four changes 1, 2, 1, 0 give the four undo steps.
    spin->setValue(1);
    spin->setValue(0);
    QVERIFY(single->isEnabled());
    QCOMPARE(spin->text(), QStringLiteral("Default"));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.Layers")));
    QCOMPARE(m_bench->UndoCount(), 4);

    // The stored count again opens no step but still sets the enabling;
    // unguarded, so a refill reaches it.
    Solver().SetInt64(QStringLiteral("Chimera.Layers"), 1, 0);
    m_bench->dock->SetRefreshing(true);
    // The spin box still stands at 0 while the record already holds 1, so this is a change for the
    // widget but not for the record.
    spin->setValue(1);
    m_bench->dock->SetRefreshing(false);
    QVERIFY(!single->isEnabled());
    QCOMPARE(m_bench->UndoCount(), 4);
}

// The two spin boxes store at different moments: the minimum points as soon as the value changes,
// the leaf size only once editing is finished. Storing and removing each of them makes four undo
// steps.
void TestSolverDockChimera::minimumPointsAndLeafSize()
{
    Form().m_pMinInterpPointsE->setValue(8);
    QCOMPARE(Solver().GetMinInterpPoints(), Q_INT64_C(8));
    Form().m_pMinInterpPointsE->setValue(0);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.MinInterpPoints")));

    QSpinBox *leaf = Form().m_pLeafSizeE;
    QCOMPARE(leaf->minimum(), 1);
    QCOMPARE(leaf->maximum(), 10000);
    leaf->setValue(40);
    // Only a finished edit stores.
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.LeafSize")));
    // setValue() does not emit editingFinished(), so the test emits it in place of the user
    // leaving the field.
    emit leaf->editingFinished();
    QCOMPARE(Solver().GetInt64(QStringLiteral("Chimera.LeafSize"), 3), Q_INT64_C(40));
    // 3 is the default leaf size, so finishing with it removes the key.
    leaf->setValue(3);
    emit leaf->editingFinished();
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.LeafSize")));
    QCOMPARE(m_bench->UndoCount(), 4);
}

void TestSolverDockChimera::suitabilityWeights_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<double>("value");
    // Defaults differ by row: row 2 has a default of 1, so typing 1 removes the key and typing 0
    // stores it, while for row 0 a 0 is what removes it.
    QTest::newRow("max diagonal default") << 2 << "1" << 1 << 0.0;
    QTest::newRow("max diagonal zero") << 2 << "0" << 2 << 0.0;
    QTest::newRow("distance default") << 0 << "0" << 1 << 0.0;
    QTest::newRow("constant one") << 5 << "1" << 2 << 1.0;
    QTest::newRow("live") << 4 << "0.25" << 2 << 0.25;
    // A negative number is refused just like a text that is no number, and the weight stored
    // before stays.
    QTest::newRow("negative") << 4 << "-1" << 0 << 0.0;
    QTest::newRow("text") << 1 << "heavy" << 0 << 0.0;
}

void TestSolverDockChimera::suitabilityWeights()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(double, value);
    QTableWidget *table = Form().m_pSuitabilityFunctionTable;
    // The table row number is part of the key: row 4 is stored under Chimera.SuitabilityValue4.
    const QString key = QStringLiteral("Chimera.SuitabilityValue%1").arg(row);
    // A weight stored before, shown as a refill shows it.
    Solver().SetDouble(key, 0.5, -1.0);
    m_bench->dock->SetRefreshing(true);
    table->item(row, 1)->setText(QStringLiteral("0.5"));
    m_bench->dock->SetRefreshing(false);
    table->item(row, 1)->setText(text);
    // The cell keeps what was typed.
    QCOMPARE(table->item(row, 1)->text(), text);
    switch (outcome) {
    case 0:
        QCOMPARE(Solver().GetDouble(key, -1.0), 0.5);
        QCOMPARE(m_bench->UndoCount(), 0);
        break;
    case 1:
        QVERIFY(!HasKey(Solver(), key));
        QCOMPARE(m_bench->UndoCount(), 1);
        break;
    default:
        QCOMPARE(Solver().GetDouble(key, -1.0), value);
        QCOMPARE(m_bench->UndoCount(), 1);
    }
    // Names are not stored, nor are edits while the dock refreshes.
    table->item(row, 0)->setText(QStringLiteral("7"));
    m_bench->dock->SetRefreshing(true);
    table->item(row, 1)->setText(QStringLiteral("3"));
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(m_bench->UndoCount(), outcome == 0 ? 0 : 1);
}

void TestSolverDockChimera::tolerances_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The markers work because a negative tolerance is never stored and 999999 stands for an unset
    // one. A 0 is a real value and is stored, unlike an empty field, which removes the key.
    QTest::addColumn<double>("value"); // -1: left alone, 999999: removed
    QTest::newRow("angle cleared") << "m_pSurfaceAngleTolE" << "Chimera.SurfaceAngleTolerance" << "" << 999999.0;
    QTest::newRow("angle zero") << "m_pSurfaceAngleTolE" << "Chimera.SurfaceAngleTolerance" << "0" << 0.0;
    QTest::newRow("angle negative") << "m_pSurfaceAngleTolE" << "Chimera.SurfaceAngleTolerance" << "-0.5" << -1.0;
    QTest::newRow("distance number") << "m_pSurfaceDistanceTolE" << "Chimera.SurfaceDistanceTolerance" << "0.01"
                                     << 0.01;
    QTest::newRow("distance text") << "m_pSurfaceDistanceTolE" << "Chimera.SurfaceDistanceTolerance" << "x" << -1.0;
    QTest::newRow("distance cleared") << "m_pSurfaceDistanceTolE" << "Chimera.SurfaceDistanceTolerance" << ""
                                      << 999999.0;
}

void TestSolverDockChimera::tolerances()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(double, value);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Starting from 7 gives a cleared field something to remove and a refused text something to
    // leave alone.
    Solver().SetDouble(key, 7.0, 999999.0);
    Finish(edit, text);
    QCOMPARE(edit->text(), text);
    if (value == 999999.0)
        QVERIFY(!HasKey(Solver(), key));
    else if (value < 0.0)
        QCOMPARE(Solver().GetDouble(key, 0.0), 7.0);
    else
        QCOMPARE(Solver().GetDouble(key, -1.0), value);
    // Removing the key is one undo step, just as storing a value is; a refused text opens none,
    // though it stays in the field.
    QCOMPARE(m_bench->UndoCount(), value < 0.0 ? 0 : 1);
}

void TestSolverDockChimera::overlapMinimizationRows()
{
    Ui_CSolverDataDock &f = Form();
    // The casts give the list one element type; auto could not deduce it from a mix of label,
    // combo and spin box pointers.
    const auto search = {static_cast<QWidget *>(f.m_pCuttingAlgorithmT), static_cast<QWidget *>(f.m_pCuttingAlgorithmCB),
                         static_cast<QWidget *>(f.m_pLeafSizeT), static_cast<QWidget *>(f.m_pLeafSizeE)};
    const auto priority = {static_cast<QWidget *>(f.m_pAutoEnclaveT), static_cast<QWidget *>(f.m_pAutoEnclaveCB),
                           static_cast<QWidget *>(f.m_pMinimizationPriorityT),
                           static_cast<QWidget *>(f.m_pMinimizationPriorityCB)};
    const auto weights = {static_cast<QWidget *>(f.m_pSuitabilityFunctionT),
                          static_cast<QWidget *>(f.m_pSuitabilityFunctionTable)};

    // Advanced options off: the search stays hidden.
    ClickTo(f.m_pAutoOverlapCB, true);
    // Three rules are told apart here: the search rows need minimization and the advanced options,
    // the priority rows need minimization alone, and the weights need minimization together with
    // the Custom priority.
    QVERIFY(ChimeraTestAllShown(search, false));
    QVERIFY(ChimeraTestAllShown(priority, true));
    QVERIFY(ChimeraTestAllShown(weights, false));
    // Custom priority shows the weights while minimization is on.
    QVERIFY(Choose(f.m_pMinimizationPriorityCB, QStringLiteral("Custom")));
    QCOMPARE(Solver().GetMinimizationPriority(), Q_INT64_C(5));
    QVERIFY(ChimeraTestAllShown(weights, true));
    QVERIFY(Choose(f.m_pMinimizationPriorityCB, QStringLiteral("Normal")));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.MinimizationPriority")));
    QVERIFY(ChimeraTestAllShown(weights, false));
    // Leaves Custom selected, so that the weights hidden after the next click can only be due to
    // minimization going off.
    QVERIFY(Choose(f.m_pMinimizationPriorityCB, QStringLiteral("Custom")));

    ClickTo(f.m_pAutoOverlapCB, false);
    QVERIFY(ChimeraTestAllShown(priority, false));
    QVERIFY(ChimeraTestAllShown(weights, false));
    // Custom without minimization hides the weights.
    QVERIFY(Choose(f.m_pMinimizationPriorityCB, QStringLiteral("Lowest")));
    QVERIFY(Choose(f.m_pMinimizationPriorityCB, QStringLiteral("Custom")));
    QVERIFY(ChimeraTestAllShown(weights, false));

    // Advanced options on: the search follows minimization, and the stored
    // custom priority brings the weights back.
    SetAdvanced(true);
    ClickTo(f.m_pAutoOverlapCB, true);
    QVERIFY(ChimeraTestAllShown(search, true));
    QVERIFY(ChimeraTestAllShown(weights, true));
    ClickTo(f.m_pAutoOverlapCB, false);
    QVERIFY(ChimeraTestAllShown(search, false));
}

// Unlike the priority rows of the minimization, both groups here need the advanced options. The
// tolerances follow the force overlap alone, the surface priority follows either the force overlap
// or the logical interpolation.
void TestSolverDockChimera::forceOverlapRows()
{
    Ui_CSolverDataDock &f = Form();
    const auto tolerances = {static_cast<QWidget *>(f.m_pSurfaceAngleTolT), static_cast<QWidget *>(f.m_pSurfaceAngleTolE),
                             static_cast<QWidget *>(f.m_pSurfaceDistanceTolT),
                             static_cast<QWidget *>(f.m_pSurfaceDistanceTolE)};
    const auto priority = {static_cast<QWidget *>(f.m_pSurfacePriorityT), static_cast<QWidget *>(f.m_pSurfacePriorityCB)};

    ClickTo(f.m_pAutoForceCB, true);
    QVERIFY(Solver().GetAutoForce());
    QVERIFY(ChimeraTestAllShown(tolerances, false));
    QVERIFY(ChimeraTestAllShown(priority, false));

    SetAdvanced(true);
    // The box was already on, so what differs from the checks above is the advanced options.
    ClickTo(f.m_pAutoForceCB, true);
    QVERIFY(ChimeraTestAllShown(tolerances, true));
    QVERIFY(ChimeraTestAllShown(priority, true));
    // Logical interpolation keeps the priority when the force overlap goes.
    ClickTo(f.m_pAutoLogiCB, true);
    ClickTo(f.m_pAutoForceCB, false);
    QVERIFY(ChimeraTestAllShown(tolerances, false));
    QVERIFY(ChimeraTestAllShown(priority, true));
    // With both switches off nothing asks for the surface priority any longer, even with the
    // advanced options on.
    ClickTo(f.m_pAutoLogiCB, false);
    QVERIFY(ChimeraTestAllShown(priority, false));
}

void TestSolverDockChimera::cuttingAlgorithmKeepsTheLeafSizeRule()
{
    Ui_CSolverDataDock &f = Form();
    SetAdvanced(true);
    ClickTo(f.m_pAutoOverlapCB, true);
    QVERIFY(!f.m_pLeafSizeE->isHidden());
    // A change of algorithm keeps the rule of the overlap box.
    QVERIFY(Choose(f.m_pCuttingAlgorithmCB, QStringLiteral("Global")));
    QVERIFY(!f.m_pLeafSizeE->isHidden());
    QVERIFY(!f.m_pLeafSizeT->isHidden());
    SetAdvanced(false);
    // Minimization is still on, so the leaf size goes only because the advanced options are off.
    // The choice itself is stored all the same, as index 1.
    QVERIFY(Choose(f.m_pCuttingAlgorithmCB, QStringLiteral("Front")));
    QVERIFY(f.m_pLeafSizeE->isHidden());
    QCOMPARE(Solver().GetCuttingAlgorithm(), Q_INT64_C(1));
}

void TestSolverDockChimera::exactWallDistance()
{
    QCheckBox *check = Form().m_pExactWallDistance;
    ClickTo(check, true);
    QVERIFY(Solver().GetBool(QStringLiteral("Chimera.ExactWallDistance"), false));
    QCOMPARE(m_bench->UndoCount(), 1);
    m_bench->dock->SetRefreshing(true);
    ClickTo(check, false);
    m_bench->dock->SetRefreshing(false);
    // The click during the refresh must leave the stored value and the undo count alone; the next
    // one, outside the refresh, is what removes the key and makes the second step.
    QVERIFY(Solver().GetBool(QStringLiteral("Chimera.ExactWallDistance"), false));
    ClickTo(check, false);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Chimera.ExactWallDistance")));
    QCOMPARE(m_bench->UndoCount(), 2);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSolverDockChimera)
#include "tst_solverdockchimera.moc"
