#pragma once
// CStreamlineTracer: traces one streamline from one seed with fourth-order
// Runge-Kutta steps, through the zones of a structured (overset) simulation
// or the cells of an unstructured zone; the body of the streamline
// selectable's per-seed jobs.

#include "grid/cellhexahedron.h"
#include "selectables/streamline/streamlinetracecontext.h"

class CDataPack;
class CItem;
class IGrid;

// The contexts of one computation; the unstructured one, when present and
// ready, takes precedence.
struct SStreamlineTraceContexts
{
    SStructuredTraceContext *structured = nullptr;
    const SUnstructuredTraceContext *unstructured = nullptr;
};

class CStreamlineTracer
{
public:
    // Reads "StepsPerCell", "MaxSteps" and the seeds' hints from record,
    // which must outlive the tracer and not change while it traces.
    explicit CStreamlineTracer(const CDataPack &record);

    // direction 1: forward; other non-zero: backward; 0: the backward points
    // reversed, then the forward points after the seed.
    StreamlineTrace TraceSeed(qint64 seedId, const DVector3D &seed, int direction,
                              const SStreamlineTraceContexts &contexts) const;
    StreamlineTrace TraceOneDirection(qint64 seedId, const DVector3D &seed, bool forward,
                                      const SStreamlineTraceContexts &contexts) const;
    StreamlineTrace TraceStructured(qint64 seedId, const DVector3D &start, bool forward,
                                    SStructuredTraceContext &context) const;

    StreamlineTrace TraceUnstructured(const DVector3D &start, bool forward,
                                      const SUnstructuredTraceContext &context) const;

    // The cell of a tetrahedron, pyramid, prism or hexahedron as a
    // hexahedron with repeated corners, and the node of each corner; false
    // for any other cell.
    static bool BuildCellHexahedron(IGrid *grid, qint64 cell, SCellHexahedron &hexahedron, qint64 nodeIds[8]);
    // The first candidate of the index that holds point, with its weights
    // and corner nodes; -1 when none does.
    static qint64 FindIndexedCell(const SCellSpatialIndex &index, double tolerance, const DVector3D &point,
                                  double weights[8], qint64 nodeIds[8]);

    // The zone's entry, built (grid and velocity loaded) on a miss while the
    // context is not frozen; null when the zone cannot be traced.
    static SStreamlineZone *GetZoneEntry(SStructuredTraceContext &context, CItem *zone);
    // Velocity at point in the cell of the entry: trilinear over the cell's
    // corners at the point's own local coordinates (local when the caller
    // has them, else found here), unclamped. A planar zone, a cell with a
    // hole corner or one without local coordinates falls back to inverse
    // distance over the 3x3x3 nodes around the cell's base, field nodes only
    // when the zone has a hole field. False when every node of that block is
    // a hole. cellCorners, with local, are the cell's corners as the
    // caller's cell test read them after finding every one a field node.
    // trilinear, when given, tells whether the cell's own rule was used.
    static bool SampleStructuredVelocity(const DVector3D &point, const SStreamlineZone &entry, qint64 cell,
                                         double &u, double &v, double &w, const DVector3D *local = nullptr,
                                         const DVector3D *cellCorners = nullptr, bool *trilinear = nullptr);

private:
    struct SStructuredState;
    struct SUnstructuredState;

    void RelocatePoint(SStructuredState &state, const DVector3D &point) const;
    bool TryCurrentCell(SStructuredState &state, const DVector3D &point) const;
    static bool SampleAt(const SStructuredState &state, const DVector3D &point, DVector3D &velocity,
                         bool *trilinear = nullptr);
    bool SampleUnstructuredVelocity(SUnstructuredState &state, const DVector3D &point, DVector3D &velocity) const;
    bool ChooseStep(SStructuredState &state, const DVector3D &velocity, qint64 stepsPerCell, double h0,
                    bool trilinear, double &h) const;

    const CDataPack &m_record;
};
