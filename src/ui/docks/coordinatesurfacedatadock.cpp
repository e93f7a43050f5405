/*
 * Edits the plane that cuts a coordinate surface, with its contours, subjects and sweep, for the
 * surface the dock is bound to. A double-click binds a surface and Refresh fills the fields from
 * it. Axis buttons and typed normals or points become a normal and a distance for ApplyPlane,
 * which fits the distance to the items' range, writes the plane and shows the result. The slider
 * and the typed distance write the plane themselves. While the dock fills fields, IsRefreshing
 * silences the plane's edit handlers; m_applying keeps the dock's own plane writes from setting
 * off a full refresh.
 */
#include "ui/docks/coordinatesurfacedatadock.h"

#include "ui_coordinatesurfacedatadock.h"

#include "core/services/preferences.h"
#include "core/simulation.h"
#include "drawables/pointdrawable.h"
#include "frame/drawable.h"
#include "frame/drawablemanager.h"
#include "frame/fontincrease.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "ui/dialogs/checklist.h"
#include "ui/movie/sweepmovierecording.h"
#include "ui/runner/dialogrunner.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace
{
constexpr qint64 kCoordinateSurfaceDataDockMask = 2;
// Shown when the surface reports a contour count below 1.
constexpr int kCoordinateSurfaceDefaultContours = 16;
constexpr int kCoordinateSurfaceColormapIconSize = 18;
// The distance shown while it moves (slider drag, sweep) and the sweep's
// bounds.
constexpr int kSweepDistanceDigits = 6;
// The axes have unit length, so the dot product of one with a point is already that point's plane
// distance.
const DVector3D kAxisX(1.0, 0.0, 0.0);
const DVector3D kAxisY(0.0, 1.0, 0.0);
const DVector3D kAxisZ(0.0, 0.0, 1.0);

// Whether the range holds any distance: a surface without items has none.
bool IsPlaneRangeEmpty(const QPair<double, double> &range)
{
    // Equal bounds are not empty: a range of 3 to 3 holds the one distance 3.
    return range.first > range.second;
}

// The distance moved into the range: first down to the maximum, then up to
// the minimum unless above it. Without a range the distance stays, rather
// than jumping to a meaningless bound.
double FitPlaneDistance(double distance, const QPair<double, double> &range)
{
    if (IsPlaneRangeEmpty(range))
        return distance;
    double fitted = distance > range.second ? range.second : distance;
    // Written as a negated comparison so that a NaN distance, which fails both tests, ends at the
    // minimum. With a range of 2 to 5, 7 becomes 5, 1 becomes 2 and 4 stays.
    if (!(fitted > range.first))
        fitted = range.first;
    return fitted;
}

// The plane's point nearest the origin.
DVector3D PlaneFootPoint(const DVector3D &normal, double distance)
{
    // Distances count along the unit normal, whatever length was typed: normal (0, 0, 2) with
    // distance 3 gives (0, 0, 3), not (0, 0, 6).
    return normal.Normalized() * distance;
}
} // namespace

void CCoordinateSurfaceDataDock::SMarkerDeleter::operator()(CPointCloudDrawable *marker) const
{
    // No view may find the marker once it is gone.
    CDrawableManager::Instance()->RemoveDrawable(marker);
    delete marker;
}

// The order matters: the form must be set up before its widgets are used, and the markers must
// exist before anything can call refreshPointMarkers. ShowNotSelected comes last because it writes
// to both.
CCoordinateSurfaceDataDock::CCoordinateSurfaceDataDock(QWidget *parent)
    : CSectionDataDock(kCoordinateSurfaceDataDockMask, CSubjectItemList::Variant_CoordinateSurface, parent),
      m_form(std::make_unique<Ui::CCoordinateSurfaceDataDock>())
{
    m_form->setupUi(this);
    ApplyFontIncrease(*CPreferences::Instance(), this, false);

    // Hidden and drawn in no view until the dock shows a surface.
    for (MarkerPointer &marker : m_markers) {
        marker.reset(new CPointCloudDrawable(-1, -1, -1));
        const QColor orange(255, 165, 0, 255);
        marker->SetWireframeColor(orange);
        marker->SetShadeColor(orange);
        marker->SetDrawSpheres(true);
        marker->SetSphereScale(1.0);
        marker->SetVisible(false);
    }

    // A typed distance outside the range widens it; the minimum sits at the left.
    CSingleSlider *slider = m_form->m_pPlaneSlider;
    slider->SetFixedRange(false);
    slider->SetInverted(false);
    connect(slider, &CSingleSlider::Changed, this, &CCoordinateSurfaceDataDock::SlotValueChanged);
    connect(slider, &CMultipleHandleSlider::HandleReleased, this,
            &CCoordinateSurfaceDataDock::SlotPlaneSliderReleased);
    ConnectTransparency(m_form->m_pTransparencySlider, m_form->m_pTransparencySpinBox);
    connect(m_form->m_pDefinitionTabs, &QTabWidget::currentChanged, this,
            &CCoordinateSurfaceDataDock::SlotDefinitionTabChanged);
    // A dock's visibility also changes when it is tabbed behind another one, so the markers are
    // brought up to date then too, not just on opening and closing.
    connect(this, &QDockWidget::visibilityChanged, this, &CCoordinateSurfaceDataDock::refreshPointMarkers);
    ConnectSubjectTable(m_form->m_pItemList);
    // The form places Modify Items nowhere: the list it changes offers it.
    m_form->m_pItemList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_form->m_pItemList, &QWidget::customContextMenuRequested, this,
            &CCoordinateSurfaceDataDock::SlotItemListContextMenu);

    // The cast is unchecked: the form has to keep a grid layout on its scroll contents.
    auto *grid = static_cast<QGridLayout *>(m_form->m_pScrollContents->layout());
    m_sweep = new CSweepDockControls(*this, CSweepDockControls::Kind_Section, this, m_form->m_pScrollContents);
    // The row count is the index of the first free row, so the sweep panel lands below the form's
    // own rows and spans the full width.
    grid->addWidget(m_sweep->Panel(), grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    // The labels and edits below get the widget that carries the section grid as their parent,
    // which then owns and deletes them.
    QWidget *section = m_sweep->SectionGrid()->parentWidget();
    auto *minLabel = new QLabel(tr("Anim Min"), section);
    minLabel->setObjectName(QStringLiteral("m_pAnimMinT"));
    m_pAnimMinE = new QLineEdit(section);
    m_pAnimMinE->setObjectName(QStringLiteral("m_pAnimMinE"));
    auto *maxLabel = new QLabel(tr("Anim Max"), section);
    maxLabel->setObjectName(QStringLiteral("m_pAnimMaxT"));
    m_pAnimMaxE = new QLineEdit(section);
    m_pAnimMaxE->setObjectName(QStringLiteral("m_pAnimMaxE"));
    m_sweep->SectionGrid()->addWidget(minLabel, 1, 0);
    m_sweep->SectionGrid()->addWidget(m_pAnimMinE, 1, 1);
    m_sweep->SectionGrid()->addWidget(maxLabel, 1, 2);
    m_sweep->SectionGrid()->addWidget(m_pAnimMaxE, 1, 3);
    // Connected by hand: these two edits are made after setupUi, whose connection of slots by name
    // could not find them.
    connect(m_pAnimMinE, &QLineEdit::editingFinished, this, &CCoordinateSurfaceDataDock::on_m_pAnimMinE_editingFinished);
    connect(m_pAnimMaxE, &QLineEdit::editingFinished, this, &CCoordinateSurfaceDataDock::on_m_pAnimMaxE_editingFinished);

    m_form->m_pNoIntersectionWarningLabel->hide();
    ShowNotSelected();
}

