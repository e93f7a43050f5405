/*
 * Keeps an OpenGL vertex array and its buffers alive, fills them and draws from them. GL calls go
 * through a function table that is either handed in or created on first use, and methods do
 * nothing useful until it reports ready. Two vectors indexed by slot run in parallel, one with
 * buffer names and one telling which were really generated; uploads extend them, drawing consults
 * them and deletion filters by them. The owner uploads data, sets the vertex or index counts
 * itself, then binds, draws and releases.
 */
#include "view/rawmodel.h"

#include "view/contextglfunctions.h"

#include <utility>

namespace
{
constexpr int kIndexSetCount = 3;
constexpr int kFirstAttributeSlot = 5;
// Stands in the slots below a made one; never drawn from.
constexpr GLuint kPlaceholderName = 1;
} // namespace

CRawModel::CRawModel(IGLFunctions *functions) : m_gl(functions) {}

CRawModel::~CRawModel()
{
    DeleteAll();
}

// m_gl may point at the object held by m_ownFunctions; moving the unique_ptr keeps that object's
// address, so the pointer stays valid. The source ends with a null m_gl, which makes its
// destructor return without deleting the names taken over here.
CRawModel::CRawModel(CRawModel &&other) noexcept
    : m_gl(std::exchange(other.m_gl, nullptr)), m_ownFunctions(std::move(other.m_ownFunctions)),
      m_vertexArray(std::exchange(other.m_vertexArray, 0)), m_vertexCount(std::exchange(other.m_vertexCount, 0)),
      m_hasGeometry(std::exchange(other.m_hasGeometry, false)),
      m_bufferNames(std::move(other.m_bufferNames)), m_buffersMade(std::move(other.m_buffersMade)),
      m_attributeIndices(std::move(other.m_attributeIndices))
{
    other.m_bufferNames.clear();
    other.m_buffersMade.clear();
    other.m_attributeIndices.clear();
}

CRawModel &CRawModel::operator=(CRawModel &&other) noexcept
{
    // A self-move would otherwise delete the model's own buffers.
    if (this == &other)
        return *this;
    // Must come before the members are replaced: the old names are deleted through the old
    // function table, which the assignment to m_ownFunctions may destroy.
    DeleteAll();
    m_gl = std::exchange(other.m_gl, nullptr);
    m_ownFunctions = std::move(other.m_ownFunctions);
    m_vertexArray = std::exchange(other.m_vertexArray, 0);
    m_vertexCount = std::exchange(other.m_vertexCount, 0);
    m_hasGeometry = std::exchange(other.m_hasGeometry, false);
    m_bufferNames = std::move(other.m_bufferNames);
    m_buffersMade = std::move(other.m_buffersMade);
    m_attributeIndices = std::move(other.m_attributeIndices);
    other.m_bufferNames.clear();
    other.m_buffersMade.clear();
    other.m_attributeIndices.clear();
    return *this;
}

void CRawModel::DeleteAll()
{
    // Without functions nothing was ever made.
    if (!m_gl)
        return;
    ReleaseBuffers();
    if (m_vertexArray != 0 && m_gl->IsReady())
        m_gl->glDeleteVertexArrays(1, &m_vertexArray);
    m_vertexArray = 0;
}

IGLFunctions *CRawModel::Functions()
{
    if (!m_gl) {
        auto functions = std::make_unique<CContextGLFunctions>();
        // Nothing is stored when this fails, so the next call tries again.
        if (!functions->Initialize())
            return nullptr;
        m_ownFunctions = std::move(functions);
        m_gl = m_ownFunctions.get();
    }
    return m_gl->IsReady() ? m_gl : nullptr;
}

bool CRawModel::NeedsCreate() const
{
    return m_vertexArray == 0;
}

bool CRawModel::CreateVertexArray()
{
    if (m_vertexArray != 0)
        return false;
    IGLFunctions *gl = Functions();
    if (!gl)
        return false;
    gl->glGenVertexArrays(1, &m_vertexArray);
    return m_vertexArray != 0;
}

void CRawModel::Bind()
{
    if (NeedsCreate())
        CreateVertexArray();
    IGLFunctions *gl = Functions();
    if (!gl)
        return;
    gl->glBindVertexArray(m_vertexArray);
    // Enabling is recorded in the bound vertex array, so it has to follow the bind. Uploads only
    // note the location; it is switched on here.
    for (const int index : qAsConst(m_attributeIndices))
        gl->glEnableVertexAttribArray(GLuint(index));
}

void CRawModel::Release()
{
    IGLFunctions *gl = Functions();
    if (!gl)
        return;
    // Has to run while the vertex array is still bound, since the enable flags belong to it.
    for (const int index : qAsConst(m_attributeIndices))
        gl->glDisableVertexAttribArray(GLuint(index));
    gl->glBindVertexArray(0);
}

