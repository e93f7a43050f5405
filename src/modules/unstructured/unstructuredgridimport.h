#pragma once
// Turning grid files into the blocks of an unstructured simulation: one
// block per zone of a CGNS file (or one for a single-zone file), one for a
// Star-CD grid, each boundary of the file a boundary condition of its block,
// walls typed and shown, everything else hidden until the user types it.
// Every unstructured simulation kind makes its blocks this way, so the
// operations take the simulation whose item factory makes the blocks.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ISimulation;
class QIODevice;

namespace UnstructuredGridImport
{
// Boundary-condition types an import gives: a wall, or the unnamed type the
// user still has to choose a real one for.
constexpr qint64 kWallType = 0;
constexpr qint64 kUntypedType = 4;

// The base whose zones become blocks: the one the grid reader loads.
constexpr int kBlockBase = 1;

// The zones a grid file gives blocks for, zone number to zone name: the
// zones of the first base, which is the one the grid reader loads. Zones of
// other bases are left out with a log line.
QMap<qint64, QString> BlockZones(const QString &fileName);

// Why the grid load would refuse a zone of the base whose zones become
// blocks, naming the file, the zone and the cause; empty when every zone
// holds what it declares. A refused zone would import as a block that draws
// nothing.
QString UnreadableZoneText(const QString &fileName);

// A wall (kWallType) when wallFlags holds the name with true; untyped when
// it holds it with false; for a name it does not hold, a wall when the name
// contains "WALL" in any letter case.
qint64 BoundaryType(const QString &name, const QMap<QString, bool> &wallFlags);

// The names in ascending UTF-16 code-unit order, case-sensitive.
QStringList SortedBoundaryNames(const QSet<QString> &names);

// Each makes a block item (kind 0) of the simulation, stores the grid path
// and the block's name and registers the grid when the file is there; the
// new block's id, or -1 when the simulation could not make the item.
// A whole grid file, named after its base name, secondary key 0.
qint64 AddBlockForGridFile(ISimulation &simulation, const QString &fileName);
// One zone (numbered from 1) of a multi-zone file, named after the zone or,
// for an empty zone name, "<file base name>_Zone<zone>"; the secondary key
// is the zone.
qint64 AddBlockForGridZone(ISimulation &simulation, const QString &fileName, qint64 zone,
                           const QString &zoneName);
// A Star-CD grid given by any file of it (usually its ".inp" region file):
// the grid is the ".vrt" file of the same folder and complete base name,
// the block is named after the given file's base name.
qint64 AddStarCDBlock(ISimulation &simulation, const QString &fileName);

// One block per zone of scanFile (or one block when it has at most one
// zone), each grid path gridFile, with one boundary condition per boundary
// name in sorted order, typed by BoundaryType, shown in every viewer with
// only the walls visible. For a file of one zone or none, names (when not
// empty) are taken instead of scanning the file. Returns each new block's
// id with its zone (0 for the single block); blocks that could not be made
// are left out.
QMap<qint64, qint64> ImportGridBoundaries(ISimulation &simulation, const QString &scanFile, const QString &gridFile,
                                          QSet<QString> names, const QMap<QString, bool> &wallFlags);

// In every viewer: the selectables of the block's boundary conditions that
// are not walls are hidden, the walls get the simulation's default display
// type.
void RefreshBCSelectables(ISimulation &simulation, qint64 blockId, const QVector<qint64> &bcIds);

// The regions of a Star-CD region file: the last comma-separated field of
// every line that begins with "RDEF" (exactly so: case-sensitive, no blank
// before it), kept as written, each name once in order of first appearance.
QStringList ReadStarCDRegionNames(QIODevice &device);
} // namespace UnstructuredGridImport
