// Editing the Dorva solver settings on the real dock: typing, Return and
// focus-out in the number, vector and path fields, combo choices and clicks,
// each counted in undo steps; the rows an equation of state or a time
// marching arranges; the browse buttons; and that the refresh shows every
// key these edits write.

#include "dorvasolverdockfixture.h"

#include "core/filequestion.h"
#include "modules/kelvo/model/componentlists.h"
#include "ui/uiresources.h"

#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Base id for the extra viewers these tests open. refreshShowsEachSimulation() adds 1 and
// refreshWritesNothing() adds 2 for their second simulation; a new test that shows another
// simulation should take an offset of its own.
const qint64 kEditsViewer = SDorvaSolverDockCase::kViewer + 34;

using SEditsCase = SDorvaSolverDockCase;

// The scripted prompt, keeping what each file question asked for.
class CEditsFilePrompt : public CScriptedPromptService
{
public:
    // Records the request before the scripted answer is looked up, so a question that ends up
    // cancelled is counted too. The base class still decides the answer, from the files queued by
    // the test.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        filters.append(request.filter);
        titles.append(request.title);
        return CScriptedPromptService::AskFiles(request);
    }
    // The three lists grow together: entry i of each belongs to the same question. browseButtons()
    // relies on this order when it reads the second and third question with at(1) and at(2).
    QStringList directories;
    QStringList filters;
    QStringList titles;
};

// Delivers the event straight to the field, at once, so the result does not depend on the window
// being active or the field really holding the focus. The Tab reason matters: QLineEdit does not
// take a window switch or an opening popup as the end of editing.
void FocusOutOfEdit(QLineEdit *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

// Replaces the field's text as a user does: select all, type (or erase),
// then Return for the fields that store when editing ends.
void TypeIntoEdit(QLineEdit *edit, const QString &text, bool finish)
{
    // With all the text selected the first key replaces the old value, so the field passes only
    // through prefixes of the new text. Typing 250 over 100 gives 2, 25 and 250, which the step
    // counts of the fields that write while typing depend on.
    edit->selectAll();
    // keyClicks() with an empty string would send no key and leave the old text standing. One
    // Backspace on the selection erases it in a single change.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    // Return ends the editing. It is left out for fields that write on each keystroke, so that
    // their test shows the value was stored before any end of editing.
    if (finish)
        QTest::keyClick(edit, Qt::Key_Return);
}

// The stored value as text ("removed" for an absent key), read with a default
// no handler writes.
QString EditsStored(const CDorvaSolver &solver, const QString &key, const QString &type)
{
    // An absent key is recognised by getting the default back. A row that stored -424242 would
    // therefore be reported as removed; the same holds for -4242 in the vector and real branches.
    if (type == QLatin1String("int")) {
        const qint64 value = solver.GetInt64(key, -424242);
        return value == -424242 ? QStringLiteral("removed") : QString::number(value);
    }
    // A bool has no spare value to mark an absent key, so it is read twice with opposite defaults.
    // A stored key answers the same both times; an absent one answers false and then true, and the
    // difference means removed.
    if (type == QLatin1String("bool")) {
        const bool value = solver.GetBool(key, false);
        return value != solver.GetBool(key, true) ? QStringLiteral("removed") : QString::number(int(value));
    }
    if (type == QLatin1String("vector")) {
        // Only x carries the marker, so x alone decides whether the key is absent. The parts are
        // joined by blanks, the form the tables expect, such as "1 2 0".
        const DVector3D value = solver.GetDVector3D(key, DVector3D(-4242.0, 0.0, 0.0));
        if (value.x == -4242.0)
            return QStringLiteral("removed");
        return QStringLiteral("%1 %2 %3").arg(value.x).arg(value.y).arg(value.z);
    }
    if (type == QLatin1String("string")) {
        const QString value = solver.GetString(key, QStringLiteral("<absent>"));
        return value == QLatin1String("<absent>") ? QStringLiteral("removed") : value;
    }
    // Reached for "double" and for any type name not matched above, so a misspelt type in a table
    // is read as a real number.
    const double value = solver.GetDouble(key, -4242.0);
    return value == -4242.0 ? QStringLiteral("removed") : QString::number(value, 'g', 10);
}

// What every row of the edit table starts from: an equilibrium gas with its
// table, in dual time (so the time step can be edited), with a value in
// each key a row changes.
void FillEditsRecord(CDorvaSolver &solver)
{
    // The last argument of these calls is the key's default, and each value here differs from it.
    // That keeps the outcomes apart: an ignored edit leaves the value below, while an edit back to
    // the default leaves the key removed.
    solver.SetInt64(QStringLiteral("Physical.EOS"), 1, 0);
    solver.SetInt64(QStringLiteral("Numerical.TimeMarching"), 1, 0);
    // Brings out the table range fields, which createTableAndFlags() finds hidden while this flag
    // is off.
    solver.SetBool(QStringLiteral("Equillibrium.CreateTable"), true, false);
    solver.SetDouble(QStringLiteral("Flow.Mach"), 0.7, 0.4);
    solver.SetDouble(QStringLiteral("Ref.Length"), 3.0, 999999.0);
    // Three different parts, none of them zero, so a refused vector is told from a partly written
    // one, and a missing third number that becomes 0 is told from a kept 6.
    solver.SetDVector3D(QStringLiteral("Ref.MomentPoint"), DVector3D(4, 5, 6), DVector3D(999999, 999999, 999999));
    solver.SetDouble(QStringLiteral("Steps.TimeStep"), 0.2, 0.1);
    solver.SetInt64(QStringLiteral("Numerical.LimiterParameter"), 7, 999999);
    solver.SetDouble(QStringLiteral("Equillibrium.MaxPressure"), 100.0, 0.0);
    solver.SetDouble(QStringLiteral("Equillibrium.SchmidtValue"), 0.5, 999999.0);
    // The default is -1, not 999999 as for several others. This is why clearing this field and
    // typing -1 into it have different results in the rows below.
    solver.SetDouble(QStringLiteral("Physical.ExternalAccelerationX"), 9.5, -1.0);
    solver.SetString(QStringLiteral("Steps.SaveDirectory"), QStringLiteral("old"), QString());
    solver.SetString(QStringLiteral("Equillibrium.TablePath"), QStringLiteral("table.dat"), QString());
}

QList<QWidget *> EditsTableRangeWidgets(Ui_CDorvaSolverDataDock &f)
{
    // The eleven widgets that follow the create-table flag as one group. They are returned as
    // plain QWidget pointers, so that createTableAndFlags() can check fields and captions in one
    // loop, both hidden and shown.
    return {f.m_pTabulatePMaxE,   f.m_pTabulatePMinE,   f.m_pTabulatePNumberOfPointsE, f.m_pTabulateTMaxE,
            f.m_pTabulateTMinE,   f.m_pTabulateTNumberOfPointsE, f.m_pTabulatePMinT,  f.m_pTabulatePMaxT,
            f.m_pTabulateNumberOfPointsT, f.m_pTabulatePressureT, f.m_pTabulateTemperatureT};
}
} // namespace

// Tests of the dock's edit handlers. Each test builds its own SEditsCase as a local, so record,
// dock and undo history start afresh for every row and are gone before cleanup() drops the
// environment. A test drives a widget, then compares the stored key and the growth of the undo
// count with what it expects; the functions ending in _data supply the rows. Only the environment,
// the scripted prompt and the saved species list live in the object itself.
class TestDorvaSolverEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void typedFields_data();
    void typedFields();
    void typedVectors_data();
    void typedVectors();
    void combos_data();
    void combos();
    void equationOfState();
    void flowRegime();
    void timeMarching();
    void cflPreset();
    void clicksThatChangeNothing();
    void createTableAndFlags();
    void browseButtons_data();
    void browseButtons();
    void refreshShowsEachSimulation();
    void refreshWritesNothing();
    void withoutSimulation();

