// The painter overlays of a frame and the off-screen image of a view.
#include "view/opengldrawer.h"

#include "core/services/preferences.h"
#include "view/tiledrender.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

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

void COpenGLDrawer::DrawOverlays(QPainter &painter, bool interacting, const QSize &frame)
{
    const CPreferences &preferences = *CPreferences::Instance();
    const double scale = preferences.GetRenderScale();
    const QColor axesColor = preferences.GetAxesColor();
    const int length = ViewOverlays::OverlayLength(frame.width(), frame.height());
    if (!m_offScreen || m_offScreenAnnotations)
        m_annotations.Paint(painter, m_viewerId, size());
    if (m_offScreen ? m_offScreenAxes : preferences.GetShowAxes())
        ViewOverlays::DrawAxesOverlay(painter, m_camera.GetViewMatrix(), frame.height(), length, scale, axesColor);
    if (!m_offScreen)
        DrawRotationAxisOverlay(painter, interacting);
    if (interacting)
        return;
    if (m_offScreen ? m_offScreenScaleBar : preferences.GetShowScaling())
        ViewOverlays::DrawScaleBar(painter, m_camera, frame.width(), frame.height(), scale, axesColor);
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
    const QSize pixels = OffScreenPixels(scale);
    // Every pixel comes from a tile, so the picture is not filled first.
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull() && !RenderImageInto(image, QPoint(0, 0), scale, backgroundMode, axes, annotations, scaleBar))
        image = QImage();
    image.setDevicePixelRatio(1.0);
}

QSize COpenGLDrawer::OffScreenFrame(double scale) const
{
    return QSize(int(std::lround(width() * scale)), int(std::lround(height() * scale)));
}

QSize COpenGLDrawer::OffScreenPixels(double scale) const
{
    const double ratio = devicePixelRatioF();
    const QSize frame = OffScreenFrame(scale);
    return QSize(int(std::lround(frame.width() * ratio)), int(std::lround(frame.height() * ratio)))
        .expandedTo(QSize(1, 1));
}

bool COpenGLDrawer::RenderImageInto(QImage &target, const QPoint &at, double scale, int backgroundMode, bool axes,
                                    bool annotations, bool scaleBar)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // A view never shown has no context yet; a grab makes it.
    if (!isValid())
        grabFramebuffer();
    makeCurrent();
    CPreferences &preferences = *CPreferences::Instance();
    // Mode 1 the solid background colour 3, 2 transparent, else the gradient
    // over background colour 0.
    const bool solid = backgroundMode == 1 || backgroundMode == 2;
    const QColor clear = backgroundMode == 1   ? preferences.GetBackgroundColor(3)
                         : backgroundMode == 2 ? QColor(Qt::transparent)
                                               : preferences.GetBackgroundColor(0);
    m_offScreenBrush = solid ? QBrush(clear) : preferences.GetBackgroundBrush();
    m_offScreenAxes = axes;
    m_offScreenAnnotations = annotations;
    m_offScreenScaleBar = scaleBar;

    const double ratio = devicePixelRatioF();
    const QSize oldSize = size();
    const QSize frame = OffScreenFrame(scale);
    const SViewState state = GetViewState();
    const CViewCamera onScreen = m_camera;
    bool rendered = false;
    {
        const CRenderScaleGuard renderScale(preferences, scale);
        m_gl.glPointSize(float(preferences.GetPointSize() * scale));
        m_offScreen = true;
        // The camera sees the picture as a widget of the target size would;
        // the widget itself keeps its size and its framebuffer.
        if (!frame.isEmpty() && m_camera.Resize(frame.width(), frame.height()))
            m_camera.ApplyViewState(state, -1, frame.width(), frame.height());
        rendered = RenderTiles(target, QRect(at, OffScreenPixels(scale)), frame.expandedTo(QSize(1, 1)), ratio,
                               clear);
        m_offScreen = false;
    }
    makeCurrent();
    m_gl.glPointSize(float(preferences.GetPointSize()));
    m_camera = onScreen;
    m_gl.glViewport(0, 0, int(std::lround(oldSize.width() * ratio)), int(std::lround(oldSize.height() * ratio)));
    return rendered;
}

