/*
 * Builds the main window's actions from one table of rows, plus two tool buttons whose menus come
 * from the module registry. ActionRows() holds the table and CreateActions() walks it once,
 * turning a row into a QAction, storing it under its enum value or in a list, and wiring its
 * trigger. All actions made here go through CreateAction(), which also records them in
 * m_allActions. CreateActions() is meant to run once per window, since a second run would append
 * to the lists again and replace the pointers in m_actions. CreateCommonActions() reads the
 * registry as it stands, so modules have to be registered before it is called.
 */
#include "ui/mainwindow/mainwindowactions.h"

#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "ui/mainwindow/analysiswindow.h"

#include <QAction>
#include <QActionGroup>
#include <QMetaMethod>
#include <QToolButton>

namespace
{
using Keys = QList<QKeySequence>;

// Fills the fields common to all rows. The texts passed in are string literals, so they stay valid
// for as long as the table does. A null icon gives an action without an icon, and a null slot
// leaves the action unconnected unless the row also has a direct method.
SActionRow Row(CMainWindow::Action_e field, const char *text, const char *icon, const char *slot,
                const Keys &keys = Keys(), int kind = ActionKind_Plain)
{
    SActionRow actionRow;
    actionRow.field = field;
    actionRow.text = text;
    actionRow.iconPath = icon;
    actionRow.slot = slot;
    actionRow.shortcuts = keys;
    actionRow.kind = kind;
    return actionRow;
}

// Makes a row for an action that is kept in a list instead of under its own enum value. Such
// actions are told apart only by their position, so the order in which rows are added to the table
// sets their index.
SActionRow ListRow(QVector<QAction *> CMainWindow::*list, const char *text, const char *slot, const Keys &keys,
                    int kind)
{
    // Action_Count serves as the marker for "no entry in m_actions". CreateActions() tests for it
    // and then uses the list pointer, so a row with this field must have its list set.
    SActionRow actionRow = Row(CMainWindow::Action_Count, text, nullptr, slot, keys, kind);
    actionRow.list = list;
    return actionRow;
}

// Makes a row whose trigger calls a member function through a pointer, which the compiler checks.
// CreateActions() prefers that pointer over the name, so the name given here is not looked up, and
// changing the name alone does not change what gets called.
SActionRow DirectRow(CMainWindow::Action_e field, const char *text, const char *icon, int kind, const char *name,
                      void (CMainWindow::*direct)())
{
    SActionRow actionRow = Row(field, text, icon, name, Keys(), kind);
    actionRow.direct = direct;
    return actionRow;
}

// Sets how many hidden entries m_recentFileActions receives, and so how many recent files can be
// listed through them.
constexpr int kRecentFileCount = 10;
} // namespace

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid. To add an action, give it an enum value of its own: with a repeated value, the later row
// would overwrite the earlier pointer in m_actions.
const QVector<SActionRow> &CMainWindow::ActionRows()
{
    static const QVector<SActionRow> actionRows = [] {
        const int checkable = ActionKind_Checkable;
        QVector<SActionRow> rows;

        // Slot names are looked up as text at run time. They need the full signature, with
        // parentheses and argument types, and a typing error here still compiles.
        rows << Row(Action_Save, "Save", ":/Icons/save.png", "SlotSaveSimulation()", {Qt::CTRL + Qt::Key_S})
             << Row(Action_SaveAs, "Save As...", nullptr, "SlotSaveAsSimulation()")
             << Row(Action_Open, "Open...", ":/Icons/Browse.png", "SlotOpenSimulation()", {Qt::CTRL + Qt::Key_O});
        // These placeholders start hidden with the text "None". All ten share one slot that takes
        // no argument, so the connection itself does not say which entry was chosen.
        for (int i = 0; i < kRecentFileCount; ++i)
            rows << ListRow(&CMainWindow::m_recentFileActions, "None", "SlotOpenRecentFiles()", Keys(),
                            ActionKind_Hidden);
        // Each "Data and Display" row shares its slot with the "Display only" row after it. The
        // slot gets no argument, so a change to either entry has to keep the two distinguishable
        // by their action.
        rows << Row(Action_ClearRecentFiles, "Clear Menu", nullptr, "SlotClearRecentFiles()")
             << Row(Action_Import, "Import...", ":/Icons/Import.png", "SlotImport()")
             << Row(Action_Export, "Export...", ":/Icons/Export.png", "SlotExport()")
             << Row(Action_Preferences, "Preferences...", ":/Icons/preferences.png", "SlotPreferences()")
             << Row(Action_Exit, "Exit", ":/Icons/Exit.png", "SlotExit()", {Qt::CTRL + Qt::Key_Q})
             << Row(Action_ImportSimulationRestart, "Simulation (Data and Display)", nullptr,
                    "SlotImportSimulationRestart()")
             << Row(Action_ImportSimulationDisplayRestart, "Simulation (Display only)", nullptr,
                    "SlotImportSimulationRestart()")
             << Row(Action_ImportCompleteRestart, "Complete (Data and Display)", nullptr,
                    "SlotImportCompleteRestart()")
             << Row(Action_ImportCompleteDisplayRestart, "Complete (Display only)", nullptr,
                    "SlotImportCompleteRestart()")
             << Row(Action_ExportSimulationRestart, "Simulation", nullptr, "SlotExportSimulationRestart()")
             << Row(Action_ExportCompleteRestart, "Complete", nullptr, "SlotExportCompleteRestart()")
             << Row(Action_Screenshot, "Screenshot", ":/Icons/camera.png", "SlotExportScreenshot()",
                    {Qt::CTRL + Qt::Key_P})
             << Row(Action_DisplayState, "Display State", nullptr, "SlotExportDisplayState()");

        // Menus show the first of Redo's keys.
        rows << Row(Action_Undo, "Undo", ":/Icons/undo.png", "SlotUndo()", {Qt::CTRL + Qt::Key_Z})
             << Row(Action_Redo, "Redo", ":/Icons/redo.png", "SlotRedo()",
                    {Qt::CTRL + Qt::Key_Y, Qt::CTRL + Qt::SHIFT + Qt::Key_Z})
             << Row(Action_Duplicate, "Duplicate", ":/Icons/copy.png", "SlotDuplicate()")
             << Row(Action_Delete, "Delete", ":/Icons/Delete.png", "SlotDelete()")
             << Row(Action_Translate, "Translate...", ":/Icons/translate.png", "SlotTranslate()")
             << Row(Action_Rotate, "Rotate...", ":/Icons/rotate.png", "SlotRotate()")
             << Row(Action_Scale, "Scale...", ":/Icons/scale.png", "SlotScale()")
             << Row(Action_Mirror, "Mirror...", ":/Icons/mirror.png", "SlotMirror()", Keys(), ActionKind_Hidden)
             << Row(Action_ResetTransform, "Reset Transform", ":/Icons/home.png", "SlotResetTransform()");

        SActionRow zoomBox = Row(Action_ZoomBox, "Zoom Box", ":/Icons/zoom_area.png", "SlotZoomBox(bool)", Keys(),
                                  checkable);
        // The three escaped bytes are a long dash in UTF-8, which tr() decodes. Keep the space
        // after them: a hex escape takes in all hex digits that follow, so the "d" of "drag" would
        // otherwise become part of the last byte.
        zoomBox.toolTip = "Zoom Box \xE2\x80\x94 drag a rectangle to zoom to it";
        rows << Row(Action_ZoomIn, "Zoom In", ":/Icons/zoom_in.png", "SlotZoomIn()", {Qt::CTRL + Qt::Key_Plus})
             << Row(Action_ZoomOut, "Zoom Out", ":/Icons/zoom_out.png", "SlotZoomOut()", {Qt::CTRL + Qt::Key_Minus})
             << Row(Action_ZoomToFit, "Zoom To Fit", ":/Icons/zoom_extent.png", "SlotZoomToFit()",
                    {Qt::ALT + Qt::Key_Z})
             << Row(Action_ZoomToSelection, "Zoom To Selection", ":/Icons/zoom_selection.png",
                    "SlotZoomToSelection()")
             << zoomBox
             << Row(Action_ResetView, "Reset View", ":/Icons/reset_view.png", "SlotResetView()",
                    {Qt::ALT + Qt::Key_R})
             << Row(Action_TerminalOutput, "Terminal Output...", ":/Icons/monitor.png", "SlotTerminalRun()")
             << Row(Action_AlignXPositive, "X Positive", ":/Icons/x+.ico", "SlotAlignXPositive()")
             << Row(Action_AlignXNegative, "X Negative", ":/Icons/x-.ico", "SlotAlignXNegative()")
             << Row(Action_AlignYPositive, "Y Positive", ":/Icons/y+.ico", "SlotAlignYPositive()")
             << Row(Action_AlignYNegative, "Y Negative", ":/Icons/y-.ico", "SlotAlignYNegative()")
             << Row(Action_AlignZPositive, "Z Positive", ":/Icons/z+.ico", "SlotAlignZPositive()")
             << Row(Action_AlignZNegative, "Z Negative", ":/Icons/z-.ico", "SlotAlignZNegative()")
             << Row(Action_RotatePlus90, "+90[deg] Rotation", ":/Icons/plus_90.png", "SlotRotatePlus90Deg()")
             << Row(Action_RotateMinus90, "-90[deg] Rotation", ":/Icons/minus_90.png", "SlotRotateMinus90Deg()");
        // Slot by slot: its "Save", then its "Load", which waits for a save.
        for (int i = 0; i < kCameraSlotCount; ++i) {
            // Key codes for the digits are consecutive, so i = 0 gives Ctrl+1 to save and Alt+1 to
            // load, and i = 1 gives Ctrl+2 and Alt+2. This works for up to nine slots, as the code
            // after Key_9 is no longer a digit. Save and Load go to separate lists, where the same
            // index means the same camera slot.
            rows << ListRow(&CMainWindow::m_cameraSaveActions, "Save", "SlotSaveCamera()",
                            {QKeySequence(Qt::CTRL + Qt::Key_1 + i)}, ActionKind_Plain)
                 << ListRow(&CMainWindow::m_cameraLoadActions, "Load", "SlotLoadCamera()",
                            {QKeySequence(Qt::ALT + Qt::Key_1 + i)}, ActionKind_Disabled);
        }

        // "Apply to children" has no slot, so a click only flips its check mark. The "&" in
        // "Shaded & Wireframe" is written singly because CreateActions() doubles it when it makes
        // the label.
        rows << Row(Action_SelectAll, "Select All", ":/Icons/select-all.png", "SlotSelectAll()",
                    {Qt::CTRL + Qt::Key_A})
             << Row(Action_DeselectAll, "Deselect All", nullptr, "SlotDeselectAll()")
             << Row(Action_ToggleSelection, "Toggle Selection", nullptr, "SlotToggleSelection()",
                    {Qt::CTRL + Qt::Key_T})
             << Row(Action_SelectAdjacent, "Select Adjacent", ":/Icons/expand.ico", "SlotSelectAdjacent()")
             << Row(Action_AngleLimit, "Angle Limit...", ":/Icons/angle.png", "SlotAngleLimit()")
             << Row(Action_ApplyToChildren, "Apply to children", ":/Icons/compare.png", nullptr, Keys(), checkable)
             << Row(Action_Show, "Show", ":/Icons/visible.png", "SlotShow()")
             << Row(Action_Hide, "Hide", ":/Icons/novisible.ico", "SlotHide()")
             << Row(Action_RotationAxisHide, "Rot. Axis: Hide", ":/Icons/axes_hide.svg", "SlotRotationAxisHide()")
             << Row(Action_RotationAxisAlways, "Rot. Axis: Always", ":/Icons/axes_always.svg",
                    "SlotRotationAxisAlways()")
             << Row(Action_RotationAxisOnRotation, "Rot. Axis: On Rotation", ":/Icons/axes_on_rotation.svg",
                    "SlotRotationAxisOnRotation()")
             << Row(Action_OutlineDisplay, "Outline", ":/Icons/display-outline.png", "SlotOutlineDisplay()")
             << Row(Action_WireframeDisplay, "Wireframe", ":/Icons/display-wire.ico", "SlotWireframeDisplay()")
             << Row(Action_ShadedDisplay, "Shaded", ":/Icons/display-shade.ico", "SlotShadedDisplay()")
             << Row(Action_ShadedWireframeDisplay, "Shaded & Wireframe", ":/Icons/display-shadewire.ico",
                    "SlotShadedWireframeDisplay()")
             << Row(Action_ContourDisplay, "Contour", ":/Icons/contour.png", "SlotContourDisplay()")
             << Row(Action_NodeDisplay, "Nodes", ":/Icons/vertex.png", "SlotNodeDisplay()")
             << Row(Action_VectorDisplay, "Vector", ":/Icons/vector.png", "SlotVectorDisplay()")
             << Row(Action_GridOnNodes, "Grid On Nodes", ":/Icons/nodes.png", "SlotGridOnNode()")
             << Row(Action_GridOnCellCenter, "Grid On Cell Center", ":/Icons/cellcenter.png",
                    "SlotGridOnCellCenter()")
             << Row(Action_ShowNodes, "Show Nodes", ":/Icons/linepoints.png", "SlotShowNodes()")
             << Row(Action_HideNodes, "Hide Nodes", ":/Icons/line.png", "SlotHideNodes()")
             << Row(Action_WireframeColor, "Wireframe Color", nullptr, "SlotWireframeColor()")
             << Row(Action_LineThickness, "Line Thickness", nullptr, "SlotLineThickness()")
             << Row(Action_ShadeColor, "Shade Color", nullptr, "SlotShadedColor()")
             << Row(Action_RainbowColor, "Rainbow Color", nullptr, "SlotRainbowColor()")
             << Row(Action_ShowHoles, "Show Holes", ":/Icons/holes_show.png", "SlotShowHoles()")
             << Row(Action_HideHoles, "Hide Holes", ":/Icons/holes_hide.png", "SlotHideHoles()")
             << Row(Action_GeometryColor, "Geometry", ":/Icons/geometry.png", "SlotGeometryColor()")
             << Row(Action_ScalarColor, "Scalar", ":/Icons/scalar.png", "SlotScalarColor()")
             << Row(Action_Transparency, "Transparency", nullptr, "SlotTransparency()", Keys(), ActionKind_Hidden)
             << Row(Action_DisplayExtension, "Display Extension", ":/Icons/monitor.png", "SlotDisplayExtension()");

        // Both flags are needed: the group can only keep one choice marked if its actions are
        // checkable.
        const int demotion = ActionKind_Checkable | ActionKind_Demotion;
        // The three periodic rows call the same method, and the check state is not passed on, so
        // the method has to get the state of the axes from elsewhere. Only "None" carries the
        // checked flag, which makes it the initial choice of the demotion group.
        rows << DirectRow(Action_MirrorX, "Mirror About X-Axis", nullptr, checkable, "SlotMirrorDisplayX()",
                          &CMainWindow::SlotMirrorDisplayX)
             << DirectRow(Action_MirrorY, "Mirror About Y-Axis", nullptr, checkable, "SlotMirrorDisplayY()",
                          &CMainWindow::SlotMirrorDisplayY)
             << DirectRow(Action_MirrorZ, "Mirror About Z-Axis", nullptr, checkable, "SlotMirrorDisplayZ()",
                          &CMainWindow::SlotMirrorDisplayZ)
             << DirectRow(Action_PeriodicX, "Periodic X-Axis", nullptr, checkable, "ApplyPeriodicMirror()",
                          &CMainWindow::ApplyPeriodicMirror)
             << DirectRow(Action_PeriodicY, "Periodic Y-Axis", nullptr, checkable, "ApplyPeriodicMirror()",
                          &CMainWindow::ApplyPeriodicMirror)
             << DirectRow(Action_PeriodicZ, "Periodic Z-Axis", nullptr, checkable, "ApplyPeriodicMirror()",
                          &CMainWindow::ApplyPeriodicMirror)
             << DirectRow(Action_DemotionNone, "None", ":/Icons/display-shade.ico", demotion | ActionKind_Checked,
                          "SlotDemotionNone()", &CMainWindow::SlotDemotionNone)
             << DirectRow(Action_DemotionWireframe, "Wireframe", ":/Icons/display-wire.ico", demotion,
                          "SlotDemotionWireframe()", &CMainWindow::SlotDemotionWireframe)
             << DirectRow(Action_DemotionBoundingBox, "Bounding Box", nullptr, demotion,
                          "SlotDemotionBoundingBox()", &CMainWindow::SlotDemotionBoundingBox);

        // The "(bool)" in the signature makes the slot receive the new check state. A checkable
        // row whose slot is written with "()" gets no such argument.
        SActionRow analyzeWindow = Row(Action_AnalyzeWindow, "Analyze Window", ":/Icons/analyzewindow.png",
                                        "SlotShowAnalyzeWindow(bool)", Keys(), checkable);
        analyzeWindow.toolTip = "Show / Hide Analyze Window";
        // The three "Browse" rows look the same to the user and differ only in enum value and
        // slot, so code should find them by enum value, not by text.
        rows << Row(Action_BrowseScalar, "Browse", ":/Icons/change.png", "SlotBrowseScalar()")
             << Row(Action_BrowseVector, "Browse", ":/Icons/change.png", "SlotBrowseVector()")
             << Row(Action_BrowseThreshold, "Browse", ":/Icons/change.png", "SlotBrowseThreshold()")
             << Row(Action_ToggleMasks, "Toggle Masks", ":/Icons/mask.png", "SlotToggleMask()", Keys(), checkable)
             << Row(Action_ToggleLegend, "Show / Hide Legend", ":/Icons/colormap.ico", "SlotToggleColormapLegend()")
             << Row(Action_Colormap, "Colormap", ":/Icons/colormap.ico", "SlotColormap()")
             << Row(Action_LocalRange, "Set Selected Item(s) Range", nullptr, "SlotLocalRange()")
             << Row(Action_GlobalRange, "Set Global Range", nullptr, "SlotGlobalRange()")
             << Row(Action_ColormapDialog, "Colormap Dialog", ":/Icons/colormap.ico", "SlotColormapDialog()")
             << Row(Action_VectorDialog, "Vector Dialog", ":/Icons/vector.png", "SlotVectorDialog()")
             << Row(Action_Unify, "Unify", ":/Icons/unify.png", "SlotUnify()", Keys(), checkable)
             << Row(Action_GlobalTransparency, "Transparency", ":/Icons/transparent.png", "SlotGlobalTransparency()")
             << analyzeWindow
             << Row(Action_WhatsNew, "What is new", nullptr, "SlotWhatsNew()")
             << Row(Action_About, "About", ":/Icons/Info.png", "SlotAbout()")
             << Row(Action_DefaultView, "Default View", nullptr, "SlotDefaultView()");
        return rows;
    }();
    return actionRows;
}

