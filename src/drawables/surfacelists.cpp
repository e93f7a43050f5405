/*
 * Feeds surface-like arrays to OpenGL, as single vertices for a display list or as attribute
 * buffers. The emitters reach the arrays through borrowed pointers, walk the positions or an index
 * list, and set a vertex's attributes before its position. The buffer path sends geometry first,
 * then the value, threshold and point stages, which skip empty arrays. Indices are used as given,
 * so the caller must supply filled arrays of matching length.
 */
#include "drawables/surfacelists.h"

#include "drawables/listbuilding.h"

#include "view/rawmodel.h"
#include "view/shaderprogram.h"

#include <algorithm>

namespace
{
// Arrow entries count in steps of this: entry 13 is corner 3 of arrow 2.
constexpr int kArrowCorners = 5;

void SetPoint3(IGLFunctions &gl, int location, const DVector3D &point)
{
    gl.glVertexAttrib3f(GLuint(location), float(point.x), float(point.y), float(point.z));
}
} // namespace

SSurfaceArrayRefs SSurfaceArrayRefs::Of(const SSurfaceListArrays &arrays)
{
    // The pointers borrow from the given arrays, which must stay alive and in place while the refs
    // are used.
    SSurfaceArrayRefs refs;
    refs.positions = &arrays.positions;
    refs.normals = &arrays.normals;
    refs.values = &arrays.values;
    refs.thresholds = &arrays.thresholds;
    refs.outlineFlags = &arrays.outlineFlags;
    refs.vectors = &arrays.vectors;
    refs.arrowCoords = &arrays.arrowCoords;
    return refs;
}

namespace SurfaceLists
{
void EmitVertex(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, int vertex,
                int attributes)
{
    ListBuilding::SetValue(gl, program, (*arrays.values)[vertex]);
    if (attributes & Vertex_Normal)
        ListBuilding::SetNormal(gl, (*arrays.normals)[vertex]);
    if (attributes & Vertex_OutlineFlag)
        ListBuilding::SetOutlineFlag(gl, (*arrays.outlineFlags)[vertex]);
    if (attributes & Vertex_Threshold)
        SetPoint3(gl, VertexAttribute_Threshold, (*arrays.thresholds)[vertex]);
    // The position must come last: OpenGL issues the vertex with the attributes current at that
    // moment, so one set afterwards would fall on the next vertex.
    ListBuilding::EmitPosition(gl, (*arrays.positions)[vertex]);
}

void EmitInOrder(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, GLenum mode,
                 int attributes)
{
    // The number of positions sets the number of vertices, so each array the attributes select
    // must be at least as long.
    ListBuilding::EmitBatches(gl, mode, arrays.positions->size(),
                              [&](qint64 i) { EmitVertex(gl, program, arrays, int(i), attributes); });
}

void EmitIndexed(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays, GLenum mode,
                 const QVector<uint> &indices, int attributes)
{
    ListBuilding::EmitBatches(gl, mode, indices.size(),
                              [&](qint64 i) { EmitVertex(gl, program, arrays, int(indices[int(i)]), attributes); });
}

void EmitFaceGroups(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays,
                    const QVector<uint> &indices)
{
    constexpr int kGroup = 6;
    const int count = indices.size();
    gl.glBegin(GL_TRIANGLES);
    // Nine indices give one full group, 0 to 5, and a trailing one, 6 to 8, which the minimum in
    // the next line cuts off.
    for (int first = 0; first < count; first += kGroup) {
        const int end = std::min(first + kGroup, count);
        // Third components of 1, 1, 0.2, 1, 1 and 0.2 all go out as 0.2. Sent as they are, they
        // would be interpolated and the cut would run through the face.
        double lowest = (*arrays.thresholds)[int(indices[first])].z;
        for (int i = first + 1; i < end; ++i)
            lowest = std::min(lowest, (*arrays.thresholds)[int(indices[i])].z);
        for (int i = first; i < end; ++i) {
            const int vertex = int(indices[i]);
            // A copy, because the stored triple is shared with neighbouring cells, which may have
            // another minimum.
            DVector3D threshold = (*arrays.thresholds)[vertex];
            threshold.z = lowest;
            ListBuilding::SetValue(gl, program, (*arrays.values)[vertex]);
            ListBuilding::SetNormal(gl, (*arrays.normals)[vertex]);
            SetPoint3(gl, VertexAttribute_Threshold, threshold);
            ListBuilding::EmitPosition(gl, (*arrays.positions)[vertex]);
        }
    }
    gl.glEnd();
}

void EmitArrows(IGLFunctions &gl, CShaderProgram &program, const SSurfaceArrayRefs &arrays,
                const QVector<uint> &entries, const DVector3D *planeNormal)
{
    // One normal for all arrows is set once before the batches and stays current; the loop then
    // leaves the normal alone.
    if (planeNormal)
        ListBuilding::SetNormal(gl, *planeNormal);
    ListBuilding::EmitBatches(gl, GL_LINES, entries.size(), [&](qint64 i) {
        const uint entry = entries[int(i)];
        const int arrow = int(entry / kArrowCorners);
        const float corner = float(entry % kArrowCorners);
        ListBuilding::SetValue(gl, program, (*arrays.values)[arrow]);
        if (!planeNormal)
            ListBuilding::SetNormal(gl, (*arrays.normals)[arrow]);
        SetPoint3(gl, VertexAttribute_Vector, (*arrays.vectors)[arrow]);
        SetPoint3(gl, VertexAttribute_Threshold, (*arrays.thresholds)[arrow]);
        const DVector3D &ij = (*arrays.arrowCoords)[arrow];
        // The corner number travels as the third component. The corners of an arrow share their
        // position, value and vector, so this number is what tells them apart.
        gl.glVertexAttrib3f(VertexAttribute_IJ, float(ij.x), float(ij.y), corner);
        ListBuilding::EmitPosition(gl, (*arrays.positions)[arrow]);
    });
}

void UploadGeometry(CSurfaceRawModel &model, const SSurfaceArrayRefs &arrays, const QVector<uint> &wireframe,
                    const QVector<uint> &triangles, const QVector<uint> &outline)
{
    ListBuilding::SSurfaceArrays upload;
    upload.positions = arrays.positions;
    upload.normals = arrays.normals;
    upload.outlineFlags = arrays.outlineFlags;
    // The order fixes the set numbers that later draws and index counts refer to.
    upload.indexSets = {{&wireframe, &triangles, &outline}};
    ListBuilding::UploadSurfaceArrays(model, upload);
}

void UploadValues(CRawModel &model, const QVector<float> &values)
{
    if (model.HasGeometry() && !values.isEmpty())
        model.UploadAttribute(VertexAttribute_Value, 1, int(sizeof(float)), values.size(), values.constData(),
                              GL_FLOAT, GL_STATIC_DRAW);
}

void UploadThresholds(CRawModel &model, const QVector<DVector3D> &thresholds)
{
    // The triples are uploaded as the doubles they are stored in, with the size of DVector3D as
    // the step from one vertex to the next.
    if (model.HasGeometry() && !thresholds.isEmpty())
        model.UploadAttribute(VertexAttribute_Threshold, 3, int(sizeof(DVector3D)), thresholds.size(),
                              thresholds.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
}

void UploadPoints(CRawModel &model, int location, const QVector<DVector3D> &points)
{
    // Tests only the array; whether the model holds geometry is for the caller to check first.
    if (!points.isEmpty())
        model.UploadAttribute(location, 3, int(sizeof(DVector3D)), points.size(), points.constData(),
                              ListBuilding::kDoubleType, GL_STATIC_DRAW);
}
} // namespace SurfaceLists
