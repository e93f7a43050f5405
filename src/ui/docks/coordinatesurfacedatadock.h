#pragma once
// CCoordinateSurfaceDataDock: edits one coordinate surface, a plane that
// cuts the subjects of its plane intersector. The plane is given in three
// ways: a normal and a distance (axis buttons, typed normal, slider, typed
// distance), a normal and a point in the plane (typed or picked), or three
// points (typed or picked). The distance is held inside the range the
// subjects span, except a typed distance; a warning shows while the plane
// misses every subject. Beside the plane: line thickness, contours,
// transparency and colormap of the section, and the subjects to cut. None
// of these is an undo step but removing subjects from the list.
//
// The intersector announces every plane it is given, on the same call
// stack. The dock's own writes run under an applying flag, so that their
// announcement only updates the warning; a change from elsewhere (undo,
// another editor) refreshes the whole dock.
//
// The lower panels sweep the plane along its normal between two distances
// (CSweepDockControls); a move of the dock's own surface by the sweep is a
// change from elsewhere and refreshes the dock.
//
// Two orange point markers show the typed or picked points of the second
// and third tabs in the views of the current pane; the dock owns them.

#include "core/geometry.h"
#include "ui/docks/sectiondatadock.h"
#include "ui/docks/shownnumbers.h"
#include "ui/docks/sweepdockcontrols.h"

#include <array>
#include <memory>

class CCoordinateSurfaceSelectable;
class CPlaneIntersector;
class CPointCloudDrawable;
class QCloseEvent;
class QLineEdit;
class QPoint;
namespace Ui
{
class CCoordinateSurfaceDataDock;
}

// The targets of a recording started from the dock whose surface has the
// three ids: see CollectDockSweepTargets; sections without a plane are left out.
SweepTargetList BuildCoordinateSurfaceSweepTargets(const SSweepRecordContext &context, qint64 viewerId,
                                                   qint64 simulationId, qint64 selectableId);

class CCoordinateSurfaceDataDock : public CSectionDataDock, public CSweepDockControls::IHost
{
    Q_OBJECT

public:
    // Which marker: the point in plane, or the three points.
    enum PointMarker_e
    {
        Marker_PointInPlane = 0,
        Marker_ThreePoints = 1
    };

    explicit CCoordinateSurfaceDataDock(QWidget *parent);
    ~CCoordinateSurfaceDataDock() override;

    // The current coordinate surface while the selectable manager holds it.
    CCoordinateSurfaceSelectable *GetCurrentSurface() const;

    // A computed plane value as the user reads it (CShownNumbers), the
    // start of the text in view; scale is the largest value shown beside
    // it. The edit reads back the exact value until the user changes it.
    void SetNumberText(QLineEdit *edit, double value, double scale, int precision = kDisplayPrecision);
    // A point's three coordinates so, one scale for all three.
    void ShowPointEdits(QLineEdit *x, QLineEdit *y, QLineEdit *z, const DVector3D &point, double scale);
    // The three edits as a vector (exact where the dock filled them, as
    // typed elsewhere); false, with out untouched, when one is empty or no
    // number, or, with requireNonZero, when all three are 0.
    bool ReadVectorEdits(const QLineEdit *x, const QLineEdit *y, const QLineEdit *z, DVector3D &out,
                         bool requireNonZero) const;

    // Shows the line thickness of the current surface.
    void RefreshLineThickness();
    // "0" in Minimum and Maximum, no distance, no points, no rows, no
    // warning and the not-selected title; the normal edits and the slider
    // keep what they show.
    void ShowNotSelected();
    // Fits the distance into the range the subjects span along the normal,
    // stores both and shows them.
    void RefreshPlaneRange();
    // Shown while the surface has items and the plane cuts none of them.
    void RefreshIntersectionWarning();
    // Empties the nine point edits of the three-point tab.
    void ClearThreePoints();
    // Drops a pending pick request and gives the picks back while the main
    // window still hands them to this dock.
    void EndPickMode();
    // Registers both markers under the pair, so that its views draw them;
    // with an id of -1 no view draws them.
    void MovePointMarkers(qint64 viewerId, qint64 simulationId);

    const CPointCloudDrawable &GetPointMarker(PointMarker_e which) const;
    bool IsPointGiven() const { return m_pointGiven; }
    bool IsPointInPlanePickRequested() const { return m_pointInPlanePick; }
    // 0, 1 or 2 while a pick is to become that point; -1 for none.
    int GetThreePointPickRequest() const { return m_threePointPick; }

    CSweepDockControls &GetSweepControls() const { return *m_sweep; }
    QLineEdit *AnimMinEdit() const { return m_pAnimMinE; }
    QLineEdit *AnimMaxEdit() const { return m_pAnimMaxE; }
    // Both bound edits show the surface's bounds, their signals blocked.
    void ShowAnimationRange();
    // The plane's distance in the Distance edit and on the slider.
    void ShowPlanePosition();

    // CSweepDockControls::IHost
    bool IsSweepListEmpty() const override;
    void AdvanceSweepList(qint64 ticks) override;
    void RedrawAnimatingViewers() override;
    bool HasCurrentSweep() const override;
    bool IsCurrentAnimating() const override;
    void SetCurrentForward(bool forward) override;
    void StartCurrentAnimation() override;
    void StopCurrentAnimation() override;
    void StepCurrent(qint64 ticks) override;
    void ShowAnimatingPosition() override;
    void SetCurrentSpeed(qint64 speed) override;
    void SetCurrentSweepMode(int mode) override;
    bool IsSweepRefreshing() const override { return IsRefreshing(); }
    void RecordCurrent(SSweepRecordContext &context) override;

