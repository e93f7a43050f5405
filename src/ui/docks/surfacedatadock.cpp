/*
 * Edits one index surface of a zone: its constant direction and position, the index ranges on the
 * other two axes, its look and its sweep animation. SlotRefreshAll carries the surface's state
 * into the controls, while the edit slots look the surface up again, change it and have the items
 * or the viewer redrawn. Both directions meet in the same widgets, so filling them runs inside a
 * CRefreshScope or with signals blocked, and edit slots leave early while IsRefreshing holds.
 * Sliders never touch the surface; they write into the spin boxes. The functions at the end serve
 * the sweep controls, some for the current surface and some for all sweeping ones.
 */
#include "ui/docks/surfacedatadock.h"
#include "ui_surfacedatadock.h"

#include "core/item.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "drawables/surfacedrawable.h"
#include "frame/drawable.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/surfaceselectable.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/rangesliders.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QCoreApplication>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace
{
constexpr qint64 kSurfaceDataDockMask = 1;
// Shown when the surface reports a contour count below 1; the surface itself is not given this
// number by a refresh.
constexpr qint64 kSurfaceDefaultContours = 16;
constexpr int kSurfaceColormapIconSize = 18;

// Spin boxes hold ints; indices beyond them are shown at the limit.
int SurfaceSpinValue(qint64 value)
{
    // The bounds are compared in 64 bits before the cast, so a large index ends at the limit
    // instead of wrapping to a negative value.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

QString SurfaceDirectionLetter(int direction)
{
    static const char *const letters[] = {"I", "J", "K"};
    return QString::fromLatin1(letters[qBound(0, direction, 2)]);
}

// The constant direction as the form's three-entry lists take it.
int SurfaceDirection(int direction)
{
    return qBound(0, direction, 2);
}
} // namespace

CSurfaceDataDock::CSurfaceDataDock(QWidget *parent)
    : CSelectableDataDock(kSurfaceDataDockMask, Binding_ByObject, parent),
      m_form(std::make_unique<Ui::CSurfaceDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    // Whole indices, the first index at the left, and a range that placing a
    // handle never widens.
    for (CMultipleHandleSlider *slider :
         {static_cast<CMultipleHandleSlider *>(m_form->m_pMDirectionSlider),
          static_cast<CMultipleHandleSlider *>(m_form->m_pNDirectionSlider),
          static_cast<CMultipleHandleSlider *>(m_form->m_pConstValueSlider)}) {
        slider->SetIntegerValues(true);
        slider->SetInverted(false);
        slider->SetFixedRange(true);
    }

    ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
    // The range and position sliders lead to slots that only set the matching spin box. The spin
    // box's own change signal then makes the edit, so typing and dragging share one path.
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CSurfaceDataDock::SlotMMinChanged);
    connect(m_form->m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CSurfaceDataDock::SlotMMaxChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CSurfaceDataDock::SlotNMinChanged);
    connect(m_form->m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CSurfaceDataDock::SlotNMaxChanged);
    connect(m_form->m_pConstValueSlider, &CSingleSlider::Changed, this, &CSurfaceDataDock::SlotConstValueChanged);
    // A switch between nodes and cell centres changes every extent shown.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDisplayOnNodes, this,
            &CSurfaceDataDock::SlotSelectableDisplayOnNodes);

    auto *grid = static_cast<QGridLayout *>(m_form->m_pScrollContents->layout());
    m_sweep = new CSweepDockControls(*this, CSweepDockControls::Kind_IndexSurface, this, m_form->m_pScrollContents);
    // The panel goes below the rows the form already has, across the full width; max keeps the
    // column span at 1 or more.
    grid->addWidget(m_sweep->Panel(), grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    QWidget *section = m_sweep->SectionGrid()->parentWidget();
    // The direction and bound controls are made here and placed in the section grid of the sweep
    // panel. The section widget is their parent and so deletes them.
    auto *directionLabel = new QLabel(tr("Direction"), section);
    directionLabel->setObjectName(QStringLiteral("m_pAnimDirectionT"));
    m_pAnimDirectionCB = new QComboBox(section);
    m_pAnimDirectionCB->setObjectName(QStringLiteral("m_pAnimDirectionCB"));
    m_pAnimDirectionCB->addItems({tr("I Direction"), tr("J Direction"), tr("K Direction")});
    m_pAnimDirectionCB->setToolTip(tr("Which IJK axis the animation sweeps. Picking a direction sets the "
                                      "surface's Constant Direction to match and resets Anim Min/Max to that "
                                      "axis's full range."));
    m_sweep->SectionGrid()->addWidget(directionLabel, 1, 0);
    m_sweep->SectionGrid()->addWidget(m_pAnimDirectionCB, 1, 1, 1, 3);
    auto *minLabel = new QLabel(tr("Anim Min"), section);
    minLabel->setObjectName(QStringLiteral("m_pAnimMinT"));
    m_pAnimMinE = new QSpinBox(section);
    m_pAnimMinE->setObjectName(QStringLiteral("m_pAnimMinE"));
    auto *maxLabel = new QLabel(tr("Anim Max"), section);
    maxLabel->setObjectName(QStringLiteral("m_pAnimMaxT"));
    m_pAnimMaxE = new QSpinBox(section);
    m_pAnimMaxE->setObjectName(QStringLiteral("m_pAnimMaxE"));
    for (QSpinBox *box : {m_pAnimMinE, m_pAnimMaxE}) {
        // A provisional range until RefreshAnimation sets the surface's real extent. Range and
        // value are set before the signals are connected, so no slot runs for them.
        box->setRange(1, 1000000);
        box->setValue(1);
    }
    m_sweep->SectionGrid()->addWidget(minLabel, 2, 0);
    m_sweep->SectionGrid()->addWidget(m_pAnimMinE, 2, 1);
    m_sweep->SectionGrid()->addWidget(maxLabel, 2, 2);
    m_sweep->SectionGrid()->addWidget(m_pAnimMaxE, 2, 3);
    // setupUi connects slots by object name only for widgets that exist when it runs. These three
    // were created afterwards, so their slots need explicit connections in spite of the matching
    // names.
    connect(m_pAnimDirectionCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CSurfaceDataDock::on_m_pAnimDirectionCB_currentIndexChanged);
    connect(m_pAnimMinE, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CSurfaceDataDock::on_m_pAnimMinE_valueChanged);
    connect(m_pAnimMaxE, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CSurfaceDataDock::on_m_pAnimMaxE_valueChanged);

    ShowNotSelected();
}

