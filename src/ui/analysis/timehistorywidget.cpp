/*
 * Shows a time-history item as a form beside a chart and keeps both in step with the data filter
 * behind the item's first source. An edit runs from a control's slot to a filter setter, and the
 * form and chart are then read back from the filter. RefreshChart closes the round by writing axis
 * labels and column ids into the item. The filter and item announce such writes, so m_suspended is
 * raised around most of them to keep the widget from answering its own changes. The constructor
 * only builds and connects; filter data comes in with Refresh, SetItemId or a data source
 * notification.
 */
#include "ui/analysis/timehistorywidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/timehistorydatafilter.h"
#include "analysis/timehistoryitem.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "ui/analysis/timehistorychart.h"
#include "ui/dock/dockwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// The id that HistoryWidgetColumns takes off the end of the filter's column list.
constexpr qint64 kHistoryWidgetHeader = 999999;

// Sets a flag for the life of the scope and restores what it was.
class CHistorySuspend
{
public:
    // The old value is saved before the body raises the flag, so guards can nest: an inner one
    // that found true leaves true behind, and only the outermost lowers the flag.
    explicit CHistorySuspend(bool &flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~CHistorySuspend() { m_flag = m_before; }
    // A copy would restore the flag a second time, at the end of some other scope.
    CHistorySuspend(const CHistorySuspend &) = delete;
    CHistorySuspend &operator=(const CHistorySuspend &) = delete;

private:
    // Held by reference, so the flag has to outlive the guard.
    bool &m_flag;
    bool m_before;
};

// A negative id means no variable and is answered with null without asking the manager; callers
// test the result before use.
const IVariable *HistoryWidgetVariable(qint64 id)
{
    return id < 0 ? nullptr : CVariableManager::Instance()->GetVariable(id);
}

// Columns as wide as their texts and header, and a table that asks for all
// of them: the side panel then shows every coordinate, never a table that
// scrolls sideways.
void FitHistoryTableToColumns(QTableWidget &table)
{
    // Measured unstretched: a stretched last column is as wide as the table.
    QHeaderView *header = table.horizontalHeader();
    const bool stretched = header->stretchLastSection();
    header->setStretchLastSection(false);
    table.resizeColumnsToContents();
    // Room for a vertical scroll bar is counted even while none shows, so that its arrival does
    // not cover the last column. With a frame of 1, a row header of 20, a bar of 16 and four
    // columns of 50 the width is 2 + 20 + 16 + 200 = 238.
    int width = 2 * table.frameWidth() + table.verticalHeader()->sizeHint().width() +
                table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    for (int column = 0; column < table.columnCount(); ++column)
        width += header->sectionSize(column);
    // Put back only after the sections are summed; in a wider panel the last column then fills the
    // rest again.
    header->setStretchLastSection(stretched);
    // Set anew at each call, so the minimum also shrinks when shorter texts replace long ones.
    table.setMinimumWidth(width);
}

// The form in which column ids are compared with and stored in the item's source: {5, 8, 999999}
// becomes {5, 8}. Only the last place is looked at, and an empty list stays empty.
QVector<qint64> HistoryWidgetColumns(const CTimeHistoryDataFilter &filter)
{
    QVector<qint64> columns = filter.GetColumnIds();
    if (!columns.isEmpty() && columns.last() == kHistoryWidgetHeader)
        columns.removeLast();
    return columns;
}
} // namespace

