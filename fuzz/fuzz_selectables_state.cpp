// Fuzzes the selectables' state and identity record readers: a state record
// that does not load leaves the selectable as it was; one that loads,
// loaded again, changes nothing more; an identity test only answers.

#include "fuzz_core_checks.h"
#include "fuzzdrawable.h"
#include "drawables/linedrawables.h"
#include "drawables/pointdrawable.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/drawableshell.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/streamline/streamlineselectable.h"

#include <QCoreApplication>

namespace
{
const qint64 kMask = 1;
const qint64 kViewer = 1;
const qint64 kSimulation = 1;

// A kind with the base records and two drawables.
class CFuzzSelectable : public CSelectable
{
public:
    CFuzzSelectable() : CSelectable(kMask, kSimulation, kViewer, -1, false)
    {
        AddOwnDrawable(new CFuzzDrawable);
        AddOwnDrawable(new CFuzzDrawable);
    }
    ISelectable *CloneForViewer(qint64, qint64) override { return nullptr; }
};

// The selectables live as long as the run; the application gives the
// streamline's deferred computation an event dispatcher.
struct SWorld
{
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    CFuzzSelectable generic;
    CExtremePointSelectable extreme{kMask, kSimulation, kViewer, -1, false};
    CCoordinateSurfaceSelectable section{kMask, kSimulation, kViewer, -1, false};
    CStreamlineSelectable streamline{kMask,
                                     kSimulation,
                                     kViewer,
                                     -1,
                                     false,
                                     new TOwnableDrawable<CMultiLineDrawable>(kSimulation, kViewer, -1),
                                     new TOwnableDrawable<CPointCloudDrawable>(kSimulation, kViewer, -1)};
    CSurfaceSelectable surface{kMask, kSimulation, kViewer, 1, 1, 2, IVector3D(1, 1, 1), IVector3D(3, 3, 3), false};
    CFaceSelectable face{kMask, kSimulation, kViewer, 1, 3, false};
};

SWorld &World()
{
    static SWorld *world = new SWorld;
    return *world;
}

void CheckState(ISelectable &selectable, const QByteArray &bytes)
{
    using FuzzCore::Require;
    const QByteArray before = selectable.SaveState();
    if (!selectable.LoadState(bytes, 1.7)) {
        Require(selectable.SaveState() == before);
        return;
    }
    const QByteArray loaded = selectable.SaveState();
    Require(selectable.LoadState(bytes, 1.7));
    Require(selectable.SaveState() == loaded);
    Require(selectable.LoadState(before, 1.7));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);
    SWorld &world = World();
    for (ISelectable *selectable :
         std::initializer_list<ISelectable *>{&world.generic, &world.extreme, &world.section, &world.streamline})
        CheckState(*selectable, bytes);
    for (const ISelectable *selectable : std::initializer_list<const ISelectable *>{
             &world.generic, &world.section, &world.streamline, &world.surface, &world.face})
        selectable->LoadDisplayState(bytes);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
