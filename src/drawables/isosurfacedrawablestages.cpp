// The preparation stages of the ISO-surface drawable: geometry and arrow
// geometry, values, threshold triples, vectors and contour lines, each read
// from the owner's extraction through the weights of the ISO vertices.
//
// The loops run over fixed chunks of triangles on the thread pool; each
// chunk writes its own slice of arrays sized beforehand and keeps its own
// partial extremes, merged in chunk order, so every result (order, ties)
// is that of one pass in order.

#include "drawables/trianglecontours.h"
#include "drawables/isosurfacedrawable.h"

#include "drawables/chunkbounds.h"
#include "drawables/drawablesources.h"
#include "drawables/vectorglyphs.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/parallelranges.h"
#include "core/services/preferences.h"
#include "core/simulation.h"
#include "frame/simulationmanager.h"
#include "grid/drawvariables.h"
#include "solution/solution.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "solution/workersolutions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Each field of this file asks for its solution over this one first and last index triple,
// whichever stage makes the request.
const IVector3D kIsoWholeBlockFirst(1, 1, 1);
const IVector3D kIsoWholeBlockLast(32000, 32000, 32000);
// The value a pick point of the vertex stream carries.
constexpr double kIsoNoPickValue = 999999.0;
// The most DVector3D a Qt 5 container holds.
constexpr qint64 kMaxContainerPoints = 89478485;
// ReadLayout compares the grid type of the first subject's item with this; a match means nodes are
// addressed by their x component alone.
constexpr qint64 kIsoStageUnstructuredGridType = 2;
// Chunk limits are counted in vertices, so a full chunk is 3 * 4096 = 12288 vertices and begins on
// a whole triangle.
constexpr qint64 kTrianglesPerChunk = 4096;

// The draw arrays hold untransformed points, so what is filed for picking is mapped here. The
// identity case skips the matrix product.
DVector3D IsoPlaced(const DVector3D &point, const STransform &transform)
{
    return transform.isIdentity ? point : transform.matrix.Map(point);
}

QVector<float> &Emptied(QVector<float> &array)
{
    // An array that is already empty is left as it is. Otherwise the detach gives this array its
    // own buffer, so that a copy held elsewhere keeps its contents when the size drops to zero.
    if (!array.isEmpty()) {
        array.detach();
        array.resize(0);
    }
    return array;
}
} // namespace

// One subject as a stage walks it: where it is in the owner's list, its
// lists, and where its vertices start among all ISO vertices.
struct CISOSurface::SStageLayout
{
    // A subject that cannot be walked still keeps its entry, with a count of 0. The index of a
    // span is therefore also the subject's index, which the stages rely on when they pass
    // span.subject to CNodeField::At.
    struct SSpan
    {
        int subject = 0;
        qint64 itemId = -1;
        SDrawableSubjectLists lists;
        // Vertices in use, a multiple of 3; the lists themselves may be longer.
        qint64 count = 0;
        // Sum of the counts of the earlier spans: with counts 9, 0 and 6 the offsets are 0, 9 and
        // 9. Vertex j of the span is ISO vertex offset + j, which the stages multiply by the
        // copies per vertex to index the arrays.
        qint64 offset = 0;
    };
    // A run of whole triangles of one span: vertices begin .. end of it.
    struct SChunk
    {
        int span = 0;
        qint64 begin = 0;
        qint64 end = 0;
    };
    QVector<SSpan> spans;
    std::vector<SChunk> chunks;
    // Number of ISO vertices over the spans, before any copying for arrows; the stages size their
    // arrays from it.
    qint64 total = 0;
    // The grid type of the first subject decides for every subject.
    bool unstructured = false;

    // Subject index, vertex within the subject, item id. Contour segments are filed with a
    // different triple, see BuildContours.
    IVector3D PickId(const SSpan &span, qint64 j) const { return IVector3D(span.subject, j, span.itemId); }

    // work(c, chunk, span) for every chunk, on the pool.
    template <typename Work>
    void ForEachChunk(const Work &work) const
    {
        ForEachRange(qint64(chunks.size()), 1, [&](qint64 begin, qint64 end) {
            for (qint64 c = begin; c < end; ++c)
                work(c, chunks[size_t(c)], spans[chunks[size_t(c)].span]);
        });
    }
    // work(c, chunk, span, reader) for every chunk, on the pool, each worker
    // reading solutions through its own reader.
    template <typename Work>
    void ForEachChunkReading(CWorkerSolutions &solutions, const Work &work) const
    {
        ForEachRangeReading(solutions, qint64(chunks.size()), 1,
                            [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
                                for (qint64 c = begin; c < end; ++c)
                                    work(c, chunks[size_t(c)], spans[chunks[size_t(c)].span], reader);
                            });
    }
};

