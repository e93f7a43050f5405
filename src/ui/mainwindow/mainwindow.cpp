/*
 * Carries the main window from construction to shutdown. The constructor builds the form, loads
 * themes and preferences, sets up the modules and creates the central area with its first 3-D
 * pane, actions, menus and docks; only then does it restore the saved geometry and connect the
 * documents. Closing asks its questions before anything is written. Shutdown releases the window's
 * parts and leaves m_form null, which later calls take as the sign that the window is gone. Dock
 * refreshes requested in a burst are merged through m_dockRefreshQueued.
 */
#include "ui/mainwindow/mainwindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "core/prompt.h"
#include "core/simulation.h"
#include "core/usercustomsettings.h"
#include "frame/fontincrease.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "ui/dock/dockwidget.h"
#include "ui/docks/terminaldockwidget.h"
#include "ui/mainwindow/analysiswindow.h"
#include "ui/mainwindow/mainwindowform.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/widgets/tabwidget.h"
#include "view/shadermanager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QMenu>
#include <QMenuBar>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QWidgetAction>

namespace
{
const QString kOrganisation = QStringLiteral("QUELTA");
const QString kApplication = QStringLiteral("VORNA");
const QString kGeometryKey = QStringLiteral("mainwindowgeometry");
const QString kStateKey = QStringLiteral("mainwindowstate");
const QString kWindowedRectKey = QStringLiteral("mainwindowwindowedrect");

// Uniforms belong to the programs, which every view's context shares; they
// can be set from the shared context on a surface of its own.
void ApplyShaderPreferencesInSharedContext()
{
    // Qt has a global share context only when the application asks for shared contexts; without a
    // valid one the uniforms are left as they are.
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        return;
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    QOpenGLContext context;
    context.setShareContext(shared);
    context.setFormat(shared->format());
    if (!context.create() || !context.makeCurrent(&surface))
        return;
    CShaderManager::Instance()->ApplyPreferences(*CPreferences::Instance());
    // The context is released while its surface still exists; being declared later, it is also
    // destroyed before the surface.
    context.doneCurrent();
}

// Fills the empty members so that the window can call them without a test. makeItemPanel is the
// exception: it may stay empty, and both the constructor and Shutdown check it.
SMainWindowServices CompleteServices(SMainWindowServices services)
{
    if (!services.makePane)
        services.makePane = COglViewerPane::Factory();
    if (!services.createShaderPrograms)
        services.createShaderPrograms = [] { CShaderManager::Instance()->CreatePrograms(); };
    if (!services.applyShaderPreferences)
        services.applyShaderPreferences = ApplyShaderPreferencesInSharedContext;
    if (!services.buildUserCustomSettings)
        services.buildUserCustomSettings = [](const QJsonObject &viewportDisplay, qint64 viewerId,
                                              qint64 simulationId) {
            // The settings are read at each call, so the result reflects the pair's state at that
            // moment.
            const CSimulationManager *simulations = CSimulationManager::Instance();
            return BuildUserCustomSettings(viewportDisplay,
                                           simulations->GetMirrorSettings(viewerId, simulationId).ToJson(),
                                           simulations->GetPeriodicSettings(viewerId, simulationId).ToJson());
        };
    if (!services.now)
        services.now = [] { return QDateTime::currentDateTime(); };
    if (!services.analyzeItemWidget)
        services.analyzeItemWidget = [](qint64 itemId) -> QWidget * {
            // Manager and item are looked up by id on each call, so no pointer is kept to an item
            // that may have been deleted.
            CAnalyzeItemManager *items = CAnalyzeItemManager::Installed();
            CAnalyzeItem *item = items ? items->GetAnalyzeItem(itemId) : nullptr;
            return item ? item->GetWidget(0) : nullptr;
        };
    return services;
}

QSettings WindowSettings()
{
    // QSettings cannot be copied; returning the temporary directly constructs it in the caller.
    return QSettings(QSettings::UserScope, kOrganisation, kApplication);
}
} // namespace

