#pragma once
// Real curvilinear blocks for the plane-intersect filter tests: PLOT3D grids
// and node fields in the managers (through CSurfaceBlockFixture), one cut
// selectable per block that counts its cuts, and dialogs that answer the
// item question from a script.

#include "../drawables/surfaceblockfixture.h"
#include "../selectables/selectabledoubles.h"
#include "analysis/filters/datafilterdialogs.h"
#include "analysis/filters/planeintersectdatafilter.h"
#include "frame/selectablemanager.h"
#include "selectables/planeintersector.h"

#include <QQueue>

#include <atomic>
#include <cmath>
#include <memory>

// A main selectable of a block that is cut over its whole grid; it counts
// its cuts, may show no extent at chosen times, and finds itself again by
// its item id in saved lists.
class CCountingCutSelectable : public CTestSelectable
{
public:
    CCountingCutSelectable(qint64 simulationId, qint64 viewerId, qint64 itemId, const DVector3D &lower,
                           const DVector3D &upper)
        : CTestSelectable(1, simulationId, viewerId, itemId, true), m_lower(lower), m_upper(upper)
    {
        SetMainSelectable(true);
        SetCanCalculatePlaneIntersection(true);
    }

    void GetBoundingBoxMin(DVector3D &lower) const override { lower = m_lower; }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = m_upper; }
    void CutWithPlane(double time, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &nodesA,
                      QVector<IVector3D> &nodesB, QVector<double> &weights, QVector<IVector3D> &triangles,
                      CPolygonList &polylines, QVector<qint64> &nodePoints) const override
    {
        ++cuts;
        CTestSelectable::CutWithPlane(time, plane, points, nodesA, nodesB, weights, triangles, polylines,
                                      nodePoints);
    }
    QPair<double, double> GetRangeAlongNormal(const DVector3D &normal, double time) const override
    {
        if (blindTimes.contains(time))
            return qMakePair(1.0, 0.0);
        return CTestSelectable::GetRangeAlongNormal(normal, time);
    }
    QByteArray SaveDisplayState() const override { return QByteArray::number(GetItemId()); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }

    mutable std::atomic<int> cuts{0};
    QVector<double> blindTimes;

private:
    DVector3D m_lower;
    DVector3D m_upper;
};

// Answers the item question from a queue (an empty queue cancels) and keeps
// every question asked.
class CScriptedItemDialogs : public IDataFilterDialogs
{
public:
    CScriptedItemDialogs() { SetDataFilterDialogs(this); }
    ~CScriptedItemDialogs() override { SetDataFilterDialogs(nullptr); }
    CScriptedItemDialogs(const CScriptedItemDialogs &) = delete;
    CScriptedItemDialogs &operator=(const CScriptedItemDialogs &) = delete;

    bool AskSelectables(const SSelectableQuestion &question, QVector<qint64> &tickedIds) override
    {
        questions.append(question);
        if (answers.isEmpty())
            return false;
        tickedIds = answers.dequeue();
        return true;
    }
    bool AskColumns(const SColumnQuestion &, QVector<qint64> &) override { return false; }
    bool AskRangeFilters(qint64, QVector<qint64> &, QVector<QPointF> &) override { return false; }

    QQueue<QVector<qint64>> answers;
    QVector<SSelectableQuestion> questions;
};

// A block 5 x 4 x 3 whose nodes bend in every direction.
inline DVector3D PlaneCurvedBlock(qint64 i, qint64 j, qint64 k)
{
    const double a = double(i - 1), b = double(j - 1), c = double(k - 1);
    return DVector3D(a * (1.0 + 0.1 * b) + 0.05 * c * c, b * (1.0 + 0.2 * c) + 0.1 * a * a, c + 0.3 * a);
}

inline double PlaneLinearField(const DVector3D &p)
{
    return 2.0 * p.x + 3.0 * p.y - p.z;
}

// Blocks of one simulation in one viewer. Block b (from 1) sits 10 * (b - 1)
// along z; at time step t (from 0) every block is moved t along x.
class CPlaneBlocks
{
public:
    explicit CPlaneBlocks(qint64 viewerId) : m_viewerId(viewerId), m_fixture(viewerId) {}

