// The section drawable's value stages: the colouring values with their
// extremes, the threshold triples, the vectors, the contour lines, and the
// read-out of a picked point.

#include "drawables/pointgeometry.h"
#include "drawables/coordinatesurfacedrawable.h"

#include "drawables/coordinatesurfacedrawablesubjects.h"
#include "drawables/drawablesources.h"

#include "core/debuglog.h"
#include "core/parallelranges.h"
#include "core/services/preferences.h"
#include "grid/drawvariables.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "view/picking/glpicknode.h"

#include <QPair>
#include <QPointF>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace CutStages;

namespace
{
// Contour segments whose picking primitives one task makes.
constexpr qint64 kSegmentsPerTask = 32768;
// Samples per run of a parallel stage loop.
constexpr qint64 kSamplesPerChunk = 4096;

// Values, thresholds and vectors all pass their count through here, so their entries keep the same
// spacing. A request for 2 copies stays 2 with buffers and becomes 1 with display lists.
qint64 Copies(qint64 requested)
{
    return CPreferences::Instance()->GetUseDisplayLists() ? 1 : requested;
}

// The samples of every subject: its vector samples, or all its cut points.
struct SSamples
{
    const IDrawablePlaneCut &cut;
    bool onSamples;

    qint64 Count(int subject) const
    {
        // The loops run k from 0 to this count, and CutPoint then turns k into the index the edge
        // arrays use. Both must follow the same onSamples choice.
        return onSamples ? cut.GetNodePoints().at(subject).size() : cut.GetPoints().at(subject).size();
    }
    // The cut point of sample k.
    int CutPoint(int subject, int k) const { return onSamples ? int(cut.GetNodePoints().at(subject).at(k)) : k; }
};

// Sizes array to copies entries per sample; false, emptied and logged, when
// that does not fit one container.
template <typename T>
bool SizeStage(QVector<T> &array, qint64 copies, qint64 samples)
{
    // The product is formed in 64 bits and tested before the narrowing to int below. On false the
    // caller must return, since the array has no room to write to.
    if (copies * samples > MaxEntries(qint64(sizeof(T)))) {
        array.clear();
        CDebugLog::Instance()->Log(
            QStringLiteral("CCoordinateSurfaceDrawable: %1 samples of %2 copies exceed what one array holds")
                .arg(samples)
                .arg(copies),
            0);
        return false;
    }
    array.resize(int(copies * samples));
    return true;
}


// The level numbers that can lie in wmin..wmax, one wider on each side
// than the evenly spaced levels put them; the caller tests each exactly.
QPair<int, int> LevelSpan(double lo, double hi, int n, double wmin, double wmax)
{
    // Levels 0 to n are spread evenly over lo..hi. With lo 0, hi 10, n 5 and values 3 to 5 the
    // scale is 0.5, below is 0 and above is 4, so levels 0, 2, 4, 6 and 8 are tried and only 4
    // passes the caller's test. With no levels n is -1, and every path gives a span that loops
    // zero times.
    const QPair<int, int> all(0, n);
    const double scale = double(n) / (hi - lo);
    // The extra level on each side absorbs rounding, since the caller computes its levels with a
    // different expression than this inverse.
    const double below = std::floor((wmin - lo) * scale) - 1.0;
    const double above = std::ceil((wmax - lo) * scale) + 1.0;
    // A reversed, empty or non-finite range: every level is tried.
    if (!(hi > lo) || !std::isfinite(scale) || !(below <= above))
        return all;
    // Clamping happens in double, before the cast, because a value far outside lo..hi could give a
    // number no int can hold. The pair (1, 0) is the empty span.
    const double first = std::max(0.0, below);
    const double last = std::min(double(n), above);
    return first > last ? QPair<int, int>(1, 0) : QPair<int, int>(int(first), int(last));
}

// (level - w_o) over (w_o - w_p) with a flat edge giving its first end.
double EdgeFraction(double level, double from, double to)
{
    // The fraction is 0 at from and 1 at to: level 4 between 3 and 5 gives 0.5. The test for a
    // zero span keeps a division by zero out of the positions.
    const double span = to - from;
    return span == 0.0 ? 0.0 : (level - from) / span;
}
} // namespace

