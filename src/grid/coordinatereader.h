#pragma once
// SCoordinateReader: node coordinates by linear index, straight from the
// arrays of the block behind a grid when nothing between them changes a
// point or its index, else through the grid's accessor. Both give the same
// doubles; the arrays spare a virtual call per point in long loops.

#include "grid/gridpack.h"
#include "grid/interpgrid.h"
#include "grid/structuredblock.h"

struct SCoordinateReader
{
    IGrid *source = nullptr;
    const double *doubles[3] = {nullptr, nullptr, nullptr};
    const float *floats[3] = {nullptr, nullptr, nullptr};
    qint64 count = 0;

    void Attach(IGrid *grid, const IVector3D &dims, const IVector3D &minIndex, qint64 anyNode)
    {
        source = grid;
        // Blends and packs answer with the first grid they hold as their base.
        if (dynamic_cast<CInterpGrid *>(grid) || dynamic_cast<CGridPack *>(grid))
            return;
        // Loads the block when it is not in memory yet.
        DVector3D loaded;
        grid->GetCoordinates(anyNode, loaded);
        IGrid *base = grid->GetBaseGrid();
        if (!base || !(base->GetDimensions() == dims) || !(base->GetMinIndex() == minIndex))
            return;
        if (auto *block = dynamic_cast<CGridBlock<double> *>(base)) {
            for (int a = 0; a < 3; ++a)
                doubles[a] = block->GetDoubleCoordinates(a);
            count = doubles[0] && doubles[1] && doubles[2] ? block->GetLoadedPointCount() : 0;
        } else if (auto *block = dynamic_cast<CGridBlock<float> *>(base)) {
            for (int a = 0; a < 3; ++a)
                floats[a] = block->GetFloatCoordinates(a);
            count = floats[0] && floats[1] && floats[2] ? block->GetLoadedPointCount() : 0;
        }
    }

    void Get(qint64 n, DVector3D &out) const
    {
        if (n >= 0 && n < count) {
            if (doubles[0])
                out = DVector3D(doubles[0][n], doubles[1][n], doubles[2][n]);
            else
                out = DVector3D(double(floats[0][n]), double(floats[1][n]), double(floats[2][n]));
            return;
        }
        source->GetCoordinates(n, out);
    }
};