private:
    // Rebuilt by init() for each test and each data row, and dropped by cleanup() after the row's
    // dock has been destroyed.
    std::unique_ptr<UnsFixture::CEnvironment> m_environment;
    // Installed by address, so it has to outlive the tests that ask questions. init() resets it by
    // assignment, which keeps the address the same.
    CEditsFilePrompt m_files;
    // The component list found at the start, kept only to be put back by cleanupTestCase().
    QStringList m_oldSpecies;
};

void TestDorvaSolverEdits::initTestCase()
{
    InitializeUiResources();
    // The component list is shared state outside this object, so it is saved before it is
    // replaced. The tests then run with the same five species whatever list was there before.
    m_oldSpecies = GetZultComponents();
    SetZultComponents({QStringLiteral("N"), QStringLiteral("N2"), QStringLiteral("NO"), QStringLiteral("O"),
                       QStringLiteral("O2")});
}

void TestDorvaSolverEdits::cleanupTestCase()
{
    // Runs once after the last test, so the replaced list stays in force between the tests.
    SetZultComponents(m_oldSpecies);
}

void TestDorvaSolverEdits::init()
{
    // QtTest calls init() before each data row as well as before each plain test, so no row sees
    // what an earlier one left in the environment.
    m_environment = std::make_unique<UnsFixture::CEnvironment>();
    // Forgets the questions recorded and the answers queued by the row before. Otherwise the
    // counts in typedVectors() and the positions read in browseButtons() would include them.
    m_files = CEditsFilePrompt();
    Prompt::Install(&m_files);
}

void TestDorvaSolverEdits::cleanup()
{
    m_environment.reset();
    // Whether a file question was already asked is remembered beyond a single dock, and it changes
    // the start directory. Resetting it here keeps the outcome of a later row independent of the
    // order of the tests.
    FileQuestion::ResetFirstQuestion();
}

void TestDorvaSolverEdits::typedFields_data()
{
    // The first three columns choose the field, the keys typed and the record key to read back;
    // the type picks the branch of EditsStored() and must match how the key is stored.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    // The stored value, "removed", or the value before for "nothing".
    QTest::addColumn<QString>("stored");
    // Undo steps added by the edit, with the filling of the record not counted.
    QTest::addColumn<int>("steps");

    // An empty field does not mean the same everywhere. Mach ignores it, the reference length
    // removes its key, and an external acceleration or a table pressure stores 999999. A row for
    // each meaning keeps them from being merged.
    QTest::newRow("mach empty: nothing") << "m_pMachE" << "" << "Flow.Mach" << "double" << "0.7" << 0;
    QTest::newRow("mach default removes") << "m_pMachE" << "0.4" << "Flow.Mach" << "double" << "removed" << 1;
    // The text begins with the default 0.4. A handler that accepted the leading number would
    // remove the key, so the kept 0.7 shows that the whole text has to convert.
    QTest::newRow("mach no number: nothing") << "m_pMachE" << "0.4x" << "Flow.Mach" << "double" << "0.7" << 0;
    // Return still ends the editing here, but the number equals the stored one, so there is no
    // change to record and the undo count stays.
    QTest::newRow("mach same value: no step") << "m_pMachE" << "0.7" << "Flow.Mach" << "double" << "0.7" << 0;
    QTest::newRow("reference length empty removes") << "m_pRefLengthE" << "" << "Ref.Length" << "double"
                                                    << "removed" << 1;
    QTest::newRow("reference length stores") << "m_pRefLengthE" << "12.5" << "Ref.Length" << "double" << "12.5"
                                             << 1;
    QTest::newRow("moment point blanks") << "m_pRefMomentsPointE" << "1 2 3" << "Ref.MomentPoint" << "vector"
                                         << "1 2 3" << 1;
    // The missing third number becomes 0 and is not taken from the record: 4 5 6 turns into 1 2 0,
    // not 1 2 6.
    QTest::newRow("moment point two numbers") << "m_pRefMomentsPointE" << "1,2" << "Ref.MomentPoint" << "vector"
                                              << "1 2 0" << 1;
    // Too many numbers refuse the entry as a whole; the first three are not used.
    QTest::newRow("moment point four numbers: nothing") << "m_pRefMomentsPointE" << "1,2,3,4" << "Ref.MomentPoint"
                                                        << "vector" << "4 5 6" << 0;
    QTest::newRow("moment point empty removes") << "m_pRefMomentsPointE" << "" << "Ref.MomentPoint" << "vector"
                                                << "removed" << 1;
    QTest::newRow("time step negative: nothing") << "m_pTimeStepE" << "-0.5" << "Steps.TimeStep" << "double"
                                                 << "0.2" << 0;
    // Zero is the lower limit and is accepted. It differs from the default 0.1, so it is stored as
    // a value and does not remove the key.
    QTest::newRow("time step zero stores") << "m_pTimeStepE" << "0" << "Steps.TimeStep" << "double" << "0" << 1;
    QTest::newRow("limiter parameter integer") << "m_pLimiterParameterE" << "3" << "Numerical.LimiterParameter"
                                               << "int" << "3" << 1;
    // A real number is neither rounded nor cut for an integer key: 2.5 would become 2 or 3, but
    // the 7 stays.
    QTest::newRow("limiter parameter real: nothing") << "m_pLimiterParameterE" << "2.5"
                                                     << "Numerical.LimiterParameter" << "int" << "7" << 0;
    QTest::newRow("limiter parameter empty removes") << "m_pLimiterParameterE" << ""
                                                     << "Numerical.LimiterParameter" << "int" << "removed" << 1;
    // The record does not fill this key, so the removal finds nothing to take away. The state is
    // "removed" before and after, and no step is added.
    QTest::newRow("viscosity ratio empty: unset removed") << "m_pTurbViscosityE" << "" << "Turb.ViscosityRatio"
                                                          << "double" << "removed" << 0;
    QTest::newRow("external acceleration number") << "m_pExternalAccelerationXE" << "-3"
                                                  << "Physical.ExternalAccelerationX" << "double" << "-3" << 1;
    // The number -1 is this key's default, so typing it removes the key, while -3 in the row
    // before is stored like any other negative number.
    QTest::newRow("external acceleration -1 removes") << "m_pExternalAccelerationXE" << "-1"
                                                      << "Physical.ExternalAccelerationX" << "double" << "removed"
                                                      << 1;
    // Clearing stores 999999, which is not the default -1, so the key stays in the record with
    // that value and the edit counts as a step.
    QTest::newRow("external acceleration empty: unset") << "m_pExternalAccelerationXE" << ""
                                                        << "Physical.ExternalAccelerationX" << "double" << "999999"
                                                        << 1;
    QTest::newRow("external acceleration no number: nothing")
        << "m_pExternalAccelerationXE" << "g" << "Physical.ExternalAccelerationX" << "double" << "9.5" << 0;
    QTest::newRow("save directory") << "m_pSaveDirectoryE" << "runs/a" << "Steps.SaveDirectory" << "string"
                                    << "runs/a" << 1;
    // For a path the default is the empty string, so clearing the field and returning to the
    // default are the same edit.
    QTest::newRow("save directory empty removes") << "m_pSaveDirectoryE" << "" << "Steps.SaveDirectory" << "string"
                                                  << "removed" << 1;
    QTest::newRow("table path") << "m_pTablePathE" << "t2.dat" << "Equillibrium.TablePath" << "string" << "t2.dat"
                                << 1;
    // Written while typing: one step per keystroke that converts.
    QTest::newRow("maximum pressure typed") << "m_pTabulatePMaxE" << "250" << "Equillibrium.MaxPressure"
                                            << "double" << "250" << 3;
    // Backspace on the selection is one change, hence one step. The stored 999999 remains because
    // this key's default is 0.
    QTest::newRow("maximum pressure cleared: unset") << "m_pTabulatePMaxE" << "" << "Equillibrium.MaxPressure"
                                                     << "double" << "999999" << 1;
    // Here 0 is the default, so the single keystroke removes the key.
    QTest::newRow("maximum pressure zero removes") << "m_pTabulatePMaxE" << "0" << "Equillibrium.MaxPressure"
                                                   << "double" << "removed" << 1;
    // A lone minus is what the field holds on the way to a negative number. It does not convert,
    // so the 100 stays and no step is added.
    QTest::newRow("maximum pressure minus: nothing") << "m_pTabulatePMaxE" << "-" << "Equillibrium.MaxPressure"
                                                     << "double" << "100" << 0;
    // The record has no value for this key; the first key stores 4 and the second 40, which makes
    // two steps.
    QTest::newRow("temperature points typed") << "m_pTabulateTNumberOfPointsE" << "40"
                                              << "Equillibrium.NumberOfPointsTemperture" << "double" << "40" << 2;
    // Unlike the maximum pressure, this key has 999999 as its default, so the cleared field ends
    // with the key absent.
    QTest::newRow("schmidt cleared removes") << "m_pSchmidtE" << "" << "Equillibrium.SchmidtValue" << "double"
                                             << "removed" << 1;
    // Both states of the text are ignored: the minus is no number, and -2 is negative.
    QTest::newRow("schmidt negative: nothing") << "m_pSchmidtE" << "-2" << "Equillibrium.SchmidtValue" << "double"
                                               << "0.5" << 0;
    // Three keys but two steps: 0 is stored first, "0." has the same value and adds nothing, and
    // 0.9 is the second step.
    QTest::newRow("turbulent schmidt typed") << "m_pTurbulentSchmidtE" << "0.9" << "Equillibrium.TurbSchmidtValue"
                                             << "double" << "0.9" << 2;
}

