// The solution filter's construction, property sheet, picks, reactions to
// property changes and view aids.

#include "analysis/filters/solutiondatafilter.h"

#include "analysis/filters/datafilterlinks.h"
#include "core/dataproperty.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "drawables/linedrawable.h"
#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "solution/variables/variablemanager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Runs the solution filter's property sheet and turns edits, picks and time changes into new
// samples. A change first updates the matching members (end points, sample type, chosen surface),
// then samples a line or an intersection, and in most cases ends with SignalSampleDataChanged. Two
// members steer this: m_busy silences reactions to the filter's own property writes, and
// m_pickMode is 0 or 1 while an end point is being picked and -1 otherwise. The drawables for
// cloud, line, end points and marker are created on first need and removed from the drawable
// manager in the destructor.
const QString kSolutionSource = QStringLiteral("Sample Source");
const QString kSolutionValue = QStringLiteral("Value");
const QString kSolutionPoint1 = QStringLiteral("Point1");
const QString kSolutionPoint2 = QStringLiteral("Point2");
const QString kSolutionNumSamples = QStringLiteral("NumSamples");
// The keys "Type", "BCSelection" and "CoordSurfSelection" are also written out literally in
// solutioncolumns.cpp, where Load reads them, so a key must be changed in both places.
const QString kSolutionType = QStringLiteral("Type");
const QString kSolutionBC = QStringLiteral("BCSelection");
const QString kSolutionCoordSurf = QStringLiteral("CoordSurfSelection");
// Passed as the type mask to GetSelectables, this one for the BC list and the next for the
// coordinate-surface list.
constexpr qint64 kSolutionBCMask = 2;
constexpr qint64 kSolutionCoordSurfMask = 4;

// Stands for a point not given yet. NaN compares unequal even to itself, so the flags m_point1Set
// and m_point2Set record whether a point is set, not a comparison.
DVector3D SolutionNaNPoint()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return DVector3D(nan, nan, nan);
}

// These properties hold counts and filter state rather than inputs to the sampling, so a change to
// one of them does not end a running pick.
bool IsSampleCountProperty(const QString &name)
{
    static const QStringList names{QStringLiteral("TotalSamples"),    QStringLiteral("RemainingSamples"),
                                   QStringLiteral("ExcludedSamples"), QStringLiteral("FilteredSamples"),
                                   QStringLiteral("SelectedSamples"), QStringLiteral("RangeFiltering")};
    return names.contains(name);
}

// Removes a view aid from the drawable manager's lists and frees it.
template <typename Drawable>
void DropViewAid(std::unique_ptr<Drawable> &drawable)
{
    if (!drawable)
        return;
    // Has to come before the reset, as the manager is handed the raw pointer and needs the object
    // alive.
    CDrawableManager::Instance()->RemoveDrawable(drawable.get());
    drawable.reset();
}

void StyleViewAid(IDrawable &drawable, const QColor &color, int displayType)
{
    drawable.SetShadeColor(color);
    drawable.SetWireframeColor(color);
    drawable.SetDisplayType(displayType);
    drawable.SetVisible(true);
    drawable.Prepare();
    drawable.InvalidateAll();
}
} // namespace

// ---- Construction ---------------------------------------------------------------

CSolutionDataFilter::CSolutionDataFilter(qint64 simulationId, qint64 viewerId, qint64 itemId, bool registerFilter)
    : CDataFilter(DataFilter_Solution, simulationId, false)
{
    // The ids must be set before Construct, which reads them to fill in the simulation and item
    // names.
    SetViewerId(viewerId);
    SetSimulationId(simulationId);
    SetItemId(itemId);
    Construct(registerFilter);
}

CSolutionDataFilter::CSolutionDataFilter(qint64 selectableId, bool registerFilter)
    : CDataFilter(DataFilter_Solution, -1, false)
{
    // Viewer, simulation and item come from the selectable. If it is not found they are left unset
    // and Construct still runs, with empty names on the sheet.
    if (const ISelectable *selectable = CSelectableManager::Instance()->GetSelectable(-1, -1, selectableId)) {
        SetViewerId(selectable->GetViewerId());
        SetSimulationId(selectable->GetSimulationId());
        SetItemId(selectable->GetItemId());
        // Only this constructor records a selectable, and that is what makes PointPicked limit
        // picks to its bounding box.
        SetSelectableId(selectableId);
    }
    Construct(registerFilter);
    m_busy = false;
}

