// The solver dock's Execution and Flow Condition pages offscreen on a Kelvo
// simulation: what each edit stores, which edits leave the record alone,
// the undo steps they open and the rows they relabel, enable and show.

#include "solverdockfixture.h"

#include "modules/kelvo/model/chimeratables.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

using SolverDockFixture::Choose;
using SolverDockFixture::ClickTo;
using SolverDockFixture::Finish;
using SolverDockFixture::HasKey;

namespace
{
// Collects the item texts in display order, so one comparison against a QStringList checks count,
// wording and order together. A combo without items gives an empty list.
QStringList FlowTestItems(const QComboBox *combo)
{
    QStringList items;
    for (int n = 0; n < combo->count(); ++n)
        items.append(combo->itemText(n));
    return items;
}

// A field, its key, the text finished in it, whether the key is stored
// then and with which value.
void FlowTestFieldColumns()
{
    // The rows must stream their values in this column order, and the QFETCH names must match
    // these strings, because QTest resolves both at run time.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    // Only meaningful when "stored" is true; other rows carry 0.0 as filler. It has to be streamed
    // as a double, since QTest rejects a row whose element type differs from the column's.
    QTest::addColumn<double>("value");
}
} // namespace

// Drives the widgets of the dock, then reads the result from the solver record: HasKey tells a
// stored value from one that merely equals its default, and UndoCount tells whether the edit
// opened a step. Direct writes through Solver() set up a state without adding to that count. A
// slot ending in _data supplies the rows for the slot of the same name.
class TestSolverDockFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tolerances_data();
    void tolerances();
    void bcDetection();
    void wallFunctionByName();
    void loadThreads();
    void editsWithoutSimulation();

    void entryModes();
    void entryFieldsFollowTheStoredMode();
    void entryNeedsANumber();
    void gasConstants_data();
    void gasConstants();
    void pressureTemperatureHeight_data();
    void pressureTemperatureHeight();
    void atmosphereOffset();
    void radioButtonsWriteTheirOwnMode();
    void phasesAndTheFractionWarning();
    void guardedSlotsIgnoreTheRefill();

private:
    // Exists only between init and cleanup. Form() and Solver() dereference it unchecked, so
    // neither may be used outside a running test.
    std::unique_ptr<SolverDockFixture::CBench> m_bench;
    Ui_CSolverDataDock &Form() { return m_bench->Form(); }
    CSolver &Solver() { return m_bench->Solver(); }
};

void TestSolverDockFlow::init()
{
    // QTest calls init before each data row as well as before each plain test. The tests rely on
    // this: they expect absolute undo counts and keys that are not stored yet.
    m_bench = std::make_unique<SolverDockFixture::CBench>();
}

void TestSolverDockFlow::cleanup()
{
    m_bench.reset();
}

// The two tolerances differ when cleared: the detection tolerance then stores 999999, the chimera
// tolerance leaves no key.
void TestSolverDockFlow::tolerances_data()
{
    FlowTestFieldColumns();
    // The detection default is 1e-08, so "not set" is stored.
    QTest::newRow("detect cleared") << "m_pToleranceE" << "Exec.DetectTolerance" << "" << true << 999999.0;
    QTest::newRow("detect number") << "m_pToleranceE" << "Exec.DetectTolerance" << "0.002" << true << 0.002;
    // Typing the default leaves the record without a key, so "not stored" here means the default
    // applies, not that the text was refused.
    QTest::newRow("detect default") << "m_pToleranceE" << "Exec.DetectTolerance" << "1e-08" << false << 0.0;
    QTest::newRow("detect text") << "m_pToleranceE" << "Exec.DetectTolerance" << "abc" << false << 0.0;
    QTest::newRow("chimera cleared") << "m_pChimeraToleranceE" << "Exec.ChimeraTolerance" << "" << false << 0.0;
    // A negative number is stored as typed; this field has no lower limit at zero.
    QTest::newRow("chimera number") << "m_pChimeraToleranceE" << "Exec.ChimeraTolerance" << "-3" << true << -3.0;
}