// Doubles each "&", because Qt reads a single one in an action's text as the mark of a keyboard
// mnemonic. "Shaded & Wireframe" becomes "Shaded && Wireframe" and is shown with one "&". Apply it
// only once per label, since a second pass would double the signs again.
QString PlainActionText(const QString &label)
{
    QString text = label;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The action gets no parent, so Qt does not delete it along with the window. The entry in
// m_allActions is what keeps track of it, also for callers that do not store the returned pointer.
QAction *CMainWindow::CreateAction(const QString &iconPath, const QString &text, const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(text, nullptr);
    // An empty path leaves the icon unset, which is how rows with a null icon arrive here.
    if (!iconPath.isEmpty())
        action->setIcon(QIcon(iconPath));
    if (!shortcuts.isEmpty())
        action->setShortcuts(shortcuts);
    m_allActions.append(action);
    return action;
}

// Wraps the single key in a one-entry list, so that it takes the same path as actions with several
// keys.
QAction *CMainWindow::CreateShortcutAction(const QString &iconPath, const QString &text, const QKeySequence &shortcut)
{
    return CreateAction(iconPath, text, {shortcut});
}

QAction *CMainWindow::CreateTextAction(const QString &text)
{
    return CreateAction(QString(), text, QList<QKeySequence>());
}

// Connects the action to a slot named at run time. The slot may take the bool of
// QAction::triggered or no argument at all, as Qt lets a receiver ignore trailing arguments.
void CMainWindow::ConnectTrigger(QAction *action, const char *slot)
{
    static const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    // The lookup compares normalized signatures, so "SlotZoomBox(bool)" is found while
    // "SlotZoomBox" gives -1. The slot must also be declared to Qt's meta-object system; an
    // ordinary member function is not found.
    const int index = metaObject()->indexOfSlot(slot);
    // In debug builds an unknown name stops the program here and prints the name. With asserts
    // disabled, the test below leaves the action unconnected, so it appears but does nothing when
    // clicked.
    Q_ASSERT_X(index >= 0, "CMainWindow::ConnectTrigger", slot);
    if (index >= 0)
        connect(action, triggered, this, metaObject()->method(index));
}

void CMainWindow::CreateActions()
{
    // The exclusive group keeps at most one demotion mode checked. Clicking the mode that is
    // already checked leaves it checked but still emits triggered, so its slot can run again
    // without a change.
    m_demotionGroup = new QActionGroup(this);
    m_demotionGroup->setExclusive(true);

    for (const SActionRow &actionRow : ActionRows()) {
        // A null icon path turns into an empty QString here, which CreateAction() takes as "no
        // icon".
        QAction *action =
            CreateAction(QString::fromLatin1(actionRow.iconPath), PlainActionText(tr(actionRow.text)),
                         actionRow.shortcuts);
        // Checkable has to be set before checked, as a check mark has no meaning on an action that
        // is not checkable. Setting the initial state emits toggled but not triggered, so the slot
        // of the preselected demotion mode does not run during start-up.
        action->setCheckable(actionRow.kind & ActionKind_Checkable);
        action->setChecked(actionRow.kind & ActionKind_Checked);
        if (actionRow.kind & ActionKind_Hidden)
            action->setVisible(false);
        if (actionRow.kind & ActionKind_Disabled)
            action->setEnabled(false);
        if (actionRow.kind & ActionKind_Demotion)
            m_demotionGroup->addAction(action);
        // Without a tool tip of its own, the action shows the one Qt derives from its text.
        if (actionRow.toolTip)
            action->setToolTip(tr(actionRow.toolTip));

        // Action_Count is no valid index for an action, so list rows must take the other branch.
        // Appending keeps table order, which is what ties a list index to its recent file or
        // camera slot.
        if (actionRow.field != Action_Count)
            m_actions[actionRow.field] = action;
        else
            (this->*actionRow.list).append(action);

        // The lambda drops the check state, as the direct methods take no arguments. Passing the
        // window as context ends the connection when the window is destroyed. A row with neither
        // pointer nor name stays unconnected.
        if (actionRow.direct)
            connect(action, &QAction::triggered, this, [this, run = actionRow.direct] { (this->*run)(); });
        else if (actionRow.slot)
            ConnectTrigger(action, actionRow.slot);

        // The window is created along with the action that shows and hides it. It starts hidden to
        // agree with the action, which starts unchecked. It is given no parent, so it is a
        // separate top-level window that Qt does not delete with this one.
        if (actionRow.field == Action_AnalyzeWindow) {
            m_analysisWindow = new CAnalysisWindow;
            m_analysisWindow->hide();
            m_analysisWindow->setWindowIcon(QIcon(QStringLiteral(":/Icons/analyzewindow.png")));
            m_analysisWindow->setWindowTitle(tr("Analyze Window"));
        }
    }
    // Connected after the loop, so a selection change cannot reach this slot before m_actions is
    // filled.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged, this,
            &CMainWindow::SlotSelectionChangedForUnify);
}

