// The streamline dock's seeding on a rectangle in a coordinate plane: axes
// by plane, the extent of the zones along them, the default rectangle, typed
// and slid spans, degenerate axes, the outline and the seed grid.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/simulation.h"
#include "drawables/linedrawables.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/docks/streamlineseedfigures.h"
#include "ui/widgets/rangesliders.h"

#include <QDebug>

#include <cmath>

namespace
{
// These values index the range and default lists and the label table, so M and N must stay 0 and 1
// with the constant axis last; the loops count on that order.
enum RectangleAxis_e
{
    RectangleAxis_M = 0,
    RectangleAxis_N = 1,
    RectangleAxis_Constant = 2
};

// Stands for a plane index without axes. Both ends are equal, so it counts as flat and
// SetUpRectangle ends with its three sliders disabled.
const QPair<double, double> kRectangleNoRange(0.0, 0.0);

// Writes six significant digits, in exponent form for large numbers: 0.12345678 gives 0.123457 and
// 1234567 gives 1.23457e+06.
QString RectangleDefaultText(double value)
{
    return QString::number(value, 'g', 6);
}

// An exact comparison without tolerance: 2 to 2 is flat, 2 to 2.0000001 is not. The reversed 1 to
// 0 used without a streamline isn't flat either.
bool IsDegenerateRange(const QPair<double, double> &range)
{
    return range.first == range.second;
}

} // namespace

// Builds a flat list of numbers used as a cache key: while two lists compare equal, an earlier
// result is taken as still valid. Both the rectangle ranges and the outside seeds of
// RefreshSeedTable rely on it. Whatever else such a result depends on has to be added by its
// caller, as GetRectanglePlaneRanges does with the plane index.
QVector<double> CStreamlineDataDock::GridStateSource(const ISelectable &streamline, double time,
                                                     const SelectableList &zones)
{
    QVector<double> source{double(streamline.GetViewerId()), double(streamline.GetSimulationId()),
                           double(streamline.GetSelectableId()), time};
    CGridManager *grids = CGridManager::Instance();
    // A grid read again (other coordinates, same ids) is measured again.
    source << double(grids->GetRecordGeneration());
    // Zones enter in list order with their placement at this time, so adding, removing, reordering
    // or moving one changes the key. The ids alone would miss a zone that moves with time.
    for (const ISelectable *zone : zones) {
        source << double(zone->GetSelectableId()) << double(zone->GetItemId());
        const STransform placement = grids->GetItemTransform(zone->GetSimulationId(), zone->GetItemId(), time);
        for (const double entry : placement.transposed)
            source << entry;
    }
    return source;
}

// A table row holds M, N and the constant axis of one plane index, so index 1 reads X and Z with Y
// held constant. The same index goes to PlaneAxes, so both have to agree on the order. An index
// outside 0 to 2 keeps the old labels but still connects the sliders.
void CStreamlineDataDock::SetRectangleAxisLabels(int planeIndex)
{
    static const char *const kLabels[3][3] = {{"X", "Y", "Z"}, {"X", "Z", "Y"}, {"Y", "Z", "X"}};
    if (planeIndex >= 0 && planeIndex < 3) {
        m_form->m_pMDirectionT_2->setText(QLatin1String(kLabels[planeIndex][RectangleAxis_M]));
        m_form->m_pNDirectionT_2->setText(QLatin1String(kLabels[planeIndex][RectangleAxis_N]));
        m_form->m_pRectConstantT->setText(QLatin1String(kLabels[planeIndex][RectangleAxis_Constant]));
    }
    ConnectRectangleSliders();
}

