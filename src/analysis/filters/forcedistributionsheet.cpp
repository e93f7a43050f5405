// The force-distribution filter's property sheet, its reactions to edits
// and picks, and the point cloud that shows the segment boundaries.

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/forcedistributiondatafilter.h"
#include "core/dataproperty.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"

namespace
{
const QString kSheetSourceCategory = QStringLiteral("Sample Source");
const QString kSheetOptionsCategory = QStringLiteral("Sample Options");
const QString kSheetDataCategory = QStringLiteral("Sample Data");
const QString kSheetEvaluatedItems = QStringLiteral("EvaluatedItems");
const QString kSheetIndividually = QStringLiteral("EvaluateIndividually");
const QString kSheetDirection = QStringLiteral("DistributionDirection");
const QString kSheetSegmentStart = QStringLiteral("SegmentStart");
const QString kSheetSegmentEnd = QStringLiteral("SegmentEnd");
const QString kSheetSegmentCount = QStringLiteral("SegmentCount");
const QString kSheetPivot = QStringLiteral("PivotPoint");
const QString kSheetSelectData = QStringLiteral("SelectData");
const QString kSheetIsVisible = QStringLiteral("IsVisible");
const QString kSheetColor = QStringLiteral("Color");
const QString kSheetPickIcon = QStringLiteral(":/Icons/pick.png");
// A stored component equal to this number means automatic, and an empty per-axis text is stored as
// this number. Typing 999999 into such a field therefore has the same effect as clearing it.
constexpr double kSheetAutomatic = 999999.0;

// The input variables' properties, in the order of the input list.
const char *const kSheetInputNames[] = {"Pressure", "U", "V", "W", "Temperature", "Factor"};
// Must match the length of kSheetInputNames. The loops over the input properties index that array
// up to this count, so a larger count would read past its end.
const int kSheetInputCount = 6;

// The axis letters of the per-axis segment properties, by direction.
const char *const kSheetAxisLetters[] = {"X", "Y", "Z"};

// Axis 1 gives "SegmentYStart" or "SegmentYEnd". The axis indexes the letter table unchecked, so
// it must be 0, 1 or 2.
QString SegmentAxisProperty(int axis, bool start)
{
    return QStringLiteral("Segment%1%2").arg(QLatin1String(kSheetAxisLetters[axis]),
                                             start ? QStringLiteral("Start") : QStringLiteral("End"));
}

// The axis (0, 1, 2) of a per-axis segment property; -1 for other names.
int SegmentAxisOf(const QString &name)
{
    // Comparing with the complete built names keeps "SegmentStart" and "SegmentEnd", the custom
    // points, out of the match: they give -1.
    for (int axis = 0; axis < 3; ++axis) {
        if (name == SegmentAxisProperty(axis, true) || name == SegmentAxisProperty(axis, false))
            return axis;
    }
    return -1;
}

// Returns a reference so that callers can write through it. Every axis other than 0 and 1 ends at
// z, so callers must check the range first.
double &SheetComponent(DVector3D &v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Exact comparison on purpose of change detection: the smallest difference in one component counts
// as a new point, and a NaN component never compares equal.
bool SameSegmentPoint(const DVector3D &a, const DVector3D &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// ---- Properties ------------------------------------------------------------------

void CForceDistributionDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const qint64 steps = TimeStepCountOrOne();

    AddCategory(kSheetSourceCategory, QString());
    SetProperty(CDataProperty::CreateText(kSheetSourceCategory, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateTextWithButton(kSheetSourceCategory, kSheetEvaluatedItems,
                                                    QStringLiteral("Evaluated Items"), QStringLiteral("Not Set"),
                                                    QString(), QString::number(m_items.Count()), true, 0));
    SetProperty(CDataProperty(kSheetSourceCategory, kSheetIndividually, QStringLiteral("Evaluate Individually"),
                              DataPropertyCheckBox, QStringLiteral("0")));
    // The choice index doubles as the axis: 0 to 2 are X, Y, Z and 3 is the custom line. The
    // default 1 has to agree with the properties left visible at the end of this method.
    SetProperty(CDataProperty::CreateChoice(kSheetSourceCategory, kSheetDirection,
                                            QStringLiteral("Distribution Direction"),
                                            {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                             QStringLiteral("Custom")},
                                            QStringLiteral("1")));
    // All three pairs are created, whatever the direction, so that a direction change only has to
    // switch visibility and can read back the texts entered earlier for that axis.
    for (int axis = 0; axis < 3; ++axis) {
        const QString letter = QLatin1String(kSheetAxisLetters[axis]);
        SetProperty(CDataProperty::CreateTextWithButton(kSheetSourceCategory, SegmentAxisProperty(axis, true),
                                                        letter + QStringLiteral(" Start"), QStringLiteral("Minimum"),
                                                        kSheetPickIcon, QString(), false, 2));
        SetProperty(CDataProperty::CreateTextWithButton(kSheetSourceCategory, SegmentAxisProperty(axis, false),
                                                        letter + QStringLiteral(" End"), QStringLiteral("Maximum"),
                                                        kSheetPickIcon, QString(), false, 2));
    }
    SetProperty(CDataProperty::CreateTextWithButton(kSheetSourceCategory, kSheetSegmentStart,
                                                    QStringLiteral("Segment Start"), QStringLiteral("0, 0, 0"),
                                                    kSheetPickIcon, QString(), false, 3));
    SetProperty(CDataProperty::CreateTextWithButton(kSheetSourceCategory, kSheetSegmentEnd,
                                                    QStringLiteral("Segment End"), QStringLiteral("1, 0, 0"),
                                                    kSheetPickIcon, QString(), false, 3));
    SetProperty(CDataProperty::CreateSpinBox(kSheetSourceCategory, kSheetSegmentCount, QStringLiteral("Segment Count"),
                                             QPoint(1, int(kMaxSegmentCount)), QString(), QStringLiteral("5"), false));

    SetProperty(CDataProperty::CreateTextWithButton(kSheetOptionsCategory, kSheetPivot, QStringLiteral("Pivot Point"),
                                                    QStringLiteral("0, 0, 0"), kSheetPickIcon, QString(), false, 3));
    SetProperty(CDataProperty::CreateText(kSheetOptionsCategory, QStringLiteral("ProjectDirection"),
                                          QStringLiteral("Project Direction"), false, QStringLiteral("1, 0, 0"),
                                          QString(), 3));
    SetProperty(CDataProperty::CreateText(kSheetOptionsCategory, QStringLiteral("StaticPressure"),
                                          QStringLiteral("Static Pressure"), false, QStringLiteral("0"), QString(), 2));

    AddCategory(kSheetDataCategory, QString());
    SetProperty(CDataProperty::CreateButton(kSheetDataCategory, kSheetSelectData, QStringLiteral("Select Data"),
                                            QString()));
    // An input list shorter than six yields id -1 for the positions it lacks, so every property is
    // created even when no variable has been chosen.
    for (int i = 0; i < kSheetInputCount; ++i) {
        const QString name = QLatin1String(kSheetInputNames[i]);
        SetProperty(CDataProperty::CreateText(kSheetDataCategory, name, name + QStringLiteral(" Coordinate"), true,
                                              QStringLiteral("Not Set"),
                                              GetVariableName(m_inputVariables.value(i, -1)), 0));
    }
    SetProperty(CDataProperty(kSheetDataCategory, QStringLiteral("NormalizeByArea"), QStringLiteral("Normalize By Area"),
                              DataPropertyCheckBox, QStringLiteral("0")));

    // Hides the step range, and the whole group for a steady simulation.
    BuildSampleTimeProperties(steps);
    // Hiding X and Z leaves the Y pair, which matches the default direction. Later changes of
    // direction are handled by ApplyDirectionChange, which sets the visibility of all three pairs
    // again.
    for (int axis : {0, 2}) {
        SetPropertyVisible(SegmentAxisProperty(axis, true), false);
        SetPropertyVisible(SegmentAxisProperty(axis, false), false);
    }
    SetPropertyVisible(kSheetSegmentStart, false);
    SetPropertyVisible(kSheetSegmentEnd, false);
    SetPropertyVisible(kSheetIndividually, false);
    // The evaluation comes first because BuildBoundaryPoints takes the resolved line and the
    // sample times as they stand and computes neither.
    Evaluate();
    UpdateBoundaryDisplay();
}

void CForceDistributionDataFilter::ShowInputVariableNames()
{
    // Rewrites all six properties, not just those in the list. After a change from six variables
    // to four, Temperature and Factor are looked up with id -1 and no longer show the old names.
    for (int i = 0; i < kSheetInputCount; ++i)
        SetPropertyValue(QLatin1String(kSheetInputNames[i]), GetVariableName(m_inputVariables.value(i, -1)));
}

void CForceDistributionDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name == kSheetEvaluatedItems) {
        SSelectableQuestion question;
        question.title = QStringLiteral("Evaluated Items");
        question.headline = QStringLiteral("Selected examined items");
        question.simulationId = GetSimulationId();
        question.viewerId = GetViewerId();
        for (const ISelectable *selectable :
             CSelectableManager::Instance()->GetSelectableList(GetViewerId(), GetSimulationId())) {
            // Offers only surfaces that can integrate forces; null entries in the manager's list
            // are skipped.
            if (selectable && selectable->CanIntegrateForce())
                question.selectableIds.append(selectable->GetSelectableId());
        }
        question.checkedIds = m_items.GetIds();
        QVector<qint64> ticked;
        // If the question is not answered, the surface list stays as it is. SetEvaluatedItems
        // evaluates and refreshes the boundary display itself, so nothing has to follow here.
        if (AskSelectables(question, ticked))
            SetEvaluatedItems(ticked);
        return;
    }
    if (name == kSheetSegmentStart || name == kSheetSegmentEnd || name == kSheetPivot) {
        // These three properties take a whole point, so the request carries -1 in place of an
        // axis. The per-axis properties below pass 0, 1 or 2 to ask for one component.
        RequestPick(name, -1);
        return;
    }
    const int axis = SegmentAxisOf(name);
    if (axis >= 0) {
        RequestPick(name, axis);
        return;
    }
    if (name == kSheetSelectData) {
        SColumnQuestion question;
        question.title = QStringLiteral("Select force coordinates");
        question.ids = GetVariableIds();
        question.names = GetVariableNames();
        question.icons = GetVariableIcons();
        // The role of a pick is its position: the first is the pressure, the second U, and so on.
        // Two picks thus give pressure and U and leave the other four unset.
        for (const char *input : kSheetInputNames)
            question.coordinateNames.append(QLatin1String(input));
        question.minimumPicks = 1;
        question.maximumPicks = kSheetInputCount;
        question.preselection = m_inputVariables;
        QVector<qint64> picked;
        if (AskColumns(question, picked))
            SetInputVariables(picked);
        return;
    }
    CIntegratingDataFilter::OnPropertyButtonClicked(name);
}

void CForceDistributionDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // Only a changed "Value" triggers a reaction; other parameters go straight to the base. Each
    // branch does the least work its edit needs: a signal, an evaluation, or emptied caches as
    // well when the stored records no longer fit.
    if (parameter == QLatin1String("Value")) {
        if (ApplySampleTimeChange(name)) {
            Evaluate();
        } else if (name == kSheetColor) {
            // UpdateBoundaryDisplay sets the colour together with the points; while the display is
            // switched off it returns at once.
            UpdateBoundaryDisplay();
        } else if (name == kSheetIsVisible) {
            ApplyVisibilityChange();
        } else if (name == QLatin1String("StaticPressure") || name == QLatin1String("ProjectDirection")
                   || name == QLatin1String("NormalizeByArea")) {
            // Applied when values are read: nothing to integrate.
            emit SignalSampleDataChanged(GetId());
        } else if (name == kSheetSegmentStart || name == kSheetSegmentEnd) {
            if (!ApplySegmentPointChange(name))
                return;
        } else if (SegmentAxisOf(name) >= 0) {
            if (!ApplyAxisChange(name))
                return;
        } else if (name == kSheetDirection) {
            if (!ApplyDirectionChange())
                return;
        } else if (name == kSheetIndividually) {
            // The caches hold records per surface, which are the same whether surfaces are listed
            // separately or summed. They are kept, and only the table is put together again.
            Evaluate();
        } else if (name == kSheetPivot) {
            // The moments are taken about the pivot: every record is stale.
            EmptyCaches();
            // The pivot does not move the boundary planes, so the point cloud needs no refresh.
            Evaluate();
        } else if (name == kSheetSegmentCount) {
            // Each cached list has one record per segment, so after a new count both its length
            // and its slabs are wrong. The number of boundary planes changes too, hence the
            // display refresh.
            EmptyCaches();
            Evaluate();
            UpdateBoundaryDisplay();
        }
    }
    // Reached after the reactions, so the base sees the edit once the filter's own state is up to
    // date. The reactions that return false leave the method before this call.
    CIntegratingDataFilter::OnPropertyParameterChanged(name, parameter);
}

