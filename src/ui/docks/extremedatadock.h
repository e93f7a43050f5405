#pragma once
// CExtremeDataDock: edits one extreme point: the variable searched, the
// subjects searched (rows kept in subject order), the size, colours and
// visibility of its two points and labels, and shows where the minimum and
// the maximum lie (subject, position, cell indices on structured grids,
// value). Add Point makes another extreme point in the same view as one
// undo step; the dock goes on editing its own.

#include "ui/docks/sectiondatadock.h"

#include <memory>

class CExtremePointSelectable;
class QColor;
namespace Ui
{
class CExtremeDataDock;
}

class CExtremeDataDock : public CSectionDataDock
{
    Q_OBJECT

public:
    explicit CExtremeDataDock(QWidget *parent);
    ~CExtremeDataDock() override;

    // The current extreme point while the selectable manager holds it.
    CExtremePointSelectable *GetCurrentPoints() const;

    // Empty result edits (their placeholders show), hidden cell indices, no
    // rows and the not-selected title; the point settings keep what they show.
    void ShowNotSelected();
    // "background-color: <#rrggbb>; border: 1px solid gray;"
    static QString ColorButtonStyle(const QColor &color);

public slots:
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDeleted(ISelectable *selectable);
    // Only the current extreme point's changes refresh the dock.
    void SlotSelectableChanged(ISelectable *selectable);

private slots:
    void on_m_pVariableB_clicked();
    void on_m_pAddPointB_clicked();
    void on_m_pMinColorB_clicked();
    void on_m_pMaxColorB_clicked();
    void on_m_pSizeSB_valueChanged(double size);
    void on_m_pShowLabelCB_toggled(bool show);
    void on_m_pShowMinCB_toggled(bool show);
    void on_m_pShowMaxCB_toggled(bool show);
    void on_m_pCloseB_clicked();

protected:
    void Refresh() override;
    // The result display: the variable's name and both results.
    void RefreshResults() override;

private:
    // The widgets enabled and disabled together.
    void SetEditorsEnabled(bool enabled);
    // Shows one result: which 0 the minimum, 1 the maximum.
    void ShowResult(const CExtremePointSelectable &points, int which, bool structured);
    // Asks for the colour of the minimum (which 0) or maximum point.
    void AskPointColor(int which);
    // The edit slots' common road: the current point unless the dock is
    // filling its widgets.
    CExtremePointSelectable *EditedPoints() const;

    std::unique_ptr<Ui::CExtremeDataDock> m_form;
    // Set while Add Point runs: the new point announces itself as if
    // double-clicked, and this dock keeps its own.
    bool m_addingPoint = false;
};
