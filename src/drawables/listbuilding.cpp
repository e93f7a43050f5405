/*
 * Backs the drawables' two ways of sending geometry. For a display list, OpenList starts the
 * compile and makes the program forget its current value. SetValue leaves out repeated values, so
 * it relies on that reset. UploadSurfaceArrays is the separate path for vertex-array models and
 * opens no list.
 */
#include "drawables/listbuilding.h"

#include "view/glfunctions.h"
#include "view/rawmodel.h"
#include "view/shaderprogram.h"

namespace
{
constexpr int kListPointStride = int(sizeof(DVector3D));

static_assert(sizeof(DVector3D) == 3 * sizeof(double), "points are uploaded as three packed doubles");
} // namespace

namespace ListBuilding
{
IGLFunctions *OpenList(IGLFunctions *gl, CShaderProgram *program, const std::function<void(quint32)> &store)
{
    if (!program || !gl)
        return nullptr;
    const GLuint list = gl->glGenLists(1);
    store(list);
    gl->glNewList(list, 0x1300 /* GL_COMPILE */);
    // The list replays after whatever value another one left current.
    program->ForgetCurrentValue();
    return gl;
}

void SetOutlineFlag(IGLFunctions &gl, float flag)
{
    gl.glVertexAttrib1f(VertexAttribute_IsOutline, flag);
}

void SetNormal(IGLFunctions &gl, const DVector3D &normal)
{
    gl.glVertexAttrib3f(VertexAttribute_Normal, float(normal.x), float(normal.y), float(normal.z));
}

// Issues the vertex with whatever attributes are current, so normal, value and outline flag must
// be set before this call.
void EmitPosition(IGLFunctions &gl, const DVector3D &point)
{
    gl.glVertex3f(float(point.x), float(point.y), float(point.z));
}

void SetValue(IGLFunctions &gl, CShaderProgram &program, double value)
{
    // Narrowed before the comparison, so two doubles that round to the same float count as one
    // value.
    const float current = float(value);
    if (program.TakeCurrentValue(current))
        gl.glVertexAttrib1f(VertexAttribute_Value, current);
}

void UploadSurfaceArrays(CSurfaceRawModel &model, const SSurfaceArrays &arrays)
{
    const bool hasPositions = arrays.positions && !arrays.positions->isEmpty();
    // Recorded before the early return, so an empty upload also marks the model as having no
    // geometry.
    model.SetHasGeometry(hasPositions);
    if (!hasPositions)
        return;
    const auto uploadPoints = [&model](int location, const QVector<DVector3D> *points) {
        if (points && !points->isEmpty())
            model.UploadAttribute(location, 3, kListPointStride, points->size(), points->constData(), kDoubleType,
                                  GL_STATIC_DRAW);
    };
    uploadPoints(VertexAttribute_Position, arrays.positions);
    uploadPoints(VertexAttribute_Normal, arrays.normals);
    if (arrays.outlineFlags && !arrays.outlineFlags->isEmpty())
        model.UploadAttribute(VertexAttribute_IsOutline, 1, int(sizeof(float)), arrays.outlineFlags->size(),
                              arrays.outlineFlags->constData(), GL_FLOAT, GL_STATIC_DRAW);
    // The set number is both the place in indexSets and the model's slot. An empty set gets
    // neither indices nor a count.
    for (int set = 0; set < 3; ++set) {
        const QVector<uint> *indices = arrays.indexSets[std::size_t(set)];
        if (!indices || indices->isEmpty())
            continue;
        model.UploadIndices(*indices, set);
        model.SetIndexCount(set, indices->size());
    }
}
} // namespace ListBuilding
