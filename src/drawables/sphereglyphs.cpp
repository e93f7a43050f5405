/*
 * Draws many equal spheres from one unit mesh, choosing between two routes by their number. Small
 * sets replay a compiled display list per sphere, moved and scaled through the model matrix;
 * larger sets, or contexts that yield no list, have their vertices transformed on the CPU and
 * drawn in batches. Lists are remembered per group of sharing contexts, and the scratch arrays are
 * kept between calls, so the shared instance carries state from one draw to the next. Both routes
 * need the surface program bound beforehand.
 */
#include "drawables/sphereglyphs.h"

#include "drawables/listbuilding.h"
#include "drawables/pointdrawable.h"
#include "view/glfunctions.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

namespace
{
// The glNewList mode that only records: the sphere appears when the list is called, not while it
// is compiled.
constexpr GLenum kCompile = 0x1300;
// Three floats of position come first, then three of normal, which is why the normal pointer and
// indices start at 3.
constexpr int kFloatsPerVertex = 6;
constexpr GLsizei kVertexStride = GLsizei(kFloatsPerVertex * sizeof(float));
} // namespace

CSphereGlyphs &CSphereGlyphs::Instance()
{
    static CSphereGlyphs glyphs;
    return glyphs;
}

// Finds or makes the entry for the current share group, then compiles the wanted detail into its
// slot if that is still 0. The two details are compiled independently, each when first asked for.
GLuint CSphereGlyphs::SphereList(IGLFunctions &gl, bool highDetail)
{
    const QOpenGLContext *context = QOpenGLContext::currentContext();
    QOpenGLContextGroup *group = context ? context->shareGroup() : nullptr;
    // Lists live as long as the contexts that share them: once the last of
    // those is gone the names mean nothing and must not be called.
    m_listSets.erase(std::remove_if(m_listSets.begin(), m_listSets.end(),
                                    [](const SListSet &set) { return set.inContext && set.group.isNull(); }),
                     m_listSets.end());
    // Without a current context there is no group to compare, so the address of the functions
    // object identifies the entry. inContext keeps such entries apart from those whose group has
    // died, since both have a null group.
    auto set = std::find_if(m_listSets.begin(), m_listSets.end(), [&](const SListSet &candidate) {
        return group ? candidate.inContext && candidate.group == group : !candidate.inContext && candidate.gl == &gl;
    });
    if (set == m_listSets.end()) {
        SListSet fresh;
        fresh.group = group;
        fresh.inContext = group != nullptr;
        fresh.gl = &gl;
        m_listSets.append(fresh);
        // Appending may move the array, so the iterator is taken afresh.
        set = m_listSets.end() - 1;
    }
    GLuint &list = set->lists[highDetail ? 1 : 0];
    if (list != 0)
        return list;
    list = gl.glGenLists(1);
    // The slot stays 0 after a failure, so the next draw tries again.
    if (list == 0)
        return 0;
    const SUnitSphereMesh &mesh = GetUnitSphereMesh(highDetail);
    gl.glNewList(list, kCompile);
    gl.glBegin(GL_TRIANGLES);
    for (const uint index : mesh.indices) {
        const float *vertex = mesh.vertices.constData() + kFloatsPerVertex * index;
        // The normal must be set before glVertex3f, which emits the vertex with the attributes
        // current at that moment.
        gl.glVertexAttrib3f(VertexAttribute_Normal, vertex[3], vertex[4], vertex[5]);
        gl.glVertex3f(vertex[0], vertex[1], vertex[2]);
    }
    gl.glEnd();
    gl.glEndList();
    return list;
}

void CSphereGlyphs::Draw(CSurfaceShaderProgram &program, const QVector<DVector3D> &centres, const float *values,
                         double radius, bool highDetail)
{
    IGLFunctions *gl = program.GLFunctions();
    if (centres.isEmpty() || !gl)
        return;
    // 4096 centres still take the list; 4097 go out as two batches, of 4096 and 1.
    if (centres.size() <= kBatchSpheres) {
        // Without display lists the batches draw the same spheres.
        if (const GLuint list = SphereList(*gl, highDetail)) {
            DrawListed(*gl, program, list, centres, values, radius);
            return;
        }
    }
    DrawBatched(*gl, program, centres, values, radius, highDetail);
}

void CSphereGlyphs::DrawListed(IGLFunctions &gl, CSurfaceShaderProgram &program, GLuint list,
                               const QVector<DVector3D> &centres, const float *values, double radius)
{
    const QMatrix4x4 saved = program.GetModelMatrix();
    const float savedValue = program.GetCurrentValue();
    const float scale = float(radius);
    for (int i = 0; i < centres.size(); ++i) {
        const DVector3D &centre = centres[i];
        // Each sphere starts from the saved matrix, so offsets do not add up. The scale is applied
        // to the mesh first and the translation after it: with radius 2 and centre (10, 0, 0), the
        // mesh point (1, 0, 0) lands on (12, 0, 0) before the saved matrix acts.
        QMatrix4x4 model = saved;
        model.translate(float(centre.x), float(centre.y), float(centre.z));
        model.scale(scale);
        program.SetModelMatrix(model);
        if (values)
            ListBuilding::SetValue(gl, program, values[i]);
        gl.glCallList(list);
    }
    program.SetModelMatrix(saved);
    if (!values)
        return;
    // An unknown value stays unknown rather than being sent as NaN.
    if (std::isnan(savedValue))
        program.ForgetCurrentValue();
    else
        ListBuilding::SetValue(gl, program, savedValue);
}

