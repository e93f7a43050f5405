// The display settings of a selectable, which live in its drawables: setters
// forward to them, getters read the first one or combine them all.

#include "selectables/selectable.h"
#include "selectables/selectablecommon.h"

#include "core/simulation.h"
#include "frame/drawable.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
// Starting value for searches for a minimum and, negated, for a maximum. The negated form is
// needed because numeric_limits<double>::min() is the smallest positive normal value, not the
// lowest one.
constexpr double kLargest = std::numeric_limits<double>::max();

// Qt's check states: 0 none or all off, 1 mixed, 2 all on.
int CheckState(const QList<IDrawable *> &drawables, bool (IDrawable::*getter)() const)
{
    if (drawables.isEmpty())
        return 0;
    // One drawable that disagrees with the first is enough for mixed: on, on, off returns 1 at the
    // third, while off, off returns 0.
    const bool first = (drawables.first()->*getter)();
    for (const IDrawable *drawable : drawables) {
        if ((drawable->*getter)() != first)
            return 1;
    }
    return first ? 2 : 0;
}

// The value every drawable shares, empty without drawables and mixed when
// they differ.
qint64 Common(const QList<IDrawable *> &drawables, qint64 (IDrawable::*getter)() const, qint64 empty, qint64 mixed)
{
    if (drawables.isEmpty())
        return empty;
    // Comparing with the first is enough to prove that all agree. Values 4, 4, 9 return the mixed
    // mark at the third drawable.
    const qint64 first = (drawables.first()->*getter)();
    for (const IDrawable *drawable : drawables) {
        if ((drawable->*getter)() != first)
            return mixed;
    }
    return first;
}

// A drawable without a variable also answers -1, so -1 does not tell an empty selectable from one
// whose drawables all lack the variable.
qint64 CommonId(const QList<IDrawable *> &drawables, qint64 (IDrawable::*getter)() const)
{
    return Common(drawables, getter, -1, -2);
}

// Hands value to setter of every drawable of the selectable.
template <typename Arg, typename Value>
void Forward(const CSelectable &selectable, bool includeSubItems, void (IDrawable::*setter)(Arg), const Value &value)
{
    // The setter's parameter type and the value's type are deduced separately, so setters taking
    // their argument by value or by const reference both fit.
    for (IDrawable *drawable : selectable.GetDrawables(includeSubItems))
        (drawable->*setter)(value);
}

// The first drawable, whose settings stand for the selectable's, or null.
IDrawable *FirstDrawable(const CSelectable &selectable)
{
    // Sub-items are left out, even if an earlier setter call reached them too.
    const QList<IDrawable *> drawables = selectable.GetDrawables(false);
    return drawables.isEmpty() ? nullptr : drawables.first();
}

// The first drawable's answer, or fallback without drawables.
template <typename Value>
Value FirstOr(const CSelectable &selectable, Value (IDrawable::*getter)() const,
              const typename std::common_type<Value>::type &fallback)
{
    // Wrapping the fallback's type in common_type keeps it out of template deduction. The getter
    // alone fixes Value, and a literal such as -1 converts to it instead of causing a conflict.
    const IDrawable *first = FirstDrawable(selectable);
    return first ? (first->*getter)() : fallback;
}

} // namespace

// ---------------------------------------------------------------- forwarding

bool CSelectable::IsVisible(bool includeSubItems) const
{
    // The first drawable in the list decides, even if later ones differ. A selectable without
    // drawables counts as hidden.
    const QList<IDrawable *> drawables = GetDrawables(includeSubItems);
    return !drawables.isEmpty() && drawables.first()->IsVisible();
}

void CSelectable::SetVisible(bool visible, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVisible, visible);
}

void CSelectable::SetNodeVisible(bool visible, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetNodeVisible, visible);
}

void CSelectable::SetDisplayOnNodes(bool onNodes, bool includeSubItems)
{
    // Only the surface kinds switch between node and cell values.
    Q_UNUSED(onNodes)
    Q_UNUSED(includeSubItems)
}

