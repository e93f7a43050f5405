/*
 * Turns grid files into block items of a simulation and gives those blocks their boundary
 * conditions. ImportGridBoundaries decides between one block for the whole file and one per zone.
 * In both cases NewImportBlock creates the item and stores its grid path, and FillImportedBlock
 * then adds the typed boundary conditions, creates their selectables and sets which are visible.
 * The AddBlock functions and AddStarCDBlock stop after the first step and return an id. The blocks
 * stay in the simulation, and the pointers used here are borrowed from it.
 */
#include "modules/unstructured/unstructuredgridimport.h"

#include "core/debuglog.h"
#include "core/simulation.h"
#include "grid/gridio/gridio.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QFileInfo>
#include <QIODevice>
#include <QTextStream>

#include <algorithm>

namespace
{
const qint64 kImportBlockKind = 0;

CUnsBlock *NewImportBlock(ISimulation &simulation, qint64 secondaryKey, const QString &gridPath, const QString &name)
{
    const qint64 id = simulation.CreateItem(kImportBlockKind, -1, false, -1, -1, secondaryKey);
    if (id == -1)
        return nullptr;
    auto *block = dynamic_cast<CUnsBlock *>(simulation.GetItem(id, -1));
    if (!block) {
        // Not a block: the simulation's factory made something else.
        simulation.RemoveItem(id, secondaryKey);
        return nullptr;
    }
    // The path has to be stored first, since RegisterGrid is given none.
    block->SetGridAbsoluteFileName(gridPath);
    block->SetNamePart(name, 0);
    // A missing file is no error: the block waits for its grid.
    if (QFileInfo(gridPath).isFile())
        block->RegisterGrid();
    return block;
}

// Adds the boundary conditions, shows the block and its boundaries, then
// hides what is not a wall.
void FillImportedBlock(ISimulation &simulation, CUnsBlock &block, const QSet<QString> &names,
                       const QMap<QString, bool> &wallFlags)
{
    QVector<qint64> bcIds;
    // A QSet has no dependable order; sorting makes the boundary conditions get created in the
    // same order at each import.
    for (const QString &name : UnstructuredGridImport::SortedBoundaryNames(names))
        bcIds.append(block.AddBC(name, UnstructuredGridImport::BoundaryType(name, wallFlags), false));
    // The selectables must exist before the refresh, which looks them up by boundary condition to
    // show or hide them.
    block.CreateSelectables(-1);
    UnstructuredGridImport::RefreshBCSelectables(simulation, block.GetItemId(), bcIds);
}
} // namespace

namespace UnstructuredGridImport
{
QMap<qint64, QString> BlockZones(const QString &fileName)
{
    QMap<qint64, QString> zones;
    const QMap<SCgnsZoneKey, QString> all = CGridIO().GetZoneNames(fileName);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // The result is keyed by zone number alone, so zone 1 of base 2 would overwrite zone 1 of
        // base 1 if it were let through.
        if (it.key().base == kBlockBase) {
            zones.insert(it.key().zone, it.value());
            continue;
        }
        CDebugLog::Instance()->Log(QStringLiteral("Grid import: zone %1 (\"%2\") of base %3 of %4 skipped; "
                                                  "only the first base is read")
                                       .arg(it.key().zone)
                                       .arg(it.value())
                                       .arg(it.key().base)
                                       .arg(fileName),
                                   1);
    }
    return zones;
}

QString UnreadableZoneText(const QString &fileName)
{
    SCgnsZoneFault fault;
    if (CGridIO().CheckUnstructuredCgnsZones(fileName, kBlockBase, &fault))
        return QString();
    // Zone 0 means that the fault lies with the file as a whole, so the message names no zone.
    if (fault.zone == 0)
        return QStringLiteral("The CGNS file '%1' cannot be read.\n%2").arg(fileName, fault.cause);
    const QString zone = fault.name.isEmpty() ? QString::number(fault.zone)
                                              : QStringLiteral("\"%1\"").arg(fault.name);
    return QStringLiteral("The zone %1 of the CGNS file '%2' cannot be read.\n%3").arg(zone, fileName, fault.cause);
}

qint64 BoundaryType(const QString &name, const QMap<QString, bool> &wallFlags)
{
    // Looked up with constFind because a name stored with false must differ from a missing one.
    // "Wall_1" stored with false is untyped; if it is missing, its name makes it a wall.
    const auto flag = wallFlags.constFind(name);
    if (flag != wallFlags.cend())
        return flag.value() ? kWallType : kUntypedType;
    return name.contains(QLatin1String("WALL"), Qt::CaseInsensitive) ? kWallType : kUntypedType;
}