// May be called repeatedly, from the choice of method and from the axis labels. Qt spots the
// repeated connections because the slots are member functions; it couldn't do so for lambdas.
void CStreamlineDataDock::ConnectRectangleSliders()
{
    CRangeSlider *m = m_form->m_pMDirectionRSlider;
    CRangeSlider *n = m_form->m_pNDirectionRSlider;
    CSingleSlider *constant = m_form->m_pRectConstRSlider;
    for (CMultipleHandleSlider *slider :
         {static_cast<CMultipleHandleSlider *>(m), static_cast<CMultipleHandleSlider *>(n),
          static_cast<CMultipleHandleSlider *>(constant)})
        slider->SetInverted(false);
    m->SetFixedRange(true);
    n->SetFixedRange(true);
    // Made once, however often the method or the plane is chosen.
    connect(m, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotMMinChanged, Qt::UniqueConnection);
    connect(m, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotMMaxChanged, Qt::UniqueConnection);
    connect(n, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotNMinChanged, Qt::UniqueConnection);
    connect(n, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotNMaxChanged, Qt::UniqueConnection);
    connect(constant, &CSingleSlider::Changed, this, &CStreamlineDataDock::SlotValueChanged, Qt::UniqueConnection);
}

// Returns the extent of the zones along M, N and the constant axis, in that order, and keeps it in
// m_rectangleRanges, where the typed-value handlers find their limits. A plane index without axes
// gives 0 to 0, a missing streamline gives 1 to 0, and otherwise the extent is measured or taken
// from the cache.
QVector<QPair<double, double>> CStreamlineDataDock::GetRectanglePlaneRanges()
{
    const int plane = m_form->m_pChoosePlaneCB->currentIndex();
    const QVector<DVector3D> axes = StreamlineSeedFigures::PlaneAxes(plane);
    QVector<QPair<double, double>> ranges(3, kRectangleNoRange);
    if (!axes.isEmpty()) {
        const SDockBinding &current = GetCurrent();
        const ISimulation *simulation = CurrentSimulation();
        const qint64 mask = simulation ? GetZoneSelectableMask(simulation->GetModuleId()) : -1;
        const SelectableList zones =
            CSelectableManager::Instance()->GetSelectables(current.viewerId, current.simulationId, mask, false);
        const QVector<qint64> zoneIds = CSelectableManager::GetSelectableIds(zones);
        CStreamlineSelectable *streamline = GetCurrentStreamline();
        for (int axis = 0; axis < 3; ++axis)
            ranges[axis] = QPair<double, double>(1.0, 0.0);
        if (streamline) {
            const double time =
                CSimulationManager::Instance()->GetSimulationTime(current.viewerId, current.simulationId, false);
            CPlaneIntersector &intersector = streamline->GetPlaneIntersector();
            // The intersector gets its time and zones before it measures, so the ranges belong to
            // the zones as placed at the time of the dock's view.
            intersector.SetTime(time);
            intersector.SetSubjects(zoneIds);
            // The plane index leads the key because GridStateSource doesn't know it; without it,
            // switching planes would return the ranges of the former plane.
            const QVector<double> source = QVector<double>{double(plane)} + GridStateSource(*streamline, time, zones);
            if (source == m_measuredRectangleSource) {
                ranges = m_measuredRectangleRanges;
            } else {
                for (int axis = 0; axis < 3; ++axis)
                    ranges[axis] = intersector.GetPlaneRange(axes.at(axis));
                m_measuredRectangleSource = source;
                m_measuredRectangleRanges = ranges;
            }
        }
    }
    m_rectangleRanges = ranges;
    return ranges;
}

// M and N get the middle half of their ranges, the constant axis a single value at mid range. For
// M from -2 to 6 the width is 8, so the span runs from -2 + 2 = 0 to 6 - 2 = 4; a constant range
// of 0 to 10 gives 5.
QVector<QPair<double, double>> CStreamlineDataDock::GetDefaultRectangle()
{
    const QVector<QPair<double, double>> ranges = GetRectanglePlaneRanges();
    QVector<QPair<double, double>> defaults;
    for (const int axis : {int(RectangleAxis_M), int(RectangleAxis_N)}) {
        const QPair<double, double> &range = ranges.at(axis);
        const double width = std::fabs(range.second - range.first);
        defaults.append(QPair<double, double>(range.first + width * 0.25, range.second - width * 0.25));
    }
    const QPair<double, double> &constant = ranges.at(RectangleAxis_Constant);
    // The value is in first; the 0.0 is filler that lets the constant axis share the list of
    // pairs.
    defaults.append(QPair<double, double>(constant.first + std::fabs(constant.second - constant.first) * 0.5, 0.0));
    return defaults;
}

