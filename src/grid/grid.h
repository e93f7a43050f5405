#pragma once
// CGrid: the structured-block base. It holds the block's description, does
// all index arithmetic and answers every geometric query through the
// coordinate accessors, keeping the caches it builds on demand.

#include "grid/igrid.h"
#include "grid/gridsearchtree.h"

#include <QMutex>

#include <array>
#include <atomic>
#include <memory>

struct SEdgeCrossing;
struct SCellLocator;

// Where a disposed grid goes: the grid manager installs itself here.
class IGridReleaser
{
public:
    virtual ~IGridReleaser() = default;
    virtual void ReleaseGrid(IGrid *grid) = 0;
};

class CGrid : public IGrid
{
public:
    CGrid();
    ~CGrid() override;

    CGrid(const CGrid &) = delete;
    CGrid &operator=(const CGrid &) = delete;

    // The process-wide receiver of IGrid::Dispose (the grid manager); with
    // none installed, Dispose leaves the grid to whoever created it.
    static void SetGridReleaser(IGridReleaser *releaser);

    // IDisposable
    void Dispose() override;

    qint64 GetGridId() const override { return m_gridId; }
    void SetGridId(qint64 id) override { m_gridId = id; }
    void MakeReady() override {}
    bool IsReady() const override { return true; }
    void Init(const QString &fileName, qint64 blockIndex, const IVector3D &dims, const IVector3D &minIndex,
              bool structured) override;
    IGrid *GetBaseGrid() override { return this; }
    QString GetName() const override { return m_fileName; }
    qint64 GetBlockIndex() const override { return m_blockIndex; }
    int GetPrecision() const override { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    bool IsStructured() const { return m_structured; }
    bool IsFlat() const override;

    qint64 GetPointCount() const override;
    qint64 GetEdgeCount() const override;
    qint64 GetFaceCount() const override;
    qint64 GetCellCount() const override;
    IVector3D GetDimensions() const override { return m_dims; }
    void SetDimensions(const IVector3D &dims) override { m_dims = dims; }
    IVector3D GetCellDimensions() const override;
    QStringList *GetBoundaryNameList(bool load) override { return &m_boundaryNames; }
    QVector<QVector<QVector<qint64>>> *GetBoundaryElementList(bool load) override { return &m_boundaryElements; }
    IVector3D GetFirstIndex() const override { return GetMinIndex(); }
    IVector3D GetLastIndex() const override;
    bool IsRightHanded() override;
    IVector3D GetMinIndex() const override { return m_minIndex; }
    void SetMinIndex(const IVector3D &minIndex) override { m_minIndex = minIndex; }
    DVector3D GetSamplePoint(int which) override;
    QVector<DVector3D> GetSamplePoints() override;
    QVector<IVector3D> GetSampleIndices() const override;
    bool Contains(qint64 i, qint64 j, qint64 k) const override;
    bool IsInside(qint64 i, qint64 j, qint64 k) const override { return Contains(i, j, k); }
    qint64 GetCellIndex(const qint64 &i, const qint64 &j, const qint64 &k) const override;
    IVector3D GetIJK(qint64 index) const override;

    DVector3D GetCellCentre(const IVector3D &cell, double tolerance) override;
    DVector3D GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, double tolerance) override;
    void GetCellCentre(const IVector3D &cell, DVector3D &out, double tolerance) override;
    void GetCellCentre(const qint64 &i, const qint64 &j, const qint64 &k, DVector3D &out, double tolerance) override;
    void GetFaceCorners(const IVector3D &cell, int face, DVector3D &p0, DVector3D &p1, DVector3D &p2,
                        DVector3D &p3) override;
    QPointF GetCoordinateRange(int axis, bool compute) override;
    QPointF GetProjectedRange(const DVector3D &direction, const IVector3D &from, const IVector3D &to) override;
    void SetCoordinateRange(int axis, const QPointF &range) override;
    IVector3D GetMinimumIJK(int axis) override;
    IVector3D GetMaximumIJK(int axis) override;
    void GetBoundingBox(const IVector3D &from, const IVector3D &to, DVector3D &min, DVector3D &max,
                        double margin) override;
    void ComputeCoordinateRanges() override;
    qint64 MirrorIndex(int axis, qint64 index) const override;
    QVector<IGrid *> GetBlocks() override { return {this}; }

    bool BuildRevolvedCoordinates(int axis, qint64 segments, bool asDouble) override;
    float *GetRevolvedFloatCoordinates(int axis) override;
    double *GetRevolvedDoubleCoordinates(int axis) override;
    QVector<DVector3D> GetPointNormals(const IVector3D &point, int axis) override;

    void ClearFaceFlags() override;
    QVector<DVector3D> *GetFaceEdgePoints(int face, qint64 edge) override;
    QVector<DVector3D> *GetFaceEdgeNormals(int face, qint64 edge) override;
    QVector<DVector3D> *GetFaceEdgeInwardVectors(int face, qint64 edge) override;
    DVector3D *GetFaceEdgeBoxMin(int face, qint64 edge) override;
    DVector3D *GetFaceEdgeBoxMax(int face, qint64 edge) override;
    bool FaceEdgeBoxesOverlap(int face, qint64 edge, DVector3D otherMin, DVector3D otherMax) override;
    bool FaceEdgesMatch(int face, qint64 edge, IGrid *other, int otherFace, qint64 otherEdge) override;
    void BuildFaceEdge(int face, qint64 edge) override;
    qint64 FindPolylineIndex(const DVector3D &point, const QVector<DVector3D> &polyline) const override;

