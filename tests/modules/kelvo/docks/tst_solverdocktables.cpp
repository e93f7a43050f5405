// The solver dock's table handlers offscreen: rows deleted from its tables
// whatever the selection order, and item panel rows dropped on the Output
// scope table and the Log parameter table, bad drag bytes included.

#include "solverdockoutputfixture.h"

#include "frame/itempanelpayload.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/model/solver.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"
#include "modules/kelvo/selectables/kelvoenvelopeselectable.h"
#include "ui/widgets/tablewidget.h"
#include "ui_solverdatadock.h"

#include <QDataStream>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QtTest>

using namespace SolverDockOutputFixture;

namespace
{
// One set of names serves for files, logs and parameters alike, so deleting rows 1 and 3 leaves a,
// c and e whichever of them a table lists.
const QStringList kTablesHandlerNames = {"a", "b", "c", "d", "e"};

// Returns the first-column items in the order given, repeats included, as a selection may deliver
// them. The table keeps owning the items, so the list is of no use once those rows are gone.
QList<QTableWidgetItem *> TablesHandlerItems(QTableWidget *table, const QVector<int> &rows)
{
    QList<QTableWidgetItem *> items;
    for (int row : rows)
        items.append(table->item(row, 0));
    return items;
}

// Wraps the bytes under the item panel's mime type. The caller owns the result and has to keep it
// until DropMimeData() has returned, since the dock gets just a raw pointer.
std::unique_ptr<QMimeData> TablesHandlerDrop(const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(kItemPanelMimeType, bytes);
    return data;
}
} // namespace

// The tests call SlotDeleteItem() and DropMimeData() directly, with a table number as the drag or
// the context action would pass it, and then compare solver record, table rows and undo count.
// Each test first calls FillFiveOfEach(), which gives record and tables the same known content.
// Dialogs are answered in advance through the runner, whose transcript shows which ones were
// opened.
class TestSolverDockTables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deletesExactlyTheSelectedRows_data();
    void deletesExactlyTheSelectedRows();
    void deletesNothingWithoutACurrentFile_data();
    void deletesNothingWithoutACurrentFile();
    void hiddenParametersKeepRowsOnTheirEntries();
    void deleteKeyInACellEditorRemovesNothing();

    void zonesAndBoundaryOnTheScopeTable();
    void rangesWithoutDialog();
    void dropsOnTheLogTable();
    void ignoredDrops_data();
    void ignoredDrops();

private:
    Ui_CSolverDataDock &Form() { return m_setUp->dock->Form(); }
    CSolver &Solver() { return m_setUp->Solver(); }
    // Adds a zone of 10 by 8 by 6 to the bench's simulation. The ranges used in the tests lie
    // within these numbers.
    CZone *NewZone(const QString &name)
    {
        return KelvoFixture::AddGridZone(*m_setUp->simulation, name, {10, 8, 6}, QString(), 0);
    }
    // Starts an empty payload addressed to the simulation the dock shows. A test that wants a
    // foreign drop changes the simulation id afterwards.
    SItemPanelPayload Payload() const
    {
        SItemPanelPayload payload;
        payload.viewerId = kViewer;
        payload.simulationId = m_setUp->shown->SimulationId();
        return payload;
    }
    // The three lists run in parallel: position n in each describes the same dragged item.
    // Appending to them together keeps them equally long. In these tests mask 128 goes with a
    // zone, 16 with a boundary, 8 with an envelope, 1 with a grid surface, 4 with a vertex and 32
    // with a phantom.
    void Add(SItemPanelPayload &payload, qint64 itemId, qint64 mask, qint64 selectableId)
    {
        payload.itemIds.append(itemId);
        payload.masks.append(mask);
        payload.selectableIds.append(selectableId);
    }
    // A current output file and log, each listing five things a to e.
    void FillFiveOfEach();

    // Declared before the set-up, so that even without cleanup() the dock would be destroyed first
    // and the lists after it.
    std::unique_ptr<CHelpLists> m_lists;
    std::unique_ptr<CDockSetUp> m_setUp;
    // Positions in the solver's lists, not ids; GetOutputId() and GetLogId() turn them into the
    // number used in keys. QtTest keeps one test object for the whole run, so after the first fill
    // they stay at 2 until the next fill sets them again.
    qint64 m_file = -1;
    qint64 m_log = -1;
};

