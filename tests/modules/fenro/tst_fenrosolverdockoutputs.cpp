// The "Output", "Table" and "Log" pages of the Fenro solver dock, offscreen
// on a registered Fenro simulation with the shipped help catalogue: adding,
// renaming and removing entries, the data each entry's widgets store and in
// how many undo steps, the table-type rule, the parameters shown for an
// entry, choosing them in the scope dialog, deleting them by row while some
// are hidden, and drops that change nothing.

#include "../unstructured/unsfixture.h"

#include "core/item.h"
#include "frame/itempanelpayload.h"
#include "modules/fenro/fenrosimulation.h"
#include "modules/fenro/fenrosolverdatadock.h"
#include "modules/fenro/model/fenrohelpcatalogue.h"
#include "modules/fenro/model/fenroresources.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"
#include "ui/widgets/tablewidget.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// One viewer id for two uses: init registers the simulation with it, and dropsChangeNothing names
// it in the payload, so the drop speaks of a viewer the simulation really has.
const qint64 kFenroPagesViewer = 181;
// The wildcard of a scope's three numbers, written "*" or left out in the parameter lists below.
const qint64 kFenroPagesAny = CFenroSolver::kAnyScope;

// The texts of the parameters table, "scope|name|description" per row, an
// empty string for a row without items.
QStringList FenroPagesRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 3; ++column)
            cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
        // Three missing items join to "||" and become the empty string. Three items with empty
        // texts would read the same way.
        rows.append(cells.join(QLatin1Char('|')) == QLatin1String("||") ? QString() : cells.join(QLatin1Char('|')));
    }
    return rows;
}

// "p@s,b,c" per parameter; b may be "blk" for the test's block.
void FenroPagesParameters(const QString &list, qint64 block, QStringList &names, QVector<IVector3D> &scopes)
{
    // Entries are separated by ";" and empty ones are skipped, so an empty list adds nothing to
    // names or scopes.
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        names.append(entry.section(QLatin1Char('@'), 0, 0));
        // With block 12, "cl@0,blk,*" gives the name "cl" and the scope (0, 12, any); "iter@2" has
        // one part and gives (2, any, any). An entry without "@" would still split into one empty
        // part, which converts to 0 and not to the wildcard.
        const QStringList parts = entry.section(QLatin1Char('@'), 1).split(QLatin1Char(','));
        qint64 values[3] = {kFenroPagesAny, kFenroPagesAny, kFenroPagesAny};
        for (int n = 0; n < 3 && n < parts.size(); ++n) {
            if (parts.at(n) == QLatin1String("blk"))
                values[n] = block;
            else if (parts.at(n) != QLatin1String("*"))
                values[n] = parts.at(n).toLongLong();
        }
        // Each pass appends to both lists, so a name and its scope share an index.
        // deletingParameterRows relies on that to work out the scopes it expects.
        scopes.append(IVector3D(values[0], values[1], values[2]));
    }
}
} // namespace

// Every test runs on its own simulation and dock, built in init and torn down in cleanup. Tests
// reach the dock's widgets by object name through Find and compare what they do with the solver's
// stored data and the undo count. Where a "_data" slot exists, the test of that name runs once per
// row, each time with a new fixture.
class TestFenroSolverDockOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addingAnEntry_data();
    void addingAnEntry();
    void renaming_data();
    void renaming();
    void removingEntries();
    void withoutEntryTheTabsAreOff_data();
    void withoutEntryTheTabsAreOff();
    void dataEdits_data();
    void dataEdits();
    void tablePoints_data();
    void tablePoints();
    void editsWithoutEntryStoreNothing_data();
    void editsWithoutEntryStoreNothing();
    void tableTypeRule_data();
    void tableTypeRule();
    void parametersShown_data();
    void parametersShown();
    void chosenParametersReplaceTheLists();
    void deletingParameterRows_data();
    void deletingParameterRows();
    void dropsChangeNothing_data();
    void dropsChangeNothing();

