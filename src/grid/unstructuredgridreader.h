#pragma once
// The seam through which an unstructured grid has its file read: the grid
// asks a reader made for the one load, the reader fills the grid.

#include <functional>
#include <memory>

class IGrid;

// Reads the points, cell records and boundary lists of an unstructured grid.
// Returns a LoadStatus_e: 0 loaded, 2 the coordinate arrays could not be
// allocated, 3 the file was not read, 5 not a supported unstructured grid.
class IUnstructuredGridReader
{
public:
    virtual ~IUnstructuredGridReader() = default;
    virtual int ReadUnstructuredGrid(IGrid *grid) = 0;
};

using UnstructuredGridReaderFactory = std::function<std::unique_ptr<IUnstructuredGridReader>()>;
