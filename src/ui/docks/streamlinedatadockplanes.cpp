// The streamline dock's seeding on planes: a coordinate plane cut through
// the zones (the dock's seeding surface and the seeding box) and an index
// plane of one zone with its wireframe preview.
#include "ui/docks/streamlinedatadock.h"
#include "ui_streamlinedatadock.h"

#include "core/item.h"
#include "core/simulation.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/surfaceselectable.h"
#include "ui/docks/streamlineseedfigures.h"
#include "ui/widgets/rangesliders.h"

#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace
{
// Six significant digits. The position edit is also where the plane's position is read back from,
// so the cut uses the rounded number: 1234.5678 becomes "1234.57" and cuts at 1234.57.
QString PlaneNumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// An index other than 1 or 2 gives the X normal, including the -1 of a combo box without a
// selection.
DVector3D SeedingPlaneNormal(int index)
{
    switch (index) {
    case 1:
        return DVector3D(0.0, 1.0, 0.0);
    case 2:
        return DVector3D(0.0, 0.0, 1.0);
    default:
        return DVector3D(1.0, 0.0, 0.0);
    }
}

// The two in-plane directions of a constant direction, in I, J, K order.
void PlaneInPlaneDirections(int constant, int &one, int &two)
{
    // The lower direction comes first: constant 0 gives 1 and 2, constant 1 gives 0 and 2,
    // constant 2 gives 0 and 1. The "One" and "Two" controls of the page follow this order.
    one = constant == 0 ? 1 : 0;
    two = constant == 2 ? 1 : 2;
}

// Returns a reference so that a caller can write one component of the vector. A direction other
// than 0 or 1 means z.
qint64 &PlaneComponent(IVector3D &v, int direction)
{
    return direction == 0 ? v.x : direction == 1 ? v.y : v.z;
}

qint64 PlaneComponentOf(const IVector3D &v, int direction)
{
    return direction == 0 ? v.x : direction == 1 ? v.y : v.z;
}

// The match is exact and case-sensitive. Other text gives -1, on which SetPlaneRanges leaves the
// limit controls' values alone and UpdatePlaneIndexBox keeps the index box it has.
int PlaneDirectionOfText(const QString &text)
{
    if (text == QLatin1String("I"))
        return 0;
    if (text == QLatin1String("J"))
        return 1;
    if (text == QLatin1String("K"))
        return 2;
    return -1;
}

// Grid indices are 64-bit but spin boxes hold int, so a value out of range is clamped instead of
// wrapped: 3000000000 becomes 2147483647.
int PlaneSpinValue(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}
} // namespace

// Registers, per seeding method, what runs when its page is refreshed and when its seeds are
// added. The lambdas capture this, so the hooks must not be called after the dock is gone.
void CStreamlineDataDock::InstallPlaneHooks()
{
    // The preview comes last because it reads the zone and limits from the controls that the two
    // earlier calls set up.
    m_seedingHooks.refreshMethod[Seeding_ComputationalPlane] = [this] {
        SetUpPlaneControls();
        FillPlaneZoneList();
        UpdatePlanePreview();
    };
    // The set-up must come first: it writes the clamped position into the edit, and
    // UpdateSeedingSurface cuts where that edit says.
    m_seedingHooks.refreshMethod[Seeding_CoordinateSurface] = [this] {
        SetUpSeedingPlane();
        UpdateSeedingSurface();
    };
    m_seedingHooks.addSeeds[Seeding_ComputationalPlane] = [this] { on_m_pCPAddSeedB_clicked(); };
    m_seedingHooks.addSeeds[Seeding_CoordinateSurface] = [this] { on_m_pSSAddSeedsB_clicked(); };
}

// ---------------------------------------------------------------- seeding plane

