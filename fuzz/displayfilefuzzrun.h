#pragma once
// What the display-file fuzz targets of a simulation kind share: World (a
// simulation in viewer World::kViewer with the display state it started
// from) beside a scripted prompt that answers the warnings, and one run:
// the input written as a display file and loaded, then the starting display
// read back.

#include "qtjsonparse.h"
#include "core/prompt.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace DisplayFileFuzz
{
template <typename World>
struct TFiles
{
    World world;
    CScriptedPromptService prompt;
    QTemporaryDir directory;
    QString path = directory.filePath(QStringLiteral("input.disp"));

    TFiles() { Prompt::Install(&prompt); }
};

template <typename World>
int RunOneInput(const uint8_t *data, size_t size)
{
    static TFiles<World> *files = new TFiles<World>;
    const qint64 viewer = World::kViewer;
    {
        QFile file(files->path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    files->world.simulation->LoadDisplayFile(files->path, viewer);
    files->prompt.ClearTranscript();
    files->world.simulation->ReadDisplayState(files->world.start, viewer, 1.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
} // namespace DisplayFileFuzz
