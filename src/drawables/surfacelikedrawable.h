#pragma once
// CSurfaceLikeDrawable: the base of the drawables whose prepared arrays
// follow one layout (sections, ISO surfaces, boundaries): it holds the
// arrays, uploads their value and threshold stages, and compiles the
// pictures the kinds draw alike.

#include "drawables/listdrawable.h"
#include "drawables/surfacelists.h"

class CRawModel;
class CSurfaceRawModel;
class CSurfaceShaderProgram;

class CSurfaceLikeDrawable : public CListDrawable
{
public:
    // For sections and boundaries: the display whose arrays are prepared
    // and drawn, the first of surface, vectors and contours that is shown.
    enum Group_e
    {
        Group_None,
        Group_Surface,
        Group_Vectors,
        Group_Contours
    };
    Group_e ActiveGroup() const;

    // The arrays the preparation fills and the builders read.
    SSurfaceListArrays &Arrays() { return m_arrays; }
    const SSurfaceListArrays &Arrays() const { return m_arrays; }

    // Buffers: the values to attribute 2 and the threshold triples to
    // attribute 3 while model holds geometry; each marks its stage up to
    // date also when nothing is uploaded.
    void UploadValues(CRawModel &model);
    void UploadThresholds(CRawModel &model);

protected:
    using CListDrawable::CListDrawable;

    // Compiles a list into slot with body(gl, program) between the constant
    // attributes and the end; nothing without positions or a program.
    template <typename Body>
    void CompileList(int slot, Body body)
    {
        if (m_arrays.positions.isEmpty())
            return;
        CShaderProgram *program = ListProgram();
        IGLFunctions *gl = BeginList(slot);
        if (!gl || !program)
            return;
        body(*gl, *program);
        EndList(*gl);
    }

    // The pictures sections and ISO surfaces share: every position as a
    // node; the wireframe lines; the shaded triangles; the contour segments
    // in order, with the line width recorded when asked.
    void CompileNodesInOrder();
    void CompileWireframeLines();
    void CompileShadedTriangles();
    void CompileContourSegments(bool recordLineWidth);
    // Arrows through the wireframe entries, with planeNormal for all or
    // each arrow's own normal.
    void CompileArrows(const DVector3D *planeNormal);

    // The buffer pictures sections and boundaries draw alike, each stage
    // uploaded when it is stale: arrows through the wireframe entries
    // (drawn only with hasLines), and the contour segments. Both in the
    // wireframe colour, unlit; no threshold rejects a contour line.
    void DrawArrowBuffers(CSurfaceRawModel &model, CSurfaceShaderProgram &program, bool hasLines);
    void DrawContourBuffers(CSurfaceRawModel &model, CSurfaceShaderProgram &program);
    // The vector program only while the arrows are the group drawn; a
    // surface shown wins over them.
    int GroupShaderProgramId() const;

    SSurfaceListArrays m_arrays;
};
