#pragma once
// CIsoSurfaceExtractor: cuts one subject's grid where a variable takes one
// value, into independent triangles whose vertices remember the grid edge
// they lie on, so that any variable on the same nodes can be blended on them.

#include "core/geometry.h"

#include <QVector>

#include <vector>

class CUnstructuredGrid;
class IGrid;
class ISolution;
class IStructredSolution;

// One subject's surface: three vertices per triangle. A vertex lies at
// weight * position(from) + (1 - weight) * position(to); from and to are
// (i, j, k) on a structured grid and (node index, 0, 0) on an unstructured one.
// The four lists always have the same length.
struct SIsoSurfaceOutput
{
    QVector<DVector3D> positions;
    QVector<IVector3D> fromNodes;
    QVector<IVector3D> toNodes;
    QVector<double> weights;

    int VertexCount() const { return positions.size(); }
    // Empties the lists, keeping their memory for the next extraction.
    void Clear();
    void Append(const DVector3D &position, const IVector3D &from, const IVector3D &to, double weight);
};

// What one subject is cut with.
struct SIsoSubjectInput
{
    IGrid *grid = nullptr;
    ISolution *solution = nullptr;
    // The item's grid type: 2 takes the unstructured path, anything else the structured one.
    int itemGridType = 0;
    double isoValue = 0.0;
    // Cell-centred values sit at the cell centres, found with the item's tolerance.
    bool cellCentred = false;
    double cellPointTolerance = 0.0;
};

// One extractor per subject keeps its scratch lists between extractions, so
// that a repeated extraction touches no fresh memory. The work of one call is
// shared out over Qt's global thread pool in fixed pieces and joined in order:
// the result does not depend on the number of threads. A solution whose reads
// must stay on one thread (a derived one) is cut on the calling thread. One
// call at a time.
class CIsoSurfaceExtractor
{
public:
    // Replaces what out holds by the subject's triangles. A subject that
    // cannot be cut (no grid or solution, an unstructured item without an
    // unstructured grid, a structured one without a structured solution or
    // without cells in i or j) leaves out empty.
    void Extract(const SIsoSubjectInput &input, SIsoSurfaceOutput &out);

    // The structured path: only the value blocks (5 x 5 x 5 cells) whose
    // value range holds the ISO value are visited.
    void ExtractStructured(IGrid &grid, IStructredSolution &solution, double isoValue, bool cellCentred,
                           double tolerance, SIsoSurfaceOutput &out);
    // The unstructured path: one polygon per crossed cell, fanned into triangles.
    void ExtractUnstructured(CUnstructuredGrid &grid, ISolution &solution, double isoValue, SIsoSurfaceOutput &out);

private:
    // Makes room for count pieces of work, each with emptied scratch lists.
    void PreparePieces(int count);
    // Joins the pieces' lists in order into out.
    void JoinPieces(int count, SIsoSurfaceOutput &out);

    std::vector<SIsoSurfaceOutput> m_pieces;
    std::vector<double> m_nodeValues;
};
