// The section drawable: when the cut is refreshed, which stages are
// rebuilt, the surface and vector geometry, the projected bounds and the
// display lists.

#include "drawables/coordinatesurfacedrawable.h"

#include "drawables/coordinatesurfacedrawablesubjects.h"
#include "drawables/drawablesources.h"
#include "drawables/vectorglyphs.h"

#include "core/debuglog.h"
#include "core/parallelranges.h"
#include "core/services/preferences.h"
#include "frame/simulationmanager.h"
#include "view/picking/glpicknode.h"
#include "view/shaderprogram.h"

#include <QVector3D>

#include <algorithm>
#include <cfloat>

using namespace CutStages;

namespace
{
// Draws a plane cut through several subjects as one of three groups: surface, vector glyphs or
// contours. Prepare intersects pending items first, then rebuilds the stale stages of the active
// group alone, since the groups share m_arrays. The geometry stages lay the subjects end to end in
// those arrays, using running offsets so that parallel chunks write to separate ranges. Each chunk
// keeps its own box; the boxes are merged before the pick tree is restarted, and only then are
// pick primitives filed. The list builders at the end compile the finished arrays when display
// lists are in use.
constexpr qint64 kCutGlyphVertices = 5;
// Pick primitives made per task.
constexpr qint64 kCutPickItemsPerTask = 65536;
// Cut points, outlines or triangles per run of a parallel stage loop.
constexpr qint64 kEntriesPerChunk = 4096;
// The value a pick primitive of the vertex stream carries.
constexpr double kCutNoPickValue = 999999.0;

bool UsesDisplayLists()
{
    return CPreferences::Instance()->GetUseDisplayLists();
}

// False, with a log line, when count entries of elementSize bytes do not
// fit one container.
bool FitsContainer(qint64 count, qint64 elementSize, const char *what)
{
    // Counts are kept as qint64 up to this test; it must pass before they are narrowed to int for
    // a resize.
    if (count <= MaxEntries(elementSize))
        return true;
    CDebugLog::Instance()->Log(
        QStringLiteral("CCoordinateSurfaceDrawable: %1 %2 exceed what one array holds - the section is not drawn")
            .arg(count)
            .arg(QLatin1String(what)),
        0);
    return false;
}
} // namespace

CCoordinateSurfaceDrawable::CCoordinateSurfaceDrawable(qint64 simulationId, qint64 viewerId, qint64 itemId)
    : CSurfaceLikeDrawable(simulationId, viewerId, itemId, ShaderProgram_Surface)
{
    AllowValueDisplayTypes();
    InvalidateAll();
}

CCoordinateSurfaceDrawable::~CCoordinateSurfaceDrawable() = default;

int CCoordinateSurfaceDrawable::GetShaderProgramId() const
{
    return GroupShaderProgramId();
}

// Only the active group's model counts, so a model never created for another group forces no
// rebuild. With display lists no model is needed at all.
bool CCoordinateSurfaceDrawable::ModelsMissing() const
{
    if (UsesDisplayLists())
        return false;
    switch (ActiveGroup()) {
    case Group_Surface:
        return m_surfaceModel.NeedsCreate();
    case Group_Vectors:
        return m_vectorModel.NeedsCreate();
    case Group_Contours:
        return m_contourModel.NeedsCreate();
    case Group_None:
        break;
    }
    return false;
}

// Contours hang on one flag because BuildContours is their only stage. Vectors need the three
// surface stages and their own, and no group at all counts as up to date.
bool CCoordinateSurfaceDrawable::IsGroupUpToDate(Group_e group) const
{
    switch (group) {
    case Group_Surface:
        return m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate;
    case Group_Vectors:
        return m_geometryUpToDate && m_valuesUpToDate && m_thresholdUpToDate && m_vectorsUpToDate;
    case Group_Contours:
        return m_colorsUpToDate;
    case Group_None:
        break;
    }
    return true;
}

