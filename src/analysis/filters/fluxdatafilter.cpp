/*
 * Integrates a scalar over a list of surfaces at the chosen sample times and presents the results
 * as a table of columns. User edits arrive through the two property handlers, which change the
 * surfaces, the variables or the times and then call Evaluate. Evaluate works out the times,
 * refreshes the record cache of each surface and publishes the number of samples. The value
 * readers then map a sample number back to a surface and a time and pick one number out of the
 * cached record. Whoever changes the variables must invalidate the cache before evaluating,
 * because cached records are matched by time alone.
 */
#include "analysis/filters/fluxdatafilter.h"

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "core/dataproperty.h"
#include "core/namelists.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
const QString kFluxEvaluatedItems = QStringLiteral("EvaluatedItems");
const QString kFluxSelectData = QStringLiteral("SelectData");
const QString kFluxDataCategory = QStringLiteral("Sample Data");

// The variables' properties, in the order of the variable list.
const char *const kFluxVariableNames[] = {"Scalar", "U", "V", "W"};
// Has to equal the length of the name array, which is indexed up to it. Position i of the array
// also describes position i of m_fluxVariables.
const int kFluxVariableCount = 4;

namespace FluxColumn
{
constexpr qint64 Flux = -11;
// The same id as ForceColumn::Area.
constexpr qint64 Area = -12;
constexpr qint64 NormalX = -13;
constexpr qint64 NormalY = -14;
constexpr qint64 NormalZ = -15;
} // namespace FluxColumn

} // namespace

CFluxDataFilter::CFluxDataFilter(qint64 simulationId, qint64 viewerId, bool registerWithManager)
    : CIntegratingDataFilter(DataFilter_Flux, simulationId, viewerId)
{
    // Qualified because virtual dispatch does not reach a derived class from a constructor. It
    // runs with no surfaces and no variables yet, so the evaluation at its end has nothing to
    // integrate.
    CFluxDataFilter::BuildInfoProperties();
    CSelectableManager *selectables = CSelectableManager::Instance();
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this, &CFluxDataFilter::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this, &CFluxDataFilter::SlotSelectableUpdated);
    CSimulationManager *simulations = CSimulationManager::Instance();
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CFluxDataFilter::SlotSimulationTimeChanged);
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);
    // Registration comes after the properties and connections are in place, so the registry
    // receives a filter that is already set up. There may be no registry installed.
    if (registerWithManager) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CFluxDataFilter::~CFluxDataFilter() = default;

// ---- Properties ------------------------------------------------------------------

void CFluxDataFilter::BuildInfoProperties()
{
    BuildSampleSourceProperties(m_items.Count());
    SetProperty(
        CDataProperty::CreateButton(kFluxDataCategory, kFluxSelectData, QStringLiteral("Select Data"), QString()));
    for (int i = 0; i < kFluxVariableCount; ++i) {
        const QString name = QLatin1String(kFluxVariableNames[i]);
        SetProperty(CDataProperty::CreateText(kFluxDataCategory, name, name + QStringLiteral(" Coordinate"), true,
                                              QStringLiteral("Not Set"),
                                              GetVariableName(m_fluxVariables.value(i, -1)), 0));
    }
    // The time properties have to exist before Evaluate, which reads them through
    // ComputeSampleTimes.
    BuildSampleTimeProperties(TimeStepCountOrOne());
    Evaluate();
}

void CFluxDataFilter::ShowFluxVariableNames()
{
    // The value lookup gives -1 for positions past the end of a short list, so a variable that is
    // no longer chosen has its old name replaced too.
    for (int i = 0; i < kFluxVariableCount; ++i)
        SetPropertyValue(QLatin1String(kFluxVariableNames[i]), GetVariableName(m_fluxVariables.value(i, -1)));
}

void CFluxDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name == kFluxEvaluatedItems) {
        QVector<qint64> ticked;
        // Only surfaces that can integrate a scalar are offered. When the question returns false,
        // ticked is ignored and the current list stays.
        if (AskEvaluatedItems(m_items.GetIds(),
                              [](const ISelectable &selectable) { return selectable.CanIntegrateScalar(); }, ticked))
            SetEvaluatedItems(ticked);
        return;
    }
    if (name == kFluxSelectData) {
        SColumnQuestion question;
        question.title = QStringLiteral("Select flux coordinates");
        question.ids = GetVariableIds();
        question.names = GetVariableNames();
        question.icons = GetVariableIcons();
        for (const char *variable : kFluxVariableNames)
            question.coordinateNames.append(QLatin1String(variable));
        // The scalar alone is enough. Picks fill the positions in order, so two picks set the
        // scalar and U and leave V and W at -1.
        question.minimumPicks = 1;
        question.maximumPicks = kFluxVariableCount;
        question.preselection = m_fluxVariables;
        QVector<qint64> picked;
        if (AskColumns(question, picked))
            SetFluxVariables(picked);
        return;
    }
    CIntegratingDataFilter::OnPropertyButtonClicked(name);
}

void CFluxDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // Only a changed value of a time property triggers an evaluation; the Range change that
    // ApplySampleTimeChange itself reports passes by. The base class is told in either case, after
    // the new table is ready.
    if (parameter == QLatin1String("Value") && ApplySampleTimeChange(name))
        Evaluate();
    CIntegratingDataFilter::OnPropertyParameterChanged(name, parameter);
}

// ---- Evaluated items and variables -------------------------------------------------

void CFluxDataFilter::AddEvaluatedItem(qint64 selectableId)
{
    m_items.Add(selectableId);
}

void CFluxDataFilter::RemoveEvaluatedItem(qint64 selectableId)
{
    m_items.Remove(selectableId);
}

void CFluxDataFilter::SetEvaluatedItems(const QVector<qint64> &selectableIds)
{
    // SetIds returns false when the set is the same, which saves an evaluation after a dialog is
    // confirmed without changes.
    if (m_items.SetIds(selectableIds))
        Evaluate();
}

void CFluxDataFilter::SetFluxVariables(const QVector<qint64> &variableIds)
{
    if (variableIds == m_fluxVariables)
        return;
    m_fluxVariables = variableIds;
    ShowFluxVariableNames();
    // Must come before Evaluate: the sample times have not changed, so Refresh would otherwise
    // keep the records integrated for the previous variables.
    m_items.InvalidateAll();
    Evaluate();
}

// ---- Evaluation -------------------------------------------------------------------

SScalarIntegral CFluxDataFilter::IntegrateItem(ISelectable *selectable, double time) const
{
    SScalarIntegral record;
    // Without a surface the record keeps its default values, so the table still has a row for it
    // at each time.
    if (selectable) {
        record = selectable->IntegrateScalar(m_fluxVariables.value(0, -1), m_fluxVariables.value(1, -1),
                                             m_fluxVariables.value(2, -1), m_fluxVariables.value(3, -1), time);
    }
    // The sample's time, whatever the surface answered.
    record.time = time;
    return record;
}

void CFluxDataFilter::Evaluate()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // Returning here leaves the previous times, records and sample count together, so they still
    // agree with each other.
    if (!simulation)
        return;
    m_sampleTimes = ComputeSampleTimes(*simulation);
    const int n = m_items.Count();
    // One sample for each pair of time and surface: 3 surfaces at 4 times make 12. Both factors
    // are widened before the multiplication so that the product is not computed in int.
    const qint64 total = qint64(n) * qint64(m_sampleTimes.size());

    const CSelectableManager *selectables = CSelectableManager::Instance();
    for (int k = 0; k < n; ++k) {
        ISelectable *selectable = selectables->GetSelectable(GetViewerId(), GetSimulationId(), m_items.GetIds().at(k));
        // The lambda runs only for times that have no valid record. It captures the pointer looked
        // up just above, which is used within this call and not stored.
        m_items.Refresh(k, m_sampleTimes, [this, selectable](double time) { return IntegrateItem(selectable, time); });
    }
    PublishSamples(total, n);
}

// ---- Columns and values -------------------------------------------------------------

QVector<qint64> CFluxDataFilter::GetColumnIds() const
{
    QVector<qint64> ids{DataFilterColumn::Subject, FluxColumn::Flux,    FluxColumn::Area,
                        FluxColumn::NormalX,       FluxColumn::NormalY, FluxColumn::NormalZ};
    // With a single step the time columns would repeat one value in each row, so they are listed
    // for transient simulations only.
    if (TimeStepCountOrOne() >= 2)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    return ids;
}

QString CFluxDataFilter::GetColumnName(qint64 column) const
{
    switch (column) {
    case DataFilterColumn::FilterType:
        return QStringLiteral("Filter Type");
    case DataFilterColumn::Subject:
        return QStringLiteral("Subject");
    case FluxColumn::Flux:
        return QStringLiteral("Flux");
    case FluxColumn::Area:
        return QStringLiteral("Area");
    case FluxColumn::NormalX:
        return QStringLiteral("Int(S * Nx)");
    case FluxColumn::NormalY:
        return QStringLiteral("Int(S * Ny)");
    case FluxColumn::NormalZ:
        return QStringLiteral("Int(S * Nz)");
    case DataFilterColumn::TimeIndex:
        return QStringLiteral("Time Index");
    case DataFilterColumn::TimeStep:
        return QStringLiteral("Time Step");
    case DataFilterColumn::PhysicalTime:
        return QStringLiteral("Physical Time");
    default:
        return QString();
    }
}