// The base setter above ignores its request, so this reports what the first drawable does, not
// what was last asked for.
bool CSelectable::IsDisplayOnNodes() const
{
    return FirstOr(*this, &IDrawable::IsDisplayOnNodes, true);
}

void CSelectable::SetDisplayType(int displayType, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetDisplayType, displayType);
}

int CSelectable::GetDisplayType() const
{
    return FirstOr(*this, &IDrawable::GetDisplayType, 1);
}

void CSelectable::SetAlphaPercent(qint64 percent, bool includeSubItems)
{
    // The divisor is a double, so 35 becomes 0.35 where an integer division would give 0. The
    // percentage is not clamped here. CopyDisplayTo makes the reverse conversion.
    const double alpha = static_cast<double>(percent) / 100.0;
    Forward(*this, includeSubItems, &IDrawable::SetAlphaValue, alpha);
}

void CSelectable::SetDrawContours(bool draw, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetDrawContours, draw);
}

// Returns a check state, not a bool: 1 means that the drawables disagree, so testing the result
// for non-zero also accepts the mixed case.
int CSelectable::GetDrawContours() const
{
    return CheckState(GetDrawables(false), &IDrawable::IsDrawContours);
}

void CSelectable::SetContourCount(qint64 count, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetContourCount, count);
}

qint64 CSelectable::GetContourCount() const
{
    // Unlike the id getters, 0 stands for no drawables and -1 for counts that differ.
    return Common(GetDrawables(false), &IDrawable::GetContourCount, 0, -1);
}

// The manager is told once, after every drawable has the new variable, and also when there is no
// drawable to change.
void CSelectable::SetScalarVariableId(qint64 variableId, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetScalarVariableId, variableId);
    // The item panel shows the variable in the selectable's row.
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CSelectable::GetScalarVariableId() const
{
    return CommonId(GetDrawables(false), &IDrawable::GetScalarVariable);
}

void CSelectable::SetVectorVariableId(qint64 variableId, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVectorVariableId, variableId);
}

qint64 CSelectable::GetVectorVariableId() const
{
    return CommonId(GetDrawables(false), &IDrawable::GetVectorVariable);
}

void CSelectable::SetVectorPlane(qint64 plane, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVectorPlane, plane);
}

// Only the first drawable is asked, so vector settings that differ between drawables are not
// reported as mixed, unlike the vector variable. The -1 means there are no drawables; the skip and
// scale getters follow the same rule.
qint64 CSelectable::GetVectorPlane() const
{
    return FirstOr(*this, &IDrawable::GetVectorPlane, -1);
}

void CSelectable::SetVectorSkip(qint64 skip, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVectorSkip, skip);
}

qint64 CSelectable::GetVectorSkip() const
{
    return FirstOr(*this, &IDrawable::GetVectorSkip, -1);
}

void CSelectable::SetVectorHeadScale(double scale, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVectorHeadScale, scale);
}

double CSelectable::GetVectorHeadScale() const
{
    return FirstOr(*this, &IDrawable::GetVectorHeadScale, -1.0);
}

void CSelectable::SetVectorBodyScale(double scale, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetVectorBodyScale, scale);
}

double CSelectable::GetVectorBodyScale() const
{
    return FirstOr(*this, &IDrawable::GetVectorBodyScale, -1.0);
}

void CSelectable::SetThresholdEnable(bool enable, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetThresholdEnable, enable);
}

// GetCommonThresholdEnable relies on these three states and takes a 1 from here as mixed for the
// whole selection.
int CSelectable::GetThresholdEnable() const
{
    return CheckState(GetDrawables(false), &IDrawable::IsThresholdEnable);
}

void CSelectable::SetThresholdVariableId(qint64 variableId, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetThresholdVariableId, variableId);
}

qint64 CSelectable::GetThresholdVariableId() const
{
    return CommonId(GetDrawables(false), &IDrawable::GetThresholdVariable);
}

