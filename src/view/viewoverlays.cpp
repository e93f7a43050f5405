/*
 * Draws what lies over a rendered view with QPainter: axis triads, a scale bar, extreme point
 * markers and the colour legends. The first three turn the camera's matrix and window into widget
 * pixels. The legends are collected anew from the managers for each paint, placement or hit test,
 * then merged so that legends with the same bar show once. The held legend links these calls:
 * HitTest sets it, Merge and Separate favour it, and Paint drops it once it is no longer painted.
 */
#include "view/viewoverlays.h"

#include "core/annotation.h"
#include "core/selectableinterface.h"
#include "core/simulation.h"
#include "frame/drawablemanager.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "view/extremepointmarkers.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace
{
// Column k of the view matrix, normalized, times length.
QVector3D AxisDirection(const QMatrix4x4 &view, int k, double length)
{
    // A column of the view matrix is the direction in which that model axis points in eye space.
    QVector3D axis(view(0, k), view(1, k), view(2, k));
    if (!axis.isNull())
        axis.normalize();
    return axis * float(length);
}

QPoint Offset(const QPoint &centre, const QVector3D &direction)
{
    // Eye y points up and pixel y down, hence the minus. Depth is dropped, so an axis pointing at
    // the viewer shrinks to a point.
    return QPoint(centre.x() + int(direction.x()), centre.y() - int(direction.y()));
}

// Sets a copy of the painter's font scaled by s and gives the old one back
// when it goes.
class CScaledFont
{
public:
    CScaledFont(QPainter &painter, double scale) : m_painter(painter), m_old(painter.font())
    {
        QFont font = m_old;
        // A font sized in pixels reports a point size of -1, so it is scaled by its pixel size,
        // kept at 1 or more because Qt refuses 0.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
        painter.setFont(font);
    }
    ~CScaledFont() { m_painter.setFont(m_old); }
    CScaledFont(const CScaledFont &) = delete;
    CScaledFont &operator=(const CScaledFont &) = delete;

private:
    // A reference, so the painter must outlive this object.
    QPainter &m_painter;
    QFont m_old;
};
} // namespace