void CSolutionDataFilter::Construct(bool registerFilter)
{
    // The sheet is built here and not by the base constructor, where a virtual call would not yet
    // reach this class's version.
    CSolutionDataFilter::BuildInfoProperties();
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Passing this as the context makes Qt drop the connection when the filter is destroyed, so
    // the lambda cannot run on a dead object.
    connect(simulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            [this](qlonglong viewerId, qlonglong simulationId) { SlotSimulationTimeChanged(viewerId, simulationId); });
    connect(simulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CDataFilter::SlotSimulationNameChanged);
    // The filter listens to its own signal, so that a selection moves the marker in the viewer.
    connect(this, &CDataFilter::SignalSampleSelected, this, &CSolutionDataFilter::SlotSampleSelected);
    // Registration comes last, so the registry receives a filter whose properties and connections
    // are in place. Without a registry the filter stays unregistered.
    if (registerFilter) {
        if (IDataFilterRegistry *registry = GetDataFilterRegistry())
            registry->AddDataFilter(this);
    }
}

CSolutionDataFilter::~CSolutionDataFilter()
{
    // A pick still open is withdrawn, so that no point is delivered to a filter that is gone. The
    // mode goes idle first, as in EndPick.
    if (m_pickMode != -1) {
        m_pickMode = -1;
        CancelPick();
    }
    DropViewAid(m_sampleCloud);
    DropViewAid(m_line);
    DropViewAid(m_endPoints);
    DropViewAid(m_marker);
}

bool CSolutionDataFilter::SupportsVisibility() const
{
    return true;
}

// ---- Property sheet -------------------------------------------------------------

void CSolutionDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // Either pointer may be null; the text properties below then get empty names.
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;

    AddCategory(kSolutionSource, QStringLiteral(":/Icons/surface.png"));
    SetProperty(CDataProperty::CreateText(kSolutionSource, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateText(kSolutionSource, QStringLiteral("ItemName"), QStringLiteral("Item"), true,
                                          QStringLiteral("Not Set"), item ? item->GetFullName() : QString(), 0));
    SetProperty(CDataProperty::CreateChoice(kSolutionSource, QStringLiteral("DataPosition"),
                                            QStringLiteral("Data Position"),
                                            {QStringLiteral("Nodes"), QStringLiteral("Cell Center")},
                                            QStringLiteral("0")));
    // The order of the entries matters: the index is stored as m_sampleType, 0 for the line and 1
    // for the intersection, and the code compares against these numbers.
    SetProperty(CDataProperty::CreateChoice(kSolutionSource, kSolutionType, QStringLiteral("Sample Type"),
                                            {QStringLiteral("Line (2 Points)"),
                                             QStringLiteral("BC/Coord Surface Intersection")},
                                            QStringLiteral("0")));
    SetProperty(CDataProperty::CreateTextWithButton(kSolutionSource, kSolutionPoint1, QStringLiteral("Point 1"),
                                                    QString(), QStringLiteral(":/Icons/pick.png"), QString(), false,
                                                    3));
    SetProperty(CDataProperty::CreateTextWithButton(kSolutionSource, kSolutionPoint2, QStringLiteral("Point 2"),
                                                    QString(), QStringLiteral(":/Icons/pick.png"), QString(), false,
                                                    3));
    // The lower limit of 2 leaves room for both ends of the line.
    SetProperty(CDataProperty::CreateSpinBox(kSolutionSource, kSolutionNumSamples, QStringLiteral("Sample Count"),
                                             QPoint(2, 10000), QString(), QStringLiteral("5"), false));
    // A placeholder until populateBCComboBox fills the list, which happens when the intersection
    // type is chosen or loaded. The next property works the same way.
    SetProperty(CDataProperty::CreateChoice(kSolutionSource, kSolutionBC, QStringLiteral("BC Surface"),
                                            {QStringLiteral("(No BC surfaces)")}, QStringLiteral("0")));
    SetProperty(CDataProperty::CreateChoice(kSolutionSource, kSolutionCoordSurf, QStringLiteral("Coord Surface"),
                                            {QStringLiteral("(No coordinate surfaces)")}, QStringLiteral("0")));
    // Hidden because the sheet starts with the line type; UpdatePropertyVisibility shows both
    // again for type 1.
    SetPropertyVisible(kSolutionBC, false);
    SetPropertyVisible(kSolutionCoordSurf, false);
    BuildSampleTimeProperties(TimeStepCountOrOne());

    // Needed before any column reference is encoded or decoded, since both look names up in this
    // list.
    RebuildVariableNames();
    m_point1 = SolutionNaNPoint();
    m_point2 = SolutionNaNPoint();
    m_point1Set = false;
    m_point2Set = false;
    m_sampleCount = GetPropertyInt(kSolutionNumSamples, 100);
}

