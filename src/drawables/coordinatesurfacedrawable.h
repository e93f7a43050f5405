#pragma once
// CCoordinateSurfaceDrawable: the drawable of a planar section through the
// grids of the selectables its plane cut names.

#include "drawables/surfacelikedrawable.h"

class IDrawablePlaneCut;

class CCoordinateSurfaceDrawable : public CSurfaceLikeDrawable
{
public:
    CCoordinateSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // The owner's plane cut (not owned); null while there is none.
    void SetPlaneCut(const IDrawablePlaneCut *planeCut) { m_planeCut = planeCut; }
    const IDrawablePlaneCut *GetPlaneCut() const { return m_planeCut; }

    // Uniforms of the program; thresholds and holes asked on the item of
    // every cut selectable.
    void ApplyUniforms();

    // Display lists; the arrows need the plane.
    void BuildNodeList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildContourList();
    void BuildVectorList();

private:
    const IDrawablePlaneCut *m_planeCut = nullptr;
};
