// The solver dock's Output and Log pages offscreen on a Kelvo simulation:
// files and logs as rows, their tabs, the parameter picker, the scopes and
// pairs they add and the undo steps every change records.

#include "solverdockoutputfixture.h"

#include "core/prompt.h"
#include "modules/kelvo/model/itemtables.h"
#include "modules/kelvo/model/solver.h"
#include "ui/widgets/tablewidget.h"
#include "ui_solverdatadock.h"

#include <QtTest>

using namespace SolverDockOutputFixture;

namespace
{
// The name "pressure" stands at rows 0 and 2 so that a test can pick both rows and check that it
// is stored once. init() pairs these names by position with the descriptions "P", "Rho", "P again"
// and "M", so a change of length or order here must be made there too.
const QStringList kOutputLogPageOutputNames = {"pressure", "density", "pressure", "mach"};
const QStringList kOutputLogPageLogNames = {"cl", "cd", "cm", "default"};

QStringList OutputLogPageColumn(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
    return texts;
}

// Both numbers passed in are positions, and the key is built from the ids that the solver holds
// for them. Data position 0 is the record a new file starts with, so the first scope a test adds
// is found at position 1.
QString OutputLogPageDataKey(const CSolver &solver, qint64 file, qint64 data, const char *name)
{
    return QStringLiteral("Output.%1.Data.%2.%3")
        .arg(solver.GetOutputId(file))
        .arg(solver.GetOutputDataId(file, data))
        .arg(QLatin1String(name));
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so no
// file, log, zone or undo step carries over from one test to the next.
class TestSolverDockOutputLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newOutputFileShowsItsDefaults();
    void renamingOutputFiles();
    void writeEveryEnablesTheStepCount();
    void pickingOutputParameters();
    void addingOutputScopes();
    void cancelledTypeDialogAddsNothing();
    void rangesAloneNeedNoDialog();
    void scopeRowsOfMissingItemsAndBadTypes();
    void globalScopeButton();

    void newLogShowsItsDefaults();
    void droppedScopesPairParameterMajor();
    // Qt Test pairs this slot with collectiveScopes() by its "_data" suffix. It fills the table,
    // and the test then runs once for each row.
    void collectiveScopes_data();
    void collectiveScopes();
    void pairTexts();
    void writeEveryClicks();
    void logNamesAndRemoval();

private:
    // Valid only between init() and cleanup(), since it goes through m_setUp, which is null
    // outside them.
    Ui_CSolverDataDock &Form() { return m_setUp->dock->Form(); }
    CSolver &Solver() { return m_setUp->Solver(); }
    // Returns the item id of the new zone, or -1 if none was made. Tests that count undo steps add
    // their zones before they read the starting count, so that only the dock's own steps are
    // measured.
    qint64 NewZone(const QString &name)
    {
        CZone *zone = KelvoFixture::AddGridZone(*m_setUp->simulation, name, {10, 8, 6}, QString(), 0);
        return zone ? zone->GetItemId() : -1;
    }
    // A new output file, current in the file table.
    qint64 AddCurrentOutput()
    {
        // Goes through the button, not the solver, so the add itself is under test. The result
        // relies on the dock making the new file current, which newOutputFileShowsItsDefaults()
        // checks against the earlier file count.
        Form().m_pAddOutputFileB->click();
        return m_setUp->dock->CurrentOutputFile();
    }
    qint64 AddCurrentLog()
    {
        Form().m_pAddLogFileB->click();
        return m_setUp->dock->CurrentLogFile();
    }

    // Declared before m_setUp, so even plain member destruction tears down the dock first and the
    // lists after it, the same order as in cleanup().
    std::unique_ptr<CHelpLists> m_lists;
    std::unique_ptr<CDockSetUp> m_setUp;
};

void TestSolverDockOutputLog::init()
{
    // The lists come first so that the names and descriptions exist by the time the dock is built
    // and its tables are filled.
    m_lists = std::make_unique<CHelpLists>(kOutputLogPageOutputNames, QStringList{"P", "Rho", "P again", "M"},
                                           kOutputLogPageLogNames, QStringList{"Lift", "Drag", "Moment", "Default"});
    m_setUp = std::make_unique<CDockSetUp>();
    // Both tables are filled before a test starts, so the undo counts that tests read later do not
    // include this first fill.
    m_setUp->dock->RefreshOutputTable();
    m_setUp->dock->RefreshLogTable();
}

void TestSolverDockOutputLog::cleanup()
{
    // Reverse of the order in init(): the dock goes while the lists still exist.
    m_setUp.reset();
    m_lists.reset();
}

void TestSolverDockOutputLog::newOutputFileShowsItsDefaults()
{
    const qint64 before = Solver().GetOutputCount();
    const int undo = m_setUp->simulation->GetUndoCount();
    const qint64 file = AddCurrentOutput();
    // Positions count from 0, so a file appended at the end has the position that equals the old
    // count.
    QCOMPARE(file, before);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    QCOMPARE(Form().m_pOutputFilesTable->rowCount(), int(before + 1));
    // "NONAME" is a placeholder shown in the cell. renamingOutputFiles() checks that no such name
    // is stored.
    QCOMPARE(Form().m_pOutputFilesTable->item(int(file), 0)->text(), QStringLiteral("NONAME"));
    QCOMPARE(Form().m_pOutputFileTypeCB->currentText(), QStringLiteral("Plot3D"));
    QCOMPARE(Form().m_pOutputValuesOnCB->currentText(), QStringLiteral("Nodes"));
    QCOMPARE(Form().m_pOutputWriteEveryCB->currentText(), QStringLiteral("End"));
    QCOMPARE(Form().m_pOutputOverwriteCB->currentText(), QStringLiteral("Default"));
    // The amount shows 1 but cannot be edited, because a new file writes at "End" and the step
    // count applies to the choice at index 2 only.
    QCOMPARE(Form().m_pOutputWriteEveryAmountE->value(), 1);
    QVERIFY(!Form().m_pOutputWriteEveryAmountE->isEnabled());
    QVERIFY(Form().m_pOutputDataTab->isEnabled());
    QCOMPARE(Form().m_pOutputParametersTable->rowCount(), 0);
    // A new file has no parameters but already holds one scope record, shown as "global" over the
    // "Entire Grid". Rows that other tests add therefore follow it from row 1 on.
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 0), QStringList{"global"});
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 1), QStringList{"Entire Grid"});
    QVERIFY(SameIcon(Form().m_pOutputScopeTable->item(0, 0)->icon(), QIcon(":/Icons/global.png")));
    // Showing the file stored nothing.
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // Depth 0 means that no change was left open after the add.
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
}

