/*
 * Answers what lies under the cursor or inside a dragged rectangle of a 3D view. Pixel rectangles
 * become eye-space boxes, which are tested against the picking trees of the visible drawables. A
 * cursor pick first looks for a node in the box and turns to the surface under the box's centre
 * only when no simulation of the viewer has one; in both stages selected drawables go first. The
 * pick fills a result that is later turned into status text, and tells the selectable manager
 * which selectable was hit. The rectangle query shares the box conversion but only collects
 * selectables and leaves the picked one alone.
 */
#include "view/viewpicker.h"

#include "core/numbertext.h"
#include "core/selectableinterface.h"
#include "core/services/preferences.h"
#include "frame/drawable.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "frame/widgetmanager.h"
#include "view/picking/glpicknode.h"
#include "view/viewcamera.h"

#include <algorithm>
#include <iterator>

namespace
{
// A drawable counts as selected when its selectable, or the one that
// selectable stands in for, is selected.
bool IsDrawableSelected(const IDrawable *drawable, const QList<ISelectable *> &selected)
{
    // The list holds non-const pointers, so the cast below only serves the comparison; nothing is
    // changed through it.
    const ISelectable *owner = drawable->GetSelectable();
    if (!owner)
        return false;
    if (selected.contains(const_cast<ISelectable *>(owner)))
        return true;
    ISelectable *linked = owner->GetLinked();
    return linked && selected.contains(linked);
}

// The triangle of a surface under an eye point nearest the eye, and the
// point of it there.
struct SSurfacePick
{
    IDrawable *drawable = nullptr;
    // Borrowed from the drawable's picking tree, not owned; null as long as nothing was hit.
    const CGLTriangle *triangle = nullptr;
    // In model coordinates, unlike depth, which is in eye space.
    DVector3D point;
    // The point's weights of the triangle's corners A, B and C.
    double weights[3] = {0.0, 0.0, 0.0};
    // Eye z: larger is nearer.
    double depth = -DBL_MAX;
};

// Walks the tree recursively and carries best along, so each candidate competes with those of
// earlier nodes and drawables. The early return skips the children as well, so a node's typeMask,
// allHidden and box must also cover everything below it. The eye point is passed as both corners,
// which makes the tested box a single point.
void FindFrontTriangle(const SGLPickNode &node, const DMatrix4x4 &view, const DVector3D &eye, bool includeHidden,
                       IDrawable *drawable, SSurfacePick &best)
{
    if ((node.typeMask & GLItemType_Triangle) == 0 || (!includeHidden && node.allHidden) ||
        PickGeometry::TestBox(view, node.boxMin, node.boxMax, eye, eye) == 0)
        return;
    for (const CGLItem *item : node.items) {
        if (item->GetType() != GLItemType_Triangle || (!includeHidden && item->IsHidden()))
            continue;
        const auto *triangle = static_cast<const CGLTriangle *>(item);
        const DVector3D a = view.Map(triangle->GetA());
        const DVector3D b = view.Map(triangle->GetB());
        const DVector3D c = view.Map(triangle->GetC());
        // Twice the signed area of the triangle in eye x and y. It is zero for a triangle seen
        // edge-on, which has to be skipped before the divisions below.
        const double area = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (area == 0.0 || !PickGeometry::PointInTriangle(eye, a, b, c))
            continue;
        // Barycentric weights in eye x, y carry over to the model point.
        const double wa = ((b.y - c.y) * (eye.x - c.x) + (c.x - b.x) * (eye.y - c.y)) / area;
        const double wb = ((c.y - a.y) * (eye.x - c.x) + (a.x - c.x) * (eye.y - c.y)) / area;
        // The weights sum to 1. With eye corners A (0, 0), B (4, 0), C (0, 4) and eye point (1,
        // 1), area is 16, wa = 8 / 16 = 0.5, wb = 4 / 16 = 0.25 and wc = 0.25, which gives back
        // (1, 1).
        const double wc = 1.0 - wa - wb;
        const double depth = wa * a.z + wb * b.z + wc * c.z;
        // At equal depth the triangle found first stays, so the order of drawables and nodes
        // decides ties.
        if (depth <= best.depth)
            continue;
        best.drawable = drawable;
        best.triangle = triangle;
        best.depth = depth;
        best.point = triangle->GetA() * wa + triangle->GetB() * wb + triangle->GetC() * wc;
        best.weights[0] = wa;
        best.weights[1] = wb;
        best.weights[2] = wc;
    }
    for (const SGLPickNode *child : {node.below, node.on, node.above}) {
        if (child)
            FindFrontTriangle(*child, view, eye, includeHidden, drawable, best);
    }
}

// The front surface under the eye point among the visible drawables (only the
// selected ones when selectedOnly is given).
SSurfacePick SurfacePass(const DrawableList &drawables, const QList<ISelectable *> *selectedOnly,
                         const DMatrix4x4 &view, const DVector3D &eye)
{
    // One best for the whole list: the nearest triangle wins whichever drawable it belongs to,
    // whereas PickPass stops at the first drawable with a hit.
    SSurfacePick best;
    for (IDrawable *drawable : drawables) {
        if (!drawable->IsVisible() || (selectedOnly && !IsDrawableSelected(drawable, *selectedOnly)))
            continue;
        // Hidden items are left out only for a drawable that shows holes; otherwise they can be
        // picked like the rest.
        if (const SGLPickNode *tree = drawable->GetPickTree())
            FindFrontTriangle(*tree, view, eye, !drawable->IsShowHoles(), drawable, best);
    }
    return best;
}

// What the drawable tells of one corner of a picked triangle.
struct SCornerText
{
    DVector3D point;
    IVector3D ijk;
    QString variableName;
    // DBL_MAX stands for "no number" here and in SPickResult.
    double value = DBL_MAX;
    QString valueText;
};

// A point on a surface between its nodes. Its value is interpolated in the
// picked cell, so that value and point agree; where the corners carry no
// number to interpolate (a referenced item's name), the nearest corner is
// reported as the node it is, with its own point.
void DescribeSurfacePoint(IDrawable &drawable, const SSurfacePick &surface, SPickResult &result)
{
    const CGLTriangle &t = *surface.triangle;
    const DVector3D corners[3] = {t.GetA(), t.GetB(), t.GetC()};
    const IVector3D attributes[3] = {t.GetAttributeA(), t.GetAttributeB(), t.GetAttributeC()};
    SCornerText described[3];
    int nearest = 0;
    bool numbers = true;
    bool texts = false;
    for (int i = 0; i < 3; ++i) {
        // A temporary point with the corner's own attribute lets GetLegendText describe the corner
        // as if that node had been picked.
        const CGLPoint corner(t.GetOwnerKey(), t.IsHidden(), corners[i], attributes[i], DBL_MAX);
        SCornerText &text = described[i];
        drawable.GetLegendText(&corner, text.point, text.ijk, text.variableName, text.value, text.valueText);
        numbers = numbers && text.value != DBL_MAX;
        texts = texts || !text.valueText.isEmpty();
        // The comparison is strict, so of equally near corners the one with the lowest index is
        // taken.
        if ((corners[i] - surface.point).Length() < (corners[nearest] - surface.point).Length())
            nearest = i;
    }
    const SCornerText &node = described[nearest];
    result.ijk = node.ijk;
    result.variableName = node.variableName;
    const bool noValue = std::all_of(std::begin(described), std::end(described),
                                     [](const SCornerText &text) { return text.value == DBL_MAX; });
    // Corners with text, or with numbers on only some of them, cannot be interpolated. Values 1, 2
    // and DBL_MAX without text leave both numbers and noValue false, so the nearest corner is
    // reported whole.
    if (texts || !(numbers || noValue)) {
        result.point = node.point;
        result.value = node.value;
        result.valueText = node.valueText;
        return;
    }
    // From here the point is the exact one under the cursor, while ijk and variable name still
    // come from the nearest corner.
    result.point = surface.point;
    if (noValue)
        return;
    // When the drawable gives no value for the cell, the corner values are blended instead:
    // weights 0.5, 0.25, 0.25 with values 10, 20, 40 give 5 + 5 + 10 = 20.
    double value = drawable.GetValueInCell(&t, surface.point);
    if (value == DBL_MAX) {
        value = 0.0;
        for (int i = 0; i < 3; ++i)
            value += surface.weights[i] * described[i].value;
    }
    result.value = value;
}

// Returns the first drawable in list order whose tree has a point in the box, with that point in
// hit. A null return means no hit.
IDrawable *PickPass(const DrawableList &drawables, const QList<ISelectable *> *selectedOnly, const DMatrix4x4 &view,
                    const DVector3D &min, const DVector3D &max, CGLItem *&hit)
{
    for (IDrawable *drawable : drawables) {
        if (!drawable->IsVisible() || (selectedOnly && !IsDrawableSelected(drawable, *selectedOnly)))
            continue;
        const SGLPickNode *tree = drawable->GetPickTree();
        if (!tree)
            continue;
        hit = tree->Query(view, min, max, GLItemType_Point, !drawable->IsShowHoles());
        if (hit)
            return drawable;
    }
    return nullptr;
}
} // namespace

