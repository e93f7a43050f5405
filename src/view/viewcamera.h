#pragma once
// The orthographic camera of a 3D view: the view matrix, the window in eye
// space that the widget shows, and the mappings between eye space and the
// widget's pixels.

#include "core/geometry.h"
#include "view/viewstate.h"

#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSizeF>

// The window of the camera in eye units; near and far never change.
struct SOrthoWindow
{
    double left = -2.0;
    double right = 2.0;
    double top = 2.0;
    double bottom = -2.0;
    double nearPlane = -2000.0;
    double farPlane = 2000.0;

    QPointF Centre() const { return QPointF((left + right) / 2.0, (top + bottom) / 2.0); }
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};

class CViewCamera
{
public:
    CViewCamera();

    const SOrthoWindow &GetWindow() const { return m_window; }
    // Sets the window and rebuilds the projection from it. This, and every
    // other change of the window or the view matrix below except a resize,
    // ends a fit that holds.
    void SetWindow(double left, double right, double bottom, double top);
    const QMatrix4x4 &GetProjectionMatrix() const { return m_projection; }
    const QMatrix4x4 &GetViewMatrix() const { return m_view; }
    // Sets the view matrix and its normal matrix.
    void SetViewMatrix(const QMatrix4x4 &view);
    const QMatrix3x3 &GetNormalMatrix() const { return m_normal; }

    // The widget size seen at the last resize; -1 before the first.
    qint64 GetWidgetWidth() const { return m_widgetWidth; }
    qint64 GetWidgetHeight() const { return m_widgetHeight; }

    // Follows a resize of the widget to width x height pixels, keeping the
    // eye units per pixel and the window's centre, or, while a fit holds,
    // fitting its box again; the size the widget already has changes
    // nothing. Before the first resize the longer side keeps
    // the window's extent. False for a size with no area, which changes
    // nothing.
    bool Resize(int width, int height);

    // The snapshot of the camera for a widget of rect. Until the window
    // changes, the centre and size of a state applied at the widget's own
    // size are handed back as they were given, bit for bit: the window's
    // edges would round them.
    SViewState GetViewState(const QRect &rect) const;
    // Applies state to a widget of width x height pixels (both above 0):
    // fit mode 1 keeps the stored window width, 2 its height, any other the
    // side that fills the widget. The state's projection is not used.
    void ApplyViewState(const SViewState &state, qint64 fitMode, int width, int height);

    // A state that waits for the widget to get an area.
    bool HasPendingState() const { return m_pending; }
    void SetPendingState(const SViewState &state, qint64 fitMode);
    // Records width x height as the widget size and applies the pending
    // state; false when none was pending. Applied once only.
    bool ApplyPendingState(int width, int height);

    // Camera steps. Each changes the window or the view matrix, nothing
    // else.
    // Moves the window by dx, dy eye units the other way: a positive dx moves
    // the scene right on screen, a positive dy moves it down.
    void Pan(double dx, double dy);
    // Screen axis (0 x, 1 y, 2 the viewing direction) in model coordinates:
    // the first three entries of that row of the view matrix; zero for any
    // other axis.
    DVector3D ScreenAxis(int axis) const;
    // view <- view x T(point) x R(angle degrees, axis) x T(-point), in single
    // precision. A zero axis turns about nothing and changes nothing.
    void RotateAbout(const DVector3D &point, const DVector3D &axis, double angle);
    // Shrinks the window by 1 - 2s (grows it for negative steps), s =
    // sensitivity x 0.001 x steps, keeping the eye point zoomPoint at its
    // place in the window; kZoomPointCentre in a coordinate means the
    // window's centre. Unbounded: s of 0.5 or more collapses the window.
    void ZoomStep(qint64 steps, const QPointF &zoomPoint, qint64 sensitivity);
    // Fits the window, with the widget's aspect ratio, around the band of
    // widget pixels drawn either way. False, with nothing changed, for a band
    // under 4 pixels in width or height or before the widget has a size.
    bool ZoomBox(const QRect &band);
    // Scales the window about the centre of the eye box min..max so that the
    // box fits, keeping the aspect ratio, with margin (a share of the
    // window's width or height, whichever the box fills) left free on
    // either side. False, with nothing changed, for a box to which nothing
    // was added (min at DBL_MAX) or one without width or height. The fit
    // holds through resizes of the widget until the camera moves.
    bool FitBox(const DVector3D &min, const DVector3D &max, double margin = 0.0);
    bool IsFitHeld() const { return m_fitHeld; }

    // The widget pixel of a model point (truncated toward zero), (-1, -1)
    // while the window has no width or height.
    QPoint ProjectToScreen(const DVector3D &point) const;
    // The eye-space point under a widget pixel.
    QPointF PixelToEye(const QPointF &pixel) const;

private:
    void RebuildProjection();
    // SetWindow without ending a fit that holds.
    void PlaceWindow(double left, double right, double bottom, double top);

    SOrthoWindow m_window;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_view;
    QMatrix3x3 m_normal;
    qint64 m_widgetWidth = -1;
    qint64 m_widgetHeight = -1;
    // The centre and size of the state applied last, while the window is
    // still the one they gave.
    bool m_hasAppliedWindow = false;
    QPointF m_appliedCentre;
    QSizeF m_appliedSize;
    bool m_pending = false;
    SViewState m_pendingState;
    qint64 m_pendingFitMode = 0;
    // The box and margin of the last fit, while no other change followed.
    bool m_fitHeld = false;
    DVector3D m_fitMin;
    DVector3D m_fitMax;
    double m_fitMargin = 0.0;
};

// Whether the eye-space footprint (rows 0 and 1 of matrix) of the model box
// min..max meets the window; depth is not tested. An empty box (min above
// max in x or y) counts as inside.
bool IsBoxInViewWindow(const DVector3D &min, const DVector3D &max, const QMatrix4x4 &matrix, double left,
                       double right, double bottom, double top);