CTimeHistoryWidget::CTimeHistoryWidget(qint64 itemId, QWidget *parent) : CAnalyzeItemWidget(itemId, parent)
{
    // Has to run first, since the lines below use the controls it creates. Filling the boxes there
    // moves their index from -1 to 0, which reaches no slot because nothing is connected yet.
    BuildLayout();
    m_chart->SetItemId(itemId);
    // With this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent.
    setContextMenuPolicy(Qt::CustomContextMenu);

    using IndexSignal = void (QComboBox::*)(int);
    // The cast through IndexSignal picks the int form where QComboBox overloads this signal.
    connect(m_plotModeBox, IndexSignal(&QComboBox::currentIndexChanged), this,
            &CTimeHistoryWidget::SlotPlotModeChanged);
    connect(m_scalarBox, IndexSignal(&QComboBox::currentIndexChanged), this, &CTimeHistoryWidget::SlotScalarChanged);
    connect(m_timeVariableBox, IndexSignal(&QComboBox::currentIndexChanged), this,
            &CTimeHistoryWidget::SlotTimeVariableChanged);
    connect(m_addButton, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotAddPointClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotRemovePointClicked);
    connect(m_clearButton, &QPushButton::clicked, this, &CTimeHistoryWidget::SlotClearPointsClicked);
    connect(m_pointsTable, &QTableWidget::itemSelectionChanged, this,
            &CTimeHistoryWidget::SlotPointTableSelectionChanged);
    connect(this, &QWidget::customContextMenuRequested, this, &CTimeHistoryWidget::SlotCustomContextMenuRequested);
    // Without an installed manager the widget still works but hears no property changes. The
    // signals are not tied to one item, so both slots compare the item id first.
    if (CAnalyzeItemManager *items = CAnalyzeItemManager::Installed()) {
        connect(items, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
                &CTimeHistoryWidget::SlotAnalyzeItemPropertyParameterChanged);
        connect(items, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
                &CTimeHistoryWidget::SlotDataSourcePropertyParameterChanged);
    }
}

// The controls belong to their Qt parents, and the member pointers own nothing.
CTimeHistoryWidget::~CTimeHistoryWidget() = default;