void TestSolverDockTables::init()
{
    // The help lists exist before the dock is built and hold a to e. A name outside them, such as
    // the one used for the hidden parameters, gets no row.
    m_lists = std::make_unique<CHelpLists>(kTablesHandlerNames, kTablesHandlerNames, kTablesHandlerNames,
                                           kTablesHandlerNames);
    m_setUp = std::make_unique<CDockSetUp>();
}

void TestSolverDockTables::cleanup()
{
    // Reverse order of init(): the dock goes while the lists still exist.
    m_setUp.reset();
    m_lists.reset();
}

// Clears the outputs and logs of the new simulation, writes five of each, then refreshes the
// tables and selects the current rows. The order matters: the tables are built from the record,
// and the parameter and scope tables follow the current file.
void TestSolverDockTables::FillFiveOfEach()
{
    CSolver &solver = Solver();
    // Removing the first entry moves the others up, so position 0 is looked up again until the
    // count reaches zero.
    while (solver.GetOutputCount() > 0)
        solver.RemoveSubPack(QStringLiteral("Output.%1").arg(solver.GetOutputId(0)));
    while (solver.GetLogCount() > 0)
        solver.RemoveSubPack(QStringLiteral("Log.%1").arg(solver.GetLogId(0)));
    for (int n = 0; n < 5; ++n) {
        solver.SetOutputName(solver.AddOutput(false), kTablesHandlerNames.at(n));
        // AddLog() gives a position while the key needs an id, hence the lookup in the next line.
        const qint64 log = solver.AddLog();
        solver.SetString(QStringLiteral("Log.%1.Name").arg(solver.GetLogId(log)), kTablesHandlerNames.at(n), QString());
    }
    // The middle file is made current. It is neither the first nor the last and survives the
    // deletion of rows 1 and 3, so a handler that falls back to another file is noticed.
    m_file = 2;
    m_log = 2;
    // Scope ids 100 to 104 label the entries, so the ones left after a deletion can be named by
    // value.
    for (qint64 n = 0; n < 5; ++n) {
        const qint64 k = solver.AddOutputData(m_file);
        solver.SetInt64(QStringLiteral("Output.%1.Data.%2.ScopeId")
                            .arg(solver.GetOutputId(m_file))
                            .arg(solver.GetOutputDataId(m_file, k)),
                        100 + n, -1);
    }
    solver.SetOutputParameterList(m_file, kTablesHandlerNames);
    solver.SetLogParameterList(m_log, kTablesHandlerNames);
    // One scope for each log parameter, at the same position. The value -1 occurs twice, so
    // entries cannot be matched by scope alone.
    solver.SetLogScopeIdList(m_log, {-1, -2, -3, -4, -1});
    solver.SetCFLSegments(CSolver::CFLSchedule_MeanFlow,
                          {{0, 10, 1.0}, {0, 20, 2.0}, {0, 30, 3.0}, {0, 40, 4.0}, {0, 50, 5.0}});
    m_setUp->dock->RefreshOutputTable();
    m_setUp->dock->RefreshLogTable();
    Form().m_pOutputFilesTable->setCurrentCell(int(m_file), 0);
    Form().m_pLogFileTable->setCurrentCell(int(m_log), 0);
    CTableWidget *cfl = Form().m_pMFCFLTable;
    // Neither refresh above is relied on for this table, so its five rows are made by hand. They
    // match the five segments by position, and the table takes ownership of the items.
    cfl->setRowCount(5);
    for (int row = 0; row < 5; ++row)
        cfl->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
}

// Each table is tried with rows 1 3 and with 3 1 3. Deleting 1 and then 3 one after the other
// would turn a b c d e into a c d, because the second deletion hits a list that has already moved
// up. Working downwards without dropping the repeat would delete 3 twice and leave a c.
void TestSolverDockTables::deletesExactlyTheSelectedRows_data()
{
    QTest::addColumn<qint64>("tableId");
    QTest::addColumn<QVector<int>>("rows");
    // The loop variable turns the plain numbers into qint64, the type the column was declared
    // with; QtTest does not convert an int.
    for (qint64 id : {0, 3, 5, 6, 7, 8}) {
        QTest::addRow("table %lld, rows 1 3", id) << id << QVector<int>{1, 3};
        QTest::addRow("table %lld, rows 3 1 3", id) << id << QVector<int>{3, 1, 3};
    }
}

