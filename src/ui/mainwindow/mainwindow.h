#pragma once
// The application's one main window: the simulation tab list, the tree of
// 3-D and analysis panes, the docks, the separate analysis window, themes,
// preferences, the remembered geometry and the orderly shut-down.

#include "core/colormaps/colormap.h"
#include "core/services/preferences.h"
#include "frame/heldsimulationchange.h"
#include "frame/itempanel.h"
#include "frame/mainwindowinterface.h"
#include "frame/restartfile.h"
#include "ui/mainwindow/mainwindowtoolbars.h"
#include "ui/mainwindow/oglpane.h"

#include <QColor>
#include <QImage>
#include <QDateTime>
#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class CAnalysisWindow;
class CAnalyzeItemViewer;
class CColormapDialog;
class CDockWidget;
class CSliderWithValue;
class ISelectable;
class IModuleInterface;
class IProgress;
class IMouseClickReceiver;
class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;
class QCloseEvent;
class QDockWidget;
class QSplitter;
class QWidgetAction;
struct Ui_CMainWindow;
struct SActionRow;

// What the window makes or calls through replaceable parts; an empty member
// takes the program's own.
struct SMainWindowServices
{
    // 3-D panes (default: the real pane with its OpenGL view).
    OglPaneFactory makePane;
    // The panel of the "No Simulation" tab (default: a plain placeholder).
    ItemPanelFactory makeItemPanel;
    // The shared shader programs: created once, and given the preference
    // colours (default: the shader manager).
    std::function<void()> createShaderPrograms;
    std::function<void()> applyShaderPreferences;
    // A display file's "userCustomSettings" from the viewport display and
    // the pair's mirror and periodic settings (default: built from the
    // simulation manager's settings of the pair).
    std::function<QJsonObject(const QJsonObject &viewportDisplay, qint64 viewerId, qint64 simulationId)>
        buildUserCustomSettings;
    // The local time that names exported files (default: the clock).
    std::function<QDateTime()> now;
    // The widget of an analysis item, null when the item is gone (default:
    // the item's widget of the analysis pane, from the installed manager).
    std::function<QWidget *(qint64 itemId)> analyzeItemWidget;
};

class CMainWindow : public QMainWindow, public IMainWindow
{
    Q_OBJECT

public:
    // The main-window docks in creation order.
    enum MainDock_e
    {
        Dock_Translate = 0,
        Dock_Rotate,
        Dock_Scale,
        Dock_Mirror,
        Dock_Time,
        Dock_AnalyzeItemProperty,
        Dock_Surface,
        Dock_CoordinateSurface,
        Dock_Streamline,
        Dock_Extreme,
        Dock_ISOSurface,
        Dock_Terminal,
        Dock_Count
    };

    // Kinds of GetExpandedViewerKind.
    enum ExpandedKind_e
    {
        Expanded_OglViewer = 0,
        Expanded_AnalyzeItemViewer = 1,
        Expanded_None = 2
    };

    explicit CMainWindow(QWidget *parent = nullptr, SMainWindowServices services = SMainWindowServices());
    // Runs the widget manager's quit, which shuts the window down.
    ~CMainWindow() override;

    // Shows the window as it was left: maximised over its normal rectangle
    // when it was closed maximised.
    void ShowRestored();
    void Shutdown() override;

    // IMainWindow
    qint64 GetActiveViewerId() const override;
    qint64 GetActiveSimulationId(qint64 viewerId) const override;
    void UpdateViewer(qint64 viewerId, bool immediate, bool refreshControls) override;
    void SetViewerUpdatesSuspended(qint64 viewerId, bool suspend) override;
    void NotifyViewerChanged(qint64 viewerId) override;
    void NotifyViewerItemsChanged(qint64 viewerId, qint64 simulationId, qint64 itemId) override;
    void ShowStatusMessage(const QString &message) override;
    void EmitRefreshDockWidgets() override;
    // Once the work that changed the simulation is done, the docks refresh
    // (SignalRefreshDockWidgets); a dock's own edit refreshes none.
    void RefreshDocksAfterChange(qint64 simulationId) override;
    void SetActivePaneMouseMode(OglMouseMode_e mode) override;
    void UpdateUndoRedoActions() override;

