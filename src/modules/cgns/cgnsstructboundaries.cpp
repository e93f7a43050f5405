// The boundary conditions and FlowSolution fields of a structured CGNS file
// on the blocks the PLOT3D loader made.

#include "modules/cgns/cgnsstructsimulation.h"

#include "core/debuglog.h"
#include "frame/simulationmanager.h"
#include "grid/cgns/cgnslib.h"
#include "grid/cgns/cgnsmutex.h"
#include "grid/gridio/cgnsgrid.h"
#include "modules/plot3d/block.h"
#include "modules/plot3d/boundary/boundaryface.h"
#include "solution/solutionmanager.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"

#include <QHash>
#include <QMap>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <algorithm>

namespace
{
// Per base: its cell dimension and the wall flag of each family that has a
// family boundary condition.
struct SCgnsBaseBoundaryInfo
{
    // Stays 3, with no families, when the base cannot be read.
    int cellDim = 3;
    QHash<QString, bool> familyWalls;
};

// Matches anywhere in the name and in any case: BCWall and BCWallViscous are walls, BCInflow is
// not.
bool IsWallTypeName(const QString &typeName)
{
    return typeName.contains(QLatin1String("Wall"), Qt::CaseInsensitive);
}

// Gathers what the zones of one base share, so that it is read once per base and not for each
// boundary condition. A failed call keeps what was gathered so far. The caller holds the CGNS
// lock.
SCgnsBaseBoundaryInfo ReadBaseBoundaryInfo(int fileIndex, int base)
{
    SCgnsBaseBoundaryInfo info;
    int cellDim = 0;
    int physDim = 0;
    if (Cgns::BaseRead(fileIndex, base, nullptr, &cellDim, &physDim) != Cgns::CG_OK)
        return info;
    info.cellDim = cellDim;
    int families = 0;
    if (Cgns::NFamilies(fileIndex, base, &families) != Cgns::CG_OK)
        return info;
    // CGNS numbers bases, zones, families and conditions from 1, not 0.
    for (int f = 1; f <= families; ++f) {
        QString name;
        int bocos = 0;
        int geos = 0;
        // A family without a boundary condition stays out of the hash, so a condition naming it
        // keeps the answer of its own type.
        if (Cgns::FamilyRead(fileIndex, base, f, &name, &bocos, &geos) != Cgns::CG_OK || bocos < 1)
            continue;
        int type = 0;
        // The first condition of a family decides for the family.
        if (Cgns::FamBCRead(fileIndex, base, f, 1, nullptr, &type) == Cgns::CG_OK)
            info.familyWalls.insert(name, IsWallTypeName(Cgns::BCTypeName(type)));
    }
    return info;
}

// The face of a one-index plane: 2 * direction for index 1, one more for the
// last index, -1 for a plane inside the block.
qint32 FaceOfPlane(int direction, qint64 index, qint64 count)
{
    // With count 33 in direction 1, index 1 gives 2, index 33 gives 3 and index 10 gives -1. Where
    // count is 1 the index is both first and last, and the first wins.
    if (index == 1)
        return qint32(2 * direction);
    return index == count ? qint32(2 * direction + 1) : -1;
}

// Both ends are inclusive and start at 1: for count 33 the range 1 to 33 passes, while 0 to 5 and
// 30 to 34 do not.
bool RangeInside(qint64 first, qint64 last, qint64 count)
{
    return first >= 1 && last >= first && last <= count;
}

// Builds the boundary record of a point range; false, with the reason
// logged, when the range is not one plane of the block.
bool MakeBoundaryFace(const QString &name, const qint64 points[6], int cellDim, int zone, qint64 zonePosition,
                      const IVector3D &counts, SBoundaryFace *face)
{
    face->typeIndex = 0;
    // Zone positions count from 0, grid numbers from 1.
    face->gridNumber = zonePosition + 1;
    face->name = name;
    // The two corners follow each other with cellDim numbers each, so the second starts at
    // points[cellDim]. They may come in descending order, which min and max sort out. In 2D, {1,
    // 41, 1, 1} gives i from 1 to 1 and j from 1 to 41.
    face->imin = std::min(points[0], points[cellDim]);
    face->imax = std::max(points[0], points[cellDim]);
    face->jmin = std::min(points[1], points[cellDim + 1]);
    face->jmax = std::max(points[1], points[cellDim + 1]);
    if (cellDim == 3) {
        face->kmin = std::min(points[2], points[5]);
        face->kmax = std::max(points[2], points[5]);
    } else {
        // A 2D range has no k and is put on plane 1. The cellDim test below keeps that from being
        // taken for a k face.
        face->kmin = 1;
        face->kmax = 1;
    }
    face->side = 1;
    face->isFace = true;
    // The first direction whose ends are equal decides, so a range collapsed to an edge in both i
    // and j counts as an i face. A plane inside the block is accepted too, with face -1.
    if (face->imin == face->imax)
        face->face = FaceOfPlane(0, face->imin, counts.x);
    else if (face->jmin == face->jmax)
        face->face = FaceOfPlane(1, face->jmin, counts.y);
    else if (cellDim == 3 && face->kmin == face->kmax)
        face->face = FaceOfPlane(2, face->kmin, counts.z);
    else {
        CDebugLog::Instance()->Log(QStringLiteral("CGNS boundary condition '%1' of zone %2 does not lie on a single "
                                                  "block face and was skipped.")
                                       .arg(name)
                                       .arg(zone),
                                   2);
        return false;
    }
    // A surface over indices the block does not have would read past its grid.
    if (!RangeInside(face->imin, face->imax, counts.x) || !RangeInside(face->jmin, face->jmax, counts.y)
        || !RangeInside(face->kmin, face->kmax, counts.z)) {
        CDebugLog::Instance()->Log(QStringLiteral("CGNS boundary condition '%1' of zone %2 lies outside its block "
                                                  "and was skipped.")
                                       .arg(name)
                                       .arg(zone),
                                   2);
        return false;
    }
    return true;
}
} // namespace

