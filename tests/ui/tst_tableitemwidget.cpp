// The custom table's widget over real filters, item manager and items: one
// block of rows per source in the item's number format, sorting by value
// (and by text in a text column), headers, the selection in step with the
// filters both ways, hidden samples, the context menu and the display
// properties.

#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/tableitem.h"
#include "ui/analysis/numbertablewidgetitem.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tablewidget.h"

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// A filter whose column 10 holds numbers and whose text columns the test
// names row by row.
class CNamedRowsFilter : public CTableDataFilter
{
public:
    CNamedRowsFilter(qint64 simulationId, DataFilterType_e type) : CTableDataFilter(simulationId, type, true) {}

    // The column is added without numbers and its texts are kept apart. Having an entry in m_texts
    // is what makes a column a text column for the two overrides below.
    void AddTextColumn(qint64 id, const QString &name, const QStringList &texts)
    {
        AddColumn(id, name, {});
        m_texts.insert(id, texts);
    }
    bool IsNumericColumn(qint64 column) const override
    {
        return !m_texts.contains(column) && CTableDataFilter::IsNumericColumn(column);
    }
    QStringList GetColumnTextsInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override
    {
        if (!m_texts.contains(column))
            return CTableDataFilter::GetColumnTextsInRange(column, range, onlyRemaining);
        // The range includes both ends, so (1, 3) becomes mid(1, 3) and yields three texts. For
        // text columns onlyRemaining has no effect: hidden samples are returned as well.
        return m_texts.value(column).mid(range.x(), range.y() - range.x() + 1);
    }

private:
    QMap<qint64, QStringList> m_texts;
};

// Column 10 gets one value per sample and the table size comes from the same list, so the two
// cannot disagree. The tests use the position in the list as the sample number.
CNamedRowsFilter *NumberFilter(const QVector<double> &values, qint64 simulationId = 1)
{
    auto *filter = new CNamedRowsFilter(simulationId, DataFilter_Tabular);
    filter->AddColumn(10, QStringLiteral("x"), values);
    filter->SetTable(values.size());
    return filter;
}

// The value equals the sample number, so after an ascending sort the table row equals the sample
// number too. Several tests rely on this and pass sample numbers as rows.
QVector<double> Ramp(int count)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    return values;
}

// The source refers to the filter by id. The order of the columns is the order in the table,
// starting at table column 1 because column 0 holds the marker: {20, 10} puts filter column 20 in
// table column 1 and 10 in column 2.
void AddSource(CAnalyzeItem &item, const CDataFilter &filter, const QVector<qint64> &columns)
{
    CDataSource source(-1, filter.GetId());
    source.SetIdList(columns, 0);
    item.AddDataSource(source);
}

// The texts of a table column from the top row down.
QStringList ColumnTexts(const QTableWidget &table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem *cell = table.item(row, column);
        // A missing cell becomes a visible word, so a gap in the table fails the comparison with a
        // readable text instead of a null access.
        texts << (cell ? cell->text() : QStringLiteral("<none>"));
    }
    return texts;
}

// The rows with a selected cell in table column 1, ascending.
QVector<int> TableItemWidgetSelectedRows(const QTableWidget &table)
{
    QVector<int> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        // Column 1 is asked because the marker cells in column 0 are enabled but not selectable,
        // and so cannot tell whether a row is selected.
        const QTableWidgetItem *cell = table.item(row, 1);
        if (cell && cell->isSelected())
            rows.append(row);
    }
    return rows;
}

// Takes table rows, not sample numbers; where the two differ, callers translate with GetTableRow.
// All ranges go to the selection model in one call, which replaces the earlier selection in a
// single change instead of one change per row.
void SelectTableRows(QTableWidget &table, const QVector<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(table.model()->index(row, 0), table.model()->index(row, table.columnCount() - 1));
    table.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QStringList ActionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}
} // namespace

class TestTableItemWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after each test function, and once per data row in the
    // data-driven ones, so no filter, item or queued menu carries over.
    void init();
    void cleanup();

    void form();
    void formats_data();
    void formats();
    void numericColumnSortsByValue();
    void textColumnSortsByText();
    void blocksPerSource();
    void removedSourceLeavesTheOthersAsTheyWere_data();
    void removedSourceLeavesTheOthersAsTheyWere();
    void narrowerTableForgetsRemovedCells();
    void headers();
    void selectionReachesTheFilter();
    void ownEchoIsIgnored();
    void wholeTableSelectedAsItsRows_data();
    void wholeTableSelectedAsItsRows();
    void selectionFromElsewhere_data();
    void selectionFromElsewhere();
    void oneSampleSelectedElsewhere();
    void invisibleSampleHidesItsRow();
    void rebuildKeepsTheSelection();
    void copyText_data();
    void copyText();
    void showOnlySelected();
    void showOnlySelectedNeedsASelectedVisibleSample();
    void colorsAndFont();
    void sourceColorReachesTheMarkers();
    void doubleClickActivates();

private:
    CTableItem *NewTable();
    CTableItemWidget *Shown(CTableItem *item, int index = 0);

    // The members stand in the order init builds them. The item manager is given a raw pointer to
    // the filter manager, and the scope one to the runner, so the later of each pair must go
    // first.
    std::unique_ptr<CCountingKeySource> m_keys;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CScriptedDialogRunner> m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
};