bool CStreamlineDataDock::EnsureSeedingSurface()
{
    // Returns true when a surface for the current simulation and viewer exists, making one if
    // needed. It returns false without a simulation or for a module id that has no surface type
    // below.
    const SDockBinding &current = GetCurrent();
    // Made for one pair: a surface of another pair would cut another case.
    if (m_seedingSurface && m_seedingSurface->GetSimulationId() == current.simulationId &&
        m_seedingSurface->GetViewerId() == current.viewerId)
        return true;
    const ISimulation *simulation = CurrentSimulation();
    if (!simulation)
        return false;
    qint64 type = 0;
    switch (simulation->GetModuleId()) {
    case 0:
    case 1:
    case 7:
        type = 2;
        break;
    case 2:
    case 3:
    case 8:
        type = 4;
        break;
    default:
        return false;
    }
    // The assignment destroys a surface held for an earlier pair. The new one starts hidden, and
    // UpdateSeedingSurface later calls UpdateSeedingSurfaceVisibility for it.
    m_seedingSurface =
        std::make_unique<CCoordinateSurfaceSelectable>(type, current.simulationId, current.viewerId, -1, false);
    m_seedingSurface->SetVisible(false, false);
    return true;
}

// Points an intersector at the zones of the current pair and at the viewer's current time. A null
// intersector is accepted, so UpdateSeedingSurface can pass on what GetIntersector returns without
// a check.
void CStreamlineDataDock::IntersectZoneSurfaces(CPlaneIntersector *intersector)
{
    if (!intersector)
        return;
    const SDockBinding &current = GetCurrent();
    const ISimulation *simulation = CurrentSimulation();
    QVector<qint64> zoneIds;
    const qint64 mask = simulation ? GetZoneSelectableMask(simulation->GetModuleId()) : -1;
    // Unlike the rectangle, an unknown module cuts nothing.
    if (mask != -1)
        zoneIds = CSelectableManager::GetSelectableIds(
            CSelectableManager::Instance()->GetSelectables(current.viewerId, current.simulationId, mask, false));
    // Time and subjects are set before the plane is reset. The subjects are set even when the list
    // is empty, so zones of an earlier simulation do not stay behind. A caller that wants a
    // particular plane sets it after this call.
    intersector->SetTime(
        CSimulationManager::Instance()->GetSimulationTime(current.viewerId, current.simulationId, false));
    intersector->SetSubjects(zoneIds);
    intersector->ResetPlane();
}

// Measures the zones through the streamline's own intersector, then fits slider, limits and
// position to the chosen axis. The position is kept while the same streamline stays current and
// starts afresh for another one.
void CStreamlineDataDock::SetUpSeedingPlane()
{
    CStreamlineSelectable *streamline = GetCurrentStreamline();
    if (!streamline)
        return;
    CPlaneIntersector &plane = streamline->GetPlaneIntersector();
    IntersectZoneSurfaces(&plane);
    // The ranges along the three axes form the box in which on_m_pSSAddSeedsB_clicked spreads its
    // points, so that box is only as recent as the last run of this method.
    const QPair<double, double> x = plane.GetPlaneRange(DVector3D(1.0, 0.0, 0.0));
    const QPair<double, double> y = plane.GetPlaneRange(DVector3D(0.0, 1.0, 0.0));
    const QPair<double, double> z = plane.GetPlaneRange(DVector3D(0.0, 0.0, 1.0));
    m_seedingBoxMin = DVector3D(x.first, y.first, z.first);
    m_seedingBoxMax = DVector3D(x.second, y.second, z.second);
    EnsureSeedingSurface();

    const qint64 id = GetCurrent().selectableId;
    // Compared before the id is stored below. An axis change on the same streamline therefore
    // keeps the typed position, clamped to the new axis's range.
    const bool sameStreamline = id == m_seedingPlaneStreamlineId;
    if (!sameStreamline) {
        // Setting the index emits currentIndexChanged, whose handler calls this method again. The
        // scope makes that handler return at once.
        const CRefreshScope refreshing(*this);
        m_form->m_pSSPlaneCB->setCurrentIndex(0);
        m_seedingPlaneStreamlineId = id;
    }
    const DVector3D normal = SeedingPlaneNormal(m_form->m_pSSPlaneCB->currentIndex());
    const QPair<double, double> range = plane.GetPlaneRange(normal);
    double position = 0.0;
    if (sameStreamline)
        position = m_form->m_pSSPlaneCurE->text().toDouble();
    else
        plane.SetPlane(plane.GetNormal(), 0.0);
    // Clamps the position into the range. A new streamline starts from 0: with a range of 2 to 10
    // it lands on 2, with -5 to 5 it stays at 0, and with -10 to -2 it lands on -2.
    position = std::min(position, range.second);
    // Written as a negated comparison so that a position that is not a number also falls back to
    // the low end.
    if (!(position > range.first))
        position = range.first;

    {
        // The slider's range is set before its handle so that the handle is placed within the new
        // limits. The scope keeps the slider's slot from updating the surface halfway through.
        const CRefreshScope refreshing(*this);
        CSingleSlider *slider = m_form->m_pSSPlaneSlider;
        slider->SetInverted(false);
        slider->SetRange(range);
        slider->SetHandleValue(0, position);
        m_form->m_pSSPlaneMinE->setText(PlaneNumberText(range.first));
        m_form->m_pSSPlaneMaxE->setText(PlaneNumberText(range.second));
        m_form->m_pSSPlaneCurE->setText(PlaneNumberText(position));
    }
    // This method runs on each refresh and axis change. The unique connection keeps one slider
    // move from calling the slot several times.
    connect(m_form->m_pSSPlaneSlider, &CSingleSlider::Changed, this, &CStreamlineDataDock::SlotSSPlaneSliderChanged,
            Qt::UniqueConnection);
}