// Interpolates the colouring variable at each sample and writes it copies times in a row, then
// derives the extremes and the local colormap range from the samples that have a value and are not
// hidden.
void CCoordinateSurfaceDrawable::BuildValues(qint64 copies, bool onSamples)
{
    copies = Copies(copies);
    // Reset before any return, so that without a cut or without room the extremes read as "no
    // value" instead of keeping those of an earlier build.
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    if (!m_planeCut)
        return;
    CCutSubjects subjects(*this, *m_planeCut);
    const QVector<SNodalReader> values = subjects.Fetch(GetColoringVariable());
    const QVector<SNodalReader> holes = subjects.FetchShownHoles();
    const SSamples samples{*m_planeCut, onSamples};
    // base holds where each subject's samples start, and its last entry is the total. Subjects
    // with 3 and 5 samples start at 0 and 3, with a total of 8.
    const QVector<qint64> base = Offsets(subjects, [&](int i) { return samples.Count(i); });
    if (!SizeStage(m_arrays.values, copies, base.last()))
        return;

    // Stands in for the value of a subject that has no data for the variable.
    const double upper = EffectiveUpperBound(*this);
    const SCutEdges edges(*m_planeCut);
    const auto &points = m_planeCut->GetPoints();
    float *out = m_arrays.values.data();
    const CSubjectChunks chunks(subjects, [&](int i) { return samples.Count(i); }, kSamplesPerChunk);
    // Each chunk has its own record, so the tasks never write to a shared minimum or maximum.
    std::vector<SChunkExtremes> extremes(size_t(chunks.Count()));
    chunks.RunReading(subjects, [&](qint64 n, const CSubjectChunks::SChunk &chunk, CWorkerSolutions::CReader &reader) {
        const int i = chunk.subject;
        const SNodalReader value = values.at(i).For(reader);
        const SNodalReader hole = holes.at(i).For(reader);
        SChunkExtremes &found = extremes[size_t(n)];
        for (qint64 k = chunk.begin; k < chunk.end; ++k) {
            const int c = samples.CutPoint(i, int(k));
            const double v = value ? edges.Read(value, i, c) : upper;
            // With 2 copies, a base of 3 and k of 4, the sample fills entries 14 and 15. No two
            // chunks share an entry, so the writes need no lock.
            float *w = out + copies * (base.at(i) + k);
            std::fill(w, w + copies, float(v));
            // The entry is already written at this point: a missing or hidden sample keeps its
            // place, so that later samples stay aligned with their vertices, and is only kept out
            // of the extremes.
            if (v == DBL_MAX || edges.IsHidden(hole, i, c))
                continue;
            found.TakeMin(v, points.at(i).at(c));
            found.TakeMax(v, points.at(i).at(c));
        }
    });
    // Merged in chunk order after the loop, so the outcome does not depend on which task finished
    // first.
    for (const SChunkExtremes &found : extremes)
        found.MergeInto(m_minValue, m_minPoint, m_maxValue, m_maxPoint);
    SetColormapLocalRange(m_minValue, m_maxValue);
    // The DBL_MAX test keeps the "no value" marker from becoming the colormap's bounds when no
    // sample counted.
    if (IsColormapBindToLocal() && m_minValue != DBL_MAX)
        SetColormapBounds(m_minValue, m_maxValue);
}

