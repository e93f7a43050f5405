#pragma once
// Something that takes the next point picked in a 3-D view: a dock or a data
// filter announces itself to the main window, which hands it each point the
// active view reports until it withdraws.

#include "core/geometry.h"

#include <QMetaType>

class IMouseClickReceiver
{
public:
    virtual ~IMouseClickReceiver() = default;

    // The picked world point and the grid indices (I, J, K) of the picked node.
    virtual void PointPicked(DVector3D point, IVector3D indices) = 0;
};

Q_DECLARE_METATYPE(IMouseClickReceiver *)
