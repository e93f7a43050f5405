#pragma once
// The ring around the screen silhouette of the selected and highlighted
// drawables: they are drawn flat into a mask frame buffer (red selected,
// green highlighted), then the silhouette program blends the ring over the
// frame.

#include "view/glfunctions.h"

#include <QSize>

#include <memory>

class CViewCamera;
class QOpenGLFramebufferObject;

class CSelectionOutline
{
public:
    explicit CSelectionOutline(IGLFunctions &gl);
    ~CSelectionOutline();
    CSelectionOutline(const CSelectionOutline &) = delete;
    CSelectionOutline &operator=(const CSelectionOutline &) = delete;

    // Runs with "Display.HighlightSelectOutline" only, on the current
    // context; true when a ring was drawn. The frame-buffer binding and the
    // viewport are as before whenever it returns.
    bool Draw(qint64 viewerId, const CViewCamera &camera, GLuint colormapTexture);
    // Frees the mask buffer; its context is current.
    void ReleaseGL();

    // The mask buffer's size; empty before the first outline.
    QSize GetMaskSize() const;
    // How many mask buffers were made so far.
    int GetMaskBuffersMade() const { return m_made; }

private:
    IGLFunctions &m_gl;
    std::unique_ptr<QOpenGLFramebufferObject> m_mask;
    int m_made = 0;
};
