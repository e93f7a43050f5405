/*
 * Connects the window's pane interface to the real 3-D pane: the methods fetch the pane's OpenGL
 * view with GetView on each call, because there may be none. Without a view, actions do nothing
 * and queries return a neutral value such as false, a null image or an empty string. Pictures take
 * one of two routes: the view writes its tiles into a suitable image device, or the base version
 * draws what RenderImage returns.
 */
#include "ui/mainwindow/oglpane.h"

#include "core/selectableinterface.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "view/opengldrawer.h"

#include <QPainter>

COglViewerPane::COglViewerPane(qint64 viewerId, qint64 paneId, qint64 number, bool active)
    : COglViewer(viewerId, paneId, number, active, 0)
{
}

void COglViewerPane::Redraw(bool immediate)
{
    if (COpenGLDrawer *view = GetView())
        view->Redraw(immediate);
}

void COglViewerPane::FitAll()
{
    if (COpenGLDrawer *view = GetView())
        view->FitAll();
}

void COglViewerPane::FitItem(qint64 simulationId, qint64 itemId)
{
    COpenGLDrawer *view = GetView();
    // An unknown simulation, or below an item without selectables, leaves the camera as it is.
    if (!view || !CSimulationManager::Instance()->GetSimulation(simulationId))
        return;
    QList<ISelectable *> ofItem;
    for (ISelectable *selectable : CSelectableManager::Instance()->GetSelectableList(GetViewerId(), simulationId)) {
        if (selectable->GetItemId() == itemId)
            ofItem.append(selectable);
    }
    if (!ofItem.isEmpty())
        view->FitSelectables(ofItem);
}

OglMouseMode_e COglViewerPane::GetMouseMode() const
{
    const COpenGLDrawer *view = GetView();
    return view ? view->GetMouseMode() : OglMouseMode_Normal;
}

void COglViewerPane::SetViewUpdatesEnabled(bool enabled)
{
    if (COpenGLDrawer *view = GetView())
        view->setUpdatesEnabled(enabled);
}

void COglViewerPane::SetDemotionMode(int mode)
{
    // Checked before the cast, so a number outside the enum's range, such as -1, does not reach
    // the view.
    if (mode < DemotionMode_None || mode > DemotionMode_BoundingBox)
        return;
    if (COpenGLDrawer *view = GetView())
        view->SetDemotionMode(DemotionMode_e(mode));
}

QWidget *COglViewerPane::ViewWidget()
{
    return GetView();
}

bool COglViewerPane::GetViewProjection(SPaneProjection &projection) const
{
    const COpenGLDrawer *view = GetView();
    if (!view)
        return false;
    const CViewCamera &camera = view->GetCamera();
    const SOrthoWindow &window = camera.GetWindow();
    projection.view = camera.GetViewMatrix();
    projection.left = window.left;
    projection.right = window.right;
    projection.top = window.top;
    projection.bottom = window.bottom;
    projection.width = view->width();
    projection.height = view->height();
    projection.mouse = view->GetLastMousePosition();
    return true;
}

bool IOglPane::DrawRenderedImage(QPainter &painter, const QPointF &corner, double ratio, int backgroundMode,
                                 bool axes, bool annotations, bool scaleBar)
{
    QImage picture = RenderImage(ratio, backgroundMode, axes, annotations, scaleBar);
    if (picture.isNull())
        return false;
    // Gives the picture the device's pixel density, so one picture pixel lands on one device
    // pixel: 800 pixels at density 2 cover 400 painter units.
    picture.setDevicePixelRatio(painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    const QPainter::CompositionMode mode = painter.compositionMode();
    // Source mode overwrites the target's pixels, alpha included; the default mode would blend a
    // transparent background over the old content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(corner, picture);
    painter.setCompositionMode(mode);
    return true;
}

QString COglViewerPane::GetSystemInfo()
{
    COpenGLDrawer *view = GetView();
    return view ? view->GetSystemInfo() : QString();
}

QImage COglViewerPane::RenderImage(double ratio, int backgroundMode, bool axes, bool annotations, bool scaleBar)
{
    QImage image;
    if (COpenGLDrawer *view = GetView())
        view->RenderImage(image, ratio, backgroundMode, axes, annotations, scaleBar);
    return image;
}

bool COglViewerPane::DrawRenderedImage(QPainter &painter, const QPointF &corner, double ratio, int backgroundMode,
                                       bool axes, bool annotations, bool scaleBar)
{
    COpenGLDrawer *view = GetView();
    auto *image = dynamic_cast<QImage *>(painter.device());
    // Direct writing bypasses the painter, so it needs an image device, this pixel format and no
    // transform. Otherwise the picture is made first and then drawn.
    if (!view || !image || image->format() != QImage::Format_ARGB32_Premultiplied ||
        !painter.transform().isIdentity())
        return IOglPane::DrawRenderedImage(painter, corner, ratio, backgroundMode, axes, annotations, scaleBar);
    // The raster engine has nothing pending: it paints into the pixels
    // as it goes, so the tiles can be written next to it.
    const QPoint at = (corner * image->devicePixelRatioF()).toPoint();
    // The target corner is in image pixels: painter point (10, 20) at device pixel ratio 2 becomes
    // (20, 40).
    return view->RenderImageInto(*image, at, ratio, backgroundMode, axes, annotations, scaleBar);
}

OglPaneFactory COglViewerPane::Factory()
{
    return [](qint64 viewerId, qint64 paneId, qint64 number, bool active) -> IOglPane * {
        // The pane has no parent yet: whoever calls the factory must give it one or delete it.
        return new COglViewerPane(viewerId, paneId, number, active);
    };
}
