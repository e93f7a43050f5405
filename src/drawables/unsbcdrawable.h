#pragma once
// CUnsBCDrawable: the drawable of the faces of one boundary condition of an
// unstructured block.

#include "drawables/surfacelikedrawable.h"

#include <QString>

class CSurfaceRawModel;

class CUnsBCDrawable : public CSurfaceLikeDrawable
{
public:
    CUnsBCDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId);

    void SetBCName(const QString &name) { m_bcName = name; }
    const QString &GetBCName() const { return m_bcName; }

    // Uniforms of the program; thresholds asked on the item.
    void ApplyUniforms();

    // Display lists: nodes at the wireframe vertices, outline and wireframe
    // lines with their outline flags, shaded triangles, arrows with their own
    // normals (none while an arrow array is shorter than the positions).
    void BuildNodeList();
    void BuildOutlineList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildVectorList();
    // Buffers: positions, normals, outline flags and the three index sets
    // into model; marks the geometry stage up to date.
    void UploadGeometry(CSurfaceRawModel &model);

private:
    QString m_bcName;
};
