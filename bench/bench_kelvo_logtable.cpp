// LIBS: vorna_kelvo
// Loading a Kelvo log table of 1,000,000 rows and 12 columns into a log
// item, the way the import and the log dock do it. Reports rows per second
// and the peak resident memory the load added. compare_logtable_pandas.py
// reads the same file with pandas' fixed-width reader and the same spans.
//
// VORNA_LOGTABLE_FILE names the file to read; without it one is written to a
// temporary directory first.

#include "benchmemory.h"

#include "modules/kelvo/items/kelvologitem.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

namespace
{
const int kRows = 1000000;
const int kColumns = 12;
// Each column is a run of ten "-", the runs one blank apart, after "# ".
const int kColumnWidth = 10;

void WriteLogTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    QTextStream out(&file);
    out << "#! log bench\n";
    QString titles = QStringLiteral("#");
    QString ruler = QStringLiteral("#");
    for (int column = 0; column < kColumns; ++column) {
        titles += QStringLiteral(" %1").arg(QStringLiteral("col%1").arg(column), -kColumnWidth);
        ruler += QLatin1Char(' ') + QString(kColumnWidth, QLatin1Char('-'));
    }
    out << titles << "\n#\n#\n" << ruler << "\n";
    for (int row = 0; row < kRows; ++row) {
        QString line = QStringLiteral(" ");
        for (int column = 0; column < kColumns; ++column)
            line += QStringLiteral(" %1").arg(double(row) * 0.001 + column, kColumnWidth, 'g', 7);
        out << line << '\n';
    }
}

struct SLogTableFile
{
    SLogTableFile()
    {
        path = qEnvironmentVariable("VORNA_LOGTABLE_FILE");
        if (path.isEmpty()) {
            path = directory.filePath(QStringLiteral("bench.log"));
            WriteLogTable(path);
        }
    }
    QTemporaryDir directory;
    QString path;
};

void BM_LogTableLoad(benchmark::State &state)
{
    static SLogTableFile file;
    double peakMb = 0.0;
    int rows = 0;
    // Freed rows stay with the allocator between rounds, so the peak is
    // taken over the resident size before the first round.
    const qint64 before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        CLogItem item;
        item.SetString(QStringLiteral("FileName"), file.path, QString());
        if (!item.LoadFile())
            std::abort();
        rows = item.GetLogRowCount();
        peakMb = std::max(peakMb, double(StatusKb("VmHWM:") - before) / 1024.0);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows_per_second"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_mb"] = peakMb;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LogTableLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