void CSolutionDataFilter::RebuildVariableNames()
{
    // The positions in this list carry meaning: entry i is column -100 - i for EncodeColumnId and
    // DecodeColumnId. X, Y and Z always hold 0 to 2, so the first variable taken in is entry 3,
    // column -103.
    m_variableNames = QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    const CVariableManager *variables = CVariableManager::Instance();
    for (int i = 0; i < variables->GetVariableCount(); ++i) {
        const IVariable *variable = variables->GetVariableAt(i);
        if (!variable)
            continue;
        const QString name = variable->GetName();
        // Compares with the three coordinates only. Any other name that occurs twice is added
        // twice, and DecodeColumnId then finds the first.
        if (name.isEmpty() || m_variableNames.mid(0, 3).contains(name))
            continue;
        m_variableNames.append(name);
    }
}

void CSolutionDataFilter::UpdatePropertyVisibility()
{
    // Works from the member and not the property, so callers refresh m_sampleType before they call
    // this.
    const int type = m_sampleType;
    SetPropertyVisible(kSolutionPoint1, type == 0);
    SetPropertyVisible(kSolutionPoint2, type == 0);
    SetPropertyVisible(kSolutionNumSamples, type == 0 || type == 1);
    SetPropertyVisible(kSolutionBC, type == 1);
    SetPropertyVisible(kSolutionCoordSurf, type == 1);
}

// ---- Picks --------------------------------------------------------------------

void CSolutionDataFilter::EndPick()
{
    // Idle before CancelPick, so that anything the cancelling sets off finds no pick running.
    m_pickMode = -1;
    CancelPick();
}

void CSolutionDataFilter::OnPropertyButtonClicked(const QString &name)
{
    const bool first = name == kSolutionPoint1;
    // Buttons other than the two point buttons belong to the base class.
    if (!first && name != kSolutionPoint2) {
        CDataFilter::OnPropertyButtonClicked(name);
        return;
    }
    const qint64 mode = first ? 0 : 1;
    // The button works as a toggle: a second click on the same point ends the pick. A click on the
    // other point moves the pick there without ending it first.
    if (m_pickMode == mode) {
        EndPick();
        return;
    }
    m_pickMode = mode;
    RequestPick(name, -1);
}

void CSolutionDataFilter::PointPicked(DVector3D point, IVector3D)
{
    // Without a selectable, or when it can no longer be found, any point is accepted.
    if (GetSelectableId() != -1) {
        if (const ISelectable *source = CSelectableManager::Instance()->GetSelectable(-1, -1, GetSelectableId())) {
            DVector3D lower, upper;
            source->GetBoundingBoxMin(lower);
            source->GetBoundingBoxMax(upper);
            const double extent = std::max({upper.x - lower.x, upper.y - lower.y, upper.z - lower.z});
            // The margin is one percent of the longest side and applies to all three axes: a box
            // of 10 by 2 by 1 accepts points up to 0.1 outside on each side.
            const double tolerance = 0.01 * extent;
            const bool outside = point.x < lower.x - tolerance || point.y < lower.y - tolerance
                                 || point.z < lower.z - tolerance || point.x > upper.x + tolerance
                                 || point.y > upper.y + tolerance || point.z > upper.z + tolerance;
            if (outside)
                return;
        }
    }
    const QString text = QStringLiteral("%1, %2, %3")
                             .arg(point.x, 0, 'f', 5)
                             .arg(point.y, 0, 'f', 5)
                             .arg(point.z, 0, 'f', 5);
    const qint64 mode = m_pickMode;
    // Idle first, so that the reaction to the stored text does not end the
    // pick a second time.
    m_pickMode = -1;
    if (mode == 0 || mode == 1) {
        const bool first = mode == 0;
        // The text holds five decimals while the member keeps the full value: a picked 1.2345678
        // is shown as 1.23457. Without m_busy the property reaction would read the rounded text
        // back into the point and sample once more.
        m_busy = true;
        SetPropertyValue(first ? kSolutionPoint1 : kSolutionPoint2, text);
        m_busy = false;
        (first ? m_point1 : m_point2) = point;
        (first ? m_point1Set : m_point2Set) = true;
    }
    CancelPick();
    // Sampling comes before the signal, so that listeners read the new samples.
    SampleLine();
    emit SignalSampleDataChanged(GetId());
}