void TestTableItemWidget::init()
{
    m_keys = std::make_unique<CCountingKeySource>();
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // NewTable asks the manager for this item type and casts the result to CTableItem, so the
    // maker has to be in place before the first test line runs.
    m_items->SetItemMaker(AnalyzeItem_CustomTable, [] { return new CTableItem(true); });
    RegisterTableItemWidgetMakers();
    m_runner = std::make_unique<CScriptedDialogRunner>();
    m_runnerScope = std::make_unique<CDialogRunnerScope>(m_runner.get());
}

// Takes the fixture down in the reverse order of its dependencies. The item manager goes while the
// filter manager it points to still exists, with a flush of deferred deletions on both sides of
// that step, so that nothing left over from the items is deleted after the filters are gone.
void TestTableItemWidget::cleanup()
{
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    // The widget maker was registered through a free function and belongs to no member of the
    // fixture, so it is replaced with an empty one by hand.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_CustomTable, AnalyzeItemWidgetMaker());
    m_runnerScope.reset();
    m_runner.reset();
    m_keys.reset();
}

// No test deletes the item it gets; the manager it came from is reset in cleanup. The cast gives
// null if the manager makes another type.
CTableItem *TestTableItemWidget::NewTable()
{
    return qobject_cast<CTableItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_CustomTable));
}

// Fetches the item's widget for the index, initializes it and waits until it is on screen. Null
// means a wrong widget type or a window that was not exposed within 60 seconds, so callers verify
// the result before using it.
CTableItemWidget *TestTableItemWidget::Shown(CTableItem *item, int index)
{
    auto *widget = qobject_cast<CTableItemWidget *>(item->GetWidget(index));
    if (!widget)
        return nullptr;
    item->InitializeWidget(index);
    // The fixed size matters to the scrolling tests: 300 rows cannot fit in a height of 300
    // pixels, so the vertical scroll bar has a range.
    widget->resize(400, 300);
    widget->show();
    return QTest::qWaitForWindowExposed(widget, 60000) ? widget : nullptr;
}

void TestTableItemWidget::form()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    QCOMPARE(widget->objectName(), QStringLiteral("CTableItemWidget"));
    CTableWidget *table = widget->GetTable();
    QCOMPARE(table->objectName(), QStringLiteral("m_pTable"));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(widget->contextMenuPolicy(), Qt::CustomContextMenu);
    // With the same highlight in both colour groups a selection looks the same while another
    // window is active, as happens when the selection was made in another view.
    QCOMPARE(table->palette().color(QPalette::Inactive, QPalette::Highlight),
             table->palette().color(QPalette::Active, QPalette::Highlight));
    // Without a source there is not even a marker column.
    QCOMPARE(table->columnCount(), 0);
    // The same widget on later requests.
    QCOMPARE(item->GetWidget(0), widget);
    // Another index stands for another view of the same item, with a widget of its own.
    QVERIFY(item->GetWidget(1) != widget);
}

void TestTableItemWidget::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // Format 1 takes the digits as decimals, 2 as decimals of the mantissa, and 0 as significant
    // digits: 2.123456 with 5 digits becomes 2.1235.
    QTest::newRow("numerical") << 1 << 3 << 2.5 << "2.500";
    QTest::newRow("scientific") << 2 << 3 << 2.5 << "2.500E+00";
    QTest::newRow("concise") << 0 << 5 << 2.123456 << "2.1235";
    // These values come out alike in all three formats. Whole numbers ignore the format and the
    // digits, large ones turn to an exponent with six significant digits, and 999999 is the mark
    // for an unset value, shown as a dash.
    for (int format = 0; format < 3; ++format) {
        QTest::addRow("whole number, format %d", format) << format << 3 << 2.0 << "2";
        QTest::addRow("large whole number, format %d", format) << format << 3 << 1234567.0 << "1.23457e+06";
        QTest::addRow("unset, format %d", format) << format << 3 << 999999.0 << "-";
    }
}

