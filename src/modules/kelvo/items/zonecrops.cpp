// The crops the export cuts the zones into: none, each zone by a maximum
// size, or pieces balanced over the boards of a parallel run.

#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"

#include <QList>

namespace
{
// A box of one zone waiting for, or taken by, a board.
struct SCropPiece
{
    qint64 zoneId = -1;
    IVector3D minimum;
    IVector3D maximum;
    qint64 limit[3] = {2, 2, 2};
    qint64 size = 0;
};

qint64 CropAxis(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetCropAxis(IVector3D &v, int axis, qint64 value)
{
    if (axis == 0)
        v.x = value;
    else if (axis == 1)
        v.y = value;
    else
        v.z = value;
}

// Cells per direction, a flat direction counting as one.
qint64 CropCells(const SCropPiece &piece, int axis)
{
    const qint64 d = CropAxis(piece.maximum, axis) - CropAxis(piece.minimum, axis);
    return d == 0 ? 1 : d;
}

qint64 CropNodes(const SCropPiece &piece, int axis)
{
    return CropAxis(piece.maximum, axis) - CropAxis(piece.minimum, axis) + 1;
}

// Largest first; a piece goes before the first one not larger than it.
void QueueCropPiece(QList<SCropPiece> &queue, const SCropPiece &piece)
{
    int at = 0;
    while (at < queue.size() && queue.at(at).size > piece.size)
        ++at;
    queue.insert(at, piece);
}

// Cuts the first piece of the board that an excess of e cells allows to
// cut; the cut-off piece goes back into the queue.
void CutBoardPiece(QList<SCropPiece> &board, QList<SCropPiece> &queue, qint64 excess)
{
    for (SCropPiece &piece : board) {
        int chosen = -1;
        qint64 planes = 0;
        qint64 chosenCross = 1;
        for (int x = 0; x < 3; ++x) {
            const qint64 cross = CropCells(piece, (x + 1) % 3) * CropCells(piece, (x + 2) % 3);
            const qint64 n = excess / cross;
            const qint64 nodes = CropNodes(piece, x);
            const qint64 thickness = qMin(n, nodes - n);
            if (thickness < piece.limit[x])
                continue;
            if (chosen < 0 || nodes >= CropNodes(piece, chosen)) {
                chosen = x;
                planes = n;
                chosenCross = cross;
            }
        }
        if (chosen < 0)
            continue;
        const qint64 plane = CropAxis(piece.minimum, chosen) + planes;
        SCropPiece cutOff = piece;
        SetCropAxis(cutOff.maximum, chosen, plane);
        cutOff.size = planes * chosenCross;
        SetCropAxis(piece.minimum, chosen, plane);
        piece.size -= cutOff.size;
        QueueCropPiece(queue, cutOff);
        return;
    }
}
} // namespace

void CKelvoSimulation::UpdateZoneCrops()
{
    ClearZoneCrops();
    const qint64 method = GetCropMethod();
    if (method == 1) {
        const qint64 maxPoints = GetCropMaximumPoints();
        if (maxPoints < 1)
            return;
        for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
            if (auto *zone = dynamic_cast<CZone *>(item))
                zone->ComputeCrops(maxPoints);
        }
    } else if (method == 2) {
        BalanceCropsOverBoards();
    }
}

void CKelvoSimulation::BalanceCropsOverBoards()
{
    const qint64 boards = GetBoardCount();
    // A board count below one has nothing to share the cells over.
    if (boards <= 1)
        return;
    QList<CZone *> zones;
    for (CItem *item : GetItemsOfKind(CKelvoItem::kZoneKind)) {
        if (auto *zone = dynamic_cast<CZone *>(item))
            zones.append(zone);
    }
    if (zones.isEmpty())
        return;

    qint64 total = 0;
    for (const CZone *zone : qAsConst(zones))
        total += zone->GetCellCount();
    const qint64 target = total / boards;
    // With more boards than cells no board takes a piece.
    if (target <= 0)
        return;

    QList<SCropPiece> queue;
    for (const CZone *zone : qAsConst(zones)) {
        SCropPiece piece;
        piece.zoneId = zone->GetItemId();
        piece.minimum = IVector3D(1, 1, 1);
        piece.maximum = zone->GetDimensions();
        for (int d = 0; d < 3; ++d) {
            const bool enabled =
                zone->GetBoolOption(QStringLiteral("1D"), QStringLiteral("EnableCropDirection%1").arg(d), true);
            // A disabled direction gets a limit no cut can meet.
            piece.limit[d] = enabled ? zone->GetIntOption(QStringLiteral("1D"),
                                                          QStringLiteral("CropLimit%1").arg(d), 2)
                                     : CropNodes(piece, d);
        }
        piece.size = zone->GetCellCount();
        QueueCropPiece(queue, piece);
    }

    // Boards after the queue ran empty take nothing, however many there are.
    QVector<QList<SCropPiece>> taken;
    qint64 carry = 0;
    for (qint64 b = 0; b < boards && !queue.isEmpty(); ++b) {
        taken.append(QList<SCropPiece>());
        QList<SCropPiece> &board = taken.last();
        qint64 sum = 0;
        bool filled = true;
        while (sum < target) {
            if (queue.isEmpty()) {
                filled = false;
                break;
            }
            sum += queue.first().size;
            board.append(queue.takeFirst());
        }
        if (filled)
            CutBoardPiece(board, queue, (sum - target) + carry);
        qint64 cells = 0;
        for (const SCropPiece &piece : qAsConst(board))
            cells += CropCells(piece, 0) * CropCells(piece, 1) * CropCells(piece, 2);
        carry += cells - target;
    }

    for (qint64 id : GetItemIdsOfKind(CKelvoItem::kZoneKind)) {
        auto *zone = dynamic_cast<CZone *>(GetItem(id, -1));
        if (!zone)
            continue;
        QVector<IVector3D> minima;
        QVector<IVector3D> maxima;
        QVector<qint64> boardOf;
        for (int b = 0; b < taken.size(); ++b) {
            const QList<SCropPiece> &board = taken.at(b);
            for (int n = board.size() - 1; n >= 0; --n) {
                if (board.at(n).zoneId != id)
                    continue;
                minima.append(board.at(n).minimum);
                maxima.append(board.at(n).maximum);
                boardOf.append(b);
            }
        }
        zone->SetCrops(minima, maxima, boardOf);
    }
}