// Carries the form's axis and position over to the dock's own surface. It reads the combo box and
// the edit, not the slider, so a handler must write the edit before calling this.
void CStreamlineDataDock::UpdateSeedingSurface()
{
    if (!GetCurrentStreamline() || !EnsureSeedingSurface())
        return;
    // This is the surface's own intersector, separate from the streamline's one that
    // SetUpSeedingPlane measures with, so the zones have to be set here as well.
    CPlaneIntersector *cut = m_seedingSurface->GetIntersector();
    IntersectZoneSurfaces(cut);
    if (cut)
        cut->SetPlane(SeedingPlaneNormal(m_form->m_pSSPlaneCB->currentIndex()),
                      m_form->m_pSSPlaneCurE->text().toDouble());
    for (IDrawable *drawable : m_seedingSurface->GetDrawables(false))
        drawable->InvalidateAll();
    UpdateSeedingSurfaceVisibility();
}

void CStreamlineDataDock::on_m_pSSPlaneCB_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    if (IsRefreshing())
        return;
    // The index is not needed because both calls read the combo box. The set-up first brings the
    // old position into the new axis's range, then the surface is cut there.
    SetUpSeedingPlane();
    UpdateSeedingSurface();
}

void CStreamlineDataDock::on_m_pSSPlaneCurE_editingFinished()
{
    if (IsRefreshing())
        return;
    // The limits are read back from their edits, so they carry the same six-digit rounding as the
    // position.
    const double lowest = m_form->m_pSSPlaneMinE->text().toDouble();
    const double highest = m_form->m_pSSPlaneMaxE->text().toDouble();
    // With limits 2 and 10, typing 12 gives 10. Text that is no number parses as 0 and gives 2.
    const double value = std::min(highest, std::max(lowest, m_form->m_pSSPlaneCurE->text().toDouble()));
    {
        const CRefreshScope refreshing(*this);
        m_form->m_pSSPlaneCurE->setText(PlaneNumberText(value));
        m_form->m_pSSPlaneSlider->SetHandleValue(0, value);
    }
    UpdateSeedingSurface();
}

// Copies the slider's value into the edit, since that is where UpdateSeedingSurface takes the
// position from.
void CStreamlineDataDock::SlotSSPlaneSliderChanged(double value)
{
    if (IsRefreshing())
        return;
    {
        const CRefreshScope refreshing(*this);
        m_form->m_pSSPlaneCurE->setText(PlaneNumberText(value));
    }
    UpdateSeedingSurface();
}

void CStreamlineDataDock::on_m_pSSAddSeedsB_clicked()
{
    if (!GetCurrentStreamline())
        return;
    // Empty or unreadable text parses as 0, which is raised to 1, so there is at least one row and
    // one column.
    const qint64 rows = std::max<qint64>(m_form->m_pSSRowsE->text().toLongLong(nullptr, 10), 1);
    const qint64 cols = std::max<qint64>(m_form->m_pSSColsE->text().toLongLong(nullptr, 10), 1);
    const int axis = m_form->m_pSSPlaneCB->currentIndex();
    const double position = m_form->m_pSSPlaneCurE->text().toDouble();
    const DVector3D boxMin = m_seedingBoxMin;
    const DVector3D boxMax = m_seedingBoxMax;
    // The count is passed ahead of the points, which exist only once the lambda is called. The
    // lambda captures locals by reference, so it must run before this method returns.
    AddGeneratedSeeds(StreamlineSeedFigures::SeedCountOf(rows, cols, 0), [&] {
        return StreamlineSeedFigures::SeedingPlanePoints(axis, rows, cols, boxMin, boxMax, position);
    });
}

