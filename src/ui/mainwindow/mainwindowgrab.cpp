/*
 * Makes screenshots of the window or of one pane. GrabImage() takes the first case that applies:
 * an expanded view pane, an expanded analysis item, the active pane if only that is wanted, or the
 * whole window. For the whole window it paints the ordinary widgets, then the views over their
 * places, then the analysis items. A null image means that no picture could be made or that the
 * progress was stopped.
 */
#include "ui/mainwindow/mainwindow.h"

#include "core/services/preferences.h"
#include "core/services/progress.h"
#include "ui/mainwindow/analyzeitemviewer.h"
#include "ui/mainwindow/imagesize.h"
#include "ui/mainwindow/screenshotdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QPainter>

#include <cmath>

namespace {

// Without DrawChildren a grab would show a widget's own painting but none of the widgets nested in
// it.
constexpr QWidget::RenderFlags kRenderFlags = QWidget::DrawWindowBackground | QWidget::DrawChildren;

// A pane's off-screen picture with the device pixel ratio every grab returns.
QImage PanePicture(IOglPane *pane, qint64 width, qint64 backgroundMode, bool axes, bool annotations, bool scaling)
{
    if (!pane || !pane->HasView())
        return QImage();
    // The scale comes from the width alone and the height follows the pane's shape, so the height
    // given to GrabImage() plays no part for a single pane.
    const double ratio = ComputeSizeRatio(width, pane->Widget()->width());
    if (!IsFinitePositive(ratio))
        return QImage();
    QImage picture = pane->RenderImage(ratio, int(backgroundMode), axes, annotations, scaling);
    picture.setDevicePixelRatio(1.0);
    return picture;
}

// An analysis item's widget rendered anew at width, at the pixel ratio;
// null when no image of that size can be made.
QImage RenderAnalyzeWidget(QWidget *widget, qint64 width, int pixelRatio)
{
    const double ratio = ComputeSizeRatio(width, widget->width());
    if (!IsFinitePositive(ratio))
        return QImage();
    // One factor covers both the enlargement and the pixel ratio. An 800 by 600 widget at ratio 2
    // and pixel ratio 2 gets factor 4 and an image of 3200 by 2400 pixels.
    const double factor = ratio * pixelRatio;
    const qint64 imageWidth = RoundHalfUp(widget->width() * factor);
    const qint64 imageHeight = RoundHalfUp(widget->height() * factor);
    // The sizes are checked as 64-bit values, before they are narrowed to int and memory is
    // requested.
    if (!IsImageSizeValid(imageWidth, imageHeight))
        return QImage();
    QImage image(int(imageWidth), int(imageHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(widget->palette().color(widget->backgroundRole()));
    // With the factor as device pixel ratio the widget paints in its own coordinates while text
    // and lines are drawn at full resolution, not scaled up afterwards.
    image.setDevicePixelRatio(factor);
    widget->render(&image, QPoint(0, 0), QRegion(), kRenderFlags);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

QImage CMainWindow::GrabImage(qint64 width, qint64 height, qint64 backgroundMode, bool drawAxes,
                              bool drawAnnotations, bool drawScaling, bool activeViewOnly)
{
    // Rounded to a whole number of at least 1: a screen ratio of 1.25 gives 1, and 1.5 gives 2.
    const int pixelRatio = std::max(1, int(std::lround(devicePixelRatioF())));

    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        // An expanded pane settles the matter, whatever activeViewOnly says: its picture is
        // returned even when it is null.
        if (pane->IsExpanded())
            return PanePicture(pane, width, backgroundMode, drawAxes, drawAnnotations, drawScaling);
    }
    for (CAnalyzeItemViewer *pane : qAsConst(m_analyzeViewers)) {
        QWidget *widget = m_services.analyzeItemWidget(pane->GetAnalyzeItemId());
        if (!widget || !pane->IsExpanded())
            continue;
        const QImage image = RenderAnalyzeWidget(widget, width, pixelRatio);
        // Unlike an expanded view pane, an item that yields no image is passed over and the search
        // goes on.
        if (!image.isNull())
            return image;
    }
    if (activeViewOnly)
        return PanePicture(GetOglViewer(m_activePaneId), width, backgroundMode, drawAxes, drawAnnotations,
                           drawScaling);

    const double ratio = ComputeSizeRatio(width, this->width());
    if (!IsFinitePositive(ratio))
        return QImage();
    // The canvas takes both sizes as given, but its content is scaled by the width alone. A height
    // out of the window's proportions therefore leaves a plain strip below or cuts off the bottom.
    const qint64 canvasWidth = RoundHalfUp(double(width) * pixelRatio);
    const qint64 canvasHeight = RoundHalfUp(double(height) * pixelRatio);
    if (!IsImageSizeValid(canvasWidth, canvasHeight))
        return QImage();
    QImage canvas(int(canvasWidth), int(canvasHeight), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return QImage();
    canvas.fill(palette().color(QPalette::Window));
    canvas.setDevicePixelRatio(pixelRatio);

    // Each view renders off screen at the full size: seconds at large widths.
    const std::unique_ptr<IProgress> progress =
        Progress::Create(tr("Screenshot"), tr("Rendering views..."), m_oglViewers.size());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // This scale serves the window's own painting. After resetTransform() the views and items are
    // placed in canvas units, which is why their positions are multiplied by ratio.
    painter.scale(ratio, ratio);
    // The views' places are filled and drawn over below: leaving them out
    // here spares reading every view back and scaling it up for nothing.
    QRegion windowPart(rect());
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        QWidget *view = pane->ViewWidget();
        if (pane->HasView() && view)
            windowPart -= QRect(view->mapTo(this, QPoint(0, 0)), view->size());
    }
    render(&painter, QPoint(0, 0), windowPart, kRenderFlags);
    painter.resetTransform();
    // Source mode replaces the pixels below, alpha included, so nothing painted earlier shines
    // through a translucent part of a view.
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    const QBrush background = CPreferences::Instance()->GetBackgroundBrush();
    qint64 step = 0;
    // One view at a time, its tiles written into the canvas.
    for (IOglPane *pane : qAsConst(m_oglViewers)) {
        // The step is counted before panes without a view are skipped, so the count still matches
        // the total given to Create().
        if (!progress->SetStep(step++))
            return QImage();
        QWidget *view = pane->ViewWidget();
        if (!pane->HasView() || !view)
            continue;
        const QPointF corner = QPointF(view->mapTo(this, QPoint(0, 0))) * ratio;
        // A scaled edge can fall between pixels: 333 units at ratio 1.5 end at 499.5. The margin
        // of one unit on each side keeps such a seam filled.
        painter.fillRect(QRectF(corner.x() - 1.0, corner.y() - 1.0, view->width() * ratio + 2.0,
                                view->height() * ratio + 2.0),
                         background);
        pane->DrawRenderedImage(painter, corner, ratio, int(backgroundMode), drawAxes, drawAnnotations, drawScaling);
    }
    // Asked once more after the loop, so that a stop during the last view also drops the picture.
    if (!progress->SetStep(step))
        return QImage();
    for (CAnalyzeItemViewer *pane : qAsConst(m_analyzeViewers)) {
        QWidget *widget = m_services.analyzeItemWidget(pane->GetAnalyzeItemId());
        // Items in the separate analysis window are not part of this one.
        if (!widget || !isAncestorOf(widget))
            continue;
        QImage image = RenderAnalyzeWidget(widget, RoundHalfUp(widget->width() * ratio), pixelRatio);
        if (image.isNull())
            continue;
        // The image holds pixelRatio pixels per canvas unit. Saying so makes drawImage() lay 1200
        // pixels over 600 units at pixel ratio 2, where a ratio of 1 would draw it twice too
        // large.
        image.setDevicePixelRatio(pixelRatio);
        painter.drawImage(QPointF(widget->mapTo(this, QPoint(0, 0))) * ratio, image);
    }
    // The painter has to let go of the canvas before its pixel ratio is changed and it is handed
    // out.
    painter.end();
    canvas.setDevicePixelRatio(1.0);
    return canvas;
}

void CMainWindow::SlotExportScreenshot()
{
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QLatin1String(kScreenshotDialogName), nullptr);
    if (!dialog)
        return;
    // The sizes must be known before the dialog runs. A dialog without this interface still runs,
    // just without them, and an invalid QSize stands for "no active pane".
    if (auto *screenshot = dynamic_cast<IScreenshotDialog *>(dialog.get())) {
        IOglPane *pane = GetOglViewer(m_activePaneId);
        screenshot->SetDisplayedSizes(size(), pane ? pane->Widget()->size() : QSize());
    }
    DialogRunner::Run(*dialog);
}
