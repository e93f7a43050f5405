// LIBS: vorna_selectables
// Preparation of a section drawable over the four blocks of the medium
// anchor case (4 x 128 x 129 x 121 nodes, 8 M) cut by the plane through
// (0, 0, 2) with normal (0, 0.1, 1), through the real plane intersector.
// BM_SectionPrepare: shaded, coloured by one variable, every stage due and
// every block pending (the normal's length alternates between iterations:
// the same plane); the cut, the arrays, the values, the thresholds and the
// picking tree. BM_SectionPrepareFormula: the same coloured by a formula,
// the Mach number M[Q] derived from the Q file's conservative quantities
// (through the chain of formulas the application makes), or a formula over
// the field of the written case. BM_SectionCut: the cut of every block alone.
// BM_FetchFormula: one fetch of the formula's solution of a block and its
// hand-back, what a worker of a stage loop pays for a copy of its own.
// BM_SectionContours: the contour stage alone on that cut at 16 and 512
// levels over the cut's range of the variable. Threads: Qt's global pool limited to the first argument.
//
// VORNA_PLANECUT_BENCH_CASE names a folder holding medium.xyz and medium.q
// as written by gen_plot3d.py --preset medium; without it a curvilinear
// case of the same size and a field over it are written to a temporary
// folder. Counters: triangles, points, contour segments.

#include "benchheap.h"
#include "../tests/grid/plot3dtestfile.h"
#include "../tests/selectables/selectabledoubles.h"
#include "../tests/solution/solutionfiletestutil.h"
#include "core/services/preferences.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "selectables/planeintersector.h"
#include "solution/derivedsolutions.h"
#include "solution/solutionmanager.h"
#include "solution/variables/derivedflowvariables.h"
#include "solution/variables/expressionvariable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const IVector3D kDims(128, 129, 121);
constexpr int kBlocks = 4;
const DVector3D kNormal(0.0, 0.1, 1.0);
const DVector3D kThrough(0.0, 0.0, 2.0);

DVector3D Node(int b, qint64 i, qint64 j, qint64 k)
{
    const double r = 0.5 + 14.5 * (std::exp(4.0 * i / 127.0) - 1) / (std::exp(4.0) - 1);
    const double theta = (double(b) + double(j) / 128.0) * M_PI / 2;
    const double z = 4.0 * k / 120.0 + 0.05 * std::sin(theta) * r / 15.0;
    return DVector3D(r * std::cos(theta) + 0.1 * z, r * std::sin(theta), z);
}

// Quarter-annulus blocks around a cylinder and a smooth field over them.
bool WriteCase(const QTemporaryDir &dir)
{
    SP3dVariant variant;
    variant.marker = 4;
    variant.iblank = true;
    QVector<SP3dBlock> blocks;
    QVector<SSolBlock> fields;
    for (int b = 0; b < kBlocks; ++b) {
        SP3dBlock block;
        block.i = kDims.x, block.j = kDims.y, block.k = kDims.z;
        SSolBlock field;
        field.i = kDims.x, field.j = kDims.y, field.k = kDims.z;
        field.arrays.assign(1, std::vector<double>());
        for (qint64 k = 0; k < kDims.z; ++k)
            for (qint64 j = 0; j < kDims.y; ++j)
                for (qint64 i = 0; i < kDims.x; ++i) {
                    const DVector3D p = Node(b, i, j, k);
                    block.xyz[0].push_back(p.x);
                    block.xyz[1].push_back(p.y);
                    block.xyz[2].push_back(p.z);
                    block.iblank.push_back(1);
                    field.arrays[0].push_back(std::sin(0.3 * p.x) * std::cos(0.2 * p.y) + 0.1 * p.z);
                }
        blocks.append(block);
        fields.append(field);
    }
    return WriteBytes(dir.filePath(QStringLiteral("medium.xyz")), BuildPlot3D(variant, blocks))
           && WriteBytes(dir.filePath(QStringLiteral("medium.f")), BuildSolutionFile(SSolFileVariant{53}, fields));
}

