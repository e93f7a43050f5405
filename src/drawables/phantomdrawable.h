#pragma once
// The phantom drawables: shapes drawn as a set of parts (cylinder, ellipse,
// ellipsoid, fan). Each part is a grid of U x V points with its own arrays
// and vertex-array model; the base tessellates, picks, compiles, uploads and
// draws them, the kinds hold their shape's sizes and place the points.

#include "drawables/listdrawable.h"
#include "view/rawmodel.h"

#include <QPair>
#include <QVector>

#include <functional>
#include <vector>

class CSurfaceShaderProgram;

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
    // Starts as wireframe with partCount empty parts.
    CPhantomDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int partCount);

    // The tessellation detail: the preference "Kelvo.PhantomDetail" held to
    // 0..2, the levels the preferences offer (the file may hold anything).
    static int DetailLevel();

    bool IsDirty() const override;
    void Prepare() override;
    // lineOnly draws shaded faces as their wireframe.
    void Draw(bool lineOnly) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;
    // The phantom item's placement; the identity when the simulation or the
    // item is gone.
    STransform GetItemTransform() const override;

    // Every part's arrays, the bounds and the picking tree.
    void BuildGeometry();

    // Points along u and v of part, whether it is drawn, and point (u, v)
    // (both from 1) in the shape's own frame; a part out of range gives
    // (0, 0, 0).
    QPair<int, int> GetGridSize(int part) const { return qMakePair(GetUCount(part), GetVCount(part)); }
    virtual int GetUCount(int part) const = 0;
    virtual int GetVCount(int part) const = 0;
    virtual bool HasPart(int part) const = 0;
    DVector3D GetPoint(int u, int v, int part) const;
    virtual void ComputePoint(DVector3D &out, int u, int v, int part) const = 0;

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
    // Positions, border flags, normals and index sets of one part.
    void BuildPartArrays(int part);
    void AddPartPicks(int part, const STransform &transform);
    bool IsModelMissing() const;
    // The passes over every drawn part, with buffers or with lists.
    void DrawBufferPasses(CSurfaceShaderProgram &program, bool lineOnly);
    void CallListPasses(CSurfaceShaderProgram &program, bool lineOnly);
    // Runs passes again moved by the preview transform, as a preview.
    void DrawPreview(CSurfaceShaderProgram &program, const std::function<void()> &passes);
};

// Walls and caps of a cone frustum along local x from 0 to the span: parts
// outer wall, inner wall, start cap, end cap. Each pair is (inner, outer)
// radius.
class CCylinderDrawable : public CPhantomDrawable
{
public:
    CCylinderDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId,
                      const QPair<double, double> &startRadii = qMakePair(0.0, 0.0),
                      const QPair<double, double> &endRadii = qMakePair(0.0, 0.0), double length = 0.0);

    int GetUCount(int part) const override;
    int GetVCount(int part) const override;
    bool HasPart(int part) const override;
    void ComputePoint(DVector3D &out, int u, int v, int part) const override;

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

// An elliptic slab in local x-y from x = 0 to 2A, thick span along z:
// parts side wall, bottom cap, top cap.
class CEllipseDrawable : public CPhantomDrawable
{
public:
    CEllipseDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, double a = 0.0, double b = 0.0,
                     double span = 0.0);

    int GetUCount(int part) const override;
    int GetVCount(int part) const override;
    bool HasPart(int part) const override;
    void ComputePoint(DVector3D &out, int u, int v, int part) const override;

    // Signed: the side of the plane the ellipse extends to.
    void SetEllipseSpan(double span);
    double GetEllipseSpan() const { return m_span; }

private:
    double m_span = 0.0;
};

// An ellipsoid of revolution about local x from x = 0 to 2A, of largest
// radius B: one part.
class CEllipsoidDrawable : public CPhantomDrawable
{
public:
    CEllipsoidDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, double a = 0.0, double b = 0.0);

    int GetUCount(int part) const override;
    int GetVCount(int part) const override;
    bool HasPart(int part) const override;
    void ComputePoint(DVector3D &out, int u, int v, int part) const override;
};

// A polygon extruded by B (its span) along its normal: parts base face,
// offset face, then one side wall per corner.
class CFanDrawable : public CPhantomDrawable
{
public:
    CFanDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, const QVector<DVector3D> &points = {},
                 double span = 0.0);

    int GetUCount(int part) const override;
    int GetVCount(int part) const override;
    bool HasPart(int part) const override;
    void ComputePoint(DVector3D &out, int u, int v, int part) const override;

    // The outline points; the normal follows from the first three, and
    // the fan has two parts more than points.
    void SetPoints(const QVector<DVector3D> &points);
    const QVector<DVector3D> &GetPoints() const { return m_points; }
    const DVector3D &GetNormal() const { return m_normal; }

private:
    QVector<DVector3D> m_points;
    // Fewer than three corners extrude along local x.
    DVector3D m_normal{1.0, 0.0, 0.0};
};