    bool IsValid() const { return m_fixture.IsValid(); }
    qint64 SimulationId() const { return m_fixture.SimulationId(); }
    qint64 ViewerId() const { return m_viewerId; }
    CBlockSimulation *Simulation() const { return m_fixture.Simulation(); }
    CSurfaceBlockFixture &Fixture() { return m_fixture; }
    static IVector3D Dims() { return IVector3D(5, 4, 3); }

    static DVector3D PointOf(int block, int step, qint64 i, qint64 j, qint64 k)
    {
        return PlaneCurvedBlock(i, j, k) + DVector3D(double(step), 0.0, 10.0 * (block - 1));
    }

    // Adds blocks 1 .. count over the times (several times make a transient
    // simulation) with f = 2x + 3y - z and, when asked, a hole marker that
    // is 0 at the nodes with i = 5 and 1 elsewhere; one selectable each.
    void AddBlocks(int count, const QVector<double> &times, bool withHoles)
    {
        for (int t = 0; t < times.size() && times.size() > 1; ++t)
            Simulation()->AddTimeStep(times.at(t), 100 * (t + 1));
        for (int b = 1; b <= count; ++b) {
            Simulation()->AddBlockItem(b, Dims(), QStringLiteral("block %1").arg(b))->SetGridType(1);
            DVector3D lower(1e300, 1e300, 1e300), upper(-1e300, -1e300, -1e300);
            for (int t = 0; t < times.size(); ++t) {
                const PointFunction points = [b, t](qint64 i, qint64 j, qint64 k) { return PointOf(b, t, i, j, k); };
                m_fixture.AddGrid(b, Dims(), points, 0, times.at(t));
                QVector<SBlockField> fields{{QStringLiteral("f"), VariableLocation_Vertex, false,
                                             [points](qint64 i, qint64 j, qint64 k) {
                                                 return PlaneLinearField(points(i, j, k));
                                             }}};
                if (withHoles)
                    fields.append({QStringLiteral("Hole"), VariableLocation_Vertex, true,
                                   [](qint64 i, qint64, qint64) { return i == 5 ? 0.0 : 1.0; }});
                const QVector<qint64> ids = m_fixture.AddFields(b, Dims(), fields, times.at(t));
                fieldId = ids.value(0, -1);
                holeId = ids.value(1, -1);
                for (qint64 k = 1; k <= 3; ++k)
                    for (qint64 j = 1; j <= 4; ++j)
                        for (qint64 i = 1; i <= 5; ++i) {
                            const DVector3D p = points(i, j, k);
                            lower = DVector3D(std::min(lower.x, p.x), std::min(lower.y, p.y), std::min(lower.z, p.z));
                            upper = DVector3D(std::max(upper.x, p.x), std::max(upper.y, p.y), std::max(upper.z, p.z));
                        }
            }
            selectables.push_back(
                std::make_unique<CCountingCutSelectable>(SimulationId(), m_viewerId, b, lower, upper));
        }
        CSimulationManager::Instance()->SetSimulationTime(m_viewerId, SimulationId(), times.value(0, 0.0));
    }

    qint64 SelectableId(int block) const { return selectables.at(size_t(block - 1))->GetSelectableId(); }
    int Cuts() const
    {
        int total = 0;
        for (const auto &selectable : selectables)
            total += selectable->cuts;
        return total;
    }

    qint64 fieldId = -1;
    qint64 holeId = -1;
    std::vector<std::unique_ptr<CCountingCutSelectable>> selectables;

private:
    qint64 m_viewerId;
    CSurfaceBlockFixture m_fixture;
};

// A property edit as the dock makes it: the value, then the reaction.
inline void EditPlaneProperty(CPlaneIntersectDataFilter &filter, const QString &name, const QString &value)
{
    filter.GetProperty(name).SetString(QStringLiteral("Value"), value, QString());
    filter.OnPropertyParameterChanged(name, QStringLiteral("Value"));
}

inline bool PlaneNear(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}