// Overwrites whatever was typed or slid before. GetDefaultRectangle asks for the ranges a second
// time, but with a streamline that call finds the key unchanged and doesn't measure again.
void CStreamlineDataDock::SetUpRectangle()
{
    const QVector<QPair<double, double>> ranges = GetRectanglePlaneRanges();
    const QVector<QPair<double, double>> defaults = GetDefaultRectangle();
    m_form->m_pMDirectionStartE_2->setText(RectangleDefaultText(defaults.at(RectangleAxis_M).first));
    m_form->m_pMDirectionEndE_2->setText(RectangleDefaultText(defaults.at(RectangleAxis_M).second));
    m_form->m_pNDirectionStartE_2->setText(RectangleDefaultText(defaults.at(RectangleAxis_N).first));
    m_form->m_pNDirectionEndE_2->setText(RectangleDefaultText(defaults.at(RectangleAxis_N).second));
    // These two fields show the whole extent of the constant axis, whereas those of M and N show
    // the default span. The chosen constant value has its own field.
    m_form->m_pConstDirectionStartE->setText(RectangleDefaultText(ranges.at(RectangleAxis_Constant).first));
    m_form->m_pConstDirectionEndE->setText(RectangleDefaultText(ranges.at(RectangleAxis_Constant).second));
    m_form->m_pConstantDirE->setText(RectangleDefaultText(defaults.at(RectangleAxis_Constant).first));

    // A previous set-up may have disabled a degenerate axis.
    const QList<QWidget *> axisWidgets = {
        m_form->m_pMDirectionRSlider,  m_form->m_pNDirectionRSlider,    m_form->m_pRectConstRSlider,
        m_form->m_pMDirectionStartE_2, m_form->m_pMDirectionEndE_2,     m_form->m_pNDirectionStartE_2,
        m_form->m_pNDirectionEndE_2,   m_form->m_pConstDirectionStartE, m_form->m_pConstDirectionEndE};
    for (QWidget *widget : axisWidgets)
        widget->setEnabled(true);

    m_form->m_pMDirectionRSlider->SetRange(ranges.at(RectangleAxis_M));
    m_form->m_pNDirectionRSlider->SetRange(ranges.at(RectangleAxis_N));
    m_form->m_pRectConstRSlider->SetRange(ranges.at(RectangleAxis_Constant));
    // Handle values are read back from the fields, after the ranges are set, so that slider and
    // field start from the same rounded number.
    m_form->m_pMDirectionRSlider->SetHandleValue(0, m_form->m_pMDirectionStartE_2->text().toDouble());
    m_form->m_pMDirectionRSlider->SetHandleValue(1, m_form->m_pMDirectionEndE_2->text().toDouble());
    m_form->m_pNDirectionRSlider->SetHandleValue(0, m_form->m_pNDirectionStartE_2->text().toDouble());
    m_form->m_pNDirectionRSlider->SetHandleValue(1, m_form->m_pNDirectionEndE_2->text().toDouble());
    m_form->m_pRectConstRSlider->SetHandleValue(0, m_form->m_pConstantDirE->text().toDouble());

    // Comes last, because the loop above has just enabled the sliders and fields that this call
    // may disable.
    DisableDegenerateDirections(ranges.at(RectangleAxis_M), ranges.at(RectangleAxis_N),
                                ranges.at(RectangleAxis_Constant));
}

