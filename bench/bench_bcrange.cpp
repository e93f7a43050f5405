// LIBS: vorna_unstructured cgns HDF5::HDF5
// The range of plane values over one boundary condition of an unstructured
// block: a sheet of VORNA_BCRANGE_SIDE x VORNA_BCRANGE_SIDE nodes (2237 by
// default, 5.0 million quadrilaterals, 5.0 million nodes) written once as
// one boundary of a CGNS zone, registered and loaded as the application
// does.
//
// BM_BCRangeFirstCall: a new selectable's first range, which also collects
// the distinct nodes of the faces.
// BM_BCRangePlaneChange: the range for another plane on a selectable that
// has its nodes.
// Each reports "nodes" and a "checksum" (lowest + highest of the last
// range) for bench/compare_bcrange_numpy.py.

#include "core/item.h"
#include "frame/framedocumenthost.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "modules/unstructured/dorvabcselectable.h"

#include "benchsimulation.h"

#include <benchmark/benchmark.h>
#include <cgnslib.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const qint64 kRangeViewer = 5;
const qint64 kRangeItem = 1;

qint64 SheetSide()
{
    const char *text = std::getenv("VORNA_BCRANGE_SIDE");
    const qint64 side = text ? std::atoll(text) : 2237;
    return side >= 2 ? side : 2237;
}

// The sheet's node (i, j), 0-based; compare_bcrange_numpy.py makes the same.
void SheetNode(qint64 i, qint64 j, qint64 side, double &x, double &y, double &z)
{
    x = double(i) / double(side - 1);
    y = double(j) / double(side - 1);
    z = 0.1 * std::sin(6.0 * x) * std::cos(5.0 * y);
}

bool WriteSheet(const QString &path, qint64 side)
{
    const qint64 nodes = side * side;
    std::vector<double> xyz[3];
    for (std::vector<double> &axis : xyz)
        axis.resize(size_t(nodes));
    for (qint64 j = 0; j < side; ++j)
        for (qint64 i = 0; i < side; ++i)
            SheetNode(i, j, side, xyz[0][size_t(j * side + i)], xyz[1][size_t(j * side + i)],
                      xyz[2][size_t(j * side + i)]);
    int fn = 0, base = 0, zone = 0, coordinate = 0, section = 0, bc = 0;
    if (cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn) != 0)
        return false;
    cgsize_t size[3] = {cgsize_t(nodes), 1, 0};
    bool ok = cg_base_write(fn, "Base", 3, 3, &base) == 0
              && cg_zone_write(fn, base, "Sheet", size, CGNS_ENUMV(Unstructured), &zone) == 0;
    const char *names[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int a = 0; a < 3 && ok; ++a)
        ok = cg_coord_write(fn, base, zone, CGNS_ENUMV(RealDouble), names[a], xyz[a].data(), &coordinate) == 0;
    // One tetrahedron makes the zone a volume zone.
    const cgsize_t tetra[4] = {1, 2, cgsize_t(side + 1), cgsize_t(side + 2)};
    ok = ok && cg_section_write(fn, base, zone, "Cells", CGNS_ENUMV(TETRA_4), 1, 1, 0, tetra, &section) == 0;
    const qint64 faces = (side - 1) * (side - 1);
    std::vector<cgsize_t> quads;
    quads.reserve(size_t(4 * faces));
    for (qint64 j = 0; j + 1 < side; ++j) {
        for (qint64 i = 0; i + 1 < side; ++i) {
            const cgsize_t a = cgsize_t(j * side + i + 1);
            quads.insert(quads.end(), {a, a + 1, cgsize_t(a + 1 + side), cgsize_t(a + side)});
        }
    }
    ok = ok && cg_section_write(fn, base, zone, "band", CGNS_ENUMV(QUAD_4), 2, cgsize_t(faces + 1), 0, quads.data(),
                                &section) == 0;
    const cgsize_t range[2] = {2, cgsize_t(faces + 1)};
    ok = ok && cg_boco_write(fn, base, zone, "band", CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, range, &bc) == 0;
    ok = ok && cg_boco_gridlocation_write(fn, base, zone, bc, CGNS_ENUMV(FaceCenter)) == 0;
    return cg_close(fn) == 0 && ok;
}

// The sheet registered as the grid of an item whose boundary condition 1
// is "band", and loaded.
struct SRangeCase
{
    QTemporaryDir dir;
    qint64 side = SheetSide();
    qint64 simulationId = -1;
    bool ready = false;

    SRangeCase()
    {
        const QString path = dir.filePath(QStringLiteral("sheet.cgns"));
        if (!dir.isValid() || !WriteSheet(path, side))
            return;
        static CFrameDocumentHost host;
        DocumentHost::Install(&host);
        auto *simulation = new CBenchSimulation;
        simulationId = CSimulationManager::Instance()->AddSimulation(simulation, kRangeViewer);
        simulation->AddItem(kRangeItem, IVector3D(1, 1, 1));
        simulation->GetItem(kRangeItem, -1)->SetString(QStringLiteral("BC.1.Name"), QStringLiteral("band"), QString());
        CGridManager::Instance()->AddUnstructuredGridFile(simulationId, kRangeItem, 0, path, IVector3D(1, 1, 1),
                                                          IVector3D(1, 1, 1), -1.0);
        CDorvaBCSelectable load(2, simulationId, kRangeViewer, kRangeItem, 1, false);
        ready = load.GetRangeAlongNormal(DVector3D(1, 0, 0), -1.0) == qMakePair(0.0, 1.0);
    }
};

SRangeCase &Case()
{
    static SRangeCase rangeCase;
    return rangeCase;
}

const DVector3D kNormals[2] = {DVector3D(0.6, 0.0, 0.8), DVector3D(0.0, 0.8, 0.6)};

void Report(benchmark::State &state, const QPair<double, double> &range)
{
    state.counters["nodes"] = double(Case().side * Case().side);
    state.counters["checksum"] = range.first + range.second;
}

void BM_BCRangeFirstCall(benchmark::State &state)
{
    SRangeCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the sheet");
        return;
    }
    QPair<double, double> range;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<CDorvaBCSelectable>(2, c.simulationId, kRangeViewer, kRangeItem, 1, false);
        state.ResumeTiming();
        range = s->GetRangeAlongNormal(kNormals[0], -1.0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    Report(state, range);
}
BENCHMARK(BM_BCRangeFirstCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BCRangePlaneChange(benchmark::State &state)
{
    SRangeCase &c = Case();
    if (!c.ready) {
        state.SkipWithError("could not lay out the sheet");
        return;
    }
    CDorvaBCSelectable s(2, c.simulationId, kRangeViewer, kRangeItem, 1, false);
    s.GetRangeAlongNormal(kNormals[1], -1.0);
    QPair<double, double> range;
    int plane = 0;
    for (auto _ : state) {
        range = s.GetRangeAlongNormal(kNormals[plane], -1.0);
        plane = 1 - plane;
    }
    // The last plane is kNormals[0] when the iterations are odd in number.
    Report(state, s.GetRangeAlongNormal(kNormals[0], -1.0));
    benchmark::DoNotOptimize(range);
}
BENCHMARK(BM_BCRangePlaneChange)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
