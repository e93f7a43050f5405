// The solver dock's Multiple Component Gas page offscreen on a Kelvo
// simulation of the multi-component gas model with the shipped species
// list: presets, the species and their fractions, the inert species, the
// reactions file with its species question, the models' rows and the number
// fields. Dialogs run through the scripted dialog runner, boxes and file
// questions through the scripted prompt service.

#include "solverdockfixture.h"

#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QCompleter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using SolverDockFixture::Choose;
using SolverDockFixture::Finish;
using SolverDockFixture::HasKey;

namespace
{
// Written to Numerical.PhysicalModel by init() before the dock reads the record, so each test
// starts on the Multiple Component Gas page.
const qint64 kChemistryMultiComponentGas = 4;

// A species id is its position in the loaded list: N2 is 0, O2 is 1, O is 4. An unknown name gives
// -1, the same number the record reports when it has no inert species, so tests check the names
// they rely on in initTestCase(). The list must be loaded before the first call.
qint64 ChemSpecies(const QString &name)
{
    return GetZultComponents().indexOf(name);
}

// Translates the ids under Zult.Active into names in the order the record holds them, without
// sorting, so comparisons also check that order. An id outside the list becomes "?" and makes the
// comparison fail in a readable way.
QStringList ChemActiveNames(const CSolver &solver)
{
    QStringList names;
    for (const qint64 id : solver.GetSubPackIds(QStringLiteral("Zult.Active")))
        names.append(GetZultComponents().value(int(id), QStringLiteral("?")));
    return names;
}

QStringList ChemColumn(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

// Matches the first column exactly, case included, and gives -1 for a name that is not shown.
// QTableWidget::item() returns null for row -1, so callers that dereference the cell need the
// species to be in the table.
int ChemRowOf(const QTableWidget *table, const QString &name)
{
    return ChemColumn(table, 0).indexOf(name);
}

// The widget's own enabled state, whatever its page's.
bool ChemEnabled(const QWidget *widget)
{
    // isEnabled() is also false when a parent is disabled. Qt sets WA_ForceDisabled just for an
    // explicit disabling of the widget itself, so this flag separates the two cases.
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// A list dialog step: notes the rows offered, selects those with the names
// and presses OK.
CScriptedDialogRunner::DialogStep ChemPickNames(const QStringList &names, QStringList *offered)
{
    // The step runs later, inside the click that opens the dialog, so the names are copied. The
    // offered list is written through a pointer and has to outlive that click.
    return [names, offered](QDialog &dialog) {
        auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("m_pTable"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB"));
        // A dialog without these widgets is rejected instead of dereferencing null; the caller's
        // own comparisons then report the failure.
        if (!table || !ok)
            return int(QDialog::Rejected);
        // Callers that don't care about the rows pass null. Rows are noted before the selection
        // and OK, while the dialog is still as it was opened.
        if (offered)
            *offered = ChemColumn(table, 0);
        // Drops whatever the dialog selected by itself, so that an empty list of names really
        // means OK with nothing selected.
        table->clearSelection();
        // The Select flag without Clear adds each row to those already selected, so several names
        // end up selected together. The order of the names has no effect, because the rows are
        // walked from top to bottom.
        for (int row = 0; row < table->rowCount(); ++row) {
            if (names.contains(table->item(row, 0)->text()))
                table->selectionModel()->select(table->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Clicking the button runs the dialog's own OK handling, and the result is read back
        // rather than assumed, so a dialog that refuses OK does not pass as accepted.
        ok->click();
        return dialog.result();
    };
}

// A multiple-choice step: notes the question and the options, clicks the
// option with the text and OK, or Cancel for an empty text.
CScriptedDialogRunner::DialogStep ChemAnswer(const QString &option, QString *question, QStringList *options)
{
    // Unlike the offered list above, question and options are written without a null check, so
    // both pointers must be valid when the dialog opens.
    return [option, question, options](QDialog &dialog) {
        if (auto *title = dialog.findChild<QLabel *>(QStringLiteral("m_pTitle")))
            *question = title->text();
        // The options are collected before anything is clicked. They are appended, so the caller
        // passes in an empty list.
        for (const QRadioButton *button : dialog.findChildren<QRadioButton *>())
            options->append(button->text());
        // An empty option stands for the user pressing Cancel; the question and options have been
        // noted by then.
        if (option.isEmpty()) {
            if (auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("m_pCancelB")))
                cancel->click();
            return int(QDialog::Rejected);
        }
        // The option is found by its visible text. If none matches, OK is pressed on whatever the
        // dialog had chosen, and the test notices through the resulting species.
        for (QRadioButton *button : dialog.findChildren<QRadioButton *>()) {
            if (button->text() == option)
                button->click();
        }
        if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")))
            ok->click();
        return dialog.result();
    };
}

// Selects the rows of the names, whole rows.
void ChemSelect(QTableWidget *table, const QStringList &names)
{
    // Starts from an empty selection and adds one whole row per name. A name without a row is
    // skipped silently, so a misspelt one shows up later as a species that was not removed.
    table->clearSelection();
    for (const QString &name : names) {
        const int row = ChemRowOf(table, name);
        if (row >= 0)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
} // namespace

// Each test drives the dock's widgets and then compares three things: the solver record, what the
// widgets show, and the number of undo steps. Qt Test calls init() and cleanup() around each test
// function and each of its data rows, so no row sees the record, undo count or queued answers of
// another. A slot ending in _data supplies the rows of the slot with the same name.
class TestSolverDockChemistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presetOnANewRecord();
    void presetChosenAgain_data();
    void presetChosenAgain();
    void presetEnablesRows_data();
    void presetEnablesRows();
    void addingSpecies();
    void addingWithEverySpeciesActive();
    void addingNeedsAUserPreset();
    void removingSpecies_data();
    void removingSpecies();
    void deleteKeyFollowsTheRemoveButton();
    void editingFractions_data();
    void editingFractions();
    void oxygenAtItsDefault();
    void refusedFractionShowsTheStoredOne_data();
    void refusedFractionShowsTheStoredOne();
    void inertRow();
    void resettingFractions_data();
    void resettingFractions();
    void inertField_data();
    void inertField();
    void inertCompleter();
    void reactionsFile_data();
    void reactionsFile();
    void reactionsFileWithoutKnownSpecies();
    void reactionsFileAlreadyShown();
    void longReactionsPath();
    void kineticsRows_data();
    void kineticsRows();
    void kineticsStandAlone();
    void browsing_data();
    void browsing();
    void modelRows();
    void limiterAtItsStoredValue();
    void numberFields_data();
    void numberFields();

private:
    // These references point into the current bench, so they must not be kept beyond cleanup().
    Ui_CSolverDataDock &Form() { return m_bench->Form(); }
    CSolver &Solver() { return m_bench->Solver(); }
    // Counts from the new bench of the running test. Choosing a preset adds a step of its own,
    // which is why many tests note the count after that choice and compare against it.
    int Undo() const { return m_bench->UndoCount(); }
    // Setting the same simulation again makes the dock read the record anew. Tests need it after
    // writing to Solver() directly, and presetChosenAgain() checks that doing so leaves the undo
    // count at 0.
    void Refill() { m_bench->dock->SetSimulation(m_bench->shown->SimulationId()); }
    // The user picks the preset by its text.
    void ChoosePreset(const QString &text) { QVERIFY(Choose(Form().m_pMCGPresetCB, text)); }
    // A reactions file in the test's folder.
    QString ReactionsFile(const QString &name, const QByteArray &text);

    std::unique_ptr<SolverDockFixture::CBench> m_bench;
    // The scope below is built on a raw pointer to this runner, so the runner has to live longer
    // than the scope.
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Checks the assumptions about the species list that the other tests build on, so that a changed
// list fails here and not in many unrelated places.
void TestSolverDockChemistry::initTestCase()
{
    // The species database the module loads at start, once per process: the
    // preset lists are appended to.
    if (GetMCG5SpeciesComponents().isEmpty()) {
        KelvoResourcePaths::Install(SKelvoResourcePaths());
        LoadZultComponents();
    }
    // The five air species must hold ids 0 to 4 in this order, because the expected tables and
    // name lists are written out in it.
    QCOMPARE(GetZultComponents().mid(0, 5), (QStringList{"N2", "O2", "NO", "N", "O"}));
    // Ar and He serve as species that are not active at the start. Requiring an id above 4 also
    // catches a missing name, which would give -1.
    QVERIFY(ChemSpecies(QStringLiteral("Ar")) > 4);
    QVERIFY(ChemSpecies(QStringLiteral("He")) > 4);
    // The five-species preset list is held as ids, not names, and has to be exactly the first five
    // of the species list.
    QCOMPARE(GetMCG5SpeciesComponents().mid(0, 5), (QVector<qint64>{0, 1, 2, 3, 4}));
}

// Builds the common starting point: a new record on the multi-component gas model with
// non-equilibrium kinetics, an undo count of 0, and a runner ready to take queued dialog steps.
void TestSolverDockChemistry::init()
{
    m_bench = std::make_unique<SolverDockFixture::CBench>();
    Solver().SetInt64(QStringLiteral("Numerical.PhysicalModel"), kChemistryMultiComponentGas, 0);
    // Non-equilibrium kinetics, where the reactions file is offered.
    Solver().SetInt64(QStringLiteral("Zult.ChemicalKinetics"), 1, 0);
    // The two values above went straight to the record, so the dock has to read it again before
    // its rows fit the model.
    Refill();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without a
    // folder for its reactions files.
    QVERIFY(m_dir->isValid());
}

// The scope goes first because it was given the runner's raw pointer, and the folder goes last,
// when no dock is left that shows a path inside it.
void TestSolverDockChemistry::cleanup()
{
    m_runnerScope.reset();
    m_runner.reset();
    m_bench.reset();
    m_dir.reset();
}

// Gives the full path of the written file, or an empty string if it could not be opened or written
// in full. QFile closes when the function returns, so the text is flushed before the dock reads
// it.
QString TestSolverDockChemistry::ReactionsFile(const QString &name, const QByteArray &text)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return file.fileName();
}

// Presets -----------------------------------------------------------------------------

void TestSolverDockChemistry::presetOnANewRecord()
{
    // The items are compared as a whole list, so their order is checked too. The position is not
    // the stored number: "Park90 11sp" is at index 6 but is stored as 4 below.
    QStringList items;
    for (int n = 0; n < Form().m_pMCGPresetCB->count(); ++n)
        items.append(Form().m_pMCGPresetCB->itemText(n));
    QCOMPARE(items, (QStringList{"Custom", "Cantera [Reactions]", "Cantera [Split]", "Park90 5sp", "Park93 5sp",
                                 "Dunn Kang 5sp", "Park90 11sp", "Park93 11sp"}));
    // A new record holds no preset key, yet the box shows the default preset and the table its
    // five species.
    QCOMPARE(Form().m_pMCGPresetCB->currentText(), QStringLiteral("Dunn Kang 5sp"));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Zult.MCGPreset")));
    QCOMPARE(ChemColumn(Form().m_pComponentsTable, 0), (QStringList{"N2", "O2", "NO", "N", "O"}));

    ChoosePreset(QStringLiteral("Park90 11sp"));
    // The fallback -1 is no preset number, so a missing key cannot pass for a stored value.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Zult.MCGPreset"), -1), qint64(4));
    QCOMPARE(Undo(), 1);
    QCOMPARE(Form().m_pComponentsTable->rowCount(), 11);

    // Going back to the default preset removes the key instead of storing a number. It still
    // counts as a change, the second undo step, and brings the eleven species back to five.
    ChoosePreset(QStringLiteral("Dunn Kang 5sp"));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Zult.MCGPreset")));
    QCOMPARE(Undo(), 2);
    QCOMPARE(ChemActiveNames(Solver()), (QStringList{"N2", "O2", "NO", "N", "O"}));
}

void TestSolverDockChemistry::presetChosenAgain_data()
{
    // The undo column tells a real change of preset (1) from choosing the stored one again (0).
    // The count column is the number of species afterwards, without the extra one the test
    // activates.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("undo");
    QTest::addColumn<int>("count");
    QTest::newRow("the stored one") << "Dunn Kang 5sp" << 0 << 5;
    QTest::newRow("another five") << "Park93 5sp" << 1 << 5;
    QTest::newRow("eleven") << "Park93 11sp" << 1 << 11;
}

// Choosing a preset has to restore its species and inert component even when the preset itself
// stays the same. With "Dunn Kang 5sp" the record goes from six active species back to five and
// the inert one from NO to N2, while the undo count stays at 0.
void TestSolverDockChemistry::presetChosenAgain()
{
    QFETCH(QString, preset);
    QFETCH(int, undo);
    QFETCH(int, count);
    // Species the preset lacks and another inert one, stored behind the
    // dock's back.
    Solver().SetComponentActive(ChemSpecies(QStringLiteral("Ar")), true);
    // NO is active and not the inert species any preset row here ends with, so the later check for
    // N2 shows that the inert species was really reset.
    Solver().SetDominantComponent(ChemSpecies(QStringLiteral("NO")));
    Refill();
    QCOMPARE(Undo(), 0);

    // The slot is called directly because a combo box sends no signal when its current item is
    // chosen again, which is the case in the first row.
    m_bench->dock->on_m_pMCGPresetCB_currentIndexChanged(Form().m_pMCGPresetCB->findText(preset));
    QCOMPARE(Undo(), undo);
    QCOMPARE(ChemActiveNames(Solver()).size(), count);
    QCOMPARE(ChemActiveNames(Solver()).mid(0, 5), (QStringList{"N2", "O2", "NO", "N", "O"}));
    QCOMPARE(Solver().GetDominantComponent(), ChemSpecies(QStringLiteral("N2")));
    QCOMPARE(Form().m_pComponentsTable->rowCount(), count);
    QCOMPARE(Form().m_pComponentsTable->item(0, 1)->text(), QStringLiteral("Inert"));
    QCOMPARE(Form().m_pDominantComponentE->text(), QStringLiteral("N2"));
}

void TestSolverDockChemistry::presetEnablesRows_data()
{
    // There are three groups: Custom opens both the species buttons and the reactions file, the
    // Cantera presets just the species buttons, and a fixed preset neither.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("species");
    QTest::addColumn<bool>("reactions");
    QTest::newRow("custom") << "Custom" << true << true;
    QTest::newRow("cantera reactions") << "Cantera [Reactions]" << true << false;
    QTest::newRow("cantera split") << "Cantera [Split]" << true << false;
    QTest::newRow("fixed") << "Park90 5sp" << false << false;
}

void TestSolverDockChemistry::presetEnablesRows()
{
    QFETCH(QString, preset);
    QFETCH(bool, species);
    QFETCH(bool, reactions);
    // From a preset with the other states.
    ChoosePreset(species ? QStringLiteral("Park93 11sp") : QStringLiteral("Custom"));
    // The test takes two choices because the state must follow from the change of preset. The
    // custom row, for example, arrives from "Park93 11sp", where both groups are off.
    ChoosePreset(preset);
    Ui_CSolverDataDock &f = Form();
    QCOMPARE(ChemEnabled(f.m_pAddComponentB), species);
    QCOMPARE(ChemEnabled(f.m_pRemoveComponentB), species);
    // The label, field and button have different classes, so they are cast to QWidget for the
    // braced list to have a single element type.
    for (const QWidget *widget : {static_cast<QWidget *>(f.m_pReactionsFileT), static_cast<QWidget *>(f.m_pReactionsFileE),
                                  static_cast<QWidget *>(f.m_pReactionsFileB)})
        QCOMPARE(ChemEnabled(widget), reactions);
}

// Species ----------------------------------------------------------------------------

void TestSolverDockChemistry::addingSpecies()
{
    // The default preset has fixed species and refuses to add any, so a user preset has to come
    // first.
    ChoosePreset(QStringLiteral("Custom"));
    const int undo = Undo();
    QStringList offered;
    // The step must be queued before the click, since the dialog opens and closes inside click().
    // He is named before Ar on purpose: the result below has Ar first, so the order comes from the
    // list and not from the request.
    m_runner->QueueDialog(ChemPickNames({"He", "Ar"}, &offered));
    Form().m_pAddComponentB->click();
    QCOMPARE(m_runner->Transcript(), QStringList{"dialog: Append Components"});
    // Inactive species only, in list order.
    QCOMPARE(offered.size(), GetZultComponents().size() - 5);
    // The first five species are active, so the offer starts with the sixth and seventh of the
    // list.
    QCOMPARE(offered.mid(0, 2), (QStringList{"N2+", "O2+"}));
    QVERIFY(!offered.contains(QStringLiteral("O2")));
    // Two species added in one dialog make one undo step, not two.
    QCOMPARE(Undo(), undo + 1);
    QCOMPARE(ChemActiveNames(Solver()), (QStringList{"N2", "O2", "NO", "N", "O", "Ar", "He"}));
    QCOMPARE(ChemColumn(Form().m_pComponentsTable, 0), (QStringList{"N2", "O2", "NO", "N", "O", "Ar", "He"}));
    // Row 6 is He, the last one added. It shows the small default fraction, although nothing was
    // typed for it.
    QCOMPARE(Form().m_pComponentsTable->item(6, 1)->text(), QStringLiteral("1e-05"));

    // Cancelled.
    const QByteArray before = Solver().Save();
    // The saved bytes are compared as a whole, so a cancelled dialog may not touch any key of the
    // record, not just the species.
    m_runner->QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    Form().m_pAddComponentB->click();
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), undo + 1);
}

void TestSolverDockChemistry::addingWithEverySpeciesActive()
{
    // This preset lets the user add species, so the button still opens its dialog although none
    // are left to offer.
    ChoosePreset(QStringLiteral("Cantera [Split]"));
    // Activating the species on the record leaves the dock's widgets behind, hence the refill
    // before the record is saved for comparison.
    for (qint64 id = 0; id < GetZultComponents().size(); ++id)
        Solver().SetComponentActive(id, true);
    Refill();
    const QByteArray before = Solver().Save();
    const int undo = Undo();
    // Starts with a text in it, so an empty list afterwards proves that the step ran and found no
    // rows; an untouched list would fail.
    QStringList offered{"not asked"};
    // OK with nothing to select.
    m_runner->QueueDialog(ChemPickNames({}, &offered));
    Form().m_pAddComponentB->click();
    QCOMPARE(m_runner->Transcript().size(), 1);
    QVERIFY(offered.isEmpty());
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), undo);
}

void TestSolverDockChemistry::addingNeedsAUserPreset()
{
    // OK with nothing selected changes nothing either.
    ChoosePreset(QStringLiteral("Custom"));
    // Taken after the change to Custom, which is a step of its own.
    const int undo = Undo();
    const QByteArray before = Solver().Save();
    m_runner->QueueDialog(ChemPickNames({}, nullptr));
    Form().m_pAddComponentB->click();
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), undo);

    // A fixed preset asks nothing, also through the slot itself.
    ChoosePreset(QStringLiteral("Park90 5sp"));
    m_runner->QueueDialog(ChemPickNames({"Ar"}, nullptr));
    // The button is disabled under a fixed preset and click() would do nothing, so calling the
    // slot shows that it checks the preset itself. The transcript stays at 1, the dialog from the
    // first half, and the queued step is not used.
    m_bench->dock->on_m_pAddComponentB_clicked();
    QCOMPARE(m_runner->Transcript().size(), 1);
    QCOMPARE(ChemActiveNames(Solver()).size(), 5);
}

