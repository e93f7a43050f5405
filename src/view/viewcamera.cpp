/*
 * Keeps an eye-space window, the projection built from it, the view matrix and its normal matrix
 * in step. Window changes end in PlaceWindow, which rebuilds the projection and drops the
 * remembered centre and size of an applied state; view changes go through SetViewMatrix. SetWindow
 * and SetViewMatrix also end a held fit, so pans, zooms and turns release it, while Resize and
 * FitBox call PlaceWindow directly to keep it. Pixel mappings divide by the widget size, which
 * stays -1 until Resize or ApplyPendingState records one.
 */
#include "view/viewcamera.h"

#include "view/cameraoperator.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Truncates toward zero; a pixel that is no number reads as -1 and one
// beyond the int range as that range's end.
int PixelCoordinate(double value)
{
    // Tested before the clamp: clamp hands NaN back unchanged, and converting NaN to int is
    // undefined.
    if (std::isnan(value))
        return -1;
    const double limited =
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return int(limited);
}
} // namespace

CViewCamera::CViewCamera()
{
    RebuildProjection();
    m_normal = m_view.normalMatrix();
}

void CViewCamera::RebuildProjection()
{
    // ortho multiplies onto the matrix it finds, so the previous projection has to go first. For a
    // window without width or height Qt's ortho does nothing, which leaves the identity.
    m_projection.setToIdentity();
    m_projection.ortho(float(m_window.left), float(m_window.right), float(m_window.bottom), float(m_window.top),
                       float(m_window.nearPlane), float(m_window.farPlane));
}

void CViewCamera::SetWindow(double left, double right, double bottom, double top)
{
    m_fitHeld = false;
    PlaceWindow(left, right, bottom, top);
}

void CViewCamera::PlaceWindow(double left, double right, double bottom, double top)
{
    // Any new window outdates the applied centre and size, so ApplyViewState has to set them again
    // after its own call to SetWindow.
    m_hasAppliedWindow = false;
    m_window.left = left;
    m_window.right = right;
    m_window.bottom = bottom;
    m_window.top = top;
    RebuildProjection();
}

void CViewCamera::SetViewMatrix(const QMatrix4x4 &view)
{
    m_fitHeld = false;
    m_view = view;
    m_normal = m_view.normalMatrix();
}

bool CViewCamera::Resize(int width, int height)
{
    if (width == 0 || height == 0)
        return false;
    // Layouts resize to the size a widget has; rescaling by 1 would only
    // round the window.
    if (width == m_widgetWidth && height == m_widgetHeight)
        return true;
    double fx = 0.0;
    double fy = 0.0;
    // Later resizes scale each side by its own pixel ratio. A window of 4 x 3 at 800 x 600 becomes
    // 2 x 3 at 400 x 600, still 0.005 eye units per pixel.
    if (m_widgetHeight != -1) {
        fx = double(width) / double(m_widgetWidth);
        fy = double(height) / double(m_widgetHeight);
    } else {
        // The first size shapes the square default window: 800 x 600 gives factors 1 and 0.75, so
        // 4 x 4 becomes 4 x 3.
        const double longer = double(std::max(width, height));
        fx = width / longer;
        fy = height / longer;
    }
    const QPointF centre = m_window.Centre();
    const double halfWidth = m_window.Width() * fx / 2.0;
    const double halfHeight = m_window.Height() * fy / 2.0;
    m_widgetWidth = width;
    m_widgetHeight = height;
    // Must come before the fit below, because FitBox takes the aspect ratio from the window and
    // not from the widget size. SetWindow here would end the fit.
    PlaceWindow(centre.x() - halfWidth, centre.x() + halfWidth, centre.y() - halfHeight, centre.y() + halfHeight);
    // A fit not yet moved away from keeps its box in view: a dock opening
    // beside the view after a load must not push the model out of it.
    if (m_fitHeld)
        FitBox(m_fitMin, m_fitMax, m_fitMargin);
    return true;
}

