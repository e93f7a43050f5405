#pragma once
// The seam through which a structured block has its coordinates read from
// the grid file: the block asks a reader, the reader fills the block.

#include <functional>
#include <memory>

class IGrid;

// Reads the coordinates of one structured block. The reader takes the file
// name, block index, precision and dimensions from the grid, calls
// IGrid::AllocateCoordinates with the point count and writes the values into
// the arrays of IGrid::GetFloatCoordinates / IGrid::GetDoubleCoordinates.
class IGridReader
{
public:
    // Result of ReadStructuredBlock.
    enum ReadStatus_e {
        ReadDone = 0,        // every coordinate was read
        ReadOutOfMemory = 2, // the coordinate arrays could not be allocated
        ReadFailed = 3       // the file could not be read or does not match the block
    };

    virtual ~IGridReader() = default;
    virtual int ReadStructuredBlock(IGrid *grid) = 0;
};

// Makes a new reader for one load; the block owns it for the load only.
using GridReaderFactory = std::function<std::unique_ptr<IGridReader>()>;
