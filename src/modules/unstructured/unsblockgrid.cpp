// The unstructured block's grid: finding and registering the grid file, the
// block's transform, the counts and the cached bytes.

#include "modules/unstructured/unsblock.h"

#include "core/simulation.h"
#include "grid/celltypes.h"
#include "grid/cgnsunsgrid.h"
#include "grid/gridio/griddetect.h"
#include "grid/gridio/gridio.h"
#include "grid/gridmanager.h"
#include "grid/gridrecords.h"
#include "grid/igrid.h"
#include "grid/unstructuredgrid.h"
#include "modules/unstructured/unstructuredgridunder.h"
#include "selectables/planeintersectorgrid.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace
{
const QString kGridAbsolute = QStringLiteral("Grid.AbsoluteFileName");
const QString kGridRelative = QStringLiteral("Grid.RelativeFileName");
// Unstructured grids are read with these sizes and first index; the file
// gives the real ones.
const IVector3D kUnitDims(1, 1, 1);
} // namespace

bool CUnsBlock::HasRegisteredGrid(qint64 innerId) const
{
    const CSimulationGrid record = CGridManager::Instance()->GetSimulationRecord(GetSimulationId());
    return !record.getGridEntries(GetItemId(), innerId, -1.0, false).isEmpty();
}

void CUnsBlock::RegisterGrid()
{
    CGridManager *grids = CGridManager::Instance();
    const qint64 simulationId = GetSimulationId();
    const qint64 itemId = GetItemId();
    const qint64 zone = GetSecondaryKey();
    const STransform transform(GetGridTransform());
    if (HasRegisteredGrid(zone)) {
        grids->SetItemTransform(simulationId, itemId, transform);
        return;
    }

    const ISimulation *simulation = FindSimulation();
    const QString simulationFile = simulation ? simulation->GetFilePath() : QString();
    const QDir directory = simulationFile.isEmpty() ? QDir() : QFileInfo(simulationFile).dir();
    QString absolute = GetString(kGridAbsolute, QString());
    QString relative = GetString(kGridRelative, QString());
    if (!absolute.isEmpty() && QFileInfo(absolute).isFile()) {
        if (!simulationFile.isEmpty())
            relative = directory.relativeFilePath(absolute);
    } else {
        // The grid moved with the simulation file: look beside it.
        absolute = relative.isEmpty() ? QString() : QDir::cleanPath(directory.absoluteFilePath(relative));
    }

    const bool usable = !absolute.isEmpty() && QFileInfo(absolute).isFile()
                        && DetectGridFormat(absolute, false, true) != 0;
    if (!usable) {
        SetGridState(0);
        // A grid that is gone is for the user to resolve when the
        // simulation loads.
        if (absolute.isEmpty() || !QFileInfo(absolute).isFile())
            SetGridIssue(0);
        return;
    }
    SetGridAbsoluteFileName(absolute);
    SetGridRelativeFileName(relative);
    // A zone of a multi-zone file reads that zone, as the import registered it.
    if (zone > 0)
        grids->AddGridFileBlock(simulationId, itemId, zone, absolute, zone, kUnitDims, kUnitDims, -1.0);
    else
        grids->AddUnstructuredGridFile(simulationId, itemId, zone, absolute, kUnitDims, kUnitDims, -1.0);
    grids->SetItemTransform(simulationId, itemId, transform);
}

void CUnsBlock::ApplyToTree(const STransform &transform, bool compose)
{
    STransform placed(transform.matrix);
    if (compose) {
        placed = STransform(GetGridTransform());
        placed.PreMultiply(transform);
    }
    CGridManager::Instance()->SetItemTransform(GetSimulationId(), GetItemId(), placed);
    SetGridTransform(placed.matrix);
    CItem::ApplyToTree(transform, compose);
}

// ------------------------------------------------------------ counts

qint64 CUnsBlock::CountOfGrid(bool points) const
{
    if (!HasRegisteredGrid(-1))
        return 0;
    HeldGrid grid(CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, -1.0));
    if (!grid)
        return 0;
    // Counting must not read a whole grid the views have not asked for:
    // a CGNS zone not in memory answers from its zone counts.
    auto *cgns = dynamic_cast<CGridCGNS *>(UnstructuredGridUnder(grid.get()));
    if (cgns && cgns->LoadedPointCount() == 0) {
        qint64 vertices = 0;
        qint64 cells = 0;
        if (CGridIO().CountUnstructuredCgnsZone(cgns->GetName(), cgns->GetBlockIndex(), &vertices, &cells))
            return points ? vertices : cells;
    }
    return points ? grid->GetPointCount() : grid->GetCellCount();
}

qint64 CUnsBlock::GetPointCount() const
{
    return CountOfGrid(true);
}

qint64 CUnsBlock::GetCellCount() const
{
    return CountOfGrid(false);
}

// ------------------------------------------------------------ cached bytes

QByteArray CUnsBlock::GetShapeSignature()
{
    if (!m_shapeSignature.isEmpty() || !HasRegisteredGrid(-1))
        return m_shapeSignature;
    // Asked for only when a link group is looked for, never by the import:
    // the grid is read here once and handed back.
    HeldGrid grid(CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, -1.0));
    CUnstructuredGrid *cells = grid ? UnstructuredGridUnder(grid.get()) : nullptr;
    // Asking for the points loads a grid that is not in memory.
    const qint64 points = cells ? grid->GetPointCount() : 0;
    const qint64 cellCount = cells ? cells->GetCellCount() : 0;
    if (points <= 0 || cellCount <= 0)
        return m_shapeSignature;
    QVector<qint64> perShape(CELL_TYPE_COUNT, 0);
    QCryptographicHash order(QCryptographicHash::Sha256);
    QByteArray shapes;
    shapes.reserve(int(qMin<qint64>(cellCount, 1 << 20)));
    for (qint64 cell = 0; cell < cellCount; ++cell) {
        const qint64 type = cells->GetCellType(cell);
        ++perShape[int(type)];
        shapes.append(char(type));
        if (shapes.size() >= (1 << 20)) {
            order.addData(shapes);
            shapes.clear();
        }
    }
    order.addData(shapes);
    QDataStream out(&m_shapeSignature, QIODevice::WriteOnly);
    out << points << cellCount << perShape << order.result();
    return m_shapeSignature;
}

QByteArray CUnsBlock::GetGridSignature()
{
    if (!m_gridSignature.isEmpty())
        return m_gridSignature;
    const QByteArray shape = GetShapeSignature();
    if (shape.isEmpty())
        return m_gridSignature;
    HeldGrid grid(CGridManager::Instance()->GetGrid(GetSimulationId(), GetItemId(), -1, -1.0));
    const qint64 points = grid ? grid->GetPointCount() : 0;
    if (points <= 0)
        return m_gridSignature;
    // The points as the views place them, in a digest: a copy of every
    // coordinate would double what the grid holds.
    QCryptographicHash coordinates(QCryptographicHash::Sha256);
    for (qint64 index = 0; index < points; ++index) {
        DVector3D p;
        grid->GetPoint(index, p);
        const double rounded[3] = {FloorToSignatureStep(p.x), FloorToSignatureStep(p.y), FloorToSignatureStep(p.z)};
        coordinates.addData(reinterpret_cast<const char *>(rounded), int(sizeof(rounded)));
    }
    QDataStream out(&m_gridSignature, QIODevice::WriteOnly);
    out << shape << coordinates.result();
    return m_gridSignature;
}
