#pragma once
// The point drawables: a single placed point and a cloud of points, and
// the unit-sphere meshes points can be drawn as balls with.

#include "drawables/drawable.h"
#include "view/rawmodel.h"

#include <QVector>

#include <memory>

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
    CPointDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CPointDrawable() override;

    // Uniforms of the program: never drawn as selected or hovered, unlit,
    // no colormap, no thresholds, no model transform.
    void ApplyUniforms();

    // Places the point: its bounds, and one pick point there.
    void SetPoint(const DVector3D &point);
    const DVector3D &GetPoint() const { return m_point; }
    bool IsPointChanged() const { return m_pointChanged; }
    // Buffers: the point and a flat normal into the model; marks the
    // geometry stage up to date.
    void UploadPoint();
    // Null until the first upload.
    const CRawModel *GetModel() const { return m_model.get(); }
    // Set by the owner (extreme points); -1 until one is set.
    void SetPointSize(double size) { m_pointSize = size; }
    double GetPointSize() const { return m_pointSize; }

private:
    DVector3D m_point;
    bool m_pointChanged = false;
    double m_pointSize = -1.0;
    std::unique_ptr<CRawModel> m_model;
};

class CPointCloudDrawable : public CDrawable
{
public:
    CPointCloudDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Uniforms of the program; the point size is the cloud's own when above
    // 0, else the preferred one.
    void ApplyUniforms();

    void SetPoints(const QVector<DVector3D> &points);
    // Keeps the points whose mask byte is non-zero; points past the end of
    // the mask are dropped.
    void SetMaskedPoints(const QVector<DVector3D> &points, const QByteArray &mask);
    const QVector<DVector3D> &GetPoints() const { return m_points; }

    // Look set by the owner (the streamline seeds): GL point size in pixels
    // when above 0, else the preference's (-1: none); points drawn as
    // spheres; the spheres' size factor.
    void SetPointSize(double size) { m_pointSize = size; }
    double GetPointSize() const { return m_pointSize; }
    void SetDrawSpheres(bool draw) { m_drawSpheres = draw; }
    bool IsDrawSpheres() const { return m_drawSpheres; }
    void SetSphereScale(double scale) { m_sphereScale = scale; }
    double GetSphereScale() const { return m_sphereScale; }

    // State record: the base record nested, then the points
    // (pointcloudstate.cpp); a record that does not load changes nothing.
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &state, double version) override;

private:
    QVector<DVector3D> m_points;
    double m_pointSize = -1.0;
    bool m_drawSpheres = false;
    double m_sphereScale = 1.0;
};
