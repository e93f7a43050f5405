#pragma once
// The unstructured grid behind the views (mirroring, placement) that the grid
// manager hands out for a block: where the boundaries, the boundary cut and
// the load state live.

class CUnstructuredGrid;
class IGrid;

// Null when the chain holds no unstructured grid (a pack of several, or a
// grid not made yet).
CUnstructuredGrid *UnstructuredGridUnder(IGrid *grid);
