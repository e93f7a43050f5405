// The preparation stages of the boundary drawable: face geometry (the one
// stage that runs on the view's pool), arrow geometry, values, threshold
// triples, vectors and contour lines, all read from the boundary's faces.

#include "drawables/trianglecontours.h"
#include "drawables/unsbcdrawable.h"

#include "drawables/surfacedrawable.h"
#include "drawables/vectorglyphs.h"

#include "core/debuglog.h"
#include "core/services/memoryitem.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/drawvariables.h"
#include "grid/igrid.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "view/picking/glpicknode.h"

#include <QHash>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

// Taken twice by BuildGeometry: around the transform and simulation lookup, and around its point
// queries. Between those scopes the stage works only on its own arrays, so several boundaries can
// build side by side.
QMutex g_boundaryGeometryMutex;

namespace
{
// These two corners are the block of every solution request in FetchSolution. Values are then read
// by node id, not by block position.
const IVector3D kBCWholeBlockFirst(1, 1, 1);
const IVector3D kBCWholeBlockLast(32000, 32000, 32000);
// The value a pick point of the vertex stream carries.
constexpr double kBCNoPickValue = 999999.0;
// Must equal the count the glyph writer uses without display lists: BuildVectorGeometry sizes its
// arrays from this constant, while the writer addresses them with its own verticesPerGlyph.
constexpr qint64 kGlyphVerticesPerArrow = 5;
// Index entries one container of 32-bit indices holds.
constexpr qint64 kMaxIndices = qint64(INT_MAX) / qint64(sizeof(quint32));

// Every stage multiplies its entry count by this, so geometry and values match only while the
// preference stays the same between their builds. With 100 nodes and 5 requested copies the arrays
// hold 500 elements, or 100 with display lists.
qint64 CopiesPerEntry(qint64 requested)
{
    return CPreferences::Instance()->GetUseDisplayLists() ? 1 : requested;
}

ISolution *FetchSolution(const CDrawable &drawable, qint64 variableId, double time)
{
    // An id of -1 yields no solution. NodeValue then gives the fallback for every node, and
    // BuildVectors leaves its array empty.
    if (variableId == -1)
        return nullptr;
    return CSolutionManager::Instance()->GetSolution(variableId, drawable.GetSimulationId(), drawable.GetItemId(),
                                                     time, kBCWholeBlockFirst, kBCWholeBlockLast);
}

// Disposes of the held solutions when the scope ends, whichever return is taken. A solution
// pointer must therefore not be used after the guard that holds it.
struct SSolutionGuard
{
    QVector<ISolution *> held;
    ~SSolutionGuard() { DisposeAll(held); }
    ISolution *Hold(ISolution *solution)
    {
        // Null is passed through but not recorded, so a caller can wrap a fetch directly and test
        // the result afterwards.
        if (solution)
            held.append(solution);
        return solution;
    }
};

// A face edge keyed by its two node ids, smaller first.
struct SEdgeKey
{
    qint64 low;
    qint64 high;
    // Position of the edge's pair in the wireframe indices, which leads back from sorted keys to
    // the vertex numbers. As the last sort criterion it also makes the order of equal edges
    // definite.
    quint32 edge;
};

// Cross product of the two edges leaving p0, deliberately of no fixed length: it is twice the
// triangle's area. For (0,0,0), (2,0,0), (0,3,0) it gives (0,0,6). Collinear points give the zero
// vector.
DVector3D FaceNormal(const DVector3D &p0, const DVector3D &p1, const DVector3D &p2)
{
    const DVector3D a = p1 - p0;
    const DVector3D b = p2 - p0;
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The strict tests of one pass in order: the first of equal values stays
// and a NaN changes neither extreme.
struct SValueExtremes
{
    // Both extremes start at the wrong end, so the first ordinary value replaces both. If no value
    // does, they stay at DBL_MAX and -DBL_MAX, which BuildValues tests for.
    double minValue = DBL_MAX;
    double maxValue = -DBL_MAX;
    qint64 minNode = 0;
    qint64 maxNode = 0;
    // Node 0 is a real node id, so minNode alone cannot tell whether a minimum was found. The
    // flags do.
    bool hasMin = false;
    bool hasMax = false;

    void Take(double value, qint64 node)
    {
        // The two tests are independent, because a first value is minimum and maximum at once.
        // Values 3, 1, 1 at nodes 7, 8, 9 end with minNode 8 and maxNode 7.
        if (value < minValue) {
            minValue = value;
            minNode = node;
            hasMin = true;
        }
        if (value > maxValue) {
            maxValue = value;
            maxNode = node;
            hasMax = true;
        }
    }
};
} // namespace

SGridCoordinateAccess::SGridCoordinateAccess(IGrid *grid_) : grid(grid_)
{
    if (!grid)
        return;
    x = grid->GetDoubleCoordinates(0);
    y = grid->GetDoubleCoordinates(1);
    z = grid->GetDoubleCoordinates(2);
    pointCount = grid->GetPointCount();
    // Raw array access needs all three axes; if one is missing, Point asks the grid for each node
    // instead. BuildGeometry also decides by this flag how long it keeps the mutex.
    direct = x && y && z;
}

// A node the grid does not contain is placed at the origin, so every face corner still gets a
// vertex and the index arithmetic of the builders holds.
DVector3D SGridCoordinateAccess::Point(qint64 node) const
{
    if (!Contains(node))
        return DVector3D(0.0, 0.0, 0.0);
    if (direct)
        return DVector3D(x[node], y[node], z[node]);
    DVector3D point;
    grid->GetPoint(node, point);
    return point;
}

// The upper end of the effective colormap range stands in for a value that cannot be read, and is
// also the third component of each threshold triple.
double CUnsBCDrawable::FallbackValue() const
{
    return GetEffectiveColormapRange().second;
}

// An entry is one distinct node for arrows, and one face corner otherwise. A node shared by three
// faces has one arrow entry but three corner entries. The matching geometry stage must have run
// before, as it fills these id arrays.
qint64 CUnsBCDrawable::EntryCount(bool perNode) const
{
    return perNode ? m_arrowNodeIds.size() : m_vertexNodeIds.size();
}

qint64 CUnsBCDrawable::EntryNode(qint64 entry, bool perNode) const
{
    return perNode ? m_arrowNodeIds.at(int(entry)) : m_vertexNodeIds.at(int(entry));
}

double CUnsBCDrawable::NodeValue(ISolution *solution, qint64 node, qint64 pointCount, double fallback)
{
    // A node the grid lacks has no value to read.
    if (!solution || node < 0 || node >= pointCount)
        return fallback;
    return solution->GetValue(node);
}

// The arrow node ids, normals and outline flags are not touched here, so BuildVectorGeometry
// empties its arrow ids itself whenever it gives up.
void CUnsBCDrawable::ClearGeometry()
{
    ClearDrawArrays(m_arrays.positions, m_arrays.wireframeIndices, m_arrays.triangleIndices,
                    &m_arrays.outlineIndices);
    m_vertexNodeIds.resize(0);
    m_verticesPerNode = 0;
}

STransform CUnsBCDrawable::BeginGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    // The box starts inverted so that the first ExtendBounds sets both corners. A stage calls this
    // before it adds a position.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    return transform;
}