namespace ViewOverlays
{
int OverlayLength(int width, int height)
{
    // A widget of 800 x 600 gives 40. A side under 15 pixels gives 0, which DrawRotationAxis
    // refuses to draw.
    return std::min(width, height) / 15;
}

void DrawAxesOverlay(QPainter &painter, const QMatrix4x4 &view, int widgetHeight, int length, double scale,
                     const QColor &color)
{
    // Pen and brush stay changed for the caller, unlike in DrawRotationAxis.
    painter.setPen(QPen(color, scale));
    painter.setBrush(color);
    // Bottom left corner: with height 600, length 40 and scale 1 the centre is (50, 550), so an
    // arm lying flat ends 10 pixels from the edge.
    const QPoint centre(int(length + 10 * scale), int(widgetHeight - length - 10 * scale));
    DrawAxisTriad(painter, view, centre, length, scale, false);
}

void DrawAxisTriad(QPainter &painter, const QMatrix4x4 &view, const QPoint &centre, int length, double scale,
                   bool withDot)
{
    // Uses the pen and brush the caller has set. The scale affects the dot, the font and the
    // caller's pen, not the arms' length.
    if (withDot) {
        const int radius = std::max(int(3 * scale), 2);
        painter.drawEllipse(centre, radius, radius);
    }
    for (int k = 0; k < 3; ++k)
        painter.drawLine(centre, Offset(centre, AxisDirection(view, k, length)));
    const CScaledFont font(painter, scale);
    static const char *const names[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k)
        painter.drawText(Offset(centre, AxisDirection(view, k, length + 10)), QString::fromLatin1(names[k]));
}

bool DrawRotationAxis(QPainter &painter, const CViewCamera &camera, const DVector3D &point, double scale,
                      const QColor &color)
{
    const qint64 width = camera.GetWidgetWidth();
    const qint64 height = camera.GetWidgetHeight();
    if (width <= 0 || height <= 0)
        return false;
    const SOrthoWindow &window = camera.GetWindow();
    if (window.Width() == 0.0 || window.Height() == 0.0)
        return false;
    const QPoint projected = camera.ProjectToScreen(point);
    const int length = OverlayLength(int(width), int(height));
    if (length <= 0)
        return false;
    // A point somewhat outside the widget still draws, as its arms may reach in; with length 40
    // the allowance is 160 pixels. The test also keeps out the extreme coordinates ProjectToScreen
    // gives for far points, which the arm offsets could overflow.
    const QRect grown = QRect(0, 0, int(width), int(height)).adjusted(-4 * length, -4 * length, 4 * length,
                                                                       4 * length);
    if (!grown.contains(projected))
        return false;
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(QPen(color, scale));
    painter.setBrush(color);
    DrawAxisTriad(painter, camera.GetViewMatrix(), projected, length, scale, true);
    painter.setPen(pen);
    painter.setBrush(brush);
    return true;
}

SScaleBarSteps ScaleBarSteps(double half)
{
    SScaleBarSteps steps;
    // An infinite half would make the quotient below no number, which has no int value. The steps
    // are then returned as constructed, and DrawScaleBar takes a count of 0 as nothing to draw.
    if (!(half > 0.0) || !std::isfinite(half))
        return steps;
    double step = 1.0;
    if (half > 10.0) {
        step = 10.0;
        // Stops at the largest power of ten that is below half: 250 gives step 100, while exactly
        // 100 gives step 10 and ten marks.
        while (half > step * 10.0)
            step *= 10.0;
    }
    while (step > half)
        step *= 0.1;
    steps.step = step;
    // For half 25 and step 10 this is 3, marks 0, 10 and 20. The minimum of 2 matters when half
    // equals the step, as for 1, where a single mark would leave no bar.
    steps.count = std::max(2, int(std::ceil(half / step)));
    return steps;
}

bool DrawScaleBar(QPainter &painter, const CViewCamera &camera, int widgetWidth, int widgetHeight, double scale,
                  const QColor &color)
{
    const SOrthoWindow &window = camera.GetWindow();
    const qint64 stored = camera.GetWidgetWidth();
    if (stored <= 0)
        return false;
    // Pixel p lies at left + p / stored width x window width.
    const double half = double(widgetWidth) / double(stored) * window.Width() / 2.0;
    // The edges may have crossed after a zoom, so a negative half is allowed and its size used
    // below.
    if (half == 0.0)
        return false;
    const SScaleBarSteps steps = ScaleBarSteps(std::fabs(half));
    if (steps.count == 0)
        return false;
    // The bar has the middle half of the width to itself, which is as many eye units long as half.
    const double x0 = 0.25 * widgetWidth;
    const double span = 0.75 * widgetWidth - x0;
    // Pixels per step: 800 pixels showing 4 units give half 2, step 1 and span 400, so marks lie
    // 200 pixels apart, at 200 and 400.
    const double spacing = steps.step / std::fabs(half) * span;
    const double y = widgetHeight - OverlayLength(widgetWidth, widgetHeight) - 10;
    painter.setPen(QPen(color, scale, Qt::SolidLine));
    painter.setBrush(color);
    painter.drawLine(QPointF(x0, y), QPointF(x0 + (steps.count - 1) * spacing, y));
    const CScaledFont font(painter, scale);
    for (int i = 0; i < steps.count; ++i) {
        const double x = x0 + i * spacing;
        // Six digits hide the rounding that repeated scaling by 0.1 leaves in the step.
        painter.drawText(QPoint(int(x), int(y - 2)), QString::number(i * steps.step, 'g', 6));
        painter.drawLine(QPointF(x, y + 2), QPointF(x, y - 2));
    }
    return true;
}

QVector<SExtremeMarker> CollectExtremeMarkers(qint64 viewerId, const CViewCamera &camera)
{
    // All candidates are gathered before any is skipped, so the numbers in the labels count hidden
    // ones too and do not shift when one is switched off.
    QVector<IExtremePointMarkers *> extremes;
    for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectablesOfViewer(viewerId)) {
        if (selectable->GetBaseMask() != 4)
            continue;
        if (auto *markers = dynamic_cast<IExtremePointMarkers *>(selectable))
            extremes.append(markers);
    }
    QVector<SExtremeMarker> found;
    const SOrthoWindow &window = camera.GetWindow();
    const qint64 width = camera.GetWidgetWidth();
    const qint64 height = camera.GetWidgetHeight();
    if (window.Width() == 0.0 || window.Height() == 0.0)
        return found;
    for (int k = 0; k < extremes.size(); ++k) {
        const IExtremePointMarkers &selectable = *extremes.at(k);
        if (!selectable.IsMarkerVisible())
            continue;
        const QString suffix = extremes.size() == 1 ? QString() : QStringLiteral(" %1").arg(k + 1);
        // 0 stands for the minimum and 1 for the maximum, in the calls to the selectable as well.
        for (int which = 0; which < 2; ++which) {
            if (!(which == 0 ? selectable.ShowsMinimum() : selectable.ShowsMaximum()))
                continue;
            const qint64 subject = selectable.FindExtremeSubject(which);
            if (subject < 0)
                continue;
            const DVector3D p = selectable.GetExtremePosition(subject, which);
            const QVector3D e = camera.GetViewMatrix().map(QVector3D(float(p.x), float(p.y), float(p.z)));
            // The mapping of ProjectToScreen, written out so that a position that is not finite is
            // skipped instead of turned into a pixel.
            const double x = (e.x() - window.left) / window.Width() * double(width);
            const double y = (window.top - e.y()) / window.Height() * double(height);
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            const QPoint at{int(x), int(y)};
            // Before the first resize the stored size is -1, so no position passes.
            if (at.x() < 0 || at.x() > width || at.y() < 0 || at.y() > height)
                continue;
            SExtremeMarker marker;
            marker.position = at;
            marker.color = which == 0 ? selectable.GetMinPointColor() : selectable.GetMaxPointColor();
            if (selectable.ShowsLabel())
                marker.label = (which == 0 ? QStringLiteral("Min") : QStringLiteral("Max")) + suffix;
            found.append(marker);
        }
    }
    return found;
}