void TestTableItemWidget::formats()
{
    QFETCH(int, format);
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(QString, text);

    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    AddSource(*item, *NumberFilter({value}), {10});
    // The settings change while the rows exist.
    item->SetPropertyInt(QStringLiteral("Format"), format);
    item->SetPropertyInt(QStringLiteral("Digits"), digits);

    const QTableWidgetItem *cell = widget->GetTable()->item(0, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(), text);
    // The text is rounded but the cell keeps the full number: 2.1235 on screen is still 2.123456
    // here. Sorting by value needs that number.
    QCOMPARE(cell->data(Qt::UserRole).toDouble(), value);
    // The missing editable flag keeps the user from typing over a value.
    QCOMPARE(cell->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

void TestTableItemWidget::numericColumnSortsByValue()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    // As texts, "10" would sort before "2" and "9", so the order 2, 9, 10 can only come from the
    // numbers. The unset value takes part as 999999 and therefore ends up last when ascending and
    // first when descending.
    AddSource(*item, *NumberFilter({10.0, 9.0, 999999.0, 2.0}), {10});
    CTableWidget *table = widget->GetTable();

    table->sortItems(1, Qt::AscendingOrder);
    QCOMPARE(ColumnTexts(*table, 1), (QStringList{"2", "9", "10", "-"}));
    table->sortItems(1, Qt::DescendingOrder);
    QCOMPARE(ColumnTexts(*table, 1), (QStringList{"-", "10", "9", "2"}));
    // The block keeps sample order whatever the sort.
    QCOMPARE(widget->GetTableRow(0, 0), 1);
    // The descending rows read -, 10, 9, 2. Sample 0 with the value 10 is thus in row 1, and
    // sample 3 with the value 2 in row 3.
    QCOMPARE(widget->GetTableRow(0, 3), 3);
}

void TestTableItemWidget::textColumnSortsByText()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter({1.0, 2.0, 3.0, 4.0});
    // The numbers 1 to 4 follow the names in sample order. After sorting by name, column 2 must
    // read 2, 4, 3, 1, which shows that whole rows move and not just the sorted cells.
    filter->AddTextColumn(20, QStringLiteral("Name"), {"delta", "alpha", "charlie", "bravo"});
    AddSource(*item, *filter, {20, 10});
    CTableWidget *table = widget->GetTable();

    table->sortItems(1, Qt::AscendingOrder);
    QCOMPARE(ColumnTexts(*table, 1), (QStringList{"alpha", "bravo", "charlie", "delta"}));
    QCOMPARE(ColumnTexts(*table, 2), (QStringList{"2", "4", "3", "1"}));
    table->sortItems(1, Qt::DescendingOrder);
    QCOMPARE(ColumnTexts(*table, 1), (QStringList{"delta", "charlie", "bravo", "alpha"}));
    // Text cells still carry the unset number.
    QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toDouble(), 999999.0);
}

void TestTableItemWidget::blocksPerSource()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *first = NumberFilter({1.0, 2.0});
    CNamedRowsFilter *second = NumberFilter({3.0, 4.0, 5.0});
    AddSource(*item, *first, {10});
    // Naming column 10 twice makes this the wider source. The table takes the widest source plus
    // the marker column, so 2 + 1 = 3 columns, and the rows of both sources, 2 + 3 = 5.
    AddSource(*item, *second, {10, 10});
    CTableWidget *table = widget->GetTable();

    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(widget->GetBlockCount(), qint64(2));
    QCOMPARE(widget->GetBlockRowCount(0), qint64(2));
    QCOMPARE(widget->GetBlockRowCount(1), qint64(3));
    for (qint64 index = 0; index < 2; ++index) {
        const QColor color = item->GetDataSource(int(index)).GetPropertyColor(QStringLiteral("Color"), Qt::black);
        // GetBlockCell takes the block, the sample and the table column. The marker in column 0
        // carries the source's colour and, as user data, the id of its filter, which ties a row to
        // its source wherever sorting puts it.
        const CNumberTableWidgetItem *marker = widget->GetBlockCell(index, 0, 0);
        QVERIFY(marker);
        QCOMPARE(marker->text(), QString(QChar(0x25CF)));
        QCOMPARE(marker->foreground().color(), color);
        QCOMPARE(marker->flags(), Qt::ItemIsEnabled);
        QCOMPARE(marker->data(Qt::UserRole).toLongLong(), index == 0 ? first->GetId() : second->GetId());
    }
    QVERIFY(item->GetDataSource(0).GetPropertyColor(QStringLiteral("Color"), Qt::black)
            != item->GetDataSource(1).GetPropertyColor(QStringLiteral("Color"), Qt::black));
    // The shorter list shows nothing in the second column.
    QCOMPARE(widget->GetBlockCell(0, 1, 2)->text(), QStringLiteral("-"));
    QCOMPARE(widget->GetBlockCell(1, 2, 2)->text(), QStringLiteral("5"));

    // Blocks are numbered like the sources, so the second source becomes block 0 and its cells
    // must be found under the new index.
    item->RemoveDataSource(0);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(widget->GetBlockCount(), qint64(1));
    QCOMPARE(widget->GetBlockCell(0, 0, 1)->text(), QStringLiteral("3"));
    QCOMPARE(widget->GetBlockCell(0, 0, 0)->data(Qt::UserRole).toLongLong(), second->GetId());
    QStringList values = ColumnTexts(*table, 1);
    // The row order is not the point here, so the texts are sorted before the comparison. With
    // single digits, text order and number order agree.
    values.sort();
    QCOMPARE(values, (QStringList{"3", "4", "5"}));
}

void TestTableItemWidget::removedSourceLeavesTheOthersAsTheyWere_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("sorted");
    for (const bool sorted : {false, true}) {
        const char *order = sorted ? "sorted" : "unsorted";
        QTest::addRow("first, %s", order) << 0 << sorted;
        QTest::addRow("middle, %s", order) << 1 << sorted;
        QTest::addRow("last, %s", order) << 2 << sorted;
    }
}

