// The time-history widget over a real item, filter and chart on a transient
// block, inside the real main window so that "Add Point" goes through its
// pick routing: the controls it keeps in step with the filter, the points
// table, the scalar check boxes, the labels it writes to the item, the
// property edits it passes to the chart, and a widget without a filter.

#include "tst_mainwindowdoubles.h"
#include "../analysis/analyzeitemdoubles.h"
#include "../analysis/timehistoryfixture.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "analysis/timehistoryitem.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/itempanelpayload.h"
#include "frame/simulationmanager.h"
#include "ui/analysis/timehistorychart.h"
#include "ui/analysis/timehistorywidget.h"
#include "ui/uiresources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

namespace
{
// The fixture registers its surface under this viewer id, and the drop payload of the last test
// names the same id so that the dragged row leads back to that surface.
constexpr qint64 kWidgetViewer = 7801;

// Grows with the step and, a hundred times faster than with one node, along the 1-based node
// indices. At node (1, 1, 1) the second term is 0, so steps 0, 1 and 2 give 10, 20 and 30; the
// axis ranges expected in writtenRangesDoNotFeedBack rest on these values.
double HistoryWidgetRamp(int step, qint64 i, qint64 j, qint64 k)
{
    return 10.0 * (step + 1) + 100.0 * double(i - 1 + j - 1 + k - 1);
}

// The same value at every step and node, which sets the curve of Q apart from the two ramps.
double HistoryWidgetFlat(int, qint64, qint64, qint64)
{
    return 3.0;
}
} // namespace

// Tests share the settings directory, the document host and the prompt service, which are
// installed once. The managers, the window, the fixture and the item are built by init() and torn
// down by cleanup() around every test, so a test may delete its item or change the filter without
// touching the next one.
class TestTimeHistoryWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void twoWidgetsOfOneItem();
    void firstVariableSelectedOnFirstRebuild();
    void addPointPicksThroughTheWindow();
    void oneSurfacePointKeepsTheFirst();
    void thirdScalarUnchecksItself();
    void timeVariable_data();
    void timeVariable();
    void removeAndClear();
    void lineWidthReachesEveryCurve();
    void writtenRangesDoNotFeedBack();
    void withoutFilterNothingHappens();
    void sidePanelShowsItsControlsWhole_data();
    void sidePanelShowsItsControlsWhole();
    void chartTakesTheSidePanelsDrops();

private:
    CTimeHistoryWidget *MakeWidget(int points);
    CTimeHistoryDataFilter *Filter() const;

    // Deleted with the test object, together with the settings written there.
    QTemporaryDir m_settingsDir;
    // This host and the prompt service below are installed globally by address, so they have to be
    // uninstalled before this object goes.
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompts;
    std::unique_ptr<CDataFilterManager> m_filters;
    std::unique_ptr<CAnalyzeItemManager> m_items;
    std::unique_ptr<CMainWindow> m_window;
    std::unique_ptr<CHistoryFixture> m_fixture;
    // Borrowed from m_items, which creates and deletes the item. It is null between tests and
    // after a test has deleted its item.
    CTimeHistoryItem *m_item = nullptr;
};

void TestTimeHistoryWidget::initTestCase()
{
    InitializeUiResources();
    // Has to come before the first window is built: setPath() leaves QSettings objects that
    // already exist on their old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    Prompt::Install(&m_prompts);
    DocumentHost::Install(&m_host);
}

// Uninstalls both services while their objects still exist, as they are members of this class and
// the global pointers would otherwise outlast them.
void TestTimeHistoryWidget::cleanupTestCase()
{
    DocumentHost::Install(nullptr);
    Prompt::Install(nullptr);
}

