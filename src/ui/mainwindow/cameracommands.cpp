/*
 * Composes view matrices whose first three rows are the view's right, up and viewing directions,
 * expressed in model axes. The quarter turn reads its axis back from that third row. Both
 * functions check their arguments before writing any output.
 */
#include "ui/mainwindow/cameracommands.h"

#include <QDebug>
#include <QVector3D>
#include <QVector4D>

void AlignAxis(QMatrix4x4 &matrix, int axis, qint64 sign)
{
    if (sign != AXIS_SIGN_POSITIVE && sign != AXIS_SIGN_NEGATIVE) {
        qWarning("AlignAxis: invalid axis sign %lld. Must be AXIS_SIGN_POSITIVE or AXIS_SIGN_NEGATIVE.",
                 static_cast<long long>(sign));
        return;
    }
    if (axis < AXIS_X || axis > AXIS_Z) {
        qWarning("AlignAxis: invalid axis %d. Must be AXIS_X, AXIS_Y or AXIS_Z.", axis);
        return;
    }
    const float s = float(sign);
    QVector3D forward;
    forward[axis] = s;
    // Z needs another up vector, because (0, 0, 1) would be parallel to forward and give a zero
    // cross product. For X with sign 1, forward is (1, 0, 0), up (0, 0, 1) and right (0, 1, 0).
    const QVector3D up = axis == AXIS_Z ? QVector3D(0.0f, s, 0.0f) : QVector3D(0.0f, 0.0f, 1.0f);
    const QVector3D right = QVector3D::crossProduct(up, forward);
    matrix.setRow(0, QVector4D(right, 0.0f));
    matrix.setRow(1, QVector4D(up, 0.0f));
    matrix.setRow(2, QVector4D(forward, 0.0f));
    matrix.setRow(3, QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
}

void RotateView90(SCameraOperator &operation, const QMatrix4x4 &matrix, int direction)
{
    if (direction != 1 && direction != -1) {
        qWarning("Invalid rotation direction. Must be +1 or -1.");
        return;
    }
    const QVector4D viewAxis = matrix.row(2);
    QMatrix4x4 turned = matrix;
    // rotate multiplies on the right, so the turn applies to model coordinates, which is where row
    // 2 expresses the viewing direction. That row therefore stays unchanged.
    turned.rotate(float(direction) * 90.0f, viewAxis.toVector3D());
    operation.matrix = turned;
    qDebug() << "Rotated view matrix" << turned;
}
