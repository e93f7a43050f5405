#pragma once
// The display document of the program's own display-file format that a
// FieldView restart record stands for, and the interpolation that places
// index-space streamline seeds on a grid block.

#include "modules/plot3d/restart/fieldviewrestart.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// The whole document: "version", "viewer", "viewportDisp",
// "userCustomSettings" and its comment. A surface of block index n is filed
// under blockNames[n], or "Grid<n + 1>" past the names. Touches no file.
QJsonObject BuildFieldViewDisplayDocument(const SFieldViewRestart &restart, double version,
                                          const QStringList &blockNames);
// The per-drawable display object of one FieldView display.
QJsonObject BuildFieldViewDrawableJson(const SFieldViewRestart &restart, const SFieldViewDisplay &display);
// [red, green, blue, 1.0] as fractions; the colour's own alpha is not written.
QJsonArray ColorToJsonArray(const QColor &color);

// A point inside one cell of a block: the cell's lowest corner and the
// fractions along i, j and k.
struct STrilinearPosition
{
    qint64 i0 = 0;
    qint64 j0 = 0;
    qint64 k0 = 0;
    double fi = 0.0;
    double fj = 0.0;
    double fk = 0.0;
};

// The trilinear blend of the cell's eight values of a block array of
// ni x nj points per k plane, stored i fastest.
template<typename Real>
double TrilinearInterpolate(const Real *values, qint64 ni, qint64 nj, const STrilinearPosition &p)
{
    const auto at = [&](qint64 di, qint64 dj, qint64 dk) {
        return double(values[(p.i0 + di) + ni * ((p.j0 + dj) + nj * (p.k0 + dk))]);
    };
    const double low = ((1.0 - p.fi) * at(0, 0, 0) + p.fi * at(1, 0, 0)) * (1.0 - p.fj)
                       + ((1.0 - p.fi) * at(0, 1, 0) + p.fi * at(1, 1, 0)) * p.fj;
    const double high = ((1.0 - p.fi) * at(0, 0, 1) + p.fi * at(1, 0, 1)) * (1.0 - p.fj)
                        + ((1.0 - p.fi) * at(0, 1, 1) + p.fi * at(1, 1, 1)) * p.fj;
    return low * (1.0 - p.fk) + high * p.fk;
}
