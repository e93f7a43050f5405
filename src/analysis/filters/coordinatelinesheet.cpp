// The coordinate-line filter's property sheet: its properties, which of
// them show for each way of sampling, and what a change of each does.

#include "analysis/filters/coordinatelinedatafilter.h"

#include "core/dataproperty.h"
#include "core/item.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"

namespace
{
const QString kLineSheetSource = QStringLiteral("Sample Source");
const QString kLineSheetValue = QStringLiteral("Value");
const qint64 kLineSheetUnset = 999999;
const QPointF kLineSheetUnsetPair(999999.0, 999999.0);
const char *const kLineSheetLetters[] = {"I", "J", "K"};

QString LineSheetName(const char *pattern, int direction)
{
    return QString::fromLatin1(pattern).arg(QLatin1String(kLineSheetLetters[direction]));
}

// The direction of a per-direction property ("JRangeSpin" is 1); -1 for
// any other name.
int LineSheetDirectionOf(const QString &name, const char *suffix)
{
    // Compares whole names, not endings: with "%1Value", "IValue" gives 0 while "ISkipValue" gives
    // -1, so the value and skip properties are not mixed up.
    for (int c = 0; c < 3; ++c) {
        if (name == LineSheetName(suffix, c))
            return c;
    }
    return -1;
}
} // namespace

void CCoordinateLineDataFilter::BuildInfoProperties()
{
    const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    const CItem *item = simulation ? simulation->GetItem(GetItemId(), -1) : nullptr;
    // Without an open item the sheet is still complete, but each direction's limits shrink to
    // 1..1. The ids therefore have to be set before this method is called.
    const IVector3D dimensions = item ? item->GetDimensions() : IVector3D(1, 1, 1);
    const qint64 extent[3] = {dimensions.x, dimensions.y, dimensions.z};
    const QStringList letters{QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};

    AddCategory(kLineSheetSource, QStringLiteral(":/Icons/surface.png"));
    SetProperty(CDataProperty::CreateText(kLineSheetSource, QStringLiteral("SimulationName"),
                                          QStringLiteral("Simulation"), true, QStringLiteral("Not Set"),
                                          simulation ? simulation->GetName() : QString(), 0));
    SetProperty(CDataProperty::CreateText(kLineSheetSource, QStringLiteral("ItemName"), QStringLiteral("Item"), true,
                                          QStringLiteral("Not Set"), item ? item->GetFullName() : QString(), 0));
    SetProperty(CDataProperty::CreateChoice(kLineSheetSource, QStringLiteral("DataPosition"),
                                            QStringLiteral("Data Position"),
                                            {QStringLiteral("Nodes"), QStringLiteral("Cell Center")},
                                            QStringLiteral("0")));
    // The patch (2) is sampled and shown when a file asks for it, yet not
    // offered.
    CDataProperty sampleOn = CDataProperty::CreateChoice(kLineSheetSource, QStringLiteral("SampleOn"),
                                                         QStringLiteral("Sample On"),
                                                         {QStringLiteral("Point"), QStringLiteral("Line")},
                                                         QStringLiteral("1"));
    // This is the row's own display parameter, set before the property is added. It is separate
    // from the property named "IsVisible", which shows or hides the point cloud.
    sampleOn.SetBool(QStringLiteral("IsVisible"), false, true);
    SetProperty(sampleOn);
    SetProperty(CDataProperty::CreateChoice(kLineSheetSource, QStringLiteral("LineDirection"),
                                            QStringLiteral("Line Direction"), letters, QStringLiteral("0")));
    SetProperty(CDataProperty::CreateChoice(kLineSheetSource, QStringLiteral("RangeDirection"),
                                            QStringLiteral("Constant Direction"), letters, QStringLiteral("0")));
    for (int c = 0; c < 3; ++c) {
        SetProperty(CDataProperty::CreateSpinBox(kLineSheetSource, LineSheetName("%1Value", c),
                                                 LineSheetName("%1 Value", c), QPoint(1, int(extent[c])), QString(),
                                                 QStringLiteral("1"), true));
    }
    for (int c = 0; c < 3; ++c) {
        // Serves as both the limits and the starting pair, so a new filter spans the whole
        // direction. Spin and slider start out equal, as MirrorRangePair later keeps them.
        const QPointF range(1.0, double(extent[c]));
        SetProperty(CDataProperty::CreateRange(kLineSheetSource, LineSheetName("%1RangeSpin", c),
                                               QStringLiteral("%1 [%2]").arg(letters.at(c)).arg(extent[c]), range,
                                               range, true, true));
        SetProperty(CDataProperty::CreateRange(kLineSheetSource, LineSheetName("%1RangeSlider", c),
                                               QStringLiteral(" "), range, range, true, false));
        SetProperty(CDataProperty::CreateSpinBox(kLineSheetSource, LineSheetName("%1SkipValue", c),
                                                 LineSheetName("%1 Skip", c), QPoint(1, int(extent[c])), QString(),
                                                 QStringLiteral("1"), false));
    }
    SetProperty(CDataProperty(kLineSheetSource, QStringLiteral("IgnoreHoles"), QStringLiteral("Ignore Holes"),
                              DataPropertyCheckBox, QStringLiteral("1")));

    SetPropertyVisible(QStringLiteral("RangeDirection"), false);
    SetPropertyVisible(QStringLiteral("IValue"), false);
    for (int c = 0; c < 3; ++c) {
        for (const char *pattern : {"%1RangeSpin", "%1RangeSlider", "%1SkipValue"})
            SetPropertyVisible(LineSheetName(pattern, c), c == 0);
    }

    // The sampling comes last, when the properties it reads for mode, direction, range and step
    // all exist.
    BuildSampleTimeProperties(TimeStepCountOrOne());
    UpdateSamples();
}