// Call it after the last ExtendBounds and before creating pick items: the tree gets its box here,
// and the old items are cleared before the arena is written again. The box is mapped by the item
// transform to match the items, which are filed in transformed coordinates.
void CUnsBCDrawable::RestartPickTree(const STransform &transform)
{
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->ClearInParallel();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
}

// Gives each face its own vertices, even where faces share nodes, so that each can carry a flat
// normal. From these it derives fan triangles, edge lines and the outline, then files the pick
// items. On failure both the arrays and the pick tree are emptied, so nothing old stays clickable.
void CUnsBCDrawable::BuildGeometry()
{
    STransform transform;
    bool found = false;
    {
        const QMutexLocker lock(&g_boundaryGeometryMutex);
        transform = BeginGeometry();
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
        // The item is looked up again because this stage runs on a pool; if the simulation or item
        // cannot be found, the faces are not read.
        found = simulation && simulation->GetItem(GetItemId(), -1);
    }
    if (!found || !IsContextUsable()) {
        ClearGeometry();
        GetPickTree()->ClearInParallel();
        return;
    }
    // Both counts must leave out faces with fewer than three corners, as the loops below do: the
    // arrays are sized from them and then written without further checks.
    const qint64 V = m_faces.vertexCount;
    const qint64 T = m_faces.triangleCount;
    // A face of n corners yields n vertices, n edges and n - 2 triangles, so a quad needs 4
    // vertices, 8 line indices and 6 triangle indices. The products are 64-bit, so the comparison
    // comes before any narrowing to int.
    if (V > kMaxArrowVertices || 2 * V > kMaxIndices || 3 * T > kMaxIndices) {
        CDebugLog::Instance()->Log(QStringLiteral("CUnsBCDrawable: BC '%1' has %2 face vertices, more than one "
                                                  "array holds - not drawing its faces")
                                       .arg(m_bcName)
                                       .arg(V),
                                   0);
        ClearGeometry();
        GetPickTree()->ClearInParallel();
        return;
    }

    m_verticesPerNode = 0;
    m_arrays.positions.resize(int(V));
    m_vertexNodeIds.resize(int(V));
    m_arrays.normals.resize(int(V));
    m_arrays.outlineFlags.fill(0.0f, int(V));

    // Positions: point queries through the grid never run side by side.
    {
        QMutexLocker lock(&g_boundaryGeometryMutex);
        const SGridCoordinateAccess access(m_faces.grid);
        // With direct coordinates only plain arrays are read from here on, so the lock can go
        // early. Otherwise it is held for the whole loop, since Point calls into the grid.
        if (access.direct)
            lock.unlock();
        qint64 v = 0;
        for (const QVector<qint64> &face : *m_faces.polygons) {
            if (face.size() < 3)
                continue;
            for (const qint64 node : face) {
                const DVector3D p = access.Point(node);
                m_arrays.positions[int(v)] = p;
                // Keeps the node behind each vertex. The outline search, the pick ids and the
                // later value stages all find the node through this array.
                m_vertexNodeIds[int(v)] = node;
                ExtendBounds(p);
                ++v;
            }
        }
    }

    m_arrays.triangleIndices.resize(int(3 * T));
    m_arrays.wireframeIndices.resize(int(2 * V));
    const bool shaded = IsDrawShaded();
    // These pointers stay valid because none of the arrays is resized after this; positions is
    // used again when the pick items are placed.
    const DVector3D *positions = m_arrays.positions.constData();
    DVector3D *normals = m_arrays.normals.data();
    quint32 *triangles = m_arrays.triangleIndices.data();
    quint32 *lines = m_arrays.wireframeIndices.data();
    quint32 base = 0;
    for (const QVector<qint64> &face : *m_faces.polygons) {
        const quint32 n = quint32(face.size());
        if (n < 3)
            continue;
        // Only the first three corners decide the normal of the whole face. It is not brought to
        // unit length here, and unshaded drawing gets a constant one.
        const DVector3D normal =
            shaded ? FaceNormal(positions[base], positions[base + 1], positions[base + 2]) : DVector3D(0.0, 0.0, 1.0);
        for (quint32 k = 0; k < n; ++k)
            normals[base + k] = normal;
        // A fan around the first corner: a quad with base 8 becomes 8 9 10 and 8 10 11.
        for (quint32 k = 0; k + 2 < n; ++k) {
            *triangles++ = base;
            *triangles++ = base + k + 1;
            *triangles++ = base + k + 2;
        }
        // The modulo closes the loop. With base 8 and four corners the lines are 8-9, 9-10, 10-11
        // and 11-8.
        for (quint32 k = 0; k < n; ++k) {
            *lines++ = base + k;
            *lines++ = base + (k + 1) % n;
        }
        // Keeps base in step with the position loop, which skips the same small faces and visits
        // the rest in the same order.
        base += n;
    }

    // Outline: the edges only one face uses, found by sorting the edges on
    // their full node pair; the first of equal pairs keeps its own order.
    {
        // One key per vertex is enough, because a closed face has as many edges as corners.
        std::vector<SEdgeKey> keys(static_cast<size_t>(V));
        const quint32 *pairs = m_arrays.wireframeIndices.constData();
        const qint64 *nodes = m_vertexNodeIds.constData();
        for (qint64 e = 0; e < V; ++e) {
            // Edges are compared by node, since neighbouring faces have different vertex numbers
            // for the same node. Faces with nodes 1 2 5 4 and 2 3 6 5 walk their common edge as
            // 2-5 and 5-2; ordering the ends gives both the key (2, 5).
            const qint64 a = nodes[pairs[2 * e]];
            const qint64 b = nodes[pairs[2 * e + 1]];
            keys[size_t(e)] = SEdgeKey{std::min(a, b), std::max(a, b), quint32(e)};
        }
        std::sort(keys.begin(), keys.end(), [](const SEdgeKey &l, const SEdgeKey &r) {
            if (l.low != r.low)
                return l.low < r.low;
            if (l.high != r.high)
                return l.high < r.high;
            return l.edge < r.edge;
        });
        std::vector<quint64> outline;
        for (size_t i = 0; i < keys.size();) {
            size_t j = i + 1;
            // Equal keys are adjacent after the sort, so j ends one past the run. Only a run of
            // length one is an outline edge; two or more faces on an edge drop it entirely.
            while (j < keys.size() && keys[j].low == keys[i].low && keys[j].high == keys[i].high)
                ++j;
            if (j == i + 1) {
                const quint32 e = keys[i].edge;
                // The end vertex goes into the upper half and the start into the lower, so one
                // integer sort orders edges by end, then start. For a lone quad with base 8 the
                // result is 11-8, 8-9, 9-10, 10-11.
                outline.push_back((quint64(pairs[2 * e + 1]) << 32) | quint64(pairs[2 * e]));
            }
            i = j;
        }
        // Brings the edges from node order back to vertex order.
        std::sort(outline.begin(), outline.end());
        m_arrays.outlineIndices.resize(int(2 * outline.size()));
        quint32 *out = m_arrays.outlineIndices.data();
        for (const quint64 packed : outline) {
            *out++ = quint32(packed & 0xFFFFFFFFu);
            *out++ = quint32(packed >> 32);
        }
    }

    RestartPickTree(transform);
    CGLItemArena::CWriter make(GetPickTree()->Arena());
    const qint64 owner = GetId();
    // The draw arrays keep item coordinates; only the pick items are moved by the transform.
    const auto placed = [&](quint32 v) {
        const DVector3D &p = positions[v];
        return transform.isIdentity ? p : transform.matrix.Map(p);
    };
    // The first component of a pick id is the grid node, not the vertex number, so corners shared
    // by faces report the same node.
    const auto id = [&](quint32 v) { return IVector3D(m_vertexNodeIds.at(int(v)), 0, 0); };
    QVector<CGLItem *> items;
    items.reserve(int(V));
    // Points are filed in every draw mode, while lines and triangles depend on what is drawn. The
    // list order, points, lines, then triangles, is handed on by InsertInOrder.
    for (quint32 v = 0; v < quint32(V); ++v)
        items.append(make.New<CGLPoint>(owner, false, placed(v), id(v), kBCNoPickValue));
    const auto fileLines = [&](const QVector<quint32> &indices) {
        for (int e = 0; e + 1 < indices.size(); e += 2) {
            const quint32 a = indices.at(e), b = indices.at(e + 1);
            items.append(make.New<CGLLine>(owner, false, placed(a), placed(b), id(a), id(b)));
        }
    };
    if (IsDrawWireframe())
        fileLines(m_arrays.wireframeIndices);
    if (IsDrawOutlines())
        fileLines(m_arrays.outlineIndices);
    // A mesh keeps its faces, so that a click between its lines picks there.
    if (shaded || IsDrawWireframe()) {
        const QVector<quint32> &corners = m_arrays.triangleIndices;
        for (int e = 0; e + 2 < corners.size(); e += 3) {
            const quint32 a = corners.at(e), b = corners.at(e + 1), c = corners.at(e + 2);
            items.append(make.New<CGLTriangle>(owner, false, placed(a), placed(b), placed(c), id(a), id(b), id(c)));
        }
    }
    GetPickTree()->InsertInOrder(items);
}