// The order matters: the item manager takes the filter manager's address, both makers must be in
// place before the item is created, and the window has to exist by the time a test arms picking.
void TestTimeHistoryWidget::init()
{
    m_filters = std::make_unique<CDataFilterManager>();
    m_items = std::make_unique<CAnalyzeItemManager>(m_filters.get());
    // CreateAnalyzeItem() at the end of init() relies on this maker, so it is registered on the
    // fresh manager for every test.
    m_items->SetItemMaker(AnalyzeItem_TimeHistory, [] { return new CTimeHistoryItem(true); });
    RegisterTimeHistoryWidgetMaker();
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
    m_window->ShowRestored();
    // Three steps and three variables, numbers the tests count on: the time index range, the three
    // entries of the scalar box and the third check box that goes beyond the limit of two. P and R
    // share the ramp; Q is flat.
    m_fixture = std::make_unique<CHistoryFixture>(
        kWidgetViewer, QVector<double>{0.0, 0.5, 1.0},
        QVector<SHistoryField>{{QStringLiteral("P"), HistoryWidgetRamp},
                               {QStringLiteral("Q"), HistoryWidgetFlat},
                               {QStringLiteral("R"), HistoryWidgetRamp}});
    // The cast gives null if the manager returns an item of another class.
    m_item = qobject_cast<CTimeHistoryItem *>(m_items->CreateAnalyzeItem(AnalyzeItem_TimeHistory));
}

// Takes things down from the user to the used: the window first, then the items, then the filter
// manager they were given, and last the fixture whose data the filters read.
void TestTimeHistoryWidget::cleanup()
{
    m_item = nullptr;
    m_window.reset();
    // Objects released with deleteLater() wait for the event loop, which does not run between
    // these lines. Flushing here and again after the items makes them go while the managers they
    // may refer to still exist.
    FlushDeferredDeletes();
    m_items.reset();
    FlushDeferredDeletes();
    m_filters.reset();
    m_fixture.reset();
    // An empty maker undoes RegisterTimeHistoryWidgetMaker(), as that registration is global and
    // not part of the managers reset above.
    SetAnalyzeItemWidgetMaker(AnalyzeItem_TimeHistory, AnalyzeItemWidgetMaker());
    // The simulation manager is a singleton that outlives the test, so viewers left in it would
    // still be there when the next fixture registers the same id.
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
}

// Looks the filter up through the id of the item's first data source on each call instead of
// keeping a pointer, since that source does not exist until surface data is added. The result is
// null when the lookup finds no filter or one of another class.
CTimeHistoryDataFilter *TestTimeHistoryWidget::Filter() const
{
    return qobject_cast<CTimeHistoryDataFilter *>(AnalysisFilterById(m_item->GetDataSourceFilterId(0)));
}

// Takes the item's first widget, gives the item its surface and puts the wanted number of points
// straight into the filter, without picking. It returns null if the widget or the filter is
// missing, so callers verify the result before using it.
CTimeHistoryWidget *TestTimeHistoryWidget::MakeWidget(int points)
{
    auto *widget = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0));
    if (!widget)
        return nullptr;
    // Adding the surface with this filter type is what gives the item its data source, so Filter()
    // has something to find only from here on. The widget exists already and so lives through the
    // change as it would in the program.
    m_item->AddData({m_fixture->FaceId()}, DataFilter_TimeHistory);
    CTimeHistoryDataFilter *filter = Filter();
    if (!filter)
        return nullptr;
    // Three different places, so that a test can tell by position which point has stayed. The
    // number of points asked for may be 0 to 3, because at() asserts beyond the last pick.
    const QVector<DVector3D> picks{DVector3D(0, 0, 0), DVector3D(1, 1, 0), DVector3D(2, 0, 0)};
    for (int p = 0; p < points; ++p)
        filter->AddPoint(picks.at(p));
    // Brings the controls, table and chart in step explicitly, so the tests start from a known
    // state whatever the calls above have already updated.
    widget->Refresh();
    return widget;
}

