// libFuzzer target for display files of a PLOT3D simulation: the input is
// written to a file and loaded into a viewer that shows two blocks, a
// surface, a section, an ISO surface, extreme points and a streamline. After
// each input the starting display is read back. No record source is
// installed, so data files named by the input are never read.

#include "plot3ddisplayfuzzworld.h"

#include "core/prompt.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
struct SFileWorld
{
    SPlot3DFuzzWorld world;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path = directory.filePath(QStringLiteral("input.disp"));

    SFileWorld() { Prompt::Install(&prompt); }
};

SFileWorld &World()
{
    static SFileWorld *world = new SFileWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SFileWorld &files = World();
    const qint64 viewer = SPlot3DFuzzWorld::kViewer;
    {
        QFile file(files.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    files.world.simulation->LoadDisplayFile(files.path, viewer);
    files.prompt.ClearTranscript();
    files.world.simulation->ReadDisplayState(files.world.start, viewer, 1.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