// ---- Reactions ------------------------------------------------------------------

void CSolutionDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // The change comes from the filter itself, which does its own sampling afterwards; only the
    // base class needs to hear of it.
    if (m_busy) {
        CDataFilter::OnPropertyParameterChanged(name, parameter);
        return;
    }
    // Editing another property ends a running pick. The picked property itself and the sample
    // counts are exempt.
    if (m_pickMode != -1 && name != GetPickTarget() && !IsSampleCountProperty(name))
        EndPick();
    // Only a change of the value leads to sampling; other parameters, such as visibility, go
    // straight to the base class.
    if (parameter == kSolutionValue) {
        if (name == kSolutionType) {
            m_sampleType = int(GetPropertyInt(kSolutionType, 0));
            // The lists are filled before Resample, because the intersection needs the surface ids
            // that the two calls choose.
            if (m_sampleType == 1) {
                m_busy = true;
                populateBCComboBox();
                populateCoordSurfComboBox();
                m_busy = false;
            }
            UpdatePropertyVisibility();
            Resample();
            emit SignalSampleDataChanged(GetId());
        } else if (name == kSolutionPoint1 || name == kSolutionPoint2) {
            // Cleared text is ignored, and the earlier point and its samples stay as they are.
            if (!GetPropertyString(name, QString()).isEmpty()) {
                const bool first = name == kSolutionPoint1;
                // The two fallbacks differ, so even if neither text can be read the line does not
                // shrink to a point.
                const DVector3D fallback = first ? DVector3D(0, 0, 0) : DVector3D(1, 0, 0);
                (first ? m_point1 : m_point2) = GetPropertyDVector3D(name, fallback);
                (first ? m_point1Set : m_point2Set) = true;
                SampleLine();
                emit SignalSampleDataChanged(GetId());
            }
        } else if (name == kSolutionNumSamples) {
            m_sampleCount = GetPropertyInt(kSolutionNumSamples, 100);
            m_sampleType = int(GetPropertyInt(kSolutionType, 0));
            if (m_sampleType == 0)
                SampleLine();
            else if (m_sampleType == 1)
                SampleIntersection(true);
            emit SignalSampleDataChanged(GetId());
        } else if (name == kSolutionBC || name == kSolutionCoordSurf) {
            const bool bc = name == kSolutionBC;
            const QVector<qint64> &choices = bc ? m_bcChoices : m_coordSurfChoices;
            const qint64 index = GetPropertyInt(name, 0);
            (bc ? m_bcSelectableId : m_coordSurfSelectableId) =
                index >= 0 && index < choices.size() ? choices.at(int(index)) : -1;
            SampleIntersection(false);
            emit SignalSampleDataChanged(GetId());
        } else if (ApplySampleTimeChange(name)) {
            Resample();
            emit SignalSampleDataChanged(GetId());
        }
    }
    // The base class is told last, once the samples match the new value.
    CDataFilter::OnPropertyParameterChanged(name, parameter);
}

// ---- Choice lists of the intersection -------------------------------------------

void CSolutionDataFilter::populateBCComboBox()
{
    // Entries and ids are rebuilt side by side: entry n of the list names the id at
    // m_bcChoices[n], so a selectable must be added to both or to neither. Callers set m_busy
    // around this, because it writes to the choice property.
    m_bcChoices.clear();
    const CSelectableManager *selectables = CSelectableManager::Instance();
    const ISelectable *source = selectables->GetSelectable(-1, -1, GetSelectableId());
    // The view of the source selectable takes precedence; the filter's own view serves when there
    // is no source.
    const qint64 view = source ? source->GetViewerId() : GetViewerId();
    SelectableList found = selectables->GetSelectables(view, GetSimulationId(), kSolutionBCMask, false);
    // A view without BCs of its own leads to a second search over all views of the same
    // simulation, with a warning in the log if that finds some.
    if (found.isEmpty()) {
        found = selectables->GetSelectables(-1, GetSimulationId(), kSolutionBCMask, false);
        if (!found.isEmpty())
            qWarning() << "CSolutionDataFilter::populateBCComboBox: no BCs in view" << view << "for sim"
                       << GetSimulationId() << "- falling back to all views (" << found.size() << "found)";
    }
    QStringList entries;
    for (ISelectable *selectable : found) {
        if (!selectable)
            continue;
        QString text = selectable->GetColumnText(0);
        // A selectable without text is listed by its id, for example "BC 17".
        if (text.isEmpty())
            text = QStringLiteral("BC %1").arg(selectable->GetSelectableId(), 0, 10);
        entries.append(text);
        m_bcChoices.append(selectable->GetSelectableId());
    }
    // The placeholder goes into the visible list only. m_bcChoices stays empty, which is how an
    // index of 0 comes to mean no surface.
    if (entries.isEmpty())
        entries.append(QStringLiteral("(No BC surfaces)"));
    SetChoiceValues(kSolutionBC, entries);
    // The shown value and the stored id are set to the first entry together, so that sheet and
    // sampling agree.
    GetProperty(kSolutionBC).SetString(kSolutionValue, QStringLiteral("0"), QString());
    m_bcSelectableId = m_bcChoices.isEmpty() ? -1 : m_bcChoices.first();
}

