// The program's table: keys, clicks and hover carrying the table id, drag
// data from the supplier, drops through the handler, whole-row colours and
// copying the selection to the clipboard.

#include "ui/dock/mimedatainterfaces.h"
#include "ui/widgets/tablewidget.h"

#include <QClipboard>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace
{
// Any id other than -1, which a table reports before SetTableId, and 0, which deletedId starts
// from in keys(), lets a comparison tell a forwarded id from a start value.
constexpr qint64 kTableId = 7;

// state() is protected in Qt's item views, so this subclass turns it into two questions the tests
// can ask. The constructors are inherited, so it behaves as the plain table does.
class CInspectableTable : public CTableWidget
{
public:
    using CTableWidget::CTableWidget;
    using CTableWidget::indexFromItem;
    bool IsEditing() const { return state() == EditingState; }
    bool IsIdle() const { return state() == NoState; }
};

// A table of rows × columns whose cells read "r<row>c<column>".
void Fill(QTableWidget &table, int rows, int columns)
{
    // The size must be set before the loops, because setItem places an item only inside the
    // current row and column counts. The table owns the items it takes.
    table.setRowCount(rows);
    table.setColumnCount(columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            table.setItem(row, column, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    }
}

// Fills the table and shows it, big enough for every cell.
bool TableWidgetShowFilled(QTableWidget &table, int rows, int columns)
{
    Fill(table, rows, columns);
    table.resize(400, 300);
    table.show();
    // Returns false when the window is not exposed within a minute. Callers wrap the call in
    // QVERIFY, so the test function itself stops there rather than going on with an unshown table.
    return QTest::qWaitForWindowExposed(&table, 60000);
}

// Selects ranges written "top,left,bottom,right;…".
void SelectRanges(QTableWidget &table, const QString &ranges)
{
    // Clearing first makes the given ranges the whole selection. An empty string leaves nothing
    // selected, because SkipEmptyParts drops the one empty piece that split() would return. Each
    // range needs all four numbers, since the corners are read by index.
    table.clearSelection();
    for (const QString &range : ranges.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList corner = range.split(QLatin1Char(','));
        table.setRangeSelected(QTableWidgetSelectionRange(corner[0].toInt(), corner[1].toInt(),
                                                          corner[2].toInt(), corner[3].toInt()),
                               true);
    }
}

// Stands in for a drag source and keeps what the table handed over. The start value -1 differs
// from kTableId, so a supplier that was not called is noticed.
class CTableWidgetRecordingSupplier : public IMimeDataSupplier
{
public:
    // The tree overload records nothing and returns data without text, so a table that came
    // through here would fail the checks on text, id and cells.
    QMimeData *CreateMimeData(qint64, QList<QTreeWidgetItem *>) override { return new QMimeData; }
    QMimeData *CreateMimeData(qint64 tableId, QList<QTableWidgetItem *> cells) override
    {
        id = tableId;
        tableCells = cells;
        // Each call makes a new object and keeps no pointer to it; the receiver has to delete it,
        // which the test does through a unique_ptr.
        auto *data = new QMimeData;
        data->setText(QStringLiteral("cells"));
        return data;
    }

    qint64 id = -1;
    QList<QTableWidgetItem *> tableCells;
};

// Counts the drops and keeps the last one, so a test can tell no call from one call and from
// repeated calls.
class CTableWidgetRecordingHandler : public IMimeDataHandler
{
public:
    void DropMimeData(qint64 tableId, const QMimeData *data) override
    {
        ++calls;
        id = tableId;
        // The text is copied out during the call, so the checks afterwards do not depend on the
        // drop's data. Null data reads as an empty text, which differs from the expected payload.
        text = data ? data->text() : QString();
    }

    int calls = 0;
    qint64 id = -1;
    QString text;
};
} // namespace

class TestTableWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests in this order. A slot whose name ends in _data is not
    // a test itself: it supplies the rows with which the slot of the same base name is run, once
    // per row.
    void defaults();
    void copy_data();
    void copy();
    void copyKeyAndOtherKeys();
    void keys_data();
    void keys();
    void mouseAndHover();
    void rowBackground_data();
    void rowBackground();
    void dragDataFromSupplier();
    void drop_data();
    void drop();
    void dragOfOtherData_data();
    void dragOfOtherData();
};