void DrawExtremeMarkers(QPainter &painter, const QVector<SExtremeMarker> &markers)
{
    if (markers.isEmpty())
        return;
    QFont bold = painter.font();
    bold.setWeight(75);
    painter.setFont(bold);
    for (const SExtremeMarker &marker : markers) {
        const QPoint &p = marker.position;
        // Set again for each marker, because the label of the one before leaves its own colour in
        // the pen.
        painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(marker.color);
        painter.drawEllipse(QRect(p.x() - 5, p.y() - 5, 10, 10));
        if (marker.label.isEmpty())
            continue;
        // Drawn first in the outline's black, one pixel right and down, as a shadow under the
        // coloured text.
        painter.drawText(QPoint(p.x() + 7, p.y() + 1), marker.label);
        painter.setPen(marker.color);
        painter.drawText(QPoint(p.x() + 6, p.y()), marker.label);
    }
}
} // namespace ViewOverlays

QVector<CAnnotationOverlay::SLegend> CAnnotationOverlay::Collect(qint64 viewerId)
{
    QVector<SLegend> legends;
    CSimulationManager &simulations = *CSimulationManager::Instance();
    // Within a simulation the drawables' legends come before its own, and Merge shows the first of
    // equals. The entries borrow the legends' pointers and start with no others.
    for (const qint64 simulationId : simulations.GetSimulationsInViewer(viewerId)) {
        for (IDrawable *drawable : CDrawableManager::Instance()->GetDrawables(viewerId, simulationId)) {
            CAnnotationColormap *annotation = drawable->GetAnnotation();
            if (annotation && annotation->IsVisible() && annotation->IsEnabled())
                legends.append(SLegend{annotation, drawable->GetId(), simulationId, {}});
        }
        ISimulation *simulation = simulations.GetSimulation(simulationId);
        CAnnotationColormap *own = simulation ? simulation->GetColormapAnnotation(viewerId, false) : nullptr;
        if (own && own->IsVisible())
            legends.append(SLegend{own, own->GetDrawableId(), simulationId, {}});
    }
    return legends;
}