private:
    // Looks through all descendants of the dock by object name and type, so a widget with the
    // right name but another class gives null too. The warning puts the name of a failed lookup in
    // the test log.
    template <typename T>
    T *Find(const char *name) const
    {
        T *widget = m_dock->findChild<T *>(QLatin1String(name));
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }
    // A reference into the current simulation, valid only between init and cleanup. Changes made
    // through it bypass the dock, so the tests follow them with Refresh before they rely on the
    // widgets.
    CFenroSolver &Solver() const { return m_simulation->GetSolver(); }
    // The count is 0 at the end of init, so tests that cause no steps while preparing compare
    // absolute numbers; the others read it first and compare the difference.
    int Undo() const { return m_simulation->GetUndoCount(); }
    // The slot is called by name through the meta-object, which works whatever its access level.
    // QVERIFY fails when no such slot exists, but it leaves only this helper, not the test that
    // called it.
    void Refresh() { QVERIFY(QMetaObject::invokeMethod(m_dock.get(), "SlotRefreshAll")); }
    // The first log's parameters from FenroPagesParameters' list, shown.
    void SetLogParameters(const QString &list)
    {
        QStringList names;
        QVector<IVector3D> scopes;
        FenroPagesParameters(list, m_block, names, scopes);
        // Names and scopes are stored by separate calls, and the dock is refreshed only after
        // both, so it is asked to show two lists that match. deletingParameterRows compares the
        // absolute undo count afterwards, which requires that these direct setters add no step.
        Solver().SetLogParameterList(0, names);
        Solver().SetLogScopeInfoList(0, scopes);
        Refresh();
    }

    CEnvironment m_environment;
    // Created in init and handed to m_shown. Nothing here deletes it; cleanup only clears the
    // pointer once m_shown is gone.
    CFenroSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
    std::unique_ptr<CFenroSolverDataDock> m_dock;
    // Id of the block named "wing" in the current simulation, which "blk" in a parameter list
    // stands for.
    qint64 m_block = -1;
};

// Runs once before all tests. The resources are initialised first, then the help catalogue is
// installed, and only then is it loaded.
void TestFenroSolverDockOutputs::initTestCase()
{
    InitializeUiResources();
    InitializeFenroModelResources();
    FenroResourcePaths::InstallHelpCatalogue(QString());
    LoadFenroHelpCatalogue();
    // Stops the run early if the catalogue lacks its keywords: later tests expect its
    // descriptions, such as "Adds iteration #", and look for "iter" in the scope dialog.
    QVERIFY(GetFenroLogKeywords(FenroHelpSection_Solve).contains(QStringLiteral("iter")));
}

void TestFenroSolverDockOutputs::cleanupTestCase()
{
}

// Builds the fixture in dependency order: the simulation, its registration, the block, then the
// dock. The new simulation already has one log, one output and one table entry, which the tests
// count on when they expect row 0 to exist.
void TestFenroSolverDockOutputs::init()
{
    m_simulation = new CFenroSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFenroPagesViewer});
    m_block = m_simulation->CreateItem(0, -1, false, -1, -1, 0);
    // This name is what the parameters table shows in its scope column for a block scope, as in
    // "wing|cl|...".
    m_simulation->GetItem(m_block, -1)->SetNamePart(QStringLiteral("wing"), 0);
    m_dock = std::make_unique<CFenroSolverDataDock>();
    m_dock->show();
    // The dock learns of the simulation by id, so the simulation must be registered through
    // m_shown before this call.
    m_dock->SetActiveSimulationId(m_shown->SimulationId());
    QCOMPARE(m_dock->GetSimulationId(), m_shown->SimulationId());
    // Creating and naming the block and showing the dock must leave no undo step, or the absolute
    // counts in the tests would be off.
    QCOMPARE(Undo(), 0);
}

// The dock goes before the registration of the simulation it shows. The wait for the clear buttons
// needs the dock's widgets and therefore comes before the reset.
void TestFenroSolverDockOutputs::cleanup()
{
    if (m_dock)
        WaitForClearButtonFades(m_dock.get());
    m_dock.reset();
    m_shown.reset();
    m_simulation = nullptr;
}

void TestFenroSolverDockOutputs::addingAnEntry_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("group");
    // "combos" and "shown" are parallel lists: the text at an index is the default expected in the
    // combo box at the same index.
    QTest::addColumn<QStringList>("combos");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("log") << "m_pAddLogFileB" << "m_pLogFilesTable" << "Log"
                         << QStringList{"m_pLogWriteIntervalCB", "m_pLogWriteToTerminalCB"}
                         << QStringList{"Iteration", "No"};
    QTest::newRow("output") << "m_pAddOutputFileB" << "m_pOutputFilesTable" << "Output"
                            << QStringList{"m_pOutputPositionStampCB", "m_pOutputFileFormatCB"}
                            << QStringList{"Overwrite", "CGNS"};
    QTest::newRow("table") << "m_pAddTableFileB" << "m_pTableFilesTable" << "Table"
                           << QStringList{"m_pTablePositionStampCB", "m_pTableShapeCB", "m_pTableTypeCB"}
                           << QStringList{"Overwrite", "vertical", "ray"};
}

