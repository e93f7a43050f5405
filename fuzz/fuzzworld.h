#pragma once
// What every fuzz world that keeps simulations, items or selectables for the
// whole run stands on: the process-wide objects they reach while they are
// deleted, made before anything of the world exists. A teardown registered
// for exit after them runs while they all still exist; one first made during
// a run (the rollback of a failed load deleting an item it made, say) would
// be destroyed at exit before such a teardown runs.

#include "core/debuglog.h"
#include "core/services/memorymanager.h"
#include "core/services/taskmanager.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variablemanager.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>

// The base of every such world, so that no world can be made without them.
struct SFuzzWorldBase
{
    SFuzzWorldBase()
    {
        // The log first: the managers still write to it as they go.
        CDebugLog::Instance();
        // The managers in the program's order.
        CGridManager::Instance();
        CVariableManager::Instance();
        CMemoryManager::Instance();
        CSolutionManager::Instance();
        CDrawableManager::Instance();
        CTaskManager::Instance();
        CSimulationManager::Instance();
        CSelectableManager::Instance();
        CWidgetManager::Instance();
    }

    // The world's teardown at exit; call it once the world is made, so that
    // whatever making it first touched outlives the teardown too.
    static void AtExit(void (*teardown)()) { std::atexit(teardown); }

    // Removes the viewer at exit, and with it the simulations shown there,
    // their items and selectables, and deletes what they disposed of.
    template <qint64 Viewer>
    static void RemoveViewerAtExit()
    {
        AtExit([] {
            CSimulationManager::Instance()->RemoveViewer(Viewer);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    }
};
