// LIBS: vorna_kelvo vorna_ui
// The log dock showing a log item of 15 columns and 10^5 and 10^6 rows: the
// table of the dock (a view over the item's rows) filled by a double-click,
// next to the same rows put into a QTableWidget cell by cell, in the same
// program. Each reports the time per showing and "added_rss_kb", the
// resident memory the showing added to the process.

#include "../tests/modules/kelvo/kelvofixture.h"
#include "benchmemory.h"

#include "core/logtableitem.h"
#include "modules/kelvo/docks/logdatadock.h"
#include "modules/kelvo/items/kelvoitem.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kLogColumns = 15;

QStringList LogBenchNames()
{
    QStringList names;
    for (int c = 0; c < kLogColumns; ++c)
        names.append(QStringLiteral("Column %1").arg(c));
    return names;
}

QList<QStringList> LogBenchRows(int rows)
{
    QList<QStringList> texts;
    texts.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(kLogColumns);
        row.append(QString::number(r + 1));
        for (int c = 1; c < kLogColumns; ++c)
            row.append(QString::number((r % 997) * 1.0e-3 + c, 'g', 6));
        texts.append(row);
    }
    return texts;
}

// A Kelvo log item holding rows made in memory.
class CBenchLogItem : public CLogTableItem
{
public:
    explicit CBenchLogItem(const QList<QStringList> &rows) : m_rows(rows)
    {
        SetKind(CKelvoItem::kLogKind);
        SetSelectableType(CKelvoItem::kLogType);
        SetLogTable(LogBenchNames(), QVector<bool>(kLogColumns, true), {});
    }
    int GetLogRowCount() const override { return m_rows.size(); }
    QList<QStringList> GetLogRows() const override { return m_rows; }

private:
    QList<QStringList> m_rows;
};

// A shown Kelvo simulation with two log items of the same rows, and the dock.
struct SLogBenchScene
{
    explicit SLogBenchScene(int rows) : texts(LogBenchRows(rows))
    {
        auto *simulation = new CTestKelvoSimulation;
        shown = std::make_unique<KelvoFixture::CShown>(simulation, QList<qint64>{1});
        for (qint64 id : {qint64(1), qint64(2)}) {
            simulation->AddTestItem(std::make_unique<CBenchLogItem>(texts), id);
            simulation->GetItem(id, -1)->CreateSelectables(1);
            selectables.append(simulation->GetItem(id, -1)->GetSelectable(1));
        }
        // Shown and laid out once, empty, as the registered dock is: the
        // window's own making is no part of showing rows.
        dock.resize(400, 492);
        dock.show();
        QCoreApplication::processEvents();
    }

    KelvoFixture::CEnvironment environment;
    QList<QStringList> texts;
    std::unique_ptr<KelvoFixture::CShown> shown;
    QList<ISelectable *> selectables;
    CLogDataDock dock;
};

void BM_LogDockShow(benchmark::State &state)
{
    const qint64 before = StatusKb("VmRSS:");
    SLogBenchScene scene(int(state.range(0)));
    const qint64 made = StatusKb("VmRSS:");
    int next = 0;
    for (auto _ : state) {
        scene.dock.SlotSelectableDoubleClicked(scene.selectables.at(next));
        next = 1 - next;
    }
    state.counters["added_rss_kb"] = double(StatusKb("VmRSS:") - made);
    state.counters["rows_rss_kb"] = double(made - before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows, a widget item per cell.
void BM_TableWidgetCells(benchmark::State &state)
{
    const QList<QStringList> texts = LogBenchRows(int(state.range(0)));
    const QStringList names = LogBenchNames();
    QTableWidget table;
    table.resize(400, 492);
    table.show();
    QCoreApplication::processEvents();
    const qint64 made = StatusKb("VmRSS:");
    for (auto _ : state) {
        table.setRowCount(0);
        table.setColumnCount(names.size());
        table.setRowCount(texts.size());
        for (int c = 0; c < names.size(); ++c)
            table.setHorizontalHeaderItem(c, new QTableWidgetItem(names.at(c)));
        for (int r = 0; r < texts.size(); ++r) {
            const QStringList &row = texts.at(r);
            for (int c = 0; c < names.size(); ++c)
                table.setItem(r, c, new QTableWidgetItem(row.value(c)));
        }
        table.resizeColumnsToContents();
    }
    state.counters["added_rss_kb"] = double(StatusKb("VmRSS:") - made);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LogDockShow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableWidgetCells)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
