/*
 * Draws a single marker point or a whole cloud of points, and builds the unit-sphere meshes. For
 * the cloud, a setter invalidates, Prepare rebuilds bounds, zero values and picking, and Draw then
 * fills a display list or buffers, or draws spheres. Prepare leaves m_geometryUpToDate false on
 * purpose: Draw sets it once the drawing side has caught up, so Prepare has to run before Draw
 * after a change. The single point instead fills its bounds and pick tree as soon as it is placed,
 * and keeps a changed flag of its own for the upload.
 */
#include "drawables/pointdrawable.h"

#include "core/services/preferences.h"
#include "drawables/drawableuniforms.h"
#include "drawables/pointgeometry.h"
#include "drawables/sphereglyphs.h"
#include "view/glfunctions.h"
#include "view/shaderprogram.h"

#include <QtMath>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The pick value of a point without one.
constexpr double kPointNoPickValue = 999999.0;
// The sphere radius on screen, as a fraction of half the view's width.
constexpr double kPointSphereRadius = 0.015;
// Whole points are uploaded straight from DVector3D storage, so the step from one to the next is
// the size of the struct.
constexpr int kPointDrawableStride = int(sizeof(DVector3D));

// Lays out latitudes + 1 rings from pole to pole along y and joins neighbouring rings with two
// triangles per cell. vertexCount is set last and doubles as the sign that the mesh is built.
void BuildSphere(SUnitSphereMesh &mesh, int latitudes, int longitudes)
{
    // Each ring repeats its first meridian as an extra last column, so the index loop needs no
    // wrap-around. With 6 x 12 intervals that is 7 * 13 = 91 vertices, 546 floats and 432 indices.
    const int columns = longitudes + 1;
    mesh.vertices.reserve((latitudes + 1) * columns * 6);
    for (int r = 0; r <= latitudes; ++r) {
        // Runs from -pi/2 at r = 0 to pi/2 at r = latitudes; the conversion to double keeps r /
        // latitudes from being an integer division.
        const double phi = (double(r) / latitudes - 0.5) * M_PI;
        for (int c = 0; c <= longitudes; ++c) {
            const double lambda = c * 2.0 * M_PI / longitudes;
            const float xyz[3] = {float(std::cos(lambda) * std::cos(phi)), float(std::sin(phi)),
                                  float(std::sin(lambda) * std::cos(phi))};
            // Position and normal coincide on the unit sphere.
            for (int twice = 0; twice < 2; ++twice)
                mesh.vertices << xyz[0] << xyz[1] << xyz[2];
        }
    }
    mesh.indices.reserve(6 * latitudes * longitudes);
    for (int b = 0; b < latitudes; ++b) {
        // For 12 longitudes, b = 1 and c = 1 give row = 13 and next = 26, hence the triangles 13,
        // 26, 27 and 13, 27, 14. In the two bands that touch a pole one triangle of each pair
        // collapses, since a pole ring is a single place.
        const uint row = uint(b * columns);
        const uint next = uint((b + 1) * columns);
        for (int c = 1; c <= longitudes; ++c) {
            const uint left = uint(c - 1);
            const uint right = uint(c);
            mesh.indices << row + left << next + left << next + right;
            mesh.indices << row + left << next + right << row + right;
        }
    }
    mesh.vertexCount = (latitudes + 1) * columns;
}
} // namespace

const SUnitSphereMesh &GetUnitSphereMesh(bool fine)
{
    static SUnitSphereMesh fineMesh;
    static SUnitSphereMesh coarseMesh;
    SUnitSphereMesh &mesh = fine ? fineMesh : coarseMesh;
    // A zero count means not built yet. The meshes are static, so the returned reference stays
    // valid and later calls reuse the same arrays.
    if (mesh.vertexCount == 0)
        BuildSphere(mesh, fine ? 16 : 6, fine ? 24 : 12);
    return mesh;
}

CPointDrawable::CPointDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    // Placing the point at once gives the bounds and the pick tree contents before any owner calls
    // SetPoint.
    SetPoint(DVector3D(0.0, 0.0, 0.0));
}

CPointDrawable::~CPointDrawable() = default;

