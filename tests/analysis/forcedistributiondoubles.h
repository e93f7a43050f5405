#pragma once
// A double for the force-distribution filter tests: a surface with a set
// bounding box that answers canned records, one per segment, logs every
// integration it is asked for, and cuts with a plane in one point, the
// plane's point nearest the origin.

#include "selectables/selectable.h"

#include <QStringList>

class CSegmentedForceSurface : public CSelectable
{
public:
    static constexpr qint64 kMask = 8;

    CSegmentedForceSurface(qint64 simulationId, qint64 viewerId, qint64 itemId, QStringList *log)
        : CSelectable(kMask, simulationId, viewerId, itemId, true), m_log(log)
    {
        SetCanIntegrateForce(true);
        SetCanCalculatePlaneIntersection(true);
    }

    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
    QByteArray SaveDisplayState() const override { return "segmented " + QByteArray::number(GetSelectableId()); }
    bool LoadDisplayState(const QByteArray &bytes) const override { return bytes == SaveDisplayState(); }

    void GetBoundingBoxMin(DVector3D &lower) const override { lower = boxMin; }
    void GetBoundingBoxMax(DVector3D &upper) const override { upper = boxMax; }

    // Logs "<id>@<time>"; record r is segments[r] (a zero one past the
    // list), with the time and the id; count - 1 records in all.
    QVector<SForceRecord> IntegrateForce(const DVector3D &direction, const QPair<double, double> &range, int count,
                                         const DVector3D &pivot, qint64 pressureId, qint64 uId, qint64 vId,
                                         qint64 wId, qint64 temperatureId, qint64 factorId, double time) override
    {
        if (m_log)
            m_log->append(QStringLiteral("%1@%2").arg(GetSelectableId()).arg(time));
        lastDirection = direction;
        lastRange = range;
        lastCount = count;
        lastPivot = pivot;
        lastInputs = {pressureId, uId, vId, wId, temperatureId, factorId};
        QVector<SForceRecord> records;
        for (int r = 0; r + 1 < count; ++r) {
            SForceRecord record = r < segments.size() ? segments.at(r) : SForceRecord();
            record.time = time;
            record.selectableId = GetSelectableId();
            records.append(record);
        }
        return records;
    }

    void CutWithPlane(double, const DVector4D &plane, QVector<DVector3D> &points, QVector<IVector3D> &,
                      QVector<IVector3D> &, QVector<double> &, QVector<IVector3D> &, CPolygonList &,
                      QVector<qint64> &) const override
    {
        points.append(DVector3D(plane.a, plane.b, plane.c) * -plane.d);
    }

    DVector3D boxMin{0.0, -1.0, 0.0};
    DVector3D boxMax{1.0, 3.0, 2.0};
    QVector<SForceRecord> segments;
    DVector3D lastDirection{9.0, 9.0, 9.0};
    QPair<double, double> lastRange{9.0, 9.0};
    int lastCount = 0;
    DVector3D lastPivot;
    QVector<qint64> lastInputs;

private:
    QStringList *m_log;
};