// Makes one arrow per distinct node, numbered in the order the faces first mention it. The later
// stages must then be called with perNode set, because the corner ids are emptied here.
void CUnsBCDrawable::BuildVectorGeometry()
{
    const STransform transform = BeginGeometry();
    if (!IsContextUsable()) {
        ClearGeometry();
        m_arrowNodeIds.resize(0);
        GetPickTree()->ClearInParallel();
        return;
    }
    const SGridCoordinateAccess access(m_faces.grid);
    m_arrowNodeIds.resize(0);
    // The corner count is an upper bound for the distinct nodes. The cap only limits the
    // reservation; the real size check comes once the nodes are counted.
    m_arrowNodeIds.reserve(int(std::min<qint64>(m_faces.vertexCount, INT_MAX / 8)));
    QVector<DVector3D> sums;
    sums.reserve(m_arrowNodeIds.capacity());
    QHash<qint64, int> arrowOfNode;
    arrowOfNode.reserve(m_arrowNodeIds.capacity());
    for (const QVector<qint64> &face : *m_faces.polygons) {
        if (face.size() < 3)
            continue;
        // Left unnormalised on purpose of the sum below: a face with a larger leading triangle
        // weighs more in the normals of its nodes.
        const DVector3D normal = FaceNormal(access.Point(face[0]), access.Point(face[1]), access.Point(face[2]));
        for (const qint64 node : face) {
            auto found = arrowOfNode.constFind(node);
            int arrow;
            if (found == arrowOfNode.constEnd()) {
                // The arrow number is the position in both m_arrowNodeIds and sums, so the two
                // must grow together.
                arrow = m_arrowNodeIds.size();
                arrowOfNode.insert(node, arrow);
                m_arrowNodeIds.append(node);
                sums.append(DVector3D(0.0, 0.0, 0.0));
            } else {
                arrow = found.value();
            }
            sums[arrow] = sums[arrow] + normal;
        }
    }

    const qint64 G = m_arrowNodeIds.size();
    const qint64 k = CopiesPerEntry(kGlyphVerticesPerArrow);
    const qint64 total = k * G;
    const qint64 patternLength = GetArrowLinePattern().size();
    // With 14 pattern entries per arrow the index limit of 536870911 allows 38347922 arrows. The
    // check stands before the resizes, whose int casts rely on it.
    if (!ArrowVerticesFit(total) || patternLength * G > kMaxIndices) {
        ClearGeometry();
        m_arrowNodeIds.resize(0);
        GetPickTree()->ClearInParallel();
        return;
    }
    m_verticesPerNode = k;
    m_arrays.positions.resize(int(total));
    m_arrays.arrowCoords.resize(int(total));
    m_arrays.normals.resize(int(total));
    m_arrays.wireframeIndices.resize(int(patternLength * G));
    m_arrays.outlineFlags.fill(0.0f, int(total));
    m_vertexNodeIds.resize(0);
    m_arrays.triangleIndices.resize(0);
    m_arrays.outlineIndices.resize(0);

    // Created after the resizes, since it holds raw pointers into these arrays.
    const SVectorGlyphWriter writer =
        MakeVectorGlyphWriter(m_arrays.positions, m_arrays.arrowCoords, m_arrays.wireframeIndices);
    DVector3D *normals = m_arrays.normals.data();
    for (qint64 g = 0; g < G; ++g) {
        const DVector3D p = access.Point(m_arrowNodeIds.at(int(g)));
        WriteVectorGlyph(writer, g, p, -1.0, double(g));
        // Only the anchor enters the box, because the arrow's shape is not known in this stage.
        ExtendBounds(p);
        const DVector3D &sum = sums.at(int(g));
        const double squared = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        // Opposing faces can cancel to a zero sum; the fixed normal avoids dividing by zero.
        const DVector3D normal = squared == 0.0 ? DVector3D(0.0, 0.0, 1.0) : sum * (1.0 / std::sqrt(squared));
        for (qint64 c = 0; c < k; ++c)
            normals[g * k + c] = normal;
    }

    RestartPickTree(transform);
    CGLItemArena::CWriter make(GetPickTree()->Arena());
    QVector<CGLItem *> items;
    items.reserve(int(G));
    const qint64 owner = GetId();
    for (qint64 g = 0; g < G; ++g) {
        // All copies of a glyph lie at its anchor, so the first one, at g * k, serves as the
        // single pick point of the arrow.
        const DVector3D &p = m_arrays.positions.at(int(g * k));
        items.append(make.New<CGLPoint>(owner, false, transform.isIdentity ? p : transform.matrix.Map(p),
                                  IVector3D(m_arrowNodeIds.at(int(g)), 0, 0), kBCNoPickValue));
    }
    GetPickTree()->InsertInOrder(items);
}