// Deletes through the table's own number and expects record and widget to agree on the three rows
// that remain, within a single undo step.
void TestSolverDockTables::deletesExactlyTheSelectedRows()
{
    QFETCH(qint64, tableId);
    QFETCH(QVector<int>, rows);
    FillFiveOfEach();
    // These are the table numbers SlotDeleteItem() is called with. The tables differ in what a row
    // stands for: a segment, a file, a parameter, a scope entry or a log pair.
    const QMap<qint64, CTableWidget *> tables = {{0, Form().m_pMFCFLTable},           {3, Form().m_pOutputFilesTable},
                                                 {5, Form().m_pOutputParametersTable}, {6, Form().m_pOutputScopeTable},
                                                 {7, Form().m_pLogFileTable},          {8, Form().m_pLogParameterTable}};
    // Read after the fill, so that steps opened while preparing the tables do not count.
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->dock->SlotDeleteItem(TablesHandlerItems(tables.value(tableId), rows), tableId);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    // Depth 0 means that the group of changes opened for the deletion was closed again. Left open,
    // it would swallow later edits into the same step.
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
    const QStringList kept = {"a", "c", "e"};
    CSolver &solver = Solver();
    switch (tableId) {
    // The iteration counts 10 to 50 identify the segments, so 10, 30 and 50 are those of rows 0, 2
    // and 4.
    case 0: {
        QVector<qint64> iterations;
        for (const SCFLSegment &segment : solver.GetCFLSegments(0))
            iterations.append(segment.iterations);
        QCOMPARE(iterations, (QVector<qint64>{10, 30, 50}));
        QCOMPARE(Form().m_pMFCFLTable->rowCount(), 3);
        break;
    }
    // Whole files are removed here. The names are read back from the record by position, which
    // also shows that the remaining files kept their order.
    case 3: {
        QStringList names;
        for (qint64 n = 0; n < solver.GetOutputCount(); ++n)
            names.append(solver.GetOutputName(n));
        QCOMPARE(names, kept);
        QCOMPARE(Form().m_pOutputFilesTable->rowCount(), 3);
        break;
    }
    case 5:
        QCOMPARE(solver.GetOutputParameterList(m_file), kept);
        QCOMPARE(Form().m_pOutputParametersTable->rowCount(), 3);
        break;
    // The entries have ids of their own that need not equal their position, so each scope is read
    // through GetOutputDataId().
    case 6: {
        QVector<qint64> scopes;
        for (qint64 k = 0; k < solver.GetOutputDataCount(m_file); ++k)
            scopes.append(solver.GetInt64(QStringLiteral("Output.%1.Data.%2.ScopeId")
                                              .arg(solver.GetOutputId(m_file))
                                              .arg(solver.GetOutputDataId(m_file, k)),
                                          -1));
        QCOMPARE(scopes, (QVector<qint64>{100, 102, 104}));
        QCOMPARE(Form().m_pOutputScopeTable->rowCount(), 3);
        break;
    }
    case 7: {
        QStringList names;
        for (qint64 n = 0; n < solver.GetLogCount(); ++n)
            names.append(solver.GetLogName(n));
        QCOMPARE(names, kept);
        QCOMPARE(Form().m_pLogFileTable->rowCount(), 3);
        break;
    }
    // Table 8 shows pairs. Parameters and scopes are two lists in the record and have to lose the
    // same positions: -1, -2, -3, -4, -1 becomes -1, -3, -1.
    default:
        QCOMPARE(solver.GetLogParameterList(m_log), kept);
        QCOMPARE(solver.GetLogScopeIdList(m_log), (QVector<qint64>{-1, -3, -1}));
        QCOMPARE(Form().m_pLogParameterTable->rowCount(), 3);
        break;
    }
}

// These three tables show the content of a current file or log, so without one there is no target
// to delete from.
void TestSolverDockTables::deletesNothingWithoutACurrentFile_data()
{
    QTest::addColumn<qint64>("tableId");
    QTest::newRow("output parameters") << qint64(5);
    QTest::newRow("output scope") << qint64(6);
    QTest::newRow("log pairs") << qint64(8);
}