// ---------------------------------------------------------------- computational plane

void CStreamlineDataDock::FillPlaneZoneList()
{
    QComboBox *zones = m_form->m_pCPZoneCB;
    // The choice is remembered by row, not by zone id. If the zones change order, the same row may
    // then name another zone.
    const int previous = zones->currentIndex();
    {
        // A refill keeps the chosen zone and its limits.
        const QSignalBlocker blocker(zones);
        zones->clear();
        const ISimulation *simulation = CurrentSimulation();
        if (simulation) {
            const SDockBinding &current = GetCurrent();
            const SelectableList list = CSelectableManager::Instance()->GetSelectables(
                current.viewerId, current.simulationId, GetZoneSelectableMask(simulation->GetModuleId()), false);
            // The row shows two columns and carries the zone's id as item data. The constant
            // direction's handler looks a zone up by row in a list from the same query, so rows
            // must be added in list order, with none left out.
            for (const ISelectable *zone : list)
                zones->addItem(zone->GetColumnText(0) + QLatin1Char(' ') + zone->GetColumnText(1),
                               QVariant::fromValue<qlonglong>(zone->GetSelectableId()));
        }
        // The old row is restored only if it still exists: row 4 is dropped when just three zones
        // remain, and -1 means nothing was selected before.
        if (previous >= 0 && previous < zones->count())
            zones->setCurrentIndex(previous);
    }
    SetUpPlaneControls();
}

// Wires the page's controls together and may be called repeatedly. During a refresh it does
// nothing.
void CStreamlineDataDock::SetUpPlaneControls()
{
    if (IsRefreshing())
        return;
    CRangeSlider *one = m_form->m_pCPLimitOneRS;
    CRangeSlider *two = m_form->m_pCPLimitTwoRS;
    for (CRangeSlider *slider : {one, two}) {
        slider->SetInverted(false);
        slider->setEnabled(true);
    }
    // Made once, however often the page is set up.
    QSpinBox *spin = m_form->m_pCPConstantValueSB;
    QSlider *slide = m_form->m_pCPConstantValueS;
    // Spin box and slider drive each other. The circle ends because Qt's setValue emits no
    // valueChanged when the value stays the same.
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slide, &QSlider::setValue, Qt::UniqueConnection);
    connect(slide, &QSlider::valueChanged, spin, &QSpinBox::setValue, Qt::UniqueConnection);
    connect(one, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotOneMinLimitChanged,
            Qt::UniqueConnection);
    connect(one, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotOneMaxLimitChanged,
            Qt::UniqueConnection);
    connect(two, &CRangeSlider::MinValueChanged, this, &CStreamlineDataDock::SlotTwoMinLimitChanged,
            Qt::UniqueConnection);
    connect(two, &CRangeSlider::MaxValueChanged, this, &CStreamlineDataDock::SlotTwoMaxLimitChanged,
            Qt::UniqueConnection);
}

void CStreamlineDataDock::on_m_pCPZoneCB_currentIndexChanged(int index)
{
    SetUpPlaneControls();
    ISimulation *simulation = CurrentSimulation();
    if (!simulation)
        return;
    const qint64 zoneId = GetZoneIdAt(index);
    // -1 stands for a row without a zone. No item is then looked up and the limits stay as they
    // are.
    const CItem *zone = zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    if (zone) {
        m_form->m_pCPLimitOneRS->setEnabled(true);
        m_form->m_pCPLimitTwoRS->setEnabled(true);
        // Another zone has other dimensions, so the limits go back to its full extent and the
        // constant index to 1.
        SetPlaneRanges(m_form->m_pCPConstantDirectionCB->currentText(), zone->GetDimensions(), IVector3D(1, 1, 1));
    }
    update();
}