void CTimeHistoryWidget::BuildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);

    auto *scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("m_pSidePanelScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);

    auto *modeGroup = new QGroupBox(QStringLiteral("Plot Mode"), panel);
    auto *modeLayout = new QVBoxLayout(modeGroup);
    m_plotModeBox = new QComboBox(modeGroup);
    // The order is a contract: the index goes to SetPlotMode as it is, and 1 is tested throughout
    // as the mode with one point and several scalars.
    m_plotModeBox->addItems({QStringLiteral("Multiple Surface Points - One Scalar"),
                             QStringLiteral("One Surface Point - Multiple Scalars")});
    modeLayout->addWidget(m_plotModeBox);
    panelLayout->addWidget(modeGroup);

    auto *scalarGroup = new QGroupBox(QStringLiteral("Scalar Variable"), panel);
    auto *scalarLayout = new QVBoxLayout(scalarGroup);
    m_scalarBox = new QComboBox(scalarGroup);
    scalarLayout->addWidget(m_scalarBox);
    m_scalarArea = new QScrollArea(scalarGroup);
    m_scalarArea->setObjectName(QStringLiteral("ScalarCheckboxScrollArea"));
    m_scalarArea->setWidgetResizable(true);
    m_scalarArea->setMaximumHeight(150);
    // Made without a parent; setWidget below hands it to the scroll area. RebuildControls later
    // adds one check box per variable to its layout.
    auto *checks = new QWidget;
    m_scalarLayout = new QVBoxLayout(checks);
    m_scalarLayout->setContentsMargins(0, 0, 0, 0);
    m_scalarArea->setWidget(checks);
    // Matches index 0 of the mode box; RebuildControls shows either this area or the scalar box,
    // never both.
    m_scalarArea->hide();
    scalarLayout->addWidget(m_scalarArea);
    panelLayout->addWidget(scalarGroup);

    auto *timeGroup = new QGroupBox(QStringLiteral("Time Variable"), panel);
    auto *timeLayout = new QVBoxLayout(timeGroup);
    m_timeVariableBox = new QComboBox(timeGroup);
    // The index is the value given to SetTimeVariable and read back from GetTimeVariable, so the
    // order must not change alone.
    m_timeVariableBox->addItems(
        {QStringLiteral("Time Index"), QStringLiteral("Time Step"), QStringLiteral("Physical Time")});
    timeLayout->addWidget(m_timeVariableBox);
    panelLayout->addWidget(timeGroup);

    auto *pointsGroup = new QGroupBox(QStringLiteral("Picked Points"), panel);
    auto *pointsLayout = new QVBoxLayout(pointsGroup);
    auto *buttons = new QHBoxLayout;
    m_addButton = new QPushButton(QIcon(QStringLiteral(":/Icons/pick.png")), QStringLiteral("Add Point"), pointsGroup);
    m_removeButton =
        new QPushButton(QIcon(QStringLiteral(":/Icons/Delete.png")), QStringLiteral("Remove"), pointsGroup);
    m_clearButton = new QPushButton(QStringLiteral("Clear All"), pointsGroup);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addWidget(m_clearButton);
    pointsLayout->addLayout(buttons);
    // The four columns match the four cells that RebuildPointsTable writes for each point.
    m_pointsTable = new QTableWidget(0, 4, pointsGroup);
    m_pointsTable->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")});
    m_pointsTable->horizontalHeader()->setStretchLastSection(true);
    m_pointsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most, which lets SlotRemovePointClicked look at the first selected range only.
    m_pointsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pointsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pointsTable->setMinimumHeight(100);
    FitHistoryTableToColumns(*m_pointsTable);
    pointsLayout->addWidget(m_pointsTable);
    panelLayout->addWidget(pointsGroup, 1);

    // The scroll area takes ownership of the panel here. QScrollArea wants the layout in place
    // before this call, or the panel would not show.
    scroll->setWidget(panel);
    // As wide as the panel's buttons, boxes and table need, as a dock's form.
    CDockWidget::KeepFormWidth(scroll);
    m_chart = new CTimeHistoryChart;
    // What is dropped on the chart goes where a drop beside it goes: to the
    // item, through this widget.
    m_chart->setAcceptDrops(false);
    // Both calls are needed, as the viewport is a widget of its own with its own drop setting.
    m_chart->viewport()->setAcceptDrops(false);
    splitter->addWidget(scroll);
    splitter->addWidget(m_chart);
    // QSplitter shares out its real width in this proportion: at 1600 pixels the sides get about
    // 500 and 1100, as far as their minimum widths allow.
    splitter->setSizes({250, 550});
}

// Looked up afresh at each use, because the source or its filter can change between calls. Null
// covers a lost item, an item without sources and a filter of another type, and each caller has to
// check for it.
CTimeHistoryDataFilter *CTimeHistoryWidget::Filter() const
{
    const CAnalyzeItem *item = GetItem();
    if (!item || item->GetDataSourceCount() < 1)
        return nullptr;
    return qobject_cast<CTimeHistoryDataFilter *>(AnalysisFilterById(item->GetDataSourceFilterId(0)));
}

// The position in this list is the row in m_scalarBox: RebuildControls fills the box from it and
// SlotScalarChanged maps the index back through it. Ids that the manager cannot resolve are left
// out, which is why RebuildControls may dereference GetVariable without a test.
QVector<qint64> CTimeHistoryWidget::SimulationVariables(const CTimeHistoryDataFilter &filter) const
{
    QVector<qint64> ids;
    const CVariableManager *variables = CVariableManager::Instance();
    for (const qint64 id : variables->GetVariables(filter.GetSimulationId(), false)) {
        if (variables->GetVariable(id))
            ids.append(id);
    }
    return ids;
}

// Both ids are changed before Refresh, so that the new item's properties and filter do not land in
// a chart still bound to the old one.
void CTimeHistoryWidget::SetItemId(qint64 itemId)
{
    CAnalyzeItemWidget::SetItemId(itemId);
    m_chart->SetItemId(itemId);
    Refresh();
}

