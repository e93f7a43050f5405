#pragma once
// The steps every drawable kind shares to turn its prepared arrays into
// something the GPU draws: compiling a legacy display list in immediate
// mode, and uploading the arrays into a vertex-array model.

#include "core/geometry.h"
#include "view/glfunctions.h"

#include <QVector>
#include <qopengl.h>

#include <algorithm>
#include <array>
#include <functional>

class CShaderProgram;
class CSurfaceRawModel;

// Locations the shader programs bind their vertex attributes to.
enum VertexAttribute_e
{
    VertexAttribute_Position = 0,
    VertexAttribute_Normal = 1,
    VertexAttribute_Value = 2,
    VertexAttribute_Threshold = 3,
    VertexAttribute_IsOutline = 4,
    VertexAttribute_Vector = 5,
    VertexAttribute_IJ = 6
};

namespace ListBuilding
{
// GL_DOUBLE, which the embedded headers leave out.
constexpr GLenum kDoubleType = 0x140A;
// Vertices one glBegin/glEnd pair takes at most.
constexpr qint64 kBatchLimit = 2147483647;

// Opens a new list for compiling with program present: store(id) files the
// list first (deleting one held before). Null, with nothing done, without
// program or gl.
IGLFunctions *OpenList(IGLFunctions *gl, CShaderProgram *program, const std::function<void(quint32)> &store);

// Constant attributes set once for a whole list.
void SetOutlineFlag(IGLFunctions &gl, float flag);
void SetNormal(IGLFunctions &gl, const DVector3D &normal);
// Sends a position, in single precision.
void EmitPosition(IGLFunctions &gl, const DVector3D &point);
// Sends value as "a_value" unless it is the one the program holds.
void SetValue(IGLFunctions &gl, CShaderProgram &program, double value);

// Issues vertices 0 .. count - 1 as primitives of mode, in batches that
// start every limit vertices and share their boundary vertex; sendVertex(i)
// sets vertex i's attributes and sends its position.
template <typename Emit>
void EmitBatches(IGLFunctions &gl, GLenum mode, qint64 count, Emit sendVertex, qint64 limit = kBatchLimit)
{
    for (qint64 first = 0; first < count; first += limit) {
        const qint64 end = std::min(first + limit + 1, count);
        gl.glBegin(mode);
        for (qint64 i = first; i < end; ++i)
            sendVertex(i);
        gl.glEnd();
        // The shared vertex alone would make a batch of its own.
        if (end == count)
            break;
    }
}

// The arrays of one surface-like model. Index sets: 0 wireframe, 1
// triangles, 2 outline strips.
struct SSurfaceArrays
{
    const QVector<DVector3D> *positions = nullptr;
    const QVector<DVector3D> *normals = nullptr;
    const QVector<float> *outlineFlags = nullptr;
    std::array<const QVector<uint> *, 3> indexSets{{nullptr, nullptr, nullptr}};
};

// Uploads whatever arrays are non-empty into model and records whether it
// now holds vertices; with no positions nothing is sent.
void UploadSurfaceArrays(CSurfaceRawModel &model, const SSurfaceArrays &arrays);
} // namespace ListBuilding