namespace
{
// A variable's solution per span, read at grid nodes. On structured subjects
// only a structured solution counts.
class CNodeField
{
public:
    // One span's solution as one worker reads it.
    class CSpan
    {
    public:
        // A span without a solution: Has is false, Blend gives the fallback and IsHole gives
        // false.
        CSpan() = default;
        CSpan(bool unstructured, ISolution *solution)
            : m_unstructured(unstructured), m_solution(solution),
              m_structured(dynamic_cast<IStructredSolution *>(solution))
        {
        }

        // On structured subjects the cast pointer is what counts, so a solution that is not an
        // IStructredSolution is treated like a missing one.
        bool Has() const { return (m_unstructured ? m_solution : m_structured) != nullptr; }
        // Only for a span that Has a solution.
        double Value(const IVector3D &node) const
        {
            // Unstructured nodes are plain indices kept in x; structured nodes need the whole
            // index triple.
            return m_unstructured ? m_solution->GetValue(node.x) : m_structured->GetValueAt(node);
        }
        DVector3D Vector(const IVector3D &node) const
        {
            return m_unstructured ? m_solution->GetVector(node.x) : m_structured->GetVectorAt(node);
        }
        // t q(first) + (1 - t) q(second); fallback without a solution.
        double Blend(const SDrawableSubjectLists &lists, qint64 j, double fallback) const
        {
            // The stages pass the upper end of the effective colormap range here, so vertices
            // without a solution take that value rather than an undefined one.
            if (!Has())
                return fallback;
            // The weight belongs to the first node. With t = 0.25 and node values 8 and 4 the
            // result is 0.25 * 8 + 0.75 * 4 = 5.
            const double t = (*lists.weights)[int(j)];
            return t * Value((*lists.firstNodes)[int(j)]) + (1.0 - t) * Value((*lists.secondNodes)[int(j)]);
        }
        // A hole: either node's value is not exactly 1 (NaN included).
        bool IsHole(const SDrawableSubjectLists &lists, qint64 j) const
        {
            if (!Has())
                return false;
            // The weight is not consulted: a vertex lying right on a good node is still a hole if
            // the other node of its pair is blanked. The negated equality is what makes a NaN
            // count as a hole, since NaN == 1.0 is false.
            return !(Value((*lists.firstNodes)[int(j)]) == 1.0) || !(Value((*lists.secondNodes)[int(j)]) == 1.0);
        }

    private:
        bool m_unstructured = false;
        ISolution *m_solution = nullptr;
        IStructredSolution *m_structured = nullptr;
    };

    // A field without solutions, as used for undisplayed holes and unused threshold rows: its list
    // is empty, so At finds each span index past the end.
    CNodeField() = default;
    // Fetches on the calling thread, before the loop starts; the workers then go through At with
    // their own reader. The pointers come from solutions, so a stage declares that object before
    // its fields and keeps it until its loop is done.
    CNodeField(const CDrawable &drawable, qint64 variableId, const CISOSurface::SStageLayout &layout,
               CWorkerSolutions &solutions)
        : m_unstructured(layout.unstructured)
    {
        // One null entry per span first, so that a missing variable or a subject without an item
        // simply reads as having no solution.
        m_solutions.fill(nullptr, layout.spans.size());
        if (variableId == -1)
            return;
        for (int s = 0; s < layout.spans.size(); ++s) {
            if (layout.spans[s].itemId == -1)
                continue;
            m_solutions[s] = solutions.Fetch(SSolutionRequest{variableId, drawable.GetSimulationId(),
                                                              layout.spans[s].itemId, drawable.GetTimeCode(),
                                                              kIsoWholeBlockFirst, kIsoWholeBlockLast});
        }
    }