// Handles an edit of a custom end point. Clearing the text brings back the default, (0, 0, 0) for
// the start and (1, 0, 0) for the end; otherwise the stored point serves as the fallback for
// reading the text.
bool CForceDistributionDataFilter::ApplySegmentPointChange(const QString &name)
{
    const bool start = name == kSheetSegmentStart;
    DVector3D &stored = start ? m_storedStart : m_storedEnd;
    DVector3D point = start ? DVector3D(0.0, 0.0, 0.0) : DVector3D(1.0, 0.0, 0.0);
    if (!GetPropertyString(name, QString()).isEmpty())
        point = GetPropertyDVector3D(name, stored);
    // An unchanged point keeps the caches and skips the costly integration. Clearing the start
    // while it is stored as (0, 0, 0) ends here.
    if (SameSegmentPoint(point, stored))
        return false;
    EmptyCaches();
    // Writes the member through the reference. This has to happen before Evaluate, or the new
    // table would still be built on the old line.
    stored = point;
    Evaluate();
    UpdateBoundaryDisplay();
    return true;
}

bool CForceDistributionDataFilter::ApplyAxisChange(const QString &name)
{
    // The fallback lies outside 0 to 2, so a direction that cannot be read is refused by the range
    // check below.
    const qint64 axis = GetPropertyInt(kSheetDirection, 999999);
    // Only the line's own axis has an edited component (the per-axis
    // properties are hidden while the direction is custom).
    if (axis < 0 || axis > 2)
        return false;
    // The name only decides which end is edited; the component comes from the direction. With
    // direction 1, "SegmentYStart" changes m_storedStart.y and leaves x and z alone.
    DVector3D &stored = name.endsWith(QLatin1String("Start"), Qt::CaseSensitive) ? m_storedStart : m_storedEnd;
    double &component = SheetComponent(stored, int(axis));
    double value = kSheetAutomatic;
    if (!GetPropertyString(name, QString()).isEmpty())
        value = GetPropertyDouble(name, component);
    // Clearing a field that is already automatic compares 999999.0 with itself and stops here,
    // with the caches intact.
    if (value == component)
        return false;
    EmptyCaches();
    component = value;
    Evaluate();
    UpdateBoundaryDisplay();
    return true;
}

