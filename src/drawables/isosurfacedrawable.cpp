#include "drawables/isosurfacedrawable.h"

#include "view/shaderprogram.h"

CISOSurface::CISOSurface(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    AllowValueDisplayTypes();
    ApplyDisplayType(DisplayType_Shaded);
}

void CISOSurface::BuildNodeList()
{
    CompileNodesInOrder();
}

void CISOSurface::BuildWireframeList()
{
    CompileWireframeLines();
}

void CISOSurface::BuildShadedList()
{
    CompileShadedTriangles();
}

void CISOSurface::BuildContourList()
{
    CompileContourSegments(false);
}

void CISOSurface::BuildVectorList()
{
    CompileArrows(nullptr);
}
