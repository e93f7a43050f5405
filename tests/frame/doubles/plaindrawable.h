#pragma once
// A drawable double that knows its keys and variables, is always shown, has
// no selectables and counts how often it is marked out of date.

#include "frame/drawable.h"

class CPlainDrawable : public IDrawable
{
public:
    CPlainDrawable(qint64 id, qint64 viewerId, qint64 simulationId, qint64 scalarId = -1, qint64 vectorId = -1,
                   qint64 thresholdId = -1)
        : m_id(id), m_viewerId(viewerId), m_simulationId(simulationId), m_scalarId(scalarId), m_vectorId(vectorId),
          m_thresholdId(thresholdId)
    {
    }

    qint64 GetId() const override { return m_id; }
    qint64 GetViewerId() const override { return m_viewerId; }
    void SetViewerId(qint64 viewerId) override { m_viewerId = viewerId; }
    qint64 GetSimulationId() const override { return m_simulationId; }
    bool IsShown() const override { return true; }
    qint64 GetScalarVariable() const override { return m_scalarId; }
    void SetScalarVariable(qint64 variableId) override { m_scalarId = variableId; }
    qint64 GetVectorVariable() const override { return m_vectorId; }
    void SetVectorVariable(qint64 variableId) override { m_vectorId = variableId; }
    qint64 GetThresholdVariable() const override { return m_thresholdId; }
    void SetThresholdVariable(qint64 variableId) override { m_thresholdId = variableId; }
    void InvalidateAll() override { ++m_invalidations; }
    void CollectSelectables(QList<ISelectable *> &, qint64, bool) const override {}

    int m_invalidations = 0;

private:
    qint64 m_id;
    qint64 m_viewerId;
    qint64 m_simulationId;
    qint64 m_scalarId;
    qint64 m_vectorId;
    qint64 m_thresholdId;
};
