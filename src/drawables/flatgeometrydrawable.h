#pragma once
// The flat-geometry drawables: a pack of polygons and the box of a region
// phantom. Both keep one set of arrays and one vertex-array model, and build
// their pictures from them alike.

#include "drawables/listdrawable.h"
#include "view/rawmodel.h"

#include <QStringList>
#include <QVector>

#include <memory>

class CSurfaceShaderProgram;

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

    // Arrays, bounds and picking tree from the kind's source.
    virtual void BuildGeometry() = 0;
    // What the geometry stage built.
    const QVector<DVector3D> &GetPositions() const { return m_positions; }
    const QVector<DVector3D> &GetNormals() const { return m_normals; }
    const QVector<uint> &GetLineIndices() const { return m_wireframeIndices; }
    const QVector<uint> &GetTriangleIndices() const { return m_triangleIndices; }
    // A new time, or a model still without its vertex array, rebuilds.
    bool IsDirty() const override;
    void Prepare() override;

protected:
    // The buffer passes: nodes, edges (also for shaded faces while lineOnly)
    // and lit faces, after creating and uploading what is missing.
    void DrawWithBuffers(CSurfaceShaderProgram &program, bool lineOnly);
    // Drawing through buffers, and the model has no vertex array.
    bool IsModelMissing() const;
    // Edges are drawn for wireframe, outlines, and shaded faces while lineOnly.
    bool IsLinePassDrawn(bool lineOnly) const;
    // Unlit in the wireframe colour; lit, unselected, in the shade colour.
    void UseLineColour(CSurfaceShaderProgram &program) const;
    void UseShadeColour(CSurfaceShaderProgram &program) const;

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
    void BuildGeometry() override;


    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The picked polygon's name as the value text.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    QVector<QVector<DVector3D>> m_polygons;
    QVector<QVector<qint64>> m_polygonTriangles;
    QStringList m_polygonNames;
    bool m_badInputLogged = false;
};

// An axis-aligned box between two corners in world coordinates, drawn as
// its six faces. A coordinate of 999999 is not set: the box reaches 1000
// along that side.
class CRegionDrawable : public CFlatGeometryDrawable
{
public:
    // What the phantom items store for an empty number.
    static constexpr double kUnset = 999999.0;
    // Where an unset side of the box lies.
    static constexpr double kOpenSide = 1000.0;

    CRegionDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const DVector3D &start = DVector3D(),
                    const DVector3D &end = DVector3D());

    // Uniforms of the program: no point size, no colormap.
    void ApplyUniforms();

    // The box corners "Start" and "End".
    void SetCorners(const DVector3D &start, const DVector3D &end);
    const DVector3D &GetStart() const { return m_start; }
    const DVector3D &GetEnd() const { return m_end; }

    // The 24 face corners, normals, edges, triangles, the bounds of the set
    // coordinates and the picking tree.
    void BuildGeometry() override;

    // lineOnly draws shaded faces as their edges.
    void Draw(bool lineOnly) override;
    // Corners on an unset side (any coordinate of magnitude 1000) are left
    // out, so an open box does not stretch the fitted view.
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    DVector3D m_start;
    DVector3D m_end;
};