void TestSolverDockChemistry::removingSpecies_data()
{
    // The inert column gives the name expected after the removal. Removing N2 hands the role to
    // O2, the first species left; removing others keeps N2; removing all leaves an empty field.
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("inert");
    QTest::newRow("the inert one") << QStringList{"N2"} << QStringList{"O2", "NO", "N", "O"} << "O2";
    QTest::newRow("two others") << QStringList{"NO", "O"} << QStringList{"N2", "O2", "N"} << "N2";
    QTest::newRow("all") << QStringList{"N2", "O2", "NO", "N", "O"} << QStringList{} << "";
}

// Runs each removal through the selection and the button, then checks that the record, the table
// and the inert field agree on what is left.
void TestSolverDockChemistry::removingSpecies()
{
    QFETCH(QStringList, removed);
    QFETCH(QStringList, left);
    QFETCH(QString, inert);
    ChoosePreset(QStringLiteral("Custom"));
    const int undo = Undo();
    ChemSelect(Form().m_pComponentsTable, removed);
    Form().m_pRemoveComponentB->click();
    // One press is one undo step however many rows were selected, also when all five go.
    QCOMPARE(Undo(), undo + 1);
    QCOMPARE(ChemActiveNames(Solver()), left);
    QCOMPARE(ChemColumn(Form().m_pComponentsTable, 0), left);
    QCOMPARE(Form().m_pDominantComponentE->text(), inert);
    // With no species left the record reports -1 as its inert component, which is checked
    // separately because an empty name is not a species.
    QCOMPARE(Solver().GetDominantComponent(), inert.isEmpty() ? qint64(-1) : ChemSpecies(inert));
    // After the "all" row the table is empty and has no cell to look at.
    if (!left.isEmpty())
        QCOMPARE(Form().m_pComponentsTable->item(0, 1)->text(), QStringLiteral("Inert"));
}

