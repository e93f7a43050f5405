#pragma once
// What the Kelvo display fuzz target uses: a simulation in one viewer that
// shows two zones (one with a boundary condition, an envelope and an index
// surface), a phantom and a forcing between the zones, with a coordinate
// surface, a streamline, an ISO surface and extreme points, and the display
// state it started from.

#include "fuzzworld.h"

#include "../tests/modules/kelvo/kelvotestsimulation.h"

#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "frame/framedocumenthost.h"
#include "frame/selectablemanager.h"
#include "frame/simulationmanager.h"
#include "modules/kelvo/items/forcing.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/items/zone.h"
#include "modules/kelvo/kelvosimulation.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/extremepointselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/simulationselectables.h"
#include "selectables/streamline/streamlineselectable.h"
#include "selectables/surfaceselectable.h"

#include <QCoreApplication>

// The module's commands, which the readers do not use, do nothing; extreme
// points are made as the module's command makes them. The display state and
// display files are the simulation's own.
class CKelvoFuzzSimulation : public CCommandFreeKelvoSimulation
{
public:
    qint64 CreateExtremePoints(qint64 viewerId, bool) override
    {
        return (new CExtremePointSelectable(8192, GetSimulationId(), viewerId, -1, true))->GetSelectableId();
    }
};

// Lives as long as the run.
struct SKelvoDisplayFuzzWorld : SFuzzWorldBase
{
    static constexpr qint64 kViewer = 1;

    SKelvoDisplayFuzzWorld()
    {
        host.SetItemSelectableFactory(&CItemSelectable::CreateRegistered);
        DocumentHost::Install(&host);
        simulation = new CKelvoFuzzSimulation;
        CSimulationManager::Instance()->AddSimulation(simulation, kViewer);
        const auto make = [this](qint64 kind, qint64 sub) {
            return simulation->GetItem(simulation->CreateItem(kind, sub, false, -1, -1, 0), -1);
        };
        auto *first = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
        auto *second = dynamic_cast<CZone *>(make(CKelvoItem::kZoneKind, -1));
        first->SetDimensions(IVector3D(4, 3, 3));
        second->SetDimensions(IVector3D(3, 3, 2));
        CItem *phantom = make(CKelvoItem::kPhantomKind, CPhantom::kEllipsoidShape);
        auto *forcing = dynamic_cast<CForcing *>(make(CKelvoItem::kForcingKind, -1));
        forcing->SetZone(0, first->GetItemId(), 1, IVector3D(4, 1, 1), IVector3D(4, 3, 3));
        forcing->SetZone(1, second->GetItemId(), 0, IVector3D(1, 1, 1), IVector3D(1, 3, 2));
        for (CItem *item : {static_cast<CItem *>(first), static_cast<CItem *>(second), phantom,
                            static_cast<CItem *>(forcing)})
            item->CreateSelectables(kViewer);
        first->AddBC(2, 0, true);
        first->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), true);
        auto *surface = new CSurfaceSelectable(CZone::kSurfaceType, simulation->GetSimulationId(), kViewer,
                                               first->GetItemId(), 0, 2, IVector3D(2, 1, 1), IVector3D(2, 3, 3), true);
        first->GetSelectable(kViewer)->AddChild(surface, false);

        const qint64 simulationId = simulation->GetSimulationId();
        new CCoordinateSurfaceSelectable(2, simulationId, kViewer, -1, true);
        new CStreamlineSelectable(524288, simulationId, kViewer, -1, true,
                                  new TOwnableDrawable<CMultiLineDrawable>(simulationId, kViewer, -1),
                                  new TOwnableDrawable<CPointCloudDrawable>(simulationId, kViewer, -1));
        CreateISOSurfaceSelectable(simulation, kViewer, true);
        simulation->CreateExtremePoints(kViewer, false);
        start = simulation->WriteDisplayState(kViewer);
        // The viewer goes before the managers do at exit: its selectables
        // still reach them while they are deleted.
        RemoveViewerAtExit<kViewer>();
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CFrameDocumentHost host;
    CKelvoFuzzSimulation *simulation = nullptr;
    QByteArray start;
};