bool COpenGLDrawer::RenderTiles(QImage &target, const QRect &picture, const QSize &frame, double ratio,
                                const QColor &clear)
{
    // Tiles antialias as the view's own framebuffer, bound now, does.
    GLint samples = 0;
    m_gl.glGetIntegerv(GL_SAMPLES, &samples);
    samples = std::max(samples, 0);
    // What a tile pixel costs, as measured on Mesa: colour and depth-stencil
    // per sample, and about 24 bytes more for the resolved colour, the
    // outline's mask, the read-back and the driver's own copies.
    const qint64 bytesPerPixel = qint64(std::max(samples, 1)) * 8 + 24;
    // Tiles cost at most a quarter of the picture, so that a large grab
    // stays near the picture's own size (rendering it whole would cost
    // several pictures), and at least 8 MB: every tile waits for the
    // driver's threads, and smaller ones were slower and no leaner.
    constexpr qint64 kSmallestBudget = qint64(8) << 20;
    const qint64 pictureBytes = qint64(picture.width()) * picture.height() * 4;
    // The selection outline looks at most six pixels away.
    constexpr int margin = 8;
    const qint64 budget = m_tileBudget > 0 ? m_tileBudget : std::max(pictureBytes / 4, kSmallestBudget);
    const CTileLayout layout(picture.size(), CTileLayout::ChooseCore(picture.size(), budget, bytesPerPixel, margin),
                             margin);

    if (!context() || QOpenGLContext::currentContext() != context())
        return false;
    QOpenGLFramebufferObjectFormat drawFormat;
    drawFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    drawFormat.setSamples(samples);
    QOpenGLFramebufferObject framebuffer(layout.FrameSize(), drawFormat);
    std::unique_ptr<QOpenGLFramebufferObject> resolved;
    if (samples > 0)
        resolved = std::make_unique<QOpenGLFramebufferObject>(layout.FrameSize(),
                                                              QOpenGLFramebufferObject::NoAttachment);
    if (!framebuffer.isValid() || (resolved && !resolved->isValid()))
        return false;

    const SOrthoWindow whole = m_camera.GetWindow();
    const QRect logicalFrame(QPoint(0, 0), frame);
    const float alpha = float(clear.alphaF());
    m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (const SRenderTile &tile : layout.Tiles()) {
        // The part of the core that lands inside the target, in target and
        // in picture pixels.
        const QRect place = tile.core.translated(picture.topLeft()).intersected(target.rect());
        if (place.isEmpty())
            continue;
        const QRect core = place.translated(-picture.topLeft());
        CViewCamera camera = m_camera;
        const SOrthoWindow window = CTileLayout::FrameWindow(whole, picture.size(), tile.frame);
        camera.SetWindow(window.left, window.right, window.bottom, window.top);

        framebuffer.bind();
        m_gl.glViewport(0, 0, layout.FrameSize().width(), layout.FrameSize().height());
        m_gl.glClearColor(float(clear.redF()) * alpha, float(clear.greenF()) * alpha, float(clear.blueF()) * alpha,
                          alpha);
        m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        {
            const QMutexLocker lock(&m_paintMutex);
            QOpenGLPaintDevice device(layout.FrameSize());
            device.setDevicePixelRatio(ratio);
            QPainter painter(&device);
            painter.translate(-tile.frame.x() / ratio, -tile.frame.y() / ratio);
            PaintFrame(painter, logicalFrame, camera);
        }
        if (resolved) {
            QOpenGLFramebufferObject::blitFramebuffer(resolved.get(), &framebuffer);
            resolved->bind();
        }
        // GL rows count from the bottom of the framebuffer.
        const int fromBottom = tile.frame.bottom() - core.bottom();
        m_gl.glPixelStorei(GL_PACK_ROW_LENGTH, target.bytesPerLine() / 4);
        m_gl.glReadPixels(core.x() - tile.frame.x(), fromBottom, core.width(), core.height(), GL_BGRA,
                          GL_UNSIGNED_INT_8_8_8_8_REV, target.scanLine(place.y()) + qsizetype(place.x()) * 4);
        FlipRows(target, place);
    }
    m_gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    framebuffer.release();
    return true;
}