    // Stops the sweep unless "Keep animation when closing dock" is checked.
    void CloseDock() override;
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    void PointPicked(DVector3D point, IVector3D indices) override;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    // Only the current surface's changes reach the dock.
    void SlotSelectableChanged(ISelectable *selectable);
    // The slider is dragged: only the Distance edit follows.
    void SlotValueChanged(double value);
    // The drag ended: the plane moves once.
    void SlotPlaneSliderReleased(qlonglong index);
    void SlotDefinitionTabChanged(int index);
    // Which points the markers hold and whether they are seen.
    void refreshPointMarkers();
    void SlotAnimTimerUpdate();

public:
    // Connected when the sweep panel is built, after the form's own
    // connections by name, so plain functions rather than slots.
    void on_m_pAnimMinE_editingFinished();
    void on_m_pAnimMaxE_editingFinished();

public slots:

private slots:
    void on_b_pCoordinateXButton_clicked();
    void on_b_pCoordinateYButton_clicked();
    void on_b_pCoordinateZButton_clicked();
    void on_m_pXE_editingFinished();
    void on_m_pYE_editingFinished();
    void on_m_pZE_editingFinished();
    void on_m_pPlaneCurE_editingFinished();
    void on_b_pTab2XButton_clicked();
    void on_b_pTab2YButton_clicked();
    void on_b_pTab2ZButton_clicked();
    void on_m_pNormal2XE_editingFinished();
    void on_m_pNormal2YE_editingFinished();
    void on_m_pNormal2ZE_editingFinished();
    void on_m_pPointXE_editingFinished();
    void on_m_pPointYE_editingFinished();
    void on_m_pPointZE_editingFinished();
    void on_m_pPoint1XE_editingFinished();
    void on_m_pPoint1YE_editingFinished();
    void on_m_pPoint1ZE_editingFinished();
    void on_m_pPoint2XE_editingFinished();
    void on_m_pPoint2YE_editingFinished();
    void on_m_pPoint2ZE_editingFinished();
    void on_m_pPoint3XE_editingFinished();
    void on_m_pPoint3YE_editingFinished();
    void on_m_pPoint3ZE_editingFinished();
    void on_m_pPickPointB_clicked();
    void on_m_pPoint1PickB_clicked();
    void on_m_pPoint2PickB_clicked();
    void on_m_pPoint3PickB_clicked();
    void on_m_pTab2ShowPointsB_toggled(bool on);
    void on_m_pTab3ShowPointsB_toggled(bool on);
    void on_m_pLineThicknessCoordinateSurfaceE_valueChanged(double thickness);
    void on_m_pContoursE_valueChanged(int count);
    void on_m_pColormapB_clicked();
    void on_actionModify_Items_triggered();
    void on_m_pCloseB_clicked();
    // The item list's context menu, which offers Modify Items.
    void SlotItemListContextMenu(const QPoint &position);

protected:
    void Refresh() override;
    // The plane's range follows the subjects.
    void RefreshResults() override;
    void SubjectListRefreshed() override;
    // The title-bar button: no picks, no markers; bindings and current stay.
    void closeEvent(QCloseEvent *event) override;

private:
    struct SMarkerDeleter
    {
        void operator()(CPointCloudDrawable *marker) const;
    };
    using MarkerPointer = std::unique_ptr<CPointCloudDrawable, SMarkerDeleter>;

    // The current surface's intersector, or null.
    CPlaneIntersector *CurrentIntersector() const;
    // Writes the plane (distance fitted into the range the items span along
    // n) and shows it; false, doing nothing, for the plane already held.
    // Unless keepPoint, the point in plane is the plane's foot point again.
    bool ApplyPlane(CPlaneIntersector &intersector, const DVector3D &normal, double distance, bool keepPoint);
    // Normal, point and computed edits from the plane, then the markers.
    void ShowPlane(const DVector3D &normal, double distance);
    // Shows a range and distance in the slider and the three edits; an
    // empty range (minimum above maximum) leaves Minimum and Maximum empty.
    void ShowRange(const QPair<double, double> &range, double distance);

    // The five ways of giving a plane.
    void ApplyAxisNormal(const DVector3D &axis);
    void ApplyNormalEdits();
    void ApplyAxisThroughPoint(const DVector3D &axis);
    void ApplyNormalAndPoint();
    void ApplyThreePoints();
    // A typed point in plane.
    void ApplyTypedPoint();

    void RequestThreePointPick(int index);
    void ShowColormapButton(const CCoordinateSurfaceSelectable &surface);
    void RedrawViewer() const;

    // A typed sweep bound: fitted into the slider's range and stored unless
    // it would pass the other bound; the stored bounds show again after.
    void ApplyAnimationBound(bool upper);
    // Brings the sweep bounds into the plane's range: the whole range when
    // they were never set or the normal turned (a range along another
    // normal means nothing along this one), else each bound clamped into it.
    void FitAnimationRange(const QPair<double, double> &range, bool normalTurned);
    // The largest distance the form shows, the scale of the plane values.
    double PlaneScale(double distance) const;

    std::unique_ptr<Ui::CCoordinateSurfaceDataDock> m_form;
    CSweepDockControls *m_sweep = nullptr;
    QLineEdit *m_pAnimMinE = nullptr;
    QLineEdit *m_pAnimMaxE = nullptr;
    std::array<MarkerPointer, 2> m_markers;
    CShownNumbers m_shownNumbers;
    // The larger bound of the plane range last shown.
    double m_rangeScale = 0.0;
    bool m_applying = false;
    bool m_pointGiven = false;
    double m_pendingSliderDistance = 0.0;
    bool m_sliderPending = false;
    bool m_pointInPlanePick = false;
    int m_threePointPick = -1;
};
