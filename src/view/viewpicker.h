#pragma once
// What lies under a pixel rectangle of a 3D view: the first node of the
// drawables' picking trees (selected drawables first) with its description,
// and the selectables whose visible drawables the rectangle touches.

#include "core/geometry.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cfloat>

class CViewCamera;
class ISelectable;

// The last pick of a view.
struct SPickResult
{
    bool picked = false;
    DVector3D point;
    IVector3D ijk;
    // The picked node's selectable's status text and one blank.
    QString selectableText;
    QString variableName;
    double value = DBL_MAX;
    // Replaces the number when not empty.
    QString valueText;
};

namespace ViewPicker
{
// The eye-space box (z 0) of a pixel rectangle given either way round.
void EyeBox(const CViewCamera &camera, const QRect &pixels, DVector3D &min, DVector3D &max);
// The square of 2 x "Basic.SelectionArea" pixels around a cursor.
QRect PickRect(const QPoint &cursor);
// Picks the first node in the rectangle over the simulations of the viewer
// and updates result; the selectable manager remembers the picked
// selectable (null after a miss).
void PickAtCursor(qint64 viewerId, const CViewCamera &camera, const QRect &pixels, SPickResult &result);
// The status text of a pick: selectable, "IJK", "XYZ", variable and value;
// the variable name is padded by five blanks when padName.
QString PointText(const SPickResult &result, bool padName);
// The selectables of the viewer's active simulation whose visible drawables
// have primitives of their display kinds in or touching the rectangle, each
// once in the order found.
QList<ISelectable *> QueryBoxSelectables(qint64 viewerId, const CViewCamera &camera, const QRect &pixels);
// The element kinds tested for a display type.
int KindsOfDisplayType(int displayType);
} // namespace ViewPicker