bool CCoordinateSurfaceDrawable::IsPrepareForced() const
{
    return !m_planeCut || m_planeCut->CountPendingItems() > 0;
}

bool CCoordinateSurfaceDrawable::IsDirty() const
{
    const double now = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    if (m_timeCode != now || ModelsMissing() || !m_planeCut)
        return true;
    // Every subject cut: offered to Prepare on each paint, which then
    // rebuilds only what is stale.
    if (m_planeCut->CountPendingItems() == 0)
        return true;
    // Reached only while items are pending; IsPrepareForced answers true for that case whatever is
    // returned here.
    const Group_e group = ActiveGroup();
    return group != Group_None && (group != m_builtGroup || !IsGroupUpToDate(group));
}

void CCoordinateSurfaceDrawable::Prepare()
{
    const double now = CSimulationManager::Instance()->GetSimulationTime(GetViewerId(), GetSimulationId(), false);
    // The time code is not stored on this path, so IsDirty goes on returning true until there is a
    // cut.
    if (!m_planeCut)
        return;
    // Every stage below reads the cut, so it is refreshed before them and all of them are made
    // stale with it.
    if (m_timeCode != now || m_planeCut->CountPendingItems() > 0 || ModelsMissing()) {
        InvalidateAll();
        m_timeCode = now;
        m_planeCut->IntersectPendingItems();
    }
    // The groups share the arrays: only one is built and drawn, and a
    // change of group rebuilds it whole.
    const Group_e group = ActiveGroup();
    if (group == Group_None)
        return;
    // m_builtGroup is left alone while no group is active, so returning to the same group can
    // reuse its arrays.
    if (group != m_builtGroup) {
        InvalidateAll();
        m_builtGroup = group;
    }
    const qint64 copies = group == Group_Vectors ? kCutGlyphVertices : 1;
    const bool onSamples = group == Group_Vectors;
    if (group == Group_Contours) {
        if (!m_colorsUpToDate)
            BuildContours();
        return;
    }
    // Geometry comes first: the values, thresholds and vectors that follow belong to the points it
    // lays out.
    if (!m_geometryUpToDate) {
        if (group == Group_Surface)
            BuildGeometry();
        else
            BuildVectorGeometry();
    }
    if (!m_valuesUpToDate)
        BuildValues(copies, onSamples);
    if (!m_thresholdUpToDate)
        BuildThresholds(copies, onSamples);
    if (group == Group_Vectors && !m_vectorsUpToDate)
        BuildVectors(copies, onSamples);
}

void CCoordinateSurfaceDrawable::ClearGeometry()
{
    ClearDrawArrays(m_arrays.positions, m_arrays.wireframeIndices, m_arrays.triangleIndices);
    // Zero says that the wireframe indices are plain vertex numbers and not glyph vertices;
    // ExtendProjectedBounds relies on it.
    m_verticesPerNode = 0;
}

// Starts a build with an inverted box, which the first visible point replaces at both ends. The
// transform is returned so that the box and the pick primitives are placed with the same one.
STransform CCoordinateSurfaceDrawable::BeginGeometry()
{
    const STransform transform = GetItemTransform();
    m_itemMatrix = transform.qMatrix;
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    return transform;
}

// Call it once per build, after the chunk boxes are merged and before anything is filed: the box
// is transformed in place and the tree takes its bounds from it.
void CCoordinateSurfaceDrawable::RestartPickTree(const STransform &transform)
{
    TransformBox(transform, m_boundsMin, m_boundsMax);
    SGLPickNode *tree = GetPickTree();
    tree->ClearInParallel();
    tree->SetBounds(m_boundsMin, m_boundsMax);
    ResetPickVertices();
}

