#pragma once
// The unstructured grid-file reader the grid classes load through: the
// format dispatch of the load, filling a CGridCGNS or CGridStarCDASCII.

#include "grid/unstructuredgridreader.h"

class IGrid;

class CUnstructuredGridFileReader : public IUnstructuredGridReader
{
public:
    // Star-CD text grids (code 45) and, into a CGridCGNS, unstructured CGNS
    // grids (code 46); 5 for anything else.
    int ReadUnstructuredGrid(IGrid *grid) override;
};

// A factory making one CUnstructuredGridFileReader per load.
UnstructuredGridReaderFactory MakeUnstructuredGridFileReaderFactory();
