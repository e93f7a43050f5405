#include "drawables/drawable.h"

#include "core/services/preferences.h"

#include <QAtomicInteger>

#include <cfloat>

namespace
{
QAtomicInteger<qint64> s_lastDrawableId(0);

struct SDisplayFlags
{
    bool outlines;
    bool wireframe;
    bool shaded;
    bool contours;
    bool vectors;
    bool nodes;
};

// By display type, 0 to 6; anything else draws nothing.
SDisplayFlags FlagsOfDisplayType(int type)
{
    switch (type) {
    case DisplayType_Outline:
        return {true, false, false, false, false, false};
    case DisplayType_Wireframe:
        return {false, true, false, false, false, false};
    case DisplayType_Shaded:
        return {false, false, true, false, false, false};
    case DisplayType_ShadedWireframe:
        return {false, true, true, false, false, false};
    case DisplayType_Contour:
        return {false, false, false, true, false, false};
    case DisplayType_Node:
        return {false, false, false, false, false, true};
    case DisplayType_Vector:
        return {false, false, false, false, true, false};
    default:
        return {false, false, false, false, false, false};
    }
}

QPair<double, double> EffectiveRange(const SColormap &colormap)
{
    if (colormap.bindToLocal && colormap.localMinimum != DBL_MAX)
        return qMakePair(colormap.localMinimum, colormap.localMaximum);
    return qMakePair(colormap.minimum, colormap.maximum);
}
} // namespace

CDrawable::CDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId, int programId)
    : m_minValue(DBL_MAX), m_maxValue(-DBL_MAX), m_simulationId(simulationId), m_viewerId(viewerId),
      m_itemId(itemId), m_id(s_lastDrawableId.fetchAndAddOrdered(1) + 1),
      m_displayTypes({DisplayType_Outline, DisplayType_Shaded, DisplayType_Wireframe, DisplayType_ShadedWireframe,
                      DisplayType_Node}),
      m_shadeColor(Qt::gray), m_wireframeColor(Qt::green),
      m_lineThickness(double(float(CPreferences::Instance()->GetLineThickness()))), m_programId(programId)
{
    setAutoDelete(false);
    m_savedContourCount = m_contourCount;
    m_annotation.SetDrawableId(m_id);
}

CDrawable::~CDrawable() = default;

void CDrawable::AllowValueDisplayTypes()
{
    for (int type : {int(DisplayType_Contour), int(DisplayType_Vector)}) {
        if (!m_displayTypes.contains(type))
            m_displayTypes.append(type);
    }
}

void CDrawable::SetId(qint64 id)
{
    m_id = id;
    m_annotation.SetDrawableId(id);
}

void CDrawable::SetDisplayOnNodes(bool value)
{
    if (value != m_displayOnNodes)
        InvalidateAll();
    m_displayOnNodes = value;
}

void CDrawable::SetDisplayType(int type)
{
    if (!m_displayTypes.contains(type) || type == m_displayType)
        return;
    if (type == DisplayType_Contour && m_scalarVariableId == -1)
        return;
    if (type == DisplayType_Vector && m_vectorVariableId == -1)
        return;
    ApplyDisplayType(type);
    InvalidateAll();
}

void CDrawable::ApplyDisplayType(int type)
{
    const SDisplayFlags flags = FlagsOfDisplayType(type);
    m_drawOutlines = flags.outlines;
    m_drawWireframe = flags.wireframe;
    m_drawShaded = flags.shaded;
    m_drawContours = flags.contours;
    m_drawVectors = flags.vectors;
    m_drawNodes = flags.nodes;
    m_displayType = type;
}

int CDrawable::GetLineDisplayType() const
{
    if (m_displayType == DisplayType_Shaded || m_displayType == DisplayType_ShadedWireframe)
        return DisplayType_Wireframe;
    return m_displayType;
}

void CDrawable::SetShowHoles(bool value)
{
    if (value != m_showHoles)
        InvalidateAll();
    m_showHoles = value;
}

bool CDrawable::IsContoursShown() const
{
    return m_scalarVariableId != -1 && (m_drawContours || m_displayType == DisplayType_Contour);
}

bool CDrawable::IsVectorsShown() const
{
    return m_vectorVariableId != -1 && (m_drawVectors || m_displayType == DisplayType_Vector);
}

void CDrawable::SetContourCount(qint64 count)
{
    if (count != m_contourCount)
        InvalidateContours();
    m_contourCount = count;
}

void CDrawable::SetPreviewTransform(const STransform &transform)
{
    m_previewTransform.matrix = transform.matrix;
    m_previewTransform.UpdateDerived();
    m_previewTransform.isIdentity = transform.matrix.IsIdentity();
}

bool CDrawable::IsScalarColored() const
{
    return m_scalarVariableId != -1 && !m_geometricColor;
}

void CDrawable::SetColormap(const SColormap &colormap)
{
    m_colormap.index = colormap.index;
    m_colormap.SetRange(EffectiveRange(colormap));
    InvalidateContours();
}

void CDrawable::SetColormapRange(const QPair<double, double> &range)
{
    m_colormap.SetRange(range);
    InvalidateContours();
}

QPair<double, double> CDrawable::GetEffectiveColormapRange() const
{
    return EffectiveRange(m_colormap);
}

void CDrawable::SaveColormap()
{
    m_savedColormap = m_colormap;
    m_savedContourCount = m_contourCount;
}

void CDrawable::RestoreColormap()
{
    m_colormap = m_savedColormap;
    m_contourCount = m_savedContourCount;
    InvalidateContours();
}

void CDrawable::SetColormapBindToLocal(bool bind)
{
    m_colormap.bindToLocal = bind;
    InvalidateContours();
}

void CDrawable::SetScalarVariableId(qint64 variableId)
{
    if (variableId != m_scalarVariableId) {
        InvalidateValues();
        InvalidateContours();
    }
    m_scalarVariableId = variableId;
    m_geometricColor = false;
}

qint64 CDrawable::GetColoringVariable() const
{
    if (m_geometricColor && !IsContoursShown())
        return -1;
    return m_scalarVariableId;
}

void CDrawable::SetVectorVariableId(qint64 variableId)
{
    if (variableId != m_vectorVariableId)
        InvalidateVectors();
    m_vectorVariableId = variableId;
    if (variableId != -1)
        SetDisplayType(DisplayType_Vector);
    else if (m_displayType == DisplayType_Vector)
        SetDisplayType(DisplayType_Shaded);
}

void CDrawable::SetThresholdVariableId(qint64 variableId)
{
    if (variableId != m_thresholdVariableId)
        InvalidateThreshold();
    m_thresholdVariableId = variableId;
}

void CDrawable::InvalidateAll()
{
    InvalidateGeometry();
    InvalidateValues();
    InvalidateThreshold();
    InvalidateVectors();
    InvalidateContours();
}

int CDrawable::GetShaderProgramId() const
{
    // The vector program.
    return IsVectorsShown() ? 1 : m_programId;
}