void CCoordinateSurfaceDrawable::BuildGeometry()
{
    const STransform transform = BeginGeometry();
    if (!m_planeCut) {
        ClearGeometry();
        return;
    }
    CCutSubjects subjects(*this, *m_planeCut);
    const QVector<SNodalReader> holes = subjects.FetchShownHoles();
    const SCutEdges edges(*m_planeCut);
    const auto &points = m_planeCut->GetPoints();
    const auto &triangles = m_planeCut->GetTriangles();
    const auto &polylines = m_planeCut->GetPolylines();
    // Running starts with the total at the end: subjects of 4 and 6 points give 0, 4, 10, so point
    // 2 of the second subject is vertex 6.
    const QVector<qint64> base = Offsets(subjects, [&](int i) { return points.at(i).size(); });
    const QVector<qint64> triangleBase = Offsets(subjects, [&](int i) { return 3 * triangles.at(i).size(); });
    const CSubjectChunks pointChunks(subjects, [&](int i) { return points.at(i).size(); }, kEntriesPerChunk);
    const CSubjectChunks lineChunks(subjects, [&](int i) { return polylines.at(i).Count(); }, kEntriesPerChunk);
    const CSubjectChunks triangleChunks(subjects, [&](int i) { return triangles.at(i).size(); }, kEntriesPerChunk);

    // Where each run of outlines starts: its line pairs follow those of the
    // runs before it in the same subject.
    std::vector<qint64> lineStart(size_t(lineChunks.Count()) + 1, 0);
    // Each run stores its length one slot ahead, so no two tasks write the same slot and the sum
    // below turns lengths into starts: 6, 8, 4 become 0, 6, 14, 18, the last being the total.
    lineChunks.Run([&](qint64 c, const CSubjectChunks::SChunk &chunk) {
        const CPolygonList &outlines = polylines.at(chunk.subject);
        const qint64 *offsets = outlines.Offsets();
        // An outline of m points makes m pairs, hence two indices for each point.
        lineStart[size_t(c) + 1] = 2 * (offsets[chunk.end] - offsets[chunk.begin]);
    });
    for (size_t c = 1; c < lineStart.size(); ++c)
        lineStart[c] += lineStart[c - 1];
    const qint64 lineCount = lineStart.back();

    const qint64 P = base.last();
    // All three totals are tested before the first resize, so an oversized section ends with
    // cleared arrays and not with half of them built.
    if (!FitsContainer(P, sizeof(DVector3D), "cut points") || !FitsContainer(lineCount, 4, "line indices")
        || !FitsContainer(triangleBase.last(), 4, "triangle indices")) {
        ClearGeometry();
        return;
    }

    m_verticesPerNode = 0;
    m_arrays.positions.resize(int(P));
    m_arrays.normals.resize(int(P));
    m_arrays.outlineFlags.resize(int(P));
    m_arrays.wireframeIndices.resize(int(lineCount));
    m_arrays.triangleIndices.resize(int(triangleBase.last()));
    QVector<char> hidden(static_cast<int>(P), 0);
    QVector<IVector3D> pickIds(static_cast<int>(P));

    const DVector3D normal = UnitNormal(*m_planeCut);
    DVector3D *positions = m_arrays.positions.data();
    DVector3D *normals = m_arrays.normals.data();
    float *flags = m_arrays.outlineFlags.data();
    char *hiddenData = hidden.data();
    IVector3D *ids = pickIds.data();
    // One box per chunk, so the tasks share no bounds and need no lock.
    std::vector<SChunkBounds> bounds(size_t(pointChunks.Count()));
    pointChunks.RunReading(subjects, [&](qint64 c, const CSubjectChunks::SChunk &chunk,
                                         CWorkerSolutions::CReader &reader) {
        const int i = chunk.subject;
        const qint64 b = base.at(i);
        const QVector<DVector3D> &cut = points.at(i);
        const qint64 subjectId = subjects.SubjectId(i);
        const SNodalReader subjectHoles = holes.at(i).For(reader);
        SChunkBounds &box = bounds[size_t(c)];
        for (qint64 k = chunk.begin; k < chunk.end; ++k) {
            const DVector3D &p = cut.at(int(k));
            positions[b + k] = p;
            normals[b + k] = normal;
            flags[b + k] = 0.0f;
            const bool hole = edges.IsHidden(subjectHoles, i, int(k));
            hiddenData[b + k] = hole ? 1 : 0;
            // The id holds the subject's index, the point's index within that subject and the
            // subject's own id, not the vertex number.
            ids[b + k] = IVector3D(i, k, subjectId);
            // A hidden point keeps its vertex, because outlines and triangles refer to points by
            // number, but it does not widen the box.
            if (!hole)
                box.Extend(p);
        }
    });
    for (const SChunkBounds &box : bounds)
        box.MergeInto(m_boundsMin, m_boundsMax);

    quint32 *lineData = m_arrays.wireframeIndices.data();
    lineChunks.Run([&](qint64 c, const CSubjectChunks::SChunk &chunk) {
        const qint64 b = base.at(chunk.subject);
        const CPolygonList &outlines = polylines.at(chunk.subject);
        quint32 *lines = lineData + lineStart[size_t(c)];
        for (qint64 n = chunk.begin; n < chunk.end; ++n) {
            // The closed loop as line pairs; one point gives (p0, p0).
            const qint64 *polyline = outlines.Begin(n);
            const qint64 m = outlines.Size(n);
            // With b = 10, an outline of points 4, 7, 9 gives (14, 17), (17, 19), (19, 14); the
            // modulo makes the last pair return to the start.
            for (qint64 p = 0; p < m; ++p) {
                *lines++ = quint32(polyline[p] + b);
                *lines++ = quint32(polyline[(p + 1) % m] + b);
            }
        }
    });
    quint32 *cornerData = m_arrays.triangleIndices.data();
    triangleChunks.Run([&](qint64, const CSubjectChunks::SChunk &chunk) {
        const qint64 b = base.at(chunk.subject);
        const QVector<IVector3D> &cut = triangles.at(chunk.subject);
        // Every triangle takes exactly three indices, so a run's start follows directly from its
        // first triangle: a run beginning at 4096 starts 12288 entries into its subject.
        quint32 *corners = cornerData + triangleBase.at(chunk.subject) + 3 * chunk.begin;
        for (qint64 n = chunk.begin; n < chunk.end; ++n) {
            const IVector3D &triangle = cut.at(int(n));
            *corners++ = quint32(triangle.x + b);
            *corners++ = quint32(triangle.y + b);
            *corners++ = quint32(triangle.z + b);
        }
    });

    RestartPickTree(transform);
    SPickSource source{transform, pickIds, hidden, 1};
    // A mesh keeps its faces, so that a click between its lines picks there.
    FilePickPrimitives(source, (IsDrawWireframe() || IsDrawOutlines()) ? &m_arrays.wireframeIndices : nullptr,
                       (IsDrawShaded() || IsDrawWireframe()) ? &m_arrays.triangleIndices : nullptr);
}