// Translates five conservative field names and passes every other name through: MomentumX becomes
// RU, Pressure stays Pressure.
QString CCgnsStructSimulation::VariableNameOfField(const QString &fieldName)
{
    static const QHash<QString, QString> conservative{
        {QStringLiteral("Density"), QStringLiteral("R")},
        {QStringLiteral("MomentumX"), QStringLiteral("RU")},
        {QStringLiteral("MomentumY"), QStringLiteral("RV")},
        {QStringLiteral("MomentumZ"), QStringLiteral("RW")},
        {QStringLiteral("EnergyStagnationDensity"), QStringLiteral("RE")}};
    return conservative.value(fieldName, fieldName);
}

// Makes readable words of a CGNS type name: BCWallViscousHeatFlux becomes "Wall Viscous Heat
// Flux".
QString CCgnsStructSimulation::BoundaryTypeText(const QString &typeName)
{
    QString name = typeName;
    if (name.startsWith(QLatin1String("BC")))
        name.remove(0, 2);
    QString text;
    QChar previous;
    for (const QChar c : qAsConst(name)) {
        // A space goes in only where a capital follows something that is not one, so a run of
        // capitals stays together. The null previous keeps the first letter from getting a space.
        if (c.isUpper() && !previous.isNull() && !previous.isUpper())
            text.append(QLatin1Char(' '));
        text.append(c);
        previous = c;
    }
    return text.trimmed();
}