// Looks at the widget before the item has a data source, so these are the states and texts it is
// built with.
void TestTimeHistoryWidget::form()
{
    auto *widget = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0));
    QVERIFY(widget);
    QCOMPARE(widget->GetItemId(), m_item->GetId());
    QCOMPARE(widget->GetChart()->GetItemId(), m_item->GetId());
    QCOMPARE(widget->GetPlotModeBox()->count(), 2);
    // The position in the box is also the mode number the filter uses: entry 1 gives GetPlotMode()
    // == 1.
    QCOMPARE(widget->GetPlotModeBox()->itemText(1), QStringLiteral("One Surface Point - Multiple Scalars"));
    // Entry 2 is the one the filter starts on, as the timeVariable test shows.
    QCOMPARE(widget->GetTimeVariableBox()->itemText(2), QStringLiteral("Physical Time"));
    QCOMPARE(widget->GetPointsTable()->columnCount(), 4);
    QCOMPARE(widget->GetPointsTable()->horizontalHeaderItem(0)->text(), QStringLiteral("#"));
    auto *area = widget->findChild<QScrollArea *>(QStringLiteral("ScalarCheckboxScrollArea"));
    QVERIFY(area);
    // isHidden() and not !isVisible(): the widget has not been shown, so isVisible() would be
    // false for its visible controls as well and prove nothing.
    QVERIFY(area->isHidden());
    QCOMPARE(widget->GetAddButton()->text(), QStringLiteral("Add Point"));
    QCOMPARE(widget->GetClearButton()->text(), QStringLiteral("Clear All"));
    // With this policy a right click is reported by the customContextMenuRequested() signal
    // instead of going to contextMenuEvent().
    QCOMPARE(widget->contextMenuPolicy(), Qt::CustomContextMenu);
}

// The index passed to GetWidget() picks one of several separate widgets, all tied to the item by
// its id.
void TestTimeHistoryWidget::twoWidgetsOfOneItem()
{
    auto *pane = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0));
    auto *window = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(1));
    QVERIFY(pane && window);
    QVERIFY(pane != window);
    QCOMPARE(window->GetItemId(), m_item->GetId());
    // The widget comes without a parent, so placing it in a window is left to the caller.
    QVERIFY(!pane->parentWidget());
}

