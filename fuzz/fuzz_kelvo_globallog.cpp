// libFuzzer target for the Kelvo solver's echo "global.log": the input is
// written to a file and read as the echo, its topology section is cut out
// and every line of it is read as a boundary condition of one of two zones.
// Bodies, formations, the placements of the items, the overset settings,
// envelopes, legends, force directions, overlaps and phantoms are read from
// it too. Whatever the bytes, the kept lines follow the echo's rules, every
// stored condition lies on its zone, every conversion flag is 0 or 1 and
// every forcing's sides lie on theirs. Then the Execution section's driver
// runs over it, with the shipped species database loaded so that the names
// of a mixture resolve. Last the import's own zone, placement and vertex
// steps run on an empty simulation: every zone's dimensions are ones the
// grid reader could hold, its conditions lie on it, it holds no value that
// is not a number and every vertex is a finite point.

#include "core/prompt.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/integrators.h"
#include "modules/kelvo/kelvosimulation.h"
#include "modules/kelvo/model/componentlists.h"
#include "modules/kelvo/model/resourceloaders.h"

#include "kelvofilefuzzworld.h"
#include "modules/kelvo/items/zone.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
SKelvoFileFuzzWorld &World()
{
    static auto *world = [] {
        auto *made = new SKelvoFileFuzzWorld(QStringLiteral("global.log"));
        LoadZultComponents();
        // Without species every mixture stops at its first name.
        if (GetZultComponents().isEmpty())
            std::abort();
        return made;
    }();
    return *world;
}

// Reaches the doubles and sub-records of a record in place: a copy of each
// level made the check cost more than the reading it checks.
class CFuzzRecord : public CDataPack
{
public:
    static const TKeyedValues<double> &Doubles(const CDataPack &record)
    {
        using Getter = const TKeyedValues<double> &(CDataPack::*)() const;
        return (record.*static_cast<Getter>(&CFuzzRecord::Values<double>))();
    }
    static const QVector<CDataPack> &SubRecords(const CDataPack &record)
    {
        return (record.*&CFuzzRecord::SubPacks)();
    }
};

CZone *NewZone(CKelvoSimulation &simulation, const IVector3D &dims)
{
    const qint64 id = simulation.CreateItem(CKelvoItem::kZoneKind, -1, false, -1, -1, 0);
    auto *zone = dynamic_cast<CZone *>(simulation.GetItem(id, -1));
    if (!zone)
        std::abort();
    zone->SetDimensions(dims);
    return zone;
}

void CheckConditions(const CZone &zone)
{
    const IVector3D dims = zone.GetDimensions();
    for (qint64 id : zone.GetBCIds()) {
        const IVector3D start = zone.GetBCStart(id);
        const IVector3D end = zone.GetBCEnd(id);
        if (start.x < 1 || start.y < 1 || start.z < 1 || end.x > dims.x || end.y > dims.y || end.z > dims.z)
            std::abort();
    }
}
void CheckForcing(const CKelvoSimulation &simulation, const CForcing &forcing)
{
    for (int side = 0; side < 2; ++side) {
        // Without a document host the forcing cannot take its zones.
        if (forcing.GetZoneId(side) == -1)
            continue;
        const CItem *zone = simulation.GetItem(forcing.GetZoneId(side), -1);
        if (!zone)
            std::abort();
        const IVector3D dims = zone->GetDimensions();
        const IVector3D lo = forcing.GetZoneIJKMin(side);
        const IVector3D hi = forcing.GetZoneIJKMax(side);
        if (lo.x < 0 || lo.y < 0 || lo.z < 0 || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z || hi.x > dims.x ||
            hi.y > dims.y || hi.z > dims.z)
            std::abort();
    }
}

