#pragma once
// CUnstructuredGrid: base of the grids made of cells listed node by node;
// seen by the rest of the system as a one-dimensional block of points.

#include "grid/celltypes.h"
#include "grid/grid.h"

#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdlib>
#include <memory>

// One cell: where its node numbers are and how to read them.
struct SCellRecord
{
    const qint64 *nodes = nullptr; // 0-based, relative to nodeOffset, inside a connectivity buffer
    qint32 nodeCount = 0;          // nodes of the CGNS element type
    qint32 elementType = 0;        // CGNS ElementType_t code
    qint64 nodeOffset = 0;         // first grid-wide point of the file or zone the cell came from
};

// Cells, sections and topology queries shared by the CGNS and the Star-CD grid.
//
// Topology numbering: the sections of section list 1, in list order; in each
// section the groups of element code 0, 1, 2, ...; in each group its elements.
// Cells, edges and faces are numbered consecutively in that walk, every cell
// owning its own edge and face numbers (nothing shared between cells).
//
// Readers fill the points, the cell records and the boundary lists; they
// leave the section tables as constructed.
class CUnstructuredGrid : public CGrid
{
public:
    CUnstructuredGrid();
    ~CUnstructuredGrid() override;

    CUnstructuredGrid(const CUnstructuredGrid &) = delete;
    CUnstructuredGrid &operator=(const CUnstructuredGrid &) = delete;

    int GetGridType() const override { return 2; }
    bool IsFlat() const override { return false; }
    qint64 GetPointCount() const override { return m_pointCount; }
    qint64 GetEdgeCount() const override { return m_edgeCount; }
    qint64 GetFaceCount() const override { return m_faceCount; }
    qint64 GetCellCount() const override { return m_cellCount; }

    // Buffer of count node numbers kept until ClearCells; null for count <= 0.
    qint64 *AllocateConnectivity(qint64 count);
    // Zero-filled records for count cells, replacing any held; sets the cell count.
    // Null (and cell count 0) when count is negative or the memory is not there.
    SCellRecord *AllocateCellRecords(qint64 count);
    // Number of cell records allocated by the last AllocateCellRecords.
    qint64 GetAllocatedCellCount() const { return m_recordCount; }
    SCellRecord *GetCellRecords() { return m_records.get(); }
    const SCellRecord *GetCellRecords() const { return m_records.get(); }
    // Releases connectivity and cell records; the cell count is left as it is.
    void ClearCells();
    void SetCellCount(qint64 count)
    {
        m_cellCount = count;
        TouchGeometry();
    }
    qint64 *GetCurrentConnectivity() const { return m_currentConnectivity; }
    // Changes whenever points or cells may have changed through the grid
    // (allocation, point writes, loads and unloads); caches built from the
    // geometry keep the stamp they were built at.
    quint64 GetGeometryStamp() const { return m_geometryStamp.load(std::memory_order_acquire); }

    virtual int GetBoundaryCount() const;
    virtual int GetBoundaryIndex(QString name) const;
    virtual QVector<qint64> *GetSectionList(int which);
    virtual QVector<QVector<qint64 *>> *GetSectionConnectivity();
    // Fresh array of the cell's grid-wide point indices, owned by the caller (delete[]).
    virtual qint64 GetCellNodes(qint64 cell, qint64 **nodes, qint64 *count);
    virtual qint64 GetCellType(qint64 cell) const;
    // The queries below write into *buffer, reallocating it (new[]/delete[])
    // when *capacity is too small, and return the number of entries written.
    virtual qint64 GetCellEdges(qint64 cell, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetCellFaces(qint64 cell, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetCellNeighbours(qint64 cell, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetFaceNodes(qint64 face, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetFaceEdges(qint64 face, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetMatchingFace(qint64 face, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetFaceCells(qint64 face, qint64 **buffer, qint64 *capacity);
    virtual qint64 GetEdgeNodes(qint64 edge, qint64 **buffer, qint64 *capacity);
    // Cuts boundary polygons with a plane; the base cuts nothing and returns 0.
    virtual int IntersectPolygons(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                                  QVector<IVector3D> *secondEnds, QVector<double> *weights,
                                  QVector<IVector3D> *triangles, CPolygonList *polygonsOut,
                                  QVector<qint64> *ownedIndices, QVector<QVector<qint64>> *polygons,
                                  qint64 *capacity, qint64 *count, qint64 *ownedCapacity, qint64 *ownedCount,
                                  DVector3D **pointStorage, IVector3D **firstStorage, IVector3D **secondStorage,
                                  double **weightStorage, qint64 **ownedStorage, IGrid *source);

    // Section tables (writable so that a builder can fill them; readers do not).
    QVector<QVector<qint64>> &SectionElementTypes() { return m_sectionTypes; }
    QVector<QVector<qint64>> &SectionElementCounts() { return m_sectionCounts; }
    QStringList &SectionNames() { return m_sectionNames; }
    QVector<qint64> &MatchingFaces() { return m_matchingFaces; }
    QVector<qint64> &FaceCells() { return m_faceCells; }

protected:
    void TouchGeometry() { m_geometryStamp.fetch_add(1, std::memory_order_acq_rel); }

    qint64 m_pointCount = 0;
    qint64 m_edgeCount = 0;
    qint64 m_faceCount = 0;
    qint64 m_cellCount = 0;

private:
    // Where a cell, edge or face number lies in the topology numbering.
    struct SLocation
    {
        int section = -1;  // position in m_sectionTypes
        int code = -1;     // CGNS code of the group
        qint64 type = 0;   // cell type of the group
        qint64 element = 0;
        qint64 local = 0;      // local edge or face number
        qint64 cellBase = 0;   // cells of all groups before
        qint64 edgeBase = 0;
        qint64 faceBase = 0;
    };
    enum Walk_e { WalkCells, WalkEdges, WalkFaces };
    bool Locate(qint64 number, Walk_e walk, SLocation &where) const;
    const qint64 *GroupConnectivity(const SLocation &where) const;
    // The numbers of a cell's edges (or faces) into a caller's buffer; their count.
    qint64 CellNumbers(qint64 cell, bool faces, qint64 **buffer, qint64 *capacity);

    std::atomic<quint64> m_geometryStamp{1};
    qint64 *m_currentConnectivity = nullptr;
    struct SFreeRecords
    {
        void operator()(SCellRecord *records) const { std::free(records); }
    };
    std::unique_ptr<SCellRecord[], SFreeRecords> m_records;
    qint64 m_recordCount = 0;
    QVector<qint64 *> m_connectivityBuffers;
    QStringList m_sectionNames;
    QVector<qint64> m_sectionLists[4];
    QVector<QVector<qint64>> m_sectionTypes;
    QVector<QVector<qint64>> m_sectionCounts;
    QVector<QVector<qint64 *>> m_sectionConnectivity;
    QVector<qint64> m_matchingFaces;
    QVector<qint64> m_faceCells;
};