// Nothing is chosen by hand before the first checks: the first rebuild has to select P, and the
// selection then has to reach both the item's label and the axis title.
void TestTimeHistoryWidget::firstVariableSelectedOnFirstRebuild()
{
    CTimeHistoryWidget *widget = MakeWidget(1);
    QVERIFY(widget);
    CTimeHistoryDataFilter *filter = Filter();
    QCOMPARE(filter->GetSelectedScalar(), m_fixture->variables.at(0));
    QCOMPARE(widget->GetScalarBox()->count(), 3);
    QCOMPARE(widget->GetScalarBox()->currentIndex(), 0);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YLabel"), QString()), QStringLiteral("P"));
    QCOMPARE(widget->GetChart()->GetYAxis()->titleText(), QStringLiteral("P"));

    // setCurrentIndex() emits the box's change signal as a user's choice does, so the whole path
    // from box to filter, item and chart runs without a Refresh().
    widget->GetScalarBox()->setCurrentIndex(1);
    QCOMPARE(filter->GetSelectedScalar(), m_fixture->variables.at(1));
    // The stored property reads 2 where the box index is 1, so the two numbers must not be mixed
    // up.
    QCOMPARE(filter->GetPropertyInt(QStringLiteral("SelectedScalar"), 0), qint64(2));
    QCOMPARE(widget->GetChart()->GetYAxis()->titleText(), QStringLiteral("Q"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YLabel"), QString()), QStringLiteral("Q"));
}

// Follows one pick round the loop: the button arms the filter, the filter becomes the window's
// click receiver, the active pane goes into point picking, and the point the window passes on ends
// up in the filter, the table and the chart.
void TestTimeHistoryWidget::addPointPicksThroughTheWindow()
{
    CTimeHistoryWidget *widget = MakeWidget(0);
    QVERIFY(widget);
    CTimeHistoryDataFilter *filter = Filter();
    QCOMPARE(widget->GetPointsTable()->rowCount(), 0);
    widget->GetAddButton()->click();
    QVERIFY(filter->IsPickingArmed());
    // The cast gives both sides of the comparison the interface type; a pointer to the filter and
    // one to its interface base need not hold the same address.
    QCOMPARE(m_window->GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(filter));
    // The static_cast holds because the window was built with RecordingServices(), whose panes are
    // recording ones.
    auto *pane = static_cast<CRecordingPane *>(m_window->GetOglViewer(m_window->GetActivePaneId()));
    QCOMPARE(pane->GetMouseMode(), OglMouseMode_PointPick);

    // Stands in for the click in the pane. No Refresh() follows, so the new table row has to come
    // from the widget's reaction to the filter.
    m_window->SlotPointSelected(DVector3D(1.0, 2.0, 0.0), IVector3D());
    QTableWidget *table = widget->GetPointsTable();
    QCOMPARE(table->rowCount(), 1);
    // The expected cells are taken from the point the filter has stored, not from the picked
    // position, so the test does not demand that the two agree in every coordinate.
    const DVector3D p = filter->GetPoints().first();
    const QStringList expected{QStringLiteral("1"), QString::number(p.x, 'f', 4), QString::number(p.y, 'f', 4),
                               QString::number(p.z, 'f', 4)};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(table->item(0, column)->text(), expected.at(column));
        // The row's background is a lighter shade of the curve's colour, which ties a table row to
        // its curve.
        QCOMPARE(table->item(0, column)->background().color(), filter->GetSeriesColor(0).lighter(180));
    }
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1.0000"));
    QCOMPARE(widget->GetChart()->GetSeries().size(), 1);
}

// A switch to the second plot mode cuts the points down to the first one, closes the Add button
// and swaps the scalar box for the check boxes.
void TestTimeHistoryWidget::oneSurfacePointKeepsTheFirst()
{
    CTimeHistoryWidget *widget = MakeWidget(3);
    QVERIFY(widget);
    CTimeHistoryDataFilter *filter = Filter();
    // A copy, as the filter's list is cut by the mode change below.
    const DVector3D first = filter->GetPoints().first();
    QCOMPARE(widget->GetPointsTable()->rowCount(), 3);
    QVERIFY(widget->GetAddButton()->isEnabled());

    widget->GetPlotModeBox()->setCurrentIndex(1);
    QCOMPARE(filter->GetPlotMode(), 1);
    QCOMPARE(filter->GetPoints().size(), 1);
    QCOMPARE(filter->GetPoints().first(), first);
    QCOMPARE(widget->GetPointsTable()->rowCount(), 1);
    QVERIFY(!widget->GetAddButton()->isEnabled());
    QVERIFY(widget->GetScalarBox()->isHidden());
    QVERIFY(!widget->findChild<QScrollArea *>(QStringLiteral("ScalarCheckboxScrollArea"))->isHidden());
    // The slot refuses too.
    widget->SlotAddPointClicked();
    // The slot was called directly because click() does nothing on a disabled button; the refusal
    // seen here is therefore the slot's own.
    QVERIFY(!filter->IsPickingArmed());
}

// At most two scalars fit in this mode, one for the left and one for the right axis. The limit is
// kept twice: the remaining boxes are disabled, and a box that is checked all the same is reset.
void TestTimeHistoryWidget::thirdScalarUnchecksItself()
{
    CTimeHistoryWidget *widget = MakeWidget(1);
    QVERIFY(widget);
    widget->GetPlotModeBox()->setCurrentIndex(1);
    CTimeHistoryDataFilter *filter = Filter();
    QCOMPARE(widget->GetScalarCheckBoxes().size(), 3);
    widget->GetScalarCheckBoxes().at(0)->setChecked(true);
    widget->GetScalarCheckBoxes().at(1)->setChecked(true);
    QCOMPARE(filter->GetScalars(), (QVector<qint64>{m_fixture->variables.at(0), m_fixture->variables.at(1)}));
    // The list is fetched again after the changes, so the test does not depend on the check boxes
    // having survived an update.
    QList<QCheckBox *> boxes = widget->GetScalarCheckBoxes();
    QVERIFY(boxes.at(0)->isChecked() && boxes.at(1)->isChecked());
    // The two checked boxes stay enabled, or the user could not give up one scalar to choose
    // another.
    QVERIFY(boxes.at(0)->isEnabled() && boxes.at(1)->isEnabled());
    QVERIFY(!boxes.at(2)->isEnabled());
    // Two scalars of one point: the second curve on the right axis.
    QCOMPARE(widget->GetChart()->GetSeries().size(), 2);
    // An axis answers isVisible() from its own flag, so this works although the chart has not been
    // shown.
    QVERIFY(widget->GetChart()->GetRightAxis()->isVisible());

    // Forced past the disabled state, the box unchecks itself.
    boxes.at(2)->setEnabled(true);
    // setChecked() emits toggled() like a click, so the widget's slot runs and must take the check
    // back before the next line.
    boxes.at(2)->setChecked(true);
    QVERIFY(!boxes.at(2)->isChecked());
    QCOMPARE(filter->GetScalars().size(), 2);

    // Back to one scalar: the third box opens up again and the right axis has no curve left to
    // show.
    widget->GetScalarCheckBoxes().at(1)->setChecked(false);
    QCOMPARE(filter->GetScalars(), QVector<qint64>{m_fixture->variables.at(0)});
    boxes = widget->GetScalarCheckBoxes();
    QVERIFY(boxes.at(1)->isEnabled() && boxes.at(2)->isEnabled());
    QVERIFY(!widget->GetChart()->GetRightAxis()->isVisible());
}

// Physical Time has no row of its own: it is the starting entry, and selecting the current entry
// again would emit no change. The test returns to it at the end instead.
void TestTimeHistoryWidget::timeVariable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("time index") << 0 << QStringLiteral("Time Index");
    QTest::newRow("time step") << 1 << QStringLiteral("Time Step");
}

