#pragma once
// The arrays of the surface-like drawables (sections, ISO surfaces,
// structured surfaces, boundaries) and the steps their display-list
// builders and stage uploads share.

#include "core/geometry.h"
#include "view/glfunctions.h"

#include <QVector>

class CRawModel;
class CSurfaceRawModel;
class CShaderProgram;

// The prepared arrays: per vertex position, normal, value, threshold triple
// and outline flag; per arrow its vector and arrow coordinates; index lists
// into the vertices.
struct SSurfaceListArrays
{
    QVector<DVector3D> positions;
    QVector<DVector3D> normals;
    QVector<float> values;
    QVector<DVector3D> thresholds;
    QVector<float> outlineFlags;
    QVector<DVector3D> vectors;
    QVector<DVector3D> arrowCoords;
    QVector<uint> wireframeIndices;
    QVector<uint> triangleIndices;
    QVector<uint> outlineIndices;
};

// Read-only views of the same roles, for kinds that keep the arrays apart.
struct SSurfaceArrayRefs
{
    const QVector<DVector3D> *positions = nullptr;
    const QVector<DVector3D> *normals = nullptr;
    const QVector<float> *values = nullptr;
    const QVector<DVector3D> *thresholds = nullptr;
    const QVector<float> *outlineFlags = nullptr;
    const QVector<DVector3D> *vectors = nullptr;
    const QVector<DVector3D> *arrowCoords = nullptr;

    static SSurfaceArrayRefs Of(const SSurfaceListArrays &arrays);
};

namespace SurfaceLists
{
// The per-vertex attributes a picture sends besides the value and the
// position.
enum VertexAttribute_e
{
    Vertex_Normal = 1,
    Vertex_OutlineFlag = 2,
    Vertex_Threshold = 4
};

// Sends one vertex: "a_value", then the attributes named, then the position.
void EmitVertex(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, int vertex,
                int attributes);
// Every position in order as primitives of mode.
void EmitInOrder(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, GLenum mode,
                 int attributes);
// The vertices indices name, as primitives of mode.
void EmitIndexed(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, GLenum mode,
                 const QVector<uint> &indices, int attributes);
// Triangles in groups of six indices (the two of one cell face): every
// vertex of a group takes the smallest third threshold component of the
// group, so a face is cut whole. A shorter trailing group is drawn as it is.
void EmitFaceGroups(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays,
                    const QVector<uint> &indices);
// Arrow lines: each entry names arrow entry / 5 and corner entry % 5; the
// normal is planeNormal when given, else the arrow's own.
void EmitArrows(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays,
                const QVector<uint> &entries, const DVector3D *planeNormal);

// The geometry upload: positions, normals and outline flags, and the
// wireframe, triangle and outline indices as sets 0, 1 and 2.
void UploadGeometry(CSurfaceRawModel &model, const SSurfaceArrayRefs &arrays, const QVector<uint> &wireframe,
                    const QVector<uint> &triangles, const QVector<uint> &outline);

// Stage uploads into model while it holds geometry and the array is not
// empty.
void UploadValues(CRawModel &model, const QVector<float> &values);
void UploadThresholds(CRawModel &model, const QVector<DVector3D> &thresholds);
// Three doubles a vertex to the attribute at location; nothing when empty.
void UploadPoints(CRawModel &model, int location, const QVector<DVector3D> &points);
} // namespace SurfaceLists
