#pragma once
// The base of every editor dock: the answers the main window asks of a dock
// (where it docks, whether it follows the selectables, what it does when the
// active simulation changes, how it closes) and the two signals through which
// a dock closes its siblings and asks for picks in the 3-D view.
//
// The selectable slots below do nothing here. A dock that wants one declares
// a slot of the same signature under its own Q_OBJECT; the main window
// connects by signature text (ConnectDock below), which reaches the most
// derived class's slot. A pointer-to-member connection would reach this base's
// empty slot instead, so docks are never connected that way.
//
// A list of selectables to open (Modify, Return) reaches the dock's list slot;
// a dock without one gets a list of one as a double-click on it.

#include "core/geometry.h"
#include "frame/mouseclickreceiver.h"

#include <QDockWidget>
#include <QString>
#include <QVector>

class ISelectable;
class QScrollArea;

class CDockWidget : public QDockWidget, public IMouseClickReceiver
{
    Q_OBJECT

public:
    // The width the 3-D view keeps of its window's beside the docks; the
    // docks of both sides share the rest. Half, but below 1000 px the view
    // gives its docks up to a quarter of its half (37.5 % kept at 800 px),
    // so that the widest forms still fit without sideways scrolling.
    static int KeptViewWidth(int windowWidth);

    explicit CDockWidget(QWidget *parent = nullptr);

    virtual void SetDockArea(int area);
    // The Qt::DockWidgetArea the main window docks this dock at.
    virtual int GetDockArea();
    virtual void SetFlagA(bool flag);
    virtual bool GetFlagA();
    // Hides the dock; derived docks also forget what they edited.
    virtual void CloseDock();
    // Whether the main window connects the selectable manager's signals.
    virtual bool HandlesSelectables();
    // Called on every change of the active pane or simulation; -1 for none.
    // The base closes the dock when either id is -1.
    virtual void SetActiveSimulation(qint64 viewerId, qint64 simulationId);
    virtual void SetSimulationAvailable(bool available);
    virtual bool IsSimulationAvailable();

    void PointPicked(DVector3D point, IVector3D indices) override;

    // True while the program handles a click, key or drop aimed at a widget
    // of a dock (or of a popup or dialog the dock owns): a change of a
    // simulation made now is the dock's own edit, which the dock shows
    // already and which refreshes no dock.
    static bool IsHandlingDockInput();
    // Called when a simulation recorded a change; gives IsHandlingDockInput.
    // The text field whose edit was ending then shows an applied value, in
    // which Ctrl+Z and Ctrl+Y step the simulation (fieldinput.h).
    static bool NoteRecordedChange();

    // The vector typed into the field named fieldName, read as every vector
    // field reads one (ReadVectorText). A refused text is told in an "Input
    // Error" box that names the field, once while the same text comes back,
    // and gives false. An empty text gives the unset vector (999999 each)
    // when emptyIsUnset, else false without a word.
    bool ReadVectorField(const QString &text, const QString &fieldName, DVector3D &vector, bool emptyIsUnset);

    // Puts the dock's form in a scroll area that scrolls it up and down only:
    // the dock is never narrower than the form needs (up to a share of the
    // window), so no button, field or combo box of it hides behind a
    // horizontal scroll bar. Scroll areas inside the form scroll the same
    // way. Safe to call again.
    void FitFormInScrollArea();
    // The same width rule for a scroll area outside the docks (a side panel
    // of a chart): as wide as its form needs, up to what the view's share of
    // the window leaves. Safe to call again.
    static void KeepFormWidth(QScrollArea *area);
    // The form inside the dock's scroll area, or the dock's widget.
    QWidget *Form() const;
    // The one rule for the width a dock opens at, across its dock area: the
    // form at its minimum width, widened until no line edit or combo box
    // cuts the value it shows, with the dock's frame and scroll bar. limit
    // caps it, never below the form's minimum.
    int OpeningWidth(int limit = QWIDGETSIZE_MAX) const;
    // The narrowest the dock may be: the form's minimum with the frame and
    // scroll bar around it, at most what the window leaves beside the view's
    // share (a form that needs more scrolls sideways).
    int NarrowestWidth() const;

signals:
    void SignalCloseExcept(QWidget *keep);
    void SignalMouseClickReceiver(IMouseClickReceiver *receiver);

public slots:
    // Closes this dock unless it is the one to keep.
    void SlotCloseExcept(QWidget *keep);
    void SlotSelectableDoubleClicked(ISelectable *selectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable *> selectables);
    // The selectable manager's list: handed on to the most derived list slot.
    void SlotSelectableDoubleClicked(const QList<ISelectable *> &selectables);
    void Check(QVector<ISelectable *> selectables);
    void SlotSelectableDeleted(ISelectable *selectable);
    void SlotSelectableChanged(ISelectable *selectable);
    void SlotRefreshAll();

protected:
    // Keys pressed inside the dock stay in it: a window shortcut that acts
    // on the view (select all, toggle the selection, the camera keys) does
    // not fire while the dock has the focus. The program-wide keys (save,
    // open, quit, print, the window's undo and redo keys) and the dock's own
    // shortcuts still do.
    bool event(QEvent *event) override;

private:
    // What the dock adds around its form: frames and the vertical scroll bar.
    int ChromeWidth() const;

    int m_dockArea = Qt::RightDockWidgetArea;
    // The field and text last refused by ReadVectorField, told once.
    QString m_refusedVectorText;
    bool m_flagA = false;
    bool m_simulationAvailable = true;
};

// The connections the main window makes when it registers a dock, all by
// signature text. window relays SignalCloseExcept(QWidget*) among the docks,
// takes SignalMouseClickReceiver(IMouseClickReceiver*) in its
// SlotMouseClickReceiver and emits SignalRefreshDockWidgets(); selectables
// emits the selectable manager's signals and is connected only when the dock
// handles selectables. Either object may be null. Returns false when a
// connection could not be made.
bool ConnectDock(CDockWidget *dock, QObject *window, QObject *selectables);
