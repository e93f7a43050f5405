#pragma once
// CSelectableDataDock: what the editors of one selectable share. Each keeps,
// per (viewer, simulation) pair, the selectable it edits there, shows the
// one of the current pair and follows the active pane. Filling the widgets
// from the model happens under a refreshing flag that every edit checks, so
// that a refresh writes nothing back. The transparency slider and its spin
// box, the hand-off of 3-D picks and the common close are here too.
//
// The base declares no SlotRefreshAll, SlotSelectableDoubleClicked,
// SlotSelectableDeleted or SlotSelectableChanged: the main window connects
// those by signature, so a dock that declares one receives the signal and a
// dock that does not ignores it (CDockWidget's empty slot).

#include "core/simulationchange.h"
#include "ui/dock/dockwidget.h"

#include <QScopedValueRollback>
#include <QString>
#include <QVector>

class ISelectable;
class ISimulation;
class QSlider;
class QSpinBox;

// The selectable a dock edits in one (viewer, simulation) pair; every id -1
// and no object when none.
struct SDockBinding
{
    qint64 viewerId = -1;
    qint64 simulationId = -1;
    qint64 selectableId = -1;
    // Kept by the docks that bind the object itself. Only compared until the
    // selectable manager confirms that it is still registered.
    ISelectable *object = nullptr;

    bool IsSet() const { return selectableId != -1 || object != nullptr; }
    bool IsPair(qint64 viewer, qint64 simulation) const { return viewerId == viewer && simulationId == simulation; }
    bool operator==(const SDockBinding &other) const
    {
        return viewerId == other.viewerId && simulationId == other.simulationId &&
               selectableId == other.selectableId && object == other.object;
    }
    bool operator!=(const SDockBinding &other) const { return !(*this == other); }
};

class CSelectableDataDock : public CDockWidget
{
    Q_OBJECT

public:
    // How a dock holds what it binds: by selectable id, resolved at each use,
    // or by the object, checked against the selectable manager at each use.
    enum BindingKind_e
    {
        Binding_ById = 0,
        Binding_ByObject = 1
    };

    // dataDockMask: the "BaseDataDockMask" of the selectables the dock edits.
    CSelectableDataDock(qint64 dataDockMask, BindingKind_e kind, QWidget *parent);

    qint64 GetDataDockMask() const { return m_dataDockMask; }
    BindingKind_e GetBindingKind() const { return m_bindingKind; }
    // One entry per (viewer, simulation) pair, in the order they were bound.
    const QVector<SDockBinding> &GetBindings() const { return m_bindings; }
    const SDockBinding &GetCurrent() const { return m_current; }
    // The current selectable while it still exists, else null.
    ISelectable *ResolveCurrent() const;
    bool IsRefreshing() const { return m_refreshing; }
    // Whether the main window hands its picks to this dock.
    bool IsPicking() const;

    // Gives the picks back, forgets the binding of the current pair, clears
    // current and hides the dock: coming back to that pane does not bring
    // the selectable back.
    void CloseDock() override;
    bool HandlesSelectables() override { return true; }
    // Shows what is bound under the pair (or the not-selected state) without
    // showing the dock, and closes it when the simulation is not open.
    void SetActiveSimulation(qint64 viewerId, qint64 simulationId) override;

public slots:
    // The slider moved: the spin box follows; a held slider only keeps the
    // value, which its release applies.
    void SlotTransparencyChanged(int transparency);
    void SlotTransparencySliderReleased();

protected:
    // Set for the scope's life and put back as it was after, so that a
    // refresh nested in another leaves the outer one's flag set.
    class CRefreshScope
    {
    public:
        explicit CRefreshScope(CSelectableDataDock &dock) : m_rollback(dock.m_refreshing, true) {}

    private:
        QScopedValueRollback<bool> m_rollback;
    };

    // Fills the widgets from the current selectable, or shows the
    // not-selected state with the widgets disabled.
    virtual void Refresh() = 0;

    // Runs the colormap dialog on selectable alone: it becomes the whole
    // selection of its pair, which the dialog edits. The selectable may be
    // gone when this returns.
    static void EditColormapOf(ISelectable *selectable, qint64 viewerId, qint64 simulationId);
    // EditColormapOf, then the dock's refresh and a redraw of the viewer.
    void EditColormapAndRefresh(ISelectable *selectable, qint64 viewerId, qint64 simulationId);

    bool HasDataDockMask(const ISelectable *selectable) const;
    // The binding that s makes: its own pair, its id and, for object docks,
    // the object.
    SDockBinding BindingOf(ISelectable *selectable) const;
    // Adds the binding of s, or replaces the one of its pair: at most one
    // binding per pair. Returns it.
    SDockBinding Bind(ISelectable *selectable);
    int IndexOfBinding(qint64 viewerId, qint64 simulationId) const;
    void Unbind(qint64 viewerId, qint64 simulationId);
    // Removes every binding of s (by object or by id within its pair);
    // false when none held it. Safe inside the selectable's destructor.
    bool UnbindSelectable(const ISelectable *selectable);
    // Whether s is the current selectable.
    bool IsCurrent(const ISelectable *selectable) const;
    void SetCurrent(const SDockBinding &binding);
    void ClearCurrent();

    // The common double-click: ignored unless s carries the dock's mask;
    // otherwise the other docks close, s is bound under its pair and made
    // current (refreshing when that changed) and the dock shows. Returns
    // whether it was taken.
    bool OpenSelectable(ISelectable *selectable);
    // The common deletion: unbinds s; when it was bound and current, clears
    // current and refreshes. Returns whether it was current.
    bool ForgetSelectable(const ISelectable *selectable);

    // The transparency pair: the spin box drives the slider, the slider the
    // selectable's opacity.
    void ConnectTransparency(QSlider *slider, QSpinBox *spinBox);
    // Shows 100 minus the first drawable's opacity in percent (opaque
    // without drawables), under the refreshing flag.
    void ShowTransparency(const ISelectable *selectable);
    // Opacity of the current selectable in percent, then a redraw of its viewer.
    virtual void ApplyOpacity(qint64 percent);

    // Asks the main window for the following picks (PointPicked), and gives
    // them back when the window still hands them to this dock.
    void BeginPicks();
    void EndPicks();

    // The redraw that ends every edit.
    static void UpdateViewerOf(const ISelectable *selectable);

    // A variable as the docks show it: its name, empty for -1 or an id the
    // variable manager does not know.
    static QString ShownVariableName(qint64 variableId);
    // Asks the variable chooser for a scalar variable of the simulation; false
    // when no chooser is registered or it was not accepted (batch runs
    // reject every dialog).
    static bool AskScalarVariable(qint64 simulationId, qint64 &variableId);

private:
    const qint64 m_dataDockMask;
    const BindingKind_e m_bindingKind;
    QVector<SDockBinding> m_bindings;
    SDockBinding m_current;
    bool m_refreshing = false;
    QSlider *m_transparencySlider = nullptr;
    QSpinBox *m_transparencySpinBox = nullptr;
    int m_pendingTransparency = 0;
    bool m_transparencyPending = false;
};
