#pragma once
// CGridStarCDASCII: a Star-CD text grid, the vertex file plus its boundary
// file "%1.bnd"; only the boundary vertices are read, and it has no cells.

#include "grid/unstructuredpointgrid.h"

class CGridStarCDASCII : public CUnstructuredPointGrid
{
public:
    explicit CGridStarCDASCII(UnstructuredGridReaderFactory readerFactory = {});

protected:
    bool IsLoadComplete() const override { return GetMemorySize() == GetFullSize() && GetFullSize() != 0; }
};