// Defined here, where the included form header makes the Ui class complete, as deleting it through
// the unique_ptr requires.
CSurfaceDataDock::~CSurfaceDataDock() = default;

// Null when nothing is current, when the binding no longer resolves, or when the selectable is of
// another class. Callers ask again each time instead of keeping the pointer.
CSurfaceSelectable *CSurfaceDataDock::GetCurrentSurface() const
{
    return dynamic_cast<CSurfaceSelectable *>(ResolveCurrent());
}

// Cells number one less than nodes, but no axis shows fewer than 1, so a flat zone still has a
// valid index range. A zone of 33 x 17 x 1 nodes shows as 33 x 17 x 1 on nodes and as 32 x 16 x 1
// on cells.
IVector3D CSurfaceDataDock::ShownDimensions(const IVector3D &nodeCounts, bool onNodes)
{
    IVector3D shown;
    for (int d = 0; d < 3; ++d) {
        const qint64 nodes = std::max<qint64>(IndexComponent(nodeCounts, d), 1);
        IndexComponent(shown, d) = onNodes ? nodes : std::max<qint64>(nodes - 1, 1);
    }
    return shown;
}

// All or nothing: on true the three pointers are set, on false all three are null, even if the
// surface itself was found. Callers therefore test only the result.
bool CSurfaceDataDock::FindSurface(CSurfaceSelectable *&surface, ISimulation *&simulation, CItem *&zone) const
{
    surface = GetCurrentSurface();
    simulation = surface ? CSimulationManager::Instance()->GetSimulation(surface->GetSimulationId()) : nullptr;
    zone = simulation ? simulation->GetItem(surface->GetItemId(), -1) : nullptr;
    if (zone)
        return true;
    surface = nullptr;
    simulation = nullptr;
    return false;
}