bool CForceDistributionDataFilter::ApplyDirectionChange()
{
    const qint64 axis = GetPropertyInt(kSheetDirection, 999999);
    // Unlike in ApplyAxisChange, 3 is valid here, since the custom direction has its own pair of
    // points.
    if (axis < 0 || axis > 3)
        return false;
    // The visibility is switched before the points are compared, so the sheet follows the chosen
    // direction even when the line turns out to be the same and the method returns false.
    for (int a = 0; a < 3; ++a) {
        SetPropertyVisible(SegmentAxisProperty(a, true), a == axis);
        SetPropertyVisible(SegmentAxisProperty(a, false), a == axis);
    }
    SetPropertyVisible(kSheetSegmentStart, axis == 3);
    SetPropertyVisible(kSheetSegmentEnd, axis == 3);

    DVector3D start(0.0, 0.0, 0.0);
    DVector3D end(1.0, 0.0, 0.0);
    if (axis < 3) {
        const int a = int(axis);
        const QString startName = SegmentAxisProperty(a, true);
        const QString endName = SegmentAxisProperty(a, false);
        // The default end has x = 1, which suits only the custom line. Left in place, it would
        // tilt a Y or Z line towards X, so an axis line starts from zero in every component.
        end = DVector3D(0.0, 0.0, 0.0);
        // With direction Z and both texts empty, start and end are both stored as (0, 0,
        // 999999.0). They differ only after ResolveSegmentLine has filled in the extents.
        SheetComponent(start, a) =
            GetPropertyString(startName, QString()).isEmpty() ? kSheetAutomatic : GetPropertyDouble(startName, 0.0);
        SheetComponent(end, a) =
            GetPropertyString(endName, QString()).isEmpty() ? kSheetAutomatic : GetPropertyDouble(endName, 1.0);
    } else {
        if (!GetPropertyString(kSheetSegmentStart, QString()).isEmpty())
            start = GetPropertyDVector3D(kSheetSegmentStart, DVector3D(0.0, 0.0, 0.0));
        if (!GetPropertyString(kSheetSegmentEnd, QString()).isEmpty())
            end = GetPropertyDVector3D(kSheetSegmentEnd, DVector3D(1.0, 0.0, 0.0));
    }
    // Different directions can describe the same line: X with the texts 0 and 1 gives (0, 0, 0) to
    // (1, 0, 0), just like the custom defaults. The records then remain valid and nothing is
    // integrated.
    if (SameSegmentPoint(start, m_storedStart) && SameSegmentPoint(end, m_storedEnd))
        return false;
    m_storedStart = start;
    m_storedEnd = end;
    EmptyCaches();
    Evaluate();
    UpdateBoundaryDisplay();
    return true;
}