void CTimeHistoryWidget::Refresh()
{
    ApplyGraphicsProperties();
}

void CTimeHistoryWidget::ApplyGraphicsProperties()
{
    CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    {
        // Keeps property changes raised during these setters from coming back through
        // SlotAnalyzeItemPropertyParameterChanged. The block must end before FullRefresh is
        // called, which returns at once while the flag is up.
        CHistorySuspend suspend(m_suspended);
        // An item of another type skips the styling but still gets the refresh below.
        if (qobject_cast<CTimeHistoryItem *>(item)) {
            // The fallbacks for theme, formats, locks, legend, grid and line width are repeated in
            // SlotAnalyzeItemPropertyParameterChanged; change them in both places.
            m_chart->SetTheme(int(item->GetPropertyInt(QStringLiteral("Theme"), 0)));
            m_chart->SetTitle(item->GetPropertyString(QStringLiteral("Title"), QStringLiteral("Time History")));
            m_chart->SetXTitle(item->GetPropertyString(QStringLiteral("XLabel"), QStringLiteral("Time")));
            m_chart->SetYTitle(item->GetPropertyString(QStringLiteral("YLabel"), QStringLiteral("Value")));
            m_chart->SetXFormat(int(item->GetPropertyInt(QStringLiteral("XFormat"), 0)),
                                int(item->GetPropertyInt(QStringLiteral("XDigits"), 3)));
            m_chart->SetYFormat(int(item->GetPropertyInt(QStringLiteral("YFormat"), 0)),
                                int(item->GetPropertyInt(QStringLiteral("YDigits"), 3)));
            // An absent lock reads as locked.
            m_chart->SetLockX(item->GetPropertyBool(QStringLiteral("LockX"), true));
            m_chart->SetLockY(item->GetPropertyBool(QStringLiteral("LockY"), true));
            m_chart->SetShowLegend(item->GetPropertyBool(QStringLiteral("ShowLegend"), true));
            m_chart->SetShowGrid(item->GetPropertyBool(QStringLiteral("ShowGrid"), true));
            m_chart->SetLineWidth(int(item->GetPropertyInt(QStringLiteral("LineWidth"), 2)));
        }
    }
    if (item->GetDataSourceCount() > 0)
        FullRefresh();
}

void CTimeHistoryWidget::FullRefresh()
{
    // A rebuild that writes the filter hears of it again: once is enough.
    if (m_suspended)
        return;
    // Controls come first: RebuildControls may pick a first scalar for the filter, and
    // RefreshChart takes the Y label from that choice.
    RebuildControls();
    RebuildPointsTable();
    RefreshChart();
}

// The index is ignored here and in the handlers below, since Filter reads source 0 whatever was
// reported.
void CTimeHistoryWidget::OnDataSourceAdded(qint64)
{
    FullRefresh();
}

void CTimeHistoryWidget::OnDataSourceChanged(qint64)
{
    FullRefresh();
}

void CTimeHistoryWidget::OnSampleDataChanged(qint64)
{
    FullRefresh();
}

void CTimeHistoryWidget::OnDataSourceRemoved(qint64)
{
    ClearAll();
}

// A new count or visibility touches neither the choices in the form nor the picked points, so only
// the chart is refreshed.
void CTimeHistoryWidget::OnSampleCountChanged(qint64, qint64)
{
    RefreshChart();
}

void CTimeHistoryWidget::OnSampleVisibleChanged(qint64, qint64)
{
    RefreshChart();
}

void CTimeHistoryWidget::OnSampleVisibleChanged(qint64, const QVector<qint64> &)
{
    RefreshChart();
}

// Selecting samples elsewhere changes nothing in this widget; this override and the next are
// deliberately without effect on the form and the chart.
void CTimeHistoryWidget::OnSampleSelected(qint64, const QVector<qint64> &, qint64)
{
}