void TestDorvaSolverEdits::typedFields()
{
    QFETCH(QString, widget);
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(QString, stored);
    QFETCH(int, steps);
    // The record is filled before the undo count is taken below, so the expected steps are those
    // of the edit alone.
    SEditsCase c(&FillEditsRecord);
    auto *edit = c.dock->findChild<QLineEdit *>(widget);
    QVERIFY(edit);
    // A disabled field ignores keys. Without this check the rows that expect nothing to happen
    // would pass without having tested the handler.
    QVERIFY2(edit->isEnabled(), "the edit takes keys");
    // The table range fields and both Schmidt fields write on each change of the text; the
    // substring matches the turbulent one as well. For them no Return is sent, so the first
    // comparison can succeed only through a write made while typing.
    const bool typedFieldKind = widget.startsWith(QLatin1String("m_pTabulate")) || widget.contains("SchmidtE");
    const int undo = c.Undo();
    TypeIntoEdit(edit, input, !typedFieldKind);
    QCOMPARE(EditsStored(c.Solver(), key, type), stored);
    QCOMPARE(c.Undo() - undo, steps);
    // The text stays as typed, and leaving the field stores nothing more.
    QCOMPARE(edit->text(), input);
    // Ends the editing once more, now with the value already stored. A handler that wrote without
    // comparing would add a second step here.
    FocusOutOfEdit(edit);
    QCOMPARE(EditsStored(c.Solver(), key, type), stored);
    QCOMPARE(c.Undo() - undo, steps);
}

void TestDorvaSolverEdits::typedVectors_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("told");
    // What differs between the two fields: the value a refused entry must leave, and the caption
    // that opens the message. FillEditsRecord() sets the moment point but not the moment length,
    // so "removed" is the untouched state of the latter.
    const struct
    {
        const char *widget;
        const char *key;
        const char *before;
        const char *label;
    } fields[] = {{"m_pRefMomentsLengthE", "Ref.MomentLength", "removed", "Moments Reference Length"},
                  {"m_pRefMomentsPointE", "Ref.MomentPoint", "4 5 6", "Moments Reference Point"}};
    for (const auto &f : fields) {
        // Starts a row with the field and key already streamed in, so each call below adds only
        // the input, the stored value and the message. It returns the row by reference to let the
        // streaming go on.
        const auto row = [&f](const char *what) -> QTestData & {
            return QTest::addRow("%s, %s", f.widget, what) << f.widget << f.key;
        };
        row("commas and blanks") << "0, 0.5, 0" << "0 0.5 0" << QString();
        row("blanks") << "0 0.5 0" << "0 0.5 0" << QString();
        // A semicolon does not separate numbers, so the whole text is one part. That is why the
        // message quotes "0;0.5;0" twice, once as the vector and once as the part that is no
        // number.
        row("semicolons") << "0;0.5;0" << f.before
                          << QLatin1String(f.label) +
                                 QStringLiteral(": \"0;0.5;0\" is not a vector: \"0;0.5;0\" is not a number.");
    }
}

void TestDorvaSolverEdits::typedVectors()
{
    QFETCH(QString, widget);
    QFETCH(QString, key);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QFETCH(QString, told);
    SEditsCase c(&FillEditsRecord);
    auto *edit = c.dock->findChild<QLineEdit *>(widget);
    QVERIFY(edit);
    // Return and then the loss of focus each end the editing, as when a user confirms and moves
    // on. The second must neither store again nor repeat the message.
    TypeIntoEdit(edit, input, true);
    FocusOutOfEdit(edit);
    QCOMPARE(EditsStored(c.Solver(), key, QStringLiteral("vector")), stored);
    const QList<CScriptedPromptService::SAsked> &asked = m_files.Transcript();
    // An empty message column means an accepted vector, for which no question or notice at all may
    // have been put to the user.
    if (told.isEmpty()) {
        QVERIFY(asked.isEmpty());
        return;
    }
    // Told once, though the field was left after Return.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().title, QStringLiteral("Input Error"));
    QCOMPARE(asked.first().text, told);
}

void TestDorvaSolverEdits::combos_data()
{
    // A row selects an entry by index, with -1 standing for an emptied combo. The stored column
    // uses the words of EditsStored(), so a code equal to the key's default reads "removed".
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("steps");
    // Every one an integer but the low-Mach flag.
    QTest::newRow("turbulence order first") << "m_pTurbOrderCB" << 0 << "Turb.Order" << "0" << 1;
    QTest::newRow("turbulence order second") << "m_pTurbOrderCB" << 1 << "Turb.Order" << "1" << 1;
    // Entry and code are not the same here: the second entry stores 2 and the third stores 1.
    // Writing the index directly would swap the two.
    QTest::newRow("wall function second entry is code 2") << "m_pWallFuncCB" << 1 << "Turb.WallFunction" << "2" << 1;
    QTest::newRow("wall function third entry is code 1") << "m_pWallFuncCB" << 2 << "Turb.WallFunction" << "1" << 1;
    QTest::newRow("cell gradient") << "m_pCellGradientEstimationCB" << 4 << "Numerical.CellGradientEstimation" << "4"
                                   << 1;
    QTest::newRow("spatial order first") << "m_pSpatialOrderCB" << 0 << "Numerical.SpatialOrder" << "0" << 1;
    QTest::newRow("low mach yes") << "m_pLowMachCB" << 1 << "Physical.IsLowMach" << "1" << 1;
    // An emptied combo is ignored by this handler: the 3 put in by the test stays.
    QTest::newRow("limiter cleared: nothing") << "m_pLimiterCB" << -1 << "Numerical.Limiter" << "3" << 0;
    QTest::newRow("convection flux") << "m_pConvectionFluxCB" << 2 << "Numerical.ConvectionFlux" << "2" << 1;
    QTest::newRow("convection flux cleared: nothing") << "m_pConvectionFluxCB" << -1 << "Numerical.ConvectionFlux"
                                                      << "1" << 0;
    QTest::newRow("thermodynamics model") << "m_pThermodynamicsModelCB" << 1 << "Equillibrium.ThermodynamicsModel"
                                          << "1" << 1;
    // This handler treats -1 as the first entry, whose code 0 is the default. The stored 1 is
    // therefore removed in one step, where the limiter and flux combos keep theirs.
    QTest::newRow("transport model at -1 stores the first") << "m_pTransportModelCB" << -1
                                                            << "Equillibrium.TransportModel" << "removed" << 1;
    QTest::newRow("distribution at -1 stores the first") << "m_pDistributionTypeCB" << -1
                                                         << "Equillibrium.DistributionType" << "removed" << 1;
    // The third kind of key in the table that must survive an emptied combo; the 1 from the record
    // stays and nothing is added to the undo history.
    QTest::newRow("reverse reactions cleared: nothing") << "m_pReverseReactionsCB" << -1
                                                        << "Equillibrium.ReverseReactions" << "1" << 0;
    QTest::newRow("growth method") << "m_pMFCFLGrowthMethodCB" << 2 << "CFL.MFGrowthMethod" << "2" << 1;
}