// Needs filled positions and a restarted tree. A null lines or triangles files none of that kind,
// while the points are filed in any case.
void CCoordinateSurfaceDrawable::FilePickPrimitives(const SPickSource &source, const QVector<quint32> *lines,
                                                    const QVector<quint32> *triangles)
{
    // The primitives the vertex stream would file, in its order: every
    // vertex as a point, then the line pairs, then the triangles; made side
    // by side and filed in that order.
    const qint64 points = source.ids.size();
    const qint64 pairs = lines ? lines->size() / 2 : 0;
    const qint64 triples = triangles ? triangles->size() / 3 : 0;
    const qint64 owner = GetId();
    const STransform &transform = source.transform;
    // Ids and hidden flags have one entry per node, but positions may hold several vertices for
    // it, so the index is scaled: with a stride of 5, node 3 is placed at position 15.
    const auto placed = [&](qint64 v) {
        const DVector3D &p = m_arrays.positions.at(int(v * source.stride));
        return transform.isIdentity ? p : transform.matrix.Map(p);
    };
    const auto hidden = [&](quint32 v) { return source.hidden.at(int(v)) != 0; };
    const auto id = [&](quint32 v) { return source.ids.at(int(v)); };
    GetPickTree()->MakeInOrder(points + pairs + triples, points + pairs + triples, kCutPickItemsPerTask, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
        // The number n alone selects the primitive, so any task can make any range. With 10
        // points, 4 pairs and 2 triangles, n = 12 is pair 2, from line entries 4 and 5, and n = 15
        // is triangle 1, from corner entries 3 to 5.
        for (qint64 n = begin; n < end; ++n) {
            if (n < points) {
                out[n] = make.New<CGLPoint>(owner, hidden(quint32(n)), placed(n), id(quint32(n)), kCutNoPickValue);
            } else if (n < points + pairs) {
                const int e = int(2 * (n - points));
                const quint32 a = lines->at(e), b = lines->at(e + 1);
                // One hidden end hides the whole line, and one hidden corner a whole triangle.
                out[n] = make.New<CGLLine>(owner, hidden(a) || hidden(b), placed(a), placed(b), id(a), id(b));
            } else {
                const int e = int(3 * (n - points - pairs));
                const quint32 a = triangles->at(e), b = triangles->at(e + 1), c = triangles->at(e + 2);
                out[n] = make.New<CGLTriangle>(owner, hidden(a) || hidden(b) || hidden(c), placed(a), placed(b),
                                         placed(c), id(a), id(b), id(c));
            }
        }
    });
}

