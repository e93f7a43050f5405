#pragma once
// CSurfaceDataDock: edits one index surface of a structured zone: its
// display location, the constant direction and index, the clipping ranges
// in the two other directions, and its line thickness, transparency,
// colormap and contour count. The direction, index, ranges and display
// location are undo steps; the display settings are not.
//
// The dock binds the surface object itself under its (viewer, simulation)
// pair and checks it against the selectable manager at every refresh.

#include "core/geometry.h"
#include "ui/docks/selectabledatadock.h"

#include <memory>

class CItem;
class CSurfaceSelectable;
class ISimulation;
class QSpinBox;
class QWidget;
namespace Ui
{
class CSurfaceDataDock;
}

class CSurfaceDataDock : public CSelectableDataDock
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

    std::unique_ptr<Ui::CSurfaceDataDock> m_form;
};
