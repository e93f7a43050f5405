/*
 * Does the index arithmetic of a structured block: element counts, range checks and conversion
 * between i, j, k and a linear index in which i runs fastest and k slowest. Indices start at
 * GetMinIndex, and the sizes derive from GetDimensions, so Init has to set both before results
 * mean anything.
 */
#include "grid/grid.h"

#include <limits>

namespace {

std::atomic<IGridReleaser *> g_releaser{nullptr};

} // namespace

CGrid::CGrid()
{
    m_ranges.fill(UnsetRange());
    m_minIJK.fill(m_minIndex);
    m_maxIJK.fill(m_minIndex);
}

CGrid::~CGrid() = default;

void CGrid::SetGridReleaser(IGridReleaser *releaser)
{
    g_releaser.store(releaser);
}

// Without a registered releaser this does nothing.
void CGrid::Dispose()
{
    if (IGridReleaser *releaser = g_releaser.load())
        releaser->ReleaseGrid(this);
}

void CGrid::Init(const QString &fileName, qint64 blockIndex, const IVector3D &dims, const IVector3D &minIndex,
                 bool structured)
{
    m_fileName = fileName;
    m_blockIndex = blockIndex;
    m_dims = dims;
    m_minIndex = minIndex;
    m_structured = structured;
}

bool CGrid::IsFlat() const
{
    const IVector3D d = GetDimensions();
    const IVector3D m = GetMinIndex();
    return d.x == m.x || d.y == m.y || d.z == m.z;
}

qint64 CGrid::GetPointCount() const
{
    const IVector3D d = GetDimensions();
    return d.x * d.y * d.z;
}

// One term each for the edges along k, j and i: 3 x 2 x 2 points give 6 + 6 + 8 = 20.
qint64 CGrid::GetEdgeCount() const
{
    const IVector3D d = GetDimensions();
    const IVector3D c = GetCellDimensions();
    return d.x * d.y * c.z + d.x * c.y * d.z + c.x * d.y * d.z;
}

qint64 CGrid::GetFaceCount() const
{
    const IVector3D d = GetDimensions();
    const IVector3D c = GetCellDimensions();
    return c.x * d.y * c.z + c.x * c.y * d.z + d.x * c.y * c.z;
}

qint64 CGrid::GetCellCount() const
{
    const IVector3D c = GetCellDimensions();
    return c.x * c.y * c.z;
}

IVector3D CGrid::GetCellDimensions() const
{
    // A direction with one point still counts as one cell layer, so a 5 x 4 x 1 surface has 12
    // cells, not none.
    IVector3D c = GetDimensions() - IVector3D(1, 1, 1);
    if (c.x == 0)
        c.x = 1;
    if (c.y == 0)
        c.y = 1;
    if (c.z == 0)
        c.z = 1;
    return c;
}

IVector3D CGrid::GetLastIndex() const
{
    return GetMinIndex() + GetDimensions() - IVector3D(1, 1, 1);
}

bool CGrid::Contains(qint64 i, qint64 j, qint64 k) const
{
    const IVector3D m = GetMinIndex();
    const IVector3D d = GetDimensions();
    return i >= m.x && i <= m.x + d.x - 1 && j >= m.y && j <= m.y + d.y - 1 && k >= m.z && k <= m.z + d.z - 1;
}

qint64 CGrid::GetCellIndex(const qint64 &i, const qint64 &j, const qint64 &k) const
{
    const IVector3D m = GetMinIndex();
    const IVector3D c = GetCellDimensions();
    // The strides are cell counts, so this number differs from the LinearIndex of the cell's first
    // node.
    return ((k - m.z) * c.y + (j - m.y)) * c.x + (i - m.x);
}

qint64 CGrid::LinearIndex(qint64 i, qint64 j, qint64 k) const
{
    const IVector3D m = GetMinIndex();
    const IVector3D d = GetDimensions();
    return ((k - m.z) * d.y + (j - m.y)) * d.x + (i - m.x);
}

IVector3D CGrid::GetIJK(qint64 index) const
{
    const IVector3D m = GetMinIndex();
    const IVector3D d = GetDimensions();
    const qint64 layer = d.x * d.y;
    // An empty block has no point to name; avoid dividing by zero.
    if (layer == 0)
        return m;
    // With dimensions 4, 3, 2, first index 1 and index 17, layer is 12, r2 is 5 and r1 is 1, which
    // gives (2, 2, 2).
    const qint64 r2 = index % layer;
    const qint64 r1 = index % d.x;
    return IVector3D(m.x + r1, m.y + (r2 - r1) / d.x, m.z + (index - r2) / layer);
}

qint64 CGrid::MirrorIndex(int axis, qint64 index) const
{
    const IVector3D m = GetMinIndex();
    const IVector3D d = GetDimensions();
    switch (axis) {
    case 0:
        return m.x + d.x - index;
    case 1:
        return m.y + d.y - index;
    default:
        return m.z + d.z - index;
    }
}

// Minimum above maximum marks a range not yet worked out.
QPointF CGrid::UnsetRange()
{
    const double big = std::numeric_limits<double>::max();
    return QPointF(big, -big);
}

// Weight of the first point where a value running from a to b crosses zero: a = -1 and b = 3 give
// 0.75, and 0.75 * -1 + 0.25 * 3 = 0. The values must differ.
double CGrid::InterpolationWeight(double a, double b) const
{
    return a / (b - a) + 1.0;
}