// Lays out one glyph for each sample of the cut. Samples are indices into the subject's cut
// points, so anchors and hole tests go through them.
void CCoordinateSurfaceDrawable::BuildVectorGeometry()
{
    const STransform transform = BeginGeometry();
    if (!m_planeCut) {
        ClearGeometry();
        return;
    }
    CCutSubjects subjects(*this, *m_planeCut);
    const QVector<SNodalReader> holes = subjects.FetchShownHoles();
    const SCutEdges edges(*m_planeCut);
    const auto &points = m_planeCut->GetPoints();
    const auto &samples = m_planeCut->GetNodePoints();
    const QVector<qint64> glyphBase = Offsets(subjects, [&](int i) { return samples.at(i).size(); });
    const qint64 G = glyphBase.last();
    // With display lists a glyph is stored as its anchor alone; otherwise it takes five vertices.
    // Positions, arrow coordinates, normals and flags all scale with this, while hidden flags and
    // pick ids stay at one per glyph.
    const qint64 n = UsesDisplayLists() ? 1 : kCutGlyphVertices;
    const qint64 patternLength = GetArrowLinePattern().size();
    if (G == 0 || !FitsContainer(n * G, sizeof(DVector3D), "arrow vertices")
        || !FitsContainer(patternLength * G, 4, "arrow line indices")) {
        ClearGeometry();
        return;
    }
    // Kept with the arrays, so later readers use the layout that was built.
    m_verticesPerNode = n;
    m_arrays.positions.resize(int(n * G));
    m_arrays.arrowCoords.resize(int(n * G));
    m_arrays.normals.fill(UnitNormal(*m_planeCut), int(n * G));
    m_arrays.outlineFlags.fill(0.0f, int(n * G));
    m_arrays.wireframeIndices.resize(int(patternLength * G));
    QVector<char> hidden(static_cast<int>(G), 0);
    QVector<IVector3D> pickIds(static_cast<int>(G));

    const SVectorGlyphWriter writer =
        MakeVectorGlyphWriter(m_arrays.positions, m_arrays.arrowCoords, m_arrays.wireframeIndices);
    const CSubjectChunks chunks(subjects, [&](int i) { return samples.at(i).size(); }, kEntriesPerChunk);
    char *hiddenData = hidden.data();
    IVector3D *ids = pickIds.data();
    std::vector<SChunkBounds> bounds(size_t(chunks.Count()));
    chunks.RunReading(subjects, [&](qint64 c, const CSubjectChunks::SChunk &chunk, CWorkerSolutions::CReader &reader) {
        const int i = chunk.subject;
        const QVector<qint64> &subjectSamples = samples.at(i);
        const qint64 subjectId = subjects.SubjectId(i);
        const SNodalReader subjectHoles = holes.at(i).For(reader);
        SChunkBounds &box = bounds[size_t(c)];
        for (qint64 k = chunk.begin; k < chunk.end; ++k) {
            const qint64 g = glyphBase.at(i) + k;
            const int cutPoint = int(subjectSamples.at(int(k)));
            const DVector3D &anchor = points.at(i).at(cutPoint);
            WriteVectorGlyph(writer, g, anchor, -1.0, double(k));
            const bool hole = edges.IsHidden(subjectHoles, i, cutPoint);
            hiddenData[g] = hole ? 1 : 0;
            // The id names the cut point and not the sample, so picks on glyphs and on the surface
            // carry the same kind of id.
            ids[g] = IVector3D(i, cutPoint, subjectId);
            if (!hole)
                box.Extend(anchor);
        }
    });
    for (const SChunkBounds &box : bounds)
        box.MergeInto(m_boundsMin, m_boundsMax);

    RestartPickTree(transform);
    // The stride n leads from a glyph's number to its first vertex. Only points are filed, so the
    // arrow lines themselves have no pick primitives.
    FilePickPrimitives(SPickSource{transform, pickIds, hidden, n}, nullptr, nullptr);
}

