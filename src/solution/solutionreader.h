#pragma once
// The seam through which a stored structured solution has its values read
// from the solution file: the solution asks a reader, the reader fills it.

#include <functional>
#include <memory>

class IStructredSolution;

// Reads the values of one structured solution. The reader takes the file
// name, block index, field index, precision and dimensions from the
// solution, calls ISolution::Allocate with the point count and writes the
// values into ISolution::GetFloatData / ISolution::GetDoubleData (or hands
// integers to ISolution::SetValues). It runs inside the solution's load, on
// the thread that first needs the values.
class ISolutionReader
{
public:
    // Result of ReadStructuredSolution.
    enum ReadStatus_e {
        ReadDone = 0,        // every value was read
        ReadOutOfMemory = 2, // the storage could not be allocated
        ReadFailed = 3       // the file could not be read or does not match the solution
    };

    virtual ~ISolutionReader() = default;
    virtual int ReadStructuredSolution(IStructredSolution *solution) = 0;
};

// Makes a new reader for one load; the solution owns it for the load only.
using SolutionReaderFactory = std::function<std::unique_ptr<ISolutionReader>()>;
