// libFuzzer target for display files of a Dorva simulation: the input is
// written to a file and loaded into a viewer that shows two blocks with
// boundary conditions, a coordinate surface, an ISO surface and extreme
// points. Refused bytes must leave the display state as it was; after each
// input the starting state is read back and the streamlines a file made are
// deleted.

#include "qtjsonparse.h"
#include "fuzzworld.h"

#include "core/displayfile.h"
#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
// The run and the selection commands are not part of what is read here.
class CFuzzDisplayDorvaSimulation : public CDorvaSimulation
{
public:
    void ActivateSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
};

// Lives as long as the run.
struct SDorvaDisplayFuzzWorld : SFuzzWorldBase
{
    static constexpr qint64 kViewer = 1;

    SDorvaDisplayFuzzWorld()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        Prompt::Install(&prompt);
        simulation = new CFuzzDisplayDorvaSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        QVector<qint64> blocks;
        for (const char *name : {"wing", "flap"}) {
            const qint64 id = simulation->CreateItem(CDorvaSimulation::kBlockKind, -1, false, -1, -1, 0);
            auto *block = dynamic_cast<CUnsBlock *>(simulation->GetItem(id, -1));
            block->SetNamePart(QString::fromLatin1(name), 0);
            block->AddBC(QStringLiteral("wall"), 0, false);
            block->AddBC(QStringLiteral("inlet"), 4, false);
            block->CreateSelectables(kViewer);
            blocks.append(id);
        }
        simulation->CreateCoordinateSurfaceSelectable(kViewer, false);
        const qint64 iso = simulation->CreateISOSurfaceSelectable(kViewer, false);
        dynamic_cast<CISOSurfaceSelectable *>(CSelectableManager::Instance()->GetSelectable(kViewer, -1, iso))
            ->SetSubjectItems(blocks);
        simulation->CreateExtremePoints(kViewer, false);
        start = simulation->WriteDisplayState(kViewer);
        path = directory.filePath(QStringLiteral("input.disp"));
        // The viewer goes before the managers do at exit: its selectables
        // and the blocks still reach them while they are deleted.
        RemoveViewerAtExit<kViewer>();
    }

    void DeleteStreamlines()
    {
        CSelectableManager *manager = CSelectableManager::Instance();
        for (ISelectable *s : manager->GetSelectables(kViewer, simulation->GetSimulationId(),
                                                      UnstructuredSelection::kStreamlineMask, false))
            manager->DeleteSelectable(s, true);
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CFrameDocumentHost host;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path;
    CDorvaSimulation *simulation = nullptr;
    QByteArray start;
};

SDorvaDisplayFuzzWorld &World()
{
    static SDorvaDisplayFuzzWorld *world = new SDorvaDisplayFuzzWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDorvaDisplayFuzzWorld &world = World();
    const qint64 viewer = SDorvaDisplayFuzzWorld::kViewer;
    {
        QFile file(world.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QByteArray before = world.simulation->WriteDisplayState(viewer);
    const QString pathBefore = world.simulation->GetDisplayFilePath();
    if (!world.simulation->LoadDisplayFile(world.path, viewer)) {
        // Only a JSON document applied part-way may have changed the view.
        const QByteArray content(reinterpret_cast<const char *>(data), int(size));
        if (world.simulation->GetDisplayFilePath() != pathBefore
            || (DisplayFile::IsBinary(content) && world.simulation->WriteDisplayState(viewer) != before))
            std::abort();
    }
    // The bytes as a display state of their own.
    world.simulation->ReadDisplayState(QByteArray(reinterpret_cast<const char *>(data), int(size)), viewer, 1.0);
    world.prompt.ClearTranscript();
    world.DeleteStreamlines();
    if (!world.simulation->ReadDisplayState(world.start, viewer, 1.0))
        std::abort();
    world.simulation->SetDisplayFilePath(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