    // Docks.
    void RegisterDockWidget(CDockWidget *dock);
    const QVector<CDockWidget *> &GetRegisteredDocks() const { return m_registeredDocks; }
    CDockWidget *GetMainDock(MainDock_e which) const { return m_mainDocks.at(which); }

    // Themes and preferences.
    void LoadThemes();
    // The four style sheets of the paths, index = "GUI.Theme".
    void LoadThemes(const QStringList &paths);
    void ApplyTheme();
    const QStringList &GetThemes() const { return m_themes; }
    void ApplyLineThickness(double thickness);

    // The pane tree.
    IOglPane *GetOglViewer(qint64 paneId) const;
    CAnalyzeItemViewer *GetAnalyzeItemViewer(qint64 paneId) const;
    IOglPane *GetOglViewerByViewerId(qint64 viewerId) const;
    // The local time as the window's clock tells it; it names the files
    // written for the window's views.
    QDateTime GetCurrentTime() const { return m_services.now(); }
    ExpandedKind_e GetExpandedViewerKind() const;
    // Empty for null; every linked pane when pane is linked; else pane alone.
    QVector<IOglPane *> GetLinkedOglViewers(IOglPane *pane) const;
    // The panes of a subtree, depth first.
    QList<QWidget *> CollectPanes(QSplitter *splitter) const;
    // The splitter that directly holds widget, searched from from.
    QSplitter *FindParentSplitter(QSplitter *from, QWidget *widget) const;
    QVector<SViewState> CollectViewStates(QSplitter *splitter) const;
    void RestoreViewStates(QSplitter *splitter, const QVector<SViewState> &states, int fit, int &index);
    void DeleteSplitterTree(QSplitter *splitter);
    const QVector<IOglPane *> &GetOglViewers() const { return m_oglViewers; }
    const QVector<CAnalyzeItemViewer *> &GetAnalyzeItemViewers() const { return m_analyzeViewers; }
    qint64 GetActivePaneId() const { return m_activePaneId; }
    qint64 GetNextPaneId() const { return m_nextPaneId; }
    QSplitter *GetRootSplitter() const { return m_rootSplitter; }

    const Ui_CMainWindow &Form() const { return *m_form; }
    CAnalysisWindow *GetAnalysisWindow() const { return m_analysisWindow; }
    QAction *GetZoomBoxAction() const { return m_actions[Action_ZoomBox]; }
    QAction *GetApplyToChildrenAction() const { return m_actions[Action_ApplyToChildren]; }

    // Display commands on the selection: each hands one value to every
    // selected selectable of the active simulation in the active view, as one
    // undo step, then redraws.
    void ApplyDisplayTypeToSelection(int displayType);
    void ApplyVisibilityToSelection(bool visible);
    void ApplyNodeVisibilityToSelection(bool visible);
    void ApplyGridLocationToSelection(bool onNodes);
    void ApplyHolesVisibilityToSelection(bool show);
    void ApplyColorSourceToSelection(bool geometric);
    // The window's last wireframe colour, or its last shade colour.
    void ApplyColorToSelection(bool wireframe);
    void ApplyLineThicknessToSelection(double thickness);
    // Without a selection, every selectable of the active simulation in the
    // view; a drag of the toolbar slider is one step from press to release.
    void ApplyTransparencyToSelection(int opacityPercent);
    // 0 none, 1 wireframe, 2 bounding box: how every 3-D pane draws while the user moves it.
    void SetDemotionMode(int mode);
    // One pane or the whole window at a width in logical pixels (the height
    // counts only for the whole window): a maximised 3-D pane, else a
    // maximised analysis pane, else the active 3-D pane when activeViewOnly,
    // else the window with every view rendered off screen. Device pixel
    // ratio 1.0; null when nothing could be grabbed or the user cancelled.
    QImage GrabImage(qint64 width, qint64 height, qint64 backgroundMode, bool drawAxes, bool drawAnnotations,
                     bool drawScaling, bool activeViewOnly);
    QColor GetLastShadeColor() const { return m_lastShadeColor; }
    QColor GetLastWireframeColor() const { return m_lastWireframeColor; }
    QAction *GetAnalyzeWindowAction() const { return m_actions[Action_AnalyzeWindow]; }