// Sorted, the three sources' rows interleave, so that a source's rows are
// scattered over the table when it goes.
void TestTableItemWidget::removedSourceLeavesTheOthersAsTheyWere()
{
    QFETCH(int, removed);
    QFETCH(bool, sorted);

    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    // Sorted ascending, the rows read 1 to 9 and take turns between the sources. Removing the
    // middle source then has to leave 1, 3, 4, 6, 7, 9 in that order.
    QVector<QVector<double>> values{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
    QVector<CNamedRowsFilter *> filters;
    for (const QVector<double> &list : qAsConst(values)) {
        filters.append(NumberFilter(list));
        AddSource(*item, *filters.last(), {10});
    }
    CTableWidget *table = widget->GetTable();
    // Sample 2 of every filter is hidden before the removal, so that each remaining block has one
    // hidden row whose state must survive.
    for (CNamedRowsFilter *filter : qAsConst(filters))
        filter->KeepSamples({0, 1}, false);
    if (sorted)
        table->sortItems(1, Qt::AscendingOrder);
    // Sample 1 of each source is selected through its current row, which depends on the sort. The
    // remaining two must still be selected afterwards, in the table and in their filters.
    SelectTableRows(*table, {widget->GetTableRow(0, 1), widget->GetTableRow(1, 1), widget->GetTableRow(2, 1)});

    item->RemoveDataSource(removed);
    // The test's own lists shrink in step with the item, so that index b below means the same
    // source as block b.
    filters.remove(removed);
    values.remove(removed);

    QCOMPARE(widget->GetBlockCount(), qint64(2));
    QCOMPARE(table->rowCount(), 6);
    QStringList expected;
    QVector<double> shown;
    for (const QVector<double> &list : qAsConst(values))
        shown += list;
    // Unsorted, the blocks follow one another in source order; sorted, the values are merged.
    // Hidden rows count in both cases because ColumnTexts does not skip them.
    if (sorted)
        std::sort(shown.begin(), shown.end());
    for (double value : qAsConst(shown))
        expected << QString::number(value);
    QCOMPARE(ColumnTexts(*table, 1), expected);

    QVector<int> selectedRows;
    for (int b = 0; b < 2; ++b) {
        QCOMPARE(widget->GetBlockRowCount(b), qint64(3));
        for (int s = 0; s < 3; ++s) {
            const int row = widget->GetTableRow(b, s);
            QVERIFY(row >= 0 && row < table->rowCount());
            // The same cell must be reached by way of its row and by way of its block. If the row
            // lookup were out of date after the removal, the two pointers would differ.
            QCOMPARE(table->item(row, 0), widget->GetBlockCell(b, s, 0));
            QCOMPARE(table->item(row, 1), widget->GetBlockCell(b, s, 1));
            QCOMPARE(table->item(row, 0)->data(Qt::UserRole).toLongLong(), filters.at(b)->GetId());
            QCOMPARE(table->item(row, 1)->text(), QString::number(values.at(b).at(s)));
            QCOMPARE(table->isRowHidden(row), s == 2);
        }
        selectedRows.append(widget->GetTableRow(b, 1));
        QCOMPARE(filters.at(b)->GetSelectedSamples(), (QVector<qint64>{1}));
    }
    // The rows were collected block by block, while the helper returns them ascending, so they are
    // put in the same order first.
    std::sort(selectedRows.begin(), selectedRows.end());
    QCOMPARE(TableItemWidgetSelectedRows(*table), selectedRows);
    // Sorting by the user must still be possible after the removal, whether or not the table had
    // been sorted before it.
    QVERIFY(table->isSortingEnabled());
}

void TestTableItemWidget::narrowerTableForgetsRemovedCells()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    // Three value columns and the marker make four table columns, although the second source fills
    // just one of them.
    AddSource(*item, *NumberFilter({1.0, 2.0}), {10, 10, 10});
    AddSource(*item, *NumberFilter({3.0}), {10});
    QCOMPARE(widget->GetTable()->columnCount(), 4);

    // The wide source goes: the table loses columns and the cells in them.
    item->RemoveDataSource(0);
    QCOMPARE(widget->GetTable()->columnCount(), 2);
    // QTableWidget deletes the cells of the columns it drops, so the block must answer null here
    // instead of a pointer to a deleted cell.
    QVERIFY(!widget->GetBlockCell(0, 0, 2));
    // A colour change goes through the cells of the block, and would run into the deleted ones if
    // the block still listed them.
    item->SetPropertyColor(QStringLiteral("BackgroundColor"), Qt::yellow);
    QCOMPARE(widget->GetTable()->item(0, 1)->background().color(), QColor(Qt::yellow));
}

void TestTableItemWidget::headers()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter({1.0});
    filter->AddColumn(11, QStringLiteral("y"), {2.0});
    AddSource(*item, *filter, {10, 11});
    CTableWidget *table = widget->GetTable();
    const auto header = [table](int column) { return table->horizontalHeaderItem(column)->text(); };
    // The marker column has a single space as its title.
    QCOMPARE(header(0), QStringLiteral(" "));
    QCOMPARE(header(1), QStringLiteral("x"));
    QCOMPARE(header(2), QStringLiteral("y"));

    // The property numbers leave out the marker column: Column0 is the title of table column 1.
    item->SetPropertyValue(QStringLiteral("Column0"), QStringLiteral("Lift"));
    QCOMPARE(header(1), QStringLiteral("Lift"));
    QCOMPARE(header(2), QStringLiteral("y"));
    // An empty title does not blank the header but brings back the name of the filter's column.
    item->SetPropertyValue(QStringLiteral("Column0"), QString());
    QCOMPARE(header(1), QStringLiteral("x"));
}