void CCoordinateLineDataFilter::ApplyVisibility()
{
    const qint64 sampleOn = GetPropertyInt(QStringLiteral("SampleOn"), kLineSheetUnset);
    const qint64 line = GetPropertyInt(QStringLiteral("LineDirection"), kLineSheetUnset);
    const qint64 constant = GetPropertyInt(QStringLiteral("RangeDirection"), kLineSheetUnset);
    SetPropertyVisible(QStringLiteral("LineDirection"), sampleOn == 1);
    SetPropertyVisible(QStringLiteral("RangeDirection"), sampleOn == 2);
    for (int c = 0; c < 3; ++c) {
        const bool valueShown = sampleOn == 0 || (sampleOn == 1 && c != line) || (sampleOn == 2 && c == constant);
        const bool rangeShown = (sampleOn == 1 && c == line) || (sampleOn == 2 && c != constant);
        SetPropertyVisible(LineSheetName("%1Value", c), valueShown);
        for (const char *pattern : {"%1RangeSpin", "%1RangeSlider", "%1SkipValue"})
            SetPropertyVisible(LineSheetName(pattern, c), rangeShown);
    }
}

// Takes the direction from the name and copies the pair across: a change of "JRangeSpin" gives
// direction 1 and goes to "JRangeSlider", and the other way round. The result says whether the
// name was a range property at all, which the caller uses to choose its branch.
bool CCoordinateLineDataFilter::MirrorRangePair(const QString &name)
{
    int c = LineSheetDirectionOf(name, "%1RangeSpin");
    const bool fromSpin = c >= 0;
    if (!fromSpin)
        c = LineSheetDirectionOf(name, "%1RangeSlider");
    if (c < 0)
        return false;
    const QPointF pair = GetPropertyPointF(name, kLineSheetUnsetPair);
    // Notifies the partner only when its pair changed, so the copying ends
    // after one exchange.
    SetPropertyPointF(LineSheetName(fromSpin ? "%1RangeSlider" : "%1RangeSpin", c), pair);
    return true;
}

// The cloud is made the first time it is to be shown. After that it is kept and only switched on
// or off, so hiding it does not discard it. An id whose selectable can no longer be found ends the
// method without making a new cloud.
void CCoordinateLineDataFilter::ShowPointCloud()
{
    const bool visible = GetPropertyBool(QStringLiteral("IsVisible"), true);
    if (visible && m_pointCloudId == -1) {
        CreatePointCloud();
        return;
    }
    if (m_pointCloudId == -1)
        return;
    ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, m_pointCloudId);
    if (!cloud)
        return;
    cloud->SetVisible(visible, false);
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

// Recolours an existing cloud in place; the samples are untouched, so nothing is sampled or
// counted again.
void CCoordinateLineDataFilter::ColorPointCloud()
{
    if (m_pointCloudId == -1)
        return;
    ISelectable *cloud = CSelectableManager::Instance()->GetSelectable(-1, -1, m_pointCloudId);
    if (!cloud)
        return;
    cloud->SetWireframeColor(GetPropertyColor(QStringLiteral("Color"), QColor(0, 0, 0, 255)), false);
    CWidgetManager::Instance()->UpdateViewer(cloud->GetViewerId(), false, true);
}

// Sorts a changed value by what it costs: a new sampling, a recount, or just a redraw of the point
// cloud. The rows are updated first and even while TakeDefaultsFromSelectable is writing, since
// m_busy holds back only the sampling. Changes of other parameters skip all this and go straight
// to the base class.
void CCoordinateLineDataFilter::OnPropertyParameterChanged(const QString &name, const QString &parameter)
{
    if (parameter == kLineSheetValue) {
        ApplyVisibility();
        const qint64 sampleOn = GetPropertyInt(QStringLiteral("SampleOn"), kLineSheetUnset);
        if (name == QLatin1String("SampleOn") || name == QLatin1String("DataPosition")) {
            UpdateSamples();
        } else if (name == QLatin1String("LineDirection") || name == QLatin1String("RangeDirection")) {
            // A single point is fixed by its three values alone, so a change of direction would
            // give the same samples.
            if (sampleOn != 0)
                UpdateSamples();
        } else if (LineSheetDirectionOf(name, "%1Value") >= 0) {
            if (sampleOn != 2)
                UpdateSamples();
        } else if (MirrorRangePair(name)) {
            // Has to follow the copying: the sampling reads the slider's pair, and an edit of the
            // spin would otherwise be sampled with the old range.
            UpdateSamples();
        } else if (name.contains(QLatin1String("SkipValue"))) {
            UpdateSamples();
        } else if (name == QLatin1String("IgnoreHoles")) {
            // The triples and times do not depend on this property; it bears only on which samples
            // remain, so the lists are kept and counted again.
            RecountSamples(-1, true);
        } else if (name == QLatin1String("IsVisible")) {
            ShowPointCloud();
        } else if (name == QLatin1String("Color")) {
            ColorPointCloud();
        } else if (ApplySampleTimeChange(name)) {
            UpdateSamples();
        }
    }
    CDataFilter::OnPropertyParameterChanged(name, parameter);
}