// Packs three numbers per sample into one vector: the two threshold variables and the hole value.
// The sample order and spacing are those of BuildValues, so both arrays can be read with the same
// vertex number.
void CCoordinateSurfaceDrawable::BuildThresholds(qint64 copies, bool onSamples)
{
    copies = Copies(copies);
    if (!m_planeCut)
        return;
    CCutSubjects subjects(*this, *m_planeCut);
    // Rows 0 and 1 the threshold variables, row 2 the hole value.
    QVector<SNodalReader> rows[3];
    if (IsThresholdEnable()) {
        const QPair<double, double> range = GetThresholdRange();
        const SDrawVariableList list =
            CreateDrawVariableList(true, GetThresholdVariable(), QPointF(range.first, range.second));
        // The list may hold fewer than two entries. A row left empty, here or because thresholds
        // are off, is filled with the upper bound below.
        for (int r = 0; r < 2 && r < list.entries.size(); ++r)
            rows[r] = subjects.Fetch(list.entries.at(r).variableId);
    }
    rows[2] = subjects.FetchShownHoles();
    const SSamples samples{*m_planeCut, onSamples};
    const QVector<qint64> base = Offsets(subjects, [&](int i) { return samples.Count(i); });
    if (!SizeStage(m_arrays.thresholds, copies, base.last()))
        return;

    const double upper = EffectiveUpperBound(*this);
    const SCutEdges edges(*m_planeCut);
    DVector3D *out = m_arrays.thresholds.data();
    const CSubjectChunks chunks(subjects, [&](int i) { return samples.Count(i); }, kSamplesPerChunk);
    chunks.RunReading(subjects, [&](qint64, const CSubjectChunks::SChunk &chunk, CWorkerSolutions::CReader &reader) {
        const int i = chunk.subject;
        SNodalReader row[3];
        // An empty row has no element for the subject, so it must be tested before the lookup; it
        // then gets a reader that tests false.
        for (int r = 0; r < 3; ++r)
            row[r] = rows[r].isEmpty() ? SNodalReader() : rows[r].at(i).For(reader);
        for (qint64 k = chunk.begin; k < chunk.end; ++k) {
            const int c = samples.CutPoint(i, int(k));
            float q[3];
            // Holes are not tested here: row 2 carries the hole value itself, interpolated along
            // the cut edge like the other two.
            for (int r = 0; r < 3; ++r)
                q[r] = float(row[r] ? edges.Read(row[r], i, c) : upper);
            DVector3D *w = out + copies * (base.at(i) + k);
            std::fill(w, w + copies, DVector3D::FromFloats(q[0], q[1], q[2]));
        }
    });
}

// Fills one vector per sample, repeated copies times, in the same layout as the values and
// thresholds.
void CCoordinateSurfaceDrawable::BuildVectors(qint64 copies, bool onSamples)
{
    // The value extremes stay as the values stage left them: the vector
    // display still reports its colouring range.
    copies = Copies(copies);
    if (!m_planeCut)
        return;
    CCutSubjects subjects(*this, *m_planeCut);
    const QVector<SNodalReader> vectors = subjects.Fetch(GetVectorVariable());
    const SSamples samples{*m_planeCut, onSamples};
    const QVector<qint64> base = Offsets(subjects, [&](int i) { return samples.Count(i); });
    if (!SizeStage(m_arrays.vectors, copies, base.last()))
        return;

    const SCutEdges edges(*m_planeCut);
    DVector3D *out = m_arrays.vectors.data();
    const CSubjectChunks chunks(subjects, [&](int i) { return samples.Count(i); }, kSamplesPerChunk);
    chunks.RunReading(subjects, [&](qint64, const CSubjectChunks::SChunk &chunk, CWorkerSolutions::CReader &reader) {
        const int i = chunk.subject;
        const SNodalReader field = vectors.at(i).For(reader);
        for (qint64 k = chunk.begin; k < chunk.end; ++k) {
            const int c = samples.CutPoint(i, int(k));
            DVector3D vector;
            if (field) {
                // The weight belongs to node A and the remainder to node B: at t = 0.25 the result
                // is three quarters of B's vector and one quarter of A's. Swapping the nodes would
                // mirror the field along each cut edge.
                const double t = edges.weights.at(i).at(c);
                vector = field.Vector(edges.nodesB.at(i).at(c)) * (1.0 - t) + field.Vector(edges.nodesA.at(i).at(c)) * t;
            }
            DVector3D *w = out + copies * (base.at(i) + k);
            std::fill(w, w + copies, vector);
        }
    });
}

