#pragma once
// The colormap dialog: edits the map, value range and contour count of the
// selected selectables of one simulation in one view, and the look of their
// colour-bar legends, as a live preview. Every change reaches the drawables
// and legends at once; "OK" keeps it, any rejection ("Cancel", Escape, the
// window's close button) puts back what the latest filling found. Each change
// is one undo step of the simulation (a drag of the range's handles one in
// all); a caller that runs the dialog inside a step of its own makes the
// whole session one.

#include "core/annotation.h"
#include "core/colormaps/colormap.h"
#include "core/selectableinterface.h"
#include "frame/heldsimulationchange.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class ISimulation;
class QPushButton;
struct SColormapDialogForm;

// Callers optionally show a colormap of their own (SetColormap), fill the
// dialog from a view's selection (InitFromSelection, again on every selection
// change while a modeless one is open) and run it. The dialog keeps ids, not
// pointers, so selectables and legends deleted while it is open are skipped.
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
    // Makes the "Legend" tab current.
    void ShowLegendTab();

    // Every way of rejecting ("Cancel", Escape, the close button, a runner
    // finishing the dialog as rejected) restores the saved state and selects
    // the selectables again before the dialog closes.
    void done(int result) override;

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

    // The "Legend" tab.
    void on_m_pShowLegendCB_clicked(bool checked);
    void on_m_pTitleE_textChanged(const QString &text);
    void on_m_pTitleColorB_clicked();
    void on_m_pTitleFontB_clicked();
    void on_m_pTitleVisibleB_clicked();
    void on_m_pSubTitleE_textChanged(const QString &text);
    void on_m_pSubTitleColorB_clicked();
    void on_m_pSubTitleFontB_clicked();
    void on_m_pSubTitleVisibleB_clicked();
    void on_m_pLabelE_valueChanged(int count);
    void on_m_pLabelColorB_clicked();
    void on_m_pLabelFontB_clicked();
    void on_m_pLabelVisibleB_clicked();
    void on_m_pNumericalFormatCB_currentIndexChanged(int index);
    void on_m_pFloatingPointE_valueChanged(int decimals);
    void on_m_pColorbarWidthE_valueChanged(int width);
    void on_m_pColorbarHeightE_valueChanged(int height);
    void on_m_pBackgroundCB_currentIndexChanged(int index);
    void on_m_pBackgroundColorB_clicked();

private:
    // The edited selectables that still exist, in the manager's order.
    QList<ISelectable *> Selectables() const;
    // The simulation the dialog was filled from, or null.
    ISimulation *Simulation() const;
    // Gives every edited selectable the working colormap, unbound from its
    // local range, and redraws.
    void ApplyColormapToSelection();
    void ShowColorBar();
    void UpdateViewer() const;
    // Puts the saved colormaps and legends back and selects the selectables
    // again.
    void RestoreSelection();

    // Where an edited legend lives: a drawable's, found through the
    // drawable's id, or (drawable -1) the simulation's own for the viewer.
    struct SLegendRef
    {
        qint64 viewerId;
        qint64 simulationId;
        qint64 drawableId;
    };
    using LegendOperation = std::function<void(CAnnotationColormap &)>;

    // With everything selected, the simulation's legend for the viewer,
    // described and titled by what is shown; otherwise the legends of the
    // selected selectables. Each is copied for a later rejection.
    void CollectLegends(qint64 viewerId, qint64 simulationId, bool allSelected,
                        const QList<ISelectable *> &selected);
    // Null when the legend is gone.
    static CAnnotationColormap *FindLegend(const SLegendRef &ref);
    // The first edited legend, whose settings the tab shows.
    CAnnotationColormap *CurrentLegend() const;
    // Runs the operation on every edited legend that still exists.
    void ApplyToAnnotations(const LegendOperation &operation);
    // Applies and redraws.
    void ChangeLegends(const LegendOperation &operation);
    void RefreshLegendTab();
    void RestoreLegends();
    // Runs a picker from the current legend's value; an accepted value goes
    // to every legend, a cancelled one changes nothing.
    void PickColor(const std::function<QColor(const CAnnotationColormap &)> &get,
                   const std::function<void(CAnnotationColormap &, const QColor &)> &set);
    void PickFont(const std::function<QFont(const CAnnotationColormap &)> &get,
                  const std::function<void(CAnnotationColormap &, const QFont &)> &set);
    // Every legend takes the opposite of the current legend's state.
    void ToggleShown(QPushButton *button, const std::function<bool(const CAnnotationColormap &)> &get,
                     const std::function<void(CAnnotationColormap &, bool)> &set);

    std::unique_ptr<SColormapDialogForm> m_ui;
    // No view until the first filling.
    qint64 m_ViewerId;
    qint64 m_SimulationId = -1;
    bool m_bRefreshing = false;
    SColormap m_Colormap;
    QPair<double, double> m_GlobalRange{0.0, 0.0};
    QPair<double, double> m_SelectedRange{0.0, 0.0};
    QVector<qint64> m_SelectableIds;
    QVector<SLegendRef> m_Annotations;
    // A copy of each edited legend at the latest filling, by position.
    std::vector<CAnnotationColormap> m_SavedAnnotations;
    CHeldSimulationChange m_rangeDrag;
};