CCoordinateSurfaceDataDock::~CCoordinateSurfaceDataDock() = default;

// Resolves the binding anew on each call and gives null when nothing is bound or the selectable is
// of another kind. Callers test the result and do not keep it across a dialog, during which the
// surface may go away.
CCoordinateSurfaceSelectable *CCoordinateSurfaceDataDock::GetCurrentSurface() const
{
    return dynamic_cast<CCoordinateSurfaceSelectable *>(ResolveCurrent());
}

// Null both without a current surface and for a surface that has no intersector, so one test
// covers both cases.
CPlaneIntersector *CCoordinateSurfaceDataDock::CurrentIntersector() const
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    return surface ? surface->GetIntersector() : nullptr;
}

const CPointCloudDrawable &CCoordinateSurfaceDataDock::GetPointMarker(PointMarker_e which) const
{
    // The checked access throws for a value outside the marker array instead of reading past it.
    return *m_markers.at(std::size_t(which));
}

void CCoordinateSurfaceDataDock::SetNumberText(QLineEdit *edit, double value, double scale, int precision)
{
    m_shownNumbers.Show(edit, value, scale, precision);
}

void CCoordinateSurfaceDataDock::ShowPointEdits(QLineEdit *x, QLineEdit *y, QLineEdit *z, const DVector3D &point,
                                                double scale)
{
    SetNumberText(x, point.x, scale);
    SetNumberText(y, point.y, scale);
    SetNumberText(z, point.z, scale);
}

// Reads three fields as one vector. It is all or nothing: out keeps its old value unless all three
// texts can be read. With requireNonZero, exactly (0, 0, 0) is refused as well, since a normal
// without length has no direction.
bool CCoordinateSurfaceDataDock::ReadVectorEdits(const QLineEdit *x, const QLineEdit *y, const QLineEdit *z,
                                                 DVector3D &out, bool requireNonZero) const
{
    double values[3] = {0.0, 0.0, 0.0};
    const QLineEdit *edits[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (!m_shownNumbers.Read(edits[i], values[i]))
            return false;
    }
    if (requireNonZero && values[0] == 0.0 && values[1] == 0.0 && values[2] == 0.0)
        return false;
    out = DVector3D(values[0], values[1], values[2]);
    return true;
}

void CCoordinateSurfaceDataDock::RedrawViewer() const
{
    CWidgetManager::Instance()->UpdateViewer(GetCurrent().viewerId, false, true);
}

// ---- Binding ----

void CCoordinateSurfaceDataDock::SlotSelectableDoubleClicked(ISelectable *selectable)
{
    // A selectable of another kind carrying the mask has no plane to edit.
    if (!HasDataDockMask(selectable) || !dynamic_cast<CCoordinateSurfaceSelectable *>(selectable))
        return;
    emit SignalCloseExcept(this);
    const SDockBinding binding = Bind(selectable);
    // A double-click on the surface already shown just brings the dock up again and leaves typed
    // points in place; Refresh would clear them.
    if (binding != GetCurrent()) {
        EndPickMode();
        MovePointMarkers(binding.viewerId, binding.simulationId);
        SetCurrent(binding);
        Refresh();
        RefreshLineThickness();
    }
    show();
}