void CSurfaceDataDock::Refresh()
{
    SlotRefreshAll();
}

// Changes only the texts; SlotRefreshAll is what disables the controls when no surface can be
// shown.
void CSurfaceDataDock::ShowNotSelected()
{
    m_form->m_pDimensionE->clear();
    setWindowTitle(tr("Surface: Not Selected"));
    update();
}

// Refills the form from the surface. It first drops a binding that no longer resolves, then
// disables the contents if surface, simulation or zone is missing, and otherwise shows everything
// but the line thickness, which RefreshLineThickness handles.
void CSurfaceDataDock::SlotRefreshAll()
{
    if (GetCurrent().IsSet() && !ResolveCurrent()) {
        // The manager let the surface go: forget it before anything asks it.
        UnbindSelectable(GetCurrent().object);
        ClearCurrent();
    }
    CSurfaceSelectable *surface = nullptr;
    ISimulation *simulation = nullptr;
    CItem *zone = nullptr;
    if (!FindSurface(surface, simulation, zone)) {
        // A missing simulation or zone keeps the surface bound: a later
        // refresh may find them again.
        ShowNotSelected();
        widget()->setEnabled(false);
        return;
    }

    widget()->setEnabled(true);
    // Each setter below can emit a change signal. Without this scope the edit slots would take
    // those for user input and write half-refreshed values back into the surface.
    const CRefreshScope refreshing(*this);
    const bool onNodes = surface->IsDisplayOnNodes();
    // Entry 0 stands for nodes and entry 1 for cells; on_m_pDisplayOnCB_currentIndexChanged reads
    // the index the same way.
    m_form->m_pDisplayOnCB->setCurrentIndex(onNodes ? 0 : 1);
    const IVector3D shown = ShownDimensions(zone->GetDimensions(), onNodes);
    m_form->m_pDimensionE->setText(QStringLiteral("%1 x %2 x %3 %4")
                                       .arg(shown.x)
                                       .arg(shown.y)
                                       .arg(shown.z)
                                       .arg(onNodes ? tr("[nodes]") : tr("[cells]")));
    const int direction = SurfaceDirection(surface->GetDirection());
    m_form->m_pConstDirectionCB->setCurrentIndex(direction);
    ShowConstantValue(*surface, direction, shown);
    RefreshRanges(nullptr);
    RefreshAnimation(*surface, IndexComponent(shown, direction));
    setWindowTitle(tr("Surface: [Zone %1]").arg(zone->GetFullName()));
    const qint64 contours = surface->GetContourCount();
    m_form->m_pContoursE->setValue(contours < 1 ? int(kSurfaceDefaultContours) : SurfaceSpinValue(contours));
    ShowTransparency(surface);
    ShowColormapButton(*surface);
    update();
}

// Opens its own refresh scope because on_m_pConstDirectionCB_currentIndexChanged calls it outside
// any other.
void CSurfaceDataDock::ShowConstantValue(const CSurfaceSelectable &surface, int direction, const IVector3D &shown)
{
    const CRefreshScope refreshing(*this);
    const qint64 extent = IndexComponent(shown, direction);
    // The range has to come before the value, since a spin box clamps a new value to the range it
    // has at that moment.
    m_form->m_pConstValueE->setRange(1, SurfaceSpinValue(extent));
    m_form->m_pConstValueSlider->SetRange(qMakePair(1.0, double(extent)));
    // A position beyond the extent is shown at the extent, for example 33 as 32 after a switch
    // from nodes to cells. Only the display is limited; the surface keeps its own position.
    m_form->m_pConstValueE->setValue(SurfaceSpinValue(std::min(surface.GetPosition(direction), extent)));
    m_form->m_pConstValueSlider->SetHandleValue(0, m_form->m_pConstValueE->value());
}

