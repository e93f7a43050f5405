#pragma once
// CCoordinateSurfaceDrawable: the drawable of a planar section through the
// grids of the selectables its plane cut names, shown as a surface, as
// vector arrows at the cut's sample points or as contour lines.

#include "drawables/surfacelikedrawable.h"
#include "view/rawmodel.h"

#include <functional>

class CSurfaceShaderProgram;
class IDrawablePlaneCut;

class CCoordinateSurfaceDrawable : public CSurfaceLikeDrawable
{
public:
    CCoordinateSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CCoordinateSurfaceDrawable() override;

    // The owner's plane cut (not owned); null while there is none.
    void SetPlaneCut(IDrawablePlaneCut *planeCut) { m_planeCut = planeCut; }
    const IDrawablePlaneCut *GetPlaneCut() const { return m_planeCut; }

    bool IsPrepareForced() const override;
    bool IsDirty() const override;
    // Cuts the pending subjects when needed and rebuilds the stale stages of
    // the active group.
    void Prepare() override;
    // Uploads the stale stages (or compiles lists) and draws the active
    // group; in the overlay pass a shaded cut is drawn as its lines.
    void Draw(bool overlay) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                       double &value, QString &valueText) override;

    // The vector program only while the vector group is the one drawn.
    int GetShaderProgramId() const override;

    // The group whose builders wrote the arrays last.
    Group_e BuiltGroup() const { return m_builtGroup; }
    const CSurfaceRawModel &SurfaceModel() const { return m_surfaceModel; }
    const CSurfaceRawModel &VectorModel() const { return m_vectorModel; }
    const CSurfaceRawModel &ContourModel() const { return m_contourModel; }

    // Uniforms of the program; thresholds and holes asked on the item of
    // every cut selectable.
    void ApplyUniforms();

    // Display lists; the arrows need the plane.
    void BuildNodeList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildContourList();
    void BuildVectorList();

protected:
    // The stages, run from Prepare only. copies: entries per sample (1 with
    // display lists); onSamples: the vector samples rather than every cut
    // point.
    void BuildGeometry();
    void BuildVectorGeometry();
    void ClearGeometry();
    void BuildValues(qint64 copies, bool onSamples);
    void BuildThresholds(qint64 copies, bool onSamples);
    void BuildVectors(qint64 copies, bool onSamples);
    void BuildContours();

private:
    // The item matrix taken and the bounds emptied for a geometry build.
    STransform BeginGeometry();
    // The bounds placed by transform and the picking tree emptied to them.
    void RestartPickTree(const STransform &transform);
    // What the picking primitives of a geometry build are made from:
    // vertex v stands at position v * stride.
    struct SPickSource
    {
        const STransform &transform;
        const QVector<IVector3D> &ids;
        const QVector<char> &hidden;
        qint64 stride;
    };
    // Points for every vertex, then the line pairs and triangles given.
    void FilePickPrimitives(const SPickSource &source, const QVector<quint32> *lines,
                            const QVector<quint32> *triangles);
    // A needed buffer set lacks its vertex array (never with display lists).
    bool ModelsMissing() const;
    bool IsGroupUpToDate(Group_e group) const;
    void DrawBuffers(Group_e group, bool overlay);
    void DrawLists(Group_e group, bool overlay);
    // Nodes, lines and triangles of the surface group, each with its
    // uniforms, drawn by drawPart(its display-list slot).
    void DrawSurfaceParts(CSurfaceShaderProgram &program, bool overlay, const std::function<void(int)> &drawPart);
    // Points the buffer sets at the drawable's GL functions.
    void UseModelFunctions(IGLFunctions *functions);

    IDrawablePlaneCut *m_planeCut = nullptr;
    CSurfaceRawModel m_surfaceModel;
    CSurfaceRawModel m_contourModel;
    CSurfaceRawModel m_vectorModel;
    IGLFunctions *m_modelFunctions = nullptr;
    Group_e m_builtGroup = Group_None;
};
