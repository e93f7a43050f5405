// The time-history filter's construction, property sheet, series, editing,
// picks, markers and saved bytes.

#include "analysis/filters/timehistorydatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "analysis/seriescolors.h"
#include "core/dataproperty.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>

#include <algorithm>

namespace
{
const QString kHistorySource = QStringLiteral("Data Source");
const QString kHistoryPlot = QStringLiteral("Plot Settings");
const QString kHistoryPoints = QStringLiteral("Points");
const QString kHistoryValue = QStringLiteral("Value");
// This name and the ones below are keys: the sheet is built with them, and the change and click
// handlers compare against them, so both sides have to use the same constant.
const QString kHistoryPlotMode = QStringLiteral("PlotMode");
const QString kHistorySelectedScalar = QStringLiteral("SelectedScalar");
const QString kHistoryTimeVariable = QStringLiteral("TimeVariable");
const QString kHistoryPointCount = QStringLiteral("PointCount");
const QString kHistoryTimeInfo = QStringLiteral("TimeInfo");
const QString kHistoryAddPoint = QStringLiteral("AddPoint");
const QString kHistoryClearPoints = QStringLiteral("ClearPoints");
// The made-up columns have negative ids to keep them apart from variable ids, which count as valid
// here from 1 upwards.
constexpr qint64 kHistoryTimeColumn = -100;
constexpr qint64 kHistoryPointIndexColumn = -101;
constexpr qint64 kHistorySeriesIndexColumn = -102;
// Series columns count down from here. With one series per point, each point takes a step of 1000,
// so the third point is -12000; with one series per scalar, each scalar takes a step of 1, so the
// second scalar is -10001.
constexpr qint64 kHistorySeriesBase = -10000;
constexpr int kHistoryMaxScalars = 2;
// Points or scalars one file may list; far beyond any real pick list.
constexpr qint64 kHistoryMaxStoredPoints = 1000000;

QVector<qint64> HistoryVariables(qint64 simulationId)
{
    // The scalar choice stores a position in this list, not an id. Code that fills the choice and
    // code that reads it back both have to take the list from here, or the positions would not
    // match.
    return CVariableManager::Instance()->GetVariables(simulationId, false);
}

bool HistoryVariableExists(qint64 variableId)
{
    return variableId != -1 && CVariableManager::Instance()->GetVariable(variableId) != nullptr;
}
} // namespace

// ---- Construction ---------------------------------------------------------------

CTimeHistoryDataFilter::CTimeHistoryDataFilter(qint64 selectableId, bool registerFilter)
    : CDataFilter(DataFilter_TimeHistory, -1, false)
{
    // The order of the steps below matters: the ids have to be set before FillTimes looks up the
    // simulation, and the times and the source id before BuildInfoProperties writes them into the
    // sheet as text. Registration comes last, when the filter is complete. An unknown selectable
    // skips the times and the source set-up but still gives a filter with a sheet.
    const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId);
    if (selectable) {
        SetViewerId(selectable->GetViewerId());
        SetSimulationId(selectable->GetSimulationId());
        SetItemId(selectable->GetItemId());
    }
    m_sourceSelectableId = selectableId;
    if (selectable)
        FillTimes();
    CTimeHistoryDataFilter::BuildInfoProperties();
    Connect();
    if (selectable)
        SetUpSource();
    if (registerFilter) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CTimeHistoryDataFilter::CTimeHistoryDataFilter(qint64 simulationId, qint64 viewerId)
    : CDataFilter(DataFilter_TimeHistory, simulationId, false)
{
    SetSimulationId(simulationId);
    SetViewerId(viewerId);
    // The saved sheet only refills properties that exist, so they are made
    // here; Load brings back their values.
    CTimeHistoryDataFilter::BuildInfoProperties();
    Connect();
    if (IDataFilterRegistry *registry = GetDataFilterRegistry())
        registry->AddDataFilter(this);
}

CTimeHistoryDataFilter::~CTimeHistoryDataFilter()
{
    // The manager has to let go of the markers while they still exist: m_markers is destroyed only
    // after this body has run.
    if (m_markers)
        CDrawableManager::Instance()->RemoveDrawable(m_markers.get());
}