    bool DefaultTrueQuery() const override { return true; }
    bool DefaultFalseQuery() const override { return false; }

    int IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                       QVector<IVector3D> *secondEnds, QVector<double> *weights, QVector<IVector3D> *triangles,
                       CPolygonList *polygons, QVector<qint64> *ownedIndices, const IVector3D &origin,
                       const IVector3D &from, const IVector3D &to, qint64 *capacity, qint64 *count,
                       qint64 *ownedCapacity, qint64 *ownedCount, DVector3D **pointStorage,
                       IVector3D **firstStorage, IVector3D **secondStorage, double **weightStorage,
                       qint64 **ownedStorage, IGrid *source) override;
    void TriangulateSection(const DVector3D *points, qint64 first, qint64 n, const DVector3D &normal,
                            QVector<IVector3D> *triangles, CPolygonList *polygons) override;

    void BuildCellSearchTree() override;
    SGridSearchNode *GetCellSearchTree() override;
    const CGridLeafBins *GetCellSearchBins() const override;
    // The first cell, in the tree's depth-first leaf order and then i, j, k
    // order within a leaf, that holds point.
    IVector3D FindCell(const DVector3D &point) override;
    bool IsPointInCell(const DVector3D &point, qint64 i, qint64 j, qint64 k) override;

    // The weight of the end with value a of an edge whose ends have the
    // values a and b, at the zero crossing: a / (b - a) + 1.
    virtual double InterpolationWeight(double a, double b) const;

    // The section point of the edge (nodes A, B) whose ends have the plane
    // values valueA, valueB; an end within 1e-9 of the plane is taken as it
    // is, A before B.
    SEdgeCrossing EdgeCrossing(qint64 A, qint64 B, double valueA, double valueB, const DVector3D &pointA,
                               const DVector3D &pointB) const;
    // Appends EdgeCrossing of the edge.
    void AddEdgeCrossing(const QPair<qint64, qint64> &edge, QVector<SEdgeCrossing> &crossings, double valueA,
                         double valueB, const DVector3D &pointA, const DVector3D &pointB) const;

protected:
    // The unset coordinate range (largest double, its negative).
    static QPointF UnsetRange();
    // Stores freshly computed ranges and their index triples as one update.
    void StoreCoordinateRanges(const std::array<QPointF, 3> &ranges, const std::array<IVector3D, 3> &minIJK,
                               const std::array<IVector3D, 3> &maxIJK);
    // The linear point index of (i, j, k), read through GetDimensions and
    // GetMinIndex so that views overriding them see their own layout.
    qint64 LinearIndex(qint64 i, qint64 j, qint64 k) const;

    qint64 m_gridId = -1;
    QString m_fileName;
    qint64 m_blockIndex = 0;
    IVector3D m_dims;
    IVector3D m_minIndex{1, 1, 1};
    bool m_structured = true;
    int m_precision = 1;

private:
    struct SFaceEdge
    {
        bool built = false;
        QVector<DVector3D> points;
        QVector<DVector3D> normals;
        QVector<DVector3D> inward;
        DVector3D boxMin;
        DVector3D boxMax;
    };
    SFaceEdge *FaceEdge(int face, qint64 edge);
    // With m_cacheMutex held: the edges, made on first use (few grids ever
    // need them, and they are large). Never moved once made.
    std::array<SFaceEdge, 24> &FaceEdgesLocked();
    // IntersectPlane: the plane values of the box's nodes are computed once,
    // then sub-boxes are sectioned in parallel, each into its own output,
    // and joined in the order of one recursive pass.
    struct SSectionOutput;
    struct SSectionScan;
    struct SSectionWorkspace;
    void Section(const double plane[4], SSectionOutput &out, const IVector3D &from, const IVector3D &to,
                 SSectionWorkspace &workspace);
    static bool SectionBoxHit(const SSectionScan &scan, const IVector3D &from, const IVector3D &to);
    void SectionBox(const SSectionScan &scan, SSectionOutput &out, const IVector3D &from, const IVector3D &to);
    void SectionCells(const SSectionScan &scan, SSectionOutput &out, const IVector3D &from, const IVector3D &to);
    // Kept between sections so that a repeated one touches no fresh pages;
    // one section uses it at a time, others take their own.
    std::shared_ptr<SSectionWorkspace> m_sectionWorkspace;
    QMutex m_sectionMutex;

    // Guards the caches below: built outside the lock (building may load
    // coordinates), published under it.
    mutable QMutex m_cacheMutex;
    std::array<QPointF, 3> m_ranges;
    std::array<IVector3D, 3> m_minIJK;
    std::array<IVector3D, 3> m_maxIJK;
    std::array<std::unique_ptr<float[]>, 3> m_revolvedFloat;
    std::array<std::unique_ptr<double[]>, 3> m_revolvedDouble;
    std::unique_ptr<std::array<SFaceEdge, 24>> m_faceEdges;
    std::unique_ptr<SGridSearchNode> m_searchTree;
    std::shared_ptr<const SCellLocator> m_cellLocator; // what FindCell searches, over m_searchTree

    QStringList m_boundaryNames;
    QVector<QVector<QVector<qint64>>> m_boundaryElements;

protected:
    // Frees the revolved arrays (ReleaseDerivedArrays of the concrete blocks).
    void ReleaseRevolvedArrays();
};