// Picking is refreshed here and not in a later stage, with a default transform. Only the GPU copy
// is put off: m_pointChanged makes the next buffered Draw upload again.
void CPointDrawable::SetPoint(const DVector3D &point)
{
    m_point = point;
    m_pointChanged = true;
    const DVector3D margin(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
    m_boundsMin = point - margin;
    m_boundsMax = point + margin;
    SGLPickNode *tree = GetPickTree();
    // Emptied first, or the point's former position would stay pickable beside the new one.
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    AddPickPoint(point, IVector3D(1, 1, 1), STransform(), kPointNoPickValue, false);
}

// Clears both reasons for uploading, the moved point and the stale geometry, so Draw skips the
// upload until one of them returns.
void CPointDrawable::UploadPoint()
{
    if (!m_model)
        m_model = std::make_unique<CRawModel>(GLFunctions());
    const DVector3D normal(0.0, 0.0, 1.0);
    m_model->UploadAttribute(VertexAttribute_Position, 3, kPointDrawableStride, 1, &m_point, ListBuilding::kDoubleType,
                             GL_STATIC_DRAW);
    m_model->UploadAttribute(VertexAttribute_Normal, 3, kPointDrawableStride, 1, &normal, ListBuilding::kDoubleType,
                             GL_STATIC_DRAW);
    m_model->SetVertexCount(1);
    m_model->SetHasGeometry(true);
    m_pointChanged = false;
    m_geometryUpToDate = true;
}

void CPointDrawable::Draw(bool overlay)
{
    Q_UNUSED(overlay)
    IGLFunctions *gl = GLFunctions();
    // SetUpProgram also applies the uniforms and the wireframe colour, so it has to succeed before
    // anything is emitted.
    if (!gl || !PointGeometry::SetUpProgram(*this))
        return;
    const CPreferences *preferences = CPreferences::Instance();
    // Only the unset marker takes the preference; 0 is a size of its own.
    const double size = m_pointSize == -1.0 ? double(preferences->GetPointSize()) : m_pointSize;
    gl->glPointSize(float(size * preferences->GetRenderScale()));
    // A marker shows through whatever lies in front of it.
    gl->glDisable(GL_DEPTH_TEST);
    if (preferences->GetUseDisplayLists()) {
        gl->glBegin(GL_POINTS);
        EmitVertex(m_point);
        gl->glEnd();
    } else {
        if (!m_model)
            m_model = std::make_unique<CRawModel>(GLFunctions());
        if (m_model->NeedsCreate())
            m_model->CreateVertexArray();
        // Two separate triggers: SetPoint raises m_pointChanged without touching
        // m_geometryUpToDate, while a general invalidation clears only the latter.
        if (m_pointChanged || !m_geometryUpToDate)
            UploadPoint();
        if (m_model->HasGeometry()) {
            m_model->Bind();
            m_model->DrawArrays(GL_POINTS);
            m_model->Release();
        }
    }
    // Turned on whatever it was before, so drawing after this marker is depth tested again.
    gl->glEnable(GL_DEPTH_TEST);
}

void CPointDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    // The item transform acts on the point first and the view second; swapping the factors would
    // project a different place.
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, &m_point, 1, min, max);
}

void CPointDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName,
                                   double &value, QString &valueText)
{
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
    // Overwrites whatever position the picked primitive gave, so the legend shows the stored point
    // in full precision even for an item of an unknown kind.
    point = m_point;
}

CPointCloudDrawable::CPointCloudDrawable(const QVector<DVector3D> &points, qint64 simulationId, qint64 viewerId,
                                         qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface), m_points(points)
{
    InvalidateAll();
}

CPointCloudDrawable::CPointCloudDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CPointCloudDrawable(QVector<DVector3D>(), simulationId, viewerId, itemId)
{
}

CPointCloudDrawable::~CPointCloudDrawable() = default;

void CPointCloudDrawable::SetPoints(const QVector<DVector3D> &points)
{
    // Equal data pointers mean both vectors already share one buffer, as when GetPoints() is
    // passed back. The copy is then skipped, but the invalidation below still happens.
    if (points.constData() != m_points.constData())
        m_points = points;
    InvalidateAll();
}

void CPointCloudDrawable::SetMaskedPoints(const QVector<DVector3D> &points, const QByteArray &mask)
{
    // A short mask is read only as far as it goes.
    const int n = std::min(points.size(), mask.size());
    // Counting first lets the array take its final size in one step. Five points with the mask 1,
    // 0, 1 give n = 3 and kept = 2: points 0 and 2 stay, in order, and points 3 and 4 are dropped.
    const int kept = int(std::count_if(mask.constBegin(), mask.constBegin() + n, [](char b) { return b != 0; }));
    m_points.resize(kept);
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (mask[i] != 0)
            m_points[next++] = points[i];
    }
    InvalidateAll();
}

void CPointCloudDrawable::SetDrawSpheres(bool draw)
{
    // Spheres leave no list or buffer behind for the points to reuse.
    if (draw != m_drawSpheres)
        InvalidateGeometry();
    m_drawSpheres = draw;
}

bool CPointCloudDrawable::IsModelMissing() const
{
    // Only the buffer road keeps a vertex array; asking for one on the other
    // roads would rebuild lists and picking at every paint.
    const bool buffers = !m_drawSpheres && !CPreferences::Instance()->GetUseDisplayLists();
    // A model that was never made counts as missing as well, so the cloud is dirty before its
    // first buffered draw.
    return buffers && (!m_model || m_model->NeedsCreate());
}

bool CPointCloudDrawable::IsDirty() const
{
    return !m_geometryUpToDate || IsModelMissing();
}

void CPointCloudDrawable::Prepare()
{
    // A new vertex array holds no data, so the geometry must go stale here for DrawPoints to
    // upload the points again.
    if (IsModelMissing())
        InvalidateAll();
    if (m_geometryUpToDate)
        return;
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    // Inverted limits, so that the first point replaces both corners.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // DrawPoints uploads these as the outline attribute, one per vertex, so their number has to
    // match the points.
    m_values.fill(0.0f, m_points.size());
    for (const DVector3D &point : qAsConst(m_points))
        ExtendBounds(point);
    // The box is gathered in item coordinates and only now moved to world coordinates; the pick
    // vertices below take the same transform one by one.
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
    for (int i = 0; i < m_points.size(); ++i)
        AddPickVertex(m_points[i], IVector3D(i, 0, 0), GL_POINTS, transform, false);
}