void CStreamlineDataDock::on_m_pCPConstantDirectionCB_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    const ISimulation *simulation = CurrentSimulation();
    if (!simulation)
        return;
    const SDockBinding &current = GetCurrent();
    const SelectableList zones = CSelectableManager::Instance()->GetSelectables(
        current.viewerId, current.simulationId, GetZoneSelectableMask(simulation->GetModuleId()), false);
    // The combo box row serves as an index into the freshly queried list, hence the bounds check
    // against that list and not against the combo box.
    const int at = m_form->m_pCPZoneCB->currentIndex();
    if (zones.isEmpty() || at < 0 || at >= zones.size())
        return;
    // The zone's row text carries its dimensions as its first three numbers.
    static const QRegularExpression kNumber(QStringLiteral("(\\d+)"));
    QVector<qint64> numbers;
    // Takes the runs of digits from left to right and stops after three: "21 x 11 x 5" gives 21,
    // 11 and 5. With fewer than three the method returns and the limits stay unchanged.
    QRegularExpressionMatchIterator it = kNumber.globalMatch(zones.at(at)->GetColumnText(1));
    while (it.hasNext() && numbers.size() < 3)
        numbers.append(it.next().captured(1).toLongLong(nullptr, 10));
    if (numbers.size() < 3)
        return;
    m_form->m_pCPLimitOneRS->setEnabled(true);
    m_form->m_pCPLimitTwoRS->setEnabled(true);
    SetPlaneRanges(m_form->m_pCPConstantDirectionCB->currentText(), IVector3D(numbers[0], numbers[1], numbers[2]),
                   IVector3D(1, 1, 1));
    m_form->m_pCPLimitOneRS->update();
    // The spin box handlers of the second limit pair return early inside SetPlaneRanges, so the
    // preview is updated here, once both pairs are in place.
    UpdatePlanePreview();
    update();
}

// Resets the page to a whole index range for one constant direction: the constant goes to its
// lowest index, both limit pairs to their ends and the increments to the node counts. Text other
// than I, J or K only stores the box and enables the sliders.
void CStreamlineDataDock::SetPlaneRanges(const QString &direction, const IVector3D &maximum, const IVector3D &minimum)
{
    m_planeLower = minimum;
    m_planeUpper = maximum;
    m_form->m_pCPLimitOneRS->setEnabled(true);
    m_form->m_pCPLimitTwoRS->setEnabled(true);
    const int constant = PlaneDirectionOfText(direction);
    if (constant >= 0) {
        int one = 0;
        int two = 0;
        PlaneInPlaneDirections(constant, one, two);
        static const char *const kNames[3] = {"I", "J", "K"};
        const CRefreshScope refreshing(*this);
        const int cLo = PlaneSpinValue(PlaneComponentOf(minimum, constant));
        const int cHi = PlaneSpinValue(PlaneComponentOf(maximum, constant));
        // Ranges come before values because a spin box clamps a new value to the range it has at
        // that moment.
        m_form->m_pCPConstantValueSB->setRange(cLo, cHi);
        m_form->m_pCPConstantValueS->setRange(cLo, cHi);
        m_form->m_pCPConstantValueSB->setValue(cLo);
        m_form->m_pCPConstantValueS->setValue(cLo);
        m_form->m_pCPIncrementOneT->setText(tr("Increment ") + QLatin1String(kNames[one]));
        m_form->m_pCPIncrementTwoT->setText(tr("Increment ") + QLatin1String(kNames[two]));
        m_form->m_pCPLimitOneT->setText(tr("Limit ") + QLatin1String(kNames[one]));
        m_form->m_pCPLimitTwoT->setText(tr("Limit ") + QLatin1String(kNames[two]));
        const struct
        {
            int direction;
            QSpinBox *lower;
            QSpinBox *upper;
            CRangeSlider *slider;
            QSpinBox *increment;
        } limits[2] = {{one, m_form->m_pCPLimitOneLowerSB, m_form->m_pCPLimitOneUpperSB, m_form->m_pCPLimitOneRS,
                        m_form->m_pCPIncrementOneSB},
                       {two, m_form->m_pCPLimitTwoLowerSB, m_form->m_pCPLimitTwoUpperSB, m_form->m_pCPLimitTwoRS,
                        m_form->m_pCPIncrementTwoSB}};
        // Only the two in-plane components are filled below, so the constant direction's increment
        // stays 0.
        m_planeIncrements = IVector3D(0, 0, 0);
        for (const auto &limit : limits) {
            const int lo = PlaneSpinValue(PlaneComponentOf(minimum, limit.direction));
            const int hi = PlaneSpinValue(PlaneComponentOf(maximum, limit.direction));
            limit.lower->setRange(lo, hi);
            limit.upper->setRange(lo, hi);
            // The lower limit is set before the upper one. The first pair's upper handler runs
            // even during this refresh and compares its value with the lower spin box, which must
            // already hold the new limit.
            limit.lower->setValue(lo);
            limit.upper->setValue(hi);
            limit.slider->SetRange(QPair<double, double>(lo, hi));
            limit.slider->SetHandleValue(0, lo);
            limit.slider->SetHandleValue(1, hi);
            // The number of nodes between the limits, both included: 1 to 21 gives 21. The sum is
            // done in 64 bits so that extreme limits cannot overflow an int before the clamp.
            const int count = PlaneSpinValue(qint64(hi) - lo + 1);
            // std::max keeps the range valid when the count is smaller than the low limit: 5 to 6
            // has two nodes, so the range becomes 5 to 5.
            limit.increment->setRange(lo, std::max(lo, count));
            limit.increment->setValue(count);
            // Read back from the spin box, so the stored increment is the value the box accepted.
            PlaneComponent(m_planeIncrements, limit.direction) = limit.increment->value();
        }
    }
    m_form->m_pCoordinatePlanePage->update();
}