void ViewPicker::EyeBox(const CViewCamera &camera, const QRect &pixels, DVector3D &min, DVector3D &max)
{
    const SOrthoWindow &window = camera.GetWindow();
    const double w = double(camera.GetWidgetWidth());
    const double h = double(camera.GetWidgetHeight());
    const double xl = qMin(pixels.left(), pixels.right());
    const double xr = qMax(pixels.left(), pixels.right());
    const double yt = qMin(pixels.top(), pixels.bottom());
    const double yb = qMax(pixels.top(), pixels.bottom());
    // Pixel y grows downwards and eye y upwards, so the lower pixel edge yields min.y. With widget
    // height 200, window bottom -1 and window height 2, pixel rows 50 to 150 become y -0.5 to 0.5.
    // Widget width and height must not be zero, as both are divisors.
    min = DVector3D(window.left + xl / w * window.Width(), window.bottom + (1.0 - yb / h) * window.Height(), 0.0);
    max = DVector3D(window.left + xr / w * window.Width(), window.bottom + (1.0 - yt / h) * window.Height(), 0.0);
}

QRect ViewPicker::PickRect(const QPoint &cursor)
{
    const int a = int(CPreferences::Instance()->GetSelectionArea());
    // Built from two corner points, so right() and bottom() are exactly cursor + a, and center()
    // gives the cursor back, which PickAtCursor uses for the surface. With a = 3, cursor (10, 20)
    // gives corners (7, 17) and (13, 23).
    return QRect(QPoint(cursor.x() - a, cursor.y() - a), QPoint(cursor.x() + a, cursor.y() + a));
}