    // The span's solution as the reader's worker reads it.
    CSpan At(int span, CWorkerSolutions::CReader &reader) const
    {
        // True for each span when the field was made by the default constructor.
        if (span >= m_solutions.size())
            return CSpan();
        return CSpan(m_unstructured, reader.Own(m_solutions[span]));
    }

private:
    bool m_unstructured = false;
    QVector<ISolution *> m_solutions;
};

// The simulation's blanking variable at the location of variableId (1 when
// it is -1 or gone); -1 when there is none.
qint64 BlankingVariable(qint64 simulationId, qint64 variableId)
{
    const CVariableManager *variables = CVariableManager::Instance();
    const IVariable *variable = variableId == -1 ? nullptr : variables->GetVariable(variableId);
    const int location = variable ? variable->GetLocation() : VariableLocation_Vertex;
    const IVariable *blanking = variables->FindVariableByLocation(simulationId, location);
    // A -1 passes straight on into CNodeField, which then fetches nothing, so no vertex is a hole.
    return blanking ? blanking->GetId() : -1;
}

// BuildVectorGeometry and the stages that take a copies argument size and index their arrays
// through this, and those arrays are drawn together. The caller must therefore ask for the same
// number, 5, in the values, thresholds and vectors stages when arrows are active.
qint64 CopiesPerVertex(qint64 requested)
{
    return CPreferences::Instance()->GetUseDisplayLists() ? 1 : requested;
}

bool FitsContainer(qint64 points, const char *what)
{
    // Must be asked before the arrays are sized, because the sizes are narrowed to int afterwards.
    // A point of three doubles takes 24 bytes, so the limit comes to 2147483640 bytes, just below
    // 2^31. With 5 copies per vertex it is reached at 17895697 ISO vertices.
    if (points <= kMaxContainerPoints)
        return true;
    CDebugLog::Instance()->Log(
        QStringLiteral("CISOSurface: the ISO surface would need %1 %2, past the %3 a Qt container holds - not drawing it")
            .arg(points)
            .arg(QLatin1String(what))
            .arg(kMaxContainerPoints),
        0);
    return false;
}

// Files items made by make(n, writer), n = 0 .. count - 1, in that order.
template <typename Make>
void FileInOrder(SGLPickNode &tree, qint64 count, const Make &make)
{
    // The items are made range by range and stored by their absolute number, so make has to work
    // out its item from n alone and must not keep a running state between calls.
    tree.MakeInOrder(count, count, 65536,
                     [&](qint64 begin, qint64 end, CGLItemArena::CWriter &writer, CGLItem **out) {
                         for (qint64 n = begin; n < end; ++n)
                             out[n] = make(n, writer);
                     });
}

void ExtendBy(CDrawable &drawable, const std::vector<SChunkBounds> &boxes)
{
    for (const SChunkBounds &box : boxes) {
        // A chunk whose vertices are all holes leaves its box empty and has no corners to
        // contribute.
        if (!box.IsEmpty()) {
            drawable.ExtendBounds(box.min);
            drawable.ExtendBounds(box.max);
        }
    }
}

// The pick id of every ISO vertex, in order.
std::vector<IVector3D> PickIds(const CISOSurface::SStageLayout &layout)
{
    // One id per ISO vertex, not per copy, so callers index it by g and not by k * g.
    std::vector<IVector3D> ids(static_cast<size_t>(layout.total));
    layout.ForEachChunk([&](qint64, const CISOSurface::SStageLayout::SChunk &chunk,
                            const CISOSurface::SStageLayout::SSpan &span) {
        for (qint64 j = chunk.begin; j < chunk.end; ++j)
            ids[size_t(span.offset + j)] = layout.PickId(span, j);
    });
    return ids;
}

// The blanking values at the ISO variable's location while holes are shown.
CNodeField HoleField(const CISOSurface &surface, const CISOSurface::SStageLayout &layout,
                     CWorkerSolutions &solutions)
{
    // With holes not shown the field is empty, so vertices that are blanked stay visible, pickable
    // and part of the bounds and extremes.
    if (!surface.IsShowHoles())
        return CNodeField();
    return CNodeField(surface, BlankingVariable(surface.GetSimulationId(), surface.GetIsoVariableId()), layout,
                      solutions);
}
} // namespace

// The transform is returned so that the stage uses one and the same matrix for its item matrix,
// its bounds and its pick items. The family is recorded even when the stage then finds nothing to
// build.
STransform CISOSurface::BeginArrays(Family_e family)
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    // An inverted box: the first point passed to ExtendBounds replaces both corners.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    m_arraysFamily = family;
    return transform;
}

SGLPickNode &CISOSurface::StartPickTree(const STransform &transform)
{
    // The bounds are gathered in untransformed coordinates and mapped here in place. This must
    // therefore run after the last ExtendBounds of a stage, and once per build; a second call
    // would apply the transform twice.
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->ClearInParallel();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
    return *tree;
}

CISOSurface::SStageLayout CISOSurface::ReadLayout() const
{
    SStageLayout layout;
    if (!m_subjects)
        return layout;
    const QVector<qint64> ids = m_subjects->GetSubjectItemIds();
    layout.spans.resize(ids.size());
    for (int s = 0; s < ids.size(); ++s) {
        // Filled in step by step, so that a subject skipped below keeps its index and offset but
        // has a count of 0 and no chunks.
        SStageLayout::SSpan &span = layout.spans[s];
        span.subject = s;
        span.itemId = ids[s];
        span.offset = layout.total;
        if (span.itemId == -1)
            continue;
        span.lists = m_subjects->GetSubjectLists(s);
        const SDrawableSubjectLists &l = span.lists;
        // A subject that lacks any one of the four lists is skipped, because each vertex needs its
        // position as well as its node pair and weight.
        if (!l.positions || !l.firstNodes || !l.secondNodes || !l.weights)
            continue;
        // Whole triangles that every list covers.
        const qint64 count = std::min({l.positions->size(), l.firstNodes->size(), l.secondNodes->size(),
                                       l.weights->size()});
        // Lists that cover 11 vertices give 9 here; the last two belong to no whole triangle.
        span.count = count - count % 3;
        layout.total += span.count;
        // A span of 30000 vertices gives the chunks 0 to 12288, 12288 to 24576 and 24576 to 30000.
        // Chunks never cross a span, so one chunk reads the lists and solutions of a single
        // subject.
        for (qint64 begin = 0; begin < span.count; begin += 3 * kTrianglesPerChunk)
            layout.chunks.push_back({s, begin, std::min(span.count, begin + 3 * kTrianglesPerChunk)});
    }
    if (!ids.isEmpty()) {
        const ISimulation *simulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
        const CItem *item = simulation ? simulation->GetItem(ids.first(), -1) : nullptr;
        // If the simulation or the item is not found, the subjects are taken as structured.
        layout.unstructured = item && item->GetGridType() == kIsoStageUnstructuredGridType;
    }
    return layout;
}

