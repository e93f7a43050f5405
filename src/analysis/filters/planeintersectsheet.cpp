// The plane-intersect filter's property sheet: the plane by axis or normal
// with a slider over the items' extent, the items through a check list, the
// hole switch and the sampled times; what a change of each does; and the
// point cloud that shows the remaining samples in the 3-D view.

#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/planeintersectdatafilter.h"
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
const QString kPlaneSource = QStringLiteral("Sample Source");
const QString kPlaneValueKey = QStringLiteral("Value");
const QString kPlaneRangeKey = QStringLiteral("Range");
const QString kPlaneNormalChoice = QStringLiteral("PlaneNormalCB");
const QString kPlaneValue = QStringLiteral("PlaneValue");
const QString kPlaneSlider = QStringLiteral("PlaneValueSlider");
const QString kPlaneItems = QStringLiteral("IntersectedItems");
const QPointF kPlaneUnsetRange(999999.0, 999999.0);
const QColor kPlaneCloudColor(0, 0, 0, 255);
// The order is x, y, z and matches choices 0, 1 and 2 of the plane normal, so one index serves
// both the component and the axis choice.
const char *const kPlaneNormalNames[] = {"NormalX", "NormalY", "NormalZ"};

QString PlaneNumber(double value)
{
    // Keeps six significant digits: 0.123456789 becomes 0.123457 and 1234567 becomes 1.23457e+06.
    return QString::number(value, 'g', 6);
}

// 0, 1, 2 for a normal that is exactly an axis, 3 for any other.
int PlaneNormalChoiceOf(const DVector3D &normal)
{
    if (normal == DVector3D(1.0, 0.0, 0.0))
        return 0;
    if (normal == DVector3D(0.0, 1.0, 0.0))
        return 1;
    if (normal == DVector3D(0.0, 0.0, 1.0))
        return 2;
    // A reversed axis such as (-1, 0, 0) also ends here, so it is shown as a custom normal with
    // its components visible.
    return 3;
}

bool IsPlaneNormalName(const QString &name)
{
    for (const char *normal : kPlaneNormalNames) {
        if (name == QLatin1String(normal))
            return true;
    }
    return false;
}
} // namespace

void CPlaneIntersectDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    DVector3D normal(1.0, 0.0, 0.0);
    double offset = 0.0;
    QPointF range(0.0, 1.0);
    qint64 itemCount = 0;
    // The sheet starts from the first intersector's plane; the values above serve only when there
    // is none.
    if (const CPlaneIntersector *first = GetIntersector(0)) {
        normal = first->GetNormal();
        offset = first->GetOffset();
        const QPair<double, double> planeRange = first->GetPlaneRange(normal);
        range = QPointF(planeRange.first, planeRange.second);
        itemCount = first->GetSubjects().size();
    }
    // Decides both the entry selected in the choice and, further down, whether the three component
    // fields are visible.
    const int choice = PlaneNormalChoiceOf(normal);

    AddCategory(kPlaneSource, QStringLiteral(":/Icons/coordinatesurface.png"));
    SetProperty(CDataProperty::CreateText(kPlaneSource, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateChoice(kPlaneSource, kPlaneNormalChoice, QStringLiteral("Plane Normal"),
                                            {QStringLiteral("X Plane"), QStringLiteral("Y Plane"),
                                             QStringLiteral("Z Plane"), QStringLiteral("Custom")},
                                            QString::number(choice)));
    const double components[3] = {normal.x, normal.y, normal.z};
    const char *const texts[3] = {"Normal[X]", "Normal[Y]", "Normal[Z]"};
    const char *const placeholders[3] = {"1", "0", "0"};
    for (int c = 0; c < 3; ++c) {
        SetProperty(CDataProperty::CreateText(kPlaneSource, QLatin1String(kPlaneNormalNames[c]),
                                              QLatin1String(texts[c]), false, QLatin1String(placeholders[c]),
                                              PlaneNumber(components[c]), 2));
    }
    SetProperty(CDataProperty::CreateText(kPlaneSource, kPlaneValue, QStringLiteral("Value"), false,
                                          QStringLiteral("0"), PlaneNumber(offset), 2));
    SetProperty(CDataProperty::CreateSlider(kPlaneSource, kPlaneSlider, QString(), range, offset, false));
    SetProperty(CDataProperty::CreateTextWithButton(kPlaneSource, kPlaneItems, QStringLiteral("Intersected Items"),
                                                    QStringLiteral("Not Set"), QString(),
                                                    QString::number(itemCount), true, 0));
    // The row was created with the bare number; this replaces a 0 with the text for no items, so
    // it has to follow the creation.
    ShowIntersectedItemCount(itemCount);
    // Starts ticked, and the property exists before the first sampling below, whose recount
    // applies the hole filter.
    SetProperty(CDataProperty(kPlaneSource, QStringLiteral("IgnoreHoles"), QStringLiteral("Ignore Holes"),
                              DataPropertyCheckBox, QStringLiteral("1")));
    for (const char *name : kPlaneNormalNames)
        SetPropertyVisible(QLatin1String(name), choice == 3);

    // The time properties must exist before UpdateSamples, which derives the sampled times from
    // the sheet.
    BuildSampleTimeProperties(TimeStepCountOrOne());
    UpdateSamples();
}

