#pragma once
// The phantom drawables: shapes drawn as a set of parts (cylinder, ellipse,
// ellipsoid, fan). Each part has its own arrays and vertex-array model; the
// base compiles and uploads them, the kinds hold their shape's sizes.

#include "drawables/listdrawable.h"
#include "view/rawmodel.h"

#include <QPair>
#include <QVector>

#include <vector>

// The arrays of one part, filled by the shape's preparation.
struct SPhantomPart
{
    QVector<DVector3D> positions;
    QVector<DVector3D> normals;
    // The "a_isOutline" value of each vertex.
    QVector<float> outlineFlags;
    // One line strip.
    QVector<uint> wireframeIndices;
    // Three per triangle.
    QVector<uint> triangleIndices;
    // One line strip.
    QVector<uint> outlineIndices;
};

class CPhantomDrawable : public CListDrawable
{
public:
    CPhantomDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Uniforms of the program, shared by every phantom kind.
    void ApplyUniforms();

    // Buffers: the parts' arrays into their models; marks the geometry
    // stage up to date.
    void UploadParts();
    // Display lists, into the nodes, outlines, wireframe and shaded slots.
    void BuildNodeList();
    void BuildOutlineList();
    void BuildWireframeList();
    void BuildShadedList();

    // Resizes the parts to count, keeping the first ones.
    void SetPartCount(int count);
    int GetPartCount() const { return m_partCount; }
    // Sizes of the ellipse and ellipsoid; B is also the fan's span.
    void SetA(double value);
    double GetA() const { return m_a; }
    void SetB(double value);
    double GetB() const { return m_b; }

    const QVector<SPhantomPart> &GetParts() const { return m_parts; }
    const CSurfaceRawModel &GetPartModel(int part) const { return m_models[std::size_t(part)]; }

protected:
    int m_partCount = 0;
    double m_a = 0.0;
    double m_b = 0.0;
    QVector<SPhantomPart> m_parts;
    // Models own GL buffers: a std::vector moves them when it grows.
    std::vector<CSurfaceRawModel> m_models;

private:
    // One line strip per part through the positions that indices name.
    void EmitStrips(IGLFunctions &gl, bool outline);
};

class CCylinderDrawable : public CPhantomDrawable
{
public:
    using CPhantomDrawable::CPhantomDrawable;

    // The radii pairs "R0" and "R1"; each changed value invalidates.
    void SetValuePair(const QPair<double, double> &pair);
    QPair<double, double> GetValuePair() const { return m_valuePair; }
    void SetSecondValuePair(const QPair<double, double> &pair);
    QPair<double, double> GetSecondValuePair() const { return m_secondValuePair; }
    void SetSpan(double span);
    double GetSpan() const { return m_span; }

private:
    void StorePair(QPair<double, double> &held, const QPair<double, double> &pair);

    QPair<double, double> m_valuePair{0.0, 0.0};
    QPair<double, double> m_secondValuePair{0.0, 0.0};
    double m_span = 0.0;
};

class CEllipseDrawable : public CPhantomDrawable
{
public:
    using CPhantomDrawable::CPhantomDrawable;

    // Signed: the side of the plane the ellipse extends to.
    void SetEllipseSpan(double span);
    double GetEllipseSpan() const { return m_span; }

private:
    double m_span = 0.0;
};

class CEllipsoidDrawable : public CPhantomDrawable
{
public:
    using CPhantomDrawable::CPhantomDrawable;
};

class CFanDrawable : public CPhantomDrawable
{
public:
    using CPhantomDrawable::CPhantomDrawable;

    // The outline points; the normal follows from the first three, and
    // the fan has two parts more than points.
    void SetPoints(const QVector<DVector3D> &points);
    const QVector<DVector3D> &GetPoints() const { return m_points; }
    const DVector3D &GetNormal() const { return m_normal; }

private:
    QVector<DVector3D> m_points;
    DVector3D m_normal;
};