struct SCase
{
    static constexpr qint64 kViewer = 1;
    CFrameDocumentHost host;
    QTemporaryDir dir;
    CDerivedFlowVariables flowVariables;
    CTreeSimulation *simulation = nullptr;
    qint64 simulationId = -1;
    qint64 variableId = -1;
    qint64 formulaId = -1;
    std::vector<std::unique_ptr<CTestSelectable>> selectables;
    QVector<qint64> selectableIds;
    bool valid = false;

    SCase()
    {
        DocumentHost::Install(&host);
        const char *folder = std::getenv("VORNA_PLANECUT_BENCH_CASE");
        QString grid, values;
        // The Q file's first stored quantity colours the anchor case.
        qint64 field = 0;
        if (folder) {
            grid = QString::fromLocal8Bit(folder) + QStringLiteral("/medium.xyz");
            values = QString::fromLocal8Bit(folder) + QStringLiteral("/medium.q");
        } else if (WriteCase(dir)) {
            grid = dir.filePath(QStringLiteral("medium.xyz"));
            values = dir.filePath(QStringLiteral("medium.f"));
        }
        if (grid.isEmpty() || !QFile::exists(values))
            return;
        simulation = new CTreeSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        CSimulationManager::Instance()->SetTimeFollowed(kViewer, simulationId, true);
        CSimulationManager::Instance()->SetSimulationTime(kViewer, simulationId, 0.0);
        // The Q file's quantities, or the written case's one field.
        const QStringList names = folder ? QStringList{"R", "RU", "RV", "RW", "RE"} : QStringList{"f"};
        QVector<qint64> ids;
        for (const QString &name : names) {
            auto *variable = new IVariable(simulationId, true);
            variable->SetName(name);
            variable->SetLocation(VariableLocation_Vertex);
            ids.append(variable->GetId());
        }
        variableId = ids[int(field)];
        for (qint64 b = 0; b < kBlocks; ++b) {
            simulation->Add(b + 1, -1)->SetGridType(1);
            CGridManager::Instance()->AddStructuredGridFile(simulationId, b + 1, 0, grid, b, 0.0, kDims,
                                                            IVector3D(1, 1, 1));
            for (int f = 0; f < ids.size(); ++f)
                CSolutionManager::Instance()->AddSolutionFile(simulationId, b + 1, ids[f], values, b, f, 0.0, kDims,
                                                              IVector3D(1, 1, 1), false);
            auto selectable = std::make_unique<CTestSelectable>(1, simulationId, kViewer, b + 1, true);
            selectable->SetMainSelectable(true);
            selectable->SetCanCalculatePlaneIntersection(true);
            selectableIds.append(selectable->GetSelectableId());
            selectables.push_back(std::move(selectable));
        }
        CSolutionManager::Instance()->SetDerivedSolutionFactory(MakeDerivedSolution);
        if (folder) {
            DerivedVariableBuilder::Install(&flowVariables);
            simulation->CreateConservativeDerivedVariables(QString());
            formulaId = CVariableManager::Instance()->FindVariable(simulationId, QStringLiteral("M[Q]"),
                                                                   VariableLocation_Vertex);
        } else {
            auto *formula = new CExpressionVariable(simulationId, true);
            formula->SetName(QStringLiteral("g"));
            formula->SetLocation(VariableLocation_Vertex);
            formula->SetOfferedVariableIds(VariableIdList{variableId});
            formula->Compile(QStringLiteral("sqrt(<f> * <f> + 1) / (1 + abs(<f>))"), false, false);
            formulaId = formula->IsValid() ? formula->GetId() : -1;
        }
        valid = true;
    }
};

SCase &Case()
{
    static SCase data;
    return data;
}

// The intersector and its drawable, shaded and coloured, the cut made once
// so that the blocks are loaded and the kept memory sized.
struct SSection
{
    CPlaneIntersector intersector;
    CCoordinateSurfaceDrawable section;