// Handles two roles of the deleted selectable. As a listed subject it makes the list refresh; as
// the bound surface it closes the dock, but only if it belonged to the viewer and simulation being
// shown.
void CCoordinateSurfaceDataDock::SlotSelectableDeleted(ISelectable *selectable)
{
    if (!selectable)
        return;
    if (GetSubjectList().GetRowSubjectIds().contains(selectable->GetSelectableId()))
        SlotRefreshRelativeLists();
    if (!HasDataDockMask(selectable))
        return;
    // Taken before the unbinding below, so the answer refers to the binding as it was when the
    // deletion arrived.
    const bool currentPair = GetCurrent().IsPair(selectable->GetViewerId(), selectable->GetSimulationId());
    if (!UnbindSelectable(selectable) || !currentPair)
        return;
    // Cleared first, so that Refresh and CloseDock find no current surface and do not reach for
    // the one being deleted.
    ClearCurrent();
    Refresh();
    CloseDock();
}

// The warning is updated for the dock's own writes too, but the full Refresh is not run for them:
// it would clear the three points and forget a typed point while these are being applied, and it
// writes the plane itself, which would call back into here.
void CCoordinateSurfaceDataDock::SlotSelectableChanged(ISelectable *selectable)
{
    if (!IsCurrent(selectable))
        return;
    RefreshIntersectionWarning();
    // The dock's own plane writes announce themselves too; what they changed
    // it has shown already.
    if (!m_applying)
        Refresh();
}

// Switches to the surface bound for this viewer and simulation, or to none if there is no binding.
// The dock stays open without a surface and closes only when the simulation itself does not exist.
void CCoordinateSurfaceDataDock::SetActiveSimulation(qint64 viewerId, qint64 simulationId)
{
    const int index = IndexOfBinding(viewerId, simulationId);
    EndPickMode();
    if (index >= 0)
        SetCurrent(GetBindings().at(index));
    else
        ClearCurrent();
    MovePointMarkers(GetCurrent().viewerId, GetCurrent().simulationId);
    Refresh();
    SetSimulationAvailable(CSimulationManager::Instance()->GetSimulation(simulationId) != nullptr);
    if (!IsSimulationAvailable())
        CloseDock();
}

void CCoordinateSurfaceDataDock::CloseDock()
{
    // Has to come before the unbinding: StopCurrentAnimation finds its surface through the current
    // binding.
    if (!m_sweep->KeepOnClose()) {
        StopCurrentAnimation();
        m_sweep->StopTimerWhenIdle();
    }
    Unbind(GetCurrent().viewerId, GetCurrent().simulationId);
    // The viewer stays, so that the view the markers leave is redrawn.
    SDockBinding closed;
    closed.viewerId = GetCurrent().viewerId;
    SetCurrent(closed);
    EndPickMode();
    for (MarkerPointer &marker : m_markers)
        marker->SetVisible(false);
    hide();
}

// Closing by the window frame ends picking and hides the markers here; unlike CloseDock, this step
// leaves the binding alone and passes the event on to the base class.
void CCoordinateSurfaceDataDock::closeEvent(QCloseEvent *event)
{
    EndPickMode();
    for (MarkerPointer &marker : m_markers)
        marker->SetVisible(false);
    CSectionDataDock::closeEvent(event);
}

void CCoordinateSurfaceDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// ---- Refresh ----

void CCoordinateSurfaceDataDock::Refresh()
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface) {
        ShowNotSelected();
        widget()->setEnabled(false);
        return;
    }
    setWindowTitle(tr("Modify Coordinate Surface"));
    widget()->setEnabled(true);
    // Until this goes out of scope, handlers that test IsRefreshing ignore the signals set off by
    // filling the fields.
    const CRefreshScope refreshing(*this);
    const qint64 contours = surface->GetContourCount();
    m_form->m_pContoursE->setValue(contours < 1 ? kCoordinateSurfaceDefaultContours : int(contours));
    ShowTransparency(surface);
    ShowColormapButton(*surface);
    // Reset before RefreshPlaneRange, because ShowPlane, called from there, fills the point fields
    // only while no point is given.
    m_pointGiven = false;
    ClearThreePoints();
    RefreshPlaneRange();
    // RefreshPlaneRange shows the sweep bounds as well, but returns early for a surface without an
    // intersector; this call covers that case.
    ShowAnimationRange();
    const SCoordinateSweep &sweep = surface->Sweep();
    m_sweep->ShowSweepState(sweep.animating, sweep.forward, sweep.speed, sweep.mode);
    SlotRefreshRelativeLists();
    refreshPointMarkers();
    update();
}

// Empties the fields and the subject list and hides the warning. It does not disable the dock;
// Refresh does that itself.
void CCoordinateSurfaceDataDock::ShowNotSelected()
{
    {
        const CRefreshScope refreshing(*this);
        m_form->m_pPlaneMinE->setText(QStringLiteral("0"));
        m_form->m_pPlaneMaxE->setText(QStringLiteral("0"));
        m_form->m_pPlaneCurE->clear();
        for (QLineEdit *edit : {m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE})
            edit->clear();
        m_pointGiven = false;
        ClearThreePoints();
        for (QLineEdit *edit : {m_form->m_pComputedNormalXE, m_form->m_pComputedNormalYE,
                                m_form->m_pComputedNormalZE, m_form->m_pComputedValueE})
            edit->clear();
        ClearSubjectList();
        m_form->m_pNoIntersectionWarningLabel->hide();
        setWindowTitle(tr("Coordinate Surface: Not Selected"));
        refreshPointMarkers();
    }
    update();
}

// Refits the plane to the range its items now span. Typed points stay in their fields, unlike
// after a full Refresh.
void CCoordinateSurfaceDataDock::RefreshResults()
{
    RefreshPlaneRange();
}

void CCoordinateSurfaceDataDock::SubjectListRefreshed()
{
    RefreshIntersectionWarning();
}

