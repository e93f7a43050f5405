// The coordinate-surface dock's picks in the 3-D view and its two point
// markers.

#include "ui/docks/coordinatesurfacedatadock.h"
#include "ui_coordinatesurfacedatadock.h"

#include "drawables/pointdrawable.h"
#include "frame/drawablemanager.h"
#include "frame/widgetmanager.h"

#include <QIcon>

namespace
{
// The point and the edits that show it.
struct SShownPoint
{
    QLineEdit *x;
    QLineEdit *y;
    QLineEdit *z;
};

// Index 0 and 1 give the first and second point and any other value gives the third, so callers
// keep the index within 0 to 2. The pointers belong to the form.
SShownPoint ThreePointEdits(const Ui::CCoordinateSurfaceDataDock &form, int index)
{
    switch (index) {
    case 0:
        return {form.m_pPoint1XE, form.m_pPoint1YE, form.m_pPoint1ZE};
    case 1:
        return {form.m_pPoint2XE, form.m_pPoint2YE, form.m_pPoint2ZE};
    default:
        return {form.m_pPoint3XE, form.m_pPoint3YE, form.m_pPoint3ZE};
    }
}

QIcon ShowPointsIcon(bool on)
{
    return QIcon(on ? QStringLiteral(":/Icons/visible.png") : QStringLiteral(":/Icons/novisible.ico"));
}
} // namespace

void CCoordinateSurfaceDataDock::on_m_pPickPointB_clicked()
{
    // PointPicked decides by this flag that the next point goes to the point in plane, so it is
    // set before the picks begin.
    m_pointInPlanePick = true;
    BeginPicks();
}

void CCoordinateSurfaceDataDock::on_m_pPoint1PickB_clicked()
{
    RequestThreePointPick(0);
}

void CCoordinateSurfaceDataDock::on_m_pPoint2PickB_clicked()
{
    RequestThreePointPick(1);
}

void CCoordinateSurfaceDataDock::on_m_pPoint3PickB_clicked()
{
    RequestThreePointPick(2);
}

void CCoordinateSurfaceDataDock::RequestThreePointPick(int index)
{
    m_threePointPick = index;
    BeginPicks();
}

// Turns a pick into plane input. The request is cleared and the mouse receiver released first,
// then the edits are filled, and last the plane is applied. A pick that no request waits for
// changes nothing.
void CCoordinateSurfaceDataDock::PointPicked(DVector3D point, IVector3D indices)
{
    Q_UNUSED(indices)
    // Both asked for: the point in plane is served first.
    if (m_pointInPlanePick) {
        m_pointInPlanePick = false;
        emit SignalMouseClickReceiver(nullptr);
        {
            // The scope covers only the filling of the edits; it has ended by the time
            // ApplyNormalAndPoint runs below.
            const CRefreshScope refreshing(*this);
            ShowPointEdits(m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE, point,
                           CShownNumbers::Scale(point));
            m_pointGiven = true;
        }
        ApplyNormalAndPoint();
        return;
    }
    // -1 means no request. Without this test ThreePointEdits would send a stray index to the third
    // point.
    if (m_threePointPick < 0 || m_threePointPick > 2)
        return;
    // Copied because the member is reset before the edits are chosen.
    const int index = m_threePointPick;
    m_threePointPick = -1;
    emit SignalMouseClickReceiver(nullptr);
    {
        const CRefreshScope refreshing(*this);
        const SShownPoint edits = ThreePointEdits(*m_form, index);
        ShowPointEdits(edits.x, edits.y, edits.z, point, CShownNumbers::Scale(point));
    }
    ApplyThreePoints();
}

void CCoordinateSurfaceDataDock::EndPickMode()
{
    // With no request of its own pending, the dock leaves the pick receiver alone.
    if (!m_pointInPlanePick && m_threePointPick == -1)
        return;
    m_pointInPlanePick = false;
    m_threePointPick = -1;
    // Another dock may have taken the picks meanwhile; it keeps them.
    EndPicks();
}