// ---- Boundary display ---------------------------------------------------------------

QColor CForceDistributionDataFilter::BoundaryColor() const
{
    return GetPropertyColor(kSheetColor, QColor(0, 0, 0, 255));
}

void CForceDistributionDataFilter::RedrawBoundaryViewer(qint64 viewerId) const
{
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

void CForceDistributionDataFilter::ApplyVisibilityChange()
{
    const bool visible = GetPropertyBool(kSheetIsVisible, true);
    // The first switch to visible builds the cloud. Switching off later only hides it, so its id
    // stays valid for the next switch.
    if (visible && m_pointCloudId == -1)
        CreateBoundaryDisplay();
    if (m_pointCloudId == -1)
        return;
    ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, m_pointCloudId);
    // The id can outlive the cloud, so a failed lookup ends the change quietly.
    if (!cloud)
        return;
    cloud->SetVisible(visible, false);
    RedrawBoundaryViewer(cloud->GetViewerId());
}

QVector<DVector3D> CForceDistributionDataFilter::BuildBoundaryPoints()
{
    QVector<DVector3D> points;
    const qint64 c = SegmentCount();
    // Without a usable line there is no direction to normalise. The lower limit on the count also
    // protects the division by c below, and the upper one bounds the number of cuts.
    if (!m_lineValid || c < 1 || c > kMaxSegmentCount)
        return points;
    const DVector3D start = m_resolvedStart;
    const DVector3D end = m_resolvedEnd;
    const DVector3D d = (end - start).Normalized();
    // The cuts show the surfaces at the first sample time only; -1 stands in when there are no
    // sample times.
    const double time = m_sampleTimes.isEmpty() ? -1.0 : m_sampleTimes.first();
    // c segments have c + 1 boundary planes, hence the inclusive limit. For c = 5 and a line from
    // (0, 0, 0) to (10, 0, 0), the planes lie at x = 0, 2, 4, 6, 8 and 10. They are counted from
    // the start, whereas segment 0 touches the end, so it lies between planes 4 and 5.
    for (qint64 j = 0; j <= c; ++j) {
        const DVector3D q = start + (end - start) * (double(j) / double(c));
        if (m_intersectors.size() < size_t(j + 1))
            m_intersectors.resize(size_t(j + 1));
        // The reference is taken after the resize, which may move the elements. A newly added slot
        // is null and gets its intersector just below; existing ones are reused.
        std::unique_ptr<CPlaneIntersector> &intersector = m_intersectors[size_t(j)];
        if (!intersector)
            intersector = std::make_unique<CPlaneIntersector>(GetSimulationId(), GetViewerId(), -1);
        intersector->SetTime(time);
        // The plane is given by its unit normal and its offset along that normal, so q may be any
        // point on it.
        intersector->SetPlane(d, DotProduct(q, d));
        // Time, plane and surfaces are set anew on each pass because a kept intersector may still
        // hold those of an earlier line or list. The intersection has to run after them and before
        // the points are read.
        intersector->SetSubjects(m_items.GetIds());
        intersector->IntersectPendingItems();
        for (const QVector<DVector3D> &cut : intersector->GetPoints())
            points += cut;
    }
    // Drops the planes left over from a larger count: going from 5 segments to 3 keeps four
    // intersectors and destroys two.
    while (m_intersectors.size() > size_t(c + 1))
        m_intersectors.pop_back();
    return points;
}