void CPointCloudDrawable::Draw(bool overlay)
{
    Q_UNUSED(overlay)
    CSurfaceShaderProgram *program = PointGeometry::SetUpProgram(*this);
    if (!program)
        return;
    if (m_drawSpheres) {
        DrawSpheres(*program);
        return;
    }
    // Plain points are unlit; this follows SetUpProgram so that it overrides the uniforms applied
    // there.
    program->SetEnableLight(0.0f);
    IGLFunctions *gl = GLFunctions();
    if (!gl)
        return;
    const CPreferences *preferences = CPreferences::Instance();
    // At 0 or below no size is sent from here and the one already in force stays. The single point
    // differs: there 0 counts as a size.
    if (m_pointSize > 0.0)
        gl->glPointSize(float(m_pointSize * preferences->GetRenderScale()));
    if (!preferences->GetUseDisplayLists()) {
        DrawPoints();
        return;
    }
    // Old lists are released before the rebuild. An empty cloud builds none, yet is marked up to
    // date, so the missing list is skipped below and not retried at each paint.
    if (!m_geometryUpToDate) {
        ++m_stateVersion;
        ReleaseLists();
        if (!m_points.isEmpty())
            BuildPointList();
        m_geometryUpToDate = true;
    }
    const quint32 list = GetDisplayList(DisplayList_Nodes);
    if (list != kNoList)
        gl->glCallList(list);
}

void CPointCloudDrawable::DrawPoints()
{
    if (!m_model)
        m_model = std::make_unique<CSurfaceRawModel>(GLFunctions());
    if (m_model->NeedsCreate())
        m_model->CreateVertexArray();
    if (!m_geometryUpToDate) {
        const bool hasPoints = !m_points.isEmpty();
        // Also set for an empty cloud, so a model filled earlier stops drawing its old points.
        m_model->SetHasGeometry(hasPoints);
        if (hasPoints) {
            m_model->UploadAttribute(VertexAttribute_Position, 3, kPointDrawableStride, m_points.size(),
                                     m_points.constData(), ListBuilding::kDoubleType, GL_STATIC_DRAW);
            if (!m_values.isEmpty())
                m_model->UploadAttribute(VertexAttribute_IsOutline, 1, int(sizeof(float)), m_values.size(),
                                         m_values.constData(), GL_FLOAT, GL_STATIC_DRAW);
            m_model->SetVertexCount(m_points.size());
        }
        m_geometryUpToDate = true;
    }
    if (m_model->HasGeometry()) {
        m_model->Bind();
        m_model->DrawArrays(GL_POINTS);
        m_model->Release();
    }
}

// Marks the geometry up to date although nothing was uploaded; otherwise IsDirty would stay true
// and Prepare would redo picking for every paint.
void CPointCloudDrawable::DrawSpheres(CSurfaceShaderProgram &program)
{
    program.SetEnableLight(2.0f);
    program.SetColorMap(false, 0.0, 0.0);
    // Sized against the projection so the spheres keep their size on the
    // screen while zooming.
    const double p00 = std::abs(double(program.GetProjectionMatrix()(0, 0)));
    // Scaling by the projection's x factor cancels this division. With p00 = 0.5 and a scale of 1
    // the radius is 0.03, which projects back to 0.015. A factor of nearly 0 would blow the radius
    // up, so it is left out.
    const double radius = p00 <= 1e-12 ? kPointSphereRadius * m_sphereScale : kPointSphereRadius * m_sphereScale / p00;
    DrawSphereGlyphs(m_points, nullptr, radius, true);
    // Nothing stays on the GPU: the geometry is as drawn.
    m_geometryUpToDate = true;
}

void CPointCloudDrawable::BuildPointList(qint64 batchLimit)
{
    IGLFunctions *gl = ListBuilding::OpenList(GLFunctions(), DrawableUniforms::FindProgram(*this),
                                              [this](quint32 list) { SetDisplayList(DisplayList_Nodes, list); });
    if (!gl)
        return;
    // Recorded inside the list, it stands in for the zero values that the buffer road uploads per
    // vertex.
    ListBuilding::SetOutlineFlag(*gl, 0.0f);
    ListBuilding::EmitBatches(
        *gl, GL_POINTS, m_points.size(), [this](qint64 i) { EmitVertex(m_points[int(i)]); }, batchLimit);
    gl->glEndList();
}

void CPointCloudDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    PointGeometry::ExtendProjected(view * GetItemTransform().qMatrix, m_points.constData(), m_points.size(), min,
                                   max);
}

void CPointCloudDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                        QString &variableName, double &value, QString &valueText)
{
    // Unlike the single point, the position comes from the picked primitive, and point keeps the
    // caller's value when the item is of no known kind.
    PointGeometry::DescribeFirstPoint(item, point, ijk, variableName, value, valueText);
}