void CISOSurface::ClearGeometry()
{
    ClearDrawArrays(m_arrays.positions, m_arrays.wireframeIndices, m_arrays.triangleIndices);
    m_verticesPerNode = 0;
}

// Copies the triangles without sharing vertices: three consecutive entries are one triangle. That
// is what lets each triangle have its own flat normal, and lets the later stages address values by
// the same ISO vertex number.
void CISOSurface::BuildGeometry()
{
    const STransform transform = BeginArrays(Family_Surface);
    const SStageLayout layout = ReadLayout();
    if (!m_subjects || !FitsContainer(layout.total, "vertices")) {
        ClearGeometry();
        GetPickTree()->ClearInParallel();
        return;
    }
    // Left at 0 for a surface; BuildVectorGeometry is the stage that sets it to the copies per
    // vertex.
    m_verticesPerNode = 0;
    CWorkerSolutions solutions;
    const CNodeField blanking = HoleField(*this, layout, solutions);

    const qint64 n = layout.total;
    m_arrays.positions.resize(int(n));
    m_arrays.normals.resize(int(n));
    m_arrays.outlineFlags.fill(0.0f, int(n));
    // A triangle has three edges of two indices each, six for its three vertices, hence two per
    // vertex.
    m_arrays.wireframeIndices.resize(int(2 * n));
    QVector<char> holes(int(n), 0);
    // The raw pointers are taken here, on one thread, because data() may detach the container. The
    // workers must write through them and not touch the containers.
    DVector3D *positions = m_arrays.positions.data();
    DVector3D *normals = m_arrays.normals.data();
    quint32 *indices = m_arrays.wireframeIndices.data();
    char *holeFlags = holes.data();
    std::vector<SChunkBounds> boxes(layout.chunks.size());
    layout.ForEachChunkReading(solutions, [&](qint64 c, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan holes = blanking.At(span.subject, reader);
        const QVector<DVector3D> &source = *span.lists.positions;
        for (qint64 j = chunk.begin; j < chunk.end; j += 3) {
            const qint64 v = span.offset + j;
            for (qint64 corner = 0; corner < 3; ++corner) {
                // Holes are stored like other vertices, which keeps the numbering intact. They are
                // left out of the bounds and flagged for the pick items.
                positions[v + corner] = source[int(j + corner)];
                const bool hole = holes.IsHole(span.lists, j + corner);
                holeFlags[v + corner] = hole ? 1 : 0;
                if (!hole)
                    boxes[size_t(c)].Extend(positions[v + corner]);
            }
            // Not normalised: its length is twice the triangle's area. The corners (0,0,0),
            // (2,0,0) and (0,3,0) give (0,0,6).
            const DVector3D normal =
                CrossProduct(positions[v + 1] - positions[v], positions[v + 2] - positions[v]);
            normals[v] = normals[v + 1] = normals[v + 2] = normal;
            const quint32 first = quint32(v);
            // For v = 6 the edges are 6-7, 7-8 and 8-6, written to indices 12 to 17.
            const quint32 edges[6] = {first, first + 1, first + 1, first + 2, first + 2, first};
            std::copy(edges, edges + 6, indices + 2 * v);
        }
    });
    ExtendBy(*this, boxes);
    FileGeometryPicks(layout, holes, transform);
}