// Writes one scalar per vertex by repeating each entry's value, and finds the extremes in the same
// pass. The geometry stage has to come first, and copies has to match its vertices per entry.
void CUnsBCDrawable::BuildValues(qint64 copies, bool perNode)
{
    const qint64 n = CopiesPerEntry(copies);
    // Reset before the early return, so a boundary without entries reports the empty range instead
    // of its previous one.
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    const qint64 C = EntryCount(perNode);
    if (!IsContextUsable() || C == 0) {
        if (!m_arrays.values.isEmpty())
            m_arrays.values.resize(0);
        return;
    }
    m_arrays.values.resize(int(n * C));
    SSolutionGuard guard;
    ISolution *solution = guard.Hold(FetchSolution(*this, GetScalarVariable(), m_timeCode));
    const double fallback = FallbackValue();
    const qint64 points = m_faces.grid->GetPointCount();
    float *values = m_arrays.values.data();
    SValueExtremes extremes;
    for (qint64 i = 0; i < C; ++i) {
        const qint64 node = EntryNode(i, perNode);
        const double value = NodeValue(solution, node, points, fallback);
        // With n = 5, entry 2 fills elements 10 to 14. The array is narrowed to float, but the
        // extremes are taken from the double.
        std::fill(values + i * n, values + (i + 1) * n, float(value));
        extremes.Take(value, node);
    }
    const SGridCoordinateAccess access(m_faces.grid);
    m_minValue = extremes.minValue;
    m_maxValue = extremes.maxValue;
    // When no value qualified, the previous point is kept rather than replaced by the position of
    // node 0.
    if (extremes.hasMin)
        m_minPoint = access.Point(extremes.minNode);
    if (extremes.hasMax)
        m_maxPoint = access.Point(extremes.maxNode);
    SetColormapLocalRange(m_minValue, m_maxValue);
    // Without a minimum, for instance when all values are NaN, the colormap bounds are left alone
    // instead of being set to the inverted start range.
    if (IsColormapBindToLocal() && m_minValue != DBL_MAX)
        SetColormapBounds(m_minValue, m_maxValue);
}

