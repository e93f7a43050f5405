#pragma once
// A plane cut a test lays out subject by subject, and the two structured
// blocks its subjects stand for: items 10 (3 x 2 x 1) and 12 (2 x 2 x 1)
// with p = 10 i + j, a node blanking that marks node (3, 2, 1) of item 10
// as a hole, each behind a registered selectable (ids 110 and 112).

#include "doubles/selectiondoubles.h"
#include "surfaceblockfixture.h"

#include "drawables/drawablesources.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"

#include <memory>

class CFakePlaneCut : public IDrawablePlaneCut
{
public:
    struct SSubject
    {
        qint64 id = -1;
        QVector<DVector3D> points;
        QVector<IVector3D> nodesA;
        QVector<IVector3D> nodesB;
        QVector<double> weights;
        QVector<IVector3D> triangles;
        QVector<QVector<qint64>> polylines;
        QVector<qint64> samples;
    };

    void Add(const SSubject &subject)
    {
        ids << subject.id;
        points << subject.points;
        nodesA << subject.nodesA;
        nodesB << subject.nodesB;
        weights << subject.weights;
        triangles << subject.triangles;
        polylines << CPolygonList::FromLists(subject.polylines);
        samples << subject.samples;
    }

    QVector<qint64> GetSubjectSelectableIds() const override { return ids; }
    DVector3D GetPlaneNormal() const override { return normal; }
    const QVector<QVector<DVector3D>> &GetPoints() const override { return points; }
    const QVector<QVector<IVector3D>> &GetNodesA() const override { return nodesA; }
    const QVector<QVector<IVector3D>> &GetNodesB() const override { return nodesB; }
    const QVector<QVector<double>> &GetWeights() const override { return weights; }
    const QVector<QVector<IVector3D>> &GetTriangles() const override { return triangles; }
    const QVector<CPolygonList> &GetPolylines() const override { return polylines; }
    const QVector<QVector<qint64>> &GetNodePoints() const override { return samples; }
    qint64 CountPendingItems() const override { return pending; }
    void IntersectPendingItems() override
    {
        subjectsCut += pending;
        pending = 0;
    }

    QVector<qint64> ids;
    DVector3D normal{0.0, 0.0, 2.0};
    QVector<QVector<DVector3D>> points;
    QVector<QVector<IVector3D>> nodesA;
    QVector<QVector<IVector3D>> nodesB;
    QVector<QVector<double>> weights;
    QVector<QVector<IVector3D>> triangles;
    QVector<CPolygonList> polylines;
    QVector<QVector<qint64>> samples;
    qint64 pending = 0;
    qint64 subjectsCut = 0;
};

// A selectable of one item, registered for its life.
class CSubjectSelectable : public CFlagSelectable
{
public:
    CSubjectSelectable(qint64 id, qint64 simulationId, qint64 viewerId, qint64 itemId)
        : CFlagSelectable(id, simulationId, viewerId, itemId)
    {
        CSelectableManager::Instance()->AddSelectable(this);
    }
    ~CSubjectSelectable() override { CSelectableManager::Instance()->DeleteSelectable(this, false); }
};

class CCutBlocks
{
public:
    explicit CCutBlocks(qint64 viewerId) : block(viewerId)
    {
        const FieldFunction p = [](qint64 i, qint64 j, qint64) { return 10.0 * double(i) + double(j); };
        for (const qint64 item : {10, 12}) {
            const IVector3D dims = item == 10 ? IVector3D(3, 2, 1) : IVector3D(2, 2, 1);
            const FieldFunction hole = [item](qint64 i, qint64 j, qint64) {
                return item == 10 && i == 3 && j == 2 ? 0.0 : 1.0;
            };
            const QVector<qint64> made = block.AddFields(
                item, dims, {{"p", VariableLocation_Vertex, false, p}, {"Hole", VariableLocation_Vertex, true, hole}});
            if (made.size() == 2)
                pId = made[0];
            subjects.push_back(std::make_unique<CSubjectSelectable>(100 + item, block.SimulationId(), viewerId, item));
        }
        CSimulationManager::Instance()->SetTimeFollowed(viewerId, block.SimulationId(), true);
        CSimulationManager::Instance()->SetSimulationTime(viewerId, block.SimulationId(), 0.0);
    }

    bool IsValid() const { return block.IsValid() && pId != -1; }
    qint64 SimulationId() const { return block.SimulationId(); }

    // p at a node of item 10.
    static double P(qint64 i, qint64 j) { return 10.0 * double(i) + double(j); }

    CSurfaceBlockFixture block;
    qint64 pId = -1;
    std::vector<std::unique_ptr<CSubjectSelectable>> subjects;
};

// Subject 0 (item 10): three cut points, one triangle, one closed outline,
// vector samples at points 2 and 0; point 2 lies on an edge to the hole
// node. Subject 1: an empty place (-1) that must be skipped. Subject 2 (item
// 12): one point, a one-point outline, a sample.
inline CFakePlaneCut TwoSubjectCut()
{
    CFakePlaneCut cut;
    CFakePlaneCut::SSubject first;
    first.id = 110;
    first.points = {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(-1, 9, 0)};
    first.nodesA = {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1)};
    first.nodesB = {IVector3D(2, 1, 1), IVector3D(2, 2, 1), IVector3D(3, 2, 1)};
    first.weights = {0.25, 0.5, 1.0};
    first.triangles = {IVector3D(0, 1, 2)};
    first.polylines = {{0, 1, 2}};
    first.samples = {2, 0};
    cut.Add(first);
    CFakePlaneCut::SSubject empty;
    empty.points = {DVector3D(50, 50, 50)};
    empty.nodesA = empty.nodesB = {IVector3D(1, 1, 1)};
    empty.weights = {1.0};
    empty.polylines = {{0}};
    empty.samples = {0};
    cut.Add(empty);
    CFakePlaneCut::SSubject second;
    second.id = 112;
    second.points = {DVector3D(5, 5, 5)};
    second.nodesA = second.nodesB = {IVector3D(1, 1, 1)};
    second.weights = {0.5};
    second.polylines = {{0}};
    second.samples = {0};
    cut.Add(second);
    return cut;
}