// The button starts without a parent, and m_ownedWidgets records it so that it can be tracked
// before it is placed in a layout or toolbar.
QToolButton *CMainWindow::CreateToolButton()
{
    auto *button = new QToolButton;
    m_ownedWidgets.append(button);
    return button;
}

// Builds a button whose menu has one action per module that passes the given test, in the order of
// GetModuleMenuOrder(). The test is a pointer to a member function, so the same code serves both
// creating and analyzing. The menu is filled once and does not follow later changes to the
// registry.
QToolButton *CMainWindow::CreateModuleButton(const QString &text, const QString &iconPath,
                                             bool (IModuleInterface::*qualifies)() const, const char *slot)
{
    QToolButton *button = CreateToolButton();
    const CModuleRegistry &registry = GetModuleRegistry();
    for (const int id : GetModuleMenuOrder()) {
        // An id in the menu order may have no registered module. The null test must come first, as
        // the qualifying call needs an object.
        const IModuleInterface *module = FindModuleById(registry, id);
        if (!module || !(module->*qualifies)())
            continue;
        // Module names are plain text, so an "&" in one is doubled to keep it visible. The button
        // only refers to the action, which stays recorded in m_allActions.
        QAction *action = CreateTextAction(PlainActionText(module->GetName()));
        button->addAction(action);
        // All entries of one button share the slot, which gets no argument naming the module.
        ConnectTrigger(action, slot);
    }
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(QIcon(iconPath));
    // With InstantPopup a click opens the menu at once, and the button has no action of its own to
    // trigger.
    button->setPopupMode(QToolButton::InstantPopup);
    // Without a module that qualifies, the button would open an empty menu.
    button->setEnabled(!button->actions().isEmpty());
    return button;
}

// A module can appear under both buttons, one, or neither, since each button applies its own test.
// Each entry is a separate QAction, even when both menus list the same module.
void CMainWindow::CreateCommonActions()
{
    m_newSimulationButton = CreateModuleButton(tr("New Simulation..."), QStringLiteral(":/Icons/New.png"),
                                               &IModuleInterface::CanCreateSimulation, "SlotNewSimulation()");
    m_analyzeButton = CreateModuleButton(tr("Analyze..."), QStringLiteral(":/Icons/analyze.png"),
                                         &IModuleInterface::CanAnalyze, "SlotAnalyzeSimulation()");
}