// Works in two passes: the first collects the faces of each zone under the CGNS lock, the second
// hands them to the blocks once the file is closed and the lock released. An unusable zone or
// condition is skipped and the rest go on; a file that cannot be opened adds nothing.
void CCgnsStructSimulation::ReadBoundaryConditions(const SStructuredCgnsData &data)
{
    // The block of each zone position, with its node counts.
    QMap<qint64, CBlock *> blocks;
    QMap<qint64, QList<SBoundaryFace>> newFaces;
    {
        // Only the reading holds the CGNS lock: building selectables may wait
        // for a view whose preparation thread waits for this lock.
        QMutexLocker lock(&GetCgnsMutex());
        int fileIndex = 0;
        if (!OpenCgnsFile(data.path, &fileIndex))
            return;
        int bases = 0;
        if (Cgns::NBases(fileIndex, &bases) != Cgns::CG_OK) {
            // An exit after a successful open has to close the file itself; the lock goes with the
            // scope.
            CloseCgnsFile(fileIndex);
            return;
        }
        QHash<int, SCgnsBaseBoundaryInfo> baseInfo;
        for (int b = 1; b <= bases; ++b)
            baseInfo.insert(b, ReadBaseBoundaryInfo(fileIndex, b));

        const QVector<SCgnsZoneRange> zones = ReadCgnsZoneRanges(fileIndex);
        for (int p = 0; p < zones.size(); ++p) {
            const SCgnsZoneRange &zone = zones[p];
            const SCgnsBaseBoundaryInfo info = baseInfo.value(zone.base);
            // The position in the file's zone list, not the zone number within its base, ties a
            // zone to its block.
            const qint64 blockId = FindBlockIdByFileIndex(p);
            auto *block = blockId == -1 ? nullptr : dynamic_cast<CBlock *>(GetItem(blockId, -1));
            if (!block)
                continue;
            int bocos = 0;
            if (Cgns::NBocos(fileIndex, zone.base, zone.zone, &bocos) != Cgns::CG_OK)
                continue;
            QList<SBoundaryFace> faces;
            const IVector3D counts = block->GetDimensions();
            for (int k = 1; k <= bocos; ++k) {
                QString name;
                int type = 0;
                Cgns::PointSetType_e pointSet = Cgns::PointSetTypeNull;
                qint64 pointCount = 0;
                if (Cgns::BocoInfo(fileIndex, zone.base, zone.zone, k, &name, &type, &pointSet, &pointCount, nullptr)
                    != Cgns::CG_OK)
                    continue;
                // Only a range given by two corners fits the min and max record made below, and a
                // dimension of 2 or 3 keeps the corners within the six values of points.
                if (pointSet != Cgns::PointRange || pointCount != 2 || (info.cellDim != 2 && info.cellDim != 3)) {
                    CDebugLog::Instance()->Log(
                        QStringLiteral("CGNS boundary condition '%1' of zone %2 uses an unsupported point set (%3, "
                                       "%4 points, index dimension %5) and was skipped.")
                            .arg(name)
                            .arg(zone.zone)
                            .arg(Cgns::PointSetTypeName(pointSet))
                            .arg(pointCount)
                            .arg(info.cellDim),
                        2);
                    continue;
                }
                int indexDim = 0;
                // The points are read at the zone's own index dimension.
                if (Cgns::IndexDim(fileIndex, zone.base, zone.zone, &indexDim) != Cgns::CG_OK
                    || indexDim != info.cellDim)
                    continue;
                // Room for two corners of up to three indices. The dimension test above must come
                // first, since the zone's index dimension sets how many values are read.
                qint64 points[6] = {0, 0, 0, 0, 0, 0};
                if (Cgns::BocoRead(fileIndex, zone.base, zone.zone, k, points) != Cgns::CG_OK)
                    continue;

                const QString typeName = Cgns::BCTypeName(type);
                bool wall = IsWallTypeName(typeName);
                const Cgns::SPathStep path[3] = {{QStringLiteral("Zone_t"), zone.zone},
                                                 {QStringLiteral("ZoneBC_t"), 1},
                                                 {QStringLiteral("BC_t"), k}};
                QString family;
                // FamNameRead reads at the node Goto has moved to, so the order matters. A family
                // with its own condition overrides the type in both directions: FamilySpecified
                // holds no "Wall", yet a family with BCWallViscous makes it a wall.
                if (Cgns::Goto(fileIndex, zone.base, path, 3) == Cgns::CG_OK
                    && Cgns::FamNameRead(&family) == Cgns::CG_OK && info.familyWalls.contains(family))
                    wall = info.familyWalls.value(family);

                SBoundaryFace face;
                if (!MakeBoundaryFace(name, points, info.cellDim, zone.zone, p, counts, &face))
                    continue;
                // Walls start out visible, other boundaries hidden.
                face.visible = wall;
                // The label makes the item texts show the type beside the name.
                face.label = name;
                face.detail = BoundaryTypeText(typeName);
                faces.append(face);
            }
            // A zone without a usable face gets no entry, so the second pass leaves its block
            // alone. Both maps get the same keys, which lets that pass look up the block without a
            // test.
            if (!faces.isEmpty()) {
                blocks.insert(p, block);
                newFaces.insert(p, faces);
            }
        }
        CloseCgnsFile(fileIndex);
    }

    for (auto it = newFaces.constBegin(); it != newFaces.constEnd(); ++it) {
        CBlock *block = blocks.value(it.key());
        // A block that already has boundaries keeps them: a reload adds none.
        if (!block->GetBoundaryFaces().isEmpty())
            continue;
        block->SetBoundaryFaces(it.value());
        block->CreateBoundarySurfaces(-1);
    }
}