// The new entry shows as "NONAME", selected, with its defaults; one step.
void TestFenroSolverDockOutputs::addingAnEntry()
{
    QFETCH(QString, button);
    QFETCH(QString, files);
    QFETCH(QString, group);
    QFETCH(QStringList, combos);
    QFETCH(QStringList, shown);
    auto *table = Find<CTableWidget>(files.toLatin1().constData());
    // The first entry shows otherwise, so the new one's widgets must change.
    for (int n = 0; n < combos.size(); ++n) {
        // Moves each combo box off the expected default: to index 1 if that text is at index 0,
        // otherwise to index 0. Without this, a dock that never refreshed its widgets for the new
        // entry could pass.
        auto *combo = Find<QComboBox>(combos.at(n).toLatin1().constData());
        combo->setCurrentIndex(combo->findText(shown.at(n)) == 0 ? 1 : 0);
    }
    const int before = table->rowCount();
    QCOMPARE(before, 1);
    // Read after the combo boxes were changed, because those edits are undo steps of their own.
    const int steps = Undo();

    QTest::mouseClick(Find<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(Undo(), steps + 1);
    // The new entry goes to the end of the list: with one row before, it is row 1, and that row
    // becomes the current one.
    QCOMPARE(table->rowCount(), before + 1);
    QCOMPARE(table->item(before, 0)->text(), QStringLiteral("NONAME"));
    QCOMPARE(table->currentRow(), before);
    QVERIFY(table->item(before, 0)->isSelected());
    QCOMPARE(Solver().GetSubPackIds(group).size(), before + 1);
    for (int n = 0; n < combos.size(); ++n)
        QCOMPARE(Find<QComboBox>(combos.at(n).toLatin1().constData())->currentText(), shown.at(n));
}

// The first log of a new simulation is called "convergence", which the last two rows depend on.
void TestFenroSolverDockOutputs::renaming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("steps");
    QTest::newRow("a new name: one step") << "residuals" << "residuals" << "residuals" << 1;
    QTest::newRow("emptied: the stored name comes back") << "" << "convergence" << "convergence" << 0;
    QTest::newRow("the same name: nothing") << "convergence" << "convergence" << "convergence" << 0;
}

void TestFenroSolverDockOutputs::renaming()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(int, steps);
    auto *table = Find<CTableWidget>("m_pLogFilesTable");
    // The whole solver is saved, so the cases without a step also show that nothing besides the
    // name was touched.
    const QByteArray before = Solver().Save();
    // Changing the item's text makes the table report a changed cell, which stands in for typing
    // into the cell's editor.
    table->item(0, 0)->setText(text);
    QCOMPARE(table->item(0, 0)->text(), shown);
    QCOMPARE(Solver().GetLogName(0), stored);
    QCOMPARE(Undo(), steps);
    if (steps == 0)
        QCOMPARE(Solver().Save(), before);
}

// The remove buttons and the Delete key take the selected entries, each
// press one step.
void TestFenroSolverDockOutputs::removingEntries()
{
    // Two entries on top of the one from the start make three. They are added directly, and the
    // count of 1 after the first removal shows that only the dock's action is an undo step.
    Solver().AddOutput();
    Solver().AddOutput();
    Refresh();
    auto *table = Find<CTableWidget>("m_pOutputFilesTable");
    QCOMPARE(table->rowCount(), 3);
    // Ids are noted before anything is removed. They stay with their entries while the rows move
    // up, so the comparisons show which entry went and not just how many are left.
    const QVector<qint64> ids = Solver().GetSubPackIds(QStringLiteral("Output"));
    table->setCurrentCell(1, 0);
    QTest::mouseClick(Find<QPushButton>("m_pRemoveOutputFileB"), Qt::LeftButton);
    QCOMPARE(Undo(), 1);
    QCOMPARE(Solver().GetSubPackIds(QStringLiteral("Output")), (QVector<qint64>{ids.at(0), ids.at(2)}));
    QCOMPARE(table->rowCount(), 2);
    // After the first removal, row 1 holds the entry that was row 2, so the Delete key must take
    // ids.at(2) and leave only ids.at(0).
    table->setCurrentCell(1, 0);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(Undo(), 2);
    QCOMPARE(Solver().GetSubPackIds(QStringLiteral("Output")), QVector<qint64>{ids.at(0)});
    // All three buttons carry the same text, on the table and log pages as well.
    QCOMPARE(Find<QPushButton>("m_pRemoveOutputFileB")->toolTip(), QStringLiteral("Remove output file"));
    QCOMPARE(Find<QPushButton>("m_pRemoveTableFileB")->toolTip(), QStringLiteral("Remove output file"));
    QCOMPARE(Find<QPushButton>("m_pRemoveLogFileB")->toolTip(), QStringLiteral("Remove output file"));
}

void TestFenroSolverDockOutputs::withoutEntryTheTabsAreOff_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<QString>("parameters");
    QTest::newRow("log") << "m_pRemoveLogFileB" << "m_pLogFilesTable" << "m_pLogTabWidget" << "m_pLogParametersTable";
    QTest::newRow("output") << "m_pRemoveOutputFileB" << "m_pOutputFilesTable" << "m_pOutputTabWidget"
                            << "m_pOutputParametersTable";
    QTest::newRow("table") << "m_pRemoveTableFileB" << "m_pTableFilesTable" << "m_pTableTabWidget"
                           << "m_pTableParametersTable";
}