// Cuts each visible triangle at the colormap levels and stores two positions per segment. It
// overwrites the positions and values the surface group also uses, so those need building again
// before that group is shown. The order matters: the transform is taken and the bounds emptied
// first, the segments then extend the bounds, and the picking tree is restarted from them last.
void CCoordinateSurfaceDrawable::BuildContours()
{
    const STransform transform = BeginGeometry();
    m_minValue = DBL_MAX;
    m_maxValue = -DBL_MAX;
    m_verticesPerNode = 0;
    QVector<DVector3D> &positions = m_arrays.positions;
    QVector<float> &values = m_arrays.values;
    // Emptied before the test for a cut, so that without one no segments of an earlier build
    // remain.
    positions.resize(0);
    values.resize(0);
    if (!m_planeCut)
        return;

    CCutSubjects subjects(*this, *m_planeCut);
    const qint64 coloringId = GetColoringVariable();
    const QVector<SNodalReader> solutions = subjects.Fetch(coloringId);
    // Contours always leave the holes out, at the colouring variable's
    // location.
    const IVariable *coloring = coloringId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(coloringId);
    // Without a colouring variable, or when the manager does not know it, the holes are fetched at
    // the vertex location.
    const QVector<SNodalReader> holes = subjects.FetchHoles(coloring ? coloring->GetLocation() : VariableLocation_Vertex);

    const qint64 n = GetContourCount();
    const SColormap colormap = GetColormap();
    // The local range is only read here; BuildValues is what sets it. While it still holds DBL_MAX
    // the colormap's own bounds are used instead.
    const bool local = colormap.bindToLocal && colormap.localMinimum != DBL_MAX;
    const double lo = local ? colormap.localMinimum : colormap.minimum;
    const double hi = local ? colormap.localMaximum : colormap.maximum;
    // Without a positive count there is no level to divide the range by.
    QVector<double> levels;
    // Both ends are levels, so a count of 5 over 0 to 10 gives six: 0, 2, 4, 6, 8 and 10.
    for (qint64 l = 0; n >= 1 && l <= n; ++l)
        levels.append(lo + (double(l) / double(n)) * (hi - lo));
    // With no levels these limits reject nothing, and the empty span from LevelSpan ends the work
    // for the triangle.
    const double first = levels.isEmpty() ? -DBL_MAX : levels.first();
    const double last = levels.isEmpty() ? DBL_MAX : levels.last();

    const double upper = EffectiveUpperBound(*this);
    const SCutEdges edges(*m_planeCut);
    const auto &points = m_planeCut->GetPoints();
    const auto &triangles = m_planeCut->GetTriangles();
    // Counted in positions, whose entries are larger than the float values that run parallel to
    // them.
    const qint64 limit = MaxEntries(sizeof(DVector3D));
    // The segments of a run of triangles, with no more than room positions;
    // full when a segment did not fit.
    struct SRun
    {
        QVector<DVector3D> positions;
        QVector<float> values;
        QVector<IVector3D> ids;
        SChunkExtremes extremes;
        SChunkBounds bounds;
        bool full = false;
    };
    const auto contour = [&](const CSubjectChunks::SChunk &chunk, qint64 room, SRun &run,
                             CWorkerSolutions::CReader &reader) {
        // Starts from an empty run, because the joining loop below may call this a second time for
        // the same chunk.
        run = SRun();
        const int i = chunk.subject;
        const SNodalReader s = solutions.at(i).For(reader);
        const SNodalReader h = holes.at(i).For(reader);
        const qint64 subjectId = subjects.SubjectId(i);
        for (qint64 t = chunk.begin; t < chunk.end; ++t) {
            const IVector3D &triangle = triangles.at(i).at(int(t));
            const qint64 corners[3] = {triangle.x, triangle.y, triangle.z};
            double w[3];
            DVector3D P[3];
            bool hidden = false;
            for (int j = 0; j < 3; ++j) {
                const int c = int(corners[j]);
                // A subject without data has the upper bound at all three corners, which makes
                // each of its triangles flat and so without lines.
                w[j] = s ? edges.Read(s, i, c) : upper;
                P[j] = points.at(i).at(c);
                // One hidden corner drops the whole triangle, from the extremes as well as from
                // the lines.
                hidden = hidden || edges.IsHidden(h, i, c);
            }
            if (hidden)
                continue;
            // The corner's index is kept, not just its value, because the extremes also record the
            // point. Corner values 3, 5 and 4 give lowest 0 and highest 1.
            int lowest = (w[0] == DBL_MAX || w[1] < w[0]) ? 1 : 0;
            if (w[lowest] == DBL_MAX || w[2] < w[lowest])
                lowest = 2;
            int highest = (w[0] == DBL_MAX || w[0] < w[1]) ? 1 : 0;
            if (w[highest] == DBL_MAX || w[highest] < w[2])
                highest = 2;
            const double wmin = w[lowest];
            const double wmax = w[highest];
            if (wmin != DBL_MAX)
                run.extremes.TakeMin(wmin, P[lowest]);
            if (wmax != DBL_MAX)
                run.extremes.TakeMax(wmax, P[highest]);
            // A flat triangle holds an area at its level, not a line.
            if (first > wmax || wmin > last || wmin == wmax)
                continue;
            const QPair<int, int> span = LevelSpan(lo, hi, levels.size() - 1, wmin, wmax);
            for (int l = span.first; l <= span.second; ++l) {
                const double L = levels.at(l);
                if (L < wmin || L > wmax)
                    continue;
                // Tested for both ends together, so a segment is never stored by half. The
                // segments found so far stay in the run.
                if (run.positions.size() + 2 > room) {
                    run.full = true;
                    return;
                }
                double sign[3];
                // A level equal to a corner's value gives +0, so that corner counts as being below
                // the level.
                for (int j = 0; j < 3; ++j)
                    sign[j] = std::copysign(1.0, L - w[j]);
                // The first pair of corners on one side; the third is across.
                int p = 2, q = 0, o = 1;
                // If neither comparison holds, corners 2 and 0 share the side, which is the
                // default. Values 3, 5, 4 at level 4 give the signs +, -, +, so corner 1 is
                // across: t1 is 0, which puts one end on corner 2, and t2 is 0.5, which puts the
                // other halfway between corners 0 and 1.
                if (sign[0] == sign[1])
                    p = 0, q = 1, o = 2;
                else if (sign[1] == sign[2])
                    p = 1, q = 2, o = 0;
                const double t1 = EdgeFraction(L, w[p], w[o]);
                const double t2 = EdgeFraction(L, w[q], w[o]);
                const DVector3D e1 = P[p] * (1.0 - t1) + P[o] * t1;
                const DVector3D e2 = P[q] * (1.0 - t2) + P[o] * t2;
                run.bounds.Extend(e1);
                run.bounds.Extend(e2);
                run.positions << e1 << e2;
                run.values << float(L) << float(L);
                // One id per segment: the subject's selectable, the triangle's first corner and
                // the level number. This differs from the ids GetLegendText expects for the other
                // groups.
                run.ids << IVector3D(subjectId, corners[0], l);
            }
        }
    };
    // A subject without points is given no triangles, since their corners would index an empty
    // list.
    const CSubjectChunks chunks(
        subjects, [&](int i) { return points.at(i).isEmpty() ? 0 : triangles.at(i).size(); }, kSamplesPerChunk);
    std::vector<SRun> runs(size_t(chunks.Count()));
    chunks.RunReading(subjects, [&](qint64 c, const CSubjectChunks::SChunk &chunk, CWorkerSolutions::CReader &reader) {
        // Each chunk is given the full limit as room, because how much the chunks before it
        // produce is not known yet.
        contour(chunk, limit, runs[size_t(c)], reader);
    });
    // Joined in order; the run where the arrays fill up is made again with
    // the room left, so that it stops where one pass stops.
    qint64 total = 0;
    qint64 used = 0;
    CWorkerSolutions::CReader alone(subjects.Solutions(), 1);
    for (qint64 c = 0; c < chunks.Count(); ++c) {
        SRun &run = runs[size_t(c)];
        // With a limit of 100 positions, 90 already used and a run of 20, the run is made again
        // with room for 10: it keeps five segments and is marked full.
        if (run.full || total + run.positions.size() > limit)
            contour(chunks.At(c), limit - total, run, alone);
        total += run.positions.size();
        // Counts the partly filled run too, so it is joined below while the runs after it are left
        // out.
        ++used;
        if (run.full) {
            CDebugLog::Instance()->Log(
                QStringLiteral("CCoordinateSurfaceDrawable: contour segments exceed what one array holds"), 0);
            break;
        }
    }
    positions.reserve(int(total));
    values.reserve(int(total));
    QVector<IVector3D> pickIds;
    pickIds.reserve(int(total / 2));
    for (qint64 c = 0; c < used; ++c) {
        const SRun &run = runs[size_t(c)];
        // Only the joined runs count, so the extremes and bounds leave out the chunks dropped
        // after the limit.
        run.extremes.MergeInto(m_minValue, m_minPoint, m_maxValue, m_maxPoint);
        run.bounds.MergeInto(m_boundsMin, m_boundsMax);
        // Appending in chunk order keeps the arrays in step: segment s owns positions and values
        // 2s and 2s + 1 and the id at s.
        positions << run.positions;
        values << run.values;
        pickIds << run.ids;
    }

    // Both arrays need one entry per position. The section is planar, so a single normal serves
    // all of them.
    m_arrays.outlineFlags.fill(0.0f, positions.size());
    m_arrays.normals.fill(UnitNormal(*m_planeCut), positions.size());
    // Must follow the merging of the bounds and come before the primitives are made, because it
    // empties the tree and sizes it to those bounds.
    RestartPickTree(transform);
    // Per segment, as the vertex stream files it: its first end as a point
    // with its level, the line, its second end; made side by side.
    const qint64 owner = GetId();
    // The stored positions stay untransformed; only the picking primitives get the item matrix
    // applied, which is skipped when it is the identity.
    const auto placed = [&](int u) {
        return transform.isIdentity ? positions.at(u) : transform.matrix.Map(positions.at(u));
    };
    GetPickTree()->MakeInOrder(pickIds.size() * 3, pickIds.size(), kSegmentsPerTask, [&](qint64 begin, qint64 end, CGLItemArena::CWriter &make, CGLItem **out) {
        for (qint64 segment = begin; segment < end; ++segment) {
            const IVector3D &id = pickIds.at(int(segment));
            // Segment 4 reads positions 8 and 9 and fills slots 12 to 14. The slots follow from
            // the segment number alone, so the tasks write side by side and the order stays fixed.
            const int a = int(2 * segment);
            const DVector3D pa = placed(a);
            const DVector3D pb = placed(a + 1);
            out[3 * segment] = make.New<CGLPoint>(owner, false, pa, id, double(values.at(a)));
            out[3 * segment + 1] = make.New<CGLLine>(owner, false, pa, pb, id, id);
            out[3 * segment + 2] = make.New<CGLPoint>(owner, false, pb, id, double(values.at(a + 1)));
        }
    });
}