// If the constant axis and M are both flat, the constant axis loses its slider and both fields,
// while M loses just its slider. The field of the chosen constant value, m_pConstantDirE, isn't
// touched.
void CStreamlineDataDock::DisableDegenerateDirections(const QPair<double, double> &mRange,
                                                      const QPair<double, double> &nRange,
                                                      const QPair<double, double> &constantRange)
{
    struct SAxisWidgets
    {
        const QPair<double, double> &range;
        QWidget *slider;
        QWidget *start;
        QWidget *end;
    };
    const SAxisWidgets axes[3] = {
        {mRange, m_form->m_pMDirectionRSlider, m_form->m_pMDirectionStartE_2, m_form->m_pMDirectionEndE_2},
        {nRange, m_form->m_pNDirectionRSlider, m_form->m_pNDirectionStartE_2, m_form->m_pNDirectionEndE_2},
        {constantRange, m_form->m_pRectConstRSlider, m_form->m_pConstDirectionStartE, m_form->m_pConstDirectionEndE}};
    // The first flat axis from the constant one back loses its edits too.
    for (int axis = RectangleAxis_Constant; axis >= RectangleAxis_M; --axis) {
        if (IsDegenerateRange(axes[axis].range)) {
            axes[axis].slider->setEnabled(false);
            axes[axis].start->setEnabled(false);
            axes[axis].end->setEnabled(false);
            break;
        }
    }
    for (const SAxisWidgets &axis : axes) {
        if (IsDegenerateRange(axis.range)) {
            qDebug() << "range should be 0";
            axis.slider->setEnabled(false);
        }
    }
}

// Draws from the slider handles, not from the text fields, so a handler has to set its handle
// before it calls this.
void CStreamlineDataDock::UpdateRectanglePreview()
{
    const CRangeSlider *m = m_form->m_pMDirectionRSlider;
    const CRangeSlider *n = m_form->m_pNDirectionRSlider;
    m_previewCurve->SetPoints(StreamlineSeedFigures::RectangleCorners(
        m_form->m_pChoosePlaneCB->currentIndex(), m->GetHandleValue(0), m->GetHandleValue(1), n->GetHandleValue(0),
        n->GetHandleValue(1), m_form->m_pRectConstRSlider->GetHandleValue(0)));
    const CStreamlineSelectable *streamline = GetCurrentStreamline();
    ISimulation *simulation =
        streamline ? CSimulationManager::Instance()->GetSimulation(streamline->GetSimulationId()) : nullptr;
    if (simulation)
        simulation->RefreshItems();
}

// ---------------------------------------------------------------- typed and
// slid values

void CStreamlineDataDock::ApplyTypedSpanStart(QLineEdit *edit, CMultipleHandleSlider *slider,
                                              const QPair<double, double> &range)
{
    // Keeps a typed start between the lower bound of the range and the end handle, so the span
    // can't turn over. With a range of 0 to 10 and the end handle at 6, -2 becomes 0 and 8 becomes
    // 6. Text that is no number reads as 0 and is limited in the same way.
    double value = edit->text().toDouble();
    if (value < range.first)
        value = range.first;
    else if (value > slider->GetHandleValue(1))
        value = slider->GetHandleValue(1);
    // The field shows two decimals while the handle takes the unrounded value: 1.239 is shown as
    // 1.24.
    edit->setText(QString::number(value, 'f', 2));
    slider->SetHandleValue(0, value);
    UpdateRectanglePreview();
}

// Mirrors ApplyTypedSpanStart: with a range of 0 to 10 and the start handle at 3, 12 becomes 10
// and 1 becomes 3.
void CStreamlineDataDock::ApplyTypedSpanEnd(QLineEdit *edit, CMultipleHandleSlider *slider,
                                            const QPair<double, double> &range)
{
    double value = edit->text().toDouble();
    if (value > range.second)
        value = range.second;
    else if (value < slider->GetHandleValue(0))
        value = slider->GetHandleValue(0);
    edit->setText(QString::number(value, 'f', 2));
    slider->SetHandleValue(1, value);
    UpdateRectanglePreview();
}

void CStreamlineDataDock::on_m_pMDirectionStartE_2_editingFinished()
{
    ApplyTypedSpanStart(m_form->m_pMDirectionStartE_2, m_form->m_pMDirectionRSlider,
                        m_rectangleRanges.at(RectangleAxis_M));
}

