/*
 * Grows a chain of faces outward from the seeds: every surface in the chain is compared with the
 * candidates near it, and those that match join the end and are compared in their turn. To avoid
 * testing all pairs, each candidate gets one widened bounding box, computed up front and listed in
 * a hashed grid of cells. Box contact only shortlists pairs; MatchesFaceOf decides. The boxes must
 * be complete before the grid is built, since the grid keeps a reference to them.
 */
#include "selectables/surfaceadjacency.h"

#include "core/services/memoryitem.h"
#include "frame/simulationmanager.h"
#include "grid/gridmanager.h"
#include "grid/igrid.h"
#include "selectables/surfaceselectable.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Wider than the edge boxes' own allowance, so that rounding never drops a
// pair that the match would accept.
constexpr double kFaceBoxAllowance = 1e-8;
// The grid of cells never has more than this many cells along an axis.
constexpr qint64 kMaxFaceCellsPerAxis = 1024;

// A box that stays invalid is neither listed in the cells nor able to find anything, so its face
// can join no chain through the search.
struct SFaceBox
{
    std::array<double, 3> min{};
    std::array<double, 3> max{};
    bool valid = false;
};

// The box of the face's four boundary edges, widened by the allowance.
SFaceBox FaceBoundaryBox(const ISelectable *selectable)
{
    SFaceBox box;
    const auto *surface = dynamic_cast<const CSurfaceSelectable *>(selectable);
    const qint64 face = surface ? surface->GetFaceNumber() : -1;
    if (face < 0 || face > 5)
        return box;
    const double time =
        CSimulationManager::Instance()->GetSimulationTime(surface->GetViewerId(), surface->GetSimulationId(), false);
    IGrid *grid = CGridManager::Instance()->GetItemGrid(surface->GetSimulationId(), surface->GetItemId(), time);
    if (!grid)
        return box;
    // The bounds start inverted, so a face for which no edge box is found stays inverted and fails
    // the validity test below.
    box.min.fill(std::numeric_limits<double>::max());
    box.max.fill(-std::numeric_limits<double>::max());
    for (qint64 edge = 0; edge < 4; ++edge) {
        const DVector3D *low = grid->GetFaceEdgeBoxMin(int(face), edge);
        const DVector3D *high = grid->GetFaceEdgeBoxMax(int(face), edge);
        if (!low || !high)
            continue;
        const double lows[3] = {low->x, low->y, low->z};
        const double highs[3] = {high->x, high->y, high->z};
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], lows[a]);
            box.max[a] = std::max(box.max[a], highs[a]);
        }
    }
    // Released only after the loop, which has copied the edge box values it needs out of the grid.
    grid->Dispose();
    box.valid = box.min[0] <= box.max[0] && box.min[1] <= box.max[1] && box.min[2] <= box.max[2];
    for (int a = 0; a < 3 && box.valid; ++a) {
        // The relative part takes over for large coordinates: at 1e6 it adds 1e-6, while near 1
        // the fixed 1e-8 dominates.
        const double allowance = kFaceBoxAllowance + 1e-12 * std::max(std::fabs(box.min[a]), std::fabs(box.max[a]));
        box.min[a] -= allowance;
        box.max[a] += allowance;
    }
    return box;
}

// Bounds are inclusive: boxes that share just a plane, edge or corner touch.
bool FaceBoxesTouch(const SFaceBox &a, const SFaceBox &b)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (a.max[axis] < b.min[axis] || b.max[axis] < a.min[axis])
            return false;
    }
    return true;
}

// A uniform grid of cells over the candidates' boxes: a box is listed in
// every cell it covers, so two boxes that touch share a cell.
class CFaceBoxCells
{
public:
    explicit CFaceBoxCells(const std::vector<SFaceBox> &boxes) : m_boxes(boxes)
    {
        double extentSum = 0.0;
        int count = 0;
        m_low.fill(std::numeric_limits<double>::max());
        std::array<double, 3> high;
        high.fill(-std::numeric_limits<double>::max());
        for (const SFaceBox &box : boxes) {
            if (!box.valid)
                continue;
            double extent = 0.0;
            for (int a = 0; a < 3; ++a) {
                m_low[a] = std::min(m_low[a], box.min[a]);
                high[a] = std::max(high[a], box.max[a]);
                extent = std::max(extent, box.max[a] - box.min[a]);
            }
            extentSum += extent;
            ++count;
        }
        if (count == 0)
            return;
        // Cells about as large as a face: a face lies in a few of them.
        m_cellSize = extentSum / count;
        // Enlarges the cells when small faces spread far: a mean extent of 0.01 over a span of 100
        // would need 10000 cells, so the size becomes 100 / 1024, about 0.098.
        for (int a = 0; a < 3; ++a)
            m_cellSize = std::max(m_cellSize, (high[a] - m_low[a]) / double(kMaxFaceCellsPerAxis));
        if (!(m_cellSize > 0.0))
            m_cellSize = 1.0;
        // The extra cell takes values on the upper bound: a span of 10 with size 2.5 gives 5
        // cells, and 10 falls in index 4. Size, low corner and counts must all be set before
        // ForEachCell runs.
        for (int a = 0; a < 3; ++a)
            m_counts[a] = std::min(kMaxFaceCellsPerAxis, qint64((high[a] - m_low[a]) / m_cellSize) + 1);
        for (int n = 0; n < int(boxes.size()); ++n) {
            if (boxes[size_t(n)].valid)
                ForEachCell(boxes[size_t(n)], [this, n](quint64 key) { m_cells[key].push_back(n); });
        }
    }

