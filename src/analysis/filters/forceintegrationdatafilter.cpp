/*
 * Turns a list of surfaces and up to six input variables into a table of force and moment samples.
 * Evaluate works out the sample times, has m_items integrate the missing records through
 * IntegrateItem, and publishes the sample count. GetValue and GetColumnValuesInRange then read the
 * records through SampleValue, which applies the directions, static pressure and divisor at that
 * moment. A change that affects the integration itself, such as the pivot or the input variables,
 * must therefore invalidate m_items before Evaluate, while a change of reference values only needs
 * the signal that the data changed.
 */
#include "analysis/filters/forceintegrationdatafilter.h"

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/datafilterlinks.h"
#include "analysis/filters/forcecolumns.h"
#include "core/dataproperty.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

namespace
{
const QString kForceOptionsCategory = QStringLiteral("Sample Options");
const QString kForceReferenceCategory = QStringLiteral("Reference Values");
const QString kForceDataCategory = QStringLiteral("Sample Data");
const QString kEvaluatedItems = QStringLiteral("EvaluatedItems");
const QString kPivotPoint = QStringLiteral("PivotPoint");
// A prefix, not a full property name: the index 0, 1 or 2 is appended, so the drag direction is
// stored as ProjectDirection0.
const QString kProjectDirection = QStringLiteral("ProjectDirection");
const QString kStaticPressure = QStringLiteral("StaticPressure");
const QString kDynamicPressure = QStringLiteral("DynamicPressure");
const QString kRefArea = QStringLiteral("RefArea");
const QString kSelectData = QStringLiteral("SelectData");

// The input variables' properties, in the order of the input list.
const char *const kInputNames[] = {"Pressure", "U", "V", "W", "Temperature", "Factor"};
// Must equal the length of kInputNames, because the loops below index that array up to this count
// and the column dialog takes it as its upper limit.
const int kInputCount = 6;

// The fixed columns; the time columns follow for transient simulations.
const qint64 kForceColumns[] = {DataFilterColumn::Subject, ForceColumn::Area, 3, 4, 5, 7, 8, 9, 11, 12, 13,
                                23, 24, 25, 27, 28, 29, 31, 32, 33};

// Lets GetColumnValuesInRange accept the time columns, which are not part of kForceColumns.
bool IsForceTimeColumn(qint64 column)
{
    return column == DataFilterColumn::TimeIndex || column == DataFilterColumn::TimeStep
           || column == DataFilterColumn::PhysicalTime;
}

// The three words of a force or moment group, by position.
QString ForceGroupWord(qint64 group, qint64 position)
{
    static const char *const forceWords[] = {"Drag", "Side", "Lift"};
    static const char *const momentWords[] = {"Roll", "Pitch", "Yaw"};
    // The clamp keeps a position of 3 or more inside the three-word arrays; it takes the last
    // word. The choice of array below relies on the force groups having smaller ids than
    // TotalMoment.
    const int index = int(qMin<qint64>(position, 2));
    return QLatin1String(group < ForceColumn::TotalMoment ? forceWords[index] : momentWords[index]);
}

// The %1 is left for GetColumnName to fill with the word of the position. The default case answers
// for every group not listed, so only groups that SplitForceColumn has accepted should be passed.
QString ForceGroupFormat(qint64 group)
{
    switch (group) {
    case ForceColumn::TotalForce:
        return QStringLiteral("%1 Force [Total]");
    case ForceColumn::PressureForce:
        return QStringLiteral("%1 Force [Pressure]");
    case ForceColumn::ViscousForce:
        return QStringLiteral("%1 Force [Viscous]");
    case ForceColumn::TotalMoment:
        return QStringLiteral("%1 Moment [Total]");
    case ForceColumn::PressureMoment:
        return QStringLiteral("%1 Moment [Pressure]");
    default:
        return QStringLiteral("%1 Moment [Viscous]");
    }
}

// The direction index of a position: the fourth id of a group reads as 0.
qint64 ForceDirectionIndex(qint64 position)
{
    return position >= 0 && position <= 2 ? position : 0;
}
} // namespace