void CStreamlineDataDock::on_m_pMDirectionEndE_2_editingFinished()
{
    ApplyTypedSpanEnd(m_form->m_pMDirectionEndE_2, m_form->m_pMDirectionRSlider, m_rectangleRanges.at(RectangleAxis_M));
}

void CStreamlineDataDock::on_m_pNDirectionStartE_2_editingFinished()
{
    ApplyTypedSpanStart(m_form->m_pNDirectionStartE_2, m_form->m_pNDirectionRSlider,
                        m_rectangleRanges.at(RectangleAxis_N));
}

void CStreamlineDataDock::on_m_pNDirectionEndE_2_editingFinished()
{
    ApplyTypedSpanEnd(m_form->m_pNDirectionEndE_2, m_form->m_pNDirectionRSlider, m_rectangleRanges.at(RectangleAxis_N));
}

void CStreamlineDataDock::on_m_pConstantDirE_editingFinished()
{
    // The constant axis has a single handle, so both limits come from the measured range and none
    // from a second handle.
    const QPair<double, double> &range = m_rectangleRanges.at(RectangleAxis_Constant);
    double value = m_form->m_pConstantDirE->text().toDouble();
    if (value > range.second)
        value = range.second;
    else if (value < range.first)
        value = range.first;
    m_form->m_pConstantDirE->setText(QString::number(value, 'f', 4));
    m_form->m_pRectConstRSlider->SetHandleValue(0, value);
    UpdateRectanglePreview();
}

// Does nothing while the dock refreshes, so sliders moved by a refresh don't rewrite the fields.
// The refresh scope covers just setText, so handlers set off by the new text find IsRefreshing
// true; it ends before the preview is drawn.
void CStreamlineDataDock::ShowSlidValue(QLineEdit *edit, double value)
{
    if (IsRefreshing())
        return;
    {
        const CRefreshScope refreshing(*this);
        edit->setText(QString::number(value, 'f', 2));
    }
    UpdateRectanglePreview();
}

void CStreamlineDataDock::SlotMMinChanged(double value)
{
    ShowSlidValue(m_form->m_pMDirectionStartE_2, value);
}

void CStreamlineDataDock::SlotMMaxChanged(double value)
{
    ShowSlidValue(m_form->m_pMDirectionEndE_2, value);
}

void CStreamlineDataDock::SlotNMinChanged(double value)
{
    ShowSlidValue(m_form->m_pNDirectionStartE_2, value);
}

void CStreamlineDataDock::SlotNMaxChanged(double value)
{
    ShowSlidValue(m_form->m_pNDirectionEndE_2, value);
}

void CStreamlineDataDock::SlotValueChanged(double value)
{
    ShowSlidValue(m_form->m_pConstantDirE, value);
}

// ---------------------------------------------------------------- seeds

void CStreamlineDataDock::on_m_pRectangeAddSeedsB_clicked()
{
    if (!GetCurrentStreamline())
        return;
    const qint64 rows = m_form->m_pRectangleNRowsE->text().toLongLong(nullptr, 10);
    const qint64 cols = m_form->m_pRectangleNColsE->text().toLongLong(nullptr, 10);
    // The lambda may capture by reference because AddGeneratedSeeds runs it before returning.
    // Unlike the preview, the seeds take their limits from the text fields, so they follow the
    // numbers shown.
    AddGeneratedSeeds(StreamlineSeedFigures::SeedCountOf(rows, cols, 0), [&] {
        return StreamlineSeedFigures::RectanglePoints(
            m_form->m_pChoosePlaneCB->currentIndex(), rows, cols, m_form->m_pMDirectionStartE_2->text().toDouble(),
            m_form->m_pMDirectionEndE_2->text().toDouble(), m_form->m_pNDirectionStartE_2->text().toDouble(),
            m_form->m_pNDirectionEndE_2->text().toDouble(), m_form->m_pConstantDirE->text().toDouble());
    });
}