void TestFenroSolverDockOutputs::withoutEntryTheTabsAreOff()
{
    QFETCH(QString, remove);
    QFETCH(QString, files);
    QFETCH(QString, tabs);
    QFETCH(QString, parameters);
    // Gives the log and the output entry a parameter, so that an empty parameters table after the
    // removal says more than that the entry never had any.
    Solver().SetLogParameterList(0, {"iter"});
    Solver().SetOutputParameterList(0, {"rank"});
    Refresh();
    // Checked as enabled first, so the later check proves a change caused by the removal.
    QVERIFY(Find<QTabWidget>(tabs.toLatin1().constData())->isEnabled());
    Find<CTableWidget>(files.toLatin1().constData())->setCurrentCell(0, 0);
    QTest::mouseClick(Find<QPushButton>(remove.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(Find<CTableWidget>(files.toLatin1().constData())->rowCount(), 0);
    QVERIFY(!Find<QTabWidget>(tabs.toLatin1().constData())->isEnabled());
    QCOMPARE(Find<CTableWidget>(parameters.toLatin1().constData())->rowCount(), 0);
    // A full refresh with no entry left must not switch the tabs on again.
    Refresh();
    QVERIFY(!Find<QTabWidget>(tabs.toLatin1().constData())->isEnabled());
}

void TestFenroSolverDockOutputs::dataEdits_data()
{
    // "input" is an index for combo boxes, a number for spin boxes and the typed text for line
    // edits. The "%1" in "key" becomes the entry's id, and the type of "stored" decides which
    // getter reads the value back.
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    // The second entry of each group is edited: keys carry its id.
    QTest::newRow("log write interval") << "m_pLogWriteIntervalCB" << QVariant(2) << "Log.%1.WriteInterval"
                                        << QVariant(qint64(2));
    // The one row whose combo index is stored as a bool: index 1 becomes true.
    QTest::newRow("log to terminal") << "m_pLogWriteToTerminalCB" << QVariant(1) << "Log.%1.WriteToScreen"
                                     << QVariant(true);
    QTest::newRow("output interval") << "m_pOutputWriteIntervalE" << QVariant(350) << "Output.%1.WriteInterval"
                                     << QVariant(qint64(350));
    QTest::newRow("output stamp") << "m_pOutputPositionStampCB" << QVariant(0) << "Output.%1.PositionStamp"
                                  << QVariant(qint64(0));
    QTest::newRow("output format") << "m_pOutputFileFormatCB" << QVariant(1) << "Output.%1.Type"
                                   << QVariant(qint64(1));
    QTest::newRow("table interval") << "m_pTableWriteIntervalE" << QVariant(7) << "Table.%1.WriteInterval"
                                    << QVariant(qint64(7));
    QTest::newRow("table stamp") << "m_pTablePositionStampCB" << QVariant(0) << "Table.%1.PositionStamp"
                                 << QVariant(qint64(0));
    QTest::newRow("table shape") << "m_pTableShapeCB" << QVariant(1) << "Table.%1.Shape" << QVariant(qint64(1));
    QTest::newRow("table type") << "m_pTableTypeCB" << QVariant(2) << "Table.%1.Type" << QVariant(qint64(2));
    QTest::newRow("boundary name") << "m_pBCNameE" << QVariant(QStringLiteral("wall")) << "Table.%1.BCName"
                                   << QVariant(QStringLiteral("wall"));
}

// Each edit stores under the current entry in one step; a refresh shows it.
void TestFenroSolverDockOutputs::dataEdits()
{
    QFETCH(QString, widget);
    QFETCH(QVariant, input);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    // The first part of the key selects the page: "Log.%1.WriteInterval" gives "Log" and so the
    // table "m_pLogFilesTable".
    const QString group = key.section(QLatin1Char('.'), 0, 0);
    // Every group gets a second entry, so an edit that wrongly went to the first one would miss
    // the key being checked.
    Solver().AddLog();
    Solver().AddOutput();
    Solver().AddTable();
    Refresh();
    Find<CTableWidget>(QStringLiteral("m_p%1FilesTable").arg(group).toLatin1().constData())->setCurrentCell(1, 0);
    const qint64 id = Solver().GetSubPackIds(group).at(1);
    const QString fullKey = key.arg(id);
    // The boundary name is offered by the "plane.bc" and "bc" types.
    if (widget == QLatin1String("m_pBCNameE"))
        Find<QComboBox>("m_pTableTypeCB")->setCurrentIndex(1);
    // Read after the table type was set for the boundary name, since that choice is a step as
    // well.
    const int steps = Undo();

    // The class differs from row to row, so the widget is looked up as a plain QWidget and the
    // casts below decide how it is edited.
    QWidget *edit = m_dock->findChild<QWidget *>(widget);
    QVERIFY(edit);
    if (auto *combo = qobject_cast<QComboBox *>(edit)) {
        combo->setCurrentIndex(input.toInt());
    } else if (auto *spin = qobject_cast<QSpinBox *>(edit)) {
        spin->setValue(input.toInt());
    } else {
        auto *line = qobject_cast<QLineEdit *>(edit);
        // isHidden tells whether the widget itself was hidden. isVisible would also be false
        // whenever its tab is not the current page.
        QVERIFY(!line->isHidden());
        QTest::keyClicks(line, input.toString());
    }
    // Each typed character is an edit and a step of its own, so "wall" adds four; a combo or spin
    // box change adds one.
    QCOMPARE(Undo(), steps + (stored.type() == QVariant::String ? input.toString().size() : 1));
    // The fallbacks differ from the expected values, so a missing key fails. For "output stamp"
    // the expected value is 0, which is why the integer getter falls back to -1.
    switch (stored.type()) {
    case QVariant::Bool:
        QCOMPARE(Solver().GetBool(fullKey, false), stored.toBool());
        break;
    case QVariant::String:
        QCOMPARE(Solver().GetString(fullKey, QString()), stored.toString());
        break;
    default:
        QCOMPARE(Solver().GetInt64(fullKey, -1), stored.toLongLong());
        break;
    }
    // Shown again after another entry was shown.
    Find<CTableWidget>(QStringLiteral("m_p%1FilesTable").arg(group).toLatin1().constData())->setCurrentCell(0, 0);
    // Going to row 0 and back makes the dock fill its widgets from the stored data, so the checks
    // below do not just read what the edit left behind.
    Find<CTableWidget>(QStringLiteral("m_p%1FilesTable").arg(group).toLatin1().constData())->setCurrentCell(1, 0);
    if (auto *combo = qobject_cast<QComboBox *>(edit))
        QCOMPARE(combo->currentIndex(), input.toInt());
    else if (auto *spin = qobject_cast<QSpinBox *>(edit))
        QCOMPARE(spin->value(), input.toInt());
    else
        QCOMPARE(qobject_cast<QLineEdit *>(edit)->text(), input.toString());
}

void TestFenroSolverDockOutputs::tablePoints_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // "kept" is the expected state of the "Exist" flag, which tells a coordinate of 0 from one
    // that is not set.
    QTest::addColumn<bool>("kept");
    QTest::addColumn<double>("value");
    QTest::newRow("starting x") << "m_pStartingPointXE" << "1.5" << "StartingPointX" << true << 1.5;
    QTest::newRow("starting y") << "m_pStartingPointYE" << "-2" << "StartingPointY" << true << -2.0;
    QTest::newRow("starting z") << "m_pStartingPointZE" << "3e2" << "StartingPointZ" << true << 300.0;
    QTest::newRow("end x") << "m_pEndPointXE" << "4" << "EndPointX" << true << 4.0;
    // Zero is a real coordinate here: the value equals its default and leaves no key, while the
    // flag stays true.
    QTest::newRow("end y") << "m_pEndPointYE" << "0" << "EndPointY" << true << 0.0;
    QTest::newRow("end z") << "m_pEndPointZE" << "0.25" << "EndPointZ" << true << 0.25;
    QTest::newRow("cleared end x removes both keys") << "m_pEndPointXE" << "" << "EndPointX" << false << 0.0;
}

// A coordinate and its flag go in one step; 0.0 and false are the defaults
// and leave no key.
void TestFenroSolverDockOutputs::tablePoints()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, kept);
    QFETCH(double, value);
    const qint64 id = Solver().GetTableId(0);
    const QString valueKey = QStringLiteral("Table.%1.%2").arg(id).arg(key);
    const QString flagKey = QStringLiteral("Table.%1.Exist%2").arg(id).arg(key);
    // The last argument is the default; a value equal to it is not stored. 9.0 differs from both
    // the default and every value tested, so it is sure to be stored and then replaced.
    Solver().SetDouble(valueKey, 9.0, 0.0);
    // The file writes a point only with all three of its coordinates, and
    // the dock shows what the file gets.
    const QString point = key.chopped(1);
    for (const char *axis : {"X", "Y", "Z"})
        Solver().SetBool(QStringLiteral("Table.%1.Exist%2%3").arg(id).arg(point, QLatin1String(axis)), true, false);
    Refresh();
    auto *line = m_dock->findChild<QLineEdit *>(edit);
    QCOMPARE(line->text(), QStringLiteral("9"));
    line->selectAll();
    // Clearing the selected text is one edit, which must remove the value and the flag together.
    // For the "cleared" row this is the whole test.
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(Undo(), 1);
    if (!text.isEmpty()) {
        // setText does not emit textEdited, so the signal is sent by hand. That makes the whole
        // text a single edit, whereas typing "1.5" would send one signal per character.
        line->setText(text);
        emit line->textEdited(text);
        QCOMPARE(Undo(), 2);
    }
    QCOMPARE(Solver().GetDouble(valueKey, 0.0), value);
    QCOMPARE(Solver().GetBool(flagKey, false), kept);
    // The defaults are not stored: absent keys answer each caller's default.
    QCOMPARE(Solver().GetDouble(valueKey, -1.0) != Solver().GetDouble(valueKey, -2.0), value == 0.0);
    // An absent flag answers true for one default and false for the other, so the two calls differ
    // exactly when no key is stored. A kept flag answers true both times.
    QCOMPARE(Solver().GetBool(flagKey, true) != Solver().GetBool(flagKey, false), !kept);
}