CForceIntegrationDataFilter::CForceIntegrationDataFilter(qint64 simulationId, qint64 viewerId,
                                                         bool registerWithManager)
    : CIntegratingDataFilter(DataFilter_ForceIntegration, simulationId, viewerId)
{
    // The qualified name states that this class's own version runs, which is also what a virtual
    // call would reach inside a constructor. It ends in Evaluate, so the first table is built
    // here, with no surfaces listed yet.
    CForceIntegrationDataFilter::BuildInfoProperties();
    CSelectableManager *selectables = CSelectableManager::Instance();
    // The selectable slots are inherited. They are connected after the sheet is built, so none of
    // them can run on a filter without its properties.
    connect(selectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CForceIntegrationDataFilter::SlotSelectableDeleted);
    connect(selectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CForceIntegrationDataFilter::SlotSelectableUpdated);
    CSimulationManager *simulations = CSimulationManager::Instance();
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CForceIntegrationDataFilter::SlotSimulationTimeChanged);
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);
    if (registerWithManager) {
        // The getter may answer null when no registry is installed; the filter then works without
        // this extra registration.
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CForceIntegrationDataFilter::~CForceIntegrationDataFilter() = default;

// ---- Properties ------------------------------------------------------------------

void CForceIntegrationDataFilter::BuildInfoProperties()
{
    const qint64 steps = TimeStepCountOrOne();
    BuildSampleSourceProperties(m_items.Count());

    SetProperty(CDataProperty::CreateTextWithButton(kForceOptionsCategory, kPivotPoint, QStringLiteral("Pivot Point"),
                                                    QStringLiteral("0, 0, 0"), QStringLiteral(":/Icons/pick.png"),
                                                    QString(), false, 3));
    const char *const directionTexts[] = {"Drag Direction", "Side Direction", "Lift Direction"};
    const char *const directionDefaults[] = {"1, 0, 0", "0, 1, 0", "0, 0, 1"};
    // The index in the name is the one GetProjectDirection appends when reading. The defaults are
    // the x, y and z axes, but nothing here forces edited directions to stay perpendicular to each
    // other.
    for (int j = 0; j < 3; ++j) {
        SetProperty(CDataProperty::CreateText(kForceOptionsCategory, kProjectDirection + QString::number(j),
                                              QLatin1String(directionTexts[j]), false,
                                              QLatin1String(directionDefaults[j]), QString(), 3));
    }
    SetProperty(CDataProperty::CreateText(kForceOptionsCategory, kStaticPressure, QStringLiteral("Static Pressure"),
                                          false, QStringLiteral("0"), QString(), 2));
    SetProperty(CDataProperty::CreateText(kForceReferenceCategory, kDynamicPressure,
                                          QStringLiteral("Dynamic Pressure"), false, QStringLiteral("1"), QString(),
                                          2));
    SetProperty(CDataProperty::CreateText(kForceReferenceCategory, kRefArea, QStringLiteral("Reference Area"), false,
                                          QStringLiteral("1"), QString(), 2));

    AddCategory(kForceDataCategory, QString());
    SetProperty(CDataProperty::CreateButton(kForceDataCategory, kSelectData, QStringLiteral("Select Data"), QString()));
    for (int i = 0; i < kInputCount; ++i) {
        const QString name = QLatin1String(kInputNames[i]);
        // A list shorter than six gives -1 for the inputs it lacks, so every input has a row
        // whatever the length of m_inputVariables.
        SetProperty(CDataProperty::CreateText(kForceDataCategory, name, name + QStringLiteral(" Coordinate"), true,
                                              QStringLiteral("Not Set"),
                                              GetVariableName(m_inputVariables.value(i, -1)), 0));
    }

    BuildSampleTimeProperties(steps);
    // Comes last because Evaluate reads the pivot, and the sample times it needs, from a sheet
    // that must be complete by then.
    Evaluate();
}

void CForceIntegrationDataFilter::ShowInputVariableNames()
{
    // The rows are not bound to the list, so this has to run after m_inputVariables changes.
    // Inputs past the end of a shorter list are overwritten too, which clears names left from a
    // longer one.
    for (int i = 0; i < kInputCount; ++i)
        SetPropertyValue(QLatin1String(kInputNames[i]), GetVariableName(m_inputVariables.value(i, -1)));
}

void CForceIntegrationDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name == kEvaluatedItems) {
        QVector<qint64> ticked;
        // Only surfaces that can integrate a force are offered. The ticked ids are used only when
        // the dialog answers true, so a cancelled dialog changes nothing.
        if (AskEvaluatedItems(m_items.GetIds(),
                              [](const ISelectable &selectable) { return selectable.CanIntegrateForce(); }, ticked))
            SetEvaluatedItems(ticked);
        return;
    } else if (name == kPivotPoint) {
        RequestPick(kPivotPoint, -1);
    } else if (name == kSelectData) {
        SColumnQuestion question;
        question.title = QStringLiteral("Select force coordinates");
        question.ids = GetVariableIds();
        question.names = GetVariableNames();
        question.icons = GetVariableIcons();
        for (const char *input : kInputNames)
            question.coordinateNames.append(QLatin1String(input));
        // The picks count by position: two picks stand for Pressure and U, and the other four
        // inputs are then passed on as -1.
        question.minimumPicks = 1;
        question.maximumPicks = kInputCount;
        question.preselection = m_inputVariables;
        QVector<qint64> picked;
        if (AskColumns(question, picked))
            SetInputVariables(picked);
        return;
    }
    CIntegratingDataFilter::OnPropertyButtonClicked(name);
}

void CForceIntegrationDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    if (parameter == QLatin1String("Value")) {
        // A time change keeps the cached records: they are held per surface and time, so Evaluate
        // integrates only the times that are new.
        if (ApplySampleTimeChange(name)) {
            Evaluate();
        } else if (name == kPivotPoint) {
            // The moments are taken about the pivot: every record is stale.
            m_items.InvalidateAll();
            Evaluate();
        } else if (name == kStaticPressure || name.startsWith(kProjectDirection, Qt::CaseSensitive)
                   || name == kDynamicPressure || name == kRefArea) {
            // Applied when values are read: nothing to integrate.
            emit SignalSampleDataChanged(GetId());
        }
    }
    // Runs for every parameter and name, including those already handled above, so the base class
    // sees each change too.
    CIntegratingDataFilter::OnPropertyParameterChanged(name, parameter);
}

// ---- Evaluated items and inputs --------------------------------------------------

void CForceIntegrationDataFilter::AddEvaluatedItem(qint64 selectableId)
{
    // Does not evaluate, so that a caller such as Load can add several surfaces and pay for one
    // evaluation.
    m_items.Add(selectableId);
}

void CForceIntegrationDataFilter::RemoveEvaluatedItem(qint64 selectableId)
{
    m_items.Remove(selectableId);
}

void CForceIntegrationDataFilter::SetEvaluatedItems(const QVector<qint64> &selectableIds)
{
    // No invalidation is needed here: surfaces that stay keep valid records, and new ones have
    // none yet.
    if (m_items.SetIds(selectableIds))
        Evaluate();
}

void CForceIntegrationDataFilter::SetInputVariables(const QVector<qint64> &variableIds)
{
    // The comparison includes the order. The same ids in another order are a change, because the
    // position decides which input a variable serves.
    if (variableIds == m_inputVariables)
        return;
    // Set before the evaluation, since IntegrateItem reads the variables from this member rather
    // than from an argument.
    m_inputVariables = variableIds;
    ShowInputVariableNames();
    m_items.InvalidateAll();
    Evaluate();
}

DVector3D CForceIntegrationDataFilter::GetProjectDirection(qint64 j) const
{
    // An index outside 0 to 2 gives a zero default; the value readers avoid that by passing the
    // index through ForceDirectionIndex. Normalising means that a direction typed as 2, 0, 0
    // projects exactly like 1, 0, 0 and does not double the forces.
    const DVector3D axis(j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0);
    return GetPropertyDVector3D(kProjectDirection + QString::number(j), axis).Normalized();
}

// ---- Evaluation -------------------------------------------------------------------

SForceRecord CForceIntegrationDataFilter::IntegrateItem(ISelectable *selectable, const DVector3D &pivot,
                                                        double time) const
{
    if (!selectable)
        return SForceRecord();
    // The variables are passed in the order of kInputNames, with -1 for each one that is lacking.
    // Only the first record of the answer is used.
    const QVector<SForceRecord> records = selectable->IntegrateForce(
        DVector3D(), qMakePair(0.0, 0.0), 2, pivot, m_inputVariables.value(0, -1), m_inputVariables.value(1, -1),
        m_inputVariables.value(2, -1), m_inputVariables.value(3, -1), m_inputVariables.value(4, -1),
        m_inputVariables.value(5, -1), time);
    if (!records.isEmpty())
        return records.first();
    // A surface that cannot integrate answers nothing: it counts as a
    // surface no face contributed to.
    SForceRecord zero;
    // The time and id are filled in even without a result, so the time columns of such a sample
    // still show the time it was asked for.
    zero.time = time;
    zero.selectableId = selectable->GetSelectableId();
    return zero;
}

