// The painter overlays of a frame and the off-screen image of a view.
#include "view/opengldrawer.h"

#include "core/services/preferences.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace
{
// The rotation axis shows this long after the rotation point moved when it
// shows only while interacting.
constexpr qint64 kRotationAxisLinger = 350;
constexpr qint64 kRotationAxisRepaint = 366;

// Restores what a render changed on every path out of it.
class CRenderScaleGuard
{
public:
    CRenderScaleGuard(CPreferences &preferences, double scale) : m_preferences(preferences)
    {
        m_preferences.SetRenderScale(scale);
    }
    ~CRenderScaleGuard() { m_preferences.SetRenderScale(1.0); }
    CRenderScaleGuard(const CRenderScaleGuard &) = delete;
    CRenderScaleGuard &operator=(const CRenderScaleGuard &) = delete;

private:
    CPreferences &m_preferences;
};
} // namespace

void COpenGLDrawer::DrawOverlays(QPainter &painter, bool interacting)
{
    const CPreferences &preferences = *CPreferences::Instance();
    const double scale = preferences.GetRenderScale();
    const QColor axesColor = preferences.GetAxesColor();
    const int length = ViewOverlays::OverlayLength(width(), height());
    if (!m_offScreen || m_offScreenAnnotations)
        m_annotations.Paint(painter, m_viewerId);
    if (m_offScreen ? m_offScreenAxes : preferences.GetShowAxes())
        ViewOverlays::DrawAxesOverlay(painter, m_camera.GetViewMatrix(), height(), length, scale, axesColor);
    if (!m_offScreen)
        DrawRotationAxisOverlay(painter, interacting);
    if (interacting)
        return;
    if (m_offScreen ? m_offScreenScaleBar : preferences.GetShowScaling())
        ViewOverlays::DrawScaleBar(painter, m_camera, width(), height(), scale, axesColor);
    ViewOverlays::DrawExtremeMarkers(painter, ViewOverlays::CollectExtremeMarkers(m_viewerId, m_camera));
}

void COpenGLDrawer::DrawRotationAxisOverlay(QPainter &painter, bool interacting)
{
    if (!m_hasSimulations)
        return;
    const CPreferences &preferences = *CPreferences::Instance();
    switch (preferences.GetRotationAxisVisibility()) {
    case 1:
        break;
    case 2:
        if (interacting) {
            m_rotationPointStamp = Now();
            break;
        } else {
            const qint64 age = Now() - m_rotationPointStamp;
            if (m_rotationPointStamp < 1 || age >= kRotationAxisLinger)
                return;
            QTimer::singleShot(int(kRotationAxisRepaint - age), this, [this]() { update(); });
        }
        break;
    default:
        return;
    }
    ViewOverlays::DrawRotationAxis(painter, m_camera, m_rotationPoint, preferences.GetRenderScale(),
                                   preferences.GetAxesColor());
}

void COpenGLDrawer::RenderImage(QImage &image, double scale, int backgroundMode, bool axes, bool annotations,
                                bool scaleBar)
{
    makeCurrent();
    CPreferences &preferences = *CPreferences::Instance();
    m_offScreenBrush = preferences.GetBackgroundBrush();
    if (backgroundMode == 1)
        m_offScreenBrush = QBrush(preferences.GetBackgroundColor(3));
    else if (backgroundMode == 2)
        m_offScreenBrush = QBrush(QColor(0, 0, 0, 0));
    m_offScreenAxes = axes;
    m_offScreenAnnotations = annotations;
    m_offScreenScaleBar = scaleBar;

    const double ratio = devicePixelRatioF();
    const QSize oldSize = size();
    const int targetWidth = int(std::lround(oldSize.width() * scale));
    const int targetHeight = int(std::lround(oldSize.height() * scale));
    const QSize pixels(int(std::lround(targetWidth * ratio)), int(std::lround(targetHeight * ratio)));
    const SViewState state = GetViewState();

    {
        const CRenderScaleGuard renderScale(preferences, scale);
        m_gl.glPointSize(float(preferences.GetPointSize() * scale));
        m_offScreen = true;
        resize(targetWidth, targetHeight);
        SetViewState(state, -1);

        image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        if (backgroundMode == 1)
            image.fill(preferences.GetBackgroundColor(3));
        else if (backgroundMode == 2)
            image.fill(Qt::transparent);
        else
            image.fill(preferences.GetBackgroundColor(0));
        render(&image, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
        m_offScreen = false;
    }
    makeCurrent();
    m_gl.glPointSize(float(preferences.GetPointSize()));
    resize(oldSize);
    SetViewState(state, -1);
    m_gl.glViewport(0, 0, int(std::lround(oldSize.width() * ratio)), int(std::lround(oldSize.height() * ratio)));
    image.setDevicePixelRatio(1.0);
}