void TestTableItemWidget::selectionReachesTheFilter()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(8));
    AddSource(*item, *filter, {10});
    QSignalSpy selected(filter, &CDataFilter::SignalSampleSelected);
    CTableWidget *table = widget->GetTable();
    table->sortItems(1, Qt::DescendingOrder);

    // With eight descending rows, sample s is in row 7 - s, so samples 2, 3 and 6 are selected
    // through rows 5, 4 and 1. The filter must receive the sample numbers, not the rows.
    SelectTableRows(*table, {widget->GetTableRow(0, 2), widget->GetTableRow(0, 3), widget->GetTableRow(0, 6)});

    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{2, 3, 6}));
    QVERIFY(!selected.isEmpty());
    // The third argument names who made the change. Here it is the item's id, by which the change
    // can be told apart from one made elsewhere.
    QCOMPARE(selected.last().at(2).toLongLong(), item->GetId());
    QCOMPARE(TableItemWidgetSelectedRows(*table).size(), 3);
}

void TestTableItemWidget::wholeTableSelectedAsItsRows_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("hiddenSample");
    QTest::addColumn<bool>("twoSources");
    QTest::newRow("one source") << false << false << false;
    QTest::newRow("sorted") << true << false << false;
    QTest::newRow("hidden sample") << false << true << false;
    QTest::newRow("two sources, sorted") << true << false << true;
    QTest::newRow("two sources, hidden sample") << false << true << true;
}

// Selecting every row at once hands the filters the same samples, in the
// same order, as selecting the rows one by one.
void TestTableItemWidget::wholeTableSelectedAsItsRows()
{
    QFETCH(bool, sorted);
    QFETCH(bool, hiddenSample);
    QFETCH(bool, twoSources);

    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    // The values are out of order, so that after sorting the rows hold samples 3, 1, 5, 4, 0, 2
    // and a mix-up of rows and samples shows.
    QVector<CNamedRowsFilter *> filters{NumberFilter({4, 1, 5, 0, 3, 2})};
    if (twoSources)
        filters.append(NumberFilter({7, 9, 8}));
    for (CNamedRowsFilter *filter : qAsConst(filters))
        AddSource(*item, *filter, {10});
    if (hiddenSample)
        filters.first()->KeepSamples({0, 1, 3, 4, 5}, false);
    CTableWidget *table = widget->GetTable();
    if (sorted)
        table->sortItems(1, Qt::AscendingOrder);
    const auto lastList = [](const QSignalSpy &spy) {
        // The list {-1} stands for no signal at all. It keeps that case apart from a signal that
        // carried an empty list, which is what clearing the selection must send.
        return spy.isEmpty() ? QVector<qint64>{-1} : spy.last().at(1).value<QVector<qint64>>();
    };
    // The signal lists the samples from the highest down and includes the hidden one. The filter's
    // own list, compared below, is ascending and leaves the hidden sample out.
    const QVector<QVector<qint64>> everySample{{5, 4, 3, 2, 1, 0}, {2, 1, 0}};
    const QVector<QVector<qint64>> shownSample{
        hiddenSample ? QVector<qint64>{0, 1, 3, 4, 5} : QVector<qint64>{0, 1, 2, 3, 4, 5}, {0, 1, 2}};

    // The first pass selects the whole table in one go, the second by one range per row. Both are
    // held to the same expected lists.
    for (int pass = 0; pass < 2; ++pass) {
        // Fresh spies in each pass start the counts at zero. They are held by pointer because a
        // QSignalSpy, being a QObject, cannot be copied.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (CNamedRowsFilter *filter : qAsConst(filters))
            spies.push_back(std::make_unique<QSignalSpy>(filter, &CDataFilter::SignalSampleSelected));
        if (pass == 0) {
            table->selectAll();
        } else {
            QVector<int> rows;
            for (int row = 0; row < table->rowCount(); ++row)
                rows.append(row);
            SelectTableRows(*table, rows);
        }
        for (int f = 0; f < filters.size(); ++f) {
            // One signal per filter is the limit, however many rows were selected; clearing adds
            // exactly one more, hence the count of 2 further down.
            QCOMPARE(spies.at(size_t(f))->count(), 1);
            QCOMPARE(lastList(*spies.at(size_t(f))), everySample.at(f));
            QCOMPARE(spies.at(size_t(f))->last().at(2).toLongLong(), item->GetId());
            QCOMPARE(filters.at(f)->GetSelectedSamples(), shownSample.at(f));
            // The property must agree with the filtered list: 5 for the first filter when its
            // sample 2 is hidden, otherwise 6, and 3 for the second filter.
            QCOMPARE(filters.at(f)->GetPropertyInt(QStringLiteral("SelectedSamples"), -1),
                     qint64(shownSample.at(f).size()));
        }

        table->clearSelection();
        for (int f = 0; f < filters.size(); ++f) {
            QCOMPARE(spies.at(size_t(f))->count(), 2);
            QCOMPARE(lastList(*spies.at(size_t(f))), QVector<qint64>());
            QVERIFY(filters.at(f)->GetSelectedSamples().isEmpty());
            QCOMPARE(filters.at(f)->GetPropertyInt(QStringLiteral("SelectedSamples"), -1), qint64(0));
        }
    }
}