void CSelectable::SetThresholdRange(double low, double high, bool includeSubItems)
{
    // The drawable's setter takes one pair, so the bounds are packed in the order given, without
    // sorting or checking them.
    const QPair<double, double> range(low, high);
    Forward(*this, includeSubItems, &IDrawable::SetThresholdRange, range);
}

QPair<double, double> CSelectable::GetThresholdRange() const
{
    // Both special results are inverted ranges, so they cannot be taken for an ordinary
    // low-to-high one: (1, 0) for no drawables and (2, 0) for drawables that differ.
    // GetCommonThresholdRange tests for the same (2, 0), so the two functions must be changed
    // together.
    const QList<IDrawable *> drawables = GetDrawables(false);
    if (drawables.isEmpty())
        return qMakePair(1.0, 0.0);
    const QPair<double, double> first = drawables.first()->GetThresholdRange();
    for (const IDrawable *drawable : drawables) {
        if (!IsSameRange(drawable->GetThresholdRange(), first))
            return qMakePair(2.0, 0.0);
    }
    return first;
}

void CSelectable::SetGeometricColor(bool geometric, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetGeometricColor, geometric);
}

// Gives the first drawable's answer as a plain bool, so drawables coloured in different ways are
// not noticed here.
bool CSelectable::IsGeometricColor() const
{
    return FirstOr(*this, &IDrawable::IsGeometricColor, false);
}

void CSelectable::SetShowHoles(bool show, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetShowHoles, show);
}

void CSelectable::SetShadeColor(const QColor &color, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetShadeColor, color);
}

// Without drawables the answer is opaque black, which cannot be told from a drawable that really
// is black. The wireframe colour behaves the same way.
QColor CSelectable::GetShadeColor() const
{
    return FirstOr(*this, &IDrawable::GetShadeColor, QColor(0, 0, 0, 255));
}

void CSelectable::SetWireframeColor(const QColor &color, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetWireframeColor, color);
}

QColor CSelectable::GetWireframeColor() const
{
    return FirstOr(*this, &IDrawable::GetWireframeColor, QColor(0, 0, 0, 255));
}

void CSelectable::SetLineThickness(double thickness, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetLineThickness, thickness);
}

// A result of -1.0 means there is no drawable, so it should not be used as a thickness.
double CSelectable::GetLineThickness() const
{
    return FirstOr(*this, &IDrawable::GetLineThickness, -1.0);
}

void CSelectable::SetColormap(const SColormap &colormap, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetColormap, colormap);
}

// Without drawables this is a default-constructed colormap, and GetColormapIndex likewise falls
// back to the default index.
SColormap CSelectable::GetColormap() const
{
    return FirstOr(*this, &IDrawable::GetColormap, SColormap());
}

int CSelectable::GetColormapIndex() const
{
    return FirstOr(*this, &IDrawable::GetColormapIndex, SColormap::DefaultIndex);
}

void CSelectable::SetColormapRange(double minimum, double maximum, bool includeSubItems)
{
    const QPair<double, double> range(minimum, maximum);
    Forward(*this, includeSubItems, &IDrawable::SetColormapRange, range);
}

void CSelectable::SetColormapBindToLocal(bool bind, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetColormapBindToLocal, bind);
}

int CSelectable::GetColormapBindToLocal() const
{
    return CheckState(GetDrawables(false), &IDrawable::IsColormapBindToLocal);
}

// The selectable keeps no colormap itself: each drawable saves and restores its own, so drawables
// with different colormaps each go back to theirs. Sub-items are not included in either call.
void CSelectable::SaveColormap()
{
    for (IDrawable *drawable : GetDrawables(false))
        drawable->SaveColormap();
}

void CSelectable::RestoreColormap()
{
    for (IDrawable *drawable : GetDrawables(false))
        drawable->RestoreColormap();
}

void CSelectable::SetPreviewVisible(bool visible, bool includeSubItems)
{
    Forward(*this, includeSubItems, &IDrawable::SetPreviewVisible, visible);
}