void TestFenroSolverDockOutputs::editsWithoutEntryStoreNothing_data()
{
    QTest::addColumn<QString>("slot");
    // The slots are listed by name because the test calls them directly, without going through
    // their widgets.
    for (const char *slot : {"on_m_pBCNameE_textEdited", "on_m_pStartingPointXE_textEdited",
                             "on_m_pStartingPointYE_textEdited", "on_m_pStartingPointZE_textEdited",
                             "on_m_pEndPointXE_textEdited", "on_m_pEndPointYE_textEdited",
                             "on_m_pEndPointZE_textEdited"})
        QTest::newRow(slot) << slot;
}

// With no valid current row nothing may be stored: a key of entry -1 would
// make an entry of its own.
void TestFenroSolverDockOutputs::editsWithoutEntryStoreNothing()
{
    QFETCH(QString, slot);
    // Removes the only table entry, which leaves the file table without a valid current row.
    Find<CTableWidget>("m_pTableFilesTable")->setCurrentCell(0, 0);
    QTest::mouseClick(Find<QPushButton>("m_pRemoveTableFileB"), Qt::LeftButton);
    QCOMPARE(Solver().GetTableCount(), 0);
    const QByteArray before = Solver().Save();
    const int steps = Undo();
    // The tabs are disabled without an entry, so typing could not reach these slots; calling them
    // by name tests their own guard. QVERIFY also fails if a slot of that name taking a QString
    // does not exist.
    QVERIFY(QMetaObject::invokeMethod(m_dock.get(), slot.toLatin1().constData(), Q_ARG(QString, QStringLiteral("7"))));
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Solver().GetTableCount(), 0);
    QCOMPARE(Undo(), steps);
}

