/*
 * Draws a single segment from vertex buffers and offers it for picking. Changing an end only marks
 * the geometry stale; Prepare then rebuilds the matrix, bounds and pick data, and Draw uploads the
 * ends. Draw alone sets the up-to-date flag, so Prepare has to run before it: once Draw has set
 * the flag, Prepare returns early and would keep old bounds and pick data.
 */
#include "drawables/linedrawable.h"

#include "drawables/listbuilding.h"
#include "drawables/pointgeometry.h"
#include "view/shaderprogram.h"

#include <cfloat>

// Both arrays get two elements here and keep that size, which the fixed vertex count of 2 in Draw
// relies on.
CLineDrawable::CLineDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface), m_points(2), m_values(2, 0.0f)
{
    SetPoint(0, DVector3D(0.0, 0.0, 0.0));
    SetPoint(1, DVector3D(0.0, 1.0, 0.0));
}

CLineDrawable::~CLineDrawable() = default;

void CLineDrawable::SetPoint(qint64 index, const DVector3D &point)
{
    if (index < 0 || index >= m_points.size())
        return;
    m_points[int(index)] = point;
    InvalidateGeometry();
}

bool CLineDrawable::IsDirty() const
{
    return IsModelMissing() || !m_geometryUpToDate;
}

void CLineDrawable::Prepare()
{
    // A model without a vertex array has nothing uploaded, so everything is marked stale even if
    // the ends did not change.
    if (IsModelMissing())
        InvalidateAll();
    if (m_geometryUpToDate)
        return;
    m_itemMatrix = GetItemTransform().qMatrix;
    // The box starts inside out, so the first point sets both corners. The default ends give (0,
    // 0, 0) to (0, 1, 0).
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const DVector3D &point : qAsConst(m_points))
        ExtendBounds(point);
    SGLPickNode *tree = GetPickTree();
    // Emptied first, or every rebuild would add to the previous pick data.
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
    for (const DVector3D &point : qAsConst(m_points))
        AddPickVertex(point, IVector3D(1, 1, 1), GL_LINES, STransform(), false);
}

void CLineDrawable::Draw(bool overlay)
{
    Q_UNUSED(overlay)
    if (!PointGeometry::SetUpProgram(*this))
        return;
    // Created at the first draw rather than in the constructor, because it needs the OpenGL
    // functions.
    if (!m_model)
        m_model = std::make_unique<CSurfaceRawModel>(GLFunctions());
    if (m_model->NeedsCreate())
        m_model->CreateVertexArray();
    if (!m_geometryUpToDate) {
        m_model->SetHasGeometry(true);
        if (!m_points.isEmpty())
            m_model->UploadAttribute(VertexAttribute_Position, 3, int(sizeof(DVector3D)), m_points.size(),
                                     m_points.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
        if (!m_values.isEmpty())
            m_model->UploadAttribute(VertexAttribute_IsOutline, 1, int(sizeof(float)), m_values.size(),
                                     m_values.constData(), GL_FLOAT, GL_STATIC_DRAW);
        m_model->SetVertexCount(2);
        // Set only after the uploads, so a draw that returned early leaves the drawable dirty.
        m_geometryUpToDate = true;
    }
    if (m_model->HasGeometry()) {
        m_model->Bind();
        m_model->DrawArrays(GL_LINES);
        m_model->Release();
    }
}

void CLineDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // Asks for the item transform afresh instead of using m_itemMatrix, so the result does not
    // depend on an earlier Prepare.
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, m_points.constData(), m_points.size(), min,
                                   max);
}

void CLineDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                  double &value, QString &valueText)
{
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
}