void CSurfaceDataDock::ShowColormapButton(const CSurfaceSelectable &surface)
{
    const QList<IDrawable *> drawables = surface.GetDrawables(false);
    // Without a drawable there is no colormap to show, and the button keeps the icon it had.
    if (drawables.isEmpty())
        return;
    const int size = kSurfaceColormapIconSize;
    const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(size);
    // The aspect ratio is ignored on purpose, so that the bar fills the square icon.
    m_form->m_pColormapB->setIcon(QIcon(bar.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form->m_pColormapB->setIconSize(QSize(size, size));
}

// Shows the index ranges of the two axes that are not constant. leaveAlone is the spin box being
// edited, or null to refill all four; that box keeps its range and value, so the user's typing is
// not disturbed, while its partner and the slider still follow.
void CSurfaceDataDock::RefreshRanges(QWidget *leaveAlone)
{
    CSurfaceSelectable *surface = nullptr;
    ISimulation *simulation = nullptr;
    CItem *zone = nullptr;
    if (!FindSurface(surface, simulation, zone))
        return;
    const CRefreshScope refreshing(*this);
    const IVector3D shown = ShownDimensions(zone->GetDimensions(), surface->IsDisplayOnNodes());
    const int direction = SurfaceDirection(surface->GetDirection());
    const IVector3D starts = surface->GetRangeStart();
    const IVector3D ends = surface->GetRangeEnd();

    struct SRow
    {
        int axis;
        QLabel *label;
        QSpinBox *start;
        QSpinBox *end;
        CRangeSlider *slider;
    };
    // M and N are the next two axes in cyclic order after the constant one: for direction 1 (J), M
    // is axis 2 (K) and N is axis 0 (I). SetIndexRange uses the same rule, and the two must agree
    // or an edit would land on the wrong axis.
    const SRow rows[] = {
        {(direction + 1) % 3, m_form->m_pMDirectionT, m_form->m_pMDirectionStartE, m_form->m_pMDirectionEndE,
         m_form->m_pMDirectionSlider},
        {(direction + 2) % 3, m_form->m_pNDirectionT, m_form->m_pNDirectionStartE, m_form->m_pNDirectionEndE,
         m_form->m_pNDirectionSlider},
    };
    for (const SRow &row : rows) {
        const qint64 extent = IndexComponent(shown, row.axis);
        const qint64 start = IndexComponent(starts, row.axis);
        const qint64 end = IndexComponent(ends, row.axis);
        row.label->setText(QStringLiteral("%1 [%2]").arg(SurfaceDirectionLetter(row.axis)).arg(extent));
        if (row.start != leaveAlone) {
            // Each box is limited by the other's index: with a range of 5 to 20 in an extent of
            // 33, the start box allows 1 to 20 and the end box 5 to 33, so the two cannot cross.
            row.start->setRange(1, SurfaceSpinValue(end));
            row.start->setValue(SurfaceSpinValue(start));
        }
        if (row.end != leaveAlone) {
            row.end->setRange(SurfaceSpinValue(start), SurfaceSpinValue(extent));
            row.end->setValue(SurfaceSpinValue(end));
        }
        row.slider->SetRange(qMakePair(1.0, double(extent)));
        // Handle 0 is the start and handle 1 the end. They take the spin boxes' values rather than
        // the surface's, so slider and boxes agree even where a box has clamped its value.
        row.slider->SetHandleValue(0, row.start->value());
        row.slider->SetHandleValue(1, row.end->value());
    }
}

// Common path of the four range boxes: row and end pick which index of which axis changes. Start
// and end are read as whole vectors, one component is replaced, and both are written back.
void CSurfaceDataDock::SetIndexRange(ClipRow_e row, bool end, qint64 value)
{
    CSurfaceSelectable *surface = nullptr;
    ISimulation *simulation = nullptr;
    CItem *zone = nullptr;
    if (IsRefreshing() || !FindSurface(surface, simulation, zone))
        return;
    const int direction = SurfaceDirection(surface->GetDirection());
    const int axis = (direction + (row == Row_M ? 1 : 2)) % 3;
    IVector3D starts = surface->GetRangeStart();
    IVector3D ends = surface->GetRangeEnd();
    // A reference into the local copy, so the assignment below alters the vector that is then
    // handed to the surface.
    qint64 &entry = IndexComponent(end ? ends : starts, axis);
    // An unchanged value ends here, before a simulation change is opened or the items are
    // refreshed.
    if (entry == value)
        return;
    entry = value;
    {
        // The block ends the change object's life before the form and the items are refreshed.
        const CSimulationChange change(simulation);
        surface->SetRangeStarts(starts);
        surface->SetRangeEnds(ends);
    }
    QSpinBox *edited = row == Row_M ? (end ? m_form->m_pMDirectionEndE : m_form->m_pMDirectionStartE)
                                    : (end ? m_form->m_pNDirectionEndE : m_form->m_pNDirectionStartE);
    // The partner box needs new limits after the edit, while the edited box itself is left as
    // typed.
    RefreshRanges(edited);
    simulation->RefreshItems();
}

// Not part of SlotRefreshAll: it runs when a surface is opened by double click, so later refreshes
// do not rewrite the thickness box.
void CSurfaceDataDock::RefreshLineThickness()
{
    const CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    const CRefreshScope refreshing(*this);
    m_form->m_pLineThicknessSurfaceE->setValue(surface->GetLineThickness());
}

void CSurfaceDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    if (!IsSimulationAvailable() || !HasDataDockMask(selectable))
        return;
    // A mask-1 selectable of another kind has nothing this form edits.
    auto *surface = dynamic_cast<CSurfaceSelectable *>(selectable);
    if (!surface)
        return;
    // The surface must be current before the refresh, because SlotRefreshAll and
    // RefreshLineThickness both look it up through the binding.
    SetCurrent(Bind(surface));
    SlotRefreshAll();
    show();
    RefreshLineThickness();
    emit SignalCloseExcept(this);
}

void CSurfaceDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    // Asked before the binding is removed, since the answer decides whether the dock has to close.
    // Deleting a surface that is bound but not current only removes its binding.
    const bool current = IsCurrent(selectable);
    if (!UnbindSelectable(selectable))
        return;
    if (!current)
        return;
    // Clearing first means that the refresh shows the unselected state and that CloseDock finds no
    // current surface, so it does not try to stop the animation of the one being deleted.
    ClearCurrent();
    SlotRefreshAll();
    CloseDock();
}

