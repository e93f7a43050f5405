#pragma once
// What the PLOT3D display fuzz targets share: a simulation in one viewer that
// shows two blocks, a surface, a section, an ISO surface, extreme points and
// a streamline, with the display state it started from.

#include "fuzzworld.h"

#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/plot3d/registeredblockmaker.h"
#include "selectables/faceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/simulationselectables.h"

#include <QCoreApplication>

class CPlot3DFuzzHost : public CFrameDocumentHost, public CRegisteredBlockSelectableMaker
{
public:
    CPlot3DFuzzHost() { SetItemSelectableFactory(&CItemSelectable::CreateRegistered); }
};

// Lives as long as the run.
struct SPlot3DFuzzWorld : SFuzzWorldBase
{
    static constexpr qint64 kViewer = 1;

    SPlot3DFuzzWorld()
    {
        DocumentHost::Install(&host);
        CBlock::InstallSelectableMaker(&host);
        simulation = new CPlot3DSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        const qint64 first = simulation->AddBlock(0, IVector3D(3, 4, 2));
        const qint64 second = simulation->AddBlock(1, IVector3D(2, 2, 3));
        for (qint64 id : {first, second}) {
            CItem *block = simulation->GetItem(id, -1);
            block->SetNamePart(QStringLiteral("Block %1").arg(id), 0);
            block->CreateSelectables(kViewer);
        }
        CSelectableManager::Instance()->Select(kViewer, simulation->GetSimulationId(),
                                               simulation->GetItem(first, -1)->GetSelectable(kViewer));
        simulation->CreateSurfaces(kViewer);
        simulation->CreateCoordinateSurface(kViewer, true);
        CreateISOSurfaceSelectable(simulation, kViewer, true);
        simulation->CreateExtremePoints(kViewer, true);
        simulation->CreateStreamline(kViewer, true);
        start = simulation->WriteDisplayState(kViewer);
        // The viewer goes before the managers do at exit: its selectables
        // still reach them while they are deleted.
        RemoveViewerAtExit<kViewer>();
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CPlot3DFuzzHost host;
    CPlot3DSimulation *simulation = nullptr;
    QByteArray start;
};