void TestTableWidget::defaults()
{
    CTableWidget table;
    // Without a SetTableId the id is -1. Mouse tracking has to be on from the start, since Qt
    // otherwise delivers moves only while a button is held and hovering would go unheard.
    QCOMPARE(table.GetTableId(), qint64(-1));
    QVERIFY(table.hasMouseTracking());
}

void TestTableWidget::copy_data()
{
    // Each row describes a 3x3 table, what is changed in it, what is selected and the clipboard
    // text that must result. An empty string in a cell column leaves out that change.
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("missing");      // "row,column" of a cell without item
    QTest::addColumn<QString>("unselectable"); // "row,column" of a cell that cannot be selected
    QTest::addColumn<QString>("lineBreakIn");  // "row,column" whose text gets a line break
    QTest::addColumn<QString>("copied");

    // The same text that copy() puts on the clipboard beforehand, so a row expecting it says that
    // nothing was written at all, not even an empty string.
    const QString untouched = QStringLiteral("untouched");
    // Cell (1,0) has no item but keeps its place as one blank, so the second line reads " \tr1c1"
    // and r1c1 stays in the second column.
    QTest::newRow("2x2, lower-left without item") << "0,0,1,1" << "1,0" << "" << "" << "r0c0\tr0c1\n \tr1c1";
    QTest::newRow("one cell") << "2,1,2,1" << "" << "" << "" << "r2c1";
    QTest::newRow("one row") << "1,0,1,2" << "" << "" << "" << "r1c0\tr1c1\tr1c2";
    QTest::newRow("one column") << "0,2,2,2" << "" << "" << "" << "r0c2\nr1c2\nr2c2";
    // The range still spans 2x2, but cell (0,1) has lost its selectable flag and comes out as a
    // blank instead of its text.
    QTest::newRow("unselected cell is a blank") << "0,0,1,1" << "" << "0,1" << "" << "r0c0\t \nr1c0\tr1c1";
    // Inside the copied text a line break ends a row, so one within a cell has to go: "r0\nc1" is
    // copied as "r0 c1".
    QTest::newRow("line break becomes a blank") << "0,0,0,1" << "" << "" << "0,1" << "r0c0\tr0 c1";
    QTest::newRow("two ranges copy nothing") << "0,0,0,0;2,2,2,2" << "" << "" << "" << untouched;
    QTest::newRow("no range copies nothing") << "" << "" << "" << "" << untouched;
}

void TestTableWidget::copy()
{
    QFETCH(QString, ranges);
    QFETCH(QString, missing);
    QFETCH(QString, unselectable);
    QFETCH(QString, lineBreakIn);
    QFETCH(QString, copied);

    CTableWidget table;
    Fill(table, 3, 3);
    const auto cellAt = [&](const QString &where) {
        const QStringList rc = where.split(QLatin1Char(','));
        // QPoint takes x first, so the column goes in front: "1,0" becomes x 0 and y 1. The
        // callers then pass y() as the row and x() as the column.
        return QPoint(rc[1].toInt(), rc[0].toInt());
    };
    // takeItem gives the item up to the caller, hence the delete. The cell itself remains and only
    // its item is gone.
    if (!missing.isEmpty())
        delete table.takeItem(cellAt(missing).y(), cellAt(missing).x());
    if (!unselectable.isEmpty()) {
        QTableWidgetItem *cell = table.item(cellAt(unselectable).y(), cellAt(unselectable).x());
        cell->setFlags(cell->flags() & ~Qt::ItemIsSelectable);
    }
    if (!lineBreakIn.isEmpty()) {
        QTableWidgetItem *cell = table.item(cellAt(lineBreakIn).y(), cellAt(lineBreakIn).x());
        cell->setText(cell->text().replace(QLatin1Char('c'), QStringLiteral("\nc"))); // "r0\nc1"
    }
    SelectRanges(table, ranges);

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));
    // Shows that the clipboard takes and returns text here. Without this, the rows that expect no
    // copy could not be told from a clipboard that ignores writes.
    QCOMPARE(clipboard->text(), QStringLiteral("untouched"));

    table.CopySelectionToClipboard();
    QCOMPARE(clipboard->text(), copied);
    // Line breaks stand between rows, not after the last one, so a pasted block gains no empty
    // row.
    QVERIFY(!clipboard->text().endsWith(QLatin1Char('\n')));
}

