#pragma once
// TDrawableShell: makes a drawable kind whose draw pass is not built yet
// something a selectable can own.
// It draws nothing, grows no projected bounds and describes no pick. Once
// a kind draws itself the static assertion fails and the selectables make
// that kind directly.

#include "drawables/drawable.h"

#include <cfloat>
#include <type_traits>

template <typename Kind>
class TDrawableShell : public Kind
{
    static_assert(std::is_abstract<Kind>::value, "this kind draws itself now: make it directly");

public:
    using Kind::Kind;

    void Draw(bool overlay) override { Q_UNUSED(overlay) }
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override
    {
        Q_UNUSED(min)
        Q_UNUSED(max)
        Q_UNUSED(view)
    }
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override
    {
        Q_UNUSED(item)
        Q_UNUSED(point)
        Q_UNUSED(ijk)
        variableName.clear();
        value = DBL_MAX;
        valueText.clear();
    }
};

// A drawable kind as a selectable made elsewhere than its constructor can
// own it: the kind itself once it draws, its shell until then.
template <typename Kind>
using TOwnableDrawable = typename std::conditional<std::is_abstract<Kind>::value, TDrawableShell<Kind>, Kind>::type;
