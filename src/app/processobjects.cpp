#include "app/processobjects.h"

#include "core/debuglog.h"
#include "core/documenthost.h"
#include "core/services/taskmanager.h"
#include "frame/drawablemanager.h"
#include "frame/framedocumenthost.h"
#include "frame/moduleregistry.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "solution/variables/variablemanager.h"
#include "view/shadermanager.h"

void ConstructProcessObjects()
{
    // Function-local statics are destroyed in the reverse order of their
    // construction: the first touched here outlives all the others.
    CVariableManager::Instance();
    CDrawableManager::Instance();
    CTaskManager::Instance();
    CSimulationManager::Instance();
    CSelectableManager::Instance();
    CWidgetManager::Instance();
    // Made after the managers it forwards to, so it is destroyed, and removes
    // itself, before any of them.
    static CFrameDocumentHost host;
    DocumentHost::Install(&host);
    CDebugLog::Instance();
    CShaderManager::Instance();
    CModuleRegistry::Instance();
}
