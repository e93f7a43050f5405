#pragma once
// A camera step of a 3D view as a numbered operation with its parameters,
// the form in which linked views pass their steps to one another.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QMetaType>
#include <QPointF>
#include <QRect>

enum CameraOperator_e
{
    CameraOperator_SetViewMatrix = 1,   // matrix
    CameraOperator_Pan = 2,             // pan x, pan y as fractions of the window
    CameraOperator_DragRotate = 3,      // pan x, pan y as drag fractions, angle, point
    CameraOperator_ScreenRotate = 4,    // screen axis, angle, point
    CameraOperator_ZoomStep = 5,        // zoom steps, zoom point
    CameraOperator_FitAll = 6,
    CameraOperator_FitSelection = 7,
    CameraOperator_ZoomBox = 8,         // zoom rectangle
    CameraOperator_AxisRotate = 9       // axis-rotation axis and angle, about the rotation point
};

// An eye coordinate of a zoom point that stands for the window's centre.
constexpr double kZoomPointCentre = 999999.0;

struct SCameraOperator
{
    QMatrix4x4 matrix;
    // Fractions of the window: a drag's displacement over the widget's width
    // and height.
    double panX = 0.0;
    double panY = 0.0;
    // Degrees.
    double angle = 0.0;
    // Model point the drag and screen rotations pass through.
    DVector3D point;
    // 0 screen x, 1 screen y, 2 the viewing direction.
    int screenAxis = 0;
    double axisRotationAngle = 0.0;
    int axisRotationAxis = 2;
    // Truncated toward zero when applied.
    double zoomSteps = 1.0;
    // Eye point that stays in place.
    QPointF zoomPoint{kZoomPointCentre, kZoomPointCentre};
    // Widget pixels.
    QRect zoomRect{0, 0, 1, 1};
};

Q_DECLARE_METATYPE(CameraOperator_e)
Q_DECLARE_METATYPE(SCameraOperator)