void CCoordinateSurfaceDataDock::ClearThreePoints()
{
    for (QLineEdit *edit :
         {m_form->m_pPoint1XE, m_form->m_pPoint1YE, m_form->m_pPoint1ZE, m_form->m_pPoint2XE, m_form->m_pPoint2YE,
          m_form->m_pPoint2ZE, m_form->m_pPoint3XE, m_form->m_pPoint3YE, m_form->m_pPoint3ZE})
        edit->clear();
}

// Draws the color bar of the surface's first drawable, stretched to a square icon. Without
// drawables the button keeps the icon it had.
void CCoordinateSurfaceDataDock::ShowColormapButton(const CCoordinateSurfaceSelectable &surface)
{
    const QList<IDrawable *> drawables = surface.GetDrawables(false);
    if (drawables.isEmpty())
        return;
    const int size = kCoordinateSurfaceColormapIconSize;
    const QPixmap bar = drawables.first()->GetColormap().CreateBarPixmap(size);
    m_form->m_pColormapB->setIcon(QIcon(bar.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_form->m_pColormapB->setIconSize(QSize(size, size));
}

void CCoordinateSurfaceDataDock::RefreshLineThickness()
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // A section without drawables has no thickness to show.
    const double thickness = surface->GetLineThickness();
    if (thickness > 0.0)
        m_form->m_pLineThicknessCoordinateSurfaceE->setValue(thickness);
}

// ---- The plane ----

void CCoordinateSurfaceDataDock::ShowRange(const QPair<double, double> &range, double distance)
{
    CSingleSlider *slider = m_form->m_pPlaneSlider;
    slider->SetRange(range);
    slider->SetHandleValue(0, distance);
    if (IsPlaneRangeEmpty(range)) {
        m_rangeScale = 0.0;
        m_form->m_pPlaneMinE->clear();
        m_form->m_pPlaneMaxE->clear();
    } else {
        // Set before the calls to PlaneScale below, which use it. A range of -200 to 50 gives 200.
        m_rangeScale = std::max(std::fabs(range.first), std::fabs(range.second));
        SetNumberText(m_form->m_pPlaneMinE, range.first, PlaneScale(distance));
        SetNumberText(m_form->m_pPlaneMaxE, range.second, PlaneScale(distance));
    }
    SetNumberText(m_form->m_pPlaneCurE, distance, PlaneScale(distance));
}

// The largest magnitude among the range's ends and the distance, so that related fields are shown
// on one scale. With a range scale of 200, distance -3 gives 200 and distance -500 gives 500; for
// an empty range it is the distance's own size.
double CCoordinateSurfaceDataDock::PlaneScale(double distance) const
{
    return std::max(m_rangeScale, std::fabs(distance));
}

// Writes a new plane, its distance fitted to the range the items span along the new normal, and
// updates fields, sweep bounds, warning and view. Returns false if nothing was asked to change;
// callers use this to decide whether the three points are outdated. With keepPoint, a typed point
// stays as typed even if fitting moved the plane off it.
bool CCoordinateSurfaceDataDock::ApplyPlane(CPlaneIntersector &intersector, const DVector3D &normal, double distance,
                                            bool keepPoint)
{
    // An edit also finishes when the focus merely leaves the field, so an unchanged plane must do
    // nothing here. The distance is compared before fitting: with the plane at 10, the range's
    // maximum, asking for 12 passes this test and ends at 10 again.
    if (normal == intersector.GetNormal() && distance == intersector.GetOffset())
        return false;
    if (!keepPoint)
        m_pointGiven = false;
    // A normal scaled keeps its distances; a turned one spans other ones.
    const bool normalTurned = !(normal.Normalized() == intersector.GetNormal().Normalized());
    const QPair<double, double> range = intersector.GetPlaneRange(normal);
    const double fitted = FitPlaneDistance(distance, range);
    {
        const QScopedValueRollback<bool> applying(m_applying, true);
        intersector.SetPlane(normal, fitted);
        intersector.SetRange(QPointF(range.first, range.second));
    }
    {
        const CRefreshScope refreshing(*this);
        ShowRange(range, fitted);
        FitAnimationRange(range, normalTurned);
    }
    ShowPlane(normal, fitted);
    RefreshIntersectionWarning();
    RedrawViewer();
    return true;
}

// Writes the plane to both tabs' normal fields and to the computed results, so they agree
// whichever tab made the change. The point fields get the plane's foot point unless the user gave
// a point, which is left as typed.
void CCoordinateSurfaceDataDock::ShowPlane(const DVector3D &normal, double distance)
{
    {
        const CRefreshScope refreshing(*this);
        const double components[3] = {normal.x, normal.y, normal.z};
        const std::array<QLineEdit *, 3> first{m_form->m_pXE, m_form->m_pYE, m_form->m_pZE};
        const std::array<QLineEdit *, 3> second{m_form->m_pNormal2XE, m_form->m_pNormal2YE, m_form->m_pNormal2ZE};
        const std::array<QLineEdit *, 3> computed{m_form->m_pComputedNormalXE, m_form->m_pComputedNormalYE,
                                                  m_form->m_pComputedNormalZE};
        const double normalScale = CShownNumbers::Scale(normal);
        for (int i = 0; i < 3; ++i) {
            SetNumberText(first.at(std::size_t(i)), components[i], normalScale);
            SetNumberText(second.at(std::size_t(i)), components[i], normalScale);
            SetNumberText(computed.at(std::size_t(i)), components[i], normalScale);
        }
        if (!m_pointGiven) {
            ShowPointEdits(m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE,
                           PlaneFootPoint(normal, distance), PlaneScale(distance));
        }
        SetNumberText(m_form->m_pComputedValueE, distance, PlaneScale(distance));
    }
    refreshPointMarkers();
}

// Asks the items for their range again, moves the plane into it and stores the result, so it
// changes the plane as well as the fields. A distance typed outside the range earlier is brought
// back here.
void CCoordinateSurfaceDataDock::RefreshPlaneRange()
{
    CPlaneIntersector *intersector = CurrentIntersector();
    if (!intersector)
        return;
    const CRefreshScope refreshing(*this);
    const DVector3D normal = intersector->GetNormal();
    const QPair<double, double> range = intersector->GetPlaneRange(normal);
    const double fitted = FitPlaneDistance(intersector->GetOffset(), range);
    {
        // Refresh calls this method, so without the flag the change announced by the write would
        // start Refresh again from inside itself.
        const QScopedValueRollback<bool> applying(m_applying, true);
        intersector->SetPlane(normal, fitted);
        intersector->SetRange(QPointF(range.first, range.second));
    }
    ShowRange(range, fitted);
    ShowPlane(normal, fitted);
    RefreshIntersectionWarning();
    FitAnimationRange(range, false);
}

// Keeps the sweep bounds inside the range. Unset bounds, or those of a turned normal, become the
// whole range. Otherwise they are clamped: 2 to 8 in a new range of 4 to 6 becomes 4 to 6, while 4
// to 5 stays. An empty range leaves them alone, and unset bounds stay unset until a range exists.
void CCoordinateSurfaceDataDock::FitAnimationRange(const QPair<double, double> &range, bool normalTurned)
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    SCoordinateSweep &sweep = surface->Sweep();
    if (!IsPlaneRangeEmpty(range)) {
        if (!sweep.boundsSet || normalTurned) {
            sweep.lowerBound = range.first;
            sweep.upperBound = range.second;
            sweep.boundsSet = true;
        } else {
            sweep.lowerBound = qBound(range.first, sweep.lowerBound, range.second);
            sweep.upperBound = qBound(range.first, sweep.upperBound, range.second);
            if (sweep.lowerBound > sweep.upperBound)
                std::swap(sweep.lowerBound, sweep.upperBound);
        }
    }
    ShowAnimationRange();
}