    // Actions, menus and the module tool buttons.
    enum Action_e
    {
        Action_Save = 0,
        Action_SaveAs,
        Action_Open,
        Action_ClearRecentFiles,
        Action_Import,
        Action_Export,
        Action_Preferences,
        Action_Exit,
        Action_ImportSimulationRestart,
        Action_ImportSimulationDisplayRestart,
        Action_ImportCompleteRestart,
        Action_ImportCompleteDisplayRestart,
        Action_ExportSimulationRestart,
        Action_ExportCompleteRestart,
        Action_Screenshot,
        Action_DisplayState,
        Action_Undo,
        Action_Redo,
        Action_Duplicate,
        Action_Delete,
        Action_Translate,
        Action_Rotate,
        Action_Scale,
        Action_Mirror,
        Action_ResetTransform,
        Action_ZoomIn,
        Action_ZoomOut,
        Action_ZoomToFit,
        Action_ZoomToSelection,
        Action_ZoomBox,
        Action_ResetView,
        Action_TerminalOutput,
        Action_AlignXPositive,
        Action_AlignXNegative,
        Action_AlignYPositive,
        Action_AlignYNegative,
        Action_AlignZPositive,
        Action_AlignZNegative,
        Action_RotatePlus90,
        Action_RotateMinus90,
        Action_SelectAll,
        Action_DeselectAll,
        Action_ToggleSelection,
        Action_SelectAdjacent,
        Action_AngleLimit,
        Action_ApplyToChildren,
        Action_Show,
        Action_Hide,
        Action_RotationAxisHide,
        Action_RotationAxisAlways,
        Action_RotationAxisOnRotation,
        Action_OutlineDisplay,
        Action_WireframeDisplay,
        Action_ShadedDisplay,
        Action_ShadedWireframeDisplay,
        Action_ContourDisplay,
        Action_NodeDisplay,
        Action_VectorDisplay,
        Action_GridOnNodes,
        Action_GridOnCellCenter,
        Action_ShowNodes,
        Action_HideNodes,
        Action_WireframeColor,
        Action_LineThickness,
        Action_ShadeColor,
        Action_RainbowColor,
        Action_ShowHoles,
        Action_HideHoles,
        Action_GeometryColor,
        Action_ScalarColor,
        Action_Transparency,
        Action_DisplayExtension,
        Action_MirrorX,
        Action_MirrorY,
        Action_MirrorZ,
        Action_PeriodicX,
        Action_PeriodicY,
        Action_PeriodicZ,
        Action_DemotionNone,
        Action_DemotionWireframe,
        Action_DemotionBoundingBox,
        Action_BrowseScalar,
        Action_BrowseVector,
        Action_BrowseThreshold,
        Action_ToggleMasks,
        Action_ToggleLegend,
        Action_Colormap,
        Action_LocalRange,
        Action_GlobalRange,
        Action_ColormapDialog,
        Action_VectorDialog,
        Action_Unify,
        Action_GlobalTransparency,
        Action_AnalyzeWindow,
        Action_WhatsNew,
        Action_About,
        Action_DefaultView,
        Action_Count
    };
    // The rows every action is made from, in creation order.
    static const QVector<SActionRow> &ActionRows();
    QAction *GetAction(Action_e which) const { return m_actions[which]; }
    const QVector<QAction *> &GetRecentFileActions() const { return m_recentFileActions; }
    const QVector<QAction *> &GetCameraSaveActions() const { return m_cameraSaveActions; }
    const QVector<QAction *> &GetCameraLoadActions() const { return m_cameraLoadActions; }
    const QVector<QAction *> &GetAllActions() const { return m_allActions; }
    const QVector<QAction *> &GetModuleMaskActions() const { return m_moduleMaskActions; }
    QActionGroup *GetDemotionGroup() const { return m_demotionGroup; }
    QToolButton *GetNewSimulationButton() const { return m_newSimulationButton; }
    QToolButton *GetAnalyzeButton() const { return m_analyzeButton; }
    QMenu *GetImportMenu() const { return m_menuImport; }
    QMenu *GetExportMenu() const { return m_menuExport; }
    QMenu *GetMaskMenu() const { return m_menuMask; }

signals:
    void SignalCloseExcept(QWidget *keep);
    void SignalMouseMode(OglMouseMode_e mode);
    void SignalActiveSimulationChanged();
    void SignalRefreshDockWidgets();

public slots:
    void SlotOpenSimulation(const QString &path);
    virtual void SlotAbout();
    virtual void SlotWhatsNew();
    virtual void SlotExit();
    void SlotTerminalRun() override;
    virtual void SlotShowAnalyzeWindow(bool visible);
    virtual void SlotPreferences();
    void SlotUpdatePreferences();
    void SlotMouseClickReceiver(IMouseClickReceiver *receiver);

