#include "grid/gridhandedness.h"

#include "grid/igrid.h"

#include <cmath>
#include <vector>

namespace
{
// Below this |J| / (|a| |b| |c|) a cell counts as collapsed: the ratio is
// a sine of the cell's shape, not its aspect ratio, so thin wall cells keep
// values near 1 while coplanar corners read as round-off.
const double kCollapsedCellRatio = 1e-6;

// The points of one node layer in K, read once for both cell layers that
// share it.
void ReadLayer(IGrid &grid, const IVector3D &first, qint64 ni, qint64 nj, qint64 k, std::vector<DVector3D> &layer)
{
    for (qint64 j = 0; j < nj; ++j)
        for (qint64 i = 0; i < ni; ++i)
            grid.GetPoint(first.x + i, first.y + j, k, layer[size_t(j * ni + i)]);
}
} // namespace

GridHandedness_e FindGridHandedness(IGrid &grid)
{
    const IVector3D first = grid.GetFirstIndex();
    const IVector3D last = grid.GetLastIndex();
    const qint64 ni = last.x - first.x + 1;
    const qint64 nj = last.y - first.y + 1;
    const qint64 nk = last.z - first.z + 1;
    if (ni < 2 || nj < 2 || nk < 2)
        return GridHandedness_Unknown;

    std::vector<DVector3D> lower(size_t(ni * nj));
    std::vector<DVector3D> upper(size_t(ni * nj));
    ReadLayer(grid, first, ni, nj, first.z, upper);
    qint64 right = 0;
    qint64 left = 0;
    for (qint64 k = first.z + 1; k <= last.z; ++k) {
        lower.swap(upper);
        ReadLayer(grid, first, ni, nj, k, upper);
        for (qint64 j = 0; j + 1 < nj; ++j) {
            for (qint64 i = 0; i + 1 < ni; ++i) {
                const size_t n00 = size_t(j * ni + i);
                const size_t n10 = n00 + 1;
                const size_t n01 = n00 + size_t(ni);
                const size_t n11 = n01 + 1;
                // The mean edges in I, J and K: the Jacobian at the centre.
                const DVector3D a = (lower[n10] - lower[n00]) + (lower[n11] - lower[n01])
                                    + (upper[n10] - upper[n00]) + (upper[n11] - upper[n01]);
                const DVector3D b = (lower[n01] - lower[n00]) + (lower[n11] - lower[n10])
                                    + (upper[n01] - upper[n00]) + (upper[n11] - upper[n10]);
                const DVector3D c = (upper[n00] - lower[n00]) + (upper[n10] - lower[n10])
                                    + (upper[n01] - lower[n01]) + (upper[n11] - lower[n11]);
                const double jacobian = DotProduct(a, CrossProduct(b, c));
                const double scale = a.Length() * b.Length() * c.Length();
                if (!(std::fabs(jacobian) > kCollapsedCellRatio * scale))
                    continue;
                if (jacobian > 0.0)
                    ++right;
                else
                    ++left;
            }
        }
    }
    if (right == left)
        return GridHandedness_Unknown;
    return right > left ? GridHandedness_Right : GridHandedness_Left;
}
