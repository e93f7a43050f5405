#pragma once
// CSurfaceDataDock: edits one index surface of a structured zone: its
// display location, the constant direction and index, the clipping ranges
// in the two other directions, and its line thickness, transparency,
// colormap and contour count. The direction, index, ranges and display
// location are undo steps; the display settings are not.
//
// The dock binds the surface object itself under its (viewer, simulation)
// pair and checks it against the selectable manager at every refresh.
//
// The lower panels sweep the surface's index between two bounds
// (CSweepDockControls); the sweep settings are no undo steps.

#include "core/geometry.h"
#include "ui/docks/selectabledatadock.h"
#include "ui/docks/sweepdockcontrols.h"

#include <memory>

class CItem;
class CSurfaceSelectable;
class ISimulation;
class QComboBox;
class QSpinBox;
class QWidget;
namespace Ui
{
class CSurfaceDataDock;
}

// The targets of a recording started from the dock whose surface has the
// three ids: see CollectDockSweepTargets.
SweepTargetList BuildSurfaceSweepTargets(const SSweepRecordContext &context, qint64 viewerId, qint64 simulationId,
                                         qint64 selectableId);

class CSurfaceDataDock : public CSelectableDataDock, public CSweepDockControls::IHost
{
    Q_OBJECT

public:
    // The two clipping rows: M clips (c + 1) mod 3, N clips (c + 2) mod 3
    // for the constant direction c.
    enum ClipRow_e
    {
        Row_M = 0,
        Row_N = 1
    };

    explicit CSurfaceDataDock(QWidget *parent);
    ~CSurfaceDataDock() override;

    // The current surface while the selectable manager still holds it.
    CSurfaceSelectable *GetCurrentSurface() const;

    // Shows the current surface's line thickness.
    void RefreshLineThickness();
    // Empty dimensions and the not-selected title.
    void ShowNotSelected();
    // Fills the two clipping rows from the surface; leaveAlone (one of the
    // four range spin boxes, or null) keeps its range and value, so that it
    // is not disturbed while the user types in it.
    void RefreshRanges(QWidget *leaveAlone);
    // Stores one range bound of a row as an undo step, then lets the other
    // boxes and the sliders follow. Nothing for an unchanged value.
    void SetIndexRange(ClipRow_e row, bool end, qint64 value);

    // The extent shown for a zone of nodeCounts nodes: the node counts, or
    // on cell centres the cell counts (at least 1 each).
    static IVector3D ShownDimensions(const IVector3D &nodeCounts, bool onNodes);

    CSweepDockControls &GetSweepControls() const { return *m_sweep; }
    QSpinBox *AnimMinEdit() const { return m_pAnimMinE; }
    QSpinBox *AnimMaxEdit() const { return m_pAnimMaxE; }
    QComboBox *AnimDirectionBox() const { return m_pAnimDirectionCB; }
    // Both bound boxes show the surface's bounds, their signals blocked.
    void ShowAnimationRange();
    // Stops the sweep unless "Keep animation when closing dock" is checked.
    void CloseDock() override;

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

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableDisplayOnNodes(ISelectable *selectable);
    void SlotRefreshAll();
    // The sliders put their handles into the spin boxes, whose own signals
    // then make the edit.
    void SlotMMinChanged(double value);
    void SlotMMaxChanged(double value);
    void SlotNMinChanged(double value);
    void SlotNMaxChanged(double value);
    void SlotConstValueChanged(double value);
    void SlotAnimTimerUpdate();

public:
    // Connected when the sweep panel is built, after the form's own
    // connections by name, so plain functions rather than slots.
    void on_m_pAnimMinE_valueChanged(int value);
    void on_m_pAnimMaxE_valueChanged(int value);
    void on_m_pAnimDirectionCB_currentIndexChanged(int direction);

public slots:

private slots:
    void on_m_pConstDirectionCB_currentIndexChanged(int direction);
    void on_m_pConstValueE_valueChanged(int value);
    void on_m_pMDirectionStartE_valueChanged(int value);
    void on_m_pMDirectionEndE_valueChanged(int value);
    void on_m_pNDirectionStartE_valueChanged(int value);
    void on_m_pNDirectionEndE_valueChanged(int value);
    void on_m_pCloseB_clicked();
    void on_m_pDisplayOnCB_currentIndexChanged(int index);
    void on_m_pLineThicknessSurfaceE_valueChanged(double thickness);
    void on_m_pContoursE_valueChanged(int count);
    void on_m_pColormapB_clicked();

protected:
    void Refresh() override;

private:
    // The current surface with its simulation and zone; false (and nulls)
    // when any of them is missing.
    bool FindSurface(CSurfaceSelectable *&surface, ISimulation *&simulation, CItem *&zone) const;
    // Shows the constant index range and value of direction for the extent.
    void ShowConstantValue(const CSurfaceSelectable &surface, int direction, const IVector3D &shown);
    void ShowColormapButton(const CSurfaceSelectable &surface);
    // Fits the sweep bounds into 1..extent (the whole extent the first
    // time) and shows the sweep settings.
    void RefreshAnimation(CSurfaceSelectable &surface, qint64 extent);
    // The constant index in the box and on the slider, under refreshing.
    void ShowCurrentIndex(const CSurfaceSelectable &surface);

    std::unique_ptr<Ui::CSurfaceDataDock> m_form;
    CSweepDockControls *m_sweep = nullptr;
    QComboBox *m_pAnimDirectionCB = nullptr;
    QSpinBox *m_pAnimMinE = nullptr;
    QSpinBox *m_pAnimMaxE = nullptr;
};
