#pragma once
// The flat-geometry drawables: a pack of polygons and the box of a region
// phantom. Both keep one set of arrays and one vertex-array model, and build
// their pictures from them alike.

#include "drawables/listdrawable.h"
#include "view/rawmodel.h"

#include <QStringList>
#include <QVector>

#include <memory>

class CFlatGeometryDrawable : public CListDrawable
{
public:
    CFlatGeometryDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CFlatGeometryDrawable() override;

    // Buffers: the arrays into the model (wireframe as index set 0,
    // triangles as set 1); marks the geometry stage up to date, also when
    // there is nothing to upload.
    void UploadGeometry();
    // Display lists into the nodes, wireframe and shaded slots; nothing is
    // compiled without positions.
    void BuildNodeList();
    void BuildWireframeList();
    void BuildShadedList();

    // Null until the first upload.
    const CSurfaceRawModel *GetModel() const { return m_model.get(); }

protected:
    QVector<DVector3D> m_positions;
    QVector<DVector3D> m_normals;
    // The "a_isOutline" value of each vertex.
    QVector<float> m_outlineFlags;
    // Two per line segment.
    QVector<uint> m_wireframeIndices;
    // Three per triangle.
    QVector<uint> m_triangleIndices;
    // Made by the first upload with geometry.
    std::unique_ptr<CSurfaceRawModel> m_model;
};

// Polygons in space, each with its own triangulation and one name, drawn as
// nodes, edges and lit faces in constant colours, through buffers only.
class CPolygonPackDrawable : public CFlatGeometryDrawable
{
public:
    // triangles: per polygon, three corner numbers local to it per triangle.
    CPolygonPackDrawable(const QVector<QVector<DVector3D>> &polygons, const QVector<QVector<qint64>> &triangles,
                         const QStringList &names, qint64 simulationId, qint64 viewerId, qint64 itemId);
    // An empty pack.
    CPolygonPackDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Uniforms of the program: selection as the owner says, no colormap.
    void ApplyUniforms();

    const QVector<QVector<DVector3D>> &GetPolygons() const { return m_polygons; }
    const QStringList &GetNames() const { return m_polygonNames; }
    const QVector<QVector<qint64>> &GetTriangles() const { return m_polygonTriangles; }
    qint64 GetPolygonCount() const { return m_polygons.size(); }
    // Corners, unit normals, edges and triangles of every polygon, the
    // bounds and the picking tree. A polygon of fewer than three corners or
    // a triangle reaching past its polygon is left out.
    void BuildGeometry();

    // What the geometry stage built.
    const QVector<DVector3D> &GetPositions() const { return m_positions; }
    const QVector<DVector3D> &GetNormals() const { return m_normals; }
    const QVector<uint> &GetLineIndices() const { return m_wireframeIndices; }
    const QVector<uint> &GetTriangleIndices() const { return m_triangleIndices; }

    bool IsDirty() const override;
    void Prepare() override;
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The picked polygon's name as the value text.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    // Drawing through buffers, and the model has no vertex array.
    bool IsModelMissing() const;

    QVector<QVector<DVector3D>> m_polygons;
    QVector<QVector<qint64>> m_polygonTriangles;
    QStringList m_polygonNames;
    bool m_badInputLogged = false;
};

class CRegionDrawable : public CFlatGeometryDrawable
{
public:
    using CFlatGeometryDrawable::CFlatGeometryDrawable;

    // Uniforms of the program: no point size, no colormap.
    void ApplyUniforms();

    // The box corners "Start" and "End".
    void SetCorners(const DVector3D &start, const DVector3D &end);
    const DVector3D &GetStart() const { return m_start; }
    const DVector3D &GetEnd() const { return m_end; }

private:
    DVector3D m_start;
    DVector3D m_end;
};
