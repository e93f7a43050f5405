#include "view/surfaceformat.h"

QSurfaceFormat ViewSurfaceFormat()
{
    QSurfaceFormat format(QSurfaceFormat::DeprecatedFunctions);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setOption(QSurfaceFormat::DebugContext, true);
    // No version: a versioned compatibility request may yield a core context.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(8);
    return format;
}