// Reads the positions and wireframe indices that BuildGeometry has just written, so it has to come
// last there, once the bounds are complete.
void CISOSurface::FileGeometryPicks(const SStageLayout &layout, const QVector<char> &holes,
                                    const STransform &transform)
{
    SGLPickNode &tree = StartPickTree(transform);
    // The vertex stream of the drawing order: every vertex as a point, then
    // the wireframe lines, then the triangles; a primitive is hidden when
    // any of its vertices is a hole. A mesh keeps its faces, so that a click
    // between its lines picks there.
    const qint64 n = layout.total;
    // One line per vertex, since a triangle has as many edges as corners. Edges shared by
    // neighbouring triangles are filed once for each of them.
    const qint64 lines = (IsDrawWireframe() || IsDrawOutlines()) ? n : 0;
    const qint64 triangles = (IsDrawShaded() || IsDrawWireframe()) ? n / 3 : 0;
    const std::vector<IVector3D> pickIds = PickIds(layout);
    const qint64 owner = GetId();
    const DVector3D *positions = m_arrays.positions.constData();
    const quint32 *indices = m_arrays.wireframeIndices.constData();
    const char *hidden = holes.constData();
    // The item number alone selects the primitive. For two triangles with the wireframe shown, n =
    // 6 and lines = 6: items 0 to 5 are points, 6 to 11 lines, 12 and 13 triangles. Hidden
    // primitives are still made, with their flag set, so this arithmetic holds whatever the holes
    // are.
    FileInOrder(tree, n + lines + triangles, [&](qint64 item, CGLItemArena::CWriter &make) -> CGLItem * {
        if (item < n)
            return make.New<CGLPoint>(owner, hidden[item] != 0, IsoPlaced(positions[item], transform), pickIds[size_t(item)],
                                kIsoNoPickValue);
        if (item < n + lines) {
            const quint32 a = indices[2 * (item - n)];
            const quint32 b = indices[2 * (item - n) + 1];
            return make.New<CGLLine>(owner, hidden[a] != 0 || hidden[b] != 0, IsoPlaced(positions[a], transform),
                               IsoPlaced(positions[b], transform), pickIds[a], pickIds[b]);
        }
        // First vertex of the triangle: item 13 in the case above gives 3 * (13 - 6 - 6) = 3.
        const qint64 a = 3 * (item - n - lines);
        return make.New<CGLTriangle>(owner, hidden[a] != 0 || hidden[a + 1] != 0 || hidden[a + 2] != 0,
                               IsoPlaced(positions[a], transform), IsoPlaced(positions[a + 1], transform),
                               IsoPlaced(positions[a + 2], transform), pickIds[size_t(a)], pickIds[size_t(a + 1)],
                               pickIds[size_t(a + 2)]);
    });
}

// Lays out one arrow glyph per ISO vertex, with k array entries each. The directions are not known
// here; BuildVectors fills them in later for the same vertex numbering.
void CISOSurface::BuildVectorGeometry()
{
    const STransform transform = BeginArrays(Family_Vector);
    const SStageLayout layout = ReadLayout();
    const qint64 k = CopiesPerVertex(5);
    // The limit applies to the copied vertices, so arrows can be refused where the plain surface
    // of the same extraction still fits.
    if (!m_subjects || !FitsContainer(k * layout.total, "arrow vertices")) {
        ClearGeometry();
        GetPickTree()->ClearInParallel();
        return;
    }
    CWorkerSolutions solutions;
    const CNodeField blanking = HoleField(*this, layout, solutions);

    const qint64 n = layout.total;
    m_verticesPerNode = k;
    m_arrays.positions.resize(int(k * n));
    m_arrays.arrowCoords.resize(int(k * n));
    m_arrays.normals.resize(int(k * n));
    m_arrays.outlineFlags.fill(0.0f, int(k * n));
    const qint64 patternLength = GetArrowLinePattern().size();
    m_arrays.wireframeIndices.resize(int(patternLength * n));
    // Made once the three arrays have their final size, because the workers write their glyphs
    // through it and must not grow anything.
    const SVectorGlyphWriter writer =
        MakeVectorGlyphWriter(m_arrays.positions, m_arrays.arrowCoords, m_arrays.wireframeIndices);
    QVector<char> holes(int(n), 0);
    char *holeFlags = holes.data();
    DVector3D *normals = m_arrays.normals.data();
    std::vector<SChunkBounds> boxes(layout.chunks.size());
    layout.ForEachChunkReading(solutions, [&](qint64 c, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan holes = blanking.At(span.subject, reader);
        const QVector<DVector3D> &source = *span.lists.positions;
        for (qint64 j = chunk.begin; j < chunk.end; j += 3) {
            const qint64 g = span.offset + j;
            for (qint64 corner = 0; corner < 3; ++corner) {
                const DVector3D &p = source[int(j + corner)];
                // The glyph is addressed by its ISO vertex number, not by an array index. Subject
                // and vertex number are handed along as doubles.
                WriteVectorGlyph(writer, g + corner, p, double(span.subject), double(j + corner));
                const bool hole = holes.IsHole(span.lists, j + corner);
                holeFlags[g + corner] = hole ? 1 : 0;
                // The bounds cover the arrows' anchor points, not the length of the arrows.
                if (!hole)
                    boxes[size_t(c)].Extend(p);
            }
            const DVector3D &p0 = source[int(j)];
            // The edges are normalised before the product, unlike in BuildGeometry, so the area
            // drops out and the length is the sine of the corner angle: 1 for a right angle, 0.5
            // for 30 degrees.
            const DVector3D normal = CrossProduct((source[int(j + 1)] - p0).Normalized(),
                                                  (source[int(j + 2)] - p0).Normalized());
            // Covers the copies of all three corners: with k = 5 and g = 6 these are entries 30 to
            // 44.
            std::fill(normals + k * g, normals + k * (g + 3), normal);
        }
    });
    ExtendBy(*this, boxes);

    // Each ISO vertex once, at its first copy.
    SGLPickNode &tree = StartPickTree(transform);
    const std::vector<IVector3D> pickIds = PickIds(layout);
    const qint64 owner = GetId();
    const DVector3D *positions = m_arrays.positions.constData();
    FileInOrder(tree, n, [&](qint64 g, CGLItemArena::CWriter &make) -> CGLItem * {
        // The copies of vertex g start at k * g, while the hole flags and pick ids are kept once
        // per vertex and indexed by g.
        return make.New<CGLPoint>(owner, holeFlags[g] != 0, IsoPlaced(positions[k * g], transform), pickIds[size_t(g)],
                            kIsoNoPickValue);
    });
}

