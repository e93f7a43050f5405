#pragma once
// CISOSurface: the drawable of the surface on which one variable takes one
// value over the subject items of its owner.

#include "drawables/surfacelikedrawable.h"

class IDrawableSubjects;

class CISOSurface : public CSurfaceLikeDrawable
{
public:
    CISOSurface(qint64 simulationId, qint64 viewerId, qint64 itemId);

    // The owner's subject items (not owned); null while there is none.
    void SetSubjects(const IDrawableSubjects *subjects) { m_subjects = subjects; }
    const IDrawableSubjects *GetSubjects() const { return m_subjects; }
    // The variable the surface is cut on (-1 none); its location is where
    // the hole mask is looked up.
    void SetIsoVariableId(qint64 variableId) { m_isoVariableId = variableId; }
    qint64 GetIsoVariable() const { return m_isoVariableId; }

    // Uniforms of the program; thresholds and holes asked on every subject
    // item.
    void ApplyUniforms();

    // Display lists. The contour lines take the line width current when
    // the list is replayed; each arrow carries its own normal.
    void BuildNodeList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildContourList();
    void BuildVectorList();

private:
    const IDrawableSubjects *m_subjects = nullptr;
    qint64 m_isoVariableId = -1;
};