    // The candidates whose boxes touch box, in ascending index.
    std::vector<int> Touching(const SFaceBox &box) const
    {
        std::vector<int> found;
        if (!box.valid || m_cells.isEmpty())
            return found;
        ForEachCell(box, [this, &found](quint64 key) {
            const auto cell = m_cells.constFind(key);
            if (cell != m_cells.constEnd())
                found.insert(found.end(), cell->begin(), cell->end());
        });
        // A box covering several cells is collected once per shared cell. Sorting puts the repeats
        // side by side, as unique needs, and fixes the order in which faces join the chain.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        // Sharing a cell does not prove contact, so the boxes themselves are compared.
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [this, &box](int n) { return !FaceBoxesTouch(box, m_boxes[size_t(n)]); }),
                    found.end());
        return found;
    }

private:
    qint64 CellIndex(double value, int axis) const
    {
        const double cell = std::floor((value - m_low[axis]) / m_cellSize);
        // Clamped while still a double, so a far value cannot overflow the conversion. A box
        // beyond the grid lands in the border cells, and the exact test then drops false hits.
        return qint64(qBound(0.0, cell, double(m_counts[axis] - 1)));
    }

    template<class Visit>
    void ForEachCell(const SFaceBox &box, Visit visit) const
    {
        std::array<qint64, 3> first;
        std::array<qint64, 3> last;
        for (int a = 0; a < 3; ++a) {
            first[a] = CellIndex(box.min[a], a);
            last[a] = CellIndex(box.max[a], a);
        }
        for (qint64 i = first[0]; i <= last[0]; ++i) {
            for (qint64 j = first[1]; j <= last[1]; ++j) {
                // With counts 4, 5, 6, cell (1, 2, 3) gets key (1 * 5 + 2) * 6 + 3 = 45; no two
                // cells share a key.
                for (qint64 k = first[2]; k <= last[2]; ++k)
                    visit(quint64((i * m_counts[1] + j) * m_counts[2] + k));
            }
        }
    }

    // Held by reference: the vector must outlive this object and keep its order, because the cells
    // store indices into it.
    const std::vector<SFaceBox> &m_boxes;
    std::array<double, 3> m_low{};
    std::array<qint64, 3> m_counts{{1, 1, 1}};
    double m_cellSize = 1.0;
    QHash<quint64, std::vector<int>> m_cells;
};
} // namespace

// The result starts with the seeds in their given order, followed by the added faces. It holds the
// pointers passed in, not copies.
QList<ISelectable *> GrowMatchingFaces(const QList<ISelectable *> &seeds, const QList<ISelectable *> &candidates,
                                       const std::function<bool(const ISelectable &)> &accept)
{
    std::vector<SFaceBox> candidateBoxes;
    candidateBoxes.reserve(size_t(candidates.size()));
    QHash<const ISelectable *, int> candidateIndex;
    for (int n = 0; n < candidates.size(); ++n) {
        candidateBoxes.push_back(FaceBoundaryBox(candidates.at(n)));
        candidateIndex.insert(candidates.at(n), n);
    }
    const CFaceBoxCells cells(candidateBoxes);

    QList<ISelectable *> chain = seeds;
    QSet<const ISelectable *> inChain;
    for (const ISelectable *seed : seeds)
        inChain.insert(seed);
    // The chain grows while it is walked: by index, never by iterator.
    for (int n = 0; n < chain.size(); ++n) {
        const auto *entry = dynamic_cast<const CSurfaceSelectable *>(chain.at(n));
        if (!entry)
            continue;
        // A seed need not be a candidate, in which case its box is computed here; faces added
        // later are candidates and reuse theirs.
        const auto known = candidateIndex.constFind(entry);
        const SFaceBox entryBox =
            known != candidateIndex.constEnd() ? candidateBoxes[size_t(*known)] : FaceBoundaryBox(entry);
        for (int index : cells.Touching(entryBox)) {
            ISelectable *face = candidates.at(index);
            const auto *candidate = dynamic_cast<const CSurfaceSelectable *>(face);
            // accept runs before the membership test, so it can be asked about the same face
            // repeatedly and should answer consistently. The match comes last, only for faces not
            // yet in the chain.
            if (candidate && accept(*face) && !inChain.contains(face) && entry->MatchesFaceOf(candidate)) {
                // Appending schedules the face for its own pass: if A matches B and B matches C,
                // seed A yields A, B, C even when A and C do not touch.
                chain.append(face);
                inChain.insert(face);
            }
        }
    }
    return chain;
}