    SSection(const SCase &c, qint64 colouredBy)
        : intersector(c.simulationId, SCase::kViewer, -1), section(c.simulationId, SCase::kViewer, -1)
    {
        CPreferences::Instance()->SetBool(QStringLiteral("Basic.UseDisplayLists"), true, true);
        CPreferences::Instance()->ApplyDisplayPreferences();
        intersector.SetSubjects(c.selectableIds);
        intersector.SetPlane(kNormal, Offset());
        section.SetPlaneCut(&intersector);
        section.SetDisplayType(DisplayType_Shaded);
        section.SetScalarVariableId(colouredBy);
        section.Prepare();
    }
    static double Offset() { return DotProduct(kThrough, kNormal.Normalized()); }
    qint64 Triangles() const
    {
        qint64 count = 0;
        for (const QVector<IVector3D> &triangles : intersector.GetTriangles())
            count += triangles.size();
        return count;
    }
};

// Moves the plane (alternating its normal's length, so every step recuts)
// and runs step on the section, coloured by the file variable or the
// formula, each time.
template <typename Step>
void RunMovingPlane(benchmark::State &state, Step &&step, bool formula = false)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    SCase &c = Case();
    if (!c.valid || (formula && c.formulaId == -1)) {
        state.SkipWithError("no case");
        return;
    }
    SSection s(c, formula ? c.formulaId : c.variableId);
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        s.intersector.SetPlane(longer ? kNormal * 2.0 : kNormal, SSection::Offset());
        step(s);
    }
    state.counters["triangles"] = double(s.Triangles());
    state.counters["points"] = double(s.intersector.GetTotalPointCount());
}

void BM_SectionPrepare(benchmark::State &state)
{
    RunMovingPlane(state, [](SSection &s) {
        s.section.Prepare();
        benchmark::DoNotOptimize(s.section.Arrays().values.constData());
    });
}
BENCHMARK(BM_SectionPrepare)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SectionPrepareFormula(benchmark::State &state)
{
    RunMovingPlane(
        state,
        [](SSection &s) {
            s.section.Prepare();
            benchmark::DoNotOptimize(s.section.Arrays().values.constData());
        },
        true);
}
BENCHMARK(BM_SectionPrepareFormula)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a worker of a stage loop pays for a formula solution of its own: the
// formula's solution of one block fetched from the solution manager and
// handed back.
void BM_FetchFormula(benchmark::State &state)
{
    SCase &c = Case();
    if (!c.valid || c.formulaId == -1) {
        state.SkipWithError("no case");
        return;
    }
    for (auto _ : state) {
        ISolution *solution = CSolutionManager::Instance()->GetSolution(
            c.formulaId, c.simulationId, 1, 0.0, IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000));
        benchmark::DoNotOptimize(solution);
        if (solution)
            solution->Dispose();
    }
}
BENCHMARK(BM_FetchFormula)->Unit(benchmark::kMicrosecond);

// The cut alone: every block pending, the intersector only.
void BM_SectionCut(benchmark::State &state)
{
    RunMovingPlane(state, [](SSection &s) {
        s.intersector.IntersectPendingItems();
        benchmark::DoNotOptimize(s.intersector.GetPoints().constData());
    });
}
BENCHMARK(BM_SectionCut)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SectionContours(benchmark::State &state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    SCase &c = Case();
    if (!c.valid) {
        state.SkipWithError("no case");
        return;
    }
    SSection s(c, c.variableId);
    // The levels span the cut's own range, as VTK's do in the compare script.
    s.section.SetColormapBindToLocal(true);
    s.section.InvalidateAll();
    s.section.Prepare();
    s.section.SetContourCount(state.range(1));
    s.section.SetDisplayType(DisplayType_Contour);
    s.section.Prepare();
    for (auto _ : state) {
        s.section.InvalidateContours();
        s.section.Prepare();
        benchmark::DoNotOptimize(s.section.Arrays().positions.constData());
    }
    state.counters["triangles"] = double(s.Triangles());
    state.counters["segments"] = double(s.section.Arrays().positions.size() / 2);
}
BENCHMARK(BM_SectionContours)
    ->Args({1, 16})
    ->Args({1, 512})
    ->Args({8, 16})
    ->Args({8, 512})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
