#pragma once
// Shaded spheres at many centres, drawn with the surface program: one
// display-list call per sphere up to a few thousand, pre-transformed
// client-side vertex arrays in batches above that. Used for point clouds
// drawn as balls and for the spheres of the streamline animation.

#include "core/geometry.h"

#include <QPointer>
#include <QVector>
#include <qopengl.h>

class CSurfaceShaderProgram;
class IGLFunctions;
class QOpenGLContextGroup;

class CSphereGlyphs
{
public:
    // Up to this many centres take the display lists; above it, the batches
    // hold this many spheres each.
    static constexpr int kBatchSpheres = 4096;

    CSphereGlyphs() = default;
    CSphereGlyphs(const CSphereGlyphs &) = delete;
    CSphereGlyphs &operator=(const CSphereGlyphs &) = delete;

    // The one the drawables share. GUI thread only.
    static CSphereGlyphs &Instance();

    // A sphere of radius at each centre, with values (one per centre, or
    // null) as "a_value", the fine or the coarse unit sphere; through the
    // program's GL functions, its context current and the program bound.
    // The model matrix and the current "a_value" are left as they were.
    void Draw(CSurfaceShaderProgram &program, const QVector<DVector3D> &centres, const float *values, double radius,
              bool highDetail);

private:
    // The two sphere lists of one group of sharing contexts (or of the
    // functions when no context is current).
    struct SListSet
    {
        QPointer<QOpenGLContextGroup> group;
        bool inContext = false;
        IGLFunctions *gl = nullptr;
        GLuint lists[2] = {0, 0};
    };

    // The list of the detail for the current context, compiled on first
    // use; 0 when the context makes no display lists.
    GLuint SphereList(IGLFunctions &gl, bool highDetail);
    void DrawListed(IGLFunctions &gl, CSurfaceShaderProgram &program, GLuint list, const QVector<DVector3D> &centres,
                    const float *values, double radius);
    void DrawBatched(IGLFunctions &gl, CSurfaceShaderProgram &program, const QVector<DVector3D> &centres,
                     const float *values, double radius, bool highDetail);
    // The index array of spheres whole spheres of the detail, rebuilt only
    // when another detail or a longer run is asked for.
    void PrepareIndices(bool highDetail, int spheres);

    QVector<SListSet> m_listSets;
    // Scratch arrays reused between calls: six floats a vertex (position,
    // normal), a value a vertex, 32-bit indices.
    QVector<float> m_vertices;
    QVector<float> m_values;
    QVector<quint32> m_indices;
    int m_indexDetail = -1;
    int m_indexSpheres = 0;
};

// The shared spheres with the surface program; nothing without it.
void DrawSphereGlyphs(const QVector<DVector3D> &centres, const float *values, double radius, bool highDetail);
