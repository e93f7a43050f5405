// The point cloud's state record: the base record, then its points.

#include "drawables/kindrecords.h"
#include "drawables/pointdrawable.h"

QByteArray CPointCloudDrawable::SaveState() const
{
    return SavePointCloudRecord(CDrawable::SaveState(), m_points);
}

bool CPointCloudDrawable::LoadState(const QByteArray &state, double version)
{
    QByteArray base;
    QVector<DVector3D> points;
    if (!ReadPointCloudRecord(state, base, points) || !CDrawable::LoadState(base, version))
        return false;
    SetPoints(points);
    return true;
}