void TestTimeHistoryWidget::timeVariable()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    CTimeHistoryWidget *widget = MakeWidget(1);
    QVERIFY(widget);
    // Unset, it reads as the physical time the filter starts on.
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XLabel"), QString()), QString());
    widget->GetTimeVariableBox()->setCurrentIndex(index);
    QCOMPARE(Filter()->GetTimeVariable(), index);
    QCOMPARE(widget->GetChart()->GetXAxis()->titleText(), name);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XLabel"), QString()), name);
    // Now a real change, from 0 or 1 back to 2, so the label is written for the third entry too.
    widget->GetTimeVariableBox()->setCurrentIndex(2);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XLabel"), QString()), QStringLiteral("Physical Time"));
}

void TestTimeHistoryWidget::removeAndClear()
{
    CTimeHistoryWidget *widget = MakeWidget(3);
    QVERIFY(widget);
    CTimeHistoryDataFilter *filter = Filter();
    // Keeps the third point, to show below that it has moved up to index 1 when the middle one is
    // removed.
    const DVector3D last = filter->GetPoints().at(2);
    QTableWidget *table = widget->GetPointsTable();
    table->selectRow(1);
    QVERIFY(widget->GetRemoveButton()->isEnabled());
    widget->GetRemoveButton()->click();
    QCOMPARE(filter->GetPoints().size(), 2);
    QCOMPARE(filter->GetPoints().at(1), last);
    QCOMPARE(table->rowCount(), 2);
    // The number column is renumbered: the former third point now reads 2, leaving no gap.
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(widget->GetChart()->GetSeries().size(), 2);
    table->clearSelection();
    // The button follows the selection, and the direct slot call below checks the slot's own guard
    // for an empty selection.
    QVERIFY(!widget->GetRemoveButton()->isEnabled());
    // Nothing selected: nothing removed.
    widget->SlotRemovePointClicked();
    QCOMPARE(filter->GetPoints().size(), 2);

    // Clearing needs no selection, and it empties the filter, the table and the chart together.
    widget->GetClearButton()->click();
    QVERIFY(filter->GetPoints().isEmpty());
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(widget->GetChart()->GetSeries().isEmpty());
}

// Two kinds of property edit: the line width acts on the existing curves at once, while the title
// is read when the properties are next applied, here by Refresh().
void TestTimeHistoryWidget::lineWidthReachesEveryCurve()
{
    CTimeHistoryWidget *widget = MakeWidget(3);
    QVERIFY(widget);
    QCOMPARE(widget->GetChart()->GetSeries().size(), 3);
    m_item->SetPropertyValue(QStringLiteral("LineWidth"), QStringLiteral("7"));
    for (const QtCharts::QLineSeries *series : widget->GetChart()->GetSeries())
        QCOMPARE(series->pen().width(), 7);
    // The title waits for the next application of the properties.
    m_item->SetPropertyValue(QStringLiteral("Title"), QStringLiteral("Probe"));
    QVERIFY(widget->GetChart()->chart()->title() != QStringLiteral("Probe"));
    widget->Refresh();
    QCOMPARE(widget->GetChart()->chart()->title(), QStringLiteral("Probe"));
}