void TestDorvaSolverEdits::combos()
{
    QFETCH(QString, widget);
    QFETCH(int, index);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, steps);
    // The keys tested with -1 start at values other than their defaults, so "kept" and "removed"
    // cannot look alike. Preset 3 is the one that leaves the growth method open to editing, as
    // cflPreset() shows.
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("Numerical.Limiter"), 3, 0);
        solver.SetInt64(QStringLiteral("Equillibrium.TransportModel"), 1, 0);
        solver.SetInt64(QStringLiteral("Equillibrium.DistributionType"), 2, 0);
        solver.SetInt64(QStringLiteral("Equillibrium.ReverseReactions"), 1, 0);
        solver.SetInt64(QStringLiteral("CFL.Preset"), 3, 1);
        solver.SetInt64(QStringLiteral("Numerical.ConvectionFlux"), 1, 0);
    });
    auto *combo = c.dock->findChild<QComboBox *>(widget);
    QVERIFY(combo);
    const int undo = c.Undo();
    // clear() takes the current index to -1, the same state a combo passes through while its
    // entries are being replaced. The handlers have to cope with it without harm to the record.
    if (index < 0)
        combo->clear();
    else
        combo->setCurrentIndex(index);
    // The type has to follow the key, since the table has no column for it; reading the flag as an
    // integer would not go through the bool branch.
    const QString type = key == QLatin1String("Physical.IsLowMach") ? QStringLiteral("bool") : QStringLiteral("int");
    QCOMPARE(EditsStored(c.Solver(), key, type), stored);
    QCOMPARE(c.Undo() - undo, steps);
}

void TestDorvaSolverEdits::equationOfState()
{
    // Both convection keys are stored with values other than their defaults, so their removal by
    // the change of gas shows up as two undo steps.
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("Numerical.ConvectionFlux"), 2, 0);
        solver.SetInt64(QStringLiteral("Numerical.ConvectionJacobian"), 3, 0);
    });
    Ui_CDorvaSolverDataDock &f = c.Form();
    QVERIFY(!f.MultiComponentGas->isEnabled());
    // Entry 2 in the list of the starting gas. The equilibrium list below has STEGER at the same
    // index, so a kept code would silently mean another flux; the stored choice is dropped
    // instead.
    QCOMPARE(f.m_pConvectionFluxCB->currentText(), QStringLiteral("AUFSR+"));
    const int undo = c.Undo();
    f.m_pEOSCB->setCurrentIndex(1);
    // Three steps: the flux, the Jacobian and the equation of state, each on its own.
    QCOMPARE(c.Undo() - undo, 3);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Physical.EOS"), 0), qint64(1));
    QVERIFY(f.MultiComponentGas->isEnabled());
    // The casts give the list one element type. isHidden() asks whether the widget itself was
    // hidden, so the answer holds even when the page around it is not the open one, which
    // isVisible() would not allow.
    for (QWidget *shown : {static_cast<QWidget *>(f.m_pDravinDBPathT_2), static_cast<QWidget *>(f.m_pTablePathE),
                           static_cast<QWidget *>(f.m_pTablePathB), static_cast<QWidget *>(f.m_pTabulateCB),
                           static_cast<QWidget *>(f.m_pDistributionTypeCB)})
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    for (QWidget *hidden : {static_cast<QWidget *>(f.m_pKineticsModelCB),
                            static_cast<QWidget *>(f.m_pReactionDatabaseE),
                            static_cast<QWidget *>(f.m_pReverseReactionsCB),
                            static_cast<QWidget *>(f.m_pKineticsTimeSplitCB), static_cast<QWidget *>(f.label),
                            static_cast<QWidget *>(f.m_pViscousModelCB)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    QVERIFY(f.m_pCanteraDBFileE->isEnabled());
    QStringList fluxes;
    for (int i = 0; i < f.m_pConvectionFluxCB->count(); ++i)
        fluxes << f.m_pConvectionFluxCB->itemText(i);
    QCOMPARE(fluxes, (QStringList{"AUSM", "AUSM_DV", "STEGER"}));
    QCOMPARE(f.m_pConvectionJacobianCB->count(), 1);
    QCOMPARE(f.m_pConvectionJacobianCB->itemText(0), QStringLiteral("Steger"));
    // Read with -1, which is no entry's code, so getting -1 back means the key is absent and not
    // merely at its default.
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.ConvectionFlux"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.ConvectionJacobian"), -1), qint64(-1));

    // The nonequilibrium gas: kinetics and reaction rows, no table rows; the
    // convection keys are absent already, so only the EOS step.
    f.m_pEOSCB->setCurrentIndex(2);
    QCOMPARE(c.Undo() - undo, 4);
    QVERIFY(!f.m_pKineticsModelCB->isHidden());
    QVERIFY(f.m_pReactionDatabaseE->isEnabled());
    QVERIFY(f.m_pTablePathE->isHidden());
    QVERIFY(!f.m_pViscousModelCB->isHidden());
    // Undo goes back one step at a time: the EOS step first.
    c.simulation->Undo();
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Physical.EOS"), 0), qint64(1));
}

void TestDorvaSolverEdits::flowRegime()
{
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("Numerical.WallDistanceEstimation"), 2, 0);
    });
    Ui_CDorvaSolverDataDock &f = c.Form();
    // Makes sure the combo starts away from entry 0; otherwise the return to 0 checked below would
    // prove nothing.
    QCOMPARE(f.m_pWallDistanceEstimationCB->currentIndex(), 2);
    const int undo = c.Undo();
    // Leaving the turbulent regime disables the turbulence page and the wall distance together.
    // The combo falls back to entry 0, and with it the stored 2 is removed.
    f.m_pFlowRegimeCB->setCurrentIndex(1);
    QVERIFY(!f.m_pTurbulenceModelPage->isEnabled());
    QVERIFY(!f.m_pWallDistanceEstimationCB->isEnabled());
    QCOMPARE(f.m_pWallDistanceEstimationCB->currentIndex(), 0);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.WallDistanceEstimation"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Physical.FlowRegime"), -1), qint64(1));
    // The wall distance is a step of its own, before the regime's.
    QCOMPARE(c.Undo() - undo, 2);
    // One undo takes back the regime only. The wall distance stays removed, since its removal is
    // the older of the two steps; timeMarching() shows the opposite case, with two keys in one
    // step.
    c.simulation->Undo();
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Physical.FlowRegime"), 2), qint64(2));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.WallDistanceEstimation"), -1), qint64(-1));
    f.m_pFlowRegimeCB->setCurrentIndex(2);
    QVERIFY(f.m_pTurbulenceModelPage->isEnabled());
    QVERIFY(f.m_pWallDistanceEstimationCB->isEnabled());
}

