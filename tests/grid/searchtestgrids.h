#pragma once
// Blocks that expose mistakes in point location: warped and folded cells,
// leaves whose boxes reach beyond their ancestors', flat and tiny blocks,
// NaN and infinite nodes, mixed signed zeros, coordinates far from 0.

#include "gridtestutil.h"

#include "grid/gridaxis.h"

#include <QString>
#include <QVector>

#include <cmath>
#include <limits>
#include <random>

struct SSearchTestGrid
{
    QString name;
    IVector3D dims;
    PointFunction points;
};

inline QVector<SSearchTestGrid> SearchTestGrids()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto warped = [](qint64 i, qint64 j, qint64 k) {
        return DVector3D(i + 0.3 * std::sin(0.7 * j), j + 0.3 * std::sin(0.9 * k), k + 0.3 * std::sin(0.8 * i));
    };
    QVector<SSearchTestGrid> grids;
    grids.append({QStringLiteral("warped"), IVector3D(13, 11, 9), warped});
    // i runs out to 7 and back over itself: most points lie in two cells, of
    // different leaves, and the first in the walk's order must win.
    grids.append({QStringLiteral("folded"), IVector3D(14, 7, 6), [](qint64 i, qint64 j, qint64 k) {
                      const double x = i <= 7 ? double(i) : 14.0 - double(i) + 0.4;
                      return DVector3D(x + 0.15 * j + 0.05 * k, j + 0.1 * std::sin(double(i)), double(k));
                  }});
    // An interior node on the root's split planes pulled far out: the
    // leaves around it reach beyond the root's box, which the walk honours.
    grids.append({QStringLiteral("spike"), IVector3D(9, 9, 9), [](qint64 i, qint64 j, qint64 k) {
                      if (i == 5 && j == 5 && k == 5)
                          return DVector3D(40.0, 4.0, 4.0);
                      return DVector3D(i - 1, j - 1, k - 1);
                  }});
    grids.append({QStringLiteral("flat k"), IVector3D(7, 6, 1),
                  [](qint64 i, qint64 j, qint64) { return DVector3D(i + 0.2 * j, j, 0.0); }});
    grids.append({QStringLiteral("flat i"), IVector3D(1, 6, 7),
                  [](qint64, qint64 j, qint64 k) { return DVector3D(0.0, j, k + 0.1 * j); }});
    grids.append({QStringLiteral("one cell"), IVector3D(2, 2, 2), warped});
    grids.append({QStringLiteral("column"), IVector3D(2, 2, 11), warped});
    grids.append({QStringLiteral("NaN nodes"), IVector3D(9, 8, 7), [warped, nan](qint64 i, qint64 j, qint64 k) {
                      if (i == 3 && j == 4 && k == 2)
                          return DVector3D(nan, nan, nan);
                      DVector3D p = warped(i, j, k);
                      if ((i == 5 && j == 1) || (i == 9 && k == 4))
                          p.x = nan; // on the faces of several leaves
                      return p;
                  }});
    grids.append({QStringLiteral("infinite node"), IVector3D(8, 7, 6), [warped, inf](qint64 i, qint64 j, qint64 k) {
                      DVector3D p = warped(i, j, k);
                      if (i == 2 && j == 3 && k == 1)
                          p.y = inf;
                      return p;
                  }});
    // The two lowest layers of each axis hold zeros of scattered signs and
    // some halves, so that boxes' low sides (high sides along z) are zeros
    // found in various orders.
    grids.append({QStringLiteral("signed zeros"), IVector3D(17, 13, 11), [](qint64 i, qint64 j, qint64 k) {
                      const quint32 bits = quint32(i * 7 + j * 131 + k * 2029) * 2654435761u >> 8;
                      auto low = [bits](qint64 n, int shift) {
                          const quint32 b = bits >> shift;
                          return n > 2 ? double(n) : (b & 3) == 0 ? 0.5 : (b & 1 ? -0.0 : 0.0);
                      };
                      return DVector3D(low(i, 0), low(j, 3), -low(k, 6));
                  }});
    grids.append({QStringLiteral("far from 0"), IVector3D(10, 9, 8), [warped](qint64 i, qint64 j, qint64 k) {
                      return warped(i, j, k) * 0.05 + DVector3D(2e4, -5e3, 300.0);
                  }});
    // Nodes scattered at random: leaf boxes cover most of the block.
    grids.append({QStringLiteral("scattered"), IVector3D(12, 10, 9), [](qint64 i, qint64 j, qint64 k) {
                      std::mt19937 rng(quint32((k * 100 + j) * 100 + i));
                      std::uniform_real_distribution<double> u(0.0, 10.0);
                      const double x = u(rng), y = u(rng), z = u(rng);
                      return DVector3D(x, y, z);
                  }});
    return grids;
}