void CSphereGlyphs::PrepareIndices(bool highDetail, int spheres)
{
    const int detail = highDetail ? 1 : 0;
    // A longer run of the same detail already begins with the indices of a shorter one, so it
    // serves as it is.
    if (detail == m_indexDetail && spheres <= m_indexSpheres)
        return;
    const SUnitSphereMesh &mesh = GetUnitSphereMesh(highDetail);
    const int perSphere = mesh.indices.size();
    m_indices.resize(spheres * perSphere);
    quint32 *out = m_indices.data();
    for (int sphere = 0; sphere < spheres; ++sphere) {
        // Shifts the mesh indices to the sphere's own block of vertices: with 100 vertices a
        // sphere, index 5 of sphere 2 becomes 205.
        const quint32 offset = quint32(sphere * mesh.vertexCount);
        for (const uint index : mesh.indices)
            *out++ = index + offset;
    }
    m_indexDetail = detail;
    m_indexSpheres = spheres;
}

void CSphereGlyphs::DrawBatched(IGLFunctions &gl, CSurfaceShaderProgram &program, const QVector<DVector3D> &centres,
                                const float *values, double radius, bool highDetail)
{
    const SUnitSphereMesh &mesh = GetUnitSphereMesh(highDetail);
    const int vertexCount = mesh.vertexCount;
    const int indexCount = mesh.indices.size();
    const int total = centres.size();
    // No batch is larger than this, so the arrays are sized once here. They must not be resized
    // after the attribute pointers are set below, since a resize may move the memory those
    // pointers refer to.
    const int largest = std::min(total, kBatchSpheres);
    PrepareIndices(highDetail, largest);
    if (m_vertices.size() < largest * vertexCount * kFloatsPerVertex)
        m_vertices.resize(largest * vertexCount * kFloatsPerVertex);
    if (values && m_values.size() < largest * vertexCount)
        m_values.resize(largest * vertexCount);

    // Client arrays are read only while no buffer is bound.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glEnableVertexAttribArray(VertexAttribute_Position);
    gl.glVertexAttribPointer(VertexAttribute_Position, 3, GL_FLOAT, GL_FALSE, kVertexStride, m_vertices.constData());
    gl.glEnableVertexAttribArray(VertexAttribute_Normal);
    gl.glVertexAttribPointer(VertexAttribute_Normal, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                             m_vertices.constData() + 3);
    if (values) {
        gl.glEnableVertexAttribArray(VertexAttribute_Value);
        gl.glVertexAttribPointer(VertexAttribute_Value, 1, GL_FLOAT, GL_FALSE, GLsizei(sizeof(float)),
                                 m_values.constData());
    }

    const float scale = float(radius);
    const float *unit = mesh.vertices.constData();
    // Every batch refills the same arrays from the start, which works because glDrawElements has
    // read client memory by the time it returns. 5000 centres make batches of 4096 and 904.
    for (int first = 0; first < total; first += kBatchSpheres) {
        const int count = std::min(kBatchSpheres, total - first);
        float *out = m_vertices.data();
        for (int sphere = 0; sphere < count; ++sphere) {
            const DVector3D &centre = centres[first + sphere];
            const float cx = float(centre.x);
            const float cy = float(centre.y);
            const float cz = float(centre.z);
            const float *in = unit;
            for (int v = 0; v < vertexCount; ++v, in += kFloatsPerVertex, out += kFloatsPerVertex) {
                out[0] = scale * in[0] + cx;
                out[1] = scale * in[1] + cy;
                out[2] = scale * in[2] + cz;
                // Normals are copied unchanged: moving a sphere and scaling it evenly does not
                // turn them.
                out[3] = in[3];
                out[4] = in[4];
                out[5] = in[5];
            }
            // All vertices of a sphere carry its one value, so nothing is interpolated across it.
            if (values)
                std::fill_n(m_values.data() + sphere * vertexCount, vertexCount, values[first + sphere]);
        }
        gl.glDrawElements(GL_TRIANGLES, GLsizei(count * indexCount), GL_UNSIGNED_INT, m_indices.constData());
    }

    // Arrays left enabled would make later draws read this scratch memory.
    gl.glDisableVertexAttribArray(VertexAttribute_Position);
    gl.glDisableVertexAttribArray(VertexAttribute_Normal);
    if (values) {
        gl.glDisableVertexAttribArray(VertexAttribute_Value);
        // A drawn array leaves the attribute's current value undefined.
        program.ForgetCurrentValue();
    }
}

void DrawSphereGlyphs(const QVector<DVector3D> &centres, const float *values, double radius, bool highDetail)
{
    // The cast gives null for a missing program as well as for one of another type. The program is
    // not bound here; that is up to the caller.
    auto *program =
        qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
    if (program)
        CSphereGlyphs::Instance().Draw(*program, centres, values, radius, highDetail);
}