void TestSolverDockOutputLog::renamingOutputFiles()
{
    const qint64 file = AddCurrentOutput();
    const int undo = m_setUp->simulation->GetUndoCount();
    QTableWidgetItem *item = Form().m_pOutputFilesTable->item(int(file), 0);
    // setText() on the item makes the dock respond before the call returns, so the next line can
    // already read the text the dock put back.
    item->setText(QString());
    QCOMPARE(item->text(), QStringLiteral("NONAME"));
    item->setText(QStringLiteral("NONAME"));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
    // The fallback "absent" comes back only when the key does not exist, which proves that the
    // placeholder never reached the record.
    QCOMPARE(Solver().GetString(QStringLiteral("Output.%1.Name").arg(Solver().GetOutputId(file)), "absent"), QStringLiteral("absent"));
    item->setText(QStringLiteral("wing"));
    QCOMPARE(Solver().GetOutputName(file), QStringLiteral("wing"));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // Once a real name is stored, clearing the cell brings back that name, not the placeholder,
    // and records no undo step.
    item->setText(QString());
    QCOMPARE(item->text(), QStringLiteral("wing"));
    QCOMPARE(Solver().GetOutputName(file), QStringLiteral("wing"));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
}

void TestSolverDockOutputLog::writeEveryEnablesTheStepCount()
{
    const qint64 file = AddCurrentOutput();
    const QString amountKey = QStringLiteral("Output.%1.WriteEveryAmount").arg(Solver().GetOutputId(file));
    // 7 is chosen to differ from the fallback 1 in the reads below. If a change of mode dropped
    // the amount, the read would give 1 and the test would fail.
    Solver().SetInt64(amountKey, 7, 1);
    Form().m_pOutputWriteEveryCB->setCurrentIndex(2);
    QVERIFY(Form().m_pOutputWriteEveryAmountE->isEnabled());
    QVERIFY(Form().m_pOutputWriteEveryAmountT->isEnabled());
    QCOMPARE(Solver().GetOutputWriteEvery(file), qint64(2));
    QCOMPARE(Solver().GetInt64(amountKey, 1), qint64(7));
    // Starts from index 2, where the amount is enabled, so the first pass checks that it is
    // switched off. The stored 7 must survive both modes, ready for a return to index 2.
    for (int index : {0, 1}) {
        Form().m_pOutputWriteEveryCB->setCurrentIndex(index);
        QVERIFY(!Form().m_pOutputWriteEveryAmountE->isEnabled());
        QVERIFY(!Form().m_pOutputWriteEveryAmountT->isEnabled());
        QCOMPARE(Solver().GetOutputWriteEvery(file), qint64(index));
        QCOMPARE(Solver().GetInt64(amountKey, 1), qint64(7));
    }
}

