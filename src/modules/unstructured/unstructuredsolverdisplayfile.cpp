// What an unstructured solver simulation (and the kinds built on it) writes
// of its display in one viewer: the display file into the simulation's
// directory, the "viewportDisp" document and the display state as bytes
// that the simulation file and undo carry.

#include "modules/unstructured/unstructuredsolversimulation.h"

#include "core/item.h"
#include "frame/kindselectables.h"
#include "frame/viewerdisplayfile.h"
#include "frame/widgetmanager.h"
#include "modules/unstructured/unstructuredselection.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/planeintersector.h"
#include "selectables/streamline/streamlineselectable.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/oglpane.h"

#include <QDataStream>
#include <QJsonArray>
#include <QPointF>
#include <QVector3D>

namespace
{
// The items an ISO surface cuts that the simulation still holds.
QList<const CItem *> HeldSubjects(const ISimulation &simulation, const CISOSurfaceSelectable &iso)
{
    QList<const CItem *> held;
    // An ISO surface keeps ids, and an id can outlast its item: subjects 4, 7 and 9 with item 7
    // deleted give the items of 4 and 9, in that order. The list may come back empty. Both the
    // JSON and the byte writer take their subjects from here, so the two forms name the same
    // items.
    for (qint64 itemId : iso.GetSubjectItems()) {
        if (const CItem *item = simulation.GetItem(itemId, -1))
            held.append(item);
    }
    return held;
}
} // namespace

bool CUnstructuredSolverSimulation::WriteDisplayFile(qint64 viewerId)
{
    // A batch run has no window, and a closed pane no camera: nothing to write.
    auto *window =
        qobject_cast<CMainWindow *>(CWidgetManager::Instance()->GetWidget(CWidgetManager::Widget_MainWindow));
    IOglPane *pane = window ? window->GetOglViewerByViewerId(viewerId) : nullptr;
    if (!pane)
        return false;
    // Built once and used twice: the user's settings are derived from this object, and the same
    // object is then written as the display.
    const QJsonObject display = BuildDisplayJson(viewerId);
    const QJsonObject settings = DisplayFile::ViewerUserCustomSettings(display, viewerId, GetSimulationId());
    return DisplayFile::WriteViewer(*this, GetString(QStringLiteral("Directory"), QString()), window->GetCurrentTime(),
                                    settings, pane->SaveViewToJson(), display, GetName());
}

QJsonObject CUnstructuredSolverSimulation::BuildDisplayJson(qint64 viewerId)
{
    using namespace UnstructuredSelection;
    using KindSelectables::SelectablesOfKind;
    const qint64 simulationId = GetSimulationId();

    QJsonArray blocks;
    // The first part of the name is the key by which ApplyViewportDisplay finds the block again,
    // so a block renamed after the write is no longer matched by this entry.
    for (const CItem *block : GetItemsOfKind(kBlockKind))
        blocks.append(QJsonObject{{QStringLiteral("blockName"), block->GetNamePart(0)},
                                  {QStringLiteral("disp"), block->ToJson(viewerId)}});

    QJsonArray coordinates;
    // These entries carry no name. Their place in the array is what ties them to a surface on
    // loading, so the order of the list must be kept; the same holds for the streamlines and
    // extreme points.
    for (const CCoordinateSurfaceSelectable *s :
         SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kCoordinateSurfaceMask))
        coordinates.append(QJsonObject{{QStringLiteral("selectable"), s->ToJson()}});

    QJsonArray streamlines;
    for (const CStreamlineSelectable *s :
         SelectablesOfKind<CStreamlineSelectable>(viewerId, simulationId, kStreamlineMask))
        streamlines.append(s->ToJson());

    QJsonArray isos;
    for (const CISOSurfaceSelectable *s :
         SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kIsoSurfaceMask)) {
        // A surface whose subjects are all gone is still written, with an empty name list; the
        // loader then gives that entry no surface.
        QJsonArray names;
        for (const CItem *item : HeldSubjects(*this, *s))
            names.append(item->GetNamePart(0));
        isos.append(QJsonObject{{QStringLiteral("itemNames"), names},
                                {QStringLiteral("drawables"), s->DrawablesToJson()}});
    }

    QJsonArray extremes;
    for (const CExtremePointSelectable *s :
         SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kExtremePointMask))
        extremes.append(s->ToJson());

    // These keys are what ApplyViewportDisplay looks up, so a change here needs one there. An
    // empty group is still written as an empty array, and "meshBlocks" being present, even empty,
    // makes the loader ignore the older "blocks" key.
    return QJsonObject{{QStringLiteral("meshBlocks"), blocks},
                       {QStringLiteral("coordinateSurfaces"), coordinates},
                       {QStringLiteral("streamlines"), streamlines},
                       {QStringLiteral("isoSurfaces"), isos},
                       {QStringLiteral("extremePoints"), extremes}};
}

QByteArray CUnstructuredSolverSimulation::WriteDisplayState(qint64 viewerId)
{
    using namespace UnstructuredSelection;
    using KindSelectables::SelectablesOfKind;
    // With -1 there is no viewer to collect from, so the bytes already saved are handed back as
    // they are.
    if (viewerId == -1)
        return GetSavedDisplayBytes();
    const qint64 simulationId = GetSimulationId();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);

    const QList<CItem *> blocks = GetItemsOfKind(kBlockKind);
    // The stream has no field names, so order and integer widths are the format: blocks,
    // coordinate surfaces, ISO surfaces, extreme points, each group led by a 64-bit count. No
    // blocks still writes a zero of 8 bytes, without which the next count would be read in its
    // place.
    out << qint64(blocks.size());
    for (const CItem *block : blocks)
        out << block->GetReference() << block->SaveDisplayState(viewerId);

    const auto coordinates =
        SelectablesOfKind<CCoordinateSurfaceSelectable>(viewerId, simulationId, kCoordinateSurfaceMask);
    out << qint64(coordinates.size());
    for (const CCoordinateSurfaceSelectable *s : coordinates) {
        const CPlaneIntersector *plane = s->GetIntersector();
        const DVector3D &normal = plane->GetNormal();
        // The normal is narrowed to single precision, so a component of 0.1 is stored as about
        // 0.1000000015. The plane's values go ahead of the surface's own state, the order in which
        // ReadDisplayState applies them.
        out << QVector3D(float(normal.x), float(normal.y), float(normal.z)) << plane->GetOffset()
            << plane->GetRange() << s->SaveState();
    }

    const auto isos = SelectablesOfKind<CISOSurfaceSelectable>(viewerId, simulationId, kIsoSurfaceMask);
    out << qint64(isos.size());
    for (const CISOSurfaceSelectable *s : isos) {
        // Taken once, so that the count and the references after it agree even when some subjects
        // are gone. This inner count is 32 bits wide, unlike the 64-bit group counts.
        const QList<const CItem *> subjects = HeldSubjects(*this, *s);
        out << qint32(subjects.size());
        for (const CItem *item : subjects)
            out << item->GetReference();
        out << s->SaveState();
    }

    // Streamlines are not part of the state.
    const auto extremes = SelectablesOfKind<CExtremePointSelectable>(viewerId, simulationId, kExtremePointMask);
    out << qint64(extremes.size());
    for (const CExtremePointSelectable *s : extremes)
        out << s->SaveState();
    return bytes;
}