void TestSolverDockChemistry::deleteKeyFollowsTheRemoveButton()
{
    CTableWidget *table = Form().m_pComponentsTable;
    // A fixed preset: the key does nothing.
    ChemSelect(table, {"NO"});
    // The key goes to the table directly, so the disabled Remove button cannot be what stops it;
    // the five species and the undo count of 0 show that the key respects the preset too.
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(ChemActiveNames(Solver()).size(), 5);
    QCOMPARE(Undo(), 0);

    ChoosePreset(QStringLiteral("Custom"));
    ChemSelect(table, {"NO"});
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(ChemActiveNames(Solver()), (QStringList{"N2", "O2", "N", "O"}));
    // One step for choosing Custom and one for the removal; the refused key press before them
    // added none.
    QCOMPARE(Undo(), 2);
}

// Fractions --------------------------------------------------------------------------

void TestSolverDockChemistry::editingFractions_data()
{
    // A fraction is accepted above 0 and up to 100 inclusive: 100 and 0.5 are stored, while 0, -1
    // and 100.5 are refused. Empty text and text that is no number are refused as well, and the
    // cell goes back to 7.25.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("hundred") << "100" << 100.0 << "100";
    QTest::newRow("small") << "0.5" << 0.5 << "0.5";
    QTest::newRow("zero") << "0" << 7.25 << "7.25";
    QTest::newRow("negative") << "-1" << 7.25 << "7.25";
    QTest::newRow("above hundred") << "100.5" << 7.25 << "7.25";
    QTest::newRow("empty") << "" << 7.25 << "7.25";
    QTest::newRow("no number") << "abc" << 7.25 << "7.25";
}