void CSurfaceDataDock::SlotSelectableDisplayOnNodes(ISelectable *selectable)
{
    // The signal is connected for the whole manager, so changes of other selectables are filtered
    // out here.
    if (selectable && IsCurrent(selectable))
        SlotRefreshAll();
}

void CSurfaceDataDock::SlotMMinChanged(double value)
{
    // The cast drops any fraction. If the box already holds the value, it emits nothing and the
    // edit ends here.
    m_form->m_pMDirectionStartE->setValue(int(value));
}

void CSurfaceDataDock::SlotMMaxChanged(double value)
{
    m_form->m_pMDirectionEndE->setValue(int(value));
}

void CSurfaceDataDock::SlotNMinChanged(double value)
{
    m_form->m_pNDirectionStartE->setValue(int(value));
}

void CSurfaceDataDock::SlotNMaxChanged(double value)
{
    m_form->m_pNDirectionEndE->setValue(int(value));
}

void CSurfaceDataDock::SlotConstValueChanged(double value)
{
    m_form->m_pConstValueE->setValue(int(value));
}

// Turns the surface to another constant direction. Since M and N, the position's extent and the
// sweep bounds all depend on the direction, each of these parts is shown again afterwards.
void CSurfaceDataDock::on_m_pConstDirectionCB_currentIndexChanged(int direction)
{
    CSurfaceSelectable *surface = nullptr;
    ISimulation *simulation = nullptr;
    CItem *zone = nullptr;
    if (IsRefreshing() || direction < 0 || direction > 2 || !FindSurface(surface, simulation, zone) ||
        direction == surface->GetDirection())
        return;
    {
        // Closed before the refresh below, which reads the new direction back from the surface.
        const CSimulationChange change(simulation);
        surface->SetDirection(direction);
    }
    // The sweep bounds take the new direction's whole extent at once.
    surface->Sweep().boundsSet = false;
    RefreshRanges(nullptr);
    const IVector3D shown = ShownDimensions(zone->GetDimensions(), surface->IsDisplayOnNodes());
    ShowConstantValue(*surface, direction, shown);
    {
        // RefreshAnimation opens no scope of its own, so its callers provide one.
        const CRefreshScope refreshing(*this);
        RefreshAnimation(*surface, IndexComponent(shown, direction));
    }
    simulation->RefreshItems();
}