void CTimeHistoryDataFilter::Connect()
{
    // Passing this as the context object ties each connection to the filter's lifetime, the
    // lambdas included, so no signal reaches it once it is destroyed.
    CSimulationManager *simulations = CSimulationManager::Instance();
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            [this](qlonglong viewerId, qlonglong simulationId) { SlotSimulationTimeChanged(viewerId, simulationId); });
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            [this](qlonglong simulationId) { SlotSimulationNameChanged(simulationId); });
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted, this,
            &CTimeHistoryDataFilter::SlotSelectableDeleted);
}

void CTimeHistoryDataFilter::FillTimes()
{
    // Cleared before the lookup, so a simulation that is not open leaves an empty list and not the
    // times of an earlier call. The sample count comes from this list: a caller that changes it
    // has to run ResetSamples afterwards.
    m_times.clear();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return;
    const qint64 steps = simulation->GetTimeStepCount();
    m_times.reserve(int(steps));
    // Steps count from 1 and the list from 0: with three steps, m_times 0 to 2 hold the times of
    // steps 1 to 3.
    for (qint64 i = 1; i <= steps; ++i)
        m_times.append(simulation->GetTimeAtStep(double(i)));
}

bool CTimeHistoryDataFilter::SupportsVisibility() const
{
    return true;
}

// ---- Property sheet -------------------------------------------------------------

QString CTimeHistoryDataFilter::TimeInfoText() const
{
    if (m_times.isEmpty())
        return QStringLiteral("No transient data");
    return QStringLiteral("%1 time steps").arg(m_times.size());
}

QString CTimeHistoryDataFilter::SurfaceText() const
{
    const ISelectable *selectable =
        m_sourceSelectableId == -1 ? nullptr
                                   : CSelectableManager::Instance()->GetSelectable(-1, -1, m_sourceSelectableId);
    if (!selectable)
        return QString();
    const QString first = selectable->GetColumnText(0);
    const QString second = selectable->GetColumnText(1);
    // Avoids a dangling " - " when the selectable has no text in its second column.
    if (second.isEmpty())
        return first;
    return QStringLiteral("%1 - %2").arg(first, second);
}

QStringList CTimeHistoryDataFilter::ScalarChoices(const QVector<qint64> &variables) const
{
    // The prompt takes position 0, so variable k of the list sits at position k + 1.
    // RefreshPropertyChoices adds this 1 and OnPropertyParameterChanged takes it off again.
    QStringList choices{QStringLiteral("-- Select Scalar --")};
    for (qint64 id : variables)
        choices.append(GetVariableName(id));
    return choices;
}

void CTimeHistoryDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    AddCategory(kHistorySource, QStringLiteral(":/Icons/surface.png"));
    SetProperty(CDataProperty::CreateText(kHistorySource, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateText(kHistorySource, QStringLiteral("SurfaceName"), QStringLiteral("Surface"),
                                          true, QStringLiteral("Not Set"), SurfaceText(), 0));
    SetProperty(CDataProperty::CreateText(kHistorySource, kHistoryTimeInfo, QStringLiteral("Time Data"), true,
                                          QString(), TimeInfoText(), 0));
    AddCategory(kHistoryPlot, QStringLiteral(":/Icons/scatter.png"));
    SetProperty(CDataProperty::CreateChoice(kHistoryPlot, kHistoryPlotMode, QStringLiteral("Plot Mode"),
                                            {QStringLiteral("Multiple Surface Points - One Scalar"),
                                             QStringLiteral("One Surface Point - Multiple Scalars")},
                                            QStringLiteral("0")));
    SetProperty(CDataProperty::CreateChoice(kHistoryPlot, kHistorySelectedScalar, QStringLiteral("Scalar Variable"),
                                            ScalarChoices(HistoryVariables(GetSimulationId())),
                                            QStringLiteral("0")));
    // The positions are the values of m_timeVariable: 0 index, 1 time step, 2 physical time. The
    // preset 2 agrees with the fallback used when the property is read and with the one in Load.
    SetProperty(CDataProperty::CreateChoice(
        kHistoryPlot, kHistoryTimeVariable, QStringLiteral("Time Variable"),
        {QStringLiteral("Time Index"), QStringLiteral("Time Step"), QStringLiteral("Physical Time")},
        QStringLiteral("2")));
    AddCategory(kHistoryPoints, QStringLiteral(":/Icons/pick.png"));
    SetProperty(CDataProperty::CreateButton(kHistoryPoints, kHistoryAddPoint, QStringLiteral("Add Point"),
                                            QStringLiteral(":/Icons/pick.png")));
    SetProperty(CDataProperty::CreateButton(kHistoryPoints, kHistoryClearPoints, QStringLiteral("Clear All Points"),
                                            QStringLiteral(":/Icons/Delete.png")));
    SetProperty(CDataProperty::CreateText(kHistoryPoints, kHistoryPointCount, QStringLiteral("Point Count"), true,
                                          QStringLiteral("0"), QStringLiteral("0"), 0));
}

