#pragma once
// IGrid: the one interface through which every grid (structured block,
// unstructured zone and the views built over them) is used.

#include "core/geometry.h"
#include "core/polygonlist.h"
#include "core/services/memoryitem.h"

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

struct SGridSearchNode;
class CGridLeafBins;

// A grid has two ids under one name: the grid id (IGrid::GetId, given by the
// grid manager) and the memory-item id (IMemoryItem::GetId, given by the
// memory manager). Each name is sealed here and forwarded to a slot of its
// own, so that overriding one can never change the other.
class IGridIdentity
{
public:
    virtual qint64 GetId() const final { return GetGridId(); }
    virtual void SetId(qint64 id) final { SetGridId(id); }
    virtual qint64 GetGridId() const = 0;
    virtual void SetGridId(qint64 id) = 0;

protected:
    ~IGridIdentity() = default;
};

class CGridMemoryItem : public CMemoryItem
{
public:
    qint64 GetId() const final { return GetMemoryItemId(); }
    void SetId(qint64 id) final { SetMemoryItemId(id); }
    // Views over a concrete grid report the concrete grid's id.
    virtual qint64 GetMemoryItemId() const { return CMemoryItem::GetId(); }
    virtual void SetMemoryItemId(qint64 id) { CMemoryItem::SetId(id); }

protected:
    CGridMemoryItem() = default;
    ~CGridMemoryItem() = default;
};

// Indices (i, j, k) are absolute: they start at the grid's minimum index,
// (1, 1, 1) for every grid read from a file. The linear point index of
// (i, j, k) is ((k - k0) * dj + (j - j0)) * di + (i - i0).
//
// A grid handed out by the grid manager is given back with Dispose, never
// deleted by its user.
class IGrid : public IDisposable, public IGridIdentity, public CGridMemoryItem
{
public:
    virtual ~IGrid() = default;

    // Identity and set-up. GetId / SetId are the grid id.
    using IGridIdentity::GetId;
    using IGridIdentity::SetId;
    virtual void MakeReady() = 0;
    virtual bool IsReady() const = 0;
    virtual void Init(const QString &fileName, qint64 blockIndex, const IVector3D &dims,
                      const IVector3D &minIndex, bool structured) = 0;
    // Allocates the three coordinate arrays for count points, zero-filled.
    virtual bool AllocateCoordinates(qint64 count) = 0;
    // The outermost layer that changes anything (the concrete grid itself).
    virtual IGrid *GetBaseGrid() = 0;
    // 0 structured, 2 unstructured.
    virtual int GetGridType() const { return 0; }
    virtual QString GetName() const = 0;
    virtual qint64 GetBlockIndex() const = 0;
    // 0 single, 1 double.
    virtual int GetPrecision() const = 0;
    virtual bool IsFlat() const = 0;
    virtual bool IsVolume() const { return !IsFlat(); }

