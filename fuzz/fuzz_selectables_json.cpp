// Fuzzes the display-file records of coordinate surfaces, extreme points and
// streamlines: any parsed object is read without a crash, every reader
// answers true, a streamline keeps exactly the seeds its seed drawable
// shows, and each selectable's own record reads back.

#include "fuzz_core_checks.h"
#include "fuzzworld.h"
#include "../tests/core/plaindoubles.h"
#include "core/item.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/extremepointselectable.h"
#include "selectables/itemselectable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <sanitizer/lsan_interface.h>

namespace
{
const qint64 kMask = 1;
const qint64 kViewer = 1;

// Items 1 and 2, "Zone 1" and "Zone 2".
class CFuzzSimulation : public CPlainSimulation
{
public:
    CFuzzSimulation()
    {
        for (qint64 id : {1, 2}) {
            auto *item = new CItem;
            item->SetItemId(id);
            item->SetNamePart(QStringLiteral("Zone %1").arg(id), 0);
            InsertItem(item, -1);
        }
    }
    ~CFuzzSimulation() override { DeleteAllItems(); }
    qint64 CreateItem(qint64, qint64, bool, int, qint64, qint64) override { return -1; }
};

// Gives the streamline's deferred computation an event dispatcher; it lives
// as long as the process.
void MakeApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = new QCoreApplication(argc, argv);
    Q_UNUSED(application);
}

// The selectables live as long as the run.
struct SWorld : SFuzzWorldBase
{
    qint64 simulation = (MakeApplication(), CSimulationManager::Instance()->AddSimulation(new CFuzzSimulation, kViewer));
    CItemSelectable first{kMask, simulation, kViewer, 1, true};
    CItemSelectable second{kMask, simulation, kViewer, 2, true};
    CItemSelectable itemless{kMask, simulation, kViewer, 9, true};
    CExtremePointSelectable extreme{kMask, simulation, kViewer, -1, false};
    CCoordinateSurfaceSelectable section{kMask, simulation, kViewer, -1, false};
    CStreamlineSelectable streamline{kMask,
                                     simulation,
                                     kViewer,
                                     -1,
                                     false,
                                     new TOwnableDrawable<CMultiLineDrawable>(simulation, kViewer, -1),
                                     new TOwnableDrawable<CPointCloudDrawable>(simulation, kViewer, -1)};
};

SWorld *s_world = nullptr;

// Goes at exit before the process-wide managers do, as the program closes its
// simulations before it ends: the selectables leave their manager while the
// managers their slots call still exist.
void DestroyWorld()
{
    delete s_world;
    s_world = nullptr;
    // The drawables the selectables disposed of.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SWorld &World()
{
    if (!s_world) {
        s_world = new SWorld;
        SFuzzWorldBase::AtExit(DestroyWorld);
    }
    return *s_world;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCore::Require;
    const QByteArray bytes = FuzzCore::Input(data, size);
    SWorld &world = World();
    QJsonObject record;
    {
        // Qt's own parser loses a few blocks on repeated keys holding
        // containers; only our readers' allocations are leak-checked.
        __lsan::ScopedDisabler parserLeaks;
        record = QJsonDocument::fromJson(bytes).object();
    }

    Require(world.section.FromJson(record, 1.7));
    Require(world.section.FromJson(world.section.ToJson(), 1.7));
    Require(world.extreme.FromJson(record, 1.7));
    Require(world.extreme.FromJson(world.extreme.ToJson(), 1.7));
    Require(world.streamline.FromJson(record, 1.7));
    Require(world.streamline.GetSeeds() == world.streamline.GetSeedDrawable()->GetPoints());
    const QVector<DVector3D> seeds = world.streamline.GetSeeds();
    const QJsonObject own = world.streamline.ToJson();
    Require(world.streamline.FromJson(own, 1.7));
    Require(world.streamline.GetSeeds() == seeds);
    Require(world.streamline.ToJson().value(QStringLiteral("seedIJKs")) == own.value(QStringLiteral("seedIJKs")));

    // The deferred computations are not run here; they must not pile up.
    QCoreApplication::removePostedEvents(&world.streamline, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