// The warped block, large enough for parallel building and filing.
inline SSearchTestGrid LargeSearchTestGrid()
{
    SSearchTestGrid g = SearchTestGrids().first();
    g.name = QStringLiteral("large warped");
    g.dims = IVector3D(41, 37, 33);
    return g;
}

// Query points for a block: every node, the points of each cell at local
// coordinates on and just beyond its sides (shared faces, edges, corners),
// random points in and around the block, and NaN and infinite ones.
inline QVector<DVector3D> SearchTestPoints(IGrid *grid, int cellStride)
{
    const IVector3D dims = grid->GetDimensions();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QVector<DVector3D> points;
    for (qint64 k = 1; k <= dims.z; ++k)
        for (qint64 j = 1; j <= dims.y; ++j)
            for (qint64 i = 1; i <= dims.x; ++i)
                points.append(grid->GetPoint(i, j, k));
    const double naturals[] = {-1.0, -1.0 - 1e-13, -1.0 - 1e-9, -0.3, 0.0, 1.0, 1.0 + 1e-13, 1.0 + 1e-9};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 7);
    qint64 cell = 0;
    for (qint64 k = 1; k < std::max<qint64>(dims.z, 2); ++k)
        for (qint64 j = 1; j < std::max<qint64>(dims.y, 2); ++j)
            for (qint64 i = 1; i < std::max<qint64>(dims.x, 2); ++i) {
                if (cell++ % cellStride)
                    continue;
                DVector3D corners[8];
                for (int c = 0; c < 8; ++c)
                    corners[c] = grid->GetPoint(std::min(i + (c & 1), dims.x), std::min(j + ((c >> 1) & 1), dims.y),
                                                std::min(k + ((c >> 2) & 1), dims.z));
                for (int n = 0; n < 12; ++n) {
                    const double u = naturals[pick(rng)], v = naturals[pick(rng)], w = naturals[pick(rng)];
                    DVector3D p;
                    for (int c = 0; c < 8; ++c)
                        p += corners[c] * ((c & 1 ? 1 + u : 1 - u) * (c & 2 ? 1 + v : 1 - v) * (c & 4 ? 1 + w : 1 - w)
                                           / 8.0);
                    points.append(p);
                }
            }
    // Random points over the finite part of the nodes' range, a fifth wider.
    DVector3D lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const DVector3D &p : qAsConst(points))
        for (int a = 0; a < 3; ++a)
            if (std::isfinite(AxisOf(p, a))) {
                AxisOf(lo, a) = std::min(AxisOf(lo, a), AxisOf(p, a));
                AxisOf(hi, a) = std::max(AxisOf(hi, a), AxisOf(p, a));
            }
    std::uniform_real_distribution<double> unit(-0.1, 1.1);
    for (int n = 0; n < 500; ++n)
        points.append(DVector3D(lo.x + unit(rng) * (hi.x - lo.x), lo.y + unit(rng) * (hi.y - lo.y),
                                lo.z + unit(rng) * (hi.z - lo.z)));
    const DVector3D middle = (lo + hi) * 0.5;
    points.append(DVector3D(nan, nan, nan));
    points.append(DVector3D(nan, middle.y, middle.z));
    points.append(DVector3D(middle.x, middle.y, nan));
    points.append(DVector3D(inf, middle.y, middle.z));
    points.append(DVector3D(middle.x, -inf, middle.z));
    points.append(hi + DVector3D(1e30, 0, 0));
    return points;
}