void TestSolverDockFlow::tolerances()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(double, value);
    // Looks the widget up by object name, so the string in the row must be the exact name from the
    // form. The check below turns a misspelt name into a failed row instead of a null dereference.
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    Finish(edit, text);
    QCOMPARE(HasKey(Solver(), key), stored);
    if (stored) {
        // The fallback of 0.0 differs from the stored values in the table, so a missing key could
        // not pass as a match.
        QCOMPARE(Solver().GetDouble(key, 0.0), value);
        QCOMPARE(m_bench->UndoCount(), 1);
    }
    // The slot leaves the typed text alone, even "abc" that it did not store.
    QCOMPARE(edit->text(), text);
}

void TestSolverDockFlow::bcDetection()
{
    QComboBox *combo = Form().m_pBCDetectCB;
    QCOMPARE(FlowTestItems(combo), QStringList({"Default", "Impermeable", "No Slip", "Disable"}));
    QVERIFY(Choose(combo, QStringLiteral("Impermeable")));
    // The stored number is not the item's position: "Impermeable" is at index 1 and stores 2,
    // while "No Slip" is at index 2 and stores 1. The fallback -1 stands for a missing key.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Exec.BCDetect"), -1), Q_INT64_C(2));
    QVERIFY(Choose(combo, QStringLiteral("Disable")));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Exec.BCDetect"), -1), Q_INT64_C(3));
    QVERIFY(Choose(combo, QStringLiteral("Default")));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Exec.BCDetect")));
    // Three choices, three steps; going back to "Default" counts too, although it only removes the
    // key.
    QCOMPARE(m_bench->UndoCount(), 3);

    // Unguarded: a refill that selects the stored value writes it back and
    // leaves no undo entry.
    Solver().SetInt64(QStringLiteral("Exec.BCDetect"), 1, 0);
    // The combo still shows "Default" here, so choosing "No Slip" is a real index change and the
    // signal does reach the slot during the simulated refill.
    m_bench->dock->SetRefreshing(true);
    QVERIFY(Choose(combo, QStringLiteral("No Slip")));
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Exec.BCDetect"), -1), Q_INT64_C(1));
    QCOMPARE(m_bench->UndoCount(), 3);
}

void TestSolverDockFlow::wallFunctionByName()
{
    QComboBox *combo = Form().m_pWallFunctionCB;
    QCOMPARE(FlowTestItems(combo), QStringList({"Automatic", "Nichols", "None"}));
    QVERIFY(Choose(combo, QStringLiteral("Nichols")));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Exec.WallFunction"), -1), Q_INT64_C(3));
    QCOMPARE(m_bench->UndoCount(), 1);
    QVERIFY(Choose(combo, QStringLiteral("None")));
    // "None" is the default although it is the last item, so choosing it removes the key, and that
    // removal is an undo step of its own.
    QVERIFY(!HasKey(Solver(), QStringLiteral("Exec.WallFunction")));
    QCOMPARE(m_bench->UndoCount(), 2);

    // Another order of the items stores the same values.
    combo->blockSignals(true);
    // Signals are blocked around the rebuild because clear() and addItems() change the current
    // index, which would run the slot and write to the record halfway through.
    combo->clear();
    combo->addItems({"None", "Nichols", "Automatic"});
    // "None" matches the record, which has no key at this point. Starting at 0 also makes the
    // later jump to 2 a real change that emits.
    combo->setCurrentIndex(0);
    combo->blockSignals(false);
    combo->setCurrentIndex(2);
    // Index 2 is now "Automatic" and yields 1. In the first order index 2 was "None", so a slot
    // that went by position would have left no key; this one goes by the item text.
    QCOMPARE(Solver().GetWallFunction(), Q_INT64_C(1));
    combo->setCurrentIndex(1);
    QCOMPARE(Solver().GetWallFunction(), Q_INT64_C(3));

    // Changed-only: the stored value again opens no step.
    const int undo = m_bench->UndoCount();
    // Called directly because setting the combo to its current index emits nothing. Index 1 is
    // "Nichols" in the new order, whose value 3 is already stored.
    m_bench->dock->on_m_pWallFunctionCB_currentIndexChanged(1);
    QCOMPARE(m_bench->UndoCount(), undo);
}

