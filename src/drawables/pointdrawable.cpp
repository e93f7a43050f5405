#include "drawables/pointdrawable.h"

#include "drawables/listbuilding.h"
#include "view/shaderprogram.h"

#include <QtMath>

#include <algorithm>
#include <cfloat>

namespace
{
// The pick value of a point without one.
constexpr double kNoPickValue = 999999.0;

void BuildSphere(SUnitSphereMesh &mesh, int latitudes, int longitudes)
{
    const int columns = longitudes + 1;
    mesh.vertices.reserve((latitudes + 1) * columns * 6);
    for (int r = 0; r <= latitudes; ++r) {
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
    if (mesh.vertexCount == 0)
        BuildSphere(mesh, fine ? 16 : 6, fine ? 24 : 12);
    return mesh;
}

CPointDrawable::CPointDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

CPointDrawable::~CPointDrawable() = default;

void CPointDrawable::SetPoint(const DVector3D &point)
{
    m_point = point;
    m_pointChanged = true;
    const DVector3D margin(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
    m_boundsMin = point - margin;
    m_boundsMax = point + margin;
    SGLPickNode *tree = GetPickTree();
    tree->Clear();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    AddPickPoint(point, IVector3D(1, 1, 1), STransform(), kNoPickValue, false);
}

void CPointDrawable::UploadPoint()
{
    if (!m_model)
        m_model = std::make_unique<CRawModel>(GLFunctions());
    const DVector3D normal(0.0, 0.0, 1.0);
    const int stride = int(sizeof(DVector3D));
    m_model->UploadAttribute(VertexAttribute_Position, 3, stride, 1, &m_point, ListBuilding::kDoubleType,
                             GL_STATIC_DRAW);
    m_model->UploadAttribute(VertexAttribute_Normal, 3, stride, 1, &normal, ListBuilding::kDoubleType,
                             GL_STATIC_DRAW);
    m_model->SetHasGeometry(true);
    m_pointChanged = false;
    m_geometryUpToDate = true;
}

CPointCloudDrawable::CPointCloudDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
}

void CPointCloudDrawable::SetPoints(const QVector<DVector3D> &points)
{
    if (points.constData() != m_points.constData())
        m_points = points;
    InvalidateAll();
}

void CPointCloudDrawable::SetMaskedPoints(const QVector<DVector3D> &points, const QByteArray &mask)
{
    // A short mask is read only as far as it goes.
    const int n = std::min(points.size(), mask.size());
    const int kept = int(std::count_if(mask.constBegin(), mask.constBegin() + n, [](char b) { return b != 0; }));
    m_points.resize(kept);
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (mask[i] != 0)
            m_points[next++] = points[i];
    }
    InvalidateAll();
}
