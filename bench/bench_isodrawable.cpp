// LIBS: vorna_selectables
// Preparation of an ISO surface drawable with its selectable's real
// extraction: density = 0.99 over four curvilinear blocks of 128 x 129 x 121
// nodes (8 M), a tube of low density running through each block. PLOT3D
// grid and function files are written to a temporary folder and registered
// with the grid, solution and variable managers, as the application does.
//
// BM_ISOPrepare times Prepare with every subject pending and every stage
// due (extraction, geometry with the pick tree, values coloured by density,
// thresholds), drawn shaded. BM_ISOPrepareFormula: the same coloured by a
// formula, the Mach number M[Q] derived from a Q file's conservative
// quantities (through the chain of formulas the application makes), or a
// formula over the density of the written case. BM_ISOContours times the
// contour stage alone over the same surface, with 16 and 512 levels.
// Threads: Qt's global pool limited to 1 and 8. Counters: triangles,
// segments.
//
// VORNA_ISODRAW_CASE_DIR names a folder to write the case into and keep
// (blockN.x, blockN.f for N = 0..3), so that compare_isodrawable_vtk.py can
// hand VTK the same data. VORNA_ISODRAW_BENCH_CASE names a folder holding
// medium.xyz and medium.q as gen_plot3d.py --preset medium writes them,
// read in place of the written case (the ISO surface of its density).

#include "benchheap.h"
#include "core/item.h"
#include "drawables/isosurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "core/services/memoryitem.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/isosurfaceselectable.h"
#include "solution/derivedsolutions.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include "benchsimulation.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
const qint64 kViewer = 9;
const IVector3D kDims(128, 129, 121);
constexpr int kBlocks = 4;
constexpr double kIsoValue = 0.99;

// Block b's node (i, j, k): a sheared, gently bent box, the blocks side by
// side along z.
DVector3D NodeAt(int b, qint64 i, qint64 j, qint64 k)
{
    const double u = double(i - 1) / double(kDims.x - 1);
    const double v = double(j - 1) / double(kDims.y - 1);
    const double w = double(k - 1) / double(kDims.z - 1);
    return DVector3D(u + 0.05 * std::sin(3.0 * v), v + 0.03 * w, double(b) + w + 0.02 * std::sin(4.0 * u));
}

// Low along a tube of radius about 0.12 around the line y = 0.5, z = b + 0.5.
double DensityAt(int b, const DVector3D &p)
{
    const double dy = p.y - 0.5;
    const double dz = p.z - (double(b) + 0.5);
    return 1.0 - 0.02 * std::exp(-(dy * dy + dz * dz) / 0.02);
}

// One block, little-endian double precision with 4-byte record markers: a
// grid (the three coordinates) or a function file of one field.
bool WriteBlockFile(const QString &path, int b, bool function)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CRecordWriter out(file);
    QDataStream &s = out.Stream();
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    const auto record = [&out](qint32 bytes, const std::function<void()> &payload) { out.Record(payload, bytes); };
    record(4, [&] { s << qint32(1); });
    record(function ? 16 : 12, [&] {
        s << qint32(kDims.x) << qint32(kDims.y) << qint32(kDims.z);
        if (function)
            s << qint32(1);
    });
    const int arrays = function ? 1 : 3;
    record(qint32(arrays * kDims.x * kDims.y * kDims.z * 8), [&] {
        for (int a = 0; a < arrays; ++a)
            for (qint64 k = 1; k <= kDims.z; ++k)
                for (qint64 j = 1; j <= kDims.y; ++j)
                    for (qint64 i = 1; i <= kDims.x; ++i) {
                        const DVector3D p = NodeAt(b, i, j, k);
                        s << (function ? DensityAt(b, p) : a == 0 ? p.x : a == 1 ? p.y : p.z);
                    }
    });
    return s.status() == QDataStream::Ok;
}

struct SBenchCase
{
    CFrameDocumentHost host;
    QTemporaryDir temporary;
    QDir dir;
    CDerivedFlowVariables flowVariables;
    qint64 simulationId = -1;
    qint64 densityId = -1;
    qint64 formulaId = -1;
    std::unique_ptr<CISOSurfaceSelectable> selectable;
    // Held for the whole run, so that the managers keep them in memory as a
    // session that shows them does: the timings leave file reading out.
    QVector<IDisposable *> held;
    bool ready = false;

    ~SBenchCase() { DisposeAll(held); }