void TestSolverDockFlow::loadThreads()
{
    QSpinBox *spin = Form().m_pLoadThreadsE;
    spin->setValue(12);
    QCOMPARE(Solver().GetThreadLimit(), Q_INT64_C(12));
    spin->setValue(0);
    // Zero is the default and appears as a word instead of a number; setting it removes the key
    // but still counts as the second step.
    QCOMPARE(spin->text(), QStringLiteral("Unlimited"));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Exec.ThreadLimit")));
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestSolverDockFlow::editsWithoutSimulation()
{
    // A second dock, pointed at nothing.
    SolverDockFixture::CProbe unpointed;
    // The edits below go to this form, while Solver() and UndoCount() still belong to the bench.
    // The test therefore also shows that a dock without a simulation does not write into another
    // one's record.
    Ui_CSolverDataDock &f = unpointed.Form();
    // The initial states are recorded instead of assumed, so the comparison at the end holds
    // whatever the form file sets.
    const bool pressureEnabled = f.m_pPressureE->isEnabled();
    const bool heightEnabled = f.m_pHeightE->isEnabled();
    const bool gasFractionEnabled = f.m_pGasFractionE->isEnabled();
    Finish(f.m_pToleranceE, QStringLiteral("0.5"));
    QVERIFY(Choose(f.m_pBCDetectCB, QStringLiteral("Disable")));
    // On a dock with a simulation this index would relabel the first row to "U [m/sec]"; here it
    // has to stay "Mach".
    f.m_pFlowEntryCB->setCurrentIndex(3);
    f.m_pSolveGasCB->click();
    f.m_pISACB->click();
    for (const char *key : {"Exec.BCDetect", "Exec.DetectTolerance", "Flow.Entry", "Flow.SolveGas", "Flow.UseISA"})
        QVERIFY2(!HasKey(Solver(), QLatin1String(key)), key);
    QCOMPARE(m_bench->UndoCount(), 0);
    // The labels and the enabling stay as they were.
    QCOMPARE(f.m_pFlowEntry1T->text(), QStringLiteral("Mach"));
    QCOMPARE(f.m_pPressureE->isEnabled(), pressureEnabled);
    QCOMPARE(f.m_pHeightE->isEnabled(), heightEnabled);
    QCOMPARE(f.m_pGasFractionE->isEnabled(), gasFractionEnabled);
}

void TestSolverDockFlow::entryModes()
{
    struct SRow
    {
        // Position in the mode combo and at the same time the number expected under Flow.Entry.
        int index;
        QStringList labels;
    };
    // Index 0 comes last on purpose. The dock starts in Mach mode, so selecting it first would
    // change nothing and emit no signal. In this order the four rows make four changes, and the
    // last one removes the key again.
    const QList<SRow> rows = {{1, {"Velocity [m/sec]", "Alpha [deg]", "Beta [deg]"}},
                              {2, {"Velocity [m/sec]", "Alpha [deg]", "Beta [deg]"}},
                              {3, {"U [m/sec]", "V [m/sec]", "W [m/sec]"}},
                              {0, {"Mach", "Alpha [deg]", "Beta [deg]"}}};
    Ui_CSolverDataDock &f = Form();
    QCOMPARE(FlowTestItems(f.m_pFlowEntryCB), QStringList({"Mach", "Velocity TAS", "Velocity CAS", "U, V, W"}));
    for (const SRow &row : rows) {
        f.m_pFlowEntryCB->setCurrentIndex(row.index);
        // For row 0 no key is left, and the fallback 0 supplies the expected value.
        QCOMPARE(Solver().GetInt64(QStringLiteral("Flow.Entry"), 0), qint64(row.index));
        QCOMPARE(QStringList({f.m_pFlowEntry1T->text(), f.m_pFlowEntry2T->text(), f.m_pFlowEntry3T->text()}),
                 row.labels);
    }
    QVERIFY(!HasKey(Solver(), QStringLiteral("Flow.Entry")));
    QCOMPARE(m_bench->UndoCount(), 4);
    // The Mach default shows with six digits.
    QCOMPARE(f.m_pFlowEntry1E->text(), QStringLiteral("0.4"));
}

// The three fields have no fixed key: the mode stored in the record decides what each one shows
// and writes.
void TestSolverDockFlow::entryFieldsFollowTheStoredMode()
{
    Ui_CSolverDataDock &f = Form();
    Solver().SetDouble(QStringLiteral("Flow.Mach"), 0.85, 0.4);
    f.m_pFlowEntryCB->setCurrentIndex(3);
    Finish(f.m_pFlowEntry1E, QStringLiteral("250"));
    Finish(f.m_pFlowEntry3E, QStringLiteral("-1.5"));
    // Field 1 writes component 0 and field 3 component 2. The Mach number and Beta, which the same
    // fields edit in Mach mode, stay untouched.
    QCOMPARE(Solver().GetFlowUVW(0), 250.0);
    QCOMPARE(Solver().GetFlowUVW(2), -1.5);
    QCOMPARE(Solver().GetDouble(QStringLiteral("Flow.Mach"), 0.0), 0.85);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Flow.Beta")));
    // One step for the mode and one for each of the two fields; the Mach number written directly
    // above adds none.
    QCOMPARE(m_bench->UndoCount(), 3);

    // Back to Mach: the old Mach number shows.
    f.m_pFlowEntryCB->setCurrentIndex(0);
    QCOMPARE(f.m_pFlowEntry1E->text(), QStringLiteral("0.85"));
    // A velocity typed in TAS shows and is edited in CAS.
    f.m_pFlowEntryCB->setCurrentIndex(1);
    Finish(f.m_pFlowEntry1E, QStringLiteral("123.456789"));
    Finish(f.m_pFlowEntry2E, QStringLiteral("4"));
    f.m_pFlowEntryCB->setCurrentIndex(2);
    // Both velocity modes share one stored velocity, and the field shows it with six significant
    // digits, so 123.456789 reads 123.457.
    QCOMPARE(f.m_pFlowEntry1E->text(), QStringLiteral("123.457"));
    QCOMPARE(f.m_pFlowEntry2E->text(), QStringLiteral("4"));
    Finish(f.m_pFlowEntry1E, QStringLiteral("80"));
    QCOMPARE(Solver().GetVelocity(), 80.0);
    QCOMPARE(Solver().GetDouble(QStringLiteral("Flow.Alpha"), 0.0), 4.0);

    // The mode is the record's: a combo showing Mach while the record says
    // components writes a component.
    Solver().SetInt64(QStringLiteral("Flow.Entry"), 3, 0);
    // Without the block the mode slot would store mode 0 and remove the very disagreement between
    // combo and record that is tested here.
    f.m_pFlowEntryCB->blockSignals(true);
    f.m_pFlowEntryCB->setCurrentIndex(0);
    f.m_pFlowEntryCB->blockSignals(false);
    Finish(f.m_pFlowEntry2E, QStringLiteral("7"));
    // Had the combo decided, the 7 would have gone to Alpha, which still holds the 4 entered
    // earlier.
    QCOMPARE(Solver().GetFlowUVW(1), 7.0);
    QCOMPARE(Solver().GetDouble(QStringLiteral("Flow.Alpha"), 0.0), 4.0);
}

void TestSolverDockFlow::entryNeedsANumber()
{
    Ui_CSolverDataDock &f = Form();
    Solver().SetDouble(QStringLiteral("Flow.Mach"), 0.7, 0.4);
    // Neither empty text nor a word counts as a number, and a decimal comma does not either: "1,5"
    // becomes neither 1.5 nor 1. The text stays in the field and the stored 0.7 survives.
    for (const QString &text : {QString(), QStringLiteral("abc"), QStringLiteral("1,5")}) {
        Finish(f.m_pFlowEntry1E, text);
        QCOMPARE(f.m_pFlowEntry1E->text(), text);
    }
    QCOMPARE(Solver().GetDouble(QStringLiteral("Flow.Mach"), 0.0), 0.7);
    QCOMPARE(m_bench->UndoCount(), 0);
    // 0.4 is the Mach default.
    Finish(f.m_pFlowEntry1E, QStringLiteral("0.4"));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Flow.Mach")));
}

// Unlike the entry fields, these two do not ignore bad input: empty, negative or unreadable text
// falls back to the default and so removes a stored value.
void TestSolverDockFlow::gasConstants_data()
{
    FlowTestFieldColumns();
    QTest::newRow("gamma number") << "m_pGammaE" << "Flow.Gamma" << "1.3" << true << 1.3;
    QTest::newRow("gamma default") << "m_pGammaE" << "Flow.Gamma" << "1.4" << false << 0.0;
    QTest::newRow("gamma cleared") << "m_pGammaE" << "Flow.Gamma" << "" << false << 0.0;
    QTest::newRow("gamma negative") << "m_pGammaE" << "Flow.Gamma" << "-1" << false << 0.0;
    QTest::newRow("gamma text") << "m_pGammaE" << "Flow.Gamma" << "abc" << false << 0.0;
    QTest::newRow("R number") << "m_pRE" << "Flow.R" << "296.8" << true << 296.8;
    QTest::newRow("R cleared") << "m_pRE" << "Flow.R" << "" << false << 0.0;
    QTest::newRow("R negative") << "m_pRE" << "Flow.R" << "-287" << false << 0.0;
}

void TestSolverDockFlow::gasConstants()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(double, value);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // A value stored before, which the fallback removes.
    Solver().SetDouble(key, 1.1, -5.0);
    Finish(edit, text);
    // The key existed before the edit, so its absence now proves that the slot removed it.
    QCOMPARE(HasKey(Solver(), key), stored);
    if (stored)
        QCOMPARE(Solver().GetDouble(key, 0.0), value);
    // Holds for the removing rows too, because dropping the earlier 1.1 is a change.
    QCOMPARE(m_bench->UndoCount(), 1);
    // Unguarded: it writes while the dock refreshes too.
    m_bench->dock->SetRefreshing(true);
    // 1.25 is neither the earlier 1.1 nor a value from the table, so reading it back proves that
    // this write went through.
    Finish(edit, QStringLiteral("1.25"));
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(Solver().GetDouble(key, 0.0), 1.25);
}

