#include "app/processobjects.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/forcedistributionchartitem.h"
#include "analysis/integrationtableitems.h"
#include "analysis/scatter2ditem.h"
#include "analysis/tableitem.h"
#include "analysis/timehistoryitem.h"
#include "analysis/worktableitem.h"
#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/services/memorymanager.h"
#include "core/services/taskmanager.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridio/gridfilecaches.h"
#include "grid/gridmanager.h"
#include "remote/remotesolverrun.h"
#include "selectables/itemselectable.h"
#include "selectables/selectableannotationcontext.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "solution/solutionio/solutionfilecaches.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/variablemanager.h"
#include "ui/analysis/scatter2dwidget.h"
#include "ui/analysis/timehistorywidget.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/dialogs/colormapdialoghook.h"
#include "view/shadermanager.h"

#include <QCoreApplication>
#include <QEvent>

namespace
{

// Made last, so destroyed first: closes whatever a run left open while every
// process object its items reach on the way out (windows, selectables, the
// log, the filters) still exists, as a quit from the window would.
class CCloseOpenWorkAtExit
{
public:
    CCloseOpenWorkAtExit() = default;
    CCloseOpenWorkAtExit(const CCloseOpenWorkAtExit &) = delete;
    CCloseOpenWorkAtExit &operator=(const CCloseOpenWorkAtExit &) = delete;
    ~CCloseOpenWorkAtExit()
    {
        CWidgetManager::Instance()->Quit(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

void ConstructProcessObjects()
{
    // Function-local statics are destroyed in the reverse order of their
    // construction: the first touched here outlives all the others.
    // Every manager still writes to the log as it goes.
    CDebugLog::Instance();
    // Grids, blocks and solutions hand their memory, cached files and grids
    // back as they are deleted, also at exit.
    CMemoryManager::Instance();
    CGridFileCaches::Instance();
    CSolutionFileCaches::Instance();
    CGridManager::Instance();
    CVariableManager::Instance();
    // Builds into the variable manager, so it is made after it.
    static CDerivedFlowVariables derivedVariables;
    DerivedVariableBuilder::Install(&derivedVariables);
    CSolutionManager::Instance();
    // Gradient fields read their solutions through the manager and drop a
    // simulation's fields when its solutions are re-timed. Made after the
    // manager, so destroyed before it.
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [](qint64 variableId, qint64 simulationId, qint64 itemId, double time, const IVector3D &minIndex,
           const IVector3D &maxIndex) {
            return CSolutionManager::Instance()->GetSolution(variableId, simulationId, itemId, time, minIndex,
                                                             maxIndex);
        });
    CSolutionManager::Instance()->SetRetimeHook(
        [](qint64 simulationId) { CGradientFieldCache::Instance()->RemoveSimulation(simulationId); });
    CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
    CDrawableManager::Instance();
    CTaskManager::Instance();
    // Solver processes run on servers through the remote connection.
    CRemoteSolverRun::Install();
    CSimulationManager::Instance();
    // Value ranges are taken at the time each viewer shows.
    CVariableManager::Instance()->SetShownTimeQuery([](qint64 viewerId, qint64 simulationId) {
        return CSimulationManager::Instance()->GetSimulationTime(viewerId, simulationId, false);
    });
    CSelectableManager::Instance();
    CWidgetManager::Instance();
    // Made after the managers it forwards to, so it is destroyed, and removes
    // itself, before any of them.
    static CFrameDocumentHost host;
    host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
    DocumentHost::Install(&host);
    CShaderManager::Instance();
    // Installs itself as the filters' registry, the data sources' lookup and
    // the store that keeps the filters across a reload.
    CDataFilterManager::Instance();
    // Its items hold uses of the filters: made after the filter manager, so
    // destroyed, releasing them, before it.
    CAnalyzeItemManager::Instance();
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_CustomTable, [] { return new CTableItem(true); });
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_FluxIntegration, [] { return new CFluxItem; });
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_ForceIntegration,
                                                  [] { return new CForceIntegrationItem; });
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_ForceDistributionTable,
                                                  [] { return new CForceDistributionTableItem; });
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_ForceDistributionChart,
                                                  [] { return new CForceDistributionChartItem; });
    RegisterTableItemWidgetMakers();
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_Custom2D, [] { return new CScatter2DItem(true); });
    CAnalyzeItemManager::Instance()->SetItemMaker(AnalyzeItem_TimeHistory, [] { return new CTimeHistoryItem(true); });
    CAnalyzeItemManager::Instance()->SetWorkTableMaker([](qint64 chartId) { return new CWorkTableItem(chartId); });
    RegisterChartItemWidgetMakers();
    RegisterTimeHistoryWidgetMaker();
    CModuleRegistry::Instance();
    // The colour-bar legends find the drawable they describe through these;
    // the hook wraps them so that a legend opens the colormap dialog. Made
    // after the managers they ask, so destroyed before them.
    static CSelectableAnnotationContext legends;
    static CColormapDialogHook legendEditor;
    static CCloseOpenWorkAtExit closer;
}
