#pragma once
// The colormap dialog: edits the map, value range and contour count of the
// selected selectables of one simulation in one view as a live preview. Every
// change reaches the drawables at once; "OK" keeps it, any rejection ("Cancel",
// Escape, the window's close button) puts back what the latest filling found.

#include "core/colormaps/colormap.h"
#include "core/selectableinterface.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVector>

#include <memory>

struct SColormapDialogForm;

// Callers optionally show a colormap of their own (SetColormap), fill the
// dialog from a view's selection (InitFromSelection, again on every selection
// change while a modeless one is open) and run it. The dialog keeps selectable
// ids, not pointers, so selectables deleted while it is open are skipped.
class CColormapDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CColormapDialog(QWidget *parent);
    ~CColormapDialog() override;

    // Shows the colormap's range in the edits; when the dialog is not filling
    // itself and the map index is a predefined one, also takes that map and
    // applies it to the selection.
    void SetColormap(const SColormap &colormap);
    // Fills the dialog from the selection of the simulation in the viewer and
    // saves the selectables' colormaps for a later rejection. deselect takes
    // the selection highlight off them while the dialog is open. Nothing
    // changes when the simulation is not open.
    void InitFromSelection(qint64 viewerId, qint64 simulationId, bool deselect);

public slots:
    // Every way of rejecting restores the saved state and selects the
    // selectables again before the dialog closes.
    void reject() override;

private slots:
    void SlotMinValueChanged(double value);
    void SlotMaxValueChanged(double value);
    void on_m_pColormapCB_currentIndexChanged(int index);
    void on_m_pRangeCB_activated(int index);
    void on_m_pMaxE_editingFinished();
    void on_m_pMinE_editingFinished();
    void on_m_pContourAmountE_valueChanged(int count);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    // The edited selectables that still exist, in the manager's order.
    QList<ISelectable *> Selectables() const;
    // Gives every edited selectable the working colormap, unbound from its
    // local range, and redraws.
    void ApplyColormapToSelection();
    void ShowColorBar();
    void UpdateViewer() const;
    // Puts the saved colormaps back and selects the selectables again.
    void RestoreSelection();

    std::unique_ptr<SColormapDialogForm> m_ui;
    // No view until the first filling.
    qint64 m_ViewerId;
    qint64 m_SimulationId = -1;
    bool m_bRefreshing = false;
    SColormap m_Colormap;
    QPair<double, double> m_GlobalRange{0.0, 0.0};
    QPair<double, double> m_SelectedRange{0.0, 0.0};
    QVector<qint64> m_SelectableIds;
};