// "plane.bc" shows both the coordinates and the boundary name and renames the two captions. For
// "bc" the captions are hidden, but their texts are compared all the same.
void TestFenroSolverDockOutputs::tableTypeRule_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("coordinates");
    QTest::addColumn<bool>("boundary");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("ray") << 0 << true << false << "Starting Point" << "End Point";
    QTest::newRow("plane.bc") << 1 << true << true << "Point" << "Normal";
    QTest::newRow("bc") << 2 << false << true << "Starting Point" << "End Point";
}

// The widgets follow the chosen type, which is stored in one step.
void TestFenroSolverDockOutputs::tableTypeRule()
{
    QFETCH(int, position);
    QFETCH(bool, coordinates);
    QFETCH(bool, boundary);
    QFETCH(QString, start);
    QFETCH(QString, end);
    auto *type = Find<QComboBox>("m_pTableTypeCB");
    // Starts from another type, 2 for "ray" and 0 for the others, because setting a combo box to
    // its current index emits no change.
    type->setCurrentIndex(position == 0 ? 2 : 0);
    // Read after that first switch, which may or may not have been a step, depending on the type
    // shown before.
    const int steps = Undo();
    type->setCurrentIndex(position);
    QCOMPARE(Undo(), steps + 1);
    // Covers the six edits, the three axis labels and the two captions, which must all be shown or
    // hidden together. The name is passed on as the failure message.
    for (const char *name : {"m_pStartingPointXE", "m_pStartingPointYE", "m_pStartingPointZE", "m_pEndPointXE",
                             "m_pEndPointYE", "m_pEndPointZE", "m_pTableXT", "m_pTableYT", "m_pTableZT",
                             "m_pStartingPointT", "m_pEndPointT"})
        QVERIFY2(Find<QWidget>(name)->isHidden() != coordinates, name);
    QCOMPARE(Find<QWidget>("m_pBCNameT")->isHidden(), !boundary);
    QCOMPARE(Find<QWidget>("m_pBCNameE")->isHidden(), !boundary);
    QCOMPARE(Find<QLabel>("m_pStartingPointT")->text(), start);
    QCOMPARE(Find<QLabel>("m_pEndPointT")->text(), end);
    // The fallback is 0, the position of "ray", so that row passes whether or not the default type
    // is stored.
    QCOMPARE(Solver().GetInt64(QStringLiteral("Table.%1.Type").arg(Solver().GetTableId(0)), 0), qint64(position));
}