void CCoordinateSurfaceDrawable::GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk,
                                               QString &variableName, double &value, QString &valueText)
{
    Q_UNUSED(ijk)
    variableName.clear();
    // The outputs are cleared first, so each early return below leaves an empty text and DBL_MAX
    // as the value.
    valueText.clear();
    value = DBL_MAX;
    IVector3D id;
    double stored = DBL_MAX;
    if (!PointGeometry::ReadPick(item, point, id, stored) || !m_planeCut)
        return;
    // Picks carry contour ids only while the contours are the group drawn.
    const bool contours = ActiveGroup() == Group_Contours;
    // Outside the contour group a pick's id holds the subject's index in x, the cut point in y and
    // the selectable's id in z. Checking x against z turns away a pick that no longer matches the
    // cut's subjects, and makes x usable as an index below.
    const QVector<qint64> subjectIds = m_planeCut->GetSubjectSelectableIds();
    if (!contours && (id.x < 0 || id.x >= subjectIds.size() || subjectIds.at(int(id.x)) != id.z))
        return;
    const qint64 variableId = GetScalarVariable();
    if (variableId == -1)
        return;
    if (const IVariable *variable = CVariableManager::Instance()->GetVariable(variableId))
        variableName = variable->GetName();
    if (contours) {
        // The level was filed with the picked point by BuildContours, so nothing has to be fetched
        // or interpolated.
        value = stored;
        return;
    }
    const int subject = int(id.x);
    const qint64 c = id.y;
    // The name is already set here, so a cut point out of range returns the name with DBL_MAX as
    // its value.
    if (c < 0 || c >= m_planeCut->GetPoints().at(subject).size())
        return;
    CCutSubjects subjects(*this, *m_planeCut);
    const SNodalReader s = subjects.FetchOne(GetColoringVariable(), subject);
    // Interpolates along the same cut edge as BuildValues, so the read-out agrees with the colour
    // shown, but in double instead of the float stored for drawing.
    if (s)
        value = SCutEdges(*m_planeCut).Read(s, subject, int(c));
}