void CCoordinateSurfaceDataDock::RefreshIntersectionWarning()
{
    const CPlaneIntersector *intersector = CurrentIntersector();
    // A surface without items gets no warning, since there is nothing for the plane to miss.
    const bool missed = intersector && !intersector->GetItems().isEmpty() && !intersector->IsPlaneInsideItems();
    m_form->m_pNoIntersectionWarningLabel->setVisible(missed);
}

// Turns the plane to an axis and keeps its distance as far as the new range allows.
void CCoordinateSurfaceDataDock::ApplyAxisNormal(const DVector3D &axis)
{
    CPlaneIntersector *intersector = CurrentIntersector();
    if (!intersector)
        return;
    if (ApplyPlane(*intersector, axis, intersector->GetOffset(), false))
        ClearThreePoints();
    // Repeated even if ApplyPlane changed nothing, so that text left in the normal fields, such as
    // an unreadable component, gives way to the real normal.
    ShowPlane(intersector->GetNormal(), intersector->GetOffset());
}

// Applies the first tab's normal at the present distance. One unreadable component or a zero
// vector leaves both the plane and the typed text as they are.
void CCoordinateSurfaceDataDock::ApplyNormalEdits()
{
    if (IsRefreshing())
        return;
    CPlaneIntersector *intersector = CurrentIntersector();
    DVector3D normal;
    if (!intersector || !ReadVectorEdits(m_form->m_pXE, m_form->m_pYE, m_form->m_pZE, normal, true))
        return;
    if (ApplyPlane(*intersector, normal, intersector->GetOffset(), false))
        ClearThreePoints();
}

// Puts an axis-normal plane through the point in the fields: (1, 2, 3) with the Y axis gives
// distance 2. This also holds for a foot point the dock filled in itself: from normal Z at
// distance 5 the fields hold (0, 0, 5), so the X button asks for distance 0. If the point cannot
// be read, the present distance is used.
void CCoordinateSurfaceDataDock::ApplyAxisThroughPoint(const DVector3D &axis)
{
    CPlaneIntersector *intersector = CurrentIntersector();
    if (!intersector)
        return;
    DVector3D point;
    const double distance = ReadVectorEdits(m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE, point, false)
                                ? DotProduct(axis, point)
                                : intersector->GetOffset();
    if (ApplyPlane(*intersector, axis, distance, true))
        ClearThreePoints();
    ShowPlane(intersector->GetNormal(), intersector->GetOffset());
}

void CCoordinateSurfaceDataDock::ApplyNormalAndPoint()
{
    // Done before the fields are checked, so the markers are refreshed even if the input is
    // incomplete and the plane stays.
    refreshPointMarkers();
    CPlaneIntersector *intersector = CurrentIntersector();
    DVector3D normal;
    DVector3D point;
    if (!intersector ||
        !ReadVectorEdits(m_form->m_pNormal2XE, m_form->m_pNormal2YE, m_form->m_pNormal2ZE, normal, true) ||
        !ReadVectorEdits(m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE, point, false))
        return;
    // The normal is normalized for the distance but stored as typed: normal (0, 0, 2) through (1,
    // 1, 3) gives distance 3, not 6.
    if (ApplyPlane(*intersector, normal, DotProduct(normal.Normalized(), point), true))
        ClearThreePoints();
}

