#include "solution/solution.h"

#include "grid/cellhexahedron.h"
#include "grid/igrid.h"
#include "solution/solutionranges.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
std::atomic<ISolutionReleaser *> g_releaser{nullptr};

bool InAnyInterval(double v, const QVector<QPointF> &intervals)
{
    for (const QPointF &interval : intervals) {
        if (interval.x() <= v && v <= interval.y())
            return true;
    }
    return false;
}
} // namespace

CSolution::CSolution() = default;

CSolution::~CSolution() = default;

void CSolution::SetSolutionReleaser(ISolutionReleaser *releaser)
{
    g_releaser.store(releaser);
}

ISolutionReleaser *CSolution::GetSolutionReleaser()
{
    return g_releaser.load();
}

void CSolution::Dispose()
{
    if (ISolutionReleaser *releaser = g_releaser.load())
        releaser->ReleaseSolution(this);
}

void CSolution::Init(const QString &name, qint64 blockIndex, qint64 fieldIndex, const IVector3D &dimensions,
                     const IVector3D &startIndex)
{
    m_name = name;
    m_blockIndex = blockIndex;
    m_fieldIndex = fieldIndex;
    m_dimensions = dimensions;
    m_startIndex = startIndex;
    m_keptIndexMax.reset();
}

void CSolution::SetDimensions(const IVector3D &dimensions)
{
    if (!m_keptIndexMax && dimensions != m_dimensions)
        m_keptIndexMax = std::make_unique<const IVector3D>(IndexMax());
    m_dimensions = dimensions;
}

bool CSolution::Contains(qint64 i, qint64 j, qint64 k) const
{
    const IVector3D &s = m_startIndex;
    const IVector3D &n = m_dimensions;
    return i >= s.x && i <= s.x + n.x - 1 && j >= s.y && j <= s.y + n.y - 1 && k >= s.z && k <= s.z + n.z - 1;
}

qint64 CSolution::GetStride(int axis) const
{
    if (axis == 0)
        return 1;
    if (axis == 1)
        return m_dimensions.x;
    return m_dimensions.x * m_dimensions.y;
}

IVector3D CSolution::IndexToIJK(qint64 index) const
{
    const qint64 ni = m_dimensions.x;
    const qint64 layer = ni * m_dimensions.y;
    if (layer == 0)
        return m_startIndex;
    // C++ division truncates toward zero and the remainder takes the sign of
    // the index, so indices below 0 land below the block.
    return IVector3D(m_startIndex.x + index % ni, m_startIndex.y + (index / ni) % m_dimensions.y,
                     m_startIndex.z + index / layer);
}

void CSolution::ClampToIndexBox(qint64 &i, qint64 &j, qint64 &k) const
{
    const IVector3D &first = m_startIndex;
    const IVector3D last = IndexMax();
    i = std::max(first.x, std::min(i, last.x));
    j = std::max(first.y, std::min(j, last.y));
    k = std::max(first.z, std::min(k, last.z));
}