// Turns the controls into two corners of an index box that is flat in the constant direction. For
// J held at 4 with limits 2 to 10 and 1 to 7, the corners are (2, 4, 1) and (10, 4, 7).
void CStreamlineDataDock::UpdatePlaneIndexBox()
{
    const qint64 c = m_form->m_pCPConstantValueSB->value();
    const qint64 lo1 = m_form->m_pCPLimitOneLowerSB->value();
    const qint64 up1 = m_form->m_pCPLimitOneUpperSB->value();
    const qint64 lo2 = m_form->m_pCPLimitTwoLowerSB->value();
    const qint64 up2 = m_form->m_pCPLimitTwoUpperSB->value();
    switch (PlaneDirectionOfText(m_form->m_pCPConstantDirectionCB->currentText())) {
    case 2:
        m_planeLower = IVector3D(lo1, lo2, c);
        m_planeUpper = IVector3D(up1, up2, c);
        break;
    case 1:
        m_planeLower = IVector3D(lo1, c, lo2);
        m_planeUpper = IVector3D(up1, c, up2);
        break;
    case 0:
        m_planeLower = IVector3D(c, lo1, lo2);
        m_planeUpper = IVector3D(c, up1, up2);
        break;
    default:
        break;
    }
}

// Shows the chosen index plane as a wireframe on the zone. The existing preview is moved while the
// zone stays the same and is replaced when the zone changes.
void CStreamlineDataDock::UpdatePlanePreview()
{
    ISimulation *simulation = CurrentSimulation();
    if (!simulation)
        return;
    const qint64 zoneId = GetZoneIdAt(m_form->m_pCPZoneCB->currentIndex());
    const CItem *zone = zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    if (!zone)
        return;
    const IVector3D d = zone->GetDimensions();
    // The direction comes from the combo box's index here but from its text in
    // UpdatePlaneIndexBox, so the entries must stand in the order I, J, K. An index of -1 counts
    // as I.
    const int constant = std::max(0, std::min(2, m_form->m_pCPConstantDirectionCB->currentIndex()));
    UpdatePlaneIndexBox();
    // Node indices start at 1 and end at the zone's dimension: in a direction with 21 nodes, 0
    // becomes 1 and 30 becomes 21.
    const qint64 index =
        std::min<qint64>(std::max<qint64>(m_form->m_pCPConstantValueSB->value(), 1), PlaneComponentOf(d, constant));
    if (!IsStructured(simulation))
        return;
    // The zone id is given only when the preview is constructed, so a preview can be reused just
    // for the zone it was made for.
    if (m_planePreview && m_planePreviewZoneId == zoneId) {
        m_planePreview->SetDirection(constant);
        m_planePreview->SetPosition(constant, index);
        m_planePreview->SetRangeStarts(m_planeLower);
        m_planePreview->SetRangeEnds(m_planeUpper);
        UpdateSeedingSurfaceVisibility();
        simulation->RefreshItems();
        return;
    }
    // The old preview is destroyed before its successor is constructed, so the two never exist
    // together.
    m_planePreview.reset();
    const SDockBinding &current = GetCurrent();
    // The dock's own: listed in no item panel.
    m_planePreview = std::make_unique<CSurfaceSelectable>(1, current.simulationId, current.viewerId, zoneId, constant,
                                                          index, m_planeLower, m_planeUpper, false);
    m_planePreview->SetWireframeColor(QColor(Qt::yellow), false);
    m_planePreview->SetDisplayType(1, false);
    m_planePreviewZoneId = zoneId;
    UpdateSeedingSurfaceVisibility();
    simulation->RefreshItems();
}