void TestSolverDockChemistry::editingFractions()
{
    QFETCH(QString, text);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    // The key carries the species id, so for NO, id 2, it is Zult.ComponentFraction.2.data.
    const QString key = QStringLiteral("Zult.ComponentFraction.%1.data").arg(ChemSpecies(QStringLiteral("NO")));
    // 7.25 is neither the default nor one of the typed values, so a kept value can be told from a
    // changed or reset one.
    Solver().SetDouble(key, 7.25, 1e-05);
    Refill();
    QTableWidgetItem *cell = Form().m_pComponentsTable->item(ChemRowOf(Form().m_pComponentsTable, "NO"), 1);
    QCOMPARE(cell->text(), QStringLiteral("7.25"));
    // Setting the item's text sends the table's change signal just as a finished edit does, so the
    // dock handles it before the next line runs.
    cell->setText(text);
    QCOMPARE(Solver().GetDouble(key, -1.0), stored);
    // Comparing doubles with == is fine here, because the kept rows use the same literal, 7.25. A
    // refused text must not leave an undo step.
    QCOMPARE(Undo(), stored == 7.25 ? 0 : 1);
    // The same item is read again after the edit, so the dock has to correct its text in place;
    // rebuilding the table here would leave this pointer dangling.
    QCOMPARE(cell->text(), shown);
}

void TestSolverDockChemistry::oxygenAtItsDefault()
{
    // O2 is tested apart from the others because its default fraction is 22, not 1e-05.
    const QString key = QStringLiteral("Zult.ComponentFraction.%1.data").arg(ChemSpecies(QStringLiteral("O2")));
    Solver().SetDouble(key, 30.0, 22.0);
    Refill();
    QTableWidgetItem *cell = Form().m_pComponentsTable->item(ChemRowOf(Form().m_pComponentsTable, "O2"), 1);
    QCOMPARE(cell->text(), QStringLiteral("30"));
    cell->setText(QStringLiteral("22"));
    // Typing the default removes the key rather than storing 22, and the record then answers 22
    // from the default. The change from 30 still makes one undo step.
    QVERIFY(!HasKey(Solver(), key));
    QCOMPARE(Solver().GetComponentFraction(ChemSpecies(QStringLiteral("O2"))), 22.0);
    QCOMPARE(Undo(), 1);
}

void TestSolverDockChemistry::refusedFractionShowsTheStoredOne_data()
{
    // Both values reach the record directly, since the first could not be typed. The shown column
    // is the cell's text with six significant digits, so 12.3456789 appears as 12.3457.
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Outside the range: put back, it must not be refused again and again.
    QTest::newRow("above the range") << 150.0 << "150";
    // More digits than the cell shows: the record keeps them.
    QTest::newRow("many digits") << 12.3456789 << "12.3457";
}

void TestSolverDockChemistry::refusedFractionShowsTheStoredOne()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);
    const QString key = QStringLiteral("Zult.ComponentFraction.%1.data").arg(ChemSpecies(QStringLiteral("N")));
    Solver().SetDouble(key, stored, 1e-05);
    Refill();
    QTableWidgetItem *cell = Form().m_pComponentsTable->item(ChemRowOf(Form().m_pComponentsTable, "N"), 1);
    // 0 is out of range and triggers the refusal. The dock then writes the old text back into the
    // cell, which sends the change signal once more; if that were handled as an edit, 150 would be
    // refused in turn and 12.3457 would replace the longer number.
    cell->setText(QStringLiteral("0"));
    QCOMPARE(cell->text(), shown);
    // Compared without tolerance, so a value rounded to the cell's text would be noticed.
    QCOMPARE(Solver().GetDouble(key, -1.0), stored);
    QCOMPARE(Undo(), 0);
}