QIcon CFluxDataFilter::GetColumnIcon(qint64 column) const
{
    switch (column) {
    case DataFilterColumn::FilterType:
        return QIcon(QStringLiteral(":/Icons/Filter.png"));
    case DataFilterColumn::Subject:
        return QIcon();
    case FluxColumn::Area:
        return GetDataLocationIcon(1);
    case DataFilterColumn::TimeIndex:
    case DataFilterColumn::TimeStep:
    case DataFilterColumn::PhysicalTime:
        return QIcon(QStringLiteral(":/Icons/time.png"));
    default:
        return QIcon(QStringLiteral(":/Icons/flux.png"));
    }
}

double CFluxDataFilter::SampleValue(const ISimulation &simulation, qint64 sample, qint64 column) const
{
    int k = 0;
    qint64 t = 0;
    // With 3 surfaces, sample 7 is surface 1 (7 mod 3) at time position 2 (7 div 3).
    if (!m_items.Locate(sample, k, t))
        return kDataFilterNoValue;
    // The subject is the selectable's id carried as a double; it needs no record, so it is
    // answered before the cache is looked at.
    if (column == DataFilterColumn::Subject)
        return double(m_items.GetIds().at(k));
    const SScalarIntegral *found = m_items.Find(k, t);
    // A missing record reads as a default one, which lets the switch below go without null checks.
    const SScalarIntegral record = found ? *found : SScalarIntegral();
    switch (column) {
    case DataFilterColumn::TimeIndex:
        // Step and time code are derived from the record's time at each read; the record stores
        // only the time itself.
        return simulation.GetStepAtTime(record.time);
    case DataFilterColumn::TimeStep:
        return simulation.GetTimeCodeAtTime(record.time);
    case DataFilterColumn::PhysicalTime:
        return record.time;
    case FluxColumn::Flux:
        return record.flux;
    case FluxColumn::Area:
        return record.area;
    case FluxColumn::NormalX:
        return record.integral.x;
    case FluxColumn::NormalY:
        return record.integral.y;
    case FluxColumn::NormalZ:
        return record.integral.z;
    default:
        return kDataFilterNoValue;
    }
}

double CFluxDataFilter::GetValue(qint64 sample, qint64 column) const
{
    if (column == -1 || sample < 0 || sample >= GetTotalSamples())
        return kDataFilterNoValue;
    int k = 0;
    qint64 t = 0;
    if (!m_items.Locate(sample, k, t))
        return kDataFilterNoValue;
    // Answered before the simulation is looked up, so the subject can still be read when the
    // simulation is not open.
    if (column == DataFilterColumn::Subject)
        return double(m_items.GetIds().at(k));
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    return simulation ? SampleValue(*simulation, sample, column) : kDataFilterNoValue;
}

QVector<double> CFluxDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const
{
    QVector<double> values;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // A column that is not listed gives an empty result, which includes the time columns of a
    // steady simulation.
    if (column == -1 || !simulation || !GetColumnIds().contains(column))
        return values;
    const qint64 total = GetTotalSamples();
    // Both ends of the range are included. Skipped samples leave no gap, so a position in the
    // result is not a sample number.
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        if (s < 0 || s >= total)
            continue;
        values.append(SampleValue(*simulation, s, column));
    }
    return values;
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CFluxDataFilter::Save() const
{
    // Records and sample times are not written; Load gets them back by evaluating.
    return SaveIntegrationTail(m_fluxVariables, m_items.GetIds());
}

bool CFluxDataFilter::Load(const QByteArray &bytes, double version)
{
    QVector<qint64> variables;
    QVector<qint64> selectables;
    if (!LoadIntegrationTail(bytes, version, variables, selectables))
        return false;
    // Records cached for other variables would be read as these ones'.
    if (variables != m_fluxVariables)
        m_items.InvalidateAll();
    m_fluxVariables = variables;
    // Refreshes the displayed names from the list just restored.
    ShowFluxVariableNames();
    // Ids that are already listed are ignored by Add, so loading into a filter in use creates no
    // duplicates.
    for (qint64 id : selectables)
        AddEvaluatedItem(id);
    // One evaluation after the last surface is added, rather than one for each.
    Evaluate();
    return true;
}
