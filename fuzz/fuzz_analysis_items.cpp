// Fuzzes the restore of every analysis item from a saved array, as
// simulation and restart files hand it over after the filters' array: an
// array that is refused leaves the items as they were; one that loads gives
// distinct ascending ids and saves and loads again. The same input goes to
// one item's own bytes. A tabular filter feeds a table and a chart, and the
// chart has its work table, so records find items, filters and companions.

#include "fuzz_core_checks.h"
#include "../tests/analysis/analyzeitemdoubles.h"
#include "../tests/analysis/logitemdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/filters/tabulardatafilter.h"

#include <QCoreApplication>

namespace
{
using FuzzCore::Require;

const qint64 kFuzzItemViewer = 1;
const qint64 kFuzzLogItem = 4;

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct SItemWorld
{
    SItemWorld()
    {
        RegisterTestKinds(items);
        wing.AddLog(kFuzzLogItem, QStringLiteral("Convergence"));
        auto *filter = new CTabularDataFilter(kFuzzItemViewer, wing.id, kFuzzLogItem);
        CAnalyzeItem *table = items.CreateAnalyzeItem(AnalyzeItem_CustomTable);
        CDataSource rows(table->GetId(), filter->GetId());
        rows.SetIdList({1, 0}, 0);
        table->AddDataSource(rows);
        CAnalyzeItem *chart = items.CreateAnalyzeItem(AnalyzeItem_Custom2D);
        CDataSource curve(chart->GetId(), filter->GetId());
        curve.SetIdList({0, 1}, 0);
        chart->AddDataSource(curve);
        items.GetAnalyzeItem(chart->GetId() + 1)->SyncDataSourcesWith(chart->GetId());
        filterStart = filters.SaveDataFilters();
        itemStart = items.SaveAnalyzeItems();
        LoadStart();
        itemsSaved = items.SaveAnalyzeItems();
        tableSaved = items.GetAnalyzeItems().first()->Save();
    }

    void LoadStart()
    {
        Require(filters.LoadDataFilters(filterStart, {kFuzzItemViewer}, {kFuzzItemViewer}, 1.7));
        Require(items.LoadAnalyzeItems(itemStart, 1.7));
        Settle();
    }

    // Back to the tabular filter and the three items, in their order: an
    // item an input deleted is made again at the end of the list, so then
    // the items are made anew from none, or inputs would depend on the ones
    // before them.
    void Restart()
    {
        // A refused array changes nothing (the inputs check that it saves as
        // before), so only an accepted one makes the next restart load again.
        if (atStart)
            return;
        LoadStart();
        if (items.SaveAnalyzeItems() != itemsSaved) {
            items.DeleteAllAnalyzeItems();
            Settle();
            LoadStart();
            Require(items.SaveAnalyzeItems() == itemsSaved);
        }
        Require(items.GetAnalyzeItems().size() == 3);
        atStart = true;
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    // Keys 1, 2, ... so that the seeds name this world's filter and items.
    CCountingKeySource keys;
    CDataFilterManager filters;
    CAnalyzeItemManager items{&filters};
    COpenLogSimulation wing{QStringLiteral("Wing"), "wing run", kFuzzItemViewer};
    QByteArray filterStart;
    QByteArray itemStart;
    // What the items and the table save once restarted.
    QByteArray itemsSaved;
    QByteArray tableSaved;
    bool atStart = false;
};

SItemWorld &ItemWorld()
{
    static SItemWorld *world = new SItemWorld;
    return *world;
}

bool IdsAscend(const CAnalyzeItemManager &manager)
{
    const QVector<CAnalyzeItem *> &items = manager.GetAnalyzeItems();
    for (int i = 1; i < items.size(); ++i) {
        if (items.at(i - 1)->GetId() >= items.at(i)->GetId())
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);
    SItemWorld &world = ItemWorld();
    CAnalyzeItemManager &items = world.items;
    world.Restart();

    // Restart left the items saving as itemsSaved.
    if (!items.LoadAnalyzeItems(bytes, 1.7)) {
        Require(items.SaveAnalyzeItems() == world.itemsSaved);
    } else {
        world.atStart = false;
        Settle();
        Require(IdsAscend(items));
        const int count = items.GetAnalyzeItems().size();
        const QByteArray saved = items.SaveAnalyzeItems();
        Require(items.LoadAnalyzeItems(saved, 1.7));
        Settle();
        Require(items.GetAnalyzeItems().size() <= count && IdsAscend(items));
    }

    world.Restart();
    CAnalyzeItem *table = items.GetAnalyzeItems().first();
    if (!table->Load(bytes, 1.7))
        Require(table->Save() == world.tableSaved);
    else
        world.atStart = false;
    table->GetDisplayName();
    return 0;
}
