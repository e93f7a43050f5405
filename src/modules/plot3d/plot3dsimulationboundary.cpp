/*
 * Adds the faces listed in boundary files to the blocks of a simulation and returns how many were
 * taken. Blocks are first indexed by their position within one grid file, then each file is read,
 * its faces are resolved against the node counts of those blocks, and each face goes to the block
 * of its grid number. The surfaces are built last, once per changed block, however many files and
 * faces it received.
 */
#include "modules/plot3d/plot3dsimulation.h"

#include "modules/plot3d/block.h"
#include "modules/plot3d/boundary/fvbndfile.h"

#include <QMap>

qint64 CPlot3DSimulation::ApplyBoundaryFiles(const QStringList &paths)
{
    return ApplyBoundaryFiles(paths, GetItemIdsOfKind(0), 0);
}

qint64 CPlot3DSimulation::ApplyBoundaryFiles(const QStringList &paths, const QVector<qint64> &blockIds,
                                             qint64 fileIndexOffset)
{
    if (paths.isEmpty())
        return 0;
    // Block index within its grid file -> item id and node counts; a later
    // block of the same index wins.
    QMap<qint64, qint64> itemOfIndex;
    QMap<qint64, IVector3D> countsOfIndex;
    for (qint64 blockId : blockIds) {
        const CItem *item = GetItem(blockId, -1);
        if (!item)
            continue;
        // The offset turns the simulation-wide index into one within the grid file: with offset
        // 10, index 12 becomes 2 and answers to grid number 3. A block without an index, or from
        // before the offset, comes out negative and is skipped.
        const qint64 fileIndex = item->GetInt64(QStringLiteral("Grid.FileIndex"), -1) - fileIndexOffset;
        if (fileIndex < 0)
            continue;
        itemOfIndex.insert(fileIndex, item->GetItemId());
        countsOfIndex.insert(fileIndex, item->GetDimensions());
    }
    if (itemOfIndex.isEmpty())
        return 0;

    qint64 added = 0;
    QList<qint64> changedItems;
    for (const QString &path : paths) {
        SFvbndFile file;
        if (!file.Read(path))
            continue;
        file.ResolveFaces(countsOfIndex);
        for (const SBoundaryFace &face : qAsConst(file.faces)) {
            if (!face.isFace || face.gridNumber < 1)
                continue;
            const auto found = itemOfIndex.constFind(face.gridNumber - 1);
            if (found == itemOfIndex.constEnd())
                continue;
            auto *block = dynamic_cast<CBlock *>(GetItem(found.value(), -1));
            // A face the block refuses is neither counted nor a reason to rebuild.
            if (!block || !block->AppendBoundaryFace(face))
                continue;
            ++added;
            if (!changedItems.contains(found.value()))
                changedItems.append(found.value());
        }
    }
    for (qint64 itemId : qAsConst(changedItems)) {
        if (auto *block = dynamic_cast<CBlock *>(GetItem(itemId, -1)))
            block->CreateBoundarySurfaces(-1);
    }
    return added;
}
