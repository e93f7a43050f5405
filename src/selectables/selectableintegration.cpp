// The integrations of the kinds that do not integrate: every field zero, no
// slab records.

#include "selectables/selectable.h"

SScalarIntegral CSelectable::IntegrateScalar(qint64 scalarId, qint64 uId, qint64 vId, qint64 wId, double time)
{
    Q_UNUSED(scalarId)
    Q_UNUSED(uId)
    Q_UNUSED(vId)
    Q_UNUSED(wId)
    Q_UNUSED(time)
    // The time field too stays zero.
    return SScalarIntegral();
}

QVector<SForceRecord> CSelectable::IntegrateForce(const DVector3D &direction, const QPair<double, double> &range,
                                                  int count, const DVector3D &referencePoint, qint64 pressureId,
                                                  qint64 uId, qint64 vId, qint64 wId, qint64 temperatureId,
                                                  qint64 factorId, double time)
{
    Q_UNUSED(direction)
    Q_UNUSED(range)
    Q_UNUSED(count)
    Q_UNUSED(referencePoint)
    Q_UNUSED(pressureId)
    Q_UNUSED(uId)
    Q_UNUSED(vId)
    Q_UNUSED(wId)
    Q_UNUSED(temperatureId)
    Q_UNUSED(factorId)
    Q_UNUSED(time)
    return QVector<SForceRecord>();
}