void CTimeHistoryWidget::OnSampleSelectionChanged(qint64, qint64, qint64)
{
}

void CTimeHistoryWidget::ClearAll()
{
    m_chart->ClearCurves();
    m_pointsTable->setRowCount(0);
    {
        // Clearing a filled box emits index -1, which must not be taken for a choice by the user.
        CHistorySuspend suspend(m_suspended);
        m_scalarBox->clear();
    }
    DeleteScalarCheckBoxes();
}

// Can run inside the toggled signal of one of these very boxes, by way of
// SlotScalarCheckboxToggled and RebuildControls. An immediate delete would destroy the sender
// while it is still emitting.
void CTimeHistoryWidget::DeleteScalarCheckBoxes()
{
    for (QCheckBox *box : qAsConst(m_scalarChecks)) {
        // The box lives on until the event loop runs again: hidden, it takes no room beside its
        // successor, and disconnected, it cannot call the slot any more.
        box->hide();
        box->disconnect(this);
        box->deleteLater();
    }
    m_scalarChecks.clear();
}

// Not a pure read: it may give the filter its first scalar and always stores the row when there
// are variables.
void CTimeHistoryWidget::RebuildControls()
{
    CTimeHistoryDataFilter *filter = Filter();
    if (!filter)
        return;
    // Held to the end of the method. Refilling the boxes fires their change slots, and the filter
    // writes below can be announced back to this widget, which would start a FullRefresh inside
    // this one.
    CHistorySuspend suspend(m_suspended);
    m_plotModeBox->setCurrentIndex(filter->GetPlotMode());

    const QVector<qint64> variables = SimulationVariables(*filter);
    const CVariableManager *manager = CVariableManager::Instance();
    m_scalarBox->clear();
    for (const qint64 id : variables)
        m_scalarBox->addItem(manager->GetVariable(id)->GetName());
    // For variables {7, 9, 12} and a selected id of 9 this gives row 1. An id not in the list
    // gives -1, which max lifts to row 0.
    int current = std::max(0, int(variables.indexOf(filter->GetSelectedScalar())));
    // An id below 1 counts as nothing chosen yet. The first variable is then chosen, and its name
    // goes to the chart and to the item's YLabel so that the two agree.
    if (filter->GetSelectedScalar() < 1 && !variables.isEmpty()) {
        filter->SetSelectedScalar(variables.first());
        const QString name = manager->GetVariable(variables.first())->GetName();
        m_chart->SetYTitle(name);
        if (CAnalyzeItem *item = GetItem())
            item->SetPropertyValue(QStringLiteral("YLabel"), name);
        current = 0;
    }
    m_scalarBox->setCurrentIndex(variables.isEmpty() ? -1 : current);
    // The property counts from 1 while the box counts from 0: row 1 is stored as 2.
    // SlotScalarChanged follows the same rule.
    if (!variables.isEmpty())
        filter->SetPropertyInt(QStringLiteral("SelectedScalar"), current + 1);

    DeleteScalarCheckBoxes();
    const QVector<qint64> &selected = filter->GetScalars();
    for (const qint64 id : variables) {
        auto *box = new QCheckBox(manager->GetVariable(id)->GetName());
        // Carries the variable id to SlotScalarCheckboxToggled, so the slot does not depend on the
        // box's position or text.
        box->setProperty("VariableId", id);
        const bool checked = selected.contains(id);
        box->setChecked(checked);
        // At most two scalars: with {7, 9} selected, the box for 12 is disabled, while 7 and 9
        // stay enabled so that one can be given up.
        box->setEnabled(checked || selected.size() < 2);
        // Connected after setChecked, so the initial state is not reported as a click.
        connect(box, &QCheckBox::toggled, this, &CTimeHistoryWidget::SlotScalarCheckboxToggled);
        m_scalarLayout->addWidget(box);
        m_scalarChecks.append(box);
    }
    const bool multiple = filter->GetPlotMode() == 1;
    m_scalarBox->setVisible(!multiple);
    m_scalarArea->setVisible(multiple);
    m_timeVariableBox->setCurrentIndex(filter->GetTimeVariable());
}

