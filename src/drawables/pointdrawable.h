#pragma once
// The point drawables: a single placed point (a picked vertex, an extreme
// point) and a cloud of points drawn as GL points or lit spheres, and the
// unit-sphere meshes points can be drawn as balls with.

#include "drawables/drawable.h"
#include "drawables/listbuilding.h"
#include "view/rawmodel.h"

#include <QVector>

#include <memory>

class CSurfaceShaderProgram;

// A sphere of radius 1: per vertex its position then its normal (the same
// three floats twice), and three indices per triangle.
struct SUnitSphereMesh
{
    QVector<float> vertices;
    QVector<uint> indices;
    int vertexCount = 0;
};

// The fine (16 x 24 intervals) or the coarse (6 x 12) sphere, built on
// first use. GUI thread only.
const SUnitSphereMesh &GetUnitSphereMesh(bool fine);

class CPointDrawable : public CDrawable
{
public:
    // A point at the origin.
    CPointDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CPointDrawable() override;

    // Uniforms of the program: never drawn as selected or hovered, unlit,
    // no colormap, no thresholds, no model transform.
    void ApplyUniforms();

    // Places the point: its bounds, and one pick point there.
    void SetPoint(const DVector3D &point);
    const DVector3D &GetPoint() const { return m_point; }
    bool IsPointChanged() const { return m_pointChanged; }
    // Buffers: the point and a flat normal into the model as one vertex;
    // marks the geometry stage up to date.
    void UploadPoint();
    // Null until the first upload.
    const CRawModel *GetModel() const { return m_model.get(); }
    // Set by the owner (extreme points); -1 (the preferred size) until one
    // is set.
    void SetPointSize(double size) { m_pointSize = size; }
    double GetPointSize() const { return m_pointSize; }

    // In the wireframe colour at the point size times the render scale,
    // over everything in depth; immediate mode with display lists on.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The point; no grid index, name or value.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

private:
    DVector3D m_point;
    bool m_pointChanged = false;
    double m_pointSize = -1.0;
    std::unique_ptr<CRawModel> m_model;
};

class CPointCloudDrawable : public CDrawable
{
public:
    CPointCloudDrawable(const QVector<DVector3D> &points, qint64 simulationId, qint64 viewerId, qint64 itemId);
    // An empty cloud.
    CPointCloudDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CPointCloudDrawable() override;

    // Uniforms of the program; the point size is the cloud's own when above
    // 0, else the preferred one.
    void ApplyUniforms();

    void SetPoints(const QVector<DVector3D> &points);
    // Keeps the points whose mask byte is non-zero; points past the end of
    // the mask are dropped.
    void SetMaskedPoints(const QVector<DVector3D> &points, const QByteArray &mask);
    const QVector<DVector3D> &GetPoints() const { return m_points; }
    // One zero per point after each geometry preparation.
    const QVector<float> &GetValues() const { return m_values; }

    // Look set by the owner (the streamline seeds): GL point size in pixels
    // when above 0, else the preference's (-1: none); points drawn as
    // spheres; the spheres' size factor.
    void SetPointSize(double size) { m_pointSize = size; }
    double GetPointSize() const { return m_pointSize; }
    // A change redraws the geometry the other way.
    void SetDrawSpheres(bool draw);
    bool IsDrawSpheres() const { return m_drawSpheres; }
    void SetSphereScale(double scale) { m_sphereScale = scale; }
    double GetSphereScale() const { return m_sphereScale; }

    // State record: the base record nested, then the points
    // (pointcloudstate.cpp); a record that does not load changes nothing.
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &state, double version) override;
    // Display-state JSON: the base object plus "xyzList" (pointcloudstate.cpp).
    QJsonObject ToJson(QJsonObject &object) const override;
    bool FromJson(const QJsonObject &object, double version) override;

    // Dirty while the geometry is stale or, drawing points through buffers,
    // while the model has no vertex array (a renewed context).
    bool IsDirty() const override;
    // Bounds, zero values and one pick point per point, IJK (i, 0, 0), in
    // world coordinates.
    void Prepare() override;
    // GL points (list or buffers) or lit spheres, in the wireframe colour.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The first point of the picked primitive; no grid index, name or value.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

    // Compiles the points into the nodes list, a glBegin/glEnd pair every
    // batchLimit points (each starting at the point where the last ended).
    void BuildPointList(qint64 batchLimit = ListBuilding::kBatchLimit);
    // Null until the first draw through buffers.
    const CSurfaceRawModel *GetModel() const { return m_model.get(); }

private:
    // Drawing points through buffers, and the model has no vertex array.
    bool IsModelMissing() const;
    void DrawPoints();
    void DrawSpheres(CSurfaceShaderProgram &program);

    QVector<DVector3D> m_points;
    QVector<float> m_values;
    double m_pointSize = -1.0;
    bool m_drawSpheres = false;
    double m_sphereScale = 1.0;
    std::unique_ptr<CSurfaceRawModel> m_model;
};
