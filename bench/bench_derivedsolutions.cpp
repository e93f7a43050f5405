// LIBS: vorna_solution
// Derived solutions over an 8 M-node curvilinear case, read as a view reads
// them. Q through the whole chain: the velocity components are registered
// file variables with stored solutions, the grid comes from the grid
// manager, the velocity-gradient field is computed afresh by the gradient
// field cache and the Q-criterion solution is read at every node (1 and 8
// threads). Pressure: a formula variable over the five conserved variables,
// read through its derived solution at every node on one thread.
// bench/compare_derived_vtk.py runs VTK's vtkGradientFilter and
// vtkArrayCalculator on the same data.
//
// VORNA_DERIVED_BENCH_CASE names a folder holding NAME.xyz and NAME.q as
// the benchmark case generator writes them (multi-block, double precision,
// 4-byte record markers). Without it four blocks of 128 x 129 x 121 nodes
// are made here and their grid written to a temporary file.

#include "core/services/memorymanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "solution/derivedsolutions.h"
#include "solution/gradient/gradientfieldcache.h"
#include "core/parallelranges.h"
#include "solution/solutionmanager.h"
#include "solution/storedsolution.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/gradientscalarvariable.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const qint64 kSimulation = 1;
const char *const kConserved[5] = {"R", "RU", "RV", "RW", "RE"};
const char *const kVelocity[3] = {"U", "V", "W"};
const char kPressure[] = "(1.4 - 1) * (<RE> - 0.5 * (<RU> * <RU> + <RV> * <RV> + <RW> * <RW>) / <R>)";

using StoredPtr = std::unique_ptr<CSolutionDoublePrecision>;

struct SBlock
{
    IVector3D dims;
    // R, RU, RV, RW, RE and the velocity U, V, W.
    StoredPtr conserved[5];
    StoredPtr velocity[3];
    qint64 Count() const { return qint64(dims.x) * dims.y * dims.z; }
};

struct SCase
{
    QTemporaryDir temporary;
    QString gridFile;
    std::vector<SBlock> blocks;
    QString error;
    qint64 velocityIds[3] = {-1, -1, -1};
    qint64 conservedIds[5] = {-1, -1, -1, -1, -1};
    IVariable *q = nullptr;
    IVariable *pressure = nullptr;
    // Grids held loaded so that no run reads the grid file.
    std::vector<IGrid *> grids;

    qint64 NodeCount() const
    {
        qint64 nodes = 0;
        for (const SBlock &block : blocks)
            nodes += block.Count();
        return nodes;
    }
};

// A stored solution of the block's shape, pinned in memory (it has no
// reader to load it again).
StoredPtr MakeStored(const IVector3D &dims, const QString &name)
{
    auto solution = std::make_unique<CSolutionDoublePrecision>();
    solution->Init(name, 0, 0, dims, IVector3D(1, 1, 1));
    if (!solution->Allocate(qint64(dims.x) * dims.y * dims.z))
        return nullptr;
    CMemoryManager::Instance()->AcquireItem(static_cast<CSolutionMemoryItem &>(*solution).GetId());
    return solution;
}

bool AllocateBlock(SBlock &block)
{
    for (int v = 0; v < 5; ++v)
        if (!(block.conserved[v] = MakeStored(block.dims, QString::fromLatin1(kConserved[v]))))
            return false;
    for (int c = 0; c < 3; ++c)
        if (!(block.velocity[c] = MakeStored(block.dims, QString::fromLatin1(kVelocity[c]))))
            return false;
    return true;
}

void FillVelocity(SBlock &block)
{
    const double *r = block.conserved[0]->GetDoubleData();
    for (int c = 0; c < 3; ++c) {
        const double *momentum = block.conserved[1 + c]->GetDoubleData();
        double *out = block.velocity[c]->GetDoubleData();
        for (qint64 n = 0; n < block.Count(); ++n)
            out[n] = momentum[n] / r[n];
    }
}

// Writes one Fortran record with 4-byte markers.
bool WriteRecord(QFile &file, const std::vector<const char *> &parts, const std::vector<qint64> &sizes)
{
    qint64 total = 0;
    for (qint64 size : sizes)
        total += size;
    const qint32 marker = qint32(total);
    bool ok = file.write(reinterpret_cast<const char *>(&marker), 4) == 4;
    for (size_t p = 0; p < parts.size(); ++p)
        ok = ok && file.write(parts[p], sizes[p]) == sizes[p];
    return ok && file.write(reinterpret_cast<const char *>(&marker), 4) == 4;
}