void TestDorvaSolverEdits::timeMarching()
{
    SEditsCase c;
    Ui_CDorvaSolverDataDock &f = c.Form();
    // The starting record has no time marching stored, so steps and multistage are closed. The
    // later checks that they open again start from this state.
    QVERIFY(!f.m_pStepsE->isEnabled());
    QVERIFY(!f.m_pExplicitMultiStageCB->isEnabled());
    const int undo = c.Undo();
    f.m_pTimeMarchingCB->setCurrentIndex(2);
    // Two keys change, the marching itself and the multistage entry 1 it brings along, yet they
    // share a single step.
    QCOMPARE(c.Undo() - undo, 1);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.ExplicitMultiStage"), -1), qint64(1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), 0), qint64(2));
    QVERIFY(!f.m_pIterationE->isEnabled());
    QVERIFY(!f.m_pIterationT->isEnabled());
    QVERIFY(f.m_pExplicitMultiStageCB->isEnabled());
    QCOMPARE(f.m_pExplicitMultiStageCB->currentIndex(), 1);
    QVERIFY(f.m_pStepsE->isEnabled());
    QVERIFY(f.m_pTimeStepE->isEnabled());
    // One undo takes both keys back.
    c.simulation->Undo();
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.ExplicitMultiStage"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), 0), qint64(0));
    // Restores marching 2 and its multistage key, so the switch back to 0 below has both keys to
    // remove.
    c.simulation->Redo();

    // Entry 0 is the default of the marching key, so both keys leave the record, and the
    // multistage combo shows no entry at all.
    f.m_pTimeMarchingCB->setCurrentIndex(0);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.ExplicitMultiStage"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("Numerical.TimeMarching"), -1), qint64(-1));
    QCOMPARE(f.m_pExplicitMultiStageCB->currentIndex(), -1);
    QVERIFY(!f.m_pExplicitMultiStageCB->isEnabled());
    QVERIFY(f.m_pIterationE->isEnabled());
    QVERIFY(!f.m_pStepsE->isEnabled());
    QVERIFY(!f.m_pTimeStepE->isEnabled());
    // The undo and redo above cancel out, leaving one step for each of the two changes of the
    // combo.
    QCOMPARE(c.Undo() - undo, 2);

    // Dual time: steps and time step, iterations too.
    f.m_pTimeMarchingCB->setCurrentIndex(1);
    QVERIFY(f.m_pStepsE->isEnabled());
    QVERIFY(f.m_pIterationE->isEnabled());
    QCOMPARE(c.Undo() - undo, 3);
}

void TestDorvaSolverEdits::cflPreset()
{
    // Custom numbers that differ from what preset 2 displays, so text taken from the preset and
    // text taken from the record cannot be confused: a final CFL of 80 against 100, and 90 against
    // 500 for turbulence.
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("CFL.Preset"), 3, 1);
        solver.SetDouble(QStringLiteral("CFL.MFInitialCFL"), 2.0, 1.0);
        solver.SetDouble(QStringLiteral("CFL.MFFinalCFL"), 80.0, 50.0);
        solver.SetDouble(QStringLiteral("CFL.TurbInitialCFL"), 3.0, 1.0);
        solver.SetDouble(QStringLiteral("CFL.TurbFinalCFL"), 90.0, 50.0);
        solver.SetInt64(QStringLiteral("CFL.MFGrowthMethod"), 2, 1);
        solver.SetInt64(QStringLiteral("CFL.TurbGrowthSteps"), 70, 50);
    });
    Ui_CDorvaSolverDataDock &f = c.Form();
    QVERIFY(f.m_pFinalMFCFLE->isEnabled());
    QCOMPARE(f.m_pFinalMFCFLE->text(), QStringLiteral("80"));
    const int undo = c.Undo();
    f.m_pCFLPresetCB->setCurrentIndex(2);
    // Captions and fields that open and close with the preset. The same list is used for both
    // directions below, so a widget that closed but never opened again would be found.
    const QList<QWidget *> details = {
        f.m_pMFCFLT,           f.m_pTurbCFLT,           f.m_pInitialMFCFLT,        f.m_pInitialMFCFLE,
        f.m_pFinalMFCFLT,      f.m_pFinalMFCFLE,        f.m_pInitialTurbCFLT,      f.m_pInitialTurbCFLE,
        f.m_pFinalTurbCFLT,    f.m_pFinalTurbCFLE,      f.m_pMFCFLGrowthMethodT,   f.m_pMFCFLGrowthMethodCB,
        f.m_pTurbCFLGrowthMethodT, f.m_pTurbCFLGrowthMethodCB, f.m_pMFCFLGrowthStepsT, f.m_pMFCFLGrowthStepsE,
        f.m_pTurbCFLGrowthStepsT, f.m_pTurbCFLGrowthStepsE, f.m_pTimeStepReductionT, f.m_pTimeStepReductionE};
    // Guards the list itself: a widget dropped from it by mistake would otherwise just go
    // unchecked.
    QCOMPARE(details.size(), 20);
    for (QWidget *widget : details)
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    // The preset's numbers are only displayed. The record still holds the custom 2 and 80, which
    // is what the later checks and the return to preset 3 rely on.
    QCOMPARE(f.m_pInitialMFCFLE->text(), QStringLiteral("1"));
    QCOMPARE(f.m_pFinalMFCFLE->text(), QStringLiteral("100"));
    QCOMPARE(f.m_pFinalTurbCFLE->text(), QStringLiteral("500"));
    QCOMPARE(f.m_pMFCFLGrowthMethodCB->currentIndex(), 1);
    QCOMPARE(f.m_pTurbCFLGrowthStepsE->value(), 50);
    // The preset, then the growth method and the growth steps as steps of
    // their own; the custom CFL numbers stay.
    QCOMPARE(c.Undo() - undo, 3);
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("CFL.Preset"), 1), qint64(2));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("CFL.MFGrowthMethod"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetInt64(QStringLiteral("CFL.TurbGrowthSteps"), -1), qint64(-1));
    QCOMPARE(c.Solver().GetDouble(QStringLiteral("CFL.MFFinalCFL"), 0.0), 80.0);
    QCOMPARE(c.Solver().GetDouble(QStringLiteral("CFL.TurbInitialCFL"), 0.0), 3.0);

    // Going back to the custom preset writes the preset key alone. The texts are taken from the
    // record again, which works only because preset 2 left those numbers there.
    f.m_pCFLPresetCB->setCurrentIndex(3);
    QCOMPARE(c.Undo() - undo, 4);
    for (QWidget *widget : details)
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    QCOMPARE(f.m_pInitialMFCFLE->text(), QStringLiteral("2"));
    QCOMPARE(f.m_pFinalMFCFLE->text(), QStringLiteral("80"));
    QCOMPARE(f.m_pInitialTurbCFLE->text(), QStringLiteral("3"));
    QCOMPARE(f.m_pFinalTurbCFLE->text(), QStringLiteral("90"));
}