// Registers each field a block has, for each file, with the solution manager. files and timeCodes
// run in parallel; if their lengths differ, or there are no files, nothing is registered.
void CCgnsStructSimulation::RegisterFlowVariables(const QStringList &files, const QVector<qint64> &timeCodes,
                                                  const QVector<IVector3D> &blockDims)
{
    if (files.isEmpty() || files.size() != timeCodes.size())
        return;
    QStringList fieldNames;
    QList<QStringList> zoneFieldNames;
    {
        QMutexLocker lock(&GetCgnsMutex());
        int fileIndex = 0;
        // The names come from the first file alone and are applied to every time step.
        if (!OpenCgnsFile(files.first().trimmed(), &fileIndex))
            return;
        fieldNames = ReadCgnsFieldNames(fileIndex);
        // One list per block in the order of blockDims, so both can be indexed with the same p.
        for (int p = 0; p < blockDims.size(); ++p)
            zoneFieldNames.append(ReadCgnsZoneFieldNames(fileIndex, p));
        CloseCgnsFile(fileIndex);
    }
    // Without fields, neither derived variables nor the transient notice follow.
    if (fieldNames.isEmpty())
        return;

    const qint64 simulationId = GetSimulationId();
    CSolutionManager *solutions = CSolutionManager::Instance();
    const bool single = files.size() == 1;
    for (int p = 0; p < blockDims.size(); ++p) {
        const qint64 blockId = FindBlockIdByFileIndex(p);
        if (blockId == -1 || p >= zoneFieldNames.size() || zoneFieldNames[p].isEmpty())
            continue;
        for (int q = 0; q < fieldNames.size(); ++q) {
            // fieldNames covers the file, and a zone may lack some of its fields. Skipping them
            // leaves q unchanged for the fields that follow.
            if (!zoneFieldNames[p].contains(fieldNames[q]))
                continue;
            const qint64 variableId = FileVariableId(VariableNameOfField(fieldNames[q]));
            for (int t = 0; t < files.size(); ++t) {
                // A lone file is registered with time -1 in place of its time code.
                const double time = single ? -1.0 : double(timeCodes[t]);
                // The number passed for a field is its place in the file's list plus 3: the third
                // field, q = 2, goes in as 5 even for a block that lacks the first two.
                solutions->AddSolutionFile(simulationId, blockId, variableId, files[t], p, q + 3, time,
                                           blockDims[p], IVector3D(1, 1, 1), false);
            }
        }
    }
    // Comes after the loop, so that the variables from the file are registered before derived ones
    // are created.
    CreateConservativeDerivedVariables(QString());
    CSimulationManager::Instance()->SlotSimulationTransientChanged(simulationId);
}