// ---- Reactions -----------------------------------------------------------------------

void CPlaneIntersectDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    // Only value changes are handled here. A change of the slider's range, as
    // UpdatePlaneValueRange raises it, goes straight to the base and so does not count as a moved
    // plane.
    if (parameter != kPlaneValueKey) {
        CDataFilter::OnPropertyParameterChanged(name, parameter);
        return;
    }
    bool planeChanged = false;
    if (name == kPlaneNormalChoice) {
        const qint64 choice = GetPropertyInt(kPlaneNormalChoice, 0);
        for (const char *normal : kPlaneNormalNames)
            SetPropertyVisible(QLatin1String(normal), choice == 3);
        // Choice 1 writes 0, 1, 0. The writes come back to this handler under the component names,
        // where the branch below acts only for choice 3, so a half-written normal is never
        // sampled. Switching to choice 3 just reveals the fields and keeps the current normal.
        if (choice >= 0 && choice <= 2) {
            // Each write re-samples nothing while an axis is chosen.
            for (int c = 0; c < 3; ++c)
                SetPropertyDouble(QLatin1String(kPlaneNormalNames[c]), c == choice ? 1.0 : 0.0);
            UpdateSamples();
            planeChanged = true;
        }
    } else if (IsPlaneNormalName(name)) {
        // The fallback only has to differ from 3, so a missing choice counts as not custom.
        if (GetPropertyInt(kPlaneNormalChoice, 999999) == 3) {
            UpdateSamples();
            planeChanged = true;
        }
    } else if (name == kPlaneValue) {
        // Keeps the slider at the typed value. The slider's own branch writes the same number
        // back, which is no change, and so the exchange between the two ends.
        SetPropertyDouble(kPlaneSlider, GetPropertyDouble(kPlaneValue, 0.0));
        UpdateSamples();
    } else if (name == kPlaneSlider) {
        // A change reaches this handler as "PlaneValue", which re-samples.
        SetPropertyDouble(kPlaneValue, GetPropertyDouble(kPlaneSlider, 0.0));
    } else if (name == QLatin1String("IgnoreHoles")) {
        // The switch affects which samples remain, not where the plane cuts, so a recount is
        // enough and the intersectors are left alone.
        RecountSamples(-1, true);
    } else if (name == QLatin1String("IsVisible")) {
        ShowSampleCloud();
    } else if (name == QLatin1String("Color")) {
        ColorSampleCloud();
    } else if (ApplySampleTimeChange(name)) {
        // ApplySampleTimeChange is reached only for names that none of the branches above took,
        // and its result tells whether new times have to be sampled.
        UpdateSamples();
    }
    // The extent along a new normal differs, so the range is computed anew. UpdateSamples has to
    // run first: it hands the sheet's normal to the intersectors, and UpdatePlaneValueRange asks
    // them for the range along the normal they hold. Moving the value to the new middle then
    // samples again.
    if (planeChanged)
        UpdatePlaneValueRange();
    // The base is told last, when the dependent properties and the samples already reflect the
    // change.
    CDataFilter::OnPropertyParameterChanged(name, parameter);
}

void CPlaneIntersectDataFilter::ShowIntersectedItemCount(qint64 count)
{
    if (count > 0)
        SetPropertyInt(kPlaneItems, count);
    else
        SetPropertyValue(kPlaneItems, QStringLiteral("None"));
}

void CPlaneIntersectDataFilter::OnPropertyButtonClicked(const QString &name)
{
    if (name != kPlaneItems) {
        CDataFilter::OnPropertyButtonClicked(name);
        return;
    }
    SSelectableQuestion question;
    question.title = QStringLiteral("Intersecting Items");
    question.headline = QStringLiteral("Select Items To Intersect");
    question.simulationId = GetSimulationId();
    question.viewerId = GetViewerId();
    // The dialog's rows are chosen by mask here, not from a prepared list of ids.
    question.byMasks = true;
    question.masks = {1};
    question.checkedIds = GetIntersectedItems();
    QVector<qint64> ticked = question.checkedIds;
    // Cancelling returns before the items, the plane or the samples are touched, and the base does
    // not hear of the click either.
    if (!AskSelectables(question, ticked))
        return;
    SetIntersectedItems(ticked);
    CDataFilter::OnPropertyButtonClicked(name);
}