void TestTableItemWidget::ownEchoIsIgnored()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(300));
    AddSource(*item, *filter, {10});
    CTableWidget *table = widget->GetTable();
    table->sortItems(1, Qt::AscendingOrder);
    table->scrollToBottom();
    const int bottom = table->verticalScrollBar()->value();
    // Without a scrollable range the final comparison would hold whatever the widget did.
    QVERIFY(bottom > 0);

    // Had the widget taken back its own change, it would have scrolled to
    // the lowest selected row.
    SelectTableRows(*table, {2, 295});
    // The rows are sorted ascending over a ramp, so rows 2 and 295 are also samples 2 and 295.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{2, 295}));
    QCOMPARE(table->verticalScrollBar()->value(), bottom);
}

void TestTableItemWidget::selectionFromElsewhere_data()
{
    QTest::addColumn<bool>("autoScroll");
    QTest::newRow("scrolls") << true;
    QTest::newRow("stays") << false;
}

void TestTableItemWidget::selectionFromElsewhere()
{
    QFETCH(bool, autoScroll);

    CNamedRowsFilter *filter = NumberFilter(Ramp(300));
    CTableItem *here = NewTable();
    CTableItem *there = NewTable();
    // Both items read the same filter, which is the only link between the two tables. Here the
    // sources are added before the widgets are shown, so the widgets have to pick up sources that
    // are already there.
    AddSource(*here, *filter, {10});
    AddSource(*there, *filter, {10});
    // The setting belongs to the item that follows the selection, not to the one in which it is
    // made.
    there->SetPropertyInt(QStringLiteral("AutoScrollToSelection"), autoScroll ? 1 : 0);
    CTableItemWidget *mine = Shown(here);
    CTableItemWidget *theirs = Shown(there);
    QVERIFY(mine && theirs);
    CTableWidget *other = theirs->GetTable();
    other->sortItems(1, Qt::AscendingOrder);
    QCOMPARE(other->verticalScrollBar()->value(), 0);

    SelectTableRows(*mine->GetTable(), {mine->GetTableRow(0, 250), mine->GetTableRow(0, 280)});

    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{250, 280}));
    QCOMPARE(TableItemWidgetSelectedRows(*other), (QVector<int>{250, 280}));
    // Pending events run before the scroll position is read, in both cases, so a scroll that comes
    // late is noticed even when the table should stay put.
    QCoreApplication::processEvents();
    if (autoScroll) {
        QVERIFY(other->verticalScrollBar()->value() > 0);
        // It is not enough that the table moved: the first selected row, 250, has to be within the
        // visible part.
        QVERIFY(other->visualItemRect(other->item(250, 0)).intersects(other->viewport()->rect()));
    } else {
        QCOMPARE(other->verticalScrollBar()->value(), 0);
    }
    // A selection made in the other view comes back here.
    SelectTableRows(*other, {7});
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{7}));
    QCOMPARE(TableItemWidgetSelectedRows(*mine->GetTable()), (QVector<int>{mine->GetTableRow(0, 7)}));
}

void TestTableItemWidget::oneSampleSelectedElsewhere()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(6));
    AddSource(*item, *filter, {10});
    CTableWidget *table = widget->GetTable();
    table->sortItems(1, Qt::DescendingOrder);

    // The last argument is the origin of the change. As -1 is not the item's id, the table must
    // treat the change as coming from elsewhere and follow it. In descending order, sample 4 of 6
    // is in row 1.
    filter->SetSampleSelected(4, true, -1);
    QCOMPARE(TableItemWidgetSelectedRows(*table), (QVector<int>{widget->GetTableRow(0, 4)}));
    // A sample number of -1 addresses all samples at once, so all six rows become selected.
    filter->SetSampleSelected(-1, true, -1);
    QCOMPARE(TableItemWidgetSelectedRows(*table).size(), 6);
    filter->SetSampleSelected(2, false, -1);
    QCOMPARE(TableItemWidgetSelectedRows(*table).size(), 5);
    QVERIFY(!table->item(widget->GetTableRow(0, 2), 1)->isSelected());
    // The table's own changes did not go back to the filter.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{0, 1, 3, 4, 5}));
}

void TestTableItemWidget::invisibleSampleHidesItsRow()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(5));
    AddSource(*item, *filter, {10});
    CTableWidget *table = widget->GetTable();
    filter->SelectSamples({1, 2}, -1);
    QCOMPARE(TableItemWidgetSelectedRows(*table).size(), 2);

    // Sample 1 is left out. Its row stays in the table and can still be looked up, but it is
    // hidden and loses its selection, while sample 2 keeps its own.
    filter->KeepSamples({0, 2, 3, 4}, false);

    const int row = widget->GetTableRow(0, 1);
    QVERIFY(table->isRowHidden(row));
    QCOMPARE(TableItemWidgetSelectedRows(*table), (QVector<int>{widget->GetTableRow(0, 2)}));
    QVERIFY(!table->isRowHidden(widget->GetTableRow(0, 2)));

    // Back again with the whole filter refilled: visible and unselected.
    filter->KeepSamples({}, false);
    QVERIFY(!table->isRowHidden(widget->GetTableRow(0, 1)));
}

