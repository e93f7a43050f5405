// LIBS: vorna_analysis
// The filtering step of a data filter over a million samples: a kept-sample
// list, two range filters (with unset and NaN values among the column
// values), the counts, the remaining and selected flags and the list of
// samples whose remaining flag changed. Each round starts from the same
// flags. bench/compare_datafilter_numpy.py does the same masks and counts
// with numpy in the same run.
//
// VORNA_DATAFILTER_BENCH_DATA names the raw file the script writes
// (little-endian): qint64 samples N, qint64 kept count K, N doubles of column
// A, N doubles of column B, K qint64 kept samples, N bytes of selected flags,
// N bytes of remaining flags. Without it the data are made here.

#include "analysis/filters/datafilter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// Ranges of the two filtered columns; the script uses the same.
const QPointF kRangeA(-0.5, 0.8);
const QPointF kRangeB(0.1, 2.0);

struct SFilterBenchData
{
    QVector<double> columnA;
    QVector<double> columnB;
    QVector<qint64> kept;
    QVector<bool> selected;
    QVector<bool> remaining;

    SFilterBenchData()
    {
        if (!Load(qEnvironmentVariable("VORNA_DATAFILTER_BENCH_DATA")))
            Make(1000000);
    }

    bool Load(const QString &path)
    {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 16)
            return false;
        const qint64 n = qFromLittleEndian<qint64>(bytes.constData());
        const qint64 k = qFromLittleEndian<qint64>(bytes.constData() + 8);
        if (n < 0 || k < 0 || bytes.size() != 16 + n * 16 + k * 8 + n * 2)
            return false;
        const char *at = bytes.constData() + 16;
        const auto doubles = [&at, n](QVector<double> &out) {
            out.resize(int(n));
            for (qint64 i = 0; i < n; ++i, at += 8) {
                const quint64 bits = qFromLittleEndian<quint64>(at);
                std::memcpy(&out[int(i)], &bits, 8);
            }
        };
        doubles(columnA);
        doubles(columnB);
        kept.resize(int(k));
        for (qint64 i = 0; i < k; ++i, at += 8)
            kept[int(i)] = qFromLittleEndian<qint64>(at);
        const auto flags = [&at, n](QVector<bool> &out) {
            out.resize(int(n));
            for (qint64 i = 0; i < n; ++i)
                out[int(i)] = *at++ != 0;
        };
        flags(selected);
        flags(remaining);
        return true;
    }

    void Make(int n)
    {
        std::mt19937_64 random(2024);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform(0.0, 2.5);
        columnA.resize(n);
        columnB.resize(n);
        selected.resize(n);
        remaining.resize(n);
        for (int i = 0; i < n; ++i) {
            columnA[i] = i % 97 == 0 ? 999999.0 : normal(random);
            columnB[i] = i % 101 == 0 ? std::numeric_limits<double>::quiet_NaN() : uniform(random);
            selected[i] = random() % 5 == 0;
            remaining[i] = random() % 2 == 0;
            if (random() % 10 < 7)
                kept.append(i);
        }
    }
};

const SFilterBenchData &BenchData()
{
    static const SFilterBenchData data;
    return data;
}

// The two columns, handed out whole without a copy, as a kind that keeps
// its values does.
class CBenchTableFilter : public CDataFilter
{
public:
    CBenchTableFilter() : CDataFilter(DataFilter_Tabular, -1, false) {}

    void Reset(const SFilterBenchData &data)
    {
        SetTotalSamples(data.columnA.size());
        SelectedFlags() = data.selected;
        RemainingFlags() = data.remaining;
        SelectedFlags().detach();
        RemainingFlags().detach();
    }
    void SetKept(const QVector<qint64> &kept) { KeptSamples() = kept; }

    void RecountSamples(qint64 limit, bool notify) override { FilterSamples(limit, notify); }
    QVector<qint64> GetColumnIds() const override { return {0, 1}; }
    QString GetColumnName(qint64 column) const override { return column == 0 ? QStringLiteral("A") : QStringLiteral("B"); }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    QVector<double> GetColumnValuesInRange(qint64 column, const QPoint &range, bool onlyRemaining) const override
    {
        const QVector<double> &all = column == 0 ? BenchData().columnA : BenchData().columnB;
        if (!onlyRemaining && range == QPoint(0, all.size() - 1))
            return all;
        QVector<double> values;
        for (int s = qMax(0, range.x()); s <= range.y() && s < all.size(); ++s) {
            if (!onlyRemaining || IsSampleVisible(s))
                values.append(all.at(s));
        }
        return values;
    }
    double GetValue(qint64 sample, qint64 column) const override
    {
        const QVector<double> &all = column == 0 ? BenchData().columnA : BenchData().columnB;
        return sample >= 0 && sample < all.size() ? all.at(int(sample)) : kDataFilterNoValue;
    }
    QByteArray EncodeColumnId(qint64) const override { return QByteArray(); }
    qint64 DecodeColumnId(const QByteArray &) const override { return -1; }
};

void BM_RecountSamples(benchmark::State &state)
{
    const SFilterBenchData &data = BenchData();
    CBenchTableFilter filter;
    filter.SetKept(data.kept);
    filter.Reset(data);
    filter.SetColumnRange(0, kRangeA);
    filter.SetColumnRange(1, kRangeB);

    qint64 changedCount = 0;
    double changedSum = 0.0;
    QObject::connect(&filter, QOverload<qint64, const QVector<qint64> &>::of(&CDataFilter::SignalSampleVisibleChanged),
                     [&](qint64, const QVector<qint64> &changed) {
                         changedCount = changed.size();
                         changedSum = 0.0;
                         for (qint64 s : changed)
                             changedSum += double(s);
                     });
    for (auto _ : state) {
        state.PauseTiming();
        filter.Reset(data);
        changedCount = 0;
        state.ResumeTiming();
        filter.RecountSamples(-1, true);
        benchmark::DoNotOptimize(filter.GetTotalSamples());
    }
    qint64 selectedRemaining = 0;
    for (int s = 0; s < data.selected.size(); ++s)
        selectedRemaining += filter.IsSampleSelected(s) ? 1 : 0;
    state.counters["samples"] = double(data.columnA.size());
    state.counters["remaining"] = double(filter.GetPropertyInt(QStringLiteral("RemainingSamples"), -1));
    state.counters["selected"] = double(filter.GetPropertyInt(QStringLiteral("SelectedSamples"), -1));
    state.counters["selected_flags"] = double(selectedRemaining);
    state.counters["changed"] = double(changedCount);
    state.counters["changed_sum"] = changedSum;
    state.SetItemsProcessed(state.iterations() * data.columnA.size());
}
BENCHMARK(BM_RecountSamples)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