void CPlaneIntersectDataFilter::UpdatePlaneValueRange()
{
    // The inverted start value means that no range was found. With slot 0 giving (1, 0) and slot 1
    // giving (-2, 6), slot 1 is used and the plane goes to 2. A flat extent such as (2, 2) is
    // valid and gives 2.
    QPair<double, double> range(1.0, 0.0);
    for (const std::unique_ptr<CPlaneIntersector> &intersector : m_intersectors) {
        const QPair<double, double> r = intersector->GetPlaneRange(intersector->GetNormal());
        if (r.first <= r.second) {
            range = r;
            break;
        }
    }
    // Without a valid range the slider and the plane stay as they are; SampleOnceAtItsPlane
    // notices that nothing was sampled and does it itself.
    if (range.first > range.second)
        return;
    CDataProperty &slider = GetProperty(kPlaneSlider);
    // The bounds are written on the property itself, so the notice below is sent by hand. It goes
    // directly to the base, where this class's handler would pass a range change anyway.
    slider.SetPointF(kPlaneRangeKey, QPointF(range.first, range.second), kPlaneUnsetRange);
    // The dock shows the new bounds before the value moves inside them.
    if (slider.IsChanged())
        CDataFilter::OnPropertyParameterChanged(kPlaneSlider, kPlaneRangeKey);
    // This write starts the chain from slider to PlaneValue to UpdateSamples, so a caller must
    // expect the samples to be rebuilt when the value changes.
    SetPropertyDouble(kPlaneSlider, (range.first + range.second) * 0.5);
}

// ---- Sample cloud --------------------------------------------------------------------

QVector<DVector3D> CPlaneIntersectDataFilter::GetSamplePositions() const
{
    QVector<DVector3D> positions;
    // The total and the slot list are set separately, so the smaller count bounds the loop and no
    // index runs past the list.
    const int n = int(qMin<qint64>(GetTotalSamples(), GetSampleTimeSlots().size()));
    for (int s = 0; s < n; ++s) {
        if (!IsSampleVisible(s))
            continue;
        const DVector3D *point = SamplePoint(s);
        // A sample whose point is gone still gets an entry, so the result has one position for
        // each remaining sample and the order is not shifted.
        positions.append(point ? *point : DVector3D(kDataFilterNoValue, kDataFilterNoValue, kDataFilterNoValue));
    }
    return positions;
}

void CPlaneIntersectDataFilter::CreateSampleCloud()
{
    // The stored id marks that a cloud was made, which limits the filter to one.
    if (m_sampleCloudId != -1)
        return;
    // The selectable manager owns the cloud; the destructor deletes it there.
    auto *cloud = new CPointCloudSelectable(0, GetSimulationId(), GetViewerId(), -1, GetSamplePositions(), true);
    cloud->SetWireframeColor(GetPropertyColor(QStringLiteral("Color"), kPlaneCloudColor), false);
    cloud->SetVisible(true, false);
    // From here on the cloud is reached through this id and a lookup in the manager; the raw
    // pointer is not kept.
    m_sampleCloudId = cloud->GetSelectableId();
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

void CPlaneIntersectDataFilter::UpdateSampleCloud()
{
    // A hidden cloud is neither created nor moved, which spares collecting the positions. A
    // missing property counts as visible.
    if (!GetPropertyBool(QStringLiteral("IsVisible"), true))
        return;
    if (m_sampleCloudId == -1) {
        CreateSampleCloud();
        return;
    }
    // The cast gives null both for an id the manager does not know and for a selectable of another
    // type, so one test covers both cases.
    auto *cloud = dynamic_cast<CPointCloudSelectable *>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, m_sampleCloudId));
    if (!cloud)
        return;
    cloud->SetPoints(GetSamplePositions());
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

void CPlaneIntersectDataFilter::ShowSampleCloud()
{
    const bool visible = GetPropertyBool(QStringLiteral("IsVisible"), true);
    // The cloud is made on the first showing. Hiding before that finds no id and returns below
    // without creating one.
    if (visible && m_sampleCloudId == -1)
        CreateSampleCloud();
    if (m_sampleCloudId == -1)
        return;
    ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, m_sampleCloudId);
    if (!cloud)
        return;
    cloud->SetVisible(visible, false);
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

void CPlaneIntersectDataFilter::ColorSampleCloud()
{
    // Without a cloud there is nothing to recolour, and the choice is not lost: CreateSampleCloud
    // reads the Color property itself.
    if (m_sampleCloudId == -1)
        return;
    ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, m_sampleCloudId);
    if (!cloud)
        return;
    cloud->SetWireframeColor(GetPropertyColor(QStringLiteral("Color"), kPlaneCloudColor), false);
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}
