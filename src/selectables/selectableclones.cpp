// The copies of every selectable kind for another view: each is made by its
// kind's constructor, registered there, takes the source's settings and
// then its state record.

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/vertexselectable.h"

namespace
{
// The version a copy reads its source's state record with.
constexpr double kCopyVersion = 1.7;

// The state record is loaded last, so whatever it holds overrides settings copied earlier. The
// concrete type is returned so that a caller can go on adjusting the copy's own members.
template <typename Kind>
Kind *FinishCopy(Kind *copy, const ISelectable &source)
{
    copy->LoadState(source.SaveState(), kCopyVersion);
    return copy;
}
} // namespace

// Mask and simulation id come from the source, while the caller names the viewer and item. The
// copy therefore stays in the same simulation.
ISelectable *CItemSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CItemSelectable(GetMask(), GetSimulationId(), viewerId, itemId, true);
    copy->CopySettingsFrom(this);
    return FinishCopy(copy, *this);
}

ISelectable *CVertexSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CVertexSelectable(GetMask(), GetSimulationId(), viewerId, itemId, true);
    // The constructor takes no position, so it is handed over separately, before the settings and
    // the state record.
    copy->SetPosition(GetPosition());
    copy->CopySettingsFrom(this);
    return FinishCopy(copy, *this);
}

ISelectable *CPointCloudSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The points are passed at construction from the source's drawable, which must exist. No
    // CopySettingsFrom call is made here, so further settings reach the copy only through the
    // state record.
    auto *copy = new CPointCloudSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetPoints(),
                                           true);
    return FinishCopy(copy, *this);
}

ISelectable *CCellPackSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CCellPackSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_drawable->GetCells(), -1,
                                         QString());
    // The status bar detail is set by hand before the state record is read.
    copy->SetStatusbarDetail(GetStatusbarDetail());
    return FinishCopy(copy, *this);
}

ISelectable *CPolygonPackSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // Polygon points, point values and texts go in together through the constructor, from the
    // members this selectable keeps rather than from its drawable.
    auto *copy = new CPolygonPackSelectable(GetMask(), GetSimulationId(), viewerId, itemId, m_polygonPoints,
                                            m_pointValues, m_texts);
    copy->SetStatusbarDetail(GetStatusbarDetail());
    return FinishCopy(copy, *this);
}

ISelectable *CSurfaceSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The position is asked for along a given direction, so the direction is read first and used
    // for both constructor arguments.
    const int direction = GetDirection();
    auto *copy = new CSurfaceSelectable(GetMask(), GetSimulationId(), viewerId, itemId, direction,
                                        GetPosition(direction), GetRangeStart(), GetRangeEnd(), true);
    copy->CopySettingsFrom(this);
    return FinishCopy(copy, *this);
}

// A face is also a surface selectable, so it needs its own override; the inherited one would
// create a plain surface instead of a face.
ISelectable *CFaceSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CFaceSelectable(GetMask(), GetSimulationId(), viewerId, itemId, int(GetFaceNumber()), true);
    copy->CopySettingsFrom(this);
    return FinishCopy(copy, *this);
}

ISelectable *CCoordinateSurfaceSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CCoordinateSurfaceSelectable(GetMask(), GetSimulationId(), viewerId, itemId, true);
    copy->CopySettingsFrom(this);
    // The range is set before the plane, and the offset is clamped to that same range. With a
    // range of 0 to 10, an offset of 12 becomes 10 and one of 4 stays 4. qBound needs the lower
    // bound, held in x, not to exceed the upper one in y.
    const QPointF range = m_intersector->GetRange();
    copy->m_intersector->SetRange(range);
    copy->m_intersector->SetPlane(m_intersector->GetNormal(), qBound(range.x(), m_intersector->GetOffset(), range.y()));
    return FinishCopy(copy, *this);
}

// Replaces both lists instead of appending to them, and calls Invalidate only once both are in
// place.
void CISOSurfaceSubjects::CopyListsFrom(const CISOSurfaceSubjects &source)
{
    m_items = source.m_items;
    m_subjects = source.m_subjects;
    Invalidate();
}

ISelectable *CISOSurfaceSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    auto *copy = new CISOSurfaceSelectable(GetMask(), GetSimulationId(), viewerId, itemId, true);
    copy->CopySettingsFrom(this);
    // The variable and value first: setting them marks every subject pending.
    copy->SetIsoVariable(GetIsoVariable());
    copy->SetIsoValue(GetIsoValue());
    // The lists follow the two setters above, so the source's subjects are the ones in place when
    // the state record is read.
    copy->m_subjects.CopyListsFrom(m_subjects);
    FinishCopy(copy, *this);
    // Reading the drawable's state back counts as a value given; the copy
    // has been given one only if the source has.
    copy->m_isoValueSet = m_isoValueSet;
    return copy;
}

ISelectable *CStreamlineSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    // The copy gets line and point drawables of its own, created for the target viewer and item,
    // instead of sharing the source's.
    auto *copy = new CStreamlineSelectable(
        GetMask(), GetSimulationId(), viewerId, itemId, true,
        new CMultiLineDrawable(GetSimulationId(), viewerId, itemId),
        new CPointCloudDrawable(GetSimulationId(), viewerId, itemId));
    copy->CopySettingsFrom(this);
    return FinishCopy(copy, *this);
}

ISelectable *CExtremePointSelectable::CloneForViewer(qint64 viewerId, qint64 itemId)
{
    Q_UNUSED(itemId)
    // An extreme point belongs to no item, whatever the caller names.
    auto *copy = new CExtremePointSelectable(GetMask(), GetSimulationId(), viewerId, -1, true);
    copy->CopySettingsFrom(this);
    FinishCopy(copy, *this);
    // The extremes are computed once the state record is loaded, so they work from the copy's
    // final settings, and the point drawables are updated after that.
    copy->ComputePendingExtremes();
    copy->UpdatePointDrawables();
    return copy;
}