// Hands over valid items while no file is current and expects no change, no undo step and no open
// group of changes.
void TestSolverDockTables::deletesNothingWithoutACurrentFile()
{
    QFETCH(qint64, tableId);
    FillFiveOfEach();
    CTableWidget *table = tableId == 5 ? Form().m_pOutputParametersTable
                          : tableId == 6 ? Form().m_pOutputScopeTable
                                         : Form().m_pLogParameterTable;
    // Taken while the files are still current. The pointers stay usable because the blocked
    // signals below keep the dock from refilling these tables.
    const QList<QTableWidgetItem *> items = TablesHandlerItems(table, {0, 1});
    {
        // The rows stay shown while no file is current.
        const QSignalBlocker files(Form().m_pOutputFilesTable);
        const QSignalBlocker logs(Form().m_pLogFileTable);
        Form().m_pOutputFilesTable->setCurrentCell(-1, -1);
        Form().m_pLogFileTable->setCurrentCell(-1, -1);
    }
    const QByteArray before = Solver().Save();
    const int undo = m_setUp->simulation->GetUndoCount();
    m_setUp->dock->SlotDeleteItem(items, tableId);
    QCOMPARE(Solver().Save(), before);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo);
    QCOMPARE(m_setUp->simulation->GetChangeDepth(), qint64(0));
    // The next edit records its own step.
    Form().m_pOutputFilesTable->setCurrentCell(0, 0);
    // An ordinary edit as a probe: if the refused deletion had left a group of changes open, this
    // would not give exactly one new step.
    Form().m_pOutputOverwriteCB->setCurrentIndex(3);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
}

// A parameter missing from the help lists stays in the record but gets no row, so row numbers and
// list positions differ. Row 0 shows a, which is entry 1 of the list.
void TestSolverDockTables::hiddenParametersKeepRowsOnTheirEntries()
{
    FillFiveOfEach();
    Solver().SetOutputParameterList(m_file, {"unlisted", "a", "b"});
    Solver().SetLogParameterList(m_log, {"unlisted", "a", "b"});
    Solver().SetLogScopeIdList(m_log, {-1, -2, -3});
    // The lists were changed behind the dock's back, so both tables are rebuilt and the current
    // rows set again before a row is deleted.
    m_setUp->dock->RefreshOutputTable();
    m_setUp->dock->RefreshLogTable();
    Form().m_pOutputFilesTable->setCurrentCell(int(m_file), 0);
    Form().m_pLogFileTable->setCurrentCell(int(m_log), 0);
    QCOMPARE(Form().m_pOutputParametersTable->item(0, 0)->text(), QStringLiteral("a"));
    m_setUp->dock->SlotDeleteItem(TablesHandlerItems(Form().m_pOutputParametersTable, {0}), 5);
    // Using the row number as the list position would have removed the hidden entry and kept a.
    QCOMPARE(Solver().GetOutputParameterList(m_file), (QStringList{"unlisted", "b"}));
    m_setUp->dock->SlotDeleteItem(TablesHandlerItems(Form().m_pLogParameterTable, {0}), 8);
    QCOMPARE(Solver().GetLogParameterList(m_log), (QStringList{"unlisted", "b"}));
    // The scope at position 1, -2, goes with its parameter; -1 and -3 stay with the entries they
    // belong to.
    QCOMPARE(Solver().GetLogScopeIdList(m_log), (QVector<qint64>{-1, -3}));
}