    SBenchCase()
    {
        DocumentHost::Install(&host);
        const QString medium = qEnvironmentVariable("VORNA_ISODRAW_BENCH_CASE");
        const QString kept = qEnvironmentVariable("VORNA_ISODRAW_CASE_DIR");
        dir = QDir(!medium.isEmpty() ? medium : kept.isEmpty() ? temporary.path() : kept);
        if (!dir.exists() || (medium.isEmpty() && kept.isEmpty() && !temporary.isValid()))
            return;
        auto *simulation = new CBenchSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        // The Q file's conservative quantities, or the written density.
        const QStringList names = !medium.isEmpty() ? QStringList{"R", "RU", "RV", "RW", "RE"}
                                                    : QStringList{"Density"};
        QVector<qint64> ids;
        for (const QString &name : names) {
            auto *variable = new IVariable(simulationId, true);
            variable->SetName(name);
            ids.append(variable->GetId());
        }
        densityId = ids.first();
        for (int b = 0; b < kBlocks; ++b) {
            const qint64 itemId = b + 1;
            QString grid = dir.filePath(QStringLiteral("medium.xyz"));
            QString field = dir.filePath(QStringLiteral("medium.q"));
            qint64 block = b;
            if (medium.isEmpty()) {
                grid = dir.filePath(QStringLiteral("block%1.x").arg(b));
                field = dir.filePath(QStringLiteral("block%1.f").arg(b));
                block = 0;
                if (!WriteBlockFile(grid, b, false) || !WriteBlockFile(field, b, true))
                    return;
            }
            simulation->AddItem(itemId, kDims);
            CGridManager::Instance()->AddStructuredGridFile(simulationId, itemId, 0, grid, block, 0.0, kDims,
                                                            IVector3D(1, 1, 1));
            for (int f = 0; f < ids.size(); ++f)
                CSolutionManager::Instance()->AddSolutionFile(simulationId, itemId, ids[f], field, block, f, 0.0,
                                                              kDims, IVector3D(1, 1, 1), false);
            held << CGridManager::Instance()->GetGrid(simulationId, itemId, -1, 0.0);
            for (const qint64 id : ids)
                held << CSolutionManager::Instance()->GetSolution(id, simulationId, itemId, 0.0, IVector3D(1, 1, 1),
                                                                  IVector3D(32000, 32000, 32000));
        }
        CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
        if (!medium.isEmpty()) {
            DerivedVariableBuilder::Install(&flowVariables);
            simulation->CreateConservativeDerivedVariables(QString());
            formulaId = CVariableManager::Instance()->FindVariable(simulationId, QStringLiteral("M[Q]"),
                                                                   VariableLocation_Vertex);
        } else {
            auto *formula = new CExpressionVariable(simulationId, true);
            formula->SetName(QStringLiteral("g"));
            formula->SetLocation(VariableLocation_Vertex);
            formula->SetOfferedVariableIds(VariableIdList{densityId});
            formula->Compile(QStringLiteral("sqrt(<Density> * <Density> + 1) / (1 + abs(<Density>))"), false, false);
            formulaId = formula->IsValid() ? formula->GetId() : -1;
        }
        selectable = std::make_unique<CISOSurfaceSelectable>(CISOSurfaceSelectable::KIND_MASK, simulationId,
                                                             kViewer, 1, false);
        for (int b = 0; b < kBlocks; ++b)
            selectable->AddSubject(b + 1);
        selectable->SetIsoVariable(densityId);
        selectable->SetIsoValue(kIsoValue);
        CISOSurface *surface = selectable->GetSurfaceDrawable();
        surface->SetScalarVariableId(densityId);
        surface->SetDisplayType(DisplayType_Shaded);
        // Loads the grids and solutions once.
        surface->Prepare();
        ready = surface->Arrays().positions.size() > 0;
    }

    // Every subject pending again, at the same value.
    void MakePending()
    {
        selectable->SetIsoValue(kIsoValue + 1e-9);
        selectable->SetIsoValue(kIsoValue);
    }
};

SBenchCase &Case()
{
    static SBenchCase benchCase;
    return benchCase;
}

// The case's drawable with the pool limited to the first argument's threads;
// null, with the benchmark skipped, when the case could not be laid out.
CISOSurface *Surface(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    if (!Case().ready) {
        state.SkipWithError("could not lay out the case");
        return nullptr;
    }
    return Case().selectable->GetSurfaceDrawable();
}

void BM_ISOPrepare(benchmark::State &state)
{
    CISOSurface *surface = Surface(state);
    if (!surface)
        return;
    for (auto _ : state) {
        Case().MakePending();
        surface->Prepare();
        benchmark::DoNotOptimize(surface->Arrays().positions.constData());
    }
    state.counters["triangles"] = double(surface->Arrays().positions.size() / 3);
}

void BM_ISOPrepareFormula(benchmark::State &state)
{
    CISOSurface *surface = Surface(state);
    if (!surface)
        return;
    if (Case().formulaId == -1) {
        state.SkipWithError("no formula");
        return;
    }
    surface->SetScalarVariableId(Case().formulaId);
    for (auto _ : state) {
        Case().MakePending();
        surface->Prepare();
        benchmark::DoNotOptimize(surface->Arrays().values.constData());
    }
    state.counters["triangles"] = double(surface->Arrays().positions.size() / 3);
    surface->SetScalarVariableId(Case().densityId);
}

void BM_ISOContours(benchmark::State &state)
{
    CISOSurface *surface = Surface(state);
    if (!surface)
        return;
    surface->SetContourCount(state.range(1));
    surface->SetDisplayType(DisplayType_Contour);
    surface->Prepare();
    for (auto _ : state) {
        // Only the contour stage is due.
        surface->InvalidateContours();
        surface->Prepare();
        benchmark::DoNotOptimize(surface->Arrays().positions.constData());
    }
    state.counters["segments"] = double(surface->Arrays().positions.size() / 2);
    surface->SetDisplayType(DisplayType_Shaded);
}
} // namespace

BENCHMARK(BM_ISOPrepare)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ISOPrepareFormula)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ISOContours)->Args({1, 16})->Args({8, 16})->Args({8, 512})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