QVector<CAnnotationOverlay::SLegend> CAnnotationOverlay::Merge(const QVector<SLegend> &legends) const
{
    QVector<SLegend> kept;
    for (const SLegend &legend : legends) {
        // A legend without a bar is never merged, neither into another nor with one.
        const bool bar = legend.legend->IsBarShown();
        const auto same = bar ? std::find_if(kept.begin(), kept.end(),
                                             [&legend](const SLegend &other) {
                                                 return other.legend->ShowsSameBar(*legend.legend);
                                             })
                              : kept.end();
        if (same == kept.end()) {
            kept.append(legend);
        } else if (legend.legend == m_held) {
            // The legend the user drags stays the one shown.
            SLegend speaker = legend;
            // The held legend takes over the place and list of the one shown so far. With A, B and
            // C alike and B held, the result is B with others A and C; id and simulation are B's
            // own, so a hit reports B.
            speaker.others = same->others;
            speaker.others.prepend(same->legend);
            *same = speaker;
        } else {
            same->others.append(legend.legend);
        }
    }
    return kept;
}

void CAnnotationOverlay::ShareSubtitles(const QVector<SLegend> &legends)
{
    // Named one by one up to this many, then counted.
    constexpr int kNamedSubtitles = 3;
    for (const SLegend &legend : legends) {
        // Clears the joined text of an earlier paint, which must not stay once a legend shares its
        // bar no longer.
        legend.legend->SetSharedSubtitle(QString());
        legend.legend->Layout();
        if (legend.others.isEmpty())
            continue;
        QStringList subtitles;
        const auto add = [&subtitles](CAnnotationColormap *each) {
            const QString subtitle = each->GetShownSubtitle();
            if (!subtitle.isEmpty() && !subtitles.contains(subtitle))
                subtitles.append(subtitle);
        };
        add(legend.legend);
        for (CAnnotationColormap *other : legend.others) {
            other->SetSharedSubtitle(QString());
            other->Layout();
            add(other);
        }
        // Only different, non-empty subtitles are counted; with fewer than two there is nothing to
        // join and the legend keeps its own.
        if (subtitles.size() < 2)
            continue;
        // Five subtitles a to e become "a, b, c and 2 more".
        QString shared = subtitles.mid(0, kNamedSubtitles).join(QStringLiteral(", "));
        if (subtitles.size() > kNamedSubtitles)
            shared = QStringLiteral("%1 and %2 more").arg(shared).arg(subtitles.size() - kNamedSubtitles);
        legend.legend->SetSharedSubtitle(shared);
    }
}

namespace
{
// Room between two legends side by side.
constexpr int kLegendGap = 10;

bool CoversAny(const QRect &rect, const QVector<QRect> &placed)
{
    return std::any_of(placed.cbegin(), placed.cend(), [&rect](const QRect &other) { return other.intersects(rect); });
}

// The top-left corner nearest rect's own at which it covers none of placed:
// beside or below a placed legend, in its own row or column. Inside view when
// such a place exists.
QPoint FreePlace(const QRect &rect, const QVector<QRect> &placed, const QSize &view)
{
    // Candidates combine the legend's own left and top with the first free column and row past
    // each placed legend. right() is the last covered pixel, hence the 1: a legend ending at 109
    // offers 120.
    QVector<int> xs{rect.left()};
    QVector<int> ys{rect.top()};
    for (const QRect &other : placed) {
        xs.append(other.right() + 1 + kLegendGap);
        ys.append(other.bottom() + 1 + kLegendGap);
    }
    const QRect bounds(QPoint(0, 0), view);
    QPoint best = rect.topLeft();
    // Negative until a first free place is found. One always is, since the rightmost candidate
    // lies past every placed legend, if perhaps outside the view.
    qint64 bestDistance = -1;
    bool bestInside = false;
    for (const int x : qAsConst(xs)) {
        for (const int y : qAsConst(ys)) {
            const QRect moved(QPoint(x, y), rect.size());
            if (CoversAny(moved, placed))
                continue;
            const bool inside = view.isEmpty() || bounds.contains(moved);
            const qint64 distance = qint64(std::abs(x - rect.left())) + qint64(std::abs(y - rect.top()));
            // A place inside the view beats any outside, however near; otherwise the shorter way
            // wins and a tie keeps the earlier one. An empty view counts every place as inside.
            if (bestDistance < 0 || (inside && !bestInside) || (inside == bestInside && distance < bestDistance)) {
                best = moved.topLeft();
                bestDistance = distance;
                bestInside = inside;
            }
        }
    }
    return best;
}
} // namespace