void TestDorvaSolverEdits::clicksThatChangeNothing()
{
    // Both flags are set against their defaults: the atmosphere box starts checked, and the
    // residual flag is stored as off although its box will show checked.
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetBool(QStringLiteral("Flow.UseISA"), true, false);
        solver.SetBool(QStringLiteral("Steps.UseResConverge"), false, true);
    });
    Ui_CDorvaSolverDataDock &f = c.Form();
    f.m_pToolBox->setCurrentIndex(0);
    QVERIFY(f.m_pISACB->isChecked());
    QVERIFY(f.m_pHeightE->isEnabled());
    int undo = c.Undo();
    // The box is already checked and matches the record, so the click leaves it checked and adds
    // no step.
    f.m_pISACB->click();
    QVERIFY(f.m_pISACB->isChecked());
    QCOMPARE(c.Undo(), undo);
    // The two boxes exclude each other. Choosing the pressure clears the stored flag in one step
    // and swaps which of the two fields can be edited.
    f.m_pPressureCB->click();
    QVERIFY(!f.m_pISACB->isChecked());
    QVERIFY(f.m_pPressureE->isEnabled());
    QVERIFY(!f.m_pHeightE->isEnabled());
    QVERIFY(!c.Solver().GetBool(QStringLiteral("Flow.UseISA"), false));
    QCOMPARE(c.Undo(), undo + 1);

    // The residual-drop box shows what the input file gets: the drop of 6,
    // though the record's flag is off. Unchecking clears the drop, checking
    // gives it the field's value again; one step each.
    f.m_pToolBox->setCurrentIndex(4);
    QVERIFY(f.m_pNSResDropT->isChecked());
    QVERIFY(f.m_pNSResDropE->isEnabled());
    undo = c.Undo();
    f.m_pNSResDropT->click();
    QVERIFY(!f.m_pNSResDropE->isEnabled());
    // Read with 6 as the default, so 999999 can only come from the record: unchecking stores that
    // number and does not remove the key. The later read swaps the two numbers for the same
    // reason.
    QCOMPARE(c.Solver().GetDouble(QStringLiteral("Steps.ResConverge"), 6.0), 999999.0);
    QCOMPARE(c.Undo(), undo + 1);
    f.m_pNSResDropT->click();
    QVERIFY(f.m_pNSResDropT->isChecked());
    QVERIFY(f.m_pNSResDropE->isEnabled());
    QCOMPARE(c.Solver().GetDouble(QStringLiteral("Steps.ResConverge"), 999999.0), 6.0);
    QCOMPARE(c.Undo(), undo + 2);
}

void TestDorvaSolverEdits::createTableAndFlags()
{
    SEditsCase c([](CDorvaSolver &solver) { solver.SetInt64(QStringLiteral("Physical.EOS"), 1, 0); });
    Ui_CDorvaSolverDataDock &f = c.Form();
    f.m_pToolBox->setCurrentIndex(6);
    // Checked before the first click, so that the rows found shown afterwards were brought out by
    // the click and not by the page.
    for (QWidget *widget : EditsTableRangeWidgets(f))
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    int undo = c.Undo();
    f.m_pTabulateCB->click();
    QVERIFY(c.Solver().GetBool(QStringLiteral("Equillibrium.CreateTable"), false));
    QCOMPARE(c.Undo(), undo + 1);
    for (QWidget *widget : EditsTableRangeWidgets(f))
        QVERIFY2(!widget->isHidden(), qPrintable(widget->objectName()));

    // A click to the stored state changes nothing, not even the rows.
    c.Solver().SetBool(QStringLiteral("Equillibrium.CreateTable"), false, false);
    undo = c.Undo();
    f.m_pTabulateCB->click();
    QVERIFY(!f.m_pTabulateCB->isChecked());
    QCOMPARE(c.Undo(), undo);
    // The rows remain shown although box and record both say off, which is how the early return is
    // noticed.
    QVERIFY(!f.m_pTabulatePMaxE->isHidden());
    c.Solver().SetBool(QStringLiteral("Equillibrium.CreateTable"), true, false);
    // Puts the box back in line with the record without running the click handler, because
    // setChecked() emits no clicked(). The following click is then a real change from on to off.
    f.m_pTabulateCB->setChecked(true);
    f.m_pTabulateCB->click();
    QVERIFY(!c.Solver().GetBool(QStringLiteral("Equillibrium.CreateTable"), false));
    QVERIFY(f.m_pTabulatePMaxE->isHidden());
    // One step in all since the count was taken: the values set directly on the solver are not
    // undo steps, only the last click is.
    QCOMPARE(c.Undo(), undo + 1);

    // Molar fractions compare first too; the kinetics split does not.
    f.m_pMolarFractionsCB->click();
    QVERIFY(c.Solver().GetBool(QStringLiteral("Equillibrium.Molar"), false));
    QCOMPARE(c.Undo(), undo + 2);
    // The kinetics rows belong to the nonequilibrium gas. The count is taken again afterwards,
    // because this change adds steps of its own.
    f.m_pEOSCB->setCurrentIndex(2);
    undo = c.Undo();
    f.m_pKineticsTimeSplitCB->click();
    QVERIFY(c.Solver().GetBool(QStringLiteral("Kinetics.TimeSplit"), false));
    QCOMPARE(c.Undo(), undo + 1);
}

void TestDorvaSolverEdits::browseButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    // The equation of state under which the row's button can be used: 2 for the reaction database,
    // whose rows are hidden for an equilibrium gas, and 1 for the others.
    QTest::addColumn<int>("eos");
    QTest::newRow("transport") << "m_pTransportDatabaseB" << "m_pTransportDatabaseE"
                               << "Equillibrium.TransportDatabase" << "Select Transport Database Path" << 1;
    QTest::newRow("thermo") << "m_pThermoDatabaseB" << "m_pThermoDatabaseE" << "Equillibrium.ThermoDatabase"
                            << "Select Thermo Database Path" << 1;
    QTest::newRow("reaction") << "m_pReactionDatabaseB" << "m_pReactionDatabaseE" << "Equillibrium.ReactionDatabase"
                              << "Select Reaction Database Path" << 2;
    QTest::newRow("table path") << "m_pTablePathB" << "m_pTablePathE" << "Equillibrium.TablePath"
                                << "Select Table Path" << 1;
    QTest::newRow("cantera") << "m_pCanteraDBFileB" << "m_pCanteraDBFileE" << "Equillibrium.CanteraDatabase"
                             << "Select cantera db file" << 1;
}