void TestSolverDockFlow::pressureTemperatureHeight_data()
{
    FlowTestFieldColumns();
    QTest::newRow("pressure") << "m_pPressureE" << "Flow.Pressure" << "50000" << true << 50000.0;
    // Zero is a valid pressure and gets a key; the limit lies below it, as the -1 row shows.
    QTest::newRow("pressure zero") << "m_pPressureE" << "Flow.Pressure" << "0" << true << 0.0;
    QTest::newRow("pressure negative") << "m_pPressureE" << "Flow.Pressure" << "-1" << false << 0.0;
    QTest::newRow("pressure cleared") << "m_pPressureE" << "Flow.Pressure" << "" << false << 0.0;
    QTest::newRow("pressure default") << "m_pPressureE" << "Flow.Pressure" << "101325" << false << 0.0;
    QTest::newRow("temperature") << "m_pTemperatureE" << "Flow.Temperature" << "300.5" << true << 300.5;
    QTest::newRow("temperature negative") << "m_pTemperatureE" << "Flow.Temperature" << "-10" << false << 0.0;
    QTest::newRow("temperature text") << "m_pTemperatureE" << "Flow.Temperature" << "warm" << false << 0.0;
    // Height may be negative, unlike pressure and temperature.
    QTest::newRow("height negative") << "m_pHeightE" << "Flow.Height" << "-120" << true << -120.0;
    QTest::newRow("height cleared") << "m_pHeightE" << "Flow.Height" << "" << false << 0.0;
}