void TestFenroSolverDockOutputs::parametersShown_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("rows");
    // The first number of a scope selects the section: 0 shows the block's name, 2 the solver, and
    // 3, 4 and 5 the three ablation systems.
    QTest::newRow("each section's scope text")
        << "cl@0,blk,*;iter@2;residual@3;log.residual@4;residual@5"
        << QStringList{"wing|cl|Adds lift force coefficient", "Solver|iter|Adds iteration #",
                       "Ablation Energy Eq System|residual|residual",
                       "Ablation Gas System|log.residual|convergence (orders)",
                       "Ablation Decomposition System|residual|residual"};
    // No block has the id 99. Two parameters still give two rows, but "iter" moves up to row 0 and
    // the row left over stays without items.
    QTest::newRow("a block that is gone: hidden, its row empty at the bottom")
        << "cl@0,99,*;iter@2" << QStringList{"Solver|iter|Adds iteration #", QString()};
    // Of the three parameters only "cd" can be shown, so it takes row 0 although it is second in
    // the list, and two empty rows follow.
    QTest::newRow("a name the section does not list, a boundary that is gone")
        << "rank@2;cd@0,blk,*;wall@1,blk,4" << QStringList{"wing|cd|Adds drag force coefficient", QString(), QString()};
}

void TestFenroSolverDockOutputs::parametersShown()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, rows);
    SetLogParameters(parameters);
    const auto *table = Find<CTableWidget>("m_pLogParametersTable");
    QCOMPARE(FenroPagesRows(table), rows);
    // Item (0, 0) exists in every case, because each list has at least one parameter that is
    // shown.
    QVERIFY(!table->item(0, 0)->icon().isNull());
}

// The dialog's two lists replace the entry's in one step.
void TestFenroSolverDockOutputs::chosenParametersReplaceTheLists()
{
    Solver().SetLogParameterList(0, {"cd", "step"});
    Solver().SetLogScopeInfoList(0, {{0, m_block, kFenroPagesAny}, {2, kFenroPagesAny, kFenroPagesAny}});
    Refresh();
    // While the scope object lives, a dialog the dock opens is handed to the next queued function,
    // so nothing waits for a user.
    CScriptedDialogRunner runner;
    CDialogRunnerScope runnerScope(&runner);
    QString dialogName;
    runner.QueueDialog([&dialogName](QDialog &dialog) {
        dialogName = dialog.objectName();
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pDataTree"));
        const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("iter"), Qt::MatchRecursive);
        // "iter" must occur exactly once in the tree. Otherwise nothing is ticked and the list
        // comparison below fails.
        if (found.size() == 1)
            found.first()->setCheckState(0, Qt::Checked);
        for (QTreeWidgetItem *item : tree->findItems(QStringLiteral("step"), Qt::MatchRecursive))
            item->setCheckState(0, Qt::Unchecked);
        // The lists change although the function returns Rejected, so it is the click on OK that
        // applies the choice. The second dialog below returns the same value without a click and
        // changes nothing.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>("m_pAddLogParameterB"), Qt::LeftButton);
    QCOMPARE(dialogName, QStringLiteral("CFenroScopeDialog"));
    QCOMPARE(Undo(), 1);
    // "iter" now comes before "cd", although "cd" was stored first and "iter" was added later. The
    // scopes must follow the same new order.
    QCOMPARE(Solver().GetLogParameterList(0), (QStringList{"iter", "cd"}));
    QCOMPARE(Solver().GetLogScopeInfoList(0),
             (QVector<IVector3D>{{2, kFenroPagesAny, kFenroPagesAny}, {0, m_block, kFenroPagesAny}}));
    QCOMPARE(FenroPagesRows(Find<CTableWidget>("m_pLogParametersTable")),
             (QStringList{"Solver|iter|Adds iteration #", "wing|cd|Adds drag force coefficient"}));
    QCOMPARE(Find<QPushButton>("m_pAddLogParameterB")->statusTip(), QStringLiteral("Set log file parameters"));
    QCOMPARE(Find<QPushButton>("m_pAddTableParameterB")->statusTip(), QStringLiteral("Set log file parameters"));

    // Cancelled: nothing.
    const QByteArray before = Solver().Save();
    // Opened again and left without pressing OK, the dialog must change neither the stored data
    // nor the undo count.
    runner.QueueDialog([](QDialog &) { return int(QDialog::Rejected); });
    QTest::mouseClick(Find<QPushButton>("m_pAddLogParameterB"), Qt::LeftButton);
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), 1);
}

