#pragma once
// CGridCGNS: one unstructured zone of a CGNS file (or of every CGNS file a
// layout file lists, their points following each other), with plane cuts.

#include "grid/unstructuredpointgrid.h"

#include <QMutex>

#include <memory>

class CUnstructuredCutWorkspace;

class CGridCGNS : public CUnstructuredPointGrid
{
public:
    explicit CGridCGNS(UnstructuredGridReaderFactory readerFactory = {});
    ~CGridCGNS() override;

    // Also drops the cut scratch memory.
    void Unload() override;

    // Loads the grid first when nothing is loaded.
    qint64 GetPointCount() const override;
    QPointF GetProjectedRange(const DVector3D &direction, const IVector3D &from, const IVector3D &to) override;

    // Cuts every cell with the plane: one polygon per crossed cell with three
    // or more section points, vertices not shared between polygons; the
    // owned indices name the first vertex of each distinct point.
    int IntersectPlane(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                       QVector<IVector3D> *secondEnds, QVector<double> *weights, QVector<IVector3D> *triangles,
                       CPolygonList *polygons, QVector<qint64> *ownedIndices, const IVector3D &origin,
                       const IVector3D &from, const IVector3D &to, qint64 *capacity, qint64 *count,
                       qint64 *ownedCapacity, qint64 *ownedCount, DVector3D **pointStorage,
                       IVector3D **firstStorage, IVector3D **secondStorage, double **weightStorage,
                       qint64 **ownedStorage, IGrid *source) override;
    // Cuts boundary polygons (node numbers) with the plane; crossings in side order.
    int IntersectPolygons(const double plane[4], QVector<DVector3D> *points, QVector<IVector3D> *firstEnds,
                          QVector<IVector3D> *secondEnds, QVector<double> *weights, QVector<IVector3D> *triangles,
                          CPolygonList *polygonsOut, QVector<qint64> *ownedIndices,
                          QVector<QVector<qint64>> *polygons, qint64 *capacity, qint64 *count,
                          qint64 *ownedCapacity, qint64 *ownedCount, DVector3D **pointStorage,
                          IVector3D **firstStorage, IVector3D **secondStorage, double **weightStorage,
                          qint64 **ownedStorage, IGrid *source) override;

protected:
    bool IsLoadComplete() const override { return GetMemorySize() != 0; }

private:
    struct SCutPointSource PointSource(IGrid *source);

    // Scratch of the last cell cut, reused by the next; a cut running
    // meanwhile on another thread uses scratch of its own.
    QMutex m_workspaceMutex;
    std::unique_ptr<CUnstructuredCutWorkspace> m_workspace;
};
