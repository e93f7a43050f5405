#pragma once
// CStreamlineDataDock: edits one streamline selectable at a time. The user
// places its seeds (typed in the seed table, pasted, or made by a seeding
// method), sets how it is integrated, drawn and animated, and picks a line
// in the view to find its seed's row.
//
// Unlike the other editors the dock does not follow the active pane: only a
// double-click binds it, and a pane or simulation change to none closes it.
// Its refresh does not raise the refreshing flag: the widgets it fills write
// their values back through their own slots, on purpose; the colour list and
// the integration direction are the edits that guard against it.

#include "core/geometry.h"
#include "core/prompt.h"
#include "selectables/sweep/sweeprecorder.h"
#include "ui/dock/mimedatainterfaces.h"
#include "ui/docks/selectabledatadock.h"

#include <QHash>
#include <QPair>
#include <QPointF>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class CCoordinateSurfaceSelectable;
class CCurveDrawable;
class CMultiLineDrawable;
class CPlaneIntersector;
class CSurfaceSelectable;
class CItem;
class CMultipleHandleSlider;
class QLineEdit;
class CStreamlineSelectable;
class IOglPane;
class ISimulation;
class QTimer;
struct SPaneProjection;
namespace Ui
{
class CStreamlineDataDock;
}

class CStreamlineDataDock : public CSelectableDataDock, public IMimeDataHandler
{
    Q_OBJECT

public:
    // The entries of m_pSeedMethodCB, each the index of its page.
    enum SeedingMethod_e
    {
        Seeding_Table = 0,
        Seeding_Segment = 1,
        Seeding_Tube = 2,
        Seeding_Rectangle = 3,
        Seeding_ComputationalPlane = 4,
        Seeding_CoordinateSurface = 5,
        Seeding_MethodCount = 6
    };

    // What the seeding methods other than the table add to the dock's refresh
    // and keys; each method's own code installs its share.
    struct SSeedingHooks
    {
        // While the method is chosen, the refresh brings its page and
        // preview up to date with this.
        std::array<std::function<void()>, Seeding_MethodCount> refreshMethod;
        // Return in the method's count field adds its seeds with this.
        std::array<std::function<void()>, Seeding_MethodCount> addSeeds;
        // Run by every refresh, whatever the method: the rectangle's axes
        // and ranges, then whether the seeding surface shows.
        std::function<void()> setUpRectangle;
        std::function<void()> updateSeedingSurfaceVisibility;
    };

    // Pick state: the dock has asked for the view's picks, or not.
    static constexpr qint64 kPicking = 0;
    static constexpr qint64 kNotPicking = -1;
    static constexpr qint64 kDataDockMask = 5;
    // Seeds one operation makes without asking, and at most after a Yes.
    static constexpr qint64 kSilentSeedCount = 62500;
    static constexpr qint64 kSeedCountLimit = 250000;

    explicit CStreamlineDataDock(QWidget *parent);
    ~CStreamlineDataDock() override;

    // The current streamline while the selectable manager still holds it.
    CStreamlineSelectable *GetCurrentStreamline() const;
    // The streamline last bound by a double-click, compared by address only.
    const ISelectable *GetBoundStreamline() const { return m_boundStreamline; }
    qint64 GetPickState() const { return m_pickState; }
    // The curve that previews a segment, tube or rectangle; the dock owns it.
    CCurveDrawable *GetSeedingPreviewCurve() const { return m_previewCurve.get(); }
    QTimer *GetAnimationTimer() const { return m_animationTimer; }
    // Replaces the main window's dialog, grab, writer and progress display
    // of a recording; an empty frames member: the main window's again.
    void SetRecordServices(const SSweepRecordServices &services) { m_recordServices = services; }