SViewState CViewCamera::GetViewState(const QRect &rect) const
{
    SViewState state;
    state.projection = m_projection;
    state.view = m_view;
    state.rect = rect;
    state.centre = m_hasAppliedWindow ? m_appliedCentre : m_window.Centre();
    state.size = m_hasAppliedWindow ? m_appliedSize : QSizeF(m_window.Width(), m_window.Height());
    return state;
}

void CViewCamera::ApplyViewState(const SViewState &state, qint64 fitMode, int width, int height)
{
    const double aspect = double(width) / double(height);
    const double storedAspect = ViewState::RectWidth(state.rect) / ViewState::RectHeight(state.rect);
    const double storedWidth = state.size.width();
    const double storedHeight = state.size.height();
    double w = 0.0;
    double h = 0.0;
    // At the size it was taken at, the state is the window itself: the
    // stored size gives back the stored zoom, where the aspect ratio
    // worked out again would part from it in the last bits.
    const bool ownSize = width == ViewState::RectWidth(state.rect) && height == ViewState::RectHeight(state.rect)
                         && std::abs(storedWidth * height - storedHeight * width) <= 1e-9 * std::abs(storedWidth * height);
    // Modes 1 and 2 work out one side even at the stored size. The cross products in ownSize check
    // that the stored window has the widget's shape: 4 x 3 at 800 x 600 gives 2400 on both sides.
    if (ownSize && fitMode != 1 && fitMode != 2) {
        w = storedWidth;
        h = storedHeight;
    } else if (fitMode == 1 || (fitMode != 2 && aspect > storedAspect)) {
        // A window of 4 x 3 stored at 800 x 600 and shown at 1600 x 600 keeps width 4 and gets
        // height 1.5; at 600 x 600 the other branch gives 3 x 3.
        w = storedWidth;
        h = storedWidth / aspect;
    } else {
        h = storedHeight;
        w = storedHeight * aspect;
    }
    const QPointF centre = state.centre;
    SetWindow(centre.x() - w / 2.0, centre.x() + w / 2.0, centre.y() - h / 2.0, centre.y() + h / 2.0);
    SetViewMatrix(state.view);
    // Set last, since SetWindow above clears it. A later turn of the view leaves it set, as only
    // the window's edges round the centre and size.
    m_hasAppliedWindow = true;
    m_appliedCentre = centre;
    m_appliedSize = QSizeF(w, h);
}

void CViewCamera::SetPendingState(const SViewState &state, qint64 fitMode)
{
    // A state set while another waits replaces it.
    m_pendingState = state;
    m_pendingFitMode = fitMode;
    m_pending = true;
}

bool CViewCamera::ApplyPendingState(int width, int height)
{
    if (!m_pending)
        return false;
    // The size is stored without Resize's rescaling because the state replaces the window anyway;
    // a following Resize to the same size then returns early. With nothing pending the size is not
    // recorded.
    m_widgetWidth = width;
    m_widgetHeight = height;
    ApplyViewState(m_pendingState, m_pendingFitMode, width, height);
    m_pending = false;
    return true;
}

void CViewCamera::Pan(double dx, double dy)
{
    // With the window at -2..2, a dx of 1 gives -3..1, so eye point 0 moves from the middle to
    // three quarters of the width.
    SetWindow(m_window.left - dx, m_window.right - dx, m_window.bottom + dy, m_window.top + dy);
}

DVector3D CViewCamera::ScreenAxis(int axis) const
{
    // An operation relayed from another view names no other axis; nothing
    // to turn about otherwise.
    if (axis < 0 || axis > 2)
        return DVector3D();
    // The inverse of a rotation is its transpose, so a row of the view matrix is that eye axis
    // seen from the model.
    return DVector3D(m_view(axis, 0), m_view(axis, 1), m_view(axis, 2));
}