// Widens the caller's box and never resets it, so several drawables can be gathered in one. It
// walks the wireframe indices, so a surface point that no outline uses does not count.
void CCoordinateSurfaceDrawable::ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const
{
    const QMatrix4x4 matrix = view * GetItemTransform().qMatrix;
    const QVector<DVector3D> &positions = m_arrays.positions;
    if (positions.isEmpty())
        return;
    const auto extend = [&](const DVector3D &p) {
        const QVector3D q = matrix.map(QVector3D(float(p.x), float(p.y), float(p.z)));
        const DVector3D d(double(q.x()), double(q.y()), double(q.z()));
        min = DVector3D(std::min(min.x, d.x), std::min(min.y, d.y), std::min(min.z, d.z));
        max = DVector3D(std::max(max.x, d.x), std::max(max.y, d.y), std::max(max.z, d.z));
    };
    // Contour segments are positions in pairs, with no indices of their own.
    if (m_builtGroup == Group_Contours) {
        for (const DVector3D &p : positions)
            extend(p);
        return;
    }
    // Thresholds shorter than the positions, as when that stage has not run yet, switch the hole
    // test off and avoid reading past their end.
    const bool holes = IsShowHoles() && m_arrays.thresholds.size() >= positions.size();
    for (quint32 entry : m_arrays.wireframeIndices) {
        qint64 u = entry;
        // Glyph indices count five vertices per glyph even when one is stored. Index 13 belongs to
        // glyph 2, which is position 10 with five stored vertices and position 2 with one.
        if (m_verticesPerNode > 0)
            u = (u / kCutGlyphVertices) * m_verticesPerNode;
        if (u >= positions.size())
            continue;
        // A zero third threshold component marks a hole, which must not widen the projected box.
        if (holes && m_arrays.thresholds.at(int(u)).z == 0.0)
            continue;
        extend(positions.at(int(u)));
    }
}

void CCoordinateSurfaceDrawable::BuildNodeList()
{
    CompileNodesInOrder();
}

void CCoordinateSurfaceDrawable::BuildWireframeList()
{
    CompileWireframeLines();
}

void CCoordinateSurfaceDrawable::BuildShadedList()
{
    CompileShadedTriangles();
}

void CCoordinateSurfaceDrawable::BuildContourList()
{
    CompileContourSegments(true);
}

void CCoordinateSurfaceDrawable::BuildVectorList()
{
    // The normal is derived from the cut, so without one there are no arrows to compile.
    if (!m_planeCut)
        return;
    const DVector3D normal = UnitNormal(*m_planeCut);
    CompileArrows(&normal);
}