void TestTableItemWidget::rebuildKeepsTheSelection()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(6));
    AddSource(*item, *filter, {10});
    // This source has two value columns, so the table has three columns until it is removed and
    // two afterwards.
    AddSource(*item, *NumberFilter(Ramp(2)), {10, 10});
    CTableWidget *table = widget->GetTable();
    SelectTableRows(*table, {widget->GetTableRow(0, 1), widget->GetTableRow(0, 4)});
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{1, 4}));

    // The rows are built again, and the wider source goes with its column.
    item->SetPropertyInt(QStringLiteral("Format"), 2);
    item->RemoveDataSource(1);

    // Replacing cells drops their selection in the table. If that reached the filter as a change
    // by the user, the filter's list would be empty here.
    QCOMPARE(filter->GetSelectedSamples(), (QVector<qint64>{1, 4}));
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(TableItemWidgetSelectedRows(*table), (QVector<int>{widget->GetTableRow(0, 1), widget->GetTableRow(0, 4)}));
}

void TestTableItemWidget::copyText_data()
{
    QTest::addColumn<QVector<qint64>>("samples");
    QTest::addColumn<QString>("clipboard");

    // Cells are joined by tabs and rows by line breaks. The marker contributes a single space, not
    // its circle. With two separate ranges nothing is copied and the clipboard keeps its earlier
    // text.
    QTest::newRow("one range") << QVector<qint64>{1, 2} << " \t2.5\n \t3.5";
    QTest::newRow("two ranges") << QVector<qint64>{0, 2} << "before";
}

void TestTableItemWidget::copyText()
{
    QFETCH(QVector<qint64>, samples);
    QFETCH(QString, clipboard);

    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter({1.5, 2.5, 3.5});
    AddSource(*item, *filter, {10});
    // In ascending order samples 1 and 2 are neighbouring rows and form one range, while 0 and 2
    // have a row between them and form two.
    widget->GetTable()->sortItems(1, Qt::AscendingOrder);
    filter->SelectSamples(samples, -1);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QStringList entries;
    // The function takes the user's place at the menu. It notes the entries, triggers the copy
    // action itself and returns it as the choice; a null return means that nothing was picked.
    m_runner->QueueMenu([&entries](QMenu &menu) -> QAction * {
        entries = ActionTexts(menu);
        for (QAction *action : menu.actions()) {
            if (action->text() == QLatin1String("Copy Text")) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    });

    widget->SlotCustomContextMenuRequested(QPoint(3, 3));

    QCOMPARE(entries, (QStringList{"Copy Text", "Resize columns to contents", "|", "Show only selected", "|"}));
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestTableItemWidget::showOnlySelected()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *picked = NumberFilter(Ramp(4));
    CNamedRowsFilter *untouched = NumberFilter(Ramp(3));
    AddSource(*item, *picked, {10});
    AddSource(*item, *untouched, {10});
    picked->SelectSamples({1, 3}, -1);
    // The choice is queued before the menu is requested, because the request below is answered
    // from the queue.
    m_runner->QueueMenuEntry(QStringLiteral("Show only selected"));

    widget->SlotCustomContextMenuRequested(QPoint(3, 3));

    QCOMPARE(picked->GetKeptSamples(), (QVector<qint64>{1, 3}));
    // A source without a selected sample must end up with no rows at all. An empty list would mean
    // no restriction and show everything, so the filter gets -1, which matches no sample.
    QCOMPARE(untouched->GetKeptSamples(), (QVector<qint64>{-1}));
    // The selection has done its work and is cleared, so the rows that remain are visible but not
    // selected.
    QVERIFY(picked->GetSelectedSamples().isEmpty());
    CTableWidget *table = widget->GetTable();
    for (qint64 s = 0; s < 4; ++s)
        QCOMPARE(table->isRowHidden(widget->GetTableRow(0, s)), s != 1 && s != 3);
    for (qint64 s = 0; s < 3; ++s)
        QVERIFY(table->isRowHidden(widget->GetTableRow(1, s)));
    QVERIFY(TableItemWidgetSelectedRows(*table).isEmpty());
}

void TestTableItemWidget::showOnlySelectedNeedsASelectedVisibleSample()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    CNamedRowsFilter *filter = NumberFilter(Ramp(4));
    AddSource(*item, *filter, {10});
    QVector<bool> enabled;
    const auto inspect = [&enabled](QMenu &menu) -> QAction * {
        for (QAction *action : menu.actions()) {
            if (action->text() == QLatin1String("Show only selected"))
                enabled.append(action->isEnabled());
        }
        // No entry is chosen, so looking at the menu changes nothing in the filter.
        return nullptr;
    };

    // Each request uses up one queued function, so inspect is queued again before each of the
    // three. This first menu opens with nothing selected.
    m_runner->QueueMenu(inspect);
    widget->SlotCustomContextMenuRequested(QPoint());
    // Selected, yet no longer visible.
    filter->SelectSamples({2}, -1);
    filter->KeepSamples({0, 1}, false);
    m_runner->QueueMenu(inspect);
    widget->SlotCustomContextMenuRequested(QPoint());
    // The empty list makes all samples visible again, so that sample 1, selected next, is both
    // selected and visible.
    filter->KeepSamples({}, false);
    filter->SelectSamples({1}, -1);
    m_runner->QueueMenu(inspect);
    widget->SlotCustomContextMenuRequested(QPoint());

    // The entry is disabled with no selection and with a selection that is hidden, and enabled
    // just for the third menu.
    QCOMPARE(enabled, (QVector<bool>{false, false, true}));
    QVERIFY(filter->GetKeptSamples().isEmpty());
}