    void SlotViewerActivated(qint64 paneId, bool force = false);
    void SlotViewerSplit(qint64 paneId, Qt::Orientation orientation, ViewSplit_e kind, qlonglong itemType);
    void SlotViewerExpand(qint64 paneId, bool expand);
    void SlotViewerClose(qint64 paneId);
    void SlotAnalyzeItemLoaded(qint64 paneId, qint64 itemId);
    void SlotCameraChange(qint64 paneId, CameraOperator_e op, SCameraOperator record);
    void SlotMouseModeChanged(OglMouseMode_e mode);
    void SlotPopupMenu();
    void SlotPointSelected(DVector3D point, IVector3D ijk);

    // Command slots of the actions; each is filled by its command's own work.
    virtual void SlotNewSimulation();
    virtual void SlotAnalyzeSimulation();
    virtual void SlotSaveSimulation();
    virtual void SlotSaveAsSimulation();
    virtual void SlotOpenSimulation();
    virtual void SlotOpenRecentFiles();
    virtual void SlotClearRecentFiles();
    virtual void SlotImport();
    virtual void SlotExport();
    virtual void SlotImportSimulationRestart();
    virtual void SlotImportCompleteRestart();
    virtual void SlotExportSimulationRestart();
    virtual void SlotExportCompleteRestart();
    virtual void SlotExportScreenshot();
    virtual void SlotExportDisplayState();
    virtual void SlotUndo();
    virtual void SlotRedo();
    virtual void SlotDuplicate();
    virtual void SlotDelete();
    virtual void SlotTranslate();
    virtual void SlotRotate();
    virtual void SlotScale();
    virtual void SlotMirror();
    virtual void SlotResetTransform();
    virtual void SlotZoomIn();
    virtual void SlotZoomOut();
    virtual void SlotZoomToFit();
    virtual void SlotZoomToSelection();
    virtual void SlotZoomBox(bool checked);
    virtual void SlotResetView();
    virtual void SlotAlignXPositive();
    virtual void SlotAlignXNegative();
    virtual void SlotAlignYPositive();
    virtual void SlotAlignYNegative();
    virtual void SlotAlignZPositive();
    virtual void SlotAlignZNegative();
    virtual void SlotRotatePlus90Deg();
    virtual void SlotRotateMinus90Deg();
    virtual void SlotSaveCamera();
    virtual void SlotLoadCamera();
    virtual void SlotDefaultView();
    virtual void SlotSelectAll();
    virtual void SlotDeselectAll();
    virtual void SlotToggleSelection();
    virtual void SlotSelectAdjacent();
    virtual void SlotAngleLimit();
    virtual void SlotShow();
    virtual void SlotHide();
    virtual void SlotRotationAxisHide();
    virtual void SlotRotationAxisAlways();
    virtual void SlotRotationAxisOnRotation();
    virtual void SlotOutlineDisplay();
    virtual void SlotWireframeDisplay();
    virtual void SlotShadedDisplay();
    virtual void SlotShadedWireframeDisplay();
    virtual void SlotContourDisplay();
    virtual void SlotNodeDisplay();
    virtual void SlotVectorDisplay();
    virtual void SlotGridOnNode();
    virtual void SlotGridOnCellCenter();
    virtual void SlotShowNodes();
    virtual void SlotHideNodes();
    virtual void SlotWireframeColor();
    virtual void SlotLineThickness();
    virtual void SlotShadedColor();
    virtual void SlotRainbowColor();
    virtual void SlotShowHoles();
    virtual void SlotHideHoles();
    virtual void SlotGeometryColor();
    virtual void SlotScalarColor();
    virtual void SlotTransparency();
    virtual void SlotDisplayExtension();
    virtual void SlotMirrorDisplayX();
    virtual void SlotMirrorDisplayY();
    virtual void SlotMirrorDisplayZ();
    virtual void SlotDemotionNone();
    virtual void SlotDemotionWireframe();
    virtual void SlotDemotionBoundingBox();
    virtual void SlotSelectionChangedForUnify(qlonglong viewerId, qlonglong simulationId);
    virtual void SlotUnify();
    virtual void SlotBrowseScalar();
    virtual void SlotBrowseVector();
    virtual void SlotBrowseThreshold();
    virtual void SlotToggleMask();
    virtual void SlotUpdateToggleMask();
    virtual void SlotToggleColormapLegend();
    virtual void SlotColormap();
    virtual void SlotLocalRange();
    virtual void SlotGlobalRange();
    virtual void SlotColormapDialog();
    virtual void SlotVectorDialog();
    virtual void SlotGlobalTransparency();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Brings the window's actions and the variable, threshold and colormap
    // controls in line with the active simulation and its selection.
    virtual void UpdateControls();