void ViewPicker::PickAtCursor(qint64 viewerId, const CViewCamera &camera, const QRect &pixels, SPickResult &result)
{
    DVector3D min;
    DVector3D max;
    EyeBox(camera, pixels, min, max);
    const DMatrix4x4 view = DMatrix4x4::FromQMatrix4x4(camera.GetViewMatrix());
    CSelectableManager *selectables = CSelectableManager::Instance();
    IDrawable *found = nullptr;
    CGLItem *hit = nullptr;
    for (const qint64 simulationId : CSimulationManager::Instance()->GetSimulationsInViewer(viewerId)) {
        const DrawableList &drawables = CDrawableManager::Instance()->GetDrawables(viewerId, simulationId);
        const QList<ISelectable *> selected = selectables->GetSelectedSelectables(viewerId, simulationId, -1);
        if (!selected.isEmpty())
            found = PickPass(drawables, &selected, view, min, max, hit);
        // Also reached when the selected drawables were missed, so a selection gives precedence
        // but does not shut out the others.
        if (!found)
            found = PickPass(drawables, nullptr, view, min, max, hit);
        if (found)
            break;
    }
    // Away from every node, a click on a surface picks the point of the
    // surface under the cursor.
    SSurfacePick surface;
    if (!found) {
        DVector3D eye;
        DVector3D unused;
        const QPoint centre = pixels.center();
        // A rectangle from one point to itself has equal edges, so EyeBox returns the same
        // position twice and one of them is enough.
        EyeBox(camera, QRect(centre, centre), eye, unused);
        for (const qint64 simulationId : CSimulationManager::Instance()->GetSimulationsInViewer(viewerId)) {
            const DrawableList &drawables = CDrawableManager::Instance()->GetDrawables(viewerId, simulationId);
            const QList<ISelectable *> selected = selectables->GetSelectedSelectables(viewerId, simulationId, -1);
            if (!selected.isEmpty())
                surface = SurfacePass(drawables, &selected, view, eye);
            if (!surface.drawable)
                surface = SurfacePass(drawables, nullptr, view, eye);
            // The first simulation with a surface under the point ends the search; depths are
            // compared within a simulation, not between them.
            if (surface.drawable)
                break;
        }
        found = surface.drawable;
    }
    result.picked = found != nullptr;
    // On a miss the variable name and values keep their old contents, which PointText reads only
    // when picked is set. The fields it reads regardless, the selectable text and ijk, are cleared
    // here.
    if (!found) {
        result.selectableText.clear();
        result.point = DVector3D();
        result.ijk = IVector3D();
        selectables->SetPickedSelectable(nullptr);
        return;
    }
    ISelectable *owner = found->GetSelectable();
    result.selectableText = owner ? QStringLiteral("%1 ").arg(owner->GetStatusbarString()) : QString();
    result.point = DVector3D();
    result.ijk = IVector3D();
    result.variableName.clear();
    // Must be reset before the description, because DescribeSurfacePoint leaves value untouched
    // when no corner has one, and the last pick's number would then show.
    result.value = DBL_MAX;
    result.valueText.clear();
    // The triangle is set only by the surface stage, so it tells which stage made the hit; in the
    // other branch hit is the node found.
    if (surface.triangle) {
        DescribeSurfacePoint(*found, surface, result);
    } else {
        found->GetLegendText(hit, result.point, result.ijk, result.variableName, result.value, result.valueText);
    }
    selectables->SetPickedSelectable(owner);
}

