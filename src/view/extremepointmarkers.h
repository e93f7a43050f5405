#pragma once
// What the view reads of an extreme-point selectable (base mask 4) to mark
// its minimum and maximum over the scene.

#include "core/geometry.h"

#include <QColor>

class IExtremePointMarkers
{
public:
    virtual ~IExtremePointMarkers() = default;

    virtual bool IsMarkerVisible() const = 0;
    virtual bool ShowsMinimum() const = 0;
    virtual bool ShowsMaximum() const = 0;
    // "showLabel"
    virtual bool ShowsLabel() const = 0;
    // "minPointColor", "maxPointColor"
    virtual QColor GetMinPointColor() const = 0;
    virtual QColor GetMaxPointColor() const = 0;
    // The subject holding the minimum (0) or the maximum (1); -1 for none.
    virtual qint64 FindExtremeSubject(int which) const = 0;
    // That subject's minimum (0) or maximum (1) position in model space.
    virtual DVector3D GetExtremePosition(qint64 subject, int which) const = 0;
};
