/*
 * Keeps one process-wide context pointer that Install swaps and Get reads; it is null at start.
 */
#include "core/annotationcontext.h"

namespace
{
IAnnotationContext *g_context = nullptr;
}

namespace AnnotationContext
{
IAnnotationContext *Install(IAnnotationContext *context)
{
    IAnnotationContext *previous = g_context;
    g_context = context;
    return previous;
}

IAnnotationContext *Get()
{
    return g_context;
}
} // namespace AnnotationContext