    // Animation: the stored Animate choice takes the shown one when it is not
    // "Off", and "Off" shows without a signal.
    void StashAnimateChoice();
    // Puts the current streamline's drawable into the animation, with
    // streaklines when it had no type; null without one.
    CMultiLineDrawable *EnsureAnimated();
    // Redraws each view holding an animated streamline once.
    void UpdateAnimatedViewers();
    qint64 GetStoredAnimateChoice() const { return m_storedAnimateChoice; }
    // Frames of a seamless recording: the least common multiple of the
    // streamlines' cycles at these speeds, over the frame skip.
    static qint64 SeamlessFrameCount(const QVector<qint64> &speeds, qint64 frameSkip);
    SSeedingHooks &SeedingHooks() { return m_seedingHooks; }

    // Stops the current streamline's animation unless it is kept, gives the
    // picks back, forgets the binding of the current pair and hides; the
    // current viewer stays.
    void CloseDock() override;
    // The base behaviour: an id of -1 closes the dock; the dock does not
    // follow the active pane.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;
    // The dock takes no drops.
    void DropMimeData(qint64 treeId, const QMimeData *data) override;
    // Sees the whole application's events: modified clicks in the view pick
    // a streamline, a plain click deselects a selected seed row, Select All
    // goes to the seed table, Delete removes the selected seeds.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Shows the current streamline's line thickness.
    void RefreshLineThickness();
    // Fills the dock from the current streamline, or shows the not-selected
    // state with the controls disabled.
    void Refresh() override;
    void ShowNotSelected();
    void EnableControls(bool on);
    // Deletes the seeding surface and the computational-plane preview.
    void DeletePreviews();
    // "None", the listed scalars, a separator and the derived scalars of the
    // current simulation, the streamline's colour variable chosen.
    void FillColorVariables();
    // Selects the seed row of the line drawn nearest to point (view widget
    // pixels) when it lies within tolerance pixels; whether a row was chosen.
    bool PickStreamlineAt(const QPointF &point, double tolerance, bool additive);
    // Toggles a selected row off; otherwise selects it, alone or added.
    void SelectSeedRow(int row, bool additive);

    // The seed table.
    void RefreshSeedTable();
    bool IsPointInsideAnyZone(const DVector3D &point);
    // Checks a cell of the zone for a seed: offers the nearest valid cell for
    // one outside the zone and asks whether a cell centre outside every flow
    // cell is wanted. On true point is the cell's centre.
    bool ValidateSeedIJK(qint64 zoneId, qint64 &i, qint64 &j, qint64 &k, DVector3D &point);
    // Warns once about the seeds of the current streamline outside every zone.
    void WarnInvalidSeeds();
    // The selectables listed as zones for a module: 128 for Kelvo, 16 for the
    // structured files, 1 for the unstructured solvers, -1 (all) otherwise.
    static qint64 GetZoneSelectableMask(qint64 moduleId);
    // The item id of the zone-list entry at position (below 0: the first);
    // -1 when there is none.
    qint64 GetZoneIdAt(int position) const;

    // Seeding on figures. The guard every generator passes its count
    // through: silent up to kSilentSeedCount, a question up to
    // kSeedCountLimit, refused beyond; true when the seeds may be made.
    bool ConfirmSeedCount(qint64 count) const;
    // The common way of a generator: the guard with count, then the points
    // makePoints builds appended to the current streamline without an undo
    // step. False when nothing was asked for or the guard refused.
    bool AddGeneratedSeeds(qint64 count, const std::function<QVector<DVector3D>()> &makePoints);
    void UpdateSeedingSurfaceVisibility();
    // The rectangle in a coordinate plane: its axes, slider set-up, the
    // extent of the zones along its axes (M, N, constant), the default
    // spans inside them, the page filled from both and its outline.
    void SetRectangleAxisLabels(int planeIndex);
    void ConnectRectangleSliders();
    QVector<QPair<double, double>> GetRectanglePlaneRanges();
    QVector<QPair<double, double>> GetDefaultRectangle();
    void SetUpRectangle();
    void DisableDegenerateDirections(const QPair<double, double> &mRange, const QPair<double, double> &nRange,
                                     const QPair<double, double> &constantRange);
    void UpdateRectanglePreview();

