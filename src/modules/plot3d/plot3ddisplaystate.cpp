// The display state of a PLOT3D simulation in one viewer as bytes: what undo,
// the simulation file and legacy display files store. The bytes come from
// files, so the whole state is read and checked before anything changes.

#include "modules/plot3d/plot3dsimulation.h"
#include "frame/kindselectables.h"

#include "core/displaystatebytes.h"
#include "core/item.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/simulationselectables.h"
#include "selectables/storedplane.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QDataStream>
#include <QPointF>
#include <QVector3D>

#include <functional>

using namespace KindSelectables;

namespace
{
// The count goes first as a 64-bit number, since the states follow one another with nothing to
// mark the end of the list.
template <typename Kind>
void WriteStates(QDataStream &out, const QList<Kind *> &selectables)
{
    out << qint64(selectables.size());
    for (const Kind *s : selectables)
        out << s->SaveState();
}

} // namespace

// The sections carry no tags, so their order is the format: blocks, coordinate surfaces, ISO
// surfaces, extreme points, streamlines, each led by a 64-bit count. Moving, adding or retyping a
// value here needs the same change in what DisplayStateBytes::Parse expects. Streamlines must stay
// behind the extreme points, because older states stop there.
QByteArray CPlot3DSimulation::WriteDisplayState(qint64 viewerId)
{
    // With -1 there is no viewer to collect from, and the bytes saved earlier are handed back as
    // they are.
    if (viewerId == -1)
        return GetSavedDisplayBytes();
    const qint64 simulationId = GetSimulationId();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);

    const QList<CItem *> blocks = GetItemsOfKind(0);
    out << qint64(blocks.size());
    // The reference lets ReadDisplayState find the block again by identity instead of by position.
    for (const CItem *block : blocks)
        out << block->GetReference() << block->SaveDisplayState(viewerId);

    const auto coordinates =
        SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kCoordinateSurfaceMask);
    out << qint64(coordinates.size());
    for (const CCoordinateSurfaceSelectable *s : coordinates) {
        const CPlaneIntersector *plane = s->GetIntersector();
        const DVector3D &normal = plane->GetNormal();
        // The normal is narrowed to float, so it comes back with about seven significant digits.
        // The plane's values stand before the surface's own state, the order in which they are
        // applied on reading.
        out << QVector3D(float(normal.x), float(normal.y), float(normal.z)) << plane->GetOffset()
            << plane->GetRange() << s->SaveState();
    }

    const auto isos = SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kIsoSurfaceMask);
    out << qint64(isos.size());
    for (const CISOSurfaceSelectable *s : isos) {
        // Subjects whose item is gone are left out, but the entry itself is always written;
        // skipping it would make the count above wrong and shift everything behind it.
        QList<QByteArray> references;
        for (qint64 itemId : s->GetSubjectItems()) {
            if (const CItem *item = GetItem(itemId, -1))
                references.append(item->GetReference());
        }
        out << references << s->SaveState();
    }

    WriteStates(out, SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kExtremePointMask));
    WriteStates(out, SelectablesOfKind<CStreamlineSelectable>(viewerId, simulationId, kStreamlineMask));
    return bytes;
}

// Empty bytes count as success and change nothing. A viewer of -1, or bytes that do not parse,
// give false before the first change. A later false, from the coordinate or ISO surfaces, leaves
// the steps before it applied.
bool CPlot3DSimulation::ReadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    if (bytes.isEmpty())
        return true;
    DisplayStateBytes::SDisplayState state;
    if (viewerId == -1 || !DisplayStateBytes::Parse(bytes, state))
        return false;
    const qint64 simulationId = GetSimulationId();

    for (const auto &entry : qAsConst(state.blocks)) {
        // A reference that no longer leads to an item is skipped and does not fail the restore.
        CItem *block = GetItem(FindItemByReference(entry.first), -1);
        // Reloading a block rebuilds its surfaces: only when its look differs.
        if (block && block->SaveDisplayState(viewerId) != entry.second)
            block->LoadDisplayState(entry.second, viewerId, version);
    }

    // The plane's stored normal, value and range are set first and the surface's state is loaded
    // over them, so the state has the last word on whatever both hold.
    const auto applyCoordinate = [&](CCoordinateSurfaceSelectable *s, int n) {
        const DisplayStateBytes::SCoordinateEntry &entry = state.coordinates.at(n);
        CPlaneIntersector *plane = s->GetIntersector();
        StoredPlane::ApplyEntry(*plane, DVector3D(entry.normal.x(), entry.normal.y(), entry.normal.z()), entry.value,
                                entry.range);
        s->LoadState(entry.state, version);
    };
    if (!ApplyEveryByPosition<CCoordinateSurfaceSelectable>(
            state.coordinates.size(), viewerId, simulationId, kCoordinateSurfaceMask,
            [&] { return CreateCoordinateSurface(viewerId, false); }, applyCoordinate))
        return false;

    // An entry whose subjects are all gone takes no ISO surface.
    const auto isoSubjects = [&](int n) {
        QVector<qint64> itemIds;
        for (const QByteArray &reference : state.isos.at(n).references) {
            const qint64 itemId = FindItemByReference(reference);
            if (itemId != -1)
                itemIds.append(itemId);
        }
        return itemIds;
    };
    // As in the subject lookup, n must be the entry's index in state.isos, because the state to
    // load is fetched with it.
    const bool isosApplied = ApplyWithSubjects<CISOSurfaceSelectable>(
        state.isos.size(), viewerId, simulationId, kIsoSurfaceMask,
        [&] { return CreateISOSurfaceSelectable(this, viewerId, false); }, isoSubjects,
        [&](CISOSurfaceSelectable *s, const QVector<qint64> &itemIds, int n) {
            s->SetSubjectItems(itemIds);
            s->LoadState(state.isos.at(n).state, version);
        });
    if (!isosApplied)
        return false;

    // From here on no result is checked: neither extreme points nor streamlines can make the
    // method return false.
    RestoreExtremePoints(*this, viewerId, kExtremePointMask, state.extremes.size(),
                         [&](CExtremePointSelectable &points, int n) {
                             points.LoadState(state.extremes.at(n), version);
                         });
    // Older states end after the extreme points: their streamlines stay.
    if (state.hasStreamlines)
        ApplyByPosition<CStreamlineSelectable>(
            state.streamlines.size(), viewerId, simulationId, kStreamlineMask,
            [&] { return CreateStreamline(viewerId, false); },
            [&](CStreamlineSelectable *s, int n) { s->LoadState(state.streamlines.at(n), version); });
    return true;
}