void TestSolverDockChemistry::inertRow()
{
    const CTableWidget *table = Form().m_pComponentsTable;
    // Row 0 is N2, the inert species, which shows a word instead of a fraction. O2 follows with
    // its default 22 and the other three with 1e-05.
    QCOMPARE(ChemColumn(table, 1), (QStringList{"Inert", "22", "1e-05", "1e-05", "1e-05"}));
    // Both cells of the inert row are grey and locked, so its fraction cannot be edited while it
    // holds that role.
    for (int column = 0; column < 2; ++column) {
        const QTableWidgetItem *inert = table->item(0, column);
        QCOMPARE(inert->background().color(), QColor(Qt::lightGray));
        QVERIFY(!(inert->flags() & Qt::ItemIsEditable));
    }
    QVERIFY(table->item(1, 1)->flags() & Qt::ItemIsEditable);
    // Names are locked in ordinary rows too; the fraction is the part the user edits.
    QVERIFY(!(table->item(1, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(table->item(1, 1)->background().color() != QColor(Qt::lightGray));
}

void TestSolverDockChemistry::resettingFractions_data()
{
    // The answer is held as an int, so the enum needs no metatype declaration; the test casts it
    // back before queueing it.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reset");
    QTest::newRow("yes") << int(PromptButton_Yes) << true;
    QTest::newRow("no") << int(PromptButton_No) << false;
}

// A reset also covers species that are not active. NO is active and Ar is not, both have a stored
// fraction, and after Yes both keys are gone in a single undo step.
void TestSolverDockChemistry::resettingFractions()
{
    QFETCH(int, answer);
    QFETCH(bool, reset);
    const QString active = QStringLiteral("Zult.ComponentFraction.%1.data").arg(ChemSpecies(QStringLiteral("NO")));
    const QString inactive = QStringLiteral("Zult.ComponentFraction.%1.data").arg(ChemSpecies(QStringLiteral("Ar")));
    Solver().SetDouble(active, 5.0, 1e-05);
    Solver().SetDouble(inactive, 6.0, 1e-05);
    Refill();
    const QByteArray before = Solver().Save();
    // Queued before the click, because the box is asked and answered inside it.
    m_bench->Prompts().QueueButton(PromptButton_e(answer));
    Form().m_pSetDefaultFractionB->click();
    QCOMPARE(m_bench->Prompts().Transcript().size(), 1);
    QCOMPARE(m_bench->Prompts().Transcript().first().title, QStringLiteral("Reset Fractions"));
    QCOMPARE(m_bench->Prompts().Transcript().first().text,
             QStringLiteral("Would you like to reset the components' fraction?"));
    QCOMPARE(HasKey(Solver(), active), !reset);
    QCOMPARE(HasKey(Solver(), inactive), !reset);
    QCOMPARE(Undo(), reset ? 1 : 0);
    if (!reset)
        QCOMPARE(Solver().Save(), before);
    // After Yes the cell falls back to the default of NO, after No it still shows the stored 5.
    QCOMPARE(Form().m_pComponentsTable->item(ChemRowOf(Form().m_pComponentsTable, "NO"), 1)->text(),
             reset ? QStringLiteral("1e-05") : QStringLiteral("5"));
}

// Inert component ---------------------------------------------------------------

void TestSolverDockChemistry::inertField_data()
{
    // Typed text is matched to the active species without regard to case. When it changes the
    // inert species the field takes the proper spelling, "o2" becoming "O2". When nothing changes,
    // as for an inactive, unknown or already inert species, the text stays as typed.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inert");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "o2" << "O2" << "O2";
    QTest::newRow("exact") << "NO" << "NO" << "NO";
    QTest::newRow("inactive") << "Ar" << "N2" << "Ar";
    QTest::newRow("unknown") << "xyz" << "N2" << "xyz";
    QTest::newRow("already inert") << "n2" << "N2" << "n2";
}

void TestSolverDockChemistry::inertField()
{
    QFETCH(QString, typed);
    QFETCH(QString, inert);
    QFETCH(QString, shown);
    QLineEdit *field = Form().m_pDominantComponentE;
    field->setText(typed);
    // Setting the text alone does not finish the entry; Return does, as it would for a user.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Solver().GetDominantComponent(), ChemSpecies(inert));
    // The record starts with N2 as inert, so rows that expect N2 are those where nothing may
    // change.
    QCOMPARE(Undo(), inert == QLatin1String("N2") ? 0 : 1);
    QCOMPARE(field->text(), shown);
    const CTableWidget *table = Form().m_pComponentsTable;
    QCOMPARE(table->item(ChemRowOf(table, inert), 1)->text(), QStringLiteral("Inert"));
    // Exactly one cell carries the word, so the species that lost the role shows a fraction again.
    QCOMPARE(ChemColumn(table, 1).count(QStringLiteral("Inert")), 1);
}

// The field gets a new completer for each text, offering the active species whose names start with
// it, whatever the case.
void TestSolverDockChemistry::inertCompleter()
{
    QLineEdit *field = Form().m_pDominantComponentE;
    field->setText(QStringLiteral("x"));
    // QPointer turns null when its object is destroyed, which is how the test sees below that the
    // old completer does not pile up.
    QPointer<QCompleter> previous = field->completer();
    QVERIFY(previous);
    field->setText(QStringLiteral("n"));
    QCompleter *completer = field->completer();
    QVERIFY(completer && completer != previous);
    // The model already holds just the matching names, so the popup must not filter them a second
    // time.
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    auto *model = qobject_cast<QStringListModel *>(completer->model());
    QVERIFY(model);
    // N2+ also starts with "n" but is missing, because it is not active.
    QCOMPARE(model->stringList(), (QStringList{"N2", "NO", "N"}));
    // Objects passed to deleteLater() wait for an event loop to delete them. None runs here, so
    // their deletion events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(previous.isNull());

    // NO contains an O but does not start with one, so it is not offered.
    field->setText(QStringLiteral("O"));
    QCOMPARE(qobject_cast<QStringListModel *>(field->completer()->model())->stringList(), (QStringList{"O2", "O"}));
}

// Reactions file ------------------------------------------------------------------

void TestSolverDockChemistry::reactionsFile_data()
{
    // The undo column counts one step for the path and a second if the species change. Ignore and
    // Cancel give the same result: the path is stored and the species stay.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<int>("undo");
    QTest::newRow("append") << "Append species" << QStringList{"N2", "Ar", "O2", "NO"} << 2;
    QTest::newRow("replace") << "Replace species" << QStringList{"N2", "O2", "NO"} << 2;
    QTest::newRow("ignore") << "Ignore" << QStringList{"N2", "Ar"} << 1;
    QTest::newRow("cancel") << "" << QStringList{"N2", "Ar"} << 1;
}

void TestSolverDockChemistry::reactionsFile()
{
    QFETCH(QString, option);
    QFETCH(QStringList, active);
    QFETCH(int, undo);
    // The user's own species: N2 (inert) and Ar.
    Solver().SetMCGPreset(0);
    // The five default species are cleared first, so the later lists show exactly what the file
    // added or replaced: appending puts O2 and NO behind Ar, replacing drops Ar.
    Solver().RemoveSubPack(QStringLiteral("Zult.Active"));
    Solver().SetDominantComponent(-1);
    Solver().SetComponentActive(ChemSpecies(QStringLiteral("N2")), true);
    Solver().SetComponentActive(ChemSpecies(QStringLiteral("Ar")), true);
    Refill();
    // The file yields three species, N2, O2 and NO. The factor in "2NO" is stripped, repeated
    // names count once, XY is not in the species list and the last line is no reaction.
    const QString path =
        ReactionsFile(QStringLiteral("air.reactions"), "N2 + O2 = 2NO | 1 2 3\nO2 + N2 = NO + NO + XY | 4\nline\n");
    QVERIFY(!path.isEmpty());

    QString question;
    QStringList options;
    // Both answers are queued up front, since a single click first asks for the file and then asks
    // about its species.
    m_bench->Prompts().QueueFiles({path});
    m_runner->QueueDialog(ChemAnswer(option, &question, &options));
    Form().m_pReactionsFileB->click();
    QCOMPARE(question, QStringLiteral("The selected reaction file contains 3 species. What would you like to do?"));
    QCOMPARE(options, (QStringList{"Append species", "Replace species", "Ignore"}));
    QCOMPARE(Form().m_pReactionsFileE->text(), path);
    // The path is stored whatever the answer to the species question, Cancel included.
    QCOMPARE(Solver().GetString(QStringLiteral("Zult.ReactionFile"), QString()), path);
    QCOMPARE(ChemActiveNames(Solver()), active);
    QCOMPARE(ChemColumn(Form().m_pComponentsTable, 0), active);
    QCOMPARE(Undo(), undo);
    QCOMPARE(m_bench->Prompts().Transcript().first().title, QStringLiteral("Select reactions file"));
}

void TestSolverDockChemistry::reactionsFileWithoutKnownSpecies()
{
    ChoosePreset(QStringLiteral("Custom"));
    const int undo = Undo();
    // XY, ZW and Q are all missing from the species list, so there is nothing to ask about and the
    // dialog runner must stay unused.
    const QString path = ReactionsFile(QStringLiteral("unknown.reactions"), "XY + ZW = 2Q | 1 2 3\n");
    m_bench->Prompts().QueueFiles({path});
    Form().m_pReactionsFileB->click();
    QVERIFY(m_runner->Transcript().isEmpty());
    QCOMPARE(Solver().GetString(QStringLiteral("Zult.ReactionFile"), QString()), path);
    QCOMPARE(Undo(), undo + 1);

    // A file that cannot be read: the path is stored all the same.
    const QString missing = m_dir->filePath(QStringLiteral("missing.reactions"));
    // The file is never created, so reading it fails. That must neither open the species question
    // nor keep the path from being stored.
    m_bench->Prompts().QueueFiles({missing});
    Form().m_pReactionsFileB->click();
    QVERIFY(m_runner->Transcript().isEmpty());
    QCOMPARE(Solver().GetString(QStringLiteral("Zult.ReactionFile"), QString()), missing);
}

void TestSolverDockChemistry::reactionsFileAlreadyShown()
{
    ChoosePreset(QStringLiteral("Custom"));
    const QString path = ReactionsFile(QStringLiteral("air.reactions"), "N2 + O2 = 2NO | 1 2 3\n");
    // The path is placed in the record and shown by the refill, so choosing it again is no change.
    Solver().SetString(QStringLiteral("Zult.ReactionFile"), path, QString());
    Refill();
    const int undo = Undo();
    const QByteArray before = Solver().Save();
    m_bench->Prompts().QueueFiles({path});
    Form().m_pReactionsFileB->click();
    // The file has known species and would normally raise the question. No dialog may appear,
    // because the path is the one already shown.
    QVERIFY(m_runner->Transcript().isEmpty());
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), undo);

    // Cancelled: the same.
    m_bench->Prompts().QueueFiles({});
    // An empty list of files is what the service returns for a cancelled question; it must not
    // clear the field.
    Form().m_pReactionsFileB->click();
    QCOMPARE(Form().m_pReactionsFileE->text(), path);
    QCOMPARE(Undo(), undo);
}

void TestSolverDockChemistry::longReactionsPath()
{
    ChoosePreset(QStringLiteral("Custom"));
    const QString key = QStringLiteral("Zult.ReactionFile");
    QLineEdit *field = Form().m_pReactionsFileE;
    // 6 characters, then 241, then 2 make 249, the longest path that is still stored.
    const QString stored = QStringLiteral("/data/") + QString(241, QLatin1Char('r')) + QStringLiteral(".x");
    QCOMPARE(stored.size(), 250 - 1);
    // The field is stored on each change of its text, without Return or leaving it, so setText()
    // is enough here.
    field->setText(stored);
    QCOMPARE(Solver().GetString(key, QString()), stored);
    QVERIFY(m_bench->Prompts().Transcript().isEmpty());
    const int undo = Undo();

    // One more character: shown, not stored, and said so once.
    field->setText(stored + QStringLiteral("y"));
    // The path one character longer has already raised the warning. This text is too long as well
    // and must not raise a second one, so typing on does not bring up a box per key.
    field->setText(stored + QStringLiteral("yz"));
    QCOMPARE(field->text(), stored + QStringLiteral("yz"));
    QCOMPARE(Solver().GetString(key, QString()), stored);
    QCOMPARE(Undo(), undo);
    QCOMPARE(m_bench->Prompts().Transcript().size(), 1);
    QCOMPARE(m_bench->Prompts().Transcript().first().icon, PromptIcon_Warning);
    QVERIFY(m_bench->Prompts().Transcript().first().text.contains(QStringLiteral("250")));

    // Back under the limit it is stored; a long one later is said again.
    field->setText(QStringLiteral("short.reactions"));
    QCOMPARE(Solver().GetString(key, QString()), QStringLiteral("short.reactions"));
    // The short path in between re-armed the warning, so this one makes the second box, and the
    // record keeps the short path.
    field->setText(QString(300, QLatin1Char('p')));
    QCOMPARE(m_bench->Prompts().Transcript().size(), 2);
    QCOMPARE(Solver().GetString(key, QString()), QStringLiteral("short.reactions"));
}

// Models and numbers -------------------------------------------------------------

void TestSolverDockChemistry::kineticsRows_data()
{
    // The createDravin column matters on the equilibrium page alone: the frozen row sets it and
    // still expects no tabulation rows. The kinetics texts are spelled as in the combo box,
    // because that is how they are looked up.
    QTest::addColumn<QString>("kinetics");
    QTest::addColumn<bool>("createDravin");
    QTest::addColumn<bool>("reactions");
    QTest::addColumn<bool>("dravin");
    QTest::addColumn<bool>("tabulation");
    QTest::newRow("frozen") << "Frozen" << true << false << false << false;
    QTest::newRow("equilibrium") << "Equillibrium" << false << false << true << false;
    QTest::newRow("equilibrium, database made") << "Equillibrium" << true << false << true << true;
    QTest::newRow("non-equilibrium") << "Non-Equillibrium" << true << true << false << false;
}

// Each group of widgets is shown or hidden by the chosen kinetics, and the tabulation rows also
// need the stored Zult.CreateDravin flag.
void TestSolverDockChemistry::kineticsRows()
{
    QFETCH(QString, kinetics);
    QFETCH(bool, createDravin);
    QFETCH(bool, reactions);
    QFETCH(bool, dravin);
    QFETCH(bool, tabulation);
    Ui_CSolverDataDock &f = Form();
    Solver().SetBool(QStringLiteral("Zult.CreateDravin"), createDravin, false);
    // From a kinetics with the other states.
    Solver().SetInt64(QStringLiteral("Zult.ChemicalKinetics"), kinetics == QLatin1String("Frozen") ? 0 : 2, -1);
    Refill();
    QVERIFY(Choose(f.m_pChemicalKineticsCB, kinetics));
    // One step shows that the choice differed from the kinetics written before the refill; an
    // equal one would send no signal.
    QCOMPARE(Undo(), 1);
    // For this box the stored number is the position of the item, unlike the preset box.
    QCOMPARE(Solver().GetChemicalKinetics(), qint64(f.m_pChemicalKineticsCB->currentIndex()));
    // isHidden() reports the widget's own flag. isVisible() would also need all its parents to be
    // on screen, which an offscreen page can't promise.
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pReactionsFileE), static_cast<QWidget *>(f.m_pReactionsFileB),
                            static_cast<QWidget *>(f.m_pMCGPresetCB), static_cast<QWidget *>(f.m_pNeqModelLimiterCB),
                            static_cast<QWidget *>(f.m_pDisableChemicalKineticsCB)})
        QCOMPARE(!widget->isHidden(), reactions);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pDravinDBPathE), static_cast<QWidget *>(f.m_pDravinDBPathB),
                            static_cast<QWidget *>(f.m_pTabulateCB)})
        QCOMPARE(!widget->isHidden(), dravin);
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pTabulationResolutionE), static_cast<QWidget *>(f.m_pTabulatePMinE),
                            static_cast<QWidget *>(f.m_pTabulateTMaxE), static_cast<QWidget *>(f.m_pTabulateTemperatureT)})
        QCOMPARE(!widget->isHidden(), tabulation);
}