void TestSolverDockFlow::pressureTemperatureHeight()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(double, value);
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    Finish(edit, text);
    QCOMPARE(HasKey(Solver(), key), stored);
    // Refused text and the typed default both leave a record without the key as it was, so neither
    // opens a step.
    QCOMPARE(m_bench->UndoCount(), stored ? 1 : 0);
    // In the "pressure zero" row the value equals the fallback, so there only the HasKey check
    // above proves the write.
    if (stored)
        QCOMPARE(Solver().GetDouble(key, 0.0), value);
}

void TestSolverDockFlow::atmosphereOffset()
{
    QSpinBox *spin = Form().m_pAtmosphereE;
    spin->setValue(-20);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Flow.ISA"), 0), Q_INT64_C(-20));
    // text() includes the prefix and suffix of the spin box, so this checks the whole display
    // around the number.
    QCOMPARE(spin->text(), QStringLiteral("ISA -20°"));
    spin->setValue(0);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Flow.ISA")));
    QCOMPARE(m_bench->UndoCount(), 2);
    // Changed-only and unguarded: a refill showing the stored value writes
    // it back without an undo entry.
    Solver().SetInt64(QStringLiteral("Flow.ISA"), 5, 0);
    m_bench->dock->SetRefreshing(true);
    // The spin box shows 0 at this point; a box already at 5 would emit nothing and the slot would
    // not run.
    spin->setValue(5);
    m_bench->dock->SetRefreshing(false);
    QCOMPARE(Solver().GetISA(), Q_INT64_C(5));
    QCOMPARE(m_bench->UndoCount(), 2);
}

