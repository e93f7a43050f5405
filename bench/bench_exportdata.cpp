// LIBS: vorna_analysis
// The export of an analysis item's data: one source over a filter of a
// million samples and ten text columns, written as tab-separated text. The
// counters give the text's size and the peak resident memory the export
// added, the goal being at most 2.5 times the text's size (UTF-16 in memory).
// bench/compare_exportdata_csv.py times Python's csv writer on the same texts
// in the same run.

#include "../tests/analysis/analyzeitemdoubles.h"
#include "../tests/analysis/dropdoubles.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/filters/datafiltermanager.h"
#include "benchmemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>

namespace
{
constexpr int kExportSamples = 1000000;
constexpr int kExportColumns = 10;

// The texts the script makes too: sample s of column c is s * (c + 1) / 8
// with up to nine significant digits.
QStringList ExportColumnTexts(int column)
{
    QStringList texts;
    texts.reserve(kExportSamples);
    for (int s = 0; s < kExportSamples; ++s)
        texts.append(QString::number(double(s) * (column + 1) / 8.0, 'g', 9));
    return texts;
}

void BM_ExportData(benchmark::State &state)
{
    CCountingKeySource keys;
    CDataFilterManager filters;
    CAnalyzeItemManager items(&filters);
    RegisterTestKinds(items);
    auto *filter = new CTextColumnsFilter;
    QVector<qint64> ids;
    for (int c = 0; c < kExportColumns; ++c) {
        filter->AddTexts(c, QStringLiteral("c%1").arg(c), ExportColumnTexts(c));
        ids.append(c);
    }
    CAnalyzeItem *table = items.CreateAnalyzeItem(AnalyzeItem_Custom2D);
    table->SetName(QStringLiteral("Bench"));
    CDataSource source(table->GetId(), filter->GetId());
    source.SetIdList(ids, 0);
    table->AddDataSource(source);

    qint64 textBytes = 0;
    qint64 peakKb = 0;
    for (auto _ : state) {
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        const QString text = table->ExportData();
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - before);
        textBytes = qint64(text.size()) * 2;
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["text_mb"] = double(textBytes) / 1048576.0;
    state.counters["peak_added_mb"] = double(peakKb) / 1024.0;
    state.counters["peak_per_text"] = textBytes > 0 ? double(peakKb) * 1024.0 / double(textBytes) : 0.0;
}
} // namespace

BENCHMARK(BM_ExportData)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
