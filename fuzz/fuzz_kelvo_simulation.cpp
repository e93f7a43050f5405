// libFuzzer target for a Kelvo simulation's bytes, as simulation files and
// undo snapshots hold them: the input is loaded into a simulation shown in a
// viewer (zones, a phantom and a forcing between the zones), and what loads
// writes its input file. Bytes that do not load leave the simulation as it
// was; what loaded is replaced by the starting bytes again.

#include "kelvodisplayfuzzworld.h"

#include <QEvent>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
struct SKelvoSimulationFuzzRun
{
    SKelvoDisplayFuzzWorld world;
    QTemporaryDir directory;
    QByteArray start = world.simulation->Save();
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static auto *run = new SKelvoSimulationFuzzRun;
    CKelvoSimulation &simulation = *run->world.simulation;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QByteArray before = simulation.Save();
    if (!simulation.Load(bytes, 1.0)) {
        if (simulation.Save() != before)
            std::abort();
    } else {
        simulation.ExportInputFile(run->directory.filePath(QStringLiteral("input_file")), 0, {}, true, false);
        if (!simulation.Load(run->start, 1.0))
            std::abort();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