// The recipe of bench_gradient: an O-grid slice of a swept cylinder with a
// vortex-like flow; the grid goes to a multi-block PLOT3D file.
bool MakeCase(SCase &data)
{
    if (!data.temporary.isValid())
        return false;
    data.gridFile = data.temporary.filePath(QStringLiteral("case.xyz"));
    QFile file(data.gridFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int blockCount = 4;
    const qint32 ni = 128, nj = 129, nk = 121;
    std::vector<qint32> dims;
    for (int b = 0; b < blockCount; ++b)
        dims.insert(dims.end(), {ni, nj, nk});
    bool ok = WriteRecord(file, {reinterpret_cast<const char *>(&blockCount)}, {4})
              && WriteRecord(file, {reinterpret_cast<const char *>(dims.data())}, {qint64(dims.size()) * 4});
    data.blocks.resize(blockCount);
    for (int b = 0; b < blockCount && ok; ++b) {
        SBlock &block = data.blocks[size_t(b)];
        block.dims = IVector3D(ni, nj, nk);
        if (!AllocateBlock(block))
            return false;
        std::vector<double> xyz[3];
        for (auto &axis : xyz)
            axis.resize(size_t(block.Count()));
        double *values[5];
        for (int v = 0; v < 5; ++v)
            values[v] = block.conserved[v]->GetDoubleData();
        size_t n = 0;
        for (qint64 k = 0; k < nk; ++k)
            for (qint64 j = 0; j < nj; ++j)
                for (qint64 i = 0; i < ni; ++i, ++n) {
                    const double r = 0.5 + 14.5 * (std::exp(4.0 * i / 127.0) - 1) / (std::exp(4.0) - 1);
                    const double theta = (double(b) + double(j) / 128.0) * M_PI / 2;
                    const double z = 4.0 * k / 120.0 + 0.05 * std::sin(theta) * r / 15;
                    xyz[0][n] = r * std::cos(theta) + 0.1 * z, xyz[1][n] = r * std::sin(theta), xyz[2][n] = z;
                    const double rho = 1 - 0.1 / (1 + r * r);
                    const double u = 1 - 0.25 * std::cos(2 * theta) / (r * r);
                    const double v = -0.25 * std::sin(2 * theta) / (r * r) + 0.01 * z;
                    const double w = 0.02 * std::sin(theta + z);
                    const double p = std::pow(rho, 1.4) / 1.4;
                    values[0][n] = rho, values[1][n] = rho * u, values[2][n] = rho * v, values[3][n] = rho * w;
                    values[4][n] = p / 0.4 + 0.5 * rho * (u * u + v * v + w * w);
                }
        const qint64 bytes = block.Count() * 8;
        ok = WriteRecord(file,
                         {reinterpret_cast<const char *>(xyz[0].data()), reinterpret_cast<const char *>(xyz[1].data()),
                          reinterpret_cast<const char *>(xyz[2].data())},
                         {bytes, bytes, bytes});
        FillVelocity(block);
    }
    return ok && file.flush();
}

// The payload of the next record, checked against the size expected.
bool ReadRecord(QFile &file, char *out, qint64 expected)
{
    qint32 head = 0, tail = 0;
    if (file.read(reinterpret_cast<char *>(&head), 4) != 4 || head != expected)
        return false;
    return file.read(out, expected) == expected && file.read(reinterpret_cast<char *>(&tail), 4) == 4 && tail == head;
}

// The Q file of the case: block count, dimensions, then per block the
// free-stream record and the five conserved variables.
bool ReadCase(SCase &data, const QString &folder)
{
    const QDir dir(folder);
    const QStringList grids = dir.entryList({QStringLiteral("*.xyz")}, QDir::Files, QDir::Name);
    if (grids.isEmpty()) {
        data.error = QStringLiteral("no .xyz file in ") + folder;
        return false;
    }
    data.gridFile = dir.filePath(grids.first());
    QFile file(dir.filePath(grids.first().chopped(4) + QStringLiteral(".q")));
    if (!file.open(QIODevice::ReadOnly)) {
        data.error = QStringLiteral("cannot open ") + file.fileName();
        return false;
    }
    qint32 blockCount = 0;
    if (!ReadRecord(file, reinterpret_cast<char *>(&blockCount), 4) || blockCount < 1 || blockCount > 10000)
        return false;
    std::vector<qint32> dims(size_t(blockCount) * 3);
    if (!ReadRecord(file, reinterpret_cast<char *>(dims.data()), qint64(dims.size()) * 4))
        return false;
    data.blocks.resize(size_t(blockCount));
    for (qint32 b = 0; b < blockCount; ++b) {
        SBlock &block = data.blocks[size_t(b)];
        block.dims = IVector3D(dims[size_t(3 * b)], dims[size_t(3 * b + 1)], dims[size_t(3 * b + 2)]);
        if (block.dims.x < 1 || block.dims.y < 1 || block.dims.z < 1 || block.Count() * 40 > file.size())
            return false;
        double freestream[4];
        if (!ReadRecord(file, reinterpret_cast<char *>(freestream), 32) || !AllocateBlock(block))
            return false;
        qint32 head = 0, tail = 0;
        const qint64 bytes = block.Count() * 8;
        if (file.read(reinterpret_cast<char *>(&head), 4) != 4 || head != 5 * bytes)
            return false;
        for (auto &variable : block.conserved)
            if (file.read(reinterpret_cast<char *>(variable->GetDoubleData()), bytes) != bytes)
                return false;
        if (file.read(reinterpret_cast<char *>(&tail), 4) != 4 || tail != head)
            return false;
        FillVelocity(block);
    }
    return true;
}

// Registers the variables and grids and installs the gradient inputs'
// lookup, as the solution registry would.
bool Register(SCase &data)
{
    for (int c = 0; c < 3; ++c) {
        auto *variable = new IVariable(kSimulation, true);
        variable->SetName(QString::fromLatin1(kVelocity[c]));
        data.velocityIds[c] = variable->GetId();
    }
    VariableIdList offered;
    for (int v = 0; v < 5; ++v) {
        auto *variable = new IVariable(kSimulation, true);
        variable->SetName(QString::fromLatin1(kConserved[v]));
        data.conservedIds[v] = variable->GetId();
        offered.append(variable->GetId());
    }
    data.q = new CGradientScalarVariable(kSimulation, 0, data.velocityIds[0], data.velocityIds[1],
                                         data.velocityIds[2], true);
    auto *pressure = new CExpressionVariable(kSimulation, true);
    pressure->SetName(QStringLiteral("P"));
    pressure->SetOfferedVariableIds(offered);
    pressure->Compile(QString::fromLatin1(kPressure), false, false);
    if (!pressure->IsValid()) {
        data.error = QStringLiteral("the pressure formula does not compile");
        return false;
    }
    data.pressure = pressure;

    for (size_t b = 0; b < data.blocks.size(); ++b) {
        const qint64 item = qint64(b) + 1;
        if (CGridManager::Instance()->AddStructuredGridFile(kSimulation, item, 0, data.gridFile, qint64(b), 0.0,
                                                            data.blocks[b].dims, IVector3D(1, 1, 1))
            < 0)
            return false;
        IGrid *grid = CGridManager::Instance()->GetGrid(kSimulation, item, -1, 0.0);
        if (grid)
            grid->MakeReady();
        if (!grid || !grid->IsReady()) {
            data.error = QStringLiteral("the grid of block %1 does not load").arg(b);
            return false;
        }
        data.grids.push_back(grid);
    }
    const SCase *owner = &data;
    CGradientFieldCache::Instance()->SetSolutionLookup(
        [owner](qint64 variableId, qint64, qint64 itemId, double, const IVector3D &, const IVector3D &) -> ISolution * {
            if (itemId < 1 || itemId > qint64(owner->blocks.size()))
                return nullptr;
            for (int c = 0; c < 3; ++c)
                if (owner->velocityIds[c] == variableId)
                    return owner->blocks[size_t(itemId - 1)].velocity[c].get();
            return nullptr;
        });
    return true;
}

// The Q-criterion solution of block b: its gradient field is taken from
// the cache, computed there when missing.
ISolution *MakeQ(const SCase &data, size_t b)
{
    SDerivedSolutionRequest request;
    request.variable = data.q;
    request.variableId = data.q->GetId();
    request.simulationId = kSimulation;
    request.itemId = qint64(b) + 1;
    request.time = 0.0;
    for (const auto &component : data.blocks[b].velocity)
        request.inputs.append(component.get());
    return MakeDerivedSolution(request);
}

// One pass of the chain before any run, so that the grids' coordinates are
// read from the file (as they are once a case is shown) outside the timing.
bool WarmUp(SCase &data)
{
    for (size_t b = 0; b < data.blocks.size(); ++b) {
        ISolution *solution = MakeQ(data, b);
        if (!solution) {
            data.error = QStringLiteral("no Q solution for block %1").arg(b);
            return false;
        }
        solution->Dispose();
    }
    CGradientFieldCache::Instance()->Clear();
    return true;
}

SCase &MutableCase()
{
    static SCase data;
    return data;
}

// Hands back the held grids and drops the cached fields before exit.
void ReleaseCase()
{
    CGradientFieldCache::Instance()->Clear();
    for (IGrid *grid : MutableCase().grids)
        grid->Dispose();
    MutableCase().grids.clear();
}

const SCase &Case()
{
    SCase &data = MutableCase();
    static const bool ready = [&data] {
        const char *folder = std::getenv("VORNA_DERIVED_BENCH_CASE");
        const bool made = folder ? ReadCase(data, QString::fromLocal8Bit(folder)) : MakeCase(data);
        if (!made && data.error.isEmpty())
            data.error = QStringLiteral("the case could not be made or read");
        return made && Register(data) && WarmUp(data);
    }();
    if (!ready && data.error.isEmpty())
        data.error = QStringLiteral("the case could not be registered");
    return data;
}

// Sets the thread count of the run; false (and the run skipped) without data.
bool Prepare(benchmark::State &state, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    if (Case().error.isEmpty())
        return true;
    state.SkipWithError(Case().error.toLocal8Bit().constData());
    return false;
}

// Every node's value into out, on the pool's threads when parallel.
void ReadEveryNode(ISolution *solution, qint64 count, double *out, bool parallel)
{
    const auto read = [solution, out](qint64 first, qint64 end) {
        for (qint64 n = first; n < end; ++n)
            out[n] = solution->GetValue(n);
    };
    if (parallel)
        ForEachRange(count, qint64(1) << 15, read);
    else
        read(0, count);
}

// One array of values per block, touched once so that no run pays for
// first-touch page faults of its output.
std::vector<std::vector<double>> OutputArrays(const SCase &data)
{
    std::vector<std::vector<double>> out(data.blocks.size());
    for (size_t b = 0; b < data.blocks.size(); ++b)
        out[b].assign(size_t(data.blocks[b].Count()), 0.0);
    return out;
}

double Mean(const std::vector<std::vector<double>> &values)
{
    double sum = 0.0;
    qint64 count = 0;
    for (const auto &block : values) {
        for (double v : block)
            sum += v;
        count += qint64(block.size());
    }
    return count ? sum / double(count) : 0.0;
}

void BM_QThroughChain(benchmark::State &state)
{
    if (!Prepare(state, int(state.range(0))))
        return;
    const SCase &data = Case();
    std::vector<std::vector<double>> q = OutputArrays(data);
    for (auto _ : state) {
        // Each run computes the gradient fields afresh.
        CGradientFieldCache::Instance()->Clear();
        for (size_t b = 0; b < data.blocks.size(); ++b) {
            const SBlock &block = data.blocks[b];
            ISolution *solution = MakeQ(data, b);
            if (!solution) {
                state.SkipWithError("no Q solution");
                return;
            }
            ReadEveryNode(solution, block.Count(), q[b].data(), true);
            solution->Dispose();
        }
    }
    state.counters["mean"] = Mean(q);
    state.SetItemsProcessed(state.iterations() * data.NodeCount());
}

void BM_PressureThroughSolutionVariable(benchmark::State &state)
{
    if (!Prepare(state, 1))
        return;
    const SCase &data = Case();
    // The inputs in the order the formula takes its values.
    std::vector<int> order;
    for (const SVariableInput &input : data.pressure->GetInputs())
        for (int v = 0; v < 5; ++v)
            if (qint64(input.id) == data.conservedIds[v])
                order.push_back(v);
    std::vector<std::vector<double>> p = OutputArrays(data);
    for (auto _ : state) {
        for (size_t b = 0; b < data.blocks.size(); ++b) {
            const SBlock &block = data.blocks[b];
            SDerivedSolutionRequest request;
            request.variable = data.pressure;
            request.variableId = data.pressure->GetId();
            request.simulationId = kSimulation;
            request.itemId = qint64(b) + 1;
            request.time = 0.0;
            for (int v : order) {
                request.inputs.append(block.conserved[v].get());
                request.inputKeys.append({kSimulation, request.itemId, 0.0});
            }
            ISolution *solution = MakeDerivedSolution(request);
            if (!solution) {
                state.SkipWithError("no pressure solution");
                return;
            }
            ReadEveryNode(solution, block.Count(), p[b].data(), false);
            solution->Dispose();
        }
    }
    state.counters["mean"] = Mean(p);
    state.SetItemsProcessed(state.iterations() * data.NodeCount());
}

} // namespace

BENCHMARK(BM_QThroughChain)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressureThroughSolutionVariable)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseCase();
    return 0;
}