void TestTimeHistoryWidget::writtenRangesDoNotFeedBack()
{
    CTimeHistoryWidget *widget = MakeWidget(1);
    QVERIFY(widget);
    // The item stores its locks off, so a refresh fits both axes and
    // writes them; half-written ranges must not be read back on the way.
    QtCharts::QValueAxis *x = widget->GetChart()->GetXAxis();
    QtCharts::QValueAxis *y = widget->GetChart()->GetYAxis();
    QCOMPARE(x->min(), 0.0);
    // The fit adds 5 percent of the span: times 0 to 1 give 1 + 0.05 = 1.05, with the lower end
    // staying at 0. The values 10 to 30 span 20, so y runs from 10 - 1 = 9 to 30 + 1 = 31. The
    // tolerance allows for rounding in these sums.
    QVERIFY(qAbs(x->max() - 1.05) < 1e-12);
    QVERIFY(qAbs(y->min() - 9.0) < 1e-12);
    QVERIFY(qAbs(y->max() - 31.0) < 1e-12);
    // The item keeps the ranges as short text, so rounding noise in the axis value must not show
    // up here.
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMax"), QString()), QStringLiteral("1.05"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMin"), QString()), QStringLiteral("9"));
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMax"), QString()), QStringLiteral("31"));

    // A range typed into the item reaches the chart.
    m_item->SetPropertyValue(QStringLiteral("YMax"), QStringLiteral("100"));
    QCOMPARE(y->max(), 100.0);
    // A locked axis is neither fitted nor written.
    m_item->SetPropertyValue(QStringLiteral("LockY"), QStringLiteral("1"));
    QVERIFY(widget->GetChart()->IsYLocked());
    // Changing the time variable forces a new fit. With y locked, 100 has to stay where a fit
    // would bring back 31, while the unlocked x axis follows the new values.
    widget->GetTimeVariableBox()->setCurrentIndex(0);
    QCOMPARE(y->max(), 100.0);
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("YMax"), QString()), QStringLiteral("100"));
    // Three indices from 1 to 3 span 2, and 5 percent of that on top of 3 gives 3.1.
    QCOMPARE(m_item->GetPropertyString(QStringLiteral("XMax"), QString()), QStringLiteral("3.1"));
}

// The slots are called by hand in a state where the item has no data source, and none of them may
// change a control or arm picking.
void TestTimeHistoryWidget::withoutFilterNothingHappens()
{
    auto *widget = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0));
    QVERIFY(widget);
    widget->Refresh();
    widget->SlotAddPointClicked();
    widget->SlotClearPointsClicked();
    widget->SlotRemovePointClicked();
    widget->SlotPlotModeChanged(1);
    widget->SlotScalarChanged(0);
    widget->SlotTimeVariableChanged(0);
    widget->OnDataSourceChanged(0);
    // Still enabled after SlotPlotModeChanged(1): with no filter to hold the mode, the button is
    // not closed as it is in oneSurfacePointKeepsTheFirst.
    QVERIFY(widget->GetAddButton()->isEnabled());
    QCOMPARE(widget->GetPointsTable()->rowCount(), 0);
    QCOMPARE(m_window->GetMouseClickReceiver(), nullptr);

    // Once the item is gone too.
    const qint64 id = m_item->GetId();
    m_items->DeleteAnalyzeItem(id);
    // The manager has deleted the item, so the member is cleared to keep cleanup and later code
    // from using it.
    m_item = nullptr;
    // Built directly with an id that no longer names an item, so lookups by id have nothing to
    // find.
    CTimeHistoryWidget orphan(id);
    orphan.SlotAddPointClicked();
    orphan.OnSampleDataChanged(0);
    // Passes the widget's own id, so the call is not simply one meant for another item.
    orphan.SlotAnalyzeItemPropertyParameterChanged(id, QStringLiteral("LineWidth"), QStringLiteral("Value"));
    QVERIFY(orphan.GetAddButton()->isEnabled());
}