void TestSolverDockChemistry::kineticsStandAlone()
{
    Ui_CSolverDataDock &f = Form();
    // Standing alone hides the preset, the reactions file and the switch for disabling kinetics,
    // and a later change of kinetics must not bring them back.
    m_bench->dock->PrepareStandAlone();
    // The record is already non-equilibrium, so the test goes by way of Frozen to make the dock
    // set its rows again.
    QVERIFY(Choose(f.m_pChemicalKineticsCB, QStringLiteral("Frozen")));
    QVERIFY(Choose(f.m_pChemicalKineticsCB, QStringLiteral("Non-Equillibrium")));
    QVERIFY(!f.m_pNeqModelLimiterCB->isHidden());
    for (QWidget *widget : {static_cast<QWidget *>(f.m_pReactionsFileE), static_cast<QWidget *>(f.m_pMCGPresetCB),
                            static_cast<QWidget *>(f.m_pDisableChemicalKineticsCB)})
        QVERIFY(widget->isHidden());
}

void TestSolverDockChemistry::browsing_data()
{
    // An empty answer stands for a cancelled file question, after which the old path has to remain
    // in both the field and the record.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("answer");
    QTest::newRow("cantera") << "m_pCanteraDBFileB" << "m_pCanteraDBFileE" << "Zult.CanteraDBFile"
                             << "Select cantera db file" << "/db/gri.yaml";
    QTest::newRow("cantera cancelled") << "m_pCanteraDBFileB" << "m_pCanteraDBFileE" << "Zult.CanteraDBFile"
                                       << "Select cantera db file" << "";
    QTest::newRow("dravin") << "m_pDravinDBPathB" << "m_pDravinDBPathE" << "Zult.DravinDBPath" << "Select Dravin Path"
                            << "/db/dravin";
    QTest::newRow("dravin cancelled") << "m_pDravinDBPathB" << "m_pDravinDBPathE" << "Zult.DravinDBPath"
                                      << "Select Dravin Path" << "";
}

