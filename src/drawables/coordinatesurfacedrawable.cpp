#include "drawables/coordinatesurfacedrawable.h"

#include "drawables/drawablesources.h"

#include "view/shaderprogram.h"

#include <cmath>

CCoordinateSurfaceDrawable::CCoordinateSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    AllowValueDisplayTypes();
}

void CCoordinateSurfaceDrawable::BuildNodeList()
{
    CompileNodesInOrder();
}

void CCoordinateSurfaceDrawable::BuildWireframeList()
{
    CompileWireframeLines();
}

void CCoordinateSurfaceDrawable::BuildShadedList()
{
    CompileShadedTriangles();
}

void CCoordinateSurfaceDrawable::BuildContourList()
{
    CompileContourSegments(true);
}

void CCoordinateSurfaceDrawable::BuildVectorList()
{
    if (!m_planeCut)
        return;
    DVector3D normal = m_planeCut->GetPlaneNormal();
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 0.0)
        normal = DVector3D(normal.x / length, normal.y / length, normal.z / length);
    CompileArrows(&normal);
}