void CForceIntegrationDataFilter::Evaluate()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // With the simulation closed, the former sample times and records stay as they are and nothing
    // is published.
    if (!simulation)
        return;
    m_sampleTimes = ComputeSampleTimes(*simulation);
    const DVector3D pivot = GetPropertyDVector3D(kPivotPoint, DVector3D());
    const int n = m_items.Count();
    const int m = m_sampleTimes.size();
    // Both counts are widened before multiplying, so a large table cannot overflow int. Three
    // surfaces at four times give 12 samples.
    const qint64 total = qint64(n) * qint64(m);

    const CSelectableManager *selectables = CSelectableManager::Instance();
    for (int k = 0; k < n; ++k) {
        // The lookup can yield null for a surface that is gone; IntegrateItem answers that with a
        // default record, so the surface still keeps its samples.
        ISelectable *selectable = selectables->GetSelectable(GetViewerId(), GetSimulationId(), m_items.GetIds().at(k));
        m_items.Refresh(k, m_sampleTimes,
                        [this, selectable, &pivot](double time) { return IntegrateItem(selectable, pivot, time); });
    }
    bool lacking = false;
    // The search ends at the first record without pressure, as one is enough for the notice. Find
    // may return null, which counts as not lacking.
    for (int k = 0; k < n && !lacking; ++k) {
        for (int t = 0; t < m && !lacking; ++t) {
            const SForceRecord *record = m_items.Find(k, t);
            lacking = record && record->lacksPressure;
        }
    }

    // Follows the refresh of all surfaces, so the new sample count is announced only when the
    // records behind it are in place.
    PublishSamples(total, n);
    NoticeCutsWithoutPressure(GetSimulationId(), lacking, m_cutsWithoutPressureShown);
}

// ---- Columns and values -------------------------------------------------------------

QVector<qint64> CForceIntegrationDataFilter::GetColumnIds() const
{
    QVector<qint64> ids;
    for (qint64 column : kForceColumns)
        ids.append(column);
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // Below two time steps the time columns would hold a single value, so they are left out. A
    // closed simulation also gives the fixed columns only.
    if (simulation && simulation->GetTimeStepCount() >= 2)
        ids << DataFilterColumn::TimeIndex << DataFilterColumn::TimeStep << DataFilterColumn::PhysicalTime;
    return ids;
}