void TestSolverDockOutputLog::pickingOutputParameters()
{
    const qint64 file = AddCurrentOutput();
    // Sets up two cases at once: "density" is a name the picker offers and that is already chosen,
    // while "unlisted" is in no list and so has no description to show.
    Solver().SetOutputParameterList(file, {"density", "unlisted"});
    const int undo = m_setUp->simulation->GetUndoCount();
    // Row 2 repeats row 0's name; row 1 is listed already.
    m_setUp->runner->QueueDialog(PickRows({0, 1, 2}));
    // The picker opens during this click, so its answer has to be queued beforehand. The same
    // order holds wherever a test expects a dialog.
    Form().m_pAddOutputParameterB->click();
    QCOMPARE(m_setUp->runner->Transcript(), QStringList{"dialog: Choose desired output parameters"});
    // Rows 0, 1 and 2 give pressure, density, pressure. Density is already stored and the second
    // pressure repeats the first, so a single name is appended and the list grows from two to
    // three.
    QCOMPARE(Solver().GetOutputParameterList(file), (QStringList{"density", "unlisted", "pressure"}));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // The unlisted name stays in the record without a row.
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputParametersTable, 0), (QStringList{"density", "pressure"}));
    // The description comes from the first row with that name, hence "P" and not "P again".
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputParametersTable, 1), (QStringList{"Rho", "P"}));

    // A cancelled picker must add no undo step and leave no change open.
    m_setUp->runner->QueueDialog(CancelDialog());
    Form().m_pAddOutputParameterB->click();
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
}

void TestSolverDockOutputLog::addingOutputScopes()
{
    const qint64 file = AddCurrentOutput();
    const qint64 a = NewZone(QStringLiteral("inlet"));
    const qint64 b = NewZone(QStringLiteral("outlet"));
    const qint64 c = NewZone(QStringLiteral("wall"));
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->runner->QueueDialog(ChooseOutputType(true, 2));
    // The first list holds zones that take the type from the dialog. The other three run in
    // parallel: zone id, lowest corner and highest corner of one range each. A single dialog
    // answer serves both inlet and outlet, and all three new records share one undo step.
    m_setUp->dock->AddOutputScopes({a, b}, {c}, {IVector3D(1, 2, 3)}, {IVector3D(10, 2, 5)});
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    const QString bcName = GetBCTypeNames().at(2);
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 0),
             (QStringList{"global", "inlet", "outlet", "wall"}));
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 1),
             (QStringList{"Entire Grid", bcName, bcName, "(1, 2, 3) - (10, 2, 5)"}));
    // The range (1, 2, 3) - (10, 2, 5) has equal ends in its second direction, 2 to 2, so it is
    // flat and takes category icon 1. rangesAloneNeedNoDialog() covers a range with no flat
    // direction.
    const QTableWidgetItem *range = Form().m_pOutputScopeTable->item(3, 0);
    QVERIFY(SameIcon(range->icon(), m_setUp->Module()->GetCategoryIcon(1)));
    QVERIFY(SameIcon(Form().m_pOutputScopeTable->item(1, 0)->icon(),
                     m_setUp->Module()->GetCategoryIcon(m_setUp->simulation->GetItem(a, -1)->GetSelectableType())));
    // Position 0 is the entire grid, 1 and 2 are the two zones, so the range sits at position 3.
    QCOMPARE(Solver().GetInt64(OutputLogPageDataKey(Solver(), file, 3, "ScopeId"), -1), c);
    QCOMPARE(Solver().GetInt64(OutputLogPageDataKey(Solver(), file, 1, "BCType"), 0), qint64(2));
}

