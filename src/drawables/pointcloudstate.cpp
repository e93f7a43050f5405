// The point cloud's state record and display-state JSON: the base, then its points.

#include "drawables/kindrecords.h"
#include "drawables/pointdrawable.h"
#include "frame/selectablemanager.h"

QByteArray CPointCloudDrawable::SaveState() const
{
    return SavePointCloudRecord(CDrawable::SaveState(), m_points);
}

// The points wait in a local until both the record and its nested base have loaded, so a failure
// of either leaves m_points as it was.
bool CPointCloudDrawable::LoadState(const QByteArray &state, double version)
{
    QByteArray base;
    QVector<DVector3D> points;
    if (!ReadPointCloudRecord(state, base, points) || !CDrawable::LoadState(base, version))
        return false;
    // Goes through SetPoints rather than assigning m_points, because stale bounds and picking must
    // be invalidated too.
    SetPoints(points);
    CSelectableManager::Instance()->UpdateSelectable(GetSelectable());
    return true;
}

QJsonObject CPointCloudDrawable::ToJson(QJsonObject &object) const
{
    CDrawable::ToJson(object);
    object.insert(QStringLiteral("xyzList"), PointListToJson(m_points));
    return object;
}

bool CPointCloudDrawable::FromJson(const QJsonObject &object, double version)
{
    if (!CDrawable::FromJson(object, version))
        return false;
    // A missing or non-array "xyzList" reads as an empty array here and is not reported as a
    // failure.
    SetPoints(PointListFromJson(object.value(QStringLiteral("xyzList")).toArray()));
    CSelectableManager::Instance()->UpdateSelectable(GetSelectable());
    return true;
}