QStringList SortedBoundaryNames(const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

qint64 AddBlockForGridFile(ISimulation &simulation, const QString &fileName)
{
    const CUnsBlock *block = NewImportBlock(simulation, 0, fileName, QFileInfo(fileName).baseName());
    return block ? block->GetItemId() : -1;
}

qint64 AddBlockForGridZone(ISimulation &simulation, const QString &fileName, qint64 zone, const QString &zoneName)
{
    const QString name =
        zoneName.isEmpty() ? QStringLiteral("%1_Zone%2").arg(QFileInfo(fileName).baseName()).arg(zone) : zoneName;
    const CUnsBlock *block = NewImportBlock(simulation, zone, fileName, name);
    return block ? block->GetItemId() : -1;
}

qint64 AddStarCDBlock(ISimulation &simulation, const QString &fileName)
{
    // The two base names differ when the file name has several dots: "/data/pipe.v2.inp" gives the
    // grid "/data/pipe.v2.vrt" but the block name "pipe".
    const QFileInfo info(fileName);
    const QString grid = QStringLiteral("%1.vrt").arg(QStringLiteral("%1/%2").arg(info.absolutePath(),
                                                                                  info.completeBaseName()));
    const CUnsBlock *block = NewImportBlock(simulation, 0, grid, info.baseName());
    return block ? block->GetItemId() : -1;
}

QMap<qint64, qint64> ImportGridBoundaries(ISimulation &simulation, const QString &scanFile, const QString &gridFile,
                                          QSet<QString> names, const QMap<QString, bool> &wallFlags)
{
    QMap<qint64, qint64> made;
    const QMap<qint64, QString> zones = BlockZones(scanFile);
    CGridIO reader;
    // With one zone or none, the block is made from the whole file: it takes the file's name and
    // secondary key 0, even if the zone has a name of its own.
    if (zones.size() <= 1) {
        // names is passed by value, so the scan fills a local copy and the caller's set stays as
        // it was.
        if (names.isEmpty())
            reader.ScanUnstructuredGridFile(scanFile, names);
        const qint64 id = AddBlockForGridFile(simulation, gridFile);
        auto *block = dynamic_cast<CUnsBlock *>(simulation.GetItem(id, -1));
        if (id == -1 || !block)
            return made;
        FillImportedBlock(simulation, *block, names, wallFlags);
        made.insert(id, block->GetSecondaryKey());
        return made;
    }
    for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone) {
        // Each zone gets a fresh set read from its own boundaries; the names argument plays no
        // part when there are several zones.
        QSet<QString> zoneNames;
        reader.GetBoundaryNames(scanFile, UnstructuredGridImport::kBlockBase, int(zone.key()), zoneNames);
        const qint64 id = AddBlockForGridZone(simulation, gridFile, zone.key(), zone.value());
        auto *block = dynamic_cast<CUnsBlock *>(simulation.GetItem(id, -1));
        // A zone whose block could not be made is passed over, and the remaining zones are still
        // imported.
        if (id == -1 || !block)
            continue;
        FillImportedBlock(simulation, *block, zoneNames, wallFlags);
        made.insert(id, block->GetSecondaryKey());
    }
    return made;
}

void RefreshBCSelectables(ISimulation &simulation, qint64 blockId, const QVector<qint64> &bcIds)
{
    const auto *block = dynamic_cast<const CUnsBlock *>(simulation.GetItem(blockId, -1));
    if (!block)
        return;
    for (qint64 bcId : bcIds) {
        // A boundary condition with no stored type falls back to kWallType, so it counts as a wall
        // and is shown.
        const bool wall = block->GetInt64(QStringLiteral("BC.%1.BCType").arg(bcId), kWallType) == kWallType;
        for (CUnstructuredBCSelectable *selectable : block->GetBCSelectables(-1, bcId)) {
            if (wall)
                simulation.SetDefaultDisplayType(selectable);
            else
                selectable->SetVisible(false, false);
        }
    }
}

QStringList ReadStarCDRegionNames(QIODevice &device)
{
    QStringList regions;
    // Kept beside the list for quick duplicate checks, while the list preserves the order of first
    // appearance.
    QSet<QString> seen;
    QTextStream stream(&device);
    QString line;
    while (stream.readLineInto(&line)) {
        if (!line.startsWith(QLatin1String("RDEF")))
            continue;
        // "RDEF,1,WALL,INLET" gives "INLET". Without a comma lastIndexOf returns -1, so mid starts
        // at 0 and the whole line becomes the name; a line ending in a comma gives an empty name.
        const QString name = line.mid(line.lastIndexOf(QLatin1Char(',')) + 1);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        regions.append(name);
    }
    return regions;
}
} // namespace UnstructuredGridImport