QString ViewPicker::PointText(const SPickResult &result, bool padName)
{
    const IVector3D &ijk = result.ijk;
    // An ijk of (0, 0, 0) counts as "none" and prints nothing, so after a miss the whole text
    // comes out empty.
    const QString ijkText = (ijk.x == 0 && ijk.y == 0 && ijk.z == 0)
                                ? QString()
                                : QStringLiteral("IJK: (%1, %2, %3), ").arg(ijk.x).arg(ijk.y).arg(ijk.z);
    QString xyz;
    QString name;
    QString value;
    if (result.picked) {
        xyz = QStringLiteral("XYZ: (%1, %2, %3)")
                  .arg(DisplayNumberText(result.point.x), DisplayNumberText(result.point.y),
                       DisplayNumberText(result.point.z));
        name = padName ? QStringLiteral("     %1").arg(result.variableName) : result.variableName;
        if (!result.valueText.isEmpty())
            value = result.valueText;
        else if (result.value != DBL_MAX)
            value = QStringLiteral(": %1").arg(DisplayNumberText(result.value));
    }
    // The arguments are filled in by one call, so a "%1" inside a name or value text stays as it
    // is and is not taken for a placeholder.
    return QStringLiteral("%1%2%3%4%5").arg(result.selectableText, ijkText, xyz, name, value);
}

int ViewPicker::KindsOfDisplayType(int displayType)
{
    // The result is a bit mask for QueryAny. Only types 2 and 3 include triangles, so a rectangle
    // lying wholly inside a face finds those drawables, while other types need a point or a line
    // in reach.
    switch (displayType) {
    case 5:
        return GLItemType_Point;
    case 4:
        return GLItemType_Line;
    case 2:
    case 3:
        return GLItemType_Point | GLItemType_Line | GLItemType_Triangle;
    default:
        return GLItemType_Point | GLItemType_Line;
    }
}

QList<ISelectable *> ViewPicker::QueryBoxSelectables(qint64 viewerId, const CViewCamera &camera,
                                                     const QRect &pixels)
{
    QList<ISelectable *> found;
    // Only the active simulation is searched, unlike PickAtCursor, which goes through those of the
    // viewer. Without a valid one the list stays empty.
    const qint64 simulationId = CSimulationManager::Instance()->GetActiveSimulationId(viewerId);
    if (simulationId < 0 || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return found;
    DVector3D min;
    DVector3D max;
    EyeBox(camera, pixels, min, max);
    const DMatrix4x4 view = DMatrix4x4::FromQMatrix4x4(camera.GetViewMatrix());
    const qint64 mask = CWidgetManager::Instance()->GetActiveDefaultMask();
    for (IDrawable *drawable : CDrawableManager::Instance()->GetDrawables(viewerId, simulationId)) {
        if (!drawable->IsVisible())
            continue;
        const SGLPickNode *tree = drawable->GetPickTree();
        if (!tree || !tree->QueryAny(view, min, max, KindsOfDisplayType(drawable->GetDisplayType()),
                                     !drawable->IsShowHoles()))
            continue;
        // Several drawables can yield the same selectable, hence the check before appending.
        for (ISelectable *selectable : drawable->GetSelectables(mask, false)) {
            if (!found.contains(selectable))
                found.append(selectable);
        }
    }
    return found;
}