// Checks the Delete key on the two file tables, first while a cell is being edited and then
// without an editor.
void TestSolverDockTables::deleteKeyInACellEditorRemovesNothing()
{
    FillFiveOfEach();
    for (CTableWidget *table : {Form().m_pOutputFilesTable, Form().m_pLogFileTable}) {
        table->setCurrentCell(1, 0);
        table->editItem(table->item(1, 0));
        // The editor that editItem() opens is a child of the viewport, not a direct child of the
        // table.
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // The key goes to the table and not to the editor, so the table's own handling has to
        // notice that a cell is being edited. The release is what is sent; there is no press
        // before it.
        QTest::keyRelease(table, Qt::Key_Delete);
        QCOMPARE(Solver().GetOutputCount(), qint64(5));
        QCOMPARE(Solver().GetLogCount(), qint64(5));
        // Escape closes the editor without taking over its text, so the next table starts with no
        // edit in progress.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // Not editing, the same key removes the selected file.
    const QList<QTableWidgetItem *> selected = Form().m_pLogFileTable->selectedItems();
    QVERIFY(!selected.isEmpty());
    QTest::keyRelease(Form().m_pLogFileTable, Qt::Key_Delete);
    QCOMPARE(Solver().GetLogCount(), qint64(4));
}

// Drops two whole zones and a boundary together. One dialog covers all three, one undo step holds
// them, and the new rows come in the order of the payload after the five already there.
void TestSolverDockTables::zonesAndBoundaryOnTheScopeTable()
{
    FillFiveOfEach();
    const CZone *a = NewZone(QStringLiteral("inlet"));
    const CZone *b = NewZone(QStringLiteral("outlet"));
    const CZone *c = NewZone(QStringLiteral("wall"));
    auto *bc = new CKelvoBCSelectable(CZone::kBCType, a->GetSimulationId(), kViewer, c->GetItemId(), 1, 0, 1, true);
    bc->SetRangeStarts({1, 2, 3});
    bc->SetRangeEnds({1, 6, 5});
    SItemPanelPayload payload = Payload();
    Add(payload, a->GetItemId(), 128, -1);
    Add(payload, b->GetItemId(), 128, -1);
    // A boundary travels as its zone's item id plus the id of the selectable, through which the
    // dock finds the range.
    Add(payload, c->GetItemId(), 16, bc->GetSelectableId());
    const qint64 before = Solver().GetOutputDataCount(m_file);
    const int undo = m_setUp->simulation->GetUndoCount();
    // Queued before the drop because the dialog opens inside DropMimeData(), which does not return
    // until it is answered.
    m_setUp->runner->QueueDialog(ChooseOutputType(true, 2));
    const auto data = TablesHandlerDrop(WriteItemPanelPayload(payload));
    m_setUp->dock->DropMimeData(6, data.get());
    // Zero steps left proves that the dialog did open and used the queued answer.
    QCOMPARE(m_setUp->runner->PendingSteps(), 0);
    QCOMPARE(m_setUp->simulation->GetUndoCount(), undo + 1);
    QCOMPARE(Solver().GetOutputDataCount(m_file), before + 3);
    const int last = Form().m_pOutputScopeTable->rowCount() - 1;
    QCOMPARE(Form().m_pOutputScopeTable->item(last - 2, 0)->text(), QStringLiteral("inlet"));
    QCOMPARE(Form().m_pOutputScopeTable->item(last - 1, 0)->text(), QStringLiteral("outlet"));
    QCOMPARE(Form().m_pOutputScopeTable->item(last, 0)->text(), QStringLiteral("wall"));
    // The range was set to start and end at 1 in the first direction, while the expected row has
    // 10 there, the zone's size in that direction. The other two directions keep 2 to 6 and 3 to
    // 5.
    QCOMPARE(Form().m_pOutputScopeTable->item(last, 1)->text(), QStringLiteral("(10, 2, 3) - (10, 6, 5)"));
}

// Entries that bring a range of their own are added without a question. The drop holds four
// entries, of which the last has an unknown selectable id.
void TestSolverDockTables::rangesWithoutDialog()
{
    FillFiveOfEach();
    const CZone *zone = NewZone(QStringLiteral("inlet"));
    auto *bc = new CKelvoBCSelectable(CZone::kBCType, zone->GetSimulationId(), kViewer, zone->GetItemId(), 2, 0, 1,
                                      true);
    bc->SetRangeStarts({2, 1, 2});
    bc->SetRangeEnds({9, 1, 4});
    auto *envelope = new CKelvoEnvelopeSelectable(CZone::kEnvelopeType, zone->GetSimulationId(), kViewer,
                                                  zone->GetItemId(), {2, 3, 4}, {8, 7, 5}, 5, true);
    SItemPanelPayload payload = Payload();
    // The same face as a grid surface and as a boundary, then the envelope.
    Add(payload, zone->GetItemId(), 1, bc->GetSelectableId());
    Add(payload, zone->GetItemId(), 16, bc->GetSelectableId());
    Add(payload, zone->GetItemId(), 8, envelope->GetSelectableId());
    // Not found: skipped.
    Add(payload, zone->GetItemId(), 16, 987654);
    const auto data = TablesHandlerDrop(WriteItemPanelPayload(payload));
    m_setUp->dock->DropMimeData(6, data.get());
    QVERIFY(m_setUp->runner->Transcript().isEmpty());
    const int rows = Form().m_pOutputScopeTable->rowCount();
    // Five rows from the fill plus three from the drop. The same face arriving under two masks
    // gives two rows, and the unknown id gives none.
    QCOMPARE(rows, 8);
    QCOMPARE(Form().m_pOutputScopeTable->item(5, 1)->text(), QStringLiteral("(2, 1, 2) - (9, 1, 4)"));
    QCOMPARE(Form().m_pOutputScopeTable->item(6, 1)->text(), QStringLiteral("(2, 1, 2) - (9, 1, 4)"));
    QCOMPARE(Form().m_pOutputScopeTable->item(7, 1)->text(), QStringLiteral("(2, 3, 4) - (8, 7, 5)"));
}

// Makes two drops in a row: a boundary alone, which the log table ignores, and a mixture from
// which just the zone is used.
void TestSolverDockTables::dropsOnTheLogTable()
{
    FillFiveOfEach();
    const CZone *zone = NewZone(QStringLiteral("inlet"));
    auto *bc = new CKelvoBCSelectable(CZone::kBCType, zone->GetSimulationId(), kViewer, zone->GetItemId(), 1, 0, 1,
                                      true);
    // Taken before the first drop and compared after the second, so a pair wrongly added by the
    // boundary would show up there too.
    const QStringList pairsBefore = Solver().GetLogParameterList(m_log);

    SItemPanelPayload boundary = Payload();
    Add(boundary, zone->GetItemId(), 16, bc->GetSelectableId());
    auto data = TablesHandlerDrop(WriteItemPanelPayload(boundary));
    m_setUp->dock->DropMimeData(8, data.get());
    QVERIFY(m_setUp->runner->Transcript().isEmpty());

    // A vertex and a phantom with the zone: only the zone counts.
    SItemPanelPayload mixed = Payload();
    // The ids 4001 and 4002 belong to nothing created in this test, so a pair made from either
    // would carry a scope that differs from the zone's id.
    Add(mixed, 4001, 4, -1);
    Add(mixed, zone->GetItemId(), 128, -1);
    Add(mixed, 4002, 32, -1);
    // Row 1 of the offered names a to e is b, the parameter expected at the end of the list.
    m_setUp->runner->QueueDialog(PickRows({1}));
    data = TablesHandlerDrop(WriteItemPanelPayload(mixed));
    m_setUp->dock->DropMimeData(8, data.get());
    // Exactly one entry for both drops together, so the boundary asked nothing.
    QCOMPARE(m_setUp->runner->Transcript(), QStringList{"dialog: Choose desired log parameters"});
    QCOMPARE(Solver().GetLogParameterList(m_log), pairsBefore + QStringList{"b"});
    // The new scope sits at the end like the new parameter, which keeps the two lists paired by
    // position.
    QCOMPARE(Solver().GetLogScopeIdList(m_log).last(), zone->GetItemId());
}

// The kind selects the single thing wrong with an otherwise good drop. For kind 3 the bytes are
// good and the table is the wrong one.
void TestSolverDockTables::ignoredDrops_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("tableId");
    QTest::newRow("other simulation") << 0 << qint64(6);
    QTest::newRow("marker not -1") << 1 << qint64(6);
    QTest::newRow("empty bytes") << 2 << qint64(8);
    QTest::newRow("another table") << 3 << qint64(5);
    QTest::newRow("cut bytes") << 4 << qint64(6);
    QTest::newRow("huge count") << 5 << qint64(8);
    QTest::newRow("vertices only") << 6 << qint64(6);
}

