#pragma once
// The plain search the zone search is compared with: every cell of a zone
// tried in turn with the search's own cell, quad and hole tests.

#include "core/geometry.h"
#include "selectables/streamline/zonepointlocation.h"
#include "solution/solution.h"

#include <QVector>

#include <algorithm>

// Every cell of the zone that holds the point, by the search's own cell,
// quad and hole tests, tried one by one.
inline QVector<qint64> CellsHolding(const DVector3D &p, const SZoneSearchData &data)
{
    const qint64 ni = data.ni, nj = data.nj, nk = data.nk, plane = ni * nj;
    const auto active = [&data, ni, nj, plane](const qint64 *corners, int count) {
        if (!data.hole)
            return true;
        for (int c = 0; c < count; ++c) {
            const qint64 f = corners[c];
            if (data.hole->GetValueAt(f % ni + 1, (f / ni) % nj + 1, f / plane + 1) == 1.0)
                return true;
        }
        return false;
    };
    QVector<qint64> cells;
    const qint64 ci = std::max<qint64>(ni - 1, 1), cj = std::max<qint64>(nj - 1, 1), ck = std::max<qint64>(nk - 1, 1);
    for (qint64 k = 0; k < ck; ++k)
        for (qint64 j = 0; j < cj; ++j)
            for (qint64 i = 0; i < ci; ++i) {
                const qint64 b = i + ni * (j + nj * k);
                bool inside = false;
                if (nk == 1) {
                    const qint64 corners[4] = {b, b + 1, b + ni + 1, b + ni};
                    inside = CZoneCellSearch::IsPointInQuad(p.x, p.y, corners, data.x, data.y) && active(corners, 4);
                } else if (nj == 1) {
                    const qint64 corners[4] = {b, b + 1, b + 1 + plane, b + plane};
                    inside = CZoneCellSearch::IsPointInQuad(p.x, p.z, corners, data.x, data.z) && active(corners, 4);
                } else if (ni == 1) {
                    const qint64 corners[4] = {b, b + ni, b + ni + plane, b + plane};
                    inside = CZoneCellSearch::IsPointInQuad(p.y, p.z, corners, data.y, data.z) && active(corners, 4);
                } else {
                    const qint64 corners[8] = {b,         b + 1,         b + ni,         b + ni + 1,
                                               b + plane, b + plane + 1, b + plane + ni, b + plane + ni + 1};
                    const double ti = ni == 2 ? 1e30 : 1e-4, tj = nj == 2 ? 1e30 : 1e-4, tk = nk == 2 ? 1e30 : 1e-4;
                    inside = CZoneCellSearch::IsPointInCell(p.x, p.y, p.z, corners, data, ti, tj, tk)
                             && active(corners, 8);
                }
                if (inside)
                    cells.append(b);
            }
    return cells;
}