void TestTimeHistoryWidget::sidePanelShowsItsControlsWhole_data()
{
    QTest::addColumn<int>("points");
    // -1: an item without its surface yet.
    QTest::newRow("no surface") << -1;
    QTest::newRow("no point") << 0;
    QTest::newRow("three points") << 3;
}

// The side panel as wide as its boxes, buttons and table need, whatever
// share of the widget that takes.
void TestTimeHistoryWidget::sidePanelShowsItsControlsWhole()
{
    // -1 cannot go through MakeWidget(), which adds the surface; that row takes the bare widget
    // instead.
    QFETCH(int, points);
    CTimeHistoryWidget *widget =
        points < 0 ? qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0)) : MakeWidget(points);
    QVERIFY(widget);
    widget->Refresh();
    widget->resize(900, 600);
    widget->show();
    // Sizes are settled by the layout once the window is up, so measuring earlier would compare
    // provisional widths.
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    auto *area = widget->findChild<QScrollArea *>(QStringLiteral("m_pSidePanelScrollArea"));
    QVERIFY(area && area->widget());
    // Retried, because the panel's width may need further event loop passes to settle.
    QTRY_VERIFY(area->widget()->width() >= area->widget()->minimumSizeHint().width());
    // A scroll bar maximum of 0 means there is nothing to scroll sideways, so no control is cut
    // off at the edge.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    const QList<QWidget *> controls{widget->GetPlotModeBox(), widget->GetScalarBox(),
                                    widget->GetTimeVariableBox(), widget->GetAddButton(),
                                    widget->GetRemoveButton(), widget->GetClearButton()};
    for (const QWidget *control : controls) {
        // The message names the control by its text: a button has "text", a combo box
        // "currentText", and the property a control lacks reads as an empty string.
        QVERIFY2(control->width() >= control->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 of %3 px")
                                .arg(control->property("text").toString() +
                                     control->property("currentText").toString())
                                .arg(control->width())
                                .arg(control->sizeHint().width())));
    }
    QCOMPARE(widget->GetPointsTable()->horizontalScrollBar()->maximum(), 0);
}

// Surfaces dragged from the item panel onto the chart area start the item's
// history as they do dropped beside it; other drags are refused there too.
void TestTimeHistoryWidget::chartTakesTheSidePanelsDrops()
{
    auto *widget = qobject_cast<CTimeHistoryWidget *>(m_item->GetWidget(0));
    QVERIFY(widget);
    widget->resize(900, 600);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // A chart view is a scroll area and receives its drag events on the viewport, so the events
    // are sent there and not to the view.
    QWidget *chartArea = widget->GetChart()->viewport();
    const QPoint at = chartArea->rect().center();

    QMimeData text;
    text.setText(QStringLiteral("Wing"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chartArea, &refused);
    // Drop events start out ignored, so this stays false unless the chart or something behind it
    // takes the text.
    QVERIFY(!refused.isAccepted());

    // Describes one dragged row: the id, mask and selectable lists have one entry each, and the
    // viewer and simulation ids say where the surface lives.
    SItemPanelPayload payload;
    payload.viewerId = kWidgetViewer;
    payload.simulationId = m_fixture->SimulationId();
    payload.itemIds = {1};
    payload.masks = {m_fixture->face->GetMask()};
    payload.selectableIds = {m_fixture->FaceId()};
    QMimeData surface;
    surface.setData(QString::fromLatin1(kItemPanelMimeType), WriteItemPanelPayload(payload));
    QDragEnterEvent enter(at, Qt::CopyAction, &surface, Qt::LeftButton, Qt::NoModifier);
    // The enter has to be accepted first, since Qt delivers the drop to the widget that accepted
    // the enter.
    QApplication::sendEvent(chartArea, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &surface, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chartArea, &drop);
    // Exactly one source, so the drop has not been handled twice, by the chart and again by the
    // widget around it.
    QCOMPARE(m_item->GetDataSourceCount(), qint64(1));
    QVERIFY(Filter());
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code is included
// after it.
QTEST_MAIN(TestTimeHistoryWidget)
#include "tst_timehistorywidget.moc"
