#pragma once
// Hand-made subjects of an ISO surface, standing for its selectable: per
// subject an item id and the extracted vertices with their edge nodes and
// weights, a pending count and a count of extractions asked for.

#include "drawables/drawablesources.h"

#include <QVector>

class CFakeISOSubjects : public IDrawableSubjects
{
public:
    struct SSubject
    {
        qint64 itemId = -1;
        QVector<DVector3D> positions;
        QVector<IVector3D> first;
        QVector<IVector3D> second;
        QVector<double> weights;
    };

    QVector<qint64> GetSubjectItemIds() const override
    {
        QVector<qint64> ids;
        for (const SSubject &subject : subjects)
            ids << subject.itemId;
        return ids;
    }
    SDrawableSubjectLists GetSubjectLists(int s) const override
    {
        SDrawableSubjectLists lists;
        if (s < 0 || s >= subjects.size())
            return lists;
        lists.positions = &subjects[s].positions;
        lists.firstNodes = &subjects[s].first;
        lists.secondNodes = &subjects[s].second;
        lists.weights = &subjects[s].weights;
        return lists;
    }
    qint64 CountPendingSubjects() const override { return pending; }
    void ComputePendingSubjects() override
    {
        ++extractions;
        pending = 0;
    }

    // A new subject of item; returns its index.
    int AddSubject(qint64 itemId)
    {
        SSubject subject;
        subject.itemId = itemId;
        subjects << subject;
        return subjects.size() - 1;
    }
    // A vertex at position on the edge from node a (weight t) to node b.
    void AddVertex(int s, const DVector3D &position, const IVector3D &a, const IVector3D &b, double t)
    {
        SSubject &subject = subjects[s];
        subject.positions << position;
        subject.first << a;
        subject.second << b;
        subject.weights << t;
    }

    QVector<SSubject> subjects;
    qint64 pending = 0;
    int extractions = 0;
};

// The surface r = 0.5 of the radial field r = |p| on the 3 x 3 x 3 block
// over -1 .. 1 (node (i, j, k) at (i - 2, j - 2, k - 2)): the eight cells
// around the centre node each cut once, across the three edges from the
// centre, halfway: an octahedron of radius 0.5, one triangle per cell.
inline void AddRadialOctahedron(CFakeISOSubjects &subjects, int s)
{
    const IVector3D centre(2, 2, 2);
    for (int cell = 0; cell < 8; ++cell) {
        const qint64 sx = (cell & 1) ? 1 : -1;
        const qint64 sy = (cell & 2) ? 1 : -1;
        const qint64 sz = (cell & 4) ? 1 : -1;
        const IVector3D nodes[3] = {IVector3D(2 + sx, 2, 2), IVector3D(2, 2 + sy, 2), IVector3D(2, 2, 2 + sz)};
        for (const IVector3D &node : nodes) {
            const DVector3D p(0.5 * double(node.x - 2), 0.5 * double(node.y - 2), 0.5 * double(node.z - 2));
            subjects.AddVertex(s, p, centre, node, 0.5);
        }
    }
}