void TestTableWidget::copyKeyAndOtherKeys()
{
    CTableWidget table;
    QVERIFY(TableWidgetShowFilled(table, 3, 2));
    // The current cell is set before the ranges because setCurrentCell also selects. SelectRanges
    // then replaces that selection and leaves row 0 current, which is where the Down key below
    // starts from.
    table.setCurrentCell(0, 0);
    SelectRanges(table, QStringLiteral("0,0,1,1"));

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("r0c0\tr0c1\nr1c0\tr1c1"));

    // Any other key is the table's own: Down moves the current cell and
    // copies nothing.
    clipboard->setText(QStringLiteral("untouched"));
    QTest::keyClick(&table, Qt::Key_Down);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(clipboard->text(), QStringLiteral("untouched"));
}

void TestTableWidget::keys_data()
{
    // The first three columns set the scene, the last two say which signal must follow. A row with
    // both expectations false demands silence.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("deleteExpected");
    QTest::addColumn<bool>("enterExpected");

    QTest::newRow("Delete with selection") << int(Qt::Key_Delete) << true << false << true << false;
    QTest::newRow("Backspace with selection") << int(Qt::Key_Backspace) << true << false << true << false;
    QTest::newRow("Delete without selection") << int(Qt::Key_Delete) << false << false << false << false;
    QTest::newRow("Return without selection") << int(Qt::Key_Return) << false << false << false << true;
    // Keypad Enter has its own key code, different from Return, and is expected to send no signal.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << false << false << false;
    // With an editor open, Delete and Return belong to the text being edited. Cells are selected
    // in these two rows too, so a missing check of the editing state would emit a signal.
    QTest::newRow("Delete while editing") << int(Qt::Key_Delete) << true << true << false << false;
    QTest::newRow("Return while editing") << int(Qt::Key_Return) << true << true << false << false;
}

void TestTableWidget::keys()
{
    QFETCH(int, key);
    QFETCH(bool, selected);
    QFETCH(bool, editing);
    QFETCH(bool, deleteExpected);
    QFETCH(bool, enterExpected);

    CInspectableTable table;
    table.SetTableId(kTableId);
    QVERIFY(TableWidgetShowFilled(table, 3, 3));
    // Showing or filling the table must not leave a selection behind, or the rows without
    // selection would test something else.
    table.clearSelection();
    if (selected)
        SelectRanges(table, QStringLiteral("0,1,1,1"));
    if (editing) {
        // The edited cell (2,2) lies outside the selected cells (0,1) and (1,1). The check after
        // it makes sure an editor really opened, as the editing rows would prove nothing without
        // one.
        table.editItem(table.item(2, 2));
        QVERIFY(table.IsEditing());
    }

    QList<QTableWidgetItem *> deletedCells;
    qint64 deletedId = 0;
    int deletes = 0;
    int enters = 0;
    connect(&table, &CTableWidget::SignalDeleteItem, [&](QList<QTableWidgetItem *> cells, qlonglong id) {
        ++deletes;
        deletedCells = cells;
        deletedId = id;
    });
    connect(&table, &CTableWidget::SignalEnterPressed, [&] { ++enters; });

    // Only a release is sent, with no press before it, so the expected signals have to come from
    // the table's handling of the key release.
    QTest::keyRelease(&table, Qt::Key(key));

    QCOMPARE(deletes, deleteExpected ? 1 : 0);
    QCOMPARE(enters, enterExpected ? 1 : 0);
    if (deleteExpected) {
        QCOMPARE(deletedId, kTableId);
        // Compared as sets, since the order in which selected cells are reported does not matter
        // here. The count of one signal is checked separately above.
        QCOMPARE(QSet<QTableWidgetItem *>(deletedCells.begin(), deletedCells.end()),
                 QSet<QTableWidgetItem *>({table.item(0, 1), table.item(1, 1)}));
    }
}

