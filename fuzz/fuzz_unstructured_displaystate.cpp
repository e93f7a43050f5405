// libFuzzer target for the display state of an unstructured block: the input
// is read into a viewer that shows a block with three boundary conditions.
// Bytes that are refused must leave every boundary condition shown; accepted
// ones are undone by showing them all again and reading the starting state.

#include "fullstacks.h"
#include "fuzzworld.h"

#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "modules/dorva/dorvasimulation.h"
#include "modules/unstructured/unsblock.h"
#include "selectables/itemselectable.h"

#include <QCoreApplication>

#include <cstdlib>

namespace
{
// The display files and the run are not part of what is read here.
class CFuzzDorvaSimulation : public CDorvaSimulation
{
public:
    QByteArray WriteDisplayState(qint64) override { return QByteArray(); }
    bool ReadDisplayState(const QByteArray &, qint64, double) override { return false; }
    QJsonObject BuildDisplayJson(qint64) override { return QJsonObject(); }
    bool WriteDisplayFile(qint64) override { return false; }
    bool ChooseDisplayFile(qint64) override { return false; }
    bool LoadDisplayFile(const QString &, qint64) override { return false; }
    void ActivateSelection(qint64) override {}
    void DuplicateSelection(qint64) override {}
    void TransformSelection(const QList<ISelectable *> &, const STransform &, bool) override {}
};

// Lives as long as the run.
struct SUnsFuzzWorld : SFuzzWorldBase
{
    static constexpr qint64 kViewer = 1;

    SUnsFuzzWorld()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        auto *simulation = new CFuzzDorvaSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        block = dynamic_cast<CUnsBlock *>(simulation->GetItem(simulation->CreateItem(0, -1, false, -1, -1, 0), -1));
        for (const char *name : {"wall", "inlet", "side"})
            block->AddBC(QString::fromLatin1(name), 0, false);
        block->CreateSelectables(kViewer);
        start = block->SaveDisplayState(kViewer);
        // The viewer goes before the managers do at exit: its selectables
        // and the block still reach them while they are deleted.
        RemoveViewerAtExit<kViewer>();
    }

    int BCSelectableCount() const
    {
        int count = 0;
        for (qint64 id : block->GetBCIds())
            count += block->GetBCSelectables(kViewer, id).size();
        return count;
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CFrameDocumentHost host;
    CUnsBlock *block = nullptr;
    QByteArray start;
};

SUnsFuzzWorld &World()
{
    static SUnsFuzzWorld *world = new SUnsFuzzWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SUnsFuzzWorld &world = World();
    const qint64 viewer = SUnsFuzzWorld::kViewer;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int shown = world.BCSelectableCount();
    if (!world.block->LoadDisplayState(bytes, viewer, 1.0)) {
        // A refusal deletes nothing.
        if (world.BCSelectableCount() != shown)
            std::abort();
    } else {
        world.block->CreateSelectables(viewer);
        if (!world.block->LoadDisplayState(world.start, viewer, 1.0) || world.BCSelectableCount() != shown)
            std::abort();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
