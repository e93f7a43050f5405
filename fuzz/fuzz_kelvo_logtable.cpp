// libFuzzer target for the tables a Kelvo run appends to its log files and
// for the output section of its echo: the input is written to a file and
// loaded by a log item, then read as the echo whose output and log
// declarations are turned into entries and log items. Whatever the bytes,
// every row has a cell per column and a text for every value.

#include "core/prompt.h"
#include "modules/kelvo/items/kelvologitem.h"
#include "modules/kelvo/kelvosimulation.h"

#include "kelvofilefuzzworld.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
SKelvoFileFuzzWorld &World()
{
    static auto *world = new SKelvoFileFuzzWorld(QStringLiteral("forces.log"));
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
    CLogItem item;
    item.SetString(QStringLiteral("FileName"), world.path, QString());
    if (item.LoadFile()) {
        const int columns = item.GetLogColumnNames().size();
        const QList<QStringList> rows = item.GetLogRows();
        const QVector<QVector<double>> values = item.GetLogColumnValues();
        if (rows.size() != values.size() || rows.size() != item.GetLogRowCount())
            std::abort();
        for (int n = 0; n < rows.size(); ++n) {
            if (rows.at(n).size() != columns || values.at(n).size() != columns)
                std::abort();
        }
    } else if (item.GetLogRowCount() != 0 || !item.GetLogColumnNames().isEmpty()) {
        std::abort();
    }

    CTestKelvoSimulation simulation;
    simulation.ReadGlobalLog(world.path);
    for (const SOutputEntry &entry : simulation.ReadOutputEntries()) {
        if (entry.zoneNames.size() != entry.start.size() || entry.start.size() != entry.end.size())
            std::abort();
    }
    std::vector<std::unique_ptr<CLogItem>> logs;
    simulation.ReadLogItems(world.directory.path(), logs);
    for (const std::unique_ptr<CLogItem> &log : logs) {
        if (!log->GetLogFileName().startsWith(world.directory.path() + QLatin1Char('/')) ||
            log->GetLogFileName().contains(QLatin1String("..")) ||
            log->GetSubjectIds().size() != log->GetSubjectParameters().size())
            std::abort();
    }
    world.prompt.ClearTranscript();
    return 0;
}
