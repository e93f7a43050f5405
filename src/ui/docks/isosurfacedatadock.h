#pragma once
// CISOSurfaceDataDock: edits one ISO surface: the variable it is cut on and
// the value, set with a slider or typed, inside that variable's value range;
// the colour variable, colormap and transparency; and the items it is
// extracted from. None of these is an undo step but removing items.
//
// The surface announces every change of its variable or value, and a change
// of any selectable refreshes this dock, so a refresh runs inside the edit
// that caused it. The value-range refresh moves a value outside the range to
// its nearest bound and writes it back.

#include "ui/docks/sectiondatadock.h"

#include <memory>

class CISOSurfaceSelectable;
namespace Ui
{
class CISOSurfaceDataDock;
}

class CISOSurfaceDataDock : public CSectionDataDock
{
    Q_OBJECT

public:
    explicit CISOSurfaceDataDock(QWidget *parent);
    ~CISOSurfaceDataDock() override;

    // The current ISO surface while the selectable manager holds it.
    CISOSurfaceSelectable *GetCurrentSurface() const;

    // Empty names, "0", nothing and "0" in the value edits, no rows and the
    // not-selected title; the slider is left as it is.
    void ShowNotSelected();
    // Fits the surface's value into its variable's range (0 to 1 without a
    // variable), writes it back and shows range and value.
    void RefreshValueRange();

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    // Whatever selectable changed.
    void SlotSelectableChanged(ISelectable *selectable);
    // The value slider moved.
    void SlotValueChanged(double value);

private slots:
    void on_m_pValueCurE_editingFinished();
    void on_m_pValueMinE_editingFinished();
    void on_m_pValueMaxE_editingFinished();
    void on_m_pVariableB_clicked();
    void on_m_pColorVariableB_clicked();
    void on_m_pColormapB_clicked();
    void on_m_pCloseB_clicked();

protected:
    void Refresh() override;
    void RefreshResults() override;

private:
    // A bound typed into the minimum (max false) or maximum edit: the slider
    // takes it, and a value beyond it follows as if typed.
    void ApplyTypedBound(bool max);
    void ShowColormapButton(const CISOSurfaceSelectable &surface);

    std::unique_ptr<Ui::CISOSurfaceDataDock> m_form;
};