void CSolutionDataFilter::populateCoordSurfComboBox()
{
    m_coordSurfChoices.clear();
    const CSelectableManager *selectables = CSelectableManager::Instance();
    const ISelectable *source = selectables->GetSelectable(-1, -1, GetSelectableId());
    const qint64 view = source ? source->GetViewerId() : GetViewerId();
    // Same search order as for the BCs: the source's view first, then all views.
    SelectableList found = selectables->GetSelectables(view, GetSimulationId(), kSolutionCoordSurfMask, false);
    if (found.isEmpty()) {
        found = selectables->GetSelectables(-1, GetSimulationId(), kSolutionCoordSurfMask, false);
        if (!found.isEmpty())
            qWarning() << "CSolutionDataFilter::populateCoordSurfComboBox: no coord surfaces in view" << view
                       << "for sim" << GetSimulationId() << "- falling back to all views (" << found.size()
                       << "found)";
    }
    QStringList entries;
    for (ISelectable *selectable : found) {
        // The cast also yields null for a null entry, so this one test covers both missing and
        // unsuitable selectables.
        if (!dynamic_cast<CCoordinateSurfaceSelectable *>(selectable))
            continue;
        QString first = selectable->GetColumnText(0);
        QString second = selectable->GetColumnText(1);
        // Semicolons become commas in both parts, so a text "a;b" is listed as "a,b".
        first.replace(QLatin1Char(';'), QLatin1Char(','));
        second.replace(QLatin1Char(';'), QLatin1Char(','));
        entries.append(first + QStringLiteral("  ") + second);
        m_coordSurfChoices.append(selectable->GetSelectableId());
    }
    if (entries.isEmpty())
        entries.append(QStringLiteral("(No coordinate surfaces)"));
    SetChoiceValues(kSolutionCoordSurf, entries);
    GetProperty(kSolutionCoordSurf).SetString(kSolutionValue, QStringLiteral("0"), QString());
    // As in the BC list, -1 stands for no surface when nothing was found.
    m_coordSurfSelectableId = m_coordSurfChoices.isEmpty() ? -1 : m_coordSurfChoices.first();
}

// ---- Resampling and time ----------------------------------------------------------

void CSolutionDataFilter::Resample()
{
    // The type is read again from the property, so the choice below matches the sheet even if the
    // member was not updated.
    m_sampleType = int(GetPropertyInt(kSolutionType, 0));
    // Lengths are reused as long as their number equals the number of points, and a new line often
    // has as many points as the old one. Clearing them here forces a fresh computation.
    m_arcLengths.clear();
    if (m_sampleType == 0)
        SampleLine();
    else if (m_sampleType == 1)
        SampleIntersection(false);
}

void CSolutionDataFilter::SlotSimulationTimeChanged(qint64 viewerId, qint64 simulationId)
{
    // Time changes of simulations or viewers that this filter does not follow are ignored.
    if (!FollowsTimeOf(viewerId, simulationId))
        return;
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    // An intersection is not sampled again while the simulation is missing or has no analyzed
    // results. The present samples stay and listeners are only notified.
    if (m_sampleType == 1 && (!simulation || !simulation->HasAnalyzedResults())) {
        emit SignalSampleDataChanged(GetId());
        return;
    }
    Resample();
}

// ---- Selected-sample marker --------------------------------------------------------

void CSolutionDataFilter::SlotSampleSelected(qint64 filterId, const QVector<qint64> &samples, qint64)
{
    // An empty selection returns here and leaves the marker as it is.
    if (filterId != GetId() || samples.isEmpty())
        return;
    ShowSelectedSampleMarker();
}