void TestDorvaSolverEdits::browseButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(int, eos);
    // An old path is stored first, so that cancelling has something to preserve and the Cantera
    // question has a start directory to take from the field.
    SEditsCase c([eos, key](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("Physical.EOS"), eos, 0);
        solver.SetString(key, QStringLiteral("/data/old.db"), QString());
    });
    auto *browse = c.dock->findChild<QAbstractButton *>(button);
    auto *field = c.dock->findChild<QLineEdit *>(edit);
    QVERIFY(browse && field);
    QCOMPARE(field->text(), QStringLiteral("/data/old.db"));
    const int undo = c.Undo();
    const bool cantera = button == QLatin1String("m_pCanteraDBFileB");
    // The Cantera browse button stays as the dock starts it, disabled: its
    // slot is reached directly.
    QCOMPARE(browse->isEnabled(), !cantera);
    // click() on a disabled button does nothing, so the Cantera slot is called by its name through
    // the meta-object system. The other buttons go the user's way.
    const auto clickBrowse = [&]() {
        if (cantera)
            QMetaObject::invokeMethod(c.dock.get(), "on_m_pCanteraDBFileB_clicked");
        else
            browse->click();
    };
    // Steps are counted from the start of the test and not from the previous call, so the 1 passed
    // after the refused name means that nothing was added since the first chosen file.
    const auto checkPath = [&](const QString &shown, const QString &stored, int steps) {
        QCOMPARE(field->text(), shown);
        QCOMPARE(c.Solver().GetString(key, QString()), stored);
        QCOMPARE(c.Undo(), undo + steps);
    };
    // The first question of the process: an empty start directory becomes
    // the current one.
    FileQuestion::ResetFirstQuestion();

    // Cancelled: nothing.
    clickBrowse();
    checkPath(QStringLiteral("/data/old.db"), QStringLiteral("/data/old.db"), 0);
    QCOMPARE(m_files.titles, QStringList{title});
    // Four of the buttons pass no directory and get the current one for this first question. The
    // Cantera button passes the text of its field, so it is not affected.
    QCOMPARE(m_files.directories.first(), cantera ? QStringLiteral("/data/old.db") : QDir::currentPath());
    QCOMPARE(m_files.filters.first(), cantera ? QStringLiteral("All Files (*)") : QString());

    // A chosen file: shown and stored once.
    m_files.QueueFiles({QStringLiteral("/data/new.db")});
    clickBrowse();
    checkPath(QStringLiteral("/data/new.db"), QStringLiteral("/data/new.db"), 1);
    // Later questions without a directory name none; the Cantera one starts
    // at the field's text.
    QCOMPARE(m_files.directories.at(1), cantera ? QStringLiteral("/data/old.db") : QString());

    // A name with a line break would split its input line: refused.
    m_files.QueueFiles({QStringLiteral("/data/a\nb.db")});
    clickBrowse();
    checkPath(QStringLiteral("/data/new.db"), QStringLiteral("/data/new.db"), 1);
    // The third entry exists, so the name was refused after the question and not for want of one.
    // For Cantera it also shows that the field had moved on to the new path.
    QCOMPARE(m_files.directories.at(2), cantera ? QStringLiteral("/data/new.db") : QString());
    // setText() does not end the editing, so the signal is emitted by hand. A carriage return is
    // refused like the line feed, and so is the tab below; in both cases the record keeps the last
    // good path.
    field->setText(QStringLiteral("/data/c\rd.db"));
    emit field->editingFinished();
    QCOMPARE(c.Solver().GetString(key, QString()), QStringLiteral("/data/new.db"));
    field->setText(QStringLiteral("/data/tab\t.db"));
    emit field->editingFinished();
    QCOMPARE(c.Solver().GetString(key, QString()), QStringLiteral("/data/new.db"));
    QCOMPARE(c.Undo(), undo + 1);

    // Without a simulation the chosen path is still shown.
    c.dock->on_m_pCloseB_clicked();
    m_files.QueueFiles({QStringLiteral("/data/other.db")});
    clickBrowse();
    QCOMPARE(field->text(), QStringLiteral("/data/other.db"));
    QCOMPARE(c.Solver().GetString(key, QString()), QStringLiteral("/data/new.db"));
}

void TestDorvaSolverEdits::refreshShowsEachSimulation()
{
    // Values the handlers' own steps would rewrite if they ran in a refresh:
    // a laminar flow with a wall distance set, a preset with another growth
    // method kept from the custom one, the explicit method.
    SEditsCase c([](CDorvaSolver &solver) {
        solver.SetInt64(QStringLiteral("Numerical.ConvectionFlux"), 1, 0);
        solver.SetDouble(QStringLiteral("Physical.ExternalAccelerationY"), 999999.0, -1.0);
        solver.SetInt64(QStringLiteral("Physical.FlowRegime"), 1, 2);
        solver.SetInt64(QStringLiteral("Numerical.WallDistanceEstimation"), 2, 0);
        solver.SetInt64(QStringLiteral("Numerical.Method"), 2, 0);
        solver.SetInt64(QStringLiteral("CFL.Preset"), 2, 1);
        solver.SetInt64(QStringLiteral("CFL.MFGrowthMethod"), 2, 1);
        solver.SetBool(QStringLiteral("Flow.UseISA"), true, false);
    });
    // The second simulation differs from the first in its gas, marching, table and texts, so a
    // widget left over from the previous binding shows up as a wrong value after the switch.
    auto *other = new CTestDorvaSimulation;
    CDorvaSolver &gas = other->GetSolver();
    gas.SetInt64(QStringLiteral("Physical.EOS"), 2, 0);
    gas.SetInt64(QStringLiteral("Numerical.TimeMarching"), 1, 0);
    gas.SetInt64(QStringLiteral("Numerical.ConvectionFlux"), 2, 0);
    gas.SetInt64(QStringLiteral("Equillibrium.KineticsModel"), 1, 0);
    gas.SetInt64(QStringLiteral("Equillibrium.ReverseReactions"), 1, 0);
    gas.SetBool(QStringLiteral("Kinetics.TimeSplit"), true, false);
    gas.SetString(QStringLiteral("Equillibrium.ReactionDatabase"), QStringLiteral("react.db"), QString());
    gas.SetString(QStringLiteral("Equillibrium.ThermoDatabase"), QStringLiteral("thermo.db"), QString());
    gas.SetDouble(QStringLiteral("Equillibrium.SchmidtValue"), 0.7, 999999.0);
    gas.SetDouble(QStringLiteral("Equillibrium.MaxPressure"), 999999.0, 0.0);
    gas.SetDouble(QStringLiteral("Equillibrium.NumberOfPointsTemperture"), 64.0, 0.0);
    gas.SetBool(QStringLiteral("Equillibrium.CreateTable"), true, false);
    gas.SetBool(QStringLiteral("Equillibrium.Molar"), true, false);
    gas.SetInt64(QStringLiteral("Equillibrium.DistributionType"), 2, 0);
    gas.SetDouble(QStringLiteral("Physical.ExternalAccelerationX"), -9.81, -1.0);
    UnsFixture::CShown otherShown(other, {kEditsViewer + 1});
    Ui_CDorvaSolverDataDock &f = c.Form();
    // The first binding of each writes its default composition; after that
    // switching writes nothing, the refilled convection combos included.
    c.dock->SetSimulation(otherShown.SimulationId());
    // Taken after both simulations have been bound once. A copy taken earlier would lack the
    // default composition, and the comparison at the end would fail.
    const QByteArray bytes = c.simulation->Save();
    const QByteArray otherBytes = other->Save();

    // The second round finds the dock as the other simulation left it, with the convection lists
    // already refilled in both directions, which a single round would not cover.
    for (int round = 0; round < 2; ++round) {
        c.dock->SetSimulation(otherShown.SimulationId());
        QVERIFY(f.MultiComponentGas->isEnabled());
        QVERIFY(!f.m_pKineticsModelCB->isHidden());
        QCOMPARE(f.m_pKineticsModelCB->currentText(), QStringLiteral("Cantera"));
        QVERIFY(f.m_pTablePathE->isHidden());
        // The stored code 2 is read against the list of this gas, where it is STEGER;
        // equationOfState() shows AUFSR+ for the same code with the starting gas. The list must
        // therefore be filled before the entry is chosen.
        QCOMPARE(f.m_pConvectionFluxCB->currentText(), QStringLiteral("STEGER"));
        QCOMPARE(f.m_pConvectionJacobianCB->currentText(), QStringLiteral("Steger"));
        QVERIFY(f.m_pStepsE->isEnabled());
        QVERIFY(f.m_pIterationE->isEnabled());
        QVERIFY(!f.m_pExplicitMultiStageCB->isEnabled());
        QVERIFY(f.m_pKineticsTimeSplitCB->isChecked());
        QCOMPARE(f.m_pReactionDatabaseE->text(), QStringLiteral("react.db"));
        QCOMPARE(f.m_pThermoDatabaseE->text(), QStringLiteral("thermo.db"));
        QCOMPARE(f.m_pSchmidtE->text(), QStringLiteral("0.7"));
        // The stored 999999 is shown as an empty field, while the minimum pressure, absent from
        // the record, shows its default 0.
        QCOMPARE(f.m_pTabulatePMaxE->text(), QString());
        QCOMPARE(f.m_pTabulatePMinE->text(), QStringLiteral("0"));
        QCOMPARE(f.m_pTabulateTNumberOfPointsE->text(), QStringLiteral("64"));
        QVERIFY(f.m_pTabulateCB->isChecked());
        // The range rows follow the create-table flag even for this gas, although the table path
        // is hidden for it.
        QVERIFY(!f.m_pTabulatePMaxE->isHidden());
        QVERIFY(f.m_pMolarFractionsCB->isChecked());
        QCOMPARE(f.m_pDistributionTypeCB->currentText(), QStringLiteral("Log"));
        QCOMPARE(f.m_pExternalAccelerationXE->text(), QStringLiteral("-9.81"));
        // The default, as the other fields show theirs: "Default".
        QCOMPARE(f.m_pExternalAccelerationYE->text(), QString());

        c.dock->SetSimulation(c.shown->SimulationId());
        QVERIFY(!f.MultiComponentGas->isEnabled());
        QCOMPARE(f.m_pConvectionFluxCB->count(), 3);
        QCOMPARE(f.m_pConvectionFluxCB->currentText(), QStringLiteral("AUSM"));
        QCOMPARE(f.m_pConvectionJacobianCB->count(), 4);
        QVERIFY(!f.m_pStepsE->isEnabled());
        QVERIFY(!f.m_pTimeStepE->isEnabled());
        QVERIFY(f.m_pIterationE->isEnabled());
        QVERIFY(!f.m_pKineticsTimeSplitCB->isChecked());
        // Keys absent from this record must clear what the other simulation put in the fields,
        // such as react.db, and not leave it standing.
        QCOMPARE(f.m_pReactionDatabaseE->text(), QString());
        QCOMPARE(f.m_pThermoDatabaseE->text(), QString());
        QCOMPARE(f.m_pSchmidtE->text(), QString());
        QCOMPARE(f.m_pTabulatePMaxE->text(), QStringLiteral("0"));
        QVERIFY(!f.m_pTabulateCB->isChecked());
        QVERIFY(f.m_pTabulatePMaxE->isHidden());
        QVERIFY(!f.m_pMolarFractionsCB->isChecked());
        QCOMPARE(f.m_pDistributionTypeCB->currentText(), QStringLiteral("Tanh"));
        QCOMPARE(f.m_pExternalAccelerationXE->text(), QString());
        QCOMPARE(f.m_pExternalAccelerationYE->text(), QString());
        QVERIFY(!f.m_pTurbulenceModelPage->isEnabled());
        // The regime is laminar, and choosing it by hand would set this combo to 0 and remove the
        // key. The refresh shows the stored 2 and leaves it alone.
        QCOMPARE(f.m_pWallDistanceEstimationCB->currentIndex(), 2);
        QVERIFY(!f.m_pExplicitMultiStageCB->isHidden());
        QVERIFY(f.m_pImplicitMultiStageCB->isHidden());
        QVERIFY(!f.m_pFinalMFCFLE->isEnabled());
        QCOMPARE(f.m_pFinalTurbCFLE->text(), QStringLiteral("500"));
        QVERIFY(f.m_pISACB->isChecked());
        QVERIFY(f.m_pHeightE->isEnabled());
    }
    // Compared after both rounds, so one write in any of the switches would show, to whichever
    // record it went.
    QCOMPARE(c.simulation->Save(), bytes);
    QCOMPARE(other->Save(), otherBytes);
}

