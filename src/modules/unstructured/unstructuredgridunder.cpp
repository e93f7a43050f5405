/*
 * Walks down a chain of grid views, going from a base grid to its layer's inner grid, until a base
 * is unstructured or the chain ends.
 */
#include "modules/unstructured/unstructuredgridunder.h"

#include "grid/gridlayer.h"
#include "grid/unstructuredgrid.h"

CUnstructuredGrid *UnstructuredGridUnder(IGrid *grid)
{
    while (grid) {
        IGrid *base = grid->GetBaseGrid();
        if (auto *unstructured = dynamic_cast<CUnstructuredGrid *>(base))
            return unstructured;
        auto *layer = dynamic_cast<CGridLayer *>(base);
        grid = layer ? layer->GetInnerGrid() : nullptr;
    }
    return nullptr;
}
