/*
 * Turns a dock slot into its class name or into a new dock. The names come from a table indexed by
 * the slot and the docks from a switch over it, so a new slot needs an entry in both, at the place
 * the enum gives it. Values outside the slots get an empty name and a null dock.
 */
#include "modules/kelvo/kelvodocks.h"

#include "modules/kelvo/bcdatadock.h"
#include "modules/kelvo/bodydatadock.h"
#include "modules/kelvo/cylinderdatadock.h"
#include "modules/kelvo/ellipsedatadock.h"
#include "modules/kelvo/ellipsoiddatadock.h"
#include "modules/kelvo/envelopedatadock.h"
#include "modules/kelvo/fandatadock.h"
#include "modules/kelvo/forcingdatadock.h"
#include "modules/kelvo/formationdatadock.h"
#include "modules/kelvo/integratordatadock.h"
#include "modules/kelvo/logdatadock.h"
#include "modules/kelvo/possibleforceoverlapdock.h"
#include "modules/kelvo/regiondatadock.h"
#include "modules/kelvo/solverdatadock.h"
#include "modules/kelvo/vertexdatadock.h"
#include "modules/kelvo/zonedatadock.h"
#include "ui/dock/dockwidget.h"

namespace
{
// The order must match KelvoDock_e exactly, with the solver last. The compiler refuses a surplus
// name, but a missing one would leave a null pointer at the end.
const char *const kKelvoDockClassNames[KelvoDock_Count] = {
    "CBCDataDock",        "CBodyDataDock",      "CCylinderDataDock",         "CEllipseDataDock",
    "CEllipsoidDataDock", "CEnvelopeDataDock",  "CFanDataDock",              "CForcingDataDock",
    "CFormationDataDock", "CIntegratorDataDock", "CLogDataDock",             "CPossibleForceOverlapDock",
    "CRegionDataDock",    "CVertexDataDock",    "CZoneDataDock",             "CSolverDataDock"};

// The enum is based on int, so a cast can bring in a negative or too large value; both ends are
// tested before the table is indexed.
bool IsKelvoDockSlot(KelvoDock_e dock)
{
    return dock >= 0 && dock < KelvoDock_Count;
}
} // namespace

// The text is a string literal: it lives as long as the program, and the caller must not free it.
const char *KelvoDockClassName(KelvoDock_e dock)
{
    return IsKelvoDockSlot(dock) ? kKelvoDockClassNames[dock] : "";
}

// Each call makes another dock, owned by the caller.
std::unique_ptr<CDockWidget> MakeKelvoDock(KelvoDock_e dock)
{
    switch (dock) {
    case KelvoDock_BC:
        return std::make_unique<CBCDataDock>();
    case KelvoDock_Body:
        return std::make_unique<CBodyDataDock>();
    case KelvoDock_Cylinder:
        return std::make_unique<CCylinderDataDock>(nullptr);
    case KelvoDock_Ellipse:
        return std::make_unique<CEllipseDataDock>(nullptr);
    case KelvoDock_Ellipsoid:
        return std::make_unique<CEllipsoidDataDock>(nullptr);
    case KelvoDock_Envelope:
        return std::make_unique<CEnvelopeDataDock>();
    case KelvoDock_Fan:
        return std::make_unique<CFanDataDock>(nullptr);
    case KelvoDock_Forcing:
        return std::make_unique<CForcingDataDock>();
    case KelvoDock_Formation:
        return std::make_unique<CFormationDataDock>();
    case KelvoDock_Integrator:
        return std::make_unique<CIntegratorDataDock>();
    case KelvoDock_Log:
        return std::make_unique<CLogDataDock>();
    case KelvoDock_PossibleForceOverlap:
        return std::make_unique<CPossibleForceOverlapDock>();
    case KelvoDock_Region:
        return std::make_unique<CRegionDataDock>(nullptr);
    case KelvoDock_Vertex:
        return std::make_unique<CVertexDataDock>();
    case KelvoDock_Zone:
        return std::make_unique<CZoneDataDock>();
    case KelvoDock_Solver:
        return std::make_unique<CSolverDataDock>();
    // Listed instead of a default, so that compilers can warn about a slot without a case.
    case KelvoDock_Count:
        break;
    }
    return nullptr;
}