    // Set while a threshold slot writes into the threshold widgets.
    bool m_thresholdGuard = false;

    // Applies the periodic copies of the active simulation.
    virtual void ApplyPeriodicMirror();
    // Shows the stored mirror and periodic settings of the active view and
    // simulation on the Mirror toolbar.
    virtual void SyncMirrorToolbar();

private:
    // Module ids run from 0 to 8; some are unused.
    static constexpr int kLastModuleId = 8;

    void CreateCentralArea();
    void CreateDockWidgets();
    // A dock that opens takes the width its form needs (the dock base's
    // rule) or its side's width when that is more, as far as the 3-D view
    // keeps half the window's width.
    void FitOpenedDock(QDockWidget *dock);
    // Fits the docks shown at a left or right area to what they need and the
    // view's share; opened names a dock that has just opened there.
    void FitSideDocks(Qt::DockWidgetArea area, QDockWidget *opened);
    QList<QDockWidget *> DocksShownAt(Qt::DockWidgetArea area) const;
    // Side docks that together would leave the view less than its share go
    // into one dock area, as tabs beside the docks there; they go back to
    // their own area once the window has room for both sides again. The
    // front dock stays the visible tab.
    void ArrangeSideDocks();
    // Arranges and fits both sides once the window has laid out.
    void QueueSideDockRefit();
    // The dock the user opened or brought forward last, while it is open and
    // docked; null otherwise.
    QDockWidget *FrontDock() const;
    // Notes a dock opened or brought forward as the front dock, unless the
    // window did it while arranging or the dock showed itself.
    void NoteFrontDock(QDockWidget *dock);

    // Actions and menus: the factory, the tables, the module tool buttons
    // and the menu bar.
    QAction *CreateAction(const QString &iconPath, const QString &text, const QList<QKeySequence> &shortcuts);
    QAction *CreateShortcutAction(const QString &iconPath, const QString &text, const QKeySequence &shortcut);
    QAction *CreateTextAction(const QString &text);
    QToolButton *CreateToolButton();
    // A tool button listing, in the buttons' module order, the modules that
    // qualify; each entry's trigger reaches slot.
    QToolButton *CreateModuleButton(const QString &text, const QString &iconPath,
                                    bool (IModuleInterface::*qualifies)() const, const char *slot);
    // Connects the action's trigger to the slot of that normalised signature.
    void ConnectTrigger(QAction *action, const char *slot);
    void CreateActions();
    void CreateCommonActions();
    void CreateMenus();
    void AddModuleWidgets();
    void RestoreGeometry();
    void SaveGeometry();
    // Asks each simulation's own close question, then the display-file
    // question; false when the user cancelled.
    bool ConfirmCloseSimulations(const QList<qint64> &simulationIds);

    IOglPane *CreateOglViewer(qint64 viewerId, qint64 paneId, qint64 number, bool active);
    void ConnectOglViewer(IOglPane *pane, bool connectIt);
    void ConnectAnalyzeItemViewer(CAnalyzeItemViewer *pane, bool connectIt);
    IOglPane *ActiveOglViewer() const;
    QSplitter *NewSplitter() const;
    qint64 NextViewerId() const;
    qint64 NextViewNumber() const;
    // The pane widget with the id among both kinds, null when none.
    QWidget *FindPane(qint64 paneId) const;
    void ExpandPane(QWidget *pane);
    void RestorePane(QWidget *pane);
    void RedrawAllPanes();
    void UpdateZoomBoxCheck();