// Reaches only the selectable's own drawables, whereas SetPreviewVisible can include sub-items.
void CSelectable::SetPreviewTransform(const STransform &transform)
{
    Forward(*this, false, &IDrawable::SetPreviewTransform, transform);
}

CAnnotationColormap *CSelectable::GetAnnotationColormap() const
{
    // The result is null when there are no drawables, so callers have to test it.
    IDrawable *first = FirstDrawable(*this);
    return first ? first->GetAnnotation() : nullptr;
}

// ---------------------------------------------------------------- values and extents

void CSelectable::GetVariableIds(QVector<qint64> &ids) const
{
    ids.clear();
    for (const IDrawable *drawable : GetDrawables(false)) {
        const qint64 id = drawable->GetScalarVariable();
        // Each id is listed once, in the order the drawables first use it. The -1 of a drawable
        // without a variable is not filtered out.
        if (!ids.contains(id))
            ids.append(id);
    }
}

// Merges the ranges the drawables already hold. Held ranges (1, 5), (1, 0) and (3, 9) give (1, 9),
// since the inverted middle one is skipped. When no drawable has a usable range the result is
// false and the range is (0, 0), so the return value must be checked.
bool CSelectable::GetStoredValueRange(QPair<double, double> &range) const
{
    range = qMakePair(0.0, 0.0);
    bool valid = false;
    for (const IDrawable *drawable : GetDrawables(false)) {
        const QPair<double, double> held = drawable->GetCachedValueRange();
        // A drawable without values yet holds an inverted range.
        if (held.first > held.second)
            continue;
        // The first usable range replaces the initial (0, 0); merging with it instead would pull
        // zero into the result.
        if (!valid) {
            range = held;
            valid = true;
            continue;
        }
        range.first = std::min(range.first, held.first);
        range.second = std::max(range.second, held.second);
    }
    return valid;
}

DVector3D CSelectable::GetMinimumPoint(double &value) const
{
    // Without drawables the value stays at the largest double and the point at the origin, which
    // is how a caller can tell that nothing was found.
    value = kLargest;
    DVector3D point(0.0, 0.0, 0.0);
    for (const IDrawable *drawable : GetDrawables(false)) {
        double minimum = 0.0;
        const DVector3D at = drawable->GetMinimum(minimum);
        // The comparison is strict, so among equal minima the earliest drawable's point is kept.
        if (value > minimum) {
            value = minimum;
            point = at;
        }
    }
    return point;
}

DVector3D CSelectable::GetMaximumPoint(double &value) const
{
    // Mirrors the minimum search: it starts from the lowest double, so a negative maximum is still
    // found, and ties go to the earliest drawable.
    value = -kLargest;
    DVector3D point(0.0, 0.0, 0.0);
    for (const IDrawable *drawable : GetDrawables(false)) {
        double maximum = 0.0;
        const DVector3D at = drawable->GetMaximum(maximum);
        if (value < maximum) {
            value = maximum;
            point = at;
        }
    }
    return point;
}

void CSelectable::GetBoundingBoxMin(DVector3D &lower) const
{
    // With no visible drawable all three coordinates stay at the largest double. Taking a minimum
    // over several selectables then ignores this one, but the corner must not be used as a
    // position.
    lower = DVector3D(kLargest, kLargest, kLargest);
    for (const IDrawable *drawable : GetDrawables(false)) {
        if (!drawable->IsVisible())
            continue;
        const DVector3D corner = drawable->GetBoundsMin();
        // Each axis is reduced on its own, so the corner may combine coordinates of different
        // drawables: (0, 5, 2) and (3, 1, 4) give (0, 1, 2).
        lower = DVector3D(std::min(lower.x, corner.x), std::min(lower.y, corner.y), std::min(lower.z, corner.z));
    }
}

