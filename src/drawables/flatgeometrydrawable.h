#pragma once
// The flat-geometry drawables: a pack of polygons and the box of a region
// phantom. Both keep one set of arrays and one vertex-array model, and build
// their pictures from them alike.

#include "drawables/listdrawable.h"
#include "view/rawmodel.h"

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

class CPolygonPackDrawable : public CFlatGeometryDrawable
{
public:
    using CFlatGeometryDrawable::CFlatGeometryDrawable;

    // Uniforms of the program: selection as the owner says, no colormap.
    void ApplyUniforms();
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
