#pragma once
// What the PLOT3D module tests share: a simulation whose import, reload and
// display-state reading are scripted, a module that makes such simulations,
// and the environment of the PLOT3D command tests.

#include "../plot3d/simulation/plot3dcommandsfixture.h"

#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"

#include <QMenu>
#include <QStringList>
#include <QToolBar>

#include <functional>

// A main window that answers the active viewer and simulation it is given
// and counts the dock refreshes.
class CActiveWindow : public CUpdateLogWindow
{
public:
    qint64 GetActiveViewerId() const override { return activeViewer; }
    qint64 GetActiveSimulationId(qint64) const override { return activeSimulation; }
    void EmitRefreshDockWidgets() override { ++dockRefreshes; }

    qint64 activeViewer = -1;
    qint64 activeSimulation = -1;
    int dockRefreshes = 0;
};

// The document host with the blocks' selectables, a scripted prompt service
// and one main window for the whole process (the widget manager keeps the
// first window of a kind).
class CModuleEnvironment
{
public:
    CModuleEnvironment()
    {
        DocumentHost::Install(&host);
        CBlock::InstallSelectableMaker(&host);
        Prompt::Install(&prompt);
        Window().activeViewer = -1;
        Window().activeSimulation = -1;
        Window().dockRefreshes = 0;
    }
    ~CModuleEnvironment()
    {
        for (qint64 viewer : CSimulationManager::Instance()->GetViewerIds())
            CSimulationManager::Instance()->RemoveViewer(viewer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Prompt::Install(nullptr);
        CBlock::InstallSelectableMaker(nullptr);
    }
    CModuleEnvironment(const CModuleEnvironment &) = delete;
    CModuleEnvironment &operator=(const CModuleEnvironment &) = delete;

    static CActiveWindow &Window()
    {
        static CActiveWindow *window = [] {
            auto *made = new CActiveWindow;
            CWidgetManager::Instance()->RegisterWidget(made, CWidgetManager::Widget_MainWindow);
            return made;
        }();
        return *window;
    }

    CCommandsHost host;
    CScriptedPromptService prompt;
};

class CModuleTestSimulation : public CPlot3DSimulation
{
public:
    explicit CModuleTestSimulation(qint64 moduleId) : CPlot3DSimulation(moduleId) {}

    bool ImportWithDialog() override
    {
        calls.append(QStringLiteral("import %1").arg(GetChangeDepth()));
        return importStep ? importStep(*this) : false;
    }
    bool ReloadData() override
    {
        calls.append(QStringLiteral("reload"));
        return true;
    }
    bool ChooseDisplayFile(qint64 viewerId) override
    {
        calls.append(QStringLiteral("choose %1").arg(viewerId));
        return false;
    }
    using CPlot3DSimulation::ChooseDisplayFile;
    bool LoadDisplayFile(const QString &path, qint64 viewerId) override
    {
        Q_UNUSED(viewerId)
        calls.append(QStringLiteral("load %1 %2").arg(path).arg(GetChangeDepth()));
        return true;
    }
    bool ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version) override
    {
        calls.append(QStringLiteral("display %1").arg(viewerId));
        return CPlot3DSimulation::ReadDisplayState(bytes, viewerId, version);
    }

    std::function<bool(CModuleTestSimulation &)> importStep;
    QStringList calls;
};

// Deletes the module, its actions, then the menus and toolbar the main window
// would own.
template<class Module>
void DeleteModule(std::unique_ptr<Module> &module)
{
    if (!module)
        return;
    const QVector<QMenu *> menus = module->GetMenus();
    const QVector<QToolBar *> toolBars = module->GetToolBars();
    module.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qDeleteAll(menus);
    qDeleteAll(toolBars);
}

// Makes test simulations and notes the last one made.
class CTestPlot3DModule : public CPlot3DModule
{
public:
    CTestPlot3DModule() = default;
    CTestPlot3DModule(int id, const QString &name) : CPlot3DModule(id, name) {}

    CPlot3DSimulation *NewPlot3DSimulation() const override
    {
        lastMade = new CModuleTestSimulation(GetId());
        lastMade->importStep = importStep;
        return lastMade;
    }

    std::function<bool(CModuleTestSimulation &)> importStep;
    mutable CModuleTestSimulation *lastMade = nullptr;
};
