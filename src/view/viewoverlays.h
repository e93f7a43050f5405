#pragma once
// The two-dimensional overlays a view paints with a QPainter over its scene:
// the axis triads, the scale bar, the extreme-point markers and the
// colour-bar legends with their hit test. Sizes follow the render scale s.

#include "core/geometry.h"
#include "view/viewcamera.h"

#include <QColor>
#include <QMatrix4x4>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVector>

class CAnnotation;
class CAnnotationColormap;
class QPainter;

namespace ViewOverlays
{
// L: the shorter side of the widget / 15, truncated.
int OverlayLength(int width, int height);

// The corner triad: L + 10 s in from the left and bottom edges.
void DrawAxesOverlay(QPainter &painter, const QMatrix4x4 &view, int widgetHeight, int length, double scale,
                     const QColor &color);
// Lines from centre along the model axes as the view matrix turns them, with
// "X", "Y", "Z" beyond their ends; the painter's pen and brush are used.
void DrawAxisTriad(QPainter &painter, const QMatrix4x4 &view, const QPoint &centre, int length, double scale,
                   bool withDot);
// The triad at the rotation point, unless it projects more than 4 L outside
// the widget; true when drawn.
bool DrawRotationAxis(QPainter &painter, const CViewCamera &camera, const DVector3D &point, double scale,
                      const QColor &color);

// Labelled ticks of the scale bar for half the widget's model width.
struct SScaleBarSteps
{
    double step = 1.0;
    int count = 0;
};
SScaleBarSteps ScaleBarSteps(double half);
// The bar across the middle half of the widget; false when the window has no
// width.
bool DrawScaleBar(QPainter &painter, const CViewCamera &camera, int widgetWidth, int widgetHeight, double scale,
                  const QColor &color);

// One minimum or maximum marker of an extreme-point selectable.
struct SExtremeMarker
{
    QPoint position;
    QColor color;
    QString label; // empty when the selectable shows no label
};
// The markers of the viewer's extreme-point selectables inside the widget.
QVector<SExtremeMarker> CollectExtremeMarkers(qint64 viewerId, const CViewCamera &camera);
void DrawExtremeMarkers(QPainter &painter, const QVector<SExtremeMarker> &markers);
} // namespace ViewOverlays

// The colour-bar legends of a viewer: painted each frame, found under the
// mouse, and the one the user holds while dragging.
class CAnnotationOverlay
{
public:
    // Paints the enabled, visible legends of the viewer's drawables and the
    // visible legends of its simulations; a held legend not painted is let go.
    // Legends that show the same bar are painted once, the first (or the
    // held one) speaking for all with their subtitles; a legend that would
    // cover another moves to the nearest free place, inside view when it
    // can (view: the widget's size, empty for no bounds). The held legend
    // keeps its place.
    void Paint(QPainter &painter, qint64 viewerId, const QSize &view = QSize());
    // The drawable id of the legend under point (the simulation legend's
    // stored id), which becomes the held one; -1 and nothing held anew
    // without a hit. A legend another one stands for is not hit.
    qint64 HitTest(const QPoint &point, qint64 viewerId);
    // The simulation whose legend the last hit found, -1 before any.
    qint64 GetHitSimulationId() const { return m_hitSimulationId; }

    // A legend just switched on starts where every new legend starts; moved
    // right past each legend already shown in the viewer that it would
    // cover, so each bar can be read.
    static void PlaceApart(CAnnotationColormap &legend, qint64 viewerId);

    CAnnotation *GetHeld() const { return m_held; }
    void SetHeld(CAnnotation *annotation) { m_held = annotation; }
    // The legend pressed on, -1 for none.
    qint64 GetPressed() const { return m_pressed; }
    void SetPressed(qint64 id) { m_pressed = id; }

private:
    // A legend the viewer shows and the id a hit on it answers.
    struct SLegend
    {
        CAnnotationColormap *legend = nullptr;
        qint64 id = -1;
        qint64 simulationId = -1;
        // The legends showing the same bar that this one speaks for.
        QVector<CAnnotationColormap *> others;
    };
    // Every legend the viewer would paint, in painting order.
    static QVector<SLegend> Collect(qint64 viewerId);
    // Drops the legends another one shows the same bar for, listing them
    // with the one that speaks for them: the first of the group, or the
    // held one.
    QVector<SLegend> Merge(const QVector<SLegend> &legends) const;
    // Lays each legend out afresh, a legend speaking for others with all of
    // their subtitles.
    static void ShareSubtitles(const QVector<SLegend> &legends);
    // Moves legends off those placed before them, the held one first.
    void Separate(const QVector<SLegend> &legends, const QSize &view) const;

    CAnnotation *m_held = nullptr;
    qint64 m_pressed = -1;
    qint64 m_hitSimulationId = -1;
};