void CStreamlineDataDock::on_m_pCPConstantValueSB_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    {
        // The scope makes the slider's handler return at once, so one change leads to one preview
        // update. It ends before that update starts.
        const CRefreshScope refreshing(*this);
        m_form->m_pCPConstantValueS->setValue(value);
    }
    UpdatePlanePreview();
}

void CStreamlineDataDock::on_m_pCPConstantValueS_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    {
        const CRefreshScope refreshing(*this);
        m_form->m_pCPConstantValueSB->setValue(value);
    }
    UpdatePlanePreview();
}

// Keeps the lower limit between 1 and the upper limit and takes the slider's first handle along.
// The scope stops the corrected value from entering this handler again.
void CStreamlineDataDock::on_m_pCPLimitOneLowerSB_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    const CRefreshScope refreshing(*this);
    QSpinBox *lower = m_form->m_pCPLimitOneLowerSB;
    const int upper = m_form->m_pCPLimitOneUpperSB->value();
    // With an upper limit of 10, 12 is pulled back to 10, 0 is raised to 1 and 5 stays.
    const int kept = value <= upper ? std::max(value, 1) : upper;
    if (kept != lower->value())
        lower->setValue(kept);
    m_form->m_pCPLimitOneRS->SetHandleValue(0, kept);
    UpdatePlanePreview();
}

void CStreamlineDataDock::on_m_pCPLimitOneUpperSB_valueChanged(int value)
{
    // Runs while refreshing as well, so that a set-up's upper limit reaches the preview.
    const CRefreshScope refreshing(*this);
    QSpinBox *upper = m_form->m_pCPLimitOneUpperSB;
    const int lower = m_form->m_pCPLimitOneLowerSB->value();
    // Without a refresh check, a corrected value re-enters this handler once. With a lower limit
    // of 5, a 3 becomes 5, and the nested call finds 5 already in place and sets nothing further.
    const int kept = value >= lower ? std::min(value, upper->maximum()) : lower;
    if (kept != upper->value())
        upper->setValue(kept);
    m_form->m_pCPLimitOneRS->SetHandleValue(1, kept);
    UpdatePlanePreview();
}

void CStreamlineDataDock::on_m_pCPLimitTwoLowerSB_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    const CRefreshScope refreshing(*this);
    QSpinBox *lower = m_form->m_pCPLimitTwoLowerSB;
    const int upper = m_form->m_pCPLimitTwoUpperSB->value();
    // Same rule as for the first direction: a lower limit past the upper one stops at the upper
    // one, and nothing goes below 1.
    const int kept = value <= upper ? std::max(value, 1) : upper;
    if (kept != lower->value())
        lower->setValue(kept);
    m_form->m_pCPLimitTwoRS->SetHandleValue(0, kept);
    UpdatePlanePreview();
}

void CStreamlineDataDock::on_m_pCPLimitTwoUpperSB_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    const CRefreshScope refreshing(*this);
    QSpinBox *upper = m_form->m_pCPLimitTwoUpperSB;
    const int lower = m_form->m_pCPLimitTwoLowerSB->value();
    // With a lower limit of 4, a 2 is raised to 4. The top is the spin box's maximum, which
    // SetPlaneRanges set to the zone's extent.
    const int kept = value >= lower ? std::min(value, upper->maximum()) : lower;
    if (kept != upper->value())
        upper->setValue(kept);
    m_form->m_pCPLimitTwoRS->SetHandleValue(1, kept);
    UpdatePlanePreview();
}