void TestSolverDockChemistry::browsing()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, answer);
    // A path stored beforehand lets the cancelled rows show that it was kept, and the others that
    // it was replaced.
    Solver().SetString(key, QStringLiteral("/old"), QString());
    Refill();
    m_bench->Prompts().QueueFiles(answer.isEmpty() ? QStringList() : QStringList{answer});
    // The buttons and fields are found by object name, so renaming one in the form breaks this
    // lookup at run time and not at compile time.
    m_bench->dock->findChild<QAbstractButton *>(button)->click();
    QCOMPARE(m_bench->Prompts().Transcript().size(), 1);
    QCOMPARE(m_bench->Prompts().Transcript().first().title, title);
    const QString expected = answer.isEmpty() ? QStringLiteral("/old") : answer;
    QCOMPARE(m_bench->dock->findChild<QLineEdit *>(field)->text(), expected);
    QCOMPARE(Solver().GetString(key, QString()), expected);
    QCOMPARE(Undo(), answer.isEmpty() ? 0 : 1);

    // Typed and left: stored as typed, empty removes the key.
    Finish(m_bench->dock->findChild<QLineEdit *>(field), QString());
    // This part runs for both kinds of row, since a path is stored at this point either way.
    QVERIFY(!HasKey(Solver(), key));
}

