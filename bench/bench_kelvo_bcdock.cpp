// LIBS: vorna_kelvo
// The Kelvo boundary-condition dock with 5,000 and 10,000 BCs selected, 20
// per zone over 250 and 500 zones, each with its selectable in one viewer.
//
// BM_BCDockPlainLoop: the yardstick, a loop reading the keys the dock shows
// from the same records, once per BC. BM_BCDockRefresh: the dock's whole
// refresh. BM_BCDockParameterEdit: one pressure edit into every selected BC
// (an undo step). BM_BCDockTransparency: one transparency step on every
// selected BC's drawing. Goals: twice the BCs at most 2.2 times the time for
// each, and the refresh within 5 times the plain loop. Run with
// QT_QPA_PLATFORM=offscreen.

#include "kelvobenchenvironment.h"

#include "modules/kelvo/docks/bcdatadock.h"
#include "modules/kelvo/selectables/kelvobcselectable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>

namespace
{
constexpr qint64 kBCDockBenchViewer = 40;
constexpr int kBCsPerZone = 20;

const char *const kBCDockBenchParameters[] = {
    "LogiInterpZone", "SurfaceAngleTolerance", "SurfaceDistanceTolerance", "SurfacePriority", "Vx", "Vy", "Vz",
    "Pressure", "TurbIntensity", "RhoQ", "MuT", "Temperature", "Flux", "Emissivity", "UseFlux", "VibTemperature",
    "VibFlux", "UseVibFlux", "GasFraction", "VaporFraction"};

// One simulation of zones with their BCs, all selected in the dock.
class CBCDockBenchCase
{
public:
    explicit CBCDockBenchCase(int bcCount)
    {
        m_viewer = kBCDockBenchViewer + bcCount;
        m_simulation = new CCommandFreeKelvoSimulation;
        m_shown = std::make_unique<KelvoFixture::CShown>(m_simulation, QList<qint64>{m_viewer});
        QVector<ISelectable *> selectables;
        for (int z = 0; z < bcCount / kBCsPerZone; ++z) {
            CZone *zone = KelvoFixture::AddGridZone(*m_simulation, QStringLiteral("zone%1").arg(z),
                                                    IVector3D(9, 7, 5), QString(), 0);
            if (!zone)
                std::abort();
            zone->CreateSelectables(m_viewer);
            for (int b = 0; b < kBCsPerZone; ++b) {
                const qint64 id = zone->AddBC(b % 6, b % 3, false);
                zone->SetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(id), 1000.0 + b, 999999.0);
                zone->CreateBCSelectables(m_viewer, id);
                CKelvoBCSelectable *selectable = zone->GetBCSelectables(m_viewer, id).value(0);
                if (!selectable)
                    std::abort();
                selectables.append(selectable);
                m_references.append(SBCReference{zone->GetItemId(), id});
            }
        }
        m_dock.SlotSelectableDoubleClicked(selectables);
        if (m_dock.GetSelection() != m_references)
            std::abort();
    }

    // The keys the dock shows, read once per BC; a sum so nothing is dropped.
    double PlainLoop() const
    {
        double sum = 0.0;
        for (const SBCReference &reference : m_references) {
            const auto *zone = dynamic_cast<const CZone *>(m_simulation->GetItem(reference.zoneId, -1));
            if (!zone || zone->FindBCIndex(reference.bcId) < 0)
                continue;
            const QString prefix = QStringLiteral("BC.%1.").arg(reference.bcId);
            sum += double(zone->GetInt64(prefix + QLatin1String("BCType"), 0));
            sum += double(zone->GetInt64(prefix + QLatin1String("BCSubType"), -1));
            sum += double(zone->GetInt64(prefix + QLatin1String("FaceIndex"), 0));
            sum += zone->GetBool(prefix + QLatin1String("IsForce"), true) ? 1.0 : 0.0;
            sum += zone->GetBool(prefix + QLatin1String("IsEntity"), true) ? 1.0 : 0.0;
            sum += double(zone->GetInt64(prefix + QLatin1String("IsDistance"), 2));
            sum += double(zone->GetInt64(prefix + QLatin1String("WallFunc"), 2));
            sum += zone->GetBool(prefix + QLatin1String("UseComponents"), false) ? 1.0 : 0.0;
            for (const char *name : kBCDockBenchParameters)
                sum += zone->GetDouble(prefix + QLatin1String("Parameter.") + QLatin1String(name), 999999.0);
        }
        return sum;
    }

    CCommandFreeKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<KelvoFixture::CShown> m_shown;
    qint64 m_viewer = -1;
    QVector<SBCReference> m_references;
    CBCDataDock m_dock;
};

// Emptied by main while the managers the cases use still live.
std::map<int, std::unique_ptr<CBCDockBenchCase>> &BCDockBenchCases()
{
    static std::map<int, std::unique_ptr<CBCDockBenchCase>> cases;
    return cases;
}

CBCDockBenchCase &BCDockBenchCase(int bcCount)
{
    KelvoBenchEnvironment();
    std::unique_ptr<CBCDockBenchCase> &made = BCDockBenchCases()[bcCount];
    if (!made)
        made = std::make_unique<CBCDockBenchCase>(bcCount);
    return *made;
}

void BM_BCDockPlainLoop(benchmark::State &state)
{
    const CBCDockBenchCase &bench = BCDockBenchCase(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.PlainLoop());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BCDockRefresh(benchmark::State &state)
{
    CBCDockBenchCase &bench = BCDockBenchCase(int(state.range(0)));
    const QByteArray before = bench.m_simulation->Save();
    for (auto _ : state)
        bench.m_dock.RefreshAll();
    if (bench.m_simulation->Save() != before)
        state.SkipWithError("the refresh wrote into the simulation");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BCDockParameterEdit(benchmark::State &state)
{
    CBCDockBenchCase &bench = BCDockBenchCase(int(state.range(0)));
    int step = 0;
    for (auto _ : state)
        bench.m_dock.SetBCParameter(QStringLiteral("Pressure"), QString::number(++step % 2 + 1));
    const SBCReference last = bench.m_references.last();
    const auto *zone = dynamic_cast<const CZone *>(bench.m_simulation->GetItem(last.zoneId, -1));
    if (!zone || zone->GetDouble(QStringLiteral("BC.%1.Parameter.Pressure").arg(last.bcId), 0.0) != double(step % 2 + 1))
        state.SkipWithError("the edit did not reach the last BC");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BCDockTransparency(benchmark::State &state)
{
    CBCDockBenchCase &bench = BCDockBenchCase(int(state.range(0)));
    int step = 0;
    for (auto _ : state)
        bench.m_dock.SlotTransparencyChanged(++step % 2 ? 30 : 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_BCDockPlainLoop)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BCDockRefresh)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BCDockParameterEdit)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BCDockTransparency)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    BCDockBenchCases().clear();
    return 0;
}
