// libFuzzer target for display files of a PLOT3D simulation: the input is
// written to a file and loaded into a viewer that shows two blocks, a
// surface, a section, an ISO surface, extreme points and a streamline. After
// each input the starting display is read back. No record source is
// installed, so data files named by the input are never read.

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "selectables/faceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/simulationselectables.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
const qint64 kViewer = 1;

class CFuzzHost : public CFrameDocumentHost, public IBlockSelectableMaker
{
public:
    CFuzzHost() { SetItemSelectableFactory(&CItemSelectable::CreateRegistered); }
    CSurfaceSelectable *MakeFace(qint64 simulationId, qint64 viewerId, qint64 itemId, int face) override
    {
        return new CFaceSelectable(CBlock::kFaceMask, simulationId, viewerId, itemId, face, true);
    }
    CSurfaceSelectable *MakeSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, int direction,
                                    qint64 position, const IVector3D &lowest, const IVector3D &highest) override
    {
        return new CSurfaceSelectable(CBlock::kSurfaceMask, simulationId, viewerId, itemId, direction, position,
                                      lowest, highest, true);
    }
};

// Lives as long as the run.
struct SWorld
{
    SWorld()
    {
        DocumentHost::Install(&host);
        CBlock::InstallSelectableMaker(&host);
        Prompt::Install(&prompt);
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
        path = directory.filePath(QStringLiteral("input.disp"));
        // The viewer goes before the managers do at exit: its selectables
        // still reach them while they are deleted.
        CWidgetManager::Instance();
        std::atexit([] { CSimulationManager::Instance()->RemoveViewer(kViewer); });
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CFuzzHost host;
    CScriptedPromptService prompt;
    CPlot3DSimulation *simulation = nullptr;
    QByteArray start;
    QTemporaryDir directory;
    QString path;
};

SWorld &World()
{
    static SWorld *world = new SWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SWorld &world = World();
    {
        QFile file(world.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    world.simulation->LoadDisplayFile(world.path, kViewer);
    world.prompt.ClearTranscript();
    world.simulation->ReadDisplayState(world.start, kViewer, 1.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
