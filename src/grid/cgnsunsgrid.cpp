/*
 * Cuts an unstructured point grid with a plane, either through its own cells or through polygons
 * given by the caller, and loads the grid on demand. Both cut methods collect the caller's output
 * pointers in an SCutOutput, get their points from PointSource and leave the work to
 * CUnstructuredPlaneCut. PointSource asks for the point count first, as that is what triggers the
 * load. Cell cuts share one workspace guarded by m_workspaceMutex.
 */
#include "grid/cgnsunsgrid.h"

#include "grid/unstructuredcut.h"

#include <limits>

CGridCGNS::CGridCGNS(UnstructuredGridReaderFactory readerFactory)
    : CUnstructuredPointGrid(std::move(readerFactory))
{
}

CGridCGNS::~CGridCGNS() = default;

void CGridCGNS::Unload()
{
    // A cut in progress keeps its scratch (never wait here: a cut may load).
    if (m_workspaceMutex.tryLock()) {
        m_workspace.reset();
        m_workspaceMutex.unlock();
    }
    CUnstructuredPointGrid::Unload();
}

qint64 CGridCGNS::GetPointCount() const
{
    // The loading thread is excluded so that a call made during the load, while the count is still
    // 0, does not start it again.
    if (LoadedPointCount() == 0 && !IsLoadingThread())
        const_cast<CGridCGNS *>(this)->EnsureLoaded();
    return CUnstructuredPointGrid::GetPointCount();
}

// Takes the dot product of each point with direction, so the range scales with that vector's
// length. Without points the start values come back, with the lower bound above the upper.
QPointF CGridCGNS::GetProjectedRange(const DVector3D &direction, const IVector3D &, const IVector3D &)
{
    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    const qint64 n = GetPointCount();
    for (qint64 p = 0; p < n; ++p) {
        const DVector3D q = GetPoint(p);
        const double v = q.x * direction.x + q.y * direction.y + q.z * direction.z;
        lo = qMin(lo, v);
        hi = qMax(hi, v);
    }
    return QPointF(lo, hi);
}

SCutPointSource CGridCGNS::PointSource(IGrid *source)
{
    SCutPointSource points;
    // The cells come with the load, whichever grid gives the points.
    const qint64 loaded = GetPointCount();
    if (!source || source == this) {
        points.count = loaded;
        points.x = GetDoubleCoordinates(0);
        points.y = GetDoubleCoordinates(1);
        points.z = GetDoubleCoordinates(2);
        // Without coordinate arrays the count drops to 0, so it never promises points that cannot
        // be read.
        if (!points.x)
            points.count = 0;
        points.grid = this;
        points.geometryStamp = GetGeometryStamp();
    } else {
        points.grid = source;
    }
    return points;
}

int CGridCGNS::IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                              QVector<IVector3D> *secondEnds, QVector<double> *weights,
                              QVector<IVector3D> *triangles, CPolygonList *polygons,
                              QVector<qint64> *ownedIndices, const IVector3D &, const IVector3D &, const IVector3D &,
                              qint64 *capacity, qint64 *count, qint64 *, qint64 *ownedCount, DVector3D **,
                              IVector3D **, IVector3D **, double **, qint64 **, IGrid *source)
{
    SCutOutput out;
    out.points = points;
    out.firstEnds = firstEnds;
    out.secondEnds = secondEnds;
    out.weights = weights;
    out.triangles = triangles;
    out.polygons = polygons;
    out.ownedIndices = ownedIndices;
    const CUnstructuredPlaneCut cut(*this, plane, PointSource(source));
    // Fetched only after PointSource has run, since the load it may trigger brings the cells.
    const SCellRecord *records = GetCellRecords();
    const qint64 cells = qMin(GetCellCount(), GetAllocatedCellCount());
    // A cut that finds the shared workspace in use does not wait but works with a local one, at
    // the cost of building its scratch anew.
    if (m_workspaceMutex.tryLock()) {
        if (!m_workspace)
            m_workspace = std::make_unique<CUnstructuredCutWorkspace>();
        cut.CutCells(records, cells, *m_workspace, out);
        m_workspaceMutex.unlock();
    } else {
        CUnstructuredCutWorkspace own;
        cut.CutCells(records, cells, own, out);
    }
    if (capacity)
        *capacity = out.capacity;
    if (count)
        *count = out.count;
    if (ownedCount)
        *ownedCount = out.ownedCount;
    return 0;
}

int CGridCGNS::IntersectPolygons(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                                 QVector<IVector3D> *secondEnds, QVector<double> *weights,
                                 QVector<IVector3D> *triangles, CPolygonList *polygonsOut,
                                 QVector<qint64> *, QVector<QVector<qint64>> *polygons, qint64 *capacity,
                                 qint64 *count, qint64 *, qint64 *, DVector3D **, IVector3D **, IVector3D **,
                                 double **, qint64 **, IGrid *source)
{
    SCutOutput out;
    out.points = points;
    out.firstEnds = firstEnds;
    out.secondEnds = secondEnds;
    out.weights = weights;
    out.triangles = triangles;
    out.polygons = polygonsOut;
    const CUnstructuredPlaneCut cut(*this, plane, PointSource(source));
    // A null polygons pointer counts as an empty list.
    cut.CutPolygons(polygons ? *polygons : QVector<QVector<qint64>>(), out);
    if (capacity)
        *capacity = out.capacity;
    if (count)
        *count = out.count;
    return 0;
}