void CAnnotationOverlay::Separate(const QVector<SLegend> &legends, const QSize &view) const
{
    QVector<CAnnotationColormap *> order;
    for (const SLegend &legend : legends) {
        if (!legend.legend->IsBarShown() || legend.legend->IsLayoutDirty())
            continue;
        // The held legend is placed first, so it stays under the mouse and the others make way.
        if (legend.legend == m_held)
            order.prepend(legend.legend);
        else
            order.append(legend.legend);
    }
    QVector<QRect> placed;
    for (CAnnotationColormap *legend : qAsConst(order)) {
        const QRect own = legend->GetRect();
        if (CoversAny(own, placed)) {
            const QPoint corner = FreePlace(own, placed, view);
            // Moved by a difference, so the legend's position need not be the corner of its
            // rectangle.
            legend->SetPosition(legend->GetPosition() + (corner - own.topLeft()));
        }
        // Read again because the legend may just have moved.
        placed.append(legend->GetRect());
    }
}

void CAnnotationOverlay::Paint(QPainter &painter, qint64 viewerId, const QSize &view)
{
    const QVector<SLegend> legends = Merge(Collect(viewerId));
    // Comes before Separate, which leaves out legends whose layout is still dirty.
    ShareSubtitles(legends);
    Separate(legends, view);
    bool heldPainted = false;
    for (const SLegend &legend : legends) {
        legend.legend->Paint(&painter);
        heldPainted = heldPainted || legend.legend == m_held;
    }
    // Merge keeps a held legend as the one shown, so if it was not painted it is hidden or gone
    // and the drag ends.
    if (!heldPainted) {
        m_held = nullptr;
        m_pressed = -1;
    }
}

void CAnnotationOverlay::PlaceApart(CAnnotationColormap &legend, qint64 viewerId)
{
    // Without a finished layout there is no rectangle to compare, so the legend stays where it is.
    legend.Layout();
    if (legend.IsLayoutDirty())
        return;
    QVector<QRect> shown;
    // Takes the unmerged list, so a legend hidden behind a shared bar keeps its room too.
    for (const SLegend &other : Collect(viewerId)) {
        if (other.legend == &legend || !other.legend->IsEnabled())
            continue;
        if (other.legend->IsLayoutDirty())
            other.legend->Layout();
        if (!other.legend->IsLayoutDirty())
            shown.append(other.legend->GetRect());
    }
    // Each step moves right of one legend: as many steps as there are legends.
    for (int step = 0; step <= shown.size(); ++step) {
        const QRect own = legend.GetRect();
        const auto covered =
            std::find_if(shown.cbegin(), shown.cend(), [&own](const QRect &other) { return other.intersects(own); });
        if (covered == shown.cend())
            return;
        // Only ever moves right, so a legend once passed is not covered again. With a left edge of
        // 50 and a covered one ending at 109 the step is 70, to 120.
        legend.SetPosition(legend.GetPosition() + QPoint(covered->right() + 1 + kLegendGap - own.left(), 0));
    }
}

qint64 CAnnotationOverlay::HitTest(const QPoint &point, qint64 viewerId)
{
    // Merged as for painting, so a hit names the legend that is shown. A hit also makes it the
    // held one for the next paint; a miss leaves the held legend as it was.
    for (const SLegend &legend : Merge(Collect(viewerId))) {
        // The simulation's own legend is painted while disabled, never hit.
        if (legend.legend->IsEnabled() && legend.legend->GetRect().contains(point)) {
            m_held = legend.legend;
            m_hitSimulationId = legend.simulationId;
            return legend.id;
        }
    }
    return -1;
}