// Moves the surface along its constant axis. An index equal to the current position ends early,
// without a change or a redraw.
void CSurfaceDataDock::on_m_pConstValueE_valueChanged(int value)
{
    if (IsRefreshing())
        return;
    CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    const int direction = SurfaceDirection(surface->GetDirection());
    if (surface->GetPosition(direction) == value)
        return;
    ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(surface->GetSimulationId());
    {
        const CSimulationChange change(simulation);
        surface->SetPosition(direction, value);
    }
    {
        // The slider reports its new handle position as a change too; the scope keeps that from
        // being handled as another edit.
        const CRefreshScope refreshing(*this);
        m_form->m_pConstValueSlider->SetHandleValue(0, value);
    }
    if (simulation)
        simulation->RefreshItems();
}

void CSurfaceDataDock::on_m_pMDirectionStartE_valueChanged(int value)
{
    SetIndexRange(Row_M, false, value);
}

void CSurfaceDataDock::on_m_pMDirectionEndE_valueChanged(int value)
{
    SetIndexRange(Row_M, true, value);
}

void CSurfaceDataDock::on_m_pNDirectionStartE_valueChanged(int value)
{
    SetIndexRange(Row_N, false, value);
}

void CSurfaceDataDock::on_m_pNDirectionEndE_valueChanged(int value)
{
    SetIndexRange(Row_N, true, value);
}

void CSurfaceDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// Switches between nodes (entry 0) and cells. The extents are not shown again here;
// SlotSelectableDisplayOnNodes does that when the manager signals the switch.
void CSurfaceDataDock::on_m_pDisplayOnCB_currentIndexChanged(int index)
{
    CSurfaceSelectable *surface = nullptr;
    ISimulation *simulation = nullptr;
    CItem *zone = nullptr;
    if (IsRefreshing() || index < 0 || !FindSurface(surface, simulation, zone))
        return;
    {
        const CSimulationChange change(simulation);
        surface->SetDisplayOnNodes(index == 0, false);
    }
    simulation->RefreshItems();
}

// Only the look changes, so the viewer is updated without a simulation change or a refresh of the
// items. The contour count is handled the same way.
void CSurfaceDataDock::on_m_pLineThicknessSurfaceE_valueChanged(double thickness)
{
    CSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    surface->SetLineThickness(thickness, false);
    UpdateViewerOf(surface);
}

void CSurfaceDataDock::on_m_pContoursE_valueChanged(int count)
{
    CSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    surface->SetContourCount(count, false);
    UpdateViewerOf(surface);
}