// Stores per vertex the values of up to two threshold variables, with the fallback as third
// component.
void CUnsBCDrawable::BuildThresholds(qint64 copies, bool perNode)
{
    const qint64 n = CopiesPerEntry(copies);
    const qint64 C = EntryCount(perNode);
    if (!IsContextUsable() || C == 0) {
        m_arrays.thresholds.resize(0);
        return;
    }
    m_arrays.thresholds.resize(int(n * C));
    const QPair<double, double> range = GetThresholdRange();
    const SDrawVariableList entries =
        CreateDrawVariableList(IsThresholdEnable(), GetThresholdVariable(), QPointF(range.first, range.second));
    SSolutionGuard guard;
    ISolution *solutions[2] = {nullptr, nullptr};
    // If thresholds are off, or the list has fewer than two entries, the missing solutions stay
    // null and NodeValue puts the fallback in their components. The array keeps its full size
    // either way.
    if (entries.enabled) {
        for (int k = 0; k < std::min(2, entries.entries.size()); ++k)
            solutions[k] = guard.Hold(FetchSolution(*this, entries.entries.at(k).variableId, m_timeCode));
    }
    const double fallback = FallbackValue();
    const qint64 points = m_faces.grid->GetPointCount();
    DVector3D *thresholds = m_arrays.thresholds.data();
    for (qint64 i = 0; i < C; ++i) {
        const qint64 node = EntryNode(i, perNode);
        const DVector3D triple(NodeValue(solutions[0], node, points, fallback),
                               NodeValue(solutions[1], node, points, fallback), fallback);
        std::fill(thresholds + i * n, thresholds + (i + 1) * n, triple);
    }
}