void TestSolverDockFlow::radioButtonsWriteTheirOwnMode()
{
    Ui_CSolverDataDock &f = Form();
    const QList<QWidget *> pressureRows = {f.m_pPressureT, f.m_pPressureE, f.m_pTemperatureT, f.m_pTemperatureE};
    const QList<QWidget *> atmosphereRows = {f.m_pHeightT, f.m_pHeightE, f.m_pAtmosphereT, f.m_pAtmosphereE};
    // True when the whole list has the given state. isEnabled() also reflects the parents, so a
    // disabled page would fail the checks that expect true.
    const auto enabled = [](const QList<QWidget *> &widgets, bool state) {
        return std::all_of(widgets.begin(), widgets.end(), [state](QWidget *w) { return w->isEnabled() == state; });
    };
    Solver().SetDouble(QStringLiteral("Flow.Pressure"), 9000.0, 101325.0);

    // Whatever state the click reports.
    emit f.m_pISACB->clicked(false);
    QVERIFY(Solver().GetBool(QStringLiteral("Flow.UseISA"), false));
    QVERIFY(enabled(pressureRows, false));
    QVERIFY(enabled(atmosphereRows, true));
    QCOMPARE(m_bench->UndoCount(), 1);
    // Emitting the signal by hand with false shows that the slot ignores its argument. The
    // pressure mode is the default, so it removes the key instead of storing false.
    emit f.m_pPressureCB->clicked(false);
    QVERIFY(!HasKey(Solver(), QStringLiteral("Flow.UseISA")));
    QVERIFY(enabled(pressureRows, true));
    QVERIFY(enabled(atmosphereRows, false));
    QCOMPARE(m_bench->UndoCount(), 2);
    // Pressure again: changed-only, no step. The other mode's values stay.
    f.m_pPressureCB->click();
    QCOMPARE(m_bench->UndoCount(), 2);
    QCOMPARE(Solver().GetDouble(QStringLiteral("Flow.Pressure"), 0.0), 9000.0);
}