qint64 CSolution::GetIntegerValue(const IVector3D &point)
{
    const double v = GetValueAt(point);
    // Converting a double outside the 64-bit range is undefined; such a
    // value (a 64-bit pattern read as unsigned) gives the nearest end.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(v))
        return 0;
    if (v >= limit)
        return std::numeric_limits<qint64>::max();
    if (v < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

qint64 CSolution::FindPointsInRanges(const QVector<QPointF> &intervals, QVector<IVector3D> &points)
{
    if (intervals.isEmpty())
        return 0;
    const IVector3D first = m_startIndex;
    const IVector3D last = IndexMax();
    auto scan = [&](auto visit) {
        for (qint64 i = first.x; i <= last.x; ++i)
            for (qint64 j = first.y; j <= last.y; ++j)
                for (qint64 k = first.z; k <= last.z; ++k)
                    if (InAnyInterval(GetValueAt(i, j, k), intervals))
                        visit(i, j, k);
    };
    qint64 count = 0;
    scan([&](qint64, qint64, qint64) { ++count; });
    if (count == 0)
        return 0;
    if (points.size() < count)
        points.resize(int(count));
    qint64 n = 0;
    scan([&](qint64 i, qint64 j, qint64 k) {
        // A kind whose values change between the passes must not write past the count.
        if (n < count)
            points[int(n++)] = IVector3D(i, j, k);
    });
    return count;
}

qint64 CSolution::FindPointsInRange(const QPointF &interval, QVector<IVector3D> &points)
{
    return FindPointsInRanges(QVector<QPointF>{interval}, points);
}

namespace {

// Trilinear value of solution at point in the cell whose base node is index,
// at the point's own local coordinates; false when there is no such cell or
// point lies outside it.
bool InterpolateInSolutionCell(CSolution &solution, const DVector3D &point, const IVector3D &index, IGrid &grid,
                               double &value)
{
    const IVector3D n = solution.GetDimensions();
    if (n.x < 2 || n.y < 2 || n.z < 2 || index.x < 1 || index.y < 1 || index.z < 1 || index.x >= n.x
        || index.y >= n.y || index.z >= n.z)
        return false;
    // Corner order of the cell hexahedron: offsets (0,0,0), (1,0,0), (1,1,0), (0,1,0), then k + 1.
    static constexpr int kOffsets[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    IVector3D nodes[8];
    DVector3D corners[8];
    for (int c = 0; c < 8; ++c) {
        nodes[c] = IVector3D(index.x + kOffsets[c][0], index.y + kOffsets[c][1], index.z + kOffsets[c][2]);
        corners[c] = grid.GetPoint(nodes[c].x, nodes[c].y, nodes[c].z);
        // A point on a node takes that node's value, unweighted.
        if (corners[c] == point) {
            value = solution.GetPointValue(nodes[c]);
            return true;
        }
    }
    SCellHexahedron cell;
    cell.Set(corners);
    DVector3D local, exact;
    double clamped[8];
    // The tracers' tolerance: a point up to 0.001 outside still belongs to the cell.
    if (!cell.Contains(1e-6, point, local, clamped, &exact))
        return false;
    double weights[8];
    SCellHexahedron::Weights(exact, weights);
    value = 0.0;
    for (int c = 0; c < 8; ++c)
        value += weights[c] * solution.GetPointValue(nodes[c]);
    return true;
}

} // namespace

double CSolution::InterpolateAt(const DVector3D &point, const IVector3D &index, IGrid *grid)
{
    if (!grid)
        return 0.0;
    const IVector3D n = GetDimensions();
    double value = 0.0;
    // Inside the cell of base index: trilinear, continuous across the
    // cell's faces and exact for linear fields.
    if (InterpolateInSolutionCell(*this, point, index, *grid, value))
        return value;
    const IVector3D first(std::max<qint64>(1, index.x - 1), std::max<qint64>(1, index.y - 1),
                          std::max<qint64>(1, index.z - 1));
    const IVector3D last(std::min(index.x + 1, n.x), std::min(index.y + 1, n.y), std::min(index.z + 1, n.z));
    double weights = 0.0;
    double values = 0.0;
    for (qint64 k = first.z; k <= last.z; ++k) {
        for (qint64 j = first.y; j <= last.y; ++j) {
            for (qint64 i = first.x; i <= last.x; ++i) {
                const double d = (point - grid->GetPoint(i, j, k)).Length();
                // A point on a grid point takes the value at the point asked
                // about, whichever neighbour it coincides with.
                if (d <= 0.0)
                    return GetPointValue(index);
                const double w = 1.0 / d;
                weights += w;
                values += w * GetPointValue(IVector3D(i, j, k));
            }
        }
    }
    // An empty neighbourhood has no value to give.
    if (weights == 0.0)
        return 0.0;
    return values / weights;
}