void CCoordinateSurfaceDataDock::SlotDefinitionTabChanged(int index)
{
    Q_UNUSED(index)
    EndPickMode();
    // Which marker is seen depends on the current tab, so a tab change has to work it out again.
    refreshPointMarkers();
}

void CCoordinateSurfaceDataDock::on_m_pTab2ShowPointsB_toggled(bool on)
{
    m_form->m_pTab2ShowPointsB->setIcon(ShowPointsIcon(on));
    refreshPointMarkers();
}

void CCoordinateSurfaceDataDock::on_m_pTab3ShowPointsB_toggled(bool on)
{
    m_form->m_pTab3ShowPointsB->setIcon(ShowPointsIcon(on));
    refreshPointMarkers();
}

// Fills both markers from what the edits hold, not from the plane. A marker is seen only while its
// show button is checked, it has a point, its tab is current and the dock itself is visible.
void CCoordinateSurfaceDataDock::refreshPointMarkers()
{
    const QTabWidget *tabs = m_form->m_pDefinitionTabs;
    const int current = tabs->currentIndex();
    const bool shown = isVisible();

    DVector3D point;
    const bool pointReads = ReadVectorEdits(m_form->m_pPointXE, m_form->m_pPointYE, m_form->m_pPointZE, point, false);
    CPointCloudDrawable &inPlane = *m_markers[Marker_PointInPlane];
    // A failed read leaves the point untouched, so the marker gets an empty list rather than a
    // point nobody gave. The origin is a valid point here, as zero is allowed in the read.
    inPlane.SetPoints(pointReads ? QVector<DVector3D>{point} : QVector<DVector3D>());
    inPlane.SetVisible(m_form->m_pTab2ShowPointsB->isChecked() && pointReads &&
                       current == tabs->indexOf(m_form->tabNormalPoint) && shown);

    QVector<DVector3D> points;
    // Points that do not read are skipped: with only the first and third typed, the marker holds
    // two points, and the third one sits at position 1.
    for (int index = 0; index < 3; ++index) {
        const SShownPoint edits = ThreePointEdits(*m_form, index);
        DVector3D p;
        if (ReadVectorEdits(edits.x, edits.y, edits.z, p, false))
            points.append(p);
    }
    CPointCloudDrawable &three = *m_markers[Marker_ThreePoints];
    three.SetPoints(points);
    three.SetVisible(m_form->m_pTab3ShowPointsB->isChecked() && !points.isEmpty() &&
                     current == tabs->indexOf(m_form->tabThreePoints) && shown);
    // Without a pane the markers are in no view; -1 would redraw them all.
    if (GetCurrent().viewerId != -1)
        RedrawViewer();
}

// Both markers leave the manager before their ids change, so neither stays registered under the
// old pair, and a call with the same pair registers them just once. Drawing the view they join is
// left to the caller.
void CCoordinateSurfaceDataDock::MovePointMarkers(qint64 viewerId, qint64 simulationId)
{
    CDrawableManager *drawables = CDrawableManager::Instance();
    // Read before the loops below overwrite it. The two markers move together, so the first one
    // speaks for both.
    const qint64 leftViewer = m_markers[Marker_PointInPlane]->GetViewerId();
    for (MarkerPointer &marker : m_markers)
        drawables->RemoveDrawable(marker.get());
    // Half a pair counts as none: viewer 3 with simulation -1 leaves both markers unregistered and
    // both of their ids at -1.
    if (viewerId != -1 && simulationId != -1) {
        for (MarkerPointer &marker : m_markers) {
            marker->SetViewerId(viewerId);
            marker->SetSimulationId(simulationId);
            drawables->AddDrawable(viewerId, simulationId, marker.get());
        }
    } else {
        for (MarkerPointer &marker : m_markers) {
            marker->SetViewerId(-1);
            marker->SetSimulationId(-1);
        }
    }
    // The view the markers leave stops drawing them.
    if (leftViewer != -1 && leftViewer != viewerId)
        CWidgetManager::Instance()->UpdateViewer(leftViewer, false, true);
}
