// LIBS: vorna_solution
// The 3-D static pressure formula over 8 million nodes held in memory: the
// block evaluator on 1, 2, 4 and 8 threads (one evaluator per thread over a
// contiguous share of the nodes) and, for scale, the single-node instance.
// bench/compare_formula_numpy.py runs numpy and VTK on the same data.
//
// VORNA_FORMULA_BENCH_DATA names a raw file of five little-endian double
// arrays R, RU, RV, RW, RE of equal length; without it the data are made here.

#include "solution/formula/fieldexpr.h"
#include "solution/formula/fieldexprblock.h"
#include "solution/formula/fieldexprinstance.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times one compiled pressure formula over shared node arrays. The text is compiled against a
// small name table, and the positions in that table are then the only link between the formula and
// the data, so table, enum and array order must agree. The node data are made once and reused by
// both benchmarks, which write their results to the same pressure array. At node 0 of the made
// data R = 1, RU = 0.9, RV = 0, RW = 0.05 and RE = 2, so the formula gives 0.4 * (2 - 0.40625) =
// 0.6375.
const char *const kPressure = "(<gamma> - 1) * (<RE> - 0.5 * (<RU> * <RU> + <RV> * <RV> + <RW> * <RW>) / <R>)";

class CPressureNames : public IFieldExprNames
{
public:
    int GetCount() const override { return m_names.size(); }
    // The position in the list becomes the variable's index; an unknown name gives -1, as indexOf
    // does.
    int Resolve(const QString &name, int &shape) const override
    {
        shape = FIELD_EXPR_SCALAR;
        return m_names.indexOf(name);
    }

private:
    // The order must match the enum below, since values are bound by those indices.
    const QStringList m_names = {QStringLiteral("gamma"), QStringLiteral("R"), QStringLiteral("RU"),
                                 QStringLiteral("RV"), QStringLiteral("RW"), QStringLiteral("RE")};
};

// Name indices of CPressureNames.
enum { kGamma, kR, kRU, kRV, kRW, kRE, kArrays = 5 };

struct SFlowData
{
    qint64 nodes = 0;
    double gamma = 1.4;
    std::vector<double> arrays[kArrays];   // R, RU, RV, RW, RE
    std::vector<double> pressure;

    SFlowData()
    {
        // An unset variable reads as an empty path, which Load refuses, so Make takes over.
        if (!Load(qEnvironmentVariable("VORNA_FORMULA_BENCH_DATA")))
            Make(8000000);
        pressure.assign(size_t(nodes), 0.0);
    }

    bool Load(const QString &path)
    {
        QFile file(path);
        // Five arrays of 8-byte doubles make 40 bytes a node; a file of 320,000,000 bytes holds
        // 8,000,000 nodes.
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() % (8 * kArrays) != 0)
            return false;
        nodes = file.size() / (8 * kArrays);
        for (std::vector<double> &a : arrays) {
            a.resize(size_t(nodes));
            const qint64 bytes = nodes * 8;
            // A short read may leave some arrays filled; Make then resets the count and rewrites
            // them all.
            if (file.read(reinterpret_cast<char *>(a.data()), bytes) != bytes)
                return false;
        }
        return true;
    }

    void Make(qint64 count)
    {
        nodes = count;
        for (std::vector<double> &a : arrays)
            a.resize(size_t(nodes));
        for (qint64 n = 0; n < nodes; ++n) {
            const double t = double(n) * 1e-5;
            // Stays within 0.9 and 1.1, so the formula never divides by zero.
            const double r = 1.0 + 0.1 * std::sin(t);
            arrays[0][size_t(n)] = r;
            arrays[1][size_t(n)] = r * (0.8 + 0.1 * std::cos(3 * t));
            arrays[2][size_t(n)] = r * 0.1 * std::sin(5 * t);
            arrays[3][size_t(n)] = r * 0.05 * std::cos(7 * t);
            arrays[4][size_t(n)] = 2.0 + 0.2 * std::sin(2 * t);
        }
    }
};

SFlowData &Data()
{
    // Built on the first call, before the timed loop, and kept for later runs.
    static SFlowData data;
    return data;
}

std::shared_ptr<CFieldExpr> PressureFormula()
{
    CPressureNames names;
    auto expr = std::make_shared<CFieldExpr>();
    expr->Compile(QString::fromLatin1(kPressure), &names);
    return expr;
}

void Bind(CFieldExprBlock &block, SFlowData &data)
{
    block.BindVariable(kGamma, 0, &data.gamma, 0);
    // Array 0 goes to index 1 (R) and array 4 to index 5 (RE).
    for (int a = 0; a < kArrays; ++a)
        block.BindVariable(kR + a, 0, data.arrays[a].data());
}

void BM_PressureBlock(benchmark::State &state)
{
    SFlowData &data = Data();
    const int threads = int(state.range(0));
    const std::shared_ptr<CFieldExpr> formula = PressureFormula();
    if (!formula->IsCompiled()) {
        state.SkipWithError("the pressure formula does not compile");
        return;
    }
    std::vector<CFieldExprBlock> blocks(static_cast<size_t>(threads));
    for (CFieldExprBlock &block : blocks) {
        block.Assign(formula);
        Bind(block, data);
    }
    // Rounded up so that no node is left over: 10 nodes on 4 threads give shares of 3, 3, 3 and 1.
    const qint64 share = (data.nodes + threads - 1) / threads;
    auto work = [&](int t) {
        const qint64 first = t * share;
        const qint64 count = std::min(share, data.nodes - first);
        // With few nodes a late share can be empty or negative: 5 nodes on 4 threads put the last
        // start at 6. The output ranges don't overlap, so the threads need no lock.
        if (count > 0)
            blocks[size_t(t)].EvaluateScalars(nullptr, first, count, data.pressure.data() + first);
    };
    for (auto _ : state) {
        std::vector<std::thread> pool;
        // The calling thread takes share 0, so one thread means no extra thread at all.
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work, t);
        work(0);
        // Destroying a thread that is still joinable would end the program.
        for (std::thread &thread : pool)
            thread.join();
        benchmark::DoNotOptimize(data.pressure.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * data.nodes);
    double sum = 0.0;
    // Summed serially in node order, so the sum's own rounding doesn't depend on the thread count.
    for (double p : data.pressure)
        sum += p;
    state.counters["nodes"] = double(data.nodes);
    state.counters["checksum"] = sum;
}
// Wall time, because the main thread's CPU time would miss the work of the others.
BENCHMARK(BM_PressureBlock)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// One dispatch per instruction per node, for comparison.
void BM_PressureEachNode(benchmark::State &state)
{
    SFlowData &data = Data();
    SFieldExprInstance instance;
    instance.Assign(PressureFormula());
    double *registers = instance.Registers();
    for (auto _ : state) {
        for (qint64 n = 0; n < data.nodes; ++n) {
            // Variable v sits at register 3 * v: gamma at 0, RE at 15.
            registers[3 * kGamma] = data.gamma;
            for (int a = 0; a < kArrays; ++a)
                registers[3 * (kR + a)] = data.arrays[a][size_t(n)];
            data.pressure[size_t(n)] = instance.EvaluateScalar(nullptr, n);
        }
        benchmark::DoNotOptimize(data.pressure.data());
    }
    state.SetItemsProcessed(state.iterations() * data.nodes);
}
BENCHMARK(BM_PressureEachNode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