void CSurfaceDataDock::on_m_pColormapB_clicked()
{
    CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // The dialog edits the selection of the viewer: the surface alone.
    const qint64 viewerId = surface->GetViewerId();
    const qint64 simulationId = surface->GetSimulationId();
    EditColormapOf(surface, viewerId, simulationId);
    // The surface may be gone once the dialog is over: resolved again.
    SlotRefreshAll();
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

// ---- Sweep ----

void CSurfaceDataDock::RefreshAnimation(CSurfaceSelectable &surface, qint64 extent)
{
    // A reference to the surface's own sweep state: the corrected bounds are stored in the
    // surface, not merely displayed.
    SSurfaceSweep &sweep = surface.Sweep();
    extent = std::max<qint64>(extent, 1);
    // Unset bounds take the whole extent; set ones are clamped into it. With an extent of 32,
    // bounds of 10 and 40 become 10 and 32. Clamping cannot reverse an ordered pair, so the swap
    // matters only for bounds that were stored in reverse.
    if (!sweep.boundsSet) {
        sweep.lowerBound = 1;
        sweep.upperBound = extent;
        sweep.boundsSet = true;
    } else {
        sweep.lowerBound = qBound<qint64>(1, sweep.lowerBound, extent);
        sweep.upperBound = qBound<qint64>(1, sweep.upperBound, extent);
        if (sweep.lowerBound > sweep.upperBound)
            std::swap(sweep.lowerBound, sweep.upperBound);
    }
    {
        // Narrowing a range can make a box clamp its old value and announce it, and the slot would
        // store that as a new bound. The blockers prevent this, and also keep the direction box
        // from starting a direction change.
        const QSignalBlocker minBlocker(m_pAnimMinE);
        const QSignalBlocker maxBlocker(m_pAnimMaxE);
        const QSignalBlocker directionBlocker(m_pAnimDirectionCB);
        m_pAnimMinE->setRange(1, SurfaceSpinValue(extent));
        m_pAnimMaxE->setRange(1, SurfaceSpinValue(extent));
        m_pAnimDirectionCB->setCurrentIndex(SurfaceDirection(surface.GetDirection()));
    }
    // Comes after the new ranges, which would otherwise clamp the bounds to the previous extent.
    ShowAnimationRange();
    m_sweep->ShowSweepState(sweep.sweeping, sweep.forward, sweep.speed, sweep.mode);
}

// Puts the stored bounds back into both boxes. Besides filling them on a refresh, it undoes an
// edit that the bound slots refuse, so it blocks signals itself.
void CSurfaceDataDock::ShowAnimationRange()
{
    const CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    const QSignalBlocker minBlocker(m_pAnimMinE);
    const QSignalBlocker maxBlocker(m_pAnimMaxE);
    m_pAnimMinE->setValue(SurfaceSpinValue(surface->Sweep().lowerBound));
    m_pAnimMaxE->setValue(SurfaceSpinValue(surface->Sweep().upperBound));
}

// Brings the position box and slider up to the index the sweep has reached. The refresh scope
// keeps this from being written back as a user's move.
void CSurfaceDataDock::ShowCurrentIndex(const CSurfaceSelectable &surface)
{
    const CRefreshScope refreshing(*this);
    m_form->m_pConstValueE->setValue(SurfaceSpinValue(surface.GetPosition(SurfaceDirection(surface.GetDirection()))));
    m_form->m_pConstValueSlider->SetHandleValue(0, m_form->m_pConstValueE->value());
}

void CSurfaceDataDock::CloseDock()
{
    // Unless the sweep controls ask to keep animating, the current surface's sweep is stopped
    // first, and only then is the timer told to stop if idle.
    if (!m_sweep->KeepOnClose()) {
        StopCurrentAnimation();
        m_sweep->StopTimerWhenIdle();
    }
    CSelectableDataDock::CloseDock();
}

void CSurfaceDataDock::SlotAnimTimerUpdate()
{
    m_sweep->SlotAnimTimerUpdate();
}

// A lower bound above the upper one is refused by showing the stored pair again: with bounds 5 and
// 20, entering 25 brings back 5. Equal bounds are accepted.
void CSurfaceDataDock::on_m_pAnimMinE_valueChanged(int value)
{
    CSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    if (value > surface->Sweep().upperBound)
        ShowAnimationRange();
    else
        surface->Sweep().lowerBound = value;
}

// Mirror of the lower bound's slot: with bounds 5 and 20, entering 3 brings back 20.
void CSurfaceDataDock::on_m_pAnimMaxE_valueChanged(int value)
{
    CSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    if (value < surface->Sweep().lowerBound)
        ShowAnimationRange();
    else
        surface->Sweep().upperBound = value;
}

void CSurfaceDataDock::on_m_pAnimDirectionCB_currentIndexChanged(int direction)
{
    if (IsRefreshing() || !GetCurrentSurface() || direction < 0 || direction > 2)
        return;
    // The constant-direction edit follows through the combo box's signal.
    if (m_form->m_pConstDirectionCB->currentIndex() != direction)
        m_form->m_pConstDirectionCB->setCurrentIndex(direction);
}

// This and the next two functions work on the list of all sweeping surfaces, whether or not the
// dock shows them.
bool CSurfaceDataDock::IsSweepListEmpty() const
{
    return CSurfaceSelectable::SweepingSurfaces().isEmpty();
}

void CSurfaceDataDock::AdvanceSweepList(qint64 ticks)
{
    AdvanceSweepObjects(CSurfaceSelectable::SweepingSurfaces(), ticks);
}

void CSurfaceDataDock::RedrawAnimatingViewers()
{
    RedrawSweepViewers(CSurfaceSelectable::SweepingSurfaces());
}

// True for any current surface, sweeping or not; IsCurrentAnimating tells whether it is running.
bool CSurfaceDataDock::HasCurrentSweep() const
{
    return GetCurrentSurface() != nullptr;
}

bool CSurfaceDataDock::IsCurrentAnimating() const
{
    const CSurfaceSelectable *surface = GetCurrentSurface();
    return surface && surface->Sweep().sweeping;
}

void CSurfaceDataDock::SetCurrentForward(bool forward)
{
    if (CSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().forward = forward;
}

void CSurfaceDataDock::StartCurrentAnimation()
{
    if (CSurfaceSelectable *surface = GetCurrentSurface())
        surface->SetAnimating(true);
}

// After stopping, the index reached is shown in the form and the viewer is updated, so both agree
// on where the surface came to rest.
void CSurfaceDataDock::StopCurrentAnimation()
{
    CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->SetAnimating(false);
    ShowCurrentIndex(*surface);
    UpdateViewerOf(surface);
}

// Advances the current surface by hand, then shows the index and updates its viewer, without
// asking whether a sweep is running.
void CSurfaceDataDock::StepCurrent(qint64 ticks)
{
    CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->AdvanceAnimation(ticks);
    ShowCurrentIndex(*surface);
    UpdateViewerOf(surface);
}

// Does nothing for a surface at rest, so its position box is not rewritten while other surfaces
// sweep.
void CSurfaceDataDock::ShowAnimatingPosition()
{
    const CSurfaceSelectable *surface = GetCurrentSurface();
    if (surface && surface->Sweep().sweeping)
        ShowCurrentIndex(*surface);
}

void CSurfaceDataDock::SetCurrentSpeed(qint64 speed)
{
    // Speeds are held within 1 to 25: 0 becomes 1 and 40 becomes 25.
    if (CSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().speed = qBound<qint64>(1, speed, 25);
}

void CSurfaceDataDock::SetCurrentSweepMode(int mode)
{
    if (CSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().mode = mode;
}

void CSurfaceDataDock::RecordCurrent(SSweepRecordContext &context)
{
    const CSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    context.viewerId = surface->GetViewerId();
    const qint64 simulationId = surface->GetSimulationId();
    const qint64 selectableId = surface->GetSelectableId();
    // Copied after the viewer id has been filled in, because the function below reads the viewer
    // from this copy.
    const SSweepRecordContext request = context;
    // The function captures the request and ids by value, not the surface pointer, so the surface
    // is looked up anew whenever the targets are built.
    RecordSweepMovie(context, [request, simulationId, selectableId]() {
        return BuildSurfaceSweepTargets(request, request.viewerId, simulationId, selectableId);
    });
}

SweepTargetList BuildSurfaceSweepTargets(const SSweepRecordContext &context, qint64 viewerId, qint64 simulationId,
                                         qint64 selectableId)
{
    // Null if the id no longer resolves or names another kind of selectable; it is passed on as it
    // is, next to the list of sweeping surfaces.
    auto *own = dynamic_cast<CSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, selectableId));
    const CDataPack *record = CSimulationManager::Instance()->GetSimulation(simulationId);
    // The message names its translation context explicitly because a free function has no tr of
    // its own. The last argument is a filter that accepts each surface.
    return CollectDockSweepTargets<CSurfaceSweepTarget>(
        context, CSurfaceSelectable::SweepingSurfaces(), own, record,
        QCoreApplication::translate("CSurfaceDataDock", "None of the selected surfaces can be animated."),
        [](const CSurfaceSelectable &) { return true; });
}