    // The coordinate seeding plane. The seeding surface is the dock's own
    // section, hidden until the method shows it; the seeding box is the
    // zones' extent measured at the last set-up.
    bool EnsureSeedingSurface();
    void IntersectZoneSurfaces(CPlaneIntersector *intersector);
    void SetUpSeedingPlane();
    void UpdateSeedingSurface();
    CCoordinateSurfaceSelectable *GetSeedingSurface() const { return m_seedingSurface.get(); }
    const DVector3D &GetSeedingBoxMin() const { return m_seedingBoxMin; }
    const DVector3D &GetSeedingBoxMax() const { return m_seedingBoxMax; }

    // The computational plane of one zone and its wireframe preview.
    void FillPlaneZoneList();
    void SetUpPlaneControls();
    void SetPlaneRanges(const QString &direction, const IVector3D &maximum, const IVector3D &minimum);
    void UpdatePlaneIndexBox();
    void UpdatePlanePreview();
    CSurfaceSelectable *GetPlanePreview() const { return m_planePreview.get(); }
    qint64 GetPlanePreviewZoneId() const { return m_planePreviewZoneId; }
    const IVector3D &GetPlaneLower() const { return m_planeLower; }
    const IVector3D &GetPlaneUpper() const { return m_planeUpper; }

    // Picks in the view: a seed, or the row of the nearest streamline.
    void PointPicked(DVector3D point, IVector3D indices) override;
    // Where a picked seed lands by the seeding method; false with message
    // empty when the pick gives nothing, non-empty when it is refused.
    bool ResolvePickedSeed(const DVector3D &pick, DVector3D &point, qint64 &zoneId, QString &message);
    // The unit direction the view looks along; false without a view.
    bool GetViewDirection(DVector3D &direction) const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableChanged(ISelectable *selectable);
    void SlotSelectionChanged(qlonglong viewerId, qlonglong simulationId);
    void copySelectedSeeds();
    void pasteSeedsFromClipboard();
    void cutSelectedSeeds();
    void onSeedTableCellChanged(int row, int column);
    void onSeedTableSelectionChanged();
    void on_m_pAddSeedB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pRemoveSeedB_clicked();
    // Back to the seed table after a seeding method added its seeds.
    void switchWidget();
    void on_m_pShowSeedsCB_toggled(bool on);
    void on_m_pSeedSizeSB_valueChanged(double value);

    // The seeding method and the figures.
    void on_m_pSeedMethodCB_currentIndexChanged(int index);
    void on_m_pShowSeedingSurfaceCB_toggled(bool on);
    void on_m_pXStartE_editingFinished();
    void on_m_pYStartE_editingFinished();
    void on_m_pZStartE_editingFinished();
    void on_m_pXEndE_editingFinished();
    void on_m_pYEndE_editingFinished();
    void on_m_pZEndE_editingFinished();
    void on_m_pSegmentAddSeeds_clicked();
    void on_m_pTubePlaneNormalE_editingFinished();
    void on_m_pTubeCenterPointE_editingFinished();
    void on_m_pTubeRadiusE_editingFinished();
    void on_m_pTubeSubTubesE_editingFinished();
    void on_m_pSeedsPerTubeE_editingFinished();
    void on_m_pTubeAddSeedsB_clicked();
    void on_m_pMDirectionStartE_2_editingFinished();
    void on_m_pMDirectionEndE_2_editingFinished();
    void on_m_pNDirectionStartE_2_editingFinished();
    void on_m_pNDirectionEndE_2_editingFinished();
    void on_m_pConstantDirE_editingFinished();
    void on_m_pRectangeAddSeedsB_clicked();
    void SlotMMinChanged(double value);
    void SlotMMaxChanged(double value);
    void SlotNMinChanged(double value);
    void SlotNMaxChanged(double value);
    void SlotValueChanged(double value);