void CISOSurface::BuildValues(qint64 copies)
{
    // Reset before the subjects are checked, so that without subjects the minimum stays above the
    // maximum, which marks the extremes as empty.
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    if (!m_subjects)
        return;
    const qint64 k = CopiesPerVertex(copies);
    const SStageLayout layout = ReadLayout();
    CWorkerSolutions solutions;
    const CNodeField field(*this, GetColoringVariable(), layout, solutions);
    const CNodeField blanking = HoleField(*this, layout, solutions);
    // Read before the loop and thus before the range is replaced at the end of this stage:
    // vertices without a solution get the upper end as it stood on entry.
    const double upper = GetEffectiveColormapRange().second;

    m_arrays.values.resize(int(k * layout.total));
    float *values = m_arrays.values.data();
    std::vector<SChunkExtremes> extremes(layout.chunks.size());
    layout.ForEachChunkReading(solutions, [&](qint64 c, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan spanValues = field.At(span.subject, reader);
        const CNodeField::CSpan holes = blanking.At(span.subject, reader);
        SChunkExtremes &found = extremes[size_t(c)];
        for (qint64 j = chunk.begin; j < chunk.end; ++j) {
            const double v = spanValues.Blend(span.lists, j, upper);
            // Written for holes too, so the array keeps one group of k entries per vertex; holes
            // are left out of the extremes below. The array holds floats while the extremes are
            // found on the doubles.
            std::fill(values + k * (span.offset + j), values + k * (span.offset + j + 1), float(v));
            if (v == DBL_MAX || holes.IsHole(span.lists, j))
                continue;
            const DVector3D &p = (*span.lists.positions)[int(j)];
            found.TakeMin(v, p);
            found.TakeMax(v, p);
        }
    });
    // Merging in chunk order makes the point reported for a tied extreme independent of which
    // worker finished first.
    for (const SChunkExtremes &found : extremes)
        found.MergeInto(m_minValue, m_minPoint, m_maxValue, m_maxPoint);
    // Also over a range set by hand and without binding to the local one.
    if (m_minValue < m_maxValue) {
        // Reached only with a real spread of values. Without any solution all vertices carry the
        // same fallback, minimum equals maximum, and the range stays as it was.
        SetColormapLocalRange(m_minValue, m_maxValue);
        SetColormapRange(qMakePair(m_minValue, m_maxValue));
    }
}

void CISOSurface::BuildThresholds(qint64 copies)
{
    if (!m_subjects)
        return;
    const qint64 k = CopiesPerVertex(copies);
    const SStageLayout layout = ReadLayout();
    CWorkerSolutions solutions;
    // The x, y and z of the triple: up to two threshold variables, then the blanking values. A row
    // left unset has no solution, and its component becomes the fallback.
    CNodeField rows[3];
    if (IsThresholdEnable()) {
        const QPair<double, double> range = GetThresholdRange();
        const SDrawVariableList list =
            CreateDrawVariableList(true, GetThresholdVariable(), QPointF(range.first, range.second));
        // Stops at two entries because the third component is reserved for the hole mask.
        for (int r = 0; r < 2 && r < list.entries.size(); ++r)
            rows[r] = CNodeField(*this, list.entries[r].variableId, layout, solutions);
    }
    rows[2] = HoleField(*this, layout, solutions);
    const double upper = GetEffectiveColormapRange().second;

    m_arrays.thresholds.resize(int(k * layout.total));
    DVector3D *thresholds = m_arrays.thresholds.data();
    layout.ForEachChunkReading(solutions, [&](qint64, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan spanRows[3] = {rows[0].At(span.subject, reader), rows[1].At(span.subject, reader),
                                               rows[2].At(span.subject, reader)};
        for (qint64 j = chunk.begin; j < chunk.end; ++j) {
            // The mask is blended like a value instead of being stored as a flag: nodes of 1 and 0
            // with t = 0.25 give 0.25, so anything next to a blanked node falls below 1.
            const DVector3D triple(spanRows[0].Blend(span.lists, j, upper), spanRows[1].Blend(span.lists, j, upper),
                                   spanRows[2].Blend(span.lists, j, upper));
            std::fill(thresholds + k * (span.offset + j), thresholds + k * (span.offset + j + 1), triple);
        }
    });
}