// Takes the normal from the cross product of the two edges leaving the first point. The points (0,
// 0, 1), (1, 0, 1) and (0, 1, 1) give normal (0, 0, 1) and distance 1. Exchanging the last two
// gives (0, 0, -1) and -1: the same plane, facing the other way.
void CCoordinateSurfaceDataDock::ApplyThreePoints()
{
    refreshPointMarkers();
    CPlaneIntersector *intersector = CurrentIntersector();
    DVector3D p1;
    DVector3D p2;
    DVector3D p3;
    if (!intersector || !ReadVectorEdits(m_form->m_pPoint1XE, m_form->m_pPoint1YE, m_form->m_pPoint1ZE, p1, false) ||
        !ReadVectorEdits(m_form->m_pPoint2XE, m_form->m_pPoint2YE, m_form->m_pPoint2ZE, p2, false) ||
        !ReadVectorEdits(m_form->m_pPoint3XE, m_form->m_pPoint3YE, m_form->m_pPoint3ZE, p3, false))
        return;
    // Coincident or collinear points span no plane.
    const DVector3D cross = CrossProduct(p2 - p1, p3 - p1);
    if (!(cross.Length() > 0.0))
        return;
    const DVector3D normal = cross.Normalized();
    // The result is ignored on purpose of the fields: the three points define this plane, so they
    // are not cleared as they are after other plane changes.
    ApplyPlane(*intersector, normal, DotProduct(normal, p1), false);
}

void CCoordinateSurfaceDataDock::ApplyTypedPoint()
{
    if (IsRefreshing())
        return;
    // Set before the plane is applied, since ShowPlane would otherwise replace the typed point
    // with the foot point.
    m_pointGiven = true;
    ApplyNormalAndPoint();
}

// While the handle moves, only the distance text follows. The value is kept for
// SlotPlaneSliderReleased, which moves the plane once instead of cutting the surface anew at each
// step.
void CCoordinateSurfaceDataDock::SlotValueChanged(double value)
{
    if (IsRefreshing())
        return;
    SetNumberText(m_form->m_pPlaneCurE, value, PlaneScale(value), kSweepDistanceDigits);
    m_pendingSliderDistance = value;
    m_sliderPending = true;
}

void CCoordinateSurfaceDataDock::SlotPlaneSliderReleased(qlonglong index)
{
    Q_UNUSED(index)
    if (IsRefreshing() || !m_sliderPending)
        return;
    // Used up before the surface is looked up, so one drag is applied at most once; a release
    // without a new value returns above.
    m_sliderPending = false;
    if (CPlaneIntersector *intersector = CurrentIntersector()) {
        const double before = intersector->GetOffset();
        const double distance = m_pendingSliderDistance;
        {
            const QScopedValueRollback<bool> applying(m_applying, true);
            intersector->SetPlane(intersector->GetNormal(), distance);
        }
        // A handle let go where it started leaves the typed points, since they still describe the
        // plane.
        if (distance != before) {
            ClearThreePoints();
            m_pointGiven = false;
        }
        ShowPlane(intersector->GetNormal(), distance);
        RefreshIntersectionWarning();
    }
    RedrawViewer();
}