    void on_m_pSSPlaneCB_currentIndexChanged(int index);
    void on_m_pSSPlaneCurE_editingFinished();
    void on_m_pSSAddSeedsB_clicked();
    void SlotSSPlaneSliderChanged(double value);
    void on_m_pCPZoneCB_currentIndexChanged(int index);
    void on_m_pCPConstantDirectionCB_currentIndexChanged(int index);
    void on_m_pCPConstantValueSB_valueChanged(int value);
    void on_m_pCPConstantValueS_valueChanged(int value);
    void on_m_pCPLimitOneLowerSB_valueChanged(int value);
    void on_m_pCPLimitOneUpperSB_valueChanged(int value);
    void on_m_pCPLimitTwoLowerSB_valueChanged(int value);
    void on_m_pCPLimitTwoUpperSB_valueChanged(int value);
    void on_m_pCPAddSeedB_clicked();
    void SlotOneMinLimitChanged(double value);
    void SlotOneMaxLimitChanged(double value);
    void SlotTwoMinLimitChanged(double value);
    void SlotTwoMaxLimitChanged(double value);
    void on_m_pChoosePointsB_stateChanged(int state);

    // Integration and display.
    void on_m_pIntegrateB_clicked();
    void on_m_pIntegrationDirectionCB_currentIndexChanged(int index);
    void on_m_pMaxStepsSB_valueChanged(int value);
    void on_m_pStepsPerCellSB_valueChanged(int value);
    void on_m_pColorVariableCB_currentIndexChanged(int index);
    void on_m_pColormapB_clicked();
    void on_m_pLineStyleStreamLinesCB_currentIndexChanged(int index);
    void on_m_pLineThicknessStreamLinesE_valueChanged(double width);
    void on_m_pPickStreamlineB_stateChanged(int state);

    // Animation and recording.
    void SlotAnimTimerUpdate();
    void on_m_pAnimDisplayTypeCB_currentIndexChanged(int type);
    void on_m_pAnimDivSB_valueChanged(int value);
    void on_m_pAnimGapSB_valueChanged(int value);
    void on_m_pAnimateCB_currentIndexChanged(int index);
    void on_m_pAnimSpeedSB_valueChanged(int value);
    void on_m_pAnimSphereSizeSB_valueChanged(double value);
    void on_m_pAnimBackB_clicked();
    void on_m_pAnimPauseB_clicked();
    void on_m_pAnimPlayB_clicked();
    void on_m_pAnimForwardB_clicked();
    void on_m_pAnimRecordB_clicked();
    void on_m_pAnimRecLoopCB_toggled(bool on);

private:
    class CSeedLocator;

    void ResetState();
    // Installs the segment, tube and rectangle into the seeding hooks.
    void InstallFigureHooks();
    void InstallPlaneHooks();
    // The streamline pick of a click at the view's last mouse position.
    void PickStreamlineAtMouse();
    // The two picked-seed landings of the plane methods.
    bool ResolveOnComputationalPlane(const DVector3D &pick, DVector3D &point, qint64 &zoneId);
    bool ResolveOnSeedingSurface(const DVector3D &pick, DVector3D &point, qint64 &zoneId);
    // The segment's and the tube's ends and frame read from the form; false
    // when a tube vector does not read.
    void ReadSegment(DVector3D &start, DVector3D &end) const;
    bool ReadTubeAxisAndCentre(DVector3D &axis, DVector3D &centre);
    // A typed span end clamped as the range and the other handle allow.
    void ApplyTypedSpanStart(QLineEdit *edit, CMultipleHandleSlider *slider, const QPair<double, double> &range);
    void ApplyTypedSpanEnd(QLineEdit *edit, CMultipleHandleSlider *slider, const QPair<double, double> &range);
    // A slid value shown in its edit.
    void ShowSlidValue(QLineEdit *edit, double value);
    // CloseDock; stopAnimation false leaves the current streamline unasked.
    void Close(bool stopAnimation);
    void SetUpShortcuts();
    void BuildSeedPanel();
    // The pane of the current viewer and its projection; null when missing.
    IOglPane *FindCurrentPane() const;
    // The simulation of the current pair, or null.
    ISimulation *CurrentSimulation() const;
    // Runs the edit on the current streamline as one undo step of its
    // simulation; nothing without a current streamline. While the dock fills
    // its fields from the streamline, what they write back makes no step.
    void EditStreamline(const std::function<void(CStreamlineSelectable &)> &edit);
    // Whether the simulation's seeds are located in cells (Kelvo and the
    // structured files).
    static bool IsStructured(const ISimulation *simulation);
    // Everything a point's zone and cell depend on that can change without
    // the streamline changing: the streamline, the time, the registered grids
    // and each zone with its placement.
    static QVector<double> GridStateSource(const ISelectable &streamline, double time, const QList<ISelectable *> &zones);
    void EndPicking();
    void AskForPicks();
    void ShowColormapButton(const CStreamlineSelectable &streamline);
    // Key and mouse steps of the event filter; true when they took the event.
    bool FilterPickClick(QObject *watched, QEvent *event);
    bool FilterSeedRowPress(QObject *watched, QEvent *event);
    bool FilterSelectAll(QEvent *event);
    bool FilterDelete(QEvent *event);
    // Whether the focus widget is the widget or lies inside it.
    static bool HasFocusWithin(const QWidget *widget);
    QList<int> SelectedSeedRows() const;
    // Redraws the current viewer.
    void UpdateCurrentViewer() const;
    // Starts the timer unless it runs; stops it when nothing animates.
    void StartAnimationTimer();
    void StopTimerWhenIdle();
    // Moves the frame counters by steps: every animated one or the current's.
    void StepAnimation(qint64 steps);
    // The recording's targets once the user chose the file; asks when the
    // scope is every animating streamline and none animates in the view.
    SweepTargetList CollectRecordTargets(qint64 viewerId, bool allInView);
    // A warning or information box through the prompt service, asked in the
    // name of the simulation (which answers by default in batch mode).
    static void Tell(const ISimulation *simulation, PromptIcon_e icon, const QString &title, const QString &text);