CMainWindow::CMainWindow(QWidget *parent, SMainWindowServices services)
    : QMainWindow(parent), m_services(CompleteServices(std::move(services))), m_form(new Ui_CMainWindow)
{
    IItemPanel *emptyPanel = nullptr;
    if (m_services.makeItemPanel) {
        emptyPanel = m_services.makeItemPanel();
        // The simulation tabs' panels come from the same maker.
        CSimulationManager::Instance()->SetItemPanelFactory(m_services.makeItemPanel);
    }
    m_form->setupUi(this, emptyPanel);
    m_services.createShaderPrograms();
    LoadThemes();
    // The preferences must be loaded before CreateCentralArea reads the splitter width and
    // ApplyFontIncrease uses them.
    CPreferences::Instance()->Load(kOrganisation, kApplication);

    CModuleRegistry &registry = GetModuleRegistry();
    CreateModules(registry);
    // Every module found is set up, in id order, before InitializeModules runs; ids without a
    // module are skipped.
    for (int id = 0; id <= kLastModuleId; ++id) {
        if (IModuleInterface *module = FindModuleById(registry, id))
            module->SetUp();
    }
    InitializeModules(registry);

    CreateCentralArea();
    ApplyFontIncrease(*CPreferences::Instance(), this, true);
    CWidgetManager::Instance()->RegisterWidget(this, CWidgetManager::Widget_MainWindow);

    m_updatesSuspended = false;
    m_thresholdGuard = false;
    m_tabGuard = false;
    // The defaults are taken once docks and toolbars exist, because saveState describes those.
    // RestoreGeometry falls back on them when a key is not stored.
    m_defaultGeometry = saveGeometry();
    m_defaultState = saveState(0);
    setWindowTitle(QStringLiteral("%1 %2").arg(QStringLiteral("VORNA"), QStringLiteral("2026.2.0-0")));
    RestoreGeometry();
    ConnectDocumentSignals();
    SlotActiveSimulationChanged();

    // restoreState can bring back docks that were open at the last exit, so closing them has to
    // come after it.
    for (CDockWidget *dock : qAsConst(m_registeredDocks))
        dock->CloseDock();
    ApplyTheme();
}

CMainWindow::~CMainWindow()
{
    CWidgetManager::Instance()->Quit(true);
    // The manager shuts down the first registered window; a second one
    // still has its own parts to let go.
    if (m_form)
        Shutdown();
}

void CMainWindow::CreateCentralArea()
{
    m_rootSplitter = NewSplitter();
    m_rootSplitter->setHandleWidth(
        int(CPreferences::Instance()->GetInt64(QStringLiteral("GUI.SplitterWidth"), 2)));
    m_form->m_pGridLayout->addWidget(m_rootSplitter, 0, 0);

    // The first pane gets viewer id 1, pane id 1 and number 1, which matches m_activePaneId; the
    // increment leaves 2 for the next pane.
    m_nextPaneId = 1;
    m_activePaneId = 1;
    IOglPane *first = CreateOglViewer(1, m_nextPaneId++, 1, true);
    m_rootSplitter->addWidget(first->Widget());
    m_oglViewers.append(first);
    ConnectOglViewer(first, true);

    // The cast gives null for a plain placeholder, which has nothing to reset.
    if (auto *panel = qobject_cast<IItemPanel *>(m_form->m_pEmptyItemPanel))
        panel->Reset();
    m_form->m_pEmptyItemPanel->setEnabled(false);

    const QPixmap arrow(QStringLiteral(":/Icons/arrow.png"));
    setCursor(arrow.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(arrow, 0, 0));

    // Actions come first, since the menus are built from them; the Help menu below also takes its
    // entries from m_actions.
    CreateActions();
    CreateCommonActions();
    CreateMenus();
    CreateToolBars();
    CreateDockWidgets();
    AddModuleWidgets();

    // addMenu appends, so Help ends up behind the menus added before it.
    QMenu *help = m_form->menubar->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(m_actions[Action_WhatsNew]);
    help->addAction(m_actions[Action_About]);
    UpdateRecentFilesMenu();
}

