#pragma once
// The native drawing of a viewer's scene: every drawable of every simulation
// shown, once per copy transform of its simulation, pass by pass (the scene,
// then selected and highlighted drawables on top), opaque before
// translucent, in a fixed order of display types, skipping drawables outside
// the camera's window; or, while the camera moves, bounding boxes only.

#include "frame/drawable.h"
#include "view/glfunctions.h"

#include <QVector>

class CViewCamera;

class CScenePainter
{
public:
    explicit CScenePainter(IGLFunctions &gl) : m_gl(gl) {}

    // The order in which display types are drawn: nodes, vectors, outlines,
    // wireframe, contours, shaded and wireframe, shaded.
    static const QVector<int> &DisplayTypeOrder();

    // The one-dimensional texture bound on unit 0 for the drawables' colour
    // maps.
    void SetColormapTexture(GLuint texture) { m_colormapTexture = texture; }

    // Draws the drawables of the viewer that use program programId, with the
    // program bound; nothing when the program is missing or does not bind.
    // Without "Display.HighlightSelectOutline" selected drawables are drawn
    // again without depth test in a second pass and highlighted ones in a
    // third. A visible measuring line, when given, is drawn dashed last.
    void DrawProgramPasses(qint64 viewerId, int programId, const CViewCamera &camera, IDrawable *measuringLine);
    // The edges of the box of every visible drawable of the viewer, in its
    // line colour, with the surface program.
    void DrawBoundingBoxes(qint64 viewerId, const CViewCamera &camera);

private:
    IGLFunctions &m_gl;
    GLuint m_colormapTexture = 0;
};