// Every double the record holds, in every sub-record.
void CheckFiniteDoubles(const CDataPack &record)
{
    for (const CDataPack &sub : CFuzzRecord::SubRecords(record))
        CheckFiniteDoubles(sub);
    for (const double value : CFuzzRecord::Doubles(record).values) {
        if (!std::isfinite(value))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SKelvoFileFuzzWorld &world = World();
    {
        QFile file(world.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    CTestKelvoSimulation simulation;
    const bool kept = simulation.ReadGlobalLog(world.path);
    const QStringList &lines = simulation.GetEchoLines();
    if (kept == lines.isEmpty())
        std::abort();
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('#')) || line.contains(QLatin1String("---")))
            std::abort();
    }

    const QStringList section =
        simulation.ReadLogSection(QStringLiteral("boundary conditions and grid topology"),
                                  QStringLiteral("#############"), QString());
    if (section.size() >= lines.size() && !lines.isEmpty())
        std::abort();

    CZone *zones[2] = {NewZone(simulation, IVector3D(5, 6, 7)), NewZone(simulation, IVector3D(1, 40, 2))};
    int which = 0;
    for (const QString &line : section) {
        if (line.startsWith(QLatin1String("# zone")) && !line.startsWith(QLatin1String("# zone size:")))
            which = 1 - which;
        QString text = line;
        const int before = zones[which]->GetBCCount();
        if (!simulation.ReadBoundaryConditionLine(*zones[which], text) && zones[which]->GetBCCount() != before)
            std::abort();
        if (text.contains(QLatin1Char('#')) || text.contains(QLatin1Char('\t')))
            std::abort();
    }
    CheckConditions(*zones[0]);
    CheckConditions(*zones[1]);

    // The item tree and placements read from the same echo, with the two
    // zones as made by this import.
    zones[0]->SetAnalyzeName(QStringLiteral("Z1"));
    zones[1]->SetAnalyzeName(QStringLiteral("Z2"));
    const int itemsBefore = simulation.GetItemCount();
    if (!simulation.ReadChimeraBodies() || !simulation.ReadFormations())
        std::abort();
    if (simulation.GetItemCount() < itemsBefore)
        std::abort();
    for (qint64 kind : {CKelvoItem::kFormationKind, CKelvoItem::kBodyKind, CKelvoItem::kZoneKind}) {
        const QString word = kind == CKelvoItem::kFormationKind ? QStringLiteral("formation")
                             : kind == CKelvoItem::kBodyKind    ? QStringLiteral("body")
                                                                : QStringLiteral("zone");
        for (CItem *item : simulation.GetItemsOfKind(kind)) {
            const QString name = static_cast<CKelvoItem *>(item)->GetAnalyzeName();
            const STransform transform = simulation.ReadItemTransform(word, name);
            if (transform.isIdentity != transform.matrix.IsIdentity())
                std::abort();
            const IVector3D flags = simulation.ReadGridConvert(word, name);
            for (qint64 flag : {flags.x, flags.y, flags.z}) {
                if (flag != 0 && flag != 1)
                    std::abort();
            }
        }
    }

    // Overset settings, listed envelopes, legends and force directions.
    if (!simulation.ReadChimeraSettings() || !simulation.ReadEnvelopes() || !simulation.ReadForceDirections())
        std::abort();
    simulation.ReadLegends();
    if (simulation.GetLegendTexts().size() != simulation.GetLegendValues().size())
        std::abort();
    for (CZone *zone : zones) {
        const IVector3D dims = zone->GetDimensions();
        for (qint64 id : zone->GetEnvelopeIds()) {
            const IVector3D start = zone->GetEnvelopeStart(id);
            const IVector3D end = zone->GetEnvelopeEnd(id);
            if (start.x > end.x || start.y > end.y || start.z > end.z || end.x > dims.x || end.y > dims.y ||
                end.z > dims.z)
                std::abort();
        }
    }

    // Overlaps and phantoms over the two zones renamed, and a vertex.
    zones[0]->SetAnalyzeName(QStringLiteral("A"));
    zones[1]->SetAnalyzeName(QStringLiteral("B"));
    const qint64 vertexId = simulation.CreateItem(CKelvoItem::kVertexKind, -1, false, -1, -1, 0);
    if (auto *vertex = dynamic_cast<CKelvoItem *>(simulation.GetItem(vertexId, -1)))
        vertex->SetAnalyzeName(QStringLiteral("V"));
    if (!simulation.ReadOverlaps() || !simulation.ReadPhantoms())
        std::abort();
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kForcingKind))
        CheckForcing(simulation, *dynamic_cast<CForcing *>(item));

    // The whole Execution section over the same echo and zones: it always
    // goes through, the thread limit is a 32-bit number and no value that
    // is not a number reaches the solver record.
    if (!simulation.ReadExecutionSection())
        std::abort();
    const CSolver &solver = simulation.GetSolver();
    const qint64 threads = solver.GetThreadLimit();
    if (threads < std::numeric_limits<qint32>::min() || threads > std::numeric_limits<qint32>::max())
        std::abort();
    CheckFiniteDoubles(solver);
    for (CZone *zone : zones)
        CheckFiniteDoubles(*zone);

    // The zones as the import makes them; a "~" zone is skipped in every
    // other run.
    simulation.RemoveItemsOfKind(-1);
    simulation.SetImportBaseId(0);
    simulation.ReadZonesAndBoundaryConditions(size % 2 == 1, world.directory.path());
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kZoneKind)) {
        const IVector3D dims = item->GetDimensions();
        for (qint64 dim : {dims.x, dims.y, dims.z}) {
            if (dim < 0 || dim > kMaxPlot3DDimension)
                std::abort();
        }
        CheckConditions(*static_cast<CZone *>(item));
        CheckFiniteDoubles(*item);
    }
    if (!simulation.ReadItemTransforms(true) || !simulation.ReadVertices())
        std::abort();
    for (CItem *item : simulation.GetItemsOfKind(CKelvoItem::kVertexKind)) {
        const DVector3D xyz = static_cast<CVertex *>(item)->GetXYZ();
        if (!std::isfinite(xyz.x) || !std::isfinite(xyz.y) || !std::isfinite(xyz.z))
            std::abort();
    }
    CGridManager::Instance()->RemoveItemGrids(simulation.GetSimulationId(), -1, -1);

    simulation.RemoveItemsOfKind(-1);
    world.prompt.ClearTranscript();
    return 0;
}