    std::unique_ptr<Ui::CStreamlineDataDock> m_form;
    // Kept by address to be recognised in its deletion; never dereferenced.
    const ISelectable *m_boundStreamline = nullptr;
    // Set while Refresh puts the streamline's values into the fields.
    bool m_fillingFields = false;
    qint64 m_checkedStreamlineId = -1;
    qint64 m_pickState = kNotPicking;
    std::unique_ptr<CCurveDrawable> m_previewCurve;
    std::unique_ptr<CCoordinateSurfaceSelectable> m_seedingSurface;
    std::unique_ptr<CSurfaceSelectable> m_planePreview;
    qint64 m_planePreviewZoneId = -1;
    DVector3D m_seedingBoxMin;
    DVector3D m_seedingBoxMax;
    // The streamline the seeding plane was last set up for.
    qint64 m_seedingPlaneStreamlineId = -1;
    // The computational plane's index box (1-based) and increments.
    IVector3D m_planeLower;
    IVector3D m_planeUpper;
    IVector3D m_planeIncrements;
    // While the seeds of a removal go one by one, their changes wait for one refresh.
    bool m_removingSeeds = false;
    bool m_changedWhileRemoving = false;
    QTimer *m_animationTimer = nullptr;
    SSeedingHooks m_seedingHooks;
    // The extent of the zones along the rectangle's M, N and constant axes.
    QVector<QPair<double, double>> m_rectangleRanges{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    // What the ranges were last measured on (plane, streamline, time, zones
    // and their placement) and what that gave: measuring walks every node of
    // the zones' grids, which a refresh of the same zones must not repeat.
    QVector<double> m_measuredRectangleSource;
    QVector<QPair<double, double>> m_measuredRectangleRanges;
    // Seeds found outside every zone, with the point searched and the grid
    // state it was searched in: searching walks every zone's grid, which a
    // refresh of the same seeds must not repeat.
    QVector<double> m_outsideSeedsSource;
    QHash<qint64, DVector3D> m_outsideSeeds;
    SSweepRecordServices m_recordServices;
    // The last Animate choice other than "Off" a pause or step put aside.
    qint64 m_storedAnimateChoice = 1;
    // Starting the animation chose streaklines, so stopping it unchooses them.
    bool m_displayTypeSetByAnimate = false;
};
