#pragma once
// A surface for the flux filter tests: it answers a canned scalar integral
// and logs every integration it is asked for.

#include "selectables/selectable.h"

#include <QStringList>

// Found again after a save by its id in its display state.
class CCannedFluxSurface : public CSelectable
{
public:
    static constexpr qint64 kMask = 8;

    CCannedFluxSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, QStringList *log, bool registerNow = true)
        : CSelectable(kMask, simulationId, viewerId, itemId, registerNow), m_log(log)
    {
        SetCanIntegrateScalar(true);
    }

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return "flux " + QByteArray::number(GetSelectableId()); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }

    // Logs "<id>@<time>" and answers the canned record with a time of its
    // own, which the filter must not take for the sample's.
    SScalarIntegral IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time) override
    {
        if (m_log)
            m_log->append(QStringLiteral("%1@%2").arg(GetSelectableId()).arg(time));
        ++integrations;
        lastInputs = {scalarId, uId, vId, wId};
        SScalarIntegral answer = record;
        answer.time = -123.0;
        return answer;
    }

    SScalarIntegral record;
    int integrations = 0;
    QVector<qint64> lastInputs;

private:
    QStringList *m_log;
};
