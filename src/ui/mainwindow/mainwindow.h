#pragma once
// The application's one main window: the simulation tab list, the tree of
// 3-D and analysis panes, the docks, the separate analysis window, themes,
// preferences, the remembered geometry and the orderly shut-down.

#include "core/services/preferences.h"
#include "frame/itempanel.h"
#include "frame/mainwindowinterface.h"
#include "ui/mainwindow/oglpane.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class CAnalysisWindow;
class CAnalyzeItemViewer;
class CDockWidget;
class IMouseClickReceiver;
class QAction;
class QCloseEvent;
class QDockWidget;
class QSplitter;
class QWidgetAction;
struct Ui_CMainWindow;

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
    QAction *GetZoomBoxAction() const { return m_actionZoomBox; }
    QAction *GetApplyToChildrenAction() const { return m_actionApplyToChildren; }
    QAction *GetAnalyzeWindowAction() const { return m_actionAnalyzeWindow; }

signals:
    void SignalCloseExcept(QWidget *keep);
    void SignalMouseMode(OglMouseMode_e mode);
    void SignalActiveSimulationChanged();
    void SignalRefreshDockWidgets();

public slots:
    void SlotOpenSimulation(const QString &path);
    void SlotAbout();
    void SlotWhatsNew();
    void SlotExit();
    void SlotTerminalRun() override;
    void SlotShowAnalyzeWindow(bool visible);
    void SlotPreferences();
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

protected:
    void closeEvent(QCloseEvent *event) override;
    // Brings the window's controls in line with the active selection; the
    // controls come with the variable and threshold commands.
    virtual void UpdateControls() {}

    // Set while a threshold slot writes into the threshold widgets.
    bool m_thresholdGuard = false;

private:
    // Module ids run from 0 to 8; some are unused.
    static constexpr int kLastModuleId = 8;

    void CreateCentralArea();
    void CreateActions();
    void CreateDockWidgets();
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
    bool m_savedMaximized = false;

    qint64 m_activePaneId = 1;
    qint64 m_nextPaneId = 1;
    QSplitter *m_rootSplitter = nullptr;
    QSplitter *m_savedSplitter = nullptr;
    QWidget *m_expandedPane = nullptr;
    QVector<IOglPane *> m_oglViewers;
    QVector<CAnalyzeItemViewer *> m_analyzeViewers;

    QAction *m_actionZoomBox = nullptr;
    QAction *m_actionApplyToChildren = nullptr;
    QAction *m_actionAnalyzeWindow = nullptr;
    QAction *m_actionWhatsNew = nullptr;
    QAction *m_actionAbout = nullptr;
    QVector<QAction *> m_allActions;
    QVector<QWidget *> m_ownedWidgets;
    QVector<QWidgetAction *> m_widgetActions;
    QVector<CDockWidget *> m_registeredDocks;
    std::array<CDockWidget *, Dock_Count> m_mainDocks{};
    CAnalysisWindow *m_analysisWindow = nullptr;
    IMouseClickReceiver *m_mouseClickReceiver = nullptr;

    QStringList m_themes;
    CPreferences m_preferencesSnapshot;
};