// Applies a typed distance without fitting it. With a range of 0 to 10, typing 15 puts the plane
// at 15 and widens the slider; a later RefreshPlaneRange with the same items puts it back at 10.
void CCoordinateSurfaceDataDock::on_m_pPlaneCurE_editingFinished()
{
    if (IsRefreshing())
        return;
    double distance = 0.0;
    const bool ok = m_shownNumbers.Read(m_form->m_pPlaneCurE, distance);
    CPlaneIntersector *intersector = ok ? CurrentIntersector() : nullptr;
    if (!intersector)
        return;
    const double before = intersector->GetOffset();
    {
        // Unfitted: the next range refresh brings it back into the range.
        const QScopedValueRollback<bool> applying(m_applying, true);
        intersector->SetPlane(intersector->GetNormal(), distance);
    }
    if (distance != before) {
        ClearThreePoints();
        m_pointGiven = false;
    }
    {
        const CRefreshScope refreshing(*this);
        CSingleSlider *slider = m_form->m_pPlaneSlider;
        // Has to precede the reads below: setting the handle may widen the slider, and its ends,
        // read through the indices -1 and 1, then fill the minimum and maximum fields.
        slider->SetHandleValue(0, distance);
        m_rangeScale = std::max(std::fabs(slider->GetHandleValue(-1)), std::fabs(slider->GetHandleValue(1)));
        SetNumberText(m_form->m_pPlaneMinE, slider->GetHandleValue(-1), PlaneScale(distance));
        SetNumberText(m_form->m_pPlaneMaxE, slider->GetHandleValue(1), PlaneScale(distance));
        ShowPlane(intersector->GetNormal(), distance);
    }
    RedrawViewer();
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateXButton_clicked()
{
    ApplyAxisNormal(kAxisX);
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateYButton_clicked()
{
    ApplyAxisNormal(kAxisY);
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateZButton_clicked()
{
    ApplyAxisNormal(kAxisZ);
}

// The handlers of the three components share one path, which reads the whole normal again, so it
// does not matter which field finished.
void CCoordinateSurfaceDataDock::on_m_pXE_editingFinished()
{
    ApplyNormalEdits();
}

void CCoordinateSurfaceDataDock::on_m_pYE_editingFinished()
{
    ApplyNormalEdits();
}

void CCoordinateSurfaceDataDock::on_m_pZE_editingFinished()
{
    ApplyNormalEdits();
}

void CCoordinateSurfaceDataDock::on_b_pTab2XButton_clicked()
{
    ApplyAxisThroughPoint(kAxisX);
}

void CCoordinateSurfaceDataDock::on_b_pTab2YButton_clicked()
{
    ApplyAxisThroughPoint(kAxisY);
}

void CCoordinateSurfaceDataDock::on_b_pTab2ZButton_clicked()
{
    ApplyAxisThroughPoint(kAxisZ);
}

// The refresh test sits in these handlers because ApplyNormalAndPoint has none of its own.
void CCoordinateSurfaceDataDock::on_m_pNormal2XE_editingFinished()
{
    if (!IsRefreshing())
        ApplyNormalAndPoint();
}

void CCoordinateSurfaceDataDock::on_m_pNormal2YE_editingFinished()
{
    if (!IsRefreshing())
        ApplyNormalAndPoint();
}

void CCoordinateSurfaceDataDock::on_m_pNormal2ZE_editingFinished()
{
    if (!IsRefreshing())
        ApplyNormalAndPoint();
}

// Point fields go through ApplyTypedPoint rather than straight to ApplyNormalAndPoint, so that the
// point is marked as the user's.
void CCoordinateSurfaceDataDock::on_m_pPointXE_editingFinished()
{
    ApplyTypedPoint();
}

void CCoordinateSurfaceDataDock::on_m_pPointYE_editingFinished()
{
    ApplyTypedPoint();
}

void CCoordinateSurfaceDataDock::on_m_pPointZE_editingFinished()
{
    ApplyTypedPoint();
}

// The same holds for all nine coordinate fields: until the last of them can be read, finishing one
// refreshes the markers but leaves the plane.
void CCoordinateSurfaceDataDock::on_m_pPoint1XE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint1YE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint1ZE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint2XE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint2YE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint2ZE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint3XE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint3YE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::on_m_pPoint3ZE_editingFinished()
{
    if (!IsRefreshing())
        ApplyThreePoints();
}

// ---- Display settings ----

void CCoordinateSurfaceDataDock::on_m_pLineThicknessCoordinateSurfaceE_valueChanged(double thickness)
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->SetLineThickness(thickness, false);
    RedrawViewer();
}

void CCoordinateSurfaceDataDock::on_m_pContoursE_valueChanged(int count)
{
    // Refresh shows the default of 16 for a surface with a count below 1; without this test,
    // showing it would also store it in the surface.
    CCoordinateSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    surface->SetContourCount(count, false);
    RedrawViewer();
}

void CCoordinateSurfaceDataDock::on_m_pColormapB_clicked()
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // The dialog edits the selection of the viewer: this surface alone.
    const qint64 viewerId = GetCurrent().viewerId;
    const qint64 simulationId = GetCurrent().simulationId;
    EditColormapOf(surface, viewerId, simulationId);
    Refresh();
    CWidgetManager::Instance()->UpdateViewer(viewerId, false, true);
}

// ---- The subjects ----

void CCoordinateSurfaceDataDock::on_actionModify_Items_triggered()
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    QVector<qint64> subjects;
    QVector<qint64> listed;
    {
        CCheckList dialog(nullptr);
        dialog.SetCoordinateSurfaceItems(*surface);
        if (DialogRunner::Run(dialog) != QDialog::Accepted)
            return;
        subjects = dialog.GetTickedIds();
        listed = dialog.GetListedIds();
    }
    // The dialog ran the event loop: the surface is looked up again.
    CPlaneIntersector *intersector = CurrentIntersector();
    if (!intersector)
        return;
    // The user could only untick what the dialog listed: the other subjects
    // stay, so an empty list never takes them all away.
    for (const qint64 id : intersector->GetSubjects()) {
        if (!listed.contains(id) && !subjects.contains(id))
            subjects.append(id);
    }
    m_form->m_pItemList->clearSelection();
    intersector->SetSubjects(subjects);
    // Other subjects span another range, so the plane and the sweep bounds are fitted again before
    // the list and the view are refreshed.
    RefreshPlaneRange();
    SlotRefreshRelativeLists();
    RedrawViewer();
}

void CCoordinateSurfaceDataDock::SlotItemListContextMenu(const QPoint &position)
{
    QMenu menu(this);
    menu.addAction(m_form->actionModify_Items);
    // An item view reports the position in its viewport's coordinates, so the viewport has to map
    // it; the widget's own frame and header would shift the menu.
    DialogRunner::Popup(menu, m_form->m_pItemList->viewport()->mapToGlobal(position));
}

// ---- Sweep ----

void CCoordinateSurfaceDataDock::ShowAnimationRange()
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    const QSignalBlocker minBlocker(m_pAnimMinE);
    const QSignalBlocker maxBlocker(m_pAnimMaxE);
    const SCoordinateSweep &sweep = surface->Sweep();
    const double scale = PlaneScale(std::max(std::fabs(sweep.lowerBound), std::fabs(sweep.upperBound)));
    SetNumberText(m_pAnimMinE, sweep.lowerBound, scale, kSweepDistanceDigits);
    SetNumberText(m_pAnimMaxE, sweep.upperBound, scale, kSweepDistanceDigits);
}

// The small update for a running sweep: it moves the distance text and the handle, and leaves the
// normal, point and range fields alone.
void CCoordinateSurfaceDataDock::ShowPlanePosition()
{
    const CPlaneIntersector *intersector = CurrentIntersector();
    if (!intersector)
        return;
    const CRefreshScope refreshing(*this);
    const double distance = intersector->GetOffset();
    SetNumberText(m_form->m_pPlaneCurE, distance, PlaneScale(distance), kSweepDistanceDigits);
    m_form->m_pPlaneSlider->SetHandleValue(0, distance);
}