void CViewCamera::RotateAbout(const DVector3D &point, const DVector3D &axis, double angle)
{
    // Qt normalises the axis itself but would turn a zero one into a scale.
    if (axis.x == 0.0 && axis.y == 0.0 && axis.z == 0.0)
        return;
    const QVector3D centre(float(point.x), float(point.y), float(point.z));
    QMatrix4x4 view = m_view;
    // Qt multiplies each step on the right, so a model point meets them in reverse: moved to the
    // origin, turned, moved back. The point turned about therefore keeps its place on screen.
    view.translate(centre);
    view.rotate(float(angle), QVector3D(float(axis.x), float(axis.y), float(axis.z)));
    view.translate(-centre);
    SetViewMatrix(view);
}

void CViewCamera::ZoomStep(qint64 steps, const QPointF &zoomPoint, qint64 sensitivity)
{
    const double s = double(sensitivity) * 0.001 * double(steps);
    const double w = m_window.Width();
    const double h = m_window.Height();
    // The share of the window left of the zoom point splits the change between both edges. Window
    // -2..2, point -1 and s 0.05 give share 0.25 and edges -1.9 and 1.7, where -1 is again at a
    // quarter.
    const double fx = zoomPoint.x() == kZoomPointCentre ? 0.5 : (zoomPoint.x() - m_window.left) / w;
    const double fy = zoomPoint.y() == kZoomPointCentre ? 0.5 : (zoomPoint.y() - m_window.bottom) / h;
    SetWindow(m_window.left + 2.0 * s * w * fx, m_window.right - 2.0 * s * w * (1.0 - fx),
              m_window.bottom + 2.0 * s * h * fy, m_window.top - 2.0 * s * h * (1.0 - fy));
}

bool CViewCamera::ZoomBox(const QRect &band)
{
    // A band drawn leftward or upward has negative sizes, hence the absolute values. The minimum
    // also keeps the distance between first and last pixel above zero.
    if (std::abs(band.width()) < 4 || std::abs(band.height()) < 4 || m_widgetWidth < 1 || m_widgetHeight < 1)
        return false;
    // The corners of the first and last pixel of the band.
    const QRect pixels = band.normalized();
    const double widgetWidth = double(m_widgetWidth);
    const double widgetHeight = double(m_widgetHeight);
    const auto eyeX = [&](int px) { return m_window.left + px * m_window.Width() / widgetWidth; };
    const auto eyeY = [&](int py) { return m_window.top - py * m_window.Height() / widgetHeight; };
    const double x0 = eyeX(pixels.left());
    const double x1 = eyeX(pixels.right());
    const double y0 = eyeY(pixels.top());
    const double y1 = eyeY(pixels.bottom());
    const double bandWidth = std::abs(x1 - x0);
    const double bandHeight = std::abs(y1 - y0);
    const double cx = (x0 + x1) / 2.0;
    const double cy = (y0 + y1) / 2.0;
    const double aspect = widgetWidth / widgetHeight;
    double w = 0.0;
    double h = 0.0;
    // The relatively longer side of the band decides and the other grows to the widget's shape. At
    // 800 x 600 with a 4 x 3 window, a band of 201 x 76 pixels spans 1 x 0.375 eye units and gives
    // a window of 1 x 0.75.
    if (bandWidth / bandHeight > aspect) {
        w = bandWidth;
        h = bandWidth / aspect;
    } else {
        h = bandHeight;
        w = aspect * bandHeight;
    }
    SetWindow(cx - w / 2.0, cx + w / 2.0, cy - h / 2.0, cy + h / 2.0);
    return true;
}

