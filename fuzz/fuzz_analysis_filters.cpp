// Fuzzes the restore of every data filter from a saved array, as simulation
// and restart files hand it over: an array that is refused leaves the
// manager as it was; one that loads saves and loads again. The same input
// goes to a tabular filter's own bytes and to the portable column forms. One
// simulation is open with a log item, so tabular records can be made again.

#include "fuzz_core_checks.h"
#include "../tests/analysis/logitemdoubles.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/tabulardatafilter.h"
#include "analysis/filters/variablecolumn.h"

#include <QCoreApplication>

namespace
{
using FuzzCore::Require;

const qint64 kFuzzViewer = 1;
const qint64 kFuzzItem = 4;

bool Load(CDataFilterManager &manager, const QByteArray &bytes)
{
    return manager.LoadDataFilters(bytes, {kFuzzViewer}, {kFuzzViewer}, 1.7);
}

struct SWorld
{
    SWorld()
    {
        wing.AddLog(kFuzzItem, QStringLiteral("Convergence"));
        auto *filter = new CTabularDataFilter(kFuzzViewer, wing.id, kFuzzItem);
        filter->SetColumnRange(1, QPointF(0.0, 1.0));
        start = manager.SaveDataFilters();
        Restart();
        startSaved = manager.SaveDataFilters();
        filterStartSaved = manager.GetDataFilters().first()->Save();
    }

    // Back to the one tabular filter. A refused array changes nothing (the
    // inputs check that it saves as before), so only an accepted one makes
    // the next restart load again.
    void Restart()
    {
        if (atStart)
            return;
        Require(Load(manager, start) && manager.GetDataFilters().size() == 1);
        atStart = true;
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CDataFilterManager manager;
    COpenLogSimulation wing{QStringLiteral("Wing"), "wing run", kFuzzViewer};
    // The array of the one tabular filter every input starts from.
    QByteArray start;
    // What the manager and its filter save once restarted, made once: a
    // restart that does not get back there fails the checks too.
    QByteArray startSaved;
    QByteArray filterStartSaved;
    bool atStart = false;
};

SWorld &World()
{
    static SWorld *world = new SWorld;
    return *world;
}

// Ids are given in ascending order and never twice.
bool IdsAscend(const CDataFilterManager &manager)
{
    const QVector<CDataFilter *> &filters = manager.GetDataFilters();
    for (int i = 1; i < filters.size(); ++i) {
        if (filters.at(i - 1)->GetId() >= filters.at(i)->GetId())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);
    SWorld &world = World();
    CDataFilterManager &manager = world.manager;
    world.Restart();

    if (!Load(manager, bytes)) {
        Require(manager.SaveDataFilters() == world.startSaved);
    } else {
        world.atStart = false;
        Require(IdsAscend(manager));
        const int count = manager.GetDataFilters().size();
        const QByteArray saved = manager.SaveDataFilters();
        Require(Load(manager, saved));
        Require(manager.GetDataFilters().size() <= count && IdsAscend(manager));
    }

    world.Restart();
    CDataFilter *filter = manager.GetDataFilters().first();
    if (!filter->Load(bytes, 1.7))
        Require(filter->Save() == world.filterStartSaved);
    else
        world.atStart = false;
    filter->DecodeColumnId(bytes);
    DecodeVariableColumnId(bytes);
    return 0;
}