void TestSolverDockFlow::phasesAndTheFractionWarning()
{
    Ui_CSolverDataDock &f = Form();
    // The phases are offered by the multiphase physical models only.
    Solver().SetInt64(QStringLiteral("Numerical.PhysicalModel"), 1, 0);
    // The model was written straight into the record, so the dock is pointed at its simulation
    // again to take it up.
    m_bench->dock->SetSimulation(m_bench->shown->SimulationId());
    ClickTo(f.m_pSolveGasCB, true);
    QVERIFY(f.m_pGasFractionE->isEnabled());
    f.m_pGasFractionE->setValue(60.0);
    ClickTo(f.m_pSolveVaporCB, true);
    f.m_pVaporFractionE->setValue(50.0);
    QCOMPARE(Solver().GetGasFraction(), 60.0);
    QCOMPARE(Solver().GetVaporFraction(), 50.0);
    // 60 + 50 = 110 exceeds 100. isHidden() is used because isVisible() would also need the
    // offscreen parents to be shown.
    QVERIFY(!f.m_pFractionWarningT->isHidden());
    QCOMPARE(m_bench->UndoCount(), 4);

    // Vapour off: its fraction stays, the total drops.
    ClickTo(f.m_pSolveVaporCB, false);
    QVERIFY(!f.m_pVaporFractionE->isEnabled());
    QVERIFY(!f.m_pVaporFractionT->isEnabled());
    QVERIFY(f.m_pFractionWarningT->isHidden());
    QCOMPARE(Solver().GetVaporFraction(), 50.0);

    // Exactly 100 is no excess.
    ClickTo(f.m_pSolveVaporCB, true);
    f.m_pVaporFractionE->setValue(40.0);
    QVERIFY(f.m_pFractionWarningT->isHidden());
    // Relies on the field keeping five decimals. A QDoubleSpinBox rounds to its decimals, so with
    // two it would stay at 40.00, emit nothing and show no warning.
    f.m_pVaporFractionE->setValue(40.00001);
    QVERIFY(!f.m_pFractionWarningT->isHidden());

    // Unsolved phases never count, however large.
    ClickTo(f.m_pSolveGasCB, false);
    ClickTo(f.m_pSolveVaporCB, false);
    // A disabled spin box still emits when its value is set in code, so the slots do run here; the
    // total would be 200 if unsolved phases counted.
    f.m_pGasFractionE->setValue(100.0);
    f.m_pVaporFractionE->setValue(100.0);
    QVERIFY(f.m_pFractionWarningT->isHidden());

    // The warning reads the record, not the widgets.
    Solver().SetBool(QStringLiteral("Flow.SolveGas"), true, false);
    Solver().SetBool(QStringLiteral("Flow.SolveVapor"), true, false);
    // The check boxes are still off and only the record says both phases are solved: 99 + 100 =
    // 199. The value has to differ from the 100 already shown, or no signal would run the check.
    f.m_pGasFractionE->setValue(99.0);
    QVERIFY(!f.m_pFractionWarningT->isHidden());
}

void TestSolverDockFlow::guardedSlotsIgnoreTheRefill()
{
    Ui_CSolverDataDock &f = Form();
    // While this flag is set, the guarded slots must drop what the widgets report; otherwise
    // filling the page from the record would count as editing.
    m_bench->dock->SetRefreshing(true);
    Finish(f.m_pToleranceE, QStringLiteral("0.1"));
    Finish(f.m_pChimeraToleranceE, QStringLiteral("0.1"));
    f.m_pLoadThreadsE->setValue(4);
    Finish(f.m_pFlowEntry1E, QStringLiteral("0.9"));
    Finish(f.m_pPressureE, QStringLiteral("1000"));
    Finish(f.m_pHeightE, QStringLiteral("1000"));
    f.m_pSolveGasCB->click();
    f.m_pGasFractionE->setValue(30.0);
    f.m_pSolveVaporCB->click();
    f.m_pVaporFractionE->setValue(30.0);
    // The unguarded entry mode writes.
    f.m_pFlowEntryCB->setCurrentIndex(2);
    m_bench->dock->SetRefreshing(false);
    for (const char *key : {"Exec.DetectTolerance", "Exec.ChimeraTolerance", "Exec.ThreadLimit", "Flow.Mach",
                            "Flow.Pressure", "Flow.Height", "Flow.SolveGas", "Flow.GasFraction", "Flow.SolveVapor",
                            "Flow.VaporFraction"})
        QVERIFY2(!HasKey(Solver(), QLatin1String(key)), key);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Flow.Entry"), 0), Q_INT64_C(2));
    // The labels follow the entry mode even during a refresh.
    QCOMPARE(f.m_pFlowEntry1T->text(), QStringLiteral("Velocity [m/sec]"));
}

// Supplies a main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSolverDockFlow)
#include "tst_solverdockflow.moc"