bool CViewCamera::FitBox(const DVector3D &min, const DVector3D &max, double margin)
{
    const double unset = std::numeric_limits<double>::max();
    if (min == DVector3D(unset, unset, unset))
        return false;
    const double w = m_window.Width();
    const double h = m_window.Height();
    const double fx = (max.x - min.x) / w;
    const double fy = (max.y - min.y) / h;
    // Also refuses a box or window that is no number, and a margin that
    // leaves the box no room.
    if (!(fx > 0.0) || !(fy > 0.0) || !(margin >= 0.0 && margin < 0.5))
        return false;
    // The fuller direction sets the scale. A 2 x 2 box in a 4 x 3 window with margin 0.1 gives
    // 0.667 / 0.8 = 0.833, so a height of 2.5 with 0.25 free above and below.
    const double f = std::max(fx, fy) / (1.0 - 2.0 * margin);
    const double cx = (min.x + max.x) * 0.5;
    const double cy = (min.y + max.y) * 0.5;
    PlaceWindow(cx - w / 2.0 * f, cx + w / 2.0 * f, cy - h / 2.0 * f, cy + h / 2.0 * f);
    // Kept for Resize, which passes these same members back in. The box is in eye space, so it
    // means nothing once the view matrix changes.
    m_fitHeld = true;
    m_fitMin = min;
    m_fitMax = max;
    m_fitMargin = margin;
    return true;
}

QPoint CViewCamera::ProjectToScreen(const DVector3D &point) const
{
    // Only the x and y rows are needed, since depth does not shift a point in an orthographic
    // view.
    const float eyeX = float(m_view(0, 0)) * float(point.x) + float(m_view(0, 1)) * float(point.y) +
                       float(m_view(0, 2)) * float(point.z) + float(m_view(0, 3));
    const float eyeY = float(m_view(1, 0)) * float(point.x) + float(m_view(1, 1)) * float(point.y) +
                       float(m_view(1, 2)) * float(point.z) + float(m_view(1, 3));
    const double width = m_window.Width();
    const double height = m_window.Height();
    if (width == 0.0 || height == 0.0)
        return QPoint(-1, -1);
    const double x = (double(eyeX) - m_window.left) / width * double(m_widgetWidth);
    const double y = (m_window.top - double(eyeY)) / height * double(m_widgetHeight);
    return QPoint(PixelCoordinate(x), PixelCoordinate(y));
}

QPointF CViewCamera::PixelToEye(const QPointF &pixel) const
{
    // Pixel rows grow downward and eye y upward, hence the 1 - y share: in a centred 4 x 3 window
    // at 800 x 600, pixel (200, 150) is eye point (-1, 0.75).
    return QPointF(m_window.left + pixel.x() / double(m_widgetWidth) * m_window.Width(),
                   m_window.bottom + (1.0 - pixel.y() / double(m_widgetHeight)) * m_window.Height());
}

bool IsBoxInViewWindow(const DVector3D &min, const DVector3D &max, const QMatrix4x4 &matrix, double left,
                       double right, double bottom, double top)
{
    if (min.x > max.x || min.y > max.y)
        return true;
    float x0 = 1e30f;
    float x1 = -1e30f;
    float y0 = 1e30f;
    float y1 = -1e30f;
    // The three bits of corner choose min or max for x, y and z; corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const float x = float((corner & 1) ? max.x : min.x);
        const float y = float((corner & 2) ? max.y : min.y);
        const float z = float((corner & 4) ? max.z : min.z);
        const float eyeX = matrix(0, 0) * x + matrix(0, 1) * y + matrix(0, 2) * z + matrix(0, 3);
        const float eyeY = matrix(1, 0) * x + matrix(1, 1) * y + matrix(1, 2) * z + matrix(1, 3);
        x0 = std::min(x0, eyeX);
        x1 = std::max(x1, eyeX);
        y0 = std::min(y0, eyeY);
        y1 = std::max(y1, eyeY);
    }
    // Compares the upright rectangle around the projected corners, so a turned box may count as
    // inside although only that rectangle reaches the window. Touching an edge counts as inside.
    return !(x1 < left || x0 > right || y1 < bottom || y0 > top);
}