GLuint CRawModel::GetBuffer(int slot)
{
    IGLFunctions *gl = Functions();
    if (!gl || slot < 0)
        return 0;
    if (slot < m_buffersMade.size() && m_buffersMade.at(slot))
        return slot < m_bufferNames.size() ? m_bufferNames.at(slot) : kPlaceholderName;
    GLuint name = 0;
    gl->glGenBuffers(1, &name);
    // On an empty model, a request for slot 7 grows both vectors to 8 entries, then overwrites
    // entry 7. Slots 0 to 6 keep the placeholder with a false flag, so a later request for slot 2
    // still generates its own buffer.
    while (m_bufferNames.size() < slot + 1)
        m_bufferNames.append(kPlaceholderName);
    while (m_buffersMade.size() < slot + 1)
        m_buffersMade.append(false);
    m_bufferNames[slot] = name;
    m_buffersMade[slot] = true;
    return name;
}

IGLFunctions *CRawModel::BindForUpload()
{
    if (NeedsCreate())
        CreateVertexArray();
    IGLFunctions *gl = Functions();
    if (gl)
        gl->glBindVertexArray(m_vertexArray);
    return gl;
}

void CRawModel::UploadAttribute(int location, int components, int stride, int count, const void *data, GLenum type,
                                GLenum usage)
{
    if (location < 0)
        return;
    IGLFunctions *gl = BindForUpload();
    if (!gl)
        return;
    gl->glBindBuffer(GL_ARRAY_BUFFER, GetBuffer(kFirstAttributeSlot + location));
    // The cast comes before the multiplication, so a stride of 24 with 100000000 vertices gives
    // 2400000000 bytes on a 64-bit build instead of overflowing int.
    gl->glBufferData(GL_ARRAY_BUFFER, qopengl_GLsizeiptr(stride) * count, data, usage);
    // Captures the buffer currently bound to GL_ARRAY_BUFFER, so it must precede the unbinding;
    // the null pointer means offset 0 in that buffer.
    gl->glVertexAttribPointer(GLuint(location), components, type, GL_FALSE, stride, nullptr);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindVertexArray(0);
    // Uploading a location again reuses its buffer and must not list it twice.
    if (!m_attributeIndices.contains(location))
        m_attributeIndices.append(location);
}

void CRawModel::UploadIndices(const QVector<quint32> &indices, int set)
{
    if (set < 0 || set >= kIndexSetCount)
        return;
    IGLFunctions *gl = BindForUpload();
    if (!gl)
        return;
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GetBuffer(set));
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, qopengl_GLsizeiptr(sizeof(quint32)) * indices.size(),
                     indices.constData(), GL_STATIC_DRAW);
    // The element binding stays recorded in the vertex array.
    gl->glBindVertexArray(0);
}

void CRawModel::BindIndexSet(int set)
{
    IGLFunctions *gl = Functions();
    if (gl && set >= 0 && set < m_buffersMade.size() && m_buffersMade.at(set))
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_bufferNames.at(set));
}

void CRawModel::ReleaseBuffers()
{
    IGLFunctions *gl = Functions();
    QVector<GLuint> made;
    // The flags decide, not the names: a placeholder could equal the name of a buffer belonging to
    // someone else.
    for (int slot = 0; slot < m_buffersMade.size(); ++slot)
        if (m_buffersMade.at(slot))
            made.append(m_bufferNames.at(slot));
    if (gl && !made.isEmpty())
        gl->glDeleteBuffers(GLsizei(made.size()), made.constData());
    m_bufferNames.clear();
    m_buffersMade.clear();
    m_attributeIndices.clear();
    m_vertexCount = 0;
}

void CRawModel::DrawArrays(GLenum mode)
{
    if (IGLFunctions *gl = Functions())
        gl->glDrawArrays(mode, 0, m_vertexCount);
}

void CSurfaceRawModel::SetIndexCount(int set, int count)
{
    if (set >= 0 && set < kIndexSetCount)
        m_indexCounts[set] = count;
}

int CSurfaceRawModel::GetIndexCount(int set) const
{
    return set >= 0 && set < kIndexSetCount ? m_indexCounts[set] : 0;
}

void CSurfaceRawModel::DrawSet(int set, GLenum mode)
{
    IGLFunctions *gl = Functions();
    if (!gl || set < 0 || set >= kIndexSetCount)
        return;
    // Without an element buffer the driver would read the indices from
    // client memory at address 0.
    if (set >= GetBuffersMade().size() || !GetBuffersMade().at(set))
        return;
    // The vertex array remembers only one element buffer, that of the last upload or bind, so the
    // wanted set is bound again before each draw.
    BindIndexSet(set);
    gl->glDrawElements(mode, m_indexCounts[set], GL_UNSIGNED_INT, nullptr);
}

void CSurfaceRawModel::DrawElements(GLenum mode)
{
    DrawSet(0, mode);
}

void CSurfaceRawModel::DrawPoints(int set)
{
    DrawSet(set, GL_POINTS);
}

void CSurfaceRawModel::DrawTriangles()
{
    DrawSet(1, GL_TRIANGLES);
}

void CSurfaceRawModel::DrawLineStrips()
{
    DrawSet(2, GL_LINE_STRIP);
}