    SMainWindowServices m_services;
    std::unique_ptr<Ui_CMainWindow> m_form;
    QByteArray m_defaultGeometry;
    QByteArray m_defaultState;
    bool m_updatesSuspended = false;
    bool m_tabGuard = false;
    // A refresh of the docks waits for the event loop.
    bool m_dockRefreshQueued = false;
    bool m_savedMaximized = false;
    // A refit of the side docks is queued after a resize.
    bool m_dockRefitPending = false;
    // True while the window itself moves and tabs docks.
    bool m_arrangingDocks = false;
    QPointer<QDockWidget> m_frontDock;
    // Docks moved into the other side's area to keep the view's share, with
    // the area each came from.
    struct SMovedDock
    {
        QPointer<QDockWidget> dock;
        Qt::DockWidgetArea home;
    };
    QVector<SMovedDock> m_movedDocks;

    qint64 m_activePaneId = 1;
    qint64 m_nextPaneId = 1;
    QSplitter *m_rootSplitter = nullptr;
    QSplitter *m_savedSplitter = nullptr;
    QWidget *m_expandedPane = nullptr;
    QVector<IOglPane *> m_oglViewers;
    QVector<CAnalyzeItemViewer *> m_analyzeViewers;

    std::array<QAction *, Action_Count> m_actions{};
    QVector<QAction *> m_recentFileActions;
    QVector<QAction *> m_cameraSaveActions;
    QVector<QAction *> m_cameraLoadActions;
    QVector<QAction *> m_moduleMaskActions;
    QActionGroup *m_demotionGroup = nullptr;
    QToolButton *m_newSimulationButton = nullptr;
    QToolButton *m_analyzeButton = nullptr;
    QMenu *m_menuRecentFiles = nullptr;
    QMenu *m_menuImport = nullptr;
    QMenu *m_menuExport = nullptr;
    QMenu *m_menuToolbars = nullptr;
    QMenu *m_menuMask = nullptr;
    QMenu *m_menuDisplay = nullptr;
    QMenu *m_menuMirror = nullptr;
    QMenu *m_menuAlign = nullptr;
    QMenu *m_menuTransform = nullptr;
    // Made with the toolbars; the modules' mask actions join it once it exists.
    QToolBar *m_maskToolBar = nullptr;
    QVector<QAction *> m_allActions;
    QVector<QWidget *> m_ownedWidgets;
    QVector<QWidgetAction *> m_widgetActions;
    QVector<CDockWidget *> m_registeredDocks;
    std::array<CDockWidget *, Dock_Count> m_mainDocks{};
    CAnalysisWindow *m_analysisWindow = nullptr;

    // Display commands: the selection they act on and their apply pattern.
    QList<ISelectable *> SelectionOfActiveView() const;
    void ApplyToSelection(const std::function<void(ISelectable *selectable, bool applyToChildren)> &apply);
    bool IsApplyToChildren() const;
    QColor m_lastShadeColor;
    QColor m_lastWireframeColor;

    QStringList m_themes;
    CPreferences m_preferencesSnapshot;

    // ---- Camera and view commands, and the hand-off of 3-D picks ----
public:
    // Emits the pane's camera-change signal with a copy of operation on every
    // target pane: the active pane, or every linked pane when it is linked.
    void SendCameraOperation(CameraOperator_e op, const SCameraOperator &operation);
    // A view looking along the axis with the sign, sent as a set-matrix step.
    void AlignCamera(int axis, qint64 sign);
    // 0 hide, 1 always, 2 while rotating; kept in the preferences record
    // only (the settings store gets it with the next save).
    void SetRotationAxisVisibility(int value);
    // The one receiver of 3-D picks; null when none, or when it was
    // destroyed without giving them back.
    IMouseClickReceiver *GetMouseClickReceiver() const;

private:
    // Each slot has a "Save" and a "Load" action.
    static constexpr int kCameraSlotCount = 4;

    void RotateActiveView90(int direction);
    // Index of the sending action in actions, -1 when it is none of them.
    int SenderIndex(const QVector<QAction *> &actions) const;