void TestSolverDockOutputLog::cancelledTypeDialogAddsNothing()
{
    const qint64 file = AddCurrentOutput();
    const qint64 a = NewZone(QStringLiteral("inlet"));
    const int undo = m_setUp->simulation->GetUndoCount();
    // The saved bytes are compared as a whole, so a record that was added only in part would show
    // up too.
    const QByteArray before = Solver().Save();
    m_setUp->runner->QueueDialog(CancelDialog());
    // Mixes a zone that needs a type with a range that does not. Cancelling the dialog must drop
    // both, not just the zone.
    m_setUp->dock->AddOutputScopes({a}, {a}, {IVector3D(1, 1, 1)}, {IVector3D(4, 4, 1)});
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(Solver().GetOutputDataCount(file), qint64(1));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
    // An ordinary edit after the cancel must record exactly one step, which shows that the
    // abandoned call does not swallow or absorb later changes.
    Form().m_pOutputWriteEveryCB->setCurrentIndex(0);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
}

void TestSolverDockOutputLog::rangesAloneNeedNoDialog()
{
    AddCurrentOutput();
    const qint64 a = NewZone(QStringLiteral("inlet"));
    m_setUp->dock->AddOutputScopes({}, {a}, {IVector3D(2, 3, 4)}, {IVector3D(5, 6, 7)});
    // An empty transcript proves that no dialog was opened, since a range needs no type.
    QVERIFY(m_setUp->runner->Transcript().isEmpty());
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 1), (QStringList{"Entire Grid", "(2, 3, 4) - (5, 6, 7)"}));
    // No flat direction: the envelope icon.
    QVERIFY(SameIcon(Form().m_pOutputScopeTable->item(1, 0)->icon(), m_setUp->Module()->GetCategoryIcon(8)));
    // Nothing at all: nothing happens.
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->dock->AddOutputScopes({}, {}, {}, {});
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
}

void TestSolverDockOutputLog::scopeRowsOfMissingItemsAndBadTypes()
{
    const qint64 file = AddCurrentOutput();
    // No item has the id 4242. The row must fall back to "global" with the global icon.
    Solver().SetInt64(OutputLogPageDataKey(Solver(), file, 0, "ScopeId"), 4242, -1);
    // A record read from a file may hold a type outside the table.
    const qint64 k = Solver().AddOutputData(file);
    Solver().SetInt64(OutputLogPageDataKey(Solver(), file, k, "Type"), 1, 0);
    Solver().SetInt64(OutputLogPageDataKey(Solver(), file, k, "BCType"), 9999, 0);
    const qint64 odd = Solver().AddOutputData(file);
    Solver().SetInt64(OutputLogPageDataKey(Solver(), file, odd, "Type"), 7, 0);
    // The records above were written straight to the solver, past the dock, so the table must be
    // refreshed and the file selected again before its rows can be read.
    m_setUp->dock->RefreshOutputTable();
    m_setUp->dock->Form().m_pOutputFilesTable->setCurrentCell(int(file), 0);
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 0), (QStringList{"global", "global", "global"}));
    // An unknown boundary type and an unknown record type both give an empty text, and the rows
    // stay in place.
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 1), (QStringList{"Entire Grid", "", ""}));
    QVERIFY(SameIcon(Form().m_pOutputScopeTable->item(0, 0)->icon(), QIcon(":/Icons/global.png")));
    // The fallback is for display only: the stored id is still 4242 after the row was shown.
    QCOMPARE(Solver().GetInt64(OutputLogPageDataKey(Solver(), file, 0, "ScopeId"), -1), qint64(4242));
}

void TestSolverDockOutputLog::globalScopeButton()
{
    const qint64 file = AddCurrentOutput();
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->runner->QueueDialog(ChooseOutputType(true, 1));
    Form().m_pAddOutputGlobalScopeB->click();
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    QCOMPARE(OutputLogPageColumn(Form().m_pOutputScopeTable, 1), (QStringList{"Entire Grid", GetBCTypeNames().at(1)}));
    // Getting back the fallback -99 shows that a global scope stores no ScopeId key at all.
    QCOMPARE(Solver().GetInt64(OutputLogPageDataKey(Solver(), file, 1, "ScopeId"), -99), qint64(-99));
    m_setUp->runner->QueueDialog(CancelDialog());
    Form().m_pAddOutputGlobalScopeB->click();
    QCOMPARE(Solver().GetOutputDataCount(file), qint64(2));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
}