void TestSolverDockChemistry::modelRows()
{
    Ui_CSolverDataDock &f = Form();
    // "Create Dravin DB" opens the tabulation rows on the equilibrium page.
    QVERIFY(Choose(f.m_pChemicalKineticsCB, QStringLiteral("Frozen")));
    // Frozen comes first, so the equilibrium rows are set up by a change made through the widget.
    QVERIFY(Choose(f.m_pChemicalKineticsCB, QStringLiteral("Equillibrium")));
    SolverDockFixture::ClickTo(f.m_pTabulateCB, true);
    QVERIFY(Solver().GetCreateDravin());
    QVERIFY(!f.m_pTabulatePMaxE->isHidden());
    SolverDockFixture::ClickTo(f.m_pTabulateCB, false);
    // Clearing the box removes the key instead of storing false, and the tabulation rows disappear
    // with it.
    QVERIFY(!HasKey(Solver(), QStringLiteral("Zult.CreateDravin")));
    QVERIFY(f.m_pTabulatePMaxE->isHidden());
    // Two choices of kinetics and two clicks on the box, one step each.
    QCOMPARE(Undo(), 4);

    QVERIFY(Choose(f.m_pThermalRelaxationCB, QStringLiteral("Non-Equillibrium")));
    QVERIFY(!f.m_pVibrationalTemperatureE->isHidden());
    QVERIFY(Choose(f.m_pThermalRelaxationCB, QStringLiteral("Equillibrium")));
    QVERIFY(f.m_pVibrationalTemperatureE->isHidden());

    // With Sutherland the viscous model can't be chosen, and Wilke opens it again. Wilke is also
    // the default, so choosing it removes the key.
    QVERIFY(Choose(f.m_pTransportModelCB, QStringLiteral("Sutherland")));
    QCOMPARE(Solver().GetTransportModel(), qint64(0));
    QVERIFY(!ChemEnabled(f.m_pViscousModelCB));
    QVERIFY(Choose(f.m_pTransportModelCB, QStringLiteral("Wilke")));
    QVERIFY(!HasKey(Solver(), QStringLiteral("Zult.TransportModel")));
    QVERIFY(ChemEnabled(f.m_pViscousModelCB));

    // Both numbers open the value field and Default closes it. Each pass ends on Default, so the
    // second one starts from a closed field, and the key is gone after the loop.
    for (const QString &diffusion : {QStringLiteral("Lewis Number"), QStringLiteral("Schmidt Number")}) {
        QVERIFY(Choose(f.m_pMassDiffusionCB, diffusion));
        QVERIFY(ChemEnabled(f.m_pMassDiffusionValueE));
        QVERIFY(Choose(f.m_pMassDiffusionCB, QStringLiteral("Default")));
        QVERIFY(!ChemEnabled(f.m_pMassDiffusionValueE));
    }
    QVERIFY(!HasKey(Solver(), QStringLiteral("Zult.MassDiffusion")));

    // The sub-iteration count belongs to DDADII here and is closed for Explicit. The scheme is
    // stored as 5, which the test checks as a number because the record keeps no text.
    QVERIFY(Choose(f.m_pNeqModelSchemeCB, QStringLiteral("DDADII")));
    QCOMPARE(Solver().GetNeqScheme(), qint64(5));
    QVERIFY(ChemEnabled(f.m_pNeqSubIterE));
    QVERIFY(Choose(f.m_pNeqModelSchemeCB, QStringLiteral("Explicit")));
    QVERIFY(!ChemEnabled(f.m_pNeqSubIterE));
    // Disabling blocks the user but not the program: setValue() still sends its signal, and the
    // value is stored.
    f.m_pNeqSubIterE->setValue(7);
    QCOMPARE(Solver().GetInt64(QStringLiteral("Zult.NeqSubIterAmount"), 1), qint64(7));

    QVERIFY(Choose(f.m_pChemicalEquillibriumCB, QStringLiteral("Gupta")));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Zult.ChemicalEquillibrium"), 0), qint64(3));
    QVERIFY(Choose(f.m_pThermodynamicalPropertiesCB, QStringLiteral("Cantera")));
    QCOMPARE(Solver().GetInt64(QStringLiteral("Zult.ThermodynamicalProperties"), 0), qint64(1));
    SolverDockFixture::ClickTo(f.m_pDisableChemicalKineticsCB, true);
    QVERIFY(Solver().GetBool(QStringLiteral("Zult.DisableChemicalKinetics"), false));
}

void TestSolverDockChemistry::limiterAtItsStoredValue()
{
    Ui_CSolverDataDock &f = Form();
    // Looked up by text, so the test does not depend on the item's position.
    const int stored = f.m_pNeqModelLimiterCB->findText(QStringLiteral("Vanalbada"));
    QCOMPARE(f.m_pNeqModelLimiterCB->currentIndex(), stored);
    const QByteArray before = Solver().Save();
    // Called directly, because choosing the current item again sends no signal. The slot has to
    // notice that the value is the same and leave the record byte for byte as it was.
    m_bench->dock->on_m_pNeqModelLimiterCB_currentIndexChanged(stored);
    QCOMPARE(Undo(), 0);
    QCOMPARE(Solver().Save(), before);
    QVERIFY(Choose(f.m_pNeqModelLimiterCB, QStringLiteral("Minmod")));
    QCOMPARE(Solver().GetNeqLimiter(), qint64(3));
    QCOMPARE(Undo(), 1);
}

void TestSolverDockChemistry::numberFields_data()
{
    // Clearing a field removes its key, a valid number is stored, and a negative number or text is
    // left alone. The resolution takes whole numbers, so 12.5 is refused where another field
    // accepts 0.9. The value column is read for stored rows only.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("outcome"); // 0 left alone, 1 removed, 2 stored
    QTest::addColumn<double>("value");
    QTest::newRow("temperature maximum") << "m_pTabulateTMaxE" << "Zult.TabulationTemperatureMax" << "12000" << 2
                                         << 12000.0;
    QTest::newRow("temperature minimum") << "m_pTabulateTMinE" << "Zult.TabulationTemperatureMin" << "60" << 2 << 60.0;
    QTest::newRow("pressure maximum cleared") << "m_pTabulatePMaxE" << "Zult.TabulationPressureMax" << "" << 1 << 0.0;
    QTest::newRow("pressure minimum negative") << "m_pTabulatePMinE" << "Zult.TabulationPressureMin" << "-1" << 0
                                               << 0.0;
    QTest::newRow("resolution cleared") << "m_pTabulationResolutionE" << "Zult.TabulationResolution" << "" << 1 << 0.0;
    QTest::newRow("resolution") << "m_pTabulationResolutionE" << "Zult.TabulationResolution" << "800" << 2 << 800.0;
    QTest::newRow("resolution fraction") << "m_pTabulationResolutionE" << "Zult.TabulationResolution" << "12.5" << 0
                                         << 0.0;
    QTest::newRow("resolution negative") << "m_pTabulationResolutionE" << "Zult.TabulationResolution" << "-3" << 0
                                         << 0.0;
    QTest::newRow("turbulent Schmidt") << "m_pTurbSchmidtE" << "Zult.TurbSchmidtValue" << "0.9" << 2 << 0.9;
    QTest::newRow("diffusion value cleared") << "m_pMassDiffusionValueE" << "Zult.MassDiffusionValue" << "" << 1
                                             << 0.0;
    QTest::newRow("vibrational temperature") << "m_pVibrationalTemperatureE" << "Zult.VibTemperature" << "abc" << 0
                                             << 0.0;
}

void TestSolverDockChemistry::numberFields()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, outcome);
    QFETCH(double, value);
    // Something stored already, for the rows that remove or keep it.
    if (key == QLatin1String("Zult.TabulationResolution"))
        Solver().SetInt64(key, 600, 500);
    else
        Solver().SetDouble(key, 4321.0, -1.0);
    // Saved after the starting value is written, so outcome 0 means that this value survived.
    const QByteArray before = Solver().Save();
    auto *edit = m_bench->dock->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    Finish(edit, text);
    switch (outcome) {
    case 0:
        // Unlike a fraction cell, a refused number field keeps the typed text while the record
        // keeps the old value.
        QCOMPARE(Solver().Save(), before);
        QCOMPARE(edit->text(), text);
        QCOMPARE(Undo(), 0);
        break;
    case 1:
        // The key existed before, so its absence shows that the empty text removed it and did not
        // store 0.
        QVERIFY(!HasKey(Solver(), key));
        QCOMPARE(Undo(), 1);
        break;
    default:
        // The resolution is kept as an integer and the others as doubles, so either reading may
        // match. The fallback -1 equals none of the expected values, so a missing key fails.
        QCOMPARE(Solver().GetDouble(key, -1.0) == value || Solver().GetInt64(key, -1) == qint64(value), true);
        QCOMPARE(Undo(), 1);
        break;
    }
}

// Creates the QApplication the widgets need and runs the slots. The moc file is included in this
// source because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestSolverDockChemistry)
#include "tst_solverdockchemistry.moc"