void CTimeHistoryDataFilter::RefreshPropertyChoices()
{
    if (IndexOfProperty(kHistorySelectedScalar) < 0)
        return;
    const QVector<qint64> variables = HistoryVariables(GetSimulationId());
    // The position is -1 when the selected variable is not in the list, which becomes 0 below and
    // shows the prompt. With variables 11, 12, 15 and 12 selected, the position is 1 and the
    // choice is set to 2.
    const int position = variables.indexOf(m_selectedScalar);
    const CDataProperty &old = GetPropertyConst(kHistorySelectedScalar);
    // Category and text are copied out first, because old refers into the sheet and SetProperty
    // below stores a new property under the same name.
    const QString category = old.GetString(QStringLiteral("Category"), kHistoryPlot);
    const QString text = old.GetString(QStringLiteral("Text"), QStringLiteral("Scalar Variable"));
    SetProperty(CDataProperty::CreateChoice(category, kHistorySelectedScalar, text, ScalarChoices(variables),
                                            QString::number(position + 1)));
}

void CTimeHistoryDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    if (parameter == kHistoryValue) {
        if (name == kHistoryPlotMode) {
            // The member is a copy of the property, and the series and column code reads only the
            // member. It therefore has to be updated before the reset and the signal make readers
            // ask again.
            m_plotMode = int(GetPropertyInt(kHistoryPlotMode, 0));
            ResetSamples();
            emit SignalSampleDataChanged(GetId());
        } else if (name == kHistoryTimeVariable) {
            m_timeVariable = int(GetPropertyInt(kHistoryTimeVariable, 2));
            // No ResetSamples here: another time variable changes the x values but not the number
            // of samples, so the flags and the selection stay valid.
            emit SignalSampleDataChanged(GetId());
        } else if (name == kHistorySelectedScalar) {
            // Position 0 is the prompt and gives -1, which fails the test below and leaves the
            // selected scalar as it was. Position 2 gives 1, the second variable.
            const qint64 k = GetPropertyInt(kHistorySelectedScalar, 0) - 1;
            const QVector<qint64> variables = HistoryVariables(GetSimulationId());
            if (k >= 0 && k < variables.size()) {
                m_selectedScalar = variables.at(int(k));
                ResetSamples();
                emit SignalSampleDataChanged(GetId());
            }
        }
    }
    // Handled changes are passed on as well, after the members are up to date.
    CDataFilter::OnPropertyParameterChanged(name, parameter);
}

void CTimeHistoryDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name == kHistoryAddPoint) {
        // Armed before the request, because PointPicked ignores a point that arrives while this
        // flag is off.
        m_pickingArmed = true;
        RequestPick(kHistoryAddPoint, -1);
    } else if (name == kHistoryClearPoints) {
        ClearPoints();
    } else {
        CDataFilter::OnPropertyButtonClicked(name);
    }
}

void CTimeHistoryDataFilter::EndPicking()
{
    m_pickingArmed = false;
    CancelPick();
}