// The handle's position is a double and the cast drops its fraction, so 7.9 becomes 7. The spin
// box's handler then applies the limit rules. The call below also updates the preview when the
// whole number stays the same and that handler does not run.
void CStreamlineDataDock::SlotOneMinLimitChanged(double value)
{
    m_form->m_pCPLimitOneLowerSB->setValue(int(value));
    UpdatePlanePreview();
}

void CStreamlineDataDock::SlotOneMaxLimitChanged(double value)
{
    m_form->m_pCPLimitOneUpperSB->setValue(int(value));
    UpdatePlanePreview();
}

void CStreamlineDataDock::SlotTwoMinLimitChanged(double value)
{
    m_form->m_pCPLimitTwoLowerSB->setValue(int(value));
    UpdatePlanePreview();
}

void CStreamlineDataDock::SlotTwoMaxLimitChanged(double value)
{
    // An upper handle dragged below the lower limit is corrected by the spin box's handler, which
    // also puts the handle back to the kept value.
    m_form->m_pCPLimitTwoUpperSB->setValue(int(value));
    UpdatePlanePreview();
}

// Seeds grid nodes on the chosen index plane: it builds an index list per direction, then turns
// the combinations into points taken from the zone's grid.
void CStreamlineDataDock::on_m_pCPAddSeedB_clicked()
{
    const ISimulation *simulation = CurrentSimulation();
    if (!simulation || !GetCurrentStreamline())
        return;
    const qint64 zoneId = GetZoneIdAt(m_form->m_pCPZoneCB->currentIndex());
    const CItem *zone = zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    if (!zone || m_form->m_pCPZoneCB->count() == 0)
        return;
    const IVector3D d = zone->GetDimensions();
    const int constant = std::max(0, std::min(2, m_form->m_pCPConstantDirectionCB->currentIndex()));
    int one = 0;
    int two = 0;
    PlaneInPlaneDirections(constant, one, two);
    // Read afresh from the spin boxes, because the increments stored by SetPlaneRanges do not
    // follow later edits.
    m_planeIncrements = IVector3D(0, 0, 0);
    PlaneComponent(m_planeIncrements, one) = m_form->m_pCPIncrementOneSB->value();
    PlaneComponent(m_planeIncrements, two) = m_form->m_pCPIncrementTwoSB->value();

    // The whole plane, whatever the limits: they bound the preview and the picks.
    QVector<qint64> indices[3];
    // The constant direction contributes a single index. The other two take theirs from the zone's
    // full dimension and the increment.
    for (int direction = 0; direction < 3; ++direction) {
        if (direction == constant)
            indices[direction] = {qint64(m_form->m_pCPConstantValueSB->value())};
        else
            indices[direction] = StreamlineSeedFigures::PlaneNodeIndices(
                PlaneComponentOf(d, direction), PlaneComponentOf(m_planeIncrements, direction));
    }
    // SeedCountOf combines two sizes, so a second call brings in the third list. The constant
    // direction's list has size 1.
    const qint64 count = StreamlineSeedFigures::SeedCountOf(
        StreamlineSeedFigures::SeedCountOf(indices[0].size(), indices[1].size(), 0), indices[2].size(), 0);
    const SDockBinding &current = GetCurrent();
    AddGeneratedSeeds(count, [&] {
        QVector<DVector3D> points;
        // The grid is fetched inside the lambda, so it is requested only when the points are
        // really wanted. Without a grid the list stays empty.
        IGrid *grid = CGridManager::Instance()->GetGrid(current.simulationId, zoneId, -1, -1.0);
        if (!grid)
            return points;
        for (const qint64 i : indices[0])
            for (const qint64 j : indices[1])
                for (const qint64 k : indices[2])
                    points.append(grid->GetPoint(i, j, k));
        // The grid has to be given back once its points are copied. The early return above has
        // none to dispose of.
        grid->Dispose();
        return points;
    });
}