// Unlike the scalar stages, this one has no fallback: without a solution the array is emptied, so
// its size tells whether there are vectors.
void CUnsBCDrawable::BuildVectors(qint64 copies, bool perNode)
{
    const qint64 n = CopiesPerEntry(copies);
    const qint64 C = EntryCount(perNode);
    SSolutionGuard guard;
    ISolution *solution =
        IsContextUsable() ? guard.Hold(FetchSolution(*this, GetVectorVariable(), m_timeCode)) : nullptr;
    if (!solution || C == 0) {
        m_arrays.vectors.resize(0);
        return;
    }
    m_arrays.vectors.resize(int(n * C));
    const qint64 points = m_faces.grid->GetPointCount();
    DVector3D *vectors = m_arrays.vectors.data();
    for (qint64 i = 0; i < C; ++i) {
        const qint64 node = EntryNode(i, perNode);
        // Declared inside the loop, so a node outside the grid gets the zero vector and not that
        // of the entry before.
        DVector3D vector(0.0, 0.0, 0.0);
        if (node >= 0 && node < points)
            solution->GetVector(node, vector);
        std::fill(vectors + i * n, vectors + (i + 1) * n, vector);
    }
}

// Builds geometry and values in one pass, because the contour points exist only where a level
// crosses a triangle. Each segment adds two positions, two values and one level number, and these
// arrays must stay in step.
void CUnsBCDrawable::BuildContours()
{
    const STransform transform = BeginGeometry();
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    ClearGeometry();
    m_arrays.values.resize(0);
    if (!IsContextUsable()) {
        GetPickTree()->ClearInParallel();
        return;
    }
    const SGridCoordinateAccess access(m_faces.grid);
    SSolutionGuard guard;
    ISolution *solution = guard.Hold(FetchSolution(*this, GetScalarVariable(), m_timeCode));
    const double fallback = FallbackValue();
    const QPair<double, double> range = GetEffectiveColormapRange();
    const QVector<double> levels = ContourLevels(GetContourCount(), range.first, range.second);
    const bool ascending = !levels.isEmpty() && range.first <= range.second;
    // Without levels the limits are wide open, so the triangle test below rejects no ordinary
    // values.
    const double first = levels.isEmpty() ? -DBL_MAX : levels.first();
    const double last = levels.isEmpty() ? DBL_MAX : levels.last();

    QVector<DVector3D> &points = m_arrays.positions;
    QVector<float> &values = m_arrays.values;
    QVector<qint64> segmentLevels;
    SValueExtremes extremes;
    QVector<double> faceValues;
    QVector<DVector3D> facePoints;
    for (const QVector<qint64> &face : *m_faces.polygons) {
        const int n = face.size();
        if (n < 3)
            continue;
        faceValues.resize(n);
        facePoints.resize(n);
        for (int c = 0; c < n; ++c) {
            faceValues[c] = NodeValue(solution, face[c], access.pointCount, fallback);
            facePoints[c] = access.Point(face[c]);
            // Every corner counts, also on faces no contour crosses, so the reported range is that
            // of the boundary's data and not of the levels.
            extremes.Take(faceValues[c], face[c]);
        }
        // The same fan as in BuildGeometry: a quad is cut into corners 0 1 2 and 0 2 3.
        for (int t = 0; t + 2 < n; ++t) {
            const int corner[3] = {0, t + 1, t + 2};
            const double v[3] = {faceValues[corner[0]], faceValues[corner[1]], faceValues[corner[2]]};
            const DVector3D *p[3] = {&facePoints[corner[0]], &facePoints[corner[1]], &facePoints[corner[2]]};
            const double vmin = std::min({v[0], v[1], v[2]});
            const double vmax = std::max({v[0], v[1], v[2]});
            // Skips triangles that lie wholly outside the levels. With ascending levels 10 to 50,
            // corner values from 52 to 60 fail because 52 is above 50.
            if (!(first <= vmax && vmin <= last))
                continue;
            TriangleContours::ForEachCrossing(
                v, p, vmin, vmax, levels, ascending, [&](int i, const DVector3D &p1, const DVector3D &p2) {
                    // Tested before anything is appended, so a full array never receives half a
                    // segment.
                    if (qint64(points.size()) + 2 > kMaxArrowVertices)
                        return false;
                    const double level = levels[i];
                    points << p1 << p2;
                    values << float(level) << float(level);
                    // Contour pick ids carry this level number where the other stages use a node
                    // id.
                    segmentLevels << qint64(i);
                    ExtendBounds(p1);
                    ExtendBounds(p2);
                    return true;
                });
        }
    }
    const int count = points.size();
    m_arrays.normals.fill(DVector3D(0.0, 0.0, 1.0), count);
    m_arrays.outlineFlags.fill(0.0f, count);
    m_minValue = extremes.minValue;
    m_maxValue = extremes.maxValue;
    if (extremes.hasMin)
        m_minPoint = access.Point(extremes.minNode);
    if (extremes.hasMax)
        m_maxPoint = access.Point(extremes.maxNode);

    // Per segment, as the vertex stream files it: its start, the line, its
    // end; the points carry the level's value.
    RestartPickTree(transform);
    CGLItemArena::CWriter make(GetPickTree()->Arena());
    const auto placed = [&](int u) {
        const DVector3D &q = points.at(u);
        return transform.isIdentity ? q : transform.matrix.Map(q);
    };
    const qint64 owner = GetId();
    QVector<CGLItem *> items;
    // Three items per segment, and two points per segment, hence 3 * (count / 2).
    items.reserve(3 * (count / 2));
    for (int s = 0; s < count / 2; ++s) {
        const IVector3D id(segmentLevels.at(s), 0, 0);
        const int u = 2 * s;
        items.append(make.New<CGLPoint>(owner, false, placed(u), id, double(values.at(u))));
        items.append(make.New<CGLLine>(owner, false, placed(u), placed(u + 1), id, id));
        items.append(make.New<CGLPoint>(owner, false, placed(u + 1), id, double(values.at(u + 1))));
    }
    GetPickTree()->InsertInOrder(items);
}