// Stores a typed sweep bound, clamped to the slider's ends but never past the other bound. With a
// slider of 0 to 10 and a sweep of 2 to 8, a maximum of 50 becomes 10, while a minimum of 9 is
// refused.
void CCoordinateSurfaceDataDock::ApplyAnimationBound(bool upper)
{
    CCoordinateSurfaceSelectable *surface = IsRefreshing() ? nullptr : GetCurrentSurface();
    if (!surface)
        return;
    double value = 0.0;
    const bool ok = m_shownNumbers.Read(upper ? m_pAnimMaxE : m_pAnimMinE, value);
    // An infinite entry is refused here rather than clamped to an end of the slider.
    if (ok && std::isfinite(value)) {
        const CSingleSlider *slider = m_form->m_pPlaneSlider;
        value = qBound(slider->GetHandleValue(-1), value, slider->GetHandleValue(1));
        SCoordinateSweep &sweep = surface->Sweep();
        if (upper && value >= sweep.lowerBound)
            sweep.upperBound = value;
        else if (!upper && value <= sweep.upperBound)
            sweep.lowerBound = value;
    }
    // Runs for refused input too, so the field ends up showing the bound in force.
    ShowAnimationRange();
}

void CCoordinateSurfaceDataDock::on_m_pAnimMinE_editingFinished()
{
    ApplyAnimationBound(false);
}

void CCoordinateSurfaceDataDock::on_m_pAnimMaxE_editingFinished()
{
    ApplyAnimationBound(true);
}

void CCoordinateSurfaceDataDock::SlotAnimTimerUpdate()
{
    m_sweep->SlotAnimTimerUpdate();
}

// The list is shared by all animating surfaces and not tied to the dock's binding, so sweeps go on
// while the dock shows another surface.
bool CCoordinateSurfaceDataDock::IsSweepListEmpty() const
{
    return CCoordinateSurfaceSelectable::AnimatingSurfaces().isEmpty();
}

void CCoordinateSurfaceDataDock::AdvanceSweepList(qint64 ticks)
{
    AdvanceSweepObjects(CCoordinateSurfaceSelectable::AnimatingSurfaces(), ticks);
}

void CCoordinateSurfaceDataDock::RedrawAnimatingViewers()
{
    RedrawSweepViewers(CCoordinateSurfaceSelectable::AnimatingSurfaces());
}

bool CCoordinateSurfaceDataDock::HasCurrentSweep() const
{
    return GetCurrentSurface() != nullptr;
}

bool CCoordinateSurfaceDataDock::IsCurrentAnimating() const
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    return surface && surface->Sweep().animating;
}

void CCoordinateSurfaceDataDock::SetCurrentForward(bool forward)
{
    if (CCoordinateSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().forward = forward;
}

void CCoordinateSurfaceDataDock::StartCurrentAnimation()
{
    if (CCoordinateSurfaceSelectable *surface = GetCurrentSurface())
        surface->SetAnimating(true);
}

// Stops the surface's sweep and then shows the distance it stopped at, so the fields match the
// plane.
void CCoordinateSurfaceDataDock::StopCurrentAnimation()
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->SetAnimating(false);
    ShowPlanePosition();
    UpdateViewerOf(surface);
}

void CCoordinateSurfaceDataDock::StepCurrent(qint64 ticks)
{
    CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    surface->AdvanceAnimation(ticks);
    UpdateViewerOf(surface);
}

// Leaves the fields alone if the shown surface is at rest, so sweeps of other surfaces do not
// overwrite a distance being typed.
void CCoordinateSurfaceDataDock::ShowAnimatingPosition()
{
    if (IsCurrentAnimating())
        ShowPlanePosition();
}

void CCoordinateSurfaceDataDock::SetCurrentSpeed(qint64 speed)
{
    // Keeps the speed between 1 and 25: 0 becomes 1 and 40 becomes 25.
    if (CCoordinateSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().speed = qBound<qint64>(1, speed, 25);
}

void CCoordinateSurfaceDataDock::SetCurrentSweepMode(int mode)
{
    if (CCoordinateSurfaceSelectable *surface = GetCurrentSurface())
        surface->Sweep().mode = mode;
}

void CCoordinateSurfaceDataDock::RecordCurrent(SSweepRecordContext &context)
{
    const CCoordinateSurfaceSelectable *surface = GetCurrentSurface();
    if (!surface)
        return;
    // Set before the context is copied below, so the copy handed to the target builder carries the
    // viewer as well.
    context.viewerId = GetCurrent().viewerId;
    const qint64 viewerId = surface->GetViewerId();
    const qint64 simulationId = surface->GetSimulationId();
    const qint64 selectableId = surface->GetSelectableId();
    const SSweepRecordContext request = context;
    // The builder captures ids and a copy of the context, not the surface pointer, so it can be
    // called later and looks the surface up again.
    RecordSweepMovie(context, [request, viewerId, simulationId, selectableId]() {
        return BuildCoordinateSurfaceSweepTargets(request, viewerId, simulationId, selectableId);
    });
}

// Collects the surfaces to record from the animating ones and the dock's own. The own surface is
// found by its ids and is null if it no longer exists or is of another kind.
SweepTargetList BuildCoordinateSurfaceSweepTargets(const SSweepRecordContext &context, qint64 viewerId,
                                                   qint64 simulationId, qint64 selectableId)
{
    auto *own = dynamic_cast<CCoordinateSurfaceSelectable *>(
        CSelectableManager::Instance()->GetSelectable(viewerId, simulationId, selectableId));
    const CDataPack *record = CSimulationManager::Instance()->GetSimulation(simulationId);
    return CollectDockSweepTargets<CCoordinateSurfaceSweepTarget>(
        context, CCoordinateSurfaceSelectable::AnimatingSurfaces(), own, record,
        QCoreApplication::translate("CCoordinateSurfaceDataDock",
                                    "None of the selected surfaces have a plane to animate."),
        [](const CCoordinateSurfaceSelectable &surface) { return surface.GetIntersector() != nullptr; });
}
