/*
 * Skins a polyline with triangles by setting a ring of vertices around every point and joining
 * neighbouring rings. DrawTube rejects unusable input, has PrepareAngles fill the cosine and sine
 * tables, then has ComputeTubeFrames give each point a tangent and two vectors across it. Rings
 * are computed in full before the first vertex is sent, since every ring inside the line is read
 * by two segments. The working lists sit in one static scratch object that keeps its storage
 * between calls, so one DrawTube must finish before another starts.
 */
#include "drawables/tubedrawing.h"

#include "drawables/listbuilding.h"
#include "view/glfunctions.h"

#include <cmath>

namespace
{
constexpr double kTubeTiny = 1e-30;

// v made unit length, or fallback when it is too short to point anywhere.
DVector3D UnitOr(const DVector3D &v, const DVector3D &fallback)
{
    // A zero or NaN length fails the comparison too, so the division is reached with a usable
    // length.
    const double length = v.Length();
    return length > kTubeTiny ? v * (1.0 / length) : fallback;
}

// Reused by every tube: only the angle tables carry over between calls.
struct STubeScratch
{
    int sides = 0;
    QVector<float> cosines;
    QVector<float> sines;
    QVector<DVector3D> tangents;
    QVector<DVector3D> normals;
    QVector<DVector3D> binormals;
    // Three floats a ring vertex, ring after ring.
    QVector<float> ringPositions;
    QVector<float> ringNormals;
};

STubeScratch &TubeScratch()
{
    static STubeScratch scratch;
    return scratch;
}

void PrepareAngles(STubeScratch &scratch, int sides)
{
    // The tables depend on the side count alone, so a run of tubes with equal sides computes them
    // once.
    if (scratch.sides == sides)
        return;
    scratch.cosines.resize(sides);
    scratch.sines.resize(sides);
    for (int j = 0; j < sides; ++j) {
        // Four sides give 0, 90, 180 and 270 degrees. The start is not repeated at 360; DrawTube
        // closes the ring by wrapping the index.
        const double angle = 2.0 * M_PI * j / sides;
        scratch.cosines[j] = float(std::cos(angle));
        scratch.sines[j] = float(std::sin(angle));
    }
    scratch.sides = sides;
}
} // namespace

void ComputeTubeFrames(const DVector3D *positions, int count, QVector<DVector3D> &tangents,
                       QVector<DVector3D> &normals, QVector<DVector3D> &binormals)
{
    if (count < 2)
        return;
    tangents.resize(count);
    normals.resize(count);
    binormals.resize(count);
    const DVector3D xAxis(1.0, 0.0, 0.0);
    const DVector3D yAxis(0.0, 1.0, 0.0);
    for (int i = 0; i < count; ++i) {
        // Inner points use both neighbours, the ends just one: with three points the differences
        // are 1 - 0, 2 - 0 and 2 - 1.
        const DVector3D &ahead = positions[i + 1 < count ? i + 1 : i];
        const DVector3D &behind = positions[i > 0 ? i - 1 : i];
        tangents[i] = UnitOr(ahead - behind, xAxis);
    }
    // Parallel transport keeps the tube from twisting along the line.
    const DVector3D &t0 = tangents[0];
    // An axis nearly parallel to the tangent would leave almost nothing after the projection. At
    // |t0.y| = 0.9 the y axis would keep a length of about 0.44, while the x axis keeps at least
    // 0.9.
    const DVector3D reference = std::fabs(t0.y) >= 0.9 ? xAxis : yAxis;
    normals[0] = UnitOr(reference - t0 * DotProduct(reference, t0), yAxis);
    binormals[0] = CrossProduct(t0, normals[0]);
    for (int i = 1; i < count; ++i) {
        const DVector3D &t = tangents[i];
        const DVector3D &previous = normals[i - 1];
        normals[i] = UnitOr(previous - t * DotProduct(previous, t), previous);
        binormals[i] = CrossProduct(t, normals[i]);
    }
}

void DrawTube(IGLFunctions &gl, CShaderProgram *program, const DVector3D *positions, const float *values,
              int count, double radius, int sides)
{
    // Written as a negation so that a NaN radius is refused as well.
    if (count < 2 || !(radius > 0.0) || sides < 1 || !program)
        return;
    STubeScratch &scratch = TubeScratch();
    PrepareAngles(scratch, sides);
    ComputeTubeFrames(positions, count, scratch.tangents, scratch.normals, scratch.binormals);

    const int ringVertices = count * sides;
    scratch.ringPositions.resize(3 * ringVertices);
    scratch.ringNormals.resize(3 * ringVertices);
    float *ringPosition = scratch.ringPositions.data();
    float *ringNormal = scratch.ringNormals.data();
    for (int i = 0; i < count; ++i) {
        const DVector3D &n = scratch.normals[i];
        const DVector3D &b = scratch.binormals[i];
        const DVector3D &p = positions[i];
        for (int j = 0; j < sides; ++j) {
            const double c = scratch.cosines[j];
            const double s = scratch.sines[j];
            // With n and b perpendicular and of unit length, d is a unit vector too, so it serves
            // both as the normal and, times the radius, as the offset.
            const DVector3D d(c * n.x + s * b.x, c * n.y + s * b.y, c * n.z + s * b.z);
            *ringNormal++ = float(d.x);
            *ringNormal++ = float(d.y);
            *ringNormal++ = float(d.z);
            *ringPosition++ = float(p.x + radius * d.x);
            *ringPosition++ = float(p.y + radius * d.y);
            *ringPosition++ = float(p.z + radius * d.z);
        }
    }

    const float *positionsOut = scratch.ringPositions.constData();
    const float *normalsOut = scratch.ringNormals.constData();
    // glVertex3f emits the vertex with the attributes current at that moment, so value and normal
    // must go first.
    const auto sendVertex = [&](int ring, int side) {
        if (values)
            ListBuilding::SetValue(gl, *program, values[ring]);
        // With 6 sides, ring 2 and side 1 start at float 3 * (2 * 6 + 1) = 39.
        const int at = 3 * (ring * sides + side);
        gl.glVertexAttrib3f(VertexAttribute_Normal, normalsOut[at], normalsOut[at + 1], normalsOut[at + 2]);
        gl.glVertex3f(positionsOut[at], positionsOut[at + 1], positionsOut[at + 2]);
    };
    gl.glBegin(GL_TRIANGLES);
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = 0; j < sides; ++j) {
            // The last side joins back to the first: with 6 sides, side 5 pairs with side 0.
            const int next = (j + 1) % sides;
            // (A, C, D) and (A, D, B) with A, B on ring i and C, D on i + 1.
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