void CMainWindow::ShowRestored()
{
    // The test uses the flag noted by RestoreGeometry, because showNormal clears the window's own
    // maximised state. Showing the normal size first gives the window a rectangle to return to
    // when it is un-maximised.
    if (m_savedMaximized)
        showNormal();
    show();
    if (m_savedMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainWindow::RestoreGeometry()
{
    QSettings settings = WindowSettings();
    restoreGeometry(settings.value(kGeometryKey, m_defaultGeometry).toByteArray());
    restoreState(settings.value(kStateKey, m_defaultState).toByteArray(), 0);
    // This rectangle overrides the one from restoreGeometry. A missing key yields a null QRect,
    // which is not valid and changes nothing.
    const QRect windowed = settings.value(kWindowedRectKey, QRect()).toRect();
    if (windowed.isValid())
        setGeometry(windowed);
    m_savedMaximized = isMaximized();
}

void CMainWindow::SaveGeometry()
{
    QSettings settings = WindowSettings();
    // While the window is maximised or full screen, geometry() is the enlarged rectangle, so the
    // normal one is stored instead.
    const QRect windowed = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    // Without a valid rectangle the key is removed, as an old value would override the geometry at
    // the next start.
    if (windowed.isValid())
        settings.setValue(kWindowedRectKey, windowed);
    else
        settings.remove(kWindowedRectKey);
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kStateKey, saveState(0));
}

bool CMainWindow::ConfirmCloseSimulations(const QList<qint64> &simulationIds)
{
    // A simulation with unsaved changes or a running solver has its own
    // question, which comes before the display files.
    CSimulationManager *simulations = CSimulationManager::Instance();
    // Questions come one at a time in list order, and the first answer other than Yes ends the
    // loop. Ids that resolve to no simulation, and simulations with an empty question, are passed
    // over.
    for (const qint64 id : simulationIds) {
        const ISimulation *simulation = simulations->GetSimulation(id);
        const QString question = simulation ? simulation->ConfirmClose() : QString();
        if (question.isEmpty())
            continue;
        SPromptMessage message;
        message.icon = PromptIcon_Question;
        message.title = tr("Close Simulation");
        message.text = question;
        message.buttons = PromptButton_Yes | PromptButton_No;
        message.defaultButton = PromptButton_No;
        if (Prompt::Message(simulation, message) != PromptButton_Yes)
            return false;
    }
    return true;
}

void CMainWindow::closeEvent(QCloseEvent *event)
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    // The display-file question is asked only after every simulation has agreed to close. A
    // refusal of either leaves the window open with nothing written.
    if (!ConfirmCloseSimulations(simulations->GetSimulationIds()) || !simulations->AskSaveDisplayFile(-1)) {
        event->ignore();
        return;
    }
    simulations->WriteDisplayFiles();
    simulations->CopyChosenDisplayFiles();
    SaveGeometry();
    // The analysis window is only hidden here; Shutdown deletes it.
    if (m_analysisWindow)
        m_analysisWindow->hide();
    QMainWindow::closeEvent(event);
}

