// libFuzzer target for display files of a Kelvo simulation: the input is
// written to a file and loaded, as JSON or as the older binary form, into a
// viewer that shows zones with their faces, a condition, an envelope and an
// index surface, a phantom, a forcing and the post-processing selectables.
// After each input the starting display is read back.

#include "kelvodisplayfuzzworld.h"

#include "core/prompt.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
struct SKelvoFileWorld
{
    SKelvoDisplayFuzzWorld world;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path = directory.filePath(QStringLiteral("input.disp"));

    SKelvoFileWorld() { Prompt::Install(&prompt); }
};

SKelvoFileWorld &World()
{
    static SKelvoFileWorld *world = new SKelvoFileWorld;
    return *world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SKelvoFileWorld &files = World();
    const qint64 viewer = SKelvoDisplayFuzzWorld::kViewer;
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