void CTimeHistoryWidget::RebuildPointsTable()
{
    const CTimeHistoryDataFilter *filter = Filter();
    if (!filter) {
        m_pointsTable->setRowCount(0);
        FitHistoryTableToColumns(*m_pointsTable);
        // Enabled even though there is no filter; SlotAddPointClicked then returns without doing
        // anything.
        m_addButton->setEnabled(true);
        return;
    }
    const QVector<DVector3D> &points = filter->GetPoints();
    // Row r shows point r from here on; SlotRemovePointClicked relies on this when it passes a row
    // as a point index.
    m_pointsTable->setRowCount(points.size());
    for (int row = 0; row < points.size(); ++row) {
        const DVector3D &p = points.at(row);
        // Numbered from 1 for the reader, with coordinates cut to four decimals by rounding:
        // 1.23456 shows as 1.2346. The filter keeps the full value.
        const QStringList cells{QString::number(row + 1), QString::number(p.x, 'f', 4),
                                QString::number(p.y, 'f', 4), QString::number(p.z, 'f', 4)};
        // The colour of the series with the same index, brightened so that the cell text stays
        // readable on it.
        const QColor background = filter->GetSeriesColor(row).lighter(180);
        for (int column = 0; column < cells.size(); ++column) {
            auto *cell = new QTableWidgetItem(cells.at(column));
            cell->setBackground(background);
            // The table takes ownership and deletes the item that was in this cell before.
            m_pointsTable->setItem(row, column, cell);
        }
    }
    FitHistoryTableToColumns(*m_pointsTable);
    // In mode 1 a single point is the limit, so the button goes off as soon as there is one.
    // SlotAddPointClicked repeats the test.
    m_addButton->setEnabled(!(filter->GetPlotMode() == 1 && !points.isEmpty()));
}

void CTimeHistoryWidget::RefreshChart()
{
    CTimeHistoryDataFilter *filter = Filter();
    // Comes before the null check, so the chart is also told when there is no filter left.
    m_chart->SetDataFilter(filter);
    CAnalyzeItem *item = GetItem();
    if (!filter || !item)
        return;
    const QString timeName = filter->GetTimeVariableName();
    // Written only on a difference, to raise no needless change signal. The signal that does come
    // back is harmless, since SlotAnalyzeItemPropertyParameterChanged has no branch for XLabel or
    // YLabel.
    if (item->GetPropertyString(QStringLiteral("XLabel"), QStringLiteral("Physical Time")) != timeName)
        item->SetPropertyValue(QStringLiteral("XLabel"), timeName);
    if (const IVariable *variable = HistoryWidgetVariable(filter->GetSelectedScalar())) {
        if (item->GetPropertyString(QStringLiteral("YLabel"), QStringLiteral("Value")) != variable->GetName())
            item->SetPropertyValue(QStringLiteral("YLabel"), variable->GetName());
    }
    if (item->GetDataSourceCount() < 1)
        return;
    const QVector<qint64> columns = HistoryWidgetColumns(*filter);
    // A source without a list 0 yields an empty one here, so the first real columns count as a
    // change.
    if (columns != item->GetDataSource(0).GetIdLists().value(0)) {
        // Stored before it is announced: a listener that answers by refreshing this widget finds
        // the lists equal, and the round ends there.
        item->GetDataSourceRef(0).SetIdList(columns, 0);
        item->EmitDataSourceDataIdChanged(0);
    }
}

void CTimeHistoryWidget::SlotCustomContextMenuRequested(const QPoint &)
{
}

