/*
 * Draws one forcing in one view as two index boxes, one per side, whose twelve surfaces are
 * created in the constructor and afterwards only moved or restyled. A setter stores a changed
 * value first and then refreshes, which works the box out again from the stored range, face and
 * depth. Zone dimensions are looked up through the document host each time and never kept, so
 * after a zone changes size RefreshSide has to run for its side. A copy for another view is built
 * from the same stored values.
 */
#include "modules/kelvo/selectables/kelvoforcingselectable.h"

#include "core/documenthost.h"
#include "core/item.h"
#include "core/simulation.h"
#include "drawables/surfacedrawable.h"
#include "frame/selectablemanager.h"

#include <algorithm>

namespace
{
// Face numbers come in pairs per direction: number / 2 is the axis and an odd number is the high
// end. So 4 is axis 2 (K) at its low end.
constexpr qint32 kForcingSelectableKmin = 4;
// The state a copy for another view loads.
constexpr double kForcingCopyVersion = 1.7;

// Hands out a reference so that the caller can write the component; an axis other than 0 or 1
// means z.
qint64 &ForcingBoxAxis(IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

qint64 ForcingBoxAxisOf(const IVector3D &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The box of a side: the range in the face's directions, and from the face
// "Logi" layers into the zone in the normal direction.
void ForcingSideBox(const IVector3D &dims, qint32 face, const IVector3D &minimum, const IVector3D &maximum,
                    qint64 logi, IVector3D &low, IVector3D &high)
{
    // Only the component along the face's normal is replaced below, so whatever the stored range
    // says in that direction has no effect on the box.
    low = minimum;
    high = maximum;
    // Halving gives the axis, and the clamp keeps it within 0..2: face 3 gives J, while an
    // out-of-range 9 would give 4 and ends up as K.
    const int d = std::min(std::max(int(face / 2), 0), 2);
    const qint64 size = ForcingBoxAxisOf(dims, d);
    if (face % 2 == 1) {
        // With size 33 and a depth of 4 the box runs from 29 to 33. A depth of the zone's size or
        // more stops at index 1.
        ForcingBoxAxis(low, d) = std::max(size - logi, qint64(1));
        ForcingBoxAxis(high, d) = size;
    } else {
        ForcingBoxAxis(low, d) = 1;
        // With size 33 and a depth of 4 the box runs from 1 to 5, as many layers as at a high
        // face.
        ForcingBoxAxis(high, d) = std::min(size, logi + 1);
    }
}
} // namespace

CKelvoForcingSelectable::CKelvoForcingSelectable(qint64 mask, qint64 simulationId, qint64 viewerId, qint64 itemId,
                                                 qint64 zone0, qint32 face0, const IVector3D &min0,
                                                 const IVector3D &max0, qint64 zone1, qint32 face1,
                                                 const IVector3D &min1, const IVector3D &max1, qint64 logi,
                                                 bool registerNow)
    : CItemSelectable(mask, simulationId, viewerId, itemId, false)
{
    m_sides[0].zoneId = zone0;
    m_sides[0].face = face0;
    m_sides[0].minimum = min0;
    m_sides[0].maximum = max0;
    m_sides[1].zoneId = zone1;
    m_sides[1].face = face1;
    m_sides[1].minimum = min1;
    m_sides[1].maximum = max1;
    m_logi = logi;
    for (SSide &side : m_sides) {
        IVector3D low;
        IVector3D high;
        ForcingSideBox(ZoneDimensions(side.zoneId), side.face, side.minimum, side.maximum, m_logi, low, high);
        for (int n = 0; n < 6; ++n) {
            // The loop number encodes the surface: n = 3 is axis 1 (J) at the high corner.
            // GetSideSurface relies on this order.
            auto *surface = new CSurfaceDrawable(simulationId, viewerId, side.zoneId, n / 2, n % 2 == 0 ? low : high,
                                                 low, high);
            side.surfaces[n] = surface;
            AddOwnDrawable(surface);
        }
    }
    // Registered last, when both sides have their surfaces.
    if (registerNow)
        CSelectableManager::Instance()->AddSelectable(this);
}

// Gives zero dimensions when the host, the simulation or the zone is not found, so callers need no
// check of their own.
IVector3D CKelvoForcingSelectable::ZoneDimensions(qint64 zoneId) const
{
    IDocumentHost *host = DocumentHost::Get();
    const ISimulation *simulation = host ? host->GetSimulation(GetSimulationId()) : nullptr;
    const CItem *zone = simulation && zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    return zone ? zone->GetDimensions() : IVector3D(0, 0, 0);
}

void CKelvoForcingSelectable::RefreshSide(int side)
{
    // Other side numbers are ignored here and in the setters, whereas the getters treat them as
    // side 0 through Side().
    if (side != 0 && side != 1)
        return;
    SSide &s = m_sides[side];
    IVector3D low;
    IVector3D high;
    GetSideBox(side, low, high);
    for (int n = 0; n < 6; ++n) {
        // The zone id goes along with the box, which is how the surfaces follow a side to another
        // zone.
        if (s.surfaces[n])
            s.surfaces[n]->SetIndexSpace(s.zoneId, n % 2 == 0 ? low : high, low, high);
    }
}

void CKelvoForcingSelectable::GetSideBox(int side, IVector3D &low, IVector3D &high) const
{
    const SSide &s = m_sides[Side(side)];
    ForcingSideBox(ZoneDimensions(s.zoneId), s.face, s.minimum, s.maximum, m_logi, low, high);
}

CSurfaceDrawable *CKelvoForcingSelectable::GetSideSurface(int side, int index) const
{
    if (index < 0 || index >= 6)
        return nullptr;
    return m_sides[Side(side)].surfaces[index];
}

void CKelvoForcingSelectable::SetZoneId(int side, qint64 zoneId)
{
    // The side is checked before it is used as an index.
    if ((side != 0 && side != 1) || m_sides[side].zoneId == zoneId)
        return;
    SSide &s = m_sides[side];
    s.zoneId = zoneId;
    // The old range counted in the old zone's indices, so it is replaced as a whole: a zone of 33
    // x 17 x 9 gives (1,1,1) to (33,17,9).
    s.minimum = IVector3D(1, 1, 1);
    s.maximum = ZoneDimensions(zoneId);
    s.face = kForcingSelectableKmin;
    RefreshSide(side);
}

void CKelvoForcingSelectable::SetFace(int side, qint32 face)
{
    if ((side != 0 && side != 1) || m_sides[side].face == face)
        return;
    m_sides[side].face = face;
    // The stored range is left alone, so a component hidden by the old face's direction counts
    // again once the face lies in another direction.
    RefreshSide(side);
}

void CKelvoForcingSelectable::SetIJKMin(int side, const IVector3D &minimum)
{
    if ((side != 0 && side != 1) || m_sides[side].minimum == minimum)
        return;
    m_sides[side].minimum = minimum;
    RefreshSide(side);
}

void CKelvoForcingSelectable::SetIJKMax(int side, const IVector3D &maximum)
{
    if ((side != 0 && side != 1) || m_sides[side].maximum == maximum)
        return;
    m_sides[side].maximum = maximum;
    RefreshSide(side);
}

// Both sides share one depth, so both boxes have to be worked out again.
void CKelvoForcingSelectable::SetLogi(qint64 logi)
{
    if (m_logi == logi)
        return;
    m_logi = logi;
    RefreshSide(0);
    RefreshSide(1);
}

void CKelvoForcingSelectable::SetSideColor(int side, const QColor &color)
{
    if (side != 0 && side != 1)
        return;
    for (CSurfaceDrawable *surface : m_sides[side].surfaces) {
        if (surface) {
            surface->SetShadeColor(color);
            surface->SetWireframeColor(color);
        }
    }
}

void CKelvoForcingSelectable::SetSideDisplayType(int side, int type)
{
    if (side != 0 && side != 1)
        return;
    for (CSurfaceDrawable *surface : m_sides[side].surfaces) {
        if (surface)
            surface->SetDisplayType(type);
    }
}

// Indexes the sides directly, so the caller must pass 0 or 1; GetColumnText makes sure of that.
QString CKelvoForcingSelectable::ZoneName(int side) const
{
    IDocumentHost *host = DocumentHost::Get();
    const ISimulation *simulation = host ? host->GetSimulation(GetSimulationId()) : nullptr;
    const qint64 zoneId = m_sides[side].zoneId;
    const CItem *zone = simulation && zoneId != -1 ? simulation->GetItem(zoneId, -1) : nullptr;
    return zone ? zone->GetFullName() : QStringLiteral("-");
}

QString CKelvoForcingSelectable::GetStatusbarString() const
{
    return QStringLiteral("Force Overlap Between [%1] and [%2]").arg(GetColumnText(0), GetColumnText(1));
}

QString CKelvoForcingSelectable::GetColumnText(qint64 column) const
{
    if (column == 0 || column == 1)
        return ZoneName(int(column));
    return QStringLiteral(" ");
}

ISelectable *CKelvoForcingSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    const SSide &a = m_sides[0];
    const SSide &b = m_sides[1];
    // The last argument registers the copy before it takes over the settings and the state.
    auto *copy = new CKelvoForcingSelectable(GetMask(), GetSimulationId(), viewerId, itemId, a.zoneId, a.face,
                                             a.minimum, a.maximum, b.zoneId, b.face, b.minimum, b.maximum, m_logi,
                                             true);
    copy->CopySettingsFrom(this);
    copy->LoadState(SaveState(), kForcingCopyVersion);
    return copy;
}