void CMainWindow::Shutdown()
{
    m_tabGuard = true;
    m_updatesSuspended = true;
    delete m_analysisWindow;
    // Nulling the pointer makes the delete harmless when Shutdown runs again.
    m_analysisWindow = nullptr;

    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const IOglPane *pane : qAsConst(m_oglViewers))
        simulations->RemoveViewer(pane->GetViewerId());
    // The simulation manager is not owned by the window, so the maker handed over in the
    // constructor is taken back.
    if (m_services.makeItemPanel)
        simulations->SetItemPanelFactory(ItemPanelFactory());

    if (m_form) {
        CTabWidget *tabs = m_form->m_pSimulationTabList;
        tabs->SetTabIds(QVector<qint64>());
        // Counting down keeps the remaining indices valid: three tabs go as 2, 1, 0.
        for (int index = tabs->count() - 1; index >= 0; --index)
            tabs->removeTab(index);
        tabs->addTab(m_form->m_pEmptyItemPanel, QString());
    }

    for (QAction *action : qAsConst(m_allActions))
        action->deleteLater();
    // The window's own teardown takes the focus from an editor, whose last
    // report must not reach the half-destroyed window.
    for (QWidget *widget : qAsConst(m_ownedWidgets))
        widget->disconnect(this);
    for (QWidget *widget : qAsConst(m_ownedWidgets))
        widget->deleteLater();
    for (QWidgetAction *action : qAsConst(m_widgetActions))
        action->deleteLater();
    // A second shutdown (the destructor's, after the event loop has deleted
    // these) must not reach them again.
    m_allActions.clear();
    m_ownedWidgets.clear();
    m_widgetActions.clear();
    // Resetting the form comes last. The destructor then skips a further Shutdown, and
    // ShowStatusMessage drops late messages.
    m_form.reset();
}

void CMainWindow::SlotAbout()
{
    // No dialog from the factory means nothing is shown; otherwise the pointer destroys the dialog
    // once Run returns.
    if (std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CAboutDialog"), this))
        DialogRunner::Run(*dialog);
}

void CMainWindow::SlotWhatsNew()
{
    if (std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CWhatsNew"), nullptr))
        DialogRunner::Run(*dialog);
}

void CMainWindow::SlotExit()
{
    close();
}

void CMainWindow::SlotTerminalRun()
{
    const qint64 viewerId = GetActiveViewerId();
    const ISimulation *simulation = CSimulationManager::Instance()->GetActiveSimulation(viewerId);
    auto *terminal = static_cast<CTerminalDockWidget *>(m_mainDocks.at(Dock_Terminal));
    // A static_cast keeps a null pointer null, so this test also covers a terminal dock that was
    // not created.
    if (!simulation || !terminal)
        return;
    terminal->SetSimulation(simulation->GetSimulationId());
    terminal->show();
}

void CMainWindow::SlotShowAnalyzeWindow(bool visible)
{
    QAction *action = m_actions[Action_AnalyzeWindow];
    // Action and window are each changed only when they differ from the requested state, so a
    // toggle signal that leads back here finds nothing left to do.
    if (action && action->isChecked() != visible)
        action->setChecked(visible);
    if (m_analysisWindow && m_analysisWindow->isVisible() != visible)
        m_analysisWindow->setVisible(visible);
}

void CMainWindow::ShowStatusMessage(const QString &message)
{
    if (!m_form)
        return;
    m_form->m_pStatusBar->showMessage(message);
    // Holding Alt while a message appears copies it to the clipboard. An empty message, which
    // clears the bar, leaves the clipboard alone.
    if (!message.isEmpty() && (QApplication::queryKeyboardModifiers() & Qt::AltModifier))
        QApplication::clipboard()->setText(message);
}

void CMainWindow::EmitRefreshDockWidgets()
{
    // Emits at once, independent of the queue that RefreshDocksAfterChange uses.
    emit SignalRefreshDockWidgets();
}

void CMainWindow::RefreshDocksAfterChange(qint64 simulationId)
{
    Q_UNUSED(simulationId)
    // A dock refilled under the user's hands would lose its selections and
    // the field being typed in; what it wrote it shows already.
    const bool ownEdit = CDockWidget::NoteRecordedChange();
    // NoteRecordedChange has already run at this point, so it sees every change, even while a
    // refresh is waiting. For an import of three changes the first queues the refresh and the
    // other two return here. A dock's own edit queues nothing, but does not cancel a waiting
    // refresh either.
    if (m_dockRefreshQueued || ownEdit)
        return;
    m_dockRefreshQueued = true;
    // Work that makes several changes (an import) refreshes once, at its end.
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the signal, so a change made while the docks refill can queue
        // another refresh.
        m_dockRefreshQueued = false;
        emit SignalRefreshDockWidgets();
    });
}