    std::array<SViewState, kCameraSlotCount> m_cameraSlots{};
    SCameraOperator m_rotationOperation;
    IMouseClickReceiver *m_mouseClickReceiver = nullptr;
    // A receiver that is a QObject (every dock) is watched: once it is
    // destroyed no pick reaches it.
    QPointer<QObject> m_mouseClickReceiverGuard;
    bool m_mouseClickReceiverGuarded = false;

    // Toolbars, their drop-down buttons and editors.
public:
    const SToolBarWidgets &GetToolBarWidgets() const { return m_toolBarWidgets; }
    QToolBar *GetMaskToolBar() const { return m_maskToolBar; }
    QMenu *GetToolbarsMenu() const { return m_menuToolbars; }
    const QVector<QWidget *> &GetOwnedWidgets() const { return m_ownedWidgets; }
    const QVector<QWidgetAction *> &GetWidgetActions() const { return m_widgetActions; }

public slots:
    // The sending button shows and repeats the entry chosen last.
    void SlotToolButtonClicked(QAction *action);
    void SlotInitializeToolButton(QToolButton *button, QAction *action);
    virtual void SlotMirrorOffsetChanged();
    virtual void SlotOnScalarFunctionEntered();
    virtual void SlotOnVectorFunctionEntered();
    virtual void SlotThresholdEnable(bool on);
    virtual void SlotMinThresholdChanged(double value);
    virtual void SlotMaxThresholdChanged(double value);
    virtual void SlotMinThresholdEditingFinished();
    virtual void SlotMaxThresholdEditingFinished();
    virtual void SlotAlphaChanged();
    void SlotAlphaSliderPressed();
    void SlotAlphaSliderReleased();
    virtual void SlotBindLocalRange(bool on);

private:
    // A toolbar in area whose View > Toolbars toggle reads text.
    QToolBar *CreateToolBar(const QString &name, Qt::ToolBarArea area, const QString &text);
    void CreateToolBars();
    QSpinBox *CreateSectorSpinBox(const QString &axis);
    // A button whose menu lists entries: a follow-last button shows and
    // repeats the entry chosen, a plain one opens on press and keeps its icon.
    QToolButton *CreateFollowLastButton(const QList<QAction *> &entries, QAction *defaultEntry,
                                        const QString &toolTip, const QString &statusTip);
    QToolButton *CreateMenuButton(const QList<QAction *> &entries, const QString &iconPath, const QString &toolTip,
                                  const QString &statusTip);
    void CreateDisplayToolBar();
    void CreateMirrorToolBar();
    void CreateAnalyzeToolBar();
    void CreateThresholdToolBar();
    void CreateDetachedWidgets();

    SToolBarWidgets m_toolBarWidgets;

    // ---- Selection, Unify, transform docks and the mirror and periodic copies ----
public:
    // Inverts the stored mirror flag of the axis (0 X, 1 Y, 2 Z) of the
    // active view and simulation, then checks the copy count again.
    void ApplyMirrorDisplay(int axis);

private:
    // Stores the toolbar's periodic settings for the pair when the copy count
    // allows it or the user accepts it; false when refused or declined.
    bool StoreToolbarPeriodicSettings(qint64 viewerId, qint64 simulationId);
    // Rebuilds the pair's copies from its stored mirror and periodic settings.
    void RestoreStoredCopies(qint64 viewerId, qint64 simulationId);
    void ShowTransformDock(MainDock_e which);
    void ClearUnify();
    // The source resolved by id: null once it is gone.
    ISelectable *UnifySource() const;

