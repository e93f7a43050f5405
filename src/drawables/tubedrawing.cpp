#include "drawables/tubedrawing.h"

#include "drawables/listbuilding.h"

#include <QVector>

#include <cmath>

namespace
{
constexpr double kTiny = 1e-30;

DVector3D Scaled(const DVector3D &v, double s)
{
    return DVector3D(v.x * s, v.y * s, v.z * s);
}

double Dot(const DVector3D &a, const DVector3D &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

DVector3D Cross(const DVector3D &a, const DVector3D &b)
{
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// v made unit length, or fallback when it is too short to point anywhere.
DVector3D UnitOr(const DVector3D &v, const DVector3D &fallback)
{
    const double length = std::sqrt(Dot(v, v));
    return length > kTiny ? Scaled(v, 1.0 / length) : fallback;
}
} // namespace

void DrawPolylineTube(IGLFunctions &gl, CShaderProgram &program, const DVector3D *positions, const float *values,
                      int count, double radius, int sides)
{
    if (count < 2 || !(radius > 0.0) || sides < 1)
        return;
    const DVector3D xAxis(1.0, 0.0, 0.0);
    QVector<DVector3D> normals(count);
    QVector<DVector3D> binormals(count);
    DVector3D previousNormal;
    for (int i = 0; i < count; ++i) {
        const DVector3D &ahead = positions[i + 1 < count ? i + 1 : i];
        const DVector3D &behind = positions[i > 0 ? i - 1 : i];
        const DVector3D tangent = UnitOr(ahead - behind, xAxis);
        DVector3D normal;
        if (i == 0) {
            // Start from the axis least along the line; parallel transport after.
            const DVector3D reference = std::fabs(tangent.y) >= 0.9 ? xAxis : DVector3D(0.0, 1.0, 0.0);
            normal = UnitOr(reference - Scaled(tangent, Dot(reference, tangent)), DVector3D(0.0, 1.0, 0.0));
        } else {
            normal = UnitOr(previousNormal - Scaled(tangent, Dot(previousNormal, tangent)), previousNormal);
        }
        normals[i] = normal;
        binormals[i] = Cross(tangent, normal);
        previousNormal = normal;
    }
    QVector<float> cosines(sides);
    QVector<float> sines(sides);
    for (int j = 0; j < sides; ++j) {
        const double angle = 2.0 * M_PI * j / sides;
        cosines[j] = float(std::cos(angle));
        sines[j] = float(std::sin(angle));
    }
    const auto sendVertex = [&](int ring, int side) {
        const DVector3D direction =
            Scaled(normals[ring], cosines[side]) + Scaled(binormals[ring], sines[side]);
        if (values)
            ListBuilding::SetValue(gl, program, values[ring]);
        ListBuilding::SetNormal(gl, direction);
        ListBuilding::EmitPosition(gl, positions[ring] + Scaled(direction, radius));
    };
    gl.glBegin(GL_TRIANGLES);
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = 0; j < sides; ++j) {
            const int next = (j + 1) % sides;
            sendVertex(i, j);
            sendVertex(i + 1, j);
            sendVertex(i + 1, next);
            sendVertex(i, j);
            sendVertex(i + 1, next);
            sendVertex(i, next);
        }
    }
    gl.glEnd();
}