void CISOSurface::BuildVectors(qint64 copies)
{
    // The value extremes are the values stage's: the arrows are coloured by
    // the same values.
    if (!m_subjects)
        return;
    const qint64 k = CopiesPerVertex(copies);
    const SStageLayout layout = ReadLayout();
    CWorkerSolutions solutions;
    const CNodeField field(*this, GetVectorVariable(), layout, solutions);

    m_arrays.vectors.resize(int(k * layout.total));
    DVector3D *vectors = m_arrays.vectors.data();
    layout.ForEachChunkReading(solutions, [&](qint64, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan spanVectors = field.At(span.subject, reader);
        // Asked once per chunk, as the answer is the same for all its vertices. Vector must not be
        // called on a span without a solution.
        const bool has = spanVectors.Has();
        for (qint64 j = chunk.begin; j < chunk.end; ++j) {
            DVector3D vector;
            if (has) {
                const double t = (*span.lists.weights)[int(j)];
                const DVector3D a = spanVectors.Vector((*span.lists.firstNodes)[int(j)]);
                const DVector3D b = spanVectors.Vector((*span.lists.secondNodes)[int(j)]);
                // The same weighting as Blend, with t on the first node: t = 0.25, a = (4,0,0) and
                // b = (0,8,0) give (1,6,0).
                vector = b * (1.0 - t) + a * t;
            }
            std::fill(vectors + k * (span.offset + j), vectors + k * (span.offset + j + 1), vector);
        }
    });
}

namespace
{
// One chunk's contour segments, appended in triangle order.
struct SIsoContourChunk
{
    // Two points and two values per segment but a single pick id; the filing at the end of
    // BuildContours depends on this ratio.
    QVector<DVector3D> points;
    QVector<float> values;
    QVector<IVector3D> pickIds;
    SChunkExtremes extremes;
    SChunkBounds box;
};

} // namespace