    // The selectable id of the Unify source (-1 none); a pointer would
    // dangle once the selectable is deleted.
    qint64 m_unifySourceId = -1;
    bool m_unifyPending = false;
    // ---- Variables, thresholds, colormaps, masks and the controls refresh ----
public:
    // Kinds of ApplyFunctionToSelection.
    enum FunctionKind_e
    {
        Function_Scalar = 0,
        Function_Vector = 1,
        Function_Threshold = 2
    };
    // Hands the variable (-1: none) of the kind to every selected selectable
    // as one undo step. A threshold variable also brings its value range in
    // the active view as the threshold range; a scalar resets bind-to-local
    // and applies a copy of the window's colormap over the selection's range.
    void ApplyFunctionToSelection(int kind, qint64 variableId);
    void ApplyColormapToSelection(const SColormap &colormap);
    void ApplyThresholdEnableToSelection(bool on);
    void ApplyThresholdRangeToSelection(const QPair<double, double> &range);
    // The item panels of the active module's simulations re-apply its mask.
    virtual void UpdateItemPanelMasks();
    // The map the colormap dialogs start from and a chosen scalar takes.
    const SColormap &GetColormap() const { return m_colormap; }
    // The open modeless colormap dialog, null when none.
    CColormapDialog *GetColormapDialog() const;

private:
    // Runs the variable chooser for the kind; an accepted choice is applied.
    void BrowseVariable(int kind);
    // The typed name of the edit, resolved among the variables of the shape.
    void ApplyTypedFunction(QLineEdit *edit, int kind);
    // Handle 0 or 1 takes the typed bound, kept on its side of the other.
    void ApplyTypedThresholdBound(int handle);
    // The threshold handles as a range for the selection.
    void ApplyThresholdHandles();
    void RefreshThresholdControls(const QList<ISelectable *> &selection);
    // Sets the colour range of the selection, one undo step with an
    // immediate redraw; nothing when minimum exceeds maximum.
    void ApplyColormapRangeToSelection(const QPair<double, double> &range);

    SColormap m_colormap;
    QPointer<CColormapDialog> m_colormapDialog;
    CHeldSimulationChange m_alphaDrag;
    // ---- Simulation documents: new, open, save, recent files, tabs, undo ----
public:
    // Module ids in the order of the "New Simulation..." and "Analyze..." entries.
    static const QVector<int> &GetModuleMenuOrder();
    // An empty list removes the key.
    static void StoreRecentFiles(CPreferences &preferences, const QStringList &files);
    void UpdateRecentFilesMenu();
    void RebuildSimulationTabs();
    // Widens the "Simulations' Items" dock to what its tab pages need.
    void WidenItemDockToPages();
    QMenu *GetRecentFilesMenu() const { return m_menuRecentFiles; }

public slots:
    void SlotActiveSimulationChanged();
    void SlotSimulationNameChanged(qlonglong simulationId);

private slots:
    void on_m_pSimulationTabList_currentChanged(int index);
    void on_m_pSimulationTabList_tabCloseRequested(int index);

private:
    void ConnectDocumentSignals();
    void ShowActiveModuleWidgets();
    // Puts path in front of the stored list, saves it and rebuilds the menu.
    void AddRecentFile(const QString &path);
    // The module of the sending entry of button: its rank among the modules
    // of the menu order that qualify. Null when none.
    IModuleInterface *SenderModule(const QToolButton *button, bool (IModuleInterface::*qualifies)() const) const;
    // Asks the module of the active simulation to write it; askPath forces
    // the file question.
    void SaveActiveSimulation(bool askPath);
    // Undo or redo on the active simulation, when its stack has a step.
    void StepActiveSimulation(bool undo);
    // Delete or duplicate the active selection as one undo step.
    void DeleteOrDuplicateSelection(bool duplicate);
    // ---- Complete and simulation restart files ----
public:
    // The pane layout blob of the subtree; a maximised pane counts in its
    // own leaf.
    QByteArray SavePaneLayout(QSplitter *splitter) const;
    // Builds a checked layout into splitter. The first 3-D pane record takes
    // the kept first pane unless firstPlaced; placing it sets the flag.
    void RestorePaneLayout(const SPaneLayout &layout, QSplitter *splitter, bool &firstPlaced);
    // The simulations shown in the viewer, as restart entries.
    QVector<SRestartSimulation> ExportViewer(qint64 viewerId) const;
    // Reopens (or finds) and redisplays the viewer's simulations, one progress
    // step each from step on; false when the user cancelled before an entry.
    bool ImportViewer(qint64 viewerId, const QVector<SRestartSimulation> &simulations, double version,
                      IProgress &progress, qint64 &step);

private:
    SPaneLayout DescribePaneLayout(QSplitter *splitter) const;
    SCompleteRestart CollectCompleteRestart() const;
    // Asks whether the simulations may close; false leaves everything as it is.
    bool ConfirmRestartTearDown();
    // Removes every pane but the first 3-D one, the splitters below the root
    // and the viewers of the 3-D panes.
    void TearDownPanes();
    void ApplyCompleteRestart(const SCompleteRestart &restart);
};
