#pragma once
// Vertex arrays of the drawables: one vertex-array object with a buffer per
// vertex attribute and up to three index sets.

#include <QVector>
#include <qopengl.h>

#include <memory>

class CContextGLFunctions;
class IGLFunctions;

// One vertex-array object and its buffers. Buffer slots 0 to 2 hold the
// index sets (0 general elements and points, 1 triangles, 2 line strips);
// the attribute at location i uses slot 5 + i. Every call needs the view's
// context current; the owner binds it with a program bound before drawing
// and releases it after.
class CRawModel
{
public:
    // Calls go to functions (not owned) when given, else to the functions
    // of the context current at the first call.
    explicit CRawModel(IGLFunctions *functions = nullptr);
    // Deletes the buffers and the vertex array.
    virtual ~CRawModel();

    // The buffer names are the model's own: two models must not delete the
    // same buffers, so a model moves but never copies.
    CRawModel(const CRawModel &) = delete;
    CRawModel &operator=(const CRawModel &) = delete;
    CRawModel(CRawModel &&other) noexcept;
    CRawModel &operator=(CRawModel &&other) noexcept;

    // Makes the vertex array when needed, binds it and enables every
    // attribute that has a buffer.
    virtual void Bind();
    // True when there is no vertex array yet.
    virtual bool NeedsCreate() const;
    // Makes the vertex array; false when one exists already.
    virtual bool CreateVertexArray();
    // Disables the attributes and unbinds the vertex array.
    virtual void Release();

    // The name of the buffer of slot, made on first request. Slots below it
    // that have no buffer yet hold a placeholder.
    GLuint GetBuffer(int slot);
    // Uploads count vertices of stride bytes each from data into the buffer
    // of location and points the attribute at it (components of type, not
    // normalized). A negative location does nothing.
    void UploadAttribute(int location, int components, int stride, int count, const void *data, GLenum type,
                         GLenum usage);
    // Uploads the 32-bit indices of set (0 to 2; others do nothing).
    void UploadIndices(const QVector<quint32> &indices, int set);
    // Binds the element buffer of set when it has one.
    void BindIndexSet(int set);
    // Deletes every buffer made and forgets the slots and the vertex count.
    void ReleaseBuffers();

    // Whether the last upload had vertices to draw.
    void SetHasGeometry(bool value) { m_hasGeometry = value; }
    bool HasGeometry() const { return m_hasGeometry; }

    int GetVertexCount() const { return m_vertexCount; }
    void SetVertexCount(int count) { m_vertexCount = count; }
    // Draws vertices 0 .. vertex count - 1.
    void DrawArrays(GLenum mode);

    GLuint GetVertexArray() const { return m_vertexArray; }
    const QVector<GLuint> &GetBufferNames() const { return m_bufferNames; }
    const QVector<bool> &GetBuffersMade() const { return m_buffersMade; }
    const QVector<int> &GetAttributeIndices() const { return m_attributeIndices; }

protected:
    // The functions, set up on first use; null while no context backs them.
    IGLFunctions *Functions();

private:
    // Makes the vertex array when needed and binds it; the functions, or
    // null when no context backs them.
    IGLFunctions *BindForUpload();
    void DeleteAll();

    IGLFunctions *m_gl = nullptr;
    std::unique_ptr<CContextGLFunctions> m_ownFunctions;
    GLuint m_vertexArray = 0;
    int m_vertexCount = 0;
    bool m_hasGeometry = false;
    QVector<GLuint> m_bufferNames;
    QVector<bool> m_buffersMade;
    QVector<int> m_attributeIndices;
};

// A raw model that also knows how many indices each set holds, and draws
// them.
class CSurfaceRawModel : public CRawModel
{
public:
    using CRawModel::CRawModel;

    // The counts are set by the owner after uploading each set.
    void SetIndexCount(int set, int count);
    int GetIndexCount(int set) const;

    // Set 0 with mode.
    void DrawElements(GLenum mode);
    // Set 0 or 2 as points.
    void DrawPoints(int set);
    // Set 1 as triangles.
    void DrawTriangles();
    // Set 2 as one line strip.
    void DrawLineStrips();

private:
    void DrawSet(int set, GLenum mode);

    // Counts of index sets 0, 1 and 2.
    int m_indexCounts[3] = {0, 0, 0};
};