QString CForceIntegrationDataFilter::GetColumnName(qint64 column) const
{
    qint64 group = 0;
    qint64 position = 0;
    // Force and moment ids are tried first, since their names are composed: the total force group
    // at position 0 becomes "Drag Force [Total]".
    if (SplitForceColumn(column, group, position))
        return ForceGroupFormat(group).arg(ForceGroupWord(group, position));
    switch (column) {
    case DataFilterColumn::FilterType:
        return QStringLiteral("Filter Type");
    case DataFilterColumn::Subject:
        return QStringLiteral("Subject");
    case ForceColumn::Area:
        return QStringLiteral("Area");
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

QIcon CForceIntegrationDataFilter::GetColumnIcon(qint64 column) const
{
    return ForceFilterColumnIcon(column);
}

CForceIntegrationDataFilter::SReference CForceIntegrationDataFilter::ReadReference() const
{
    SReference reference;
    reference.staticPressure = GetPropertyDouble(kStaticPressure, 0.0);
    const double divisor = GetPropertyDouble(kRefArea, 1.0) * GetPropertyDouble(kDynamicPressure, 1.0);
    // A reference area of 2 and a dynamic pressure of 50 give a divisor of 100. If either is zero
    // the divisor becomes 1, so the values are shown undivided instead of as infinities.
    reference.divisor = divisor == 0.0 ? 1.0 : divisor;
    return reference;
}

double CForceIntegrationDataFilter::SampleValue(qint64 sample, qint64 column, const SReference &reference,
                                                const DVector3D &direction) const
{
    int k = 0;
    qint64 t = 0;
    // Locate turns the flat sample number into the surface index k and the time index t. A sample
    // it cannot place has no surface, which the subject column reports as -1.
    if (!m_items.Locate(sample, k, t))
        return column == DataFilterColumn::Subject ? -1.0 : kDataFilterNoValue;
    // Answered from the list alone, so the subject is known even when there is no record or the
    // simulation is closed.
    if (column == DataFilterColumn::Subject)
        return double(m_items.GetIds().at(k));
    const SForceRecord *found = m_items.Find(k, t);
    const SForceRecord record = found ? *found : SForceRecord();
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!simulation)
        return kDataFilterNoValue;
    // The time columns are settled before the pressure test, so a plane cut without pressure still
    // shows its times.
    switch (column) {
    case DataFilterColumn::TimeIndex:
        return simulation->GetStepAtTime(record.time);
    case DataFilterColumn::TimeStep:
        return simulation->GetTimeCodeAtTime(record.time);
    case DataFilterColumn::PhysicalTime:
        return record.time;
    default:
        break;
    }
    // A plane cut without pressure has no numbers to show, not zeros.
    if (record.lacksPressure)
        return kDataFilterNoValue;
    if (column == ForceColumn::Area)
        return record.area;
    qint64 group = 0;
    qint64 position = 0;
    if (!SplitForceColumn(column, group, position))
        return kDataFilterNoValue;
    // The static pressure is taken off the vector before projecting. A vector of (10, 4, 0) on the
    // direction (1, 0, 0) with a divisor of 2 gives 5. Moments use the same divisor, with no
    // reference length in it.
    return DotProduct(ForceGroupVector(record, group, reference.staticPressure), direction) / reference.divisor;
}

double CForceIntegrationDataFilter::GetValue(qint64 sample, qint64 column) const
{
    // Checked before SampleValue, so a sample outside the table gives no value here even for the
    // subject column, not -1.
    if (column == -1 || sample < 0 || sample >= GetTotalSamples())
        return kDataFilterNoValue;
    qint64 group = 0;
    qint64 position = 0;
    const DVector3D direction = SplitForceColumn(column, group, position)
                                    ? GetProjectDirection(ForceDirectionIndex(position))
                                    : DVector3D();
    // The reference values are read from the properties on every call. For a whole column,
    // GetColumnValuesInRange reads them once.
    return SampleValue(sample, column, ReadReference(), direction);
}

QVector<double> CForceIntegrationDataFilter::GetColumnValuesInRange(qint64 column, const QPoint &range,
                                                                    bool onlyRemaining) const
{
    QVector<double> values;
    if (column == -1 || !CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        return values;
    qint64 group = 0;
    qint64 position = 0;
    const bool force = SplitForceColumn(column, group, position);
    // An unknown column gives an empty list, not a list of missing values.
    if (!force && column != DataFilterColumn::Subject && column != ForceColumn::Area && !IsForceTimeColumn(column))
        return values;
    const SReference reference = ReadReference();
    // One direction serves the whole column, because the position within the group depends on the
    // column and not on the sample.
    const DVector3D direction = force ? GetProjectDirection(ForceDirectionIndex(position)) : DVector3D();
    const qint64 total = GetTotalSamples();
    // Both ends of the range are included. Hidden samples and those outside the table are skipped
    // without a placeholder, so the result can be shorter than the range: 2 to 5 in a table of 5
    // samples gives three values, and an index into the result is not a sample number.
    for (qint64 s = range.x(); s <= range.y(); ++s) {
        if (onlyRemaining && !IsSampleVisible(int(s)))
            continue;
        if (s < 0 || s >= total)
            continue;
        values.append(SampleValue(s, column, reference, direction));
    }
    return values;
}

// ---- Saved bytes ------------------------------------------------------------------

QByteArray CForceIntegrationDataFilter::Save() const
{
    // Only the variables and surface ids are handed over, not the integrated records; Load
    // computes those again.
    return SaveIntegrationTail(m_inputVariables, m_items.GetIds());
}

bool CForceIntegrationDataFilter::Load(const QByteArray &bytes, double version)
{
    // Read into locals first, so bytes that are refused do not put a half-read list into
    // m_inputVariables.
    QVector<qint64> variables;
    QVector<qint64> selectables;
    if (!LoadIntegrationTail(bytes, version, variables, selectables))
        return false;
    // The restored pivot and variables may differ from those the cached
    // records of a filter loaded in place were integrated with.
    m_inputVariables = variables;
    m_items.InvalidateAll();
    for (qint64 id : selectables)
        AddEvaluatedItem(id);
    // One evaluation after the loop covers all restored surfaces, with the variables already in
    // place.
    Evaluate();
    return true;
}
