#include "drawables/linedrawable.h"

#include "view/shaderprogram.h"

CLineDrawable::CLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}