void TestSolverDockOutputLog::newLogShowsItsDefaults()
{
    // The step box is tested only when the solver has no log; with one or more logs present the
    // check passes by its second half.
    QVERIFY(Form().m_pLogWriteEveryStepCB->isChecked() || Solver().GetLogCount() > 0);
    const int undo = m_setUp->simulation->GetUndoCount();
    const qint64 log = AddCurrentLog();
    QCOMPARE(log, Solver().GetLogCount() - 1);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // Unlike an output file, a log without a name shows an empty cell and no placeholder.
    QCOMPARE(Form().m_pLogFileTable->item(int(log), 0)->text(), QString());
    QVERIFY(Form().m_pLogWriteEveryIterationCB->isChecked());
    QCOMPARE(Form().m_pLogParameterTable->rowCount(), 0);
    QVERIFY(Form().m_pLogDataTab->isEnabled());
    QVERIFY(Form().m_pLogParametersTab->isEnabled());
}

void TestSolverDockOutputLog::droppedScopesPairParameterMajor()
{
    const qint64 log = AddCurrentLog();
    const qint64 a = NewZone(QStringLiteral("inlet"));
    const qint64 b = NewZone(QStringLiteral("outlet"));
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->runner->QueueDialog(PickRows({0, 1, 2}));
    m_setUp->dock->AddLogParameters({a, b});
    QCOMPARE(m_setUp->runner->Transcript(), QStringList{"dialog: Choose desired log parameters"});
    // Two parallel lists hold the pairs: entry i of the parameters belongs to entry i of the scope
    // ids. Three parameters over two scopes give 6 pairs, with the scopes running fastest, so
    // entry 3 is cd on outlet.
    QCOMPARE(Solver().GetLogParameterList(log), (QStringList{"cl", "cl", "cd", "cd", "cm", "cm"}));
    QCOMPARE(Solver().GetLogScopeIdList(log), (QVector<qint64>{a, b, a, b, a, b}));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    QCOMPARE(OutputLogPageColumn(Form().m_pLogParameterTable, 1),
             (QStringList{"inlet", "outlet", "inlet", "outlet", "inlet", "outlet"}));
    // Picked again for the same scope: a second, equal pair.
    m_setUp->runner->QueueDialog(PickRows({0}));
    m_setUp->dock->AddLogParameters({a});
    // Pairs are not merged, unlike the names in an output file's parameter list: 6 pairs plus the
    // repeated one make 7.
    QCOMPARE(Form().m_pLogParameterTable->rowCount(), 7);
    // Nothing picked, or no scopes: nothing.
    m_setUp->runner->QueueDialog(PickRows({}));
    m_setUp->dock->AddLogParameters({a});
    m_setUp->dock->AddLogParameters({});
    QCOMPARE(Solver().GetLogParameterList(log).size(), 7);
    // Two steps in all, one for each call that stored pairs. The empty pick and the empty scope
    // list add none.
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 2);
}

void TestSolverDockOutputLog::collectiveScopes_data()
{
    // "entry" is the position chosen in the menu, "scopeId" the negative id stored for it and
    // "text" what the table shows. The id is -(entry + 1), so entry 2 is stored as -3.
    QTest::addColumn<int>("entry");
    QTest::addColumn<qint64>("scopeId");
    QTest::addColumn<QString>("text");
    QTest::newRow("Global") << 0 << qint64(-1) << "global";
    QTest::newRow("All Zones") << 1 << qint64(-2) << "all.zones";
    QTest::newRow("All Bodies") << 2 << qint64(-3) << "all.bodies";
    QTest::newRow("All Formations") << 3 << qint64(-4) << "all.formations";
}

void TestSolverDockOutputLog::collectiveScopes()
{
    QFETCH(int, entry);
    QFETCH(qint64, scopeId);
    QFETCH(QString, text);
    const qint64 log = AddCurrentLog();
    // One click asks twice, first through the menu and then through the picker, so both answers
    // are queued before it.
    m_setUp->environment->prompt.QueueMenu(entry);
    m_setUp->runner->QueueDialog(PickRows({1, 2}));
    Form().m_pAddGlobalLogScopeB->click();
    QCOMPARE(Solver().GetLogParameterList(log), (QStringList{"cd", "cm"}));
    // The scope id is repeated for each picked parameter, which keeps the two lists equally long.
    QCOMPARE(Solver().GetLogScopeIdList(log), (QVector<qint64>{scopeId, scopeId}));
    QCOMPARE(OutputLogPageColumn(Form().m_pLogParameterTable, 1), (QStringList{text, text}));
    QVERIFY(SameIcon(Form().m_pLogParameterTable->item(0, 1)->icon(), QIcon(":/Icons/global.png")));

    // The menu dismissed: no picker, nothing stored.
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->environment->prompt.QueueMenu(-1);
    Form().m_pAddGlobalLogScopeB->click();
    // The one transcript entry is the picker of the first click, so the dismissed menu opened no
    // second one.
    QCOMPARE(m_setUp->runner->Transcript().size(), 1);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
}