// Cuts each triangle at the contour levels and gathers the resulting segments, so the arrays have
// no fixed relation to the ISO vertices. This stage therefore fills its own values and extremes as
// well.
void CISOSurface::BuildContours()
{
    const STransform transform = BeginArrays(Family_Contour);
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    m_verticesPerNode = 0;
    m_arrays.positions.detach();
    m_arrays.positions.resize(0);
    // Positions and values are emptied up front, so the early returns below leave no points of an
    // earlier family behind.
    Emptied(m_arrays.values);
    if (!m_subjects) {
        GetPickTree()->ClearInParallel();
        return;
    }

    const SStageLayout layout = ReadLayout();
    CWorkerSolutions solutions;
    const qint64 variableId = GetColoringVariable();
    const CNodeField field(*this, variableId, layout, solutions);
    // Contours leave holes out whatever the hole display says.
    const CNodeField blanking(*this, BlankingVariable(GetSimulationId(), variableId), layout, solutions);
    // Stands in for the value of vertices without a solution. Such a subject is constant over each
    // triangle.
    const double upper = GetEffectiveColormapRange().second;

    const qint64 count = GetContourCount();
    const QPair<double, double> range = GetEffectiveColormapRange();
    std::vector<double> levels;
    // A count of 4 over the range 0 to 20 gives the five levels 0, 5, 10, 15 and 20; both ends of
    // the range are levels.
    for (qint64 i = 0; i <= count; ++i)
        levels.push_back(range.first + (double(i) / double(count)) * (range.second - range.first));
    const double first = levels.empty() ? -DBL_MAX : levels.front();
    const double last = levels.empty() ? DBL_MAX : levels.back();
    const bool ascending = count > 0 && range.first <= range.second;

    // The number of segments is not known in advance, so each chunk appends to its own lists
    // instead of writing into a shared array.
    std::vector<SIsoContourChunk> out(layout.chunks.size());
    layout.ForEachChunkReading(solutions, [&](qint64 c, const SStageLayout::SChunk &chunk,
                                              const SStageLayout::SSpan &span, CWorkerSolutions::CReader &reader) {
        const CNodeField::CSpan spanValues = field.At(span.subject, reader);
        const CNodeField::CSpan holes = blanking.At(span.subject, reader);
        SIsoContourChunk &result = out[size_t(c)];
        const QVector<DVector3D> &source = *span.lists.positions;
        for (qint64 j = chunk.begin; j < chunk.end; j += 3) {
            double v[3];
            const DVector3D *p[3];
            bool hole = false;
            for (int corner = 0; corner < 3; ++corner) {
                v[corner] = spanValues.Blend(span.lists, j + corner, upper);
                p[corner] = &source[int(j + corner)];
                hole = hole || holes.IsHole(span.lists, j + corner);
            }
            // One blanked corner drops the whole triangle, for the lines as well as for the
            // extremes.
            if (hole)
                continue;
            // A value of DBL_MAX never wins.
            int imin = 0;
            // Picks the corner index, so that the point of the extreme is known too. For the
            // values 5, 3 and 4, corner 1 wins here and stays, giving vmin = 3; the search below
            // keeps corner 0, giving vmax = 5. The strict comparisons leave a tie with the earlier
            // corner.
            if (v[0] == DBL_MAX || v[1] < v[0])
                imin = 1;
            if (v[imin] == DBL_MAX || v[2] < v[imin])
                imin = 2;
            int imax = 0;
            if (v[0] == DBL_MAX || v[0] < v[1])
                imax = 1;
            if (v[imax] == DBL_MAX || v[imax] < v[2])
                imax = 2;
            const double vmin = v[imin];
            const double vmax = v[imax];
            // Taken before the level test below, so the extremes also cover triangles that no
            // contour line crosses.
            if (vmin != DBL_MAX)
                result.extremes.TakeMin(vmin, *p[imin]);
            if (vmax != DBL_MAX)
                result.extremes.TakeMax(vmax, *p[imax]);
            // Skips triangles outside the span of levels: for levels 0 to 20, a triangle from 25
            // to 30 fails vmin <= last. Being a negated test, it also skips a triangle when a
            // compared value is NaN.
            if (!(first <= vmax && vmin <= last))
                continue;
            TriangleContours::ForEachCrossing(
                v, p, vmin, vmax, levels, ascending, [&](int i, const DVector3D &p1, const DVector3D &p2) {
                    const double level = levels[size_t(i)];
                    result.box.Extend(p1);
                    result.box.Extend(p2);
                    result.points << p1 << p2;
                    result.values << float(level) << float(level);
                    // Item id, first vertex of the triangle, level index: a different order and
                    // meaning from PickId, so code that reads picks has to know which family was
                    // filed.
                    result.pickIds << IVector3D(span.itemId, j, qint64(i));
                    return true;
                });
        }
    });

    // Totalled before anything is appended, so that a result too large is refused while the member
    // arrays are still empty.
    qint64 points = 0;
    for (const SIsoContourChunk &chunk : out)
        points += chunk.points.size();
    if (!FitsContainer(points, "contour vertices")) {
        GetPickTree()->ClearInParallel();
        return;
    }
    m_arrays.positions.reserve(int(points));
    m_arrays.values.reserve(int(points));
    QVector<IVector3D> pickIds;
    pickIds.reserve(int(points / 2));
    for (const SIsoContourChunk &chunk : out) {
        // Appended in chunk order, which keeps points, values and pick ids parallel: segment s
        // owns points 2s and 2s + 1 and pick id s.
        m_arrays.positions << chunk.points;
        m_arrays.values << chunk.values;
        pickIds << chunk.pickIds;
        if (!chunk.box.IsEmpty()) {
            ExtendBounds(chunk.box.min);
            ExtendBounds(chunk.box.max);
        }
        chunk.extremes.MergeInto(m_minValue, m_minPoint, m_maxValue, m_maxPoint);
    }
    // Flags and normals are brought to the length of the new positions, since those of an earlier
    // family could have another length.
    m_arrays.outlineFlags.fill(0.0f, int(points));
    m_arrays.normals.fill(DVector3D(0.0, 0.0, 0.0), int(points));

    // Per segment, as the vertex stream files it: the point of its start,
    // the line, the point of its end.
    SGLPickNode &tree = StartPickTree(transform);
    const qint64 owner = GetId();
    const DVector3D *positions = m_arrays.positions.constData();
    const float *values = m_arrays.values.constData();
    // Three items per segment. Item 7 is segment 2, remainder 1: the line from point 4 to point 5.
    FileInOrder(tree, 3 * (points / 2), [&](qint64 item, CGLItemArena::CWriter &make) -> CGLItem * {
        const qint64 segment = item / 3;
        const IVector3D &id = pickIds[int(segment)];
        const qint64 u = 2 * segment;
        switch (item % 3) {
        case 0:
            // Carries the contour level as its value, where the points of the surface and arrow
            // families carry kIsoNoPickValue.
            return make.New<CGLPoint>(owner, false, IsoPlaced(positions[u], transform), id, double(values[u]));
        case 1:
            return make.New<CGLLine>(owner, false, IsoPlaced(positions[u], transform), IsoPlaced(positions[u + 1], transform), id,
                               id);
        default:
            return make.New<CGLPoint>(owner, false, IsoPlaced(positions[u + 1], transform), id, double(values[u + 1]));
        }
    });
}
