// libFuzzer target for Kelvo simulation files: the input is written to a
// file and opened through the Kelvo module, whole (look read into the
// viewer) and for its data only. A refused file must leave no simulation
// behind; an opened one is closed again.

#include "core/prompt.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/kelvomodule.h"
#include "selectables/itemselectable.h"
#include "solution/solutionmanager.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
// Lives as long as the run. Without a main window the module's viewer is -1.
struct SKelvoFileFuzzWorld
{
    static constexpr qint64 kViewer = -1;

    SKelvoFileFuzzWorld()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        Prompt::Install(&prompt);
        path = directory.filePath(QStringLiteral("input.vorna"));
        CWidgetManager::Instance();
        CGridManager::Instance();
        CSolutionManager::Instance();
        std::atexit([] { CSimulationManager::Instance()->RemoveViewer(kViewer); });
    }

    static int &Argc()
    {
        static int argc = 1;
        return argc;
    }
    static char **Argv()
    {
        static char name[8] = "fuzz";
        static char *argv[2] = {name, nullptr};
        return argv;
    }
    static int SetPlatform()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return 0;
    }

    int platform = SetPlatform();
    QApplication application{Argc(), Argv()};
    CFrameDocumentHost host;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path;
    CKelvoModule module;
};

SKelvoFileFuzzWorld &World()
{
    static SKelvoFileFuzzWorld *world = new SKelvoFileFuzzWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SKelvoFileFuzzWorld &world = World();
    {
        QFile file(world.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CSimulationManager *manager = CSimulationManager::Instance();
    for (const int dataOnly : {0, 1}) {
        const QList<qint64> before = manager->GetSimulationIds();
        const qint64 id = world.module.LoadSimulationFile(world.path, -1, dataOnly, QString());
        if (id < 0) {
            if (manager->GetSimulationIds() != before)
                std::abort();
        } else {
            if (!manager->GetSimulation(id))
                std::abort();
            manager->CloseSimulationInViewer(id, SKelvoFileFuzzWorld::kViewer);
        }
        world.prompt.ClearTranscript();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return 0;
}