void TestFenroSolverDockOutputs::deletingParameterRows_data()
{
    QTest::addColumn<QString>("parameters");
    // These are rows of the table, not positions in the stored list; the two differ once a
    // parameter is hidden.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("steps");
    QTest::newRow("rows 0 and 2 keep position 1")
        << "iter@2;step@2;pos@2" << QList<int>{0, 2} << QStringList{"step"} << 1;
    // Stored are cl, iter, step, pos, and cl is hidden, so rows 0 to 2 show iter, step, pos.
    // Deleting rows 0 and 2 takes positions 1 and 3 and leaves cl and step.
    QTest::newRow("a hidden parameter before the deleted ones")
        << "cl@0,99,*;iter@2;step@2;pos@2" << QList<int>{0, 2} << QStringList{"cl", "step"} << 1;
    // Rows 0 to 2 show iter, step, pos, so row 1 is position 2. Used as a position, it would
    // delete the hidden "cl" instead.
    QTest::newRow("hidden between them")
        << "iter@2;cl@0,99,*;step@2;pos@2" << QList<int>{1} << QStringList{"iter", "cl", "pos"} << 1;
    // Row 0 shows "iter" and row 1 is the empty one. Deleting row 1 must neither remove the hidden
    // "cl" nor add a step.
    QTest::newRow("the empty row at the bottom stands for none")
        << "cl@0,99,*;iter@2" << QList<int>{1} << QStringList{"cl", "iter"} << 0;
}

// Selected rows go with the Delete key; each row takes the parameter it
// shows, and the scopes go along.
void TestFenroSolverDockOutputs::deletingParameterRows()
{
    QFETCH(QString, parameters);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, kept);
    QFETCH(int, steps);
    QStringList names;
    QVector<IVector3D> scopes;
    // Parsed separately from SetLogParameters, to keep the original lists for working out the
    // expected scopes.
    FenroPagesParameters(parameters, m_block, names, scopes);
    SetLogParameters(parameters);
    auto *table = Find<CTableWidget>("m_pLogParametersTable");
    Find<QTabWidget>("m_pLogTabWidget")->setCurrentIndex(1);
    // In this mode each selectRow call adds to the selection; with extended selection the second
    // call would replace the first.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row : rows)
        table->selectRow(row);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(Undo(), steps);
    QCOMPARE(Solver().GetLogParameterList(0), kept);
    QVector<IVector3D> keptScopes;
    // indexOf finds the first match, so the names within one test row must be unique.
    for (const QString &name : kept)
        keptScopes.append(scopes.at(names.indexOf(name)));
    QCOMPARE(Solver().GetLogScopeInfoList(0), keptScopes);
}

void TestFenroSolverDockOutputs::dropsChangeNothing_data()
{
    QTest::addColumn<QString>("table");
    // The number of bytes to keep; -1 leaves the payload whole.
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("garbled");
    for (const char *table : {"m_pLogParametersTable", "m_pOutputParametersTable", "m_pTableParametersTable"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 rows").arg(table))) << table << -1 << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 short").arg(table))) << table << 5 << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 malformed").arg(table))) << table << -1 << true;
    }
}

void TestFenroSolverDockOutputs::dropsChangeNothing()
{
    QFETCH(QString, table);
    QFETCH(int, cut);
    QFETCH(bool, garbled);
    // The payload names the registered viewer, the simulation and an existing block, so in the
    // "rows" case an ignored drop cannot be put down to unknown ids.
    SItemPanelPayload payload;
    payload.viewerId = kFenroPagesViewer;
    payload.simulationId = m_shown->SimulationId();
    payload.itemIds = {m_block};
    payload.masks = {1};
    payload.selectableIds = {4};
    QByteArray bytes = WriteItemPanelPayload(payload);
    if (cut >= 0)
        bytes.truncate(cut);
    // Overwrites every byte but keeps the length, so this case differs from the shortened one in
    // content only.
    if (garbled)
        bytes.fill('\xff');
    Solver().SetLogParameterList(0, {"iter"});
    const QByteArray before = Solver().Save();
    auto *target = m_dock->findChild<CTableWidget *>(table);
    // The drop event keeps only a pointer to this object, so it must live until the event has been
    // handled.
    QMimeData data;
    data.setData(QString::fromLatin1(kItemPanelMimeType), bytes);
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Item views receive drops on their viewport, not on the table widget itself. The event is
    // sent directly, with no drag enter or move before it.
    QCoreApplication::sendEvent(target->viewport(), &drop);
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Undo(), 0);
}

// The class is declared with Q_OBJECT in a .cpp file, so its moc file has to be included here for
// the meta-object to be defined.
QTEST_MAIN(TestFenroSolverDockOutputs)
#include "tst_fenrosolverdockoutputs.moc"
