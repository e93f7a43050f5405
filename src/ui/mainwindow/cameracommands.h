#pragma once
// The view rotations behind the Align and ±90 degree commands: a view looking
// along a model axis, and a quarter turn about a view's viewing direction.

#include "view/cameraoperator.h"

#include <QMatrix4x4>

enum Axis_e
{
    AXIS_X = 0,
    AXIS_Y = 1,
    AXIS_Z = 2
};

enum AxisSign_e
{
    AXIS_SIGN_POSITIVE = 1,
    AXIS_SIGN_NEGATIVE = -1
};

// Rows (R, 0), (U, 0), (F, 0), (0, 0, 0, 1) with F = sign times the axis,
// U = (0, 0, 1) for X and Y, (0, sign, 0) for Z, and R = U x F. An invalid
// axis or sign is reported on the warning channel and leaves matrix alone.
void AlignAxis(QMatrix4x4 &matrix, int axis, qint64 sign);

// operation's matrix becomes matrix turned by direction x 90 degrees about
// the axis of its third row (applied on the right). A direction other than
// +1 or -1 is reported and leaves operation alone.
void RotateView90(SCameraOperator &operation, const QMatrix4x4 &matrix, int direction);
