// LIBS: vorna_ui vorna_analysis
// The custom table with one source of 10^4, 10^5 and 10^6 samples × 6
// columns: filling the block, selecting every row (the filter hears of it),
// sorting by a column and removing the block. Each has an anchor: the same
// work in this program by a QTableView over a QStandardItemModel holding the
// same numbers. The resident memory after a fill is reported as "rss_kb".

#include "../tests/analysis/analyzeitemdoubles.h"
#include "../tests/analysis/datafilterdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "analysis/tableitem.h"
#include "benchmemory.h"
#include "ui/analysis/tableitemwidget.h"
#include "ui/widgets/tablewidget.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kColumns = 6;

double CellValue(int sample, int column)
{
    // Whole numbers in one column, fractions in the others, out of order.
    const int scrambled = int((qint64(sample) * 7919) % 1000003);
    return column == 0 ? double(scrambled) : scrambled / double(column + 2);
}

struct STable
{
    explicit STable(int samples)
    {
        filters = std::make_unique<CDataFilterManager>();
        items = std::make_unique<CAnalyzeItemManager>(filters.get());
        RegisterTableItemWidgetMakers();
        auto *filter = new CTableDataFilter(1, DataFilter_Tabular, true);
        QVector<qint64> ids;
        for (int c = 0; c < kColumns; ++c) {
            QVector<double> values(samples);
            for (int s = 0; s < samples; ++s)
                values[s] = CellValue(s, c);
            filter->AddColumn(10 + c, QStringLiteral("c%1").arg(c), values);
            ids.append(10 + c);
        }
        filter->SetTable(samples);
        item = new CTableItem(true);
        widget = qobject_cast<CTableItemWidget *>(item->GetWidget(0));
        item->InitializeWidget(0);
        // Shown, as a table in a pane is: a hidden one measures every row
        // when fitting its columns.
        widget->resize(800, 600);
        widget->show();
        CDataSource source(-1, filter->GetId());
        source.SetIdList(ids, 0);
        item->AddDataSource(source);
    }
    ~STable()
    {
        items.reset();
        FlushDeferredDeletes();
        filters.reset();
        SetAnalyzeItemWidgetMaker(AnalyzeItem_CustomTable, AnalyzeItemWidgetMaker());
    }

    CCountingKeySource keys;
    std::unique_ptr<CDataFilterManager> filters;
    std::unique_ptr<CAnalyzeItemManager> items;
    CTableItem *item = nullptr;
    CTableItemWidget *widget = nullptr;
};

struct SAnchor
{
    // A row at a time, as the model's users fill it: setting single cells
    // of an attached model announces a layout change per cell, and every
    // view over it then walks all of its rows, so that fill grows with the
    // square of the rows.
    void Fill(int samples)
    {
        model.setRowCount(0);
        model.setColumnCount(kColumns + 1);
        QList<QStandardItem *> row;
        for (int s = 0; s < samples; ++s) {
            row.clear();
            row.append(new QStandardItem(QString(QChar(0x25CF))));
            for (int c = 0; c < kColumns; ++c) {
                const double value = CellValue(s, c);
                auto *cell = new QStandardItem(QString::number(value, 'G', 5));
                cell->setData(value, Qt::UserRole);
                row.append(cell);
            }
            model.appendRow(row);
        }
    }

    SAnchor()
    {
        model.setSortRole(Qt::UserRole);
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.resize(800, 600);
        view.show();
    }

    QStandardItemModel model;
    QTableView view;
};

void Report(benchmark::State &state)
{
    state.counters["rss_kb"] = double(StatusKb("VmRSS:"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TableFill(benchmark::State &state)
{
    STable table(int(state.range(0)));
    for (auto _ : state)
        table.widget->FillRows(0);
    Report(state);
}

void BM_AnchorFill(benchmark::State &state)
{
    SAnchor anchor;
    for (auto _ : state)
        anchor.Fill(int(state.range(0)));
    Report(state);
}

void BM_TableSelectAll(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    bool all = false;
    for (auto _ : state) {
        all = !all;
        if (all)
            view->selectAll();
        else
            view->clearSelection();
    }
    Report(state);
}

void BM_AnchorSelectAll(benchmark::State &state)
{
    SAnchor anchor;
    anchor.Fill(int(state.range(0)));
    bool all = false;
    for (auto _ : state) {
        all = !all;
        if (all)
            anchor.view.selectAll();
        else
            anchor.view.clearSelection();
    }
    Report(state);
}

void BM_TableSort(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    int i = 0;
    for (auto _ : state)
        view->sortItems(1 + (i++ % 2), Qt::AscendingOrder);
    Report(state);
}

void BM_AnchorSort(benchmark::State &state)
{
    SAnchor anchor;
    anchor.Fill(int(state.range(0)));
    int i = 0;
    for (auto _ : state)
        anchor.model.sort(1 + (i++ % 2), Qt::AscendingOrder);
    Report(state);
}

void BM_TableRemove(benchmark::State &state)
{
    STable table(int(state.range(0)));
    CTableWidget *view = table.widget->GetTable();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table.widget->FillRows(0);
        view->sortItems(1 + (i++ % 2), Qt::AscendingOrder);
        state.ResumeTiming();
        table.widget->RemoveRows(0);
    }
    Report(state);
}

void BM_AnchorRemove(benchmark::State &state)
{
    SAnchor anchor;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        anchor.Fill(int(state.range(0)));
        anchor.model.sort(1 + (i++ % 2), Qt::AscendingOrder);
        state.ResumeTiming();
        anchor.model.removeRows(0, anchor.model.rowCount());
    }
    Report(state);
}
} // namespace

BENCHMARK(BM_TableFill)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnchorFill)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TableSelectAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorSelectAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSort)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnchorSort)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TableRemove)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnchorRemove)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