// Builds a valid payload with one zone, spoils it as the kind asks, and expects no dialog and an
// unchanged record.
void TestSolverDockTables::ignoredDrops()
{
    QFETCH(int, kind);
    QFETCH(qint64, tableId);
    FillFiveOfEach();
    const CZone *zone = NewZone(QStringLiteral("inlet"));
    SItemPanelPayload payload = Payload();
    // Kind 6 keeps the zone's item id but marks it as a vertex, so it is the mask that has to
    // decide.
    Add(payload, zone->GetItemId(), kind == 6 ? 4 : 128, -1);
    if (kind == 0)
        payload.simulationId += 100;
    QByteArray bytes = WriteItemPanelPayload(payload);
    if (kind == 1)
        bytes = WriteSelectablesPayload(payload, 3);
    if (kind == 2)
        bytes.clear();
    if (kind == 4)
        bytes.chop(5);
    // Writes a header from the first byte on: the expected marker, the right viewer and
    // simulation, then a count of 2147483647 entries. The reader must not believe the count, since
    // the few bytes present cannot hold that many.
    if (kind == 5) {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << qint64(-1) << payload.viewerId << payload.simulationId << qint32(0x7fffffff);
    }
    // Saved after the zone was added, so the comparison covers just the two drops.
    const QByteArray before = Solver().Save();
    const auto data = TablesHandlerDrop(bytes);
    m_setUp->dock->DropMimeData(tableId, data.get());
    // A drop without any mime data has to be ignored as well, whichever table it is aimed at.
    m_setUp->dock->DropMimeData(tableId, nullptr);
    QVERIFY(m_setUp->runner->Transcript().isEmpty());
    QCOMPARE(Solver().Save(), before);
}

// Supplies its own main(), so these tests form a program separate from the other solver dock
// tests.
QTEST_MAIN(TestSolverDockTables)
#include "tst_solverdocktables.moc"