void CTimeHistoryDataFilter::PointPicked(DVector3D point, IVector3D)
{
    if (!m_pickingArmed)
        return;
    // In this mode the series are several scalars at one point, so a further point is not taken
    // and the picking ends.
    if (m_plotMode == 1 && !m_points.isEmpty()) {
        EndPicking();
        return;
    }
    const ISelectable *source =
        m_sourceSelectableId == -1 ? nullptr
                                   : CSelectableManager::Instance()->GetSelectable(-1, -1, m_sourceSelectableId);
    if (source) {
        DVector3D lower;
        DVector3D upper;
        source->GetBoundingBoxMin(lower);
        source->GetBoundingBoxMax(upper);
        // The tolerance is 1% of the longest side of the box. For a flat surface of 2 by 1 by 0 it
        // is 0.02 in each direction, so a pick that is slightly off the plane through rounding
        // still counts, though the box has no thickness.
        const double margin =
            0.01 * std::max({upper.x - lower.x, upper.y - lower.y, upper.z - lower.z});
        // A pick beside the source returns without EndPicking: the filter stays armed and the next
        // pick gets its chance.
        if (point.x < lower.x - margin || point.x > upper.x + margin || point.y < lower.y - margin
            || point.y > upper.y + margin || point.z < lower.z - margin || point.z > upper.z + margin)
            return;
    }
    AddPoint(point);
    EndPicking();
}

// ---- Series ---------------------------------------------------------------------

qint64 CTimeHistoryDataFilter::GetSeriesCount() const
{
    // Scalars alone make no series, since there is no place to read them at.
    if (m_points.isEmpty())
        return 0;
    // In mode 1 each scalar is a series at the first point; in mode 0 each point is a series of
    // the selected scalar.
    return m_plotMode == 1 ? m_scalars.size() : m_points.size();
}

QColor CTimeHistoryDataFilter::GetSeriesColor(qint64 series) const
{
    return SeriesColor(series);
}

QString CTimeHistoryDataFilter::GetSeriesName(qint64 series) const
{
    if (m_plotMode == 1) {
        if (series < 0 || series >= m_scalars.size())
            return QString();
        const qint64 id = m_scalars.at(int(series));
        // A scalar whose variable is gone keeps its series under a numbered name, so the series
        // count and the names still match.
        return HistoryVariableExists(id) ? GetVariableName(id) : QStringLiteral("Scalar %1").arg(series);
    }
    if (series < 0 || series >= m_points.size())
        return QString();
    const DVector3D &p = m_points.at(int(series));
    // Points are numbered from 1 for the user and from 0 in the code: series 0 at (0.5, 1, 0)
    // reads "Point 1 (0.500, 1.000, 0.000)".
    return QStringLiteral("Point %1 (%2, %3, %4)")
        .arg(series + 1)
        .arg(p.x, 0, 'f', 3)
        .arg(p.y, 0, 'f', 3)
        .arg(p.z, 0, 'f', 3);
}

void CTimeHistoryDataFilter::GetSeriesData(qint64 series, QVector<double> &x, QVector<double> &y) const
{
    x.clear();
    y.clear();
    if (series < 0 || series >= GetSeriesCount() || m_times.isEmpty())
        return;
    qint64 variable = m_selectedScalar;
    // With no scalar chosen yet, the first variable of the simulation is plotted. In mode 1 this
    // pick is overwritten below by the scalar of the series.
    if (variable < 1) {
        const QVector<qint64> variables = HistoryVariables(GetSimulationId());
        if (!variables.isEmpty())
            variable = variables.first();
    }
    qint64 point = series;
    if (m_plotMode == 1) {
        variable = m_scalars.at(int(series));
        point = 0;
    }
    x.reserve(m_times.size());
    y.reserve(m_times.size());
    for (int t = 0; t < m_times.size(); ++t) {
        x.append(GetTimeValue(t));
        // A time without a value still gets an entry, so x and y have the same length and y at t
        // belongs to x at t.
        if (point >= m_points.size() || variable < 1)
            y.append(kDataFilterNoValue);
        else
            y.append(GetPointValue(point, variable, m_times.at(t)));
    }
}

QString CTimeHistoryDataFilter::GetTimeVariableName() const
{
    switch (m_timeVariable) {
    case 0:
        return QStringLiteral("Time Index");
    case 1:
        return QStringLiteral("Time Step");
    // Any number other than 0 and 1 counts as physical time, here and in GetTimeValue. Load takes
    // the stored number as it is, so both have to treat unknown ones alike.
    default:
        return QStringLiteral("Physical Time");
    }
}

