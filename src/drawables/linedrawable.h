#pragma once
// CLineDrawable: one segment between two points (the view's measuring line,
// the sampling lines of data filters).

#include "drawables/drawable.h"

class CLineDrawable : public CDrawable
{
public:
    CLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // Uniforms of the program, shared with the curve: selection as the owner
    // says, the own opacity, no colormap, no thresholds, no model transform.
    void ApplyUniforms();
};