void CSolutionDataFilter::ShowSelectedSampleMarker()
{
    qint64 first = -1;
    // The selection flags decide, not the list in the signal: the selected sample with the lowest
    // number gets the marker, so with 7 and 3 selected it sits at 3.
    for (qint64 s = 0; s < GetTotalSamples(); ++s) {
        if (IsSampleSelected(int(s))) {
            first = s;
            break;
        }
    }
    // The total may exceed the stored points, and such a sample has no place for a marker. It is
    // then hidden, just as when nothing is selected.
    if (first >= 0 && first < m_samplePoints.size()) {
        if (!m_marker) {
            m_marker = std::make_unique<CPointDrawable>(GetSimulationId(), GetViewerId(), GetItemId());
            m_marker->SetShadeColor(Qt::yellow);
            m_marker->SetWireframeColor(Qt::yellow);
            // Five larger than the preferred point size, 13 for the default of 8, so that the
            // marker stands out from the cloud. The preference is read only when the marker is
            // created.
            m_marker->SetPointSize(
                double(CPreferences::Instance()->GetInt64(QStringLiteral("Display.PointSize"), 8) + 5));
            m_marker->SetDisplayType(5);
        }
        m_marker->SetPoint(m_samplePoints.at(int(first)));
        m_marker->SetVisible(true);
        m_marker->InvalidateAll();
    } else if (m_marker) {
        m_marker->SetVisible(false);
    }
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

// ---- View aids ------------------------------------------------------------------

void CSolutionDataFilter::SetLinePoints()
{
    // Requires m_line to exist. It overwrites points that the line already has and adds none,
    // hence the separate check for each end.
    if (m_line->GetPoints().size() > 0) {
        m_line->SetPoint(0, m_point1);
        m_line->InvalidateGeometry();
    }
    if (m_line->GetPoints().size() > 1) {
        m_line->SetPoint(1, m_point2);
        m_line->InvalidateGeometry();
    }
}

void CSolutionDataFilter::CreateDrawables()
{
    // The cloud doubles as the sign that the view aids have been created.
    if (m_sampleCloud)
        return;
    m_sampleCloud =
        std::make_unique<CPointCloudDrawable>(m_samplePoints, GetSimulationId(), GetViewerId(), GetItemId());
    StyleViewAid(*m_sampleCloud, GetPropertyColor(QStringLiteral("Color"), QColor(0x00, 0xAA, 0xFF)), 5);
    // Line and end points belong to the two-point type; the intersection is shown by its cloud
    // alone.
    if (m_sampleType == 0) {
        m_line = std::make_unique<CLineDrawable>(GetSimulationId(), GetViewerId(), GetItemId());
        SetLinePoints();
        m_line->SetLineThickness(3.0);
        StyleViewAid(*m_line, Qt::green, 1);
        m_endPoints = std::make_unique<CPointCloudDrawable>(QVector<DVector3D>{m_point1, m_point2},
                                                            GetSimulationId(), GetViewerId(), GetItemId());
        StyleViewAid(*m_endPoints, Qt::red, 5);
    }
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}

void CSolutionDataFilter::UpdateDrawables()
{
    // While the filter is invisible its view aids are left as they were, not brought up to date.
    if (!GetPropertyBool(QStringLiteral("IsVisible"), true))
        return;
    // The first call creates and styles everything from the current samples, so there is nothing
    // left to update.
    if (!m_sampleCloud) {
        CreateDrawables();
        return;
    }
    m_sampleCloud->SetPoints(m_samplePoints);
    m_sampleCloud->InvalidateAll();
    if (m_sampleType == 0) {
        if (m_line) {
            SetLinePoints();
            m_line->SetVisible(true);
            m_line->Prepare();
            m_line->InvalidateAll();
        }
        if (m_endPoints) {
            m_endPoints->SetPoints({m_point1, m_point2});
            m_endPoints->SetVisible(true);
            m_endPoints->Prepare();
            m_endPoints->InvalidateAll();
        }
    } else if (m_sampleType == 1) {
        // Hidden rather than destroyed, so the same objects can be shown again once the type
        // returns to the line.
        if (m_line)
            m_line->SetVisible(false);
        if (m_endPoints)
            m_endPoints->SetVisible(false);
    }
    CWidgetManager::Instance()->UpdateViewer(GetViewerId(), false, true);
}
