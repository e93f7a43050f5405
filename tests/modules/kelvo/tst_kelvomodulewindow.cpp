// The Kelvo module in the program's main window: the window runs its set-up
// and places its menus, toolbars, category toggles, imports, exports and
// docks; the active Kelvo simulation shows its interface; and a window that
// is gone leaves the module nothing it deleted.

#include "../../ui/tst_mainwindowdoubles.h"
#include "kelvotestsimulation.h"

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/kelvomodule.h"
#include "modules/kelvo/kelvomoduleregistration.h"
#include "modules/kelvo/model/kelvooffers.h"
#include "selectables/itemselectable.h"
#include "ui/uiresources.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

class TestKelvoModuleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowRunsSetUpAndPlacesTheModule();
    void activeSimulationShowsTheModule_data();
    void activeSimulationShowsTheModule();
    void windowGoneLeavesNoDeletedParts();

private:
    CKelvoModule *Module() const;

    QTemporaryDir m_settingsDir;
    CFrameDocumentHost m_host;
    CScriptedPromptService m_prompt;
    ModuleMaker m_previousMaker;
    std::unique_ptr<CMainWindow> m_window;
};

void TestKelvoModuleWindow::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    m_host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&m_host);
    Prompt::Install(&m_prompt);
    m_previousMaker = InstallModuleMaker(&KelvoModuleRegistration::MakeModule);
    m_window = std::make_unique<CMainWindow>(nullptr, RecordingServices());
}

void TestKelvoModuleWindow::cleanupTestCase()
{
    CSimulationManager *simulations = CSimulationManager::Instance();
    for (const qint64 viewerId : simulations->GetViewerIds())
        simulations->RemoveViewer(viewerId);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (CKelvoModule *module = Module())
        qDeleteAll(module->GetMenus());
    InstallModuleMaker(m_previousMaker);
    Prompt::Install(nullptr);
    KelvoOffers::Restore();
}

CKelvoModule *TestKelvoModuleWindow::Module() const
{
    return dynamic_cast<CKelvoModule *>(FindModuleById(GetModuleRegistry(), CKelvoModule::kModuleId));
}

void TestKelvoModuleWindow::windowRunsSetUpAndPlacesTheModule()
{
    CKelvoModule *module = Module();
    QVERIFY(module);
    QCOMPARE(KelvoOffers::NeqScheme(), QVector<int>{0});
    QVERIFY(module->GetAction(CKelvoModule::Action_Surface));

    const QList<QAction *> bar = m_window->menuBar()->actions();
    for (QMenu *menu : module->GetMenus())
        QVERIFY2(bar.contains(menu->menuAction()), qPrintable(menu->title()));
    const QVector<QToolBar *> toolBars = module->GetToolBars();
    QCOMPARE(toolBars.size(), 2);
    for (QToolBar *toolBar : toolBars) {
        QCOMPARE(toolBar->parentWidget(), m_window.get());
        QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);
    }
    const QVector<QDockWidget *> docks = module->GetDocks();
    QCOMPARE(docks.size(), 16);
    for (QDockWidget *dock : docks) {
        QCOMPARE(dock->parentWidget(), m_window.get());
        QCOMPARE(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        QVERIFY(!dock->isVisible());
    }
    const QList<QAction *> masks = m_window->GetMaskMenu()->actions();
    for (QAction *toggle : module->GetMaskActions())
        QVERIFY(masks.contains(toggle));
    for (QAction *action : module->GetImportActions())
        QVERIFY(m_window->GetImportMenu()->actions().contains(action));
    for (QAction *action : module->GetExportActions())
        QVERIFY(m_window->GetExportMenu()->actions().contains(action));
}

void TestKelvoModuleWindow::activeSimulationShowsTheModule_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::newRow("set-up") << CKelvoSimulation::kSetUpMode;
    QTest::newRow("run directory") << CKelvoSimulation::kAnalysisMode;
}

void TestKelvoModuleWindow::activeSimulationShowsTheModule()
{
    QFETCH(qint64, mode);
    CKelvoModule *module = Module();
    auto *simulation = new CTestKelvoSimulation;
    simulation->SetModuleId(CKelvoModule::kModuleId);
    simulation->SetMode(mode);
    const qint64 viewer = m_window->GetActiveViewerId();
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, viewer);
    CSimulationManager::Instance()->SetActiveSimulation(viewer, id);

    m_window->SlotActiveSimulationChanged();

    const bool setUp = mode == CKelvoSimulation::kSetUpMode;
    for (QMenu *menu : module->GetMenus())
        QVERIFY(menu->menuAction()->isVisible());
    QCOMPARE(module->GetAction(CKelvoModule::Action_Envelope)->isVisible(), setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_ISOSurface)->isVisible(), !setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_StartRun)->isEnabled(), setUp);
    QCOMPARE(module->GetAction(CKelvoModule::Action_ISOSurface)->isEnabled(), !setUp);

    CSimulationManager::Instance()->CloseSimulationInViewer(id, viewer);
    m_window->SlotActiveSimulationChanged();
    for (QMenu *menu : module->GetMenus())
        QVERIFY(!menu->menuAction()->isVisible());
}

void TestKelvoModuleWindow::windowGoneLeavesNoDeletedParts()
{
    CKelvoModule *module = Module();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(module->GetToolBars().isEmpty());
    QVERIFY(module->GetToolBarAreas().isEmpty());
    QVERIFY(module->GetDocks().isEmpty());
    QVERIFY(!module->GetBCButton());
    QVERIFY(!module->GetSolverDock());
    // Nothing left to reach a deleted toolbar or dock.
    module->HideUi();
    auto *simulation = new CTestKelvoSimulation;
    simulation->SetModuleId(CKelvoModule::kModuleId);
    const qint64 id = CSimulationManager::Instance()->AddSimulation(simulation, 991);
    module->ShowUi(id);
    module->UpdateActions(991, id);
    CSimulationManager::Instance()->RemoveViewer(991);
}

QTEST_MAIN(TestKelvoModuleWindow)
#include "tst_kelvomodulewindow.moc"