void TestTableWidget::mouseAndHover()
{
    CTableWidget table;
    table.SetTableId(kTableId);
    QVERIFY(TableWidgetShowFilled(table, 2, 2));

    // All five signals write into one list, so the comparison at the end checks their order as
    // well as their arguments.
    QStringList heard;
    connect(&table, &CTableWidget::SignalMousePress, [&](Qt::MouseButton button, qlonglong id) {
        heard.append(QStringLiteral("press %1 %2").arg(int(button)).arg(id));
    });
    connect(&table, &CTableWidget::SignalClicked, [&] { heard.append(QStringLiteral("clicked")); });
    connect(&table, &CTableWidget::SignalMouseRelease, [&](Qt::MouseButton button, qlonglong id) {
        heard.append(QStringLiteral("release %1 %2").arg(int(button)).arg(id));
    });
    connect(&table, &CTableWidget::SignalDoubleClicked, [&] { heard.append(QStringLiteral("double")); });
    connect(&table, &CTableWidget::SignalItemHover, [&](QTableWidgetItem *cell, qlonglong id) {
        heard.append(QStringLiteral("hover %1 %2").arg(cell ? cell->text() : QStringLiteral("none")).arg(id));
    });

    // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
    // the table around it.
    const QPoint onCell = table.visualItemRect(table.item(1, 0)).center();
    QTest::mousePress(table.viewport(), Qt::LeftButton, Qt::NoModifier, onCell);
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, Qt::NoModifier, onCell);
    // Built by hand so that just this one event arrives; any further press or release would add
    // entries to the list.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, onCell, table.viewport()->mapToGlobal(onCell),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &doubleClick);
    // The first move is over cell (1,0). The second is two pixels from the lower right corner,
    // past the cells of this 2x2 table, where the hover signal must carry a null cell and still
    // the table id.
    for (const QPoint &at : {onCell, QPoint(table.viewport()->width() - 2, table.viewport()->height() - 2)}) {
        QMouseEvent move(QEvent::MouseMove, at, table.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(table.viewport(), &move);
    }

    const int left = int(Qt::LeftButton);
    // Clicked is expected between press and release, not after the release.
    QCOMPARE(heard, QStringList({QStringLiteral("press %1 7").arg(left), QStringLiteral("clicked"),
                                 QStringLiteral("release %1 7").arg(left), QStringLiteral("double"),
                                 QStringLiteral("hover r1c0 7"), QStringLiteral("hover none 7")}));
}

void TestTableWidget::rowBackground_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("changes");

    // The table has rows 0 to 2, so -1 and 3 are the nearest values outside on either side. Both
    // must leave every cell as it was.
    QTest::newRow("row -1") << -1 << false;
    QTest::newRow("row = row count") << 3 << false;
    QTest::newRow("first row") << 0 << true;
    QTest::newRow("row with a missing cell") << 1 << true;
    QTest::newRow("last row") << 2 << true;
}

void TestTableWidget::rowBackground()
{
    QFETCH(int, row);
    QFETCH(bool, changes);

    CTableWidget table;
    Fill(table, 3, 3);
    // Leaves (1,2) without an item. Colouring row 1 has to create one there, since an item is what
    // holds the background.
    delete table.takeItem(1, 2);
    const QColor colour(12, 200, 99);

    table.SetRowBackgroundColor(row, colour);

    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem *cell = table.item(r, c);
            const bool coloured = changes && r == row;
            // The gap must still be a gap when another row, or no row, was coloured. When row 1 is
            // coloured, the check below demands an item instead.
            if (r == 1 && c == 2 && !coloured) {
                QCOMPARE(cell, nullptr);
                continue;
            }
            QVERIFY(cell);
            // An item nobody coloured has a brush of style NoBrush, so the style tells whether a
            // colour was set, whichever colour it is.
            QCOMPARE(cell->background().style() != Qt::NoBrush, coloured);
            if (coloured)
                QCOMPARE(cell->background().color(), colour);
        }
    }
    // A row number out of range must not make the table grow.
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), 3);
}

void TestTableWidget::dragDataFromSupplier()
{
    CInspectableTable table;
    table.SetTableId(kTableId);
    Fill(table, 2, 2);
    // The indexes go from (0,1) to (1,0), and the supplier's list is compared in that same order
    // below.
    const QModelIndexList indexes = {table.indexFromItem(table.item(0, 1)), table.indexFromItem(table.item(1, 0))};

    // Without a supplier the model answers with Qt's own item format. The caller owns the object
    // returned, both here and in the call with the supplier.
    std::unique_ptr<QMimeData> own(table.model()->mimeData(indexes));
    QVERIFY(own);
    QVERIFY(own->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));

    CTableWidgetRecordingSupplier supplier;
    table.SetMimeDataSupplier(&supplier);
    std::unique_ptr<QMimeData> supplied(table.model()->mimeData(indexes));
    QVERIFY(supplied);
    QCOMPARE(supplied->text(), QStringLiteral("cells"));
    QCOMPARE(supplier.id, kTableId);
    QCOMPARE(supplier.tableCells, QList<QTableWidgetItem *>({table.item(0, 1), table.item(1, 0)}));
}