void CTimeHistoryWidget::SlotAnalyzeItemPropertyParameterChanged(qint64 itemId, const QString &key,
                                                                 const QString &parameter)
{
    // Applies one changed value without a full rebuild. Changes made while the widget itself is
    // writing are skipped, as are parameters of a property other than its value.
    if (itemId != GetItemId() || m_suspended || parameter != QLatin1String("Value"))
        return;
    const CAnalyzeItem *item = GetItem();
    if (!item)
        return;
    if (key == QLatin1String("Theme")) {
        m_chart->SetTheme(int(item->GetPropertyInt(key, 0)));
    } else if (key == QLatin1String("XFormat") || key == QLatin1String("XDigits")) {
        // Format and digits go to the chart in one call, so a change to either reads both.
        m_chart->SetXFormat(int(item->GetPropertyInt(QStringLiteral("XFormat"), 0)),
                            int(item->GetPropertyInt(QStringLiteral("XDigits"), 3)));
    } else if (key == QLatin1String("YFormat") || key == QLatin1String("YDigits")) {
        m_chart->SetYFormat(int(item->GetPropertyInt(QStringLiteral("YFormat"), 0)),
                            int(item->GetPropertyInt(QStringLiteral("YDigits"), 3)));
    } else if (key == QLatin1String("XMin") || key == QLatin1String("XMax") || key == QLatin1String("YMin")
               || key == QLatin1String("YMax")) {
        // The chart fetches the limits itself, so one call serves all four keys.
        m_chart->ApplyStoredRanges();
    } else if (key == QLatin1String("LockX")) {
        m_chart->SetLockX(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("LockY")) {
        m_chart->SetLockY(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("ShowLegend")) {
        m_chart->SetShowLegend(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("ShowGrid")) {
        m_chart->SetShowGrid(item->GetPropertyBool(key, true));
    } else if (key == QLatin1String("LineWidth")) {
        m_chart->SetLineWidth(int(item->GetPropertyInt(key, 2)));
    }
}

void CTimeHistoryWidget::SlotDataSourcePropertyParameterChanged(qint64 itemId, qint64, const QString &,
                                                                const QString &)
{
    // No test of m_suspended is needed, as FullRefresh makes it.
    if (itemId == GetItemId())
        FullRefresh();
}

void CTimeHistoryWidget::SlotAddPointClicked()
{
    CTimeHistoryDataFilter *filter = Filter();
    if (!filter || (filter->GetPlotMode() == 1 && !filter->GetPoints().isEmpty()))
        return;
    // No guard is held here, unlike in the other point slots: a change that the filter announces
    // during the call has to reach FullRefresh, because nothing is rebuilt afterwards.
    filter->OnPropertyButtonClicked(QStringLiteral("AddPoint"));
}

void CTimeHistoryWidget::SlotRemovePointClicked()
{
    CTimeHistoryDataFilter *filter = Filter();
    const QList<QTableWidgetSelectionRange> ranges = m_pointsTable->selectedRanges();
    if (!filter || ranges.isEmpty())
        return;
    {
        // Without the guard a notification from RemovePoint would rebuild everything; the table
        // and chart are refreshed once below instead.
        CHistorySuspend suspend(m_suspended);
        filter->RemovePoint(ranges.first().topRow());
    }
    RebuildPointsTable();
    RefreshChart();
}

void CTimeHistoryWidget::SlotClearPointsClicked()
{
    CTimeHistoryDataFilter *filter = Filter();
    if (!filter)
        return;
    {
        // Same pattern as in SlotRemovePointClicked: change quietly, then refresh what depends on
        // points.
        CHistorySuspend suspend(m_suspended);
        filter->ClearPoints();
    }
    RebuildPointsTable();
    RefreshChart();
}

void CTimeHistoryWidget::SlotPlotModeChanged(int index)
{
    // A raised flag means RebuildControls is setting the index, not the user.
    CTimeHistoryDataFilter *filter = m_suspended ? nullptr : Filter();
    if (!filter)
        return;
    {
        CHistorySuspend suspend(m_suspended);
        filter->SetPlotMode(index);
        if (index == 1) {
            // Keeps only point 0. Going from the back leaves the remaining indices valid: four
            // points lose 3, 2 and 1. The signed counter starts at -1 for an empty list, so the
            // loop does not run.
            for (qint64 point = filter->GetPoints().size() - 1; point > 0; --point)
                filter->RemovePoint(point);
        }
    }
    // Needed besides the other two, since the mode decides whether the scalar box or the check
    // boxes are shown.
    RebuildControls();
    RebuildPointsTable();
    RefreshChart();
}

void CTimeHistoryWidget::SlotScalarChanged(int index)
{
    CTimeHistoryDataFilter *filter = m_suspended ? nullptr : Filter();
    if (!filter)
        return;
    const QVector<qint64> variables = SimulationVariables(*filter);
    // The list is read anew and may be shorter than when the box was filled; -1 comes from a box
    // without a choice.
    if (index < 0 || index >= variables.size())
        return;
    {
        CHistorySuspend suspend(m_suspended);
        // Id and row number must be set together: for variables {7, 9, 12}, index 2 stores id 12
        // and property 3.
        filter->SetSelectedScalar(variables.at(index));
        filter->SetPropertyInt(QStringLiteral("SelectedScalar"), index + 1);
    }
    // The chart gets the name directly, because the YLabel that RefreshChart writes is not passed
    // on by the property slot.
    if (const IVariable *variable = HistoryWidgetVariable(variables.at(index)))
        m_chart->SetYTitle(variable->GetName());
    RefreshChart();
    CAnalyzeItem *item = GetItem();
    // Sent even when the column ids stayed the same, a case in which RefreshChart keeps silent.
    if (item && item->GetDataSourceCount() > 0)
        item->EmitDataSourceDataIdChanged(0);
}

void CTimeHistoryWidget::SlotScalarCheckboxToggled(bool checked)
{
    // Null when the slot is called other than by a check box's signal; the call is then ignored.
    auto *box = qobject_cast<QCheckBox *>(sender());
    CTimeHistoryDataFilter *filter = m_suspended || !box ? nullptr : Filter();
    if (!filter)
        return;
    const qint64 id = box->property("VariableId").toLongLong();
    if (checked && filter->GetScalars().size() >= 2) {
        // Taking the tick back emits toggled again, and the guard makes that inner call return at
        // once.
        CHistorySuspend suspend(m_suspended);
        box->setChecked(false);
        return;
    }
    {
        CHistorySuspend suspend(m_suspended);
        if (checked)
            filter->AddScalar(id);
        else
            filter->RemoveScalar(id);
    }
    // Replaces all check boxes, the sender included, so box must not be used after this. The
    // rebuild also enables or disables the others to suit the new count.
    RebuildControls();
    RefreshChart();
}

void CTimeHistoryWidget::SlotTimeVariableChanged(int index)
{
    CTimeHistoryDataFilter *filter = m_suspended ? nullptr : Filter();
    if (!filter)
        return;
    {
        CHistorySuspend suspend(m_suspended);
        filter->SetTimeVariable(index);
    }
    // Also brings the item's XLabel in line with the new time variable's name.
    RefreshChart();
}

void CTimeHistoryWidget::SlotPointTableSelectionChanged()
{
    m_removeButton->setEnabled(!m_pointsTable->selectedRanges().isEmpty());
}

// Has to be called before a widget for this item type is asked for.
void RegisterTimeHistoryWidgetMaker()
{
    SetAnalyzeItemWidgetMaker(AnalyzeItem_TimeHistory, [](CAnalyzeItem *item, int) -> CAnalyzeItemWidget * {
        // Created without a parent, so whoever asks for the widget must place it or delete it.
        return item ? new CTimeHistoryWidget(item->GetId()) : nullptr;
    });
}