    // Counts and index arithmetic.
    virtual qint64 GetPointCount() const = 0;
    virtual qint64 GetEdgeCount() const = 0;
    virtual qint64 GetFaceCount() const = 0;
    virtual qint64 GetCellCount() const = 0;
    virtual IVector3D GetDimensions() const = 0;
    virtual void SetDimensions(const IVector3D &dims) = 0;
    virtual IVector3D GetCellDimensions() const = 0;
    virtual QStringList *GetBoundaryNameList(bool load) = 0;
    virtual QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) = 0;
    virtual IVector3D GetFirstIndex() const = 0;
    virtual IVector3D GetLastIndex() const = 0;
    virtual bool IsRightHanded() = 0;
    virtual IVector3D GetMinIndex() const = 0;
    virtual void SetMinIndex(const IVector3D &minIndex) = 0;
    virtual DVector3D GetSamplePoint(int which) = 0;
    virtual QVector<DVector3D> GetSamplePoints() = 0;
    virtual QVector<IVector3D> GetSampleIndices() const = 0;
    virtual bool Contains(qint64 i, qint64 j, qint64 k) const = 0;
    virtual bool IsInside(qint64 i, qint64 j, qint64 k) const = 0;
    virtual qint64 GetCellIndex(const qint64 &i, const qint64 &j, const qint64 &k) const = 0;
    virtual IVector3D GetIJK(qint64 index) const = 0;

    // Coordinate access. An index outside the loaded arrays logs
    // "Invalid Index" and gives (0, 0, 0); a failed load gives (0, 0, 0).
    virtual DVector3D GetPoint(const qint64 &index) = 0;
    virtual DVector3D GetPoint(const IVector3D &ijk) = 0;
    virtual DVector3D GetPoint(const qint64 &i, const qint64 &j, const qint64 &k) = 0;
    virtual void GetPoint(const qint64 &index, DVector3D &out) = 0;
    virtual void GetPoint(const IVector3D &ijk, DVector3D &out) = 0;
    virtual void GetPoint(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) = 0;
    virtual void GetCoordinates(const qint64 &index, DVector3D &out) = 0;
    virtual void GetCoordinates(const IVector3D &ijk, DVector3D &out) = 0;
    virtual void GetCoordinates(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out) = 0;
    virtual void SetPoint(qint64 index, const DVector3D &point) = 0;

    // Geometry of cells, ranges and boxes.
    virtual DVector3D GetCellCentre(const IVector3D &cell, double tolerance) = 0;
    virtual DVector3D GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, double tolerance) = 0;
    virtual void GetCellCentre(const IVector3D &cell, DVector3D &out, double tolerance) = 0;
    virtual void GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out,
                               double tolerance) = 0;
    virtual void GetFaceCorners(const IVector3D &cell, int face, DVector3D &p0, DVector3D &p1, DVector3D &p2,
                                DVector3D &p3) = 0;
    virtual QPointF GetCoordinateRange(int axis, bool compute) = 0;
    virtual QPointF GetProjectedRange(const DVector3D &direction, const IVector3D &from, const IVector3D &to) = 0;
    virtual void SetCoordinateRange(int axis, const QPointF &range) = 0;
    virtual IVector3D GetMinimumIJK(int axis) = 0;
    virtual IVector3D GetMaximumIJK(int axis) = 0;
    virtual void GetBoundingBox(const IVector3D &from, const IVector3D &to, DVector3D &min, DVector3D &max,
                                double margin) = 0;
    virtual void ComputeCoordinateRanges() = 0;
    virtual qint64 MirrorIndex(int axis, qint64 index) const = 0;
    virtual QVector<IGrid *> GetBlocks() = 0;

    // Whole coordinate arrays. The block's own precision is returned as it
    // is; the other precision is a converted copy kept until released.
    virtual float *GetFloatCoordinates(int axis) = 0;
    virtual double *GetDoubleCoordinates(int axis) = 0;
    virtual void ReleaseDerivedArrays() = 0;

    // Body of revolution built from a flat block.
    virtual bool BuildRevolvedCoordinates(int axis, qint64 segments, bool asDouble) = 0;
    virtual float *GetRevolvedFloatCoordinates(int axis) = 0;
    virtual double *GetRevolvedDoubleCoordinates(int axis) = 0;
    virtual QVector<DVector3D> GetPointNormals(const IVector3D &point, int axis) = 0;

    // Block face edges (face 0..5, edge 0..3).
    virtual void ClearFaceFlags() = 0;
    virtual QVector<DVector3D> *GetFaceEdgePoints(int face, qint64 edge) = 0;
    virtual QVector<DVector3D> *GetFaceEdgeNormals(int face, qint64 edge) = 0;
    virtual QVector<DVector3D> *GetFaceEdgeInwardVectors(int face, qint64 edge) = 0;
    virtual DVector3D *GetFaceEdgeBoxMin(int face, qint64 edge) = 0;
    virtual DVector3D *GetFaceEdgeBoxMax(int face, qint64 edge) = 0;
    virtual bool FaceEdgeBoxesOverlap(int face, qint64 edge, DVector3D otherMin, DVector3D otherMax) = 0;
    virtual bool FaceEdgesMatch(int face, qint64 edge, IGrid *other, int otherFace, qint64 otherEdge) = 0;
    virtual void BuildFaceEdge(int face, qint64 edge) = 0;
    virtual qint64 FindPolylineIndex(const DVector3D &point, const QVector<DVector3D> &polyline) const = 0;

    virtual bool DefaultTrueQuery() const = 0;
    virtual bool DefaultFalseQuery() const = 0;

    // Cuts the index box [from, to] with the plane a*x + b*y + c*z + d = 0.
    // The four parallel outputs (points, first ends, second ends, weights)
    // share *capacity and *count, the owned indices *ownedCapacity and
    // *ownedCount; the vectors are grown to the capacity (10, then doubling)
    // and the caller trims them to the counts. The storage pointers, when
    // given, are kept pointing at the vectors' data across growth. Points
    // are read from source (null: this grid). The section polygons are
    // appended to *polygons, one flat list whose memory a repeated cut
    // reuses. Returns 0.
    virtual int IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                               QVector<IVector3D> *secondEnds, QVector<double> *weights,
                               QVector<IVector3D> *triangles, CPolygonList *polygons,
                               QVector<qint64> *ownedIndices, const IVector3D &origin, const IVector3D &from,
                               const IVector3D &to, qint64 *capacity, qint64 *count, qint64 *ownedCapacity,
                               qint64 *ownedCount, DVector3D **pointStorage, IVector3D **firstStorage,
                               IVector3D **secondStorage, double **weightStorage, qint64 **ownedStorage,
                               IGrid *source) = 0;
    // Orders the n convex-polygon points points[first .. first + n - 1] about
    // normal, appends that order as one polygon and its fan triangles.
    virtual void TriangulateSection(const DVector3D *points, qint64 first, qint64 n, const DVector3D &normal,
                                    QVector<IVector3D> *triangles, CPolygonList *polygons) = 0;

    // Point location.
    virtual void BuildCellSearchTree() = 0;
    virtual SGridSearchNode *GetCellSearchTree() = 0;
    // The search tree's leaves filed in bins, or null (no tree, or leaves too
    // large to file).
    virtual const CGridLeafBins *GetCellSearchBins() const = 0;
    // The cell containing point, or (-1, -1, -1); needs BuildCellSearchTree.
    virtual IVector3D FindCell(const DVector3D &point) = 0;
    virtual bool IsPointInCell(const DVector3D &point, qint64 i, qint64 j, qint64 k) = 0;
};