void TestTableItemWidget::colorsAndFont()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    AddSource(*item, *NumberFilter({1.5, 2.5}), {10});
    // Kept for the check below: the background colour applies to the marker cell too, but the
    // foreground colour must not replace the colour of its source.
    const QColor marker = widget->GetBlockCell(0, 0, 0)->foreground().color();

    item->SetPropertyColor(QStringLiteral("BackgroundColor"), QColor(QStringLiteral("#ff0000")));
    item->SetPropertyColor(QStringLiteral("ForegroundColor"), QColor(QStringLiteral("#00ff00")));
    for (qint64 s = 0; s < 2; ++s) {
        QCOMPARE(widget->GetBlockCell(0, s, 0)->background().color(), QColor(QStringLiteral("#ff0000")));
        QCOMPARE(widget->GetBlockCell(0, s, 1)->background().color(), QColor(QStringLiteral("#ff0000")));
        QCOMPARE(widget->GetBlockCell(0, s, 1)->foreground().color(), QColor(QStringLiteral("#00ff00")));
        QCOMPARE(widget->GetBlockCell(0, s, 0)->foreground().color(), marker);
    }

    QFont font(QStringLiteral("Serif"), 17);
    item->GetProperty(QStringLiteral("Font")).SetFont(QStringLiteral("Value"), font, QFont());
    // SetFont changes the property object directly, so the item is told of the change by this
    // separate call.
    item->OnPropertyParameterChanged(QStringLiteral("Font"), QStringLiteral("Value"));
    QCOMPARE(widget->GetTable()->font().pointSize(), 17);
    QCOMPARE(widget->GetTable()->horizontalHeader()->font().pointSize(), 17);

    // A rebuilt block starts with the default colours.
    item->SetPropertyInt(QStringLiteral("Digits"), 2);
    QCOMPARE(widget->GetBlockCell(0, 0, 1)->text(), QStringLiteral("1.5"));
    // An invalid value means the cell has no colour of its own and is drawn in the table's
    // colours.
    QVERIFY(!widget->GetBlockCell(0, 0, 1)->data(Qt::BackgroundRole).isValid());
    QVERIFY(!widget->GetBlockCell(0, 0, 1)->data(Qt::ForegroundRole).isValid());
    // The font is set on the table and not on the cells, so replacing the cells leaves it as it
    // was.
    QCOMPARE(widget->GetTable()->font().pointSize(), 17);
}

void TestTableItemWidget::sourceColorReachesTheMarkers()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    AddSource(*item, *NumberFilter({1.0, 2.0}), {10});
    AddSource(*item, *NumberFilter({3.0}), {10});
    const QColor other = widget->GetBlockCell(1, 0, 0)->foreground().color();

    // The reference gives access to the item's own source, and the change has to reach the
    // existing markers without the rows being asked for again.
    item->GetDataSourceRef(0).SetPropertyColor(QStringLiteral("Color"), QColor(QStringLiteral("#123456")));

    QCOMPARE(widget->GetBlockCell(0, 0, 0)->foreground().color(), QColor(QStringLiteral("#123456")));
    QCOMPARE(widget->GetBlockCell(0, 1, 0)->foreground().color(), QColor(QStringLiteral("#123456")));
    QCOMPARE(widget->GetBlockCell(1, 0, 0)->foreground().color(), other);
    // The source's colour stops at the marker; the value cell next to it still has no colour of
    // its own.
    QVERIFY(!widget->GetBlockCell(0, 0, 1)->data(Qt::ForegroundRole).isValid());
}

void TestTableItemWidget::doubleClickActivates()
{
    CTableItem *item = NewTable();
    CTableItemWidget *widget = Shown(item);
    QVERIFY(widget);
    QSignalSpy activated(m_items.get(), &CAnalyzeItemManager::SignalAnalyzeItemActivated);
    // The table's signal is emitted directly, which tests the way from the widget to the item
    // manager without relying on simulated mouse events.
    emit widget->GetTable()->SignalDoubleClicked();
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toLongLong(), item->GetId());
}

// The macro supplies main with a QApplication, which widgets need. The moc file is included below
// it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTableItemWidget)
#include "tst_tableitemwidget.moc"