void TestTableWidget::drop_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::newRow("handler takes the drop") << true;
    QTest::newRow("Qt's drop without a handler") << false;
}

void TestTableWidget::drop()
{
    QFETCH(bool, withHandler);

    CInspectableTable table;
    table.SetTableId(kTableId);
    table.setDragDropMode(QAbstractItemView::DragDrop);
    QVERIFY(TableWidgetShowFilled(table, 3, 2));
    // An empty target cell tells the two paths apart: Qt's drop creates an item there, the
    // handler's path must not.
    delete table.takeItem(2, 1);

    CTableWidgetRecordingHandler handler;
    if (withHandler)
        table.SetMimeDataHandler(&handler);
    // No supplier is set, so this is Qt's own data for cell (0,0), which Qt's drop can decode. The
    // text added next is what the handler reads, so both rows drop the same object.
    std::unique_ptr<QMimeData> data(table.model()->mimeData({table.indexFromItem(table.item(0, 0))}));
    data->setText(QStringLiteral("payload"));

    // Dropped on the empty cell (2, 1).
    const QPoint at = table.visualRect(table.model()->index(2, 1)).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The enter makes the viewport the drop's target, as a real drag does.
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &event);

    QCOMPARE(handler.calls, withHandler ? 1 : 0);
    if (withHandler) {
        QCOMPARE(handler.id, kTableId);
        QCOMPARE(handler.text, QStringLiteral("payload"));
        QCOMPARE(table.item(2, 1), nullptr);
        QVERIFY(event.isAccepted());
        // Both actions were offered, and the handled drop must report a copy: a Qt item view that
        // hears of a move removes the dragged items from the source.
        QCOMPARE(event.dropAction(), Qt::CopyAction);
    } else {
        QVERIFY(table.item(2, 1));
        QCOMPARE(table.item(2, 1)->text(), QStringLiteral("r0c0"));
    }
    // The drag enter puts the view into its dragging state. After the drop it must be idle again
    // on both paths, including the one where the handler takes the event.
    QVERIFY(table.IsIdle());
}

void TestTableWidget::dragOfOtherData_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<int>("actions");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("handler, copy offered") << true << int(Qt::CopyAction | Qt::MoveAction) << true;
    // A handler's drop counts as a copy, so a source that offers nothing but a move is refused.
    QTest::newRow("handler, move only") << true << int(Qt::MoveAction) << false;
    QTest::newRow("no handler") << false << int(Qt::CopyAction | Qt::MoveAction) << false;
}

void TestTableWidget::dragOfOtherData()
{
    QFETCH(bool, withHandler);
    QFETCH(int, actions);
    QFETCH(bool, accepted);

    CInspectableTable table;
    // With this mode Qt accepts drops in general, so a refusal comes down to the data type or the
    // offered actions.
    table.setDragDropMode(QAbstractItemView::DropOnly);
    QVERIFY(TableWidgetShowFilled(table, 3, 2));
    CTableWidgetRecordingHandler handler;
    if (withHandler)
        table.SetMimeDataHandler(&handler);
    // Data of a type Qt's item model does not know, as the program's own
    // drag sources write.
    QMimeData data;
    data.setData(QStringLiteral("application/x-test-rows"), QByteArray("rows"));

    const QPoint at = table.visualRect(table.model()->index(1, 1)).center();
    QDragEnterEvent enter(at, Qt::DropActions(actions), &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table.viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        // Moves follow only an accepted enter, as in a real drag.
        QDragMoveEvent move(at, Qt::DropActions(actions), &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table.viewport(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }
    // Entering and moving only ask whether a drop would be taken; the handler must not be called
    // before the drop itself.
    QCOMPARE(handler.calls, 0);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTableWidget)
#include "tst_tablewidget.moc"
