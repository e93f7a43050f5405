#pragma once
// The steps every stage of the section drawable shares: the item of each
// cut subject, the solutions a stage borrows for them (handed back when the
// stage ends), the values read at the two edge nodes of a cut point, the
// hole test and the plane's unit normal.

#include "core/geometry.h"
#include "core/parallelranges.h"
#include "drawables/chunkbounds.h"
#include "solution/workersolutions.h"

#include <QVector>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

class CDrawable;
class IDrawablePlaneCut;
class ISolution;
class IStructredSolution;

namespace CutStages
{
// The most entries of elementSize bytes one Qt 5 container holds.
constexpr qint64 MaxEntries(qint64 elementSize)
{
    return (qint64(INT_MAX) - 32) / elementSize;
}

// Reads a nodal quantity of one solution: at (i, j, k) of a structured
// solution, else at the linear node index in the first component.
struct SNodalReader
{
    ISolution *solution = nullptr;
    IStructredSolution *structured = nullptr;

    explicit operator bool() const { return solution != nullptr; }
    // The same quantity read through the worker's own solution.
    SNodalReader For(CWorkerSolutions::CReader &reader) const;
    double Value(const IVector3D &node) const;
    DVector3D Vector(const IVector3D &node) const;
    // t q(a) + (1 - t) q(b).
    double At(const IVector3D &a, const IVector3D &b, double t) const { return t * Value(a) + (1.0 - t) * Value(b); }
    // A cut point lies in a hole unless both edge nodes hold exactly 1.
    bool IsHole(const IVector3D &a, const IVector3D &b) const { return !(Value(a) == 1.0 && Value(b) == 1.0); }
};

// The edge nodes and weights of the cut points, subject by subject.
struct SCutEdges
{
    explicit SCutEdges(const IDrawablePlaneCut &cut);

    // reader's quantity at cut point c of subject i.
    double Read(const SNodalReader &reader, int i, int c) const
    {
        return reader.At(nodesA.at(i).at(c), nodesB.at(i).at(c), weights.at(i).at(c));
    }
    // Without a hole solution nothing is hidden.
    bool IsHidden(const SNodalReader &holes, int i, int c) const
    {
        return holes && holes.IsHole(nodesA.at(i).at(c), nodesB.at(i).at(c));
    }

    const QVector<QVector<IVector3D>> &nodesA;
    const QVector<QVector<IVector3D>> &nodesB;
    const QVector<QVector<double>> &weights;
};

// The subjects of one cut for the length of one stage, and the solutions
// the stage reads of them.
class CCutSubjects
{
public:
    CCutSubjects(const CDrawable &drawable, const IDrawablePlaneCut &cut);
    // Hands back every solution fetched.
    ~CCutSubjects();
    CCutSubjects(const CCutSubjects &) = delete;
    CCutSubjects &operator=(const CCutSubjects &) = delete;

    int Count() const { return m_subjectIds.size(); }
    // Entry -1 marks an empty place, skipped by every loop.
    bool IsUsed(int subject) const { return m_subjectIds.at(subject) != -1; }
    qint64 SubjectId(int subject) const { return m_subjectIds.at(subject); }

    // One reader per subject over variableId's solution at the drawable's
    // time; empty readers where there is none.
    QVector<SNodalReader> Fetch(qint64 variableId);
    SNodalReader FetchOne(qint64 variableId, int subject);
    // The hole variable's solutions of location (1 nodes, 2 cells); empty
    // readers without such a variable.
    QVector<SNodalReader> FetchHoles(int location);
    // The hole solutions at the drawable's location while it shows holes,
    // else none.
    QVector<SNodalReader> FetchShownHoles();
    // Every solution fetched, for the stage loops' workers to read.
    CWorkerSolutions &Solutions() { return m_solutions; }

private:
    const CDrawable &m_drawable;
    QVector<qint64> m_subjectIds;
    QVector<qint64> m_itemIds;
    CWorkerSolutions m_solutions;
};

// The value standing in for a missing solution: the colormap's local top
// while bound to local values that exist, else its top.
double EffectiveUpperBound(const CDrawable &drawable);
// The plane's normal made unit length; a zero normal stays zero.
DVector3D UnitNormal(const IDrawablePlaneCut &cut);
// Each used subject's offset into arrays laid subject after subject, from
// count(subject); the total is the last entry.
template <typename Count>
QVector<qint64> Offsets(const CCutSubjects &subjects, Count count)
{
    QVector<qint64> offsets(subjects.Count() + 1, 0);
    for (int i = 0; i < subjects.Count(); ++i)
        offsets[i + 1] = offsets[i] + (subjects.IsUsed(i) ? qint64(count(i)) : 0);
    return offsets;
}

// Runs of at most perChunk entries of every used subject, in subject order.
// The split does not depend on the thread count, so partial results merged
// in chunk order equal those of one pass in order.
class CSubjectChunks
{
public:
    struct SChunk
    {
        int subject;
        qint64 begin;
        qint64 end;
    };

    template <typename Count>
    CSubjectChunks(const CCutSubjects &subjects, Count count, qint64 perChunk)
    {
        for (int i = 0; i < subjects.Count(); ++i) {
            if (!subjects.IsUsed(i))
                continue;
            const qint64 n = qint64(count(i));
            for (qint64 begin = 0; begin < n; begin += perChunk)
                m_chunks.push_back({i, begin, std::min(n, begin + perChunk)});
        }
    }

    qint64 Count() const { return qint64(m_chunks.size()); }
    const SChunk &At(qint64 c) const { return m_chunks[size_t(c)]; }
    // work(c, chunk) for every chunk, on the calling thread and the pool.
    template <typename Work>
    void Run(const Work &work) const
    {
        ForEachRange(Count(), 1, [&](qint64 begin, qint64 end) {
            for (qint64 c = begin; c < end; ++c)
                work(c, m_chunks[size_t(c)]);
        });
    }
    // work(c, chunk, reader) for every chunk, each worker reading the
    // subjects' solutions through its own reader.
    template <typename Work>
    void RunReading(CCutSubjects &subjects, const Work &work) const
    {
        ForEachRangeReading(subjects.Solutions(), Count(), 1,
                            [&](qint64 begin, qint64 end, CWorkerSolutions::CReader &reader) {
                                for (qint64 c = begin; c < end; ++c)
                                    work(c, m_chunks[size_t(c)], reader);
                            });
    }

private:
    std::vector<SChunk> m_chunks;
};

} // namespace CutStages