void CForceDistributionDataFilter::CreateBoundaryDisplay()
{
    if (m_pointCloudId != -1)
        return;
    // The list may be empty, for instance with an unusable line. The cloud is created all the
    // same, and a later UpdateBoundaryDisplay fills it.
    const QVector<DVector3D> points = BuildBoundaryPoints();
    // The selectable manager owns the cloud; the destructor deletes it there.
    auto *cloud = new CPointCloudSelectable(0, GetSimulationId(), GetViewerId(), -1, points, true);
    cloud->SetWireframeColor(BoundaryColor(), false);
    cloud->SetVisible(true, false);
    // Only the id is kept, not the pointer, so later calls look the cloud up again and notice when
    // it no longer exists.
    m_pointCloudId = cloud->GetSelectableId();
    RedrawBoundaryViewer(cloud->GetViewerId());
}

void CForceDistributionDataFilter::UpdateBoundaryDisplay()
{
    // While the display is off, no plane is cut, which spares the intersections on every edit.
    if (!GetPropertyBool(kSheetIsVisible, true))
        return;
    if (m_pointCloudId == -1) {
        CreateBoundaryDisplay();
        return;
    }
    // A dynamic_cast of a null pointer gives null, so the one check below covers both a missing
    // object and one of another type.
    auto *cloud =
        dynamic_cast<CPointCloudSelectable *>(CSelectableManager::Instance()->GetSelectable(-1, -1, m_pointCloudId));
    if (!cloud)
        return;
    // Replaces the points inside the existing cloud, so its id stays the same across refreshes.
    cloud->SetPoints(BuildBoundaryPoints());
    cloud->SetWireframeColor(BoundaryColor(), false);
    RedrawBoundaryViewer(cloud->GetViewerId());
}
