/*
 * Maps each dock slot to a class name and to a new dock object. Both functions take the same slot
 * value and treat one outside the enum as harmless, giving an empty name or a null pointer. They
 * keep no state and may be called in any order. A new slot needs an entry in the name table and a
 * case in the switch, because neither is derived from the other.
 */
#include "modules/kelvo/docks/kelvodocks.h"

#include "modules/kelvo/docks/bcdatadock.h"
#include "modules/kelvo/docks/bodydatadock.h"
#include "modules/kelvo/docks/cylinderdatadock.h"
#include "modules/kelvo/docks/ellipsedatadock.h"
#include "modules/kelvo/docks/ellipsoiddatadock.h"
#include "modules/kelvo/docks/envelopedatadock.h"
#include "modules/kelvo/docks/fandatadock.h"
#include "modules/kelvo/docks/forcingdatadock.h"
#include "modules/kelvo/docks/formationdatadock.h"
#include "modules/kelvo/docks/integratordatadock.h"
#include "modules/kelvo/docks/logdatadock.h"
#include "modules/kelvo/docks/possibleforceoverlapdock.h"
#include "modules/kelvo/docks/regiondatadock.h"
#include "modules/kelvo/docks/solverdatadock.h"
#include "modules/kelvo/docks/vertexdatadock.h"
#include "modules/kelvo/docks/zonedatadock.h"
#include "ui/dock/dockwidget.h"

namespace
{
// Indexed directly by slot, so the entries must stand in the order of the enum: CSolverDataDock
// comes last because KelvoDock_Solver is 15. Too many names fail to compile, but too few leave
// null pointers at the end.
const char *const kKelvoDockClassNames[KelvoDock_Count] = {
    "CBCDataDock",        "CBodyDataDock",      "CCylinderDataDock",         "CEllipseDataDock",
    "CEllipsoidDataDock", "CEnvelopeDataDock",  "CFanDataDock",              "CForcingDataDock",
    "CFormationDataDock", "CIntegratorDataDock", "CLogDataDock",             "CPossibleForceOverlapDock",
    "CRegionDataDock",    "CVertexDataDock",    "CZoneDataDock",             "CSolverDataDock"};

bool IsKelvoDockSlot(KelvoDock_e dock)
{
    // The enum is int-based, so a cast can bring in other numbers: -1 and 16 (KelvoDock_Count) are
    // refused, 0 to 15 pass.
    return dock >= 0 && dock < KelvoDock_Count;
}
} // namespace

const char *KelvoDockClassName(KelvoDock_e dock)
{
    return IsKelvoDockSlot(dock) ? kKelvoDockClassNames[dock] : "";
}

// The caller owns the dock. If it hands the dock to a Qt parent it must release the pointer, or
// the dock could be deleted twice.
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
    case KelvoDock_Count:
        break;
    }
    // Reached by KelvoDock_Count and by values that match no case.
    return nullptr;
}