void TestDorvaSolverEdits::refreshWritesNothing()
{
    // Every field shown from a record stores what it shows: leaving each
    // one after switching simulations writes nothing to either.
    SEditsCase c(&FillEditsRecord);
    auto *other = new CTestDorvaSimulation;
    other->GetSolver().SetInt64(QStringLiteral("Physical.EOS"), 2, 0);
    other->GetSolver().SetInt64(QStringLiteral("Numerical.TimeMarching"), 2, 0);
    // Choosing marching 2 by hand would store multistage 1. Entry 0 is set so that a refresh which
    // ran that handler would be noticed, here in the saved bytes and at the end in the combo.
    other->GetSolver().SetExplicitMultiStage(0);
    other->GetSolver().SetDouble(QStringLiteral("Physical.ExternalAccelerationZ"), 999999.0, -1.0);
    UnsFixture::CShown otherShown(other, {kEditsViewer + 2});
    for (CTestDorvaSimulation *simulation : {c.simulation, other}) {
        c.dock->SetSimulation(simulation == other ? otherShown.SimulationId() : c.shown->SimulationId());
        // Taken after the binding, since binding a simulation for the first time writes its
        // default composition. From here on only the focus-outs can change anything.
        const QByteArray bytes = simulation->Save();
        const int undo = simulation->GetUndoCount();
        for (QLineEdit *edit : c.dock->findChildren<QLineEdit *>()) {
            // A spin box holds a line edit of its own, which is no field of the dock and is left
            // out. Disabled fields are skipped because a user could not leave them either.
            if (edit->isEnabled() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                FocusOutOfEdit(edit);
        }
        QCOMPARE(simulation->Save(), bytes);
        // Checked besides the bytes, because a write of the same value would leave the bytes alike
        // and still add an undo step.
        QCOMPARE(simulation->GetUndoCount(), undo);
    }
    // The dock still shows the second simulation, the last one bound, so these checks concern its
    // marching 2 with the stored entry 0.
    QCOMPARE(c.Form().m_pExplicitMultiStageCB->currentIndex(), 0);
    QVERIFY(c.Form().m_pExplicitMultiStageCB->isEnabled());
}

void TestDorvaSolverEdits::withoutSimulation()
{
    // Unbound, the widget effects that come before the write still run;
    // nothing is written and the EOS and time-marching handlers do nothing.
    SEditsCase c;
    Ui_CDorvaSolverDataDock &f = c.Form();
    // Taken while the simulation is still bound, to be compared after a whole series of edits made
    // without it.
    const QByteArray bytes = c.simulation->Save();
    const int undo = c.Undo();
    c.dock->on_m_pCloseB_clicked();
    c.dock->show();
    // The rows of the flow entry are arranged although there is no record to write to: the
    // velocity field takes the place of the Mach number.
    f.m_pFlowEntryCB->setCurrentIndex(3);
    QVERIFY(!f.m_pUE->isHidden());
    QVERIFY(f.m_pMachE->isHidden());
    f.m_pFlowRegimeCB->setCurrentIndex(0);
    QVERIFY(!f.m_pTurbulenceModelPage->isEnabled());
    // The combo moves to the equilibrium gas, but its handler leaves at once: the gas page stays
    // closed and the flux list is still that of the starting gas.
    f.m_pEOSCB->setCurrentIndex(1);
    QVERIFY(!f.MultiComponentGas->isEnabled());
    QCOMPARE(f.m_pConvectionFluxCB->itemText(0), QStringLiteral("HLLC.ROE"));
    f.m_pTimeMarchingCB->setCurrentIndex(2);
    QVERIFY(!f.m_pStepsE->isEnabled());
    // A full edit with Return, on a field whose handler would store 0.9 if a simulation were
    // bound.
    TypeIntoEdit(f.m_pMachE, QStringLiteral("0.9"), true);
    // Unchecked, but the drop field keeps its state: that box changes
    // nothing at all without a simulation.
    f.m_pNSResDropT->click();
    QVERIFY(!f.m_pNSResDropT->isChecked());
    QVERIFY(f.m_pNSResDropE->isEnabled());
    // Covers the edits above together. The dock no longer shows this simulation, but it still
    // exists, and a handler that kept hold of it would have changed it.
    QCOMPARE(c.simulation->Save(), bytes);
    QCOMPARE(c.Undo(), undo);
}

// Supplies main() with an application object, which the widgets need. The include after it brings
// in the meta-object code, necessary because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDorvaSolverEdits)
#include "tst_dorvasolveredits.moc"