double CTimeHistoryDataFilter::GetTimeValue(qint64 t) const
{
    if (t < 0 || t >= m_times.size())
        return kDataFilterNoValue;
    const double x = m_times.at(int(t));
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // Step and time code come from the simulation; when it is not open, the stored physical time
    // is the answer whatever the time variable is.
    if (!simulation)
        return x;
    switch (m_timeVariable) {
    case 0:
        return simulation->GetStepAtTime(x);
    case 1:
        return simulation->GetTimeCodeAtTime(x);
    default:
        // The stored times are the physical times.
        return x;
    }
}

// ---- Editing --------------------------------------------------------------------

void CTimeHistoryDataFilter::AddScalar(qint64 variableId)
{
    // A duplicate or a scalar beyond the limit is ignored without a signal. The position in this
    // list is also the series number and part of the column id, so new scalars go to the end.
    if (m_scalars.contains(variableId) || m_scalars.size() >= kHistoryMaxScalars)
        return;
    m_scalars.append(variableId);
    ResetSamples();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::RemoveScalar(qint64 variableId)
{
    if (!m_scalars.contains(variableId))
        return;
    m_scalars.removeAll(variableId);
    ResetSamples();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::SetSelectedScalar(qint64 variableId)
{
    // The id is not checked here. One below 1 gives no value in GetValue, and one without a
    // variable falls back to the name "Value" in GetColumnName.
    m_selectedScalar = variableId;
    ResetSamples();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::SetPlotMode(int mode)
{
    if (mode == m_plotMode)
        return;
    // The member is set before the property, so a change handler that reads the property back
    // finds the two equal.
    m_plotMode = mode;
    SetPropertyInt(kHistoryPlotMode, mode);
    ResetSamples();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::SetTimeVariable(int mode)
{
    if (mode == m_timeVariable)
        return;
    m_timeVariable = mode;
    SetPropertyInt(kHistoryTimeVariable, mode);
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::AddPoint(const DVector3D &point)
{
    m_points.append(point);
    // m_locations runs parallel to m_points: entry k is where point k was found on the source.
    // Each change to one list has to be made to the other.
    m_locations.append(LocateAny(point));
    SetPropertyValue(kHistoryPointCount, QString::number(m_points.size()));
    ResetSamples();
    UpdateMarkers();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::RemovePoint(qint64 index)
{
    if (index < 0 || index >= m_points.size())
        return;
    // Later points move down by one, and their series numbers and column ids with them: after
    // point 0 is removed, the point that was column -11000 is column -10000.
    m_points.remove(int(index));
    if (index < m_locations.size())
        m_locations.remove(int(index));
    SetPropertyValue(kHistoryPointCount, QString::number(m_points.size()));
    ResetSamples();
    UpdateMarkers();
    emit SignalSampleDataChanged(GetId());
}

void CTimeHistoryDataFilter::ClearPoints()
{
    m_points.clear();
    m_locations.clear();
    SetPropertyValue(kHistoryPointCount, QString());
    ResetSamples();
    UpdateMarkers();
    emit SignalSampleDataChanged(GetId());
}

// ---- Samples and columns --------------------------------------------------------

void CTimeHistoryDataFilter::ResetSamples()
{
    // One sample per stored time. Filling with an explicit size also resizes the flags, so a total
    // of 0 empties them. Each sample is kept again and the selection is lost, which makes this the
    // step to run when the times, the points or the scalars have changed.
    const qint64 total = m_times.size();
    SetTotalSamples(total);
    RemainingFlags().fill(true, int(total));
    SelectedFlags().fill(false, int(total));
    KeptSamples().clear();
    SetPropertyInt(QStringLiteral("TotalSamples"), total);
    RecountSamples(-1, true);
}

void CTimeHistoryDataFilter::RecountSamples(qint64 limit, bool notify)
{
    SFilterSteps steps;
    // Range filters are left out of the recount for this kind of filter.
    steps.applyRanges = false;
    FilterSamples(limit, notify, steps);
}

QVector<qint64> CTimeHistoryDataFilter::GetColumnIds() const
{
    // Two scalars in mode 1 give -100, -10000, -10001 and the filter type; three points in mode 0
    // give -100, -10000, -11000, -12000 and the filter type. GetColumnName and GetValue take these
    // ids apart again, so the steps of 1 and 1000 have to stay the same in all three.
    QVector<qint64> ids{kHistoryTimeColumn};
    if (!m_points.isEmpty()) {
        if (m_plotMode == 1) {
            for (int i = 0; i < m_scalars.size(); ++i)
                ids.append(kHistorySeriesBase - i);
        } else {
            for (int p = 0; p < m_points.size(); ++p)
                ids.append(kHistorySeriesBase - 1000 * qint64(p));
        }
    }
    ids.append(DataFilterColumn::FilterType);
    return ids;
}

bool CTimeHistoryDataFilter::IsNumericColumn(qint64) const
{
    return true;
}

QString CTimeHistoryDataFilter::GetColumnName(qint64 column) const
{
    if (column == kHistoryTimeColumn)
        return QStringLiteral("Time");
    if (column == DataFilterColumn::FilterType)
        return QStringLiteral("Filter Type");
    if (column == kHistoryPointIndexColumn)
        return QStringLiteral("Point Index");
    if (column == kHistorySeriesIndexColumn)
        return QStringLiteral("Series Index");
    // The fixed ids are dealt with above, so what is left over the series base is taken as a
    // variable id. This test also keeps the distance computed below from being negative.
    if (column > kHistorySeriesBase)
        return GetVariableName(column);
    // The distance from the base splits into point and scalar: -12000 gives 2000, so p = 2 and i =
    // 0; -10001 gives 1, so p = 0 and i = 1.
    const qint64 p = (kHistorySeriesBase - column) / 1000;
    const qint64 i = (kHistorySeriesBase - column) % 1000;
    if (m_plotMode == 1) {
        if (i >= m_scalars.size())
            return QStringLiteral("Data Point %1").arg(p + 1);
        const qint64 id = m_scalars.at(int(i));
        const QString name = HistoryVariableExists(id) ? GetVariableName(id) : QStringLiteral("Scalar %1").arg(i);
        // The number is fixed because the scalars of this mode are read at the first point.
        return QStringLiteral("%1 Point %2").arg(name).arg(1);
    }
    const QString name =
        HistoryVariableExists(m_selectedScalar) ? GetVariableName(m_selectedScalar) : QStringLiteral("Value");
    return QStringLiteral("%1 Point %2").arg(name).arg(p + 1);
}

QIcon CTimeHistoryDataFilter::GetColumnIcon(qint64 column) const
{
    if (column == kHistoryTimeColumn)
        return QIcon(QStringLiteral(":/Icons/time.png"));
    if (column == DataFilterColumn::FilterType)
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    return QIcon(QStringLiteral(":/Icons/nodes.png"));
}

QVector<double> CTimeHistoryDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                               bool onlyRemaining) const
{
    QVector<double> values;
    // The range is cut to the existing samples, so the result can be shorter than the range asked
    // for, and is empty when the two do not meet.
    const qint64 first = std::max<qint64>(range.x(), 0);
    const qint64 last = std::min<qint64>(range.y(), GetTotalSamples() - 1);
    for (qint64 s = first; s <= last; ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        values.append(GetValue(s, column));
    }
    return values;
}

double CTimeHistoryDataFilter::GetValue(qint64 sample, qint64 column) const
{
    // Answered before the sample is checked, since the type is the same for each sample, even one
    // out of range.
    if (column == DataFilterColumn::FilterType)
        return double(GetType());
    if (sample < 0 || sample >= GetTotalSamples() || m_times.isEmpty())
        return kDataFilterNoValue;
    if (column == kHistoryTimeColumn)
        return GetTimeValue(sample);
    if (column == kHistoryPointIndexColumn || column == kHistorySeriesIndexColumn)
        return 0.0;
    if (column > kHistorySeriesBase)
        return kDataFilterNoValue;
    const qint64 p = (kHistorySeriesBase - column) / 1000;
    const qint64 i = (kHistorySeriesBase - column) % 1000;
    // The sample total follows m_times only when ResetSamples runs. Between FillTimes and that
    // call the two can differ, so the index is checked against the list itself.
    if (sample >= m_times.size())
        return kDataFilterNoValue;
    const double time = m_times.at(int(sample));
    if (time < 0.0)
        return kDataFilterNoValue;
    qint64 variable = m_selectedScalar;
    if (m_plotMode == 1) {
        if (i >= m_scalars.size())
            return kDataFilterNoValue;
        variable = m_scalars.at(int(i));
    }
    if (variable < 1 || p < 0 || p >= m_points.size())
        return kDataFilterNoValue;
    return GetPointValue(p, variable, time);
}

QByteArray CTimeHistoryDataFilter::EncodeColumnId(qint64 column) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The name goes along with the id so that DecodeColumnId can find the variable again under
    // another id.
    out << qint64(column) << (column == -1 ? QString() : GetVariableName(column));
    return bytes;
}

qint64 CTimeHistoryDataFilter::DecodeColumnId(const QByteArray &encoded) const
{
    QDataStream in(encoded);
    qint64 id = -1;
    QString name;
    in >> id >> name;
    if (in.status() != QDataStream::Ok)
        return -1;
    if (!name.isEmpty()) {
        // A name match wins over the stored id: a record of 12 with the name "Pressure" answers 15
        // if that is the id of "Pressure" now. Without a match the stored id is returned, which is
        // also how the made-up columns come back.
        for (qint64 variable : HistoryVariables(GetSimulationId())) {
            if (variable != -1 && GetVariableName(variable) == name)
                return variable;
        }
    }
    return id;
}

// ---- Slots ------------------------------------------------------------------------

void CTimeHistoryDataFilter::SlotSelectableDeleted(ISelectable *selectable)
{
    // A filter without a source holds -1, and the last test keeps a selectable that reports the
    // same id from matching it.
    if (!selectable || selectable->GetSelectableId() != m_sourceSelectableId || m_sourceSelectableId == -1)
        return;
    // The registry deletes this filter: nothing of it is touched after.
    if (IDataFilterRegistry *registry = GetDataFilterRegistry())
        registry->DeleteDataFilter(GetId());
}

void CTimeHistoryDataFilter::SlotSimulationTimeChanged(qint64, qint64 simulationId)
{
    if (simulationId != GetSimulationId() || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    // The times come first, because the text in the sheet and the sample count are both taken from
    // them. ResetSamples comes last, after the points have been updated.
    FillTimes();
    SetPropertyValue(kHistoryTimeInfo, TimeInfoText());
    UpdateCandidates();
    UpdatePointPositions();
    ResetSamples();
}

void CTimeHistoryDataFilter::SlotSimulationNameChanged(qint64 simulationId)
{
    CDataFilter::SlotSimulationNameChanged(simulationId);
}

// ---- Markers ----------------------------------------------------------------------

void CTimeHistoryDataFilter::UpdateMarkers()
{
    if (!GetPropertyBool(QStringLiteral("IsVisible"), true))
        return;
    // The first call makes the drawable from the current points, so there is nothing left to
    // update afterwards.
    if (!m_markers) {
        CreateMarkers();
        return;
    }
    m_markers->SetPoints(m_points);
    // The new points are in place before the drawable is invalidated, and the viewer is updated
    // last, so that it draws the new state.
    m_markers->InvalidateAll();
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

void CTimeHistoryDataFilter::CreateMarkers()
{
    m_markers = std::make_unique<CPointCloudDrawable>(m_points, GetSimulationId(), GetViewerId(), GetItemId());
    m_markers->SetShadeColor(Qt::red);
    m_markers->SetWireframeColor(Qt::red);
    m_markers->SetDisplayType(5);
    m_markers->SetVisible(true);
    m_markers->Prepare();
    m_markers->InvalidateAll();
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CTimeHistoryDataFilter::Save() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The base record is stored as one byte array, so Load can hand it over whole and go on right
    // behind it. The order of the fields below is the format: Load reads them in the same order
    // and treats the time variable and the source as optional, which works only while they stay at
    // the end.
    out << CDataFilter::Save();
    out << qint64(m_points.size());
    for (const DVector3D &p : m_points)
        out << p.x << p.y << p.z;
    out << qint64(m_plotMode);
    // The encoded form repeats the id and adds the name; the bare number is the fallback for a
    // record whose encoded form is empty.
    out << qint64(m_selectedScalar) << EncodeColumnId(m_selectedScalar);
    out << qint64(m_scalars.size());
    for (qint64 id : m_scalars)
        out << qint64(id) << EncodeColumnId(id);
    out << qint64(m_timeVariable);
    // The surface the points were picked on, so that a reopened filter
    // locates them again.
    QVector<qint64> source;
    if (m_sourceSelectableId != -1)
        source.append(m_sourceSelectableId);
    out << CSelectableManager::Instance()->WriteSelectableList(source);
    return bytes;
}

bool CTimeHistoryDataFilter::Load(const QByteArray &bytes, double version)
{
    QDataStream in(bytes);
    QByteArray base;
    in >> base;
    if (in.status() != QDataStream::Ok || !CDataFilter::Load(base, version))
        return false;

    // The fields are read into locals and taken over further down, so a read that fails midway
    // ends in the defaults and not in half-updated members.
    QVector<DVector3D> points;
    qint64 n = 0;
    in >> n;
    // Three doubles per point: a count beyond the bytes left is corrupt.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    // The cap is tested before the product, which therefore cannot overflow. A count of 3 needs 72
    // bytes; with 60 left, no point is read at all.
    if (in.status() != QDataStream::Ok || n < 0 || n > kHistoryMaxStoredPoints || n * 24 > left)
        n = 0;
    for (qint64 k = 0; k < n && in.status() == QDataStream::Ok; ++k) {
        DVector3D p;
        in >> p.x >> p.y >> p.z;
        if (in.status() == QDataStream::Ok)
            points.append(p);
    }
    qint64 plotMode = 0;
    in >> plotMode;
    qint64 selected = -1;
    QByteArray selectedBytes;
    in >> selected >> selectedBytes;
    QVector<qint64> scalars;
    qint64 m = 0;
    in >> m;
    if (in.status() == QDataStream::Ok && m > 0 && m <= kHistoryMaxStoredPoints) {
        for (qint64 k = 0; k < m; ++k) {
            // Read only to move the stream forward: the encoded form behind it also holds the id
            // and can be matched by name.
            qint64 unused = -1;
            QByteArray scalarBytes;
            in >> unused >> scalarBytes;
            if (in.status() != QDataStream::Ok)
                break;
            const qint64 id = DecodeColumnId(scalarBytes);
            // An entry that cannot be decoded is dropped, and the scalars after it move up.
            if (id != -1)
                scalars.append(id);
        }
    }
    qint64 timeVariable = 2;
    // A record may end after the scalars; physical time is then assumed, as it is after a failed
    // read.
    if (!in.atEnd()) {
        in >> timeVariable;
        if (in.status() != QDataStream::Ok)
            timeVariable = 2;
    }
    QByteArray sourceBytes;
    if (!in.atEnd())
        in >> sourceBytes;

    // Any stored mode other than 1 becomes 0, so the tests for mode 1 elsewhere cover both cases.
    m_plotMode = plotMode == 1 ? 1 : 0;
    m_selectedScalar = selectedBytes.isEmpty() ? selected : DecodeColumnId(selectedBytes);
    m_scalars = scalars;
    m_timeVariable = int(timeVariable);

    if (!sourceBytes.isEmpty()) {
        const QVector<qint64> ids =
            CSelectableManager::Instance()->ReadSelectableList(sourceBytes, GetViewerId(), GetSimulationId());
        const ISelectable *selectable =
            ids.isEmpty() ? nullptr : CSelectableManager::Instance()->GetSelectable(-1, -1, ids.first());
        // When the source is not found again, the rest is still loaded and the source id, item and
        // times stay as they were.
        if (selectable) {
            m_sourceSelectableId = ids.first();
            SetItemId(selectable->GetItemId());
            // The source has to be set up before the loop below, which locates the points on it.
            SetUpSource();
            FillTimes();
            SetPropertyValue(kHistoryTimeInfo, TimeInfoText());
            SetPropertyValue(QStringLiteral("SurfaceName"), SurfaceText());
        }
    }

    m_points.clear();
    m_locations.clear();
    for (const DVector3D &p : points) {
        m_points.append(p);
        // Locations are not part of the record, so each point is located anew and the two lists
        // grow in step.
        m_locations.append(LocateAny(p));
    }
    SetPropertyValue(kHistoryPointCount, QString::number(m_points.size()));
    // The base record has brought back its own sheet values; writing the checked members over them
    // makes the sheet and the members agree.
    SetPropertyInt(kHistoryPlotMode, m_plotMode);
    SetPropertyInt(kHistoryTimeVariable, m_timeVariable);
    // Comes last, so that the samples are counted for the restored times, points and scalars.
    ResetSamples();
    return true;
}