void TestSolverDockOutputLog::pairTexts()
{
    const qint64 log = AddCurrentLog();
    const qint64 a = NewZone(QStringLiteral("inlet"));
    // "mystery" is in no list and gets no row, although its pair stays stored. Row and pair
    // positions therefore part: cm is pair 3 but row 2, and must still show its own scope, inlet.
    Solver().SetLogParameterList(log, {"cl", "mystery", "cd", "cm"});
    Solver().SetLogScopeIdList(log, {-1, a, 777, a});
    m_setUp->dock->RefreshLogTable();
    Form().m_pLogFileTable->setCurrentCell(int(log), 0);
    QCOMPARE(OutputLogPageColumn(Form().m_pLogParameterTable, 0), (QStringList{"cl", "cd", "cm"}));
    // The stored id -1 reads "global", while 777, which belongs to no item, falls back to "Global"
    // with a capital letter. Both spellings are expected.
    QCOMPARE(OutputLogPageColumn(Form().m_pLogParameterTable, 1), (QStringList{"global", "Global", "inlet"}));
    QVERIFY(SameIcon(Form().m_pLogParameterTable->item(1, 1)->icon(), QIcon(":/Icons/global.png")));
    QVERIFY(SameIcon(Form().m_pLogParameterTable->item(2, 1)->icon(),
                     m_setUp->Module()->GetCategoryIcon(m_setUp->simulation->GetItem(a, -1)->GetSelectableType())));
}

void TestSolverDockOutputLog::writeEveryClicks()
{
    const qint64 log = AddCurrentLog();
    const QString key = QStringLiteral("Log.%1.WriteEvery").arg(Solver().GetLogId(log));
    const int undo = m_setUp->simulation->GetUndoCount();
    Form().m_pLogWriteEveryCycleCB->click();
    QCOMPARE(Solver().GetInt64(key, 0), qint64(2));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // Clicking the choice that is already active changes nothing and records no step.
    Form().m_pLogWriteEveryCycleCB->click();
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    Form().m_pLogWriteEveryStepCB->click();
    QCOMPARE(Solver().GetInt64(key, 0), qint64(1));
    Form().m_pLogWriteEveryIterationCB->click();
    // Iteration is what a new log shows, and going back to it removes the key, so the read returns
    // its fallback -99.
    QCOMPARE(Solver().GetInt64(key, -99), qint64(-99));
    // Four clicks give three steps: cycle, step and iteration. The repeated click on cycle does
    // not count.
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 3);
}

void TestSolverDockOutputLog::logNamesAndRemoval()
{
    const qint64 log = AddCurrentLog();
    const int undo = m_setUp->simulation->GetUndoCount();
    QTableWidgetItem *item = Form().m_pLogFileTable->item(int(log), 0);
    item->setText(QString());
    QCOMPARE(item->text(), QString());
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
    item->setText(QStringLiteral("forces"));
    QCOMPARE(Solver().GetLogName(log), QStringLiteral("forces"));
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);

    // Removal acts on the current log, so row 0 is selected anew before each click. Any logs that
    // were there before the test go too, and the loop ends only because each click takes a row
    // away.
    while (Form().m_pLogFileTable->rowCount() > 0) {
        Form().m_pLogFileTable->setCurrentCell(0, 0);
        Form().m_pRemoveLogFileB->click();
    }
    QCOMPARE(Solver().GetLogCount(), qint64(0));
    // With no log left there is nothing for these tabs to edit, so both must be disabled.
    QVERIFY(!Form().m_pLogDataTab->isEnabled());
    QVERIFY(!Form().m_pLogParametersTab->isEnabled());
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSolverDockOutputLog)
#include "tst_solverdockoutputlog.moc"