void CSelectable::GetBoundingBoxMax(DVector3D &upper) const
{
    // Starts from the lowest doubles so that boxes lying wholly at negative coordinates still
    // count. They remain in place when nothing is visible, leaving the box inverted.
    upper = DVector3D(-kLargest, -kLargest, -kLargest);
    for (const IDrawable *drawable : GetDrawables(false)) {
        if (!drawable->IsVisible())
            continue;
        const DVector3D corner = drawable->GetBoundsMax();
        upper = DVector3D(std::max(upper.x, corner.x), std::max(upper.y, corner.y), std::max(upper.z, corner.z));
    }
}

void CSelectable::GetValueRange(QPair<double, double> &range, bool flag) const
{
    // The range starts inverted and stays so if no drawable qualifies. There is no return flag, so
    // callers have to compare the two ends.
    range = qMakePair(kLargest, -kLargest);
    for (IDrawable *drawable : GetDrawables(false)) {
        // Hidden drawables and those without a scalar variable contribute nothing, unlike in
        // GetStoredValueRange, which tests neither.
        if (!drawable->IsVisible() || drawable->GetScalarVariable() == -1)
            continue;
        // The data range prepares stale values first; the colormap range is
        // what the drawable shows.
        const QPair<double, double> one = flag ? drawable->GetValueRange() : drawable->GetEffectiveColormapRange();
        range.first = std::min(range.first, one.first);
        range.second = std::max(range.second, one.second);
    }
}

// ---------------------------------------------------------------- copying

void CSelectable::CopyDisplayTo(ISelectable *target)
{
    if (!target)
        return;
    // Settings read from the first drawable, such as colours and line thickness, are handed to the
    // target as one value, so differences between the source's drawables are not carried over.
    const int displayType = GetDisplayType();
    target->SetVisible(IsVisible(false), false);
    // The variables go first: drawables refuse the contour and vector types
    // while they lack the variable those types draw.
    target->SetScalarVariableId(GetScalarVariableId(), false);
    // For other display types the target keeps its own vector variable, scales, plane and skip.
    // The variable has to come before SetDisplayType, while the remaining vector settings follow
    // it.
    if (displayType == 6)
        target->SetVectorVariableId(GetVectorVariableId(), false);
    target->SetDisplayType(displayType, false);
    if (displayType == 6) {
        target->SetVectorHeadScale(GetVectorHeadScale(), false);
        target->SetVectorBodyScale(GetVectorBodyScale(), false);
        target->SetVectorPlane(GetVectorPlane(), false);
        target->SetVectorSkip(GetVectorSkip(), false);
    }
    // These settings are passed on for every display type. Thresholding, the contour switch and
    // the local colormap binding are not among them.
    target->SetColormap(GetColormap(), false);
    target->SetWireframeColor(GetWireframeColor(), false);
    target->SetShadeColor(GetShadeColor(), false);
    target->SetGeometricColor(IsGeometricColor(), false);
    target->SetLineThickness(GetLineThickness(), false);
    target->SetContourCount(GetContourCount(), false);
    // Opacity is read as a fraction but set in percent. Rounding matters because 0.29 * 100.0
    // comes out just below 29 in binary and plain truncation would give 28; adding 0.5 first gives
    // 29. Without a drawable the target's opacity is left alone.
    if (const IDrawable *first = FirstDrawable(*this)) {
        // Nearest percent, halves upwards.
        const qint64 percent = static_cast<qint64>(std::floor(first->GetAlphaValue() * 100.0 + 0.5));
        target->SetAlphaPercent(percent, false);
    }
}

// Targets share this selectable's viewer, simulation and mask, so copies in other views are not
// changed.
void CSelectable::CopyDisplayToAllOfKind()
{
    const SelectableList targets =
        CSelectableManager::Instance()->GetSelectables(GetViewerId(), GetSimulationId(), GetMask(), false);
    for (ISelectable *target : targets) {
        // The list can contain this selectable itself, which needs no copy of its own settings.
        if (target != this)
            CopyDisplayTo(target);
    }
    // The items are refreshed once, after all targets have changed, and the step is skipped if the
    // simulation is not found.
    if (ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        simulation->RefreshItems();
}
