#pragma once
// The solution reader object: fills a structured solution with one variable
// of one block of a PLOT3D-style file or of a structured CGNS file, and an
// unstructured CGNS solution with one node field over its partition files.
// It runs on the thread that needs the values, inside the solution's load.

#include "core/services/task.h"
#include "solution/solutionreader.h"

#include <QString>

class CSolutionCGNS;
class IStructredSolution;
class IUnstructuredGridSink;
struct IVector3D;

class CSolutionIO : public CTaskCreator, public ISolutionReader
{
    Q_OBJECT

public:
    // Load status of a read, as the memory manager takes it.
    enum LoadStatus_e
    {
        Loaded = 0,      // every value was read
        NoMemory = 2,    // the storage could not be allocated
        LoadFailed = 3,  // the file could not be read or does not match the solution (logged)
        NothingToRead = 5 // an unstructured solution without files
    };

    CSolutionIO() = default;
    ~CSolutionIO() override = default;

    // The solution's variable of its block from its file (name, block,
    // field index, precision and dimensions taken from the solution).
    int ReadStructuredSolution(IStructredSolution *solution) override;
    // One coordinate (variable 0-2) or FlowSolution field (variable 3 on, by
    // the file's field names) of one structured zone; cell-centred fields
    // are averaged onto the vertices.
    int ReadCgnsStructuredSolution(IStructredSolution *solution, const QString &fileName, qint64 blockIndex,
                                   qint64 variable, const IVector3D &dims, bool isDouble);
    // The node values of the solution's field over all its files; with a
    // grid, that grid's coordinates are filled from the same files first.
    int ReadUnstructuredSolution(CSolutionCGNS *solution);
    int ReadUnstructuredSolutionWithGrid(CSolutionCGNS *solution, IUnstructuredGridSink &grid);

private:
    int ReadNodeField(CSolutionCGNS *solution, IUnstructuredGridSink *grid);
    // Allocates count values and hands out the storage of the solution's
    // precision (the other pointer null); false when it cannot be had.
    static bool AllocateStorage(IStructredSolution *solution, qint64 count, bool isDouble, double **doubles,
                                float **floats);
};

// A reader factory for the stored solutions: a fresh CSolutionIO per load.
SolutionReaderFactory MakeSolutionFileReaderFactory();
